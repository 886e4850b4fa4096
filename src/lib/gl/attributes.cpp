// The screen device's attribute entries and the drawing-mode switch.
#include <morvel/disp/attributes.h>

#include <algorithm>

#include <epoxy/gl.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/shader_uniforms.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include "kernel/kernel.h"

_Dcolor screenColor = {0, 0, 0};

namespace {

constexpr int kNoStipple = 255;
constexpr int kLineStyleCount = 16;
// Query 6 of TgDspPtrs.query: the host wants one-sided lighting.
constexpr int kQueryOneSided = 6;
// Display mode in which faces are drawn opaque whatever their record says.
constexpr int kDisplayModeOpaque = 5;

constexpr uint8_t kFlagCurrent = 1 << 0;
constexpr uint8_t kFlagPoint = 1 << 2;

// Process-wide: they follow the GL context, not an environment.
int stippleCache = kNoStipple;
float lineWidthCache = 1.0f;
int attrDrawMode = kDrawNormal;
HGLRC contextSeen = nullptr;
bool contextSeenSet = false;

using kernel::pub;
YkDispPriVars& pri() { return YkDispPriVars::get(nullptr); }

bool hostHighlights(const YkDispPubVars& p, bool eitherSwitch)
{
    const bool switched = eitherSwitch ? (p.hiliteSwitches[0] || p.hiliteSwitches[1]) : p.hiliteSwitches[0] != 0;
    return switched && TgDspPtrs.hiliteActive && TgDspPtrs.hiliteActive() != 0;
}

void enterXor()
{
    diMultiSample(0);
    YkGLLogicOp(GL_XOR);
    pri().xorOn = glLogicOpSupport;
    YkGLColorLogicOp(1);
    YkGLDither(0);
}

void leaveXor()
{
    pri().xorOn = 0;
    YkGLLogicOp(GL_COPY);
    YkGLColorLogicOp(0);
    YkGLDither(1);
    diMultiSample(1);
    zStateResume();
}

// Only core colour logic ops give XOR; elsewhere mode 3 draws plainly.
bool canXor() { return glLogicOpSupport == 2; }

void sendStipple(int index)
{
    glLineStipple(LnStippleFactor[index], LnStipplePtrn[index]);
    YkGLLineStipple(index != 0 ? 1 : 0);
}

_Dcolorf scaled(const _Dcolor& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f}; }

void rgba(float out[4], const _Dcolorf& c, float factor, float alpha)
{
    out[0] = c.r * factor;
    out[1] = c.g * factor;
    out[2] = c.b * factor;
    out[3] = alpha;
}

}  // namespace

int screenSetAttributes(const DwireAt* at)
{
    // A new context knows nothing of the stipple last sent to the old one.
    if (!contextSeenSet) {
        contextSeen = glCurrentContext;
        contextSeenSet = true;
    } else if (glCurrentContext != contextSeen) {
        stippleCache = kNoStipple;
        contextSeen = glCurrentContext;
    }
    if (!at || (at->flags & kFlagCurrent))
        return 0;

    YkDispPubVars& p = pub();
    _Dcolor color = at->color;
    if (hostHighlights(p, false) && TgDspPtrs.hiliteColor) {
        _Dcolor hilite = color;
        if (const _Dcolor* filled = TgDspPtrs.hiliteColor(&hilite))
            color = *filled;
    }
    attrDrawMode = p.drawMode;

    float size = at->width ? static_cast<float>(at->width) : 1.0f;
    if (hostHighlights(p, true))
        size = std::max(3.0f, size);

    int index = stippleCache;
    if (at->flags & kFlagPoint) {
        YkDispPriVars& q = pri();
        if (size != q.pointSize) {
            q.pointSize = size;
            glPointSize(size);
        }
    } else {
        if (p.drawHidden && (p.drawPass == kPassSilhouettesHidden || p.drawPass == kPassWireHidden))
            index = TgDispHiddenStyle;
        else if (at->style != 0 && !p.drawHidden)
            index = at->style < kLineStyleCount ? at->style : 1;
        else
            index = 0;
        // The hidden style comes from configuration: keep it inside the table.
        if (index < 0 || index >= kLineStyleCount)
            index = 0;
        if (index != stippleCache)
            sendStipple(index);
        if (size != lineWidthCache) {
            lineWidthCache = size;
            glLineWidth(size);
        }
    }

    switch (attrDrawMode) {
    case kDrawNormal:
        screenColor = color;
        if (pri().xorOn)
            leaveXor();
        break;
    case kDrawBackground:
        screenColor = TgColorEnv.background;
        if (pri().xorOn)
            leaveXor();
        break;
    case kDrawXor:
        screenColor = color;
        if (!pri().xorOn && canXor())
            enterXor();
        zStateSuspend();
        break;
    default:
        break;
    }

    if (!p.drawHidden && p.drawPass != kPassGuiWireThruFace && p.drawPass != kPassWireThruFace)
        YkGLColor(static_cast<int>(screenColor.r), static_cast<int>(screenColor.g),
                  static_cast<int>(screenColor.b));
    else
        YkGLColor(screenColor.r / 255.0f, screenColor.g / 255.0f, screenColor.b / 255.0f,
                  1.0f - TgDispHiddenFade / 100.0f);

    diShdrSetColor(screenColor);
    p.wireColor = scaled(screenColor);
    stippleCache = index;
    return 0;
}

void diDrawModeSet(int mode)
{
    pub().drawMode = mode;
    attrDrawMode = mode;
    const uint8_t xorOn = pri().xorOn;
    if ((mode == kDrawNormal || mode == kDrawBackground) && xorOn) {
        diMultiSample(1);
        pri().xorOn = 0;
        YkGLLogicOp(GL_COPY);
        YkGLColorLogicOp(0);
        YkGLDither(1);
        zStateResume();
    } else if (mode == kDrawXor && !xorOn && canXor()) {
        // Depth testing is suspended by the next attribute call in this mode.
        enterXor();
    }
}

int diSetAt_Face(const DshadeAt* at)
{
    if (!at)
        return 0;
    YkDispPubVars& p = pub();
    if (p.drawPass == kPassFacetsThruFace || p.drawPass == kPassGuiFacetsThruFace)
        p.faceTransparency = TgDispHiddenFade / 100.0f;
    else if (p.displayMode == kDisplayModeOpaque)
        p.faceTransparency = 0.0f;
    else
        p.faceTransparency = at->transparency / 100.0f;
    p.transOn = p.faceTransparency != 0.0f ? 1 : 0;

    int twoSided = 1;
    if (!glBackFaces) {
        if (TgDspPtrs.query && TgDspPtrs.query(kQueryOneSided) != 0)
            twoSided = 0;
        else
            twoSided = (at->twoSided != 0 || p.faceTransparency != 0.0f) ? 1 : 0;
    }
    YkGLLightModel2Side(twoSided);

    p.faceDiffuse = at->diffusePct / 100.0f;
    p.faceColor = scaled(at->frontColor);
    p.faceSpecular = at->specularPct / 100.0f;
    p.faceSpecularColor = scaled(at->specularColor);
    p.faceEmission = at->emissionPct / 100.0f;
    p.faceShininess = at->shininess;
    if (p.faceTransparency == 0.0f)
        p.faceBackColor = scaled(at->backColor);
    else
        p.faceBackColor = {p.faceColor.r * p.faceDiffuse, p.faceColor.g * p.faceDiffuse,
                           p.faceColor.b * p.faceDiffuse};

    if (TgDspUtil.setAtFace)
        TgDspUtil.setAtFace();
    return 0;
}

void ddSetAt_Face()
{
    const YkDispPubVars& p = pub();
    const float alpha = 1.0f - p.faceTransparency;
    float value[4];
    rgba(value, p.faceColor, p.faceDiffuse, alpha);
    YkGLFrontColorDiffuse(value);
    rgba(value, p.faceColor, p.faceEmission, alpha);
    YkGLFrontColorEmission(value);
    float specular[4];
    rgba(specular, p.faceSpecularColor, p.faceSpecular, 1.0f);
    YkGLFrontColorSpecular(specular);
    // GL accepts 0-128; the record's byte reaches 255.
    YkGLShiny(std::min(p.faceShininess, 128.0f));
    rgba(value, p.faceBackColor, p.faceDiffuse, alpha);
    YkGLBackColorDiffuse(value);
    YkGLBackColorSpecular(specular);
}
