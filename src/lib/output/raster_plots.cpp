// Raster plots: the views rendered off screen at the plot's pixel size and
// written as BMP, PCL or TIFF, rotated by the order in which the pixels are
// read from the one render.
#include <morvel/disp/raster_plots.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <strings.h>
#include <vector>

#include <morvel/core.h>
#include <morvel/disp/config.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/zoom.h>

#include "RT/rt_internal.h"
#include "gl/host_state.h"
#include "output/raster_plot_internal.h"

namespace {

using rplot::Kind;

// Counted on the render's four bytes a pixel, not on the three a BMP row stores.
constexpr double kMaxBmpMiB = 100;
// An extent nothing was drawn into has its minima at +kEmpty and its maxima at -kEmpty.
constexpr float kEmpty = 1e12f;
constexpr uint8_t kEsc = 27;
// Background images of these modes fix the scale of an empty drawing.
constexpr int kBkgdFixedX = 4, kBkgdFixedY = 5;
// Pen-map entries that replace white and black, and the values that leave
// them alone.
constexpr int kPenWhite = 15, kPenBlack = 16;
// Width in pixels of the border pclPixels paints over on each side.
constexpr int kFrame = 3;
// Largest difference, per channel, at which two colour values still count as equal; it absorbs
// small rounding in the render.
constexpr int kNear = 5;

// PlotBmp's answers besides 0 and 1.
constexpr int kBmpNoPixels = 2;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

bool quarterTurn(int rotation) { return rotation == 90 || rotation == 270; }

// Four bytes a pixel, y counted from the bottom row. The product is taken in size_t so that a
// large render does not overflow int; x and y must already lie inside the render.
const uint8_t* at(const uint8_t* rgba, int w, int x, int y) { return rgba + (size_t(y) * size_t(w) + size_t(x)) * 4u; }

bool near(uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= kNear; }

// The pixel that row j, column i of a TIFF or PCL picture shows (row 0 the
// top of the picture).
const uint8_t* topDownPixel(const uint8_t* rgba, int w, int h, int rotation, int j, int i)
{
    // 90 and 270 share one mapping, and 180 reads like 0. In a quarter turn the picture is h wide
    // and w high, and its top row runs down the render's right edge: with w = 4 and h = 3, row 0
    // reads (3,2), (3,1), (3,0).
    if (quarterTurn(rotation))
        return at(rgba, w, w - 1 - j, h - 1 - i);
    return at(rgba, w, i, h - 1 - j);
}

// Background pixels count only while the background is one plain colour.
bool isBackground(const uint8_t* px)
{
    const _Dcolor bg = TgColorEnv.background;
    return !TgColorEnv.gradient && !TgBkgdImage.on && near(px[0], bg.r) && near(px[1], bg.g) && near(px[2], bg.b);
}

void setRgb(uint8_t* px, uint8_t r, uint8_t g, uint8_t b)
{
    px[0] = r;
    px[1] = g;
    px[2] = b;
}

// Both near-black and background pixels turn white, and everything else turns black: over a white
// background (5,5,5) becomes white and (6,6,6) black. The value is settled before the pixel is
// overwritten, since both tests read it. Alpha stays as it was.
void monoPixel(uint8_t* px)
{
    const bool dark = px[0] <= kNear && px[1] <= kNear && px[2] <= kNear;
    const uint8_t v = dark || isBackground(px) ? 255 : 0;
    setRgb(px, v, v, v);
}

// The palette colour of a pen-map entry; false when the entry keeps the
// pixel (its own index) or names no palette colour.
bool penColor(const TsPlotParam& param, int entry, _Dcolor* c)
{
    // The range check comes before the palette is indexed, and *c is left untouched on false, so
    // callers must look at the answer first.
    const int index = param.penMap[entry];
    if (index == entry || index < 0 || index >= int(std::size(TgColorEnv.palette)))
        return false;
    *c = TgColorEnv.palette[index];
    return true;
}

// Numbers in the printer commands are written with a decimal point
// whatever the host's locale.
class CNumbers {
public:
    // Only the numeric category is replaced, and uselocale acts on the calling thread alone. When
    // newlocale fails, the current locale stays in force and the destructor has nothing to undo.
    CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", locale_t(0))), previous_(c_ ? uselocale(c_) : locale_t(0)) {}
    ~CNumbers()
    {
        // The previous locale goes back first, because a locale must not be freed while the thread
        // still uses it.
        if (c_) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    // A copy would free the same locale a second time.
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    // Declared before previous_, whose initialiser reads it; members are initialised in
    // declaration order.
    locale_t c_;
    locale_t previous_;
};

// The casts keep eight bits each, so anything above the low 16 bits of v is dropped.
void putBe16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void putBe32(std::vector<uint8_t>& b, uint32_t v)
{
    putBe16(b, v >> 16);
    putBe16(b, v & 0xFFFFu);
}

enum TiffType : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

// Appends one 12-byte directory entry. A single short sits in the first two bytes of the four-byte
// value field and is padded behind, as big-endian TIFF wants; otherwise value is either the one
// long itself or the file offset of the data.
void tiffEntry(std::vector<uint8_t>& b, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    putBe16(b, tag);
    putBe16(b, type);
    putBe32(b, count);
    if (type == kShort && count == 1) {
        putBe16(b, value);
        putBe16(b, 0);
    } else {
        putBe32(b, value);
    }
}

// What every plot but PlotTiffForKwel saves and puts back.
struct PlotState {
    // Stays null when there is no current view; setUpAndRender then gives up before it changes
    // one.
    DspView* view = nullptr;
    DspView saved{};
    int32_t printActive = 0;
    // Filled by the render and owned here, so a plot that returns early still releases it.
    uint8_t* pixels = nullptr;

    PlotState()
    {
        view = pub().curView;
        if (view)
            saved = *view;
        printActive = TgPrintActive;
    }
    // Runs on every way out of a plot, so setUpAndRender may alter the view and the print flag
    // without undoing either on failure.
    ~PlotState()
    {
        TqMemFree(reinterpret_cast<void**>(&pixels));
        TgPrintActive = printActive;
        if (view)
            *view = saved;
    }
    // Two copies would free the same pixels and restore the view twice.
    PlotState(const PlotState&) = delete;
    PlotState& operator=(const PlotState&) = delete;
};

// The order is min x, max x, min y, max y, and one untouched bound is enough. Floats near 1e12 lie
// 65536 apart, so the tolerance of 1 amounts to an exact match.
bool emptyExtent(const float e[4])
{
    return std::fabs(e[0] - kEmpty) <= 1 || std::fabs(e[1] + kEmpty) <= 1 || std::fabs(e[2] - kEmpty) <= 1 ||
           std::fabs(e[3] + kEmpty) <= 1;
}

// Also turns away NaN and infinity, which a plain comparison with zero would partly let through.
bool positive(double v) { return std::isfinite(v) && v > 0; }

// The plot set-up and the render: the view fitted, the size decided, the
// pixels rendered into state.pixels. 0, or the failure kind: 1 a size of
// nothing (or negative), 2 the render failed.
int setUpAndRender(Kind kind, PlotState& state, double sheetWidth, double sheetHeight, rplot::Size* size)
{
    YkDispPubVars& p = pub();
    const TsPlotParam& prm = TgPlotParam;
    if (!state.view || !p.dspWin)
        return 2;
    DspView& view = *state.view;
    double aw = double(TgPlotArea.x1 - TgPlotArea.x0), ah = double(TgPlotArea.y1 - TgPlotArea.y0);
    double mw = std::fabs(p.devExtents[1] - p.devExtents[0]), mh = std::fabs(p.devExtents[3] - p.devExtents[2]);
    // An empty drawing would otherwise be measured by its 1e12 markers; the background image's
    // size stands in for both sides.
    if (kind == Kind::Bmp && emptyExtent(p.devExtents) &&
        (TgBkgdImage.mode == kBkgdFixedX || TgBkgdImage.mode == kBkgdFixedY))
        mw = mh = TgBkgdImage.size;

    const bool window = prm.areaMode == 2;
    if (window && (kind != Kind::SheetBmp || prm.bkgdFit == 1)) {
        // The corners are stored x, x, y, y, so each point takes every second value. Both are
        // converted before the view is changed below.
        const float d0[2] = {prm.windowCorners[0], prm.windowCorners[2]};
        const float d1[2] = {prm.windowCorners[1], prm.windowCorners[3]};
        float a[3] = {}, b[3] = {};
        diRdevToPln(d0, a);
        diRdevToPln(d1, b);
        mw = std::fabs(b[0] - a[0]);
        mh = std::fabs(b[1] - a[1]);
        const float rect[4] = {a[0], b[0], a[1], b[1]};
        // Hidden only while the area is set. It ends up visible whatever it was before; PlotState
        // puts the saved value back.
        view.visible = 0;
        diSetVuArea(&view, rect);
        view.visible = 1;
    } else if (kind == Kind::SheetBmp && (window || prm.areaMode == 1)) {
        // A page of no width gives no scale from the plot to the sheet.
        if (!positive(prm.paperWidth))
            return 1;
        // Plot units per unit of paper width. With aw = 400 and paperWidth = 200, k is 2, and a
        // sheet of 100 x 50 gets an area of 200 x 100. Both directions share k, so the area keeps
        // the proportions of what it shows.
        const double k = aw / prm.paperWidth;
        double cx, cy;
        if (window) {
            const float* r = prm.windowRect;
            mw = std::fabs(r[1] - r[0]);
            mh = std::fabs(r[3] - r[2]);
            cx = (r[0] + r[1]) / 2.0;
            cy = (r[2] + r[3]) / 2.0;
        } else {
            mw = sheetWidth;
            mh = sheetHeight;
            cx = sheetWidth / 2;
            cy = sheetHeight / 2;
        }
        aw = k * mw;
        ah = k * mh;
        // Moves the view's centre to the middle of the window or sheet, through the translation
        // column of its frame.
        view.frame.m[0][3] = cx;
        view.frame.m[1][3] = cy;
        view.frame.m[2][3] = 0;
    }
    // The render is made unturned and the writers turn it, so its area is exchanged here to come
    // out in the right shape afterwards.
    if (kind != Kind::SheetBmp && quarterTurn(prm.rotation))
        std::swap(aw, ah);
    const bool bmp = kind == Kind::Bmp || kind == Kind::SheetBmp;
    // aw and ah were taken from the area earlier, so this replacement does not change the scale of
    // the plot under way.
    if (bmp && prm.marginSwitch1 == 0)
        TgPlotArea = TsPlotArea{0, float(prm.paperWidth), 0, float(prm.paperHeight)};
    TgPrintActive = bmp ? 0 : 1;
    // An area, a paper or a drawing of no size has no scale: every size
    // below would divide by it.
    if (!positive(aw) || !positive(ah) || !positive(mw) || !positive(mh))
        return 1;

    // The smaller ratio lets the whole drawing fit. An area of 200 x 100 and a drawing of 50 x 50
    // give ratios 4 and 2, so s is 2.
    const double s = std::min(aw / mw, ah / mh);
    *size = rplot::pixelSize(kind, prm, aw, ah, mw, mh, window);
    const int w = size->w, h = size->h;
    // Positive sides can still round down to no pixels: 0.4 becomes int(0.9), which is 0.
    if (w < 1 || h < 1)
        return 1;
    const float a = p.dspWin->pixelAspect;
    // The direction that limits the fit sets the extent. In the 200 x 100 example, 2 > 1 makes the
    // height decide: extent = 100 / 2 = 50, and a render 400 high gets yScale = 8. The other scale
    // follows through the window's pixel aspect.
    if (aw / ah > mw / mh) {
        view.extent = float(ah / s);
        view.yScale = float(h) / view.extent;
        view.xScale = view.yScale / a;
    } else {
        view.extent = float(aw / s);
        view.xScale = float(w) / view.extent;
        view.yScale = view.xScale * a;
    }
    // The device fields must describe the off-screen picture instead of the window, or the view
    // would be placed by the window's size.
    view.devWidth = float(w);
    view.devHeight = float(h);
    view.devRight = float(w);
    view.devBottom = float(h);
    view.centreX = float(w) * 0.5f;
    view.centreY = float(h) * 0.5f;
    // PCL takes the background in every case; the other kinds follow the setting.
    const int background = kind == Kind::Pcl ? 1 : prm.withBackground;
    return diOSRScreen2Pixels(w, h, 0, 0, background, &state.pixels) == 0 ? 0 : 2;
}

}  // namespace

namespace rplot {

Size pixelSize(Kind kind, const TsPlotParam& prm, double aw, double ah, double mw, double mh, bool windowMode)
{
    Size s;
    const bool bmp = kind == Kind::Bmp || kind == Kind::SheetBmp;
    // Plot units are taken as pixels here, and neither the resolution nor the memory limit has a
    // say.
    if (prm.pixelSizeOn) {
        s.w = int(aw + 0.5);
        s.h = int(ah + 0.5);
    } else {
        double pw, ph;
        // A user size outranks both the BMP's plot area and the paper size the other formats use.
        if (prm.userSizeOn) {
            pw = prm.userWidth;
            ph = prm.userHeight;
        } else if (bmp) {
            pw = aw;
            ph = ah;
        } else {
            pw = prm.paperWidth;
            ph = prm.paperHeight;
        }
        // Millimetres to inches to pixels, rounded to nearest: 210 mm at 300 per inch is 2480.3,
        // so 2480.
        s.w = int(prm.resolution * pw * kInchPerMm + 0.5);
        s.h = int(prm.resolution * ph * kInchPerMm + 0.5);
        // Sizes of zero or less are kept away from the unsigned product, where a negative one
        // would turn huge.
        if (bmp && s.w > 0 && s.h > 0) {
            const uint64_t bytes = uint64_t(s.w) * uint64_t(s.h) * 4u;
            if (double(bytes / 1024 / 1024) > kMaxBmpMiB) {
                // The square root spreads the reduction over both sides. 10000 x 8000 needs 305
                // MiB, so f is about 0.572 and the size becomes 5724 x 4579.
                const double f = std::sqrt(kMaxBmpMiB * 1024 * 1024 / double(bytes));
                s.w = int(s.w * f);
                s.h = int(s.h * f);
            }
        }
    }
    if (windowMode && mw > 0 && mh > 0 && (kind == Kind::Bmp || prm.pixelSizeOn)) {
        // Trims the side that has room to spare, so that the picture has the window's shape: 800 x
        // 400 for a BMP of a square window becomes 400 x 400. The results are truncated and may
        // reach 0, which setUpAndRender refuses.
        const bool widthFollows = aw / ah > mw / mh;
        if (widthFollows)
            s.w = kind == Kind::Bmp ? int(s.h * mw / mh) : int(mw * ah / mh);
        else
            s.h = int(s.w * mh / mw);
    }
    return s;
}

int writeBmp(const char* path, int w, int h, const uint8_t* rgba, int rotation, bool grey, int resolution)
{
    const bool turned = quarterTurn(rotation);
    const int W = turned ? h : w, H = turned ? w : h;
    // BMP states its resolution per metre: 300 per inch gives 11811. The clamp keeps a negative
    // value from being converted to unsigned.
    const uint32_t ppm = uint32_t(std::max(0.0, resolution * 39.3700787402 + 0.5));
    // Any other angle hands the BMP writer an empty row function in place of fill.
    const bool written = rotation == 0 || rotation == 180 || turned;
    // The render pixel of written row j (0 the bottom), column i.
    const auto source = [=](int j, int i) {
        // Unlike topDownPixel, each angle has its own mapping. At 90 the bottom row reads the
        // render's left column from the top down, a counter-clockwise turn; at 270 it reads the
        // right column from the bottom up, a clockwise one.
        switch (rotation) {
        case 180: return at(rgba, w, w - 1 - i, h - 1 - j);
        case 90: return at(rgba, w, j, h - 1 - i);
        case 270: return at(rgba, w, w - 1 - j, i);
        default: return at(rgba, w, i, j);
        }
    };
    const rt::BmpRowFill fill = [&](int j, uint8_t* bgr) {
        for (int i = 0; i < W; ++i, bgr += 3) {
            const uint8_t* px = source(j, i);
            if (grey) {
                const uint8_t g = uint8_t(0.3 * px[1] + 0.6 * px[2] + 0.1 * px[0]);
                bgr[0] = bgr[1] = bgr[2] = g;
            } else {
                // BMP stores blue first, while the render has red first.
                bgr[0] = px[2];
                bgr[1] = px[1];
                bgr[2] = px[0];
            }
        }
    };
    return rt::writeBmp24(path, W, H, ppm, written ? fill : rt::BmpRowFill());
}

int writeTiff(const char* path, int w, int h, const uint8_t* rgba, int rotation, int resolution)
{
    const bool turned = quarterTurn(rotation);
    const uint32_t W = uint32_t(turned ? h : w), H = uint32_t(turned ? w : h), R = 3 * W;
    // Where the strip arrays start: 8 bytes of header, 2 of entry count, 14 entries of 12 and 4
    // for the next directory make 182; two rationals of 8 reach 198, and three shorts 204. Adding
    // or removing an entry shifts this and the offsets 182, 190 and 198 below.
    constexpr uint32_t kArrays = 204;
    // Summed in 64 bits, because TIFF offsets have 32 and a larger file could not be addressed.
    const uint64_t total = kArrays + 8ull * H + uint64_t(R) * H;
    if (W < 1 || H < 1 || total > 0xFFFFFFFFull)
        return 1;
    // With W = 2 and H = 2, R is 6: offsets at 204, counts at 212, data at 220, and the strips
    // start at 220 and 226.
    const uint32_t offsets = kArrays, counts = kArrays + 4 * H, data = kArrays + 8 * H;
    std::vector<uint8_t> head;
    // Announces big-endian order, which the putBe calls must then keep to.
    head.insert(head.end(), {'M', 'M'});
    putBe16(head, 42);
    putBe32(head, 8);
    // Must equal the number of tiffEntry calls below, and their tags must stay in ascending order.
    putBe16(head, 14);
    tiffEntry(head, 254, kLong, 1, 0);
    tiffEntry(head, 256, kLong, 1, W);
    tiffEntry(head, 257, kLong, 1, H);
    tiffEntry(head, 258, kShort, 3, 198);
    tiffEntry(head, 259, kShort, 1, 1);
    tiffEntry(head, 262, kShort, 1, 2);
    // One strip fits its value in the entry itself, where readers look.
    tiffEntry(head, 273, kLong, H, H == 1 ? data : offsets);
    tiffEntry(head, 277, kShort, 1, 3);
    // One row per strip, which is why the offset and count arrays have H elements each.
    tiffEntry(head, 278, kLong, 1, 1);
    tiffEntry(head, 279, kLong, H, H == 1 ? R : counts);
    tiffEntry(head, 282, kRational, 1, 182);
    tiffEntry(head, 283, kRational, 1, 190);
    tiffEntry(head, 284, kShort, 1, 1);
    tiffEntry(head, 296, kShort, 1, 2);
    putBe32(head, 0);
    for (int k = 0; k < 2; ++k) {
        putBe32(head, uint32_t(std::max(resolution, 0)));
        putBe32(head, 1);
    }
    for (int k = 0; k < 3; ++k)
        putBe16(head, 8);
    // Both arrays are written even for a single row, whose entries do not point to them, so that
    // the pixels still begin at data.
    for (uint32_t i = 0; i < H; ++i)
        putBe32(head, data + i * R);
    for (uint32_t i = 0; i < H; ++i)
        putBe32(head, R);

    std::FILE* f = nullptr;
    if (TqFileOpen(&f, path, "wb") != 0 || !f)
        return 1;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    std::vector<uint8_t> row(R);
    for (uint32_t j = 0; ok && j < H; ++j) {
        for (uint32_t i = 0; i < W; ++i)
            std::memcpy(&row[size_t(i) * 3], topDownPixel(rgba, w, h, rotation, int(j), int(i)), 3);
        ok = std::fwrite(row.data(), 1, R, f) == R;
    }
    // The close comes first in the expression so that it happens after a failed write too; it can
    // itself report buffered data that did not reach the disk.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}

void escapeString(const char field[256], char out[257])
{
    size_t n = 0;
    // The field may fill all 256 characters without a terminator, so the length is bounded.
    const size_t length = strnlen(field, 256);
    for (size_t i = 0; i < length;) {
        // The length check keeps the comparison inside the field. "escE" becomes the escape
        // character and "E"; since the text only shrinks, 256 characters and the terminator fit in
        // out.
        if (i + 3 <= length && strncasecmp(field + i, "ESC", 3) == 0) {
            out[n++] = char(kEsc);
            i += 3;
        } else {
            out[n++] = field[i++];
        }
    }
    out[n] = '\0';
}

int writePcl(const char* path, int w, int h, const uint8_t* rgba, const TsPlotParam& prm)
{
    const bool turned = quarterTurn(prm.rotation);
    const int W = turned ? h : w, H = turned ? w : h;
    std::FILE* f = nullptr;
    if (TqFileOpen(&f, path, "wb") != 0 || !f)
        return 1;
    // Lives until the function returns, so it covers the %f sizes in the raster set-up.
    const CNumbers numbers;
    const char esc[2] = {char(kEsc), '\0'};
    char text[257];
    bool ok = true;
    if (prm.startStringOn) {
        escapeString(prm.startString, text);
        ok = TqFprintf(f, "%s\n", text) == 0;
    }
    // The chain stops at the first failed write. Resolution, picture size and pixel format have to
    // reach the printer before *r3A starts the raster. The six %c after *v6W are raw bytes, zeros
    // included, and must match the 6 announced.
    ok = ok && TqFprintf(f, "%s&l0O", esc) == 0 && TqFprintf(f, "%s*r0F", esc) == 0 &&
         TqFprintf(f, "%s&l0E", esc) == 0 && TqFprintf(f, "%s*t%dR", esc, prm.resolution) == 0 &&
         TqFprintf(f, "%s*r%ds%dT", esc, W, H) == 0 && TqFprintf(f, "%s*r%fh%fV", esc, double(W), double(H)) == 0 &&
         TqFprintf(f, "%s*v6W%c%c%c%c%c%c", esc, 0, 3, 0, 8, 8, 8) == 0 && TqFprintf(f, "%s*r4J", esc) == 0 &&
         TqFprintf(f, "%s*p%dx%dY", esc, 0, 0) == 0 && TqFprintf(f, "%s*r3A", esc) == 0 &&
         TqFprintf(f, "%s*b0M", esc) == 0;
    std::vector<uint8_t> row(size_t(W) * 3);
    for (int j = 0; ok && j < H; ++j) {
        // The announced byte count must equal the row written after it, or the printer would read
        // pixels as commands: W = 100 announces 300.
        ok = TqFprintf(f, "%s*b%dW", esc, 3 * W) == 0;
        for (int i = 0; i < W; ++i)
            std::memcpy(&row[size_t(i) * 3], topDownPixel(rgba, w, h, prm.rotation, j, i), 3);
        ok = ok && std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    ok = ok && TqFprintf(f, "%s*rC", esc) == 0;
    if (ok && prm.endStringOn) {
        escapeString(prm.endString, text);
        ok = TqFprintf(f, "%s\n", text) == 0;
    }
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}

void monochrome(int w, int h, uint8_t* rgba)
{
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        monoPixel(rgba + i * 4);
}

void pclPixels(int w, int h, uint8_t* rgba, const TsPlotParam& prm)
{
    // Either switch makes the border black; with both off it is painted white.
    const bool blackFrame = prm.marginSwitch1 || prm.marginSwitch3;
    _Dcolor white{}, black{};
    // Looked up once, since the entries are the same for every pixel.
    const bool mapWhite = penColor(prm, kPenWhite, &white), mapBlack = penColor(prm, kPenBlack, &black);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* px = rgba + (size_t(y) * size_t(w) + size_t(x)) * 4u;
            // A render up to 6 pixels wide or high is all border.
            if (x < kFrame || x >= w - kFrame || y < kFrame || y >= h - kFrame) {
                const uint8_t v = blackFrame ? 0 : 255;
                setRgb(px, v, v, v);
                // The border skips the steps below, so neither the monochrome rule nor the pen map
                // recolours it.
                continue;
            }
            // Comes before the pen map, which then sees pure black or white: a near-black pixel
            // turns white here and takes the colour mapped for white.
            if (prm.monochrome)
                monoPixel(px);
            // White is tested before the background, so a white background takes the white entry,
            // while a background of another colour takes the black one.
            if (px[0] >= 250 && px[1] >= 250 && px[2] >= 250) {
                if (mapWhite)
                    setRgb(px, white.r, white.g, white.b);
            } else if ((px[0] <= kNear && px[1] <= kNear && px[2] <= kNear) || isBackground(px)) {
                if (mapBlack)
                    setRgb(px, black.r, black.g, black.b);
            }
        }
    }
}

}  // namespace rplot

int PlotBmp(const char* path)
{
    // Declared before PlotState and so destroyed after it: the view is restored and the pixels are
    // freed before the host's state comes back.
    const gldev::HostStateGuard hostState;
    PlotState state;
    rplot::Size size;
    // Both failure kinds become the one answer 2, which leaves 1 for a file that could not be
    // written.
    if (setUpAndRender(Kind::Bmp, state, 0, 0, &size) != 0)
        return kBmpNoPixels;
    return rplot::writeBmp(path, size.w, size.h, state.pixels, TgPlotParam.rotation, TgPlotParam.monochrome != 0,
                           TgPlotParam.resolution) == 0
               ? 0
               : 1;
}

int PlotSheetBmp(const char* path, double sheetWidth, double sheetHeight)
{
    const gldev::HostStateGuard hostState;
    PlotState state;
    rplot::Size size;
    // Here a failed set-up and a failed write both give 1.
    if (setUpAndRender(Kind::SheetBmp, state, sheetWidth, sheetHeight, &size) != 0)
        return 1;
    return rplot::writeBmp(path, size.w, size.h, state.pixels, TgPlotParam.rotation, TgPlotParam.monochrome != 0,
                           TgPlotParam.resolution);
}

int PlotPcl(const char* path)
{
    const gldev::HostStateGuard hostState;
    PlotState state;
    rplot::Size size;
    if (setUpAndRender(Kind::Pcl, state, 0, 0, &size) != 0)
        return 1;
    // Applies the monochrome rule itself, so no separate monochrome call is needed; it has to run
    // before the rows are written.
    rplot::pclPixels(size.w, size.h, state.pixels, TgPlotParam);
    return rplot::writePcl(path, size.w, size.h, state.pixels, TgPlotParam);
}

int PlotTiff(const char* path)
{
    const gldev::HostStateGuard hostState;
    PlotState state;
    rplot::Size size;
    if (setUpAndRender(Kind::Tiff, state, 0, 0, &size) != 0)
        return 1;
    // Works in place on the render, so it must come before the writer reads it.
    if (TgPlotParam.monochrome)
        rplot::monochrome(size.w, size.h, state.pixels);
    return rplot::writeTiff(path, size.w, size.h, state.pixels, TgPlotParam.rotation, TgPlotParam.resolution);
}

int PlotTiffForKwel(const char* path)
{
    const gldev::HostStateGuard hostState;
    const TsPlotParam& prm = TgPlotParam;
    // Saved and restored by hand, since the view is left alone here; a return added before the end
    // would leave the print flag set and the pixels allocated.
    const int32_t printActive = TgPrintActive;
    TgPrintActive = 1;
    const DspWin* win = pub().dspWin;
    // The window's own size serves when pixel size is on or a side is under a tenth of an inch.
    int w = win ? win->width : 0, h = win ? win->height : 0;
    const double pw = (prm.userSizeOn ? prm.userWidth : prm.paperWidth) * rplot::kInchPerMm;
    const double ph = (prm.userSizeOn ? prm.userHeight : prm.paperHeight) * rplot::kInchPerMm;
    if (!prm.pixelSizeOn && std::fabs(pw) >= 0.1 && std::fabs(ph) >= 0.1) {
        // The longer side becomes the width whichever way the paper stands: 210 x 297 mm at 100
        // per inch renders as 1169 x 827. Turning it is left to writeTiff.
        w = int(prm.resolution * std::max(pw, ph) + 0.5);
        h = int(prm.resolution * std::min(pw, ph) + 0.5);
    }
    uint8_t* pixels = nullptr;
    int result = 1;
    if (w >= 1 && h >= 1 && diOSRScreen2Pixels(w, h, 0, 0, 1, &pixels) == 0)
        result = rplot::writeTiff(path, w, h, pixels, prm.rotation, prm.resolution);
    TqMemFree(reinterpret_cast<void**>(&pixels));
    TgPrintActive = printActive;
    return result;
}
