#include "pictures.h"

namespace demo {

// A later feature adds its picture here, with its function in a file of its own.
const Picture kPictures[] = {
    {"part-shaded.png", shadedPicture},
    {"part-wire.png", wirePicture},
    {"part-pick.png", pickPicture},
    {"part-levels.png", levelsPicture},
    {"part-background.png", backgroundPicture},
    {"part-offscreen.png", offscreenPicture},
    {"part-sheet.png", sheetPicture},
};
const size_t kPictureCount = sizeof kPictures / sizeof kPictures[0];

}  // namespace demo
