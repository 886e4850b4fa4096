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
#include <vector>

#include "kernel/kernel.h"
#include "output/plot_device.h"

namespace {

// Points per millimetre, 72 / 25.4 as a float.
constexpr double K = 2.8346457481384277;
// This kind changes only the header: it drops the EPSF mark and adds the media and page size.
// Everything after the setup section is the same for both kinds.
constexpr int kOutputKindPostScript = 8;
constexpr int kDashStyles = 15;   // styles 1 to 15 may have a dash pattern
// Style 16 has no pattern but can still be chosen by a wire, so it needs a definition like the
// rest.
constexpr int kLastStyle = 16;

// The one device state of this file: the entries, the header writers and the open and close all
// work on it, so only one PostScript plot can be under way at a time.
output::PlotFileDevice dev;

template <typename... A>
bool put(const char* format, A... args)
{
    // Calls with arguments spell a percent sign twice, as a printf format needs, while calls
    // without arguments spell it once: compare the texts of BoundingBox and Creator in
    // writeHeader. Keep to this when a text gains or loses arguments.
    return dev.put(format, args...);
}

int result(bool written) { return output::plotResult(written); }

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
    // The period before the ',' is not used here. With scale 0.5 the string "3,2 1" gives the list
    // "1.0000 0.5000 ", whose trailing blank does no harm inside the brackets.
    std::vector<double> numbers;
    if (!output::plotDashNumbers(lineType, sizeof TgPlotParam.lineTypes[0], numbers))
        return false;
    list.clear();
    bool anyLength = false;
    for (double n : numbers) {
        double v = n * scale;
        if (!std::isfinite(v) || v < 0)
            v = 0;
        anyLength = anyLength || v > 0;
        char number[64];
        TqSprintf(number, sizeof number, "%.4lf ", v);
        list += number;
    }
    // The empty list is still a success: it becomes "[] 0 setdash", a solid line.
    if (!anyLength)
        list.clear();
    return true;
}

bool writeHeader(const TsPlotParam& s, int W, int H)
{
    // W and H are whole points, since all of this stands before the scale command.
    const bool full = s.outputKind == kOutputKindPostScript;
    bool ok = put(full ? "%!PS-Adobe-3.0\n" : "%!PS-Adobe-3.0 EPSF-3.0\n") &&
              put("%%%%BoundingBox: %d %d %d %d\n", 0, 0, W, H);
    if (ok && full)
        ok = put("%%%%DocumentMedia: Regular %d %d () () ()\n", W, H);
    ok = ok && put("%%Creator: TQ\n") && put("%%EndComments\n") && put("%%BeginDefaults\n");
    if (ok && full)
        ok = put("%%PageMedia: Regular\n");
    ok = ok && put("%%EndDefaults\n") && put("%%BeginProlog\n") && put("%%EndProlog\n") &&
         put("%%BeginSetup\n");
    // setpagedevice belongs to a page of its own. In an encapsulated file it would reset the page
    // of the document that embeds it, so only the full kind gets it.
    if (ok && full)
        ok = put("<</PageSize [%d %d] >> setpagedevice\n", W, H);
    // The save is matched by the restore that d_eps_close writes. After the scale one unit is one
    // millimetre, so the entries can write coordinates, pen widths and dash lengths in
    // millimetres. The short names S, M, D and LW are what they write.
    return ok && put("%%EndSetup\n") && put("%%Page: plot 1\n") && put("save\n") &&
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
        // Whether a style has a pattern is read from the public variables, but the pattern itself
        // from the settings. A style that is set in the first and has no ',' in the second makes
        // the open fail.
        if (i <= kDashStyles && v.plotLineStyles[i][0] != '\0') {
            if (!dashList(s.lineTypes[i], s.dashFactor * s.unitScale, list))
                return 1;
        }
        // epsSetAttributes writes the style number straight after "LT", and an undefined name
        // would stop the PostScript interpreter.
        if (!put("/LT%d {[%s] 0 setdash} def\n", i, list.c_str()))
            return 1;
    }
    return 0;
}

bool writeColor(int number, _Dcolor c)
{
    // PostScript takes colour parts from 0 to 1: a byte of 128 is written as 0.50.
    return put("/C%d {%.2lf %.2lf %.2lf setrgbcolor} def\n", number, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Palette entries 1 to N, then every other colour number the pen map can
// name (entry 0 too, which a colour found in no palette entry takes).
bool writeColors(const TsPlotParam& s)
{
    const int n = output::paletteCount();
    // In monochrome each number is still defined, but with the one colour of pen map entry 15. The
    // entries can then go on writing their usual colour numbers.
    auto colorOf = [&](int number) { return paletteColor(s.monochrome ? s.penMap[15] : number); };
    std::set<int> defined;
    for (int i = 1; i <= n; ++i) {
        if (!writeColor(i, colorOf(i)))
            return false;
        defined.insert(i);
    }
    // insert tells whether the number is new, so a pen named twice, or one that is a palette
    // entry, is not defined again. With 15 palette entries and a map naming 0, 3 and 20, this loop
    // adds C0 and C20. The pen map must be loaded before this runs.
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
    // Entry 15 holding 15, or entry 16 holding 16, means that the colour stays as it is.
    const int white = s.penMap[15], black = s.penMap[16];
    auto setTo = [px](_Dcolor c) {
        px[0] = c.r;
        px[1] = c.g;
        px[2] = c.b;
    };
    // White is tested first and returns, so a near-white background follows entry 15 and not entry
    // 16.
    if (px[0] >= 250 && px[1] >= 250 && px[2] >= 250) {
        if (white != 15)
            setTo(paletteColor(white));
        return;
    }
    const _Dcolor& bg = TgColorEnv.background;
    const bool dark = px[0] <= 5 && px[1] <= 5 && px[2] <= 5;
    // The background can be told by its colour only when it is plain, with neither a gradient nor
    // an image. The tolerance of 5 matches the one for black.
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
    // A quarter turn swaps the sides: the picture's width then runs along the height of the plot
    // area.
    const bool q = s.rotation == 90 || s.rotation == 270;
    const TsPlotArea& a = TgPlotArea;
    const double spanX = double(a.x1 - a.x0) * scale, spanY = double(a.y1 - a.y0) * scale;
    // A plot area without width or height has no scale for the picture.
    if (!(spanX > 0) || !(spanY > 0))
        return 1;
    const float mx = float(pw * K / ((q ? spanY : spanX) * K));
    const float my = float(ph * K / ((q ? spanX : spanY) * K));
    // These are pixels per millimetre, and the larger one makes the picture fit both ways. 800 x
    // 600 pixels in 200 x 100 mm give 4 and 6; with 6 the picture is 133.3 x 100 mm.
    const double m = mx > my ? mx : my;
    const double tx = a.x0 * scale;
    // Unturned, the picture is pushed up against the top edge of the area: 50 mm of picture in a
    // span of 100 mm start 50 mm above the area's lower edge. Turned, it starts at the lower edge.
    const double ty = q ? a.y0 * scale : spanY - ph / m + a.y0 * scale;
    // picstr holds one row of three-byte pixels, and each readhexstring call fills it once. The
    // matrix goes from millimetres to pixels and has a positive height, so the first row written
    // is the lowest on the paper.
    bool ok = put("/picstr %d string def\n", 3 * (q ? ph : pw)) && put("%f %f translate\n", tx, ty) &&
              put("%d %d 8\n", q ? ph : pw, q ? pw : ph) && put("[%f %f %f %f %f %f]\n", m, 0.0, 0.0, m, 0.0, 0.0) &&
              put("{currentfile picstr readhexstring pop}\n") && put("false 3\n") && put("colorimage\n");
    auto pixel = [&](int row, int col) {
        uint8_t* px = pic.pixels + (size_t(row) * size_t(pw) + size_t(col)) * 4;
        // The replacement is made in the shared picture buffer itself, which stays changed after
        // the plot. The fourth byte of a pixel is not written out.
        replacePixel(px);
        return put("%02x%02x%02x", px[0], px[1], px[2]);
    };
    if (!q) {
        for (int r = 0; ok && r < ph; ++r)
            for (int c = 0; ok && c < pw; ++c)
                ok = pixel(r, c);
    } else {
        // Each row written is a column of the source, read from its last row to its first, which
        // turns the picture a quarter counterclockwise: its lower left pixel ends up at the lower
        // right.
        for (int c = 0; ok && c < pw; ++c)
            for (int r = ph - 1; ok && r >= 0; --r)
                ok = pixel(r, c);
    }
    // The shift is taken back by hand, as the primitives that follow count from the corner of the
    // paper.
    return result(ok && put("\n") && put("%f %f translate\n", -tx, -ty));
}

// ---- Entries --------------------------------------------------------------------

// " x y M x y D": a segment starting where the pen stands not.
bool moveDraw(const float a[2], const float b[2])
{
    // There is no stroke here, so that a caller can add more edges to the path first.
    return put(" %f %f M %f %f D", a[0], a[1], b[0], b[1]);
}

int epsSetAttributes(const DwireAt* at)
{
    return output::plotEntry(dev, at, [at] {
        output::PlotAttrState& st = dev.attrs;
        st.beginWire();
        const output::PlotWire w = output::plotWire(*at);
        bool ok = true;
        if (w.style != st.lastStyle)
            ok = put(" LT%d", w.style);
        if (ok && w.width != st.lastWidth)
            ok = put(" %lf LW", output::plotPenWidth(w.width));
        // Colours are compared after the pen map, so two wire colours that share a pen cause no
        // second command.
        const int color = dev.penMap[w.color];
        if (ok && color != st.lastColor)
            ok = put(" C%d", color);
        st.lastStyle = w.style;
        st.lastWidth = w.width;
        st.lastColor = color;
        return ok;
    });
}

int epsSetFaceAttributes(const DshadeAt* at)
{
    return output::plotEntry(dev, at, [at] {
        const int color = dev.penMap[output::paletteIndexOf(at->frontColor)];
        const bool ok = color == dev.attrs.lastFaceColor || put(" C%d", color);
        dev.attrs.lastFaceColor = color;
        return ok;
    });
}

int epsPoints(int count, const float* xy)
{
    return output::plotEntry(dev, true, [=] {
        return output::plotPointWalk(count, xy, [](const float a[2]) { return moveDraw(a, a) && put(" S"); });
    });
}

int epsLine(const float* p, const float* q)
{
    return output::plotEntry(dev, p && q, [=] {
        return output::plotSegment(p, q, [](const float a[2], const float b[2]) { return moveDraw(a, b) && put(" S"); });
    });
}

// A run of segments: "M" at its start, "D" to each end, "S" where it breaks.
bool runEdge(const float a[2], const float b[2], bool joined)
{
    return joined ? put(" %f %f D", b[0], b[1]) : moveDraw(a, b);
}

bool runGap()
{
    // Stroking ends the path, so the next edge must come unjoined and start with its own move.
    return put(" S");
}

int epsPolyline(int count, const float* xy)
{
    // The last stroke is written even if nothing was drawn; stroking an empty path does nothing.
    return output::plotEntry(dev, true,
                             [=] { return output::plotPolylineWalk(count, xy, runEdge, runGap) && put(" S"); });
}

int epsPolygon(int loops, const int* loopCounts, int totalPoints, const float* xy)
{
    return output::plotEntry(dev, true, [=] {
        if (!put(" newpath"))
            return false;
        output::PlotLoop walk;
        // A loop is closed only when the next one begins. The last needs no closepath, because
        // filling closes it.
        auto begin = [](int k, const output::PlotLoop& w) { return k == 0 || !w.anyDrawn || put(" closepath"); };
        auto edge = [](const float a[2], const float b[2], const output::PlotLoop& w) {
            if (w.inRun)
                return put(" %f %f D", b[0], b[1]);
            if (!w.loopDrawn)
                return moveDraw(a, b);
            // After a break in the loop the path is drawn on to the new start instead of moved
            // there, so the loop stays one closed outline.
            return put(" %f %f D %f %f D", a[0], a[1], b[0], b[1]);
        };
        auto end = [](const output::PlotLoop&) { return true; };
        // The even-odd rule makes a loop inside another a hole, whatever the direction of either.
        return output::plotPolygonWalk(loops, loopCounts, totalPoints, xy, begin, edge, end, walk) &&
               (!walk.anyDrawn || put(" eofill"));
    });
}

int epsText(const float* p, const char* text)
{
    return output::plotEntry(dev, p && text, [=] {
        return output::plotSegment(p, p, [text](const float a[2], const float*) {
            std::string s = "(";
            for (const char* c = text; *c; ++c) {
                // Parentheses and backslashes would end or alter a PostScript string: R(5) is
                // written as (R\(5\)). The text is passed as an argument below, so a percent sign
                // in it is not read as a format.
                if (*c == '\\' || *c == '(' || *c == ')')
                    s += '\\';
                s += *c;
            }
            s += ")";
            return put(" %f %f M", a[0], a[1]) && put(" %s show", s.c_str());
        });
    });
}

int epsFacets(int count, const float* facets)
{
    return output::plotEntry(dev, output::plotHasView(), [=] {
        return output::plotFacetOutlines(
            count, facets,
            [](bool first, const float a[2], const float b[2]) {
                // Later edges also name their start, so the outline stays one path even where an
                // edge does not begin at the end of the one before.
                return first ? moveDraw(a, b) : put(" %f %f D %f %f D", a[0], a[1], b[0], b[1]);
            },
            [](const float start[2]) { return put(" %f %f D S", start[0], start[1]); });
    });
}

int epsHierPline3(double tolerance, int branching, const float*, const float*, const void* nodes,
                  const void* points)
{
    return output::plotEntry(dev, true, [=] {
        auto start = [](const float* p) { return !p || put(" %f %f M", p[0], p[1]); };
        const bool walked = output::plotHierRuns(tolerance, branching, nodes, points, start, runEdge, runGap);
        // A walk that returns false is not always an error, so a lost file is tested for
        // separately.
        if (!dev.file)
            return false;
        // Without the clip an unusable record leaves nothing to stroke.
        return (!walked && !output::plotClipOn()) || put(" S");
    });
}

}  // namespace

namespace output {

void epsDeviceEntries(DispDevTable& t)
{
    // The list goes by position. The echo entries are built from the line and polyline entries
    // above, and the empty slot has no function in this device.
    plotInstall(t, {epsSetAttributes, epsSetFaceAttributes, epsPoints, epsLine, epsPolyline,
                    nullptr, epsPolygon, epsText, plotEchoLine<epsLine>,
                    plotEchoPolyline<epsPolyline>, epsFacets, epsHierPline3});
}

}  // namespace output

int d_eps_open(const char* path, const TsPlotParam* settings)
{
    double scale = 1;
    if (!output::plotOpenStart(dev, path, settings, scale))
        return 1;
    const TsPlotParam& s = *settings;
    const output::PlotPaper paper = output::plotPaper(s);
    int W = 0, H = 0;
    // The sheet is rounded to whole points: 210 x 297 mm at scale 1 are 595.28 x 841.89 points,
    // giving 595 x 842. This is checked before the file is opened, so an impossible size creates
    // none.
    if (!output::plotFitsInt(std::trunc(paper.width * K * scale + 0.5), W) ||
        !output::plotFitsInt(std::trunc(paper.height * K * scale + 0.5), H)) {
        kernel::logAlert(output::kAlertPlotSettings);
        // This return comes before the file is opened, so the arc step is put back by hand.
        dev.arcStep.restore();
        return 1;
    }
    if (!dev.openFile(path))
        return 1;
    const bool picture = TgDspPtrs.plotImageQuery && TgDspPtrs.plotImageQuery() && !s.plainOutput;
    // The order matters: names are defined before an entry can use them, the font size of 4 is in
    // millimetres because the scale is already set, and the picture comes last so that the
    // primitives paint over it.
    const bool written = dev.putStartString(s, "\n") && writeHeader(s, W, H) && writeLineTypes(s) == 0 &&
                         writeColors(s) && put("/Helvetica findfont %d scalefont setfont\n", 4) &&
                         (!picture || writePicture(s, scale) == 0);
    if (written)
        return 0;
    dev.end();
    return 1;
}

int d_eps_close()
{
    // The entries write no line ends, so the leading newline finishes their last line before the
    // restore.
    return dev.closeFile("\nrestore\nshowpage\n%%EOF\n");
}
