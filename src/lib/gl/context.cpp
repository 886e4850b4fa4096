// The GL device's life cycle: adopting the host's GL context (or a
// temporary one) at start-up, its initial state, the context a host without
// one gets from diContextInit, and the frees of the shut-down.

#include <morvel/core.h>
#include <morvel/disp/dblbuffer.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/module.h>
#include <morvel/disp/textures.h>
#include <morvel/gl.h>
#include <morvel/platform.h>

#include "gl/gl_internal.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <new>

int32_t TgOpenGLdriver = 2;

HDC glDeviceDc = nullptr;
HGLRC glCurrentContext = nullptr;
uint8_t* glSavedPixels = nullptr;
uint8_t glZState = 0;
uint8_t glDblBufferOn = 0;
uint8_t glDrawingFront = 1;
uint8_t glLogicOpSupport = 0;
uint8_t glBackFaces = 0;
uint8_t glBufferRegionOn = 0;
int32_t glReadDrawCost = 0;
int32_t glCopyCost = 1;
uint8_t viewMatrixLoaded = 0;

namespace {

// The library's pixel format: 24 colour, 24 depth and at least one stencil bit.
constexpr PlPixelFormat kPixelFormat{24, 0, 24, 1};

enum DummyStatus { kDummyOk = 0, kDummyContext = 5 };

// GL versions (as libepoxy numbers them) that brought the context flags and
// the profile mask.
constexpr int kFlagsVersion = 30;
constexpr int kProfileVersion = 32;
constexpr int kAlertCoreProfile = 220;

DummyContext* gDummy = nullptr;
bool gRunning = false;
// The one context diContextInit made: the only one diContextRelease may delete.
HGLRC gInitContext = nullptr;

}  // namespace

HDC* dummyContextCreate()
{
    // One record at a time: a set-up left over from a failed start-up goes first.
    dummyContextDestroy();
    gDummy = new (std::nothrow) DummyContext{};
    if (!gDummy)
        return nullptr;
    gDummy->prevDc = PlGlCurrentDc();
    gDummy->prevRc = PlGlCurrentContext();
    if (PlTempContextCreate(&gDummy->dc, &gDummy->rc) != 0) {
        // The platform layer undoes a partial set-up itself; nothing is held.
        delete gDummy;
        gDummy = nullptr;
        return nullptr;
    }
    gDummy->status = kDummyOk;
    glDeviceDc = gDummy->dc;
    return &glDeviceDc;
}

void dummyContextDestroy()
{
    if (!gDummy)
        return;
    const HGLRC temporary = gDummy->rc;
    // Makes the pair that was current before current again, when both still live.
    PlTempContextDelete(gDummy->dc, temporary);
    glDeviceDc = nullptr;
    delete gDummy;
    gDummy = nullptr;
    // The library goes on in the context that is current again. The
    // temporary context's texture context names a handle that is gone and
    // that a later context may get again: it goes too (it holds no texture).
    diTxtrCtxDel(temporary);
    glCurrentContext = PlGlCurrentContext();
    if (glCurrentContext)
        diTxtrCtxSet(glCurrentContext, 1);
}

int glInitialState()
{
    glMatrixMode(GL_MODELVIEW);
    YkGLClearDepth(1.0);
    YkGLDepthFunc(GL_LEQUAL);
    const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    YkGLCullFace(0);
    YkGLLightModel2Side(1);
    diMultiSample(1);
    YkGLBlendFuncTrans();
    // A toolkit's window may be a frame-buffer object of its own, bound
    // now: its colour attachment is where drawing goes.
    gldev::windowReadBuffer(GL_BACK);
    YkGLDither(0);
    glRasterPos2i(0, 0);
    YkGLDither(1);
    gldev::windowDrawBuffer(GL_BACK);
    return 0;
}

int glContextBind()
{
    viewMatrixLoaded = 0;
    glDrawingFront = 1;
    // Whoever made it: the host's own context is adopted as it is.
    glCurrentContext = PlGlCurrentContext();
    glReadDrawCost = 0;
    glCopyCost = 1;
    // Without a current context every GL call below would have nothing to
    // answer it: the start-up goes on unidentified.
    if (!glCurrentContext)
        return 1;
    glInitialState();
    if (glIdentify() != 0)
        return 1;
    return diTxtrCtxSet(glCurrentContext, 1) != 0 ? 1 : 0;
}

int glStartupSetup(HDC* holder, int width, int height)
{
    glZState = 0;
    glDblBufferOn = 0;
    glLogicOpSupport = 0;
    glBackFaces = 0;
    glBufferRegionOn = 0;
    glDeviceDc = holder ? *holder : nullptr;
    TgOpenGLdriver = 2;

    if (width < 0 || height < 0)
        return 1;
    // A second start-up without a shut-down between would leak the first buffer.
    TqMemFree(reinterpret_cast<void**>(&glSavedPixels));
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    if (TqMemAlloc(bytes, reinterpret_cast<void**>(&glSavedPixels)) != 0) {
        glSavedPixels = nullptr;
        return 1;
    }

    glContextBind();
    if (glCurrentContext)
        PlSwapInterval(0);  // no wait for the vertical retrace
    gRunning = true;
    return 0;
}

bool gldev::contextCurrent()
{
    return PlGlContextIsCurrent() != 0;
}

bool gldev::running() { return gRunning; }

gldev::ContextKind gldev::contextKind()
{
    if (!contextCurrent())
        return ContextKind::None;
    if (!epoxy_is_desktop_gl())
        return ContextKind::Other;
    const int version = epoxy_gl_version();
    // The flags exist from 3.0, the profile from 3.2; asking before would
    // be an error of its own.
    if (version >= kFlagsVersion) {
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        if (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT)
            return ContextKind::Core;
    }
    if (version >= kProfileVersion) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        if (mask & GL_CONTEXT_CORE_PROFILE_BIT)
            return ContextKind::Core;
    }
    return ContextKind::Compatibility;
}

int gldev::refuseCoreContext()
{
    if (contextKind() != ContextKind::Core)
        return 0;
    TqErrLogNum(TqDispErrID(), kAlertCoreProfile, "", 0);
    return 1;
}

unsigned long gldev::currentGroup()
{
    return PlGlShareGroup(PlGlCurrentContext());
}

bool gldev::Made::releasable(const char* what) const
{
    // Nothing was made in a context.
    if (group_ == 0)
        return false;
    const HGLRC current = PlGlCurrentContext();
    const unsigned long now = PlGlShareGroup(current);
    const bool itsContext = !context_ || context_ == current;
    if (now == group_ && itsContext)
        return true;
    char line[160];
    std::snprintf(line, sizeof line, "%s not deleted: %s", what,
                  now == 0          ? "no GL context is current"
                  : now != group_   ? "the current GL context does not share them"
                                    : "only the GL context that made it can delete it");
    // The module log exists from diModInit to diModExit; a release outside
    // that time must not make one that nothing ends.
    if (HbDi::Module::_moduleLog)
        HbDi::Module::_moduleLog->warn("%s", line);
    else
        PlDebugOut(line);
    return false;
}

int glShutdownFree()
{
    gRunning = false;
    TqMemFree(reinterpret_cast<void**>(&glSavedPixels));
    TqMemFree(reinterpret_cast<void**>(&TgGLVendor));
    TqMemFree(reinterpret_cast<void**>(&TgGLRenderer));
    TqMemFree(reinterpret_cast<void**>(&TgGLVersion));
    TqMemFree(reinterpret_cast<void**>(&TgGLExtensions));
    dblBufferFree();
    return 0;
}

int diContextInit(HDC* holder)
{
    if (!holder || !*holder)
        return 1;
    HDC dc = *holder;
    // A failed choice (0) is left for the setting to refuse.
    const int format = PlDcChoosePixelFormat(dc, &kPixelFormat);
    if (PlDcSetPixelFormat(dc, format) != 0)
        return 1;
    HGLRC rc = PlGlCreateContext(dc, nullptr);
    if (!rc)
        return 1;
    if (PlGlMakeCurrent(dc, rc) != 0) {
        PlGlDeleteContext(rc);
        return 1;
    }
    glCurrentContext = rc;
    gInitContext = rc;
    return 0;
}

int diContextRelease()
{
    // Only the library's own context: one adopted from the host stays the host's.
    if (gInitContext)
        PlGlDeleteContext(gInitContext);
    gInitContext = nullptr;
    return 0;
}

int diContextReset() { return 0; }
