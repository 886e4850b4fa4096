// Viewport layouts on a started library whose host draws one box: the
// views each layout shows, their standard views, viewports and borders,
// the measuring draws, and the single layout that gives view 0 back.
#include <gtest/gtest.h>

#include <morvel/disp.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/views.h>

#include "gl/library_test.h"

namespace {

// Number of times the library has asked the host to draw, which shows when a layout measures.
int gDraws = 0;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }
// Looked up afresh on each call, so it follows the block's current window record.
DspWin& win() { return *pub().dspWin; }

// One diagonal from (-10, -10, -10) to (30, 10, 20).
int onDraw(int)
{
    ++gDraws;
    _Dline3 l{};
    l.head.width = 1;
    const float a[3] = {-10, -10, -10}, b[3] = {30, 10, 20};
    std::copy(a, a + 3, l.p1);
    std::copy(b, b + 3, l.p2);
    // Goes through the block's primitive table, so the library decides by its entries what becomes
    // of the line.
    pub().primTable.line3(0, &l);
    return 0;
}

class Layouts : public morvel::test::LibraryTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base only leaves that function, so it has to be asked for before
        // the setup goes on.
        LibraryTest::SetUp();
        if (HasFatalFailure())
            return;
        gDraws = 0;
        // Registers onDraw as callback 0. The cast passes through a plain function type because
        // the signatures differ.
        diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(onDraw)), 0, nullptr);
    }
    void TearDown() override
    {
        LibraryTest::TearDown();
    }

    // Copies only the first visibleCount ids, as the slots behind them hold -1.
    static std::vector<int> listed()
    {
        return {win().visibleIds, win().visibleIds + win().visibleCount};
    }
};

TEST_F(Layouts, FourViewsEachTurnedAndFittedInItsQuarter)
{
    ASSERT_EQ(diVportTypeSet(5), 0);
    // One draw for each of the four views: each is measured on its own after it has been turned.
    EXPECT_EQ(gDraws, 4);
    EXPECT_EQ(listed(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(win().visibleIds[4], -1);
    EXPECT_EQ(win().active, 1);
    EXPECT_EQ(pub().curView, &win().views[1]);
    EXPECT_EQ(win().views[0].visible, 0);
    struct Want {
        float x0, y0;
        int standard;
        int border;
    };
    // One row for each of views 1 to 4, so view k is compared with want[k - 1].
    const Want want[] = {{0, 0.5f, 0, 2}, {0.5f, 0.5f, 4, 1}, {0.5f, 0, 6, 1}, {0, 0, 2, 1}};
    for (int k = 1; k <= 4; ++k) {
        const DspView& v = win().views[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(v.visible, 1);
        EXPECT_EQ(v.border, want[k - 1].border);
        EXPECT_EQ(v.vpX0, want[k - 1].x0);
        EXPECT_EQ(v.vpY0, want[k - 1].y0);
        EXPECT_EQ(v.vpX1 - v.vpX0, 0.5f);
        // Half of the 400 pixel window.
        EXPECT_FLOAT_EQ(v.devWidth, 200);
        _Dmatrix3 m;
        diGetStdVuMat(want[k - 1].standard, &m);
        // Compares the rotation only, because fitting also moves the frame's origin. 0 means
        // equal.
        EXPECT_EQ(diMatCmpRot(&m, &v.frame), 0);
        // Fitted: the extent follows the drawing, not view 0's 200.
        EXPECT_LT(v.extent, 100.0f);
    }
    // The top view is centred on the diagonal's middle, (10, 0).
    EXPECT_NEAR(win().views[4].frame.m[0][3], 10, 0.5);
    // The diagonal runs from -10 to 10 in y, so its middle is 0.
    EXPECT_NEAR(win().views[4].frame.m[1][3], 0, 0.5);
}

TEST_F(Layouts, TheSingleLayoutRestoresViewZeroWithItsCamera)
{
    _Dmatrix3 turned = TgIdentMat;
    diRotMat(1, 0, 0, 0.3, &turned);
    ASSERT_EQ(diSetVuMat(&turned), 0);
    ASSERT_EQ(diSetVuExt(123), 0);
    // A copy, not a reference, since the layout change writes to the view itself.
    const DspView before = win().views[0];
    ASSERT_EQ(diVportTypeSet(0), 0);
    // The camera is kept as it was, so nothing has to be measured.
    EXPECT_EQ(gDraws, 0);
    EXPECT_EQ(listed(), (std::vector<int>{0}));
    EXPECT_EQ(win().active, 0);
    EXPECT_EQ(pub().curView, &win().views[0]);
    EXPECT_EQ(win().views[0].border, 0);
    EXPECT_EQ(diMatCmp(&before.frame, &win().views[0].frame), 0);
    EXPECT_EQ(win().views[0].extent, 123.0f);

    // Splits the window first, so that the loop's first step has something to undo. Types 6 and -1
    // give the single layout as well.
    ASSERT_EQ(diVportTypeSet(5), 0);
    for (int type : {0, 6, -1}) {
        ASSERT_EQ(diVportTypeSet(type), 0);
        EXPECT_EQ(listed(), (std::vector<int>{0})) << type;
        EXPECT_EQ(win().views[0].vpX1, 1.0f);
        EXPECT_EQ(win().views[0].devWidth, 400.0f);
    }
}

TEST_F(Layouts, ALayoutHidesTheViewsOfTheOneBefore)
{
    // Shows views 3 and 4 first, so the two-view layout has to hide them.
    ASSERT_EQ(diVportTypeSet(5), 0);
    ASSERT_EQ(diVportTypeSet(1), 0);
    EXPECT_EQ(listed(), (std::vector<int>{1, 2}));
    EXPECT_EQ(win().views[3].visible, 0);
    EXPECT_EQ(win().views[4].visible, 0);
    EXPECT_EQ(win().views[1].border, 2);
    EXPECT_EQ(win().views[2].border, 1);
    // View 2 takes the right half at full height.
    EXPECT_EQ(win().views[2].vpX0, 0.5f);
    EXPECT_EQ(win().views[2].vpY1, 1.0f);
}

}  // namespace

