// Printer queries of the print and plot dialogs, over the platform layer's
// printers, and the active view fitted to a print size.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/printers.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

#include "kernel/kernel.h"
#include "output/printer_internal.h"

namespace {

constexpr int kRegistryKeySize = 256;
constexpr int kCacheNameSize = 256;
constexpr double kMmPerInch = 25.4;

// The device mode the user last confirmed in the driver's dialog.
struct DevModeCache {
    // Owned by the cache and null until a dialog is first confirmed; diPrinterDevGet hands out
    // copies, so a caller may free its mode without touching this one.
    PlDevMode* mode = nullptr;
    int size = 0;
    char printer[kCacheNameSize] = "";
};
DevModeCache cache;

// Empty means not built yet; diPrinterDefaultSet fills it on first use and empties it again if the
// formatting fails, so that the next call retries.
char registryKey[kRegistryKeySize] = "";
// -1 until asked; then 1 inches, 0 millimetres, for the rest of the process.
int measuresInches = -1;

// The platform layer keeps the reason of its last failure; the host sees it
// as the system's error text.
void showLastSystemError()
{
    const char* text = PlLastError();
    if (text && *text && TgDspPtrs.showMessage)
        TgDspPtrs.showMessage(text, 1);
}

// The copy belongs to the caller, to be freed with TqMemFree. On failure the allocator's code is
// passed on and *out keeps its former value.
int allocCopy(const char* text, char** out)
{
    const size_t n = std::strlen(text) + 1;
    void* block = nullptr;
    const int r = TqMemAlloc(n, &block);
    if (r != 0)
        return r;
    std::memcpy(block, text, n);
    *out = static_cast<char*>(block);
    return 0;
}

// A capability list of count elements of elemSize bytes in a block from the
// core allocator.
template <typename T>
int capabilityList(const char* printer, int cap, int elemSize, int* count, T** list)
{
    if (!count || !list)
        return 1;
    // With no buffer the platform layer answers how many elements there are, which sizes the block
    // for the second call.
    const int n = PlPrinterCapabilities(printer, cap, nullptr, 0);
    *count = 0;
    if (n <= 0)
        return 1;
    void* block = nullptr;
    const int r = TqMemAlloc(size_t(n) * size_t(elemSize), &block);
    if (r != 0)
        return r;
    // The second answer has to match the first. A list that changed in between is dropped, leaving
    // *count at 0 and *list untouched.
    if (PlPrinterCapabilities(printer, cap, block, n) != n) {
        TqMemFree(&block);
        return 1;
    }
    *count = n;
    *list = static_cast<T*>(block);
    return 0;
}

// Takes the pointer by value, so the caller's variable keeps the old address and must not be used
// afterwards.
void freeList(void* list)
{
    TqMemFree(&list);
}

// The new block holds exactly sizeof(PlDevMode) bytes, whatever the size of the block from came
// in.
int copyMode(const PlDevMode& from, PlDevMode** out)
{
    void* block = nullptr;
    const int r = TqMemAlloc(sizeof(PlDevMode), &block);
    if (r != 0)
        return r;
    std::memcpy(block, &from, sizeof(PlDevMode));
    *out = static_cast<PlDevMode*>(block);
    return 0;
}

} // namespace

namespace output {

int paperListEntry(const char* printer, int index, int* code)
{
    if (index < 0)
        return 1;
    int count = 0;
    uint16_t* list = nullptr;
    if (capabilityList(printer, PL_DC_PAPERS, sizeof(uint16_t), &count, &list) != 0)
        return 1;
    // A negative index was refused above, so the upper bound is all that is left to check. The
    // entry has to be read before the list is freed.
    const bool inside = index < count;
    if (inside)
        *code = list[index];
    freeList(list);
    return inside ? 0 : 1;
}

} // namespace output

// names must have room for kPrinterListSlots entries of kPrinterNameChars each, since the whole
// block is zeroed before the printers are asked for. Entry i starts at names + i *
// kPrinterNameChars.
int diPrinterListGet(int* count, char* names)
{
    if (!count || !names)
        return 1;
    *count = 0;
    std::memset(names, 0, size_t(kPrinterListSlots) * kPrinterNameChars);
    std::vector<PlPrinterInfo> infos(kPrinterListFilled);
    const int n = PlPrinterList(infos.data(), kPrinterListFilled);
    if (n <= 0)
        return 1;
    // The answer can be the number of printers rather than of records filled, so the second bound
    // keeps the loop inside infos.
    for (int i = 0; i < n && *count < kPrinterListFilled; ++i) {
        // A printer without a name still takes its slot, left as an empty string: with three
        // printers and the second nameless, *count is 3 and slot 1 is empty.
        if (infos[size_t(i)].name[0])
            TqStrCpy(names + size_t(*count) * kPrinterNameChars, infos[size_t(i)].name, kPrinterNameChars);
        ++*count;
    }
    return 0;
}

// Asks for the length of the default printer's name, then for the name itself, and falls back to
// the first listed printer when either step gives none. The colour and size are reported as 1 on
// each of these ways.
int diPrinterDefaultGet(char* name, int* colour, int* size)
{
    if (!name || !colour || !size)
        return 1;
    *colour = 1;
    *size = 1;
    int length = 0;
    const int asked = PlPrinterDefault(nullptr, 0, &length);
    // A non-zero answer that still gives a length is no failure here: the name is then fetched in
    // the next branch.
    if (asked != 0 && length == 0) {
        showLastSystemError();
    } else if (length > 0) {
        if (PlPrinterDefault(name, kPrinterNameChars, &length) == 0)
            return 0;
        showLastSystemError();
    }
    static char list[kPrinterListSlots][kPrinterNameChars];
    int count = 0;
    const int r = diPrinterListGet(&count, &list[0][0]);
    // If the listing failed, the list was already zeroed, so the name comes back empty together
    // with the non-zero result.
    TqStrCpy(name, list[0], kPrinterNameChars);
    *size = 1;
    return r;
}

int diPrinterDefaultSet(const char* name, const char* colour, const char* size)
{
    // The key is formatted once and reused, so a later change of TgCompanyId does not move the
    // values to another key.
    if (!registryKey[0] && TqSprintf(registryKey, sizeof registryKey, "Software\\%s\\Printer", TgCompanyId) != 0) {
        registryKey[0] = '\0';
        return 1;
    }
    // Each value is written even when one before it failed: what can be
    // stored is stored.
    int failed = 0;
    failed |= TqRegistrySet(0, registryKey, "Name", name);
    failed |= TqRegistrySet(0, registryKey, "Size", size);
    failed |= TqRegistrySet(0, registryKey, "Color", colour);
    return failed ? 1 : 0;
}

int diPrinterInfoGet(const char* printer, char** port, char** driver, unsigned* status)
{
    PlPrinterInfo info{};
    if (PlPrinterFind(printer, &info) != 0)
        return 1;
    // An empty field leaves the caller's pointer as it was, so callers set it to null before the
    // call to be able to tell.
    if (info.port[0] && port) {
        const int r = allocCopy(info.port, port);
        if (r != 0)
            return r;
    }
    if (info.driver[0] && driver) {
        const int r = allocCopy(info.driver, driver);
        if (r != 0)
            return r;
    }
    if (status)
        *status = info.status;
    return 0;
}

// Starts from the cached mode of this printer, or else the driver's default, lays the plot
// settings over it and, with prompt, lets the user edit it. The caller frees *devmode with
// TqMemFree and should start it at null, as the early failures leave it unset.
int diPrinterDevGet(void* parent, int prompt, const char* printer, PlDevMode** devmode)
{
    if (!devmode || !printer)
        return 1;
    char* port = nullptr;
    char* driver = nullptr;
    int result = diPrinterInfoGet(printer, &port, &driver, nullptr);
    if (result != 0)
        return result;
    // Every return from here on goes through done, which releases both strings.
    auto done = [&](int r) {
        freeList(port);
        freeList(driver);
        return r;
    };

    PlDevMode* mode = nullptr;
    // The settings below are written into a copy, so the cached mode stays as the user confirmed
    // it. The name is compared with regard to case.
    if (cache.mode && std::strcmp(cache.printer, printer) == 0) {
        if ((result = copyMode(*cache.mode, &mode)) != 0)
            return done(result);
    } else {
        // The driver may need more bytes than PlDevMode has, so its own figure sizes the block. A
        // negative answer fails the same test as one too small to hold the structure.
        const int n = PlPrinterDocumentProperties(parent, printer, nullptr, nullptr, 0);
        if (n < int(sizeof(PlDevMode)))
            return done(1);
        if ((result = TqMemAlloc(size_t(n), reinterpret_cast<void**>(&mode))) != 0)
            return done(result);
        if (PlPrinterDocumentProperties(parent, printer, mode, nullptr, PL_DM_OUT_BUFFER) < 0) {
            freeList(mode);
            return done(1);
        }
    }

    const TsPlotParam& s = TgPlotParam;
    int code = 0;
    // With an index outside the list, the paper size of the cached or default mode stays in force.
    if (output::paperListEntry(printer, s.paperIndex, &code) == 0)
        mode->dmPaperSize = int16_t(code);
    int bins = 0;
    uint16_t* binList = nullptr;
    if (capabilityList(printer, PL_DC_BINS, sizeof(uint16_t), &bins, &binList) == 0) {
        if (s.trayIndex >= 0 && s.trayIndex < bins)
            mode->dmDefaultSource = int16_t(binList[s.trayIndex]);
        freeList(binList);
    } else {
        // Not fatal: the mode is still filled in and handed over beside a non-zero result, which
        // is why plotPrinterContext frees the mode even when it gives up.
        result = 1;
    }
    mode->dmOrientation = int16_t(s.orientation & 0xffff);
    mode->dmCopies = int16_t(s.copies & 0xffff);
    mode->dmColor = s.monochrome ? 1 : 2;

    // The dialog edits the mode in place. A cancelled one leaves the cache alone, and the mode is
    // handed over all the same.
    if (prompt) {
        const int answer =
            PlPrinterDocumentProperties(parent, printer, mode, mode, PL_DM_IN_BUFFER | PL_DM_IN_PROMPT | PL_DM_OUT_BUFFER);
        // A printer name that would not fit the cache is never taken for
        // another's.
        if (answer >= 0 && answer != PL_IDCANCEL && std::strlen(printer) < sizeof cache.printer) {
            // Copied before the old mode is freed, so a failed allocation leaves the former cache
            // entry whole.
            PlDevMode* kept = nullptr;
            result = copyMode(*mode, &kept);
            if (result == 0) {
                freeList(cache.mode);
                cache.mode = kept;
                cache.size = int(sizeof(PlDevMode));
                TqStrCpy(cache.printer, printer, sizeof cache.printer);
            }
        }
    }
    *devmode = mode;
    return done(result);
}

// The port is not used. The codes are in the order paperIndex counts in, and the list is the
// caller's to free.
int diPrinterSizeGet(const char* printer, const char*, int* count, uint16_t** list)
{
    return capabilityList(printer, PL_DC_PAPERS, sizeof(uint16_t), count, list);
}

// The names lie at a fixed stride in one block: name i starts at *list + i * kPlPaperNameSize.
int diPrinterSizeNamesGet(const char* printer, const char*, int* count, char** list)
{
    return capabilityList(printer, PL_DC_PAPERNAMES, kPlPaperNameSize, count, list);
}

// Entry i is the code of the tray that trayIndex i selects, as diPrinterDevGet reads the same
// list.
int diPrinterTrayGet(const char* printer, const char*, int* count, uint16_t** list)
{
    return capabilityList(printer, PL_DC_BINS, sizeof(uint16_t), count, list);
}

int diPrinterTrayNameGet(const char* printer, const char*, int* count, char** list)
{
    return capabilityList(printer, PL_DC_BINNAMES, kPlBinNameSize, count, list);
}

int diPrinterPaperSizeGet(const char* printer, const char*, int index, double* height, double* width)
{
    if (!height || !width)
        return 1;
    int count = 0;
    int32_t* sizes = nullptr;
    // One element is a pair of 32-bit numbers, so count is the number of papers and the pair of
    // paper i lies at 2 * i and 2 * i + 1.
    if (capabilityList(printer, PL_DC_PAPERSIZE, 2 * sizeof(int32_t), &count, &sizes) != 0)
        return 1;
    const bool inside = index >= 0 && index < count;
    double longer = 0, shorter = 0;
    if (inside) {
        // The sizes come in tenths of a millimetre: 2100 and 2970 become 210.0 and 297.0.
        const double a = sizes[2 * index] / 10.0, b = sizes[2 * index + 1] / 10.0;
        longer = std::max(a, b);
        shorter = std::min(a, b);
    }
    freeList(sizes);
    if (!inside)
        return 1;
    // Orientation 1 is upright, so the 210 by 297 paper gives height 297 and width 210; any other
    // value gives height 210 and width 297.
    if (TgPlotParam.orientation == 1) {
        *height = longer;
        *width = shorter;
    } else {
        *height = shorter;
        *width = longer;
    }
    return 0;
}

// Gives the paper as a rectangle from the origin in whole millimetres, from the user's size if
// that is on, else from the plot printer's paper list.
int diPrinterPreviewSizeGet(int rect[4])
{
    if (!rect)
        return 1;
    const TsPlotParam& s = TgPlotParam;
    double w = 0, h = 0;
    if (s.userSizeOn) {
        w = s.userWidth;
        h = s.userHeight;
    } else {
        char* port = nullptr;
        int r = diPrinterInfoGet(s.plotPrinterName, &port, nullptr, nullptr);
        // The paper query is skipped if the printer is not found; it takes the height before the
        // width, hence h ahead of w.
        if (r == 0)
            r = diPrinterPaperSizeGet(s.plotPrinterName, port, s.paperIndex, &h, &w);
        freeList(port);
        if (r != 0)
            return r;
    }
    rect[0] = 0;
    rect[1] = 0;
    // The fraction is cut, not rounded: a width of 215.9 gives 215.
    rect[2] = int(w);
    rect[3] = int(h);
    return 0;
}

namespace {

// A context of the plot printer with its device mode; null when none can
// be made.
HDC plotPrinterContext(bool mustHaveMode)
{
    PlDevMode* mode = nullptr;
    const int r = diPrinterDevGet(nullptr, 0, TgPlotParam.plotPrinterName, &mode);
    // Without mustHaveMode the context is made from whatever mode came back, even none, so a
    // printer without a tray list can still be measured.
    if (mustHaveMode && r != 0) {
        freeList(mode);
        return nullptr;
    }
    HDC dc = PlDcCreatePrinter("WINSPOOL", TgPlotParam.plotPrinterName, mode);
    freeList(mode);
    return dc;
}

} // namespace

int diPrinterSizeGetMM(float* height, float* width)
{
    if (!height || !width)
        return 1;
    HDC dc = plotPrinterContext(false);
    if (!dc)
        return 1;
    const int dpiX = PlDcCaps(dc, PL_LOGPIXELSX), dpiY = PlDcCaps(dc, PL_LOGPIXELSY);
    // Pixels over dots per inch give inches: 4960 pixels at 600 dpi are about 8.267 inches, or
    // 209.97 mm. Without a usable resolution the outputs keep the caller's values, so callers
    // should preset them.
    if (dpiX > 0 && dpiY > 0) {
        *height = float(PlDcCaps(dc, PL_PHYSICALHEIGHT)) / float(dpiY) * float(kMmPerInch);
        *width = float(PlDcCaps(dc, PL_PHYSICALWIDTH)) / float(dpiX) * float(kMmPerInch);
    }
    PlDcDelete(dc);
    return 0;
}

// Measures the whole sheet in device pixels, including the border the printer cannot reach.
int diPrinterSizeGetPixel(unsigned* height, unsigned* width)
{
    if (!height || !width)
        return 1;
    HDC dc = plotPrinterContext(false);
    if (!dc)
        return 1;
    *height = unsigned(PlDcCaps(dc, PL_PHYSICALHEIGHT));
    *width = unsigned(PlDcCaps(dc, PL_PHYSICALWIDTH));
    PlDcDelete(dc);
    return 0;
}

int diPrinterPaperMarginGet(int, double* top, double* bottom, double* left, double* right)
{
    if (!top || !bottom || !left || !right)
        return 1;
    PlDevMode* mode = nullptr;
    // Unlike the size queries, any failure to build the mode ends the call here, a missing tray
    // list included.
    if (diPrinterDevGet(nullptr, 0, TgPlotParam.plotPrinterName, &mode) != 0) {
        freeList(mode);
        return 1;
    }
    HDC dc = PlDcCreatePrinter("WINSPOOL", TgPlotParam.plotPrinterName, mode);
    freeList(mode);
    if (!dc)
        return 0;
    const double horzSize = PlDcCaps(dc, PL_HORZSIZE), vertSize = PlDcCaps(dc, PL_VERTSIZE);
    const double horzRes = PlDcCaps(dc, PL_HORZRES), vertRes = PlDcCaps(dc, PL_VERTRES);
    // The offsets are pixels, turned into millimetres by the printable size over its pixels. With
    // 200 mm over 2000 pixels and an offset of 50, the left margin is 5 mm; on paper 210 mm wide,
    // 210 - 200 - 5 leaves 5 mm on the right.
    if (horzRes > 0 && vertRes > 0) {
        *left = PlDcCaps(dc, PL_PHYSICALOFFSETX) * horzSize / horzRes;
        *top = PlDcCaps(dc, PL_PHYSICALOFFSETY) * vertSize / vertRes;
        *right = TgPlotParam.paperWidth - horzSize - *left;
        *bottom = TgPlotParam.paperHeight - vertSize - *top;
    }
    PlDcDelete(dc);
    return 0;
}

int diPrinterServerInfoGet(const char* printer, char* server, int serverSize, char* share, int shareSize)
{
    if (!printer || !server || !share || serverSize < 1 || shareSize < 1)
        return 1;
    // Cleared first, because an unknown or unshared printer also returns 0: empty strings are how
    // the caller recognises it.
    std::memset(server, 0, size_t(serverSize));
    std::memset(share, 0, size_t(shareSize));
    // Asked for the count first, so that the search covers all printers and not just the first
    // kPrinterListFilled.
    const int n = PlPrinterList(nullptr, 0);
    std::vector<PlPrinterInfo> infos(size_t(n > 0 ? n : 0));
    PlPrinterList(infos.data(), int(infos.size()));
    for (const PlPrinterInfo& info : infos) {
        if (!info.name[0] || strcasecmp(info.name, printer) != 0)
            continue;
        if (info.share[0] && info.server[0]) {
            TqStrCpy(server, info.server, serverSize);
            TqStrCpy(share, info.share, shareSize);
        }
        break;
    }
    return 0;
}

int diPrinterLocaleUnitsGet(char* text, int size)
{
    if (measuresInches < 0)
        measuresInches = PlLocaleMeasuresInches();
    return TqStrCpy(text, measuresInches ? "inch" : "mm", size);
}

// Resizes the window record to the print size and rescales the active view to it. The new size,
// extent and scales stay after the return, so a caller that wants the screen view back has to save
// it beforehand.
int diPrintActiveViewSetup(int width, int height)
{
    YkDispPubVars& v = kernel::pub();
    if (!v.dspWin || width <= 0 || height <= 0)
        return 1;
    DspWin& win = *v.dspWin;
    const int index = win.active;
    DspView& view = win.views[index];
    const int h0 = int(view.devHeight), w0 = int(view.devWidth);
    const float sx0 = view.xScale, sy0 = view.yScale;
    // A real copy, since view is a reference and its device size is read again after diSetVuPort
    // as the new one.
    const DspView old = view;

    win.width = width;
    win.height = height;
    view.visible = 0;
    diSetVuPort(index, 0, 0, 1, 1);
    view.visible = 1;

    const double newW = view.devWidth, newH = view.devHeight;
    double ex, ey;
    // The side that grows more keeps its visible length and the other follows the new proportions.
    // From 800 by 600 at scale 10 to a view of 1600 by 900, the growth is 800 against 300, so ex
    // stays 80 and ey becomes 900 / 1600 * 800 / 10 = 45.
    if (width - w0 > height - h0) {
        ex = old.devWidth / sx0;
        ey = (newH / newW) * old.devWidth / sy0;
    } else {
        ey = old.devHeight / sy0;
        ex = (newW / newH) * old.devHeight / sx0;
    }
    const double aspect = win.pixelAspect;
    // The extent runs along the shorter side, corrected for the pixel aspect. In that example with
    // aspect 1 it is the height: extent 45, both scales 900 / 45 = 20, and 1600 / 20 shows the 80
    // units of width again.
    if (newH / (aspect * newW) > 1) {
        view.extent = float(ex);
        view.xScale = float(newW / view.extent);
        view.yScale = float(aspect * view.xScale);
    } else {
        view.extent = float(ey);
        view.yScale = float(newH / view.extent);
        view.xScale = float(view.yScale / aspect);
    }
    diViewSetPipe();
    v.devTable.setPipe();
    return 0;
}

// Returns paper millimetres per unit of the active view's extent, or 0 without a window. It picks
// the governing side by the same growth comparison as diPrintActiveViewSetup.
float diPrintScaleFromActView()
{
    YkDispPubVars& v = kernel::pub();
    if (!v.dspWin)
        return 0;
    float hp = 0, wp = 0;
    diPrinterSizeGetMM(&hp, &wp);
    const DspWin& win = *v.dspWin;
    const float w = float(win.width), h = float(win.height), aspect = win.pixelAspect;
    // The page at 600 dots per inch against the window.
    const float dx = std::trunc(-(wp / -25.4f * 600)) - w;
    // For a page 297 wide and 210 high and a window of 1200 by 900, dx is 7015 - 1200 = 5815 and
    // dy is 4960 - 900 = 4060. The width governs, so hp becomes 900 * 297 / 1200 = 222.75.
    const float dy = std::trunc(-(hp / -25.4f * 600)) - h;
    if (dx > dy)
        hp = h * wp / w;
    else
        wp = w * hp / h;
    const float extent = win.views[win.active].extent;
    // The extent belongs to the shorter window side, so the millimetres of that same side are
    // divided by it: 222.75 over an extent of 50 gives 4.455.
    return h / (w * aspect) > 1 ? wp / extent : hp / extent;
}

int diDrawStamp(HDC dc, const char* text, const int* rect)
{
    // A save that fails ends the call before the mapping is changed, as there would be no state to
    // go back to.
    if (!text || PlDcSave(dc) == 0)
        return 1;
    // One unit is one device pixel in this mode, so rect and the capabilities below are both taken
    // as pixels, whatever mapping the caller had set.
    PlDcSetMapMode(dc, PL_MM_TEXT);
    // A quarter turn to the left on the left edge, to the right on the right.
    constexpr int kLeftTurn = 900, kRightTurn = -900;
    if (rect) {
        const int middle = (rect[1] + rect[3]) / 2;
        PlDcTextOut(dc, rect[0], middle, text, kLeftTurn, PL_TA_CENTER | PL_TA_TOP);
        PlDcTextOut(dc, rect[2], middle, text, kRightTurn, PL_TA_CENTER | PL_TA_TOP);
    } else {
        // Without a rectangle the text goes to the edges of the printable area, halfway down.
        const int middle = PlDcCaps(dc, PL_VERTRES) / 2;
        PlDcTextOut(dc, 0, middle, text, kLeftTurn, PL_TA_CENTER | PL_TA_TOP);
        PlDcTextOut(dc, PlDcCaps(dc, PL_HORZRES), middle, text, kRightTurn, PL_TA_CENTER | PL_TA_TOP);
    }
    // Goes back to the state saved above, which returns the caller's mapping mode.
    PlDcRestore(dc, -1);
    return 0;
}
