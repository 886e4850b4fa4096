/*
 * Compares the degree tables, the matrix helpers, the tolerance tests and the normal finder with
 * values worked by hand or rebuilt from the formulas. rigid() builds the 3 x 4 matrices that go
 * into TqMatAngAxis and TqMatGetIncr; animate() then replays an increment n times so that its end
 * can be held against one direct product. The matrix functions and NormalToV3 return 0 for
 * success, so a refusal is tested as non-zero.
 */
#include <morvel/core.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(DegreeTables, ExactWhereExactAndCloseEverywhere)
{
    // Plain std::sin calls would not pass here: kPi is not exactly pi, so std::sin(kPi) comes out
    // near 1.2e-16 instead of 0.
    EXPECT_EQ(Sin[0], 0.0);
    EXPECT_EQ(Sin[30], 0.5);
    EXPECT_EQ(Sin[90], 1.0);
    EXPECT_EQ(Sin[180], 0.0);
    EXPECT_EQ(Sin[270], -1.0);
    EXPECT_EQ(Sin[360], 0.0);
    EXPECT_EQ(Cos[0], 1.0);
    EXPECT_EQ(Cos[60], 0.5);
    EXPECT_EQ(Cos[90], 0.0);
    EXPECT_EQ(Cos[180], -1.0);
    EXPECT_EQ(Cos[360], 1.0);
    EXPECT_EQ(Sin[45], Cos[45]);
    // Degree 360 is an index too, so each table needs 361 entries.
    for (int d = 0; d <= 360; ++d) {
        EXPECT_NEAR(Sin[d], std::sin(d * kPi / 180), 1e-15) << d;
        EXPECT_NEAR(Cos[d], std::cos(d * kPi / 180), 1e-15) << d;
    }
}

TEST(Matrices, MultiplyChecksShapesAndAllowsAliasing)
{
    const double a[6] = {1, 2, 3, 4, 5, 6};      // 2 x 3
    const double b[6] = {7, 8, 9, 10, 11, 12};   // 3 x 2
    double c[4];
    // Row by column: c[0] = 1*7 + 2*9 + 3*11 = 58 and c[3] = 4*8 + 5*10 + 6*12 = 154.
    ASSERT_EQ(TqMatMult(a, 2, 3, b, 3, 2, c), 0);
    EXPECT_EQ(c[0], 58);
    EXPECT_EQ(c[1], 64);
    EXPECT_EQ(c[2], 139);
    EXPECT_EQ(c[3], 154);
    // Three columns against two rows have no product.
    EXPECT_NE(TqMatMult(a, 2, 3, b, 2, 3, c), 0);
    EXPECT_NE(TqMatMult(a, 0, 3, b, 3, 2, c), 0);

    double m[4] = {1, 1, 0, 1};
    // One array is left operand, right operand and result; m[1] becomes 1*1 + 1*1 = 2.
    ASSERT_EQ(TqMatMult(m, 2, 2, m, 2, 2, m), 0);
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[1], 2);
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(m[3], 1);
}

// Rigid matrix of a rotation by angle about a unit axis, then a move by t.
void rigid(const double axis[3], double angle, const double t[3], double m[3][4])
{
    // Rodrigues' formula, which gives a rotation only for an axis of length 1. For the z axis and
    // a quarter turn, c = 0, s = 1 and k = 1 give the rows (0,-1,0), (1,0,0), (0,0,1), so x turns
    // into y.
    const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    const double r[3][3] = {{c + x * x * k, x * y * k - z * s, x * z * k + y * s},
                            {y * x * k + z * s, c + y * y * k, y * z * k - x * s},
                            {z * x * k - y * s, z * y * k + x * s, c + z * z * k}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = r[i][j];
        m[i][3] = t[i];
    }
}

TEST(Matrices, AngleAndAxisOfRotations)
{
    const double s3 = 1 / std::sqrt(3.0);
    struct {
        // Near a half turn the differences m[i][j] - m[j][i], which are 2s times an axis
        // component, shrink to nothing, so the axis cannot be read from them alone.
        double axis[3];
        double angle;
    } cases[] = {{{0, 0, 1}, kPi / 2}, {{1, 0, 0}, 0.3}, {{s3, s3, s3}, 2.0},
                 {{0, 1, 0}, kPi},     {{s3, -s3, s3}, kPi - 1e-9}, {{0, 0.6, 0.8}, 1e-3}};
    const double t[3] = {1, 2, 3};
    for (const auto& c : cases) {
        double m[3][4], angle = -1, axis[3];
        rigid(c.axis, c.angle, t, m);
        ASSERT_EQ(TqMatAngAxis(m, &angle, axis), 0);
        EXPECT_NEAR(angle, c.angle, 1e-7);
        // At a half turn the axis' sign carries no meaning.
        const double dot = axis[0] * c.axis[0] + axis[1] * c.axis[1] + axis[2] * c.axis[2];
        EXPECT_NEAR(c.angle > kPi - 1e-6 ? std::fabs(dot) : dot, 1.0, 1e-7) << c.angle;
    }

    // Rounding that lifts the trace above 3 must not give NaN.
    double nearIdentity[3][4] = {{1 + 1e-15, 0, 0, 0}, {0, 1 + 1e-15, 0, 0}, {0, 0, 1 + 1e-15, 0}};
    double angle = -1, axis[3];
    // Here the cosine (trace - 1) / 2 is about 1 + 1.5e-15, where std::acos would return NaN.
    ASSERT_EQ(TqMatAngAxis(nearIdentity, &angle, axis), 0);
    EXPECT_EQ(angle, 0.0);
    // The same at the other end: the cosine falls just below -1.
    double flipped[3][4] = {{-1 - 1e-15, 0, 0, 0}, {0, -1 - 1e-15, 0, 0}, {0, 0, 1, 0}};
    ASSERT_EQ(TqMatAngAxis(flipped, &angle, axis), 0);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(angle, kPi, 1e-6);
}

// The view animation's procedure: F = I * F, then I's translation turned by
// I's rotation, n times.
void animate(double incr[3][4], int n, double f[3][4])
{
    for (int step = 0; step < n; ++step) {
        // The product goes to g first, because the later rows still read the old f.
        double g[3][4];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                g[i][j] = incr[i][0] * f[0][j] + incr[i][1] * f[1][j] + incr[i][2] * f[2][j];
                if (j == 3)
                    g[i][j] += incr[i][3];
            }
        std::copy(&g[0][0], &g[0][0] + 12, &f[0][0]);
        // The increment's rotation R stays fixed while its translation t becomes Rt, so n steps
        // add up to R^n F + n R^(n-1) t.
        double t[3];
        for (int i = 0; i < 3; ++i)
            t[i] = incr[i][0] * incr[0][3] + incr[i][1] * incr[1][3] + incr[i][2] * incr[2][3];
        for (int i = 0; i < 3; ++i)
            incr[i][3] = t[i];
    }
}

TEST(Matrices, IncrementReachesTheTarget)
{
    const double s2 = 1 / std::sqrt(2.0);
    // With n = 1 the increment has to equal d itself; in the first case each of the 15 steps turns
    // by 6 degrees.
    struct {
        double axis[3];
        double angle;
        double t[3];
        int n;
    } cases[] = {{{0, 0, 1}, kPi / 2, {5, -2, 1}, 15}, {{s2, s2, 0}, 2.5, {0, 0, 10}, 7},
                 {{1, 0, 0}, 0.0, {3, 4, 0}, 4},      {{0, 1, 0}, kPi, {1, 1, 1}, 2},
                 {{0, 0, 1}, 1.0, {1, 2, 3}, 1}};
    for (const auto& c : cases) {
        double d[3][4];
        rigid(c.axis, c.angle, c.t, d);
        // A start frame that is turned and moved makes the order of multiplication matter.
        const double from_t[3] = {0.5, -1, 2};
        const double from_axis[3] = {0, 1, 0};
        double from[3][4];
        rigid(from_axis, 0.4, from_t, from);

        double incr[3][4];
        ASSERT_EQ(TqMatGetIncr(d, c.n, incr), 0);
        double f[3][4];
        std::copy(&from[0][0], &from[0][0] + 12, &f[0][0]);
        animate(incr, c.n, f);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                double want = d[i][0] * from[0][j] + d[i][1] * from[1][j] + d[i][2] * from[2][j];
                if (j == 3)
                    want += d[i][3];
                EXPECT_NEAR(f[i][j], want, 1e-9) << "n " << c.n << " at " << i << "," << j;
            }
    }
    double d[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, incr[3][4];
    // No increment reaches a target in zero steps.
    EXPECT_NE(TqMatGetIncr(d, 0, incr), 0);
}

TEST(Tolerances, Compares)
{
    // The offsets lie a factor of ten on either side of the tolerance, so rounding cannot tip a
    // result.
    EXPECT_TRUE(TqDoubleEqTol(1.0, 1.0 + 1e-13, 1e-12));
    EXPECT_FALSE(TqDoubleEqTol(1.0, 1.0 + 1e-11, 1e-12));
    EXPECT_TRUE(TqDoubleGreaterThanEqTol(1.0 - 1e-13, 1.0, 1e-12));
    EXPECT_FALSE(TqDoubleGreaterThanEqTol(1.0 - 1e-11, 1.0, 1e-12));
    EXPECT_TRUE(TqDoubleLessThanEqTol(1.0 + 1e-13, 1.0, 1e-12));
    EXPECT_FALSE(TqDoubleLessThanEqTol(1.0 + 1e-11, 1.0, 1e-12));
}

TEST(Vectors, NormalToV3IsUnitAndPerpendicular)
{
    // Each coordinate axis is present, so crossing with one fixed axis would collapse to zero for
    // one of them.
    const double dirs[][3] = {{0, 0, 1}, {0, 0, -5}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1e-6, 2e-6, -3e-6}, {3, -4, 0.1}};
    for (const auto& d : dirs) {
        double n[3];
        ASSERT_EQ(NormalToV3(d, n), 0);
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-12);
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Dividing by the length measures the angle; otherwise the vector near 1e-6 would pass
        // almost whatever its normal was.
        EXPECT_NEAR((n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / len, 0.0, 1e-12);
    }
    const float f[3] = {0, 0, 1};
    float nf[3];
    ASSERT_EQ(NormalToV3(f, nf), 0);
    EXPECT_NEAR(nf[2], 0.0f, 1e-7f);
    const double zero[3] = {0, 0, 0};
    // A zero vector has no normal, and the 7 shows that the refusal leaves the output alone.
    double keep[3] = {7, 7, 7};
    EXPECT_NE(NormalToV3(zero, keep), 0);
    EXPECT_EQ(keep[0], 7);
}

} // namespace
