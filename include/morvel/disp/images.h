// Raster image files read into image records for the texture functions, and
// the small services around them: sizes read from headers, a set of names
// known to exist and a log that keeps unreadable files from flooding it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <morvel/core.h>
#include <morvel/export.h>

// An image and its pixel block. The loader reads and writes only the named
// image fields; the decal cache keeps its own values in `kind`, `envIndex`
// and `texture`, which the loader leaves alone.
struct _Dimage {
    char fileName[256];
    uint8_t loaded;      // the pixel block holds the image
    uint8_t powerOfTwo;  // padded to powers of two, outermost pixels transparent
    uint8_t colorKeyOn;  // pixels of colorKey become transparent
    uint8_t kind;        // decal cache: 2 one-dimensional, 3 two-dimensional
    uint32_t width;
    int32_t height;
    uint32_t paddedWidth;
    uint32_t paddedHeight;
    int32_t capacity;    // bytes the pixel block can hold
    uint32_t glFormat;   // GL_RGBA after a load from a file
    int32_t envIndex;    // decal cache: texture-environment index 0-5
    uint32_t glType;     // GL_UNSIGNED_BYTE; any other value: 16-bit channels
    float opacity;       // 0 to 1, applied to the alpha channel
    uint8_t colorKey[3];
    uint8_t reserved;
    int32_t texture;     // decal cache: GL texture name, 0 none
    struct tqstat status;  // of the file at the last load
    // paddedWidth x paddedHeight pixels of 4 channels from the core
    // allocator, rows from the bottom of the image up.
    void* pixels;
};
static_assert(offsetof(_Dimage, loaded) == 256 && offsetof(_Dimage, kind) == 259);
static_assert(offsetof(_Dimage, width) == 260 && offsetof(_Dimage, capacity) == 276);
static_assert(offsetof(_Dimage, glType) == 288 && offsetof(_Dimage, opacity) == 292);
static_assert(offsetof(_Dimage, colorKey) == 296 && offsetof(_Dimage, texture) == 300);
static_assert(offsetof(_Dimage, status) == 304 && offsetof(_Dimage, pixels) == 320);
static_assert(sizeof(_Dimage) == 328);

// 0 loaded (or unchanged since the last load), 1 failure, 2 the file is
// missing or unreadable. scaleToMax non-zero: an image larger than the GL
// maximum texture size is scaled down to fit. Only files whose extension
// names a known raster format are read.
MORVEL_DISP_API int diImageLoad(int scaleToMax, _Dimage* image);
// Sizes the record's block for an image (the height comes before the
// width) and zeroes it; 0, or 1 when the block cannot be had.
MORVEL_DISP_API int diImageSet(_Dimage* image, uint32_t glFormat, int height, int width);
// Opacity, colour key and border rule applied to a loaded record's alpha.
MORVEL_DISP_API void diImageAlpha(_Dimage* image);
// The pixel size from the file's header (or from the host for its images);
// 0, or 1.
MORVEL_DISP_API int diImageSize(const char* fileName, int* width, int* height);
// Writes width x height RGBA bytes (rows from the bottom up) as the format
// the name's extension names, from the same table and in the same safe form
// as the loader; 0 written, 1 failure. The caller's rows are left reversed
// (top row first) once the call got its row buffer, whatever it answers.
MORVEL_DISP_API int diImageSave(const char* fileName, int width, int height, void* pixels);
// The image as grey bytes: *array (from Tq2DArrAlloc, freed by the caller
// with Tq2DArrFree) gets height rows of width values, row 0 the image's top.
// A null array reads the size only. 0, 1 when the file cannot be read, or
// the allocator's code. The host answers for its own images.
MORVEL_DISP_API int diImgArrayLoad(const char* fileName, int* width, int* height, uint8_t*** array);
// *out := a new zero-filled block of width x height RGBA pixels plus one
// spare byte, holding the lower left part of the source that both share
// (rows from the bottom up, as pixel buffers run); 0, 1 for a refused
// argument, or the allocator's code.
MORVEL_DISP_API int diImageClipPixelData(int sourceWidth, int sourceHeight, const void* source, int width,
                                         int height, void** out);
// 1 when the file exists or was once found to exist, else 0.
MORVEL_DISP_API int diImageFileExists(const char* fileName);
MORVEL_DISP_API void diImageFileListClear();
// Reports an unreadable image file, at most once a minute per name for the
// last four names; 1 when it logged.
MORVEL_DISP_API int logMissingImage(const char* fileName);
