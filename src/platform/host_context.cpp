// The pair current on the thread, whoever made it: the layer's own, or one
// the host made through EGL or GLX, which is adopted as host handles.
#include "platform_internal.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <dlfcn.h>

namespace morvel::platform {
namespace {

PlDc* gCurrentDc = nullptr;
PlGlContext* gCurrentRc = nullptr;
// What was answered last for the thread, believed again only while the
// window system answers the same context handle (and, for the record, while
// it still lives): a host may switch contexts between any two calls, and one
// handle query is all that telling costs. Each EGL or GLX call of the loader
// is a system call (it checks for a fork), and the buffer entries ask at
// every call.
thread_local EGLContext gDesktopEgl = EGL_NO_CONTEXT;
thread_local PlGlContext* gAnsweredRc = nullptr;

// EGL answers the current context of the bound API only; the library draws
// with desktop GL, so that is the one asked for, and the host's binding is
// left as it was.
struct EglCurrent {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface draw = EGL_NO_SURFACE, read = EGL_NO_SURFACE;
};

template <class Query>
auto withDesktopApi(Query&& query)
{
    const EGLenum bound = eglQueryAPI();
    if (bound == EGL_OPENGL_API)
        return query();
    eglBindAPI(EGL_OPENGL_API);
    auto answer = query();
    if (bound != EGL_NONE)
        eglBindAPI(bound);
    return answer;
}

// The desktop GL context alone: what every buffer entry asks. A context
// serves one API, so the handle of the one found last answering again means
// it is still current, whichever API the host has bound since.
EGLContext eglCurrentContext()
{
    const EGLContext bound = eglGetCurrentContext();
    if (bound != EGL_NO_CONTEXT && bound == gDesktopEgl)
        return bound;
    gDesktopEgl = withDesktopApi([] { return eglGetCurrentContext(); });
    return gDesktopEgl;
}

EglCurrent eglCurrent()
{
    return withDesktopApi([] {
        EglCurrent c;
        c.context = eglGetCurrentContext();
        if (c.context != EGL_NO_CONTEXT) {
            c.display = eglGetCurrentDisplay();
            c.draw = eglGetCurrentSurface(EGL_DRAW);
            c.read = eglGetCurrentSurface(EGL_READ);
        }
        return c;
    });
}

EGLSurface readOf(const PlDc& dc)
{
    return dc.kind == PL_DC_HOST ? dc.readSurface : dc.surface;
}

PlGlContext* adoptContext(PlGlContext* rc)
{
    rc->host = true;
    rc->group = newShareGroup();
    registerContext(rc);
    return rc;
}

PlDc* adoptDc(PlDc* dc)
{
    dc->kind = PL_DC_HOST;
    registerDc(dc);
    return dc;
}

CurrentPair eglPair(const EglCurrent& c)
{
    CurrentPair pair;
    for (PlGlContext* rc : liveContextList())
        if (rc->api == GlApi::Egl && rc->egl == c.context && rc->display && rc->display->egl == c.display)
            pair.rc = rc;
    if (!pair.rc) {
        EglDisplay* display = hostDisplay(c.display);
        if (!display)
            return {};
        auto* rc = new PlGlContext;
        rc->display = display;
        rc->egl = c.context;
        pair.rc = adoptContext(rc);
    }
    // The DC made current with this context wins over another DC of the
    // same surface.
    if (gCurrentRc == pair.rc && isLiveDc(gCurrentDc) && gCurrentDc->surface == c.draw && readOf(*gCurrentDc) == c.read)
        pair.dc = gCurrentDc;
    for (PlDc* dc : liveDcList())
        if (!pair.dc && dc->api == GlApi::Egl && dc->display == pair.rc->display && dc->surface == c.draw &&
            readOf(*dc) == c.read)
            pair.dc = dc;
    if (!pair.dc) {
        auto* dc = new PlDc;
        dc->display = pair.rc->display;
        dc->surface = c.draw;
        dc->readSurface = c.read;
        EGLint renderBuffer = EGL_SINGLE_BUFFER;
        if (c.draw != EGL_NO_SURFACE)
            eglQuerySurface(c.display, c.draw, EGL_RENDER_BUFFER, &renderBuffer);
        dc->doubleBuffered = renderBuffer == EGL_BACK_BUFFER;
        pair.dc = adoptDc(dc);
    }
    return pair;
}

CurrentPair glxPair()
{
    GLXContext context = glXGetCurrentContext();
    if (!context)
        return {};
    ::Display* xdisplay = glXGetCurrentDisplay();
    const GLXDrawable draw = glXGetCurrentDrawable();
    const GLXDrawable read = glXGetCurrentReadDrawable();
    CurrentPair pair;
    for (PlGlContext* rc : liveContextList())
        if (rc->api == GlApi::Glx && rc->glx == context)
            pair.rc = rc;
    if (!pair.rc) {
        auto* rc = new PlGlContext;
        rc->api = GlApi::Glx;
        rc->xdisplay = xdisplay;
        rc->glx = context;
        pair.rc = adoptContext(rc);
    }
    for (PlDc* dc : liveDcList())
        if (dc->api == GlApi::Glx && dc->xdisplay == xdisplay && dc->drawable == draw && dc->readDrawable == read)
            pair.dc = dc;
    if (!pair.dc) {
        auto* dc = new PlDc;
        dc->api = GlApi::Glx;
        dc->xdisplay = xdisplay;
        dc->drawable = draw;
        dc->readDrawable = read;
        // Asked of the window's own framebuffer: a host's frame buffer object
        // bound now would answer for itself.
        GLint bound = 0, doubleBuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        if (bound == 0)
            glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffer);
        dc->doubleBuffered = doubleBuffer != 0;
        pair.dc = adoptDc(dc);
    }
    return pair;
}

}  // namespace

bool glxLoaded()
{
    static bool loaded = false;
    if (loaded)
        return true;
    // The host loaded GLX when either library is in the process; the loader
    // then finds the GL library it resolves GLX through.
    for (const char* name : {"libGL.so.1", "libGLX.so.0"}) {
        if (void* handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(handle);
            void* gl = dlopen("libGL.so.1", RTLD_LAZY);
            // Kept open: the loader holds its own handle from now on.
            loaded = gl != nullptr;
            return loaded;
        }
    }
    return false;
}

bool anyContextCurrent()
{
    if (eglCurrentContext() != EGL_NO_CONTEXT)
        return true;
    return glxLoaded() && glXGetCurrentContext() != nullptr;
}

CurrentPair currentPair()
{
    CurrentPair pair;
    const EglCurrent egl = eglCurrent();
    gDesktopEgl = egl.context;
    if (egl.context != EGL_NO_CONTEXT)
        pair = eglPair(egl);
    else if (glxLoaded())
        pair = glxPair();
    gAnsweredRc = pair.rc;
    return pair;
}

PlGlContext* currentContext()
{
    PlGlContext* const answered = gAnsweredRc;
    if (const EGLContext egl = eglCurrentContext(); egl != EGL_NO_CONTEXT) {
        if (isLiveContext(answered) && answered->api == GlApi::Egl && answered->egl == egl)
            return answered;
    } else if (glxLoaded()) {
        const GLXContext glx = glXGetCurrentContext();
        if (!glx)
            return nullptr;
        if (isLiveContext(answered) && answered->api == GlApi::Glx && answered->glx == glx)
            return answered;
    } else {
        return nullptr;
    }
    return currentPair().rc;
}

void rememberCurrent(PlDc* dc, PlGlContext* rc)
{
    gCurrentDc = dc;
    gCurrentRc = rc;
    // A make-current through the layer, or its shut-down, which deletes
    // every record: the next question asks afresh.
    gDesktopEgl = EGL_NO_CONTEXT;
    gAnsweredRc = nullptr;
}

void forgetCurrent(const void* handle)
{
    if (handle == gCurrentDc || handle == gCurrentRc)
        rememberCurrent(nullptr, nullptr);
    if (handle == gAnsweredRc)
        gAnsweredRc = nullptr;
}

void releaseGlx()
{
    if (!glxLoaded())
        return;
    if (glXGetCurrentContext())
        glXMakeContextCurrent(glXGetCurrentDisplay(), None, None, nullptr);
}

int makeGlxCurrent(PlDc* dc, PlGlContext* rc)
{
    if (dc->api != GlApi::Glx || dc->xdisplay != rc->xdisplay)
        return fail(1, "the device context and the GL context belong to different displays");
    if (EGLDisplay d = eglGetCurrentDisplay(); d != EGL_NO_DISPLAY)
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!glXMakeContextCurrent(static_cast<::Display*>(rc->xdisplay), dc->drawable, dc->readDrawable,
                               static_cast<GLXContext>(rc->glx)))
        return fail(1, "glXMakeContextCurrent failed");
    rememberCurrent(dc, rc);
    return 0;
}

int swapGlx(PlDc* dc)
{
    if (!dc->drawable)
        return fail(1, "the device context has no GLX drawable");
    glXSwapBuffers(static_cast<::Display*>(dc->xdisplay), dc->drawable);
    return 0;
}

int swapIntervalGlx(PlGlContext* rc, int interval)
{
    ::Display* xdisplay = static_cast<::Display*>(rc->xdisplay);
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!drawable)
        return fail(1, "no current GLX drawable");
    if (!epoxy_has_glx_extension(xdisplay, DefaultScreen(xdisplay), "GLX_EXT_swap_control"))
        return fail(1, "GLX lacks GLX_EXT_swap_control");
    glXSwapIntervalEXT(xdisplay, drawable, interval);
    return 0;
}

int glxDrawableSize(PlDc* dc, int* width, int* height)
{
    if (!dc->drawable)
        return fail(1, "the device context has no GLX drawable");
    unsigned int w = 0, h = 0;
    glXQueryDrawable(static_cast<::Display*>(dc->xdisplay), dc->drawable, GLX_WIDTH, &w);
    glXQueryDrawable(static_cast<::Display*>(dc->xdisplay), dc->drawable, GLX_HEIGHT, &h);
    if (width)
        *width = int(w);
    if (height)
        *height = int(h);
    return 0;
}

}  // namespace morvel::platform
