// Redraw drivers: one frame through the environment's draw callback, with
// the host's brackets, the running flag that turns a nested request into an
// escape, the draw timing and the post-draw callbacks.

#include <morvel/base.h>
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/dblbuffer.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/screen_draw.h>
#include <morvel/disp/shader_switch.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>
#include <morvel/gl.h>

#include "gl/host_state.h"
#include "startup_internal.h"

#include <cstdio>

// While this is zero, drawBody only clears the window and leaves out the draw callback.
int32_t TgCdDisplay = 1;

namespace {

constexpr int kAppEntryAfterDraw = 230;
constexpr int kDbgDrawTiming = 15;  // byte of TgVisualDbgEnv
// keepDrawLimits takes an xmin of exactly this value as a draw that recorded nothing, so it has to
// match what diDispLimitsInit stores.
constexpr float kLimitsEmpty = 1e12f;
constexpr double kExtraEmpty = -1e12;
// dispLimitsExtra: last-draw A, in-progress A, last-draw B, in-progress B.
constexpr int kExtraPairs[2][2] = {{0, 1}, {2, 3}};

// Number of locks held through TqRedrawState. Above zero, every driver refuses to draw.
int gRedrawLock = 0;

// Draw-time factor: calls since the draw start or the last measurement.
constexpr int kTimeFactSample = 50;
struct DrawTimeState {
    int calls = 0;
    double factor = 0.25;
    double startUs = 0.0;
};
DrawTimeState gDrawTime;

double nowUs()
{
    TsTimeVal tv{};
    TqGetTimeOfDay(&tv);
    return static_cast<double>(tv.tv_sec) * 1e6 + static_cast<double>(tv.tv_usec);
}

// Without a busy pointer from the host, the host counts as not busy.
bool hostBusy() { return TgDspPtrs.hostBusy && *TgDspPtrs.hostBusy != 0; }

// The guards every driver shares; `testBusy` is false for diDrawEachVu.
bool refused(const YkDispPubVars& pub, bool testBusy)
{
    if (gRedrawLock > 0)
        return true;
    if (testBusy && hostBusy())
        return true;
    // Reached only when neither the lock nor a tested busy host has refused already, so those
    // refusals do not raise the escape flag.
    if (pub.drawRunning) {
        // The running draw and the host test the flag; the post-draws are skipped.
        TgEscapeFlag = 1;
        return true;
    }
    return false;
}

double drawStart(YkDispPubVars& pub)
{
    if (TgVisualDbgEnv[kDbgDrawTiming]) {
        TqTimeTstBeg();
        TqTimeWallBeg();
    }
    pub.drawPhase = 1;
    // From here until drawFinish clears it, a further driver call is refused as nested.
    pub.drawRunning = 1;
    const double start = nowUs();
    // Each frame starts again at factor 0.25, so a slow frame does not affect the next one.
    gDrawTime = DrawTimeState{0, 0.25, start};
    return start;
}

void keepDrawLimits(YkDispPubVars& pub)
{
    // Frozen limits keep their values from an earlier draw, whatever this one recorded.
    if (pub.limitsFrozen)
        return;
    if (pub.dispLimitsDraw.xmin != kLimitsEmpty) {
        pub.dispLimits = pub.dispLimitsDraw;
        for (const auto& pair : kExtraPairs)
            if (pub.dispLimitsExtra[pair[1]] != kExtraEmpty)
                pub.dispLimitsExtra[pair[0]] = pub.dispLimitsExtra[pair[1]];
    } else {
        // A draw that recorded nothing empties the limits, so that those of an earlier frame do
        // not linger. The extra last-draw values stay.
        diDispLimitsInit(&pub.dispLimits);
    }
}

int drawBody(YkDispPubVars& pub)
{
    pub.drawPhase = 2;
    pub.drawPassFlag = 0;
    pub.transSkippedFaces = 0;
    pub.transSkippedOther = 0;
    pub.passBytes[0] = 0;
    // The draw may change the background image switch, so its value is put back after the frame.
    const uint8_t bkgdImageOn = TgBkgdImage.on;

    // diDrawEachVu does not test for a busy host, so a busy host can still get here. The window is
    // then only cleared, if the device can do that.
    if (!TgCdDisplay || hostBusy()) {
        if (pub.devTable.clearRect) {
            const bool anyVisible = pub.dspWin && pub.dspWin->visibleCount > 0;
            pub.devTable.clearRect(anyVisible ? 1 : 0, hostBusy() ? 0 : 1, TgColorEnv.gradient,
                                   TgColorEnv.background, &TgColorEnv.cornerSW);
        }
        return 0;
    }

    YkGLResetStates();
    diShaderOff();
    YkGLRedundant(0);
    // DspSetMat derives viewMat from modelMat, so the identity must be in place first; a matrix
    // left by earlier drawing would shift the whole scene.
    pub.modelMat = TgIdentMat;
    DspSetMat();
    pub.drawMode = 1;
    // Only the in-progress limits are emptied. Those of the last draw stay readable until
    // keepDrawLimits replaces them.
    diDispLimitsInit(&pub.dispLimitsDraw);
    for (const auto& pair : kExtraPairs)
        pub.dispLimitsExtra[pair[1]] = kExtraEmpty;

    const int activeView = pub.dspWin ? pub.dspWin->active : 0;
    const int result = pub.eventTable.draw ? pub.eventTable.draw(activeView) : 0;

    // Comes before keepDrawLimits, so that limits recorded here are published with the frame.
    diRenderNode(0);
    keepDrawLimits(pub);
    if (pub.imageFrameOn && !pub.materialsOff)
        diImageFrameDisp();
    diShaderOff();
    TgBkgdImage.on = bkgdImageOn;
    return result;
}

// Places of the debug overlays in pixels from the view's right and top device
// edges: the frames-per-second line one step down, the six distance lines one
// step apart from the second step on.
constexpr float kFpsLeft = 100, kDistLeft = 200, kOverlayStep = 20;
constexpr int kDistFirstStep = 2;
constexpr float kOverlayDepthFallback = 0.8f;
constexpr size_t kOverlayLine = 96;

// A system-font line at a device point of the current view, brought to the
// model space at the front distance less the extent (inside the view's depth
// range), or 0.8 of the front distance when that is negative.
void overlayText(const YkDispPubVars& pub, float x, float y, const char* text)
{
    const DspView& view = *pub.curView;
    const int device[2] = {static_cast<int>(x), static_cast<int>(y)};
    float p[3];
    diDevToPln(device, p);
    // A front of 100 and an extent of 30 give depth 70. A front of 20 gives -10, which is replaced
    // by 16.
    p[2] = view.front - view.extent;
    if (p[2] < 0)
        p[2] = kOverlayDepthFallback * view.front;
    // The point goes from the view frame to the world and then into the model matrix's space. The
    // order matters, as each step takes the result of the one before.
    diLocToWld(&view.frame, p);
    diWldToLoc(&pub.modelMat, p);
    diDrawSysText(p, 0, text);
}

void drawTimingOverlays(const YkDispPubVars& pub)
{
    // Ends the measurement begun in drawStart, even when there is no view to write the result in.
    const double frameSeconds = TqTimeTstEnd();
    if (!pub.curView)
        return;
    const DspView& view = *pub.curView;
    char line[kOverlayLine];
    std::snprintf(line, sizeof line, "FPS:%.3f", 1.0 / frameSeconds);
    overlayText(pub, view.devRight - kFpsLeft, view.devTop + kOverlayStep, line);

    const float x = view.devRight - kDistLeft;
    auto lineY = [&](int n) { return view.devTop + kOverlayStep * float(n + kDistFirstStep); };
    int n = 0;
    for (const auto& row : view.frame.m) {
        std::snprintf(line, sizeof line, "%6.2f, %6.2f, %6.2f, %6.2f\n", row[0], row[1], row[2], row[3]);
        overlayText(pub, x, lineY(n++), line);
    }
    const struct {
        const char* name;
        float value;
    } distances[] = {{"f_dist", view.front}, {"b_dist", view.back}, {"z_dist", view.eye}};
    for (const auto& d : distances) {
        std::snprintf(line, sizeof line, " %s = %.2f", d.name, double(d.value));
        overlayText(pub, x, lineY(n++), line);
    }
}

void drawFinish(YkDispPubVars& pub, double startUs)
{
    // drawRunning is still set while the post-draws run. A redraw asked by one of them can
    // therefore raise TgEscapeFlag, which keeps the remaining ones from running.
    pub.drawPhase = 3;
    // A redraw asked inside the draw set the flag: the post-draws then stay out.
    for (int (*post)() : {pub.eventTable.postDraw2, pub.eventTable.postDraw3, pub.eventTable.postDraw1})
        if (post && TgEscapeFlag == 0)
            post();
    pub.drawPassFlag = 0;
    // Cleared before the after-draw entry is called, so a redraw asked from there is no longer
    // taken as nested.
    pub.drawRunning = 0;
    pub.drawPhase = 0;
    // Microseconds, taken before the overlays so that their text is not counted in the draw time.
    pub.drawTime = static_cast<int32_t>(nowUs() - startUs);
    if (TgVisualDbgEnv[kDbgDrawTiming])
        drawTimingOverlays(pub);

    if (auto entry = KELDARA::Morvel::Ap::Base::instance()->function(kAppEntryAfterDraw))
        entry(0);
}

int drawFrame(YkDispPubVars& pub)
{
    const double start = drawStart(pub);
    const int result = drawBody(pub);
    drawFinish(pub, start);
    return result;
}

// The host's before- and after-draw callbacks run only on the screen.
bool onScreen(const YkDispPubVars& pub) { return pub.curDevice == DISP_DEV_SCREEN; }

int drawBracketed(YkDispPubVars& pub)
{
    // Decided once for both callbacks, so that begin and end stay paired even if the device or the
    // skip flag changes during the draw.
    const bool host = onScreen(pub) && TgSkipPushEscaper == 0;
    if (host && TgDspPtrs.drawBegin)
        TgDspPtrs.drawBegin(0);
    diEnterDraw();
    const int result = drawFrame(pub);
    diLeaveDraw();
    if (host && TgDspPtrs.drawEnd)
        TgDspPtrs.drawEnd();
    return result;
}

// Redraws after window damage. In quick-fill mode the draw is bracketed by a buffer switch limited
// to the damaged rectangle; otherwise the frame is drawn without that switch. The rectangle comes
// as xmin, xmax, ymin, ymax.
int damagedRedraw(const float* rect, int, int passed)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (!pub.repaintOn)
        return 0;
    if (kernel::gWindowRepairMode == kernel::kRepairQuickFill && rect && pub.dspWin) {
        const float xmin = rect[0], xmax = rect[1], ymin = rect[2], ymax = rect[3];
        const int x = static_cast<int>(xmin);
        // Flips y, since the switch counts from the opposite window edge. With a height of 600,
        // ymin 100 and ymax 199 give y = 401.
        const int y = static_cast<int>(static_cast<float>(pub.dspWin->height) - ymax);
        // Both borders belong to the damage, hence the added one: xmin 10 and xmax 19 give a width
        // of 10.
        const int w = static_cast<int>((xmax - xmin) + 1.0f);
        const int h = static_cast<int>((ymax - ymin) + 1.0f);
        diDblBufferSwitch(1, kSwapHintRect, x, y, w, h);
        diDrawEachVu(1, passed);
        diDblBufferSwitch(0, 0);
        return 0;
    }
    diDrawEachVu(1, passed);
    return 0;
}

}  // namespace

int diDrawEachVu(int, int)
{
    // Declared before the refusal test, so its destructor runs on every return and only after the
    // drawing.
    const gldev::HostStateGuard hostState;
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (refused(pub, false))
        return 0;
    return drawBracketed(pub);
}

int diDrawWorld()
{
    const gldev::HostStateGuard hostState;
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (refused(pub, true))
        return 0;
    return drawBracketed(pub);
}

// Draws without the diEnterDraw and diLeaveDraw bracket and with widgets off. The host callbacks
// depend on the screen device alone here; TgSkipPushEscaper is not consulted.
int diDrawActVuNoDblBuff()
{
    const gldev::HostStateGuard hostState;
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (refused(pub, true))
        return 0;
    const int32_t widgets = pub.widgetsOn;
    pub.widgetsOn = 0;
    if (onScreen(pub) && TgDspPtrs.drawBegin)
        TgDspPtrs.drawBegin(0);
    const int result = drawFrame(pub);
    if (onScreen(pub) && TgDspPtrs.drawEnd)
        TgDspPtrs.drawEnd();
    // The saved value is restored because widgets may have been off before the call.
    pub.widgetsOn = widgets;
    return result;
}

int diRedrawActVuNoWidget()
{
    const gldev::HostStateGuard hostState;
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    // Widgets are switched off only once the draw is sure to run: a refused
    // draw would otherwise leave them off.
    if (refused(pub, true))
        return 0;
    const int32_t widgets = pub.widgetsOn;
    pub.widgetsOn = 0;
    // Follows the refusal test, so that each switch on is matched by the switch off after the
    // frame.
    diDblBufferSwitch(1, 1);
    const int result = drawFrame(pub);
    diDblBufferSwitch(0, 0);
    pub.widgetsOn = widgets;
    return result;
}

int diWinRepaint(const float* rect)
{
    const gldev::HostStateGuard hostState;
    const int device = YkDispPubVars::get(nullptr).curDevice;
    // With one of these devices selected, a repaint would feed its primitives to the pick or the
    // measurement instead of the screen.
    if (device == DISP_DEV_PICK || device == DISP_DEV_ALL_HIT || device == DISP_DEV_BBOX)
        return 0;
    return damagedRedraw(rect, 1, 1);
}

int diWinResize(int x, int y, int width, int height)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (pub.dspWin) {
        pub.dspWin->originX = x;
        pub.dspWin->originY = y;
        pub.dspWin->width = width;
        pub.dspWin->height = height;
        // Runs after the new size is stored, so that the viewports are not reset from the old one.
        diResetVuPort();
    }
    if (pub.eventTable.resize)
        pub.eventTable.resize(width, height);
    return 0;
}

// Zero takes a lock, any other value releases one. Locks nest, so two need two releases; a surplus
// release is ignored and the count never goes below zero.
void TqRedrawState(int release)
{
    if (!release)
        ++gRedrawLock;
    else if (gRedrawLock > 0)
        --gRedrawLock;
}

int TqRedrawStateGet() { return gRedrawLock == 0 ? 1 : 0; }

// Cheap enough for frequent calls: fifty return the stored factor and the next one reads the
// clock. The time runs from the start of the draw, so 0.07 s gives 0.5 and 0.12 s gives 1.0.
double diDrawTimeFact()
{
    if (gDrawTime.calls < kTimeFactSample) {
        ++gDrawTime.calls;
        return gDrawTime.factor;
    }
    gDrawTime.calls = 0;
    const double seconds = (nowUs() - gDrawTime.startUs) / 1e6;
    gDrawTime.factor = seconds < 0.05 ? 0.25 : seconds < 0.1 ? 0.5 : 1.0;
    return gDrawTime.factor;
}

int diDrawAllBorders(int) { return 0; }

int TqGetEnvColor(int index, int* r, int* g, int* b)
{
    // Zeroed first, so the outputs that were passed are defined even when the call fails.
    for (int* out : {r, g, b})
        if (out)
            *out = 0;
    // The unsigned cast turns a negative index into a very large one, so a single comparison keeps
    // the index within 0 to 15.
    if (static_cast<unsigned>(index) > 15u || !r || !g || !b)
        return 1;
    const _Dcolor& c = TgColorEnv.palette[index];
    *r = c.r;
    *g = c.g;
    *b = c.b;
    return 0;
}
