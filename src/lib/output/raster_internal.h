// What the raster-image reader decides without the image library, exported
// for its tests.
#pragma once

#include <cstddef>
#include <morvel/export.h>

namespace output {

// Starts the image library once, with the bounds on what one image read may
// cost; start-up calls it, and so does every read.
void startImageLibrary();

// The size an image of cols x rows is scaled to so that its longer side
// fits maxSide (the wider side decides when they differ, the height when
// they are equal). Answers false, and leaves the outputs alone, when the
// image fits as it is or maxSide is 0.
MORVEL_DISP_API bool imageFitSize(size_t cols, size_t rows, size_t maxSide, size_t* width, size_t* height);

}  // namespace output
