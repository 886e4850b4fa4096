// The PostScript device (device 3): Encapsulated PostScript, or one-page
// PostScript for output kind 8, written straight to the file as the
// primitives arrive, in millimetres of the paper.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/plot_devices.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/tables.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "kernel/kernel.h"
#include "output/plot_internal.h"

namespace {

using output::kPenMapEntries;

// Points per millimetre, 72 / 25.4 as a float.
constexpr double K = 2.8346457481384277;
constexpr int kOutputKindPostScript = 8;
constexpr int kDashStyles = 15;   // styles 1 to 15 may have a dash pattern
constexpr int kLastStyle = 16;
constexpr int kPenMapCopied = 32;
constexpr uint8_t kEsc = 27;

struct EpsDevice {
    FILE* file = nullptr;
    output::ArcStepSave arcStep;
    output::PlotAttrState attrs;
    int penMap[kPenMapEntries] = {};
};
EpsDevice dev;

void abandon() { output::plotAbandon(dev.file, dev.arcStep); }

template <typename... A>
bool put(const char* format, A... args)
{
    return output::plotPut(dev.file, dev.arcStep, format, args...);
}

int result(bool written) { return output::plotResult(written); }

// Start and end strings: each "ESC", in any case, is the escape character.
std::string withEscapes(const char* text, size_t size)
{
    std::string out;
    const size_t n = strnlen(text, size);
    for (size_t i = 0; i < n; ++i) {
        if (i + 3 <= n && strncasecmp(text + i, "ESC", 3) == 0) {
            out += char(kEsc);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

_Dcolor paletteColor(int index)
{
    if (index >= 0 && index < 32)
        return TgColorEnv.palette[index];
    return _Dcolor{0, 0, 0};
}

// The dash list of a line-type string "period,dash dash ...": the numbers
// after the first ',' scaled to the plot. Numbers that are negative or no
// numbers at all count as 0; a list without a positive length is solid
// (PostScript refuses it). false for a string without ','.
bool dashList(const char* lineType, double scale, std::string& list)
{
    const char* comma = static_cast<const char*>(std::memchr(lineType, ',', strnlen(lineType, 128)));
    if (!comma)
        return false;
    std::string rest(comma + 1, strnlen(lineType, 128) - size_t(comma + 1 - lineType));
    list.clear();
    bool anyLength = false;
    size_t i = 0;
    while (i < rest.size()) {
        const size_t j = rest.find_first_of(" ,\t", i);
        const std::string piece = rest.substr(i, j == std::string::npos ? std::string::npos : j - i);
        i = j == std::string::npos ? rest.size() : j + 1;
        if (piece.empty())
            continue;
        double v = std::strtod(piece.c_str(), nullptr) * scale;
        if (!std::isfinite(v) || v < 0)
            v = 0;
        anyLength = anyLength || v > 0;
        char number[64];
        TqSprintf(number, sizeof number, "%.4lf ", v);
        list += number;
    }
    if (!anyLength)
        list.clear();
    return true;
}

bool writeHeader(const TsPlotParam& s, int W, int H)
{
    const bool full = s.outputKind == kOutputKindPostScript;
    bool ok = put(full ? "%%!PS-Adobe-3.0\n" : "%%!PS-Adobe-3.0 EPSF-3.0\n") &&
              put("%%%%BoundingBox: %d %d %d %d\n", 0, 0, W, H);
    if (ok && full)
        ok = put("%%%%DocumentMedia: Regular %d %d () () ()\n", W, H);
    ok = ok && put("%%%%Creator: TQ\n") && put("%%%%EndComments\n") && put("%%%%BeginDefaults\n");
    if (ok && full)
        ok = put("%%%%PageMedia: Regular\n");
    ok = ok && put("%%%%EndDefaults\n") && put("%%%%BeginProlog\n") && put("%%%%EndProlog\n") &&
         put("%%%%BeginSetup\n");
    if (ok && full)
        ok = put("<</PageSize [%d %d] >> setpagedevice\n", W, H);
    return ok && put("%%%%EndSetup\n") && put("%%%%Page: plot 1\n") && put("save\n") &&
           put("%f %f scale\n", K, K) &&
           put("/S {stroke} def\n/M {moveto} def\n/D {lineto} def\n/LW {setlinewidth} def\n") &&
           put("/LT0 {[] 0 setdash} def\n");
}

// Every style the attribute entry can write gets a definition: those
// without a dash pattern are solid.
int writeLineTypes(const TsPlotParam& s)
{
    const YkDispPubVars& v = kernel::pub();
    for (int i = 1; i <= kLastStyle; ++i) {
        std::string list;
        if (i <= kDashStyles && v.plotLineStyles[i][0] != '\0') {
            if (!dashList(s.lineTypes[i], s.dashFactor * s.unitScale, list))
                return 1;
        }
        if (!put("/LT%d {[%s] 0 setdash} def\n", i, list.c_str()))
            return 1;
    }
    return 0;
}

bool writeColor(int number, _Dcolor c)
{
    return put("/C%d {%.2lf %.2lf %.2lf setrgbcolor} def\n", number, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Palette entries 1 to N, then every other colour number the pen map can
// name (entry 0 too, which a colour found in no palette entry takes).
bool writeColors(const TsPlotParam& s)
{
    const int n = output::paletteCount();
    auto colorOf = [&](int number) { return paletteColor(s.monochrome ? s.penMap[15] : number); };
    std::set<int> defined;
    for (int i = 1; i <= n; ++i) {
        if (!writeColor(i, colorOf(i)))
            return false;
        defined.insert(i);
    }
    for (int pen : dev.penMap)
        if (defined.insert(pen).second && !writeColor(pen, colorOf(pen)))
            return false;
    return true;
}

// The replacement of white and of black (or the background) in the
// embedded picture, by pen map entries 15 and 16.
void replacePixel(uint8_t* px)
{
    const TsPlotParam& s = TgPlotParam;
    const int white = s.penMap[15], black = s.penMap[16];
    auto setTo = [px](_Dcolor c) {
        px[0] = c.r;
        px[1] = c.g;
        px[2] = c.b;
    };
    if (px[0] >= 250 && px[1] >= 250 && px[2] >= 250) {
        if (white != 15)
            setTo(paletteColor(white));
        return;
    }
    const _Dcolor& bg = TgColorEnv.background;
    const bool dark = px[0] <= 5 && px[1] <= 5 && px[2] <= 5;
    const bool background = !TgColorEnv.gradient && !TgBkgdImage.on && std::abs(px[0] - bg.r) <= 5 &&
                            std::abs(px[1] - bg.g) <= 5 && std::abs(px[2] - bg.b) <= 5;
    if ((dark || background) && black != 16)
        setTo(paletteColor(black));
}

int writePicture(const TsPlotParam& s, double scale)
{
    TsDspPixelData& pic = TgDspPixelData;
    if (!pic.pixels || pic.width <= 0 || pic.height <= 0)
        return 1;
    const int pw = pic.width, ph = pic.height;
    const bool q = s.rotation == 90 || s.rotation == 270;
    const TsPlotArea& a = TgPlotArea;
    const double spanX = double(a.x1 - a.x0) * scale, spanY = double(a.y1 - a.y0) * scale;
    // A plot area without width or height has no scale for the picture.
    if (!(spanX > 0) || !(spanY > 0))
        return 1;
    const float mx = float(pw * K / ((q ? spanY : spanX) * K));
    const float my = float(ph * K / ((q ? spanX : spanY) * K));
    const double m = mx > my ? mx : my;
    const double tx = a.x0 * scale;
    const double ty = q ? a.y0 * scale : spanY - ph / m + a.y0 * scale;
    bool ok = put("/picstr %d string def\n", 3 * (q ? ph : pw)) && put("%f %f translate\n", tx, ty) &&
              put("%d %d 8\n", q ? ph : pw, q ? pw : ph) && put("[%f %f %f %f %f %f]\n", m, 0.0, 0.0, m, 0.0, 0.0) &&
              put("{currentfile picstr readhexstring pop}\n") && put("false 3\n") && put("colorimage\n");
    auto pixel = [&](int row, int col) {
        uint8_t* px = pic.pixels + (size_t(row) * size_t(pw) + size_t(col)) * 4;
        replacePixel(px);
        return put("%02x%02x%02x", px[0], px[1], px[2]);
    };
    if (!q) {
        for (int r = 0; ok && r < ph; ++r)
            for (int c = 0; ok && c < pw; ++c)
                ok = pixel(r, c);
    } else {
        for (int c = 0; ok && c < pw; ++c)
            for (int r = ph - 1; ok && r >= 0; --r)
                ok = pixel(r, c);
    }
    return result(ok && put("\n") && put("%f %f translate\n", -tx, -ty));
}

// ---- Entries --------------------------------------------------------------------

int epsSetAttributes(const DwireAt* at)
{
    if (!dev.file)
        return 1;
    if (!at)
        return 0;
    dev.attrs.beginWire();
    const output::PlotWire w = output::plotWire(*at);
    output::PlotAttrState& st = dev.attrs;
    bool ok = true;
    if (w.style != st.lastStyle)
        ok = put(" LT%d", w.style);
    if (ok && w.width != st.lastWidth)
        ok = put(" %lf LW", output::plotPenWidth(w.width));
    const int color = dev.penMap[w.color];
    if (ok && color != st.lastColor)
        ok = put(" C%d", color);
    st.lastStyle = w.style;
    st.lastWidth = w.width;
    st.lastColor = color;
    return result(ok);
}

int epsSetFaceAttributes(const DshadeAt* at)
{
    if (!dev.file)
        return 1;
    if (!at)
        return 0;
    const int color = dev.penMap[output::paletteIndexOf(at->frontColor)];
    bool ok = true;
    if (color != dev.attrs.lastFaceColor)
        ok = put(" C%d", color);
    dev.attrs.lastFaceColor = color;
    return result(ok);
}

int epsPoints(int count, const float* xy)
{
    if (!dev.file)
        return 1;
    for (int i = 0; xy && i < count; ++i) {
        float a[2], b[2];
        if (output::plotClip(xy + 2 * i, xy + 2 * i, a, b) == DI_CLIP_REJECTED)
            continue;
        if (!put(" %f %f M %f %f D S", a[0], a[1], b[0], b[1]))
            return 1;
    }
    return 0;
}

int epsLine(const float* p, const float* q)
{
    if (!dev.file)
        return 1;
    if (!p || !q)
        return 0;
    float a[2], b[2];
    if (output::plotClip(p, q, a, b) == DI_CLIP_REJECTED)
        return 0;
    return result(put(" %f %f M %f %f D S", a[0], a[1], b[0], b[1]));
}

int epsPolyline(int count, const float* xy)
{
    if (!dev.file)
        return 1;
    bool down = false;
    for (int i = 0; xy && i + 1 < count; ++i) {
        float a[2], b[2];
        bool ok = true;
        if (output::plotClip(xy + 2 * i, xy + 2 * i + 2, a, b) == DI_CLIP_REJECTED) {
            if (down)
                ok = put(" S");
            down = false;
        } else {
            ok = down ? put(" %f %f D", b[0], b[1]) : put(" %f %f M %f %f D", a[0], a[1], b[0], b[1]);
            down = true;
        }
        if (!ok)
            return 1;
    }
    return result(put(" S"));
}

std::vector<float> floatsOf(int count, const int* xy)
{
    std::vector<float> out;
    for (int i = 0; xy && i < 2 * count; ++i)
        out.push_back(float(xy[i]));
    return out;
}

int epsEchoLine(const int* p, const int* q)
{
    if (!p || !q)
        return epsLine(nullptr, nullptr);
    const float a[2] = {float(p[0]), float(p[1])}, b[2] = {float(q[0]), float(q[1])};
    return epsLine(a, b);
}

int epsEchoPolyline(int count, const int* xy)
{
    const std::vector<float> f = floatsOf(count, xy);
    return epsPolyline(count, f.empty() ? nullptr : f.data());
}

int epsPolygon(int loops, const int* loopCounts, int totalPoints, const float* xy)
{
    if (!dev.file)
        return 1;
    if (!put(" newpath"))
        return 1;
    bool anyVisible = false;
    int first = 0;
    for (int k = 0; loopCounts && xy && k < loops; ++k) {
        const int n = loopCounts[k];
        // Loops take their points in turn; a count that would run past the
        // points handed over ends the polygon there.
        if (n < 0 || n > totalPoints - first)
            break;
        if (k > 0 && anyVisible && !put(" closepath"))
            return 1;
        bool down = false, loopVisible = false;
        for (int i = 0; i + 1 < n; ++i) {
            const float* p = xy + 2 * size_t(first + i);
            float a[2], b[2];
            if (output::plotClip(p, p + 2, a, b) == DI_CLIP_REJECTED) {
                down = false;
                continue;
            }
            bool ok;
            if (down)
                ok = put(" %f %f D", b[0], b[1]);
            else if (!loopVisible)
                ok = put(" %f %f M %f %f D", a[0], a[1], b[0], b[1]);
            else
                ok = put(" %f %f D %f %f D", a[0], a[1], b[0], b[1]);
            if (!ok)
                return 1;
            down = loopVisible = anyVisible = true;
        }
        first += n;
    }
    if (anyVisible && !put(" eofill"))
        return 1;
    return 0;
}

int epsText(const float* p, const char* text)
{
    if (!dev.file)
        return 1;
    if (!p || !text)
        return 0;
    float a[2], b[2];
    if (output::plotClip(p, p, a, b) == DI_CLIP_REJECTED)
        return 0;
    std::string s = "(";
    for (const char* c = text; *c; ++c) {
        if (*c == '\\' || *c == '(' || *c == ')')
            s += '\\';
        s += *c;
    }
    s += ")";
    return result(put(" %f %f M", a[0], a[1]) && put(" %s show", s.c_str()));
}

int epsFacets(int count, const float* facets)
{
    if (!dev.file)
        return 1;
    if (!kernel::pub().curView)
        return 0;
    const bool written = output::plotFacetOutlines(
        count, facets,
        [](bool first, const float a[2], const float b[2]) {
            return put(first ? " %f %f M %f %f D" : " %f %f D %f %f D", a[0], a[1], b[0], b[1]);
        },
        [](const float start[2]) { return put(" %f %f D S", start[0], start[1]); });
    return result(written);
}

int epsHierPline3(double tolerance, int branching, const float*, const float*, const void* nodes,
                  const void* points)
{
    if (!dev.file)
        return 1;
    bool down = false;
    const bool clip = output::plotClipOn();
    auto begin = [&](const float start[2]) { return clip || put(" %f %f M", start[0], start[1]); };
    auto segment = [&](const float p[2], const float q[2]) {
        if (!clip)
            return put(" %f %f D", q[0], q[1]);
        float a[2], b[2];
        const int code = output::plotClip(p, q, a, b);
        if (code == DI_CLIP_REJECTED) {
            const bool ok = !down || put(" S");
            down = false;
            return ok;
        }
        bool ok = down ? put(" %f %f D", b[0], b[1]) : put(" %f %f M %f %f D", a[0], a[1], b[0], b[1]);
        down = true;
        if (ok && (code == DI_CLIP_END_MOVED || code == DI_CLIP_BOTH_MOVED)) {
            ok = put(" S");
            down = false;
        }
        return ok;
    };
    const bool walked = output::plotHierWalk(tolerance, branching, nodes, points, begin, segment);
    if (!dev.file)
        return 1;
    if (!walked && !clip)
        return 0;
    return result(put(" S"));
}

}  // namespace

namespace output {

void epsDeviceEntries(DispDevTable& t)
{
    t.setAttributes = epsSetAttributes;
    t.setFaceAttributes = epsSetFaceAttributes;
    t.points = epsPoints;
    t.line = epsLine;
    t.polyline = epsPolyline;
    t.polygon = epsPolygon;
    t.text = epsText;
    t.echoLine = epsEchoLine;
    t.echoPolyline = epsEchoPolyline;
    t.facets = epsFacets;
    t.hierPline3 = epsHierPline3;
}

}  // namespace output

int d_eps_open(const char* path, const TsPlotParam* settings)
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
    const double w = s.userSizeOn ? s.userWidth : s.paperWidth;
    const double h = s.userSizeOn ? s.userHeight : s.paperHeight;
    std::memcpy(dev.penMap, s.penMap, kPenMapCopied * sizeof(int));
    dev.attrs.reset();

    if (TqFileOpen(&dev.file, path, "w") != 0 || !dev.file) {
        dev.file = nullptr;
        dev.arcStep.restore();
        return 1;
    }
    if (s.startStringOn && !put("%s\n", withEscapes(s.startString, sizeof s.startString).c_str()))
        return 1;
    const int W = int(std::trunc(w * K * scale + 0.5)), H = int(std::trunc(h * K * scale + 0.5));
    if (!writeHeader(s, W, H))
        return 1;
    if (writeLineTypes(s) != 0) {
        abandon();
        return 1;
    }
    if (!writeColors(s) || !put("/Helvetica findfont %d scalefont setfont\n", 4))
        return 1;
    if (!TgDspPtrs.plotImageQuery || !TgDspPtrs.plotImageQuery() || s.plainOutput)
        return 0;
    if (writePicture(s, scale) != 0) {
        abandon();
        return 1;
    }
    return 0;
}

int d_eps_close()
{
    if (!dev.file) {
        dev.arcStep.restore();
        return 1;
    }
    bool ok = put("\nrestore\nshowpage\n%%%%EOF\n");
    const TsPlotParam& s = TgPlotParam;
    if (ok && s.endStringOn)
        ok = put("%s", withEscapes(s.endString, sizeof s.endString).c_str());
    if (dev.file) {
        // The last of the output reaches the file only now.
        ok = std::fclose(dev.file) == 0 && ok;
        dev.file = nullptr;
    }
    dev.arcStep.restore();
    return result(ok);
}
