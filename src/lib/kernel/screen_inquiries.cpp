// Where model geometry lands on the active view's screen: the nearest of a
// run of points, the nearest point of a circle, the cursor over a box, the
// rubber band's attribute, and the pick device's frame test.
#include <algorithm>
#include <cmath>

#include <morvel/core.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/prim.h>

#include "kernel.h"

namespace {

using kernel::pub;

// Serves both as a starting squared distance, where it stands for a million pixels, and as a
// starting device coordinate in diPntInBox.
constexpr float kFarAway = 1e12f;
constexpr double kFarBehind = -1e12;
// Double runs take a point nearer the eye while it is no more than this
// many squared pixels further from the cursor.
constexpr float kEyePreference = 50;
constexpr int kEscapeEvery = 1000;
constexpr int kDoublePrecision = 2;
constexpr int kCircleStep = 2;  // degrees
constexpr double kFrameAxisPerSize = 0.025;

// Left squared because callers only compare distances, so the thresholds they use are in squared
// pixels too.
float squaredDistance(const float device[2], const float object[3])
{
    float d[2];
    diObjToDev(object, d);
    const float dx = d[0] - device[0], dy = d[1] - device[1];
    return dx * dx + dy * dy;
}

// Larger is nearer the eye.
double viewZ(const float p[3])
{
    // Only the third row of the view matrix is needed; no perspective factor is applied, so this
    // is a depth for comparing points and not a device value.
    const auto& r = pub().viewMat.m[2];
    return r[0] * p[0] + r[1] * p[1] + r[2] * p[2] + r[3];
}

// Narrows to float because the projection takes floats. A two-dimensional point is placed at z =
// 0.
template <typename T>
void loadPoint(const T* e, int dims, float p[3])
{
    p[0] = float(e[0]);
    p[1] = float(e[1]);
    p[2] = dims == 3 ? float(e[2]) : 0.0f;
}

// The earliest element of strictly smallest distance; the `dims` leading
// values of every `stride` are the point.
template <typename T>
int closestOf(const float device[2], int count, const T* run, int stride, int dims)
{
    // An empty run answers 0, the same as a match on the first element, so callers that must tell
    // them apart have to check the count themselves.
    if (count < 1 || !run || !device)
        return 0;
    int best = 0;
    float bestDistance = kFarAway;
    for (int i = 0; i < count; ++i) {
        float p[3];
        // The index is widened before multiplying so that a long run cannot overflow int.
        loadPoint(run + size_t(i) * size_t(stride), dims, p);
        const float d = squaredDistance(device, p);
        // Strictly smaller keeps the earliest of equal points. A NaN distance fails the test, and
        // if no element passes, the answer stays 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// One element of a general run: false for a weight that would divide by
// zero (or is not a number).
template <typename T>
bool pointOf(const T* e, int dims, int rational, double p[3])
{
    const double w = rational ? double(e[dims]) : 1.0;
    // NaN compares unequal to zero, so it needs the separate test.
    if (!(w != 0.0) || std::isnan(w))
        return false;
    // The stored coordinates are premultiplied by the weight: (4, 6) with weight 2 is the point
    // (2, 3).
    p[0] = double(e[0]) / w;
    p[1] = double(e[1]) / w;
    p[2] = dims == 3 ? double(e[2]) / w : 0.0;
    return true;
}

// Answers the index of the chosen element, or -1 with out untouched if none was taken. Float runs
// go by distance alone; double runs also weigh depth.
template <typename T>
int closestGeneral(const float device[2], int rational, int stride, int count, const T* run, double out[3])
{
    // The weight follows the coordinates, so a rational stride of 4 gives x, y, z and a weight at
    // index 3. Any dimension count but 3 is projected with z = 0.
    const int dims = stride - rational;
    const bool preferEye = sizeof(T) == sizeof(double);
    int best = -1;
    float bestDistance = kFarAway;
    double bestZ = kFarBehind;
    double chosen[3] = {0, 0, 0};
    int scanned = 0;
    for (int i = 0; i < count; ++i) {
        // Counts elements with unusable weights too, since it stands before the skip. An escape
        // ends the scan but keeps the best point found so far.
        if (++scanned > kEscapeEvery) {
            scanned = 0;
            if (TqEscCheck && TqEscCheck())
                break;
        }
        double p[3];
        if (!pointOf(run + size_t(i) * size_t(stride), dims, rational, p))
            continue;
        const float f[3] = {float(p[0]), float(p[1]), float(p[2])};
        const float d = squaredDistance(device, f);
        bool take = d < bestDistance;
        if (preferEye) {
            const double z = viewZ(f);
            // With a best of distance 100 and depth 5, a point at 140 and depth 6 is taken, as it
            // is nearer the eye and below 150. One at 60 and depth 4 is refused, and one at 40 and
            // depth 4 is taken because it is more than 50 closer. bestDistance can therefore grow,
            // and the result depends on the order of the run.
            take = d < bestDistance + kEyePreference &&
                   ((z == bestZ && d < bestDistance) || d < bestDistance - kEyePreference || z > bestZ);
            if (take)
                bestZ = z;
        }
        if (take) {
            bestDistance = d;
            best = i;
            // Keeps the divided coordinates in double; the float copy serves only for measuring.
            std::copy(p, p + 3, chosen);
        }
    }
    if (best >= 0)
        std::copy(chosen, chosen + 3, out);
    return best;
}

}  // namespace

// These four differ only in layout: the point is the first two or three floats of an element of 2,
// 3, 6 or 9 floats.
int diInqClosestPt2(const float device[2], int count, const float* run) { return closestOf(device, count, run, 2, 2); }
int diInqClosestPt3(const float device[2], int count, const float* run) { return closestOf(device, count, run, 3, 3); }
int diInqClosestPnt(const float device[2], int count, const float* run) { return closestOf(device, count, run, 6, 3); }
int diInqClosestVtx(const float device[2], int count, const float* run) { return closestOf(device, count, run, 9, 3); }

int diInqClosestIpt(const float device[2], int dimension, int count, const double* run, double out[3])
{
    // Each element holds twice as many doubles as the dimension, with the point in the first half.
    // Every dimension but 3 is read as 2.
    const int dims = dimension == 3 ? 3 : 2;
    // An empty run has no first element to copy.
    if (count < 1 || !run || !device) {
        if (out)
            std::fill(out, out + 3, 0.0);
        return 0;
    }
    const int best = closestOf(device, count, run, 2 * dims, dims);
    if (out) {
        // Copies from the run itself, so the answer keeps the double precision that the distance
        // test gave up.
        const double* e = run + size_t(best) * size_t(2 * dims);
        out[0] = e[0];
        out[1] = e[1];
        out[2] = dims == 3 ? e[2] : 0.0;
    }
    return best;
}

// Ignores the cursor argument: diTestPoint decides which points qualify, and the one nearest the
// eye wins. Unlike the inquiries above, it answers -1 when nothing qualifies.
int diInqClosestPt3Z(const float*, int count, const float* run)
{
    if (count < 1 || !run)
        return -1;
    int best = -1;
    double bestZ = 0;
    for (int i = 0; i < count; ++i) {
        const float* p = run + size_t(i) * 3;
        float d[2];
        diObjToDev(p, d);
        if (!diTestPoint(d))
            continue;
        const double z = viewZ(p);
        // The first qualifying point is taken whatever its depth, so the initial bestZ is no lower
        // bound. Equal depths keep the earlier point.
        if (best < 0 || z > bestZ) {
            best = i;
            bestZ = z;
        }
    }
    return best;
}

int diInqClosestPoint(const float device[2], int rational, int stride, int precision, int count, const void* run,
                      double out[3])
{
    // Reduced to 0 or 1 because it is subtracted from the stride as a number of values.
    const int weight = rational ? 1 : 0;
    // Every element must hold x, y and its weight within its stride.
    if (!device || !run || !out || count < 1 || stride < 2 + weight)
        return -1;
    if (precision == kDoublePrecision)
        return closestGeneral(device, weight, stride, count, static_cast<const double*>(run), out);
    // Any precision other than kDoublePrecision is read as float.
    return closestGeneral(device, weight, stride, count, static_cast<const float*>(run), out);
}

int diInqCirTan(const _Dmatrix3* frame, double radius, const float device[2], _Dpt3f* at, _Dpt3f* next)
{
    if (!frame || !device)
        return 0;
    // With the frame pushed, the circle's own coordinates can be projected directly. Every path
    // after this must reach the diMatPop below.
    diMatPush(frame);
    int bestAngle = 0;
    float bestDistance = kFarAway;
    for (int a = 0; a < 360; a += kCircleStep) {
        const float p[3] = {float(radius * Cos[a]), float(radius * Sin[a]), 0};
        const float d = squaredDistance(device, p);
        if (d < bestDistance) {
            bestDistance = d;
            bestAngle = a;
        }
    }
    // The second output lies one degree past the first, which gives the caller a direction along
    // the circle. bestAngle is at most 358, so the table index stays within 359. Either pointer
    // may be null.
    _Dpt3f* outs[2] = {at, next};
    for (int k = 0; k < 2; ++k) {
        if (!outs[k])
            continue;
        float p[3] = {float(radius * Cos[bestAngle + k]), float(radius * Sin[bestAngle + k]), 0};
        diLocToWld(frame, p);
        *outs[k] = {p[0], p[1], p[2]};
    }
    diMatPop();
    return 0;
}

// Tests against the upright screen rectangle around the eight projected corners, edges included.
// For a turned box this covers more than its silhouette.
int diPntInBox(const float device[2], const float boxMin[3], const float boxMax[3])
{
    if (!device || !boxMin || !boxMax)
        return 0;
    // Starts inverted so that the first corner sets both limits.
    float lo[2] = {kFarAway, kFarAway}, hi[2] = {-kFarAway, -kFarAway};
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of corner picks the maximum on one axis: corner 5 is max x, min y, max z.
        const float p[3] = {corner & 1 ? boxMax[0] : boxMin[0], corner & 2 ? boxMax[1] : boxMin[1],
                            corner & 4 ? boxMax[2] : boxMin[2]};
        // In device pixels, as the cursor is.
        float d[2];
        diObjToDev(p, d);
        for (int i = 0; i < 2; ++i) {
            lo[i] = std::min(lo[i], d[i]);
            hi[i] = std::max(hi[i], d[i]);
        }
    }
    return lo[0] <= device[0] && device[0] <= hi[0] && lo[1] <= device[1] && device[1] <= hi[1] ? 1 : 0;
}

int diInqRubAttrib(DwireAt* at)
{
    // The whole attribute is replaced, with the highlight colour read at the time of the call.
    if (at)
        *at = DwireAt{0, TgColorEnv.highlight, 0, 1};
    return 0;
}

// Sends the frame's axes and outline through the device table's own line and polyline entries. The
// first nonzero answer from a line ends the test and is returned.
int diPickFrameUtil(void* record)
{
    const auto* f = static_cast<const _Dframe3*>(record);
    YkDispPubVars& v = pub();
    if (!f || !v.curView)
        return 0;
    const _DframeGrid& g = f->grid;
    // Proportional to the view's extent, so the axes keep their share of the view when zooming:
    // width 2 and extent 100 give 2 * 0.025 * 100 = 5.
    const double axis = (f->head.width * 0.5 + 1) * kFrameAxisPerSize * v.curView->extent;
    double x0 = 0, x1 = axis, y0 = 0, y1 = axis;
    if (g.wholeCells || g.outlineOn) {
        double sx = g.spacingX, sy = g.spacingY;
        if (g.subdivide) {
            // A subdivision count of 0 is treated as 1, which avoids dividing by zero.
            const int n = g.subdivisions ? g.subdivisions : 1;
            sx /= n;
            sy /= n;
        }
        double hx = g.frameWidth * 0.5, hy = g.frameHeight * 0.5;
        if (g.wholeCells) {
            // Cuts the half size down to whole cells about the centre: width 25 with spacing 10
            // gives 12.5 / 10, truncated to 1, so hx is 10.
            hx = std::trunc(g.frameWidth * 0.5 / sx) * sx;
            hy = std::trunc(g.frameHeight * 0.5 / sy) * sy;
        }
        if (g.placement == 1) {
            x0 = 0, x1 = g.frameWidth, y0 = 0, y1 = g.frameHeight;
        } else if (g.placement == 2) {
            x0 = -hx, x1 = hx, y0 = 0, y1 = g.frameWidth;
        } else {
            x0 = -hx, x1 = hx, y0 = -hy, y1 = hy;
        }
    }
    auto line = [&](double ax, double ay, double az, double bx, double by, double bz) {
        const float a[3] = {float(ax), float(ay), float(az)}, b[3] = {float(bx), float(by), float(bz)};
        float da[2], db[2];
        diObjToDev(a, da);
        diObjToDev(b, db);
        // A device without a line entry counts as not hit, so the remaining parts are still tried.
        return v.devTable.line ? v.devTable.line(da, db) : 0;
    };
    if (g.axesOn) {
        if (const int r = line(x0, 0, 0, x1, 0, 0))
            return r;
        if (const int r = line(0, y0, 0, 0, y1, 0))
            return r;
    }
    // Uses the extent-based length even when a grid has resized the other two axes.
    if (g.zAxisOn)
        if (const int r = line(0, 0, 0, 0, 0, axis))
            return r;
    if (g.outlineOn) {
        // The first corner is repeated to close the outline, hence five points and ten floats.
        const double corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        float xy[10];
        for (int i = 0; i < 5; ++i) {
            const float p[3] = {float(corners[i][0]), float(corners[i][1]), 0};
            diObjToDev(p, xy + 2 * i);
        }
        return v.devTable.polyline ? v.devTable.polyline(5, xy) : 0;
    }
    return 0;
}
