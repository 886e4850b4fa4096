// Zoom and fitting. Zoom to everything measures the active view's drawing
// with the bounding-box device (a draw through the host's draw callback
// that grows devExtents instead of drawing), selects the screen again and
// fits the view to what was drawn with a margin of 1.05. The other fits
// take the host's model limits, a 3D box, a world rectangle or a rectangle
// of the view plane.
//
// A view-plane rectangle is four floats x0, x1, y0, y1 in the view's local
// x and y (world units, origin at the view centre), in either order.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// devExtents := empty (minima 1e12, maxima -1e12).
MORVEL_DISP_API int diZoomAllInit();
// Measures the active view's drawing into devExtents (device pixels). 0, or
// 1 with alert 102 when the active index is outside 0 to 11.
MORVEL_DISP_API int diInqZoomLimits();
// Fits the current view to devExtents: nothing when nothing was drawn or
// the drawing is smaller than 0.001 both ways, extent 1e6 when larger than
// that. devExtents holds the view-plane rectangle afterwards. Result 0.
MORVEL_DISP_API int diZoomAllExt();
// Measure and fit, without history and without a redraw.
MORVEL_DISP_API int diZoomAllUtil();
// Zoom to everything: pushes the active view's history, measures, fits,
// and with redraw set draws the view again (or asks the host to, when
// zoomRedrawByHost is set).
MORVEL_DISP_API int diZoomAll(int redraw);
// Fits the active view to the host's model limits (TgDspPtrs.modelLimits).
MORVEL_DISP_API int diZoomLimits();

// Centres the view on a view-plane rectangle and fits its extent; no
// notification.
MORVEL_DISP_API int diSetVuArea(DspView* view, const float rect[4]);
// diSetVuArea on view `index`; 1 with alert 102 outside 0 to 11.
MORVEL_DISP_API int diSetVuAreaById(int index, const float rect[4]);
// Fits view `index` to the world rectangle xmin, xmax, ymin, ymax (z 0).
MORVEL_DISP_API int diSetVuRegion(int index, const float worldRect[4]);
// The extent that fits the rectangle into the view's device rectangle;
// stored (clamped to 0.001 .. 1e6) with the scales recomputed.
MORVEL_DISP_API int diCalcVuExt(DspView* view, const float rect[4]);
// Fits the current view to a world box, extent x 4.
MORVEL_DISP_API int diSetVuBndBox(int redraw, int history, double x0, double y0, double z0,
                                  double x1, double y1, double z1);
// The same with the given factor. 1 for a box below 1e-12 in all three
// sizes (nothing changed, no history).
MORVEL_DISP_API int diSetVuBndBox2(int redraw, int history, double factor, double x0, double y0,
                                   double z0, double x1, double y1, double z1);
