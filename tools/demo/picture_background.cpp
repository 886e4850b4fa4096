// The part in front of a background image, stretched over the view. The image
// is made here, as a host would have one on disk, and laid by the view clear.
#include "pictures.h"

#include <morvel/disp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace demo {

namespace {

// A sky over a floor with a tiled grid: rows bottom-up, four bytes a pixel.
std::vector<uint8_t> backdrop(int w, int h)
{
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const double t = double(y) / (h - 1);
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            const bool floor = y < h / 3;
            const bool grid = floor && (x % 32 == 0 || y % 16 == 0);
            const double r = floor ? 120 + 60 * t : 90 + 140 * t;
            const double g = floor ? 110 + 60 * t : 130 + 110 * t;
            const double b = floor ? 100 + 50 * t : 200 + 50 * t;
            p[0] = uint8_t(grid ? r * 0.7 : r);
            p[1] = uint8_t(grid ? g * 0.7 : g);
            p[2] = uint8_t(grid ? b * 0.7 : b);
            p[3] = 255;
        }
    }
    return rgba;
}

constexpr int kStretch = 3;  // the background image mode that fills the view

}  // namespace

int backgroundPicture(PictureRun& run)
{
    if (!run.host.setStyle(Style::Shaded, run.error))
        return 1;
    const char* tmp = std::getenv("TMPDIR");
    const std::string file =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/morvel-demo-backdrop-" + std::to_string(getpid()) + ".png";
    std::vector<uint8_t> pixels = backdrop(256, 192);
    if (diImageSave(file.c_str(), 256, 192, pixels.data()) != 0) {
        run.error = "cannot write the background image " + file;
        return 1;
    }
    std::snprintf(TgBkgdImage.name, sizeof TgBkgdImage.name, "%s", file.c_str());
    TgBkgdImage.on = 1;
    TgBkgdImage.mode = kStretch;
    const bool drawn = run.host.repaint(run.image, run.error);
    TgBkgdImage.on = 0;
    TgBkgdImage.name[0] = 0;
    std::remove(file.c_str());
    return drawn ? 0 : 1;
}

}  // namespace demo
