// GL contexts, the current pair, swaps and the temporary start-up context.
#include "platform_internal.h"

using namespace morvel::platform;

namespace {

// Releases the pair current on this thread, whichever interface made it.
int releaseCurrent()
{
    // EGL itself is asked, not the remembered pair, so an EGL context that other code made current
    // is released too. If EGL refuses, the remembered pair stays as it was.
    if (EGLDisplay d = eglGetCurrentDisplay(); d != EGL_NO_DISPLAY) {
        if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT))
            return fail(1, eglFailure("eglMakeCurrent (release)"));
    }
    releaseGlx();
    rememberCurrent(nullptr, nullptr);
    return 0;
}

}  // namespace

HGLRC PlGlCreateContext(HDC dc, HGLRC share)
{
    if (!isLiveDc(dc))
        return fail<HGLRC>(nullptr, "not a live device context");
    // A pbuffer has its config from creation, a window only after PlDcSetPixelFormat, so that call
    // must come first for windows.
    if (!dc->config)
        return fail<HGLRC>(nullptr, "the device context has no pixel format set");
    if (share && !isLiveContext(share))
        return fail<HGLRC>(nullptr, "the context to share with is not a live context");
    // EGL shares objects only between contexts of one display, and a host's context is not
    // accepted as a partner here.
    if (share && (share->host || share->display != dc->display))
        return fail<HGLRC>(nullptr, "a context can share only with a context of the same display");
    // The bound API is state of the thread, and eglCreateContext makes a context for whichever API
    // is bound. Other code may have bound OpenGL ES, so it is set each time.
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail<HGLRC>(nullptr, eglFailure("eglBindAPI(EGL_OPENGL_API)"));
    // No version or profile asked: Mesa then gives its newest compatibility
    // profile, which keeps the fixed-function pipeline.
    const EGLint attribs[] = {EGL_NONE};
    EGLContext egl = eglCreateContext(dc->display->egl, dc->config, share ? share->egl : EGL_NO_CONTEXT, attribs);
    if (egl == EGL_NO_CONTEXT)
        return fail<HGLRC>(nullptr, eglFailure("eglCreateContext"));
    auto* rc = new PlGlContext;
    rc->display = dc->display;
    rc->egl = egl;
    rc->config = dc->config;
    // A sharing context takes over its partner's group number, so equal numbers from
    // PlGlShareGroup mean shared objects.
    rc->group = share ? share->group : newShareGroup();
    registerContext(rc);
    return rc;
}

int PlGlDeleteContext(HGLRC rc)
{
    if (!isLiveContext(rc))
        return fail(1, "not a live GL context");
    if (rc->host) {
        // Only forgotten: the host made it and ends it.
        forgetCurrent(rc);
        unregisterContext(rc);
        delete rc;
        return 0;
    }
    // EGL puts off destroying a context that is still current, so it is released first when it is
    // current here.
    if (PlGlCurrentContext() == rc)
        releaseCurrent();
    eglDestroyContext(rc->display->egl, rc->egl);
    // Both calls need the record and must come before the delete, or a freed address could still
    // pass as current or live.
    forgetCurrent(rc);
    unregisterContext(rc);
    delete rc;
    return 0;
}

int PlGlMakeCurrent(HDC dc, HGLRC rc)
{
    // As with a null context on Windows: any DC with no context releases.
    if (!rc)
        return releaseCurrent();
    if (!isLiveContext(rc))
        return fail(1, "not a live GL context");
    if (!isLiveDc(dc))
        return fail(1, "not a live device context");
    // GLX contexts branch off before the surface and display checks below, which apply to EGL
    // only.
    if (rc->api == GlApi::Glx)
        return makeGlxCurrent(dc, rc);
    // A host's EGL context may be current without a surface.
    if (dc->surface == EGL_NO_SURFACE && dc->kind != PL_DC_HOST)
        return fail(1, "the device context has no GL surface (no pixel format set)");
    if (dc->api != GlApi::Egl || dc->display != rc->display)
        return fail(1, "the device context and the GL context belong to different displays");
    // One thread has one current context of either interface, never both.
    releaseGlx();
    // Later EGL calls such as eglSwapInterval act on the current context of the bound API, so
    // OpenGL must be the one bound.
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail(1, eglFailure("eglBindAPI(EGL_OPENGL_API)"));
    // A host may draw to one surface and read from another; the layer's own device contexts use
    // one surface for both.
    const EGLSurface read = dc->kind == PL_DC_HOST ? dc->readSurface : dc->surface;
    if (!eglMakeCurrent(dc->display->egl, dc->surface, read, rc->egl))
        return fail(1, eglFailure("eglMakeCurrent"));
    // Recorded only once EGL has accepted the pair.
    rememberCurrent(dc, rc);
    return 0;
}

HGLRC PlGlCurrentContext()
{
    return currentContext();
}

int PlGlContextIsCurrent()
{
    return anyContextCurrent() ? 1 : 0;
}

HDC PlGlCurrentDc()
{
    return currentPair().dc;
}

unsigned long PlGlShareGroup(HGLRC rc)
{
    return isLiveContext(rc) ? rc->group : 0;
}

int PlSwapBuffers(HDC dc)
{
    if (!isLiveDc(dc))
        return fail(1, "not a live device context");
    if (dc->api == GlApi::Glx)
        return swapGlx(dc);
    if (dc->surface == EGL_NO_SURFACE)
        return fail(1, "the device context has no GL surface");
    // On a pbuffer EGL treats the swap as a successful no-op, so callers need not tell the kinds
    // apart.
    if (!eglSwapBuffers(dc->display->egl, dc->surface))
        return fail(1, eglFailure("eglSwapBuffers"));
    return 0;
}

int PlSwapInterval(int interval)
{
    if (interval < 0)
        return fail(1, "swap interval must not be negative");
    HGLRC rc = PlGlCurrentContext();
    if (!rc)
        return fail(1, "no current GL context");
    if (rc->api == GlApi::Glx)
        return swapIntervalGlx(rc, interval);
    // Acts on the surface current on this thread, which is why a current context is required
    // above. EGL silently clamps the interval to the range of the config; 0 means swaps do not
    // wait for a video frame.
    if (!eglSwapInterval(rc->display->egl, interval))
        return fail(1, eglFailure("eglSwapInterval"));
    return 0;
}

void* PlGlProcAddress(const char* name)
{
    if (!name || !*name)
        return fail<void*>(nullptr, "no entry point name given");
    // A non-null address does not prove that the driver supports the function: EGL may return a
    // stub for a name it knows. Callers still have to check the GL version or extension.
    void* address = reinterpret_cast<void*>(eglGetProcAddress(name));
    return address ? address : fail<void*>(nullptr, std::string("no entry point ") + name);
}

int PlTempContextCreate(HDC* dc, HGLRC* rc)
{
    if (!dc || !rc)
        return fail(1, "no place for the temporary context given");
    *dc = nullptr;
    *rc = nullptr;
    // Read before PlGlMakeCurrent replaces the pair; both are kept so that PlTempContextDelete can
    // bring them back.
    const HDC prevDc = PlGlCurrentDc();
    const HGLRC prevRc = PlGlCurrentContext();
    HDC tempDc = PlDcCreatePbuffer(1, 1);
    if (!tempDc)
        return 1;
    HGLRC tempRc = PlGlCreateContext(tempDc, nullptr);
    if (!tempRc || PlGlMakeCurrent(tempDc, tempRc) != 0) {
        // The reason is copied before the clean-up, whose own calls may record another error, and
        // is then reported again.
        const std::string why = PlLastError();
        if (tempRc)
            PlGlDeleteContext(tempRc);
        PlDcDelete(tempDc);
        return fail(1, why);
    }
    // The earlier pair travels in the temporary device context, so nested temporary contexts each
    // return to their own predecessor when deleted in reverse order.
    tempDc->prevDc = prevDc;
    tempDc->prevRc = prevRc;
    *dc = tempDc;
    *rc = tempRc;
    return 0;
}

int PlTempContextDelete(HDC dc, HGLRC rc)
{
    if (!isLiveDc(dc) || !isLiveContext(rc))
        return fail(1, "not a live temporary device context and GL context");
    // Copied out now because PlDcDelete frees the record that holds them.
    const HDC prevDc = dc->prevDc;
    const HGLRC prevRc = dc->prevRc;
    // The context goes first: deleting it releases the pair, so the surface is no longer current
    // here when PlDcDelete destroys it.
    PlGlDeleteContext(rc);
    PlDcDelete(dc);
    // The earlier pair may have been deleted while the temporary one was up.
    if (prevDc && prevRc && isLiveDc(prevDc) && isLiveContext(prevRc))
        return PlGlMakeCurrent(prevDc, prevRc);
    return 0;
}

void PlShutdown()
{
    // A host's context is left current, since the host goes on using it.
    if (HGLRC rc = PlGlCurrentContext(); rc && !rc->host)
        releaseCurrent();
    std::vector<PlDc*> dcs;
    std::vector<PlGlContext*> rcs;
    // From here on the records belong to this function, which frees each one in the loops below.
    takeLiveHandles(dcs, rcs);
    rememberCurrent(nullptr, nullptr);
    std::vector<EGLDisplay> hostDisplays;
    for (PlGlContext* rc : rcs) {
        // Displays of host EGL contexts are collected so that terminateDisplays leaves them
        // running. A non-empty list also keeps it from calling eglReleaseThread, which would drop
        // the host's current context.
        if (rc->host && rc->api == GlApi::Egl)
            hostDisplays.push_back(rc->display->egl);
        else if (!rc->host)
            eglDestroyContext(rc->display->egl, rc->egl);
        delete rc;
    }
    for (PlDc* dc : dcs) {
        // A window that never got a pixel format has no surface to destroy, and a host's surfaces
        // are not ours to end.
        if (dc->kind != PL_DC_HOST && dc->surface != EGL_NO_SURFACE)
            eglDestroySurface(dc->display->egl, dc->surface);
        delete dc;
    }
    // Last, because the loops above still reach their EGL display through the records and destroy
    // objects that belong to it.
    terminateDisplays(hostDisplays);
}
