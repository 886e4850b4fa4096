// Redraw drivers and window repaint. Each driver draws the current
// environment's frame once through its draw callback: the host's before-draw
// callback, the draw itself (GL state reset, identity modelling matrix, the
// callback with the active view, the scene graph, the display limits), the
// post-draw callbacks and the application's entry 230, then the after-draw
// callback. A redraw asked while one runs sets TgEscapeFlag and returns 0.
#pragma once

#include <cstdint>
#include <morvel/export.h>

// While 0 (or the host reports itself busy) the draw body only clears the views.
extern MORVEL_DISP_API int32_t TgCdDisplay;

// The four drivers answer the draw callback's result, or 0 when they refuse.
MORVEL_DISP_API int diDrawEachVu(int unused, int unused2);
MORVEL_DISP_API int diDrawWorld();
// Without the enter and leave brackets.
MORVEL_DISP_API int diDrawActVuNoDblBuff();
// Without the host's before and after callbacks, in the back buffer.
MORVEL_DISP_API int diRedrawActVuNoWidget();

// rect: xmin, xmax, ymin, ymax in device pixels (y downward), or null for
// the whole window. Nothing while a software device is selected. Result 0.
MORVEL_DISP_API int diWinRepaint(const float* rect);
// The drawing area's origin and size; the viewports follow. Result 0.
MORVEL_DISP_API int diWinResize(int x, int y, int width, int height);

// The redraw lock: 0 takes it, any other value releases it (never below
// free). Locks nest; every driver refuses while one is held.
MORVEL_DISP_API void TqRedrawState(int release);
// 1 when the lock is free.
MORVEL_DISP_API int TqRedrawStateGet();
// How much a long drawing loop may thin its work early in a draw: 0.25
// while the draw is young, then 0.5 or 1.0 as it takes longer.
MORVEL_DISP_API double diDrawTimeFact();

// Empty: borders are drawn view by view by the host.
MORVEL_DISP_API int diDrawAllBorders(int unused);
// Palette entry 0-15 of the colour environment as three ints; 1 (and 0, 0,
// 0) for any other index.
MORVEL_DISP_API int TqGetEnvColor(int index, int* r, int* g, int* b);

// ---- What the draw body calls in other modules ---------------------------------

struct _Dlimit3;
// Empties a box: minima 1e12, maxima -1e12.
MORVEL_DISP_API void diDispLimitsInit(_Dlimit3* limits);
// Draws the retained scene graph from the node (0: the root). Answers 1.
MORVEL_DISP_API int diRenderNode(int id);
// The image frame around the drawing area, when the environment shows one.
MORVEL_DISP_API void diImageFrameDisp();
