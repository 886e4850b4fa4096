// The main view as raster plots of an A4 page: an uncompressed RGB TIFF and
// a PCL raster job, each rendered off screen at the plot's resolution with
// the drawing fitted to the paper, and the main view exported through the
// outside converter as a PNG of the window's size.
#include "pictures.h"

#include <morvel/disp.h>
#include <morvel/disp/image_export.h>
#include <morvel/disp/raster_plots.h>

#include <chrono>
#include <cstdio>

namespace demo {

namespace {

constexpr double kA4Width = 210, kA4Height = 297;  // millimetres, portrait
constexpr int kDotsPerInch = 100;                   // 827 x 1169 pixels

// The page and the drawing's extent, which the plot fits to the page:
// measured again, as zoom-all leaves it.
bool rasterPlotSetUp(PictureRun& run)
{
    if (!run.host.setStyle(Style::Shaded, run.error))
        return false;
    TsPlotParam& s = TgPlotParam;
    s = TsPlotParam{};
    s.paperWidth = kA4Width;
    s.paperHeight = kA4Height;
    s.resolution = kDotsPerInch;
    s.marginSwitch1 = 1;
    s.withBackground = 1;
    for (int i = 0; i < 33; ++i)
        s.penMap[i] = i;
    TgPlotArea = TsPlotArea{0, float(kA4Width), 0, float(kA4Height)};
    diZoomAll(0);
    return true;
}

int timed(PictureRun& run, int (*plot)(const char*), const char* what)
{
    if (!rasterPlotSetUp(run))
        return 1;
    const auto begin = std::chrono::steady_clock::now();
    const int rc = plot(run.file.c_str());
    run.host.frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (rc != 0) {
        run.error = std::string("the ") + what + " plot failed (" + std::to_string(rc) + ")";
        return 1;
    }
    char line[120];
    std::snprintf(line, sizeof line, "%s of an A4 page at %d dpi", what, kDotsPerInch);
    run.note = line;
    return 0;
}

}  // namespace

int tiffPlot(PictureRun& run) { return timed(run, PlotTiff, "TIFF"); }

int pclPlot(PictureRun& run) { return timed(run, PlotPcl, "PCL"); }

int pngExport(PictureRun& run)
{
    if (!run.host.setStyle(Style::Shaded, run.error))
        return 1;
    TsImgExport r{};
    r.type = kImgPng;
    r.colorMode = kImgColor;
    r.width = uint32_t(run.width);
    r.height = uint32_t(run.height);
    r.quality = 90;
    const std::string name = run.file.string();
    if (name.size() >= sizeof r.fileName) {
        run.error = "the output path is too long for an export: " + name;
        return 1;
    }
    std::snprintf(r.fileName, sizeof r.fileName, "%s", name.c_str());
    const auto begin = std::chrono::steady_clock::now();
    const int rc = TqImgExport(&r);
    run.host.frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (rc != 0) {
        run.error = "the export through gdal_translate failed";
        return 1;
    }
    run.note = "exported through gdal_translate at " + std::to_string(run.width) + " x " + std::to_string(run.height);
    return 0;
}

}  // namespace demo
