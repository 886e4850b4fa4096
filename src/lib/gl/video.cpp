// What the host can ask about the graphics hardware and the GL
// implementation, and the OpenGL report made of it.

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/gldev.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxControllers = 16;
// Element size of the text lists, terminator included. diInqVideoCard refuses lists made with
// another size.
constexpr int kTextElem = 256;
// Limits for splitNames: at most this many names are taken from one extension string.
constexpr size_t kMaxSplitNames = 400;
constexpr size_t kMaxNameLength = 255;
// Longest file name the file systems here take.
constexpr size_t kMaxFileName = 255;

#ifndef GL_TEXTURE_FREE_MEMORY_ATI
#define GL_TEXTURE_FREE_MEMORY_ATI 0x87FC
#endif
#ifndef GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX
#define GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX 0x9049
#endif

// Indexed by TgOpenGLdriver, 0 to 2; check the range before use.
const char* const kDriverClass[] = {"software only", "partial hardware", "full hardware"};

// Compares only the beginning and ignores case, so "NVIDIA Corporation" matches "nvidia". False
// while no vendor is known.
bool vendorIs(const char* prefix)
{
    return TgGLVendor && strncasecmp(TgGLVendor, prefix, std::strlen(prefix)) == 0;
}

// The text goes through a zeroed buffer of full element size, so the list is never given a source
// shorter than one element. Setting at index count appends.
void appendText(TsTqList* list, const char* text)
{
    char element[kTextElem] = {};
    TqStrCpy(element, text, kTextElem);
    TqListSet(list, list->count, element);
}

void appendInt(TsTqList* list, int value)
{
    const int32_t v = value;
    TqListSet(list, list->count, &v);
}

// The controller's lists, read back as the report needs them.
struct Controllers {
    std::vector<std::string> names, dates, versions;
    std::vector<int> memory, bits, horizontal, vertical;
};

// The defaults are what the report shows for anything that could not be asked; without a current
// GL context only the controllers are filled in.
struct GlFacts {
    Controllers controllers;
    std::string vendor, renderer, version;
    int maxTexture = 0, maxSamples = 0;
    int formatIndex = 0;
    bool described = false, accelerated = false, doubleBuffer = false;
    int depthBits = 0, stencilBits = 0;
    std::vector<std::string> extensions;
};

// Strips blanks only, no tabs or line ends; text of nothing but blanks gives an empty string.
std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Splits at blanks, and runs of blanks give no empty names: "GL_A  GL_B " yields two. A null list
// yields none.
void splitNames(const char* list, std::vector<std::string>& out)
{
    size_t taken = 0;
    for (const char* p = list; p && *p && taken < kMaxSplitNames;) {
        const char* end = std::strchr(p, ' ');
        const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // Only the stored copy is cut to the maximum length; the step below uses the full n, so
        // the rest of a long name is not taken for another name.
        const std::string name = trimmed(std::string(p, std::min(n, kMaxNameLength)));
        if (!name.empty()) {
            out.push_back(name);
            ++taken;
        }
        p += n;
        while (*p == ' ')
            ++p;
    }
}

// glGetString returns null on failure, and a std::string must not be built from null.
const char* glText(GLenum name)
{
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// Gathers in two stages: the controllers need no GL context, everything after them does. Failure
// in the first stage leaves those lists empty and the second still runs.
void collect(GlFacts& f)
{
    TsTqList* lists[7] = {};
    const int sizes[7] = {kTextElem, kTextElem, kTextElem, 4, 4, 4, 4};
    bool made = true;
    // After the first failure no further list is made; the remaining pointers stay null and the
    // cleanup below passes over them.
    for (int i = 0; i < 7; ++i)
        made = made && TqListMk(sizes[i], 0, &lists[i]) == 0;
    if (made && diInqVideoCard(lists[0], lists[1], lists[2], lists[3], lists[4], lists[5], lists[6]) == 0) {
        std::vector<std::string>* texts[3] = {&f.controllers.names, &f.controllers.dates, &f.controllers.versions};
        std::vector<int>* ints[4] = {&f.controllers.memory, &f.controllers.bits, &f.controllers.horizontal,
                                     &f.controllers.vertical};
        for (int l = 0; l < 3; ++l)
            for (int i = 0; i < lists[l]->count; ++i) {
                char element[kTextElem] = {};
                TqListGet(lists[l], i, element);
                // Ends the text even if an element fills its whole size.
                element[kTextElem - 1] = '\0';
                texts[l]->emplace_back(element);
            }
        for (int l = 0; l < 4; ++l)
            for (int i = 0; i < lists[3 + l]->count; ++i) {
                int32_t v = 0;
                TqListGet(lists[3 + l], i, &v);
                ints[l]->push_back(v);
            }
    }
    for (TsTqList*& list : lists)
        if (list)
            TqListDel(&list);

    if (!PlGlCurrentContext())
        return;
    f.vendor = glText(GL_VENDOR);
    f.renderer = glText(GL_RENDERER);
    f.version = glText(GL_VERSION);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &f.maxTexture);
    // GL_MAX_SAMPLES is asked only where the extension that brings it is present; otherwise the
    // report shows 0.
    if (epoxy_has_gl_extension("GL_ARB_framebuffer_object"))
        glGetIntegerv(GL_MAX_SAMPLES, &f.maxSamples);

    f.formatIndex = glDeviceDc ? PlDcGetPixelFormat(glDeviceDc) : 0;
    if (f.formatIndex > 0) {
        f.described = true;
        // Taken from the driver class, where 2 is full hardware, not from the pixel format itself.
        f.accelerated = TgOpenGLdriver == 2;
        f.doubleBuffer = PlDcIsDoubleBuffered(glDeviceDc) != 0;
        // The bits are those of the current surface: asked only when it is the device's.
        if (PlGlCurrentDc() == glDeviceDc) {
            glGetIntegerv(GL_DEPTH_BITS, &f.depthBits);
            glGetIntegerv(GL_STENCIL_BITS, &f.stencilBits);
        }
    }

    // From GL 3.0 on the names can be asked one by one, and core profiles no longer accept
    // GL_EXTENSIONS in glGetString. Older versions have only the single string.
    if (glVersionFromString(f.version.c_str()) >= 3.0) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i)
            if (const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
                f.extensions.emplace_back(reinterpret_cast<const char*>(name));
    } else {
        splitNames(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), f.extensions);
    }
    // Only neighbours are merged before sorting: a name from two sources
    // that were not adjacent stays twice.
    f.extensions.erase(std::unique(f.extensions.begin(), f.extensions.end()), f.extensions.end());
    std::sort(f.extensions.begin(), f.extensions.end());
}

// Gives text for either kind of list. The branch is chosen at compile time because std::to_string
// has no form for strings.
template <typename T> std::string at(const std::vector<T>& list, size_t i)
{
    if (i >= list.size())
        return {};  // a controller that lacked the property
    if constexpr (std::is_same_v<T, std::string>)
        return list[i];
    else
        return std::to_string(list[i]);
}

// The report's lines; `file` adds the section texts only the file carries.
std::vector<std::string> reportLines(const GlFacts& f, bool file)
{
    // Headings for the file carry their own line ends, and diInqOpenGL2File adds one only where it
    // is missing. "\n####\n" therefore comes out as one blank line and the marker.
    std::vector<std::string> lines;
    const Controllers& c = f.controllers;
    // The names decide how many controller sections there are; without a named controller the
    // report begins with the OpenGL section.
    for (size_t i = 0; i < c.names.size(); ++i) {
        lines.emplace_back(file ? "\n####\n" : "\n####");
        lines.emplace_back(file ? "Display environment:\n" : "Display environment:");
        lines.push_back("Adapter type: " + c.names[i]);
        lines.push_back("Driver date: " + at(c.dates, i));
        lines.push_back("Driver version: " + at(c.versions, i));
        lines.push_back("Dedicated video memory: " + at(c.memory, i));
        lines.push_back("Color bits: " + at(c.bits, i));
        lines.push_back("Horizontal resolution: " + at(c.horizontal, i));
        lines.push_back("Vertical resolution: " + at(c.vertical, i));
    }
    lines.emplace_back(file ? "\n####\n" : "\n####");
    lines.emplace_back(file ? "OpenGL graphics environment:\n" : "OpenGL graphics environment:");
    lines.push_back("Vendor: " + f.vendor);
    lines.push_back("Renderer: " + f.renderer);
    lines.push_back("OpenGL version: " + f.version);
    lines.push_back("Max texture size: " + std::to_string(f.maxTexture));
    lines.push_back("Max samples: " + std::to_string(f.maxSamples));
    lines.push_back("Pixel format: " + std::to_string(f.formatIndex));
    lines.push_back(std::string("Hardware acceleration: ") + (f.accelerated ? "Full acceleration" : "No acceleration"));
    lines.push_back(std::string("Double buffer: ") + (f.doubleBuffer ? "Yes" : "No"));
    lines.push_back("Depth bits: " + std::to_string(f.depthBits));
    lines.push_back("Stencil bits: " + std::to_string(f.stencilBits));
    if (file)
        lines.emplace_back("OpenGL extensions:\n");
    lines.insert(lines.end(), f.extensions.begin(), f.extensions.end());
    lines.emplace_back(file ? "####\n" : "####");
    return lines;
}

// Adapter names and driver versions are outside text: anything but letters,
// digits, '.', '-' and '_' becomes '_', so the name cannot leave the folder
// or carry shell or control characters.
std::string plainFilePart(const std::string& text)
{
    std::string out;
    // The character must be unsigned: std::isalnum is undefined for negative values, which bytes
    // above 127 would be as a signed char.
    for (unsigned char ch : text)
        out += (std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_') ? static_cast<char>(ch) : '_';
    return out;
}

// A controller "Card X1" with driver "1.2/3" gives inqopengl_Card_X1_1.2_3.txt; with no controller
// both parts are empty and the name is inqopengl__.txt.
std::string reportFileName(const GlFacts& f)
{
    const std::string prefix = "inqopengl_", suffix = ".txt";
    std::string middle = plainFilePart(at(f.controllers.names, 0)) + "_" + plainFilePart(at(f.controllers.versions, 0));
    // The prefix takes 10 characters and the suffix 4, which leaves 241 of 255 for the middle.
    // Cutting only the middle keeps the suffix.
    if (middle.size() > kMaxFileName - prefix.size() - suffix.size())
        middle.resize(kMaxFileName - prefix.size() - suffix.size());
    return prefix + middle + suffix;
}

}  // namespace

// Each output may be null if not wanted. The strings handed out are the library's own, not copies,
// so the caller must not free them.
void diInqGfxDevice(const char** vendor, const char** renderer, const char** version, const char** extensions,
                    const char** driverClass, int* reserved)
{
    if (vendor)
        *vendor = TgGLVendor;
    if (renderer)
        *renderer = TgGLRenderer;
    if (version)
        *version = TgGLVersion;
    if (extensions)
        *extensions = TgGLExtensions;
    // A class outside 0 to 2 gives an empty text instead of reading past the table.
    if (driverClass)
        *driverClass = TgOpenGLdriver >= 0 && TgOpenGLdriver <= 2 ? kDriverClass[TgOpenGLdriver] : "";
    if (reserved)
        *reserved = 0;
}

// Free video memory in kilobytes as the vendor's extension reports it; 0 without a current GL
// context or for any other vendor.
int diInqVideoCardRamUsage()
{
    if (!PlGlCurrentContext())
        return 0;
    // The ATI query writes four integers, so the array must have four even though only the first
    // is returned.
    GLint values[4] = {};
    if (vendorIs("ati"))
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, values);
    else if (vendorIs("nvidia"))
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, values);
    return values[0];
}

// Appends to the caller's lists and clears nothing. Returns 1 for a missing list, a wrong element
// size or a failed query, in each case before anything is appended.
int diInqVideoCard(TsTqList* names, TsTqList* driverDates, TsTqList* driverVersions, TsTqList* memoryMB,
                   TsTqList* colourBits, TsTqList* horizontalRes, TsTqList* verticalRes)
{
    for (TsTqList* text : {names, driverDates, driverVersions})
        if (!text || text->elemSize != kTextElem)
            return 1;
    for (TsTqList* number : {memoryMB, colourBits, horizontalRes, verticalRes})
        if (!number || number->elemSize != static_cast<int>(sizeof(int32_t)))
            return 1;
    PlVideoController found[kMaxControllers];
    int count = 0;
    if (PlVideoControllers(found, kMaxControllers, &count) != 0)
        return 1;
    for (int i = 0; i < count; ++i) {
        const PlVideoController& v = found[i];
        // A property a controller does not report adds no element, so the lists can differ in
        // length: of two controllers with one date between them, driverDates gets a single entry.
        if (v.hasName)
            appendText(names, v.name);
        if (v.hasDriverDate)
            appendText(driverDates, v.driverDate);
        if (v.hasDriverVersion)
            appendText(driverVersions, v.driverVersion);
        if (v.hasMemory)
            appendInt(memoryMB, v.memoryMB);
        if (v.hasBits)
            appendInt(colourBits, v.bitsPerPixel);
        if (v.hasHorizontal)
            appendInt(horizontalRes, v.horizontalRes);
        if (v.hasVertical)
            appendInt(verticalRes, v.verticalRes);
    }
    return 0;
}

void diInqOpenGL()
{
    GlFacts facts;
    collect(facts);
    if (!TgDspPtrs.printLine)
        return;
    // Each text belongs to the temporary line vector, which is gone after the loop, so a callback
    // that wants to keep a line must copy it.
    for (const std::string& line : reportLines(facts, false))
        TgDspPtrs.printLine(line.c_str());
}

// Writes the report into the temporary folder under a name made from the first controller and its
// driver. Returns 0 on success and 1 if the file cannot be opened or completed.
int diInqOpenGL2File()
{
    GlFacts facts;
    collect(facts);
    const std::string path = std::string(TgPathTemp()) + "/" + reportFileName(facts);
    // Removes an earlier report of the same name, so that the open creates a new file. The result
    // is ignored because usually there may be nothing to remove.
    unlink(path.c_str());
    FILE* file = nullptr;
    if (TqFileOpen(&file, path.c_str(), "w") != 0 || !file)
        return 1;
    for (const std::string& line : reportLines(facts, true)) {
        std::fputs(line.c_str(), file);
        if (line.empty() || line.back() != '\n')
            std::fputc('\n', file);
    }
    // Buffered text may reach the disk only at the close, so a full disk can show up here first.
    return std::fclose(file) == 0 ? 0 : 1;
}
