// Symbols sized from the current view so that they keep their size on the
// screen: arrows, arc arrows, arrow sets, spheres as outlines, frames, axis
// triads and the tool attribute. In the projected space they are built from
// segments and polygons in device pixels.
#include <morvel/core.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/vbo.h>

#include "kernel/kernel.h"
#include "prim/prim.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using kernel::pub;

// An arrow's length is its head width times the view's extent times this factor: a width of 2 in a
// view of extent 100 gives 12 model units.
constexpr float kArrowPerExtent = 0.06f;
constexpr float kHeadFraction = 0.33333334f;
constexpr float kShaftFraction = 0.66f;
constexpr float kWidthPerPixel = 0.062f;
constexpr double kArcUnit = 0.006;
constexpr double kSphereUnit = 0.008;
constexpr double kFactorFloor = 1e-12;
constexpr int kMaxSweep = 360;

// A width byte worked out from the view; a wide view would wrap it round.
uint8_t widthByte(double w)
{
    // Written as a negated test so that NaN, which fails every comparison, gives 0 as negative
    // widths do. Above that, 62.9 is cut to 62 and 300 is held at 255.
    if (!(w > 0))
        return 0;
    return uint8_t(std::min(w, 255.0));
}

void projectF(YkDispPubVars& v, const float p[3], float out[2]) { prim::project(v, p[0], p[1], p[2], out); }

int triangle(YkDispPubVars& v, const float a[2], const float b[2], const float c[2])
{
    const float xy[6] = {a[0], a[1], b[0], b[1], c[0], c[1]};
    const int counts[1] = {3};
    return v.devTable.polygon(1, counts, 3, xy);
}

}  // namespace

// Lays out the arrow in model space, projects tail, head base and apex, then draws a shaft line
// and a head triangle in device pixels. The head's breadth therefore follows the projected length.
int drArrow3(int, void* record)
{
    YkDispPubVars& v = pub();
    auto* r = static_cast<_Darrow3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    float d[3] = {r->tip[0] - r->tail[0], r->tip[1] - r->tail[1], r->tip[2] - r->tail[2]};
    diV3NormalizeF(d);
    float L = r->head.width * v.curView->extent * kArrowPerExtent;
    if (r->headOnly)
        L = L / 3.0f;
    // A scale of 0 counts as not given and leaves the length alone.
    if (r->scale != 0)
        L *= r->scale;

    // T is the apex and B the middle of the head's base. With L = 12 along x and endAtTip, a tip
    // at 10 gives T = 10, B = 6 and a tail at -2; otherwise a tail at 0 gives T = 12 and B = 7.92.
    float T[3], B[3];
    for (int a = 0; a < 3; ++a) {
        if (r->headOnly) {
            T[a] = r->tip[a];
            B[a] = r->tip[a] - L * d[a];
        } else if (r->endAtTip) {
            T[a] = r->tip[a];
            B[a] = r->tip[a] - kHeadFraction * L * d[a];
            // This writes into the caller's record: the stored tail moves so that the shaft has
            // length L, and the projection below uses it.
            r->tail[a] = r->tip[a] - L * d[a];
        } else {
            T[a] = r->tail[a] + L * d[a];
            B[a] = r->tail[a] + kShaftFraction * L * d[a];
        }
    }
    float tail[2], base[2], apex[2];
    projectF(v, r->tail, tail);
    projectF(v, B, base);
    projectF(v, T, apex);
    float len = 0, u[2] = {0, 0};
    diMag2(tail, apex, &len, u);

    if (!(r->head.flags & prim::kAtCurrent)) {
        DwireAt at = r->head;
        // The record's width has already set the length; the line width comes from the view.
        // Scales of 5 and 5 with L = 12 give 7.44, so 7.
        at.width = widthByte(double(v.curView->xScale + v.curView->yScale) * L * kWidthPerPixel);
        v.devTable.setAttributes(&at);
    }
    // In pick modes 1 and 2 a hit on the shaft does not end the symbol, so the head is tested too.
    if (v.devTable.line(tail, base) != 0 && v.pickMode != 1 && v.pickMode != 2)
        return 1;
    // Half the head's breadth, laid off at right angles to the shaft: a projected length of 80
    // gives 10 pixels to each side, or 20 for a lone head.
    const float h = len * (r->headOnly ? 0.25f : 0.125f);
    const float side[2] = {h * u[1], -h * u[0]};
    const float left[2] = {base[0] + side[0], base[1] + side[1]};
    const float right[2] = {base[0] - side[0], base[1] - side[1]};
    return triangle(v, left, apex, right);
}

int drArrowset3(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _DarrowSet3*>(record);
    if (!r || !prim::ready(v) || !r->arrows || !v.primTable.arrow3)
        return 0;
    for (int i = 0; i < r->count; ++i) {
        // A fresh zeroed record for each arrow leaves headOnly and endAtTip off, and keeps the
        // set's own points from being changed by the callee.
        _Darrow3 a{};
        a.head = r->head;
        a.scale = float(r->scale);
        // Six floats per arrow, tail first and then tip, so arrow 2 starts at float 12.
        const float* p = r->arrows + 6 * size_t(i);
        std::copy(p, p + 3, a.tail);
        std::copy(p + 3, p + 6, a.tip);
        if (v.primTable.arrow3(TgVBOID_Arrow_Standard, &a) != 0)
            return 1;
    }
    return 0;
}

int drArcArrow3(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _DarcArrow3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    const double unit = double(v.curView->extent) * r->size * kArcUnit;
    // A factor at or below the floor, such as an unset 0, counts as 1. Extent 100 and size 1 give
    // a unit of 0.6, a head length of 1.8 and a radius of 3.
    const double Lh = 3 * unit * (r->headLengthFactor > kFactorFloor ? r->headLengthFactor : 1.0);
    const double R = 5 * unit * (r->arcRadiusFactor > kFactorFloor ? r->arcRadiusFactor : 1.0);
    const double w = r->headRadius > kFactorFloor ? r->headRadius : 1.5;

    if (!(r->head.flags & prim::kAtCurrent)) {
        DwireAt at = r->head;
        at.width = widthByte(r->head.width * double(v.curView->extent) * kArrowPerExtent);
        v.devTable.setAttributes(&at);
    }
    auto place = [&](double x, double y, float out[2]) {
        float p[3] = {float(x), float(y), 0};
        diXformPt3(&r->frame, p);
        projectF(v, p, out);
    };
    if (!r->noHeads) {
        float a[2], b[2], c[2];
        // The head sits at the arc's start, angle 0, and points away from the sweep. With the
        // radius 3 above, its base runs from 0.3 to 5.7 on the x axis and its apex is (3, -1.8).
        place(R, -Lh, a);
        place(R - w * Lh, 0, b);
        place(R + w * Lh, 0, c);
        if (const int result = triangle(v, a, b, c))
            return result;
    }
    // Whole degrees of the core tables, which stop at a full turn.
    const int sweep = std::clamp(int(r->sweep), 0, kMaxSweep);
    // One point per degree with both ends included: a sweep of 90 needs 91 points, or 182 floats.
    std::vector<float> xy(2 * size_t(sweep + 1));
    for (int i = 0; i <= sweep; ++i)
        place(R * Cos[i], R * Sin[i], &xy[2 * size_t(i)]);
    // The arc is an open curve: a polygon would fill or close it.
    return v.devTable.polyline(sweep + 1, xy.data());
}

int drShpere3(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dmarker3*>(record);
    if (!r || !prim::ready(v) || !v.primTable.circle2)
        return 0;
    // The frame serves just to place the centre, so its rotation has no effect on the outline.
    float centre[3] = {0, 0, 0};
    diXformPt3(&r->frame, centre);
    _Dcircle2 c{};
    c.radius = double(v.curView->extent) * kSphereUnit * r->size;
    c.cx = centre[0];
    c.cy = centre[1];
    return v.primTable.circle2(0, &c) != 0 ? 1 : 0;
}

int drFrame3(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dframe3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    diMatPush(&r->placement);
    if (!(r->head.flags & prim::kAtCurrent)) {
        // Flags and colour come from the record, while style 0 and width 1 are fixed.
        const DwireAt at{r->head.flags, r->head.color, 0, 1};
        v.devTable.setAttributes(&at);
    }
    const int result = v.devTable.frame(const_cast<_Dframe3*>(r));
    diMatPop();
    return result;
}

int drTriad3(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dtriad3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    const auto& m = r->placement.m;
    if (r->head.style) {
        _Dline3 line{};
        line.head = {r->head.flags, r->head.color, 0, r->head.width};
        // From the origin along the third axis, whatever the origin.
        for (int a = 0; a < 3; ++a) {
            // Column 3 of the placement is the origin and column 2 the third axis. The end points
            // are thus already placed, and no matrix is pushed for this line.
            line.p1[a] = float(m[a][3]);
            line.p2[a] = float(m[a][3] + r->size * m[a][2]);
        }
        return drLine3(0, &line);
    }
    // Half the side of a square centred on the origin: size 10 gives corners at plus and minus
    // 0.5. They are local coordinates, so the placement must be on the stack while the polygon is
    // drawn.
    const float h = float(r->size * 0.05);
    const float square[8] = {-h, -h, h, -h, h, h, -h, h};
    const int32_t loop[1] = {4};
    _Dpoly2 poly{r->head, 1, loop, square};
    diMatPush(&r->placement);
    const int result = drPoly2(&poly);
    diMatPop();
    return result;
}

// Draws nothing: it just hands the attributes to the device. It does not go through prim::ready,
// hence its own test of the table entry.
int drNctool(const DwireAt* at)
{
    YkDispPubVars& v = pub();
    if (at && !(at->flags & prim::kAtCurrent) && v.devTable.setAttributes)
        v.devTable.setAttributes(at);
    return 0;
}
