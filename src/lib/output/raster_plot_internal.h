// The raster plots' sizes and file writers, exported for their tests.
#pragma once

#include <cstdint>

#include <morvel/disp/plot_settings.h>
#include <morvel/export.h>

namespace rplot {

enum class Kind { Bmp, SheetBmp, Pcl, Tiff };

// Inches per millimetre, as the plot sizes use it.
constexpr double kInchPerMm = 0.0393700787402;

// The render size in pixels of a plot of area aw x ah (plot units, already
// exchanged for rotation) showing a drawing of mw x mh, from the pixel-size
// switch, the user size, the resolution, the BMP memory limit and, in
// window mode, the window's aspect.
struct Size {
    int w = 0, h = 0;
};
MORVEL_DISP_API Size pixelSize(Kind kind, const TsPlotParam& param, double aw, double ah, double mw, double mh,
                               bool windowMode);

// Pixel buffers are RGBA, w x h, the bottom row first; the written picture
// is turned by rotation as each format's table says. 0 written, 1 failure.
MORVEL_DISP_API int writeBmp(const char* path, int w, int h, const uint8_t* rgba, int rotation, bool grey,
                             int resolution);
MORVEL_DISP_API int writeTiff(const char* path, int w, int h, const uint8_t* rgba, int rotation, int resolution);
MORVEL_DISP_API int writePcl(const char* path, int w, int h, const uint8_t* rgba, const TsPlotParam& param);

// The plot's start or end string (a field of 256 characters, read no
// further) with every "ESC", in any case, made the escape character.
MORVEL_DISP_API void escapeString(const char field[256], char out[257]);

// The black-and-white rule of the TIFF and PCL plots, and the PCL frame
// and pen-map rules, applied in place.
MORVEL_DISP_API void monochrome(int w, int h, uint8_t* rgba);
MORVEL_DISP_API void pclPixels(int w, int h, uint8_t* rgba, const TsPlotParam& param);

}  // namespace rplot
