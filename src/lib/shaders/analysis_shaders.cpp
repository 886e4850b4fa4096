// What the analysis shaders queue from the environment's analysis values at
// every use. The GLSL sources turn them into colours.
#include <cmath>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>

#include "analysis_internal.h"
#include "entity_internal.h"
#include "kernel/kernel.h"

namespace HbDi {

namespace {

using kernel::pub;

// Utility ids: 0 HSL to RGB, 1 analysis colour, 10 clip.
constexpr AnalysisShaderKind kKinds[] = {
    {"Align", {10}, 1, 0},
    {"Curvature", {1, 0, 10}, 3, 0},
    {"Height", {1, 0, 10}, 3, 0},
    {"Isophote", {1, 0, 10}, 3, 0},
    {"Legend", {1, 0, 10}, 3, -1},
    {"Zebra", {10}, 1, 2},
    {"Thickness", {1, 0, 10}, 3, 0},
};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];

// The draft kind of the host's analysis display.
constexpr int kDraftKind = 5;
constexpr double kDegree = 0.017453292519943295;

const YkAnalysisVars& analysis()
{
    return pub().analysisVars;
}

// Hue in degrees, saturation and lightness. The lit shaders get the
// lightness halved: their light brings it back up.
_Dpt3f hsl(int colour, bool halved)
{
    // Colours are numbered from 1, as in the uniform names, while TgAnalzClr starts at 0: colour 3
    // reads element 2.
    const _Dcolor& c = analysis().TgAnalzClr[colour - 1].rgb;
    float h = 0, s = 0, l = 0;
    diColorIntRGB2HSL(c.r, c.g, c.b, &h, &s, &l);
    return {h, s, halved ? l * 0.5f : l};
}

// Both ends are included and must lie within 1 to 7: first 3 and last 7 queue ykuColor3 to
// ykuColor7, five values.
void colours(Shader& s, int first, int last, bool halved)
{
    static const char* const kNames[7] = {"ykuColor1", "ykuColor2", "ykuColor3", "ykuColor4",
                                          "ykuColor5", "ykuColor6", "ykuColor7"};
    for (int i = first; i <= last; ++i)
        s.AddUniValue(kNames[i - 1], hsl(i, halved));
}

// The four display switches every colour-mapped shader sends; the legend is
// unlit, and its light switch reaches no stage.
void switches(Shader& s)
{
    const YkAnalysisVars& a = analysis();
    s.AddUniValue("ykuLightOn", a.TgAnalzLite);
    s.AddUniValue("ykuRainbow", a.TgAnalzRainbow);
    s.AddUniValue("ykuContour", a.TgAnalzLines);
    s.AddUniValue("ykuBands", a.TgAnalzBands);
}

void modelMatrix(Shader& s)
{
    float m[16];
    matrixColumns(pub().modelMat, m);
    s.AddUniValue("ykuModelMat", m);
}

_Dpt3d point(const double p[3])
{
    return {p[0], p[1], p[2]};
}

float cosDegrees(double degrees)
{
    return static_cast<float>(std::cos(degrees * kDegree));
}

}  // namespace

const AnalysisShaderKind& analysisShaderKind(TeAnalysisType type)
{
    // The type indexes kKinds directly, so the rows must stay in the order of the enumeration's
    // values. A type outside the table gets row 0, Align, instead of a read past the end.
    return kKinds[type >= 0 && type < kKindCount ? type : 0];
}

template <>
void AnalysisShader<kAnalysisAlign>::SetUniforms()
{
    // The colour stays zeroed unless the host supplies both the lookup function and the id.
    _Dcolor colour{};
    if (TgDspPtrs.colorById && TgDspPtrs.alignColorId)
        TgDspPtrs.colorById(*TgDspPtrs.alignColorId, &colour);
    AddUniValue("ykuAlignColor", colour);
    AddUniValue("ykuAlpha", 1.0f);
    addClipPlaneUniValue(*this);
}

template <>
void AnalysisShader<kAnalysisCurvature>::SetUniforms()
{
    double min = 0, max = 0;
    diAnalzGetMinMax(&min, &max);
    AddUniValue("ykuMinCurvature", min);
    AddUniValue("ykuMaxCurvature", max);
    AddUniValue("ykuAnalysisType", analysis().TgAnalzTyp);
    colours(*this, 1, 2, true);
    switches(*this);
    AddUniValue("ykuAlpha", 1.0f);
    addClipPlaneUniValue(*this);
}

template <>
void AnalysisShader<kAnalysisHeight>::SetUniforms()
{
    const YkAnalysisVars& a = analysis();
    modelMatrix(*this);
    AddUniValue("ykuDirection", point(a.analysisDir2));
    AddUniValue("ykuOrigin", point(a.analysisOrigin));
    AddUniValue("ykuMaxDistance", a.analysisHeightMax);
    colours(*this, 1, 2, true);
    switches(*this);
    // Transparency is turned into opacity: 0.25 gives an alpha of 0.75. Align and Curvature send a
    // constant 1 instead.
    AddUniValue("ykuAlpha", 1.0f - pub().faceTransparency);
    addClipPlaneUniValue(*this);
}

template <>
void AnalysisShader<kAnalysisIsophote>::SetUniforms()
{
    const YkAnalysisVars& a = analysis();
    // The draft kind takes analysisDir2 and the draft angle, the other kinds analysisDir1 and an
    // angle of 0. Without the query callback the display counts as not draft.
    const bool draft = TgDspPtrs.analysisQuery && TgDspPtrs.analysisQuery(kDraftKind) != 0;
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = draft ? a.analysisDir2[i] : a.analysisDir1[i];
    const double angle = draft ? std::fabs(a.TgAnalzDrf) : 0.0;
    // The shader compares the direction with view-space normals.
    if (const DspView* view = pub().curView) {
        // The inverse of the view frame carries d into the axes of the view; with no current view
        // d goes on unchanged.
        _Dmatrix3 inverse;
        diInvMat(&view->frame, &inverse);
        diXformDir(&inverse, d);
    }
    // Normalising comes after the transformation, so that a unit direction goes out with or
    // without a view.
    diV3Normalize(d);
    AddUniValue("ykuDirection", point(d));
    // The cosine of 90 minus an angle is the sine of that angle: a draft angle of 5 gives cos 85,
    // about 0.087, and the 0 of the other kinds gives practically 0.
    AddUniValue("ykuAngle", cosDegrees(90 - angle));
    AddUniValue("ykuAngleUp", cosDegrees(90 - a.TgAnalzAngle6));
    // Adding 90 turns the sign round: 5 gives cos 95, about -0.087, so equal up and down angles
    // give limits that mirror each other about 0.
    AddUniValue("ykuAngleDown", cosDegrees(a.TgAnalzAngle7 + 90));
    colours(*this, 1, 7, false);
    static const char* const kShown[7] = {"ykuColorShow1", "ykuColorShow2", "ykuColorShow3", "ykuColorShow4",
                                          "ykuColorShow5", "ykuColorShow6", "ykuColorShow7"};
    // One flag for each colour queued above; index i belongs to colour i + 1.
    for (int i = 0; i < 7; ++i)
        AddUniValue(kShown[i], a.TgAnalzClrShow[i]);
    switches(*this);
    AddUniValue("ykuAnalzType", a.TgAnalzTyp);
    addClipPlaneUniValue(*this);
}

template <>
void AnalysisShader<kAnalysisLegend>::SetUniforms()
{
    const YkAnalysisVars& a = analysis();
    colours(*this, 1, 2, false);
    switches(*this);
    AddUniValue("ykuAnalzType", a.TgAnalzTyp);
    // Kinds other than draft stop here with two colours, the switches and the type queued; colours
    // 3 to 7 and the three angles go out for draft alone.
    if (a.TgAnalzTyp != kDraftKind)
        return;
    colours(*this, 3, 7, false);
    // Degrees here: the legend lays the draft zones out over -90 to 90.
    AddUniValue("ykuAngle", static_cast<float>(a.TgAnalzDrf));
    AddUniValue("ykuAngleUp", static_cast<float>(a.TgAnalzAngle6));
    AddUniValue("ykuAngleDown", static_cast<float>(a.TgAnalzAngle7));
    addClipPlaneUniValue(*this);
}

template <>
void AnalysisShader<kAnalysisZebra>::SetUniforms()
{
    const YkDispPubVars& v = pub();
    const YkAnalysisVars& a = v.analysisVars;
    AddUniValue("ykuZebraColor", a.TgAnalzZClr.rgb);
    // The reflection setting is a percentage: 40 gives a ratio of 0.4.
    AddUniValue("ykuEnvRatio", a.TgAnalZRefl / 100.0f);
    AddUniValue("ykuEnvMap", static_cast<int>(v.contourTexture));
    materialGroup(*this, 1.0f);
    modelMatrix(*this);
    addClipPlaneUniValue(*this);
}

template <>
void AnalysisShader<kAnalysisThickness>::SetUniforms()
{
    // The limits are asked for at each use, as for curvature, so a changed range shows the next
    // time the shader is used.
    double min = 0, max = 0;
    diAnalzGetMinMax(&min, &max);
    AddUniValue("ykuMinThickness", min);
    AddUniValue("ykuMaxThickness", max);
    AddUniValue("ykuThicknessState", analysis().thicknessState);
    colours(*this, 1, 2, true);
    switches(*this);
    addClipPlaneUniValue(*this);
}

}  // namespace HbDi
