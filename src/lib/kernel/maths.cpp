// Vector and matrix maths. Called per point by the software devices and
// the pick tests: straight-line arithmetic on the caller's memory, nothing
// allocated. Floats are widened to double for the arithmetic unless a
// function says it works in single precision.
#include <morvel/disp/maths.h>

#include <algorithm>
#include <cmath>

#include <morvel/core.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/views.h>

#include "views_internal.h"

namespace {

constexpr double kTol = 1e-12;
constexpr int kAlertZeroVector = 152;

void logZeroVector() { TqErrLogNum(TqDispErrID(), kAlertZeroVector, "", 0); }

// Copy that tolerates c == a: a struct copy onto itself may become a memcpy
// of overlapping ranges.
void copyMat(const _Dmatrix3* from, _Dmatrix3* to) {
    if (from != to) *to = *from;
}

// R * v + t (w = 1) or R * v (w = 0).
void apply(const _Dmatrix3* m, const double v[3], double w, double out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = m->m[r][0] * v[0] + m->m[r][1] * v[1] + m->m[r][2] * v[2] + m->m[r][3] * w;
}

// Point then vectors of a float record: each vector is turned as the
// difference of two transformed points, so that only R acts on it.
void xformRecord(const _Dmatrix3* m, float* rec, int vectors) {
    const double p[3] = {rec[0], rec[1], rec[2]};
    double pw[3];
    apply(m, p, 1.0, pw);
    for (int k = 1; k <= vectors; ++k) {
        float* v = rec + 3 * k;
        const double q[3] = {p[0] + v[0], p[1] + v[1], p[2] + v[2]};
        double qw[3];
        apply(m, q, 1.0, qw);
        for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(qw[i] - pw[i]);
    }
    for (int i = 0; i < 3; ++i) rec[i] = static_cast<float>(pw[i]);
}

// Difference b - a of n components in double, its squared length and length.
// Answers 1 (dir left raw, length the squared length) below the tolerance.
template <typename T>
int magnitude(const T* a, const T* b, int n, T* length, T* dir) {
    double d[3] = {0, 0, 0};
    double sq = 0;
    for (int i = 0; i < n; ++i) {
        d[i] = static_cast<double>(b[i]) - static_cast<double>(a[i]);
        sq += d[i] * d[i];
    }
    if (sq < kTol) {
        for (int i = 0; i < n; ++i) dir[i] = static_cast<T>(d[i]);
        *length = static_cast<T>(sq);
        return 1;
    }
    const double len = std::sqrt(sq);
    for (int i = 0; i < n; ++i) dir[i] = static_cast<T>(d[i] / len);
    *length = static_cast<T>(len);
    return 0;
}

template <typename T>
int normalize3(T v[3]) {
    const double x = v[0], y = v[1], z = v[2];
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len < kTol) return 1;
    v[0] = static_cast<T>(x / len);
    v[1] = static_cast<T>(y / len);
    v[2] = static_cast<T>(z / len);
    return 0;
}

// 0 when every number (or only the rotation's nine) differs by at most the
// tolerance.
int numbersDiffer(const _Dmatrix3* a, const _Dmatrix3* b, bool rotationOnly) {
    const int cols = rotationOnly ? 3 : 4;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < cols; ++c)
            if (std::fabs(a->m[r][c] - b->m[r][c]) > kTol) return 1;
    return 0;
}

}  // namespace

// ---- Matrices -------------------------------------------------------------

int diMultMat(const _Dmatrix3* a, const _Dmatrix3* b, _Dmatrix3* c) {
    if (a->flag) {
        copyMat(b, c);
        return 0;
    }
    if (b->flag) {
        copyMat(a, c);
        return 0;
    }
    // Built aside: callers pass c == a or c == b (m = m * n), and the product
    // still reads a and b after the first row of c is known.
    _Dmatrix3 p{};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 4; ++k) {
            p.m[r][k] = a->m[r][0] * b->m[0][k] + a->m[r][1] * b->m[1][k] + a->m[r][2] * b->m[2][k];
        }
        p.m[r][3] += a->m[r][3];
    }
    p.flag = 0;
    *c = p;
    return 0;
}

void diInvMat(const _Dmatrix3* a, _Dmatrix3* c) {
    if (a->flag) {
        copyMat(a, c);
        return;
    }
    _Dmatrix3 inv{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) inv.m[r][k] = a->m[k][r];
    for (int r = 0; r < 3; ++r)
        inv.m[r][3] = -(inv.m[r][0] * a->m[0][3] + inv.m[r][1] * a->m[1][3] + inv.m[r][2] * a->m[2][3]);
    inv.flag = 0;
    *c = inv;
}

int diScaleMat(_Dmatrix3* m, double factor) {
    for (auto& row : m->m)
        for (int k = 0; k < 3; ++k) row[k] *= factor;
    return 0;
}

int diMoveMat(_Dmatrix3* m, double dx, double dy) {
    for (auto& row : m->m) row[3] += dx * row[0] + dy * row[1];
    m->flag = 0;
    return 0;
}

int diRotMat(double x, double y, double z, double angle, _Dmatrix3* m) {
    const double c = std::cos(angle), s = std::sin(angle), v = 1.0 - c;
    const double rot[3][3] = {
        {x * x * v + c, x * y * v - z * s, x * z * v + y * s},
        {x * y * v + z * s, y * y * v + c, y * z * v - x * s},
        {x * z * v - y * s, y * z * v + x * s, z * z * v + c},
    };
    // Column by column, translation included, so m's origin turns too.
    for (int k = 0; k < 4; ++k) {
        const double col[3] = {m->m[0][k], m->m[1][k], m->m[2][k]};
        for (int r = 0; r < 3; ++r) m->m[r][k] = rot[r][0] * col[0] + rot[r][1] * col[1] + rot[r][2] * col[2];
    }
    m->flag = 0;
    return 0;
}

int diNrmlMat(_Dmatrix3* m) {
    if (m->flag) return 0;
    for (int k = 0; k < 3; ++k) {
        const double len =
            std::sqrt(m->m[0][k] * m->m[0][k] + m->m[1][k] * m->m[1][k] + m->m[2][k] * m->m[2][k]);
        if (len < kTol) continue;
        for (auto& row : m->m) row[k] /= len;
    }
    return 0;
}

int diMatCmp(const _Dmatrix3* a, const _Dmatrix3* b) {
    if (a->flag && b->flag) return 0;
    return numbersDiffer(a, b, false);
}

int diMatCmpRot(const _Dmatrix3* a, const _Dmatrix3* b) {
    if (a->flag && b->flag) return 0;
    return numbersDiffer(a, b, true);
}

int diMatrixEqual(const _Dmatrix3* a, const _Dmatrix3* b) {
    if ((a->flag != 0) != (b->flag != 0)) return 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a->m[r][c] - b->m[r][c]) < kTol)) return 0;
    return 1;
}

void diXformGetAxis(const _Dmatrix3* m, int k, double origin[3], double dir[3]) {
    int col = 2;
    double sign = -1.0;
    if (k >= 1 && k <= 3) {
        col = k - 1;
        sign = 1.0;
    } else if (k == 4 || k == 5) {
        col = k - 4;
    }
    for (int r = 0; r < 3; ++r) {
        origin[r] = m->m[r][3];
        dir[r] = sign * m->m[r][col];
    }
}

// ---- Transforms -------------------------------------------------------------

int diXformPt3(const _Dmatrix3* m, float p[3]) {
    const double v[3] = {p[0], p[1], p[2]};
    double w[3];
    apply(m, v, 1.0, w);
    for (int i = 0; i < 3; ++i) p[i] = static_cast<float>(w[i]);
    return 0;
}

int diXformPt2(const _Dmatrix3* m, float p[2]) {
    const double v[3] = {p[0], p[1], 0.0};
    double w[3];
    apply(m, v, 1.0, w);
    p[0] = static_cast<float>(w[0]);
    p[1] = static_cast<float>(w[1]);
    return 0;
}

void diXformDir(const _Dmatrix3* m, double d[3]) {
    const double v[3] = {d[0], d[1], d[2]};
    apply(m, v, 0.0, d);
}

int diXformPnt(const _Dmatrix3* m, float pv[6]) {
    xformRecord(m, pv, 1);
    return 0;
}

int diXformVtx(const _Dmatrix3* m, float vtx[9]) {
    xformRecord(m, vtx, 2);
    return 0;
}

// ---- Vectors, distances and 2D tests ----------------------------------------

int diV3Normalize(double v[3]) { return normalize3(v); }

int diV3NormalizeF(float v[3]) { return normalize3(v); }

int diMag3(const float a[3], const float b[3], float* length, float dir[3]) {
    const int rc = magnitude(a, b, 3, length, dir);
    if (rc) logZeroVector();
    return rc;
}

int diMag3d(const double a[3], const double b[3], double* length, double dir[3]) {
    const int rc = magnitude(a, b, 3, length, dir);
    if (rc) logZeroVector();
    return rc;
}

int diMag2(const float a[2], const float b[2], float* length, float dir[2]) {
    return magnitude(a, b, 2, length, dir);
}

double diDist2Pt3d(const double a[3], const double b[3]) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double diDist2Pt3f(const float a[3], const float b[3]) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double diApproxDist(const float a[3], const float b[3]) {
    double d[3] = {std::fabs(static_cast<double>(b[0]) - a[0]), std::fabs(static_cast<double>(b[1]) - a[1]),
                   std::fabs(static_cast<double>(b[2]) - a[2])};
    std::sort(d, d + 3);
    return d[2] + 0.34375 * d[1] + 0.25 * d[0];
}

double diApproxDist2d(const float a[2], const float b[2]) {
    const double dx = std::fabs(static_cast<double>(b[0]) - a[0]);
    const double dy = std::fabs(static_cast<double>(b[1]) - a[1]);
    return std::max(dx, dy) + 0.34375 * std::min(dx, dy);
}

int diPntOnLine(const float a[2], const float b[2], const float p[2], float foot[2], float* param) {
    const double ax = a[0], ay = a[1];
    const double dx = static_cast<double>(b[0]) - ax, dy = static_cast<double>(b[1]) - ay;
    const double dd = dx * dx + dy * dy;
    double t = 0.0;
    if (dd >= kTol) t = ((p[0] - ax) * dx + (p[1] - ay) * dy) / dd;
    foot[0] = static_cast<float>(ax + t * dx);
    foot[1] = static_cast<float>(ay + t * dy);
    *param = static_cast<float>(t);
    return 0;
}

int diPntByRatio(const float a[3], const float b[3], double ratio, float out[3]) {
    float len = 0;
    float dir[3];
    const double a0[3] = {a[0], a[1], a[2]};
    if (magnitude(a, b, 3, &len, dir)) {
        logZeroVector();
        for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(a0[i]);
        return 0;
    }
    const double step = static_cast<double>(len) * ratio;
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(a0[i] + dir[i] * step);
    return 0;
}

int diDistPtLn(const float a[2], const float b[2], const float p[2], float* dist) {
    const double dx = static_cast<double>(b[0]) - a[0], dy = static_cast<double>(b[1]) - a[1];
    const double px = static_cast<double>(p[0]) - a[0], py = static_cast<double>(p[1]) - a[1];
    const double dd = dx * dx + dy * dy;
    if (dd > kTol)
        *dist = static_cast<float>(std::fabs(dx * py - dy * px) / std::sqrt(dd));
    else
        *dist = static_cast<float>(std::sqrt(px * px + py * py));
    return 0;
}

int diRotAboutPt(double angle, const float centre[2], int n, const float* src, float* dst) {
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    const float cx = centre[0], cy = centre[1];
    for (int i = 0; i < n; ++i) {
        // Both coordinates read before either is written, so dst may be src.
        const float x = src[2 * i] - cx, y = src[2 * i + 1] - cy;
        dst[2 * i] = x * c + cx - y * s;
        dst[2 * i + 1] = x * s + cy + y * c;
    }
    return 0;
}

int diHzIsect(const float p[2], const float a[2], const float b[2], double tol, double eps) {
    const float ftol = static_cast<float>(tol), feps = static_cast<float>(eps);
    if (feps > std::fabs(b[1] - a[1])) return 0;
    const float* lo = a[1] <= b[1] ? a : b;
    const float* up = a[1] <= b[1] ? b : a;
    if (static_cast<double>(p[1]) - tol > static_cast<double>(up[1])) return 0;
    const float yTop = p[1] + ftol;
    if (yTop > up[1] || lo[1] > yTop) return 0;
    const float xLeft = p[0] - ftol;
    if (xLeft > lo[0] && xLeft > up[0]) return 0;
    const float dx = up[0] - lo[0], dy = up[1] - lo[1];
    const float k = std::fabs(dx) > feps ? dy / dx : std::copysign(1e12f, dy);
    if (std::fabs(k) > 1e11f) return p[0] + ftol <= lo[0] ? 1 : 0;
    const float xc = (p[1] - (lo[1] - k * lo[0])) / k;
    return p[0] + ftol <= xc ? 1 : 0;
}

// ---- Projection of a device point through a view ------------------------------

namespace {

// Point of the view plane under a real device point of the current view, in
// world coordinates, and the direction of the sight line through it, toward
// the viewer.
void sightLine(const YkDispPubVars& pub, const float dev[2], float p[3], double dir[3]) {
    diRdevToWld(dev, p);
    const DspView& view = *pub.curView;
    const auto& f = view.frame.m;
    for (int i = 0; i < 3; ++i) dir[i] = f[i][2];
    if (!view.perspective) return;
    for (int i = 0; i < 3; ++i) dir[i] = f[i][3] + view.eye * f[i][2] - p[i];
    const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (len > kTol)
        for (int i = 0; i < 3; ++i) dir[i] /= len;
}

// Runs project with the given view active, then makes the previous active
// view current again. An index that names no view is refused (alert 102),
// since the view switch would ignore it and project through the wrong view.
template <typename Project>
int throughView(int view, Project project) {
    YkDispPubVars* pub = kernel::viewBlock();
    if (!pub || !kernel::viewIndexOk(view)) return 1;
    const int previous = pub->dspWin->active;
    if (view != previous) diSetVu(view);
    const int rc = project(*pub);
    if (view != previous) diSetVu(previous);
    return rc;
}

}  // namespace

int diProjPntPln(const float dev[2], const _Dmatrix3* plane, int view, float out[2]) {
    out[0] = out[1] = 0;
    return throughView(view, [&](const YkDispPubVars& pub) {
        float p[3];
        double dir[3];
        sightLine(pub, dev, p, dir);
        const auto& m = plane->m;
        double denom = 0, pn = 0, on = 0;
        for (int i = 0; i < 3; ++i) {
            denom += dir[i] * m[i][2];
            pn += p[i] * m[i][2];
            on += m[i][3] * m[i][2];
        }
        // A sight line along the plane meets it nowhere.
        if (std::fabs(denom) < kTol) return 0;
        const double s = -(pn - on) / denom;
        double x = 0, y = 0;
        for (int i = 0; i < 3; ++i) {
            const double rel = p[i] + s * dir[i] - m[i][3];
            x += rel * m[i][0];
            y += rel * m[i][1];
        }
        out[0] = static_cast<float>(x);
        out[1] = static_cast<float>(y);
        return 0;
    });
}

int diProjPntSph(const float dev[2], const float centre[3], float radius, int view, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    return throughView(view, [&](const YkDispPubVars& pub) {
        float p[3];
        double dird[3];
        sightLine(pub, dev, p, dird);
        const float dir[3] = {static_cast<float>(dird[0]), static_cast<float>(dird[1]),
                              static_cast<float>(dird[2])};
        float qa = 0, qb = 0, cc = 0, pp = 0, pc = 0;
        for (int i = 0; i < 3; ++i) {
            qa += dir[i] * dir[i];
            qb += (p[i] - centre[i]) * dir[i];
            cc += centre[i] * centre[i];
            pp += p[i] * p[i];
            pc += p[i] * centre[i];
        }
        qb *= 2;
        const float qc = cc + pp - 2 * pc - radius * radius;
        const float disc = qb * qb - 4 * qa * qc;
        if (!(std::fabs(qa) >= 1e-24f && disc >= 0)) return 1;
        // The larger root: the sight line points toward the viewer.
        const float s = (std::sqrt(disc) - qb) / (2 * qa);
        for (int i = 0; i < 3; ++i) out[i] = p[i] + s * dir[i];
        return 0;
    });
}
