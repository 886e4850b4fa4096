// What the edge, cut, silhouette, facet, point, screen-wire, marker and pin
// pick shaders queue from the display state at every switch-on.
#include <morvel/disp/config.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/vars.h>

#include "entity_internal.h"
#include "kernel/kernel.h"

int32_t TgCutHighLight = 0;
_Dcolor TgCutHiLightColor = {0, 0, 0};

namespace HbDi {

namespace {

// The passes that draw hidden geometry faded although drawHidden is clear.
constexpr int kHiddenPointPassA = 11;
constexpr int kHiddenPointPassB = 17;

using kernel::pub;

float hiddenAlpha()
{
    return 1.0f - TgDispHiddenFade / 100.0f;
}

void modelMatrix(Shader& s)
{
    float m[16];
    matrixColumns(pub().modelMat, m);
    s.AddUniValue("ykuModelMat", m);
}

}  // namespace

template <>
void EntityShader<kShdrEdge>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    AddUniValue("ykuColor", v.wireColor);
    modelMatrix(*this);
    addClipPlaneUniValue(*this);
    AddUniValue("ykuDspSectClpdMode", static_cast<int>(v.dynSectClippedMode));
}

template <>
void EntityShader<kShdrCut>::SetUniforms()
{
    AddUniValue("ykuCutHiLight", static_cast<int>(TgCutHighLight));
    AddUniValue("ykuCutHiLightColor", TgCutHiLightColor);
    modelMatrix(*this);
    addClipPlaneUniValue(*this);
}

template <>
void EntityShader<kShdrSilhouette>::SetUniforms()
{
    AddUniValue("ykuAlpha", pub().drawHidden != 0 ? hiddenAlpha() : 1.0f);
    modelMatrix(*this);
    addClipPlaneUniValue(*this);
}

template <>
void EntityShader<kShdrPoints>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    if (v.curView) {
        float frame[16];
        matrixColumns(v.curView->frame, frame);
        AddUniValue("ykuMat", frame);
        // Marker size 0 still draws at the base size.
        AddUniValue("ykuScale", (v.markerSize * 0.5 + 1.0) * (v.curView->extent * 0.005));
    }
    AddUniValue("ykuColor", v.wireColor);
    const bool faded = v.drawHidden != 0 || v.drawPass == kHiddenPointPassA || v.drawPass == kHiddenPointPassB;
    AddUniValue("ykuAlpha", faded ? hiddenAlpha() : 1.0f);
}

template <>
void EntityShader<kShdrWireScreen>::SetUniforms()
{
    AddUniValue("ykuColor", pub().wireColor);
}

template <>
void EntityShader<kShdrFacetEdges>::SetUniforms()
{
    addClipPlaneUniValue(*this);
}

template <>
void EntityShader<kShdrFacetNormals>::SetUniforms()
{
    addClipPlaneUniValue(*this);
}

template <>
void EntityShader<kShdrFacetColorNormal>::SetUniforms()
{
    addClipPlaneUniValue(*this);
}

// Their programs get only what the switch-on and their callers set.
template <>
void EntityShader<kShdrMarker>::SetUniforms()
{
}

template <>
void EntityShader<kShdrPinPick>::SetUniforms()
{
}

}  // namespace HbDi
