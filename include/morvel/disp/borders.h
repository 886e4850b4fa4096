// View borders of a multi-view layout. diDrawAllBorders is declared with
// the redraw drivers.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// Draws the border of one view in the given draw mode. Result 0.
MORVEL_DISP_API int diDrawVuBorder(int index, int drawMode);
// Marks the borders: with several visible views each gets one and the
// active view the highlighted one; a single visible view leaves the active
// view without. Nothing for a null record.
MORVEL_DISP_API void diVportBorderSet(DspWin* win);
