// A curvature analysis of the part: every face coloured by the mean of the
// principal curvatures its vertices carry, from green at the legend's
// minimum (the concave bore) through yellow (the flat faces) to red at its
// maximum (the fillets), with the legend strip along the bottom. The mean
// rather than the Gaussian curvature: the Gaussian is zero on every
// cylinder, so it would tell the bore and the fillets from the flat faces
// only at the block's corners.
#include "pictures.h"

#include <morvel/disp.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>

#include <cstdio>

namespace demo {

namespace {

constexpr int kMeanCurvature = 3;  // the host's analysis kind
constexpr int kAnalysisDisplay = 6;
// Millimetres: a fillet of radius 5 has a mean curvature of 0.1.
constexpr double kMeanMax = 0.1;
constexpr _Dcolor kMinColour{0, 200, 0}, kMaxColour{230, 0, 0};
// The legend's strip in window pixels (x right, y down).
constexpr float kLegendLeft = 0.25f, kLegendRight = 0.75f, kLegendTop = 0.92f, kLegendBottom = 0.97f;

int meanCurvatureOnly(int kind) { return kind == kMeanCurvature ? 1 : 0; }

// The strip across the bottom of the window, in the view plane, its first
// texture coordinate from 0 (the legend's minimum) at the left to 1 at the
// right, drawn over whatever lies there.
void legendStrip(int width, int height)
{
    diShaderAnalysisOn(kAnalysisLegend);
    const int depthTest = YkGLDepthTest(0);
    glBegin(GL_QUADS);
    const float corners[4][2] = {{kLegendLeft, kLegendBottom}, {kLegendRight, kLegendBottom},
                                 {kLegendRight, kLegendTop}, {kLegendLeft, kLegendTop}};
    for (const auto& c : corners) {
        const float pixel[2] = {c[0] * width, c[1] * height};
        float world[3];
        diRdevToWld(pixel, world);
        glVertexAttrib3f(2, c[0] == kLegendLeft ? 0.0f : 1.0f, 0, 0);
        glVertex3fv(world);
    }
    glEnd();
    YkGLDepthTest(depthTest);
    diShaderOff();
}

}  // namespace

int analysisPicture(PictureRun& run)
{
    Host& host = run.host;
    if (TgDisplayLevel < 20) {
        run.error = "the analysis shaders need display level 20 or above, not " + std::to_string(TgDisplayLevel);
        return 1;
    }
    if (!host.setStyle(Style::Shaded, run.error))
        return 1;
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    YkAnalysisVars& a = pub.analysisVars;
    a.TgAnalzTyp = kMeanCurvature;
    a.TgAnalzMeanMax = kMeanMax;
    a.TgAnalzScale = 100;
    a.TgAnalzClr[0].rgb = kMinColour;
    a.TgAnalzClr[1].rgb = kMaxColour;
    TgDspPtrs.analysisQuery = meanCurvatureOnly;
    pub.specialShading = 1;
    pub.displayMode = kAnalysisDisplay;
    double low = 0, high = 0;
    diAnalzGetMinMax(&low, &high);

    const int width = run.width, height = run.height;
    host.overlay = [width, height] { legendStrip(width, height); };
    const bool drawn = host.repaint(run.image, run.error);
    host.overlay = nullptr;
    pub.specialShading = 0;
    TgDspPtrs.analysisQuery = nullptr;
    if (!drawn)
        return 1;
    char line[200];
    std::snprintf(line, sizeof line, "mean curvature from %g (left, green) to %g (right, red), legend at rows %d to %d",
                  low, high, int(kLegendTop * height), int(kLegendBottom * height));
    run.note = line;
    return 0;
}

}  // namespace demo
