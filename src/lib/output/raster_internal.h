// What the raster-image reader decides without the image library, exported
// for its tests.
#pragma once

#include <cstddef>
#include <cstdio>
#include <morvel/export.h>

struct _ImageInfo;

namespace output {

// Starts the image library once, with the bounds on what one image read may
// cost; start-up calls it, and so does every read.
void startImageLibrary();

// The size an image of cols x rows is scaled to so that its longer side
// fits maxSide (the wider side decides when they differ, the height when
// they are equal). Answers false, and leaves the outputs alone, when the
// image fits as it is or maxSide is 0.
MORVEL_DISP_API bool imageFitSize(size_t cols, size_t rows, size_t maxSide, size_t* width, size_t* height);

// The file of exactly that name opened for reading and handed to the image
// library in info, which names only the format its extension names (the
// caller rewinds the file between reads, and closes it after info is done
// with); false when the name has no known format or cannot be opened.
bool openImageFile(const char* fileName, _ImageInfo* info, std::FILE** file);
// Whether the file of exactly that name holds an image of the format (the
// image library's coder name) whose header the image library reads, of at
// least one pixel.
bool imageFileReadable(const char* path, const char* format);
// Whether one read may cost an image of columns x rows.
bool imageAffordable(unsigned long columns, unsigned long rows);

}  // namespace output
