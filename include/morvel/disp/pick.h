// Picking: the pick pass of the active view, the pick region (a rectangle
// in device pixels, optionally a polygon of up to 64 points), the tests of
// points, segments and rectangles against that region, and the box checks
// by which primitives skip whole groups.
//
// Device points are float pairs x, y in window pixels, y downward. One pick:
// diSetDspDev(1); diSetPickArea or diSetPickCenter (and optionally a
// polygon through diPickPolyLog); set pickMode in the public block;
// diPickActVu; read pickResult, pickTested and pickFlagged; diSetDspDev(0);
// diPickPolyLog(0, ...) clears the polygon. The library never resets the
// two counters.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// Pick modes (pickMode of the public block).
enum TePickMode {
    DI_PICK_TOUCH = 0,
    DI_PICK_INSIDE = 1,
    DI_PICK_OUTSIDE = 2,
    DI_PICK_CROSSING = 3,
    DI_PICK_NOT_INSIDE = 4,
};

// Results of the region tests; diTestRect2 adds DI_TEST_ENCLOSES.
enum TePickTest {
    DI_TEST_APART = 0,
    DI_TEST_INSIDE = 1,
    DI_TEST_CROSSING = 2,
    DI_TEST_ENCLOSES = 3,  // the rectangle covers the whole pick area
};

// Operations of diPickPolyLog.
enum TePickPolyOp {
    DI_PICKPOLY_CLEAR = 0,
    DI_PICKPOLY_ADD = 1,
    DI_PICKPOLY_CLOSE = 2,  // any other value closes as well
};

// Runs the pick pass of the active view: the modelling matrix becomes the
// identity, the device's pipe is set, and the environment's pick callback
// is called with (active view, pickArg, pickData). Returns the callback's
// result (0 without a callback). Selects no device and resets no counter.
MORVEL_DISP_API int diPickActVu();

// pickArea := the rectangle the two corners span, in either order; 1 and
// the area unchanged without both corners.
MORVEL_DISP_API int diSetPickArea(const float a[2], const float b[2]);
// Square pickArea around p, half size 0.5 x extent x TgPickAperature x
// xScale of the current view; 1 and the area unchanged without a point or
// a current view.
MORVEL_DISP_API int diSetPickCenter(const float p[2]);

// Edits the process-wide pick polygon: clear (0), append a point (1; 1
// when 64 points are already held), or close (anything else; a last point
// within a pixel of the first is dropped; fewer than 3 points clear the
// polygon and give 1). The tests use the polygon while it has points, also
// before it is closed.
MORVEL_DISP_API int diPickPolyLog(int op, const float p[2]);
// The polygon's point count (0: not active).
MORVEL_DISP_API int diPickPolyIsActive();
// Draws the polygon as a closed outline through the device's line entry in
// palette colour 2.
MORVEL_DISP_API void diPickPolyDraw();

// 1 inside the pick region (borders included), 0 outside.
MORVEL_DISP_API int diTestPoint(const float p[2]);
// DI_TEST_APART, DI_TEST_INSIDE or DI_TEST_CROSSING for the segment p0-p1.
MORVEL_DISP_API int diTestLine(const float p0[2], const float p1[2]);
// The rectangle from corner to corner + (width, height), either sign.
MORVEL_DISP_API int diTestRect(const float corner[2], double width, double height);
// diTestRect, with DI_TEST_ENCLOSES for a rectangle that covers the whole
// pick rectangle (no polygon active).
MORVEL_DISP_API int diTestRect2(const float corner[2], double width, double height);

// Box check of a model box on the selected device: -1 wholly visible (draw
// without per-item clipping), 0 test or draw item by item, 1 skip the
// group. On the bounding-box device the box's projection grows devExtents
// (alert 197 at most once per call for a side beyond 1e12) and the answer
// is 0; the plot and all-hit devices answer 0 at once.
MORVEL_DISP_API int diBoxCheck(const float boxMin[3], const float boxMax[3]);
// The same for the flat box at z 0; the bounding-box device answers 0
// without measuring.
MORVEL_DISP_API int diBox2Check(const float boxMin[2], const float boxMax[2]);

// ---- Screen-space inquiries -----------------------------------------------
// Model points are projected through the active view as diObjToDev does;
// distances are squared device pixels. The earliest of equal distances wins.

// Runs of x, y floats (z 0); x, y, z floats; a point followed by three
// floats; a point followed by six floats. 0 for a count below 1.
MORVEL_DISP_API int diInqClosestPt2(const float device[2], int count, const float* run);
MORVEL_DISP_API int diInqClosestPt3(const float device[2], int count, const float* run);
MORVEL_DISP_API int diInqClosestPnt(const float device[2], int count, const float* run);
MORVEL_DISP_API int diInqClosestVtx(const float device[2], int count, const float* run);
// Elements of 2 x d doubles (d 3, any other value 2), the point first; the
// chosen point is copied out (z 0 unless d is 3). A count below 1 reads
// nothing: 0 and the origin.
MORVEL_DISP_API int diInqClosestIpt(const float device[2], int dimension, int count, const double* run,
                                    double out[3]);
// Among the points over the pick area (or polygon), the one nearest the
// eye; -1 when none. The device point is not used.
MORVEL_DISP_API int diInqClosestPt3Z(const float device[2], int count, const float* run);
// A run of `stride` values an element (floats, or doubles for precision 2):
// stride - rational coordinates, then the weight of a rational run. Double
// runs prefer points nearer the eye within 50 squared pixels. Elements of
// weight 0 are passed over; the chosen point (divided by its weight) is
// copied out. -1 and nothing copied when no element can be chosen or the
// stride cannot hold a point.
MORVEL_DISP_API int diInqClosestPoint(const float device[2], int rational, int stride, int precision, int count,
                                      const void* run, double out[3]);
// The points of the circle of `radius` in the frame's xy plane at the whole
// even degree nearest the device point and one degree on, in world
// coordinates. 0.
MORVEL_DISP_API int diInqCirTan(const _Dmatrix3* frame, double radius, const float device[2], _Dpt3f* at,
                                _Dpt3f* next);
// 1 when the device point lies within the device extent of the box's eight
// corners (borders included), else 0.
MORVEL_DISP_API int diPntInBox(const float device[2], const float boxMin[3], const float boxMax[3]);
// The rubber band's attribute: the highlight colour, style 0, width 1. 0.
MORVEL_DISP_API int diInqRubAttrib(DwireAt* at);
// The pick device's frame entry: tests the frame's axes and outline (never
// its grid) through the device's line and polyline entries; 0, or the first
// non-zero answer.
MORVEL_DISP_API int diPickFrameUtil(void* record);

// Brackets of a quick pick; they do nothing.
MORVEL_DISP_API int diQpStart();
MORVEL_DISP_API int diQpEnd();
