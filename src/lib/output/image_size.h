// Image sizes and the window size saved by off-screen rendering, as the
// screen's background placement reads them.
#pragma once

// 0 with the pixel width and height of the named image; 1 when its size
// cannot be had. Only images the host supplies (TgDspPtrs.isHostImage) are
// sized so far: reading image files is not built yet.
int diImageSize(const char* name, int* width, int* height);
// The window size when off-screen rendering began; without an off-screen
// render, the current window's.
int diOSRSavedWidth();
int diOSRSavedHeight();
