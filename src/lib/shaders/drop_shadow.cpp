// The drop shadow: rendered from the top view into a small target, blurred
// on the CPU, and drawn as a textured quad under the model.
#include <morvel/disp/shadow.h>

#include <cmath>

#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/fbo.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/rt.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>
#include <morvel/disp/zoom.h>
#include <morvel/gl.h>

#include "output/osr_internal.h"

namespace {

constexpr int kDropShadowSwitch = 13;  // byte of TgVisualEnv
constexpr int kTopView = 2;
constexpr double kZoomMargin = 1.05;
// The target's side is this fraction of the drawing area's: the start value
// of shadowPixelRatio, which a save later turns into the rendered view's
// pixels per image pixel.
constexpr float kAreaPerImagePixel = 6.0f;
constexpr uint8_t kDepthFullyOn = 7;  // glZState
constexpr uint8_t kNoBoxCulling = 0x08;
// The eye must be this far above the plane's horizon (cosine of the angle).
constexpr double kAboveThePlane = -0.005;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

bool switchedOn() { return TgVisualEnv[kDropShadowSwitch] != 0 && diFBOAvail() != 0; }

// 2^ceil(log2 side), the logarithm in float precision as the target sizes
// always were.
int powerOfTwoAbove(float side)
{
    const float l = std::log(side) / std::log(2.0f);
    return int(std::pow(2.0, std::ceil(double(l))));
}

void freeBlocks(void* a, void* b)
{
    if (a)
        TqMemFree(&a);
    if (b)
        TqMemFree(&b);
}

}  // namespace

void dShadowTargetInit()
{
    YkDispPriVars& pri = YkDispPriVars::get(nullptr);
    YkDispPubVars& p = pub();
    if (pri.shadowTarget || !p.dspWin)
        return;
    // Always a sixth of the area: after a save shadowPixelRatio holds the
    // view's scale to the image, which would make a target of window size.
    p.shadowWidth = powerOfTwoAbove(float(p.dspWin->width) / kAreaPerImagePixel);
    p.shadowHeight = powerOfTwoAbove(float(p.dspWin->height) / kAreaPerImagePixel);
    pri.shadowTarget = new YK::OSR::RenderShadowTarget(uint32_t(p.shadowWidth), uint32_t(p.shadowHeight));
}

void diDShadowBufferDel()
{
    YkDispPriVars& pri = YkDispPriVars::get(nullptr);
    if (!pri.shadowTarget)
        return;
    delete pri.shadowTarget;
    pri.shadowTarget = nullptr;
    pub().shadowTexture = 0;
}

int diDShadowSave()
{
    YkDispPubVars& p = pub();
    if (p.curDevice == DISP_DEV_BBOX || !switchedOn() || !p.shadowDirty || p.echoActive || !p.dspWin ||
        !p.curView)
        return 0;
    const float xScaleWas = p.curView->xScale;
    const double toleranceWas = TgDspPtrs.pixelTolerance ? *TgDspPtrs.pixelTolerance : 0.0;
    const uint8_t zStateWas = glZState;

    dShadowTargetInit();
    YK::OSR::RenderShadowTarget* target = YkDispPriVars::get(nullptr).shadowTarget;
    if (!target)
        return 0;
    const int w = p.shadowWidth, h = p.shadowHeight;
    const size_t bytes = size_t(w) * size_t(h) * 4u;
    void* image = nullptr;
    void* blurred = nullptr;
    if (const int r = TqMemAlloc(bytes + 1, &image)) {
        freeBlocks(image, nullptr);
        return r;
    }
    if (const int r = TqMemAlloc(bytes + 1, &blurred)) {
        freeBlocks(image, blurred);
        return r;
    }

    TsLim3 box{};
    if (TgDspPtrs.modelBox)
        TgDspPtrs.modelBox(&box);
    p.shadowPlaneZ = float(box.zmin) - float(p.shadowOffset);
    p.shadowModelZMin = box.zmin;

    diOSRInit();
    p.shadowRendering = 1;
    osr::depthFlags(1);
    const int active = p.dspWin->active;
    // The active view is the one rendered, whichever view of a layout it is.
    diOSRViewSetup(active, w, h);
    diSetStdVu(active, kTopView, 0);
    diZoomAllUtil();
    diSetVuExt(p.curView->extent * kZoomMargin);

    const DspView& v = *p.curView;
    for (int i = 0; i < 3; ++i)
        p.shadowCentre[i] = v.frame.m[i][3];
    p.shadowScaleX = v.xScale;
    p.shadowScaleY = v.yScale;
    p.shadowPixelRatio = v.devWidth / float(w);

    target->startRender();
    // The image is the model dark on white, whatever colour the host's last
    // clear left: any other colour would darken the whole quad.
    GLfloat clearWas[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearWas);
    YkGLClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    YkGLClearColor(clearWas[0], clearWas[1], clearWas[2], clearWas[3]);
    const int depthTestWas = YkGLDepthTest(1);
    glZState = kDepthFullyOn;
    if (TgDspPtrs.pixelTolerance && xScaleWas != 0)
        *TgDspPtrs.pixelTolerance = toleranceWas * double(v.xScale) / double(xScaleWas);
    diDrawActVuNoDblBuff();
    target->pixels(static_cast<uint8_t*>(image), bytes);
    p.shadowTexture = target->colorId();
    target->endRender();

    if (TgDspPtrs.pixelTolerance)
        *TgDspPtrs.pixelTolerance = toleranceWas;
    glZState = zStateWas;
    YkGLDepthTest(depthTestWas);
    p.shadowRendering = 0;
    osr::depthFlags(0);
    p.shadowDirty = 0;

    auto* a = static_cast<uint8_t*>(image);
    auto* b = static_cast<uint8_t*>(blurred);
    diPixelEffect_BoxBlur(w, h, a, b);
    diPixelEffect_GaussianBlur(w, h, b, a);
    diPixelEffect_GaussianBlur(w, h, a, b);

    glBindTexture(GL_TEXTURE_2D, p.shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, b);
    // The target samples its mipmaps: they must show the blurred image too.
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    diOSRReset();
    freeBlocks(image, blurred);
    return 0;
}

int diDShadowDraw()
{
    YkDispPubVars& p = pub();
    if (!switchedOn() || p.shadowDirty || p.shadowRendering || p.echoActive || p.shadowTexture == 0 ||
        p.drawPassFlag || p.drawHidden)
        return 0;
    // Seen from below or from the side the plane shows nothing.
    if (-p.viewMat.m[2][2] > kAboveThePlane)
        return 0;

    int savedCount = 0;
    _Dmatrix3* saved = nullptr;
    const uint32_t programWas = TgDspShdrActiveId;
    HbDi::GLSLProgram* const activeWas = DspShdrActive;

    const int blendWas = YkGLBlend(1);
    const int depthMaskWas = YkGLDepthMask(0);
    YkGLBlendFuncTrans();
    const float width = float(p.shadowWidth) * p.shadowPixelRatio / p.shadowScaleX;
    const float height = float(p.shadowHeight) * p.shadowPixelRatio / p.shadowScaleY;
    const float x0 = float(p.shadowCentre[0] - double(width) * 0.5);
    const float y0 = float(p.shadowCentre[1] - double(height) * 0.5);

    diShaderOn(kShdrShadowDrop);
    // The quad lies in world coordinates: the host's modelling matrices step
    // aside for it and come back afterwards.
    if (diMatSave(&savedCount, &saved) == 0) {
        _DtextureQuad3 quad{};
        quad.head = DwireAt{kNoBoxCulling, {0, 0, 0}, 0, 1};
        quad.frame = TgIdentMat;
        quad.frame.flag = 0;
        quad.frame.m[0][3] = x0;
        quad.frame.m[1][3] = y0;
        quad.frame.m[2][3] = p.shadowPlaneZ;
        quad.imageName = "";
        quad.opacity = 1.0f;
        quad.width = width;
        quad.height = height;
        diShaderOn(kShdrShadowDrop);
        p.quadShaderHeld = 1;
        if (p.primTable.textureQuad3)
            p.primTable.textureQuad3(&quad);
        p.quadShaderHeld = 0;
    }

    // The host's program, then its matrices, so that the program gets its
    // own model matrix back.
    // use() binds the program only: the matrices set below go through the
    // active program's uniform table, which must be the host's again.
    if (programWas != 0 && activeWas) {
        activeWas->use();
        DspShdrActive = activeWas;
    } else
        diShdrOff();
    if (saved) {
        diMatRestore(savedCount, saved);
        void* block = saved;
        TqMemFree(&block);
    }
    YkGLDepthMask(depthMaskWas);
    YkGLBlend(blendWas);
    return 0;
}
