// Off-screen rendering: the save slots, the view set-up for another size or
// for one tile, the tile limit, and the renders of the window and of single
// host objects into pixel buffers.
#include <morvel/disp/osr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <sys/mman.h>

#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/echo.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/fbo.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/rt.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>
#include <morvel/disp/zoom.h>
#include <morvel/gl.h>
#include <morvel/platform.h>

#include "output/osr_internal.h"
#include "gl/host_state.h"

namespace osr {
int renderViewTiled(int view, int width, int height, const osr::ImagePlace& place);
}  // namespace osr

namespace {

constexpr int kViewCount = 12;
constexpr int kDefaultVideoMemoryMB = 2048;
constexpr int kMaxControllers = 16;
constexpr int kObjectRecordBytes = 24;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

// The capture target of the last render in each GL context, kept for the
// next render of the same size: a 4096 x 4096 target costs a third of a
// render to make. Keyed by the context, since its frame buffer means
// nothing to any other, and by the share group, so that a context handle
// the platform hands out again for a new context never finds the old one's
// target. Raw pointers: no static destructor may release GL objects; the
// shut-down does (releaseCaptures).
struct KeptCapture {
    HGLRC context = nullptr;
    unsigned long group = 0;
    int withStencil = 0;
    YK::OSR::glCapture* target = nullptr;
};
std::vector<KeptCapture> gKept;
int gCapturesMade = 0;

// The current context's target of that size, made when it has none; null
// when the frame buffer cannot be completed.
YK::OSR::glCapture* captureTarget(int width, int height, int withStencil)
{
    const HGLRC context = PlGlCurrentContext();
    const unsigned long group = PlGlShareGroup(context);
    auto kept = std::find_if(gKept.begin(), gKept.end(), [&](const KeptCapture& k) { return k.context == context; });
    if (kept != gKept.end()) {
        const YK::OSR::glCapture& t = *kept->target;
        if (kept->group == group && kept->withStencil == withStencil && t.width() == uint32_t(width) &&
            t.height() == uint32_t(height))
            return kept->target;
        // Another size, or a handle of a context that is gone: a context of
        // another group leaves the old names to that group, logged.
        delete kept->target;
        gKept.erase(kept);
    }
    try {
        auto* made = new YK::OSR::glCapture(uint32_t(width), uint32_t(height), withStencil);
        ++gCapturesMade;
        gKept.push_back(KeptCapture{context, group, withStencil, made});
        return made;
    } catch (const TQ::TqException&) {
        return nullptr;
    }
}

// What a render changes of the window and its views. Every view record is
// kept, not only the listed ones, with the active index and the current
// view's address: a tiled render draws through other records, and each of
// them must be back afterwards.
struct SaveSlot {
    bool filled = false;
    DspView current{};
    DspView* currentPtr = nullptr;
    int winHeight = 0, winWidth = 0;
    int escapeDisable = 0, osrDrawing = 0;
    int visibleCount = 0;
    int visibleIds[kViewCount] = {};
    int active = 0;
    DspView views[kViewCount] = {};
};

SaveSlot gSlots[2];

void saveInto(SaveSlot& s)
{
    YkDispPubVars& p = pub();
    if (DspWin* w = p.dspWin; w && p.curView) {
        s.current = *p.curView;
        s.currentPtr = p.curView;
        s.winHeight = w->height;
        s.winWidth = w->width;
        s.visibleCount = std::clamp(w->visibleCount, 0, kViewCount);
        std::copy(w->visibleIds, w->visibleIds + kViewCount, s.visibleIds);
        s.active = w->active;
        std::copy(w->views, w->views + kViewCount, s.views);
        s.filled = true;
    }
    s.escapeDisable = TgEscapeDisable;
    s.osrDrawing = p.osrDrawing;
    TgEscapeDisable = 1;
    p.osrDrawing = 1;
    p.osrActive = 1;
    p.imageFrameOn = 0;
}

void restoreFrom(const SaveSlot& s)
{
    YkDispPubVars& p = pub();
    if (DspWin* w = p.dspWin; w && s.filled) {
        std::copy(s.views, s.views + kViewCount, w->views);
        w->height = s.winHeight;
        w->width = s.winWidth;
        w->visibleCount = s.visibleCount;
        std::copy(s.visibleIds, s.visibleIds + kViewCount, w->visibleIds);
        w->active = s.active;
        p.curView = s.currentPtr;
        *p.curView = s.current;
        diViewSetPipe();
        if (p.devTable.setPipe)
            p.devTable.setPipe();
    }
    p.osrActive = 0;
    TgEscapeDisable = s.escapeDisable;
    p.osrDrawing = s.osrDrawing;
}

bool viewOk(int view) { return view >= 0 && view < kViewCount; }

// The smallest positive adapter memory reported, else the default.
int smallestVideoMemory()
{
    TsTqList* lists[7] = {};
    const int sizes[7] = {256, 256, 256, 4, 4, 4, 4};
    bool made = true;
    for (int i = 0; i < 7; ++i)
        made = TqListMk(sizes[i], 0, &lists[i]) == 0 && made;
    int smallest = 0;
    if (made && diInqVideoCard(lists[0], lists[1], lists[2], lists[3], lists[4], lists[5], lists[6]) == 0) {
        for (int i = 0; i < lists[3]->count && i < kMaxControllers; ++i) {
            int32_t mb = 0;
            if (TqListGet(lists[3], i, &mb) == 0 && mb > 0 && (smallest == 0 || mb < smallest))
                smallest = mb;
        }
    }
    for (TsTqList*& l : lists)
        if (l)
            TqListDel(&l);
    return smallest > 0 ? smallest : kDefaultVideoMemoryMB;
}

// A positive configured value replaces `value`.
int configured(const char* key, int value)
{
    int v = 0;
    return TqConfigInt(key, &v) == 0 && v > 0 ? v : value;
}

osr::TileLimit gTileLimit;

const osr::TileLimit& tileLimit()
{
    if (gTileLimit.width > 0)
        return gTileLimit;
    const int glMax = YkGLMaxTextureSize();
    // Configuration may only lower the side: a target above the GL limit
    // could not be made.
    int side = configured("Tq.OSRMaxTextureSize", glMax);
    if (glMax > 0)
        side = std::min(side, glMax);
    const int memory = configured("Tq.OSRVideoMemory", smallestVideoMemory());
    const osr::TileLimit limit = osr::tileLimitFor(side, memory);
    // Without a context there is no limit to keep yet; answer one pixel so
    // that no division fails.
    if (limit.width > 0 && limit.height > 0)
        gTileLimit = limit;
    static const osr::TileLimit kOnePixel{1, 1};
    return gTileLimit.width > 0 ? gTileLimit : kOnePixel;
}

void setupViewsForOffscreen(int width, int height)
{
    const DspWin& w = *pub().dspWin;
    const int count = std::clamp(w.visibleCount, 0, kViewCount);
    // Every listed view, the active one included, so that its share of the
    // image is drawn for the new size too.
    for (int k = 0; k < count; ++k)
        if (viewOk(w.visibleIds[k]))
            diOSRViewSetup(w.visibleIds[k], width, height, 0, 0, width, height);
}

// The view's whole image outlined in the first view-border colour, in the
// tile's device pixels (y down): the tile at row r covers the image rows
// r x th to (r + 1) x th - 1 from the bottom, so the image's top edge lies
// at (r + 1) x th - H.
void drawTileBorder(int fullWidth, int fullHeight, int tileWidth, int tileHeight, int column, int row)
{
    DwireAt saved{};
    diRectGetAttrib(&saved);
    diRectSetAttrib(DwireAt{0, TgColorEnv.border, 0, 1});
    const float top = float((row + 1) * tileHeight - fullHeight);
    const float a[2] = {float(1 - column * tileWidth), top};
    const float b[2] = {float(fullWidth - column * tileWidth), top + float(fullHeight - 1)};
    diRect(a, b);
    diRectSetAttrib(saved);
}

// The whole window into one target.
int renderWhole(int width, int height, int zoomAll, uint8_t* pixels)
{
    YK::OSR::glCapture* target = captureTarget(width, height, 1);
    if (!target)
        return 1;
    target->startRender();
    setupViewsForOffscreen(width, height);
    if (zoomAll)
        diZoomAll(0);
    diDrawEachVu(0, 1);
    const int read = target->pixelsInto(pixels, size_t(width) * size_t(height) * 4u, width, 0, 0, width, height);
    target->endRender();
    return read == 0 ? 0 : 1;
}

// Each listed view's share of the image, tiled, placed where the view lies
// in the window. The shares run between whole-pixel edges, so that views
// that meet in the window meet in the image without a gap; what no share
// covers is transparent black.
int renderShares(int width, int height, uint8_t* pixels)
{
    const SaveSlot& ref = gSlots[0];
    const size_t imageBytes = size_t(width) * size_t(height) * 4u;
    std::memset(pixels, 0, imageBytes);
    for (int k = 0; k < ref.visibleCount; ++k) {
        const int id = ref.visibleIds[k];
        if (!viewOk(id))
            continue;
        const DspView& v = ref.views[id];
        const int left = int(v.vpX0 * float(width)), right = int(v.vpX1 * float(width));
        // Normalised y runs from the window's top; pixel rows from the bottom.
        const int bottom = int((1.0f - v.vpY1) * float(height)), top = int((1.0f - v.vpY0) * float(height));
        const int sw = std::min(right, width) - left, sh = std::min(top, height) - bottom;
        if (sw < 1 || sh < 1 || left < 0 || bottom < 0)
            continue;
        if (const int rc = osr::renderViewTiled(id, sw, sh, osr::ImagePlace{pixels, imageBytes, width, left, bottom}))
            return rc;
    }
    return 0;
}

// Frame buffers, a window, and an image whose block can be handed out.
bool renderable(int width, int height)
{
    const YkDispPubVars& p = pub();
    return diFBOAvail() && osr::blockBytes(width, height, 1) != 0 && p.dspWin && p.curView;
}

constexpr size_t kLargePage = size_t(2) << 20;

// A fresh block of a large image is first touched by the read-back, one
// page fault per 4 KiB page (a 4096 x 4096 image: 16,384 faults, a tenth of
// the render); the kernel is asked to back the whole 2 MiB pages inside it
// with large pages. Only advice: where it is refused nothing changes.
void preferLargePages(void* block, size_t bytes)
{
    if (bytes < 2 * kLargePage)
        return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// The caller's pixel buffer, not cleared: every road writes each of its
// pixels (renderShares clears what no share covers), and a failed render
// clears it (clearOnFailure).
bool allocPixels(int width, int height, uint8_t** pixels)
{
    const size_t bytes = size_t(osr::blockBytes(width, height, 1));
    void* block = nullptr;
    if (!pixels || bytes == 0 || TqMemAlloc(bytes, &block) != 0)
        return false;
    *pixels = static_cast<uint8_t*>(block);
    preferLargePages(block, bytes);
    return true;
}

// A failed render hands back transparent black, not what it left half done.
int clearOnFailure(int result, int width, int height, uint8_t* pixels)
{
    if (result != 0)
        std::memset(pixels, 0, size_t(width) * size_t(height) * 4u);
    return result;
}

}  // namespace

namespace osr {

uint64_t blockBytes(int64_t width, int64_t height, uint64_t spare)
{
    if (width < 1 || height < 1)
        return 0;
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4u + spare;
    return bytes > kMaxBlockBytes ? 0 : bytes;
}

TileLimit tileLimitFor(int maxTexture, int videoMemoryMB)
{
    TileLimit t{maxTexture, maxTexture};
    if (maxTexture < 1)
        return t;
    const int budget = int(float(videoMemoryMB) * 0.25f);
    const uint64_t tileBytes = uint64_t(maxTexture) * uint64_t(maxTexture) * 4u;
    if ((tileBytes >> 20) > uint64_t(std::max(budget, 0))) {
        const float scale = std::sqrt(float(double(budget) * 1024.0 * 1024.0 / double(tileBytes)));
        t.width = std::max(1, int(float(t.width) * scale));
        t.height = std::max(1, int(float(t.height) * scale));
    }
    return t;
}

int tilingSizeFor(const TileLimit& limit, int width, int height, int* tileWidth, int* tileHeight, int* columns,
                  int* rows)
{
    int tw = width, th = height, c = 1, r = 1, result = 0;
    if (width < 1 || height < 1 || limit.width < 1 || limit.height < 1) {
        // No image, or no target to render it in: no tile at all.
        tw = th = c = r = 0;
    } else if (width > limit.width || height > limit.height) {
        // An exact multiple of the limit gets one tile more: the rule callers
        // and their images have been made with. In 64 bits: a side near
        // INT_MAX rounds up past int, and at a limit of 1 its count too
        // (the tiles of the count kept still cover the side).
        constexpr int64_t kMaxCount = std::numeric_limits<int>::max();
        const int64_t c64 = std::min<int64_t>(int64_t(width) / limit.width + 1, kMaxCount);
        const int64_t r64 = std::min<int64_t>(int64_t(height) / limit.height + 1, kMaxCount);
        c = int(c64);
        r = int(r64);
        tw = int((int64_t(width) + c64 - 1) / c64);
        th = int((int64_t(height) + r64 - 1) / r64);
        result = 1;
    }
    if (tileWidth) *tileWidth = tw;
    if (tileHeight) *tileHeight = th;
    if (columns) *columns = c;
    if (rows) *rows = r;
    return result;
}

// View `view` at width x height, tile by tile, read from each tile straight
// into its place in the image. 0, or 1 when the capture target cannot be
// made or a tile cannot be read.
int renderViewTiled(int view, int width, int height, const ImagePlace& place)
{
    YkDispPubVars& p = pub();
    DspWin& win = *p.dspWin;
    const SaveSlot& ref = gSlots[0];
    int tw = 0, th = 0, columns = 1, rows = 1;
    diOSRTilingSize(width, height, &tw, &th, &columns, &rows);
    p.osrFullHeight = height;
    p.osrFullWidth = width;
    p.osrTileWidth = tw;
    p.osrTileHeight = th;

    YK::OSR::glCapture* target = captureTarget(tw, th, 1);
    if (!target)
        return 1;
    int result = 0;
    target->startRender();
    // osrTiled keeps screen-sized symbols (arrow heads) at their share of
    // the whole image while each tile's view is a part of it.
    p.osrTiling = 1;
    p.osrTiled = 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            win.width = ref.winWidth;
            win.height = ref.winHeight;
            win.views[view] = ref.views[view];
            // The view alone in the window, current in its own record: the
            // set-up then places the tile, and the host's draw callback
            // draws this view whatever it does with the visible list.
            win.visibleCount = 1;
            win.visibleIds[0] = view;
            win.active = view;
            p.curView = &win.views[view];
            p.osrTileColumn = c;
            p.osrTileRow = r;
            diOSRViewSetup(view, tw, th, c, r, width, height);
            diDrawActVuNoDblBuff();
            if (ref.visibleCount >= 1)
                drawTileBorder(width, height, tw, th, c, r);
            // The tile's part inside the image: the last column and row
            // of tiles may reach past it.
            const int x0 = c * tw, y0 = r * th;
            const int w = std::min(tw, width - x0), h = std::min(th, height - y0);
            if (w > 0 && h > 0 && result == 0)
                result = target->pixelsInto(place.pixels, place.bytes, place.imageWidth, place.x + x0, place.y + y0,
                                            w, h);
        }
    }
    p.osrTiling = 0;
    p.osrTiled = 0;
    p.osrTileColumn = 0;
    p.osrTileRow = 0;
    target->endRender();
    return result;
}

void forgetTileLimit() { gTileLimit = TileLimit{}; }

void releaseCaptures()
{
    for (KeptCapture& k : gKept)
        delete k.target;
    gKept.clear();
    gKept.shrink_to_fit();
}

int capturesMade() { return gCapturesMade; }

}  // namespace osr

void diOSRInit() { saveInto(gSlots[0]); }
void diOSRInit2() { saveInto(gSlots[1]); }
void diOSRReset() { restoreFrom(gSlots[0]); }
void diOSRReset2() { restoreFrom(gSlots[1]); }

int diOSRSavedWidth()
{
    if (gSlots[0].filled && pub().osrActive)
        return gSlots[0].winWidth;
    const DspWin* w = pub().dspWin;
    return w ? w->width : 0;
}

int diOSRSavedHeight()
{
    if (gSlots[0].filled && pub().osrActive)
        return gSlots[0].winHeight;
    const DspWin* w = pub().dspWin;
    return w ? w->height : 0;
}

void diOSRViewSetup(int view, int width, int height)
{
    diOSRViewSetup(view, width, height, 0, 0, width, height);
}

void diOSRViewSetup(int view, int w, int h, int column, int row, int fullWidth, int fullHeight)
{
    YkDispPubVars& p = pub();
    DspWin* win = p.dspWin;
    if (!win || !viewOk(view) || w < 1 || h < 1)
        return;
    const SaveSlot& ref = gSlots[0];
    win->width = w;
    win->height = h;
    const float Ws = float(ref.winWidth), Hs = float(ref.winHeight);
    const DspView& saved = ref.filled ? ref.views[view] : win->views[view];
    const float hs = saved.devHeight, ws = saved.devWidth, xs0 = saved.xScale, ys0 = saved.yScale;

    // Invisible while its viewport changes: no border, no pipe.
    DspView& live = win->views[view];
    const bool single = win->visibleCount == 1;
    live.visible = 0;
    if (single)
        diSetVuPort(view, 0, 0, 1, 1);
    else
        diSetVuPort(view, live.vpX0, live.vpY0, live.vpX1, live.vpY1);
    live.visible = 1;
    const float h1 = live.devHeight, w1 = live.devWidth, cx = live.centreX, cy = live.centreY;
    if (hs <= 0 || ws <= 0 || xs0 <= 0 || ys0 <= 0 || h1 <= 0 || w1 <= 0)
        return;

    const float W = float(fullWidth), H = float(fullHeight);
    const bool widthGoverns = W - Ws > H - Hs;
    float Ew, Eh, k;
    if (widthGoverns) {
        Ew = ws / xs0;
        Eh = (h1 / w1) * ws / ys0;
        k = W / float(w);
    } else {
        Ew = (w1 / h1) * hs / xs0;
        Eh = hs / ys0;
        k = H / float(h);
    }
    Ew /= k;
    Eh /= k;
    const float a = win->pixelAspect;
    if (h1 / (w1 * a) > 1) {
        live.extent = Ew;
        live.xScale = w1 / live.extent;
        live.yScale = live.xScale * a;
    } else {
        live.extent = Eh;
        live.yScale = h1 / live.extent;
        live.xScale = live.yScale / a;
    }
    const float xs = live.xScale, ys = live.yScale;

    // With several views, a view that does not span the governing side keeps
    // its place against the edge it touches.
    float cx2 = cx, cy2 = cy;
    if (!single) {
        if (widthGoverns && (live.vpY1 < 0.9f || live.vpY0 > 0.1f)) {
            const float s = live.vpY1 > 0.9f ? -1.0f : 1.0f;
            cy2 = cy - (h1 - (w1 / ws) * hs) * s * 0.5f;
        } else if (!widthGoverns && (live.vpX1 < 0.9f || live.vpX0 > 0.1f)) {
            const float s = live.vpX1 > 0.9f ? -1.0f : 1.0f;
            cx2 = cx - (w1 - (h1 / hs) * ws) * s * 0.5f;
        }
    }
    float d[3] = {(cx2 - cx) / xs - (W - float(w)) * 0.5f / xs, (cy - cy2) / ys - (H - float(h)) * 0.5f / ys, 0};
    if (single) {
        d[0] += float(column) * float(w) / xs;
        d[1] += float(row) * float(h) / ys;
    }
    diLocToWld(&live.frame, d);
    for (int i = 0; i < 3; ++i)
        live.frame.m[i][3] = d[i];
    live.frame.flag = 0;
    diViewSetPipe();
    if (p.devTable.setPipe)
        p.devTable.setPipe();
}

int diOSRTilingSize(int width, int height, int* tileWidth, int* tileHeight, int* columns, int* rows)
{
    return osr::tilingSizeFor(tileLimit(), width, height, tileWidth, tileHeight, columns, rows);
}

int diOSRTilingIsNeed(int width, int height) { return diOSRTilingSize(width, height, nullptr, nullptr, nullptr, nullptr); }

void diOSRTilingBuffer2View(int width, int height, int tileWidth, int tileHeight, int column, int row,
                            const void* tile, void* image)
{
    if (!tile || !image || width < 1 || height < 1 || tileWidth < 1 || tileHeight < 1 || column < 0 || row < 0)
        return;
    const int64_t x0 = int64_t(column) * tileWidth, y0 = int64_t(row) * tileHeight;
    if (x0 >= width || y0 >= height)
        return;
    const size_t moved = size_t(std::min<int64_t>(tileWidth, width - x0)) * 4u;
    const int64_t lines = std::min<int64_t>(tileHeight, height - y0);
    const auto* src = static_cast<const uint8_t*>(tile);
    auto* dst = static_cast<uint8_t*>(image);
    for (int64_t j = 0; j < lines; ++j)
        std::memcpy(dst + (size_t(y0 + j) * size_t(width) + size_t(x0)) * 4u, src + size_t(j) * size_t(tileWidth) * 4u,
                    moved);
}

int diOSRScreen2Pixels(int width, int height, int zoomFirst, int zoomAll, int withBackground, uint8_t** pixels)
{
    const gldev::HostStateGuard hostState;
    if (!renderable(width, height) || !allocPixels(width, height, pixels))
        return 1;

    diOSRInit2();
    TgPrintNoBackground = withBackground ? 0 : 1;
    if (zoomFirst)
        diZoomAll(0);
    diOSRInit();
    int result;
    const SaveSlot& ref = gSlots[0];
    if (diOSRTilingSize(width, height, nullptr, nullptr, nullptr, nullptr) == 0)
        result = renderWhole(width, height, zoomAll, *pixels);
    else if (ref.visibleCount <= 1)
        result = osr::renderViewTiled(ref.visibleCount == 1 && viewOk(ref.visibleIds[0]) ? ref.visibleIds[0]
                                                                                         : ref.active,
                                      width, height,
                                      osr::ImagePlace{*pixels, size_t(width) * size_t(height) * 4u, width, 0, 0});
    else
        result = renderShares(width, height, *pixels);
    TgPrintNoBackground = 0;
    diOSRReset2();
    return clearOnFailure(result, width, height, *pixels);
}

int diOSRWireObj2Pixels(int width, int height, const float area[4], int withBackground, int standardView,
                        int zoomAll, const TsTqList* objectList, uint8_t** pixels)
{
    const gldev::HostStateGuard hostState;
    YkDispPubVars& p = pub();
    const uint8_t imageOn = TgBkgdImage.on;
    if (!area || !objectList || objectList->count < 1 || !renderable(width, height) ||
        !allocPixels(width, height, pixels))
        return 1;

    diOSRInit();
    const int32_t noBackground = TgPrintNoBackground;
    TgPrintNoBackground = withBackground ? 0 : 1;
    diOSRViewSetup(0, width, height, 0, 0, width, height);
    const int active = p.dspWin->active;
    p.curView->visible = 0;
    diSetVuPort(active, 0, 0, 1, 1);
    p.curView->visible = 1;
    diSetStdVu(active, standardView, 0);
    diSetVuArea(p.curView, area);
    diSetVuExt(p.curView->extent);
    if (zoomAll)
        diZoomAll(0);

    int result = 0;
    if (YK::OSR::glCapture* target = captureTarget(width, height, 0); !target) {
        result = 1;
    } else {
        target->startRender();
        diClearActVu();
        for (int i = 0; i < objectList->count; ++i) {
            int step = 0;
            unsigned char record[kObjectRecordBytes] = {};
            if (objectList->elemSize != kObjectRecordBytes)
                step = TqListSizeError();
            else
                step = TqListGet(objectList, i, record);
            if (step == 0) {
                int32_t id = 0;
                std::memcpy(&id, record, sizeof id);
                if (TgDspPtrs.drawWireObject)
                    TgDspPtrs.drawWireObject(id);
            } else if (result == 0) {
                // The first failure is the answer; later objects still draw.
                result = step;
            }
        }
        if (target->pixelsInto(*pixels, size_t(width) * size_t(height) * 4u, width, 0, 0, width, height) != 0 &&
            result == 0)
            result = 1;
        target->endRender();
    }
    diOSRReset();
    TgPrintNoBackground = noBackground;
    TgBkgdImage.on = imageOn;
    return clearOnFailure(result, width, height, *pixels);
}
