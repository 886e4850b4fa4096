// Zoom and fitting: measuring the drawing with the bounding-box device and
// fitting the current view to it, to the host's limits, to a box or to a
// rectangle.
#include <morvel/disp/zoom.h>

#include <algorithm>
#include <cmath>

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/history.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include "kernel.h"
#include "views_internal.h"

namespace {

// The empty extents. devExtents and the host's limits are floats, and 1e12
// is not exact in float: compare against the float value, not the double.
constexpr float kEmptyMin = 1e12f;
// The maximum starts below every real coordinate, just as the minimum starts above, so the first
// measured point replaces both.
constexpr float kEmptyMax = -1e12f;
constexpr double kMinSize = 0.001;
constexpr double kMaxSize = 1e6;
constexpr double kZoomAllMargin = 1.05;

using kernel::pub;
using kernel::viewIndexOk;

// A rectangle of view-plane coordinates that can place a view.
bool rectOk(const float rect[4]) {
    return rect && kernel::finiteOk({rect[0], rect[1], rect[2], rect[3]});
}

// Near 1e12 neighbouring floats lie 65536 apart, so the tolerance of 1 matches the empty value
// alone and no measured extent beside it. NaN compares false and counts as not empty.
bool isEmpty(float value, float empty) {
    return std::fabs(static_cast<double>(value) - static_cast<double>(empty)) <= 1.0;
}

void hostViewChanged() {
    if (TgDspPtrs.viewChanged) TgDspPtrs.viewChanged();
}

// Only the fourth column, the frame's origin, is replaced; the view's rotation stays as it was.
void setCentre(DspView& view, const double world[3]) {
    for (int i = 0; i < 3; ++i) view.frame.m[i][3] = world[i];
    view.frame.flag = 0;
}

// NaN would come through both comparisons unchanged, so diCalcVuExt has its rectangle tested by
// rectOk before it gets here.
double clampExtent(double e) { return std::min(std::max(e, kMinSize), kMaxSize); }

}  // namespace

// The four values are x minimum, x maximum, y minimum and y maximum. They must be reset before
// each measuring draw, or the extents of the last one would be kept in the result.
int diZoomAllInit() {
    float* e = pub().devExtents;
    e[0] = e[2] = kEmptyMin;
    e[1] = e[3] = kEmptyMax;
    return 0;
}

// Measures by drawing the active view once with the bounding-box device selected. The result is
// left in devExtents in device coordinates, for diZoomAllExt to convert. Afterwards the screen
// device is selected, whichever one was set before.
int diInqZoomLimits() {
    YkDispPubVars& v = pub();
    if (!v.dspWin || !viewIndexOk(v.dspWin->active)) return 1;
    diZoomAllInit();
    diSetDspDev(DISP_DEV_BBOX);
    diDrawActVuNoDblBuff();
    diSetDspDev(DISP_DEV_SCREEN);
    return 0;
}

// Fits the current view to the extents diInqZoomLimits left. They are converted from device to
// plane coordinates in place, so each measurement can be used for one call only. An empty drawing
// leaves the view alone and still answers 0.
int diZoomAllExt() {
    YkDispPubVars& v = pub();
    float* e = v.devExtents;
    if (isEmpty(e[0], kEmptyMin) || isEmpty(e[1], kEmptyMax) || isEmpty(e[2], kEmptyMin) ||
        isEmpty(e[3], kEmptyMax))
        return 0;
    const float lo[2] = {e[0], e[2]}, hi[2] = {e[1], e[3]};
    float a[3], b[3];
    diRdevToPln(lo, a);
    diRdevToPln(hi, b);
    // Device y grows downward: y0 is now the larger plane y.
    e[0] = a[0];
    e[1] = b[0];
    e[2] = a[1];
    e[3] = b[1];
    // The absolute value is needed for y, whose pair is in falling order after the conversion.
    const double w = std::fabs(static_cast<double>(e[1]) - e[0]);
    const double h = std::fabs(static_cast<double>(e[3]) - e[2]);
    // Both sides must be tiny to give up: a horizontal line has no height but is still fitted by
    // its width.
    if (w < kMinSize && h < kMinSize) return 0;
    // Too large to fit: the view takes the largest extent and keeps its centre.
    if (w > kMaxSize || h > kMaxSize) {
        diSetVuExt(kMaxSize);
        return 0;
    }
    diSetVuArea(v.curView, e);
    // The margin goes on top of the exact fit: a fitted extent of 100 becomes 105.
    diSetVuExt(v.curView->extent * kZoomAllMargin);
    return 0;
}

int diZoomAllUtil() {
    if (diInqZoomLimits()) return 1;
    return diZoomAllExt();
}

int diZoomAll(int redraw) {
    YkDispPubVars& v = pub();
    if (!v.dspWin) return 1;
    // Pushed before the measurement and the fit, so the history gets the view as it was before the
    // zoom.
    diViewPush(v.dspWin->active);
    if (diInqZoomLimits()) return 1;
    diZoomAllExt();
    if (redraw) {
        if (v.zoomRedrawByHost == 0) diDrawActVuNoDblBuff();
        else hostViewChanged();
    }
    return 0;
}

// Fits the current view to the limits the host reports, without a measuring draw. When the host
// has no modelLimits callback, or leaves x or y empty, the view stays as it is and the answer is
// 0.
int diZoomLimits() {
    YkDispPubVars& v = pub();
    if (!v.dspWin) return 1;
    diViewPush(v.dspWin->active);
    _Dlimit3 lim = {kEmptyMin, kEmptyMax, kEmptyMin, kEmptyMax, kEmptyMin, kEmptyMax};
    if (TgDspPtrs.modelLimits) TgDspPtrs.modelLimits(&lim);
    if (isEmpty(lim.xmin, kEmptyMin) || isEmpty(lim.xmax, kEmptyMax) ||
        isEmpty(lim.ymin, kEmptyMin) || isEmpty(lim.ymax, kEmptyMax))
        return 0;
    if (std::fabs(static_cast<double>(lim.xmax) - lim.xmin) > kMaxSize ||
        std::fabs(static_cast<double>(lim.ymax) - lim.ymin) > kMaxSize) {
        diSetVuExt(kMaxSize);
        return 0;
    }
    DspView& view = *v.curView;
    float p0[3] = {lim.xmin, lim.ymin, 0}, p1[3] = {lim.xmax, lim.ymax, 0};
    diWldToLoc(&view.frame, p0);
    diWldToLoc(&view.frame, p1);
    const float rect[4] = {p0[0], p1[0], p0[1], p1[1]};
    // The z limits are not tested for emptiness. Left at their starting values they add up to 0,
    // which puts the centre at z 0.
    const double centre[3] = {(static_cast<double>(lim.xmin) + lim.xmax) / 2,
                              (static_cast<double>(lim.ymin) + lim.ymax) / 2,
                              (static_cast<double>(lim.zmin) + lim.zmax) / 2};
    setCentre(view, centre);
    diCalcVuExt(&view, rect);
    DspSetVu();
    hostViewChanged();
    return 0;
}

// Centres the view on a rectangle in its own plane, given as x, x, y, y, and fits the extent to
// it. Either order within a pair will do, since only the sum and the absolute difference are used.
int diSetVuArea(DspView* view, const float rect[4]) {
    if (!view || !rectOk(rect)) return 1;
    double c[3] = {(static_cast<double>(rect[0]) + rect[1]) / 2,
                   (static_cast<double>(rect[2]) + rect[3]) / 2, 0};
    // The centre must go through the frame before setCentre changes that frame's origin. A
    // rectangle {0, 100, 0, 50} has its local centre at (50, 25, 0).
    diLocToWldDP(&view->frame, c);
    setCentre(*view, c);
    return diCalcVuExt(view, rect);
}

int diSetVuAreaById(int index, const float rect[4]) {
    YkDispPubVars& v = pub();
    if (!v.dspWin || !viewIndexOk(index)) return 1;
    return diSetVuArea(&v.dspWin->views[index], rect);
}

int diSetVuRegion(int index, const float worldRect[4]) {
    YkDispPubVars& v = pub();
    if (!v.dspWin || !worldRect || !viewIndexOk(index)) return 1;
    DspView& view = v.dspWin->views[index];
    // The world rectangle is ordered x, x, y, y, so its corners are elements 0 and 2, and 1 and 3,
    // both at world z 0.
    float p0[3] = {worldRect[0], worldRect[2], 0}, p1[3] = {worldRect[1], worldRect[3], 0};
    diWldToLoc(&view.frame, p0);
    diWldToLoc(&view.frame, p1);
    const float rect[4] = {p0[0], p1[0], p0[1], p1[1]};
    return diSetVuArea(&view, rect);
}

int diCalcVuExt(DspView* view, const float rect[4]) {
    if (!view || !rectOk(rect)) return 1;
    // The lower bound on both sides keeps q finite when the rectangle is only a line or a point.
    const double w = std::max(std::fabs(static_cast<double>(rect[1]) - rect[0]), kMinSize);
    const double h = std::max(std::fabs(static_cast<double>(rect[3]) - rect[2]), kMinSize);
    const double A = static_cast<double>(view->yScale) * view->devHeight;
    const double B = static_cast<double>(view->xScale) * view->devWidth;
    const double r = A / B, q = h / w;
    double extent;
    // Between the two exact fits the extent is interpolated linearly, not
    // solved for.
    if (h > w) {
        // With w 50, h 100 and a device 400 wide and 600 high at equal scales, q is 2 and r is
        // 1.5, so the extent is 0.5 / 1 * 50 + 50 = 75.
        if (B > A) extent = h;
        else if (TqDoubleGreaterThanEqTol(r, q, 1e-12)) extent = w;
        else extent = (q - r) / (q - 1) * (h - w) + w;
    } else {
        // With w 100, h 20 and a device 800 by 400, r is 0.5 and q is 0.2, so the extent is 0.3 /
        // 0.8 * 80 + 20 = 50. A square rectangle has q 1 and ends in one of the first two cases,
        // so 1 - q is not 0 in the division.
        if (A > B) extent = w;
        else if (TqDoubleLessThanEqTol(r, q, 1e-12)) extent = h;
        else extent = (r - q) / (1 - q) * (w - h) + h;
    }
    view->extent = static_cast<float>(clampExtent(extent));
    return diSetVuConv(view);
}

int diSetVuBndBox(int redraw, int history, double x0, double y0, double z0, double x1, double y1,
                  double z1) {
    // The factor 4 makes the extent four times the fitted one; callers that want a close fit scale
    // it down again afterwards.
    return diSetVuBndBox2(redraw, history, 4.0, x0, y0, z0, x1, y1, z1);
}

int diSetVuBndBox2(int redraw, int history, double factor, double x0, double y0, double z0,
                   double x1, double y1, double z1) {
    YkDispPubVars& v = pub();
    if (!v.dspWin || !kernel::finiteOk({factor, x0, y0, z0, x1, y1, z1})) return 1;
    // Only a box that is a point in all three directions is refused; a flat or line-shaped box can
    // still be fitted.
    if (std::fabs(x1 - x0) < 1e-12 && std::fabs(y1 - y0) < 1e-12 && std::fabs(z1 - z0) < 1e-12)
        return 1;
    if (history) diViewPush(v.dspWin->active);
    DspView& view = *v.curView;
    double lx = 1e300, hx = -1e300, ly = 1e300, hy = -1e300;
    for (int c = 0; c < 8; ++c) {
        // The bits of c choose the corner: 5 is binary 101 and gives x1, y0, z1. All eight are
        // needed because a turned view can have its outermost point at any of them.
        double p[3] = {(c & 1) ? x1 : x0, (c & 2) ? y1 : y0, (c & 4) ? z1 : z0};
        diWldToLocDP(&view.frame, p);
        lx = std::min(lx, p[0]);
        hx = std::max(hx, p[0]);
        ly = std::min(ly, p[1]);
        hy = std::max(hy, p[1]);
    }
    const float rect[4] = {static_cast<float>(lx), static_cast<float>(hx), static_cast<float>(ly),
                           static_cast<float>(hy)};
    if (x0 > kMaxSize || y0 > kMaxSize) {
        diSetVuExt(kMaxSize);
        return 0;
    }
    double c[3] = {(static_cast<double>(rect[0]) + rect[1]) / 2,
                   (static_cast<double>(rect[2]) + rect[3]) / 2, 0};
    diLocToWldDP(&view.frame, c);
    setCentre(view, c);
    diCalcVuExt(&view, rect);
    // Applied after diCalcVuExt, which overwrites the extent with the plain fit.
    diSetVuExt(view.extent * factor);
    if (redraw) hostViewChanged();
    return 0;
}
