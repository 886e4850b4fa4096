// A face picked at a pixel with the software pick device, then drawn
// highlighted.
#include "pictures.h"

#include <cstdio>

namespace demo {

int pickPicture(PictureRun& run)
{
    // A point of the top face between the bore and the block's -x end.
    const float onTop[3] = {-38, 0, 30};
    float pixel[2];
    run.host.pixelOf(onTop, pixel);
    std::vector<int> hits;
    const int face = run.host.pick(pixel[0], pixel[1], &hits);
    if (face < 0) {
        run.error = "the pick at pixel (" + std::to_string(int(pixel[0])) + ", " + std::to_string(int(pixel[1])) +
                    ") found no face";
        return 1;
    }
    char line[256];
    std::snprintf(line, sizeof line, "picked face %d \"%s\" at pixel (%d, %d), nearest of %zu reported", face,
                  run.part.faces[size_t(face)].name.c_str(), int(pixel[0]), int(pixel[1]), hits.size());
    run.note = line;
    if (!run.host.setStyle(Style::Shaded, run.error))
        return 1;
    if (!run.host.setHighlight(face, run.error))
        return 1;
    return run.host.repaint(run.image, run.error) ? 0 : 1;
}

}  // namespace demo
