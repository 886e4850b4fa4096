// The standard orientations of a view and the setting of its clipping
// planes.
#include <cmath>

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/history.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/views.h>

#include "views_internal.h"

namespace kernel {
// Standard views centre on it when no active plane is in force; shared by
// every environment, each of which says whether it applies.
float gViewRefPoint[3] = {0, 0, 0};
}  // namespace kernel

namespace {

constexpr double kSame = 1e-12;
constexpr double kIsoElevation = 0.6154729074232804;
constexpr double kPi = 3.14159265358979323846;

// Columns: right, up, toward the viewer.
struct StdAxes {
    double right[3], up[3], toward[3];
};

constexpr StdAxes kStoredViews[] = {
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // 0 front
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   // 1 back
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // 2 top
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  // 3 bottom
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},    // 4 right
    {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},  // 5 left
    {{0.7071067811865476, 0.7071067811865476, 0},
     {-0.4082443637525729, 0.4082443637525729, 0.8165005076106897},
     {0.577353045773777, -0.577353045773777, 0.5773447159812637}},  // 6 isometric
    {{0.787360534542284, 0.605153546036716, 0.117696959877799},
     {-0.2992849987154, 0.208296949732938, 0.931150294139393},
     {0.538972984656199, -0.768375927818631, 0.345118175933472}},  // 7 oblique
};

constexpr StdAxes kView16 = {{0.935444030829867, 0.353474843779257, 0},
                             {-0.117798459529415, 0.311744577434654, 0.942835532514863},
                             {0.333268642565224, -0.881969870945338, 0.333258396184424}};

void fromAxes(const StdAxes& a, _Dmatrix3* m)
{
    m->flag = 0;
    for (int i = 0; i < 3; ++i) {
        m->m[i][0] = a.right[i];
        m->m[i][1] = a.up[i];
        m->m[i][2] = a.toward[i];
        m->m[i][3] = 0;
    }
}

// Views 9 to 11 look from above at azimuths 135, 225 and 315 degrees, views
// 12 to 15 from below at 45 to 315 degrees.
StdAxes octant(int view)
{
    const bool above = view <= 11;
    const double azimuth = kPi / 4 * double(above ? 3 + 2 * (view - 9) : 1 + 2 * (view - 12));
    const double e = above ? kIsoElevation : -kIsoElevation;
    const double sa = std::sin(azimuth), ca = std::cos(azimuth), se = std::sin(e), ce = std::cos(e);
    return {{sa, ca, 0}, {-ca * se, sa * se, ce}, {ca * ce, -sa * ce, se}};
}

}  // namespace

void diGetStdVuMat(int view, _Dmatrix3* m)
{
    if (!m)
        return;
    const unsigned v = unsigned(view);
    if (v < 8)
        fromAxes(kStoredViews[v], m);
    else if (v == 8) {
        // The host's view starts from the identity, so that a host entry that
        // fills nothing still gives a whole matrix.
        *m = TgIdentMat;
        if (TgDspPtrs.userStdView)
            TgDspPtrs.userStdView(m);
    } else if (v <= 15)
        fromAxes(octant(int(v)), m);
    else if (v == 16)
        fromAxes(kView16, m);
    else
        *m = TgIdentMat;
}

int diSetStdVu(int view, int standard, int redraw)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!kernel::viewIndexOk(view) || !v)
        return 1;
    diViewPush(view);
    _Dmatrix3 m;
    diGetStdVuMat(standard, &m);
    const _Dmatrix3* plane = TgDspPtrs.activePlane;
    if (!plane || plane->flag) {
        if (YkDispPriVars::get(nullptr).viewRefPointSet)
            for (int i = 0; i < 3; ++i)
                m.m[i][3] += kernel::gViewRefPoint[i];
    } else {
        _Dmatrix3 placed;
        diMultMat(plane, &m, &placed);
        for (int i = 0; i < 3; ++i)
            placed.m[i][3] = plane->m[i][3];
        m = placed;
    }
    m.flag = std::fabs(m.m[0][0] - 1) < kSame && std::fabs(m.m[1][1] - 1) < kSame &&
             std::fabs(m.m[2][2] - 1) < kSame && std::fabs(m.m[0][3]) < kSame && std::fabs(m.m[1][3]) < kSame &&
             std::fabs(m.m[2][3]) < kSame;
    DspView& target = v->dspWin->views[view];
    if (diMatCmp(&m, &target.frame) == 0)
        return 0;
    target.frame = m;
    diViewSetPipe();
    if (v->devTable.setPipe)
        v->devTable.setPipe();
    if (v->eventTable.viewChanged && v->curDevice == DISP_DEV_SCREEN)
        v->eventTable.viewChanged();
    if (redraw && view == v->dspWin->active && TgDspPtrs.viewChanged)
        TgDspPtrs.viewChanged();
    return 0;
}

void diClipPlanesSet(int view, float front, float back)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!v || view < 0 || view >= kernel::kViewCount)
        return;
    DspView& d = v->dspWin->views[view];
    d.front = front;
    d.back = back;
    d.clipOn = 1;
    d.eye = -(back - (front - back) * 0.5f);
    if (front >= d.eye)
        d.eye = front * 1.02f;
    if (back >= front)
        d.back = front - d.eye;
    if (view == v->dspWin->active)
        DspSetVu();
}
