// Viewport layouts: one to four views of the document window, each a copy
// of view 0 turned to a standard view and fitted to the drawing in its own
// part of the window.
#include <algorithm>

#include <morvel/disp/borders.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/views.h>
#include <morvel/disp/zoom.h>

#include "views_internal.h"

namespace {

constexpr int kFront = 0, kTop = 2, kRight = 4, kIsometric = 6;
constexpr uint8_t kBorder = 1;
constexpr uint8_t kHighlightedBorder = 2;

// Normalised viewports, y from the window's top edge.
struct LayoutView {
    float x0, x1, y0, y1;
    int standard;
};

struct Layout {
    int count;
    LayoutView views[4];  // views 1 to count
};

constexpr Layout kLayouts[] = {
    {2, {{0, 0.5f, 0, 1, kFront}, {0.5f, 1, 0, 1, kRight}}},
    {3, {{0, 0.5f, 0, 1, kFront}, {0.5f, 1, 0.5f, 1, kRight}, {0.5f, 1, 0, 0.5f, kIsometric}}},
    {2, {{0, 1, 0.5f, 1, kFront}, {0, 1, 0, 0.5f, kTop}}},
    {3, {{0, 1, 0.5f, 1, kFront}, {0.5f, 1, 0, 0.5f, kIsometric}, {0, 0.5f, 0, 0.5f, kTop}}},
    {4,
     {{0, 0.5f, 0.5f, 1, kFront},
      {0.5f, 1, 0.5f, 1, kRight},
      {0.5f, 1, 0, 0.5f, kIsometric},
      {0, 0.5f, 0, 0.5f, kTop}}},
};
constexpr int kFirstLayout = 1;
constexpr int kLastLayout = kFirstLayout + int(sizeof kLayouts / sizeof kLayouts[0]) - 1;

// Only the layout's own views stay shown: views of an earlier layout that
// this one does not use would otherwise keep drawing over it.
void showOnly(DspWin& w, int first, int last)
{
    for (int i = 0; i < kernel::kViewCount; ++i)
        if (i < first || i > last)
            w.views[i].visible = 0;
    std::fill(std::begin(w.visibleIds), std::end(w.visibleIds), -1);
    kernel::rebuildVisibleList(w);
}

}  // namespace

void vportCopyToMain(int k)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!v || k < 0 || k >= kernel::kViewCount)
        return;
    DspWin& w = *v->dspWin;
    w.active = 0;
    w.visibleCount = 1;
    DspView& main = w.views[0];
    if (k != 0)
        main = w.views[k];
    // Hidden meanwhile, so that the rectangle and scales are recomputed
    // without telling anyone.
    main.visible = 0;
    diSetVuPort(0, main.vpX0, main.vpY0, main.vpX1, main.vpY1);
    main.visible = 1;
    diUpdVu();
}

int diVportTypeSet(int type)
{
    YkDispPubVars* v = kernel::viewBlock();
    if (!v)
        return 0;
    DspWin& w = *v->dspWin;
    if (type < kFirstLayout || type > kLastLayout) {
        DspView& main = w.views[0];
        main.border = 0;
        main.visible = 1;
        main.vpX0 = main.vpY0 = 0;
        main.vpX1 = main.vpY1 = 1;
        vportCopyToMain(0);
        w.active = 0;
        showOnly(w, 0, 0);
        diVportBorderSet(&w);
        return 0;
    }

    const Layout& layout = kLayouts[type - kFirstLayout];
    const DspView start = w.views[0];
    for (int k = 1; k <= layout.count; ++k) {
        const LayoutView& place = layout.views[k - 1];
        DspView& view = w.views[k];
        view = start;
        view.border = type == 1 && k == 1 ? kHighlightedBorder : kBorder;
        view.visible = 0;
        view.vpX0 = place.x0, view.vpX1 = place.x1;
        view.vpY0 = place.y0, view.vpY1 = place.y1;
        diGetStdVuMat(place.standard, &view.frame);
        // View 0 is the working view while this one is measured and fitted.
        vportCopyToMain(k);
        diZoomAllUtil();
        w.views[k] = w.views[0];
    }
    w.views[0].visible = 0;
    w.active = 1;
    // The active view is also the current one: a host that selects view 1
    // to draw it would otherwise keep drawing through the hidden view 0.
    v->curView = &w.views[1];
    DspSetVu();
    showOnly(w, 1, layout.count);
    diVportBorderSet(&w);
    return 0;
}
