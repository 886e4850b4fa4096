// The standard orientations of a view, the animated change between two
// cameras, the view reference point and the clipping planes.
#include <algorithm>
#include <cmath>

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/history.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/shadow.h>
#include <morvel/disp/config.h>
#include <morvel/disp/views.h>
#include <morvel/disp/zoom.h>

#include "kernel.h"
#include "views_internal.h"

namespace kernel {
// Standard views centre on it when no active plane is in force; shared by
// every environment, each of which says whether it applies.
float gViewRefPoint[3] = {0, 0, 0};
}  // namespace kernel

namespace {
// Stands for "no reference point" where a host passes points only.
constexpr float kSpaceRefPoint[3] = {0.123456f, 0.456789f, 0.789123f};
constexpr double kSpacePointTolerance = 1e-6;
}  // namespace

namespace {

constexpr double kSame = 1e-12;
constexpr double kIsoElevation = 0.6154729074232804;
using kernel::kPi;
constexpr int kFrontView = 0;
constexpr int kTopView = 2;
constexpr int kObliqueView = 7;
constexpr double kPlaneLimit = 1e6;
constexpr float kEyeBeyondFront = 1.02f;
constexpr float kWidenedPlanes = 1.5f;

// Animation: 15 frames at most, all of them within half a second (30 frames
// a second), one frame per 12 degrees of turn or 2/15 extent of travel.
constexpr int kMinFrames = 2;
constexpr int kMaxFrames = 15;
constexpr int64_t kAnimationMicros = 500000;
constexpr double kRoundingSlack = 1e-9;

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

int diClipPlanesCheck(DspView* view)
{
    if (!view)
        return 0;
    int repaired = 0;
    if (std::fabs(double(view->back)) > kPlaneLimit) {
        view->back = view->back < 0 ? float(-kPlaneLimit) : float(kPlaneLimit);
        repaired = 1;
    }
    if (std::fabs(double(view->front)) > kPlaneLimit) {
        view->front = float(kPlaneLimit);
        repaired = 1;
    }
    if (std::fabs(double(view->eye)) > kPlaneLimit)
        view->eye = float(kPlaneLimit);
    else if (!repaired)
        return 0;
    // The order repair follows any range repair, the eye's alone included.
    if (view->front >= view->eye)
        view->eye = view->front * kEyeBeyondFront;
    if (view->back >= view->front)
        view->back = view->front - view->eye;
    return repaired;
}

void diClipPlanesMode(int view, int on)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!v)
        return;
    DspView& d = v->dspWin->views[view];
    if (d.clipOn == uint8_t(on))
        return;
    d.clipOn = uint8_t(on);
    if (view == v->dspWin->active)
        DspSetVu();
}

void diClipPlanesUpdate(int view)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!v)
        return;
    DspView& d = v->dspWin->views[view];
    if (d.perspective)
        return;
    if (!(d.extent > std::fabs(d.front) || d.extent > std::fabs(d.back)))
        return;
    d.clipOn = 1;
    d.front = d.extent * kWidenedPlanes;
    d.back = -d.front;
    if (d.front >= d.eye)
        d.eye = d.front * kEyeBeyondFront;
    if (view == v->dspWin->active)
        DspSetVu();
}

// ---- Reference point ------------------------------------------------------------

int diIsSpcRefPnt(const float point[3])
{
    if (!point)
        return 0;
    // Every coordinate counts: a real point that only shares the space
    // point's x is a reference point like any other.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(double(point[i]) - double(kSpaceRefPoint[i])) <= kSpacePointTolerance))
            return 0;
    return 1;
}

void diSetVuRefPnt(const float* point)
{
    int32_t& set = YkDispPriVars::get(nullptr).viewRefPointSet;
    if (!point || diIsSpcRefPnt(point)) {
        std::fill(kernel::gViewRefPoint, kernel::gViewRefPoint + 3, 0.0f);
        set = 0;
        return;
    }
    std::copy(point, point + 3, kernel::gViewRefPoint);
    set = 1;
}

void diGetVuRefPnt(float point[3])
{
    if (point)
        std::copy(kernel::gViewRefPoint, kernel::gViewRefPoint + 3, point);
}

void diGetSpcRefPnt(float point[3])
{
    if (point)
        std::copy(kSpaceRefPoint, kSpaceRefPoint + 3, point);
}

int diIsVuRefPntSet() { return YkDispPriVars::get(nullptr).viewRefPointSet; }

// ---- Recognising, fitting and copying -------------------------------------------

int diInqStdVu(const _Dmatrix3* m)
{
    if (!m)
        return -1;
    _Dmatrix3 front;
    diGetStdVuMat(kFrontView, &front);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m->m[i][j] - front.m[i][j]) > kSame)
                return -1;
    return 0;
}

int diVuLimits(int type, int standard, double extent)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!v)
        return 1;
    const int s = type == 2 ? kTopView : type == 3 ? kObliqueView : standard;
    diSetStdVu(v->dspWin->active, s, 0);
    diSetVuExt(extent);
    if (const int r = diInqZoomLimits())
        return r;
    diZoomAllExt();
    return 0;
}

void diViewCopy(DspView* to, const DspView* from)
{
    if (!to || !from)
        return;
    to->clipOn = from->clipOn;
    to->perspective = from->perspective;
    to->frame = from->frame;
    to->extent = from->extent;
    to->front = from->front;
    to->back = from->back;
    to->eye = from->eye;
    to->xScale = from->xScale;
    to->yScale = from->yScale;
}

void diViewStd(int standard)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!v)
        return;
    const DspView before = *v->curView;
    diSetStdVu(v->dspWin->active, standard, 0);
    if (diInqZoomLimits() == 0)
        diZoomAllExt();
    const DspView after = *v->curView;
    diViewAnimChange(0, &before, &after);
}

// ---- Animation ----------------------------------------------------------------------

namespace {

void hostRedraw()
{
    if (TgDspPtrs.viewChanged)
        TgDspPtrs.viewChanged();
}

// The pipeline follows the current view; the host is not asked to draw.
void announcePipe(YkDispPubVars& v)
{
    diViewSetPipe();
    if (v.devTable.setPipe)
        v.devTable.setPipe();
    if (v.eventTable.viewChanged && v.curDevice == DISP_DEV_SCREEN)
        v.eventTable.viewChanged();
}

// A flagged frame's numbers may be anything: the identity stands for them.
_Dmatrix3 numbersOf(const _Dmatrix3& m) { return m.flag ? TgIdentMat : m; }

int64_t microsSince(const TsTimeVal& t0)
{
    TsTimeVal now{};
    TqGetTimeOfDay(&now);
    return (now.tv_sec - t0.tv_sec) * 1000000 + (now.tv_usec - t0.tv_usec);
}

// Frames are due at whole 1/30 s from the start, in integer microseconds.
int64_t frameDue(int64_t i) { return i * kAnimationMicros / kMaxFrames; }

}  // namespace

void diViewAnimChange(int keepShadow, const DspView* from, const DspView* to)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!v || !from || !to || !TgDspAnimateView) {
        hostRedraw();
        return;
    }
    // D moves the from-frame onto the to-frame: D = To * From^-1.
    const _Dmatrix3 fromFrame = numbersOf(from->frame), toFrame = numbersOf(to->frame);
    _Dmatrix3 fromInverse, d;
    diInvMat(&fromFrame, &fromInverse);
    diMultMat(&toFrame, &fromInverse, &d);
    d = numbersOf(d);
    double angle = 0, axis[3] = {0, 0, 1};
    TqMatAngAxis(d.m, &angle, axis);
    const double travel = std::sqrt(d.m[0][3] * d.m[0][3] + d.m[1][3] * d.m[1][3] + d.m[2][3] * d.m[2][3]);
    if (angle < kSame && travel < kSame && std::fabs(double(to->extent) - double(from->extent)) < kSame) {
        hostRedraw();
        return;
    }

    // Rounded to the nearest frame; the angle comes back from the matrix a
    // hair short, which must not lose the frame of an exact half step.
    const int turnFrames = int(std::floor(angle * kMaxFrames / kPi + 0.5 + kRoundingSlack));
    const int travelFrames =
        int(std::floor(travel * kMaxFrames / (2.0 * double(v->curView->extent)) + 0.5 + kRoundingSlack));
    const int n = std::clamp(std::max(turnFrames, travelFrames), kMinFrames, kMaxFrames);
    // One draw that takes longer than the whole animation: draw once.
    if (int64_t(n) * kAnimationMicros / kMaxFrames < int64_t(v->drawTime)) {
        hostRedraw();
        return;
    }

    const float dExtent = (to->extent - from->extent) / float(n);
    const float dFront = (to->front - from->front) / float(n);
    const float dBack = (to->back - from->back) / float(n);
    const float dEye = (to->eye - from->eye) / float(n);
    _Dmatrix3 step{};
    TqMatGetIncr(d.m, n, step.m);
    step.flag = 0;

    diSetVuMat(&from->frame);
    *v->curView = *from;
    announcePipe(*v);

    TsTimeVal t0{};
    TqGetTimeOfDay(&t0);
    // A stale shadow is rendered once now rather than in the middle of the
    // frames.
    if (v->shadowDirty && (v->dspWin->visibleCount < 1 || keepShadow == 0))
        diDShadowSave();
    hostRedraw();

    for (int i = 0; i < n; ++i) {
        const int64_t elapsed = microsSince(t0);
        const bool last = i == n - 1;
        // A frame that is already late is computed but not drawn.
        const bool draw = last || elapsed <= frameDue(i + 1);
        if (elapsed < frameDue(i))
            Usleep((unsigned long)(frameDue(i) - elapsed));
        DspView& cur = *v->curView;
        if (last) {
            diSetVuMat(&to->frame);
            cur.extent = to->extent;
            cur.yScale = to->yScale;
            cur.xScale = to->xScale;
            cur.front = to->front;
            cur.back = to->back;
            cur.eye = to->eye;
        } else {
            const _Dmatrix3 current = numbersOf(cur.frame);
            _Dmatrix3 next;
            diMultMat(&step, &current, &next);
            next.flag = 0;
            diSetVuMat(&next);
            cur.extent += dExtent;
            // The scales follow the viewport's shape, as every other extent
            // change does, so that a wide view does not jump at the last frame.
            diSetVuConv(&cur);
            cur.front += dFront;
            cur.back += dBack;
            cur.eye += dEye;
        }
        announcePipe(*v);
        if (draw)
            hostRedraw();
        // The step's displacement turns with the view.
        double t[3] = {step.m[0][3], step.m[1][3], step.m[2][3]};
        diXformDir(&step, t);
        for (int k = 0; k < 3; ++k)
            step.m[k][3] = t[k];
    }
}
