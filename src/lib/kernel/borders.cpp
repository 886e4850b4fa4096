// Which views of a layout carry a border, and the border of one view.
#include <morvel/disp/borders.h>

int diDrawVuBorder(int, int)
{
    // The rectangle itself is drawn by the screen primitives, which do not
    // exist yet in this library; until then a border is only marked.
    return 0;
}

void diVportBorderSet(DspWin* win)
{
    if (!win) return;
    if (win->visibleCount == 1) {
        if (win->active >= 0 && win->active < 12) win->views[win->active].border = 0;
        return;
    }
    for (int k = 0; k < win->visibleCount && k < 12; ++k) {
        const int id = win->visibleIds[k];
        if (id < 0 || id >= 12) continue;
        win->views[id].border = id == win->active ? 2 : 1;
    }
}
