// A new environment's window record: its drawing area and twelve views.
#include <cstring>

#include <morvel/disp/views.h>

#include "kernel.h"
#include "views_internal.h"

namespace kernel {
namespace {

constexpr int kCreateSize = 400;
constexpr float kCreateExtent = 200.0f;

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
    // A new view is what dspWinInitView makes of it: the default camera on
    // the full-window viewport.
    for (int i = 0; i < kViewCount; ++i) dspWinInitView(w, i, kCreateExtent);
    w->views[0].visible = 1;
    for (int32_t& id : w->visibleIds) id = -1;
    rebuildVisibleList(*w);
    return w;
}

}  // namespace kernel
