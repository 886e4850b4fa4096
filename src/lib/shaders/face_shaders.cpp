// What the face, highlight, mesh, glyph and echo shaders queue from the
// display state at every switch-on.
#include <morvel/disp/shader.h>
#include <morvel/disp/vars.h>

#include "entity_internal.h"
#include "kernel/kernel.h"

namespace HbDi {

namespace {

constexpr float kHilightScale = 40.0f;
constexpr float kHilightNoiseScale = 0.25f;

using kernel::pub;

_Dcolorf scaled(const _Dcolorf& c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

void matrixGroup(Shader& s)
{
    const YkDispPubVars& v = pub();
    float m[16];
    matrixColumns(v.modelMat, m);
    s.AddUniValue("ykuModelMat", m);
    matrixColumns(v.viewMat, m);
    s.AddUniValue("ykuModelViewMat", m);
}

void faceUniforms(Shader& s, float emissionScale)
{
    materialGroup(s, emissionScale);
    matrixGroup(s);
    addClipPlaneUniValue(s);
}

}  // namespace

void materialGroup(Shader& s, float emissionScale)
{
    const YkDispPubVars& v = pub();
    s.AddUniValue("ykuColor", scaled(v.faceColor, v.faceDiffuse));
    s.AddUniValue("ykuBackColor", v.faceBackColor);
    s.AddUniValue("ykuSpecularColor", scaled(v.faceSpecularColor, v.faceSpecular));
    s.AddUniValue("ykuShininess", v.faceShininess);
    s.AddUniValue("ykuAlpha", 1.0f - v.faceTransparency);
    s.AddUniValue("ykuEmission", v.faceEmission * emissionScale);
}

template <>
void EntityShader<kShdrFace>::SetUniforms()
{
    faceUniforms(*this, 1.0f);
}

// The face material group whole, as the face shader sends it; the eye light
// of the pre-highlight has no specular term, so its specular colour and
// shininess reach no stage.
template <>
void EntityShader<kShdrFacePreHilight>::SetUniforms()
{
    faceUniforms(*this, 1.0f);
}

template <>
void EntityShader<kShdrSTL>::SetUniforms()
{
    // Meshes glow half as much as faces of the same attributes.
    faceUniforms(*this, 0.5f);
}

template <>
void EntityShader<kShdrFaceHilight>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    AddUniValue("ykuNoiseMap", static_cast<int>(TgNoiseId));
    if (v.curView)
        AddUniValue("ykuScale", kHilightScale / v.curView->extent);
    AddUniValue("ykuNoiseScale", kHilightNoiseScale);
    AddUniValue("ykuColor", scaled(v.faceColor, v.faceDiffuse));
    AddUniValue("ykuBackColor", v.faceBackColor);
    AddUniValue("ykuAlpha", 1.0f - v.faceTransparency);
    AddUniValue("ykuEmission", v.faceEmission);
    matrixGroup(*this);
    addClipPlaneUniValue(*this);
}

template <>
void EntityShader<kShdrArrow>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    AddUniValue("ykuColor", scaled(v.faceColor, v.faceDiffuse));
    AddUniValue("ykuSpecularColor", scaled(v.faceSpecularColor, v.faceSpecular));
    AddUniValue("ykuShininess", v.faceShininess);
    AddUniValue("ykuAlpha", 1.0f - v.faceTransparency);
    AddUniValue("ykuEmission", v.faceEmission);
}

template <>
void EntityShader<kShdrRTEchoOpen>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    materialGroup(*this, 1.0f);
    AddUniValue("ykuDepthMap", static_cast<int>(v.viewDepthMap));
    AddUniValue("ykuFront", v.viewDepthFront);
    AddUniValue("ykuBack", v.viewDepthBack);
    const _Dlimit3& box = v.viewDepthBox;
    AddUniValue("ykuOrigin", _Dpt3d{box.xmin, box.ymin, box.zmin});
    AddUniValue("ykuLimits", _Dpt3d{box.xmax, box.ymax, box.zmax});
    matrixGroup(*this);
    AddUniValue("ykuRTEModelViewMat", v.viewDepthProjModelView);
    AddUniValue("ykuRTEModelMat", v.viewDepthModelView);
}

}  // namespace HbDi
