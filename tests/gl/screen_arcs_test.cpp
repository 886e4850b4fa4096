// Arcs and circles of the screen device, captured as feedback vertices in
// window pixels (the view maps one unit to one pixel around (64, 64)).

#include <morvel/disp/globals.h>

#include "gl/screen_test.h"

namespace {

using morvel::test::FbVertex;
using morvel::test::feedback;
using morvel::test::ScreenTest;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

double radiusOf(const FbVertex& v) { return std::hypot(v.x - 64.0, v.y - 64.0); }
double degreesOf(const FbVertex& v)
{
    const double d = std::atan2(v.y - 64.0, v.x - 64.0) / kDeg;
    return d < 0 ? d + 360.0 : d;
}

TEST_F(ScreenTest, ArcPassingZeroLiesOnItsRadiusAndEndsExactlyAtItsAngles)
{
    const double centre[2] = {0, 0};
    const auto v = feedback([&] { EXPECT_EQ(pub().devTable.arc2(0, centre, 50.0, 350 * kDeg, 20 * kDeg), 0); });
    ASSERT_GE(v.size(), 4u);
    for (const FbVertex& p : v)
        EXPECT_NEAR(radiusOf(p), 50.0, 1e-3);
    EXPECT_NEAR(degreesOf(v.front()), 350.0, 1e-3);
    EXPECT_NEAR(degreesOf(v.back()), 20.0, 1e-3);
    // Inner vertices lie on whole degrees and run through 0 in order.
    for (size_t i = 2; i + 2 < v.size(); i += 2) {
        const double d = degreesOf(v[i]);
        EXPECT_NEAR(d, std::round(d), 1e-3) << i;
    }
}

TEST_F(ScreenTest, ArcAnglesThatAreNoNumberDrawNothingAndHugeOnesStayOnTheCircle)
{
    const double centre[2] = {0, 0};
    auto v = feedback([&] {
        EXPECT_EQ(pub().devTable.arc2(0, centre, 50.0, NAN, 1.0), 1);
        EXPECT_EQ(pub().devTable.arc2(0, centre, 50.0, 0.0, NAN), 1);
    });
    EXPECT_TRUE(v.empty());
    // Reduced exactly, an angle of 1e30 radians starts and ends the arc at
    // one point of the circle.
    v = feedback([&] { EXPECT_EQ(pub().devTable.arc2(0, centre, 50.0, 1e30, 1e30), 0); });
    ASSERT_GE(v.size(), 2u);
    for (const FbVertex& p : v)
        EXPECT_NEAR(radiusOf(p), 50.0, 1e-3);
}

TEST_F(ScreenTest, FrameOfAThreeDimensionalArcPlacesIt)
{
    _Dmatrix3 frame = TgIdentMat;
    frame.flag = 0;
    frame.m[0][3] = 10;
    frame.m[1][3] = -5;
    const auto v = feedback([&] { pub().devTable.arc3(0, &frame, 30.0, 0.0, kPi / 2); });
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v.front().x, 64 + 40, 1e-3);
    EXPECT_NEAR(v.front().y, 64 - 5, 1e-3);
    EXPECT_NEAR(v.back().x, 64 + 10, 1e-3);
    EXPECT_NEAR(v.back().y, 64 + 25, 1e-3);
}

TEST_F(ScreenTest, CircleAndFullSpanArcAreClosedOutlinesOnTheRadius)
{
    const double centre[2] = {5, 5};
    for (int full = 0; full < 2; ++full) {
        const auto v = feedback([&] {
            if (full)
                pub().devTable.arc2(0, centre, 40.0, 0.5, 0.5 + 2 * kPi);
            else
                pub().devTable.circle2(0, 0, centre, 40.0);
        });
        ASSERT_GE(v.size(), 16u);
        for (const FbVertex& p : v)
            EXPECT_NEAR(std::hypot(p.x - 69.0, p.y - 69.0), 40.0, 1e-2);
        EXPECT_NEAR(v.front().x, v.back().x, 1e-3);
        EXPECT_NEAR(v.front().y, v.back().y, 1e-3);
    }
    // The modelling matrix that scaled the unit circle is gone again.
    EXPECT_EQ(pub().matDepth, 0);
}

TEST_F(ScreenTest, FilledCircleIsFilledThroughTheTriangulation)
{
    const DwireAt at{0, {0, 255, 0}, 0, 1};
    pub().devTable.setAttributes(&at);
    const double centre[2] = {0, 0};
    EXPECT_EQ(pub().devTable.circle2(0, 1, centre, 30.0), 0);
    EXPECT_EQ(readPixel(64, 64)[1], 255);
    EXPECT_EQ(readPixel(64 + 20, 64)[1], 255);
    EXPECT_TRUE(isBackground(64 + 35, 64));
}

TEST_F(ScreenTest, CircleBeyondAMillionGoesToTheDoubleTessellation)
{
    // Centred 1.5e6 to the left, it passes through the view's centre.
    diSetVuExt(1e6);
    DspSetVu();
    const double centre[2] = {-1.5e6, 0};
    const auto v = feedback([&] { EXPECT_EQ(pub().devTable.circle2(0, 0, centre, 1.5e6), 0); });
    ASSERT_GE(v.size(), 2u);
    const double scale = 128 / 1e6;
    for (const FbVertex& p : v)
        // Chords of the double tessellation stay within a pixel of the curve.
        EXPECT_NEAR(std::hypot(p.x - 64.0 + 1.5e6 * scale, p.y - 64.0), 1.5e6 * scale, 1.0);
    EXPECT_EQ(pub().matDepth, 0);
}

TEST_F(ScreenTest, SmallCircleOutsideTheViewDrawsNothing)
{
    const double centre[2] = {500, 500};
    EXPECT_EQ(feedback([&] { pub().devTable.circle2(0, 0, centre, 20.0); }).size(), 0u);
}

}  // namespace
