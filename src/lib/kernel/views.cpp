// The twelve views of a window record: cameras, viewports and scales, the
// active view and the visible list.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <morvel/core.h>
#include <morvel/disp/borders.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/clear_screen.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/views.h>

#include "views_internal.h"

namespace kernel {

bool viewIndexOk(int index)
{
    if (index >= 0 && index < kViewCount) return true;
    TqErrLogNum(TqDispErrID(), kAlertViewIndex, "", 0);
    return false;
}

namespace {

bool refused(int alert)
{
    TqErrLogNum(TqDispErrID(), alert, "", 0);
    return false;
}

}  // namespace

// Refuses NaN but lets infinities through. For an extent that is enough, because clampExtent
// brings an infinity into range, while a NaN would pass through the clamp unchanged.
bool numbersOk(std::initializer_list<double> values, int alert)
{
    for (double x : values)
        if (std::isnan(x)) return refused(alert);
    return true;
}

// Stricter than numbersOk: infinities are refused too, for values that no clamp will bring back
// into range.
bool finiteOk(std::initializer_list<double> values, int alert)
{
    for (double x : values)
        if (!std::isfinite(x)) return refused(alert);
    return true;
}

bool finiteOk(const _Dmatrix3& frame, int alert)
{
    for (const auto& row : frame.m)
        for (double x : row)
            if (!std::isfinite(x)) return refused(alert);
    return true;
}

// Lists the shown views in ascending order. Only the first visibleCount entries count; later slots
// keep whatever they held. Code that changes a visible flag has to call this, or loops over the
// list will miss the change.
void rebuildVisibleList(DspWin& w)
{
    w.visibleCount = 0;
    for (int i = 0; i < kViewCount; ++i)
        if (w.views[i].visible) w.visibleIds[w.visibleCount++] = i;
}

}  // namespace kernel

namespace {

using kernel::viewBlock;
using kernel::rebuildVisibleList;
using kernel::viewIndexOk;
using kernel::finiteOk;
using kernel::numbersOk;

constexpr double kMinExtent = 0.001;
constexpr double kMaxExtent = 1e6;
// Edges this close to the window's left or top are kept and the far edge is
// rounded down; edges further in are rounded up.
constexpr float kWholePixelEdge = 10;

double clampExtent(double e) { return std::clamp(e, kMinExtent, kMaxExtent); }

// A NaN fails these comparisons and is refused. Equal edges are accepted.
bool viewportOk(double lo, double hi) { return lo >= 0 && hi <= 1 && lo <= hi; }

// The extent spans the tighter side of the rectangle, so all of it fits. With 800 by 600 pixels,
// aspect 1 and extent 10, the height decides and both scales are 60. Device width, height and a
// nonzero extent must be set beforehand.
void setScales(const DspWin& w, DspView& v)
{
    if (v.devHeight > v.devWidth * w.pixelAspect) {
        v.xScale = v.devWidth / v.extent;
        v.yScale = v.xScale * w.pixelAspect;
    } else {
        v.yScale = v.devHeight / v.extent;
        v.xScale = v.yScale / w.pixelAspect;
    }
}

// The raw device rectangle of a normalised viewport; the far edges use
// size - 1 so that the full viewport ends on the last pixel.
void rawRect(const DspWin& w, DspView& v, double x0, double y0, double x1, double y1)
{
    v.devLeft = float(double(w.width) * x0 + w.originX);
    v.devRight = float(double(w.width - 1) * x1 + w.originX);
    v.devTop = float(double(w.height) * y0 + w.originY);
    v.devBottom = float(double(w.height - 1) * y1 + w.originY);
}

// Checks before it writes, so a refused viewport leaves the view as it was. The scales come last
// because they need the new device size.
int setViewPort(DspWin& w, DspView& v, double x0, double y0, double x1, double y1)
{
    if (!viewportOk(x0, x1) || !viewportOk(y0, y1)) {
        TqErrLogNum(TqDispErrID(), kernel::kAlertViewport, "", 0);
        return 1;
    }
    rawRect(w, v, x0, y0, x1, y1);
    // Rounding keeps neighbours from sharing a pixel. In a window 800 wide at origin 0, the left
    // half ends at 399.5, floored to 399, and the right half starts at 400; both are 400 pixels
    // wide.
    if (v.devLeft < kWholePixelEdge)
        v.devRight = std::floor(v.devRight);
    else
        v.devLeft = std::ceil(v.devLeft);
    if (v.devTop < kWholePixelEdge)
        v.devBottom = std::floor(v.devBottom);
    else
        v.devTop = std::ceil(v.devTop);
    v.devWidth = v.devRight - v.devLeft + 1;
    // The + 1 puts the centre in the middle of the covered pixels: columns 0 to 399 give 200.
    v.centreX = (v.devLeft + v.devRight + 1) / 2;
    v.devHeight = v.devBottom - v.devTop + 1;
    v.centreY = (v.devTop + v.devBottom + 1) / 2;
    v.vpX0 = float(x0), v.vpX1 = float(x1), v.vpY0 = float(y0), v.vpY1 = float(y1);
    setScales(w, v);
    return 0;
}

bool inRect(const DspView& v, const float p[2])
{
    return v.devLeft <= p[0] && p[0] <= v.devRight && v.devTop <= p[1] && p[1] <= v.devBottom;
}

// Sets active and curView together, then loads the view with DspSetVu. Code that edits through one
// and rescales through the other relies on this pairing.
void makeCurrent(YkDispPubVars& v, int index)
{
    v.dspWin->active = index;
    v.curView = &v.dspWin->views[index];
    DspSetVu();
}

int clearCurrentView(YkDispPubVars& v)
{
    // The gradient is narrowed to a signed byte first, so a stored 255 is passed on as -1.
    return v.devTable.clearRect(0, 1, int(int8_t(TgColorEnv.gradient)), TgColorEnv.background,
                                &TgColorEnv.cornerSW);
}

}  // namespace

// Works on the given record alone, with no need for it to be the displayed window. The distances
// keep back < front < eye: extent 10 gives -10, 10 and 20. The view starts hidden with the
// identity frame and the full viewport.
int dspWinInitView(DspWin* win, int index, double extent)
{
    if (!win || !viewIndexOk(index) || !numbersOk({extent}, kernel::kAlertNotFinite)) return 1;
    DspView& v = win->views[index];
    const float e = float(clampExtent(extent));
    v.visible = v.clipOn = v.perspective = 0;
    v.frame = TgIdentMat;
    v.extent = e;
    v.front = e;
    v.back = -e;
    v.eye = 2 * e;
    return setViewPort(*win, v, 0, 0, 1, 1);
}

int dspWinSetViewPort(DspWin* win, int index, double x0, double y0, double x1, double y1)
{
    if (!win || !viewIndexOk(index)) return 1;
    return setViewPort(*win, win->views[index], x0, y0, x1, y1);
}

int diInitVu(int index, double extent)
{
    YkDispPubVars* v = viewBlock();
    if (!v || dspWinInitView(v->dspWin, index, extent) != 0) return 1;
    // The view has just been hidden, so this sets the rectangle and scales without drawing a
    // border.
    return diSetVuPort(index, 0, 0, 1, 1);
}

int diSetVuPort(int index, double x0, double y0, double x1, double y1)
{
    YkDispPubVars* v = viewBlock();
    if (!v || dspWinSetViewPort(v->dspWin, index, x0, y0, x1, y1) != 0) return 1;
    diSetVuScale(index);
    // Hidden views get their rectangle and scales but no pipeline update or border, which lets
    // callers prepare a view out of sight by clearing its visible flag first.
    if (v->dspWin->views[index].visible) {
        DspSetVu();
        diDrawVuBorder(index, 1);
    }
    return 0;
}

// Recomputes the device rectangles and scales from the stored normalised viewports, as is needed
// once the window's size or origin has changed. Hidden views are included so that they are right
// when shown later; one refused viewport does not stop the rest.
int diResetVuPort()
{
    YkDispPubVars* v = viewBlock();
    if (!v) return 1;
    DspWin& w = *v->dspWin;
    for (int i = 0; i < kernel::kViewCount; ++i) {
        DspView& view = w.views[i];
        if (setViewPort(w, view, view.vpX0, view.vpY0, view.vpX1, view.vpY1) != 0) continue;
        if (view.visible) {
            DspSetVu();
            diDrawVuBorder(i, 1);
        }
    }
    return 0;
}

int diSetVuDef(int index, const DspView* view)
{
    YkDispPubVars* v = viewBlock();
    if (!v || !view || !viewIndexOk(index)) return 1;
    // Checked before the copy: a refused record must leave the view whole.
    if (!viewportOk(view->vpX0, view->vpX1) || !viewportOk(view->vpY0, view->vpY1)) {
        TqErrLogNum(TqDispErrID(), kernel::kAlertViewport, "", 0);
        return 1;
    }
    DspView& target = v->dspWin->views[index];
    // The copy brings along the device rectangle and scales of the source record, which may belong
    // to another window size; diSetVuPort replaces them below. With memmove the source may be this
    // very view.
    std::memmove(&target, view, sizeof target);
    target.extent = float(clampExtent(target.extent));
    if (diSetVuPort(index, target.vpX0, target.vpY0, target.vpX1, target.vpY1) != 0) return 1;
    // The visible flag came with the record, so the list may be out of date.
    rebuildVisibleList(*v->dspWin);
    return 0;
}

// An index of -1 asks for the active view. The caller gets a copy, so changing it does not touch
// the window.
int diInqVuDef(int index, DspView* view)
{
    YkDispPubVars* v = viewBlock();
    if (!v || !view) return 1;
    if (index == -1) index = v->dspWin->active;
    if (!viewIndexOk(index)) return 1;
    std::memmove(view, &v->dspWin->views[index], sizeof *view);
    return 0;
}

// Takes over the camera and flags, while viewport, device rectangle and border stay the view's
// own. The extent and the three distances need only be numbers, but the frame must be finite
// throughout. Only the scales are recomputed at the end; DspSetVu is not called here.
int diSetVuParam(int index, const DspView* view)
{
    YkDispPubVars* v = viewBlock();
    if (!v || !view || !viewIndexOk(index)) return 1;
    // Checked before the copy: a refused record leaves the view whole.
    if (!numbersOk({view->extent}, kernel::kAlertNotFinite) || !finiteOk(view->frame) ||
        !numbersOk({view->eye}, kernel::kAlertEye) || !numbersOk({view->front}, kernel::kAlertFront) ||
        !numbersOk({view->back}, kernel::kAlertBack))
        return 1;
    DspView& target = v->dspWin->views[index];
    target.visible = view->visible;
    target.clipOn = view->clipOn;
    target.perspective = view->perspective;
    target.frame = view->frame;
    target.extent = float(clampExtent(view->extent));
    target.front = view->front;
    target.back = view->back;
    target.eye = view->eye;
    return diSetVuConv(&target);
}

int diSetVuScale(int index)
{
    YkDispPubVars* v = viewBlock();
    if (!v || !viewIndexOk(index)) return 1;
    return diSetVuConv(&v->dspWin->views[index]);
}

// Takes a record rather than an index, so it also serves a view that is not current. The pixel
// aspect comes from the window, the device size from the record itself.
int diSetVuConv(DspView* view)
{
    YkDispPubVars* v = viewBlock();
    if (!v || !view) return 1;
    setScales(*v->dspWin, *view);
    return 0;
}

int diSetVuMat(const _Dmatrix3* frame)
{
    YkDispPubVars* v = viewBlock();
    // Checked before the assignment, so a refused frame leaves the current one in place.
    if (!v || !frame || !finiteOk(*frame)) return 1;
    v->curView->frame = *frame;
    return DspSetVu();
}

int diSetVuExt(double extent)
{
    YkDispPubVars* v = viewBlock();
    if (!v || !numbersOk({extent}, kernel::kAlertNotFinite)) return 1;
    // The extent goes to curView but the scales are recomputed for the view numbered active. The
    // two must be the same view, as makeCurrent leaves them.
    v->curView->extent = float(clampExtent(extent));
    diSetVuConv(&v->dspWin->views[v->dspWin->active]);
    return DspSetVu();
}

int diSetVuAct(int index)
{
    if (!viewBlock() || !viewIndexOk(index)) return 1;
    // One border pass runs before the switch, with the old active view still set, and one after it
    // with the new view, so the order of the three calls matters.
    diDrawAllBorders(2);
    diSetVu(index);
    diDrawAllBorders(1);
    return 0;
}

// Does nothing when the index is already active, so it cannot be used to reload the pipeline after
// an edit; DspSetVu does that.
void diSetVu(int index)
{
    YkDispPubVars* v = viewBlock();
    if (!v || !viewIndexOk(index) || v->dspWin->active == index) return;
    makeCurrent(*v, index);
}

// Ends with the same active view as before. Another view is made current and then left again, so
// both pass through DspSetVu; for the active view a single DspSetVu is enough.
void diSetVu2(int index)
{
    YkDispPubVars* v = viewBlock();
    if (!v || !viewIndexOk(index)) return;
    const int previous = v->dspWin->active;
    if (index != previous) {
        diSetVu(index);
        diSetVu(previous);
    } else {
        DspSetVu();
    }
}

// Points curView at view 0 whatever view is active, and leaves active alone. A caller that wants
// the two to agree sets active to 0 itself.
void diUpdVu()
{
    YkDispPubVars* v = viewBlock();
    if (!v) return;
    v->curView = &v->dspWin->views[0];
    diViewSetPipe();
    v->devTable.setPipe();
}

int diSetVuVis(int index, int on)
{
    YkDispPubVars* v = viewBlock();
    if (!v || !viewIndexOk(index)) return 1;
    DspWin& w = *v->dspWin;
    // Asking for the present state returns before any border is drawn or the host is called.
    if (w.views[index].visible == on) return 0;
    diDrawAllBorders(2);
    w.views[index].visible = uint8_t(on);
    rebuildVisibleList(w);
    diDrawAllBorders(1);
    const int previous = w.active;
    // Clearing and redrawing act on the current view, so the changed view is made current for that
    // step. It is cleared if now hidden, otherwise the host is asked to draw it, and the former
    // view is then restored.
    diSetVu(index);
    if (!w.views[index].visible)
        clearCurrentView(*v);
    else if (TgDspPtrs.viewChanged)
        TgDspPtrs.viewChanged();
    diSetVu(previous);
    return 0;
}

// A bad index counts as not visible and, unlike in the other calls, logs no alert.
int diInqVuVis(int index)
{
    YkDispPubVars* v = viewBlock();
    if (!v || index < 0 || index >= kernel::kViewCount) return 0;
    return int8_t(v->dspWin->views[index].visible);
}

int diAllVuOff()
{
    YkDispPubVars* v = viewBlock();
    if (!v) return 1;
    diClearScreen(0);
    for (DspView& view : v->dspWin->views) view.visible = 0;
    // A count of zero empties the list, so its old entries need no wiping. The active view stays
    // chosen although it is hidden.
    v->dspWin->visibleCount = 0;
    return 0;
}

int diClearActVu()
{
    YkDispPubVars* v = viewBlock();
    if (!v) return 1;
    return clearCurrentView(*v);
}

int diClearAllVu(int gradient, _Dcolor color, const _Dcolor* corners)
{
    YkDispPubVars* v = viewBlock();
    if (!v) return 1;
    DspWin& w = *v->dspWin;
    if (w.visibleCount < 1) return 0;
    const int previous = w.active;
    // Capped so that a count larger than the number of views cannot run the loop past them; a bad
    // entry is skipped below.
    const int count = std::min(w.visibleCount, kernel::kViewCount);
    bool switched = false;
    for (int k = 0; k < count; ++k) {
        const int id = w.visibleIds[k];
        if (id < 0 || id >= kernel::kViewCount) continue;
        // The switch is saved when the active view is the first to be cleared. With view 1 active
        // and 0, 1 and 2 listed, each is made current in turn, since active moves along, and view
        // 1 is restored at the end.
        if (switched || id != w.active) {
            makeCurrent(*v, id);
            switched = true;
        }
        v->devTable.clearRect(0, 1, gradient, color, corners);
    }
    if (switched) diSetVu(previous);
    return 0;
}

int diPntInVu(const float point[2])
{
    YkDispPubVars* v = viewBlock();
    if (!v || !point) return 0;
    return inRect(*v->curView, point) ? 1 : 0;
}

int diPntInVu2(int index, const float point[2])
{
    YkDispPubVars* v = viewBlock();
    if (!v || !point || !viewIndexOk(index)) return 0;
    DspView& view = v->dspWin->views[index];
    // The rectangle is worked out afresh from the stored viewport and the window's present size
    // and origin, whereas diPntInVu tests against the stored one.
    rawRect(*v->dspWin, view, view.vpX0, view.vpY0, view.vpX1, view.vpY1);
    return inRect(view, point) ? 1 : 0;
}

// Returns 1 only if the point picked a different view. A point in the current view, outside the
// listed views, or in a window with fewer than two visible views gives 0.
int diPntVuAct(const float point[2])
{
    YkDispPubVars* v = viewBlock();
    if (!v || !point) return 0;
    DspWin& w = *v->dspWin;
    if (w.visibleCount < 2 || diPntInVu(point)) return 0;
    // Only the visible views are candidates: a hidden view's rectangle may
    // well contain the point.
    const int count = std::min(w.visibleCount, kernel::kViewCount);
    // The first match wins, so where rectangles share a point the earlier entry in the list is
    // chosen.
    for (int k = 0; k < count; ++k) {
        const int id = w.visibleIds[k];
        if (id < 0 || id >= kernel::kViewCount || id == w.active) continue;
        if (!diPntInVu2(id, point)) continue;
        // Set before diVportBorderSet, so that the call finds the new active view in the record.
        w.active = id;
        diVportBorderSet(&w);
        v->curView = &w.views[id];
        return 1;
    }
    return 0;
}
