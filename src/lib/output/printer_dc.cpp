// The printer device context a plot is opened on: the printer's device mode
// with the plot paper, colour, copies, paper and tray, and an isotropic
// mapping of the paper in device pixels.
#include <morvel/core.h>
#include <morvel/disp/plot_devices.h>
#include <morvel/disp/printers.h>

#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <utility>

#include "kernel/kernel.h"
#include "output/plot_internal.h"
#include "output/printer_internal.h"

namespace {

constexpr int kDeviceNameSize = 1024;
constexpr double kMmPerInch = 25.4;
// The device-mode fields the plot sets (orientation, paper size, length,
// width and the default source).
constexpr uint32_t kPlotFields =
    PL_DM_ORIENTATION | PL_DM_PAPERSIZE | PL_DM_PAPERLENGTH | PL_DM_PAPERWIDTH | PL_DM_DEFAULTSOURCE;

// Kept from one open to the next, as the context may still refer to it.
PlDevMode* keptMode = nullptr;

void dropKeptMode()
{
    void* p = keptMode;
    TqMemFree(&p);
    keptMode = nullptr;
}

template <typename T>
void freeBlock(T*& p)
{
    void* v = p;
    TqMemFree(&v);
    p = nullptr;
}

struct Lists {
    uint16_t* papers = nullptr;
    int paperCount = 0;
    uint16_t* trays = nullptr;
    int trayCount = 0;
    char* port = nullptr;
    char* driver = nullptr;
    ~Lists()
    {
        freeBlock(papers);
        freeBlock(trays);
        freeBlock(port);
        freeBlock(driver);
    }
};

void fillMode(PlDevMode& m, double w, double h, const Lists& lists)
{
    const TsPlotParam& s = TgPlotParam;
    // Tenths of a millimetre; the length is the longer side of a landscape
    // paper and the height of a portrait one.
    auto tenths = [](double mm) {
        return int16_t(output::plotClampInt(std::trunc(mm * 10 + 0.5), INT16_MIN, INT16_MAX));
    };
    m.dmOrientation = w > h ? 2 : 1;
    m.dmPaperLength = w > h ? tenths(w) : tenths(h);
    m.dmPaperWidth = w > h ? tenths(h) : tenths(w);
    m.dmColor = s.monochrome ? 1 : 2;
    m.dmCopies = int16_t(s.copies & 0xffff);
    if (s.userSizeOn)
        m.dmPaperSize = PL_PAPER_USER;
    if (s.userSizeOn != 1 && s.paperIndex >= 0 && s.paperIndex < lists.paperCount)
        m.dmPaperSize = int16_t(lists.papers[s.paperIndex]);
    if (s.trayIndex >= 0 && s.trayIndex < lists.trayCount)
        m.dmDefaultSource = int16_t(lists.trays[s.trayIndex]);
    m.dmFields |= kPlotFields;
}

// The printer's device mode for the plot, kept in keptMode; false when the
// printer or its record cannot be had, or the dialog is cancelled.
bool buildMode(const char* device, double w, double h, const Lists& lists)
{
    const TsPlotParam& s = TgPlotParam;
    dropKeptMode();
    const int n = PlPrinterDocumentProperties(nullptr, device, nullptr, nullptr, 0);
    if (n < int(sizeof(PlDevMode)))
        return false;
    void* block = nullptr;
    if (TqMemAlloc(size_t(n), &block) != 0)
        return false;
    keptMode = static_cast<PlDevMode*>(block);
    keptMode->dmSize = uint16_t(n);
    if (PlPrinterDocumentProperties(nullptr, device, keptMode, nullptr, PL_DM_OUT_BUFFER) < 0) {
        dropKeptMode();
        return false;
    }
    fillMode(*keptMode, w, h, lists);
    int mode = PL_DM_IN_BUFFER | PL_DM_OUT_BUFFER;
    if (s.pixelSizeOn == 0 && s.printerDialog == 1)
        mode |= PL_DM_IN_PROMPT;
    const int answer = PlPrinterDocumentProperties(nullptr, device, keptMode, keptMode, mode);
    if (answer < 0 || answer == PL_IDCANCEL) {
        dropKeptMode();
        return false;
    }
    return true;
}

bool setMapping(HDC dc, int ex, int ey)
{
    return PlDcSetMapMode(dc, PL_MM_ISOTROPIC) == 0 && PlDcSetWindowExt(dc, ex, ey) == 0 &&
           PlDcSetViewportExt(dc, ex, ey) == 0 && PlDcSetViewportOrg(dc, 0, 0) == 0;
}

}  // namespace

HDC diPlotPrtDCOpen(const char* printer, int frame[4], int page[4], double* pixelsPerMm)
{
    if (!frame || !page || !pixelsPerMm)
        return nullptr;
    const TsPlotParam& s = TgPlotParam;
    const double w = s.userSizeOn ? s.userWidth : s.paperWidth;
    const double h = s.userSizeOn ? s.userHeight : s.paperHeight;
    if (!std::isfinite(w) || !std::isfinite(h)) {
        kernel::logAlert(output::kAlertPlotSettings);
        return nullptr;
    }

    const char* driver = "WINSPOOL";
    char device[kDeviceNameSize];
    // A cut name would open another printer.
    if (TqStrCpy(device, printer, sizeof device) != 0)
        return nullptr;
    char defaultDevice[kDeviceNameSize];
    if (TqStrCpy(defaultDevice, s.defaultDevice, sizeof defaultDevice) != 0)
        defaultDevice[0] = '\0';
    if (s.pixelSizeOn && std::strlen(defaultDevice) > 1)
        TqStrCpy(device, defaultDevice, sizeof device);

    Lists lists;
    // The display road asks no printer: there is none to ask.
    const bool display = s.pixelSizeOn == 1 && std::strlen(device) < 2;
    if (strcasecmp(device, "DEFAULT") == 0) {
        TqStrCpy(device, defaultDevice, sizeof device);
    } else if (!display) {
        if (diPrinterInfoGet(device, &lists.port, &lists.driver, nullptr) != 0)
            return nullptr;
        if (diPrinterSizeGet(device, lists.port, &lists.paperCount, &lists.papers) != 0 || lists.paperCount < 1)
            return nullptr;
        if (diPrinterTrayGet(device, lists.port, &lists.trayCount, &lists.trays) != 0)
            lists.trayCount = 0;
    }

    if (display) {
        driver = "DISPLAY";
        dropKeptMode();
    } else if (!buildMode(device, w, h, lists)) {
        return nullptr;
    }

    HDC dc = PlDcCreatePrinter(TqWinOs() >= 4 ? driver : nullptr, device, display ? nullptr : keptMode);
    if (!dc)
        return nullptr;
    PlDcSave(dc);
    double px, py;
    if (display) {
        px = double(PlDcCaps(dc, PL_HORZRES)) / PlDcCaps(dc, PL_HORZSIZE);
        py = double(PlDcCaps(dc, PL_VERTRES)) / PlDcCaps(dc, PL_VERTSIZE);
    } else {
        px = PlDcCaps(dc, PL_LOGPIXELSX) / kMmPerInch;
        py = PlDcCaps(dc, PL_LOGPIXELSY) / kMmPerInch;
    }
    *pixelsPerMm = px < py ? px : py;

    // A resolution of no size or none finite, or a paper whose pixels or
    // hundredths of a millimetre go beyond int, gives no mapping.
    int ex = 0, ey = 0, right = 0, bottom = 0;
    const bool fits = px > 0 && py > 0 && std::isfinite(px) && std::isfinite(py) &&
                      output::plotFitsInt(std::trunc(px * w + 0.5), ex) &&
                      output::plotFitsInt(std::trunc(py * h + 0.5), ey) &&
                      output::plotFitsInt(std::trunc(ex * 100 / px + 0.5), right) &&
                      output::plotFitsInt(std::trunc(ey * 100 / py + 0.5), bottom);
    if (!fits)
        kernel::logAlert(output::kAlertPlotSettings);
    if (!fits || !setMapping(dc, ex, ey)) {
        PlDcRestore(dc, -1);
        PlDcDelete(dc);
        return nullptr;
    }
    frame[0] = 0;
    frame[1] = 0;
    frame[2] = right;
    frame[3] = bottom;
    if (frame[0] > frame[2])
        std::swap(frame[0], frame[2]);
    if (frame[1] > frame[3])
        std::swap(frame[1], frame[3]);
    const int ox = PlDcCaps(dc, PL_PHYSICALOFFSETX), oy = PlDcCaps(dc, PL_PHYSICALOFFSETY);
    page[0] = output::plotClampInt(-double(ox), INT_MIN, INT_MAX);
    page[1] = output::plotClampInt(-double(oy), INT_MIN, INT_MAX);
    page[2] = output::plotClampInt(double(ex) - ox, INT_MIN, INT_MAX);
    page[3] = output::plotClampInt(double(ey) - oy, INT_MIN, INT_MAX);
    return dc;
}

int diPlotPrtDCClose(HDC dc)
{
    PlDcRestore(dc, -1);
    PlDcDelete(dc);
    return 0;
}
