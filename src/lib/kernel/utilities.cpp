// Display utilities: segment clipping, colour conversions and 2-in-1
// colours, polygon classes, spheres, the transparency pass test, highlight
// faces, small and off-screen culling, display limits.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <morvel/disp/pick.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>

#include "kernel.h"

// Indexed by the top three bits of a colour byte. The encoding table below maps more colours than
// three bits can tell apart, so encoding and then decoding cannot restore every colour.
uint8_t DecodeClrTable[8] = {0, 2, 17, 16, 16, 8, 18, 6};
uint8_t EncodeClrTable[20] = {7, 5, 1, 6, 2, 7, 7, 7, 3, 7, 7, 7, 7, 7, 7, 7, 4, 2, 7, 0};

namespace {

using kernel::pub;

// ---- Segment clipping ----------------------------------------------------------

enum ClipCode { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };
// An end at most this far outside a side counts as inside and is not moved.
constexpr double kClipSlack = 0.01;

// Classifies a point against rect, whose order is xmin, xmax, ymin, ymax. Zero means inside, and a
// point beyond a corner carries two bits.
int clipCode(const float p[2], const float rect[4])
{
    int code = 0;
    if (double(p[0]) - rect[0] < -kClipSlack) code |= kLeft;
    if (double(p[0]) - rect[1] > kClipSlack) code |= kRight;
    if (double(p[1]) - rect[2] < -kClipSlack) code |= kBelow;
    if (double(p[1]) - rect[3] > kClipSlack) code |= kAbove;
    return code;
}

// A point where the segment's line meets a side of the rectangle. t runs from 0 at p0 to 1 at p1
// and serves to put the crossings in order.
struct Crossing {
    double t;  // along p0 -> p1
    double x, y;
};

// Axis-parallel segment: the outside ends move onto the sides they are
// beyond, each end staying at its own side of the segment.
int clipAlongAxis(int axis, int c0, int c1, const float rect[4], float q0[2], float q1[2])
{
    // At least one code is nonzero here, and neither holds a bit of the other axis: both ends
    // share that coordinate, so such a bit would be common to both and already have led to
    // rejection. The shared coordinate was stored by diLineClip before the call.
    const int low = axis == 0 ? kLeft : kBelow;
    const float lo = rect[2 * axis], hi = rect[2 * axis + 1];
    auto side = [&](int code) { return code & low ? lo : hi; };
    if (c0) q0[axis] = side(c0);
    if (c1) q1[axis] = side(c1);
    return c0 && c1 ? DI_CLIP_BOTH_MOVED : c0 ? DI_CLIP_START_MOVED : DI_CLIP_END_MOVED;
}

}  // namespace

// Writes the visible piece of p0 to p1 into q0 and q1 and reports which ends moved. After a
// rejection the outputs may be only partly written, so the result must be checked before they are
// used.
int diLineClip(const float p0[2], const float p1[2], const float rect[4], float q0[2], float q1[2])
{
    if (pub().lineClipOn == 0) {
        q0[0] = p0[0], q0[1] = p0[1], q1[0] = p1[0], q1[1] = p1[1];
        return DI_CLIP_UNCHANGED;
    }
    const int c0 = clipCode(p0, rect), c1 = clipCode(p1, rect);
    // Stores just the coordinates that are within their range. A coordinate beyond a side is left
    // for the clipping below to fill in.
    if (!(c0 & (kLeft | kRight))) q0[0] = p0[0];
    if (!(c0 & (kBelow | kAbove))) q0[1] = p0[1];
    if (!(c1 & (kLeft | kRight))) q1[0] = p1[0];
    if (!(c1 & (kBelow | kAbove))) q1[1] = p1[1];
    if ((c0 | c1) == 0) return DI_CLIP_UNCHANGED;
    // A bit in both codes means both ends are beyond the same side, so nothing between them can be
    // visible.
    if (c0 & c1) return DI_CLIP_REJECTED;
    // Taking horizontal and vertical segments out here also guarantees that dx and dy are nonzero
    // in the divisions below.
    if (p0[1] == p1[1]) return clipAlongAxis(0, c0, c1, rect, q0, q1);
    if (p0[0] == p1[0]) return clipAlongAxis(1, c0, c1, rect, q0, q1);

    const double x0 = p0[0], y0 = p0[1];
    const double dx = double(p1[0]) - x0, dy = double(p1[1]) - y0;
    const double xmin = rect[0], xmax = rect[1], ymin = rect[2], ymax = rect[3];
    const int code = c0 | c1;
    Crossing found[4];
    int n = 0;
    // A crossing with a vertical side counts only where it lies within that side's height. For
    // (0,0) to (10,5) and a rectangle from 0 to 4 both ways, x = 4 gives y = 2 and is kept, while
    // y = 4 gives x = 8 and is dropped, so the end moves to (4,2).
    auto addX = [&](double x) {
        const double y = (x - x0) * dy / dx + y0;
        if (y >= ymin && y <= ymax) found[n++] = {(x - x0) / dx, x, y};
    };
    auto addY = [&](double y) {
        const double x = (y - y0) * dx / dy + x0;
        if (x >= xmin && x <= xmax) found[n++] = {(y - y0) / dy, x, y};
    };
    // Only sides that some end is beyond are tried, each at most once, which keeps found within
    // its four entries.
    if (code & kRight) addX(xmax);
    if (code & kLeft) addX(xmin);
    if (code & kAbove) addY(ymax);
    if (code & kBelow) addY(ymin);

    // A line through a corner crosses both of its sides at one point: that
    // is one crossing, not two, or a visible segment would be lost.
    // At most four crossings: sorted in place by insertion, whose bounds the
    // compiler can follow (std::sort works in runs of 16 it cannot bound).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && found[j].t < found[j - 1].t; --j) std::swap(found[j], found[j - 1]);
    // Sorting has brought equal crossings next to each other, so comparing with the last one kept
    // is enough.
    int distinct = 0;
    for (int i = 0; i < n; ++i) {
        if (distinct > 0 && std::fabs(found[i].x - found[distinct - 1].x) < 1e-3 &&
            std::fabs(found[i].y - found[distinct - 1].y) < 1e-3)
            continue;
        found[distinct++] = found[i];
    }
    // The ends are beyond different sides, but the line passes outside a corner.
    if (distinct == 0) return DI_CLIP_REJECTED;
    // Ordered along the segment, so the clipped piece keeps its direction.
    const Crossing& first = found[0];
    const Crossing& last = found[distinct - 1];
    if (c0 && c1) {
        q0[0] = float(first.x), q0[1] = float(first.y);
        q1[0] = float(last.x), q1[1] = float(last.y);
        return DI_CLIP_BOTH_MOVED;
    }
    // A moved start takes the earliest crossing and a moved end the latest, so the longest visible
    // piece is kept.
    if (c0) {
        q0[0] = float(first.x), q0[1] = float(first.y);
        return DI_CLIP_START_MOVED;
    }
    q1[0] = float(last.x), q1[1] = float(last.y);
    return DI_CLIP_END_MOVED;
}

// ---- Colours ------------------------------------------------------------------

float* diColorRGB2HSL(float r, float g, float b, float* hue, float* saturation, float* lightness)
{
    // Channels are expected from 0 to 1; hue comes out in degrees, the other two from 0 to 1. For
    // (1, 0.5, 0) the lightness is 0.5, the saturation 1 and the hue 30.
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    // Greys skip this block, which would divide by zero, and keep hue and saturation 0.
    if (mx != mn) {
        const double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (r == mx)
            h = (g - b) / d;
        else if (g == mx)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h *= 60;
        // Only a red maximum with more blue than green gets here: (1, 0, 0.5) gives -30, which
        // becomes 330.
        if (h < 0) h += 360;
    }
    *hue = float(h), *saturation = float(s), *lightness = float(l);
    return saturation;
}

float* diColorIntRGB2HSL(int r, int g, int b, float* hue, float* saturation, float* lightness)
{
    return diColorRGB2HSL(r / 255.0f, g / 255.0f, b / 255.0f, hue, saturation, lightness);
}

namespace {

// One channel as a function of hue in whole turns: it rises from p to q over the first sixth,
// stays at q up to one half, falls back to p by two thirds and stays there. With p = 0 and q = 1,
// h = 1/12 gives 0.5. The wrap adds or removes one turn only, enough for a hue within 0 to 360
// degrees shifted by a third.
double hueChannel(double p, double q, double h)
{
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (6 * h < 1) return p + (q - p) * 6 * h;
    if (2 * h < 1) return q;
    if (3 * h < 2) return p + (q - p) * 6 * (2.0 / 3 - h);
    return p;
}

}  // namespace

float* diColorHSL2RGB(float hue, float saturation, float lightness, float* r, float* g, float* b)
{
    const double l = lightness, s = saturation;
    if (s == 0) {
        *r = *g = *b = lightness;
        return g;
    }
    // q is the highest and p the lowest channel value, with the lightness midway between them. Hue
    // 30, saturation 1 and lightness 0.5 give q = 1 and p = 0, hence (1, 0.5, 0).
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const double h = hue / 360.0;
    *r = float(hueChannel(p, q, h + 1.0 / 3));
    *g = float(hueChannel(p, q, h));
    *b = float(hueChannel(p, q, h - 1.0 / 3));
    return g;
}

void diColorHSL2UcharRGB(float hue, float saturation, float lightness, uint8_t* r, uint8_t* g, uint8_t* b)
{
    float rf, gf, bf;
    diColorHSL2RGB(hue, saturation, lightness, &rf, &gf, &bf);
    // Clamped before the conversion, since a float outside the byte's range has no defined result
    // there. The fraction is cut off, so 0.5 becomes 127.
    auto toByte = [](float c) { return uint8_t(std::clamp(c * 255.0f, 0.0f, 255.0f)); };
    *r = toByte(rf), *g = toByte(gf), *b = toByte(bf);
}

// The low five bits hold the level and the upper three the table index: byte 101 is 3 * 32 + 5, so
// it yields table entry 3 and level 5.
void diDecodeClr2in1(uint8_t* color, uint8_t* level, uint8_t colorByte)
{
    *color = DecodeClrTable[colorByte >> 5];
    *level = colorByte & 31;
}

int diEncodeClr2in1(int color, int level, uint8_t* colorByte)
{
    // A colour out of range answers -1 and leaves colorByte untouched. The level is not checked
    // but reduced to five bits, so 33 is stored as 1.
    if (color < 0 || color >= kDispEncodeColors) return -1;
    *colorByte = uint8_t(EncodeClrTable[color] * 32 + (level & 31));
    return color;
}

// ---- Polygons and spheres -----------------------------------------------------

namespace {

// Convexity by the turn signs and the count of reversals of the edges'
// lexicographic direction: a convex loop reverses exactly twice.
struct ConvexWalk {
    // first and second are the last two distinct vertices, the edge that the next vertex turns
    // away from.
    const float* first;
    const float* second;
    int dir = 0;
    int dirChanges = 0;
    // Sign of the latest real turn, 0 as long as all vertices lie on one line.
    int turn = 0;
    bool notConvex = false;

    // Orders points by x, then by y, with exact comparison; 0 means the same point.
    static int compare(const float* a, const float* b)
    {
        if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
        if (a[1] != b[1]) return a[1] < b[1] ? -1 : 1;
        return 0;
    }

    // The vertex must differ from second. A repeated one would set dir to 0, and the next reversal
    // would go uncounted.
    void step(const float* third)
    {
        const int thisDir = compare(second, third);
        if (thisDir == -dir) ++dirChanges;
        dir = thisDir;
        // Positive for a turn to the left with y pointing up: (0,0), (1,0), (1,1) gives 1.
        const double cross = (double(third[1]) - second[1]) * (double(second[0]) - first[0]) -
                             (double(third[0]) - second[0]) * (double(second[1]) - first[1]);
        const int sign = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        // A straight vertex has no sign and keeps the earlier turn, so points along an edge do not
        // spoil convexity.
        if (sign) {
            if (turn == -sign) notConvex = true;
            turn = sign;
        }
        first = second;
        second = third;
    }
};

}  // namespace

int diClassifyPolygon2(int n, const float* points)
{
    if (n < 3 || !points) return DI_POLY_CONVEX_DEGENERATE;
    const float* p0 = points;
    int i = 1;
    while (i < n && ConvexWalk::compare(points + 2 * i, p0) == 0) ++i;
    if (i == n) return DI_POLY_CONVEX_DEGENERATE;
    // The walk starts with the first point that differs from p0. Later repeats are skipped as
    // well, which keeps the condition that step relies on.
    ConvexWalk w{p0, points + 2 * i};
    const float* savedSecond = w.second;
    w.dir = ConvexWalk::compare(w.first, w.second);
    for (++i; i < n; ++i) {
        const float* third = points + 2 * i;
        if (ConvexWalk::compare(third, w.second) == 0) continue;
        w.step(third);
        if (w.notConvex) return DI_POLY_NOT_CONVEX;
    }
    // Close the loop: back to the first point, then on to the second.
    if (ConvexWalk::compare(p0, w.second) != 0) {
        w.step(p0);
        if (w.notConvex) return DI_POLY_NOT_CONVEX;
    }
    // This last step tests the turn at p0 itself. The square (0,0), (1,0), (1,1), (0,1) has its
    // second reversal here and comes out as convex positive.
    w.step(savedSecond);
    if (w.notConvex) return DI_POLY_NOT_CONVEX;
    // Turns of one sign do not suffice: a five-pointed star drawn in one stroke always turns the
    // same way but reverses four times. Without any turn, the path runs back and forth along one
    // line.
    if (w.dirChanges > 2) return w.turn ? DI_POLY_NOT_CONVEX : DI_POLY_NOT_CONVEX_DEGENERATE;
    if (w.turn > 0) return DI_POLY_CONVEX_POSITIVE;
    if (w.turn < 0) return DI_POLY_CONVEX_NEGATIVE;
    return DI_POLY_CONVEX_DEGENERATE;
}

// The sphere through the box's corners: its centre, then half the diagonal as radius. A box of 2
// by 4 by 4 has a diagonal of 6 and so a radius of 3.
float* diDispGetSphere(float sphere[4], const TsLim3* box)
{
    const double dx = box->xmax - box->xmin, dy = box->ymax - box->ymin, dz = box->zmax - box->zmin;
    sphere[0] = float((box->xmin + box->xmax) / 2);
    sphere[1] = float((box->ymin + box->ymax) / 2);
    sphere[2] = float((box->zmin + box->zmax) / 2);
    sphere[3] = float(std::sqrt(dx * dx + dy * dy + dz * dz) / 2);
    return sphere;
}

// Centre coordinates and radius are each compared on their own; a difference equal to the
// tolerance still counts as the same.
int diSphereSame(double tolerance, const float a[4], const float b[4])
{
    for (int i = 0; i < 4; ++i)
        if (std::fabs(double(a[i]) - b[i]) > tolerance) return 0;
    return 1;
}

// ---- Pass decisions -------------------------------------------------------------

namespace {

constexpr int kPickDevice = 1;
constexpr int kFaceClass = 1;
constexpr int kWireClass = 2;
constexpr int kTransparentPass = 2;
constexpr int kQueryItemTransparent = 9;

using kernel::hostInt;
// Without a query hook the answer is 0, the same as a host that says no.
int hostQuery(int code) { return TgDspPtrs.query ? TgDspPtrs.query(code) : 0; }

bool drawsEveryItem(int pass)
{
    switch (pass) {
    case 3: case 4: case 7: case 9: case 13: case 14: return true;
    default: return false;
    }
}

}  // namespace

// Answers 1 when the current pass must leave the item out and 0 when it is to be drawn. Picking
// and wires are never left out.
int diDrawTransCheck(uint8_t t)
{
    YkDispPubVars& v = pub();
    if (v.curDevice == kPickDevice || v.drawClass == kWireClass) return 0;
    // The host's face override replaces the caller's value and, when item transparency is on, also
    // overwrites the shared itemTrans, which later calls then see.
    if (hostInt(TgDspPtrs.faceOverrideOn) && !v.fastEcho[0] && TgDspPtrs.faceOverride) {
        t = TgDspPtrs.faceOverride->transparency;
        if (v.itemTransOn) v.itemTrans = t;
    }
    if (drawsEveryItem(v.drawPass)) return 0;
    if (v.drawPass != kTransparentPass) {
        bool drawn = false;
        if (!hostInt(TgDspPtrs.allTransparent) && hostQuery(kQueryItemTransparent) == 0)
            drawn = v.itemTransOn ? v.itemTrans == 0 : (t == 0 || hostInt(TgDspPtrs.hostMode) != 0);
        if (drawn) return 0;
        // Notes in the shared state that something was held back from this pass, faces apart from
        // the rest.
        if (v.drawClass == kFaceClass)
            v.transSkippedFaces = 1;
        else
            v.transSkippedOther = 1;
        return 1;
    }
    if (hostInt(TgDspPtrs.transPassOff)) return 1;
    // In the transparent pass an item's own transparency, when on, decides alone; t and the host's
    // settings are then not consulted.
    if (v.itemTransOn) return v.itemTrans == 0 ? 1 : 0;
    if (t != 0 || hostInt(TgDspPtrs.allTransparent)) return 0;
    return hostQuery(kQueryItemTransparent) == 0 ? 1 : 0;
}

DshadeAt* diHiliteColorFace(DshadeAt* out, const DshadeAt* in)
{
    // memmove allows out and in to be the same object.
    std::memmove(out, in, sizeof *out);
    out->diffusePct = 70;
    out->specularPct = 0;
    out->emissionPct = 100;
    out->specularColor = out->frontColor;
    return out;
}

// ---- Culling ------------------------------------------------------------------------

namespace {

// The four side planes as four arrays: all a, all b, all c, all d. A point
// is on the visible side when a x + b y + c z + d > 0.
float gCullPlanes[4][4];

double planeValue(int k, double x, double y, double z)
{
    return gCullPlanes[0][k] * x + gCullPlanes[1][k] * y + gCullPlanes[2][k] * z + gCullPlanes[3][k];
}

}  // namespace

int diDispSkipSmall(float size, int pixels)
{
    const DspView* view = pub().curView;
    if (!view) return 0;
    // Compares size with half the pixel count converted by the view's scale: 4 pixels at scale 2
    // give 1, so a size of 0.8 is skipped. Without a view nothing is skipped.
    return pixels * 0.5 / view->xScale > size ? 1 : 0;
}

// Caches the planes for diDispSkipOffScreen, so it has to run again after the view's size, scale
// or matrix changes. Without a current view the previous planes remain.
void diDispSkipOffScreenSetup()
{
    const YkDispPubVars& v = pub();
    if (!v.curView) return;
    const auto& m = v.viewMat.m;
    // Half the device width in view units: 800 pixels at scale 4 give 100. The planes then keep
    // what lies between -w and w across, and between -h and h upwards.
    const double w = 0.5 * v.curView->devWidth / v.curView->xScale;
    const double h = 0.5 * v.curView->devHeight / v.curView->yScale;
    const double planes[4][4] = {
        {-m[0][0], -m[0][1], -m[0][2], w - m[0][3]},
        {m[0][0], m[0][1], m[0][2], w + m[0][3]},
        {-m[1][0], -m[1][1], -m[1][2], h - m[1][3]},
        {m[1][0], m[1][1], m[1][2], h + m[1][3]},
    };
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c) gCullPlanes[c][k] = float(planes[k][c]);
}

// Answers 1 to skip. The sphere is an optional quick test ahead of the box; the box is needed
// whenever the sphere is null or undecided, or devMode is not 0.
int diDispSkipOffScreen(const float* sphere, const TsLim3* box)
{
    if (pub().devMode != 0) {
        const float lo[3] = {float(box->xmin), float(box->ymin), float(box->zmin)};
        const float hi[3] = {float(box->xmax), float(box->ymax), float(box->zmax)};
        return diBoxCheck(lo, hi) == 1 ? 1 : 0;
    }
    if (sphere) {
        bool crossing = false;
        for (int k = 0; k < 4; ++k) {
            // Read as a distance from the plane and compared with the radius, which holds when the
            // view matrix's rows have unit length.
            const double s = planeValue(k, sphere[0], sphere[1], sphere[2]);
            if (s <= -sphere[3]) return 1;
            if (s < 0) crossing = true;
        }
        // A centre on the visible side of all four planes is itself in view, so the box need not
        // be tested.
        if (!crossing) return 0;
    }
    // Skips only when all eight corners are beyond one and the same plane. A box lying diagonally
    // off a screen corner can therefore still be drawn, which costs time but loses nothing.
    for (int k = 0; k < 4; ++k) {
        bool allOutside = true;
        for (int c = 0; c < 8 && allOutside; ++c) {
            const double x = c & 1 ? box->xmax : box->xmin;
            const double y = c & 2 ? box->ymax : box->ymin;
            const double z = c & 4 ? box->zmax : box->zmin;
            allOutside = planeValue(k, x, y, z) <= 0;
        }
        if (allOutside) return 1;
    }
    return 0;
}

// ---- Display limits ---------------------------------------------------------------

int diDispLimitAdd(const _Dlimit3* box, double a, double b)
{
    YkDispPubVars& v = pub();
    if (v.limitsFrozen) return 0;
    _Dlimit3& lim = v.dispLimitsDraw;
    // All eight corners are transformed, because after a rotation any of them may be the outermost
    // one.
    for (int c = 0; c < 8; ++c) {
        float p[3] = {c & 1 ? box->xmax : box->xmin, c & 2 ? box->ymax : box->ymin,
                      c & 4 ? box->zmax : box->zmin};
        diXformPt3(&v.modelMat, p);
        lim.xmin = std::min(lim.xmin, p[0]), lim.xmax = std::max(lim.xmax, p[0]);
        lim.ymin = std::min(lim.ymin, p[1]), lim.ymax = std::max(lim.ymax, p[1]);
        lim.zmin = std::min(lim.zmin, p[2]), lim.zmax = std::max(lim.zmax, p[2]);
    }
    // dispLimitsExtra: value A of the last draw, A in progress, B of the
    // last draw, B in progress.
    if (std::fabs(a) < 100 && a > v.dispLimitsExtra[0]) v.dispLimitsExtra[0] = a;
    if (std::fabs(b) < 100 && b > v.dispLimitsExtra[2]) v.dispLimitsExtra[2] = b;
    return 0;
}

_Dlimit3* diMergeLimits(_Dlimit3* out, const _Dlimit3* a, const _Dlimit3* b)
{
    // Built in full before it is stored, so out may be the same object as a or b.
    const _Dlimit3 m = {std::min(a->xmin, b->xmin), std::max(a->xmax, b->xmax),
                        std::min(a->ymin, b->ymin), std::max(a->ymax, b->ymax),
                        std::min(a->zmin, b->zmin), std::max(a->zmax, b->zmax)};
    *out = m;
    return out;
}
