// Geometry utilities: the point class behind polygon picking, distances,
// boxes, segment intersection, arc tessellation and silhouettes. Called per
// point by the pick tests and per arc by every device, so nothing here
// allocates except the growing silhouette buffer.
#include <morvel/disp/geometry.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include <morvel/core.h>
#include <morvel/disp/vars.h>

#include "kernel.h"

namespace {

using kernel::kPi;
// Compared with line values that are not normalised, so it is no plain distance: for a segment of
// length L the value is the distance times L.
constexpr double kOnLineTol = 1e-9;
// Applied to x and y separately, so a vertex is hit within a square of 0.01 to each side.
constexpr double kVertexTol = 0.01;

// ---- Point in polygon ---------------------------------------------------------

// Crossings of the rays toward +x and -x from the origin, the polygon moved
// so that the point is the origin. A point on an edge is crossed by exactly
// one of the two rays' counts differently, which tells it from inside.
int polygonClass(int n, const double* poly, const double pt[2]) {
    int right = 0, left = 0;
    for (int i = 0; i < n; ++i) {
        const double xi = poly[2 * i] - pt[0], yi = poly[2 * i + 1] - pt[1];
        if (TqDoubleEqTol(xi, 0.0, kVertexTol) && TqDoubleEqTol(yi, 0.0, kVertexTol))
            return DI_PT_ON_VERTEX;
        // The vertex before i, with vertex 0 following the last one, so the polygon need not
        // repeat its first point.
        const int j = (i + n - 1) % n;
        const double xj = poly[2 * j] - pt[0], yj = poly[2 * j + 1] - pt[1];
        // An end at y = 0 counts as not above here and as not below in the second test, so an edge
        // lying along the ray adds nothing. The ends differ in y, so the division is never by
        // zero.
        if ((yi > 0) != (yj > 0)) {
            const double x = (xi * yj - xj * yi) / (yj - yi);
            if (x > 0) ++right;
        }
        if ((yi < 0) != (yj < 0)) {
            const double x = (xi * yj - xj * yi) / (yj - yi);
            if (x < 0) ++left;
        }
    }
    // In a square from -1 to 1, a point at (1, 0) has the right edge at x = 0, which neither count
    // takes. The left edge gives left = 1 against right = 0, hence on the edge.
    if ((right & 1) != (left & 1)) return DI_PT_ON_EDGE;
    return (right & 1) ? DI_PT_INSIDE : DI_PT_OUTSIDE;
}

// ---- Distances ---------------------------------------------------------------

// Coordinate i of a point under the dimension rule of diPntDist2Pnt.
struct PointForm {
    int coords;  // number of coordinates compared
    bool homogeneous;

    // Dimension 3 compares three plain coordinates. Dimension -4 also compares three, each divided
    // by the weight at index 3.
    explicit PointForm(int dimension)
        : coords(dimension >= 0 ? dimension : -dimension - 1), homogeneous(dimension < 0) {}

    double scale(const double* p) const {
        if (!homogeneous) return 1.0;
        const double w = p[coords];
        // A weight near zero means a point at infinity; the factor 1e20 puts it very far away
        // instead of dividing by zero.
        return std::fabs(w) > 1e-12 ? 1.0 / w : 1e20;
    }
};

// ---- Arc steps ---------------------------------------------------------------

struct StepBound {
    double below;  // the step applies while radius / tolerance is below this
    double step;
};

// The bounds rise, and the first one above the ratio decides. Each step divides 360 evenly, so a
// circle closes without a shorter last piece.
constexpr StepBound kTableSteps[] = {
    {2.0, 120},      {3.414, 90},    {5.236, 72},    {7.46, 60},      {13.137, 45},
    {16.58, 40},     {20.43, 36},    {29.35, 30},    {45.76, 24},     {65.82, 20},
    {81.22, 18},     {116.88, 15},   {182.54, 12},   {262.8, 10},     {324.4, 9},
    {410.51, 8},     {729.68, 6},    {1050.66, 5},   {1641.57, 4},    {2918.22, 3},
    {6565.78, 2},    {26262.6, 1},
};

// Each step is half the one before, so the angles of a coarse circle all occur in the finer ones.
constexpr StepBound kHalvingSteps[] = {
    {3.414, 90},      {13.137, 45},     {52.04, 22.5},    {207.67, 11.25},
    {830.19, 5.625},  {3320.26, 2.8125}, {13280.5, 1.40625}, {53121.8, 0.703125},
};

template <size_t N>
int arcStep(const StepBound (&table)[N], double tolerance, double radius, double* step) {
    // A zero or NaN tolerance makes the ratio infinite or NaN, which no
    // bound catches and the formula turns into a NaN step.
    if (!(tolerance > 0) || !std::isfinite(tolerance) || !std::isfinite(radius)) return 1;
    const double r = radius / tolerance;
    if (!std::isfinite(r)) return 1;
    for (const StepBound& b : table) {
        if (r < b.below) {
            *step = b.step;
            return 0;
        }
    }
    // The angle whose chord stays within the tolerance of the arc: cos(theta / 2) = (radius -
    // tolerance) / radius. A ratio of 2 gives 120 degrees, one of 26262.6 about 1 degree, in line
    // with the table.
    double theta = 2.0 * std::acos((r - 1.0) / r) * 180.0 / kPi;
    // For a huge ratio (r - 1) / r rounds to 1 and the angle to 0. The step is written all the
    // same, so callers must look at the return value.
    if (!(theta >= 1e-12)) {
        *step = theta;
        return 1;
    }
    // Angles from just above 180/181 up to 1 degree become exactly 1, which lets the point loops
    // take the whole-degree path.
    if (std::trunc(180.0 / theta) == 180.0) theta = 1.0;
    *step = theta;
    return 0;
}

// A step that rounds to 0 is not a whole step: the degree loops would not move.
bool wholeNumber(double v) {
    return std::nearbyint(v) >= 1.0 && std::fabs(v - std::nearbyint(v)) <= 1e-12;
}

void putPoint(float* points, int& count, const double centre[2], double radius, double c,
              double s) {
    points[2 * count] = static_cast<float>(centre[0] + radius * c);
    points[2 * count + 1] = static_cast<float>(centre[1] + radius * s);
    ++count;
}

// Reads the sine and cosine tables, so deg must lie within 0 to 360; the arc loop does ask for 360
// itself.
void putDegree(float* points, int& count, const double centre[2], double radius, int deg) {
    putPoint(points, count, centre, radius, Cos[deg], Sin[deg]);
}

void putRadians(float* points, int& count, const double centre[2], double radius, double rad) {
    putPoint(points, count, centre, radius, std::cos(rad), std::sin(rad));
}

// Angle reduced by whole turns (truncating), in degrees within 0 to 360.
double reducedDegrees(double rad) {
    const double turn = 2.0 * kPi;
    // fmod is exact: a huge angle still lands within one turn.
    double deg = std::fmod(rad, turn) * 180.0 / kPi;
    // fmod keeps the sign of its argument: a quarter turn backwards comes out as -90 and becomes
    // 270.
    if (deg < 0) deg += 360.0;
    return deg;
}

// ---- Silhouettes -------------------------------------------------------------

uint8_t classOf(double d, double tol) {
    // edgePoint tells pairs of classes apart by the difference of their values, so the DI_SIL_
    // constants cannot be renumbered freely.
    if (d < -tol) return DI_SIL_BACK;
    if (d > tol) return DI_SIL_FRONT;
    return DI_SIL_ON;
}

// The z component of the normal in view space, using the view matrix of the current environment.
// Its sign separates front from back.
double viewZ(const float* normal) {
    const _Dmatrix3& vm = YkDispPubVars::get(nullptr).viewMat;
    return normal[0] * vm.m[2][0] + normal[1] * vm.m[2][1] + normal[2] * vm.m[2][2];
}

// The edge rule shared by the facet and mesh silhouettes: a front-back edge
// gives its interpolated crossing, a back edge ending on the silhouette its
// silhouette end. Appends at most one point.
void edgePoint(const float* a, const float* b, uint8_t ca, uint8_t cb, double ma, double mb,
               float* out, int& count) {
    const int diff = static_cast<int>(cb) - static_cast<int>(ca);
    const float* copy = nullptr;
    if (diff == 1 || diff == -1) {
        // The two values have opposite signs, so their sizes divide the edge where the value is
        // zero: 0.25 at a and 0.75 at b put the point a quarter of the way from a.
        const double t = ma / (ma + mb);
        for (int i = 0; i < 3; ++i)
            out[3 * count + i] = static_cast<float>(a[i] + (static_cast<double>(b[i]) - a[i]) * t);
        ++count;
        return;
    }
    // An edge from the front to a silhouette vertex adds nothing. A triangle with one back, one
    // front and one silhouette vertex thus gives two points: the crossing and that vertex once.
    if (diff == -3) copy = b;
    else if (diff == 3) copy = a;
    if (!copy) return;
    for (int i = 0; i < 3; ++i) out[3 * count + i] = copy[i];
    ++count;
}

bool indexOk(int i, int vertexCount) { return i >= 0 && i < vertexCount; }

}  // namespace

int diPolyInPtChk(int n, const double* polygon, const double point[2], int* cls) {
    *cls = n > 0 ? polygonClass(n, polygon, point) : DI_PT_OUTSIDE;
    return 0;
}

double diPntDist2Pnt(int dimension, const double* p, const double* q) {
    const PointForm form(dimension);
    const double sp = form.scale(p), sq = form.scale(q);
    double sum = 0;
    for (int i = 0; i < form.coords; ++i) {
        const double d = p[i] * sp - q[i] * sq;
        sum += d * d;
    }
    return std::sqrt(sum);
}

int diPntSame(int dimension, const double* p, const double* q, double tol) {
    const PointForm form(dimension);
    // Points without coordinates to compare count as the same.
    if (form.coords < 1) return 1;
    const double sp = form.scale(p), sq = form.scale(q);
    // Squares are compared, which saves the root and allows leaving the loop early. A distance
    // equal to tol still counts as the same.
    const double limit = tol * tol;
    double sum = 0;
    for (int i = 0; i < form.coords; ++i) {
        const double d = p[i] * sp - q[i] * sq;
        sum += d * d;
        if (sum > limit) return 0;
    }
    return 1;
}

int diBndBoxMk(int dimension, int count, const double* points, double* box) {
    if (count < 1 || dimension < 1) return 1;
    // The box holds low and high per axis in turn. Both start at the first point, so a later value
    // can pass only one of them and the else below is enough.
    for (int a = 0; a < dimension; ++a) box[2 * a] = box[2 * a + 1] = points[a];
    for (int k = 1; k < count; ++k) {
        const double* p = points + static_cast<size_t>(k) * dimension;
        for (int a = 0; a < dimension; ++a) {
            if (p[a] < box[2 * a]) box[2 * a] = p[a];
            else if (p[a] > box[2 * a + 1]) box[2 * a + 1] = p[a];
        }
    }
    return 0;
}

// Gives the lowest and highest position of the box along the axis, counted from origin. The axis
// is not normalised, so the results are lengths only for a unit axis.
void diBndBoxPrjAx(const TsLim3* box, const double origin[3], const double axis[3],
                   double interval[2]) {
    const double xs[2] = {box->xmin, box->xmax}, ys[2] = {box->ymin, box->ymax},
                 zs[2] = {box->zmin, box->zmax};
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    // The three bits of c choose low or high for x, y and z: c = 5 is xmax, ymin, zmax.
    for (int c = 0; c < 8; ++c) {
        const double v = (xs[c & 1] - origin[0]) * axis[0] + (ys[(c >> 1) & 1] - origin[1]) * axis[1] +
                         (zs[(c >> 2) & 1] - origin[2]) * axis[2];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    interval[0] = lo;
    interval[1] = hi;
}

// Returns 0 for a proper crossing, 1 or 2 when a0 or a1 lies on b, 3 or 4 when b0 or b1 lies on a,
// 5 for no meeting, 6 for parallel or collinear segments. The point may be written before a 5 or 6
// is found, so use it only with 0 to 4.
int diIsect2dLineSeg(const double a0[2], const double a1[2], const double b0[2],
                     const double b1[2], double point[2]) {
    struct Line {
        // The value a x + b y + c is zero on the line through p and q, and its sign tells the
        // side.
        double a, b, c;
        Line(const double* p, const double* q)
            : a(q[1] - p[1]), b(p[0] - q[0]), c(q[0] * p[1] - p[0] * q[1]) {}
        double at(const double* p) const { return a * p[0] + b * p[1] + c; }
    };
    const auto onLine = [](double v) { return v >= -kOnLineTol && v <= kOnLineTol; };
    const auto sameSide = [](double u, double v) { return (u > 0 && v > 0) || (u < 0 && v < 0); };
    const auto set = [point](const double* p) {
        point[0] = p[0];
        point[1] = p[1];
    };

    const Line la(a0, a1), lb(b0, b1);
    const double fb0 = la.at(b0), fb1 = la.at(b1);
    const bool b0On = onLine(fb0), b1On = onLine(fb1);
    if (b0On && b1On) return 6;
    if (b0On) set(b0);
    else if (b1On) set(b1);
    else if (sameSide(fb0, fb1)) return 5;

    const double ga0 = lb.at(a0), ga1 = lb.at(a1);
    const bool a0On = onLine(ga0), a1On = onLine(ga1);
    if (a0On && a1On) return 6;
    if (a0On) set(a0);
    else if (a1On) set(a1);
    else if (sameSide(ga0, ga1)) return 5;

    if (b0On) return 3;
    if (b1On) return 4;
    if (a0On) return 1;
    if (a1On) return 2;

    // Solves the two line equations by determinants. For (0,0)-(2,2) and (0,2)-(2,0) det is -8 and
    // both numerators are -8, so the point is (1, 1).
    const double det = la.a * lb.b - lb.a * la.b;
    if (det >= -kOnLineTol && det <= kOnLineTol) return 6;
    point[0] = (la.b * lb.c - lb.b * la.c) / det;
    point[1] = (lb.a * la.c - la.a * lb.c) / det;
    return 0;
}

int diArc2Div(double tolerance, double radius, double* step) {
    return arcStep(kTableSteps, tolerance, radius, step);
}

int diArc2BinDiv(double tolerance, double radius, double* step) {
    return arcStep(kHalvingSteps, tolerance, radius, step);
}

// The buffer must hold the points of one turn plus the repeated first point, two floats each: a
// step of 90 writes 5 points.
int diCir2DivPnts(const double centre[2], double radius, double step, int* count, float* points) {
    *count = 0;
    // A step of 0, below 0 or NaN never reaches 360 and would run past the
    // caller's buffer.
    if (!(step > 0) || !std::isfinite(step)) return 1;
    int n = 0;
    if (wholeNumber(step)) {
        const int s = static_cast<int>(std::nearbyint(step));
        for (int deg = 0; deg < 360; deg += s) putDegree(points, n, centre, radius, deg);
    } else {
        for (int k = 0;; ++k) {
            // Multiplying instead of adding up keeps rounding errors from growing around the
            // circle.
            const double deg = k * step;
            if (!(deg < 360.0)) break;
            putRadians(points, n, centre, radius, deg * kPi / 180.0);
        }
    }
    // The first point is copied, not computed at 360 degrees, so the outline closes exactly.
    points[2 * n] = points[0];
    points[2 * n + 1] = points[1];
    *count = n + 1;
    return 0;
}

// The first and last points come from the given angles themselves; only those between are placed
// by the step. A start that reduces to more degrees than the end runs through 360.
int diArc2DivPnts(const double centre[2], double radius, double start, double end, double step,
                  int* count, float* points) {
    *count = 0;
    if (!(step > 0) || !std::isfinite(step)) return 1;
    if (!std::isfinite(start) || !std::isfinite(end)) return 1;
    int n = 0;
    putRadians(points, n, centre, radius, start);
    const double s = reducedDegrees(start), e = reducedDegrees(end);
    const bool wraps = s > e;
    if (wholeNumber(step)) {
        const int st = static_cast<int>(std::nearbyint(step));
        const int last = static_cast<int>(std::trunc(e));
        // The first whole degree beyond the start, so the start point is not repeated: both 30 and
        // 30.4 give 31.
        int deg = static_cast<int>(std::trunc(s + 1.0));
        if (wraps) {
            for (; deg <= 360; deg += st) putDegree(points, n, centre, radius, deg);
            // The run after the wrap starts at 2 degrees, not at 0 or 1.
            deg = 2;
        }
        for (; deg <= last; deg += st) putDegree(points, n, centre, radius, deg);
    } else {
        double limit = wraps ? 360.0 : e;
        double shift = 0.0;
        for (int k = 1;; ++k) {
            // After 360 is passed, shift brings the angle back by a turn and the limit becomes e.
            // With s = 340, e = 30 and step 22.5 the angles are 2.5 and 25; the next, 47.5, ends
            // the loop.
            double deg = s + k * step - shift;
            if (deg > limit) {
                if (!wraps || shift != 0.0) break;
                shift = 360.0;
                limit = e;
                deg -= shift;
                if (deg > limit) break;
            }
            putRadians(points, n, centre, radius, deg * kPi / 180.0);
        }
    }
    putRadians(points, n, centre, radius, end);
    *count = n;
    return 0;
}

void diFctSil(const float vertices[9], const float normals[9], int* count, float points[6]) {
    uint8_t cls[3];
    double mag[3];
    for (int v = 0; v < 3; ++v) {
        const double d = viewZ(normals + 3 * v);
        // Much narrower than the 0.001 of diSilVtxClass, so the same normal can be on the
        // silhouette there and front or back here.
        cls[v] = classOf(d, 1e-12);
        mag[v] = std::fabs(d);
    }
    // Room for a point from each edge, while the caller's array holds two. The points go there
    // only after the count is made even, since each pair is one segment.
    float found[9];
    int n = 0;
    for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3;
        edgePoint(vertices + 3 * a, vertices + 3 * b, cls[a], cls[b], mag[a], mag[b], found, n);
    }
    n &= ~1;
    for (int i = 0; i < 3 * n; ++i) points[i] = found[i];
    *count = n;
}

// Classifies each vertex once for all the triangles sharing it. The result depends on the view
// matrix, so it must be redone when the view changes, before diSilFindEdge is called.
void diSilVtxClass(int count, const float* normals, float* magnitudes, uint8_t* classes) {
    for (int v = 0; v < count; ++v) {
        const double d = viewZ(normals + 3 * v);
        classes[v] = classOf(d, 0.001);
        magnitudes[v] = static_cast<float>(std::fabs(d));
    }
}

// The fourth index repeats the first, so edge e runs from entry e to e + 1. Points are appended
// after the *count already there, which must be even for the pairs to stay together.
int diSilCalcEdge(const int triangle[4], const float* vertices, const float* magnitudes,
                  const uint8_t* classes, int* count, float* points) {
    int n = *count;
    for (int e = 0; e < 3; ++e) {
        const int a = triangle[e], b = triangle[e + 1];
        edgePoint(vertices + 3 * static_cast<size_t>(a), vertices + 3 * static_cast<size_t>(b),
                  classes[a], classes[b], magnitudes[a], magnitudes[b], points, n);
    }
    n &= ~1;
    *count = n;
    return n;
}

// Kind 0 takes count separate triangles and does not look at *capacity, so the buffer must already
// have room for two points each. Kind 1 takes count runs of strips or fans and grows the buffer.
// Other kinds give no points.
int diSilFindEdge(int kind, int count, const int* indices, int vertexCount, const float* vertices,
                  const float* magnitudes, const uint8_t* classes, int* outCount, int* capacity,
                  float** buffer) {
    *outCount = 0;
    const auto emit = [&](int a, int b, int c) {
        // One bad index drops the whole triangle, before its vertices are read.
        if (!indexOk(a, vertexCount) || !indexOk(b, vertexCount) || !indexOk(c, vertexCount))
            return;
        const int tri[4] = {a, b, c, a};
        diSilCalcEdge(tri, vertices, magnitudes, classes, outCount, *buffer);
    };

    if (kind == 0) {
        for (int t = 0; t < count; ++t)
            emit(indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]);
        return 0;
    }
    if (kind != 1) return 0;

    // Every triangle adds at most two points; three spare places keep the
    // growth check simple.
    const auto grow = [&]() -> int {
        if (*outCount < *capacity - 3) return 0;
        // With capacity 1000 the buffer doubles once 997 points are in it. Each point takes 12
        // bytes, three floats.
        const int next = *capacity > 0 ? *capacity * 2 : 1000;
        void* p = *buffer;
        // The buffer and capacity are replaced only on success. On failure the caller keeps the
        // old buffer, with *outCount points in it.
        const int rc = TqMemResize(static_cast<size_t>(next) * 12, &p);
        if (rc != 0) return rc;
        *buffer = static_cast<float*>(p);
        *capacity = next;
        return 0;
    };

    const int* run = indices;
    for (int r = 0; r < count; ++r) {
        // Each run is a length followed by its indices; a positive length is a strip, a negative
        // one a fan of -n vertices.
        const int n = run[0];
        const int* idx = run + 1;
        if (n >= 1) {
            for (int k = 0; k + 2 < n; ++k) {
                if (const int rc = grow()) return rc;
                // Every second triangle of a strip swaps its first two vertices to keep one
                // winding: 4, 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3).
                if (k % 2 == 0) emit(idx[k], idx[k + 1], idx[k + 2]);
                else emit(idx[k + 1], idx[k], idx[k + 2]);
            }
            run = idx + n;
        } else {
            // The smallest int has no positive counterpart, so the walk ends here with the points
            // found so far. A length of 0 makes an empty run and moves on by one entry.
            if (n == std::numeric_limits<int>::min()) return 0;
            const int m = -n;
            for (int k = 1; k + 1 < m; ++k) {
                if (const int rc = grow()) return rc;
                // Triangles of a fan share its first vertex: -4, 0, 1, 2, 3 gives (0, 1, 2) and
                // (0, 2, 3).
                emit(idx[0], idx[k], idx[k + 1]);
            }
            run = idx + m;
        }
    }
    return 0;
}
