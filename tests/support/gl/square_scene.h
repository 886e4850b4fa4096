// The scene of the plot and export tests: one visible view 0 filling a
// window, and a host draw that clears to the background and fills the world
// square -5 .. 5 in red (250, 0, 0) with raw GL, which the bounding-box
// device does not measure.
#pragma once

#include <epoxy/gl.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

namespace morvel::test {

inline int paintRedSquare(int)
{
    YkDispPubVars& p = YkDispPubVars::get(nullptr);
    p.devTable.clearRect(0, 0, 0, TgColorEnv.background, nullptr);
    glDisable(GL_LIGHTING);
    glColor3ub(250, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-5, -5, 0);
    glVertex3f(5, -5, 0);
    glVertex3f(5, 5, 0);
    glVertex3f(-5, 5, 0);
    glEnd();
    return 0;
}

// A width x height window whose view 0 alone is visible at extent 20, the
// red square drawn over a plain background (0, 0, 120).
inline void squareScene(int width, int height)
{
    YkDispPubVars& p = YkDispPubVars::get(nullptr);
    DspWin& w = *p.dspWin;
    w.width = width;
    w.height = height;
    for (int i = 0; i < 12; ++i) {
        diInitVu(i, 20);
        w.views[i].visible = 0;
    }
    w.views[0].visible = 1;
    w.visibleCount = 1;
    w.visibleIds[0] = 0;
    w.active = -1;
    diSetVu(0);
    p.eventTable.draw = paintRedSquare;
    TgColorEnv.background = _Dcolor{0, 0, 120};
    TgColorEnv.gradient = 0;
}

}  // namespace morvel::test
