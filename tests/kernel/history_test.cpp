// View history and view edits, against a recording device and host.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/disp/history.h>
#include <morvel/disp/pipeline.h>

#include "errlog.h"
#include "recording_tables.h"

namespace {

// Drives the view history and the view setters, then checks the camera left in view 0, that view's
// stack record and the notices sent out. Button notices reach onButtons through diLogViewFn and
// gather here as pairs of button and enabled state, while device and host calls land in the
// fixture's recording tables. The list outlives a test, so SetUp empties it before installing the
// callback.
std::vector<std::pair<int, int>> gButtons;
// Button 0 is the way back and button 1 the way forward: a push reports 0 enabled and 1 disabled.
void onButtons(int button, int enabled) { gButtons.emplace_back(button, enabled); }

using Buttons = std::vector<std::pair<int, int>>;

class History : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(pub().dspWin, nullptr);
        // The setters take no view index and act on the active view, while the helpers below read
        // view 0; the two must be the same.
        ASSERT_EQ(pub().dspWin->active, 0);
        gButtons.clear();
        diLogViewFn(onButtons);
    }
    void TearDown() override { diLogViewFn(nullptr); }
    static YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }
    static DspView& view() { return pub().dspWin->views[0]; }
    static const YkViewStack& stack() { return YkDispPriVars::get(nullptr).viewStacks[0]; }
    static void setExtent(float e) { view().extent = e; }

    // Tests clear the log just before the calls they check, so earlier pushes do not count.
    morvel::test::RecordingTables rec;
};

TEST_F(History, PreviousAndNext) {
    setExtent(100);  // P
    diViewPush(0);
    setExtent(50);  // Q
    diViewPush(0);
    setExtent(25);  // R, not pushed
    EXPECT_EQ(gButtons, (Buttons{{0, 1}, {1, 0}, {0, 1}, {1, 0}}));

    gButtons.clear();
    rec.clear();
    // count is the place of the current view and top that of the furthest view forward. With P and
    // Q stored, R goes into place 2 before Q is restored from place 1, leaving count 1 and top 2.
    ASSERT_EQ(diViewPrev(0), 0);
    EXPECT_EQ(view().extent, 50);
    EXPECT_EQ(stack().count, 1);
    EXPECT_EQ(stack().top, 2);
    EXPECT_EQ(stack().views[2].extent, 25);  // R kept for the way forward
    // P is still behind Q, so button 0 keeps its state and only button 1 is reported.
    EXPECT_EQ(gButtons, (Buttons{{1, 1}}));
    EXPECT_EQ(rec.count("host.viewChanged"), 1);

    gButtons.clear();
    ASSERT_EQ(diViewNext(0), 0);
    EXPECT_EQ(view().extent, 25);
    EXPECT_EQ(gButtons, (Buttons{{1, 0}}));
    gButtons.clear();
    // Already at the far end: the call succeeds but changes and reports nothing.
    ASSERT_EQ(diViewNext(0), 0);
    EXPECT_EQ(view().extent, 25);
    EXPECT_TRUE(gButtons.empty());

    // Back to P; after a step back a push discards the way forward.
    diViewPrev(0);
    diViewPrev(0);
    EXPECT_EQ(view().extent, 100);
    EXPECT_EQ(stack().count, 0);
    EXPECT_EQ(gButtons.back(), std::make_pair(0, 0));
    setExtent(10);
    // Stored in place 0 over P, with top cut to 1, so Q and R can no longer be reached.
    diViewPush(0);
    EXPECT_EQ(stack().count, 1);
    EXPECT_EQ(stack().top, 1);
    EXPECT_EQ(stack().flag, 0);
}

TEST_F(History, PushKeepsOneEntryPerCameraAndAtMostTwenty) {
    diViewPush(0);
    diViewPush(0);
    // Border and viewport are not part of the camera comparison, so this push adds no entry.
    view().border = 2;
    view().vpX1 = 0.5f;
    diViewPush(0);
    EXPECT_EQ(stack().count, 1);

    // The entry from above and 21 new extents make 22 for 20 places, so the oldest two fall out
    // and extent 2 moves to the bottom.
    for (int i = 1; i <= 21; ++i) {
        setExtent(static_cast<float>(i));
        diViewPush(0);
    }
    EXPECT_EQ(stack().count, 20);
    EXPECT_EQ(stack().views[0].extent, 2);  // the first two went
    EXPECT_EQ(stack().views[19].extent, 21);
}

TEST_F(History, EmptyHistoryAndTheButtonsReport) {
    rec.clear();
    EXPECT_EQ(diViewPrev(0), 0);
    EXPECT_EQ(diViewNext(0), 0);
    EXPECT_TRUE(gButtons.empty());
    EXPECT_TRUE(rec.calls().empty());

    // Both buttons are switched on first and then set to their true state, which is off for an
    // empty history.
    EXPECT_EQ(diViewGuiSync(0), 0);
    EXPECT_EQ(gButtons, (Buttons{{0, 1}, {1, 1}, {0, 0}, {1, 0}}));
    diLogViewFn(nullptr);
    EXPECT_EQ(diViewGuiSync(0), 1);

    morvel::test::ErrLogCapture log;
    EXPECT_EQ(diViewPush(12), 1);
    EXPECT_EQ(diViewGuiSync(-1), 1);
    EXPECT_EQ(diVuStackZero(40), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), 102));
}

TEST_F(History, ApplyingARecordKeepsTheViewport) {
    DspView other = view();
    other.extent = 2e7f;  // clamped
    other.vpX1 = 0.25f;
    other.eye = 900;
    rec.clear();
    // Index -1 means the active view. The extent is held to 1e6, and the pipeline is set before
    // the notices go out.
    ASSERT_EQ(diModVu(-1, 1, &other), 0);
    EXPECT_EQ(view().extent, 1e6f);
    EXPECT_EQ(view().eye, 900);
    EXPECT_EQ(view().vpX1, 1.0f);
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"setPipe", "event.viewChanged",
                                                     "host.viewChanged"}));
}

using Edits = History;

// The rule is back < front < eye, strictly. From -200, 200 and 400, an eye at 200 is refused
// because it equals the front plane, while 200.5 passes.
TEST_F(Edits, PlanesMustStayInOrder) {
    ASSERT_EQ(view().front, 200);
    ASSERT_EQ(view().back, -200);
    ASSERT_EQ(view().eye, 400);
    struct Case {
        int (*set)(double);
        double value;
        int alert;  // 0 accepted
    } cases[] = {
        {diSetVuPrp, 200, 105},   {diSetVuPrp, NAN, 105},   {diSetVuFplane, 400, 106},
        {diSetVuFplane, -200, 106}, {diSetVuBplane, 200, 107}, {diSetVuPrp, 200.5, 0},
        {diSetVuBplane, -300, 0},
    };
    for (const Case& c : cases) {
        morvel::test::ErrLogCapture log;
        // A refused value must leave the whole view as it was, not just the field concerned.
        const DspView before = view();
        EXPECT_EQ(c.set(c.value), c.alert ? 1 : 0) << c.value;
        if (c.alert) {
            EXPECT_TRUE(log.has(TqDispErrID(), c.alert)) << c.value;
            EXPECT_EQ(diCmpVu(&before, &view()), 0);
        }
    }
    EXPECT_EQ(view().eye, 200.5f);
    EXPECT_EQ(view().back, -300);
}

TEST_F(Edits, TurnsAboutTheViewsAxes) {
    rec.clear();
    // The frame's columns are the view's axes in world space: a quarter turn takes right from +x
    // to +y and up from +y to -x.
    ASSERT_EQ(diRotVuZ(3.14159265358979323846 / 2), 0);
    const auto& m = view().frame.m;
    const double right[3] = {m[0][0], m[1][0], m[2][0]}, up[3] = {m[0][1], m[1][1], m[2][1]};
    EXPECT_NEAR(right[0], 0, 1e-12);
    EXPECT_NEAR(right[1], 1, 1e-12);
    EXPECT_NEAR(up[0], -1, 1e-12);
    EXPECT_NEAR(up[1], 0, 1e-12);
    EXPECT_EQ(view().frame.flag, 0);
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"setPipe", "event.viewChanged",
                                                     "host.viewChanged"}));

    const _Dmatrix3 turned = view().frame;
    diFlipVu();
    diFlipVu();
    EXPECT_EQ(diMatCmp(&turned, &view().frame), 0);
}

TEST_F(Edits, AnyAxisLengthLeavesAnOrthonormalFrame) {
    // The axis has length 5; used unscaled it would stretch the frame, and the dot products below
    // would no longer be 1 and 0.
    ASSERT_EQ(diRotVu(0, 3, 4, 1.0), 0);
    const auto& m = view().frame.m;
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            const double dot = m[0][a] * m[0][b] + m[1][a] * m[1][b] + m[2][a] * m[2][b];
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12) << a << b;
        }
    }
    morvel::test::ErrLogCapture log;
    const _Dmatrix3 before = view().frame;
    // A zero axis gives no direction to turn about, so the call fails and the frame stays.
    EXPECT_EQ(diRotVu(0, 0, 0, 1.0), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), 152));
    EXPECT_EQ(diMatCmp(&before, &view().frame), 0);
}

TEST_F(Edits, CentreAndProjection) {
    rec.clear();
    const float at[3] = {1, 2, 3};
    ASSERT_EQ(diSetVuLoc(at), 0);
    EXPECT_EQ(view().frame.m[2][3], 3);
    EXPECT_EQ(view().frame.flag, 0);
    ASSERT_EQ(diSetVuProj(1), 0);
    EXPECT_EQ(view().perspective, 1);
    // One pipeline update for each setter, but the host is told of neither.
    EXPECT_EQ(rec.count("setPipe"), 2);
    EXPECT_EQ(rec.count("host.viewChanged"), 0);
    // The back plane is stored only.
    rec.clear();
    ASSERT_EQ(diSetVuBplane(-250), 0);
    EXPECT_TRUE(rec.calls().empty());
}

}  // namespace
