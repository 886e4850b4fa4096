// Conversions between the coordinate spaces through the current view.
#include <morvel/disp/globals.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "recording_tables.h"

namespace {

using morvel::test::RecordingTables;

// The expected numbers in these tests rest on the initial view: device (200, 200) shows the world
// origin, one world unit covers two pixels, and device y grows downwards while world y grows
// upwards. Changing that start view changes nearly every literal below.
class Conversions : public ::testing::Test {
protected:
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    DspWin& win = *YkDispPubVars::get(nullptr).dspWin;
    RecordingTables rec;

    void SetUp() override { diViewSetPipe(); }

    // A turned and moved frame for view 0: right (0, 1, 0), up (-1, 0, 0),
    // toward the viewer (0, 0, 1), centre (10, 20, 30).
    void turnFrame()
    {
        _Dmatrix3 f = TgIdentMat;
        diRotMat(0, 0, 1, M_PI / 2, &f);
        // The centre is written after the rotation, so it is exactly (10, 20, 30) whatever the
        // rotation does to the last column.
        f.m[0][3] = 10, f.m[1][3] = 20, f.m[2][3] = 30;
        ASSERT_EQ(diSetVuMat(&f), 0);
    }
};

TEST_F(Conversions, DeviceAndWorldOnTheInitialView)
{
    struct Case {
        int dev[2];
        float world[3];
    };
    // For device (300, 100), x is (300 - 200) / 2 = 50 and y is (200 - 100) / 2 = 50.
    const Case cases[] = {{{200, 200}, {0, 0, 0}}, {{300, 100}, {50, 50, 0}}, {{0, 400}, {-100, -100, 0}}};
    for (const Case& c : cases) {
        float w[3];
        ASSERT_EQ(diDevToWld(c.dev, w), 0);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(w[i], c.world[i]) << c.dev[0] << " " << i;
        double pd[3];
        ASSERT_EQ(diDevToPlnDP(c.dev, pd), 0);
        EXPECT_DOUBLE_EQ(pd[0], c.world[0]);
    }
    // These cases pin the conversion to whole pixels. Plane x -0.3 gives 199.4 and must become
    // 199. Plane x -100.2 gives -0.4 and must become 0, where rounding down would give -1.
    const struct {
        float plane[2];
        int dev[2];
    } toDevice[] = {{{50, 50}, {300, 100}}, {{-0.3f, 0}, {199, 200}}, {{-100.2f, 100.2f}, {0, 0}}};
    for (const auto& c : toDevice) {
        int d[2];
        ASSERT_EQ(diPlnToDev(c.plane, d), 0);
        EXPECT_EQ(d[0], c.dev[0]) << c.plane[0];
        EXPECT_EQ(d[1], c.dev[1]) << c.plane[0];
    }
}

TEST_F(Conversions, DeviceToObjectUndoesTheModellingMatrixEvenWhenFlagged)
{
    pub.modelMat = TgIdentMat;
    pub.modelMat.m[0][3] = 10;  // the flag stays set: the numbers count
    const int centre[2] = {200, 200};
    float o[3];
    // The device centre is the world origin. The modelling matrix adds 10 to x, so the object
    // point that lands there has x = -10; in the forward direction 1 becomes 11.
    ASSERT_EQ(diDevToObj(centre, o), 0);
    EXPECT_FLOAT_EQ(o[0], -10);
    EXPECT_FLOAT_EQ(o[1], 0);
    double od[3];
    ASSERT_EQ(diDevToObjDP(centre, od), 0);
    EXPECT_DOUBLE_EQ(od[0], -10);
    float p[3] = {1, 2, 3};
    ASSERT_EQ(diObjToWld(p), 0);
    EXPECT_FLOAT_EQ(p[0], 11);
}

TEST_F(Conversions, WorldDeviceRoundTripThroughATurnedFrame)
{
    turnFrame();
    // Here view x is 17 - 20 = -3 and view y is 10 - 13 = -3, which gives device (194, 206). The
    // depth of -40 has no influence, and the way back cannot recover it: z returns as 30, the
    // depth of the frame centre.
    const float world[3] = {13, 17, -40};
    float dev[2];
    ASSERT_EQ(diWldToRdev(world, dev), 0);
    // View x is world y - 20, view y is 10 - world x.
    EXPECT_FLOAT_EQ(dev[0], 200 + 2 * (17 - 20));
    EXPECT_FLOAT_EQ(dev[1], 200 - 2 * (10 - 13));
    float back[3];
    ASSERT_EQ(diRdevToWld(dev, back), 0);
    // The view plane point through the frame centre.
    EXPECT_NEAR(back[0], 13, 1e-4);
    EXPECT_NEAR(back[1], 17, 1e-4);
    EXPECT_NEAR(back[2], 30, 1e-4);

    float local[3] = {13, 17, -40};
    ASSERT_EQ(diWldToLoc(&pub.curView->frame, local), 0);
    // Depth is measured from the frame centre: -40 - 30 = -70.
    EXPECT_NEAR(local[2], -70, 1e-4);
    ASSERT_EQ(diLocToWld(&pub.curView->frame, local), 0);
    EXPECT_NEAR(local[0], 13, 1e-4);
    double localD[3] = {13, 17, -40};
    ASSERT_EQ(diWldToLocDP(&pub.curView->frame, localD), 0);
    ASSERT_EQ(diLocToWldDP(&pub.curView->frame, localD), 0);
    EXPECT_NEAR(localD[1], 17, 1e-12);

    // The object roads agree with viewMat once a modelling matrix is pushed.
    _Dmatrix3 t = TgIdentMat;
    // The copy of TgIdentMat brings its set flag along, which is cleared because t now holds a
    // real offset. That offset lifts the object z of -45 to the world z of -40 used above, so both
    // object conversions must reach the same device point as the world one.
    t.flag = 0;
    t.m[2][3] = 5;
    ASSERT_EQ(diMatPush(&t), 0);
    const float object[3] = {13, 17, -45};
    float viaViewMat[2], viaFrame[3];
    ASSERT_EQ(diObjToDev(object, viaViewMat), 0);
    ASSERT_EQ(diObjToDev3(object, viaFrame), 0);
    EXPECT_FLOAT_EQ(viaViewMat[0], dev[0]);
    EXPECT_FLOAT_EQ(viaFrame[0], dev[0]);
    EXPECT_FLOAT_EQ(viaFrame[1], dev[1]);
    EXPECT_FLOAT_EQ(viaFrame[2], -70 * 2);  // view z in pixels
}

TEST_F(Conversions, WorldToDeviceIgnoresAndKeepsTheModellingMatrix)
{
    const float world[3] = {50, 50, 0};
    int expected[2];
    ASSERT_EQ(diWldToDev(world, expected), 0);
    EXPECT_EQ(expected[0], 300);
    EXPECT_EQ(expected[1], 100);
    _Dmatrix3 t = TgIdentMat;
    t.flag = 0;
    t.m[0][3] = 40;
    // If the modelling offset were applied, x would be 50 + 40 = 90 and the device x 380. It must
    // stay 300, and the flag checked at the end must still be the 0 stored here.
    pub.modelMat = t;
    int d[2];
    ASSERT_EQ(diWldToDev(world, d), 0);
    EXPECT_EQ(d[0], 300);
    EXPECT_EQ(d[1], 100);
    EXPECT_EQ(pub.modelMat.flag, 0);
}

TEST_F(Conversions, PerspectiveScalesByEyeOverTheEyeDistance)
{
    win.views[0].perspective = 1;  // eye 400
    // The perspective field is written directly, so the view has to be set again before a
    // conversion can use it. The factor at z = 200 is then 400 / (400 - 200) = 2.
    DspSetVu();
    const float half[3] = {10, 0, 200};
    float dev[2];
    ASSERT_EQ(diObjToDev(half, dev), 0);
    EXPECT_FLOAT_EQ(pub.perspScale, 2);
    EXPECT_FLOAT_EQ(dev[0], 200 + 2 * 10 * 2);
    float scr[3];
    ASSERT_EQ(diObjToScr(half, scr), 0);
    EXPECT_FLOAT_EQ(scr[0], 20);
    EXPECT_FLOAT_EQ(scr[2], 200);

    // At the eye and beyond the factor is eye / 1e-12.
    const float atEye[3] = {1, 0, 400};
    ASSERT_EQ(diObjToDev(atEye, dev), 0);
    EXPECT_FLOAT_EQ(pub.perspScale, 4e14f);

    // Such a point lies far beyond the int range: integer results clamp.
    const float far[3] = {1, -1, 500};
    // Converting a float outside the int range is undefined in C++, so the clamp has to come
    // before the cast. World y of -1 lies below the centre, and since device y grows downwards it
    // clamps to INT_MAX as x does; the plane point further down has both signs the other way
    // round.
    int d[2];
    ASSERT_EQ(diWldToDev(far, d), 0);
    EXPECT_EQ(d[0], INT_MAX);
    EXPECT_EQ(d[1], INT_MAX);
    const float farPlane[2] = {-1e30f, 1e30f};
    ASSERT_EQ(diPlnToDev(farPlane, d), 0);
    EXPECT_EQ(d[0], INT_MIN);
    EXPECT_EQ(d[1], INT_MIN);

    // The viewport-relative form keeps its factor to itself.
    pub.perspScale = 7;
    // The planted 7 must neither be used nor overwritten: the result is computed with the factor
    // 2, and 7 is still there afterwards.
    ASSERT_EQ(diObjToScr2(half, scr), 0);
    EXPECT_FLOAT_EQ(pub.perspScale, 7);
    EXPECT_FLOAT_EQ(scr[0], 2 * 20 + 200);
    EXPECT_FLOAT_EQ(scr[2], -2 * 400.0f / 400);
}

TEST_F(Conversions, ViewportRelativeAndNormalisedForms)
{
    const float centre[3] = {0, 0, 0};
    float scr[3];
    ASSERT_EQ(diObjToScr2(centre, scr), 0);
    EXPECT_FLOAT_EQ(scr[0], 200);
    EXPECT_FLOAT_EQ(scr[1], 200);
    EXPECT_FLOAT_EQ(scr[2], 0);

    // The divisor is the last pixel index, 399, and not the width of 400, so the far edge gives
    // exactly 1. Device y is not turned over: 0 stays 0.
    const float corner[2] = {399, 0};
    float n[2];
    ASSERT_EQ(diDevToNrm(corner, n), 0);
    EXPECT_FLOAT_EQ(n[0], 1);
    EXPECT_FLOAT_EQ(n[1], 0);
    const float rect[4] = {0, 399, 133, 266};
    float nr[4];
    ASSERT_EQ(diLimDevToNrm(rect, nr), 0);
    EXPECT_FLOAT_EQ(nr[1], 1);
    EXPECT_FLOAT_EQ(nr[2], 133 / 399.0f);
}

TEST_F(Conversions, ViewIndexVariantsConvertThroughThatViewAndComeBack)
{
    ASSERT_EQ(diSetVuPort(2, 0.5, 0.5, 1, 1), 0);  // centre (300, 300), scale 1
    // Drops the calls that setting the viewport recorded, so that the count further down belongs
    // to the three conversions alone.
    rec.clear();
    const float o[3] = {10, 10, 0};
    float dev[2], dev3[3], w[3];
    ASSERT_EQ(diObjToDevVuId(2, o, dev), 0);
    EXPECT_FLOAT_EQ(dev[0], 310);
    EXPECT_FLOAT_EQ(dev[1], 290);
    ASSERT_EQ(diObjToDev3VuId(2, o, dev3), 0);
    EXPECT_FLOAT_EQ(dev3[0], 310);
    const int d[2] = {310, 290};
    ASSERT_EQ(diDevToWldVuId(2, d, w), 0);
    EXPECT_FLOAT_EQ(w[0], 10);
    // The visit to view 2 must leave no trace: active view, current view pointer and view matrix
    // are those of view 0 again.
    EXPECT_EQ(win.active, 0);
    EXPECT_EQ(pub.curView, &win.views[0]);
    EXPECT_FLOAT_EQ(pub.viewMat.m[0][0], 1);
    // Each conversion visits the view and returns: two notifications.
    EXPECT_EQ(rec.count("setPipe"), 6);

    // View 0 is already the active one, so no visit is needed and no device call may be recorded.
    // Its own scale applies: 200 + 2 * 10 = 220.
    rec.clear();
    ASSERT_EQ(diObjToDevVuId(0, o, dev), 0);
    EXPECT_FLOAT_EQ(dev[0], 220);
    EXPECT_TRUE(rec.calls().empty());
}

}  // namespace
