// The main view plotted on an A4 page by the vector plot devices, as
// Encapsulated PostScript, HP-GL/2 and an enhanced metafile: the view
// fitted to the paper in millimetres, the draw callback run with the device
// selected, which takes the part's edges through the primitive table, and
// the view put back as the window had it.
#include "pictures.h"

#include <morvel/disp.h>

#include <chrono>
#include <cstdio>

namespace demo {

namespace {

constexpr double kA4Width = 210, kA4Height = 297;  // millimetres, portrait
constexpr double kPenWidth = 0.35;                 // millimetres, every wire width
constexpr double kArcStep = 5;                     // degrees
constexpr double kPlotterUnit = 0.025;             // millimetres, HP-GL's step
constexpr const char* kSolid = "1,";
// The metafile's reference printer, which the host configures: ten pixels a
// millimetre.
constexpr const char* kPlotter = "Plotter";
// A point of the part on an edge: the middle of the bottom outline's +x side.
constexpr float kOnEdge[3] = {60, 0, 0};
// Output kinds: any other than 8 (one-page PostScript) writes EPS; 2 HP-GL/2.
constexpr int kEps = 0, kHpgl2 = 2;
// HP-GL draws a colour the palette lacks (the edges' dark grey) with the
// pen of entry 15, white in the shipped palette: on paper it goes to the
// pen of entry 16, black.
constexpr int kOtherColours = 15, kBlackPen = 16;

void plotSettings(int outputKind)
{
    TsPlotParam& s = TgPlotParam;
    s = TsPlotParam{};
    s.paperWidth = kA4Width;
    s.paperHeight = kA4Height;
    s.unitScale = 1;
    s.penWidthFactor = 1;
    s.dashFactor = 1;
    for (double& w : s.penWidths)
        w = kPenWidth;
    for (int i = 0; i < 33; ++i)
        s.penMap[i] = s.altPenMap[i] = i;
    s.plotterUnit = kPlotterUnit;
    const YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    // The plot patterns of the shipped line styles; the solid style has
    // none, and a style of no pattern is a period with no dashes. A plot
    // pattern keeps 127 characters, one fewer than a style may hold.
    for (int i = 0; i < 16; ++i)
        TqStrCpy(s.lineTypes[i], pub.plotLineStyles[i][0] ? pub.plotLineStyles[i] : kSolid, int(sizeof s.lineTypes[i]));
    s.arcStep = kArcStep;
    s.outputKind = outputKind;
    std::snprintf(s.emfPrinterName, sizeof s.emfPrinterName, "%s", kPlotter);
    s.printerNameMode = 1;  // the name whole
}

// The plot of one vector device: the view fitted to the paper in
// millimetres, the part fitted again to the page (the window's aspect is
// not the paper's), y up from the page's foot as the plot files have it,
// then the draw callback run with the device selected.
struct VectorDevice {
    const char* what;
    int outputKind;
    int otherColoursPen;  // the pen of colours the palette lacks, as the edges' colour
    int (*open)(const char* path, const TsPlotParam* settings);
    int device;
    int (*close)();
};

int vectorPlot(PictureRun& run, const VectorDevice& d)
{
    Host& host = run.host;
    if (!host.setStyle(Style::Shaded, run.error))
        return 1;
    plotSettings(d.outputKind);
    TgPlotParam.penMap[kOtherColours] = d.otherColoursPen;
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    DspWin& win = *pub.dspWin;
    const int view = win.active;
    DspView kept;
    diInqVuDef(view, &kept);
    const int width = win.width, height = win.height;

    diPrintActiveViewSetup(int(kA4Width), int(kA4Height));
    diZoomAll(0);
    DspView& v = win.views[view];
    v.centreY = float(kA4Height) - v.centreY;
    v.yScale = -v.yScale;
    float onPaper[2];
    diWldToRdev(kOnEdge, onPaper);

    const auto begin = std::chrono::steady_clock::now();
    int rc = d.open(run.file.c_str(), &TgPlotParam);
    if (rc == 0) {
        diSetDspDev(d.device);
        diDrawEachVu(0, 1);
        diSetDspDev(DISP_DEV_SCREEN);
        rc = d.close();
    }
    host.frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    win.width = width;
    win.height = height;
    diSetVuDef(view, &kept);
    if (rc != 0) {
        run.error = std::string("the ") + d.what + " plot " + run.file.string() + " failed";
        return 1;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%s, A4 portrait, the bottom outline's +x side at %.1f, %.1f mm from the page's foot",
                  d.what, onPaper[0], onPaper[1]);
    run.note = line;
    return 0;
}

}  // namespace

int epsPlot(PictureRun& run)
{
    return vectorPlot(run, {"PostScript", kEps, kOtherColours, d_eps_open, DISP_DEV_EPS, d_eps_close});
}

int hpglPlot(PictureRun& run)
{
    return vectorPlot(run, {"HP-GL/2", kHpgl2, kBlackPen, d_hpgl_open, DISP_DEV_HPGL, d_hpgl_close});
}

int emfPlot(PictureRun& run)
{
    TqConfigSet("Tq.Printer1", kPlotter);
    TqConfigSet("Tq.Printer1.Resolution", "254");
    return vectorPlot(run, {"metafile", kEps, kOtherColours, d_emf_open, DISP_DEV_EMF, d_emf_close});
}

}  // namespace demo
