// Records behind the platform layer's handles and the helpers its files share.
#pragma once

#include <morvel/platform.h>

#include <epoxy/egl.h>
#include <memory>
#include <string>
#include <vector>

namespace morvel::platform {

// The EGL displays: one for the headless platform, one per X11 connection a
// host hands over. Each is initialised on first use and terminated only by
// PlShutdown().
enum class DisplayKind { Surfaceless, X11, Host };

struct EglDisplay {
    DisplayKind kind;
    void* native; // the host's Display* for X11, null otherwise
    EGLDisplay egl;
};

// Which window-system interface a context or surface belongs to.
enum class GlApi { Egl, Glx };

// Null with the reason left in PlLastError() when the platform is missing.
EglDisplay* surfacelessDisplay();
EglDisplay* x11Display(void* xdisplay);
// The record of an EGL display a host initialised itself; never terminated
// here.
EglDisplay* hostDisplay(EGLDisplay egl);
// Terminates the displays this layer opened, except one a host context of
// `hostDisplays` still lives on.
void terminateDisplays(const std::vector<EGLDisplay>& hostDisplays);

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
const std::vector<PlDc*>& liveDcList();
const std::vector<PlGlContext*>& liveContextList();

// A fresh share-group number: one for every context that shares with none.
unsigned long newShareGroup();

// The pair current on this thread, whoever made it current: a context or
// surface the host made with its own EGL or GLX calls is adopted as a host
// handle on first sight. Both null when nothing is current.
struct CurrentPair {
    PlDc* dc = nullptr;
    PlGlContext* rc = nullptr;
};
CurrentPair currentPair();
// The context of currentPair() alone, for the questions asked at every
// entry: the last answer is kept while the thread's context handle stays
// the same.
PlGlContext* currentContext();
// Whether any desktop GL context is current, without adopting it.
bool anyContextCurrent();
// The pair this layer made current last; checked against the thread's
// pair before it is believed.
void rememberCurrent(PlDc* dc, PlGlContext* rc);
// Drops a handle that is about to be deleted from what was made current.
void forgetCurrent(const void* handle);

// GLX is asked only once a host loaded it: asking would otherwise load the
// GLX libraries (or abort in the loader where they are missing).
bool glxLoaded();
// Releases a GLX context current on this thread; a GLX and an EGL context
// cannot be current on one thread at once.
void releaseGlx();
int makeGlxCurrent(PlDc* dc, PlGlContext* rc);
int swapGlx(PlDc* dc);
int swapIntervalGlx(PlGlContext* rc, int interval);
int glxDrawableSize(PlDc* dc, int* width, int* height);

template <typename T> T fail(T result, const std::string& why)
{
    setError(why);
    return result;
}

} // namespace morvel::platform

// The page of a printer context (or the screen's facts for a display
// information context), as its device capabilities answer it.
struct PlDcPage {
    int horzSize = 0, vertSize = 0; // printable area, millimetres
    int horzRes = 0, vertRes = 0;   // printable area, pixels
    int logPixelsX = 0, logPixelsY = 0;
    int physicalWidth = 0, physicalHeight = 0;
    int offsetX = 0, offsetY = 0;
};

struct PlDc {
    PlDcKind kind = PL_DC_NONE;
    morvel::platform::GlApi api = morvel::platform::GlApi::Egl;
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
    // A host's surfaces (PL_DC_HOST): its EGL read surface beside `surface`,
    // or its GLX display and drawables.
    EGLSurface readSurface = EGL_NO_SURFACE;
    void* xdisplay = nullptr;
    unsigned long drawable = 0, readDrawable = 0;
    // Printer and metafile contexts: the page and the mapping with its
    // saved levels.
    PlDcPage page;
    PlDcMapping mapping;
    std::vector<PlDcMapping> savedMappings;
    std::vector<PlDcText> texts;
    // Metafile contexts: the recording.
    std::shared_ptr<struct EmfRecording> emf;
};

struct PlGlContext {
    morvel::platform::GlApi api = morvel::platform::GlApi::Egl;
    bool host = false; // made by the host: adopted, never destroyed here
    morvel::platform::EglDisplay* display = nullptr;
    EGLContext egl = EGL_NO_CONTEXT;
    EGLConfig config = nullptr;
    void* xdisplay = nullptr; // GLX: the host's Display* and GLXContext
    void* glx = nullptr;
    unsigned long group = 0; // contexts with one number share their objects
};
