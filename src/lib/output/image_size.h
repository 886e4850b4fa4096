// Image sizes and the window size saved by off-screen rendering, as the
// screen's background placement reads them.
#pragma once

#include <morvel/disp/images.h>  // diImageSize

// The window size when off-screen rendering began; without an off-screen
// render, the current window's.
int diOSRSavedWidth();
int diOSRSavedHeight();
