// The part's edges with the hidden ones in the hidden-line style.
#include "pictures.h"

namespace demo {

int wirePicture(PictureRun& run)
{
    if (!run.host.setStyle(Style::HiddenLine, run.error))
        return 1;
    return run.host.repaint(run.image, run.error) ? 0 : 1;
}

}  // namespace demo
