// Screen-space inquiries on a started library's initial view (the top view,
// 400 x 400 pixels, 2 pixels a unit, the origin at pixel (200, 200)).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/views.h>

#include "gl/library_test.h"

namespace {

const float kOrigin[2] = {200, 200};

// What the frame test hands the device.
std::vector<std::vector<float>> gLines, gPolylines;
int gLineAnswer = 0;
int recordLine(const float* p, const float* q)
{
    gLines.push_back({p[0], p[1], q[0], q[1]});
    return gLineAnswer;
}
int recordPolyline(int count, const float* xy)
{
    gPolylines.emplace_back(xy, xy + 2 * count);
    return 0;
}

class Inquiries : public morvel::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(pub().curView->xScale, 2.0f);
        ASSERT_EQ(diSetVuMat(&TgIdentMat), 0);  // the pipeline follows the view
    }
    void TearDown() override
    {
        LibraryTest::TearDown();
    }
};

TEST_F(Inquiries, TheEarliestOfEqualDistancesWins)
{
    // Points at x = 10 and x = -10 (20 pixels either side), then x = 30.
    const float pt2[] = {10, 0, -10, 0, 30, 0};
    EXPECT_EQ(diInqClosestPt2(kOrigin, 3, pt2), 0);
    const float pt3[] = {30, 0, 0, 10, 0, 5, -10, 0, -5};
    EXPECT_EQ(diInqClosestPt3(kOrigin, 3, pt3), 1);
    float pnt[18] = {30, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, -4, 0, 0, 0, 0};
    EXPECT_EQ(diInqClosestPnt(kOrigin, 3, pnt), 1);
    float vtx[27] = {};
    vtx[0] = 8, vtx[9] = 1, vtx[18] = -1;
    EXPECT_EQ(diInqClosestVtx(kOrigin, 3, vtx), 1);
    EXPECT_EQ(diInqClosestPt2(kOrigin, 0, pt2), 0);
}

TEST_F(Inquiries, AnEmptyRunOfInputPointsIsNotRead)
{
    const double run[6] = {7, 8, 9, 0, 0, 0};
    double out[3] = {1, 1, 1};
    EXPECT_EQ(diInqClosestIpt(kOrigin, 3, 0, run, out), 0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_EQ(diInqClosestIpt(kOrigin, 3, -5, nullptr, out), 0);

    const double two[8] = {40, 0, 0, 0, 5, 6, 0, 0};  // d 2: x, y and two more
    EXPECT_EQ(diInqClosestIpt(kOrigin, 2, 2, two, out), 1);
    EXPECT_EQ(out[0], 5.0);
    EXPECT_EQ(out[1], 6.0);
    EXPECT_EQ(out[2], 0.0);
}

TEST_F(Inquiries, ARationalRunIsDividedByItsWeightsAndAZeroWeightIsPassedOver)
{
    const double run[] = {1, 1, 0, 0, 20, 40, 6, 2};
    double out[3] = {};
    // The first point has weight 0: it is no candidate at all.
    EXPECT_EQ(diInqClosestPoint(kOrigin, 1, 4, 2, 2, run, out), 1);
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 20.0);
    EXPECT_EQ(out[2], 3.0);

    const float floats[] = {40, 0, 8, 4, 4, 2};
    EXPECT_EQ(diInqClosestPoint(kOrigin, 1, 3, 1, 2, floats, out), 1);
    EXPECT_EQ(out[0], 2.0);
    EXPECT_EQ(out[2], 0.0);

    const double weightless[] = {1, 1, 0, 0};
    out[0] = 99;
    EXPECT_EQ(diInqClosestPoint(kOrigin, 1, 4, 2, 1, weightless, out), -1);
    EXPECT_EQ(out[0], 99.0);
    // A stride that cannot hold a point and its weight.
    EXPECT_EQ(diInqClosestPoint(kOrigin, 1, 2, 2, 1, run, out), -1);
}

TEST_F(Inquiries, DoubleRunsPreferPointsNearerTheEye)
{
    double out[3];
    // 5 pixels away at z 0, then 6 pixels away and 10 units nearer the eye.
    const double near[] = {2.5, 0, 0, 3, 0, 10};
    EXPECT_EQ(diInqClosestPoint(kOrigin, 0, 3, 2, 2, near, out), 1);
    // 9 pixels: 81 is not below 25 + 50.
    const double far[] = {2.5, 0, 0, 4.5, 0, 10};
    EXPECT_EQ(diInqClosestPoint(kOrigin, 0, 3, 2, 2, far, out), 0);
    // Floats take the nearest on the screen.
    const float flat[] = {2.5f, 0, 0, 3, 0, 10};
    EXPECT_EQ(diInqClosestPoint(kOrigin, 0, 3, 1, 2, flat, out), 0);
}

TEST_F(Inquiries, NearestToTheEyeAmongThePickedPoints)
{
    const float a[2] = {190, 190}, b[2] = {210, 210};
    ASSERT_EQ(diSetPickArea(a, b), 0);
    const float run[] = {100, 0, 50, 1, 1, 2, -1, 0, 7, 2, 2, 7};
    EXPECT_EQ(diInqClosestPt3Z(nullptr, 4, run), 2);
    const float outside[] = {100, 0, 50, -50, 0, 0};
    EXPECT_EQ(diInqClosestPt3Z(nullptr, 2, outside), -1);
    EXPECT_EQ(diInqClosestPt3Z(nullptr, 0, run), -1);
}

TEST_F(Inquiries, CircleInquiryGivesTheNearestEvenDegreeAndTheNextOne)
{
    const double r = 50;
    for (int degrees : {358, 0, 90}) {
        const float device[2] = {float(200 + 2 * r * Cos[degrees]), float(200 - 2 * r * Sin[degrees])};
        _Dpt3f at{}, next{};
        _Dmatrix3 frame = TgIdentMat;
        frame.flag = 0;
        frame.m[2][3] = 5;
        EXPECT_EQ(diInqCirTan(&frame, r, device, &at, &next), 0);
        SCOPED_TRACE(degrees);
        EXPECT_NEAR(at.x, r * Cos[degrees], 1e-4);
        EXPECT_NEAR(at.y, r * Sin[degrees], 1e-4);
        EXPECT_NEAR(at.z, 5, 1e-6);
        EXPECT_NEAR(next.x, r * Cos[degrees + 1], 1e-4);
        EXPECT_NEAR(next.y, r * Sin[degrees + 1], 1e-4);
    }
    EXPECT_EQ(pub().matDepth, 0);
}

TEST_F(Inquiries, TheCursorIsOverABoxInDevicePixels)
{
    // The box covers pixels 200 to 220 across and 180 to 200 down.
    const float lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
    const float inside[2] = {210, 190}, edge[2] = {220, 180}, right[2] = {230, 190}, below[2] = {210, 201};
    EXPECT_EQ(diPntInBox(inside, lo, hi), 1);
    EXPECT_EQ(diPntInBox(edge, lo, hi), 1);
    EXPECT_EQ(diPntInBox(right, lo, hi), 0);
    EXPECT_EQ(diPntInBox(below, lo, hi), 0);
}

TEST_F(Inquiries, TheRubberBandUsesTheHighlightColour)
{
    DwireAt at{9, {1, 2, 3}, 9, 9};
    EXPECT_EQ(diInqRubAttrib(&at), 0);
    EXPECT_EQ(at.flags, 0);
    EXPECT_EQ(at.color.r, TgColorEnv.highlight.r);
    EXPECT_EQ(at.color.b, TgColorEnv.highlight.b);
    EXPECT_EQ(at.style, 0);
    EXPECT_EQ(at.width, 1);
}

TEST_F(Inquiries, TheFrameTestTriesAxesAndOutline)
{
    pub().devTable.line = recordLine;
    pub().devTable.polyline = recordPolyline;
    _Dframe3 f{};
    f.grid.placement = 1;
    f.grid.outlineOn = 1;
    f.grid.axesOn = 1;
    f.grid.frameWidth = 40;
    f.grid.frameHeight = 20;
    f.grid.spacingX = f.grid.spacingY = 10;
    EXPECT_EQ(diPickFrameUtil(&f), 0);
    ASSERT_EQ(gLines.size(), 2u);
    EXPECT_EQ(gLines[0], (std::vector<float>{200, 200, 280, 200}));
    EXPECT_EQ(gLines[1], (std::vector<float>{200, 200, 200, 160}));
    ASSERT_EQ(gPolylines.size(), 1u);
    EXPECT_EQ(gPolylines[0], (std::vector<float>{200, 200, 280, 200, 280, 160, 200, 160, 200, 200}));

    // Neither whole cells nor outline: axes of (size / 2 + 1) x 0.025 extents.
    gLines.clear();
    gPolylines.clear();
    _Dframe3 bare{};
    bare.head.width = 2;
    bare.grid.axesOn = 1;
    bare.grid.zAxisOn = 1;
    EXPECT_EQ(diPickFrameUtil(&bare), 0);
    ASSERT_EQ(gLines.size(), 3u);
    EXPECT_FLOAT_EQ(gLines[0][2], 200 + 2 * 10.0f);  // L = 2 x 0.025 x 200 = 10
    EXPECT_TRUE(gPolylines.empty());

    // A hit ends the test at once with the device's answer.
    gLines.clear();
    gLineAnswer = 1;
    EXPECT_EQ(diPickFrameUtil(&f), 1);
    EXPECT_EQ(gLines.size(), 1u);
    gLineAnswer = 0;
}

}  // namespace
