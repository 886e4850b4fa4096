// The main view plotted to Encapsulated PostScript on an A4 page: the view
// fitted to the paper in millimetres, the draw callback run with the
// PostScript device selected, which takes the part's edges through the
// primitive table, and the view put back as the window had it.
#include "pictures.h"

#include <morvel/disp.h>

#include <chrono>
#include <cstdio>

namespace demo {

namespace {

constexpr double kA4Width = 210, kA4Height = 297;  // millimetres, portrait
constexpr double kPenWidth = 0.35;                 // millimetres, every wire width
constexpr double kArcStep = 5;                     // degrees
// A point of the part on an edge: the middle of the bottom outline's +x side.
constexpr float kOnEdge[3] = {60, 0, 0};

void plotSettings()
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
        s.penMap[i] = i;
    const YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    for (int i = 0; i < 16; ++i)
        std::snprintf(s.lineTypes[i], sizeof s.lineTypes[i], "%s", pub.plotLineStyles[i]);
    s.arcStep = kArcStep;
}

}  // namespace

int epsPlot(PictureRun& run)
{
    Host& host = run.host;
    if (!host.setStyle(Style::Shaded, run.error))
        return 1;
    plotSettings();
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    DspWin& win = *pub.dspWin;
    const int view = win.active;
    DspView kept;
    diInqVuDef(view, &kept);
    const int width = win.width, height = win.height;

    // The view on the paper: one device unit a millimetre, the part fitted
    // again to the page (the window's aspect is not the paper's), y up from
    // the page's foot as PostScript has it.
    diPrintActiveViewSetup(int(kA4Width), int(kA4Height));
    diZoomAll(0);
    DspView& v = win.views[view];
    v.centreY = float(kA4Height) - v.centreY;
    v.yScale = -v.yScale;
    float onPaper[2];
    diWldToRdev(kOnEdge, onPaper);

    const auto begin = std::chrono::steady_clock::now();
    int rc = d_eps_open(run.file.c_str(), &TgPlotParam);
    if (rc == 0) {
        diSetDspDev(DISP_DEV_EPS);
        diDrawEachVu(0, 1);
        diSetDspDev(DISP_DEV_SCREEN);
        rc = d_eps_close();
    }
    host.frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    win.width = width;
    win.height = height;
    diSetVuDef(view, &kept);
    if (rc != 0) {
        run.error = "the PostScript plot " + run.file.string() + " failed";
        return 1;
    }
    char line[160];
    std::snprintf(line, sizeof line, "A4 portrait, the bottom outline's +x side at %.1f, %.1f mm from the page's foot",
                  onPaper[0], onPaper[1]);
    run.note = line;
    return 0;
}

}  // namespace demo
