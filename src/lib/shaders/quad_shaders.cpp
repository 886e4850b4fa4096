// Uniforms of the screen and model-space quads, the background gradient,
// the hidden-line modulation quad and the drop shadow.
#include <morvel/disp/globals.h>

#include "entity_internal.h"
#include "kernel/kernel.h"

namespace HbDi {

namespace {

using kernel::pub;
const YkDispPriVars& pri() { return YkDispPriVars::get(nullptr); }

_Dcolorf diffuseColor(const YkDispPubVars& v)
{
    return {v.faceColor.r * v.faceDiffuse, v.faceColor.g * v.faceDiffuse, v.faceColor.b * v.faceDiffuse};
}

// The shaders take opacity, so a transparency of 0.25 becomes 0.75.
float alpha(const YkDispPubVars& v) { return 1.0f - v.faceTransparency; }

// The texture that the texture functions bound last, and how it combines.
void textureGroup(Shader& s)
{
    // The int overload looks up the declared type of the uniform. For a sampler it stores the
    // texture name given here and Apply picks the unit later, so this must not be a unit number.
    s.AddUniValue("ykuColorMap", static_cast<int>(pri().textureLast));
    s.AddUniValue("ykuTextureType", static_cast<int>(pri().textureEnvMode));
}

void modelMatrix(Shader& s, const YkDispPubVars& v)
{
    float m[16];
    // A local array is enough, because AddUniValue copies the 16 floats before this returns.
    matrixColumns(v.modelMat, m);
    s.AddUniValue("ykuModelMat", m);
}

}  // namespace

template <>
void EntityShader<kShdrQuad2>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    AddUniValue("ykuColor", v.faceColor);
    AddUniValue("ykuAlpha", alpha(v));
}

template <>
void EntityShader<kShdrQuad2Texture>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    AddUniValue("ykuColor", v.faceColor);
    textureGroup(*this);
    AddUniValue("ykuAlpha", alpha(v));
}

template <>
void EntityShader<kShdrQuad3>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    AddUniValue("ykuColor", diffuseColor(v));
    AddUniValue("ykuAlpha", alpha(v));
    modelMatrix(*this, v);
    // Adds nothing below display level 20.
    addClipPlaneUniValue(*this);
}

template <>
void EntityShader<kShdrQuad3Texture>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    AddUniValue("ykuColor", diffuseColor(v));
    textureGroup(*this);
    AddUniValue("ykuAlpha", alpha(v));
    modelMatrix(*this, v);
    addClipPlaneUniValue(*this);
}

template <>
void EntityShader<kShdrQuad2Gradient>::SetUniforms()
{
    AddUniValue("ykuColorTopLeft", TgColorEnv.cornerNW);
    AddUniValue("ykuColorTopRight", TgColorEnv.cornerNE);
    AddUniValue("ykuColorBottomLeft", TgColorEnv.cornerSW);
    AddUniValue("ykuColorBottomRight", TgColorEnv.cornerSE);
}

template <>
void EntityShader<kShdrQuad2HLMod>::SetUniforms()
{
    AddUniValue("ykuDepthMap", static_cast<int>(pub().hlFaceDepthMap));
}

template <>
void EntityShader<kShdrShadowSave>::SetUniforms()
{
    // No colour or matrix is set here; the clip planes are the only state this pass takes from
    // SetUniforms.
    addClipPlaneUniValue(*this);
}

template <>
void EntityShader<kShdrShadowDrop>::SetUniforms()
{
    AddUniValue("ykuColorMap", static_cast<int>(pub().shadowTexture));
    addClipPlaneUniValue(*this);
}

}  // namespace HbDi
