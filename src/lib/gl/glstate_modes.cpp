// Screen-device GL state kept beside the GL-state library's cache, the
// one-line state switches and the brackets around echo, shading, drawing,
// painting and updates.
#include <morvel/disp/glmodes.h>

#include <cctype>
#include <cstring>

#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/disp/config.h>
#include <morvel/disp/fbo.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include "gl/gl_internal.h"
#include "kernel/kernel.h"
#include "kernel/startup_internal.h"

// Both tables are filled by diRegLstyleDef under the same index. An entry stays zero until a
// definition for it is accepted, and a refused definition leaves the earlier entry in place.
uint16_t LnStipplePtrn[16] = {};
int32_t LnStippleFactor[16] = {};
uint8_t glTransBlendOn = 0;

namespace {

constexpr int kAlertLineStyleIndex = 160;
constexpr int kAlertLineStyleLength = 143;
constexpr int kAlertLineStyleSum = 191;

constexpr int kLineStyleCount = 16;
constexpr size_t kLineStyleMaxLength = 18;
constexpr int kAltClipPlaneCount = 6;

// What diHiddenModeSet(1) found, handed back by diHiddenModeSet(0).
int savedDepthFunc = GL_LEQUAL;
int savedDepthMask = 0;
int savedBlend = 0;

int altClipPlaneSet[kAltClipPlaneCount] = {};

// -1 until decided; the vendor does not change within a process.
int fboEchoAnswer = -1;

using kernel::logAlert;

using kernel::pub;
YkDispPriVars& pri() { return YkDispPriVars::get(nullptr); }

void windowSize(int* width, int* height)
{
    const DspWin* win = pub().dspWin;
    *width = win ? win->width : 0;
    *height = win ? win->height : 0;
}

// Colour logic operations end the way they began: through blending where
// the implementation has only the extension, through GL_COLOR_LOGIC_OP
// where it is core.
void endLogicOp()
{
    pri().xorOn = 0;
    YkGLLogicOp(GL_COPY);
    if (glLogicOpSupport == 1) {
        glBlendEquation(GL_FUNC_ADD);
        YkGLBlend(0);
    } else {
        YkGLColorLogicOp(0);
        YkGLDither(1);
    }
}

// The starting bit of each run unit for a pattern of `sum` units: the
// pattern repeats until it fills 16 bits.
int startMaskForSum(int sum)
{
    // Only the divisors of 16 get a mask; any other sum, 0 included, gives 0, which the caller
    // takes as a refusal. For 4 units the mask 0x1111 has bits 0, 4, 8 and 12, the start of each
    // repeat.
    switch (sum) {
    case 1: return 0xFFFF;
    case 2: return 0x5555;
    case 4: return 0x1111;
    case 8: return 0x0101;
    case 16: return 0x0001;
    default: return 0;
    }
}

int startsWithNoCase(const char* text, const char* prefix)
{
    if (!text)
        return 0;
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix)
            return 0;
    return 1;
}

}  // namespace

// Depth testing can be off for two independent reasons, this suspension and diTmpZbufferOff, and
// glZState has a flag for each. The test itself is switched only when the other reason is absent;
// otherwise just the flag changes. Calls are not counted, so one zStateResume undoes several
// suspensions, and state 0 passes through unchanged.
void zStateSuspend()
{
    if (glZState == kZStateDepthTest) {
        YkGLDepthTest(0);
        glZState = kZStateOn | kZStateNotTmpOff;
    } else if (glZState == (kZStateOn | kZStateNotSuspended)) {
        glZState = kZStateOn;
    }
}

void zStateResume()
{
    if (glZState == (kZStateOn | kZStateNotTmpOff)) {
        YkGLDepthTest(1);
        glZState = kZStateDepthTest;
    } else if (glZState == kZStateOn) {
        glZState = kZStateOn | kZStateNotSuspended;
    }
}

int frontDrawBuffer()
{
    return kernel::gWindowRepairMode == kernel::kRepairDblBuffer ? GL_FRONT_AND_BACK : GL_FRONT;
}

void diColorInit(const TsColorEnv* colorEnv)
{
    if (colorEnv)
        std::memcpy(&TgColorEnv, colorEnv, sizeof TgColorEnv);
}

void diInqDevSpace(int spaces[7])
{
    if (!spaces)
        return;
    spaces[0] = 1;
    for (int i = 1; i < 7; ++i)
        spaces[i] = 0;
}

// The calls must come in pairs, on before off: a second on would save the hidden-mode values over
// the ones to be restored.
void diHiddenModeSet(int on)
{
    if (on) {
        // GL_GREATER passes only fragments deeper than what the depth buffer holds, and with depth
        // writes off that buffer stays as earlier drawing left it.
        savedDepthFunc = YkGLDepthFunc(GL_GREATER);
        savedDepthMask = YkGLDepthMask(0);
        savedBlend = YkGLBlend(1);
    } else {
        YkGLBlend(savedBlend);
        YkGLDepthMask(savedDepthMask);
        YkGLDepthFunc(savedDepthFunc);
    }
    pub().drawHidden = static_cast<uint8_t>(on);
    glTransBlendOn = static_cast<uint8_t>(on);
}

void diTransModeSet(int on)
{
    // With the depth buffer off, neither blending nor glTransBlendOn changes, while drawPassFlag
    // below follows the request in either case.
    if (glZState != 0) {
        if (on) {
            YkGLBlend(1);
            YkGLDepthMask(0);
        } else {
            // Extension logic ops run through blending: keep it while XOR lasts.
            if (pri().xorOn != 1)
                YkGLBlend(0);
            YkGLDepthMask(1);
        }
        glTransBlendOn = static_cast<uint8_t>(on);
    }
    pub().drawPassFlag = static_cast<uint8_t>(on);
}

void diZbufferClr()
{
    if (glZState != 0)
        glClear(GL_DEPTH_BUFFER_BIT);
}

void diZbufferSet(int mode)
{
    if (mode == 0) {
        YkGLDepthTest(0);
        glZState = 0;
        return;
    }
    YkGLDepthTest(1);
    // Mode 3 turns the test on but keeps the depth values already there; the other non-zero modes
    // start from a cleared buffer.
    if (mode != 3)
        glClear(GL_DEPTH_BUFFER_BIT);
    glZState = kZStateDepthTest;
}

void diTmpZbufferOn()
{
    if (glZState == (kZStateOn | kZStateNotSuspended)) {
        YkGLDepthTest(1);
        glZState = kZStateDepthTest;
    } else if (glZState == kZStateOn) {
        glZState = kZStateOn | kZStateNotTmpOff;
    }
}

void diTmpZbufferOff()
{
    if (glZState == kZStateDepthTest) {
        YkGLDepthTest(0);
        glZState = kZStateOn | kZStateNotSuspended;
    } else if (glZState == (kZStateOn | kZStateNotTmpOff)) {
        glZState = kZStateOn;
    }
}

int diLightingSet(int on) { return YkGLLighting(on ? 1 : 0); }

int diDepthMaskIsOn()
{
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    return mask ? 1 : 0;
}

int diDepthMask(int state) { return YkGLDepthMask(state); }

int diDrawBufferSet(int which)
{
    // Under a frame-buffer object even GL_NONE is left alone: the choice that
    // would undo it later could not be made there.
    switch (which) {
    case 0: gldev::windowDrawBuffer(GL_BACK); break;
    case 2: gldev::windowDrawBuffer(GL_FRONT_AND_BACK); break;
    case 3: gldev::windowDrawBuffer(GL_NONE); break;
    default: gldev::windowDrawBuffer(static_cast<unsigned>(frontDrawBuffer())); break;
    }
    return 0;
}

int diDrawBufferGet(int* which)
{
    GLint buffer = GL_NONE;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    // GL_FRONT_AND_BACK reads as 1, so the answer does not tell choice 2 of diDrawBufferSet from
    // the front buffer alone.
    const int answer = buffer == GL_NONE ? 3 : buffer == GL_BACK ? 0 : 1;
    if (which)
        *which = answer;
    return 0;
}

int diFBOEchoStatus()
{
    const DynSectionState* section = pub().dynSection.state();
    if (TgFrameBufferEnable == 0 || TgAntiAliasLevel == 2 || (section && section->enabled))
        return 0;
    // A null vendor string counts as not Intel and the answer is then kept, so the first call that
    // gets here has to come after the vendor has been read.
    if (fboEchoAnswer < 0)
        fboEchoAnswer = startsWithNoCase(TgGLVendor, "intel") ? 0 : (diFBOAvail() ? 1 : 0);
    return fboEchoAnswer;
}

int diAltBufferEnabled()
{
    const int fbo = diFBOEchoStatus();
    return fbo ? fbo : glBufferRegionOn;
}

int diAltClipPlaneSet(int index, const _Dplanef* plane)
{
    // Both bounds: the index comes from the host and addresses a fixed table.
    if (index < 0 || index >= kAltClipPlaneCount)
        return 1;
    if (!plane) {
        YkGLClipPlane(index, 0);
        altClipPlaneSet[index] = 0;
        return 0;
    }
    const GLdouble equation[4] = {plane->a, plane->b, plane->c, plane->d};
    YkGLClipPlane(index, 1);
    // GL transforms the equation by the inverse of the model-view matrix current at this call, so
    // the caller must have that matrix in place first.
    glClipPlane(GL_CLIP_PLANE0 + index, equation);
    altClipPlaneSet[index] = 1;
    return 0;
}

// The flags and the equations held by GL stay as they are, so passing 0 and then 1 brings back
// just the planes that were set.
void diAltClipPlaneTmp(int on)
{
    for (int i = 0; i < kAltClipPlaneCount; ++i)
        if (altClipPlaneSet[i])
            YkGLClipPlane(i, on);
}

void diBackFacesSet(uint8_t on) { glBackFaces = on; }
uint8_t diBackFacesGet() { return glBackFaces; }

// Switching on takes effect only at anti-alias level 2; at other levels the request leaves the
// state as it was rather than switching it off.
void diMultiSample(int on)
{
    if (TgOpenGLdriver != 2 || TgPrintActive != 0)
        return;
    if (!on)
        YkGLMutliSample(0);
    else if (TgAntiAliasLevel == 2)
        YkGLMutliSample(1);
}

void diShadeModel(int model) { glShadeModel(model == 2 ? GL_FLAT : GL_SMOOTH); }

void diInitHLHS() { YkGLColorMask(0, 0, 0, 0); }
void diExitHLHS() { YkGLColorMask(1, 1, 1, 1); }

void diNormalize(int on)
{
    // GL_RESCALE_NORMAL is cheaper but only exists from GL 1.2.
    if (TgGLVerNum >= 1.2)
        YkGLRescaleNormal(on ? 1 : 0);
    else
        YkGLNormalize(on ? 1 : 0);
}

int diStencilCheck()
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    return bits >= 8 ? 1 : 0;
}

// The first byte is the repeat factor and each following byte is the length of a run, drawn and
// blank in turn. Example: the bytes 1, 3, 1 give factor 1 and sum 4, so bitMask starts at 0x1111;
// the three drawn units add 0x1111, 0x2222 and 0x4444, the blank unit adds nothing, and the
// pattern is 0x7777.
int diRegLstyleDef(int index, const char* definition)
{
    if (index < 0 || index >= kLineStyleCount) {
        logAlert(kAlertLineStyleIndex);
        return 1;
    }
    // A missing definition is an empty one: no runs, refused below.
    const char* def = definition ? definition : "";
    const size_t length = std::strlen(def);
    if (length >= kLineStyleMaxLength) {
        logAlert(kAlertLineStyleLength);
        return 1;
    }
    const auto* bytes = reinterpret_cast<const signed char*>(def);
    int sum = 0;
    for (size_t i = 1; i < length; ++i)
        sum += bytes[i];
    int bitMask = startMaskForSum(sum);
    // This also catches an empty definition and one with a factor but no runs, as their sum is 0,
    // so def[0] below is a real factor.
    if (bitMask == 0) {
        logAlert(kAlertLineStyleSum);
        return 1;
    }

    // The factor is an unsigned byte: 128 to 255 repeat, they do not go negative.
    LnStippleFactor[index] = static_cast<unsigned char>(def[0]);
    unsigned pattern = 0;
    unsigned runMask = 0xFFFF;  // drawn runs set bits, blank runs do not
    for (size_t i = 1; i < length; ++i) {
        for (int unit = 0; unit < bytes[i]; ++unit) {
            pattern |= static_cast<unsigned>(bitMask) & runMask;
            // The shift moves every repeat on by one bit, for blank units too, so the next run
            // starts where this one ended. GL draws bit 0 first.
            bitMask = (bitMask << 1) & 0xFFFF;
        }
        runMask = ~runMask & 0xFFFF;
    }
    LnStipplePtrn[index] = static_cast<uint16_t>(pattern);
    return 0;
}

// ---- Brackets -----------------------------------------------------------------

int diEnterEcho()
{
    YkGLMutliSample(1);
    return 0;
}

int diLeaveEcho()
{
    YkGLMutliSample(1);
    return 0;
}

// Entry and exit set the same fixed values, the exit in reverse order; nothing found on entry is
// saved. The depth test is switched directly, and glZState does not follow it.
int diEnterShade()
{
    int width = 0, height = 0;
    windowSize(&width, &height);
    YkGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    YkGLBlendFuncTrans();
    diMultiSample(1);
    YkGLScissor(0, 0, width, height);
    YkGLDepthTest(1);
    return 0;
}

int diLeaveShade()
{
    int width = 0, height = 0;
    windowSize(&width, &height);
    YkGLDepthTest(1);
    YkGLScissor(0, 0, width, height);
    diMultiSample(1);
    YkGLBlendFuncTrans();
    YkGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return 0;
}

int diEnterDraw()
{
    YkGLDepthTest(0);
    YkGLCullFace(0);
    YkGLBlend(0);
    YkGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    YkGLBlendFuncTrans();
    // diMultiSample(1) never switches multisampling off, so it is dropped first; it then comes
    // back only for driver 2 at anti-alias level 2 with no print active.
    YkGLMutliSample(0);
    diMultiSample(1);
    YkGLLineSmooth(0);
    return 0;
}

int diLeaveDraw()
{
    YkGLLineSmooth(0);
    diMultiSample(1);
    YkGLBlendFuncTrans();
    YkGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    YkGLBlend(0);
    YkGLCullFace(0);
    YkGLDepthTest(0);
    return 0;
}

int diEnterPaint(int x, int y, int width, int height)
{
    YkGLViewport(x, y, width, height);
    YkGLCullFace(0);
    YkGLScissorTest(0);
    YkGLAttribVertex(0);
    YkGLAttribNormal(0);
    YkGLScissor(0, 0, width, height);
    pri().textureLast = -1;
    return 0;
}

int diLeavePaint(int x, int y, int width, int height)
{
    pri().textureLast = -1;
    YkGLScissor(0, 0, width, height);
    YkGLAttribVertex(0);
    YkGLAttribNormal(0);
    YkGLScissorTest(0);
    YkGLCullFace(0);
    YkGLViewport(x, y, width, height);
    return 0;
}

namespace {

// Paint code outside the library may have switched programs: put ours back.
void rebindActiveProgram()
{
    // HostStateGuard sets the id to 0 but leaves the pointer, so the id has to be tested as well
    // as the pointer.
    if (TgDisplayLevel >= 20 && TgDspShdrActiveId != 0 && DspShdrActive)
        DspShdrActive->use();
}

}  // namespace

int diEnterUpdate(int x, int y, int width, int height)
{
    rebindActiveProgram();
    YkGLMutliSample(1);
    YkGLDepthFunc(GL_LEQUAL);
    YkGLCullFunc(GL_BACK);
    YkGLViewport(x, y, width, height);
    return 0;
}

int diLeaveUpdate(int x, int y, int width, int height)
{
    YkGLViewport(x, y, width, height);
    YkGLCullFunc(GL_BACK);
    YkGLDepthFunc(GL_LEQUAL);
    YkGLMutliSample(1);
    rebindActiveProgram();
    return 0;
}

// ---- Pixel operations ---------------------------------------------------------

void pixelOpBegin(int ditherOff)
{
    // Everything that would alter or reject the pixels is taken away first: depth test, logic
    // operation, blending, dithering on request, and the alternative clip planes. pixelOpEnd reads
    // glTransBlendOn again, so it must not change between the two calls.
    zStateSuspend();
    if (pri().xorOn)
        endLogicOp();
    if (glTransBlendOn)
        YkGLBlend(0);
    if (ditherOff)
        YkGLDither(0);
    diAltClipPlaneTmp(0);
}

// XOR mode is not taken up again, since pixelOpBegin ended it for good. Dithering comes on
// whatever ditherOff was.
void pixelOpEnd()
{
    zStateResume();
    if (glTransBlendOn)
        YkGLBlend(1);
    YkGLDither(1);
    diAltClipPlaneTmp(1);
}

// If XOR mode has already ended, for example in pixelOpBegin, even the depth resume is skipped;
// pixelOpEnd is then the one that brings the depth state back.
void xorModeEnd(int restoreDepth)
{
    if (!pri().xorOn)
        return;
    endLogicOp();
    if (restoreDepth)
        zStateResume();
}
