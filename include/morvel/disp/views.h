// The window record's twelve views: cameras, viewports, the active view and
// the visible list. Every function works on the current environment's
// window record; an environment whose record could not be made refuses them
// (result 1, or nothing for the functions without a result).
//
// View indices run from 0 to 11; every function that takes one refuses any
// other value with alert 102 of "Disp.ALERT". Device points are window
// pixels, x to the right and y downward.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// Initial camera of one view of a window record: hidden, no clipping or
// perspective, identity frame, extent clamped to 0.001 .. 1e6 with front =
// extent, back = -extent, eye = 2 extent, and the whole window as viewport.
MORVEL_DISP_API int dspWinInitView(DspWin* win, int index, double extent);
// Viewport of one view in window fractions (x from the left edge, y from the
// top edge), its device rectangle and scales. A value outside [0, 1] or a
// reversed pair logs alert 103 and leaves the view as it was (result 1).
MORVEL_DISP_API int dspWinSetViewPort(DspWin* win, int index, double x0, double y0, double x1,
                                      double y1);

// dspWinInitView on the current window, then diSetVuPort(index, 0, 0, 1, 1).
MORVEL_DISP_API int diInitVu(int index, double extent);
// Viewport and scales; a visible view then runs the view-change
// notification and redraws its border.
MORVEL_DISP_API int diSetVuPort(int index, double x0, double y0, double x1, double y1);
// Every view's rectangle again from its stored viewport and the current
// window size; a view with invalid stored values logs 103 and is skipped.
MORVEL_DISP_API int diResetVuPort();
// Copies the whole record into the view and sets its viewport from the
// record; the visible list is rebuilt. A record with an invalid viewport
// logs 103 and changes nothing.
MORVEL_DISP_API int diSetVuDef(int index, const DspView* view);
// Copies the view out; index -1 names the active view.
MORVEL_DISP_API int diInqVuDef(int index, DspView* view);
// Copies the camera of the record (visible, clipOn, perspective, frame,
// extent clamped, front, back, eye) and recomputes the scales. Border,
// viewport and the visible list are left, and nobody is notified.
MORVEL_DISP_API int diSetVuParam(int index, const DspView* view);
// Scales of the view from its extent, its size and the window's pixel
// aspect: the extent spans the viewport's shorter side.
MORVEL_DISP_API int diSetVuScale(int index);
MORVEL_DISP_API int diSetVuConv(DspView* view);
// Frame (view to world) of the current view, then the notification.
MORVEL_DISP_API int diSetVuMat(const _Dmatrix3* frame);
// Extent of the current view, clamped, then scales and the notification.
MORVEL_DISP_API int diSetVuExt(double extent);
// Makes the view active, redrawing the borders around the change.
MORVEL_DISP_API int diSetVuAct(int index);
// Makes the view active and current: nothing when it already is.
MORVEL_DISP_API void diSetVu(int index);
// Recomputes and announces the active view's pipeline; through another
// view first when the index names one.
MORVEL_DISP_API void diSetVu2(int index);
// Points the pipeline at view 0 without touching the active index; for
// building layouts.
MORVEL_DISP_API void diUpdVu();
// Shows (on 1) or hides (on 0) a view and rebuilds the visible list; a
// hidden view's rectangle is cleared, a shown one is drawn by the host.
// Nothing happens when the view is already in that state.
MORVEL_DISP_API int diSetVuVis(int index, int on);
// The view's visible flag; 0 for an index outside 0 to 11 (no alert).
MORVEL_DISP_API int diInqVuVis(int index);
// Clears the window and hides every view.
MORVEL_DISP_API int diAllVuOff();
// Clears the current view with the colour environment's background; the
// device's result.
MORVEL_DISP_API int diClearActVu();
// Clears every visible view; the active view stays active.
MORVEL_DISP_API int diClearAllVu(int gradient, _Dcolor color, const _Dcolor* corners);
// 1 when the point lies in the current view's device rectangle (borders
// included), else 0.
MORVEL_DISP_API int diPntInVu(const float point[2]);
// The same for the given view, whose rectangle is first recomputed (and
// stored) from its viewport without the whole-pixel adjustment.
MORVEL_DISP_API int diPntInVu2(int index, const float point[2]);
// Activates the visible view under the point when it is not the current
// one: 1 changed, 0 not. The pipeline is not recomputed; the caller redraws
// or selects the view.
MORVEL_DISP_API int diPntVuAct(const float point[2]);

// ---- Standard views and clipping planes --------------------------------------

// Standard orientation `view` (0 front, 1 back, 2 top, 3 bottom, 4 right,
// 5 left, 6 isometric, 7 and 16 oblique, 8 the host's, 9 to 15 the octant
// views); any other value gives TgIdentMat.
MORVEL_DISP_API void diGetStdVuMat(int view, _Dmatrix3* m);
// Turns view `index` to a standard orientation, on the active plane when
// one is in force, else on the reference point when it applies. A changed
// frame sets the pipe and tells the host; with redraw set and the active
// view the host redraws. 0, or 1 with alert 102.
MORVEL_DISP_API int diSetStdVu(int index, int standard, int redraw);
// Front and back distances, clipping on and the eye beyond the front; the
// active view's change is announced. Nothing for an index outside 0 to 11.
MORVEL_DISP_API void diClipPlanesSet(int index, float front, float back);
// Puts the planes back in range (|distance| at most 1e6) and in order
// (back < front < eye): 1 when a plane had to be brought into range, else 0
// (also for null).
MORVEL_DISP_API int diClipPlanesCheck(DspView* view);
// Switches clipping; the active view's change is announced. The index is
// trusted (0 to 11).
MORVEL_DISP_API void diClipPlanesMode(int index, int on);
// Widens the planes of a parallel view to 1.5 extents when the extent
// reaches past them. The index is trusted (0 to 11).
MORVEL_DISP_API void diClipPlanesUpdate(int index);

// 0 when the rotation is that of standard view 0 (front), else -1.
MORVEL_DISP_API int diInqStdVu(const _Dmatrix3* m);
// The active view turned to a standard view (type 2 the top view, type 3
// view 7, else `standard`) at `extent`, then fitted to the drawing: 0, or
// the 1 of a drawing that could not be measured.
MORVEL_DISP_API int diVuLimits(int type, int standard, double extent);
// The camera of a view record (clipping, perspective, frame, extent, planes
// and scales); visibility, border, viewport and rectangle stay.
MORVEL_DISP_API void diViewCopy(DspView* to, const DspView* from);
// Turns the active view to a standard view fitted to the drawing, animated.
MORVEL_DISP_API void diViewStd(int standard);
// Moves the current view from one record's camera to the other's in timed
// frames, redrawing through TgDspPtrs.viewChanged; one redraw when the
// animation is off, nothing changes, or one draw takes longer than the
// animation. keepShadow: a stale drop shadow is rendered first only when
// it is 0 (or no view is visible).
MORVEL_DISP_API void diViewAnimChange(int keepShadow, const DspView* from, const DspView* to);

// ---- Viewport layouts -------------------------------------------------------------

// Types 1 to 5 divide the window among views 1 to 2, 3 or 4, each a copy of
// view 0 turned to a standard view and fitted to the drawing (one measuring
// draw a view), with view 1 active; any other type shows view 0 alone on
// the whole window with its camera. Views the layout does not use are
// hidden. Result 0.
MORVEL_DISP_API int diVportTypeSet(int type);
// View 0 takes view k's record (k = 0: keeps its own), is recomputed for
// its viewport and becomes the pipeline's view, the only one visible.
MORVEL_DISP_API void vportCopyToMain(int k);

// ---- View reference point -----------------------------------------------------

// The point standard views centre on when no active plane is in force;
// shared by every environment, each of which says whether it applies. Null
// or the space point clears it.
MORVEL_DISP_API void diSetVuRefPnt(const float* point);
MORVEL_DISP_API void diGetVuRefPnt(float point[3]);
// The constant that stands for "no reference point".
MORVEL_DISP_API void diGetSpcRefPnt(float point[3]);
MORVEL_DISP_API int diIsVuRefPntSet();
// 1 when all three coordinates are within 1e-6 of the space point's.
MORVEL_DISP_API int diIsSpcRefPnt(const float point[3]);
