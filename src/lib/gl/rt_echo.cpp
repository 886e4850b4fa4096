// The render-texture echo's two chains of depth layers.
#include <morvel/disp/rt_echo.h>

#include <epoxy/gl.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/fbo.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/level.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/rt.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include "kernel/kernel.h"

int32_t TgRTEEnable = 1;

namespace {

constexpr int kLayers = 6;
constexpr int kToolOffset = 6;  // tool names follow the base ones in rteTextures
constexpr int kEchoLevel = 22;
constexpr int kEchoUnits = 13;
constexpr uint8_t kZSuspended = 5;

// Negative until the first question, then the kept answer of 0 or 1.
int availAnswer = -1;

// The window size the targets were made for.
int madeWidth = 0, madeHeight = 0;

// The GL state of the running chain; shared by both chains.
struct Saved {
    uint8_t zState;
    int depthTest;
    int blend;
};
Saved saved = {0, 0, 0};

// Borrows the target array from the private variables, so copying or dropping a Chain frees
// nothing. Only the tool chain clears each layer before drawing.
struct Chain {
    YK::OSR::RenderColorTarget** targets;
    int textureOffset;
    bool clearsLayers;
};

Chain baseChain()
{
    return {YkDispPriVars::get(nullptr).rteBase, 0, false};
}

Chain toolChain()
{
    return {YkDispPriVars::get(nullptr).rteTool, kToolOffset, true};
}

// The published texture names are zeroed along with the targets, so that no shader is given the
// name of a deleted texture.
void deleteTargets(YK::OSR::RenderColorTarget** targets, int textureOffset)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    for (int i = 0; i < kLayers; ++i) {
        delete targets[i];
        targets[i] = nullptr;
        pub.rteTextures[textureOffset + i] = 0;
    }
}

// Starts layer 0. Only one chain can run at a time: a second start before the first one's end
// would overwrite the saved state. Without a window of positive size it returns 1 and changes
// nothing.
int start(const Chain& chain)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    const int width = pub.dspWin ? pub.dspWin->width : 0;
    const int height = pub.dspWin ? pub.dspWin->height : 0;
    if (width <= 0 || height <= 0)
        return 1;
    // One size serves both chains, so a resize drops the targets of both. If the base was made at
    // 800 by 600 and the tool starts at 1024 by 768, the base targets go too.
    if (width != madeWidth || height != madeHeight) {
        diRTEchoDel();
        madeWidth = width;
        madeHeight = height;
    }
    for (int i = 0; i < kLayers; ++i) {
        if (!chain.targets[i])
            chain.targets[i] = new YK::OSR::RenderColorTarget(static_cast<uint32_t>(width),
                                                              static_cast<uint32_t>(height));
        pub.rteTextures[chain.textureOffset + i] = static_cast<int32_t>(chain.targets[i]->colorId());
    }

    pub.rteDrawing = 1;
    saved.zState = glZState;
    glZState = kZSuspended;
    YkGLClearColor(-1.0f, -1.0f, -1.0f, -1.0f);
    // The preset turns the depth test on and blending off, so it must come before the calls that
    // reverse both and keep their results for the end.
    diDrawSetupFaceAll();
    saved.depthTest = YkGLDepthTest(0);
    saved.blend = YkGLBlend(1);
    // With GL_MAX a pixel keeps the largest value written to it, whatever the drawing order.
    glBlendEquation(GL_MAX);
    diShaderOn(kShdrDepthPeelInit);
    chain.targets[0]->startRender();
    if (chain.clearsLayers)
        glClear(GL_COLOR_BUFFER_BIT);
    return 0;
}

// The argument is the layer just finished, from 0 to 4, as the layer after it must exist too. For
// layer 2 it closes target 2, gives it to the peel shader and opens target 3.
int next(const Chain& chain, int layer)
{
    if (layer < 0 || layer >= kLayers - 1 || !chain.targets[layer] || !chain.targets[layer + 1])
        return 1;
    // Closed before it is bound as a texture, since reading a texture that is still being drawn to
    // is undefined in GL.
    chain.targets[layer]->endRender();
    diShaderOn(kShdrDepthPeel);
    if (DspShdrActive && TgDspShdrActiveId != 0)
        DspShdrActive->setTexture2D("ykuMap", static_cast<int>(chain.targets[layer]->colorId()), 0);
    chain.targets[layer + 1]->startRender();
    if (chain.clearsLayers)
        glClear(GL_COLOR_BUFFER_BIT);
    return 0;
}

// Takes the layer that is still open. When it returns 1 nothing has been put back, and GL_MAX
// blending and rteDrawing remain in force.
int end(const Chain& chain, int layer)
{
    if (layer < 0 || layer >= kLayers || !chain.targets[layer])
        return 1;
    chain.targets[layer]->endRender();
    glBlendEquation(GL_FUNC_ADD);
    YkGLDepthFunc(GL_LEQUAL);
    YkGLBlendFuncTrans();
    glZState = saved.zState;
    YkGLDepthTest(saved.depthTest);
    YkGLBlend(saved.blend);
    // The clear colour is not among the saved values; it is set to white whatever it was before.
    YkGLClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    YkDispPubVars::get(nullptr).rteDrawing = 0;
    return 0;
}

}  // namespace

// The first answer is final, so the display level must be decided before the first call, and later
// changes to TgRTEEnable have no effect. Of the uncapped levels only 32 reaches the required 22.
int diRTEchoAvail()
{
    if (availAnswer < 0)
        availAnswer = (diFBOAvail() && TgDisplayLevel >= kEchoLevel && YkGLMaxFragTextures() >= kEchoUnits &&
                       TgRTEEnable != 0)
                          ? 1
                          : 0;
    return availAnswer;
}

int diRTEchoActive()
{
    const YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    const DynSectionState* section = pub.dynSection.state();
    const bool sectionOn = section && section->enabled;
    return pub.limitsFrozen == 1 && pub.displayMode == 1 && pub.echoActive == 0 && !sectionOn ? 1 : 0;
}

// The remembered size is kept. The next start at that size finds null targets and makes them anew.
void diRTEchoDel()
{
    YkDispPriVars& pri = YkDispPriVars::get(nullptr);
    deleteTargets(pri.rteTool, kToolOffset);
    deleteTargets(pri.rteBase, 0);
}

int diRTEBaseSaveStart() { return start(baseChain()); }
int diRTEToolSaveStart() { return start(toolChain()); }
int diRTEBaseSaveNext(int layer) { return next(baseChain(), layer); }
int diRTEToolSaveNext(int layer) { return next(toolChain(), layer); }
int diRTEBaseSaveEnd(int layer) { return end(baseChain(), layer); }
int diRTEToolSaveEnd(int layer) { return end(toolChain(), layer); }
