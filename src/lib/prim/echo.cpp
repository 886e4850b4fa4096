// The echo overlay: aperture box, cross-hair, rubber rectangle and view
// split borders in whole device pixels, and the environment's list of the
// host's own echoes.
#include <morvel/core.h>
#include <morvel/disp/dblbuffer.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>
#include <morvel/gl.h>

#include <algorithm>

#include "kernel/kernel.h"
#include "prim/prim.h"

namespace {

// Draws the interactive echo figures through the device's echo routines and keeps a small table of
// callbacks that hide and reshow the host's own echoes. The drawing functions send one of two
// stored attribute records, turn float coordinates into whole pixels, draw and then flush the log.
// Suspension is counted per slot in the shared display variables: erase runs when a count leaves
// zero and redraw when it returns there, so each diEchoOff needs its own diEchoResume. While the
// disabled flag is set, the suspend and resume calls do nothing.
constexpr int kAlertEchoListFull = 173;
constexpr int kAlertEchoBadSlot = 174;
// The callback array in the display variables must hold at least this many entries, since slots
// are indexed up to this limit.
constexpr int kSlots = 3;

enum BorderDirection { kVertical = 2, kHorizontal = 3 };

// Used by the aperture box, the cross-hair and the borders; diRect alone draws with rectAttrib.
DwireAt echoAttrib = {};
DwireAt rectAttrib = {};
int echoDisabled = 0;

using kernel::pub;

void alert(int number) { TqErrLogNum(TqDispErrID(), number, "", 0); }

bool validSlot(int slot) { return slot >= 0 && slot < kSlots; }

void line(YkDispPubVars& v, int x0, int y0, int x1, int y1)
{
    const int p[2] = {x0, y0}, q[2] = {x1, y1};
    v.devTable.echoLine(p, q);
}

// Erases the echo on its first suspension.
void suspend(YkEchoCallback& e)
{
    // The count rises after the callback, so erase still sees its entry as not suspended. From a
    // count of 1 on, only the depth grows.
    if (e.count <= 0)
        e.erase();
    ++e.count;
}

}  // namespace

int diEchoSetAttrib(DwireAt attribute)
{
    echoAttrib = attribute;
    return 0;
}

int diEchoGetAttrib(DwireAt* attribute)
{
    if (!attribute)
        return 1;
    *attribute = echoAttrib;
    return 0;
}

int diRectSetAttrib(DwireAt attribute)
{
    rectAttrib = attribute;
    return 0;
}

int diRectGetAttrib(DwireAt* attribute)
{
    if (!attribute)
        return 1;
    *attribute = rectAttrib;
    return 0;
}

int diAper(const float point[2])
{
    YkDispPubVars& v = pub();
    if (!point || !v.curView)
        return 1;
    v.devTable.setAttributes(&echoAttrib);
    // Must come before the pick area is read, because the box is drawn from that area and not from
    // the point itself.
    diSetPickCenter(point);
    const int x0 = prim::truncPixel(v.pickArea[0]), x1 = prim::truncPixel(v.pickArea[1]);
    const int y0 = prim::truncPixel(v.pickArea[2]), y1 = prim::truncPixel(v.pickArea[3]);
    const int corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    std::copy(&corners[0][0], &corners[0][0] + 10, &v.echoPolygon[0][0]);
    v.devTable.echoPolyline(5, &v.echoPolygon[0][0]);
    diFlushLog();
    return 0;
}

namespace {

int cross(const float point[2], bool activate)
{
    YkDispPubVars& v = pub();
    if (!point || !v.dspWin)
        return 1;
    v.devTable.setAttributes(&echoAttrib);
    // Activation comes before the lines are drawn; diCrossExpt leaves the active view alone.
    if (activate)
        diPntVuAct(point);
    const DspView& first = v.dspWin->views[0];
    const int x = prim::truncPixel(point[0]), y = prim::truncPixel(point[1]);
    line(v, prim::truncPixel(first.devLeft), y, prim::truncPixel(first.devRight), y);
    line(v, x, prim::truncPixel(first.devTop), x, prim::truncPixel(first.devBottom));
    diFlushLog();
    return 0;
}

}  // namespace

int diCross(const float point[2]) { return cross(point, true); }

int diCrossExpt(const float point[2]) { return cross(point, false); }

int diRect(const float corner1[2], const float corner2[2])
{
    YkDispPubVars& v = pub();
    if (!corner1 || !corner2)
        return 1;
    v.devTable.setAttributes(&rectAttrib);
    const int x0 = prim::truncPixel(std::min(corner1[0], corner2[0])), x1 = prim::truncPixel(std::max(corner1[0], corner2[0]));
    const int y0 = prim::truncPixel(std::min(corner1[1], corner2[1])), y1 = prim::truncPixel(std::max(corner1[1], corner2[1]));
    // Both corners on one pixel draw nothing, and this counts as success.
    if (x0 == x1 && y0 == y1)
        return 0;
    // A rectangle flat in one direction becomes a single line instead of a closed outline that
    // would run over it twice. With x0 = x1 = 10, y0 = 5 and y1 = 40 it goes from (10, 5) to (10,
    // 40).
    if (x0 == x1 || y0 == y1) {
        const int two[2][2] = {{x0, y0}, {x0 == x1 ? x0 : x1, x0 == x1 ? y1 : y0}};
        v.devTable.echoPolyline(2, &two[0][0]);
    } else {
        const int corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        std::copy(&corners[0][0], &corners[0][0] + 10, &v.echoPolygon[0][0]);
        v.devTable.echoPolyline(5, &v.echoPolygon[0][0]);
    }
    diFlushLog();
    return 0;
}

int diBorder(int kind, int direction, const float point[2])
{
    YkDispPubVars& v = pub();
    if (!point || kind < 1 || kind > 5 || (direction != kVertical && direction != kHorizontal) ||
        !v.dspWin)
        return 1;
    const DspWin& win = *v.dspWin;
    YkDispPriVars& pri = YkDispPriVars::get(nullptr);
    // Remembered so that the mapping is restored below only if the call really pushed one;
    // otherwise the restore would pop a caller's level.
    const int depthBefore = pri.pixelMapDepth;
    ddSetPixelMapping(1, 1);
    // The value returned here goes back into the same call at the end, so every path after this
    // point must reach that line.
    const int scissor = YkGLScissorTest(0);
    v.devTable.setAttributes(&echoAttrib);
    if (direction == kVertical) {
        const int x = prim::truncPixel(point[0]);
        // A kind-3 layout has no split of its own height; the line runs the
        // whole height, as for kinds 1, 2 and 5.
        const int end = kind == 4 ? prim::truncPixel(win.views[2].devHeight) : win.height;
        line(v, x, 0, x, end);
    } else {
        const int y = prim::truncPixel(point[1]);
        // Kind 1 starts at the left edge, as kinds 3 to 5 do.
        const int start = kind == 2 ? prim::truncPixel(win.views[1].devWidth) : 0;
        line(v, start, y, win.width, y);
    }
    if (pri.pixelMapDepth > depthBefore)
        ddRestoreMapping();
    YkGLScissorTest(scissor);
    diFlushLog();
    return 0;
}

int diEchoInitList()
{
    for (YkEchoCallback& entry : pub().echoCallbacks)
        entry = YkEchoCallback{};
    return 0;
}

int diEchoLog(int (*erase)(), int (*redraw)(), int* slot)
{
    // Set first, so a caller that ignores the result still holds an invalid slot after a failure.
    if (slot)
        *slot = -1;
    if (!erase)
        return 1;
    YkEchoCallback* list = pub().echoCallbacks;
    for (int i = 0; i < kSlots; ++i) {
        // A null erase marks a free slot, which is why an erase callback is required above. The
        // lowest free slot is reused first.
        if (!list[i].erase) {
            list[i] = YkEchoCallback{0, erase, redraw};
            if (slot)
                *slot = i;
            return 0;
        }
    }
    alert(kAlertEchoListFull);
    return 1;
}

int diEchoRm(int slot)
{
    if (!validSlot(slot)) {
        alert(kAlertEchoBadSlot);
        return 1;
    }
    // Drops the entry with its suspension count; neither callback is called.
    pub().echoCallbacks[slot] = YkEchoCallback{};
    return 0;
}

int diEchoOff()
{
    YkDispPubVars& v = pub();
    if (echoDisabled || v.devMode != 0)
        return 0;
    for (YkEchoCallback& e : v.echoCallbacks)
        if (e.erase)
            suspend(e);
    return 0;
}

int diEchoResume()
{
    YkDispPubVars& v = pub();
    if (echoDisabled || v.devMode != 0)
        return 0;
    // Only the step from 1 to 0 redraws: after two suspensions the first resume just lowers the
    // count to 1.
    for (YkEchoCallback& e : v.echoCallbacks)
        if (e.redraw && e.count > 0 && --e.count == 0)
            e.redraw();
    return 0;
}

int diEchoEnd(int slot)
{
    if (echoDisabled)
        return 0;
    if (!validSlot(slot)) {
        alert(kAlertEchoBadSlot);
        return 1;
    }
    // Suspends one slot whatever the device mode; an empty slot is accepted and left as it is.
    YkEchoCallback& e = pub().echoCallbacks[slot];
    if (e.erase)
        suspend(e);
    return 0;
}

int diEchoDisable()
{
    echoDisabled = 1;
    return 0;
}

int diEchoEnable()
{
    echoDisabled = 0;
    return 0;
}
