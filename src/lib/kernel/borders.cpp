// Which views of a layout carry a border, and the border of one view.
#include <morvel/disp/borders.h>

#include <morvel/disp/echo.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/gl.h>

#include "kernel/kernel.h"

namespace {
constexpr int kViewCount = 12;
constexpr uint8_t kHighlightedBorder = 2;
}

int diDrawVuBorder(int index, int drawMode)
{
    // View 0 is the whole window: it never has a border of its own.
    if (index <= 0 || index >= kViewCount || TgPrintActive)
        return 0;
    YkDispPubVars& vars = kernel::pub();
    if (!vars.dspWin)
        return 0;
    const DspView& view = vars.dspWin->views[index];
    if (view.border == 0)
        return 0;

    const int depthWas = YkGLDepthTest(0);
    DwireAt rectWas{};
    diRectGetAttrib(&rectWas);
    const int drawModeWas = vars.drawMode;
    vars.drawMode = drawMode;

    DwireAt border{};
    border.width = 1;
    border.color = view.border == kHighlightedBorder ? TgColorEnv.activeBorder : TgColorEnv.border;
    diRectSetAttrib(border);
    // One pixel inside the viewport, so the neighbouring view's border
    // does not cover it.
    const float corner1[2] = {view.devLeft + 1.0f, view.devTop + 1.0f};
    const float corner2[2] = {view.devRight - 1.0f, view.devBottom - 1.0f};
    diRect(corner1, corner2);

    diRectSetAttrib(rectWas);
    vars.drawMode = drawModeWas;
    YkGLDepthTest(depthWas);
    return 0;
}

void diVportBorderSet(DspWin* win)
{
    if (!win) return;
    if (win->visibleCount == 1) {
        if (win->active >= 0 && win->active < kViewCount) win->views[win->active].border = 0;
        return;
    }
    for (int k = 0; k < win->visibleCount && k < kViewCount; ++k) {
        const int id = win->visibleIds[k];
        if (id < 0 || id >= kViewCount) continue;
        win->views[id].border = id == win->active ? kHighlightedBorder : 1;
    }
}
