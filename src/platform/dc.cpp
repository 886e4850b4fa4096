// Device contexts: pbuffers on the headless display, X11 windows of the host.
#include "platform_internal.h"

#include <X11/Xlib.h>

using namespace morvel::platform;

namespace {

// Every pbuffer is RGBA8 with 24 depth and 8 stencil bits, so that any
// context of the headless display can be made current on any of them.
constexpr PlPixelFormat kPbufferFormat{24, 8, 24, 8};

EGLint surfaceBitsOf(const PlDc& dc)
{
    return dc.kind == PL_DC_WINDOW ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT;
}

// The window's visual, so that the surface's config matches the window.
EGLint windowVisual(const PlDc& dc)
{
    // Asked of the X server at each call. A result of 0 means that the attributes could not be
    // read, and PlDcCreateWindow refuses the window on it.
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(static_cast<::Display*>(dc.display->native), dc.window, &attrs) || !attrs.visual)
        return 0;
    return static_cast<EGLint>(XVisualIDFromVisual(attrs.visual));
}

// Host device contexts are left out, so the pixel format calls refuse them: their format is the
// host's choice.
bool hasGlSurface(const PlDc* dc)
{
    return dc->kind == PL_DC_PBUFFER || dc->kind == PL_DC_WINDOW;
}

} // namespace

HDC PlDcCreatePbuffer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return fail<HDC>(nullptr, "pbuffer size must be positive, got " + std::to_string(width) + " x " +
                                      std::to_string(height));
    EglDisplay* display = surfacelessDisplay();
    // The reason has already been recorded by surfacelessDisplay, so none is added here.
    if (!display)
        return nullptr;
    // The last argument is a visual to match; 0 switches that filter off, as a pbuffer has no
    // window.
    EGLConfig config = chooseConfig(*display, EGL_PBUFFER_BIT, kPbufferFormat, 0);
    if (!config)
        return fail<HDC>(nullptr, "no RGBA8 pbuffer config with 24 depth and 8 stencil bits");

    // EGL would quietly make a smaller surface with EGL_LARGEST_PBUFFER, and
    // without it Mesa may accept sizes its limits do not cover: check first.
    const long maxW = configAttrib(*display, config, EGL_MAX_PBUFFER_WIDTH);
    const long maxH = configAttrib(*display, config, EGL_MAX_PBUFFER_HEIGHT);
    const long maxPixels = configAttrib(*display, config, EGL_MAX_PBUFFER_PIXELS);
    // Each side can pass while the area does not: 4096 x 4096 is 16777216 pixels, too many under a
    // limit of 8388608. A pixel limit of 0 is taken as not reported and skipped.
    if (width > maxW || height > maxH || (maxPixels > 0 && long(width) * long(height) > maxPixels))
        return fail<HDC>(nullptr, "pbuffer " + std::to_string(width) + " x " + std::to_string(height) +
                                      " exceeds the EGL limit of " + std::to_string(maxW) + " x " +
                                      std::to_string(maxH));

    const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display->egl, config, attribs);
    if (surface == EGL_NO_SURFACE)
        return fail<HDC>(nullptr, eglFailure("eglCreatePbufferSurface"));

    // The record is made only after EGL has delivered the surface, so the failures above have
    // nothing to free.
    auto* dc = new PlDc;
    dc->kind = PL_DC_PBUFFER;
    dc->display = display;
    dc->surface = surface;
    dc->config = config;
    // With the format set from the start, PlDcSetPixelFormat accepts this one format and refuses
    // others before it reaches its window code.
    dc->formatId = configAttrib(*display, config, EGL_CONFIG_ID);
    dc->width = width;
    dc->height = height;
    registerDc(dc);
    return dc;
}

// The device context starts without config or surface. PlDcSetPixelFormat has to supply them
// before PlGlCreateContext and PlGlMakeCurrent will accept it.
HDC PlDcCreateWindow(void* xdisplay, unsigned long window)
{
    if (!window)
        return fail<HDC>(nullptr, "no X11 window given");
    EglDisplay* display = x11Display(xdisplay);
    if (!display)
        return nullptr;
    auto* dc = new PlDc;
    dc->kind = PL_DC_WINDOW;
    dc->display = display;
    dc->window = window;
    // Needs display and window filled in already. The record is not registered yet, so a plain
    // delete is enough on failure.
    if (!windowVisual(*dc)) {
        delete dc;
        return fail<HDC>(nullptr, "X11 window " + std::to_string(window) + " has no attributes");
    }
    registerDc(dc);
    return dc;
}

int PlDcDelete(HDC dc)
{
    if (!isLiveDc(dc))
        return fail(1, "not a live device context");
    // A host's surfaces are only forgotten, current or not.
    if (dc->kind == PL_DC_HOST) {
        forgetCurrent(dc);
        unregisterDc(dc);
        delete dc;
        return 0;
    }
    // EGL keeps a surface alive while it is current, so the pair is released first. The GL context
    // itself survives and can be made current on another device context.
    if (PlGlCurrentDc() == dc)
        PlGlMakeCurrent(nullptr, nullptr);
    if (dc->surface != EGL_NO_SURFACE)
        eglDestroySurface(dc->display->egl, dc->surface);
    forgetCurrent(dc);
    unregisterDc(dc);
    delete dc;
    return 0;
}

PlDcKind PlDcKindOf(HDC dc)
{
    return isLiveDc(dc) ? dc->kind : PL_DC_NONE;
}

int PlDcSize(HDC dc, int* width, int* height)
{
    if (!isLiveDc(dc))
        return fail(1, "not a live device context");
    int w = dc->width, h = dc->height;
    // GLX drawables are not EGL surfaces, so the size query goes to the GLX side, which also fills
    // in the results.
    if (dc->kind == PL_DC_HOST && dc->api == GlApi::Glx)
        return glxDrawableSize(dc, width, height);
    if (dc->kind == PL_DC_HOST) {
        if (dc->surface == EGL_NO_SURFACE)
            return fail(1, "the host's context is current without a surface");
        EGLint ew = 0, eh = 0;
        eglQuerySurface(dc->display->egl, dc->surface, EGL_WIDTH, &ew);
        eglQuerySurface(dc->display->egl, dc->surface, EGL_HEIGHT, &eh);
        w = ew;
        h = eh;
    } else if (dc->kind == PL_DC_WINDOW) {
        // A window can be resized at any time, so its size is asked for at each call instead of
        // being read from the record.
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(static_cast<::Display*>(dc->display->native), dc->window, &attrs))
            return fail(1, "X11 window " + std::to_string(dc->window) + " has no attributes");
        w = attrs.width;
        h = attrs.height;
    }
    // Either pointer may be null when the caller wants only one of the two.
    if (width)
        *width = w;
    if (height)
        *height = h;
    return 0;
}

int PlDcIsDoubleBuffered(HDC dc)
{
    return isLiveDc(dc) && dc->doubleBuffered ? 1 : 0;
}

// Returns an EGL config ID to pass to PlDcSetPixelFormat, or 0 on failure. The device context is
// not changed.
int PlDcChoosePixelFormat(HDC dc, const PlPixelFormat* want)
{
    if (!isLiveDc(dc))
        return fail(0, "not a live device context");
    if (!want)
        return fail(0, "no pixel format requested");
    if (!hasGlSurface(dc))
        return fail(0, "this kind of device context has no GL pixel formats");
    if (want->colorBits < 0 || want->alphaBits < 0 || want->depthBits < 0 || want->stencilBits < 0)
        return fail(0, "pixel format bits must not be negative");
    // A pbuffer has the one format it was made with; it fits or nothing does.
    if (dc->kind == PL_DC_PBUFFER) {
        const EglDisplay& d = *dc->display;
        // colorBits counts red, green and blue together, without alpha. Red stands for all three:
        // with 8 red bits the sum is 24, so a request for 24 fits and one for 32 does not.
        const bool fits = configAttrib(d, dc->config, EGL_RED_SIZE) * 3 >= want->colorBits &&
                          configAttrib(d, dc->config, EGL_ALPHA_SIZE) >= want->alphaBits &&
                          configAttrib(d, dc->config, EGL_DEPTH_SIZE) >= want->depthBits &&
                          configAttrib(d, dc->config, EGL_STENCIL_SIZE) >= want->stencilBits;
        return fits ? dc->formatId : fail(0, "the pbuffer's format does not fit the request");
    }
    // Only configs of the window's own visual are considered; among them chooseConfig takes the
    // one with the least surplus over the request.
    EGLConfig config = chooseConfig(*dc->display, surfaceBitsOf(*dc), *want, windowVisual(*dc));
    if (!config)
        return fail(0, "no config of the window's visual fits the requested pixel format");
    return configAttrib(*dc->display, config, EGL_CONFIG_ID);
}

int PlDcSetPixelFormat(HDC dc, int format)
{
    if (!isLiveDc(dc))
        return fail(1, "not a live device context");
    if (!hasGlSurface(dc))
        return fail(1, "this kind of device context has no GL pixel formats");
    // A format can be set only once. Repeating the same one succeeds without making a second
    // surface; a different one is refused and the present surface stays.
    if (dc->formatId)
        return dc->formatId == format ? 0 : fail(1, "the device context already has another pixel format");
    EGLConfig config = configById(*dc->display, format);
    if (!config)
        return fail(1, "pixel format " + std::to_string(format) + " does not exist");
    const EGLint visual = windowVisual(*dc);
    // The ID may come from elsewhere than PlDcChoosePixelFormat, so the config must prove that it
    // can draw to windows and has this window's visual; EGL would refuse a mismatched surface.
    if (!(configAttrib(*dc->display, config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) ||
        configAttrib(*dc->display, config, EGL_NATIVE_VISUAL_ID) != visual)
        return fail(1, "pixel format " + std::to_string(format) + " does not suit the window");

    const EGLint attribs[] = {EGL_RENDER_BUFFER, EGL_BACK_BUFFER, EGL_NONE};
    EGLNativeWindowType native = static_cast<EGLNativeWindowType>(dc->window);
    EGLSurface surface = eglCreateWindowSurface(dc->display->egl, config, native, attribs);
    if (surface == EGL_NO_SURFACE)
        return fail(1, eglFailure("eglCreateWindowSurface"));
    // The back buffer asked for above is only a request, so EGL is asked what it gave. Starting
    // from single means that a failed query does not claim double buffering.
    EGLint renderBuffer = EGL_SINGLE_BUFFER;
    eglQuerySurface(dc->display->egl, surface, EGL_RENDER_BUFFER, &renderBuffer);
    // Stored only after the surface exists. A failure above leaves formatId at 0, so the caller
    // can try again with another format.
    dc->surface = surface;
    dc->config = config;
    dc->formatId = format;
    dc->doubleBuffered = renderBuffer == EGL_BACK_BUFFER;
    return 0;
}

int PlDcGetPixelFormat(HDC dc)
{
    // For a live window 0 means that no format has been set yet; for a dead handle it comes with a
    // recorded error.
    return isLiveDc(dc) ? dc->formatId : fail(0, "not a live device context");
}
