// Identification of the GL implementation behind the current context.

#include <morvel/core.h>
#include <morvel/disp/gldev.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

double TgGLVerNum = 0.0;
char* TgGLVendor = nullptr;
char* TgGLRenderer = nullptr;
char* TgGLVersion = nullptr;
char* TgGLExtensions = nullptr;
int32_t TgGLClampMethod = GL_CLAMP;
TfNewBufferRegion glNewBufferRegion = nullptr;
TfDeleteBufferRegion glDeleteBufferRegion = nullptr;

namespace {

const char* glText(GLenum name)
{
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// The extension string of a core-profile context is empty by design; the
// names are then read one by one.
size_t extensionsLength()
{
    const GLubyte* s = glGetString(GL_EXTENSIONS);
    if (s)
        return std::strlen(reinterpret_cast<const char*>(s));
    return 0;
}

// Frees what an earlier start-up left, so a second identification does not leak.
void freeStrings()
{
    TqMemFree(reinterpret_cast<void**>(&TgGLVendor));
    TqMemFree(reinterpret_cast<void**>(&TgGLRenderer));
    TqMemFree(reinterpret_cast<void**>(&TgGLVersion));
    TqMemFree(reinterpret_cast<void**>(&TgGLExtensions));
}

int copyOf(const char* text, size_t size, char** out)
{
    if (TqMemAlloc(size, reinterpret_cast<void**>(out)) != 0) {
        *out = nullptr;
        return 1;
    }
    TqStrCpy(*out, text, static_cast<int>(size));
    return 0;
}

bool hasWord(const char* list, const char* word)
{
    const size_t n = std::strlen(word);
    for (const char* p = list ? std::strstr(list, word) : nullptr; p; p = std::strstr(p + 1, word)) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[n] == '\0' || p[n] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

}  // namespace

double glVersionFromString(const char* version)
{
    char buffer[80];
    TqStrCpy(buffer, version ? version : "", sizeof buffer);
    const char* p = buffer;
    while (*p && (*p < '0' || *p > '9'))
        ++p;
    char number[80];
    size_t n = 0;
    while (n + 1 < sizeof number && ((p[n] >= '0' && p[n] <= '9') || p[n] == '.')) {
        number[n] = p[n];
        ++n;
    }
    number[n] = '\0';
    return n ? std::atof(number) : 0.0;
}

void glVersionParse(double* version)
{
    if (version)
        *version = glVersionFromString(glText(GL_VERSION));
}

int glIdentify()
{
    glVersionParse(&TgGLVerNum);

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (TgGLVerNum >= 1.1)
        glLogicOpSupport = 2;
    else
        glLogicOpSupport = hasWord(extensions, "GL_EXT_blend_logic_op") ? 1 : 0;

    freeStrings();
    const char* vendor = glText(GL_VENDOR);
    const char* renderer = glText(GL_RENDERER);
    const char* version = glText(GL_VERSION);
    // This platform has no window-system extension string to append; the
    // GL list stands alone.
    if (copyOf(vendor, std::strlen(vendor) + 1, &TgGLVendor) != 0 ||
        copyOf(renderer, std::strlen(renderer) + 1, &TgGLRenderer) != 0 ||
        copyOf(version, std::strlen(version) + 1, &TgGLVersion) != 0 ||
        copyOf(extensions ? extensions : "", extensionsLength() + 1, &TgGLExtensions) != 0)
        return 1;

    // No implementation on this platform offers buffer regions; the entry
    // points stay unset and the switch off unless it does.
    glBufferRegionOn = 0;
    if (hasWord(TgGLExtensions, "GL_KTX_buffer_region")) {
        using Enabled = unsigned int (*)();
        auto enabled = reinterpret_cast<Enabled>(PlGlProcAddress("glBufferRegionEnabled"));
        glNewBufferRegion = reinterpret_cast<TfNewBufferRegion>(PlGlProcAddress("glNewBufferRegion"));
        glDeleteBufferRegion = reinterpret_cast<TfDeleteBufferRegion>(PlGlProcAddress("glDeleteBufferRegion"));
        glBufferRegionOn = enabled ? static_cast<uint8_t>(enabled() & 0xFF) : 0;
    }

    TgGLClampMethod = epoxy_has_gl_extension("GL_ARB_texture_border_clamp") ? GL_CLAMP_TO_BORDER : GL_CLAMP;
    return 0;
}
