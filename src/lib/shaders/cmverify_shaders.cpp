// Uniforms of the machining verification and surface-offset shaders.
#include "entity_internal.h"
#include "kernel/kernel.h"

namespace HbDi {

// Defined in depth_shaders.cpp and declared by hand here, not in the shared header, so a changed
// signature must be changed in both files or the link fails.
void frontBackGroup(Shader& s);
void windowSizeGroup(Shader& s);

namespace {

using kernel::pub;

// The face material and matrix groups as the face shaders queue them.
void materialGroup(Shader& s, const YkDispPubVars& v)
{
    // Only the front and specular colours are scaled: a red of 0.8 with a diffuse factor of 0.5 is
    // queued as 0.4. The back colour goes out as stored.
    const float d = v.faceDiffuse, sp = v.faceSpecular;
    s.AddUniValue("ykuColor", _Dcolorf{v.faceColor.r * d, v.faceColor.g * d, v.faceColor.b * d});
    s.AddUniValue("ykuBackColor", v.faceBackColor);
    s.AddUniValue("ykuSpecularColor",
                  _Dcolorf{v.faceSpecularColor.r * sp, v.faceSpecularColor.g * sp, v.faceSpecularColor.b * sp});
    s.AddUniValue("ykuShininess", v.faceShininess);
    // Opacity is the complement of transparency: 0.25 gives an alpha of 0.75.
    s.AddUniValue("ykuAlpha", 1.0f - v.faceTransparency);
    s.AddUniValue("ykuEmission", v.faceEmission);
}

void matrixGroup(Shader& s, const YkDispPubVars& v)
{
    float m[16];
    matrixColumns(v.modelMat, m);
    s.AddUniValue("ykuModelMat", m);
    matrixColumns(v.viewMat, m);
    s.AddUniValue("ykuModelViewMat", m);
}

}  // namespace

template <>
void EntityShader<kShdrCmVerQuadPatch>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    AddUniValue("ykuZHeightMap", static_cast<int>(v.cmVerZHeightMap));
    // Without a current view the extent is left out, while the other uniforms are still queued.
    if (v.curView)
        AddUniValue("ykuExtents", v.curView->extent);
    windowSizeGroup(*this);
}

template <>
void EntityShader<kShdrCmVerStock>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    materialGroup(*this, v);
    matrixGroup(*this, v);
    const _Dmatrix3& m = v.cmVerStockMat;
    // The fourth column of the stock matrix is its translation; the rotation part is not queued.
    AddUniValue("ykuOrigin", _Dpt3d{m.m[0][3], m.m[1][3], m.m[2][3]});
    const _Dlimit3& lim = v.cmVerStockLimits;
    // Only the upper corner is sent.
    AddUniValue("ykuLimits", _Dpt3d{double(lim.xmax), double(lim.ymax), double(lim.zmax)});
    AddUniValue("ykuZHeightMap", static_cast<int>(v.cmVerZHeightMap));
}

template <>
void EntityShader<kShdrCmSurfOffset>::SetUniforms()
{
    frontBackGroup(*this);
    windowSizeGroup(*this);
    // Same uniform name as in the stock shader, but fed from topDepthMap.
    AddUniValue("ykuZHeightMap", static_cast<int>(pub().topDepthMap));
}

template <>
void EntityShader<kShdrCmVerZHeight>::SetUniforms()
{
    frontBackGroup(*this);
}

}  // namespace HbDi
