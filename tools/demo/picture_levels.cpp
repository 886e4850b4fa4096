// The same view at display level 15 (fixed function) and 32 (shaders),
// side by side: the host starts the library once per level.
#include "pictures.h"

#include <algorithm>

namespace demo {

int levelsPicture(PictureRun& run)
{
    const int half = run.width / 2;
    Image halves[2];
    const int levels[2] = {15, 32};
    for (int k = 0; k < 2; ++k) {
        if (!run.host.start(half, run.height, levels[k], run.error))
            return 1;
        if (!run.host.setStyle(Style::Shaded, run.error))
            return 1;
        if (!run.host.repaint(halves[k], run.error))
            return 1;
    }
    run.image.width = run.width;
    run.image.height = run.height;
    // An odd width leaves one column: it takes the background of the first half.
    run.image.rgba.resize(size_t(run.width) * run.height * 4);
    for (size_t i = 0; i < run.image.rgba.size(); i += 4)
        std::copy_n(halves[0].rgba.data(), 4, run.image.rgba.data() + i);
    for (int y = 0; y < run.height; ++y)
        for (int k = 0; k < 2; ++k)
            std::copy_n(halves[k].rgba.data() + size_t(y) * half * 4, size_t(half) * 4,
                        run.image.rgba.data() + (size_t(y) * run.width + size_t(k) * half) * 4);
    run.note = "left: level 15, fixed function; right: level 32, shaders";
    return 0;
}

}  // namespace demo
