// Uniforms of the depth, depth-peeling, z-height and undercut shaders.
#include <morvel/disp/rt.h>

#include "entity_internal.h"
#include "kernel/kernel.h"

namespace HbDi {

namespace {

using kernel::pub;

constexpr int kFirstToolTexture = 6;

}  // namespace

// The front and back planes of the window's active view; nothing without a
// window record. Shared with the verification shaders.
void frontBackGroup(Shader& s)
{
    const DspWin* win = pub().dspWin;
    if (!win || win->active < 0 || win->active >= 12)
        return;
    const DspView& view = win->views[win->active];
    s.AddUniValue("ykuFront", view.front);
    s.AddUniValue("ykuBack", view.back);
}

// The drawing area's size; nothing without a window record.
void windowSizeGroup(Shader& s)
{
    const DspWin* win = pub().dspWin;
    if (!win)
        return;
    s.AddUniValue("ykuWidth", static_cast<float>(win->width));
    s.AddUniValue("ykuHeight", static_cast<float>(win->height));
}

template <>
void EntityShader<kShdrDepth>::SetUniforms()
{
    AddUniValue("ykuDepthMap", static_cast<int>(pub().depthTextureId));
    AddUniValue("ykuColorMap", static_cast<int>(pub().depthColorMap));
}

template <>
void EntityShader<kShdrDepthPeel>::SetUniforms()
{
    AddUniValue("ykuMap", static_cast<int>(pub().rteTextures[kFirstToolTexture]));
    windowSizeGroup(*this);
}

template <>
void EntityShader<kShdrDepthPeelInit>::SetUniforms()
{
}

template <>
void EntityShader<kShdrZHeight>::SetUniforms()
{
    frontBackGroup(*this);
}

template <>
void EntityShader<kShdrUndercut>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    const YkUndercutSettings& u = v.undercutSettings;
    const YkDispPriVars& p = YkDispPriVars::get(nullptr);
    AddUniValue("ykuUndercutMatTop", u.topMatrix);
    AddUniValue("ykuUndercutMatBottom", u.bottomMatrix);
    // An absent target sends texture 0: the undercut test then samples
    // nothing rather than reading through a null target.
    AddUniValue("ykuUndercutDepthTop", static_cast<int>(p.depthTargets[0] ? p.depthTargets[0]->depthId() : 0));
    AddUniValue("ykuUndercutDepthBottom", static_cast<int>(p.depthTargets[1] ? p.depthTargets[1]->depthId() : 0));
    AddUniValue("ykuUndercutColor", u.color);
    AddUniValue("ykuUndercutColorTop", u.topColor);
    AddUniValue("ykuUndercutColorBottom", u.bottomColor);
    AddUniValue("ykuUndercutColorVertical", u.verticalColor);
    AddUniValue("ykuUndercutDir", u.direction);
    AddUniValue("ykuUndercutUseColor", static_cast<int>(u.useColor));
    AddUniValue("ykuUndercutUseColorTop", static_cast<int>(u.useTopColor));
    AddUniValue("ykuUndercutUseColorBottom", static_cast<int>(u.useBottomColor));
    AddUniValue("ykuUndercutUseColorVertical", static_cast<int>(u.useVerticalColor));
    AddUniValue("ykuUndercutUseNegDir", static_cast<int>(u.useNegativeDirection));
}

template <>
void EntityShader<kShdrUndercutDepth>::SetUniforms()
{
}

}  // namespace HbDi
