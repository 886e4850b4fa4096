// The image buffer of the current environment (a frame buffer with a
// power-of-two RGBA8 colour texture and a depth texture, for the host to
// render images into), a texture dump to "./FBOimage.bmp" and the read-back
// of window pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <morvel/export.h>

// Makes the image buffer, each side the power of two at or above the
// request, capped at the maximum texture size. 0 without frame buffers or
// when one exists already; else 0 when it is complete and 1 when it is not
// (an incomplete buffer stays until diImageBufferDel).
MORVEL_DISP_API int diImageBufferInit(int width, int height);
// Deletes the image buffer's textures and frame buffer; 0.
MORVEL_DISP_API int diImageBufferDel();

// Writes level 0 of texture, which must be width x height, as a BMP to
// "./FBOimage.bmp" (replacing it): 0, 1 for a texture of another size or a
// file that cannot be written, or the allocator's failure code.
MORVEL_DISP_API int diFBOSaveImage(uint32_t texture, int width, int height);

// Reads the rectangle of the front buffer (left as the read buffer) as BGRA
// bytes into out, which holds `bytes`: 0, or 1 for an empty rectangle or a
// buffer smaller than width x height x 4.
MORVEL_DISP_API int diInqPixelData(int x, int y, int width, int height, uint8_t* out, size_t bytes);

// Writes width x height RGBA pixels, bottom row first, as a 24-bit BMP
// (alpha dropped; a height of 0 writes the headers only): 0, also for null
// pixels (nothing written); 1 for a negative size, a file that cannot be
// opened or a failed write.
MORVEL_DISP_API int diOSRPixels2Bmp(int width, int height, const uint8_t* rgba, const char* fileName);
