// Image export: the active view, or a part of it, rendered once at a size
// the host chooses and written as a BMP file, or converted from a temporary
// BMP to GIF, PNG, TIFF or JPEG (and palette BMP) by the outside converter
// "gdal_translate", found along the core's search path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <morvel/export.h>

enum TeImgType : uint32_t {
    kImgBmp = 1,
    kImgGif = 2,
    kImgPng = 3,
    kImgTiff = 4,
    kImgJpeg = 5,
};

enum TeImgColorMode : uint32_t {
    kImgColor = 0,    // 24-bit pixels
    kImgPalette = 1,  // at most 256 colours in a colour table
    kImgBlackWhite = 2,  // 1-bit pixels, ordered dither
    kImgGrey = 3,     // 8-bit grey
};

// The host's export request, passed by address.
struct TsImgExport {
    uint32_t type;        // TeImgType
    uint32_t colorMode;   // TeImgColorMode
    int32_t reserved;
    uint32_t width, height;  // output pixels
    uint32_t quality;     // JPEG quality for the converter
    int32_t bkgdOverride; // 1: bkgdColor replaces the display background
    uint8_t bkgdColor[3];
    // 1 the whole model, 2 the area below, other values the view's viewport.
    int32_t areaMode;
    // x0, x1, y0, y1 in window pixels, x from the left, y from the bottom;
    // overwritten with the view's pixel size unless areaMode is 2.
    double area[4];
    char fileName[256];
    // Called with base + share of range as the work goes on, -1 at the end.
    void (*progress)(int value);
    int32_t progressBase;
    int32_t progressRange;
};
static_assert(offsetof(TsImgExport, bkgdColor) == 28 && offsetof(TsImgExport, areaMode) == 32);
static_assert(offsetof(TsImgExport, area) == 40 && offsetof(TsImgExport, fileName) == 72);
static_assert(offsetof(TsImgExport, progress) == 328 && offsetof(TsImgExport, progressRange) == 340);
static_assert(sizeof(TsImgExport) == 344);

// 0 when the file was written, 1 otherwise (a null record included). A size
// at or above the bounds of TqImageMaxSize, or a BMP of more than 4 GiB,
// is refused with a message of "Img.MSG" through TgDspPtrs.showMessage.
MORVEL_DISP_API int TqImgExport(TsImgExport* record);
// In: the requested size; out: the exclusive upper bounds of width and
// height that an export of that size may have.
MORVEL_DISP_API void TqImageMaxSize(uint32_t* width, uint32_t* height);
