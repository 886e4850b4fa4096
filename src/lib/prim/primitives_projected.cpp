// Points, lines, polylines and rectangles of the projected display space:
// each primitive projects its own points and hands float device pixels (or
// whole pixels for polylines wholly inside the view) to the device's 2D
// entries.
#include <morvel/disp/dispatch.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/vars.h>

#include <algorithm>
#include <new>
#include <vector>

#include "kernel/kernel.h"
#include "prim/prim.h"

namespace {

using kernel::pub;

// Reduces a device answer to 0 or 1 for the single-shape primitives; the polylines pass the
// device's own value on.
int stopped(int deviceResult) { return deviceResult != 0 ? 1 : 0; }

// Fewer points than this are not worth a box check.
constexpr int kBoxCheckPoints = 10;

// Holds nothing but the two floats, so a vector of these can be handed to the device as one flat
// run of x, y values through the first element. IntPair keeps the same rule for whole pixels.
struct Pair {
    float xy[2];
};
struct IntPair {
    int xy[2];
};

// Sizes a point staging for count points; false when it cannot grow.
template <class P>
bool stage(std::vector<P>& pts, int count)
{
    try {
        // A negative count gives an empty staging rather than a huge size after the cast.
        pts.resize(size_t(std::max(count, 0)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The two overloads let projectPline3 choose float or whole pixels by its element type alone.
void projectTo(YkDispPubVars& v, const double p[3], Pair& out)
{
    prim::project(v, p[0], p[1], p[2], out.xy);
}

void projectTo(YkDispPubVars& v, const double p[3], IntPair& out)
{
    prim::projectInt(v, p[0], p[1], p[2], out.xy);
}

// Every point of a 3D polyline, projected to float or whole pixels.
template <class P>
bool projectPline3(YkDispPubVars& v, const _Dpline3& r, std::vector<P>& pts)
{
    // Each polyline has its own staging, and a failure here happens before anything has been sent
    // to the device.
    if (!stage(pts, r.count))
        return false;
    for (size_t i = 0; i < pts.size(); ++i) {
        double p[3];
        prim::point3(r.points, r.precision, long(i), p);
        projectTo(v, p, pts[i]);
    }
    return true;
}

// Both ends of a 3D line record.
void projectEnds(YkDispPubVars& v, const _Dline3& r, float p[2], float q[2])
{
    prim::project(v, r.p1[0], r.p1[1], r.p1[2], p);
    prim::project(v, r.p2[0], r.p2[1], r.p2[2], q);
}

}  // namespace

// Draws one point given in the plane z = 0. Like the others here it needs a current view, which
// ready checks before project reads it.
int drPoint(void* record)
{
    YkDispPubVars& v = pub();
    auto* r = static_cast<_Dpoint2*>(record);
    if (!r || !prim::ready(v))
        return 0;
    float p[2];
    prim::project(v, r->x, r->y, 0.0, p);
    // The flag is written into the caller's record and stays there. It has to be set before
    // sendWire, which passes that same head to the device.
    r->head.flags |= prim::kAtPoint;
    prim::sendWire(v, r->head);
    return stopped(v.devTable.points(1, p));
}

int drLine2(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dline2*>(record);
    if (!r || !prim::ready(v))
        return 0;
    float p[2], q[2];
    prim::project(v, r->x1, r->y1, 0.0, p);
    prim::project(v, r->x2, r->y2, 0.0, q);
    // Sent just before drawing, and skipped by sendWire when the record asks for the current
    // attributes.
    prim::sendWire(v, r->head);
    return stopped(v.devTable.line(p, q));
}

int drLine3(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dline3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    float p[2], q[2];
    projectEnds(v, *r, p, q);
    prim::sendWire(v, r->head);
    return stopped(v.devTable.line(p, q));
}

// Reads a line record as two opposite corners and draws the upright rectangle between their
// projections.
int drRect3(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dline3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    float p[2], q[2];
    projectEnds(v, *r, p, q);
    // Projection turns y over and the ends may come in any order, so the corners are sorted in
    // pixels. Ends at (40, 90) and (10, 50) give corner (10, 50), width 30 and height 40.
    const float corner[2] = {std::min(p[0], q[0]), std::min(p[1], q[1])};
    const double width = double(std::max(p[0], q[0]) - corner[0]);
    const double height = double(std::max(p[1], q[1]) - corner[1]);
    prim::sendWire(v, r->head);
    return stopped(v.devTable.textureQuad(nullptr, 0, 0.0f, 0, corner, width, height));
}

int drPline2(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dpline2*>(record);
    if (!r || !prim::ready(v))
        return 0;
    // A null array is accepted only when there are no points to read from it.
    if (r->count > 0 && !r->points)
        return 0;
    std::vector<Pair> pts;
    if (!stage(pts, r->count))
        return 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        double x, y;
        // Precision 1 means packed floats, any other value doubles; point i starts at element 2 *
        // i in both.
        if (r->precision == 1) {
            x = static_cast<const float*>(r->points)[2 * i];
            y = static_cast<const float*>(r->points)[2 * i + 1];
        } else {
            x = static_cast<const double*>(r->points)[2 * i];
            y = static_cast<const double*>(r->points)[2 * i + 1];
        }
        prim::project(v, x, y, 0.0, pts[i].xy);
    }
    prim::sendWire(v, r->head);
    // An empty staging has no first element to point at, so the device gets null with the record's
    // count.
    return v.devTable.polyline(r->count, pts.empty() ? nullptr : pts[0].xy);
}

// Sorts a 3D polyline by its box before projecting: outside it is dropped, wholly inside it goes
// out in whole pixels, and otherwise in floats. Short polylines skip the test and take the float
// path.
int drPline3(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dpline3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    if (r->count > 0 && !r->points)
        return 0;
    // 0 stands for a line that may cross the edge of the view, which is also the right assumption
    // when no test is made.
    int box = 0;
    if (r->count >= kBoxCheckPoints) {
        box = diBoxCheck(r->boxMin, r->boxMax);
        if (box == 1)
            return 0;
    }
    if (box == -1) {
        // Wholly inside the view: whole pixels for the echo polyline.
        std::vector<IntPair> pts;
        // With the whole box in view, the change to whole pixels should drop only fractions and
        // not reach the limits in truncPixel.
        if (!projectPline3(v, *r, pts))
            return 0;
        prim::sendWire(v, r->head);
        return v.devTable.echoPolyline(r->count, pts.empty() ? nullptr : pts[0].xy);
    }
    std::vector<Pair> pts;
    if (!projectPline3(v, *r, pts))
        return 0;
    prim::sendWire(v, r->head);
    return v.devTable.polyline(r->count, pts.empty() ? nullptr : pts[0].xy);
}

// Does not project: the points, nodes and box go to the device as the record holds them, after a
// box test made whatever the count.
int drHierPline3(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _DhierPline3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    if (diBoxCheck(r->boxMin, r->boxMax) == 1)
        return 0;
    prim::sendWire(v, r->head);
    return v.devTable.hierPline3(r->tolerance, r->count, r->boxMin, r->boxMax, r->nodes, r->points);
}

// The edges of shaded triangles are left to the screen device.
int drTriEdge3(int, void*) { return 0; }
