// Records behind the platform layer's handles and the helpers its files share.
#pragma once

#include <morvel/platform.h>

#include <epoxy/egl.h>
#include <string>
#include <vector>

namespace morvel::platform {

// The EGL displays: one for the headless platform, one per X11 connection a
// host hands over. Each is initialised on first use and terminated only by
// PlShutdown().
enum class DisplayKind { Surfaceless, X11 };

struct EglDisplay {
    DisplayKind kind;
    void* native; // the host's EglDisplay* for X11, null for surfaceless
    EGLDisplay egl;
};

// Null with the reason left in PlLastError() when the platform is missing.
EglDisplay* surfacelessDisplay();
EglDisplay* x11Display(void* xdisplay);
void terminateDisplays();

// The EGL config that fits `want` on `display` for a surface of
// `surfaceBits`; a window's config must also carry `visualId` (0: any).
// Null when none fits.
EGLConfig chooseConfig(const EglDisplay& display, EGLint surfaceBits, const PlPixelFormat& want,
                       EGLint visualId);
EGLConfig configById(const EglDisplay& display, EGLint id);
EGLint configAttrib(const EglDisplay& display, EGLConfig config, EGLint attrib);

// Records the reason of a failure; always answers `result` so failing paths
// read as one statement.
template <typename T> T fail(T result, const std::string& why);
void setError(const std::string& why);
// "what: EGL_BAD_MATCH" for the EGL error of the call that just failed.
std::string eglFailure(const char* what);

// Handle bookkeeping: a handle is valid only while registered, so stale or
// foreign pointers are refused instead of followed.
bool isLiveDc(const PlDc* dc);
bool isLiveContext(const PlGlContext* rc);
void registerDc(PlDc* dc);
void unregisterDc(PlDc* dc);
void registerContext(PlGlContext* rc);
void unregisterContext(PlGlContext* rc);
// Takes every live handle out of the registry, for PlShutdown() to delete.
void takeLiveHandles(std::vector<PlDc*>& dcs, std::vector<PlGlContext*>& rcs);

template <typename T> T fail(T result, const std::string& why)
{
    setError(why);
    return result;
}

} // namespace morvel::platform

struct PlDc {
    PlDcKind kind = PL_DC_NONE;
    morvel::platform::EglDisplay* display = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLConfig config = nullptr;
    EGLint formatId = 0; // EGL config id once the pixel format is set
    bool doubleBuffered = false;
    unsigned long window = 0;
    int width = 0, height = 0; // pbuffer size; a window asks EGL
    // The pair current before a temporary context took over.
    HDC prevDc = nullptr;
    HGLRC prevRc = nullptr;
};

struct PlGlContext {
    morvel::platform::EglDisplay* display = nullptr;
    EGLContext egl = EGL_NO_CONTEXT;
    EGLConfig config = nullptr;
};
