// The four-view layout: the window divided among four copies of the main
// view turned to the standard views and each fitted to the part, drawn with
// their borders, the active one's marked.
#include "pictures.h"

#include <morvel/disp.h>

namespace demo {

namespace {

constexpr int kFourViews = 5;  // the layout type of four views
constexpr int kSingleView = 0;

}  // namespace

int layoutPicture(PictureRun& run)
{
    if (!run.host.setStyle(Style::Shaded, run.error))
        return 1;
    diVportTypeSet(kFourViews);
    const DspWin& win = *YkDispPubVars::get(nullptr).dspWin;
    const int shown = win.visibleCount;
    const bool drawn = run.host.repaint(run.image, run.error);
    diVportTypeSet(kSingleView);
    if (!drawn)
        return 1;
    if (shown != 4) {
        run.error = "the layout shows " + std::to_string(shown) + " views, not 4";
        return 1;
    }
    run.note = "four views: top left the top, top right isometric, bottom left the front (active), bottom right the side";
    return 0;
}

}  // namespace demo
