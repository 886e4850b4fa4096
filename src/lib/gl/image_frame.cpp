// The image frame: the part of the window outside a centred frame of the
// export image's aspect, darkened while the host shows the frame. The bars
// are drawn in a pixel view; the current view record is put back after.
#include <morvel/disp/redraw.h>

#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/vars.h>

#include <cmath>

#include "kernel/kernel.h"

namespace {

using kernel::pub;

constexpr float kBarOpacity = 0.75f;
constexpr float kBarDepth = -1.0f;

struct Bar {
    float x, y, width, height;
};

void setPipe(YkDispPubVars& v)
{
    diViewSetPipe();
    if (v.devTable.setPipe)
        v.devTable.setPipe();
}

}  // namespace

void diImageFrameDisp()
{
    YkDispPubVars& v = pub();
    if (!v.dspWin || !v.curView || !v.primTable.textureQuad2)
        return;
    const float W = float(v.dspWin->width), H = float(v.dspWin->height);
    const float FW = float(v.imageFrameWidth), FH = float(v.imageFrameHeight);
    if (!(W > 0) || !(H > 0) || !(FW > 0) || !(FH > 0))
        return;
    // A window wider than the frame's aspect gets bars left and right, a
    // narrower one bars at the top and the bottom: the layout in which the
    // frame fits the window.
    Bar bars[2];
    if (double(W) * FH > double(H) * FW) {
        const float b = std::trunc((W - FW / FH * H) * 0.5f + 1);
        if (b < 1)
            return;
        bars[0] = {0, 0, b, H};
        bars[1] = {W - b, 0, b, H};
    } else {
        const float b = std::trunc((H - FH / FW * W) * 0.5f + 1);
        if (b < 1)
            return;
        bars[0] = {0, 0, W, b};
        bars[1] = {0, H - b, W, b};
    }

    const DspView kept = *v.curView;
    DspView& view = *v.curView;
    view.extent = H / (W * v.dspWin->pixelAspect) > 1 ? W : H;
    view.xScale = view.yScale = 1;
    view.devHeight = H;
    view.devWidth = W;
    view.devLeft = 0;
    view.devRight = W;
    view.devTop = 0;
    view.devBottom = H;
    view.frame = TgIdentMat;
    setPipe(v);

    diDrawSetupFacetsTransFront();
    for (const Bar& bar : bars) {
        _DtextureQuad2 quad{};
        quad.head = DwireAt{0, {0, 0, 0}, 0, 1};
        quad.origin[0] = bar.x;
        quad.origin[1] = bar.y;
        quad.origin[2] = kBarDepth;
        quad.opacity = kBarOpacity;
        quad.width = bar.width;
        quad.height = bar.height;
        v.primTable.textureQuad2(&quad);
    }

    *v.curView = kept;
    setPipe(v);
}
