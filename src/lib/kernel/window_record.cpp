// A new environment's window record: its drawing area and twelve views.
#include <cmath>
#include <cstring>

#include "kernel.h"

namespace kernel {
namespace {

constexpr int kCreateSize = 400;
constexpr float kCreateExtent = 200.0f;

void initCamera(DspView& v, float extent)
{
    v.visible = v.clipOn = v.perspective = 0;
    v.frame = TgIdentMat;
    v.extent = extent;
    v.front = extent;
    v.back = -extent;
    v.eye = 2 * extent;
}

// The full-window viewport (0, 0) to (1, 1) and the scales; the extent
// spans the viewport's shorter side after the pixel aspect.
void fullViewport(const DspWin& w, DspView& v)
{
    v.vpX0 = 0, v.vpX1 = 1, v.vpY0 = 0, v.vpY1 = 1;
    v.devLeft = float(w.originX);
    v.devRight = float(std::floor(double(w.width - 1) + w.originX));
    v.devTop = float(w.originY);
    v.devBottom = float(std::floor(double(w.height - 1) + w.originY));
    v.devWidth = v.devRight - v.devLeft + 1;
    v.devHeight = v.devBottom - v.devTop + 1;
    v.centreX = (v.devLeft + v.devRight + 1) / 2;
    v.centreY = (v.devTop + v.devBottom + 1) / 2;
    if (v.devHeight > v.devWidth * w.pixelAspect) {
        v.xScale = v.devWidth / v.extent;
        v.yScale = v.xScale * w.pixelAspect;
    } else {
        v.yScale = v.devHeight / v.extent;
        v.xScale = v.yScale / w.pixelAspect;
    }
}

}  // namespace

DspWin* newWindowRecord()
{
    auto* w = static_cast<DspWin*>(allocBytes(sizeof(DspWin)));
    if (!w) return nullptr;
    std::memset(w, 0, sizeof *w);
    w->createHeight = w->createWidth = kCreateSize;
    w->height = w->width = kCreateSize;
    w->bufferMode = 3;
    w->createAspect = 0.76f;
    w->createValues[0] = 900;
    w->createValues[1] = 1152;
    w->pixelAspect = 1.0f;
    for (DspView& v : w->views) {
        initCamera(v, kCreateExtent);
        fullViewport(*w, v);
    }
    w->views[0].visible = 1;
    for (int32_t& id : w->visibleIds) id = -1;
    for (int i = 0; i < 12; ++i)
        if (w->views[i].visible) w->visibleIds[w->visibleCount++] = i;
    return w;
}

}  // namespace kernel
