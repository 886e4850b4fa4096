// Zoom and fitting on a started library: zoom to everything through the
// host's draw callback and the bounding-box device, the shared extent
// computation, box fits and the perspective toggle that measures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/history.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/views.h>
#include <morvel/disp/zoom.h>

#include "errlog.h"
#include "gl/library_test.h"

namespace {

// What the host's draw callback does; the drawing reaches the device as
// the projected primitives hand it device points.
std::function<void()> gDraw;
int gDraws = 0;
int gDeviceDuringDraw = -1;
int gHostRedraws = 0;

int onDraw(int) {
    ++gDraws;
    gDeviceDuringDraw = YkDispPubVars::get(nullptr).curDevice;
    if (gDraw) gDraw();
    return 0;
}
int onHostRedraw() {
    ++gHostRedraws;
    return 0;
}

class Zoom : public morvel::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        if (HasFatalFailure())
            return;
        gDraw = nullptr;
        gDraws = gHostRedraws = 0;
        gDeviceDuringDraw = -1;
        diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(onDraw)), 0, nullptr);
        TgDspPtrs.viewChanged = onHostRedraw;
        ASSERT_EQ(view().xScale, 2.0f);
        ASSERT_EQ(view().devWidth, 400.0f);
        ASSERT_EQ(view().devHeight, 400.0f);
    }
    void TearDown() override {
        LibraryTest::TearDown();
    }
    static YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }
    static DspView& view() { return *pub().curView; }
    static const YkViewStack& history() {
        return YkDispPriVars::get(nullptr).viewStacks[pub().dspWin->active];
    }
    // Draws a rectangle of device points from (x0, y0) to (x1, y1).
    static void drawDeviceBox(float x0, float y0, float x1, float y1) {
        gDraw = [=] {
            const float xy[] = {x0, y0, x1, y1};
            pub().devTable.polyline(2, xy);
        };
    }
};

TEST_F(Zoom, AllFitsTheDrawingWithAMargin) {
    // 200 x 100 pixels, a plane rectangle of 100 x 50 centred on (10, 45).
    drawDeviceBox(120, 60, 320, 160);
    ASSERT_EQ(diZoomAll(0), 0);
    EXPECT_EQ(gDraws, 1);
    EXPECT_EQ(gDeviceDuringDraw, DISP_DEV_BBOX);
    EXPECT_EQ(pub().curDevice, DISP_DEV_SCREEN);
    EXPECT_FLOAT_EQ(view().extent, 105.0f);
    EXPECT_NEAR(view().frame.m[0][3], 10.0, 1e-5);
    EXPECT_NEAR(view().frame.m[1][3], 45.0, 1e-5);
    EXPECT_NEAR(view().frame.m[2][3], 0.0, 1e-9);
    EXPECT_EQ(history().count, 1);
    EXPECT_EQ(history().views[0].extent, 200.0f);  // the state before the zoom
    EXPECT_EQ(gHostRedraws, 0);
}

TEST_F(Zoom, RedrawByTheLibraryOrByTheHost) {
    drawDeviceBox(120, 60, 320, 160);
    pub().zoomRedrawByHost = 0;
    ASSERT_EQ(diZoomAll(1), 0);
    EXPECT_EQ(gDraws, 2);  // measure, then draw

    gDraws = gHostRedraws = 0;
    pub().zoomRedrawByHost = 1;
    ASSERT_EQ(diZoomAll(1), 0);
    EXPECT_EQ(gDraws, 1);
    EXPECT_GE(gHostRedraws, 1);
}

TEST_F(Zoom, EmptyDrawingChangesOnlyTheHistory) {
    const DspView before = view();
    ASSERT_EQ(diZoomAll(0), 0);
    EXPECT_EQ(gDraws, 1);
    EXPECT_EQ(diCmpVu(&before, &view()), 0);
    EXPECT_EQ(history().count, 1);
}

TEST_F(Zoom, ActiveViewOutsideTheRangeIsRefused) {
    morvel::test::ErrLogCapture log;
    const int active = pub().dspWin->active;
    pub().dspWin->active = 12;
    EXPECT_EQ(diInqZoomLimits(), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), 102));
    EXPECT_EQ(gDraws, 0);
    pub().dspWin->active = active;
}

TEST_F(Zoom, ExtentForRectanglesAndViewportShapes) {
    struct Case {
        float w, h;           // rectangle
        float devW, devH;     // viewport, one pixel a unit
        float extent;
    } cases[] = {
        {1, 2, 400, 400, 2},   // tall in a square viewport: its height
        {1, 2, 800, 400, 2},   // tall in a wide viewport: its height
        {1, 2, 400, 800, 1},   // tall in a viewport as tall as it: its width
        {2, 1, 400, 800, 2},   // wide in a tall viewport: its width
        {2, 1, 800, 400, 1},   // wide in a viewport as wide as it: its height
        {100, 50, 400, 400, 100},  // in between: interpolated
    };
    for (const Case& c : cases) {
        DspView v = view();
        v.devWidth = c.devW;
        v.devHeight = c.devH;
        v.xScale = v.yScale = 1;
        const float rect[4] = {-c.w / 2, c.w / 2, c.h / 2, -c.h / 2};
        ASSERT_EQ(diCalcVuExt(&v, rect), 0);
        EXPECT_FLOAT_EQ(v.extent, c.extent) << c.w << "x" << c.h << " in " << c.devW << "x" << c.devH;
    }
}

TEST_F(Zoom, BoundingBoxFits) {
    ASSERT_EQ(diSetVuBndBox(0, 1, 2, 3, 0, 3, 4, 1), 0);
    EXPECT_FLOAT_EQ(view().extent, 4.0f);
    EXPECT_NEAR(view().frame.m[0][3], 2.5, 1e-9);
    EXPECT_NEAR(view().frame.m[1][3], 3.5, 1e-9);
    EXPECT_EQ(history().count, 1);
    EXPECT_EQ(gHostRedraws, 0);

    const DspView before = view();
    EXPECT_EQ(diSetVuBndBox2(1, 1, 4.0, 1, 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(diCmpVu(&before, &view()), 0);
    EXPECT_EQ(history().count, 1);
}

TEST_F(Zoom, RegionAndAreaById) {
    morvel::test::ErrLogCapture log;
    const float world[4] = {0, 40, 0, 20};
    ASSERT_EQ(diSetVuRegion(0, world), 0);
    EXPECT_NEAR(pub().dspWin->views[0].frame.m[0][3], 20, 1e-6);
    EXPECT_NEAR(pub().dspWin->views[0].frame.m[1][3], 10, 1e-6);
    EXPECT_FLOAT_EQ(pub().dspWin->views[0].extent, 40);  // wide in a square viewport
    EXPECT_EQ(diSetVuRegion(12, world), 1);
    EXPECT_EQ(diSetVuAreaById(-1, world), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), 102));
}

TEST_F(Zoom, PerspectiveOnAnEmptyDrawingTakesTheEyeFromTheExtent) {
    ASSERT_EQ(view().perspective, 0);
    ASSERT_EQ(view().front, 200.0f);
    ASSERT_EQ(diTogVuProj(), 0);
    EXPECT_EQ(view().perspective, 1);
    EXPECT_EQ(gDraws, 1);
    // max(sqrt(2) x 200 / 2, 200) = 200, which is not beyond the front plane.
    EXPECT_FLOAT_EQ(view().eye, 204.0f);
    EXPECT_GE(gHostRedraws, 1);

    // Back to parallel keeps the distances.
    ASSERT_EQ(diTogVuProj(), 0);
    EXPECT_EQ(view().perspective, 0);
    EXPECT_FLOAT_EQ(view().eye, 204.0f);
}

TEST_F(Zoom, PerspectiveTakesTheEyeFromTheDrawingsDiagonal) {
    drawDeviceBox(0, 0, 600, 800);  // a diagonal of 1000 pixels, 500 units
    ASSERT_EQ(diTogVuProj(), 0);
    EXPECT_FLOAT_EQ(view().eye, 500.0f);
}

// Values that are no numbers (and positions that are not finite) are
// refused with the call's alert, and the view is left as it was.
TEST_F(Zoom, ViewSettersRefuseValuesThatAreNoNumbers) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    const float nanf = std::nanf("");
    struct Case {
        const char* what;
        std::function<int()> call;
        int alert;
    };
    _Dmatrix3 badFrame = TgIdentMat;
    badFrame.m[1][3] = nan;
    DspView badExtent = view(), badEye = view(), badFront = view(), badBack = view(), badMat = view();
    badExtent.extent = nanf;
    badEye.eye = nanf;
    badFront.front = nanf;
    badBack.back = nanf;
    badMat.frame = badFrame;
    const float nanRect[4] = {0, 10, nanf, 10};
    const float infRect[4] = {0, INFINITY, 0, 10};
    const Case cases[] = {
        {"diInitVu NaN extent", [&] { return diInitVu(0, nan); }, 204},
        {"diSetVuExt NaN", [&] { return diSetVuExt(nan); }, 204},
        {"diSetVuParam NaN extent", [&] { return diSetVuParam(0, &badExtent); }, 204},
        {"diSetVuParam NaN frame", [&] { return diSetVuParam(0, &badMat); }, 204},
        {"diSetVuParam NaN eye", [&] { return diSetVuParam(0, &badEye); }, 105},
        {"diSetVuParam NaN front", [&] { return diSetVuParam(0, &badFront); }, 106},
        {"diSetVuParam NaN back", [&] { return diSetVuParam(0, &badBack); }, 107},
        {"diSetVuAreaById NaN", [&] { return diSetVuAreaById(0, nanRect); }, 204},
        {"diSetVuAreaById infinite", [&] { return diSetVuAreaById(0, infRect); }, 204},
        {"diSetVuMat NaN", [&] { return diSetVuMat(&badFrame); }, 204},
        {"diSetVuBndBox infinite", [&] { return diSetVuBndBox(1, 0, 0, 0, 0, inf, 10, 10); }, 204},
        {"diSetVuBndBox NaN", [&] { return diSetVuBndBox(1, 0, 0, 0, 0, 10, nan, 10); }, 204},
    };
    for (const Case& c : cases) {
        const DspView before = view();
        morvel::test::ErrLogCapture log;
        EXPECT_EQ(c.call(), 1) << c.what;
        EXPECT_TRUE(log.has(TqDispErrID(), c.alert)) << c.what;
        EXPECT_EQ(std::memcmp(&before, &view(), sizeof before), 0) << c.what;
    }
    // Null records are refused without being read.
    EXPECT_EQ(diSetVuArea(nullptr, nullptr), 1);
    EXPECT_EQ(diSetVuArea(&view(), nullptr), 1);
    EXPECT_EQ(diCalcVuExt(nullptr, nanRect), 1);
    EXPECT_EQ(diSetVuRegion(0, nullptr), 1);
    // An infinite extent is clamped, as any other too large one.
    EXPECT_EQ(diSetVuExt(inf), 0);
    EXPECT_EQ(view().extent, 1e6f);
}

}  // namespace
