// Views of the window record: cameras, viewports and their whole-pixel
// rounding, the active view, the visible list and the view-change
// notification, against a recording device and host.
#include <morvel/disp/globals.h>
#include <morvel/disp/borders.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/echo.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "errlog.h"
#include "recording_tables.h"

namespace {

constexpr int kAlertViewIndex = 102;
constexpr int kAlertViewport = 103;

using morvel::test::ErrLogCapture;
using morvel::test::RecordingTables;

// The tests reach the environment's public variables and its window record by reference and edit
// them in place without putting values back, so each test relies on starting with a 400 by 400
// window in which only view 0 is visible.
class Views : public ::testing::Test {
protected:
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    DspWin& win = *YkDispPubVars::get(nullptr).dspWin;
    RecordingTables rec;

    // Shows exactly the listed views, the first one active.
    void showOnly(std::vector<int> ids)
    {
        // The flags and the list are written directly rather than through diSetVuVis, which would
        // clear rectangles or call the host. The list must hold at least one id, because its front
        // becomes the active view.
        for (int i = 0; i < 12; ++i) win.views[i].visible = 0;
        win.visibleCount = 0;
        for (int id : ids) {
            win.views[id].visible = 1;
            win.visibleIds[win.visibleCount++] = id;
        }
        // Switching to another view reaches the device, so the recording is emptied afterwards and
        // a test sees only its own calls.
        diSetVu(ids.front());
        rec.clear();
    }
};

TEST_F(Views, ANewEnvironmentHasTwelveFullWindowViewsWithViewZeroVisibleAndActive)
{
    EXPECT_EQ(win.active, 0);
    EXPECT_EQ(pub.curView, &win.views[0]);
    ASSERT_EQ(win.visibleCount, 1);
    EXPECT_EQ(win.visibleIds[0], 0);
    for (int i = 0; i < 12; ++i) {
        const DspView& v = win.views[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(v.visible, i == 0 ? 1 : 0);
        // The defaults hang together: the eye stands at twice the extent, the edges are inclusive
        // pixels (399 - 0 + 1 = 400 wide), and 400 pixels over an extent of 200 give a scale of 2.
        EXPECT_EQ(v.extent, 200.0f);
        EXPECT_EQ(v.front, 200.0f);
        EXPECT_EQ(v.back, -200.0f);
        EXPECT_EQ(v.eye, 400.0f);
        EXPECT_EQ(v.devLeft, 0.0f);
        EXPECT_EQ(v.devRight, 399.0f);
        EXPECT_EQ(v.devTop, 0.0f);
        EXPECT_EQ(v.devBottom, 399.0f);
        EXPECT_EQ(v.devWidth, 400.0f);
        EXPECT_EQ(v.devHeight, 400.0f);
        EXPECT_EQ(v.centreX, 200.0f);
        EXPECT_EQ(v.centreY, 200.0f);
        EXPECT_EQ(v.xScale, 2.0f);
        EXPECT_EQ(v.yScale, 2.0f);
    }
}

TEST_F(Views, InitVuGivesTheSameCameraAsCreationWithAClampedExtent)
{
    // Two camera fields are spoiled after the snapshot, so the byte comparison passes only if
    // diInitVu resets them and leaves the rest, viewport included, as creation made it.
    DspView before = win.views[4];
    win.views[4].perspective = 1;
    win.views[4].extent = 7;
    ASSERT_EQ(diInitVu(4, 200), 0);
    EXPECT_EQ(0, std::memcmp(&before, &win.views[4], sizeof before));

    // The extent is clamped to 0.001 .. 1e6 before the eye is derived from it: asking for 1e9
    // keeps 1e6 and puts the eye at 2e6, not 2e9.
    for (auto [asked, kept] : {std::pair{1e9, 1e6f}, {0.0, 0.001f}, {-5.0, 0.001f}}) {
        ASSERT_EQ(diInitVu(4, asked), 0);
        EXPECT_EQ(win.views[4].extent, kept) << asked;
        EXPECT_EQ(win.views[4].eye, 2 * kept) << asked;
    }
}

// One side of a viewport is rounded to whole pixels: the far edge is floored
// while the near edge lies within 10 pixels of the window's edge, else the
// near edge is raised and the far edge keeps its fraction.
TEST_F(Views, ViewportsRoundOneSideToWholePixels)
{
    // With an odd width the middle falls on a half pixel: 0.5 * 801 = 400.5 is raised to 401. A
    // far edge is its fraction of the last pixel, so 0.751 * 800 = 600.8.
    win.width = 801;
    win.height = 801;
    struct Case {
        double x0, x1;
        float left, right, width, centre;
    };
    // The width counts both edge pixels and the centre is the near edge plus half the width. In
    // the last row that is 600.8 - 401 + 1 = 200.8 and 401 + 100.4 = 501.4.
    const Case cases[] = {
        {0.0, 1.0, 0, 800, 801, 400.5f},
        {0.5, 1.0, 401, 800, 400, 601},
        {0.0, 0.501f, 0, 400, 401, 200.5f},
        {0.5, 0.751f, 401, 600.8f, 200.8f, 501.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        // The same pair of fractions goes to x and y, and the window is square, so one set of
        // expected edges serves both directions.
        ASSERT_EQ(diSetVuPort(2, c.x0, c.x0, c.x1, c.x1), 0);
        const DspView& v = win.views[2];
        EXPECT_FLOAT_EQ(v.devLeft, c.left);
        EXPECT_FLOAT_EQ(v.devRight, c.right);
        EXPECT_FLOAT_EQ(v.devWidth, c.width);
        EXPECT_FLOAT_EQ(v.centreX, c.centre);
        // The same rounding in y.
        EXPECT_FLOAT_EQ(v.devTop, c.left);
        EXPECT_FLOAT_EQ(v.devBottom, c.right);
        // The record keeps the fractions as asked, not the rounded pixels; diResetVuPort needs
        // them to work out the edges again after a resize.
        EXPECT_EQ(v.vpX0, float(c.x0));
        EXPECT_EQ(v.vpX1, float(c.x1));
    }
}

TEST_F(Views, TheExtentSpansTheShorterSideAfterThePixelAspect)
{
    // The shorter side is the height, so the scale is 200 pixels / extent 200 = 1.
    ASSERT_EQ(diSetVuPort(0, 0, 0, 1, 0.5), 0);  // 400 wide, 200 high
    EXPECT_FLOAT_EQ(win.views[0].yScale, 1.0f);
    EXPECT_FLOAT_EQ(win.views[0].xScale, 1.0f);
    win.pixelAspect = 2;
    // The height still decides: yScale = 400 / 200 = 2, and xScale is that divided by the pixel
    // aspect, 1.
    ASSERT_EQ(diSetVuPort(0, 0, 0, 0.5, 1), 0);  // 200 wide, 400 high: 400 > 200 * 2 is false
    EXPECT_FLOAT_EQ(win.views[0].yScale, 2.0f);
    EXPECT_FLOAT_EQ(win.views[0].xScale, 1.0f);
    // Now 400 > 100 * 2 holds and the width decides: xScale = 100 / 200 = 0.5, and yScale is that
    // times the pixel aspect, 1.
    ASSERT_EQ(diSetVuPort(0, 0, 0, 0.25, 1), 0);  // 100 wide, 400 high
    EXPECT_FLOAT_EQ(win.views[0].xScale, 0.5f);
    EXPECT_FLOAT_EQ(win.views[0].yScale, 1.0f);
}

TEST_F(Views, InvalidViewportsLog103AndChangeNothing)
{
    // Each row breaks one rule in one direction: the edges are in the wrong order, or one of them
    // lies outside 0 .. 1.
    const double bad[][4] = {
        {0.6, 0, 0.5, 1}, {-0.1, 0, 1, 1}, {0, 0, 1.1, 1}, {0, 0.7, 1, 0.2}, {0, -1, 1, 1}, {0, 0, 1, 2},
    };
    // The copy covers the whole window record, so a change to any view or to the visible list
    // would show, not only one to the view addressed.
    const DspWin before = win;
    for (const auto& b : bad) {
        ErrLogCapture log;
        EXPECT_EQ(diSetVuPort(0, b[0], b[1], b[2], b[3]), 1);
        EXPECT_TRUE(log.has(TqDispErrID(), kAlertViewport));
        EXPECT_EQ(dspWinSetViewPort(&win, 0, b[0], b[1], b[2], b[3]), 1);
    }
    EXPECT_EQ(0, std::memcmp(&before, &win, sizeof before));
    EXPECT_TRUE(rec.calls().empty());

    // A record with a bad viewport is refused whole.
    DspView record = win.views[1];
    // The new extent is valid in itself. It would show up in the comparison below if diSetVuDef
    // copied camera fields before it had checked the viewport.
    record.extent = 50;
    record.vpX0 = 0.9f;
    record.vpX1 = 0.1f;
    ErrLogCapture log;
    EXPECT_EQ(diSetVuDef(1, &record), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), kAlertViewport));
    EXPECT_EQ(0, std::memcmp(&before, &win, sizeof before));
}

TEST_F(Views, ViewIndicesOutsideZeroToElevenAreRefusedWith102)
{
    DspView record = win.views[0];
    // Each entry turns its call into one that yields 1 on refusal. diSetVu and diSetVu2 return
    // nothing, so their 1 is a constant and only the log entry tests them; diPntInVu2 answers 0
    // for a bad index, hence the subtraction.
    const std::vector<std::pair<const char*, std::function<int(int)>>> calls = {
        {"diSetVuDef", [&](int i) { return diSetVuDef(i, &record); }},
        {"diInqVuDef", [&](int i) { return diInqVuDef(i, &record); }},
        {"diSetVuAct", [](int i) { return diSetVuAct(i); }},
        {"diSetVuParam", [&](int i) { return diSetVuParam(i, &record); }},
        {"diSetVuVis", [](int i) { return diSetVuVis(i, 1); }},
        {"diSetVuPort", [](int i) { return diSetVuPort(i, 0, 0, 1, 1); }},
        {"diInitVu", [](int i) { return diInitVu(i, 10); }},
        {"diSetVuScale", [](int i) { return diSetVuScale(i); }},
        {"dspWinInitView", [&](int i) { return dspWinInitView(&win, i, 10); }},
        {"dspWinSetViewPort", [&](int i) { return dspWinSetViewPort(&win, i, 0, 0, 1, 1); }},
        {"diSetVu", [](int i) { diSetVu(i); return 1; }},
        {"diSetVu2", [](int i) { diSetVu2(i); return 1; }},
        {"diPntInVu2", [](int i) { const float p[2] = {1, 1}; return 1 - diPntInVu2(i, p); }},
        {"diObjToDevVuId", [](int i) { const float o[3] = {}; float d[2]; return diObjToDevVuId(i, o, d); }},
        {"diObjToDev3VuId", [](int i) { const float o[3] = {}; float d[3]; return diObjToDev3VuId(i, o, d); }},
        {"diDevToWldVuId", [](int i) { const int d[2] = {}; float w[3]; return diDevToWldVuId(i, d, w); }},
    };
    const DspWin before = win;
    for (const auto& [name, call] : calls) {
        // The negative index is -2 because diInqVuDef takes -1 as the active view. 12 is the first
        // index past the end.
        for (int index : {-2, 12, 1000}) {
            ErrLogCapture log;
            EXPECT_EQ(call(index), 1) << name << " " << index;
            EXPECT_TRUE(log.has(TqDispErrID(), kAlertViewIndex)) << name << " " << index;
        }
    }
    EXPECT_EQ(0, std::memcmp(&before, &win, sizeof before));
    EXPECT_EQ(pub.curView, &win.views[0]);
    EXPECT_TRUE(rec.calls().empty());
    // The visibility query answers 0 for a bad index. It does not take -1 as the active view,
    // since view 0 is active and visible here and the answer is still 0.
    EXPECT_EQ(diInqVuVis(12), 0);
    EXPECT_EQ(diInqVuVis(-1), 0);
}

// Every view edit ends in the pipeline, the device's setPipe and then the
// environment's callback, the last only on the screen device.
TEST_F(Views, ViewEditsNotifyThePipelineTheDeviceAndThenTheHost)
{
    _Dmatrix3 frame = TgIdentMat;
    frame.flag = 0;
    frame.m[0][3] = 30;
    float seen = 0;
    // The hook samples viewMat at the moment the device is told, which proves that the matrix is
    // computed before setPipe and not merely by the end of the call.
    rec.onCall = [&](const std::string& name) {
        if (name == "setPipe") seen = float(pub.viewMat.m[0][3]);
    };
    ASSERT_EQ(diSetVuMat(&frame), 0);
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"setPipe", "event.viewChanged"}));
    // viewMat is the inverse of the frame, so moving the frame by +30 in x appears as -30.
    EXPECT_EQ(seen, -30.0f) << "the device saw a stale viewMat";

    rec.clear();
    ASSERT_EQ(diSetVuExt(100), 0);
    EXPECT_EQ(win.views[0].extent, 100.0f);
    EXPECT_EQ(win.views[0].xScale, 4.0f);
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"setPipe", "event.viewChanged"}));

    rec.clear();
    // With another device current, setPipe is still sent but the host's callback is held back.
    pub.curDevice = 1;
    diSetVu2(0);
    EXPECT_EQ(rec.calls(), std::vector<std::string>{"setPipe"});

    rec.clear();
    pub.curDevice = 0;
    // A missing callback is skipped; the switch and the device call go ahead without it.
    rec.unsetEventViewChanged();
    diSetVu(3);
    EXPECT_EQ(rec.calls(), std::vector<std::string>{"setPipe"});
    EXPECT_EQ(win.active, 3);
    EXPECT_EQ(pub.curView, &win.views[3]);
    rec.clear();
    // diSetVu does nothing for the view that is already active, whereas diSetVu2(0) above sent
    // setPipe again for the active view.
    diSetVu(3);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(Views, SetVu2AnnouncesTheActiveViewAfterVisitingAnother)
{
    diSetVu2(5);
    EXPECT_EQ(win.active, 0);
    EXPECT_EQ(pub.curView, &win.views[0]);
    // The device is told twice, once for view 5 and once for the return to view 0; the active
    // index never ends up on the visited view.
    EXPECT_EQ(rec.count("setPipe"), 2);
    EXPECT_EQ(rec.calls().back(), "event.viewChanged");
}

TEST_F(Views, UpdVuPointsThePipelineAtViewZeroAndKeepsTheActiveIndex)
{
    // The fields are set directly so that the active index and view 0 differ without any
    // notification. Afterwards curView and views[active] are different views, and a caller of
    // diUpdVu must not take them for the same.
    win.active = 2;
    pub.curView = &win.views[2];
    win.views[0].frame.flag = 0;
    win.views[0].frame.m[1][3] = 5;
    diUpdVu();
    EXPECT_EQ(win.active, 2);
    EXPECT_EQ(pub.curView, &win.views[0]);
    EXPECT_EQ(pub.viewMat.m[1][3], -5.0);
    EXPECT_EQ(rec.calls(), std::vector<std::string>{"setPipe"});
}

TEST_F(Views, ViewportChangesOfVisibleViewsNotifyAndHiddenOnesDoNot)
{
    // View 4 is hidden, so its new viewport is stored silently. The reset below picks it up, as
    // its right edge of 399 in the 800 pixel window shows.
    ASSERT_EQ(diSetVuPort(4, 0, 0, 0.5, 0.5), 0);
    EXPECT_TRUE(rec.calls().empty());
    ASSERT_EQ(diSetVuPort(0, 0, 0, 0.5, 0.5), 0);
    EXPECT_EQ(rec.count("setPipe"), 1);
    EXPECT_EQ(win.views[0].xScale, 1.0f);

    // After a resize every view follows its stored viewport.
    win.width = win.height = 800;
    rec.clear();
    ASSERT_EQ(diResetVuPort(), 0);
    EXPECT_EQ(win.views[0].devRight, 399.0f);  // floor(799 * 0.5)
    EXPECT_EQ(win.views[4].devRight, 399.0f);
    // View 7 still has the full viewport, so it follows the window: its last pixel is 799 and its
    // scale 800 / 200 = 4.
    EXPECT_EQ(win.views[7].devRight, 799.0f);
    EXPECT_EQ(win.views[7].xScale, 4.0f);
    EXPECT_EQ(rec.count("setPipe"), 1);
}

TEST_F(Views, HidingAViewClearsItAndRebuildsTheListAndShowingOneAsksTheHost)
{
    showOnly({0, 3, 5});
    ASSERT_EQ(diSetVuVis(3, 0), 0);
    EXPECT_EQ(win.visibleCount, 2);
    EXPECT_EQ(win.visibleIds[0], 0);
    EXPECT_EQ(win.visibleIds[1], 5);
    EXPECT_EQ(win.visibleIds[2], 5);  // beyond the count: stale, not cleared
    EXPECT_EQ(win.active, 0);
    EXPECT_EQ(pub.curView, &win.views[0]);
    ASSERT_EQ(rec.clearRects.size(), 1u);
    // Hiding clears the rectangle of that one view and does not ask the host to redraw. Showing a
    // view does the reverse: it asks the host and clears nothing.
    EXPECT_EQ(rec.clearRects[0].wholeWindow, 0);
    EXPECT_EQ(rec.count("host.viewChanged"), 0);

    rec.clear();
    ASSERT_EQ(diSetVuVis(7, 1), 0);
    EXPECT_EQ(win.visibleCount, 3);
    EXPECT_EQ(win.visibleIds[2], 7);
    EXPECT_EQ(rec.count("host.viewChanged"), 1);
    EXPECT_TRUE(rec.clearRects.empty());
    EXPECT_EQ(win.active, 0);

    rec.clear();
    // Setting the state a view already has succeeds without touching the device or the host.
    EXPECT_EQ(diSetVuVis(7, 1), 0);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(diInqVuVis(7), 1);
}

TEST_F(Views, SetVuDefCopiesTheRecordAndKeepsTheVisibleListExact)
{
    // The record still carries the pixel edges of a full-window view. The left edge of 200
    // expected below shows that the edges and scales are derived again from the viewport fractions
    // and not taken from the record.
    DspView record = win.views[0];
    record.visible = 1;
    record.extent = 100;
    record.vpX0 = 0.5f;
    record.vpX1 = 1;
    ASSERT_EQ(diSetVuDef(6, &record), 0);
    EXPECT_EQ(win.visibleCount, 2);
    EXPECT_EQ(win.visibleIds[1], 6);
    EXPECT_EQ(win.views[6].devLeft, 200.0f);
    EXPECT_EQ(win.views[6].xScale, 2.0f);  // 200 wide over an extent of 100

    DspView out;
    // The index is written directly to a view other than 0, so that -1 can be seen to resolve to
    // the active view.
    win.active = 6;
    ASSERT_EQ(diInqVuDef(-1, &out), 0);
    EXPECT_EQ(0, std::memcmp(&out, &win.views[6], sizeof out));
}

TEST_F(Views, SetVuParamCopiesTheCameraOnlyAndClampsTheExtent)
{
    DspView record = win.views[0];
    record.perspective = 1;
    // The border and the viewport are changed in the record only to show that they do not reach
    // the view.
    record.border = 2;
    record.extent = 1e9f;
    record.eye = 33;
    record.vpX1 = 0.5f;
    ASSERT_EQ(diSetVuParam(2, &record), 0);
    const DspView& v = win.views[2];
    EXPECT_EQ(v.perspective, 1);
    EXPECT_EQ(v.border, 0);
    EXPECT_EQ(v.vpX1, 1.0f);
    EXPECT_EQ(v.extent, 1e6f);
    // The eye is taken as given. Clamping the extent does not move it to twice the extent, as
    // diInitVu would.
    EXPECT_EQ(v.eye, 33.0f);
    EXPECT_FLOAT_EQ(v.xScale, 400 / 1e6f);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(Views, ClearAllVuClearsEveryVisibleViewAndKeepsTheActiveOne)
{
    showOnly({0, 3, 5});
    diSetVu(3);
    rec.clear();
    const _Dcolor red = {255, 0, 0};
    ASSERT_EQ(diClearAllVu(1, red, nullptr), 0);
    ASSERT_EQ(rec.clearRects.size(), 3u);
    for (const auto& c : rec.clearRects) {
        // The first argument and the colour must reach every one of the three clears.
        EXPECT_EQ(c.gradient, 1);
        EXPECT_EQ(c.color.r, 255);
    }
    EXPECT_EQ(win.active, 3);
    EXPECT_EQ(pub.curView, &win.views[3]);

    // Only the active view: no switch at all.
    showOnly({4});
    ASSERT_EQ(diClearAllVu(0, red, nullptr), 0);
    // With the active view as the only visible one, no setPipe may appear around the clear.
    EXPECT_EQ(rec.calls(), std::vector<std::string>{"clearRect"});

    ASSERT_EQ(diAllVuOff(), 0);
    EXPECT_EQ(win.visibleCount, 0);
    // Hiding all views clears the device once instead of rectangle by rectangle. With nothing
    // visible, diClearAllVu then succeeds without a device call.
    EXPECT_EQ(rec.count("clear"), 1);
    EXPECT_EQ(diInqVuVis(4), 0);
    rec.clear();
    ASSERT_EQ(diClearAllVu(0, red, nullptr), 0);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(Views, PointTestsUseTheViewRectangleBordersIncluded)
{
    ASSERT_EQ(diSetVuPort(0, 0.5, 0.5, 1, 1), 0);  // 200 .. 399
    const float inside[2] = {200, 399}, outside[2] = {199.5f, 300};
    EXPECT_EQ(diPntInVu(inside), 1);
    EXPECT_EQ(diPntInVu(outside), 0);

    // diPntInVu2 stores the rectangle without rounding.
    win.width = 801;
    // 400.7 lies between the plain edge 0.5 * 801 = 400.5 and the rounded edge 401, so the point
    // counts as inside only without rounding. The query also writes that edge into the view
    // record.
    const float p[2] = {400.7f, 300};
    EXPECT_EQ(diPntInVu2(0, p), 1);
    EXPECT_EQ(win.views[0].devLeft, 400.5f);
}

// Four quadrants: view 1 top left, 2 top right, 3 bottom left, 4 bottom right.
class ViewLayout : public Views {
protected:
    void SetUp() override
    {
        // The quadrants go to views 1 to 4, so view 0 keeps the whole window. In a 400 pixel
        // window the left and upper halves end at pixel 199 and the others start at 200.
        const double q[4][4] = {{0, 0, 0.5, 0.5}, {0.5, 0, 1, 0.5}, {0, 0.5, 0.5, 1}, {0.5, 0.5, 1, 1}};
        for (int i = 0; i < 4; ++i) ASSERT_EQ(diSetVuPort(i + 1, q[i][0], q[i][1], q[i][2], q[i][3]), 0);
    }
};

TEST_F(ViewLayout, PointActivatesTheVisibleViewUnderIt)
{
    const float inThree[2] = {100, 300};
    EXPECT_EQ(diPntVuAct(inThree), 0) << "a single visible view never changes";

    showOnly({1, 2, 3, 4});
    EXPECT_EQ(diPntVuAct(inThree), 1);
    EXPECT_EQ(win.active, 3);
    EXPECT_EQ(pub.curView, &win.views[3]);
    // Activation also updates the border marks: 2 for the active view, 1 for the other visible
    // ones.
    EXPECT_EQ(win.views[3].border, 2);
    EXPECT_EQ(win.views[1].border, 1);
    EXPECT_TRUE(rec.calls().empty()) << "the pipeline is left to the caller";
    EXPECT_EQ(diPntVuAct(inThree), 0) << "already the current view";
}

TEST_F(ViewLayout, HiddenViewsUnderThePointAreNotActivated)
{
    // Views 1 and 3 are hidden; view 3's rectangle holds the point, and so
    // does hidden view 5's whole-window one.
    showOnly({2, 4});
    const float inThree[2] = {100, 300}, inFour[2] = {300, 300};
    EXPECT_EQ(diPntVuAct(inThree), 0);
    EXPECT_EQ(win.active, 2);
    EXPECT_EQ(diPntVuAct(inFour), 1);
    EXPECT_EQ(win.active, 4);
}

TEST_F(ViewLayout, BordersMarkTheActiveViewOfSeveralAndNoneOfOne)
{
    showOnly({1, 2, 3});
    diVportBorderSet(&win);
    EXPECT_EQ(win.views[1].border, 2);
    EXPECT_EQ(win.views[2].border, 1);
    EXPECT_EQ(win.views[4].border, 0);

    showOnly({2});
    // A mark left over from a layout with several views must be taken away when only one remains.
    win.views[2].border = 1;
    diVportBorderSet(&win);
    EXPECT_EQ(win.views[2].border, 0);
    diVportBorderSet(nullptr);
}

// A border is drawn one pixel inside its view in the border colour (the
// highlighted one for the active view), and what it changed is put back.
TEST_F(ViewLayout, BorderIsDrawnInsideTheViewInItsColourAndRestoresTheState)
{
    showOnly({1, 2});
    diVportBorderSet(&win);
    // The attributes and the draw mode differ from those the border uses (width 1, mode 3), so a
    // missing restore would be noticed.
    const DwireAt previous{0, {9, 9, 9}, 3, 2};
    diRectSetAttrib(previous);
    pub.drawMode = 1;

    DwireAt drawnWith{};
    int drawModeSeen = 0;
    int corners[5][2] = {};
    // Attributes and draw mode are put back before diDrawVuBorder returns, so they can only be
    // observed from inside the device calls. The corners are copied while the polyline is being
    // drawn.
    rec.onCall = [&](const std::string& name) {
        if (name == "setAttributes") {
            diRectGetAttrib(&drawnWith);
            drawModeSeen = pub.drawMode;
        }
        if (name == "echoPolyline")
            std::memcpy(corners, pub.echoPolygon, sizeof corners);
    };
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        const DspView& v = win.views[id];
        rec.clear();
        ASSERT_EQ(diDrawVuBorder(id, 3), 0);
        EXPECT_EQ(rec.count("echoPolyline"), 1);
        const _Dcolor want = id == win.active ? TgColorEnv.activeBorder : TgColorEnv.border;
        EXPECT_EQ(drawnWith.color.r, want.r);
        EXPECT_EQ(drawnWith.color.g, want.g);
        EXPECT_EQ(drawnWith.color.b, want.b);
        EXPECT_EQ(drawnWith.width, 1);
        EXPECT_EQ(drawModeSeen, 3);
        // Corners 0 and 2 are opposite. For view 1, covering 0 .. 199, they are (1, 1) and (198,
        // 198).
        EXPECT_EQ(corners[0][0], int(v.devLeft + 1));
        EXPECT_EQ(corners[0][1], int(v.devTop + 1));
        EXPECT_EQ(corners[2][0], int(v.devRight - 1));
        EXPECT_EQ(corners[2][1], int(v.devBottom - 1));
    }
    DwireAt after{};
    diRectGetAttrib(&after);
    EXPECT_EQ(std::memcmp(&after, &previous, sizeof after), 0);
    EXPECT_EQ(pub.drawMode, 1);

    // View 0, a view without a border, and printing draw nothing.
    rec.clear();
    win.views[3].border = 0;
    diDrawVuBorder(0, 1);
    diDrawVuBorder(3, 1);
    // The printing flag is global, so it is reset at once and cannot silence drawing in later
    // tests.
    TgPrintActive = 1;
    diDrawVuBorder(1, 1);
    TgPrintActive = 0;
    EXPECT_EQ(rec.count("echoPolyline"), 0);
}

TEST_F(Views, SetVuActRedrawsBordersAroundTheSwitch)
{
    // A hidden view can be made active. With view 0 the only visible one, no border is drawn
    // before or after the switch.
    ASSERT_EQ(diSetVuAct(7), 0);
    EXPECT_EQ(win.active, 7);
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"setPipe", "event.viewChanged"}));
}

}  // namespace
