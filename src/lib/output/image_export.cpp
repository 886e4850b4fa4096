// Image export: the view rendered once into a capture target of power-of-two
// sides, read back, written as a BMP and, for the other formats, converted
// by the outside converter run as a child process.
#include <morvel/disp/image_export.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/fbo.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/history.h>
#include <morvel/disp/output_modules.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/rt.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>
#include <morvel/disp/zoom.h>
#include <morvel/gl.h>
#include <morvel/platform.h>

#include "gl/host_state.h"
#include "output/image_export_internal.h"
#include "output/raster_internal.h"

namespace {

using imgexp::BmpKind;

// Entries of "Img.MSG".
constexpr int kMsgTooLargeForBmp = 7;
constexpr int kMsgAboveBounds = 8;

// Used both to look up the program and as its first argument.
constexpr const char* kConverter = "gdal_translate";
constexpr int kPathBytes = 512;
// How long the converter may stay silent before it counts as hung.
constexpr const char* kTimeoutKey = "Tq.ImgConvertTimeout";
constexpr int kDefaultTimeoutMs = 60000;
// Two to the 32nd, because a BMP header holds the file size in 32 bits.
constexpr double kMaxBmpBytes = 4294967296.0;
constexpr int kTargetLimit = 4096;
// The index of the TgVisualEnv byte that is held at 0 during an export.
constexpr uint8_t kVisualByte = 12;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

// The state of one export, handed from step to step. The record belongs to the caller. The saved
// fields mean something only between viewSetup and viewRestore, and savedExtents only in area mode
// 1.
struct ExportContext {
    TsImgExport* rec = nullptr;
    BmpKind kind = BmpKind::Color24;
    imgexp::Placement placed;
    double area[4] = {};  // x0, x1, y0, y1 in device pixels, y from the top
    // What imgViewSetup changes.
    DspView* savedCurView = nullptr;
    // A full copy, since fitting the view changes the window's size and the ports of its views.
    DspWin savedWin{};
    float savedExtents[4] = {};
    uint8_t savedVisual = 0;
    uint8_t savedGradient = 0;
    _Dcolor savedBackground{};
    int32_t savedNoBackground = 0;
};

void progressAt(const ExportContext& c, double share)
{
    // The host chooses its own range: with base 100 and range 200 a share of 0.60 is reported as
    // 220.
    if (c.rec->progress)
        c.rec->progress(c.rec->progressBase + int(double(c.rec->progressRange) * share));
}

void progressEnd(const ExportContext& c)
{
    progressAt(c, 1.0);
    // A value of -1 tells the host that the progress is over.
    if (c.rec->progress)
        c.rec->progress(-1);
}

BmpKind kindFor(const TsImgExport& r)
{
    // The palette question comes first because it depends on the file type as well as the colour
    // mode. For converted formats this is the kind of the temporary BMP.
    if (imgexp::wantsPaletteBmp(r.type, r.colorMode))
        return BmpKind::Palette8;
    if (r.colorMode == kImgBlackWhite)
        return BmpKind::Dither1;
    if (r.colorMode == kImgGrey)
        return BmpKind::Grey8;
    return BmpKind::Color24;
}

// A block of the core allocator released with its owner.
struct Block {
    void* p = nullptr;
    ~Block() { TqMemFree(&p); }
    // A size of zero is refused without asking the allocator.
    bool alloc(size_t bytes) { return bytes > 0 && TqMemAlloc(bytes, &p) == 0; }
    uint8_t* bytes() const { return static_cast<uint8_t*>(p); }
};

bool writeAll(std::FILE* f, const void* data, size_t bytes) { return std::fwrite(data, 1, bytes, f) == bytes; }

// Saves what the export changes and works out the area to draw. A call must be followed by
// viewRestore, also when the drawing fails.
void viewSetup(ExportContext& c)
{
    YkDispPubVars& p = pub();
    const TsImgExport& r = *c.rec;
    c.savedCurView = p.curView;
    c.savedWin = *p.dspWin;
    if (r.areaMode == 1) {
        diInqZoomLimits();
        // The extents, like the window record above, are copied before the zoom changes them.
        std::copy(p.devExtents, p.devExtents + 4, c.savedExtents);
        diZoomAll(0);
    }
    const DspView& v = *p.curView;
    if (r.areaMode == 2) {
        const double h = p.dspWin->height;
        c.area[0] = r.area[0];
        c.area[1] = r.area[1];
        // The record counts y from the bottom, the context from the top, so the two limits change
        // places: in a window 600 high, 100 to 250 becomes 350 to 500.
        c.area[2] = h - r.area[3];
        c.area[3] = h - r.area[2];
    } else {
        c.area[0] = v.devLeft;
        c.area[1] = v.devRight;
        c.area[2] = v.devTop;
        c.area[3] = v.devBottom;
    }
    p.imgExportActive = 1;
    c.savedVisual = TgVisualEnv[kVisualByte];
    TgVisualEnv[kVisualByte] = 0;
    c.savedBackground = TgColorEnv.background;
    c.savedGradient = TgColorEnv.gradient;
    c.savedNoBackground = TgPrintNoBackground;
    // Black and white leaves out the background altogether, so an override colour has no effect in
    // that mode.
    if (r.colorMode == kImgBlackWhite) {
        TgPrintNoBackground = 1;
    } else if (r.bkgdOverride == 1) {
        TgColorEnv.background = _Dcolor{r.bkgdColor[0], r.bkgdColor[1], r.bkgdColor[2]};
        // A gradient would hide the plain override colour.
        TgColorEnv.gradient = 0;
    }
}

void viewRestore(ExportContext& c)
{
    YkDispPubVars& p = pub();
    TgColorEnv.background = c.savedBackground;
    TgColorEnv.gradient = c.savedGradient;
    TgPrintNoBackground = c.savedNoBackground;
    p.imgExportActive = 0;
    TgVisualEnv[kVisualByte] = c.savedVisual;
    *p.dspWin = c.savedWin;
    p.curView = c.savedCurView;
    if (c.rec->areaMode == 1) {
        // This undoes the zoom that viewSetup makes in area mode 1 only; in the other modes there
        // is no history step to take back.
        std::copy(c.savedExtents, c.savedExtents + 4, p.devExtents);
        // Takes back the history step the zoom pushed; the window record
        // then comes back whole once more.
        diViewPrev(p.dspWin->active);
        *p.dspWin = c.savedWin;
        p.curView = c.savedCurView;
    }
    // The pipe is set last, from the records as they now stand, so that it matches the restored
    // view again.
    diViewSetPipe();
    if (p.devTable.setPipe)
        p.devTable.setPipe();
}

void drawView()
{
    YkDispPubVars& p = pub();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The call returns the former setting, which is handed back to it after the drawing.
    const int depthTest = YkGLDepthTest(1);
    const uint8_t zState = glZState;
    glZState = kZStateDepthTest;
    const int escape = TgEscapeDisable, drawing = p.osrDrawing;
    // renderPixels has already set this flag. Saving the value here leaves it set for the rest of
    // the capture.
    TgEscapeDisable = 1;
    p.osrDrawing = 1;
    diDrawActVuNoDblBuff();
    TgEscapeDisable = escape;
    p.osrDrawing = drawing;
    YkGLDepthTest(depthTest);
    glZState = zState;
}

// The window sized to the image and the current view fitted to the area
// grown to the image's aspect.
void fitViewToImage(ExportContext& c)
{
    YkDispPubVars& p = pub();
    const uint32_t W = c.rec->width, H = c.rec->height;
    c.placed = imgexp::fitArea(W, H, c.area[1] - c.area[0], c.area[3] - c.area[2]);
    // If the area takes 600 x 600 of an 800 x 600 image, sx is 1.333 and sy is 1, and an area 400
    // wide grows to 533.3 about its centre. The lower limit of 1 keeps an area of no size from
    // dividing by zero.
    const double sx = double(W) / std::max<uint32_t>(c.placed.width, 1);
    const double sy = double(H) / std::max<uint32_t>(c.placed.height, 1);
    const double cx = (c.area[0] + c.area[1]) * 0.5, cy = (c.area[2] + c.area[3]) * 0.5;
    const double hw = (c.area[1] - c.area[0]) * 0.5 * sx, hh = (c.area[3] - c.area[2]) * 0.5 * sy;
    c.area[0] = cx - hw;
    c.area[1] = cx + hw;
    c.area[2] = cy - hh;
    c.area[3] = cy + hh;
    const float d0[2] = {float(c.area[0]), float(c.area[2])}, d1[2] = {float(c.area[1]), float(c.area[3])};
    float q0[3] = {}, q1[3] = {};
    // The corners are device coordinates of the window as it is on the screen, so they are
    // converted before its size is changed below.
    diRdevToPln(d0, q0);
    diRdevToPln(d1, q1);
    // Device y runs downwards, so the corners can come out in either order and are sorted here.
    const float rect[4] = {std::min(q0[0], q1[0]), std::max(q0[0], q1[0]), std::min(q0[1], q1[1]),
                           std::max(q0[1], q1[1])};

    DspWin& w = *p.dspWin;
    w.width = int(W);
    w.height = int(H);
    DspView& cur = *p.curView;
    cur.vpX0 = 0;
    cur.vpX1 = 1;
    cur.vpY0 = 0;
    cur.vpY1 = 1;
    // The ports are fractions of the window, so they are applied again for its new size. The count
    // and the ids are checked because the tables have 12 places.
    for (int k = 0; k < std::clamp(w.visibleCount, 0, 12); ++k) {
        const int id = w.visibleIds[k];
        if (id < 0 || id >= 12)
            continue;
        DspView& v = w.views[id];
        v.visible = 0;
        diSetVuPort(id, v.vpX0, v.vpY0, v.vpX1, v.vpY1);
        v.visible = 1;
    }
    cur.visible = 0;
    // The area is set once the current view fills the whole window, whose shape it was grown to
    // match.
    diSetVuArea(&cur, rect);
    cur.visible = 1;
    diViewSetPipe();
    if (p.devTable.setPipe)
        p.devTable.setPipe();
}

// The pixel data of the file from the image's RGBA rows (bottom row first,
// stride pw pixels).
bool writePixels(const ExportContext& c, std::FILE* f, const uint8_t* rgba, uint32_t pw)
{
    const uint32_t W = c.rec->width, H = c.rec->height;
    // BMP rows are padded to a multiple of 4 bytes, so this can be more than the pixels need.
    const uint32_t R = imgexp::bmpRowBytes(c.kind, W);
    std::vector<uint8_t> rows;
    if (c.kind == BmpKind::Palette8) {
        // The capture is wider than the image: with W = 1000 and pw = 1024, 24 pixels at the end
        // of each row must be dropped before the colours are counted.
        std::vector<uint8_t> tight(size_t(W) * H * 4);
        for (uint32_t y = 0; y < H; ++y)
            std::memcpy(&tight[size_t(y) * W * 4], rgba + size_t(y) * pw * 4, size_t(W) * 4);
        const imgexp::Palette pal = imgexp::reduceToPalette(tight.data(), size_t(W) * H);
        std::vector<uint8_t> table(256 * 4, 0);
        for (size_t i = 0; i < pal.rgb.size() / 3; ++i) {
            // BMP stores blue first, then green, red and a zero byte. Entries that the palette
            // does not use stay black.
            table[i * 4] = pal.rgb[i * 3 + 2];
            table[i * 4 + 1] = pal.rgb[i * 3 + 1];
            table[i * 4 + 2] = pal.rgb[i * 3];
        }
        // The table goes right behind the two headers of 14 and 40 bytes, over what the header
        // writer put there.
        if (std::fseek(f, 54, SEEK_SET) != 0 || !writeAll(f, table.data(), table.size()))
            return false;
        // Both the capture and a BMP begin with the bottom row, so no row order is reversed here.
        // The zero fill supplies the padding.
        rows.assign(size_t(R) * H, 0);
        for (uint32_t y = 0; y < H; ++y)
            std::memcpy(&rows[size_t(y) * R], &pal.index[size_t(y) * W], W);
    } else {
        const bool grey = c.kind != BmpKind::Color24;
        // Dithering starts from grey pixels, so its source rows need the 8-bit length: for a width
        // of 100 that is 100 bytes, against 16 for the finished 1-bit row.
        const uint32_t greyRow = grey ? imgexp::bmpRowBytes(BmpKind::Grey8, W) : R;
        rows.assign(size_t(greyRow) * H, 0);
        for (uint32_t y = 0; y < H; ++y) {
            const uint8_t* src = rgba + size_t(y) * pw * 4;
            uint8_t* dst = &rows[size_t(y) * greyRow];
            for (uint32_t x = 0; x < W; ++x, src += 4) {
                if (grey) {
                    dst[x] = imgexp::greyOf(src[0], src[1], src[2]);
                } else {
                    dst[x * 3] = src[2];
                    dst[x * 3 + 1] = src[1];
                    dst[x * 3 + 2] = src[0];
                }
            }
        }
        if (c.kind == BmpKind::Dither1) {
            // Pixels of the clear colour are the background: white.
            float clear[4] = {};
            // Read from OpenGL while the capture is still active, so it is the colour that
            // drawView cleared with.
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            const auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            const uint8_t g0 = imgexp::greyOf(byte(clear[0]), byte(clear[1]), byte(clear[2]));
            std::vector<uint8_t> bits(size_t(R) * H);
            imgexp::dither(rows.data(), greyRow, W, H, g0, bits.data(), R);
            // After the swap all kinds share the write below.
            rows.swap(bits);
        }
    }
    // The seek makes the data start where the header says, whatever was written before.
    return std::fseek(f, long(imgexp::bmpDataOffset(c.kind)), SEEK_SET) == 0 && writeAll(f, rows.data(), rows.size());
}

bool renderPixels(ExportContext& c, std::FILE* f)
{
    const int escape = TgEscapeDisable;
    TgEscapeDisable = 1;
    fitViewToImage(c);
    const uint32_t pw = imgexp::powerOfTwo(c.rec->width), ph = imgexp::powerOfTwo(c.rec->height);
    bool ok = false;
    try {
        Block capture;
        // Four bytes for each pixel of the whole target, not just of the image.
        if (capture.alloc(size_t(pw) * ph * 4)) {
            YK::OSR::glCapture target(pw, ph, 1);
            progressAt(c, 0.10);
            target.startRender();
            drawView();
            // The pixels are read and written out before endRender, while the target is still the
            // one being rendered to.
            const bool read = target.pixels(capture.bytes(), size_t(pw) * ph * 4, GL_RGBA) == 0;
            ok = read && writePixels(c, f, capture.bytes(), pw);
            target.endRender();
        }
    } catch (const TQ::TqException&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    TgEscapeDisable = escape;
    return ok;
}

bool renderBmp(ExportContext& c, const char* path, bool& opened)
{
    std::FILE* f = nullptr;
    if (TqFileOpen(&f, path, "wb+") != 0 || !f)
        return false;
    // From here on the path holds a file of this export, which the caller may have to remove.
    opened = true;
    const std::vector<uint8_t> header = imgexp::bmpHeader(c.kind, c.rec->width, c.rec->height);
    // The header is written before the view is touched, so a failure here has nothing to restore.
    if (!writeAll(f, header.data(), header.size())) {
        std::fclose(f);
        return false;
    }
    progressAt(c, 0.05);
    viewSetup(c);
    progressAt(c, 0.07);
    const bool ok = renderPixels(c, f);
    progressAt(c, 0.60);
    viewRestore(c);
    progressAt(c, 0.65);
    // A write the disk could not take may show only at the close.
    return std::fclose(f) == 0 && ok;
}

struct ConverterProgress {
    const ExportContext* c;
};

void onConverterOutput(const char* data, int length, void* user)
{
    const ExportContext& c = *static_cast<ConverterProgress*>(user)->c;
    const int v = imgexp::progressOf(data, length);
    // Output that carries no percentage is passed over.
    if (v < 1 || v > 100 || !c.rec->progress)
        return;
    // The converter's 1 to 100 covers what renderBmp left of the range: 1 becomes 65.35, 50
    // becomes 82.5 and 100 becomes 100.
    const double pct = v * 0.35 + 65;
    c.rec->progress(c.rec->progressBase + int(double(c.rec->progressRange) * pct / 100));
    if (pct == 100)
        c.rec->progress(-1);
}

bool runConverter(const ExportContext& c, const char* converter, const std::vector<std::string>& args)
{
    std::vector<const char*> argv{kConverter};
    // Only pointers are stored, so the argument strings must stay unchanged until the process has
    // ended.
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    int timeout = 0;
    // A missing setting, or one below 1 millisecond, falls back to the default.
    if (TqConfigInt(kTimeoutKey, &timeout) != 0 || timeout < 1)
        timeout = kDefaultTimeoutMs;
    ConverterProgress progress{&c};
    return PlProcessRun(converter, argv.data(), timeout, onConverterOutput, &progress) == 0;
}

// The converter writes nothing but the named file: no side file of its
// metadata (a grey JPEG would get one).
const std::vector<std::string>& converterFixedOptions()
{
    static const std::vector<std::string> options{"--config", "GDAL_PAM_ENABLED", "NO"};
    return options;
}

struct ExportFormat {
    uint32_t type;
    const char* format;  // the image library's coder
};
// A type without a row here can never count as written, so a new format needs one as well as its
// converter options.
constexpr ExportFormat kExportFormats[] = {
    {kImgBmp, "BMP"}, {kImgGif, "GIF"}, {kImgPng, "PNG"}, {kImgTiff, "TIFF"}, {kImgJpeg, "JPEG"},
};

// The converter answers success on a disk that took nothing: the file
// counts as written when it holds an image of its type that the image
// library can read the header of.
bool writtenWhole(uint32_t type, const char* target)
{
    for (const ExportFormat& f : kExportFormats)
        if (f.type == type)
            return output::imageFileReadable(target, f.format);
    return false;
}

// The file written; `wrote` tells whether the target was opened for it.
bool exportWrite(ExportContext& c, const char* target, bool& wrote)
{
    const TsImgExport& r = *c.rec;
    // A BMP is written directly, except in palette mode, which takes the way through the converter
    // like the other formats.
    if (r.type == kImgBmp && r.colorMode != kImgPalette) {
        const bool ok = renderBmp(c, target, wrote);
        progressEnd(c);
        return ok;
    }
    std::vector<std::string> args = converterFixedOptions();
    std::vector<std::string> typeArgs;
    // The options and the program are settled before anything is drawn, so an export that cannot
    // finish fails early, without touching the view or reporting progress.
    if (!imgexp::converterOptions(r.type, r.colorMode, r.quality, typeArgs))
        return false;
    args.insert(args.end(), typeArgs.begin(), typeArgs.end());
    char converter[kPathBytes] = {};
    TqStrCpy(converter, kConverter, kPathBytes);
    if (!TqPathFind(converter, kPathBytes) || TqPathReal(1, converter, converter, kPathBytes) != 0)
        return false;
    char temp[kPathBytes] = {};
    if (PlTempFile(TgPathTemp(), temp, kPathBytes) != 0)
        return false;
    bool tempOpened = false;
    bool ok = renderBmp(c, temp, tempOpened);
    if (ok) {
        // A target that begins with '-' would read as an option.
        const std::string name = target[0] == '-' ? std::string("./") + target : std::string(target);
        args.push_back(temp);
        args.push_back(name);
        // Set before the converter runs, as it may leave part of a file even when it fails.
        wrote = true;
        ok = runConverter(c, converter, args);
    }
    // The temporary file goes whether or not the conversion worked.
    std::remove(temp);
    progressEnd(c);
    return ok;
}

}  // namespace

// Takes the wanted size and replaces it with a limit that the size must stay below. With render
// targets, 1000 x 800 gives 1001 x 801 and passes. 3000 x 1500 gives 4096 x 2048, since only one
// side may need a target of 4096. Without them the window size is the limit.
void TqImageMaxSize(uint32_t* width, uint32_t* height)
{
    if (!width || !height)
        return;
    YkDispPubVars& p = pub();
    if (diFBOAvail() && p.imageBufferFbo == 0) {
        const int m = YkGLMaxTextureSize();
        if (m < kTargetLimit) {
            *width = *height = uint32_t(std::max(m, 0));
        } else if (imgexp::powerOfTwo(*width) >= uint32_t(kTargetLimit)) {
            *width = kTargetLimit;
            *height = kTargetLimit / 2;
        } else if (imgexp::powerOfTwo(*height) >= uint32_t(kTargetLimit)) {
            *width = kTargetLimit / 2;
            *height = kTargetLimit;
        } else {
            *width += 1;
            *height += 1;
        }
        return;
    }
    const DspWin* w = p.dspWin;
    *width = w ? uint32_t(std::max(w->width, 0)) : 0;
    *height = w ? uint32_t(std::max(w->height, 0)) : 0;
}

int TqImgExport(TsImgExport* record)
{
    // Declared first, so it is destroyed last, after each return below and after all the drawing.
    const gldev::HostStateGuard hostState;
    if (!record)
        return 1;
    YkDispPubVars& p = pub();
    if (!p.dspWin || !p.curView)
        return 1;
    if (record->width < 1 || record->height < 1 || record->colorMode > kImgGrey)
        return 1;
    // Copies, because the call overwrites its arguments with the limits.
    uint32_t bw = record->width, bh = record->height;
    TqImageMaxSize(&bw, &bh);
    // The limits are exclusive, so a side equal to its limit is refused too.
    if (record->width >= bw || record->height >= bh) {
        char text[100];
        TqSprintf(text, sizeof text, "%s(%u * %u)", TqMsg(TqImgMsgID(), kMsgAboveBounds), bw, bh);
        if (TgDspPtrs.showMessage)
            TgDspPtrs.showMessage(text, 1);
        return 1;
    }
    const double perPixel = record->colorMode <= kImgPalette ? 3.0 : 1.0;
    // Reckoned in double, as the product can pass 32 bits: 40000 x 40000 pixels of 3 bytes are 4.8
    // thousand million bytes. The 54 are the headers.
    if (double(record->width) * record->height * perPixel + 54 > kMaxBmpBytes) {
        if (TgDspPtrs.showMessage)
            TgDspPtrs.showMessage(TqMsg(TqImgMsgID(), kMsgTooLargeForBmp), 1);
        return 1;
    }
    // The full view size is written back into the caller's record. viewSetup takes the area from
    // the view itself in these modes.
    if (record->areaMode != 2) {
        record->area[0] = 0;
        record->area[1] = p.curView->devWidth;
        record->area[2] = 0;
        record->area[3] = p.curView->devHeight;
    }
    // The name is the host's fixed field: never read past it.
    char target[sizeof record->fileName];
    std::memcpy(target, record->fileName, sizeof target);
    target[sizeof target - 1] = '\0';
    if (!target[0])
        return 1;
    ExportContext c;
    c.rec = record;
    c.kind = kindFor(*record);
    // Stays false if the export fails before it gets to the target, so an older file of that name
    // is not removed.
    bool wrote = false;
    // The file is examined only after a successful write, and both must hold for the export to
    // count.
    const bool ok = exportWrite(c, target, wrote) && writtenWhole(record->type, target);
    // What a failed write left is no image.
    if (!ok && wrote)
        std::remove(target);
    return ok ? 0 : 1;
}
