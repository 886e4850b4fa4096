// Image sizes and the window size saved by off-screen rendering, as the
// screen's background placement reads them.
#pragma once

#include <morvel/disp/images.h>  // diImageSize
#include <morvel/disp/osr.h>     // diOSRSavedWidth, diOSRSavedHeight
