// The part shaded with its edges, isometric, zoomed to fit.
#include "pictures.h"

namespace demo {

int shadedPicture(PictureRun& run)
{
    if (!run.host.setStyle(Style::Shaded, run.error))
        return 1;
    return run.host.repaint(run.image, run.error) ? 0 : 1;
}

}  // namespace demo
