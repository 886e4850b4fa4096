// The main view rendered off screen at a print size: no window of that size
// exists, so the library draws into capture targets, in tiles when one target
// cannot hold the image, and hands back one block of pixels.
#include "pictures.h"

#include <morvel/disp.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace demo {

int offscreenPicture(PictureRun& run)
{
    if (!run.host.setStyle(Style::Shaded, run.error))
        return 1;
    // 4096 a side for the default window; a smaller window asks for less.
    const int side = std::min(4096, 4 * std::max(run.width, run.height));
    int tileWidth = 0, tileHeight = 0, columns = 0, rows = 0;
    const int tiled = diOSRTilingSize(side, side, &tileWidth, &tileHeight, &columns, &rows);

    uint8_t* pixels = nullptr;
    const auto begin = std::chrono::steady_clock::now();
    const int rc = diOSRScreen2Pixels(side, side, 0, 1, 1, &pixels);
    run.host.frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (rc != 0 || !pixels) {
        void* block = pixels;
        TqMemFree(&block);
        run.error = "the off-screen render failed (" + std::to_string(rc) + ")";
        return 1;
    }
    run.image.width = side;
    run.image.height = side;
    run.image.rgba.assign(pixels, pixels + size_t(side) * side * 4);
    void* block = pixels;
    TqMemFree(&block);
    for (size_t i = 3; i < run.image.rgba.size(); i += 4)
        run.image.rgba[i] = 255;
    run.note = tiled ? "rendered in " + std::to_string(columns) + " x " + std::to_string(rows) + " tiles of " +
                           std::to_string(tileWidth) + " x " + std::to_string(tileHeight)
                     : "rendered in one target";
    return 0;
}

}  // namespace demo
