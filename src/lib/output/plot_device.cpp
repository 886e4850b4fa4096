// The frame the vector plot devices share: their open's start, the file
// devices' file, start string and close.
#include <morvel/core.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/utilities.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/kernel.h"
#include "output/plot_device.h"

namespace output {

namespace {
constexpr int kPenMapCopied = 32;  // entries of the pen map the open copies
}  // namespace

bool plotOpenStart(PlotDevice& d, const char* path, const TsPlotParam* settings, double& scale)
{
    // The checks come before anything is changed, so a refused open leaves a plot that is still
    // open untouched.
    if (!settings || !path)
        return false;
    if (!plotSettingsFinite(*settings)) {
        kernel::logAlert(kAlertPlotSettings);
        return false;
    }
    if (diGetDwgScale(&scale) != 0)
        return false;
    if (!std::isfinite(scale)) {
        kernel::logAlert(kAlertPlotSettings);
        return false;
    }
    // Ending the old plot first puts its printArcStep back; otherwise hold would save the old
    // plot's step as the value to restore.
    if (d.isOpen())
        d.end();
    d.arcStep.hold(settings->arcStep);
    std::memcpy(d.penMap, settings->penMap, kPenMapCopied * sizeof(int));
    d.attrs.reset();
    return true;
}

void plotInstall(DispDevTable& t, const PlotEntries& e)
{
    t.setAttributes = e.setAttributes;
    t.setFaceAttributes = e.setFaceAttributes;
    t.points = e.points;
    t.line = e.line;
    t.polyline = e.polyline;
    // Without a triangle entry the table keeps the one it had.
    if (e.triangles)
        t.triangles = e.triangles;
    t.polygon = e.polygon;
    t.text = e.text;
    t.echoLine = e.echoLine;
    t.echoPolyline = e.echoPolyline;
    t.facets = e.facets;
    t.hierPline3 = e.hierPline3;
}

// "10,5 2,x" gives 5, 2 and 0: the part before the first comma is dropped, and later commas,
// blanks and tabs all separate. Without a comma numbers is left as it was.
bool plotDashNumbers(const char* lineType, size_t size, std::vector<double>& numbers)
{
    const size_t n = strnlen(lineType, size);
    const char* comma = static_cast<const char*>(std::memchr(lineType, ',', n));
    if (!comma)
        return false;
    const std::string rest(comma + 1, n - size_t(comma + 1 - lineType));
    numbers.clear();
    size_t i = 0;
    while (i < rest.size()) {
        const size_t j = rest.find_first_of(" ,\t", i);
        const std::string piece = rest.substr(i, j == std::string::npos ? std::string::npos : j - i);
        i = j == std::string::npos ? rest.size() : j + 1;
        // Neighbouring separators produce empty pieces, which must not count as zeros.
        if (!piece.empty())
            numbers.push_back(std::strtod(piece.c_str(), nullptr));
    }
    return true;
}

PlotPaper plotPaper(const TsPlotParam& s)
{
    return s.userSizeOn ? PlotPaper{s.userWidth, s.userHeight} : PlotPaper{s.paperWidth, s.paperHeight};
}

bool plotHasView()
{
    return kernel::pub().curView != nullptr;
}

bool PlotFileDevice::openFile(const char* path)
{
    if (TqFileOpen(&file, path, "w") == 0 && file)
        return true;
    file = nullptr;
    // plotOpenStart already holds the plot's arc step, so a failed open has to give it back here.
    arcStep.restore();
    return false;
}

bool PlotFileDevice::putStartString(const TsPlotParam& s, const char* after)
{
    // The string goes in as an argument, not as the format, so a "%" in it is written as it
    // stands.
    return !s.startStringOn || put("%s%s", plotEscapes(s.startString, sizeof s.startString).c_str(), after);
}

int PlotFileDevice::closeFile(const char* trailer)
{
    if (!file) {
        arcStep.restore();
        return 1;
    }
    bool ok = put("%s", trailer);
    const TsPlotParam& s = TgPlotParam;
    // The end string follows the trailer and is skipped once the trailer has failed.
    if (ok && s.endStringOn)
        ok = put("%s", plotEscapes(s.endString, sizeof s.endString).c_str());
    // Tested again because a failed put has already closed the file and cleared the pointer.
    if (file) {
        // The last of the output reaches the file only now.
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
    }
    arcStep.restore();
    return plotResult(ok);
}

}  // namespace output
