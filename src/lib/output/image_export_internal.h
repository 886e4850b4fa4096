// The rules of the image export that need no GL, exported for its tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <morvel/export.h>

namespace imgexp {

// 2 to the ceiling of log2(side) with the logarithm of side taken in single
// precision: the exact powers of two from 2 to 4096 give twice themselves,
// which callers' bounds have been made with.
MORVEL_DISP_API uint32_t powerOfTwo(uint32_t side);

// How the pixels lie in the BMP file: 24-bit colour, a 1-bit dither, 8-bit
// grey, or 8-bit indices into a colour table of the image's own colours.
enum class BmpKind { Color24, Dither1, Grey8, Palette8 };

MORVEL_DISP_API uint32_t bmpRowBytes(BmpKind kind, uint32_t width);
MORVEL_DISP_API uint32_t bmpDataOffset(BmpKind kind);
// The file and info headers and, for Dither1 and Grey8, the colour table;
// Palette8 leaves room for its table, which the writer fills once the
// pixels are known.
MORVEL_DISP_API std::vector<uint8_t> bmpHeader(BmpKind kind, uint32_t width, uint32_t height);

// The placement of an area aw x ah inside an image of width x height,
// keeping its aspect and centred.
struct Placement {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};
MORVEL_DISP_API Placement fitArea(uint32_t width, uint32_t height, double aw, double ah);

// Ordered dither of 8-bit grey rows (stride rowBytes, row 0 the bottom) into
// 1-bit rows (stride bitRowBytes, most significant bit first, 1 white). A
// pixel of the background grey is white whatever the matrix says.
MORVEL_DISP_API void dither(const uint8_t* grey, uint32_t rowBytes, uint32_t width, uint32_t height,
                            uint8_t background, uint8_t* bits, uint32_t bitRowBytes);

// The weighted grey of an RGB pixel.
MORVEL_DISP_API uint8_t greyOf(uint8_t r, uint8_t g, uint8_t b);

// A colour table of at most 256 entries for the pixels (R, G, B, A each,
// `count` of them) and each pixel's index in it: the image's own colours
// when they are few enough, else a 6 x 6 x 6 colour cube.
struct Palette {
    std::vector<uint8_t> rgb;  // 3 bytes an entry
    std::vector<uint8_t> index;
};
MORVEL_DISP_API Palette reduceToPalette(const uint8_t* rgba, size_t count);

// The converter's arguments after its name for a type and colour mode,
// each option word an argument of its own; false for a pair outside the
// tables.
MORVEL_DISP_API bool converterOptions(uint32_t type, uint32_t colorMode, uint32_t quality,
                                      std::vector<std::string>& options);
// Whether the temporary BMP holds a colour table (the converter makes no
// palette itself).
MORVEL_DISP_API bool wantsPaletteBmp(uint32_t type, uint32_t colorMode);

// The progress number (1 to 100) a chunk of the converter's output carries,
// 0 when none: the number after the chunk's last line feed, else the last
// number of a "0...10...20" run.
MORVEL_DISP_API int progressOf(const char* chunk, int length);

}  // namespace imgexp
