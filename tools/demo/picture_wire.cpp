// The part's edges with the hidden ones in the hidden-line style.
#include "pictures.h"

namespace demo {

int wirePicture(PictureRun& run)
{
    run.host.setStyle(Style::HiddenLine);
    return run.host.repaint(run.image, run.error) ? 0 : 1;
}

}  // namespace demo
