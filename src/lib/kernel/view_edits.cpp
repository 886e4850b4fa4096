// Direct edits of the current view: turns, centre, projection, the eye and
// clipping distances, and the side it is seen from.
#include <morvel/disp/history.h>

#include <cmath>

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/zoom.h>

#include "kernel/kernel.h"

namespace {

// Margin in the front, back and eye checks. Their arithmetic is in double, so equal distances are
// refused: with the eye at 5, a front of 5 fails because 5 is not <= 5 - 1e-12.
constexpr double kTol = 1e-12;
constexpr int kAlertZeroVector = 152;
constexpr int kAlertEye = 105;
constexpr int kAlertFront = 106;
constexpr int kAlertBack = 107;

// Null without a window record or a current view; the public edits turn that into a return of 1.
DspView* current() {
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    return v.dspWin ? v.curView : nullptr;
}

void hostViewChanged() {
    if (TgDspPtrs.viewChanged) TgDspPtrs.viewChanged();
}

using kernel::refuse;

// Turns about one of the frame's own columns, then asks the host to redraw.
int rotateAboutColumn(int column, double angle) {
    DspView* view = current();
    if (!view) return 1;
    const auto& m = view->frame.m;
    const int rc = diRotVu(m[0][column], m[1][column], m[2][column], angle);
    if (rc == 0) hostViewChanged();
    return rc;
}

}  // namespace

int diRotVu(double x, double y, double z, double angle) {
    DspView* view = current();
    if (!view) return 1;
    // The rotation formula wants a unit axis; any other length would scale
    // and shear the frame.
    double axis[3] = {x, y, z};
    if (diV3Normalize(axis)) return refuse(kAlertZeroVector);
    diRotMat(axis[0], axis[1], axis[2], angle, &view->frame);
    view->frame.flag = 0;
    return DspSetVu();
}

int diRotVuX(double angle) { return rotateAboutColumn(0, angle); }
int diRotVuY(double angle) { return rotateAboutColumn(1, angle); }
int diRotVuZ(double angle) { return rotateAboutColumn(2, angle); }

// Column 3 of the frame holds the position; the three turning columns keep their values.
int diSetVuLoc(const float point[3]) {
    DspView* view = current();
    if (!view) return 1;
    for (int i = 0; i < 3; ++i) view->frame.m[i][3] = point[i];
    view->frame.flag = 0;
    return DspSetVu();
}

int diSetVuProj(int mode) {
    DspView* view = current();
    if (!view) return 1;
    view->perspective = static_cast<uint8_t>(mode);
    return DspSetVu();
}

// The comparisons are written so that a NaN distance is refused.
int diSetVuPrp(double eye) {
    DspView* view = current();
    if (!view) return 1;
    if (!(static_cast<double>(view->front) < eye - kTol)) return refuse(kAlertEye);
    view->eye = static_cast<float>(eye);
    return DspSetVu();
}

int diSetVuFplane(double front) {
    DspView* view = current();
    if (!view) return 1;
    if (!(front <= view->eye - kTol && front >= view->back + kTol)) return refuse(kAlertFront);
    view->front = static_cast<float>(front);
    return DspSetVu();
}

int diSetVuBplane(double back) {
    DspView* view = current();
    if (!view) return 1;
    if (!(back <= view->front - kTol)) return refuse(kAlertBack);
    view->back = static_cast<float>(back);
    return 0;
}

int diTogVuProj() {
    DspView* view = current();
    if (!view) return 1;
    view->perspective ^= 1;
    if (view->perspective == 1) {
        diInqZoomLimits();
        const float* e = YkDispPubVars::get(nullptr).devExtents;
        double dx = std::fabs(static_cast<double>(e[1]) - e[0]);
        double dy = std::fabs(static_cast<double>(e[3]) - e[2]);
        // Extents still empty: nothing was drawn.
        if (dx > 1e12 || dy > 1e12) dx = dy = view->extent;
        // Dividing by the scale turns device lengths into view units. The eye ends at the largest
        // of this diagonal, the extent and, if front still reaches it, 1.02 times front. Sides of
        // 3 and 4 at scale 1 give 5; extent 10 raises that to 10, and front 10 then moves it to
        // 10.2.
        double eye = std::sqrt(dx * dx + dy * dy) / view->xScale;
        if (view->extent > eye) eye = view->extent;
        if (view->front >= eye) eye = view->front * 1.02;
        view->eye = static_cast<float>(eye);
        // The eye is positive here, so this puts back below front again.
        if (view->back >= view->front) view->back = static_cast<float>(view->front - eye);
    }
    DspSetVu();
    hostViewChanged();
    return 0;
}

int diFlipVu() {
    DspView* view = current();
    if (!view) return 1;
    // Negating columns 0 and 2 together is a half turn about column 1. Negating just one would
    // mirror the view. Column 3, the position, stays.
    for (auto& row : view->frame.m) {
        row[0] = -row[0];
        row[2] = -row[2];
    }
    view->frame.flag = 0;
    DspSetVu();
    hostViewChanged();
    return 0;
}
