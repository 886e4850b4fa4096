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
#include "output/plot_internal.h"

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
// The user line type of HP-GL/2: its pieces and the whole command text.
constexpr size_t kUlPieceChars = 11;
constexpr size_t kUlTextChars = 127;

struct HpglDevice {
    FILE* file = nullptr;
    bool hpgl2 = true;  // before any open
    int monochrome = 0;
    double u = 40;      // plotter units per millimetre
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double lineTypeLength[kLineTypes + 1] = {};
    int penMap[kPenMapEntries] = {}, altPenMap[kPenMapEntries] = {}, velocities[kPenMapEntries] = {};
    double threshold = 0;
    double measure = 0;
    int lineType = kPlotUnset, penWidth = kPlotUnset, pen = kPlotUnset;
    bool openPU = false;
    int lineTypeSign = 0;
    output::ArcStepSave arcStep;
};
HpglDevice dev;

void abandon() { output::plotAbandon(dev.file, dev.arcStep); }

template <typename... A>
bool put(const char* format, A... args)
{
    return output::plotPut(dev.file, dev.arcStep, format, args...);
}

int result(bool written) { return output::plotResult(written); }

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
int endOpen(bool drawn, const char* ending = "PU")
{
    if (!drawn)
        return 0;
    if (!put(ending))
        return 1;
    dev.openPU = true;
    return 0;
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
    if (pen != dev.pen) {
        dev.measure = 0;
        write = true;
    } else if (dev.threshold > 0 && dev.measure >= dev.threshold) {
        pen = penMapEntry(dev.altPenMap, index);
        dev.measure = 0;
        write = pen != dev.pen;
    }
    if (write) {
        if (!put("SP%d", pen))
            return false;
        dev.openPU = false;
    }
    dev.pen = pen;
    return true;
}

// The numbers after the first ',' of an HP-GL/2 line-type string as the
// text of its "UL" command. false for a string without ',' or one whose
// numbers do not fit the command.
bool userLineType(const char* type, double scale, std::string& text)
{
    const size_t n = strnlen(type, sizeof TgPlotParam.lineTypes[0]);
    const char* comma = static_cast<const char*>(std::memchr(type, ',', n));
    if (!comma)
        return false;
    const std::string rest(comma + 1, n - size_t(comma + 1 - type));
    text.clear();
    size_t i = 0;
    while (i < rest.size()) {
        const size_t j = rest.find_first_of(" ,\t", i);
        const std::string piece = rest.substr(i, j == std::string::npos ? std::string::npos : j - i);
        i = j == std::string::npos ? rest.size() : j + 1;
        if (piece.empty())
            continue;
        char number[64];
        TqSprintf(number, sizeof number, ",%.4lf", std::atof(piece.c_str()) * scale);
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
        if (!dev.hpgl2)
            continue;
        std::string text;
        if (!userLineType(type, scale, text)) {
            abandon();
            return false;
        }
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
    if (!dev.file)
        return 1;
    if (!at)
        return 0;
    const output::PlotWire w = output::plotWire(*at, colourIndex(at->color));
    const TsPlotParam& s = TgPlotParam;
    if (w.style != dev.lineType) {
        dev.lineType = w.style;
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
            return 1;
        dev.openPU = false;
    }
    if (dev.hpgl2) {
        if (w.width != dev.penWidth) {
            if (!put("PUPW%lf", s.penWidthFactor * s.penWidths[(w.width >= 1 ? w.width : 1) - 1] * s.unitScale))
                return 1;
            dev.penWidth = w.width;
        }
        dev.openPU = false;
    }
    return result(selectPen(w.color));
}

int hpglSetFaceAttributes(const DshadeAt* at)
{
    if (!dev.file)
        return 1;
    if (!at)
        return 0;
    return result(selectPen(colourIndex(at->frontColor)));
}

int hpglPoints(int count, const float* xy)
{
    if (!dev.file)
        return 1;
    bool any = false;
    for (int i = 0; xy && i < count; ++i) {
        float a[2], b[2];
        if (output::plotClip(xy + 2 * i, xy + 2 * i, a, b) == DI_CLIP_REJECTED)
            continue;
        dev.measure += 1;
        if (!putSegment("PU%f,%fPD%f,%f", a, a))
            return 1;
        any = true;
    }
    return endOpen(any);
}

int hpglLine(const float* p, const float* q)
{
    if (!dev.file)
        return 1;
    if (!p || !q)
        return 0;
    float a[2], b[2];
    if (output::plotClip(p, q, a, b) == DI_CLIP_REJECTED)
        return 0;
    if (!penUp() || !putSegment("%f,%fPD%f,%fPU", a, b))
        return 1;
    grow(a, b);
    dev.openPU = true;
    return 0;
}

int hpglPolyline(int count, const float* xy)
{
    if (!dev.file)
        return 1;
    bool inRun = false, drawn = false;
    for (int i = 0; xy && i + 1 < count; ++i) {
        float a[2], b[2];
        if (output::plotClip(xy + 2 * i, xy + 2 * i + 2, a, b) == DI_CLIP_REJECTED) {
            inRun = false;
            continue;
        }
        bool ok;
        if (inRun)
            ok = putPoint(",%f,%f", b);
        else
            ok = ((dev.openPU && !drawn) || put("PU")) && putSegment("%f,%fPD%f,%f", a, b);
        if (!ok)
            return 1;
        grow(a, b);
        inRun = drawn = true;
    }
    return endOpen(drawn);
}

int hpglPolygon(int loops, const int* loopCounts, int totalPoints, const float* xy)
{
    if (!dev.file)
        return 1;
    bool anyDrawn = false;
    int first = 0;
    for (int l = 0; loopCounts && xy && l < loops; ++l) {
        const int n = loopCounts[l];
        // Loops take their points in turn; a count that would run past the
        // points handed over ends the polygon there.
        if (n < 0 || n > totalPoints - first)
            break;
        if (l >= 1 && anyDrawn && !put("PM1"))
            return 1;
        bool loopDrawn = false, inRun = false;
        float loopFirst[2] = {0, 0}, last[2] = {0, 0};
        for (int j = 1; j < n; ++j) {
            const float* p = xy + 2 * size_t(first + j - 1);
            float a[2], b[2];
            if (output::plotClip(p, p + 2, a, b) == DI_CLIP_REJECTED) {
                inRun = false;
                continue;
            }
            bool ok;
            if (!anyDrawn) {
                ok = penUp() && putPoint("%f,%f", a) && putSegment("PM0PD%f,%f,%f,%f", a, b);
            } else if (!loopDrawn) {
                // A later loop starts with the pen up, so that the edge
                // does not join it to the loop before.
                ok = putPoint("PU%f,%f", a) && putPoint("PD%f,%f", b);
            } else if (inRun) {
                ok = putPoint(",%f,%f", b);
            } else {
                ok = putSegment(",%f,%f,%f,%f", a, b);
            }
            if (!ok)
                return 1;
            if (!loopDrawn) {
                loopFirst[0] = a[0];
                loopFirst[1] = a[1];
            }
            grow(a, b);
            last[0] = b[0];
            last[1] = b[1];
            loopDrawn = anyDrawn = inRun = true;
        }
        if (loopDrawn && (std::fabs(last[0] - loopFirst[0]) > 0.01f || std::fabs(last[1] - loopFirst[1]) > 0.01f) &&
            !putPoint(",%f,%f", loopFirst))
            return 1;
        first += n;
    }
    // Polygon mode closed, filled, edged, pen up.
    return endOpen(anyDrawn, "PM2FPEPPU");
}

bool uprightSheet()
{
    const TsPlotParam& s = TgPlotParam;
    return (s.userSizeOn && s.userHeight > s.userWidth) || s.paperHeight > s.paperWidth;
}

int hpglText(const float* p, const char* text)
{
    if (!dev.file)
        return 1;
    if (!p || !text)
        return 0;
    float a[2], b[2];
    if (output::plotClip(p, p, a, b) == DI_CLIP_REJECTED)
        return 0;
    const char* format = uprightSheet() ? "DI0,1SD3,12,4,6LO13LB%s%c" : "DI-1,0SD3,12,4,6LO13LB%s%c";
    if (!penUp() || !putPoint("%f,%f", a) || !put(format, text, kLabelEnd))
        return 1;
    dev.openPU = false;
    return 0;
}

int hpglFacets(int count, const float* facets)
{
    if (!dev.file)
        return 1;
    if (!kernel::pub().curView)
        return 0;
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
    if (!written)
        return 1;
    return endOpen(any);
}

int hpglHierPline3(double tolerance, int branching, const float*, const float*, const void* nodes,
                   const void* points)
{
    if (!dev.file)
        return 1;
    const bool clip = output::plotClipOn();
    bool firstAfterDown = true, restart = true;
    auto begin = [&](const float start[2]) {
        if (!penUp())
            return false;
        dev.openPU = true;
        if (clip)
            return true;
        if (!putPoint("%f,%fPD", start))
            return false;
        dev.openPU = false;
        return true;
    };
    auto segment = [&](const float p[2], const float q[2]) {
        if (!clip) {
            const bool ok = putPoint(firstAfterDown ? "%f,%f" : ",%f,%f", q);
            firstAfterDown = false;
            grow(p, q);
            return ok;
        }
        float a[2], b[2];
        const int code = output::plotClip(p, q, a, b);
        if (code == DI_CLIP_REJECTED) {
            if (restart)
                return true;
            dev.openPU = restart = true;
            return put("PU");
        }
        bool ok;
        if (restart) {
            ok = putSegment("%f,%fPD%f,%f", a, b);
            dev.openPU = false;
        } else {
            ok = putPoint(",%f,%f", b);
        }
        grow(a, b);
        if (!ok)
            return false;
        if (code == DI_CLIP_END_MOVED || code == DI_CLIP_BOTH_MOVED) {
            dev.openPU = restart = true;
            return put("PU");
        }
        restart = false;
        return true;
    };
    const bool walked = output::plotHierWalk(tolerance, branching, nodes, points, begin, segment);
    if (!dev.file)
        return 1;
    (void)walked;  // an unusable record draws nothing more than its pen-up
    return endOpen(!dev.openPU);
}

}  // namespace

namespace output {

// setPipe, clearRect, clear and frame stay the installer's do-nothing entries.
void hpglDeviceEntries(DispDevTable& t)
{
    t.setAttributes = hpglSetAttributes;
    t.setFaceAttributes = hpglSetFaceAttributes;
    t.points = hpglPoints;
    t.line = hpglLine;
    t.polyline = hpglPolyline;
    t.polygon = hpglPolygon;
    t.text = hpglText;
    t.echoLine = plotEchoLine<hpglLine>;
    t.echoPolyline = plotEchoPolyline<hpglPolyline>;
    t.facets = hpglFacets;
    t.hierPline3 = hpglHierPline3;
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
    if (!settings || !path)
        return 1;
    const TsPlotParam& s = *settings;
    double scale = 1;
    if (diGetDwgScale(&scale) != 0)
        return 1;
    // A plot still open is ended with what it has.
    if (dev.file)
        abandon();
    dev.arcStep.hold(s.arcStep);
    // A unit of no size gives no plotter frame.
    if (!(s.plotterUnit > 0)) {
        dev.arcStep.restore();
        return 1;
    }
    dev.u = 1 / s.plotterUnit;
    const double W = s.userSizeOn ? s.userWidth : s.paperWidth;
    const double H = s.userSizeOn ? s.userHeight : s.paperHeight;
    std::memcpy(dev.penMap, s.penMap, kCopied * sizeof(int));
    std::memcpy(dev.altPenMap, s.altPenMap, kCopied * sizeof(int));
    std::memcpy(dev.velocities, s.penVelocities, kCopied * sizeof(int));
    dev.monochrome = s.monochrome;
    if (s.outputKind == kOutputKindHpgl)
        dev.hpgl2 = false;
    else if (s.outputKind == kOutputKindHpgl2)
        dev.hpgl2 = true;
    dev.lineType = dev.penWidth = dev.pen = kPlotUnset;
    dev.threshold = (dev.u * s.penChangeLength) * (dev.u * s.penChangeLength);
    dev.measure = 0;

    if (TqFileOpen(&dev.file, path, "w") != 0 || !dev.file) {
        dev.file = nullptr;
        dev.arcStep.restore();
        return 1;
    }
    const double Wp = std::trunc(dev.u * W + 0.5), Hp = std::trunc(dev.u * H + 0.5);
    dev.x1 = float(std::trunc(0.5 - Wp * 0.5 * scale));
    dev.y1 = float(std::trunc(0.5 - Hp * 0.5 * scale));
    dev.x2 = float(std::trunc(Wp * scale + dev.x1 + 0.5));
    dev.y2 = float(std::trunc(Hp * scale + dev.y1 + 0.5));

    if (s.startStringOn && !put("%s", output::plotEscapes(s.startString, sizeof s.startString).c_str()))
        return 1;
    if (dev.hpgl2 && !put("BP"))
        return 1;
    if (!put("INRO0IP%d,%d,%d,%dSC;", int(dev.x1), int(dev.y1), int(dev.x2), int(dev.y2)))
        return 1;
    dev.lineTypeSign = s.lineTypeSign;
    if (!writeLineTypes(s) || !writePens(s))
        return 1;
    if (dev.hpgl2 && (!put("ST%d", s.sortSetting) || !put("WU0")))
        return 1;
    if (!put("PU") || !put("PA0,0") || !put("LTPUPWSP16"))
        return 1;
    dev.openPU = false;
    return 0;
}

int d_hpgl_close()
{
    if (!dev.file) {
        dev.arcStep.restore();
        return 1;
    }
    bool ok = put("PUSP0;");
    const TsPlotParam& s = TgPlotParam;
    if (ok && s.endStringOn)
        ok = put("%s", output::plotEscapes(s.endString, sizeof s.endString).c_str());
    if (dev.file) {
        // The last of the output reaches the file only now.
        ok = std::fclose(dev.file) == 0 && ok;
        dev.file = nullptr;
    }
    dev.arcStep.restore();
    return result(ok);
}
