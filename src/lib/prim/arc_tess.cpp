// Arc steps, and the tessellation of arcs and circles in both display
// spaces. tessBuffer holds the points as x, y double pairs; its capacity is
// counted in doubles.
#include <morvel/core.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/geometry.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/config.h>
#include <morvel/disp/vars.h>

#include <cmath>
#include <new>
#include <vector>

#include "kernel/kernel.h"
#include "prim/prim.h"

namespace {

constexpr double kTwoPi = 6.283185307178586;
// A sweep this close to a whole turn is drawn as the circle.
constexpr double kFullTurn = kTwoPi - 1e-12;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Steps of a degree and coarser fit in this many pairs.
constexpr int kWholeDegreePairs = 364;
// More half-turn steps than this (a plot step of 0.001 degree still fits)
// come only from circles many times larger than any view: their tens of
// millions of points would hold the drawing for seconds each.
constexpr double kMaxHalfTurnSteps = 1 << 18;

using kernel::pub;

// Makes tessBuffer hold at least pairs x, y pairs. A failed growth keeps the
// old block and its capacity.
bool reserve(YkDispPubVars& v, int pairs)
{
    const int doubles = 2 * pairs;
    if (v.tessBuffer && v.tessCapacity >= doubles)
        return true;
    void* block = v.tessBuffer;
    if (TqMemResize(size_t(doubles) * sizeof(double), &block) != 0 || !block)
        return false;
    v.tessBuffer = static_cast<double*>(block);
    v.tessCapacity = doubles;
    return true;
}

// Common tail of both step routines: the floor at quality 0 and the buffer.
int finishStep(YkDispPubVars& v, double s, bool printing, double* step)
{
    if (!printing && TgWireImgQuality == 0 && s < 1.0) {
        *step = 1.0;
        return reserve(v, kWholeDegreePairs) ? 0 : 1;
    }
    const double halfTurn = 180.0 / s;
    if (!(halfTurn <= kMaxHalfTurnSteps))
        return 1;
    const int n = int(halfTurn);
    if (!reserve(v, n > 180 ? 2 * n + 4 : kWholeDegreePairs))
        return 1;
    *step = s;
    return 0;
}

using StepFn = int (*)(double tolerance, double radius, double* step);

int calcStep(double radius, double* step, StepFn chord, bool alwaysSizeFactor)
{
    YkDispPubVars& v = pub();
    if (!step)
        return 1;
    if (TgPrintActive) {
        const double s = v.printArcStep;
        // A plot step of 0 or less would divide by zero and never end a loop.
        if (!(s > 0) || !std::isfinite(s))
            return 1;
        return finishStep(v, s, true, step);
    }
    if (!v.curView)
        return 1;
    double tolerance = 1.0 / (double(v.curView->xScale) * YkDispPriVars::get(nullptr).pointFactor);
    if (alwaysSizeFactor || v.sizeFactor < 1.0f)
        tolerance *= v.sizeFactor;
    double s = 1.0;
    if (chord(tolerance, radius, &s) != 0 || !(s > 0) || !std::isfinite(s))
        return 1;
    return finishStep(v, s, false, step);
}

bool wholeStep(double s) { return std::fabs(s - std::trunc(s)) <= 1e-12; }

double degrees0To360(double a)
{
    // fmod is exact: a huge angle still lands within one turn.
    const double rem = std::fmod(a, kTwoPi);
    const double d = rem * kRadToDeg;
    return rem < 0 ? d + 360.0 : d;
}

// Writes projected pairs into tessBuffer; never past its capacity.
struct PairWriter {
    YkDispPubVars& v;
    double cx, cy, r;
    // Circle points are taken to float before they are projected, arc
    // points are projected as doubles.
    bool floatPoints;
    int count = 0;

    void put(double c, double s)
    {
        if (2 * (count + 1) > v.tessCapacity)
            return;
        float d[2];
        const double x = cx + r * c, y = cy + r * s;
        if (floatPoints)
            prim::project(v, float(x), float(y), 0.0, d);
        else
            prim::project(v, x, y, 0.0, d);
        v.tessBuffer[2 * count] = d[0];
        v.tessBuffer[2 * count + 1] = d[1];
        ++count;
    }
    void putRadians(double a) { put(std::cos(a), std::sin(a)); }
    void putDegrees(double d) { putRadians(d * kDegToRad); }
    void putTable(int i) { put(Cos[i], Sin[i]); }
};

int sendPolyline(YkDispPubVars& v, int count)
{
    const float* xy = prim::floatPairs(v.tessBuffer, count);
    if (!xy)
        return 1;
    return v.devTable.polyline(count, xy);
}

}  // namespace

int diCalcArcDiv(double radius, double* step) { return calcStep(radius, step, diArc2Div, false); }

int diCalcArcBinDiv(double radius, double* step) { return calcStep(radius, step, diArc2BinDiv, true); }

// ---- Projected ------------------------------------------------------------------

int drCircle2Tess(uint8_t fill, const double centre[2], double radius)
{
    YkDispPubVars& v = pub();
    double s = 0;
    if (!centre || !v.curView || diCalcArcDiv(radius, &s) != 0 || !v.tessBuffer)
        return 1;
    PairWriter w{v, centre[0], centre[1], radius, true};
    if (wholeStep(s)) {
        const int k = int(s);
        for (int i = 0; i < 360; i += k)
            w.putTable(i);
    } else {
        for (double d = 0; d < 360.0; d += s)
            w.putDegrees(d);
    }
    if (w.count == 0)
        return 1;
    w.putTable(0);
    int count = w.count;
    const float* xy = prim::floatPairs(v.tessBuffer, count);
    if (!xy)
        return 1;
    if (fill)
        return v.devTable.polygon(1, &count, count, xy);
    return v.devTable.polyline(count, xy);
}

int drArc2Tess(const double centre[2], double radius, double a0, double a1)
{
    if (a1 - a0 >= kFullTurn)
        return drCircle2Tess(0, centre, radius);
    // An angle that is no number has no place on the circle to start from.
    if (!std::isfinite(a0) || !std::isfinite(a1))
        return 1;
    YkDispPubVars& v = pub();
    double s = 0;
    if (!centre || !v.curView || diCalcArcDiv(radius, &s) != 0 || !v.tessBuffer)
        return 1;
    PairWriter w{v, centre[0], centre[1], radius, false};
    w.putRadians(a0);
    const double d0 = degrees0To360(a0);
    const double d1 = degrees0To360(a1);
    const bool wraps = d0 > d1;
    if (!wholeStep(s)) {
        double d = d0 + s;
        if (wraps) {
            for (; d <= 360.0; d += s)
                w.putDegrees(d);
            d -= 360.0;
        }
        for (; d <= d1; d += s)
            w.putDegrees(d);
    } else {
        const int k = int(s);
        int i = int(d0 + 1);
        if (wraps) {
            for (; i <= 360; i += k)
                w.putTable(i);
            i = 2;
        }
        for (const int last = int(d1); i <= last; i += k)
            w.putTable(i);
    }
    w.putRadians(a1);
    return sendPolyline(v, w.count);
}

namespace {

// A 3D arc or circle is its 2D form about the origin of its placement.
template <class Draw>
int aboutPlacement(const _Dmatrix3* placement, Draw draw2)
{
    // A refused push must not be answered by a pop of someone else's matrix.
    if (!placement || diMatPush(placement) != 0)
        return 1;
    const double origin[2] = {0.0, 0.0};
    const int result = draw2(origin);
    diMatPop();
    return result;
}

}  // namespace

int drCircle3Tess(uint8_t fill, const _Dmatrix3* placement, double radius)
{
    return aboutPlacement(placement, [&](const double* origin) {
        return drCircle2Tess(fill, origin, radius);
    });
}

int drArc3Tess(const _Dmatrix3* placement, double radius, double a0, double a1)
{
    if (a1 - a0 >= kFullTurn)
        return drCircle3Tess(0, placement, radius);
    return aboutPlacement(placement, [&](const double* origin) {
        return drArc2Tess(origin, radius, a0, a1);
    });
}

namespace {

template <typename Record>
bool arcEntryReady(YkDispPubVars& v, const Record* r)
{
    if (!r || !prim::ready(v))
        return false;
    prim::sendWire(v, r->head);
    return true;
}

}  // namespace

int drArc2(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Darc2*>(record);
    if (!arcEntryReady(v, r))
        return 0;
    const double centre[2] = {r->cx, r->cy};
    return drArc2Tess(centre, r->radius, r->start, r->end);
}

int drArc3(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Darc3*>(record);
    if (!arcEntryReady(v, r))
        return 0;
    return drArc3Tess(&r->placement, r->radius, r->start, r->end);
}

int drCircle2(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dcircle2*>(record);
    if (!arcEntryReady(v, r))
        return 0;
    const double centre[2] = {r->cx, r->cy};
    return drCircle2Tess(r->fill, centre, r->radius);
}

int drCircle3(int, void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dcircle3*>(record);
    if (!arcEntryReady(v, r))
        return 0;
    return drCircle3Tess(r->fill, &r->placement, r->radius);
}

// ---- Three-dimensional ------------------------------------------------------------

namespace {

// The kernel writes float pairs; tessBuffer keeps them as doubles.
int pointsIntoTess(YkDispPubVars& v, int count, const float* xy)
{
    if (2 * count > v.tessCapacity)
        return 1;
    for (int i = 0; i < 2 * count; ++i)
        v.tessBuffer[i] = xy[i];
    return 0;
}

std::vector<float> kernelPoints;

float* kernelScratch(double step)
{
    const size_t pairs = size_t(360.0 / step) + 8;
    try {
        if (kernelPoints.size() < 2 * pairs)
            kernelPoints.resize(2 * pairs);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return kernelPoints.data();
}

void flatBox(const double centre[2], double radius, float lo[2], float hi[2])
{
    lo[0] = float(centre[0] - radius), lo[1] = float(centre[1] - radius);
    hi[0] = float(centre[0] + radius), hi[1] = float(centre[1] + radius);
}

constexpr int kFormatDoubles = 2;

// The kernel's division of an arc or circle at the current step, copied into
// tessBuffer; divide(step, &count, xy) is the kernel call.
template <class Divide>
int kernelDivision(const double centre[2], double radius, int* count, const double** points,
                   Divide divide)
{
    YkDispPubVars& v = pub();
    double s = 0;
    if (!centre || !count || !points || diCalcArcDiv(radius, &s) != 0 || !v.tessBuffer)
        return 1;
    float* xy = kernelScratch(s);
    int n = 0;
    if (!xy || divide(s, &n, xy) != 0 || pointsIntoTess(v, n, xy) != 0)
        return 1;
    *count = n;
    *points = v.tessBuffer;
    return 0;
}

// An unfilled arc or circle goes to the device's 2D polyline with its flat box.
int sendFlat(YkDispPubVars& v, const double centre[2], double radius, int count,
             const double* points)
{
    float lo[2], hi[2];
    flatBox(centre, radius, lo, hi);
    return v.devTable.pline2(kFormatDoubles, count, points, lo, hi);
}

}  // namespace

int doCircle2Div(const double centre[2], double radius, int* count, const double** points)
{
    return kernelDivision(centre, radius, count, points, [&](double s, int* n, float* xy) {
        return diCir2DivPnts(centre, radius, s, n, xy);
    });
}

int doArc2Div(const double centre[2], double radius, double start, double end, int* count,
              const double** points)
{
    if (end - start >= kFullTurn)
        return doCircle2Div(centre, radius, count, points);
    return kernelDivision(centre, radius, count, points, [&](double s, int* n, float* xy) {
        return diArc2DivPnts(centre, radius, start, end, s, n, xy);
    });
}

int doArc2Tess(const double centre[2], double radius, double start, double end)
{
    int count = 0;
    const double* points = nullptr;
    if (doArc2Div(centre, radius, start, end, &count, &points) != 0)
        return 1;
    return sendFlat(pub(), centre, radius, count, points);
}

int doCircle2Tess(uint8_t fill, const double centre[2], double radius)
{
    int count = 0;
    const double* points = nullptr;
    if (doCircle2Div(centre, radius, &count, &points) != 0)
        return 1;
    YkDispPubVars& v = pub();
    if (fill) {
        const float* xy = prim::floatPairs(points, count);
        if (!xy)
            return 1;
        return v.devTable.poly2(1, &count, count, xy);
    }
    return sendFlat(v, centre, radius, count, points);
}

int doArc3Tess(const _Dmatrix3* placement, double radius, double start, double end)
{
    return aboutPlacement(placement, [&](const double* origin) {
        return doArc2Tess(origin, radius, start, end);
    });
}

int doCircle3Tess(uint8_t fill, const _Dmatrix3* placement, double radius)
{
    return aboutPlacement(placement, [&](const double* origin) {
        return doCircle2Tess(fill, origin, radius);
    });
}
