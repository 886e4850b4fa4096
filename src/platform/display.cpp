// EGL displays and the choice of configs (the layer's pixel formats).
#include "platform_internal.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace morvel::platform {
namespace {

// At most one surfaceless display and a handful of X11 connections; a
// fixed table keeps the records' addresses stable for the handles.
constexpr int kMaxDisplays = 8;
EglDisplay gDisplays[kMaxDisplays];
int gDisplayCount = 0;

const char* eglErrorName(EGLint code)
{
    switch (code) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return "unknown EGL error";
    }
}

EglDisplay* findOrOpen(DisplayKind kind, EGLenum platform, void* native)
{
    for (int i = 0; i < gDisplayCount; ++i)
        if (gDisplays[i].kind == kind && gDisplays[i].native == native)
            return &gDisplays[i];
    if (gDisplayCount == kMaxDisplays)
        return fail<EglDisplay*>(nullptr, "too many EGL displays");

    // Client extensions tell whether the platform exists at all; asking for
    // a missing one would only fail later with a vaguer error.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!client)
        return fail<EglDisplay*>(nullptr, "EGL has no client extensions (no platform displays)");
    const char* ext = kind == DisplayKind::Surfaceless ? "EGL_MESA_platform_surfaceless" : "EGL_KHR_platform_x11";
    const char* extAlt = kind == DisplayKind::Surfaceless ? nullptr : "EGL_EXT_platform_x11";
    if (!epoxy_extension_in_string(client, ext) && !(extAlt && epoxy_extension_in_string(client, extAlt)))
        return fail<EglDisplay*>(nullptr, std::string("EGL lacks ") + ext);

    // The extension form: libepoxy resolves the EGL 1.5 entry only once a
    // display is current, which is never the case here.
    if (!epoxy_extension_in_string(client, "EGL_EXT_platform_base"))
        return fail<EglDisplay*>(nullptr, "EGL lacks EGL_EXT_platform_base");
    EGLDisplay egl = eglGetPlatformDisplayEXT(platform, native, nullptr);
    if (egl == EGL_NO_DISPLAY)
        return fail<EglDisplay*>(nullptr, eglFailure("eglGetPlatformDisplay"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(egl, &major, &minor))
        return fail<EglDisplay*>(nullptr, eglFailure("eglInitialize"));

    gDisplays[gDisplayCount] = EglDisplay{kind, native, egl};
    return &gDisplays[gDisplayCount++];
}

} // namespace

std::string eglFailure(const char* what)
{
    return std::string(what) + " failed: " + eglErrorName(eglGetError());
}

EglDisplay* surfacelessDisplay()
{
    return findOrOpen(DisplayKind::Surfaceless, EGL_PLATFORM_SURFACELESS_MESA, nullptr);
}

EglDisplay* x11Display(void* xdisplay)
{
    if (!xdisplay)
        return fail<EglDisplay*>(nullptr, "no X11 display given");
    return findOrOpen(DisplayKind::X11, EGL_PLATFORM_X11_KHR, xdisplay);
}

EglDisplay* hostDisplay(EGLDisplay egl)
{
    // EGL hands out one handle per platform and native display: the host's
    // may be the very display this layer opened.
    for (int i = 0; i < gDisplayCount; ++i)
        if (gDisplays[i].egl == egl)
            return &gDisplays[i];
    if (gDisplayCount == kMaxDisplays)
        return fail<EglDisplay*>(nullptr, "too many EGL displays");
    gDisplays[gDisplayCount] = EglDisplay{DisplayKind::Host, nullptr, egl};
    return &gDisplays[gDisplayCount++];
}

void terminateDisplays(const std::vector<EGLDisplay>& hostDisplays)
{
    // Releasing the thread would take the host's current context away too.
    if (hostDisplays.empty())
        eglReleaseThread();
    for (int i = 0; i < gDisplayCount; ++i) {
        const EglDisplay& d = gDisplays[i];
        const bool hostUses = std::find(hostDisplays.begin(), hostDisplays.end(), d.egl) != hostDisplays.end();
        if (d.kind != DisplayKind::Host && !hostUses)
            eglTerminate(d.egl);
    }
    gDisplayCount = 0;
}

EGLint configAttrib(const EglDisplay& display, EGLConfig config, EGLint attrib)
{
    EGLint value = 0;
    eglGetConfigAttrib(display.egl, config, attrib, &value);
    return value;
}

EGLConfig configById(const EglDisplay& display, EGLint id)
{
    const EGLint attribs[] = {EGL_CONFIG_ID, id, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (id <= 0 || !eglChooseConfig(display.egl, attribs, &config, 1, &count) || count < 1)
        return nullptr;
    return config;
}

EGLConfig chooseConfig(const EglDisplay& display, EGLint surfaceBits, const PlPixelFormat& want,
                       EGLint visualId)
{
    const int channel = (want.colorBits + 2) / 3;
    const EGLint attribs[] = {
        EGL_SURFACE_TYPE, surfaceBits,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER,
        EGL_RED_SIZE, channel, EGL_GREEN_SIZE, channel, EGL_BLUE_SIZE, channel,
        EGL_ALPHA_SIZE, want.alphaBits,
        EGL_DEPTH_SIZE, want.depthBits,
        EGL_STENCIL_SIZE, want.stencilBits,
        EGL_NONE,
    };
    EGLint count = 0;
    if (!eglChooseConfig(display.egl, attribs, nullptr, 0, &count) || count <= 0)
        return nullptr;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(display.egl, attribs, configs.data(), count, &count))
        return nullptr;

    // EGL sorts deeper colour first; the closest fit (8-bit channels, no
    // multisampling, the least surplus depth and stencil) is what a pixel
    // format request means.
    EGLConfig best = nullptr;
    long bestCost = LONG_MAX;
    for (int i = 0; i < count; ++i) {
        EGLConfig c = configs[static_cast<size_t>(i)];
        if (visualId && configAttrib(display, c, EGL_NATIVE_VISUAL_ID) != visualId)
            continue;
        auto surplus = [&](EGLint attrib, int wanted) { return long(configAttrib(display, c, attrib)) - wanted; };
        long cost = 16 * (surplus(EGL_RED_SIZE, channel) + surplus(EGL_GREEN_SIZE, channel) +
                          surplus(EGL_BLUE_SIZE, channel)) +
                    4 * surplus(EGL_ALPHA_SIZE, want.alphaBits) +
                    64 * configAttrib(display, c, EGL_SAMPLES) +
                    surplus(EGL_DEPTH_SIZE, want.depthBits) + surplus(EGL_STENCIL_SIZE, want.stencilBits);
        if (cost < bestCost) {
            bestCost = cost;
            best = c;
        }
    }
    return best;
}

} // namespace morvel::platform
