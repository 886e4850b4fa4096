// Projected primitives and arc tessellation against the recording device.
#include "prim_test.h"

#include <morvel/disp/config.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/plot_settings.h>

#include <cmath>
#include <cstring>

namespace prim_test {
namespace {

using Projected = PrimTest;

// Ten points of a zigzag inside the view, at fractional pixels.
std::vector<float> zigzag(float x0, float y0)
{
    // The points span 9 * 3.3 = 29.7 units in x. From -20.1 they end at 9.6, inside the view; from
    // 90 they end at 119.7, outside it.
    std::vector<float> p;
    for (int i = 0; i < 10; ++i) {
        p.push_back(x0 + i * 3.3f);
        p.push_back(y0 + (i % 2) * 1.7f);
        p.push_back(0.0f);
    }
    return p;
}

// The record borrows the storage of xyz, so the vector must outlive it and must not be resized
// once the record is built. A temporary as argument would leave r.points dangling.
_Dpline3 pline3(const std::vector<float>& xyz, float pad = 0.0f)
{
    _Dpline3 r{};
    r.precision = 1;
    r.count = int(xyz.size() / 3);
    r.points = xyz.data();
    // The box starts inside out, so the first point replaces both limits on each axis.
    for (int k = 0; k < 3; ++k) {
        r.boxMin[k] = 1e30f;
        r.boxMax[k] = -1e30f;
    }
    for (size_t i = 0; i < xyz.size(); ++i) {
        r.boxMin[i % 3] = std::min(r.boxMin[i % 3], xyz[i] - pad);
        r.boxMax[i % 3] = std::max(r.boxMax[i % 3], xyz[i] + pad);
    }
    return r;
}

TEST_F(Projected, PolylineInsideTheViewReachesTheEchoEntryAsTruncatedPixels)
{
    const auto pts = zigzag(-20.1f, 5.3f);
    _Dpline3 r = pline3(pts);
    EXPECT_EQ(drPline3(0, &r), 0);
    ASSERT_EQ(captured().echoPolylines.size(), 1u);
    EXPECT_EQ(rec_->count("polyline"), 0);
    const auto& got = captured().echoPolylines[0];
    ASSERT_EQ(got.size(), 20u);
    for (int i = 0; i < 10; ++i) {
        // The cast cuts the fraction and does not round: the first x is -20.1 * 2 + 200 = 159.8
        // and must arrive as 159, the first y is 200 - 10.6 = 189.4 and must arrive as 189.
        EXPECT_EQ(got[2 * i], int(devX(pts[3 * i]))) << i;
        EXPECT_EQ(got[2 * i + 1], int(devY(pts[3 * i + 1]))) << i;
    }
}

TEST_F(Projected, ShortOrCrossingPolylinesGoAsFloatPixels)
{
    // Nine points are not box-checked; ten that cross the view edge are.
    auto nine = zigzag(10.0f, 0.0f);
    // 27 floats are nine points. The resize comes before pline3 so that the count, the box and the
    // pointer all describe the shortened line.
    nine.resize(27);
    _Dpline3 a = pline3(nine);
    auto crossing = zigzag(90.0f, 0.0f);  // runs past x = 100, the view's edge
    _Dpline3 b = pline3(crossing);
    EXPECT_EQ(drPline3(0, &a), 0);
    EXPECT_EQ(drPline3(0, &b), 0);
    ASSERT_EQ(captured().polylines.size(), 2u);
    EXPECT_TRUE(captured().echoPolylines.empty());
    EXPECT_FLOAT_EQ(captured().polylines[0][0], devX(10.0));
    EXPECT_FLOAT_EQ(captured().polylines[1][1], devY(0.0));
}

TEST_F(Projected, PickModeZeroSkipsPolylinesWhoseBoxMissesThePickArea)
{
    // The recorder goes before the device is switched, so this test judges by the pickTested
    // counter and not by captured calls.
    rec_.reset();
    ASSERT_EQ(diSetDspDev(DISP_DEV_PICK), 0);
    const float a[2] = {0, 0}, b[2] = {10, 10};
    diSetPickArea(a, b);
    auto ten = zigzag(50.0f, 50.0f);  // pixels 300 .. 330, far from the area
    _Dpline3 r10 = pline3(ten);
    auto nine = ten;
    nine.resize(27);
    _Dpline3 r9 = pline3(nine);

    pub().pickMode = DI_PICK_TOUCH;
    // The counter is compared with its value just before the call, so what earlier picking added
    // does not matter.
    const int before = pub().pickTested;
    EXPECT_EQ(drPline3(0, &r10), 0);
    EXPECT_EQ(pub().pickTested, before);  // never reached the device
    EXPECT_EQ(drPline3(0, &r9), 0);
    EXPECT_GT(pub().pickTested, before);  // nine points are always tested

    // The same ten points that were skipped in touch mode must now be tested, although their box
    // still misses the area.
    pub().pickMode = DI_PICK_CROSSING;
    const int again = pub().pickTested;
    EXPECT_EQ(drPline3(0, &r10), 0);
    EXPECT_GT(pub().pickTested, again);
    diSetDspDev(DISP_DEV_SCREEN);
}

TEST_F(Projected, APointOnTheEyePlaneIsProjectedWithTheFloorDistance)
{
    view().perspective = 1;
    view().eye = 100.0f;
    DspSetVu();
    // View z equals the eye distance: d = 0, taken as 1e-12.
    const std::vector<float> xyz = {1.0f, 0.0f, 100.0f, 2.0f, 0.0f, 0.0f};
    _Dpline3 r = pline3(xyz);
    drPline3(0, &r);
    // The scale is the eye distance over the distance to the point. A polyline leaves the value of
    // its last point, here z = 0 and 100 / 100 = 1, which hides what the first point did.
    EXPECT_FLOAT_EQ(pub().perspScale, 1.0f);  // the last point lies on the view plane
    // Both ends lie at the eye distance, so the scale left behind is that of the floor: 100 /
    // 1e-12.
    _Dline3 line{{}, {1.0f, 0.0f, 100.0f}, {1.0f, 0.0f, 100.0f}};
    drLine3(0, &line);
    EXPECT_FLOAT_EQ(pub().perspScale, 100.0f / 1e-12f);
}

TEST_F(Projected, EverySuppressedPassEntryAnswersZeroAndCallsNothing)
{
    // With this flag set every entry below must return before it sends anything. The final check
    // wants the whole call list empty, so a stray setAttributes fails the test as well.
    pub().drawPassFlag = 1;
    const std::vector<float> xyz(30, 0.0f);
    _Dpline3 pl = pline3(xyz);
    _Dline3 line{};
    _Dpoint2 p2{};
    _Dpoint3 p3{};
    _Darc2 arc{{}, 5, 0, 1, 0, 0};
    _Dcircle2 circle{{}, 1, 5, 0, 0};
    _DfacetSet3 facets{};
    float facet[18] = {};
    facets.count = 1;
    facets.facets = facet;
    EXPECT_EQ(drPline3(0, &pl), 0);
    EXPECT_EQ(drLine3(0, &line), 0);
    EXPECT_EQ(drRect3(0, &line), 0);
    EXPECT_EQ(drPoint(&p2), 0);
    EXPECT_EQ(drPoint3(&p3), 0);
    EXPECT_EQ(drArc2(0, &arc), 0);
    EXPECT_EQ(drCircle2(0, &circle), 0);
    EXPECT_EQ(drFacetSet3(&facets), 0);
    EXPECT_TRUE(rec_->calls().empty());
}

TEST_F(Projected, AttributesAreSentUnlessAlreadyCurrent)
{
    _Dline3 line{{}, {0, 0, 0}, {1, 1, 0}};
    drLine3(0, &line);
    // Flag 1 says that the attributes are already current. The second line therefore adds only its
    // own call, which makes three entries and not four.
    line.head.flags = 1;
    drLine3(0, &line);
    EXPECT_EQ(rec_->calls(), (std::vector<std::string>{"setAttributes", "line", "line"}));
}

TEST_F(Projected, RectangleCornersInEitherOrderGiveOneRectangle)
{
    _Dline3 a{{}, {-10, 5, 0}, {20, -5, 0}};
    _Dline3 b{{}, {20, -5, 0}, {-10, 5, 0}};
    // The device entry is a plain function pointer, so the lambda cannot capture a local; a static
    // can be used without capture. It outlives the test, hence the clear before use.
    static std::vector<std::vector<double>> quads;
    quads.clear();
    pub().devTable.textureQuad = [](const char*, int, float, int, const float* c, double w, double h) {
        quads.push_back({c[0], c[1], w, h});
        return 0;
    };
    drRect3(0, &a);
    drRect3(0, &b);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0], quads[1]);
    // The upper left corner (-10, 5) becomes pixel (180, 190). The 30 by 10 units become 60 by 20
    // pixels, positive whichever corner came first.
    EXPECT_EQ(quads[0], (std::vector<double>{devX(-10), devY(5), 60.0, 20.0}));
}

// ---- Arcs and circles ------------------------------------------------------------

class Arcs : public PrimTest {
protected:
    void SetUp() override
    {
        PrimTest::SetUp();
        // While this is set, the arc step comes from printArcStep, which lets each test choose its
        // number of points. It is a global, so TearDown clears it for the tests that follow.
        TgPrintActive = 1;
    }
    void TearDown() override
    {
        TgPrintActive = 0;
        PrimTest::TearDown();
    }
    // Angles in degrees of the captured points of polyline i around (0, 0).
    std::vector<double> angles(size_t i)
    {
        std::vector<double> out;
        const auto& p = captured().polylines.at(i);
        for (size_t k = 0; k + 1 < p.size(); k += 2) {
            // Device y grows downwards, hence 200 - y. Negative results move up by a whole turn,
            // but one within a thousandth of zero stays, so that rounding noise at 0 does not read
            // as 360.
            double a = std::atan2(200.0 - p[k + 1], p[k] - 200.0) * 180.0 / M_PI;
            out.push_back(std::round(a < -1e-3 ? a + 360.0 : a));
        }
        return out;
    }
};

// The end angle is smaller than the start, so the arc has to pass zero. As angles() rounds to
// whole degrees, the last table point and the exact end point can both read 20.
TEST_F(Arcs, WholeStepsRunAcrossZeroFromTheTables)
{
    const double centre[2] = {0, 0};
    pub().printArcStep = 10.0f;
    ASSERT_EQ(drArc2Tess(centre, 50.0, 350.2 * M_PI / 180, 20 * M_PI / 180), 0);
    // After the wrap the table indices restart at 2.
    EXPECT_EQ(angles(0), (std::vector<double>{350, 351, 2, 12, 20}));

    pub().printArcStep = 1.0f;
    ASSERT_EQ(drArc2Tess(centre, 50.0, 350.2 * M_PI / 180, 20 * M_PI / 180), 0);
    const auto a = angles(1);
    // 350, 351 .. 360, 2 .. 20, 20: the 30 degrees across 0, not the 330 between.
    EXPECT_EQ(a.size(), 1u + 10u + 19u + 1u);
    EXPECT_EQ(a.front(), 350);
    EXPECT_EQ(a.back(), 20);
}

TEST_F(Arcs, FractionalStepsStartAtTheStartAngle)
{
    const double centre[2] = {0, 0};
    pub().printArcStep = 7.5f;
    ASSERT_EQ(drArc2Tess(centre, 50.0, 45.3 * M_PI / 180, 70 * M_PI / 180), 0);
    const auto& p = captured().polylines.at(0);
    // 45.3 + 3 * 7.5 = 67.8 is the last step below 70; the next would be 75.3, so the end angle
    // itself closes the arc. That makes five points of two floats.
    ASSERT_EQ(p.size(), 2u * 5);  // 45.3, 52.8, 60.3, 67.8, 70
    // The angle is worked out here because angles() would round 52.8 to 53 and hide a start moved
    // to a whole degree.
    const double a1 = std::atan2(200.0 - p[3], p[2] - 200.0) * 180.0 / M_PI;
    EXPECT_NEAR(a1, 52.8, 1e-3);
}

TEST_F(Arcs, AFilledCircleIsOneLoopWithItsClosingPoint)
{
    const double centre[2] = {0, 0};
    pub().printArcStep = 90.0f;
    ASSERT_EQ(drCircle2Tess(1, centre, 10.0), 0);
    ASSERT_EQ(captured().polygonCounts, std::vector<int>{5});
    // This is a copy and not a reference, because the arc drawn below appends to the same vector
    // and may move its elements. Floats 8 and 9 are the fifth point, which repeats the first.
    const std::vector<float> p = captured().polylines[0];
    EXPECT_EQ(p[0], p[8]);
    EXPECT_EQ(p[1], p[9]);
    // A sweep of a whole turn is that circle, unfilled.
    ASSERT_EQ(drArc2Tess(centre, 10.0, 0.0, 2 * M_PI - 1e-12), 0);
    EXPECT_EQ(captured().polylines[1], p);
}

TEST_F(Arcs, FineStepsGrowTheBufferAndAStepOfZeroIsRefused)
{
    pub().printArcStep = 0.25f;  // n = 720
    double step = 0;
    ASSERT_EQ(diCalcArcDiv(1.0, &step), 0);
    EXPECT_EQ(step, 0.25);
    // With n = 180 / 0.25 = 720 there is room for 2n + 4 = 1444 points of two numbers each, 2888
    // in all. The circle below uses 1441 of them: 1440 steps and the closing point.
    EXPECT_EQ(pub().tessCapacity, 2 * (2 * 720 + 4));

    const double centre[2] = {0, 0};
    ASSERT_EQ(drCircle2Tess(0, centre, 10.0), 0);
    EXPECT_EQ(captured().polylines.at(0).size(), 2u * 1441);

    // NaN is in the list because it compares false with everything, so a test for step <= 0 alone
    // would let it through.
    for (float bad : {0.0f, -3.0f, NAN}) {
        pub().printArcStep = bad;
        EXPECT_EQ(diCalcArcDiv(1.0, &step), 1) << bad;
        EXPECT_EQ(drArc2Tess(centre, 10.0, 0.0, 1.0), 1) << bad;
    }
    EXPECT_EQ(captured().polylines.size(), 1u);
}

TEST_F(Arcs, QualityZeroHoldsTheViewStepAtOneDegree)
{
    TgPrintActive = 0;
    double step = 0;
    // The quality is a global that other tests read too, so it is put back at the end.
    const int saved = TgWireImgQuality;
    TgWireImgQuality = 0;
    ASSERT_EQ(diCalcArcDiv(1e9, &step), 0);
    EXPECT_EQ(step, 1.0);
    TgWireImgQuality = 10;
    // The same radius at quality 10 gives a finer step, which shows that the one degree above came
    // from quality 0 and not from the radius.
    ASSERT_EQ(diCalcArcDiv(1e9, &step), 0);
    EXPECT_LT(step, 1.0);
    TgWireImgQuality = saved;
}

TEST_F(Arcs, APlacedArcLeavesTheMatrixStackAsItWasAlsoWhenItFails)
{
    _Dmatrix3 place = TgIdentMat;
    place.flag = 0;
    place.m[0][3] = 5.0;
    // Both calls below fail for want of a step. The depth must still equal this value afterwards,
    // so whatever they pushed has to be popped on the way out.
    const int depth = pub().matDepth;
    pub().printArcStep = 0.0f;  // no step
    EXPECT_EQ(drCircle3Tess(0, &place, 3.0), 1);
    EXPECT_EQ(drArc3Tess(&place, 3.0, 0.0, 1.0), 1);
    EXPECT_EQ(pub().matDepth, depth);

    // A full stack refuses the push; the routine must not pop a matrix it
    // did not push.
    pub().printArcStep = 30.0f;
    // Each push raises the depth by one, so the loop ends with the stack exactly full.
    for (int i = pub().matDepth; i < kDispMatStackDepth; ++i)
        ASSERT_EQ(diMatPush(&place), 0);
    // The depth alone would not show a top matrix that was changed in place, so its bytes are
    // compared as well.
    const _Dmatrix3 model = pub().modelMat;
    morvel::test::ErrLogCapture log;
    EXPECT_EQ(drArc3Tess(&place, 3.0, 0.0, 1.0), 1);
    EXPECT_EQ(doCircle3Tess(0, &place, 3.0), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 113));
    EXPECT_EQ(pub().matDepth, kDispMatStackDepth);
    EXPECT_EQ(std::memcmp(&pub().modelMat, &model, sizeof model), 0);
}

TEST_F(Arcs, ANegativeAngleIsDrawnCounterClockwiseInBothSpaces)
{
    pub().printArcStep = 10.0f;
    const double centre[2] = {0, 0};
    int count = 0;
    const double* pts = nullptr;
    ASSERT_EQ(doArc2Div(centre, 10.0, -0.5, 0.5, &count, &pts), 0);
    ASSERT_GE(count, 3);
    EXPECT_NEAR(pts[0], 10 * std::cos(-0.5), 1e-5);
    // The points are x, y pairs, so index 2 * count - 1 is the y of the last one.
    EXPECT_NEAR(pts[2 * count - 1], 10 * std::sin(0.5), 1e-5);
    ASSERT_EQ(drArc2Tess(centre, 10.0, -0.5, 0.5), 0);
    EXPECT_EQ(captured().polylines.at(0).size(), size_t(2 * count));
    // Space 1 draws it too (start -0.1): the screen's arc entry sends an arc
    // too large for its own tessellation here, and draws smaller ones itself.
    rec_->clear();
    // The recorder was cleared just before, so the count covers this call alone.
    ASSERT_EQ(doArc2Tess(centre, 10.0, -0.1, 1.0), 0);
    EXPECT_EQ(rec_->count("pline2"), 1);
}

TEST_F(Arcs, AnglesThatAreNoNumberAreRefusedAndHugeOnesStayWithinATurn)
{
    pub().printArcStep = 10.0f;
    const double centre[2] = {0, 0};
    EXPECT_EQ(drArc2Tess(centre, 10.0, NAN, 1.0), 1);
    EXPECT_EQ(drArc2Tess(centre, 10.0, 0.0, NAN), 1);
    EXPECT_TRUE(captured().polylines.empty());
    // A copious arc with a NaN angle, as the fuzz target sent it: refused,
    // and the stream ends there.
    const std::vector<float> s = {2, 6, 0, 0, 10, std::nanf(""), 1, 1, 5, 5};
    _Dcopious2 r{{}, int32_t(s.size()), s.data()};
    // The arc entry is set to the real drArc2, so its refusal has to travel out through drCopious2
    // as 1. Table and draw class are put back before the check on the capture.
    const auto saved = pub().primTable;
    const uint8_t drawClass = pub().drawClass;
    pub().primTable.arc2 = drArc2;
    pub().drawClass = 2;  // wire work
    EXPECT_EQ(drCopious2(&r), 1);
    pub().primTable = saved;
    pub().drawClass = drawClass;
    EXPECT_TRUE(captured().polylines.empty());

    // An angle far beyond a turn still lands on the circle.
    ASSERT_EQ(drArc2Tess(centre, 10.0, 1e30, 1e30), 0);
    const auto& p = captured().polylines.at(0);
    // Start and end are the same angle, so only the two end points are sent, and they must
    // coincide.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[0], p[2], 1e-3);
    EXPECT_NEAR(p[1], p[3], 1e-3);
}

TEST_F(Arcs, CirclesFarLargerThanAnyViewHaveNoStep)
{
    // The fuzz target's circle of radius 1.36e13 asked for 36 million
    // points; a plot step of 0.001 degree still has its 360,000.
    TgPrintActive = 0;
    const double centre[2] = {0, 0};
    double step = 0;
    EXPECT_EQ(diCalcArcDiv(1.36e13, &step), 1);
    EXPECT_EQ(drCircle2Tess(0, centre, 1.36e13), 1);
    // From here the step comes from printArcStep again and no longer from the radius. It is stored
    // as a float, which is why the result is compared as one.
    TgPrintActive = 1;
    pub().printArcStep = 0.001f;
    ASSERT_EQ(diCalcArcDiv(1.0, &step), 0);
    EXPECT_FLOAT_EQ(float(step), 0.001f);
}

}  // namespace
}  // namespace prim_test
