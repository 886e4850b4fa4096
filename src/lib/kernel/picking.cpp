// Picking: the pick pass, the pick region and the tests that the pick
// device and the primitives' box culling judge against it.
#include <morvel/disp/pick.h>

#include <algorithm>

#include <morvel/core.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dblbuffer.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/geometry.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/vars.h>

#include "kernel.h"
#include "segment_test.h"
#include "soft_devices.h"

namespace {

// Adding a 65th point makes diPickPolyLog return 1 and leaves the 64 held points as they are.
constexpr int kPolyMaxPoints = 64;

// The fence polygon, one per process. Its box always covers the points
// held, so that the tests can use the polygon while it is being logged.
struct PickPolygon {
    double points[kPolyMaxPoints][2];
    // Zero means no fence. Any other count switches the point, line, rectangle and box tests from
    // pickArea to the polygon.
    int count = 0;
    double box[4];  // xmin, xmax, ymin, ymax
};
PickPolygon gPoly;

using kernel::pub;

bool polyActive() { return gPoly.count != 0; }

// Device rectangle xmin, xmax, ymin, ymax in doubles.
struct Rect {
    double x0, x1, y0, y1;
};

Rect pickRect() {
    const float* a = pub().pickArea;
    return {a[0], a[1], a[2], a[3]};
}

// The comparisons are strict, so rectangles that share only an edge or a corner are not apart.
bool apart(const Rect& r, const Rect& area) {
    return r.x1 < area.x0 || r.x0 > area.x1 || r.y1 < area.y0 || r.y0 > area.y1;
}

bool within(const Rect& r, const Rect& area) {
    return r.x0 >= area.x0 && r.x1 <= area.x1 && r.y0 >= area.y0 && r.y1 <= area.y1;
}

Rect rectFrom(const float corner[2], double w, double h) {
    const double x = corner[0], y = corner[1];
    return {std::min(x, x + w), std::max(x, x + w), std::min(y, y + h), std::max(y, y + h)};
}

int polyClass(const double p[2]) {
    int cls = DI_PT_OUTSIDE;
    diPolyInPtChk(gPoly.count, &gPoly.points[0][0], p, &cls);
    return cls;
}

bool onBorder(int cls) { return cls == DI_PT_ON_VERTEX || cls == DI_PT_ON_EDGE; }

// A point on the border counts as inside. The box test first spares the polygon check for points
// that cannot be in.
int pointInPolygon(const float p[2]) {
    const double q[2] = {p[0], p[1]};
    if (q[0] < gPoly.box[0] || q[0] > gPoly.box[1] || q[1] < gPoly.box[2] || q[1] > gPoly.box[3])
        return 0;
    return polyClass(q) == DI_PT_OUTSIDE ? 0 : 1;
}

int lineInPolygon(const double p0[2], const double p1[2]) {
    double hit[2];
    for (int i = 0; i < gPoly.count; ++i) {
        const double* e0 = gPoly.points[i];
        // The modulo closes the loop: with 5 points, edge 4 runs from point 4 back to point 0.
        const double* e1 = gPoly.points[(i + 1) % gPoly.count];
        if (diIsect2dLineSeg(p0, p1, e0, e1, hit) == 0) return DI_TEST_CROSSING;
    }
    // No proper crossing: the segment lies on one side. An end on the
    // border cannot tell which, so the other end and then the middle do.
    const double mid[2] = {(p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2};
    for (const double* p : {p0, p1, mid}) {
        const int cls = polyClass(p);
        if (!onBorder(cls)) return cls == DI_PT_INSIDE ? DI_TEST_INSIDE : DI_TEST_APART;
    }
    // Both ends and the middle lie on the border, as for a segment running along a fence edge;
    // that counts as apart.
    return DI_TEST_APART;
}

// Judges the four edges as segments, then combines the results. If, say, two edges are inside and
// two apart, the rectangle is reported as crossing although no edge properly crosses the fence.
int rectInPolygon(const Rect& r) {
    const double c[4][2] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    int inside = 0;
    for (int e = 0; e < 4; ++e) {
        const int t = lineInPolygon(c[e], c[(e + 1) % 4]);
        if (t == DI_TEST_CROSSING) return DI_TEST_CROSSING;
        if (t == DI_TEST_INSIDE) ++inside;
    }
    if (inside == 4) return DI_TEST_INSIDE;
    if (inside > 0) return DI_TEST_CROSSING;
    // Every edge outside: the polygon lies wholly inside the rectangle or
    // wholly beside it.
    for (int i = 0; i < gPoly.count; ++i) {
        // No edges cross here, so one fence point within the rectangle shows that the fence is
        // enclosed. That is reported as crossing.
        const double* p = gPoly.points[i];
        if (p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1) return DI_TEST_CROSSING;
    }
    return DI_TEST_APART;
}


// Device extent of a model box's projected corners.
Rect projectedExtent(const float lo[3], const float hi[3]) {
    // The inverted start makes the first projected corner set all four sides.
    Rect r{1e300, -1e300, 1e300, -1e300};
    for (int c = 0; c < 8; ++c) {
        // The bits of c pick the corner: c = 5 takes hi[0], lo[1] and hi[2].
        const float p[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1],
                            (c & 4) ? hi[2] : lo[2]};
        float d[2];
        diObjToDev(p, d);
        r.x0 = std::min<double>(r.x0, d[0]);
        r.x1 = std::max<double>(r.x1, d[0]);
        r.y0 = std::min<double>(r.y0, d[1]);
        r.y1 = std::max<double>(r.y1, d[1]);
    }
    return r;
}

// Tells a primitive whether its box needs work: 1 when it can be skipped, -1 when it lies strictly
// inside the view, 0 otherwise. With the BBOX device and measures set, the box also grows
// devExtents.
int boxCheck(const float lo[3], const float hi[3], bool measures) {
    YkDispPubVars& v = pub();
    const int dev = v.devMode;
    if (dev == DISP_DEV_HPGL || dev == DISP_DEV_EPS || dev == DISP_DEV_ALL_HIT ||
        dev == DISP_DEV_EMF || (dev == DISP_DEV_BBOX && !measures))
        return 0;
    const Rect ext = projectedExtent(lo, hi);

    if (dev == DISP_DEV_PICK) {
        // Only touch mode may skip a box that is apart from the region. In outside mode, for
        // instance, such a primitive is just what the pick looks for.
        if (v.pickMode != DI_PICK_TOUCH) return 0;
        if (polyActive()) return rectInPolygon(ext) != DI_TEST_APART ? 0 : 1;
        return apart(ext, pickRect()) ? 1 : 0;
    }
    if (dev == DISP_DEV_BBOX) {
        float* e = v.devExtents;
        // Two opposite corners are enough to grow the extents by the whole box, and refusals of
        // either one are logged once.
        int refused = kernel::growExtents(e, static_cast<float>(ext.x1), static_cast<float>(ext.y1));
        refused += kernel::growExtents(e, static_cast<float>(ext.x0), static_cast<float>(ext.y0));
        if (refused) TqErrLogNum(TqDispErrID(), kernel::kAlertExtentTooLarge, "", 0);
        return 0;
    }
    const DspView& vw = *v.curView;
    const Rect view{vw.devLeft, vw.devRight, vw.devTop, vw.devBottom};
    // Strict on all sides, so a box that touches the view border gets 0 and not -1.
    if (view.x0 < ext.x0 && ext.x1 < view.x1 && view.y0 < ext.y0 && ext.y1 < view.y1) return -1;
    return apart(ext, view) ? 1 : 0;
}

}  // namespace

namespace kernel {

bool pickFenceActive() { return polyActive(); }

}  // namespace kernel

// Runs the host's pick callback as one pass and returns its answer, or 0 without a callback. The
// model matrix goes back to identity before DspSetMat, which builds viewMat from it and passes it
// to the device.
int diPickActVu() {
    YkDispPubVars& v = pub();
    v.drawPassFlag = 0;
    v.modelMat = TgIdentMat;
    DspSetMat();
    v.devTable.setPipe();
    v.drawMode = 1;
    int result = 0;
    if (v.eventTable.pick) result = v.eventTable.pick(v.dspWin->active, v.eventTable.pickArg,
                                                      v.eventTable.pickData);
    v.drawPassFlag = 0;
    return result;
}

// Takes any two opposite corners and sorts them, because the tests rely on minimum before maximum.
// Corners (30, 5) and (10, 20) give 10, 30, 5, 20.
int diSetPickArea(const float a[2], const float b[2]) {
    if (!a || !b) return 1;
    float* area = pub().pickArea;
    area[0] = std::min(a[0], b[0]);
    area[1] = std::max(a[0], b[0]);
    area[2] = std::min(a[1], b[1]);
    area[3] = std::max(a[1], b[1]);
    return 0;
}

int diSetPickCenter(const float p[2]) {
    YkDispPubVars& v = pub();
    if (!p || !v.curView) return 1;
    const DspView& vw = *v.curView;
    // Half the side of the pick square in device units. An extent of 200, an aperture of 0.075 and
    // an xScale of 4 give 30, so the square is 60 wide; y uses the same half side.
    const float h = static_cast<float>(0.5 * static_cast<double>(vw.extent) *
                                       static_cast<double>(TgPickAperature) *
                                       static_cast<double>(vw.xScale));
    v.pickArea[0] = p[0] - h;
    v.pickArea[1] = p[0] + h;
    v.pickArea[2] = p[1] - h;
    v.pickArea[3] = p[1] + h;
    return 0;
}

// Clears the fence, adds a point, or, for any other op, closes it. Returns 1 when a point does not
// fit or the closed fence has too few points.
int diPickPolyLog(int op, const float p[2]) {
    if (op == DI_PICKPOLY_CLEAR) {
        gPoly.count = 0;
        return 0;
    }
    if (op == DI_PICKPOLY_ADD) {
        if (gPoly.count >= kPolyMaxPoints) return 1;
        double* q = gPoly.points[gPoly.count];
        q[0] = p[0];
        q[1] = p[1];
        ++gPoly.count;
        diBndBoxMk(2, gPoly.count, &gPoly.points[0][0], gPoly.box);
        return 0;
    }
    // The loop closes by itself, so a last point that repeats the first within 1.0 is dropped; it
    // would only add a tiny edge.
    if (gPoly.count >= 3 && diPntSame(2, gPoly.points[gPoly.count - 1], gPoly.points[0], 1.0))
        --gPoly.count;
    // Fewer than three points enclose nothing. The fence is emptied, which puts pickArea back in
    // charge of the tests.
    if (gPoly.count < 3) {
        gPoly.count = 0;
        return 1;
    }
    // The dropped point may have stretched the box, so it is built again.
    diBndBoxMk(2, gPoly.count, &gPoly.points[0][0], gPoly.box);
    return 0;
}

// Returns the number of points held, not just 0 or 1.
int diPickPolyIsActive() { return gPoly.count; }

void diPickPolyDraw() {
    if (gPoly.count <= 0) return;
    YkDispPubVars& v = pub();
    const DwireAt at = {0, TgColorEnv.palette[2], 0, 1};
    v.devTable.setAttributes(&at);
    for (int i = 0; i < gPoly.count; ++i) {
        const double* a = gPoly.points[i];
        const double* b = gPoly.points[(i + 1) % gPoly.count];
        const float p[2] = {static_cast<float>(a[0]), static_cast<float>(a[1])};
        const float q[2] = {static_cast<float>(b[0]), static_cast<float>(b[1])};
        v.devTable.line(p, q);
        diFlush();
    }
}

int diTestPoint(const float p[2]) {
    if (polyActive()) return pointInPolygon(p);
    const float* a = pub().pickArea;
    return a[0] <= p[0] && p[0] <= a[1] && a[2] <= p[1] && p[1] <= a[3] ? 1 : 0;
}

// Classifies a segment as apart, inside or crossing, against the fence if there is one and the
// pick rectangle otherwise.
int diTestLine(const float p0[2], const float p1[2]) {
    if (polyActive()) {
        const double a[2] = {p0[0], p0[1]}, b[2] = {p1[0], p1[1]};
        return lineInPolygon(a, b);
    }
    const Rect area = pickRect();
    return kernel::rectSegmentTest(area.x0, area.x1, area.y0, area.y1, p0, p1);
}

int diTestRect(const float corner[2], double width, double height) {
    // A negative width or height is allowed; rectFrom sorts the sides.
    const Rect r = rectFrom(corner, width, height);
    if (polyActive()) return rectInPolygon(r);
    const Rect area = pickRect();
    if (apart(r, area)) return DI_TEST_APART;
    return within(r, area) ? DI_TEST_INSIDE : DI_TEST_CROSSING;
}

int diTestRect2(const float corner[2], double width, double height) {
    const int t = diTestRect(corner, width, height);
    // Enclosing is told apart from crossing only for the rectangular area; with a fence the plain
    // result stands.
    if (t != DI_TEST_CROSSING || polyActive()) return t;
    return within(pickRect(), rectFrom(corner, width, height)) ? DI_TEST_ENCLOSES : t;
}

int diBoxCheck(const float boxMin[3], const float boxMax[3]) {
    return boxCheck(boxMin, boxMax, true);
}

int diBox2Check(const float boxMin[2], const float boxMax[2]) {
    // A 2D box is tested as a flat one at z = 0 of the model space.
    const float lo[3] = {boxMin[0], boxMin[1], 0}, hi[3] = {boxMax[0], boxMax[1], 0};
    return boxCheck(lo, hi, false);
}

int diQpStart() { return 0; }
int diQpEnd() { return 0; }
