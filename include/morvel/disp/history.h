// View history and view edits.
//
// Each of the twelve views keeps up to 20 camera states (viewStacks of the
// private block), so that the user can step back and forward through view
// changes; the host learns through its view-log callback when its two
// history buttons become available. The edits turn, move and re-project the
// current view and announce the change to the device and the host.
//
// View indices run from 0 to 11; a function that takes one refuses any
// other value with alert 102 and 1.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// ---- History ------------------------------------------------------------------

// button 0: step back, 1: step forward; enabled 1 or 0. Process-wide.
typedef void (*DispViewLogFn)(int button, int enabled);
MORVEL_DISP_API void diLogViewFn(DispViewLogFn fn);

// Stores the view's camera, unless it equals the newest stored state;
// forward states are discarded, the oldest of 20 is dropped.
MORVEL_DISP_API int diViewPush(int index);
// Steps back (saving the state being left the first time) and forward; a
// step that has nowhere to go does nothing. Both redraw through the host.
MORVEL_DISP_API int diViewPrev(int index);
MORVEL_DISP_API int diViewNext(int index);
// Tells the host the state of both buttons; 1 without a callback.
MORVEL_DISP_API int diViewGuiSync(int index);
// Empties one view's history, or every view's.
MORVEL_DISP_API int diVuStackZero(int index);
MORVEL_DISP_API void diVuStackZeroAll();
// Applies a record's camera (visible, clipOn, perspective, frame, extent,
// border, front, back, eye) to view index, -1 for the active view; the
// viewport stays. With redraw set the host is asked to redraw.
MORVEL_DISP_API int diModVu(int index, int redraw, const DspView* view);
// 0 when the two cameras are equal (flags, frame, extent and the three
// distances within 1e-12), 1 when they differ. Border and viewport do not
// count.
MORVEL_DISP_API int diCmpVu(const DspView* a, const DspView* b);

// ---- Edits of the current view ------------------------------------------------
// Angles are radians. Each edit ends with DspSetVu (pipeline, device, the
// environment's viewChanged callback on the screen); those marked "redraw"
// also call TgDspPtrs.viewChanged.

// Turns the frame about an axis through the world origin (the view centre
// turns with it). The axis is normalised first; a zero axis logs alert 152
// and changes nothing (result 1).
MORVEL_DISP_API int diRotVu(double x, double y, double z, double angle);
// About the view's own right, up and toward-the-viewer axes; redraw.
MORVEL_DISP_API int diRotVuX(double angle);
MORVEL_DISP_API int diRotVuY(double angle);
MORVEL_DISP_API int diRotVuZ(double angle);
// Moves the view centre to a world point.
MORVEL_DISP_API int diSetVuLoc(const float point[3]);
// perspective := mode.
MORVEL_DISP_API int diSetVuProj(int mode);
// Eye, front and back distances; each must keep eye > front > back by more
// than 1e-12, else alert 105, 106 or 107 and 1 with the view unchanged. The
// back plane is stored only: it reaches the devices with the next pipeline
// update.
MORVEL_DISP_API int diSetVuPrp(double eye);
MORVEL_DISP_API int diSetVuFplane(double front);
MORVEL_DISP_API int diSetVuBplane(double back);
// Toggles perspective; switching it on measures the drawing and sets the
// eye distance to its diagonal (at least the extent, beyond the front
// plane). Redraw.
MORVEL_DISP_API int diTogVuProj();
// Looks from the opposite side: a half turn about the up direction, the
// centre kept. Redraw.
MORVEL_DISP_API int diFlipVu();
