// Off-screen sizes: the tiling rule for any two sides and tile limit, the
// block sizes, the copy of a tile into an image, and renders through
// diOSRScreen2Pixels. A side below 1 has no tile; tiles cover their image
// and start inside it; a size whose block could not be handed out is
// refused before anything is drawn.
#include <morvel/core.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/views.h>

#include "fuzz_support.h"
#include "output/osr_internal.h"

#include <string>
#include <vector>

namespace {

// Tile limits of the renders: small enough to tile a small image, none so
// small that a render costs thousands of draws.
constexpr int kRenderLimits[] = {16, 24, 32, 4096};
constexpr int kMaxRenderSide = 48;
constexpr int kMaxCopySide = 64;

void checkTiling(int answer, int width, int height, int tw, int th, int columns, int rows, int limitW, int limitH)
{
    FUZZ_CHECK(answer == 0 || answer == 1);
    if (width < 1 || height < 1) {
        FUZZ_CHECK(answer == 0 && tw == 0 && th == 0 && columns == 0 && rows == 0);
        return;
    }
    FUZZ_CHECK(tw >= 1 && th >= 1 && columns >= 1 && rows >= 1);
    FUZZ_CHECK(int64_t(tw) * columns >= width && int64_t(th) * rows >= height);
    // An exact multiple of the limit gets one tile more, which starts at
    // the image's end; none starts beyond it.
    FUZZ_CHECK(int64_t(tw) * (columns - 1) <= width && int64_t(th) * (rows - 1) <= height);
    if (limitW > 0 && limitH > 0) {
        FUZZ_CHECK(answer == (width > limitW || height > limitH ? 1 : 0));
        if (answer == 1)
            FUZZ_CHECK(tw <= limitW && th <= limitH);
    }
    if (answer == 0)
        FUZZ_CHECK(tw == width && th == height && columns == 1 && rows == 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    morvel::fuzz::startLibraryInView(64, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvel::fuzz::Input in(data, size);
    morvel::fuzz::quietLog();
    const int width = in.take<int32_t>(), height = in.take<int32_t>();

    // The pure rule, for any limit.
    const osr::TileLimit limit{in.take<int32_t>(), in.take<int32_t>()};
    int tw = -1, th = -1, columns = -1, rows = -1;
    int answer = osr::tilingSizeFor(limit, width, height, &tw, &th, &columns, &rows);
    if (limit.width < 1 || limit.height < 1)
        FUZZ_CHECK(answer == 0 && tw == 0 && columns == 0);
    else
        checkTiling(answer, width, height, tw, th, columns, rows, limit.width, limit.height);

    // The exported entry, under a configured limit.
    const int configured = in.take<int16_t>();
    TqConfigSet("Tq.OSRMaxTextureSize", std::to_string(configured).c_str());
    osr::forgetTileLimit();
    answer = diOSRTilingSize(width, height, &tw, &th, &columns, &rows);
    checkTiling(answer, width, height, tw, th, columns, rows, 0, 0);
    FUZZ_CHECK(diOSRTilingIsNeed(width, height) == answer);

    const uint64_t spare = in.byte();
    const uint64_t bytes = osr::blockBytes(width, height, spare);
    FUZZ_CHECK(bytes <= osr::kMaxBlockBytes);
    if (width < 1 || height < 1)
        FUZZ_CHECK(bytes == 0);
    else if (bytes != 0)
        FUZZ_CHECK(bytes == uint64_t(width) * uint64_t(height) * 4u + spare);

    // A tile copied into a small image, the tile's block as large as its
    // sides say.
    const int iw = in.take<int8_t>() % kMaxCopySide, ih = in.take<int8_t>() % kMaxCopySide;
    const int ctw = in.take<int8_t>() % kMaxCopySide, cth = in.take<int8_t>() % kMaxCopySide;
    const int column = in.take<int16_t>(), row = in.take<int16_t>();
    std::vector<uint8_t> image(size_t(std::max(iw, 1)) * size_t(std::max(ih, 1)) * 4, 0);
    std::vector<uint8_t> tile(size_t(std::max(ctw, 1)) * size_t(std::max(cth, 1)) * 4, 0xAB);
    diOSRTilingBuffer2View(iw, ih, ctw, cth, column, row, tile.data(), image.data());

    // A render: a small size is drawn (tiled under a small limit); a size
    // whose block cannot be had is refused with no pixels.
    const uint8_t mode = in.byte();
    TqConfigSet("Tq.OSRMaxTextureSize", std::to_string(kRenderLimits[mode % 4]).c_str());
    osr::forgetTileLimit();
    uint8_t* pixels = nullptr;
    if (mode & 4) {
        const int rw = in.take<int8_t>() % (kMaxRenderSide + 1), rh = in.take<int8_t>() % (kMaxRenderSide + 1);
        const int r = diOSRScreen2Pixels(rw, rh, 0, (mode >> 3) & 1, (mode >> 4) & 1, &pixels);
        FUZZ_CHECK(r == 0 || r == 1);
        if (rw < 1 || rh < 1)
            FUZZ_CHECK(r == 1 && pixels == nullptr);
    } else if (osr::blockBytes(width, height, 1) == 0) {
        FUZZ_CHECK(diOSRScreen2Pixels(width, height, 0, 0, 1, &pixels) == 1);
        FUZZ_CHECK(pixels == nullptr);
    }
    void* block = pixels;
    TqMemFree(&block);
    TqConfigClear("Tq.OSRMaxTextureSize");
    osr::forgetTileLimit();
    morvel::fuzz::quietLog();
    morvel::fuzz::checkHostContext();
    return 0;
}
