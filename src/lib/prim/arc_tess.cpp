// Arc steps and the double-precision tessellation of arcs and circles.
#include "prim/arc_tess.h"

#include <morvel/disp/geometry.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/vars.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinStep = 1.0;
constexpr double kMaxStep = 45.0;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

void strip(GLenum mode, double radius, double start, double end, double step)
{
    const double span = end - start;
    const int n = std::max(1, int(std::ceil(std::fabs(span) / (step * kDegToRad))));
    glBegin(mode);
    if (mode == GL_TRIANGLE_FAN)
        glVertex3d(0.0, 0.0, 0.0);
    for (int i = 0; i <= n; ++i) {
        const double a = i == n ? end : start + span * i / n;
        glVertex3d(radius * std::cos(a), radius * std::sin(a), 0.0);
    }
    glEnd();
}

int tessellate(GLenum mode, const _Dmatrix3* frame, double radius, double start, double end)
{
    if (!frame)
        return 1;
    double step = 0;
    if (diCalcArcDiv(radius, &step) != 0)
        return 1;
    const int pushed = diMatPush(frame);
    if (pushed != 0)
        return pushed;
    strip(mode, radius, start, end, step);
    diMatPop();
    return 0;
}

}  // namespace

int diCalcArcDiv(double radius, double* step)
{
    if (!step)
        return 1;
    const YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (TgPrintActive && pub.printArcStep > 0) {
        *step = pub.printArcStep;
        return 0;
    }
    double s = kMaxStep;
    // One pixel of the current view in model units.
    if (pub.curView && pub.curView->xScale > 0)
        diArc2Div(1.0 / pub.curView->xScale, std::fabs(radius), &s);
    if (!(s >= kMinStep))
        s = kMinStep;
    *step = std::min(s, kMaxStep);
    return 0;
}

int doArc3Tess(const _Dmatrix3* frame, double radius, double start, double end)
{
    return tessellate(GL_LINE_STRIP, frame, radius, start, end);
}

int doCircle3Tess(uint8_t filled, const _Dmatrix3* frame, double radius)
{
    return tessellate(filled ? GL_TRIANGLE_FAN : GL_LINE_STRIP, frame, radius, 0.0, 2 * 3.14159265358979323846);
}
