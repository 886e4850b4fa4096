// The enhanced metafile device (device 9): the drawing recorded as paths,
// pens, brushes and text in the pixels of a reference printer.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/image_buffer.h>
#include <morvel/disp/plot_devices.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/tables.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "output/plot_device.h"

namespace {

using output::kPenMapEntries;
using output::kPlotUnset;

// Returned by nearestPaletteIndex when the palette has no entries; it still passes through the pen
// map like a real index.
constexpr int kNoPaletteIndex = 15;
constexpr int kBestDistance = 195075;  // 3 x 255 squared: any entry beats it
// The single dash length, in device pixels, for a line type that has a comma but no numbers after
// its first token.
constexpr double kNoDashLength = 100;
constexpr size_t kLineTypeChars = 128;
// Device pixels beyond this are held to it, so that no conversion overflows.
constexpr double kMaxCoordinate = 1 << 30;
constexpr int kMonoGrey = 1, kMonoBlack = 2;
// 2 to the 26th, so 8192 by 8192 is the largest square accepted, and the four-byte copy stays
// within 256 MiB.
constexpr int kMaxBmpPixels = 1 << 26;

// A recording: the metafile's context, with the device's own pen and brush
// selected (0 a stock one).
struct EmfDevice : output::PlotDevice {
    bool isOpen() const override { return dc != nullptr; }
    // Ending a recording: what was recorded stays in the file. 0 when the
    // metafile closed.
    int release()
    {
        // Without an open context the result stays 1, so a release with nothing recorded does not
        // report success.
        int closed = 1;
        if (dc) {
            // The stock pen is selected first because an object must not be deleted while the
            // context still uses it. The brush below follows the same order, and both go before
            // the context they belong to is closed.
            if (PlEmfSelectObject(dc, PL_BLACK_PEN) && pen)
                PlEmfDeleteObject(dc, pen);
            if (PlEmfSelectObject(dc, PL_WHITE_BRUSH) && brush)
                PlEmfDeleteObject(dc, brush);
            closed = PlEmfClose(dc);
        }
        dc = nullptr;
        pen = brush = 0;
        arcStep.restore();
        return closed;
    }
    void end() override { release(); }

    // Null means no recording is open; isOpen and release both depend on it.
    HDC dc = nullptr;
    PlGdiObject pen = 0, brush = 0;
    // Both are pixels per plotted millimetre, but s also carries the drawing scale. Coordinates go
    // through s, while pen widths and dash lengths go through b and so keep their plotted size at
    // any scale.
    double s = 1, b = 1;
    // Dashes, width and colour are kept between calls, since a change of one attribute rebuilds
    // the whole pen from all of them.
    uint32_t dashes[kPlMaxDashes] = {};
    int dashCount = 0;
    int penWidth = 1;
    PlColorRef wireColor = 0;
};
EmfDevice dev;

// A drawing call: its failure ends the recording.
bool drew(int result)
{
    // The metafile calls return 0 for success. After a failure dev.dc is null, so callers chain
    // with && to stop before the next call would use it.
    if (result == 0)
        return true;
    dev.end();
    return false;
}

// A pen width of the settings in device pixels.
int devicePenWidth(double mm)
{
    // Adding a half and truncating rounds to the nearest pixel: 0.5 mm at 23 pixels per mm gives
    // 11.5 + 0.5 = 12.
    return output::plotClampInt(std::trunc(mm * dev.b + 0.5), 0, int(kMaxCoordinate));
}

// Converts a plot coordinate to device pixels. Truncation goes towards zero, so 2.7 pixels becomes
// 3 but -2.7 becomes -2.
int toDevice(float mm)
{
    double v = std::trunc(double(mm) * dev.s + 0.5);
    // The negated test is also true for NaN, which therefore becomes the lower limit instead of
    // reaching the cast to int, where its result would be undefined.
    if (!(v > -kMaxCoordinate))
        v = -kMaxCoordinate;
    if (v > kMaxCoordinate)
        v = kMaxCoordinate;
    return int(v);
}

bool moveTo(const float p[2])
{
    return drew(PlEmfMoveTo(dev.dc, toDevice(p[0]), toDevice(p[1])));
}

bool lineTo(const float p[2])
{
    return drew(PlEmfLineTo(dev.dc, toDevice(p[0]), toDevice(p[1])));
}

bool beginPath()
{
    return drew(PlEmfBeginPath(dev.dc));
}

// Ends the open path, then has the given painter stroke it, or stroke and fill it, with the pen
// and brush now selected.
bool endPath(int (*paint)(HDC))
{
    return drew(PlEmfEndPath(dev.dc)) && drew(paint(dev.dc));
}

// Finds the entry with the smallest squared RGB distance. For (250, 10, 0), an entry (255, 0, 0)
// scores 25 + 100 = 125. Entries count from 1.
int nearestPaletteIndex(_Dcolor c)
{
    const int n = output::paletteCount();
    if (n == 0)
        return kNoPaletteIndex;
    int best = kBestDistance, index = 0;
    for (int k = 1; k <= n; ++k) {
        const _Dcolor& p = TgColorEnv.palette[k];
        const int dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
        const int d = dr * dr + dg * dg + db * db;
        // The comparison is strict, so the lowest index wins among equally near entries.
        if (d < best) {
            best = d;
            index = k;
        }
    }
    return index;
}

// An index outside the map uses the pen of entry 0, so the lookup stays within the array.
int mappedPen(int index)
{
    return index >= 0 && index < kPenMapEntries ? dev.penMap[index] : dev.penMap[0];
}

// Gives the colour recorded for a palette index. An index outside 1 to the palette count gives
// black, and the monochrome setting is applied last.
PlColorRef plotColor(int index)
{
    _Dcolor c{0, 0, 0};
    if (index >= 1 && index <= output::paletteCount())
        c = TgColorEnv.palette[index];
    const int mono = TgPlotParam.monochrome;
    if (mono == kMonoBlack)
        return PlRgb(0, 0, 0);
    if (mono == kMonoGrey) {
        // Weighted grey, truncated: pure red (255, 0, 0) gives 76.5 and so 76.
        const uint8_t g = uint8_t(int(std::trunc(c.g * 0.6 + c.r * 0.3 + c.b * 0.1)) & 0xff);
        return PlRgb(g, g, g);
    }
    return PlRgb(c.r, c.g, c.b);
}

// Runs before a colour's pen is made. A failure here ends the recording through drew, whereas a
// pen that cannot be made does not.
bool background(PlColorRef c)
{
    return drew(PlEmfSetBkColor(dev.dc, c)) && drew(PlEmfSetBkMode(dev.dc, PL_OPAQUE));
}

// Selects a new object in place of the device's own one of its kind,
// deleting that; false, with the new one deleted, when it cannot be selected.
bool replaceSelected(PlGdiObject object, PlGdiObject& held)
{
    // Zero means the creation failed; the object selected before stays selected and held.
    if (!object)
        return false;
    const PlGdiObject old = PlEmfSelectObject(dev.dc, object);
    if (!old) {
        PlEmfDeleteObject(dev.dc, object);
        return false;
    }
    // The displaced object is deleted only when it is the device's own. On first use held is 0 and
    // the displaced one is a stock object, which must be left alone.
    if (old == held && held)
        PlEmfDeleteObject(dev.dc, held);
    held = object;
    return true;
}

// Selects a new pen and brush of the colour, deleting those they replace.
// A pen or brush that cannot be made leaves the recording open.
bool selectPenAndBrush(PlGdiObject pen, PlColorRef color)
{
    // The brush is created only once the new pen is in place, so a pen failure leaves the old
    // brush untouched.
    return replaceSelected(pen, dev.pen) && replaceSelected(PlEmfCreateSolidBrush(dev.dc, color), dev.brush);
}

// The dash pattern of a line-type string: the numbers after its first
// token. false for a string without ','.
bool dashPattern(const char* lineType)
{
    // strtok writes into its input, so it works on a copy. The spare zero byte keeps the copy
    // terminated even when all 128 characters are used.
    char text[kLineTypeChars + 1] = {};
    std::memcpy(text, lineType, strnlen(lineType, kLineTypeChars));
    // Tested before dashCount is reset, so a rejected string leaves the former pattern whole.
    if (!std::strchr(text, ','))
        return false;
    // With a dash factor of 1 and 10 pixels per mm, "X,2,1" skips X and gives dashes of 20 and 10
    // pixels.
    const double scale = TgPlotParam.dashFactor * dev.b;
    dev.dashCount = 0;
    bool firstToken = true;
    for (char* t = std::strtok(text, " ,\t"); t; t = std::strtok(nullptr, " ,\t")) {
        if (firstToken) {
            firstToken = false;
            continue;
        }
        // Numbers beyond the array's capacity are dropped.
        if (dev.dashCount == kPlMaxDashes)
            break;
        double v = std::atof(t) * scale + 0.5;
        // Zero, negative, NaN and non-numeric tokens all end up as one pixel, so the later cast to
        // unsigned gets a valid value.
        if (!(v >= 1.0))
            v = 1.0;
        if (v > kMaxCoordinate)
            v = kMaxCoordinate;
        dev.dashes[dev.dashCount++] = uint32_t(v);
    }
    if (dev.dashCount == 0)
        dev.dashes[dev.dashCount++] = uint32_t(kNoDashLength);
    // A lone length is followed by a zero gap, so the pattern holds at least one dash and gap
    // pair.
    if (dev.dashCount == 1)
        dev.dashes[dev.dashCount++] = 0;
    return true;
}

// ---- Entries --------------------------------------------------------------------

bool setAttributes(const DwireAt* at)
{
    output::PlotAttrState& st = dev.attrs;
    st.beginWire();
    const output::PlotWire w = output::plotWire(*at, nearestPaletteIndex(at->color));
    const TsPlotParam& s = TgPlotParam;
    const bool styleChanged = w.style != st.lastStyle, widthChanged = w.width != st.lastWidth;
    // Each newly chosen style must have a line-type string with a comma, even style 0, which is
    // drawn solid; otherwise the recording ends.
    if (styleChanged && !dashPattern(s.lineTypes[w.style])) {
        dev.end();
        return false;
    }
    // Widths count from 1 in a table that starts at 0; anything below 1 takes the first width.
    if (widthChanged)
        dev.penWidth = devicePenWidth(s.penWidthFactor * s.penWidths[(w.width >= 1 ? w.width : 1) - 1]);
    // The colour is compared after the pen map, so two palette indices mapped to the same pen
    // cause no new pen.
    const int color = mappedPen(w.color);
    const bool colorChanged = color != st.lastColor;
    if (colorChanged) {
        dev.wireColor = plotColor(color);
        if (!background(dev.wireColor))
            return false;
    }
    st.lastStyle = w.style;
    st.lastWidth = w.width;
    st.lastColor = color;
    if (!styleChanged && !widthChanged && !colorChanged)
        return true;
    // Style 0 is a solid pen and passes no dashes; the others pass the pattern that dashPattern
    // left in the device.
    const uint32_t style = PL_PS_GEOMETRIC | (w.style != 0 ? PL_PS_USERSTYLE : PL_PS_SOLID);
    const PlGdiObject pen = PlEmfExtCreatePen(dev.dc, style, dev.penWidth, dev.wireColor,
                                              w.style != 0 ? dev.dashCount : 0, dev.dashes);
    // The face entry's pen replaces this one: its next call makes its own again.
    st.lastFaceColor = kPlotUnset;
    return selectPenAndBrush(pen, dev.wireColor);
}

int emfSetAttributes(const DwireAt* at)
{
    // The pointer itself is the entry's condition, because the body dereferences it without a
    // check.
    return output::plotEntry(dev, at, [at] { return setAttributes(at); });
}

// Sets up filled faces: a brush in the front colour and a solid outline pen one pixel wide in that
// same colour.
bool setFaceAttributes(const DshadeAt* at)
{
    output::PlotAttrState& st = dev.attrs;
    const int color = mappedPen(nearestPaletteIndex(at->frontColor));
    if (color == st.lastFaceColor)
        return true;
    const PlColorRef rgb = plotColor(color);
    if (!background(rgb))
        return false;
    const PlGdiObject pen = PlEmfExtCreatePen(dev.dc, PL_PS_GEOMETRIC | PL_PS_SOLID, 1, rgb, 0, nullptr);
    st.lastFaceColor = color;
    // This pen replaces the wire entry's: its next call makes its own again.
    st.lastColor = kPlotUnset;
    return selectPenAndBrush(pen, rgb);
}

int emfSetFaceAttributes(const DshadeAt* at)
{
    return output::plotEntry(dev, at, [at] { return setFaceAttributes(at); });
}

int emfPoints(int count, const float* xy)
{
    return output::plotEntry(dev, true, [=] {
        return output::plotPointWalk(count, xy, [](const float a[2]) {
            // A point is a one-pixel diagonal stroke with the current pen. Adding 1 cannot
            // overflow, because toDevice holds its result to 2 to the 30th.
            const int X = toDevice(a[0]), Y = toDevice(a[1]);
            return beginPath() && drew(PlEmfMoveTo(dev.dc, X, Y)) && drew(PlEmfLineTo(dev.dc, X + 1, Y + 1)) &&
                   endPath(PlEmfStrokePath);
        });
    });
}

int emfLine(const float* p, const float* q)
{
    return output::plotEntry(dev, p && q, [=] {
        return output::plotSegment(p, q, [](const float a[2], const float b[2]) {
            return beginPath() && moveTo(a) && lineTo(b) && endPath(PlEmfStrokePath);
        });
    });
}

int emfPolyline(int count, const float* xy)
{
    return output::plotEntry(dev, true, [=] {
        // An edge that continues the previous one only adds a line; a move starts a new figure
        // where the run was broken. All edges share one path, stroked once at the end.
        auto edge = [](const float a[2], const float b[2], bool joined) { return (joined || moveTo(a)) && lineTo(b); };
        return beginPath() && output::plotPolylineWalk(count, xy, edge, [] { return true; }) &&
               endPath(PlEmfStrokePath);
    });
}

// One triangle's outline as a path of its visible edges, closed back to its
// first point; nothing when clipping rejects all three edges.
bool triangle(const float* v0, const float* v1, const float* v2, int (*paint)(HDC))
{
    return output::plotTriangleOutline(
        v0, v1, v2,
        [](bool first, const float a[2], const float b[2]) {
            // The path begins with the first visible edge, so a fully clipped triangle records
            // nothing. Later edges first draw a line to their own start, which bridges any gap
            // clipping left.
            return (first ? beginPath() && moveTo(a) : lineTo(a)) && lineTo(b);
        },
        [paint](const float start[2]) { return lineTo(start) && endPath(paint); });
}

bool triangles(int glMode, int count, const float* xy)
{
    // The index is widened before doubling, so a large point number cannot overflow int.
    auto p = [xy](int i) { return xy + 2 * size_t(i); };
    bool ok = true;
    switch (glMode) {
    case 4:  // separate triangles
        // Points left over after the last full triple are ignored: 7 points give two triangles.
        for (int k = 0; ok && 3 * k + 2 < count; ++k)
            ok = triangle(p(3 * k), p(3 * k + 1), p(3 * k + 2), PlEmfStrokeAndFillPath);
        break;
    case 5:  // strip
        // Each point from the third on forms a triangle with the two before it, so 5 points give
        // three triangles.
        for (int k = 0; ok && k + 2 < count; ++k)
            ok = triangle(p(k), p(k + 1), p(k + 2), PlEmfStrokeAndFillPath);
        break;
    case 6:  // fan
        // Point 0 is shared by all the triangles, each taking the next two neighbouring points.
        for (int k = 1; ok && k + 1 < count; ++k)
            ok = triangle(p(0), p(k), p(k + 1), PlEmfStrokeAndFillPath);
        break;
    default:  // the primitives send no other mode
        break;
    }
    return ok;
}

int emfTriangles(int glMode, int count, const float* xy)
{
    return output::plotEntry(dev, xy && count >= 3, [=] { return triangles(glMode, count, xy); });
}

int emfPolygon(int loops, const int* loopCounts, int totalPoints, const float* xy)
{
    return output::plotEntry(dev, true, [=] {
        // The path's calls are gathered first: a polygon clipped away
        // records nothing, not even an empty path.
        enum Op { Move, Line, Close };
        struct Step {
            Op op;
            float p[2];
        };
        std::vector<Step> steps;
        auto begin = [](int, const output::PlotLoop&) { return true; };
        auto edge = [&steps](const float a[2], const float b[2], const output::PlotLoop& w) {
            // A new piece within a loop already drawn is joined by a line, not a move, so that the
            // loop remains one closed figure for the fill.
            if (!w.inRun)
                steps.push_back({w.loopDrawn ? Line : Move, {a[0], a[1]}});
            steps.push_back({Line, {b[0], b[1]}});
            return true;
        };
        auto end = [&steps](const output::PlotLoop& w) {
            // If the last edge was still visible, the outline returns to the loop's first drawn
            // point before the figure is closed.
            if (w.inRun)
                steps.push_back({Line, {w.first[0], w.first[1]}});
            steps.push_back({Close, {0, 0}});
            return true;
        };
        output::PlotLoop walk;
        output::plotPolygonWalk(loops, loopCounts, totalPoints, xy, begin, edge, end, walk);
        if (!walk.anyDrawn)
            return true;
        if (!beginPath())
            return false;
        // The loops are replayed into a single path and painted together, so the fill sees them as
        // one shape.
        for (const Step& st : steps) {
            const bool ok =
                st.op == Move ? moveTo(st.p) : st.op == Line ? lineTo(st.p) : drew(PlEmfCloseFigure(dev.dc));
            if (!ok)
                return false;
        }
        return endPath(PlEmfStrokeAndFillPath);
    });
}

int emfText(const float* p, const char* text)
{
    return output::plotEntry(dev, p && text, [=] {
        // The anchor goes through plotSegment as a segment of zero length, so text takes the same
        // route as a line.
        return output::plotSegment(p, p, [text](const float a[2], const float*) {
            static constexpr uint32_t kAlign[5] = {0, PL_TA_LEFT | PL_TA_TOP, PL_TA_BOTTOM, PL_TA_RIGHT,
                                                   PL_TA_RIGHT | PL_TA_BOTTOM};
            const int align = TgPlotParam.textAlign;
            // Only 1 to 4 set an alignment; any other value leaves the one set earlier in force,
            // and entry 0 of the table is never read.
            if (align >= 1 && align <= 4 && !drew(PlEmfSetTextAlign(dev.dc, kAlign[align])))
                return false;
            return drew(PlEmfTextOut(dev.dc, toDevice(a[0]), toDevice(a[1]), text));
        });
    });
}

int emfFacets(int count, const float* facets)
{
    return output::plotEntry(dev, output::plotHasView(), [=] {
        // The stride from one facet to the next in the input, in floats.
        constexpr size_t kFacetFloats = 18;
        for (int f = 0; facets && f < count; ++f) {
            float p[3][2];
            output::plotFacetCorners(facets + size_t(f) * kFacetFloats, p);
            // Facets are only stroked, so the selected brush plays no part.
            if (!triangle(p[0], p[1], p[2], PlEmfStrokePath))
                return false;
        }
        return true;
    });
}

int emfHierPline3(double tolerance, int branching, const float*, const float*, const void* nodes,
                  const void* points)
{
    return output::plotEntry(dev, true, [=] {
        const bool clip = output::plotClipOn();
        if (!beginPath())
            return false;
        auto start = [](const float* p) { return !p || moveTo(p); };
        // Each piece the clip leaves is a figure of its own.
        auto edge = [clip](const float a[2], const float b[2], bool joined) {
            // With clipping on, every edge starts with its own move, even a joined one; with it
            // off, joined edges continue the figure.
            return ((joined && !clip) || moveTo(a)) && lineTo(b);
        };
        // An unusable record leaves an empty path.
        output::plotHierRuns(tolerance, branching, nodes, points, start, edge, [] { return true; });
        // The walk's result is not used, so a failed drawing call shows only as a closed context.
        // That is tested here before the path is ended.
        return dev.dc && endPath(PlEmfStrokePath);
    });
}

// ---- Open -----------------------------------------------------------------------

std::string referencePrinter(const TsPlotParam& s)
{
    // The length is bounded by the field's size, so a name that fills it without a terminator is
    // read no further.
    const std::string name(s.emfPrinterName, strnlen(s.emfPrinterName, sizeof s.emfPrinterName));
    if (s.printerNameMode == 1)
        return name;
    // Outside mode 1 only the part before the first semicolon counts: "Laser;A4" gives "Laser",
    // and a name without one gives "DEFAULT".
    const size_t semicolon = name.find(';');
    return semicolon == std::string::npos ? "DEFAULT" : name.substr(0, semicolon);
}

struct Rect {
    int x, y, w, h;
};

// Where the picture goes (destination) and which part of it (source), by the
// background fit and centre switches.
void placePicture(const TsPlotParam& s, double IW, double IH, int bw, int bh, Rect& dst, Rect& src)
{
    const int AW = dst.w, AH = dst.h;
    if (s.bkgdFit) {
        const double rA = double(AW) / AH, rI = IW / IH;
        // The area is wider than the picture, so the height is filled and the spare width split: a
        // square picture in a 200 by 100 area becomes 100 wide, shifted by 50.
        if (rA > rI) {
            dst.w = int(std::trunc(AH * rI));
            dst.x += int(std::trunc((AW - AH * rI) * 0.5));
        } else {
            dst.h = int(std::trunc(AW / rI));
            dst.y += int(std::trunc((AH - AW / rI) * 0.5));
        }
        return;
    }
    const double PW = IW * s.unitScale, PH = IH * s.unitScale;
    if (s.bkgdCenter) {
        if (AW > PW) {
            dst.w = int(std::trunc(PW));
            dst.x += int(std::trunc((AW - PW) * 0.5));
        } else {
            // The picture is wider than the area, so the source is cropped equally on both sides:
            // with AW 100, PW 200 and bw 400, x is 100 and w is 200.
            src.x = int(std::trunc((AW / PW - 1) * bw * -0.5));
            src.w = int(std::trunc(bw * AW / PW));
        }
        if (AH > PH) {
            dst.h = int(std::trunc(PH));
            dst.y += int(std::trunc(AH - PH)) / 2;
        } else {
            src.y = int(std::trunc((AH / PH - 1) * bh * -0.5));
            src.h = int(std::trunc(bh * AH / PH));
        }
        return;
    }
    // Uncentred, the picture keeps to the area's low x and high y. With AH 100 and PH 60 it moves
    // by 40; with PH 200 and bh 300, the first 150 source rows are skipped.
    if (AH > PH) {
        dst.h = int(std::trunc(PH));
        dst.y += AH - int(std::trunc(PH));
    } else {
        src.y = int(std::trunc((PH - AH) * bh / PH));
        src.h = bh - src.y;
    }
    if (AW > PW)
        dst.w = int(std::trunc(PW));
    else
        src.w = int(std::trunc(bw * AW / PW));
}

bool placeBackground(const TsPlotParam& s, const std::string& picture, Rect area)
{
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    // The bitmap and palette are released at the end, so past this point failures are carried in
    // ok instead of returning early.
    if (diPlotBmpLoad(picture.c_str(), &bitmap, &palette, 0, 0, 0) != 0)
        return false;
    PlPaletteEntry entries[kPlPaletteEntries];
    const int n = std::min(PlPaletteEntries(palette, entries, kPlPaletteEntries), kPlPaletteEntries);
    uint8_t rgb[3 * kPlPaletteEntries];
    for (int i = 0; i < n; ++i)
        rgb[3 * i] = entries[i].red, rgb[3 * i + 1] = entries[i].green, rgb[3 * i + 2] = entries[i].blue;
    // The palette must be created and selected for the picture to be drawn: with no entries,
    // oldPal stays 0 and the function returns false.
    const PlGdiObject pal = n > 0 ? PlEmfCreatePalette(dev.dc, n, rgb) : 0;
    const PlGdiObject oldPal = pal ? PlEmfSelectObject(dev.dc, pal) : 0;
    int bw = 0, bh = 0, bpp = 0;
    bool ok = oldPal && PlEmfRealizePalette(dev.dc) == 0 && PlBitmapInfo(bitmap, &bw, &bh, &bpp) == 0;
    if (ok) {
        double iw, ih;
        // The size comes from the plot size callbacks when they apply in area mode 1, otherwise
        // from the window's extents, whose corners may come in either order.
        if (TgDspPtrs.plotSizeQuery && TgDspPtrs.plotSizeQuery() && s.areaMode == 1 && TgDspPtrs.plotSize) {
            TgDspPtrs.plotSize(&iw, &ih);
        } else {
            iw = std::fabs(double(s.windowRect[1]) - s.windowRect[0]);
            ih = std::fabs(double(s.windowRect[3]) - s.windowRect[2]);
        }
        // A quarter turn exchanges the drawing's width and height.
        if (s.rotation == 90 || s.rotation == 270)
            std::swap(iw, ih);
        Rect src{0, 0, bw, bh};
        // A picture or area without size has nowhere to go.
        ok = iw > 0 && ih > 0 && area.w > 0 && area.h > 0;
        if (ok) {
            placePicture(s, iw * dev.s, ih * dev.s, bw, bh, area, src);
            ok = PlEmfStretchBlt(dev.dc, area.x, area.y, area.w, area.h, bitmap, src.x, src.y, src.w, src.h) == 0;
        }
    }
    // The former palette goes back before the new one is deleted, as a selected object must not
    // be.
    if (oldPal)
        PlEmfSelectObject(dev.dc, oldPal);
    if (pal)
        PlEmfDeleteObject(dev.dc, pal);
    PlBitmapDelete(bitmap);
    PlPaletteDelete(palette);
    return ok;
}

// A failure of the open after the drawing scale: the picture file goes too.
int openFailed(const std::string& picture)
{
    // Works at any stage of the open: release skips the context when there is none, and deletes
    // only the pen and brush already held.
    dev.end();
    std::remove(picture.c_str());
    return 1;
}

}  // namespace

namespace output {

void emfDeviceEntries(DispDevTable& t)
{
    // The functions are matched to the table by position, so their order here matters.
    plotInstall(t, {emfSetAttributes, emfSetFaceAttributes, emfPoints, emfLine, emfPolyline,
                    emfTriangles, emfPolygon, emfText, plotEchoLine<emfLine>,
                    plotEchoPolyline<emfPolyline>, emfFacets, emfHierPline3});
}

}  // namespace output

int d_emf_open(const char* path, const TsPlotParam* settings)
{
    double s0 = 1;
    if (!output::plotOpenStart(dev, path, settings, s0))
        return 1;
    const TsPlotParam& s = *settings;
    const std::string picture = std::string(path) + ".bmp";

    int frame[4], page[4];
    double ppm = 0;
    HDC reference = diPlotPrtDCOpen(referencePrinter(s).c_str(), frame, page, &ppm);
    if (!reference)
        return openFailed(picture);
    dev.b = ppm;
    dev.s = ppm * s0;
    dev.dc = PlEmfCreate(reference, path, frame);
    // The reference is needed only to create the metafile and is closed before the result is
    // tested, so neither outcome leaks it.
    diPlotPrtDCClose(reference);
    if (!dev.dc)
        return openFailed(picture);

    // This black pen serves until an attribute call replaces it.
    const int firstWidth = devicePenWidth(s.penWidths[0] * s.penWidthFactor * s.unitScale);
    const PlGdiObject pen = PlEmfCreatePen(dev.dc, PL_PS_SOLID, firstWidth, PlRgb(0, 0, 0));
    // The pen is not yet held by the device, so release would not delete it; a failure has to do
    // that here.
    if (!pen || !PlEmfSelectObject(dev.dc, pen)) {
        if (pen)
            PlEmfDeleteObject(dev.dc, pen);
        return openFailed(picture);
    }
    dev.pen = pen;

    const TsPlotArea& a = TgPlotArea;
    const Rect area{toDevice(a.x0), toDevice(a.y0), toDevice(a.x1 - a.x0), toDevice(a.y1 - a.y0)};
    // Without a background picture the open ends here, and the picture file's path is left alone.
    if (TgPlotParam.bkgdPicture != 1)
        return 0;
    if (!placeBackground(s, picture, area))
        return openFailed(picture);
    std::remove(picture.c_str());
    return 0;
}

int d_emf_close()
{
    // Closing with nothing open reports 1 but still restores the arc step.
    if (!dev.isOpen()) {
        dev.arcStep.restore();
        return 1;
    }
    return dev.release() == 0 ? 0 : 1;
}

// Looks up the plain palette colour, without the pen map or monochrome setting. An index out of
// range gives black, and the result is 0 in every case.
int get_emf_rgb_color(int index, uint8_t rgb[3])
{
    if (!rgb)
        return 0;
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (index >= 1 && index <= output::paletteCount()) {
        const _Dcolor& c = TgColorEnv.palette[index];
        rgb[0] = c.r, rgb[1] = c.g, rgb[2] = c.b;
    }
    return 0;
}

int d_emf_to_bmp(const char* emfPath, const char* bmpPath, int width, int height)
{
    PlEmfHeader header;
    // The header is read only as a check that the metafile is readable; its contents are not used.
    if (!emfPath || !bmpPath || PlEmfReadHeader(emfPath, &header) != 0)
        return 1;
    // The product is formed in 64 bits, since 70000 by 70000 would overflow int and could slip
    // past the limit.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxBmpPixels)
        return 1;
    // The canvas starts out white, so whatever the metafile leaves unpainted stays white.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 255);
    if (PlEmfPlay(emfPath, width, height, rgb.data()) != 0)
        return 1;
    // The BMP writer takes rows bottom-up with four bytes a pixel.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are reversed: for a height of 3, output row 0 reads row 2. The fourth byte of
            // each output pixel keeps its initial 255.
            const uint8_t* p = &rgb[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3];
            uint8_t* q = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            q[0] = p[0], q[1] = p[1], q[2] = p[2];
        }
    return diOSRPixels2Bmp(width, height, rgba.data(), bmpPath) == 0 ? 0 : 1;
}
