// The HP-GL device (device 2): HP-GL or HP-GL/2 plotter commands written
// straight to the file as the primitives arrive. Device coordinates are
// millimetres of the paper; the file carries plotter units.
#include <morvel/core.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/plot_devices.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/tables.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "output/plot_device.h"

namespace {

using output::kPenMapEntries;
using output::kPlotUnset;

constexpr int kOutputKindHpgl = 1;
constexpr int kOutputKindHpgl2 = 2;
constexpr int kLineTypes = 15;   // line types 1 to 15 have a pattern length
constexpr int kCopied = 32;      // entries of the pen tables the open copies
constexpr int kMonochromeIndex = 15;
constexpr int kBackgroundIndex = 16;
constexpr int kColourTolerance = 5;
constexpr char kLabelEnd = 3;
constexpr unsigned char kFirstPrintable = 32, kDelete = 127;
// The user line type of HP-GL/2: its pieces and the whole command text.
constexpr size_t kUlPieceChars = 11;
constexpr size_t kUlTextChars = 127;

// The pen of the attribute state (attrs.lastColor) is the plotter pen that
// the pen maps chose; its style and width the line type and pen width sent.
struct HpglDevice : output::PlotFileDevice {
    bool hpgl2 = true;  // before any open
    int monochrome = 0;
    double u = 40;      // plotter units per millimetre
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double lineTypeLength[kLineTypes + 1] = {};
    int altPenMap[kPenMapEntries] = {}, velocities[kPenMapEntries] = {};
    double threshold = 0;
    double measure = 0;
    bool openPU = false;
    int lineTypeSign = 0;
};
HpglDevice dev;

template <typename... A>
bool put(const char* format, A... args)
{
    return dev.put(format, args...);
}

double X(float mm)
{
    return double(mm) * dev.u;
}

// A point pair in plotter units, for "%f,%f".
bool putPoint(const char* format, const float p[2])
{
    return put(format, X(p[0]), X(p[1]));
}

bool putSegment(const char* format, const float a[2], const float b[2])
{
    return put(format, X(a[0]), X(a[1]), X(b[0]), X(b[1]));
}

// "PU" unless the file already ends with an open pen-up command.
bool penUp()
{
    return dev.openPU || put("PU");
}

// A primitive that drew anything ends with a pen-up command left open for
// the next one's coordinates.
bool endOpen(bool drawn, const char* ending = "PU")
{
    if (!drawn)
        return true;
    if (!put(ending))
        return false;
    dev.openPU = true;
    return true;
}

// A label's text as data: the label terminator and the other control bytes
// would end the label or act on the plotter, so they are left out.
std::string labelText(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= kFirstPrintable && byte != kDelete)
            out += *c;
    }
    return out;
}

void grow(const float a[2], const float b[2])
{
    const double dx = X(b[0]) - X(a[0]), dy = X(b[1]) - X(a[1]);
    dev.measure += dx * dx + dy * dy;
}

bool near(_Dcolor a, _Dcolor b)
{
    return std::abs(a.r - b.r) <= kColourTolerance && std::abs(a.g - b.g) <= kColourTolerance &&
           std::abs(a.b - b.b) <= kColourTolerance;
}

int colourIndex(_Dcolor c)
{
    const int n = output::paletteCount();
    for (int k = 1; k <= n; ++k)
        if (near(TgColorEnv.palette[k], c))
            return k;
    return near(TgColorEnv.background, c) ? kBackgroundIndex : kMonochromeIndex;
}

int penMapEntry(const int (&map)[kPenMapEntries], int index)
{
    return index >= 0 && index < kPenMapEntries ? map[index] : map[0];
}

// The pen of a colour index, with the alternate pen once the pen has drawn
// its share.
bool selectPen(int index)
{
    if (dev.monochrome)
        index = kMonochromeIndex;
    int pen = penMapEntry(dev.penMap, index);
    bool write = false;
    int& current = dev.attrs.lastColor;
    if (pen != current) {
        dev.measure = 0;
        write = true;
    } else if (dev.threshold > 0 && dev.measure >= dev.threshold) {
        pen = penMapEntry(dev.altPenMap, index);
        dev.measure = 0;
        write = pen != current;
    }
    if (write) {
        if (!put("SP%d", pen))
            return false;
        dev.openPU = false;
    }
    current = pen;
    return true;
}

// The numbers after the first ',' of an HP-GL/2 line-type string as the
// text of its "UL" command. false for a string without ',' or one whose
// numbers do not fit the command.
bool userLineType(const char* type, double scale, std::string& text)
{
    std::vector<double> numbers;
    if (!output::plotDashNumbers(type, sizeof TgPlotParam.lineTypes[0], numbers))
        return false;
    text.clear();
    for (double n : numbers) {
        const double v = n * scale;
        if (!std::isfinite(v))
            return false;
        char number[64];
        TqSprintf(number, sizeof number, ",%.4lf", v);
        if (std::strlen(number) > kUlPieceChars || text.size() + std::strlen(number) > kUlTextChars)
            return false;
        text += number;
    }
    return true;
}

bool writeLineTypes(const TsPlotParam& s)
{
    const double scale = s.dashFactor * s.unitScale * dev.u;
    for (int i = 1; i <= kLineTypes; ++i) {
        const char* type = s.lineTypes[i];
        if (type[0] == '\0')
            continue;
        dev.lineTypeLength[i] = std::atof(type) * scale;
        if (!std::isfinite(dev.lineTypeLength[i]))
            return false;
        if (!dev.hpgl2)
            continue;
        std::string text;
        if (!userLineType(type, scale, text))
            return false;
        if (!put("UL%d%s", i, text.c_str()))
            return false;
    }
    return true;
}

bool writePens(const TsPlotParam& s)
{
    const int n = output::paletteCount();
    if (dev.hpgl2 && !put("NP%d", n + 1))
        return false;
    for (int k = 1; k <= n; ++k) {
        if (dev.hpgl2) {
            uint8_t r, g, b;
            paletteColor(s.monochrome ? s.penMap[kMonochromeIndex] : k, &r, &g, &b);
            if (!put("PC%d,%d,%d,%d", k, int(r), int(g), int(b)))
                return false;
        }
        if (!put("VS%d,%d", dev.velocities[k], k))
            return false;
    }
    return true;
}

// ---- Entries --------------------------------------------------------------------

int hpglSetAttributes(const DwireAt* at)
{
    return output::plotEntry(dev, at, [at] {
        const output::PlotWire w = output::plotWire(*at, colourIndex(at->color));
        output::PlotAttrState& st = dev.attrs;
        if (w.style != st.lastStyle) {
            st.lastStyle = w.style;
            bool ok;
            // A style that the mapping took outside the patterns draws solid.
            if (w.style == 0 || w.style > kLineTypes) {
                ok = put("LT");
            } else {
                const double dx = dev.x2 - dev.x1, dy = dev.y2 - dev.y1;
                const double diagonal = std::sqrt(dx * dx + dy * dy);
                const double L = diagonal > 0 ? dev.lineTypeLength[w.style] / diagonal * 100 : 0;
                ok = put("LTLT%d,%.3lf", dev.lineTypeSign == 1 ? -w.style : w.style, L);
            }
            if (!ok)
                return false;
            dev.openPU = false;
        }
        if (dev.hpgl2) {
            if (w.width != st.lastWidth) {
                if (!put("PUPW%lf", output::plotPenWidth(w.width)))
                    return false;
                st.lastWidth = w.width;
            }
            dev.openPU = false;
        }
        return selectPen(w.color);
    });
}

int hpglSetFaceAttributes(const DshadeAt* at)
{
    return output::plotEntry(dev, at, [at] { return selectPen(colourIndex(at->frontColor)); });
}

int hpglPoints(int count, const float* xy)
{
    return output::plotEntry(dev, true, [=] {
        bool any = false;
        auto point = [&any](const float a[2]) {
            dev.measure += 1;
            any = true;
            return putSegment("PU%f,%fPD%f,%f", a, a);
        };
        return output::plotPointWalk(count, xy, point) && endOpen(any);
    });
}

int hpglLine(const float* p, const float* q)
{
    return output::plotEntry(dev, p && q, [=] {
        return output::plotSegment(p, q, [](const float a[2], const float b[2]) {
            if (!penUp() || !putSegment("%f,%fPD%f,%fPU", a, b))
                return false;
            grow(a, b);
            dev.openPU = true;
            return true;
        });
    });
}

int hpglPolyline(int count, const float* xy)
{
    return output::plotEntry(dev, true, [=] {
        bool drawn = false;
        auto edge = [&drawn](const float a[2], const float b[2], bool joined) {
            const bool ok = joined ? putPoint(",%f,%f", b)
                                   : ((dev.openPU && !drawn) || put("PU")) && putSegment("%f,%fPD%f,%f", a, b);
            grow(a, b);
            drawn = true;
            return ok;
        };
        return output::plotPolylineWalk(count, xy, edge, [] { return true; }) && endOpen(drawn);
    });
}

int hpglPolygon(int loops, const int* loopCounts, int totalPoints, const float* xy)
{
    return output::plotEntry(dev, true, [=] {
        output::PlotLoop walk;
        auto begin = [](int k, const output::PlotLoop& w) { return k == 0 || !w.anyDrawn || put("PM1"); };
        auto edge = [](const float a[2], const float b[2], const output::PlotLoop& w) {
            bool ok;
            if (!w.anyDrawn)
                ok = penUp() && putPoint("%f,%f", a) && putSegment("PM0PD%f,%f,%f,%f", a, b);
            else if (!w.loopDrawn)
                // A later loop starts with the pen up, so that the edge
                // does not join it to the loop before.
                ok = putPoint("PU%f,%f", a) && putPoint("PD%f,%f", b);
            else if (w.inRun)
                ok = putPoint(",%f,%f", b);
            else
                ok = putSegment(",%f,%f,%f,%f", a, b);
            grow(a, b);
            return ok;
        };
        auto end = [](const output::PlotLoop& w) {
            const bool open = std::fabs(w.last[0] - w.first[0]) > 0.01f || std::fabs(w.last[1] - w.first[1]) > 0.01f;
            return !w.loopDrawn || !open || putPoint(",%f,%f", w.first);
        };
        // Polygon mode closed, filled, edged, pen up.
        return output::plotPolygonWalk(loops, loopCounts, totalPoints, xy, begin, edge, end, walk) &&
               endOpen(walk.anyDrawn, "PM2FPEPPU");
    });
}

bool uprightSheet()
{
    const TsPlotParam& s = TgPlotParam;
    return (s.userSizeOn && s.userHeight > s.userWidth) || s.paperHeight > s.paperWidth;
}

int hpglText(const float* p, const char* text)
{
    return output::plotEntry(dev, p && text, [=] {
        return output::plotSegment(p, p, [text](const float a[2], const float*) {
            const char* format = uprightSheet() ? "DI0,1SD3,12,4,6LO13LB%s%c" : "DI-1,0SD3,12,4,6LO13LB%s%c";
            if (!penUp() || !putPoint("%f,%f", a) || !put(format, labelText(text).c_str(), kLabelEnd))
                return false;
            dev.openPU = false;
            return true;
        });
    });
}

int hpglFacets(int count, const float* facets)
{
    return output::plotEntry(dev, output::plotHasView(), [=] {
        bool any = false;
        const bool written = output::plotFacetOutlines(
            count, facets,
            [](bool first, const float a[2], const float b[2]) {
                const bool ok =
                    first ? penUp() && putSegment("%f,%fPD%f,%f", a, b) : putSegment("PD%f,%f,%f,%f", a, b);
                if (ok) {
                    grow(a, b);
                    dev.openPU = false;
                }
                return ok;
            },
            [&any](const float start[2]) { return any = putPoint("PD%f,%f", start); });
        return written && endOpen(any);
    });
}

int hpglHierPline3(double tolerance, int branching, const float*, const float*, const void* nodes,
                   const void* points)
{
    return output::plotEntry(dev, true, [=] {
        bool firstAfterDown = true;
        auto start = [](const float* p) {
            if (!penUp())
                return false;
            dev.openPU = true;
            if (!p)
                return true;
            if (!putPoint("%f,%fPD", p))
                return false;
            dev.openPU = false;
            return true;
        };
        auto edge = [&firstAfterDown](const float a[2], const float b[2], bool joined) {
            bool ok;
            if (joined) {
                ok = putPoint(firstAfterDown ? "%f,%f" : ",%f,%f", b);
            } else {
                ok = putSegment("%f,%fPD%f,%f", a, b);
                dev.openPU = false;
            }
            firstAfterDown = false;
            grow(a, b);
            return ok;
        };
        auto gap = [] {
            dev.openPU = true;
            return put("PU");
        };
        // An unusable record draws nothing more than its pen-up.
        output::plotHierRuns(tolerance, branching, nodes, points, start, edge, gap);
        return dev.file && endOpen(!dev.openPU);
    });
}

}  // namespace

namespace output {

// setPipe, clearRect, clear and frame stay the installer's do-nothing entries.
void hpglDeviceEntries(DispDevTable& t)
{
    plotInstall(t, {hpglSetAttributes, hpglSetFaceAttributes, hpglPoints, hpglLine, hpglPolyline,
                    nullptr, hpglPolygon, hpglText, plotEchoLine<hpglLine>,
                    plotEchoPolyline<hpglPolyline>, hpglFacets, hpglHierPline3});
}

}  // namespace output

int paletteColor(int index, uint8_t* r, uint8_t* g, uint8_t* b)
{
    // Indexes beyond the palette's entries read as black.
    const _Dcolor c = index >= 0 && index < 32 ? TgColorEnv.palette[index] : _Dcolor{0, 0, 0};
    if (r)
        *r = c.r;
    if (g)
        *g = c.g;
    if (b)
        *b = c.b;
    return 0;
}

int d_hpgl_open(const char* path, const TsPlotParam* settings)
{
    double scale = 1;
    if (!output::plotOpenStart(dev, path, settings, scale))
        return 1;
    const TsPlotParam& s = *settings;
    // A unit of no size gives no plotter frame.
    if (!(s.plotterUnit > 0)) {
        dev.arcStep.restore();
        return 1;
    }
    dev.u = 1 / s.plotterUnit;
    const output::PlotPaper paper = output::plotPaper(s);
    const double Wp = std::trunc(dev.u * paper.width + 0.5), Hp = std::trunc(dev.u * paper.height + 0.5);
    const double x1 = std::trunc(0.5 - Wp * 0.5 * scale), y1 = std::trunc(0.5 - Hp * 0.5 * scale);
    int frame[4];
    // The plotter frame is written in whole plotter units.
    if (!output::plotFitsInt(x1, frame[0]) || !output::plotFitsInt(y1, frame[1]) ||
        !output::plotFitsInt(std::trunc(Wp * scale + x1 + 0.5), frame[2]) ||
        !output::plotFitsInt(std::trunc(Hp * scale + y1 + 0.5), frame[3])) {
        kernel::logAlert(output::kAlertPlotSettings);
        dev.arcStep.restore();
        return 1;
    }
    dev.x1 = float(frame[0]), dev.y1 = float(frame[1]), dev.x2 = float(frame[2]), dev.y2 = float(frame[3]);
    std::memcpy(dev.altPenMap, s.altPenMap, kCopied * sizeof(int));
    std::memcpy(dev.velocities, s.penVelocities, kCopied * sizeof(int));
    dev.monochrome = s.monochrome;
    if (s.outputKind == kOutputKindHpgl)
        dev.hpgl2 = false;
    else if (s.outputKind == kOutputKindHpgl2)
        dev.hpgl2 = true;
    dev.attrs.lastStyle = dev.attrs.lastWidth = dev.attrs.lastColor = kPlotUnset;
    dev.threshold = (dev.u * s.penChangeLength) * (dev.u * s.penChangeLength);
    dev.measure = 0;
    dev.lineTypeSign = s.lineTypeSign;

    if (!dev.openFile(path))
        return 1;
    const bool written = dev.putStartString(s, "") && (!dev.hpgl2 || put("BP")) &&
                         put("INRO0IP%d,%d,%d,%dSC;", frame[0], frame[1], frame[2], frame[3]) &&
                         writeLineTypes(s) && writePens(s) &&
                         (!dev.hpgl2 || (put("ST%d", s.sortSetting) && put("WU0"))) && put("PU") &&
                         put("PA0,0") && put("LTPUPWSP16");
    if (!written) {
        dev.end();
        return 1;
    }
    dev.openPU = false;
    return 0;
}

int d_hpgl_close()
{
    return dev.closeFile("PUSP0;");
}
