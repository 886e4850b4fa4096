// What the off-screen files share, and the pure rules exported for tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include <morvel/disp/vars.h>
#include <morvel/export.h>

namespace osr {

// Largest block a render hands out: its size must fit a signed 32-bit count.
constexpr uint64_t kMaxBlockBytes = 2147483647u;

// The bytes of a pixel (or float) block of width x height elements plus
// `spare`, computed in 64 bits; 0 when a side is below 1 or the block would
// pass kMaxBlockBytes.
MORVEL_DISP_API uint64_t blockBytes(int64_t width, int64_t height, uint64_t spare);

struct TileLimit {
    int width = 0, height = 0;
};

// The largest tile for a maximum texture side and the smallest video memory
// (MiB): one RGBA tile keeps within a quarter of that memory.
MORVEL_DISP_API TileLimit tileLimitFor(int maxTexture, int videoMemoryMB);

// What diOSRTilingSize answers for a given limit.
MORVEL_DISP_API int tilingSizeFor(const TileLimit& limit, int width, int height, int* tileWidth, int* tileHeight,
                                  int* columns, int* rows);

// Where a render writes: an image block of `bytes` bytes, imageWidth pixels
// a row (RGBA, rows from the bottom), the rendered picture's lower left
// pixel at column x, row y.
struct ImagePlace {
    uint8_t* pixels = nullptr;
    size_t bytes = 0;
    int imageWidth = 0, x = 0, y = 0;
};

// Releases the capture targets the renders keep between them (at
// shut-down, while the context is current).
void releaseCaptures();

// Capture targets the renders have made so far; for tests.
MORVEL_DISP_API int capturesMade();

// Decides the tile limit again at the next tiling question (tests change
// the configuration between renders).
MORVEL_DISP_API void forgetTileLimit();

// The depth texture of the hidden-line pass's target (0 view face, 1 model
// face, 2 object test); 0 while it has none.
MORVEL_DISP_API uint32_t hiddenLineDepth(int pass);

// The off-screen depth-pass flags (a byte and an int of the public block)
// and TgPrintNoBackground, on while a depth image or the drop-shadow image
// renders.
void depthFlags(int on);

}  // namespace osr
