// Geometry utilities: point classes, distances, boxes, segment
// intersection, arc steps and points, silhouettes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/disp/geometry.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(GeometryPolygon, ClassOfPointsAgainstASquare) {
    const double square[] = {0, 0, 10, 0, 10, 10, 0, 10};
    struct Case {
        double x, y;
        int cls;
    } cases[] = {
        {5, 5, DI_PT_INSIDE},      {15, 5, DI_PT_OUTSIDE},  {-3, 5, DI_PT_OUTSIDE},
        {10, 10.005, DI_PT_ON_VERTEX}, {10, 5, DI_PT_ON_EDGE}, {0, 5, DI_PT_ON_EDGE},
        {5, 0, DI_PT_ON_EDGE},     {5, 20, DI_PT_OUTSIDE},
    };
    for (const Case& c : cases) {
        const double p[2] = {c.x, c.y};
        int cls = -1;
        EXPECT_EQ(diPolyInPtChk(4, square, p, &cls), 0);
        EXPECT_EQ(cls, c.cls) << c.x << ", " << c.y;
    }
}

TEST(GeometryPolygon, ConcaveOutlineCountsItsNotch) {
    // A U shape: the notch between the arms is outside.
    const double u[] = {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30};
    const double notch[2] = {15, 20}, arm[2] = {5, 20};
    int cls = -1;
    diPolyInPtChk(8, u, notch, &cls);
    EXPECT_EQ(cls, DI_PT_OUTSIDE);
    diPolyInPtChk(8, u, arm, &cls);
    EXPECT_EQ(cls, DI_PT_INSIDE);
}

TEST(GeometryPoints, DistanceAndSameness) {
    const double o[2] = {0, 0}, h[2] = {0.5, 0.5};
    EXPECT_EQ(diPntSame(2, o, h, 1.0), 1);
    EXPECT_EQ(diPntSame(2, o, h, 0.5), 0);
    EXPECT_EQ(diPntSame(0, o, h, 0.0), 1);
    const double p[3] = {1, 2, 2}, q[3] = {0, 0, 0};
    EXPECT_DOUBLE_EQ(diPntDist2Pnt(3, p, q), 3.0);

    // Homogeneous: (2, 4, w 2) is (1, 2); a zero weight throws the point far away.
    const double hp[3] = {2, 4, 2}, hq[3] = {1, 2, 1}, hz[3] = {1, 0, 0};
    EXPECT_NEAR(diPntDist2Pnt(-3, hp, hq), 0.0, 1e-12);
    EXPECT_EQ(diPntSame(-3, hp, hq, 1e-9), 1);
    EXPECT_GT(diPntDist2Pnt(-3, hz, hq), 1e19);
    EXPECT_EQ(diPntSame(-1, hp, hz, 0.0), 1);  // k = 0: nothing to compare
}

TEST(GeometryBoxes, BoxOfPointsAndItsProjection) {
    const double pts[] = {1, 5, -2, 3, 0, 7, 4, 4};
    double box[4] = {0, 0, 0, 0};
    ASSERT_EQ(diBndBoxMk(2, 4, pts, box), 0);
    EXPECT_EQ(box[0], -2);
    EXPECT_EQ(box[1], 4);
    EXPECT_EQ(box[2], 3);
    EXPECT_EQ(box[3], 7);
    double one[4];
    ASSERT_EQ(diBndBoxMk(2, 1, pts + 2, one), 0);
    EXPECT_EQ(one[0], -2);
    EXPECT_EQ(one[1], -2);
    EXPECT_EQ(diBndBoxMk(2, 0, pts, one), 1);

    const TsLim3 cube = {0, 1, 0, 2, 0, 3};
    const double origin[3] = {1, 0, 0}, axis[3] = {1, 1, 0};
    double iv[2];
    diBndBoxPrjAx(&cube, origin, axis, iv);
    EXPECT_DOUBLE_EQ(iv[0], -1);
    EXPECT_DOUBLE_EQ(iv[1], 2);
}

TEST(GeometryIntersect, SegmentCases) {
    struct Case {
        double a0[2], a1[2], b0[2], b1[2];
        int result;
        double px, py;  // checked for 0 to 4
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 0, 5, 5},   // diagonals of a square
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 5, 0, 0},     // parallel, one apart
        {{0, 0}, {10, 0}, {12, 0}, {20, 0}, 6, 0, 0},    // on one line
        {{-5, 0}, {5, 0}, {0, 0}, {0, 5}, 3, 0, 0},      // b0 on a, a straddles b
        {{-5, 0}, {5, 0}, {0, 5}, {0, 0}, 4, 0, 0},      // b1 on a
        {{0, 0}, {0, 5}, {-5, 0}, {5, 0}, 1, 0, 0},      // a0 on b
        {{0, 5}, {0, 0}, {-5, 0}, {5, 0}, 2, 0, 0},      // a1 on b
        {{0, 0}, {10, 0}, {20, -1}, {20, 1}, 5, 0, 0},   // b crosses a's line beyond a
        {{0, 0}, {10, 0}, {20, 0}, {20, 5}, 5, 0, 0},    // b0 on a's line, a beside b's line
    };
    for (const Case& c : cases) {
        double p[2] = {-99, -99};
        EXPECT_EQ(diIsect2dLineSeg(c.a0, c.a1, c.b0, c.b1, p), c.result)
            << c.b0[0] << "," << c.b0[1];
        if (c.result <= 4) {
            EXPECT_NEAR(p[0], c.px, 1e-12);
            EXPECT_NEAR(p[1], c.py, 1e-12);
        }
    }
}

TEST(GeometryArcs, StepFromTheTableAndFromTheFormula) {
    struct Case {
        double tol, radius, step;
    } cases[] = {
        {1, 2.0, 90}, {1, 1.9, 120}, {1, 13.0, 45}, {2, 40, 36}, {1, 26262.5, 1},
    };
    for (const Case& c : cases) {
        double step = -1;
        EXPECT_EQ(diArc2Div(c.tol, c.radius, &step), 0);
        EXPECT_EQ(step, c.step) << c.radius;
    }
    double step = 0;
    EXPECT_EQ(diArc2Div(1, 30000, &step), 0);
    EXPECT_NEAR(step, 2 * std::acos(29999.0 / 30000.0) * 180 / kPi, 1e-12);
    EXPECT_NEAR(step, 0.935, 0.001);
    // Just beyond the table the formula gives a hair under 1 degree: made 1.
    EXPECT_EQ(diArc2Div(1, 26262.7, &step), 0);
    EXPECT_EQ(step, 1.0);
    // A ratio so large that the step vanishes.
    EXPECT_EQ(diArc2Div(1, 1e300, &step), 1);
    EXPECT_LT(step, 1e-12);

    EXPECT_EQ(diArc2BinDiv(1, 3.0, &step), 0);
    EXPECT_EQ(step, 90);
    EXPECT_EQ(diArc2BinDiv(1, 100, &step), 0);
    EXPECT_EQ(step, 11.25);
}

TEST(GeometryArcs, ZeroOrNaNToleranceIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double tol : {0.0, -1.0, nan}) {
        double step = 7;
        EXPECT_EQ(diArc2Div(tol, 10, &step), 1) << tol;
        EXPECT_EQ(step, 7);
        EXPECT_EQ(diArc2BinDiv(tol, 10, &step), 1);
        EXPECT_EQ(step, 7);
    }
    double step = 7;
    EXPECT_EQ(diArc2Div(1, nan, &step), 1);
}

TEST(GeometryArcs, CirclePoints) {
    const double c[2] = {1, 2};
    float pts[2 * 16];
    int n = 0;
    ASSERT_EQ(diCir2DivPnts(c, 3, 90, &n, pts), 0);
    ASSERT_EQ(n, 5);
    const float want[] = {4, 2, 1, 5, -2, 2, 1, -1, 4, 2};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(pts[i], want[i], 1e-6) << i;

    // A fractional step goes through the radians.
    ASSERT_EQ(diCir2DivPnts(c, 1, 112.5, &n, pts), 0);
    ASSERT_EQ(n, 5);  // 0, 112.5, 225, 337.5, then the first again
    EXPECT_NEAR(pts[2], 1 + std::cos(112.5 * kPi / 180), 1e-6);
    EXPECT_EQ(pts[8], pts[0]);

    EXPECT_EQ(diCir2DivPnts(c, 1, 0, &n, pts), 1);
    EXPECT_EQ(n, 0);
}

TEST(GeometryArcs, ArcPointsAcrossZero) {
    const double c[2] = {0, 0};
    float pts[2 * 80];
    int n = 0;
    const double deg = kPi / 180;
    ASSERT_EQ(diArc2DivPnts(c, 1, 350 * deg, 10 * deg, 5, &n, pts), 0);
    const double angles[] = {350, 351, 356, 2, 7, 10};
    ASSERT_EQ(n, 6);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(pts[2 * i], std::cos(angles[i] * deg), 1e-6) << i;
        EXPECT_NEAR(pts[2 * i + 1], std::sin(angles[i] * deg), 1e-6) << i;
    }

    // Fractional step across zero: 357.5, then 5 past the wrap.
    ASSERT_EQ(diArc2DivPnts(c, 1, 350 * deg, 10 * deg, 7.5, &n, pts), 0);
    ASSERT_EQ(n, 4);
    EXPECT_NEAR(pts[2], std::cos(357.5 * deg), 1e-6);
    EXPECT_NEAR(pts[5], std::sin(5 * deg), 1e-6);

    // Without a wrap; a negative start is reduced into 0 to 360.
    ASSERT_EQ(diArc2DivPnts(c, 2, -90 * deg, -30 * deg, 20, &n, pts), 0);
    const double plain[] = {270, 271, 291, 311, 330};
    ASSERT_EQ(n, 5);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(pts[2 * i + 1], 2 * std::sin(plain[i] * deg), 1e-5) << i;

    EXPECT_EQ(diArc2DivPnts(c, 1, 0, 1, -5, &n, pts), 1);
    // Angles that are no number are refused; a huge one reduces into a turn.
    EXPECT_EQ(diArc2DivPnts(c, 1, NAN, 1, 5, &n, pts), 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(diArc2DivPnts(c, 1, 0, INFINITY, 5, &n, pts), 1);
    ASSERT_EQ(diArc2DivPnts(c, 1, 1e30, 1e30, 5, &n, pts), 0);
    EXPECT_EQ(n, 2);
    EXPECT_NEAR(pts[0], std::cos(1e30), 1e-6);
}

struct Silhouettes : ::testing::Test {
    void SetUp() override { YkDispPubVars::get(nullptr).viewMat = TgIdentMat; }
};

TEST_F(Silhouettes, FacetFrontBackEdges) {
    // View z of the normals: +1 (front), -1 and -3 (back).
    const float v[9] = {0, 0, 0, 4, 0, 0, 0, 4, 0};
    const float nrm[9] = {0, 0, 1, 0, 0, -1, 0, 0, -3};
    float pts[6];
    int n = -1;
    diFctSil(v, nrm, &n, pts);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(pts[0], 2);  // halfway along edge (0, 1)
    EXPECT_FLOAT_EQ(pts[1], 0);
    EXPECT_FLOAT_EQ(pts[3], 0);  // three quarters of the way from vertex 2 to 0
    EXPECT_FLOAT_EQ(pts[4], 1);

    const float allFront[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    diFctSil(v, allFront, &n, pts);
    EXPECT_EQ(n, 0);

    // The classes come from the view's z row: with world x toward the
    // viewer, normals along x give the first case's points.
    _Dmatrix3& vm = YkDispPubVars::get(nullptr).viewMat;
    vm.flag = 0;
    vm.m[2][0] = 1;
    vm.m[2][2] = 0;
    const float alongX[9] = {1, 0, 0, -1, 0, 0, -3, 0, 0};
    diFctSil(v, alongX, &n, pts);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(pts[0], 2);
    EXPECT_FLOAT_EQ(pts[4], 1);
}

TEST_F(Silhouettes, MeshStripsGrowTheBuffer) {
    // A strip of two triangles over four vertices: the first two face the
    // viewer, the last two face away, and vertex 1 sits on the silhouette.
    const float v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const float nrm[12] = {0, 0, 1, 0, 0, 0.0005f, 0, 0, -1, 0, 0, -1};
    float mag[4];
    uint8_t cls[4];
    diSilVtxClass(4, nrm, mag, cls);
    EXPECT_EQ(cls[0], DI_SIL_FRONT);
    EXPECT_EQ(cls[1], DI_SIL_ON);
    EXPECT_EQ(cls[2], DI_SIL_BACK);

    const int runs[] = {4, 0, 1, 2, 3, -3, 0, 1, 2};
    int outCount = -1, capacity = 0;
    float* buffer = nullptr;
    ASSERT_EQ(diSilFindEdge(1, 2, runs, 4, v, mag, cls, &outCount, &capacity, &buffer), 0);
    EXPECT_EQ(capacity, 1000);
    EXPECT_EQ(outCount % 2, 0);
    EXPECT_GT(outCount, 0);

    // The same triangles as a plain list give the same segments.
    const int tris[] = {0, 1, 2, 2, 1, 3, 0, 1, 2};
    std::vector<float> plain(3 * 2 * 3);
    float* pp = plain.data();
    int plainCount = -1, cap0 = 6;
    ASSERT_EQ(diSilFindEdge(0, 3, tris, 4, v, mag, cls, &plainCount, &cap0, &pp), 0);
    EXPECT_EQ(plainCount, outCount);
    for (int i = 0; i < 3 * outCount; ++i) EXPECT_EQ(plain[i], buffer[i]) << i;

    // An index beyond the vertex count is skipped, not read.
    const int bad[] = {0, 1, 99};
    int badCount = -1;
    ASSERT_EQ(diSilFindEdge(0, 1, bad, 4, v, mag, cls, &badCount, &cap0, &pp), 0);
    EXPECT_EQ(badCount, 0);

    void* raw = buffer;
    TqMemFree(&raw);
}

}  // namespace
