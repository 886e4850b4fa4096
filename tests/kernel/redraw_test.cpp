// Redraw drivers on the started library: the order of the host's callbacks,
// re-entry through the escape flag, the redraw lock, refusals, timing on a
// replaced clock and the palette lookup.

#include <morvel/base.h>
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/text.h>
#include <morvel/disp/vars.h>

#include "gl/gl_test.h"
#include "gl/screen_test.h"

#include <string>
#include <vector>

namespace {

using KELDARA::Morvel::Ap::Base;

// The callbacks are plain function pointers without a place for test state, so the log and the
// hook below are globals that SetUp resets.
std::vector<std::string> gCalls;
int (*gInsideDraw)() = nullptr;  // what the draw callback does besides recording
// Seconds, moved on by hand within a draw. It is not reset between tests, so the expectations rest
// on differences and not on its value.
double gClock = 1000.0;
double fakeClock() { return gClock; }

int onDraw(int view)
{
    gCalls.push_back("draw " + std::to_string(view));
    // Without a hook the callback returns 7, which lets a test tell the callback's own result,
    // passed through a driver, from the 0 of a refusal.
    return gInsideDraw ? gInsideDraw() : 7;
}
int onPost1() { gCalls.emplace_back("post1"); return 0; }
int onPost2() { gCalls.emplace_back("post2"); return 0; }
int onPost3() { gCalls.emplace_back("post3"); return 0; }
int onEntry230(int arg) { gCalls.push_back("entry230 " + std::to_string(arg)); return 0; }
void onBegin(int arg) { gCalls.push_back("begin " + std::to_string(arg)); }
void onEnd() { gCalls.emplace_back("end"); }
int onResize(int w, int h) { gCalls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); return 0; }

// Starts the display library on a GL context and installs recording callbacks in the host's slots,
// so a test can compare one list for the order of a whole redraw.
class Redraw : public morvel::test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_EQ(TqDispInit(0, &dc_), 0);
        gCalls.clear();
        gInsideDraw = nullptr;
        // The slot has one general function type, so the callback is cast to it. Calling through
        // the wrong type is undefined, so the library has to cast it back to its real signature
        // first.
        diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(onDraw)), 0, nullptr);
        diSetAppFuncPtr(5, onPost1, 0, nullptr);
        diSetAppFuncPtr(6, onPost2, 0, nullptr);
        diSetAppFuncPtr(7, onPost3, 0, nullptr);
        TgDspPtrs.drawBegin = onBegin;
        TgDspPtrs.drawEnd = onEnd;
        Base::instance()->setFunction(230, onEntry230);
        // The index of the active view is what the draw callback receives, hence "draw 0" in the
        // expected lists.
        pub().dspWin->active = 0;
    }
    void TearDown() override
    {
        Base::instance()->clear();
        TqTimeSetClock(nullptr);
        // Some tests end with the escape flag raised; left at 1 it could cut short a draw in the
        // next one.
        TgEscapeFlag = 0;
        // The library is shut down while the context still exists; the base class takes that away
        // afterwards.
        TqDispExit();
        GlTest::TearDown();
    }
    static YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }
};

// The expected order of a complete draw. The post-draw slots do not run in numeric order: slots 6
// and 7 come first and slot 5 last.
const std::vector<std::string> kFullDraw = {"begin 0", "draw 0", "post2", "post3", "post1", "entry230 0", "end"};

TEST_F(Redraw, EachViewRunsTheHostsCallbacksInOrder)
{
    // Turned on so that finding it off inside the draw proves that the bracket around the draw
    // changed it.
    glEnable(GL_DEPTH_TEST);
    gInsideDraw = [] {
        // The enter bracket has run, the draw is marked and the matrix reset.
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(pub().drawRunning, 1);
        EXPECT_EQ(pub().drawPhase, 2);
        EXPECT_EQ(pub().modelMat.flag, 1);
        EXPECT_EQ(pub().drawMode, 1);
        return 7;
    };
    pub().modelMat.flag = 0;
    // The driver returns what the draw callback returned.
    EXPECT_EQ(diDrawEachVu(0, 0), 7);
    EXPECT_EQ(gCalls, kFullDraw);
    EXPECT_EQ(pub().drawRunning, 0);
    EXPECT_EQ(pub().drawPhase, 0);
    EXPECT_GL_CLEAN();
}

TEST_F(Redraw, ActiveViewIndexReachesTheDrawCallback)
{
    pub().dspWin->active = 3;
    EXPECT_EQ(diDrawWorld(), 7);
    // Entry 0 is "begin 0", so the draw is the second call.
    EXPECT_EQ(gCalls[1], "draw 3");
}

TEST_F(Redraw, RedrawFromInsideTheDrawEscapesAndSkipsThePostDraws)
{
    gInsideDraw = [] {
        // The nested calls return 0 at once and draw nothing. They raise the escape flag, which
        // tells the running draw to stop.
        EXPECT_EQ(diDrawEachVu(0, 0), 0);
        EXPECT_EQ(diDrawWorld(), 0);
        EXPECT_EQ(TgEscapeFlag, 1);
        return 3;
    };
    EXPECT_EQ(diDrawEachVu(0, 0), 3);
    // The post-draws are skipped, but entry 230 and the end call still run, so each begin keeps
    // its end. The outer driver still returns the callback's 3.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"begin 0", "draw 0", "entry230 0", "end"}));
    EXPECT_EQ(pub().drawRunning, 0);
}

TEST_F(Redraw, EscapeFromAPostDrawStopsTheOnesAfterIt)
{
    // Slot 6 runs first of the post-draws, so raising the flag there skips both slot 7 and slot 5.
    diSetAppFuncPtr(6, [] { gCalls.emplace_back("post2"); TgEscapeFlag = 1; return 0; }, 0, nullptr);
    diDrawEachVu(0, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"begin 0", "draw 0", "post2", "entry230 0", "end"}));
}

TEST_F(Redraw, LockRefusesEveryDriverUntilReleased)
{
    EXPECT_EQ(TqRedrawStateGet(), 1);
    TqRedrawState(0);
    // Locks are counted: two of them need two releases, so the single release further down still
    // leaves diDrawWorld refused.
    TqRedrawState(0);
    EXPECT_EQ(TqRedrawStateGet(), 0);
    EXPECT_EQ(diDrawEachVu(0, 0), 0);
    EXPECT_EQ(diDrawWorld(), 0);
    EXPECT_EQ(diDrawActVuNoDblBuff(), 0);
    EXPECT_EQ(diRedrawActVuNoWidget(), 0);
    TqRedrawState(1);
    EXPECT_EQ(diDrawWorld(), 0);
    EXPECT_TRUE(gCalls.empty());
    // A refusal by the lock does not raise the escape flag, unlike a call from inside a draw.
    EXPECT_EQ(TgEscapeFlag, 0);

    TqRedrawState(1);
    // The surplus release must not be saved up as credit: the one lock that follows has to take
    // effect at once.
    TqRedrawState(1);  // unmatched: stays free
    EXPECT_EQ(TqRedrawStateGet(), 1);
    TqRedrawState(0);
    EXPECT_EQ(TqRedrawStateGet(), 0);
    TqRedrawState(1);
    EXPECT_EQ(diDrawWorld(), 7);
}

TEST_F(Redraw, BusyHostRefusesTheTwinsAndEachViewOnlyClears)
{
    int32_t busy = 1;
    int32_t* saved = TgDspPtrs.hostBusy;
    // Points the library at a local variable, so the old pointer has to be put back before the
    // variable goes out of scope.
    TgDspPtrs.hostBusy = &busy;
    EXPECT_EQ(diDrawWorld(), 0);
    EXPECT_EQ(diDrawActVuNoDblBuff(), 0);
    EXPECT_EQ(diRedrawActVuNoWidget(), 0);
    EXPECT_TRUE(gCalls.empty());

    // This driver is not refused as a whole. It runs the brackets and post-draws but leaves out
    // the draw callback, so it returns 0.
    EXPECT_EQ(diDrawEachVu(0, 0), 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"begin 0", "post2", "post3", "post1", "entry230 0", "end"}));
    TgDspPtrs.hostBusy = saved;

    gCalls.clear();
    TgCdDisplay = 0;
    EXPECT_EQ(diDrawEachVu(0, 0), 0);
    // Six calls: the full list of seven without the draw. Switching the display off has the same
    // effect as a busy host.
    EXPECT_EQ(gCalls.size(), 6u);
    TgCdDisplay = 1;
}

TEST_F(Redraw, NoDblBuffTurnsWidgetsOffForTheDrawOnly)
{
    // The value 5 and not 1, so that restoring the saved setting can be told from simply switching
    // widgets back on.
    pub().widgetsOn = 5;
    gInsideDraw = [] { EXPECT_EQ(pub().widgetsOn, 0); return 1; };
    EXPECT_EQ(diDrawActVuNoDblBuff(), 1);
    EXPECT_EQ(pub().widgetsOn, 5);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"begin 0", "draw 0", "post2", "post3", "post1", "entry230 0", "end"}));
}

TEST_F(Redraw, NoWidgetCallsNoHostBracketsAndARefusalKeepsWidgets)
{
    pub().widgetsOn = 5;
    gInsideDraw = [] { EXPECT_EQ(pub().widgetsOn, 0); return 1; };
    EXPECT_EQ(diRedrawActVuNoWidget(), 1);
    EXPECT_EQ(pub().widgetsOn, 5);
    // The same sequence without the begin and end calls; the post-draws and entry 230 still run.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"draw 0", "post2", "post3", "post1", "entry230 0"}));

    // A refused call must return before it touches the widget setting, or must put it back; either
    // way 5 has to survive.
    TqRedrawState(0);
    EXPECT_EQ(diRedrawActVuNoWidget(), 0);
    EXPECT_EQ(pub().widgetsOn, 5);
    // Lifts the test's own lock, so that the count is back where it was.
    TqRedrawState(1);
}

TEST_F(Redraw, HostCallbacksOnlyOnTheScreenAndWithoutTheEscaperSkip)
{
    TgSkipPushEscaper = 1;
    diDrawEachVu(0, 0);
    // Without the begin call, the draw is the first entry.
    EXPECT_EQ(gCalls.front(), "draw 0");
    TgSkipPushEscaper = 0;
}

TEST_F(Redraw, RepaintDrawsOnlyOnTheScreenWithRepaintOn)
{
    const float rect[4] = {10.7f, 20.2f, 5.0f, 9.5f};
    // Returns 0 after a full draw too, so the callback's 7 does not come through here. The null
    // rectangle used further down is accepted as well.
    EXPECT_EQ(diWinRepaint(rect), 0);
    EXPECT_EQ(gCalls, kFullDraw);

    for (int device : {DISP_DEV_PICK, DISP_DEV_BBOX, DISP_DEV_ALL_HIT}) {
        gCalls.clear();
        ASSERT_EQ(diSetDspDev(device), 0);
        EXPECT_EQ(diWinRepaint(nullptr), 0);
        EXPECT_TRUE(gCalls.empty()) << device;
    }
    // Back on the screen, so that the cleared repaint switch is the one reason left for not
    // drawing.
    ASSERT_EQ(diSetDspDev(DISP_DEV_SCREEN), 0);
    pub().repaintOn = 0;
    gCalls.clear();
    EXPECT_EQ(diWinRepaint(nullptr), 0);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(Redraw, ResizeSetsTheWindowAndTellsTheHost)
{
    diSetAppFuncPtr(3, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(onResize)), 0, nullptr);
    EXPECT_EQ(diWinResize(4, 6, 640, 480), 0);
    EXPECT_EQ(pub().dspWin->originX, 4);
    EXPECT_EQ(pub().dspWin->originY, 6);
    EXPECT_EQ(pub().dspWin->width, 640);
    EXPECT_EQ(pub().dspWin->height, 480);
    // The host is told the size but not the origin; the window itself takes all four values.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"resize 640x480"}));
}

TEST_F(Redraw, DrawLimitsBecomeTheDisplayLimitsUnlessFrozen)
{
    gInsideDraw = [] {
        // Stands in for drawing that grows the limits. They are gathered in a working copy during
        // the draw and published when it ends: xmax becomes 2, and the extra value in slot 1 moves
        // to slot 0.
        pub().dispLimitsDraw = _Dlimit3{-1, 2, -3, 4, -5, 6};
        pub().dispLimitsExtra[1] = 9.0;
        return 0;
    };
    diDrawEachVu(0, 0);
    EXPECT_EQ(pub().dispLimits.xmax, 2.0f);
    EXPECT_EQ(pub().dispLimitsExtra[0], 9.0);

    pub().limitsFrozen = 1;
    gInsideDraw = nullptr;
    diDrawEachVu(0, 0);
    // The second draw grew nothing, but freezing kept it from replacing the published limits.
    EXPECT_EQ(pub().dispLimits.xmax, 2.0f);

    pub().limitsFrozen = 0;
    diDrawEachVu(0, 0);  // draws nothing that grows the limits
    // An unfrozen draw with nothing in it publishes the empty box, whose minimum starts at 1e12 so
    // that any real point would lower it. The extra value stays at 9, as it does not follow the
    // empty draw.
    EXPECT_EQ(pub().dispLimits.xmin, 1e12f);
    EXPECT_EQ(pub().dispLimitsExtra[0], 9.0);
}

// diDrawTimeFact during a draw on a replaced clock: 0.25 for the first 50
// calls, then measured from the draw start at the 51st.
TEST_F(Redraw, DrawTimeFactorFollowsTheClock)
{
    TqTimeSetClock(fakeClock);
    // Static, like the index below, because the lambda becomes a plain function pointer and cannot
    // capture locals.
    static const struct {
        double elapsed, factor;
    } cases[] = {{0.01, 0.25}, {0.07, 0.5}, {0.2, 1.0}};
    static size_t which = 0;
    for (which = 0; which < 3; ++which) {
        gInsideDraw = [] {
            // These calls give 0.25 whatever the case. The loop runs afresh in each of the three
            // draws, so the call count must start again with every draw.
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(diDrawTimeFact(), 0.25) << i;
            // The clock moves between the 50th and 51st call. It stood still since the draw began,
            // so the measured time is exactly the case's: 0.07 seconds gives 0.5, for example.
            gClock += cases[which].elapsed;
            EXPECT_EQ(diDrawTimeFact(), cases[which].factor) << cases[which].elapsed;
            EXPECT_EQ(diDrawTimeFact(), cases[which].factor);  // cached
            return 0;
        };
        diDrawEachVu(0, 0);
    }
}

TEST_F(Redraw, DrawTimeIsTheDrawsMicroseconds)
{
    TqTimeSetClock(fakeClock);
    gInsideDraw = [] { gClock += 0.0025; return 0; };
    diDrawEachVu(0, 0);
    // 0.0025 seconds are 2500 microseconds. The tolerance covers the rounding from adding so small
    // a step to a clock value above 1000.
    EXPECT_NEAR(pub().drawTime, 2500, 1);
}

// The draw-timing overlays on real GL: a 320 x 200 view, so that both
// columns (100 and 200 pixels left of the right edge) lie inside it.
class DrawTimingOverlay : public morvel::test::ScreenTest {
protected:
    static constexpr int kTimingByte = 15;
    int width() const override { return 320; }
    int height() const override { return 200; }
    void TearDown() override
    {
        // The byte and the clock are global, so both are reset or later draws would show the
        // overlay or run on the fake clock.
        TgVisualDbgEnv[kTimingByte] = 0;
        TqTimeSetClock(nullptr);
        ScreenTest::TearDown();
    }
    // Lit pixels in device columns [x0, x1) and device rows (y down) [top, bottom].
    size_t litIn(int x0, int x1, int top, int bottom)
    {
        size_t n = 0;
        for (const auto& p : drawnPixels()) {
            // Pixels are stored with y counted from the bottom and the overlay is placed from the
            // top: in a height of 200, y = 199 is row 0.
            const int row = height() - 1 - p.second;
            n += p.first >= x0 && p.first < x1 && row >= top && row <= bottom;
        }
        return n;
    }
};

TEST_F(DrawTimingOverlay, FramesPerSecondAndViewDistancesDrawAtTheTopRight)
{
    TqTimeSetClock(fakeClock);
    diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(onDraw)), 0, nullptr);
    // A draw of half a second makes the overlay read 1 / 0.5 = 2 frames per second, which fixes
    // the text looked for below.
    gInsideDraw = [] { gClock += 0.5; return 0; };
    TgVisualDbgEnv[kTimingByte] = 1;
    diDrawEachVu(0, 0);
    const int right = int(view().devRight), top = int(view().devTop);
    // Generous bounds for the text: one and a half font sizes above a baseline and 4 pixels below
    // it, so the test does not depend on exact glyph shapes.
    const int glyph = 3 * TgDefaultFontSize / 2, descent = 4;
    // "FPS:2.000" on the baseline 20 below the top, from 100 left of the edge.
    EXPECT_GT(litIn(right - 101, right + 1, top + 20 - glyph, top + 20 + descent), 20u);
    EXPECT_EQ(litIn(0, right - 101, top, top + 20 - glyph + 2), 0u);
    // Six lines from 200 left of the edge, one every 20 pixels from 40 down.
    for (int n = 0; n < 6; ++n) {
        // Baselines run from 40 below the top for n = 0 to 140 for n = 5. The last check uses the
        // same spacing to prove that no seventh line follows.
        const int baseline = top + 20 * (n + 2);
        EXPECT_GT(litIn(right - 201, right - 150, baseline - glyph, baseline + descent), 10u) << n;
    }
    EXPECT_EQ(litIn(0, right - 201, top, height()), 0u);
    EXPECT_EQ(litIn(0, width(), top + 20 * 7 + descent + 1, height()), 0u);
    gInsideDraw = nullptr;
}

TEST_F(DrawTimingOverlay, NothingIsDrawnWhileTheTimingByteIsClear)
{
    TgVisualDbgEnv[kTimingByte] = 0;
    diDrawEachVu(0, 0);
    EXPECT_TRUE(drawnPixels().empty());
}

TEST(EnvColor, PaletteEntriesAndRefusedIndexes)
{
    TgColorEnv.palette[2] = _Dcolor{255, 0, 0};
    // Index 15 is the last accepted one; 16 is refused below.
    TgColorEnv.palette[15] = _Dcolor{1, 2, 3};
    int r = -1, g = -1, b = -1;
    EXPECT_EQ(TqGetEnvColor(2, &r, &g, &b), 0);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(TqGetEnvColor(15, &r, &g, &b), 0);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
    for (int index : {16, -1, 1000}) {
        // Reset before each call, so the zeros can only come from it: a refused index still writes
        // black to the outputs.
        r = g = b = -1;
        EXPECT_EQ(TqGetEnvColor(index, &r, &g, &b), 1) << index;
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0, 0}));
    }
    // A valid index does not help when an output pointer is missing; the call fails with 1.
    EXPECT_EQ(TqGetEnvColor(2, nullptr, &g, &b), 1);
}

}  // namespace
