// Colour-ID picking into the layers of the current environment's layer
// manager, and the selection-mode calls. The layer size, the switch and the
// layer of the last start are process-wide; the layers belong to the block.
#include <morvel/disp/color_pick.h>

#include <morvel/core.h>
#include <morvel/disp/rt.h>
#include <morvel/disp/vars.h>

#include <epoxy/gl.h>
#include <morvel/gl.h>

#include <algorithm>
#include <map>

#include "kernel/kernel.h"

namespace {

constexpr uint32_t kNoId = 0xFFFFFF;

int colorPickWidth = 0;
int colorPickHeight = 0;
int colorPickActive = 0;
int colorPickLayer = 0;

LayerManager& manager() { return YkDispPriVars::get(nullptr).layerManager; }

bool layerExists(int layer) { return layer >= 0 && layer < manager().getLayerCount(); }

uint32_t idAt(const uint8_t* pixels, int width, long long x, long long y)
{
    const uint8_t* p = pixels + 4 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// A layer read whole into a core-allocator block, freed when it goes.
class LayerPixels {
public:
    explicit LayerPixels(int layer)
    {
        LayerManager& m = manager();
        width_ = m.getLayerWidth();
        height_ = m.getLayerHeight();
        const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
        if (TqMemAlloc(bytes + 1, &block_) != 0 || !block_)
            return;
        if (m.GetPixels(layer, static_cast<uint8_t*>(block_), bytes) != 1)
            TqMemFree(&block_);
    }
    ~LayerPixels()
    {
        if (block_)
            TqMemFree(&block_);
    }
    LayerPixels(const LayerPixels&) = delete;
    LayerPixels& operator=(const LayerPixels&) = delete;

    bool ok() const { return block_ != nullptr; }
    uint32_t id(long long x, long long y) const { return idAt(static_cast<const uint8_t*>(block_), width_, x, y); }

private:
    void* block_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

uint32_t* allocIds(size_t entries)
{
    void* block = nullptr;
    if (TqMemAlloc(entries * sizeof(uint32_t) + 4, &block) != 0)
        return nullptr;
    return static_cast<uint32_t*>(block);
}

long long half(int extent) { return extent > 0 ? extent / 2 : 0; }

}  // namespace

// ---- Layer manager ----------------------------------------------------------------

int LayerManager::Initialize(int count, int width, int height)
{
    Uninitialize();
    if (count < 1 || width < 1 || height < 1)
        return 0;
    auto* set = new YK::OSR::RenderLayerSet(uint32_t(width), uint32_t(height), count);
    if (set->fboId() == 0 || set->layerId(count - 1) == 0) {
        delete set;
        return 0;
    }
    layerSet = set;
    return 1;
}

int LayerManager::Uninitialize()
{
    delete layerSet;
    layerSet = nullptr;
    return 0;
}

int LayerManager::AttachLayer(int layer) { return layerSet && layerSet->attachLayer(layer) ? 1 : 0; }

int LayerManager::DetachLayer()
{
    if (!layerSet)
        return 0;
    layerSet->endRender();
    return 1;
}

int LayerManager::GetPixels(int layer, uint8_t* buffer, size_t bytes)
{
    return layerSet && layerSet->pixels(layer, buffer, bytes) == 0 ? 1 : 0;
}

int LayerManager::getLayerCount() const { return layerSet ? layerSet->layerCount() : 0; }
int LayerManager::getLayerWidth() const { return layerSet ? int(layerSet->width()) : 0; }
int LayerManager::getLayerHeight() const { return layerSet ? int(layerSet->height()) : 0; }

// ---- Colour-pick functions ------------------------------------------------------------

int diColorPickBufferInit(int width, int height, int count, int layer)
{
    if (width != colorPickWidth || height != colorPickHeight)
        diColorPickBufferDel();
    colorPickWidth = width;
    colorPickHeight = height;
    LayerManager& m = manager();
    if (m.getLayerCount() < count)
        m.Initialize(count, width, height);
    if (!layerExists(layer))
        return 1;
    return m.AttachLayer(layer) ? 0 : 1;
}

void diColorPickBufferDel()
{
    manager().Uninitialize();
    colorPickLayer = 0;
    colorPickWidth = 0;
    colorPickHeight = 0;
}

int diColorPickFreeAllLayers()
{
    manager().Uninitialize();
    return 0;
}

int diColorPickStart(int layer)
{
    const DspWin* win = kernel::pub().dspWin;
    const int result = win ? diColorPickBufferInit(win->width, win->height, 1, layer) : 1;
    YkGLClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    colorPickActive = 1;
    colorPickLayer = layer;
    return result;
}

int diColorPickEnd()
{
    LayerManager& m = manager();
    if (m.layerSet)
        m.DetachLayer();
    colorPickActive = 0;
    return 0;
}

int diColorPickGetColor(uint32_t id, uint8_t rgb[3])
{
    if (!rgb)
        return 1;
    rgb[0] = uint8_t(id & 0xFF);
    rgb[1] = uint8_t(id >> 8 & 0xFF);
    rgb[2] = uint8_t(id >> 16 & 0xFF);
    return 0;
}

int diColorPickSetID(int layer, uint32_t id)
{
    if (layer >= manager().getLayerCount())
        return 1;
    uint8_t c[3];
    diColorPickGetColor(id, c);
    YkGLColor(int(c[0]), int(c[1]), int(c[2]));
    DshadeAt at{};
    at.lineWidth = 1;
    at.emissionPct = 100;
    at.frontColor = _Dcolor{c[0], c[1], c[2]};
    YkDispPubVars& v = kernel::pub();
    if (v.devTable.setFaceAttributes)
        v.devTable.setFaceAttributes(&at);
    return 0;
}

int diColorPickMakeCurLayer(int layer)
{
    if (!layerExists(layer))
        return 1;
    return manager().AttachLayer(layer) ? 0 : 1;
}

int diColorPickGetCurLayerRect(int layer, int* width, int* height)
{
    if (!layerExists(layer))
        return 1;
    if (width)
        *width = manager().getLayerWidth();
    if (height)
        *height = manager().getLayerHeight();
    return 0;
}

int diColorPickInqPickedIDs(int x, int y, int w, int h, int layer, int* count, uint32_t** ids)
{
    if (!ids || !count || colorPickActive || !layerExists(layer))
        return 1;
    *count = 0;
    *ids = nullptr;
    const LayerManager& m = manager();
    const long long width = m.getLayerWidth(), height = m.getLayerHeight();
    if (x < 0 || x >= width || y < 0 || y >= height)
        return 1;
    const long long x0 = std::max<long long>(x - half(w), 0);
    const long long columns = std::max<long long>(std::min<long long>(width, x + half(w)) - x0, 1);
    const long long y0 = std::max<long long>(y - half(h), 0);
    const long long rows = std::max<long long>(std::min<long long>(height, y + half(h)) - y0, 1);

    const LayerPixels pixels(layer);
    if (!pixels.ok())
        return 1;
    uint32_t* out = allocIds(static_cast<size_t>(rows * columns));
    if (!out)
        return 1;
    int n = 0;
    uint32_t last = kNoId;
    for (long long r = y0; r < y0 + rows; ++r)
        for (long long c = x0; c < x0 + columns; ++c) {
            const uint32_t id = pixels.id(c, r);
            if (id < kNoId && id != last) {
                out[n++] = id;
                last = id;
            }
        }
    *ids = out;
    *count = n;
    return 0;
}

int diColorPickInqClosestPickedIDs(int x, int y, int w, int h, int layer, int* count, uint32_t** ids)
{
    if (!ids || !count || colorPickActive || !layerExists(layer))
        return 1;
    *count = 0;
    *ids = nullptr;
    const LayerManager& m = manager();
    const long long width = m.getLayerWidth(), height = m.getLayerHeight();
    const long long px = x, py = y;
    const long long x0 = std::max<long long>(px - half(w), 0);
    const long long x1 = std::min<long long>(width - 1, px + half(w));
    const long long y0 = std::max<long long>(py - half(h), 0);
    const long long y1 = std::min<long long>(height - 1, py + half(h));

    const LayerPixels pixels(layer);
    if (!pixels.ok())
        return 1;
    uint32_t* out = allocIds(1);
    if (!out)
        return 1;
    *ids = out;
    if (x0 > x1 || y0 > y1)
        return 0;
    // Only the rings that meet the window are walked, each clipped to it, so
    // a point far outside the layer costs no more than the window itself.
    const long long first = std::max({x0 - px, px - x1, y0 - py, py - y1, 0LL});
    const long long last = std::max({px - x0, x1 - px, y1 - py, py - y0});
    auto found = [&](long long c, long long r) {
        const uint32_t id = pixels.id(c, r);
        if (id >= kNoId)
            return false;
        out[0] = id;
        *count = 1;
        return true;
    };
    auto row = [&](long long r, long long k) {
        if (r < y0 || r > y1)
            return false;
        for (long long c = std::max(px - k, x0); c <= std::min(px + k, x1); ++c)
            if (found(c, r))
                return true;
        return false;
    };
    auto col = [&](long long c, long long k) {
        if (c < x0 || c > x1)
            return false;
        for (long long r = std::max(py - k + 1, y0); r <= std::min(py + k - 1, y1); ++r)
            if (found(c, r))
                return true;
        return false;
    };
    for (long long k = first; k <= last; ++k)
        if (row(py - k, k) || row(py + k, k) || col(px - k, k) || col(px + k, k))
            break;
    return 0;
}

// ---- Selection mode -----------------------------------------------------------------

void diPushPickID(uint32_t name) { glPushName(name); }
void diReplacePickID(uint32_t name) { glLoadName(name); }
void diPopPickID() { glPopName(); }

int diRestoreSelEnv()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
    return glRenderMode(GL_RENDER);
}

int diGetPickIDs(const uint32_t* buffer, int bufferSize, int hits, uint32_t* names, int nameCapacity, int* count)
{
    if (!buffer || !names || !count)
        return 1;
    *count = 0;
    if (hits < 0 || bufferSize < 0)
        return 1;
    std::map<uint32_t, uint32_t> nearest;
    long long pos = 0;
    for (int i = 0; i < hits; ++i) {
        if (pos + 3 > bufferSize)
            return 1;
        const uint32_t n = buffer[pos];
        const uint32_t zmin = buffer[pos + 1];
        if (pos + 3 + static_cast<long long>(n) > bufferSize)
            return 1;
        if (n > 0)
            nearest[zmin] = buffer[pos + 3 + n - 1];
        pos += 3 + static_cast<long long>(n);
    }
    if (static_cast<long long>(nearest.size()) > std::max(nameCapacity, 0))
        return 1;
    int k = 0;
    for (const auto& entry : nearest)
        names[k++] = entry.second;
    *count = k;
    return 0;
}
