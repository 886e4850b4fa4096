#include <morvel/core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kTiny = 1e-12;

// Rotation by angle (radians) about a unit axis (Rodrigues).
void rotation(const double axis[3], double angle, double r[3][3])
{
    const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    r[0][0] = c + x * x * k;     r[0][1] = x * y * k - z * s; r[0][2] = x * z * k + y * s;
    r[1][0] = y * x * k + z * s; r[1][1] = c + y * y * k;     r[1][2] = y * z * k - x * s;
    r[2][0] = z * x * k - y * s; r[2][1] = z * y * k + x * s; r[2][2] = c + z * z * k;
}

template <typename T>
int perpendicular(const T dir[3], T out[3])
{
    const double d[3] = {dir[0], dir[1], dir[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len >= kTiny))
        return 1;
    // Crossing with the axis least aligned with dir keeps the result well
    // conditioned.
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    double e[3] = {0, 0, 0};
    if (ax <= ay && ax <= az)
        e[0] = 1;
    else if (ay <= az)
        e[1] = 1;
    else
        e[2] = 1;
    double p[3] = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2], d[0] * e[1] - d[1] * e[0]};
    const double pl = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<T>(p[i] / pl);
    return 0;
}

} // namespace

int TqMatMult(const double* a, int aRows, int aCols, const double* b, int bRows, int bCols, double* c)
{
    if (!a || !b || !c || aRows < 1 || aCols < 1 || bRows < 1 || bCols < 1 || aCols != bRows)
        return 1;
    // Into a scratch first: c may be one of the operands.
    std::vector<double> product(static_cast<size_t>(aRows) * static_cast<size_t>(bCols), 0.0);
    for (int i = 0; i < aRows; ++i)
        for (int j = 0; j < bCols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < aCols; ++k)
                sum += a[i * aCols + k] * b[k * bCols + j];
            product[static_cast<size_t>(i) * bCols + j] = sum;
        }
    std::copy(product.begin(), product.end(), c);
    return 0;
}

int TqMatAngAxis(const double m[3][4], double* angle, double axis[3])
{
    if (!m || !angle || !axis)
        return 1;
    // Rounding can push the cosine just past +-1, where acos gives NaN.
    const double c = std::clamp((m[0][0] + m[1][1] + m[2][2] - 1.0) * 0.5, -1.0, 1.0);
    const double theta = std::acos(c);
    double v[3] = {m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]};
    const double s2 = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); // 2 sin(theta)
    if (theta < kTiny) {
        axis[0] = 0; axis[1] = 0; axis[2] = 1;
    } else if (s2 > 1e-6) {
        for (int i = 0; i < 3; ++i)
            axis[i] = v[i] / s2;
    } else {
        // Near a half turn the skew part vanishes: read the axis from the
        // symmetric part, R + R^T = 2 cos I + 2 (1 - cos) a a^T, taking the
        // largest diagonal for accuracy and the skew part for the sign.
        const double k = 1.0 - c;
        int i = 0;
        for (int j = 1; j < 3; ++j)
            if (m[j][j] > m[i][i])
                i = j;
        double a[3];
        a[i] = std::sqrt(std::max(0.0, (m[i][i] - c) / k));
        for (int j = 0; j < 3; ++j)
            if (j != i)
                a[j] = (m[i][j] + m[j][i]) / (2.0 * k * a[i]);
        const double dot = a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
        const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        for (int j = 0; j < 3; ++j)
            axis[j] = (dot < 0 ? -a[j] : a[j]) / len;
    }
    *angle = theta;
    return 0;
}

int TqMatGetIncr(const double m[3][4], int n, double incr[3][4])
{
    if (!m || !incr || n < 1)
        return 1;
    double theta, axis[3];
    if (TqMatAngAxis(m, &theta, axis) != 0)
        return 1;
    // The caller turns the increment's translation by the step rotation after
    // every step, so n steps move by n R^(n-1) t0; t0 = R^-(n-1) t / n.
    double step[3][3], back[3][3];
    rotation(axis, theta / n, step);
    rotation(axis, -theta * (n - 1) / n, back);
    const double t[3] = {m[0][3], m[1][3], m[2][3]};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            incr[i][j] = step[i][j];
        incr[i][3] = (back[i][0] * t[0] + back[i][1] * t[1] + back[i][2] * t[2]) / n;
    }
    return 0;
}

int TqDoubleEqTol(double a, double b, double tol) { return std::fabs(a - b) <= tol; }
int TqDoubleGreaterThanEqTol(double a, double b, double tol) { return a >= b - tol; }
int TqDoubleLessThanEqTol(double a, double b, double tol) { return a <= b + tol; }

int NormalToV3(const double dir[3], double out[3])
{
    return dir && out ? perpendicular(dir, out) : 1;
}

int NormalToV3(const float dir[3], float out[3])
{
    return dir && out ? perpendicular(dir, out) : 1;
}
