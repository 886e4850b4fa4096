// Standard views, the animated change between two cameras, the view
// reference point and the clipping planes, on a started library whose host
// counts its redraws and draws one box through the primitive table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/views.h>

#include "errlog.h"
#include "gl/library_test.h"

namespace {

// Judges camera changes by what the host sees of them. The host's view-changed callback stores a
// copy of the current camera at each redraw, and a separate draw function supplies and counts the
// geometry; the tests compare these records with values worked out by hand. The records are
// file-level state, so the fixture clears them once the library has started, and later checks in a
// test either clear them again or compare running totals. A change that should run over several
// frames needs the animation switch on and the steady clock installed first.
constexpr double kPi = 3.14159265358979323846;

struct Frame {
    _Dmatrix3 frame;
    float extent, xScale, yScale, devWidth, devHeight;
};
std::vector<Frame> gRedraws;
int gDraws = 0;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }
DspView& view() { return *pub().curView; }

int onHostRedraw()
{
    const DspView& v = view();
    gRedraws.push_back({v.frame, v.extent, v.xScale, v.yScale, v.devWidth, v.devHeight});
    return 0;
}

// A box of 40 x 20 x 10 model units around (5, 5, 5), as twelve lines.
int onDraw(int)
{
    // The host's redraw callback does not come through here, so this counts the draws the library
    // makes itself, such as the one that measures the model for a fit.
    ++gDraws;
    const float lo[3] = {-15, -5, 0}, hi[3] = {25, 15, 10};
    for (int axis = 0; axis < 3; ++axis)
        for (int corner = 0; corner < 4; ++corner) {
            _Dline3 l{};
            l.head.width = 1;
            // The two bits of corner pick the low or high side on the other two axes, which gives
            // four parallel edges per axis. For axis 0 and corner 1, a is y and b is z, so the
            // line runs from (-15, 15, 0) to (25, 15, 0).
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            l.p1[axis] = lo[axis];
            l.p2[axis] = hi[axis];
            l.p1[a] = l.p2[a] = corner & 1 ? hi[a] : lo[a];
            l.p1[b] = l.p2[b] = corner & 2 ? hi[b] : lo[b];
            pub().primTable.line3(0, &l);
        }
    return 0;
}

// Every reading is a little less than a frame later than the one before:
// no frame is late and none waits.
double gSeconds = 1000.0;
double steadyClock() { return gSeconds += 0.0333; }

class StandardViews : public morvel::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be asked for before the library is used.
        if (HasFatalFailure())
            return;
        gRedraws.clear();
        gDraws = 0;
        diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(onDraw)), 0, nullptr);
        TgDspPtrs.viewChanged = onHostRedraw;
    }
    void TearDown() override
    {
        // The clock and the animation switch are globals that could carry over into the next test;
        // TearDown runs even after a failed assertion.
        TqTimeSetClock(nullptr);
        TgDspAnimateView = 0;
        LibraryTest::TearDown();
    }

    static void expectMatrix(const _Dmatrix3& a, const _Dmatrix3& b, double tol = 1e-9)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << "," << j;
    }

    // The current view's camera turned by `degrees` about world z.
    static DspView turned(double degrees)
    {
        // Extent, scales and viewport stay those of the current view. The rotation starts from the
        // identity, so the current turn and translation are dropped.
        DspView to = view();
        to.frame = TgIdentMat;
        diRotMat(0, 0, 1, degrees * kPi / 180, &to.frame);
        return to;
    }
};

TEST_F(StandardViews, TheTableGivesRightUpAndTowardTheViewer)
{
    _Dmatrix3 m;
    diGetStdVuMat(2, &m);
    // Entry 2 has the numbers of the identity but not its flag, unlike the fallback below, which
    // sets the flag to 1.
    EXPECT_EQ(m.flag, 0);
    expectMatrix(m, TgIdentMat, 0);

    for (int outside : {17, -1, 1000}) {
        diGetStdVuMat(outside, &m);
        EXPECT_EQ(m.flag, 1) << outside;
        expectMatrix(m, TgIdentMat, 0);
    }

    // The host's view starts from the identity: the default entry fills
    // nothing and must not leave garbage behind.
    std::memset(&m, 0x7f, sizeof m);
    diGetStdVuMat(8, &m);
    EXPECT_EQ(m.flag, 1);
    expectMatrix(m, TgIdentMat, 0);

    // Octant views: the third column looks from (+-1, +-1, +-1) / sqrt 3.
    const double s = 1 / std::sqrt(3.0);
    const double toward[][3] = {{-s, -s, s}, {-s, s, s}, {s, s, s}, {s, -s, -s}, {-s, -s, -s}, {-s, s, -s},
                                {s, s, -s}};
    for (int k = 9; k <= 15; ++k) {
        diGetStdVuMat(k, &m);
        SCOPED_TRACE(k);
        EXPECT_EQ(m.flag, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m.m[i][2], toward[k - 9][i], 1e-4);
    }
    diGetStdVuMat(0, &m);
    EXPECT_DOUBLE_EQ(m.m[2][1], 1.0);
    EXPECT_DOUBLE_EQ(m.m[1][2], -1.0);
}

TEST_F(StandardViews, OnlyTheFrontViewIsRecognised)
{
    for (int k = 0; k <= 16; ++k) {
        _Dmatrix3 m;
        diGetStdVuMat(k, &m);
        // The answer is -1 even for matrices straight from the table, so -1 does not mean that a
        // matrix is no standard view.
        EXPECT_EQ(diInqStdVu(&m), k == 0 ? 0 : -1) << k;
    }
}

TEST_F(StandardViews, SettingTheSameViewTwiceRedrawsOnce)
{
    ASSERT_EQ(diSetStdVu(0, 0, 1), 0);
    EXPECT_EQ(gRedraws.size(), 1u);
    ASSERT_EQ(diSetStdVu(0, 2, 1), 0);
    // The table gives entry 2 with flag 0, but once it is set without a reference point the view's
    // frame is flagged as the identity.
    EXPECT_EQ(view().frame.flag, 1);
    EXPECT_EQ(gRedraws.size(), 2u);
    ASSERT_EQ(diSetStdVu(0, 2, 1), 0);
    EXPECT_EQ(gRedraws.size(), 2u);

    morvel::test::ErrLogCapture log;
    EXPECT_EQ(diSetStdVu(12, 0, 1), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 102));
}

TEST_F(StandardViews, AReferencePointBecomesTheTranslation)
{
    const float point[3] = {1, 2, 3};
    diSetVuRefPnt(point);
    EXPECT_EQ(diIsVuRefPntSet(), 1);
    ASSERT_EQ(diSetStdVu(0, 0, 0), 0);
    EXPECT_EQ(view().frame.flag, 0);
    // The point goes into the fourth column as given, in world coordinates, although view 0 has a
    // rotation of its own.
    EXPECT_DOUBLE_EQ(view().frame.m[0][3], 1.0);
    EXPECT_DOUBLE_EQ(view().frame.m[1][3], 2.0);
    EXPECT_DOUBLE_EQ(view().frame.m[2][3], 3.0);
    float back[3];
    diGetVuRefPnt(back);
    EXPECT_EQ(back[2], 3.0f);
}

TEST_F(StandardViews, OnlyTheWholeSpacePointClearsTheReferencePoint)
{
    float space[3];
    diGetSpcRefPnt(space);
    EXPECT_EQ(diIsSpcRefPnt(space), 1);

    // A real point that shares only the space point's x stays a point.
    const float sharesX[3] = {0.123456f, 5, 5};
    EXPECT_EQ(diIsSpcRefPnt(sharesX), 0);
    diSetVuRefPnt(sharesX);
    EXPECT_EQ(diIsVuRefPntSet(), 1);
    float got[3];
    diGetVuRefPnt(got);
    EXPECT_EQ(got[1], 5.0f);

    diSetVuRefPnt(space);
    EXPECT_EQ(diIsVuRefPntSet(), 0);
    diGetVuRefPnt(got);
    EXPECT_EQ(got[0], 0.0f);
    diSetVuRefPnt(sharesX);
    diSetVuRefPnt(nullptr);
    EXPECT_EQ(diIsVuRefPntSet(), 0);
}

TEST_F(StandardViews, AThirtyDegreeTurnAnimatesInThreeFramesAndEndsOnTheTarget)
{
    TgDspAnimateView = 1;
    TqTimeSetClock(steadyClock);
    const DspView from = view();
    DspView to = turned(30);
    to.extent = 150;
    // The scales are device pixels per model unit, 400 pixels over 150 units, and have to follow
    // the extent by hand here.
    to.xScale = to.yScale = 400.0f / 150;
    diViewAnimChange(0, &from, &to);
    // The start frame and three more.
    ASSERT_EQ(gRedraws.size(), 4u);
    expectMatrix(gRedraws[0].frame, from.frame);
    expectMatrix(gRedraws.back().frame, to.frame, 1e-12);
    EXPECT_EQ(view().extent, 150.0f);
    EXPECT_EQ(view().xScale, to.xScale);
    // The middle frame has turned by 20 degrees.
    EXPECT_NEAR(std::atan2(gRedraws[2].frame.m[1][0], gRedraws[2].frame.m[0][0]), 20 * kPi / 180, 1e-9);
}

TEST_F(StandardViews, FrameCountsFollowTurnTravelAndExtent)
{
    TgDspAnimateView = 1;
    TqTimeSetClock(steadyClock);
    struct Case {
        double degrees, travel, extent;
        size_t frames;
    };
    // 180 degrees in 15 frames is 12 degrees a frame; 30 degrees would need 2.5 and gets 3.
    // Halving the extent takes 2 frames, and a travel as long as the extent takes 8.
    for (const Case c : {Case{180, 0, 200, 15}, Case{30, 0, 200, 3}, Case{0, 0, 100, 2}, Case{0, 200, 200, 8}}) {
        gRedraws.clear();
        // The previous case left the view at its target, so the frame and the extent go back to a
        // common start.
        ASSERT_EQ(diSetVuMat(&TgIdentMat), 0);
        view().extent = 200;
        const DspView from = view();
        DspView to = turned(c.degrees);
        to.frame.m[0][3] = c.travel;
        // A frame copied from TgIdentMat can still carry the identity flag, which would be untrue
        // once a translation is in it.
        to.frame.flag = 0;
        to.extent = float(c.extent);
        diViewAnimChange(0, &from, &to);
        EXPECT_EQ(gRedraws.size(), c.frames + 1) << c.degrees << " " << c.travel << " " << c.extent;
    }
}

TEST_F(StandardViews, ASlowDrawOrNoChangeGivesOneRedraw)
{
    TgDspAnimateView = 1;
    const DspView from = view();
    const DspView to = turned(30);
    pub().drawTime = 600000;
    diViewAnimChange(0, &from, &to);
    EXPECT_EQ(gRedraws.size(), 1u);

    // Put back so that the next single redraw is owed to the equal cameras and not to the draw
    // time.
    pub().drawTime = 0;
    gRedraws.clear();
    diViewAnimChange(0, &from, &from);
    EXPECT_EQ(gRedraws.size(), 1u);

    TgDspAnimateView = 0;
    gRedraws.clear();
    diViewAnimChange(0, &from, &to);
    EXPECT_EQ(gRedraws.size(), 1u);
}

TEST_F(StandardViews, IntermediateFramesScaleByTheViewportsShape)
{
    // A tall viewport: the extent spans its width.
    ASSERT_EQ(diSetVuPort(0, 0, 0, 0.5, 1), 0);
    ASSERT_FLOAT_EQ(view().xScale, view().devWidth / view().extent);
    TgDspAnimateView = 1;
    TqTimeSetClock(steadyClock);
    const DspView from = view();
    DspView to = turned(90);
    to.extent = 100;
    // The copy still has the scales of the old extent; this works them out again for 100.
    diSetVuConv(&to);
    diViewAnimChange(0, &from, &to);
    ASSERT_GE(gRedraws.size(), 4u);
    // The first and last frames show the given cameras, so the ones between are those the library
    // scaled itself. The assertion above ensures there are at least two.
    for (size_t i = 1; i + 1 < gRedraws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(gRedraws[i].xScale, gRedraws[i].devWidth / gRedraws[i].extent);
    }
    EXPECT_EQ(view().extent, 100.0f);
    EXPECT_EQ(view().vpX1, 0.5f);
}

TEST_F(StandardViews, ViewStdTurnsFitsAndRedrawsWithAnimationOff)
{
    diViewStd(2);
    EXPECT_EQ(gDraws, 1);  // the measuring draw
    ASSERT_EQ(gRedraws.size(), 1u);
    EXPECT_EQ(diInqStdVu(&view().frame), -1);
    // The 40 x 20 box fills the view with the fit's margin: centre (5, 5).
    EXPECT_NEAR(view().frame.m[0][3], 5.0, 0.5);
    EXPECT_NEAR(view().frame.m[1][3], 5.0, 0.5);
    // The longer side decides: 40 * 1.05 is 42, and the tolerance accepts 41 to 43.
    EXPECT_NEAR(view().extent, 40 * 1.05, 1.0);

    gDraws = 0;
    // Selector 3 leads to standard view 7. The comparison takes in the rotation alone, as the fit
    // sets a translation.
    EXPECT_EQ(diVuLimits(3, 0, 500), 0);
    EXPECT_EQ(gDraws, 1);
    _Dmatrix3 oblique;
    diGetStdVuMat(7, &oblique);
    EXPECT_EQ(diMatCmpRot(&oblique, &view().frame), 0);
}

TEST_F(StandardViews, ViewCopyTakesTheCameraOnly)
{
    DspView to = pub().dspWin->views[3];
    DspView from = turned(45);
    from.extent = 77;
    from.perspective = 1;
    from.visible = 1;
    from.border = 2;
    from.devWidth = 1;
    diViewCopy(&to, &from);
    EXPECT_EQ(to.extent, 77.0f);
    EXPECT_EQ(to.perspective, 1);
    EXPECT_EQ(to.visible, 0);
    EXPECT_EQ(to.border, 0);
    EXPECT_EQ(to.devWidth, 400.0f);
    expectMatrix(to.frame, from.frame, 0);
}

TEST_F(StandardViews, ClipPlaneRepairsKeepRangeAndOrder)
{
    struct Case {
        float front, back, eye;
        float wantFront, wantBack, wantEye;
        int result;
    };
    // Front and back are held within 1e6 of zero, but a front beyond either end becomes +1e6, as
    // the second row shows. The eye is capped at 1e6 and, if it is then not beyond the front,
    // becomes 1.02 times the front. A back that is not below the front becomes front minus eye,
    // using the capped eye: 100 - 1e6 in the fourth row. The result is 1 in the two rows whose
    // front was out of range and 0 in the others, even where the eye or back was changed.
    const Case cases[] = {
        {2e6f, -3e6f, 1e5f, 1e6f, -1e6f, 1.02e6f, 1},
        {-2e6f, -10, 5e6f, 1e6f, -10, 1e6f * 1.02f, 1},
        {100, -100, 5e6f, 100, -100, 1e6f, 0},
        {100, 200, 5e6f, 100, 100 - 1e6f, 1e6f, 0},
        {100, -100, 400, 100, -100, 400, 0},
    };
    for (const Case& c : cases) {
        DspView v = view();
        v.front = c.front, v.back = c.back, v.eye = c.eye;
        EXPECT_EQ(diClipPlanesCheck(&v), c.result) << c.front;
        EXPECT_FLOAT_EQ(v.front, c.wantFront);
        EXPECT_FLOAT_EQ(v.back, c.wantBack);
        EXPECT_FLOAT_EQ(v.eye, c.wantEye);
    }
    EXPECT_EQ(diClipPlanesCheck(nullptr), 0);
}

TEST_F(StandardViews, ClipPlanesSetModeAndUpdate)
{
    // A back of 20 lies in front of the front plane at 10 and is repaired: the eye is 1.02 * 10 =
    // 10.2 and the back 10 - 10.2 = -0.2.
    diClipPlanesSet(2, 10, 20);
    const DspView& v = pub().dspWin->views[2];
    EXPECT_FLOAT_EQ(v.eye, 10.2f);
    EXPECT_FLOAT_EQ(v.back, 10 - 10.2f);
    EXPECT_EQ(v.clipOn, 1);
    diClipPlanesSet(0, 200, -200);
    EXPECT_FLOAT_EQ(view().eye, 400);

    diClipPlanesMode(0, 0);
    EXPECT_EQ(view().clipOn, 0);

    DspView& d = view();
    // These planes still suit the starting extent, so the update leaves them and the clipping
    // switch as they are.
    d.front = 200, d.back = -200, d.eye = 400;
    diClipPlanesUpdate(0);
    EXPECT_EQ(d.front, 200.0f);
    EXPECT_EQ(d.clipOn, 0);
    // An extent of 300 moves the planes out to 1.5 * 300 = 450. The eye at 400 would no longer be
    // beyond the front, so it goes to 1.02 * 450 = 459, and clipping comes on again.
    ASSERT_EQ(diSetVuExt(300), 0);
    diClipPlanesUpdate(0);
    EXPECT_EQ(d.front, 450.0f);
    EXPECT_EQ(d.back, -450.0f);
    EXPECT_FLOAT_EQ(d.eye, 459.0f);
    EXPECT_EQ(d.clipOn, 1);

    // In perspective the front stays at 450 although the extent grows to 1000.
    d.perspective = 1;
    ASSERT_EQ(diSetVuExt(1000), 0);
    diClipPlanesUpdate(0);
    EXPECT_EQ(d.front, 450.0f);
}

}  // namespace
