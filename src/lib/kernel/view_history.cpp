// View history: twenty camera states per view in the private block, and
// the host's two history buttons kept in step through the view-log
// callback.
#include <morvel/disp/history.h>

#include <algorithm>
#include <cmath>

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

namespace {

constexpr int kAlertBadView = 102;
constexpr int kViews = 12;
constexpr int kStates = 20;
enum Button { kBack = 0, kForward = 1 };

// While this is null, button changes are dropped and diViewGuiSync returns 1.
DispViewLogFn gViewLog = nullptr;

void logButton(int button, int enabled) {
    if (gViewLog) gViewLog(button, enabled);
}

bool viewIndexOk(int index) {
    if (index >= 0 && index < kViews) return true;
    TqErrLogNum(TqDispErrID(), kAlertBadView, "", 0);
    return false;
}

// The index is not checked here, so callers run viewIndexOk first.
YkViewStack& stackOf(int index) { return YkDispPriVars::get(nullptr).viewStacks[index]; }

// Drops the oldest state to make room at the end.
void dropOldest(YkViewStack& s) {
    std::copy(s.views + 1, s.views + kStates, s.views);
    --s.count;
}

// For floats of ordinary size this amounts to equality, as neighbouring values near 1 are about
// 1e-7 apart. A NaN matches nothing, itself included.
bool near(float a, float b) {
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= 1e-12;
}

}  // namespace

void diLogViewFn(DispViewLogFn fn) { gViewLog = fn; }

// Returns 0 for equal, 1 for different. Border and viewport are left out, so changing only those
// does not make a new history state.
int diCmpVu(const DspView* a, const DspView* b) {
    const bool same = a->visible == b->visible && a->clipOn == b->clipOn &&
                      a->perspective == b->perspective && near(a->extent, b->extent) &&
                      near(a->front, b->front) && near(a->back, b->back) &&
                      near(a->eye, b->eye) && diMatCmp(&a->frame, &b->frame) == 0;
    return same ? 0 : 1;
}

int diViewPush(int index) {
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    if (!v.dspWin || !viewIndexOk(index)) return 1;
    YkViewStack& s = stackOf(index);
    const DspView& current = v.dspWin->views[index];
    // An unchanged view adds nothing, and states ahead of count stay reachable.
    if (s.count > 0 && diCmpVu(&current, &s.views[s.count - 1]) == 0) return 0;
    if (s.count >= kStates) dropOldest(s);
    s.views[s.count] = current;
    ++s.count;
    // Setting top to count cuts off the states that could be stepped forward to. Clearing flag
    // makes the next step back save the live view again.
    s.top = s.count;
    s.flag = 0;
    logButton(kBack, 1);
    logButton(kForward, 0);
    return 0;
}

// Count is the position in the history and top its newest end. Push A, then change the view to B:
// count and top are 1. Stepping back stores B in slot 1, lowers count to 0 and restores A;
// diViewNext raises count to 1 and restores B.
int diViewPrev(int index) {
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    if (!v.dspWin || !viewIndexOk(index)) return 1;
    YkViewStack& s = stackOf(index);
    if (s.count < 1) return 0;
    if (s.count == s.top && s.flag == 0) {
        // The first step back from the newest state keeps that state, so
        // that a step forward can come back to it.
        if (s.count >= kStates) {
            // With count at 20 there is no slot for the live view. Dropping one state gives count
            // 19 and frees slot 19; top must follow, or diViewNext would run past the saved state.
            dropOldest(s);
            s.top = s.count;
        }
        s.views[s.count] = v.dspWin->views[index];
        s.flag = 1;
    }
    if (s.count == s.top) logButton(kForward, 1);
    --s.count;
    diModVu(index, 1, &s.views[s.count]);
    if (s.count == 0) logButton(kBack, 0);
    return 0;
}

int diViewNext(int index) {
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    if (!v.dspWin || !viewIndexOk(index)) return 1;
    YkViewStack& s = stackOf(index);
    // Count falls below top only through diViewPrev, which has filled slot top by then, so the
    // slot read below holds a state.
    if (s.count >= s.top) return 0;
    if (s.count == 0) logButton(kBack, 1);
    ++s.count;
    diModVu(index, 1, &s.views[s.count]);
    if (s.count == s.top) logButton(kForward, 0);
    return 0;
}

int diViewGuiSync(int index) {
    if (!viewIndexOk(index)) return 1;
    if (!gViewLog) return 1;
    const YkViewStack& s = stackOf(index);
    // Both buttons are switched on first, then the one at an end of the history is switched off;
    // an empty history leaves both off.
    logButton(kBack, 1);
    logButton(kForward, 1);
    if (s.count == 0) logButton(kBack, 0);
    if (s.count == s.top) logButton(kForward, 0);
    return 0;
}

int diVuStackZero(int index) {
    if (!viewIndexOk(index)) return 1;
    YkViewStack& s = stackOf(index);
    s.count = s.top = s.flag = 0;
    logButton(kBack, 0);
    logButton(kForward, 0);
    return 0;
}

void diVuStackZeroAll() {
    for (YkViewStack& s : YkDispPriVars::get(nullptr).viewStacks) s.count = s.top = s.flag = 0;
    logButton(kBack, 0);
    logButton(kForward, 0);
}

int diModVu(int index, int redraw, const DspView* record) {
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    if (!v.dspWin) return 1;
    const int active = v.dspWin->active;
    if (index == -1) index = active;
    if (!viewIndexOk(index) || !record) return 1;

    // Copied field by field: the record may be an entry of the history and
    // the viewport and device rectangle stay the view's own.
    const DspView r = *record;
    DspView& view = v.dspWin->views[index];
    view.visible = r.visible;
    view.clipOn = r.clipOn;
    view.perspective = r.perspective;
    view.frame = r.frame;
    // Keeps the extent above zero, since diSetVuConv divides by it, and must therefore come before
    // that call.
    view.extent = std::min(std::max(r.extent, 0.001f), 1e6f);
    view.border = r.border;
    view.front = r.front;
    view.back = r.back;
    view.eye = r.eye;
    diSetVuConv(&view);

    // Another view is made current for the redraw and the active one is then put back. The active
    // view needs DspSetVu directly, because diSetVu returns early for it.
    if (index != active) {
        diSetVu(index);
        if (redraw && TgDspPtrs.viewChanged) TgDspPtrs.viewChanged();
        diSetVu(active);
        return 0;
    }
    DspSetVu();
    if (redraw && TgDspPtrs.viewChanged) TgDspPtrs.viewChanged();
    return 0;
}
