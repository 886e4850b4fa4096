// Double buffering and window repair: moving drawing between the front and
// the back buffer (nested), presenting the back buffer, echoes over a copy
// of the window, and flushing.
#pragma once

#include <morvel/export.h>

// Window buffer modes (DspWin::bufferMode).
enum TeBufferMode : int {
    kBufferSingle = 0,
    kBufferCopy = 1,        // every switch clears and restores the window
    kBufferCopyBoth = 2,    // and also copies when switching off
    kBufferSelect = 3,      // switching only selects the draw buffer
};

// Swap-hint kinds.
enum TeSwapHint : int {
    kSwapHintNone = 0,
    kSwapHintActiveView = 2,
    kSwapHintRect = 3,
};

// 0, or 1 with alert 194 for a mode outside 0 to 3 (nothing changed).
MORVEL_DISP_API int diDblBufferSet(int mode);
// Nested switch into (1) and out of (0) the back buffer; 1 when the hint
// stack cannot grow (the switch is made nevertheless).
MORVEL_DISP_API int diDblBufferSwitch(int on, int hint, int x = 0, int y = 0, int w = 0, int h = 0);
MORVEL_DISP_API void diSwapHintRect(int kind, int x, int y, int w, int h);
// Presents the back buffer while double buffering is on, or when forced.
MORVEL_DISP_API int diDblBufferSwap(int force);
// 1: draw echoes into the back buffer over a copy of the window; 0: present
// them and leave double buffering.
MORVEL_DISP_API void diDblBufferEcho(int on);
MORVEL_DISP_API void diFinish();
MORVEL_DISP_API void diFlush();
MORVEL_DISP_API void diFlushDo(int force);
MORVEL_DISP_API void diFlushLog();

// Copies the back buffer's rectangle (xmin, xmax, ymin, ymax in device
// pixels, y downward; null: the whole window) to the draw buffer.
MORVEL_DISP_API void echoCopyToFront(const float* rect);
// Frees the swap-hint stack (GL shut-down).
MORVEL_DISP_API void dblBufferFree();
