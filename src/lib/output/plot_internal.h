// The rules the vector plot devices share: attribute state and lookup, the
// plot arc step, clipping to the plot area, projection of the facets and
// hierarchical polylines they receive in three dimensions, and the walk of
// a hierarchical polyline.
#pragma once

#include <morvel/core.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/tables.h>
#include <morvel/disp/types.h>
#include <morvel/disp/utilities.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

namespace output {

// "Nothing sent yet" of the last attribute values.
constexpr int kPlotUnset = 99;
constexpr int kPlotStyles = 17;   // line styles 0 to 16
constexpr int kPlotWidths = 8;    // wire widths 0 to 7
constexpr int kPenMapEntries = 33;

// What each device remembers of the attributes it last wrote.
struct PlotAttrState {
    bool firstAttribute = true;
    int lastStyle = kPlotUnset, lastWidth = kPlotUnset, lastColor = kPlotUnset;
    int lastFaceColor = kPlotUnset;
    // The open's start: everything is written again.
    void reset()
    {
        firstAttribute = true;
        lastFaceColor = kPlotUnset;
    }
    // The first wire attribute after an open compares against "nothing".
    void beginWire()
    {
        if (firstAttribute) {
            lastStyle = lastWidth = lastColor = kPlotUnset;
            firstAttribute = false;
        }
    }
};

// A wire attribute as a plot uses it: palette index of its colour (0 when
// none matches), style and width after the clamps and diPlotMapAttributes,
// each held inside the ranges the devices' tables have (colour 0 to 32,
// style 0 to 16, width 0 to 7).
struct PlotWire {
    int color, style, width;
};
PlotWire plotWire(const DwireAt& at);
// The same with the palette index the device found for the colour itself.
PlotWire plotWire(const DwireAt& at, int colorIndex);
// Palette entries 1 to this count are the plot's colours.
int paletteCount();
// The first palette index 1..count whose colour equals c, else 0.
int paletteIndexOf(_Dcolor c);
// The pen width in millimetres of a wire width: pen width factor x pen
// widths[width - 1] x plot unit scale; width 0 draws as width 1.
double plotPenWidth(int width);

// A start or end string of the plot settings as written: each "ESC", in
// any case, becomes the escape character. Never longer than the text.
constexpr char kPlotEscape = 27;
std::string plotEscapes(const char* text, size_t size);

// printArcStep of the current environment while a vector plot is open.
struct ArcStepSave {
    bool held = false;
    float saved = 0;
    void hold(double plotStep);
    void restore();
};

// A vector plot's output file. A failed write closes it at once and puts
// printArcStep back; the entries after it find no file and write nothing.
void plotAbandon(FILE*& file, ArcStepSave& arcStep);
// A coordinate or number that is not finite has no place in a plot file: the
// piece that holds it is left out and the entry answers 1 (alert 230). The
// clip and the writes note it; the entry guard takes the note.
void plotNoteNonFinite();
// Clears the note; true when it was set.
bool plotTakeNonFinite();
// ok, unless a piece was left out since the note was cleared (then logged).
bool plotAnswerNonFinite(bool ok);
inline bool plotFinite(const float p[2])
{
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}
template <typename T>
bool plotArgFinite(T v)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(v);
    else
        return true;
}

template <typename... A>
bool plotPut(FILE*& file, ArcStepSave& arcStep, const char* format, A... args)
{
    if (!file)
        return false;
    if (!(plotArgFinite(args) && ...)) {
        plotNoteNonFinite();
        return false;
    }
    // Without arguments the text is written as it stands, never read as a
    // format: a literal "%" is one "%".
    int failed = 0;
    if constexpr (sizeof...(A) == 0)
        failed = TqFprintf(file, "%s", format);
    else
        failed = TqFprintf(file, format, args...);
    if (failed != 0) {
        plotAbandon(file, arcStep);
        return false;
    }
    return true;
}
// An entry's answer: 0 written, 1 not.
inline int plotResult(bool written)
{
    return written ? 0 : 1;
}

// Clipping to TgPlotArea while the second margin switch is set: the
// diLineClip result (DI_CLIP_REJECTED draws nothing, 3 and 4 leave the
// area at the end), or DI_CLIP_UNCHANGED with the points copied. A point
// that is not finite is rejected, clip or not, and noted.
int plotClip(const float p[2], const float q[2], float a[2], float b[2]);
bool plotClipOn();

// A model point of a facet or hierarchical polyline through the projected
// pipeline into device units.
void plotProject(const float xyz[3], float out[2]);

// Settings whose lengths, scales, widths or steps are not all finite; the
// opens refuse them (alert 231).
bool plotSettingsFinite(const TsPlotParam& s);
// v as an int when it is one (a NaN or a value beyond int is not).
bool plotFitsInt(double v, int& out);
// v held to lo..hi, NaN to lo.
int plotClampInt(double v, int lo, int hi);
constexpr int kAlertPlotNonFinite = 230;
constexpr int kAlertPlotSettings = 231;

// The facets the plot devices receive: 18 floats a facet, a position and a
// normal for each corner. The corners projected to the plot.
void plotFacetCorners(const float* facet, float corners[3][2]);
// Each facet's outline clipped to the plot area: edge(first, a, b) for every
// edge left, then close(start) with the first edge's start when any was.
// False as soon as a call answers false.
// One triangle's outline, the same way.
template <typename Edge, typename Close>
bool plotTriangleOutline(const float* v0, const float* v1, const float* v2, Edge edge, Close close)
{
    const float* p[3] = {v0, v1, v2};
    bool started = false;
    float start[2] = {0, 0};
    for (int e = 0; e < 3; ++e) {
        float a[2], b[2];
        if (plotClip(p[e], p[(e + 1) % 3], a, b) == DI_CLIP_REJECTED)
            continue;
        if (!edge(!started, a, b))
            return false;
        if (!started) {
            start[0] = a[0];
            start[1] = a[1];
            started = true;
        }
    }
    return !started || close(start);
}

template <typename Edge, typename Close>
bool plotFacetOutlines(int count, const float* facets, Edge edge, Close close)
{
    constexpr size_t kFacetFloats = 18;
    for (int f = 0; facets && f < count; ++f) {
        float p[3][2];
        plotFacetCorners(facets + size_t(f) * kFacetFloats, p);
        if (!plotTriangleOutline(p[0], p[1], p[2], edge, close))
            return false;
    }
    return true;
}

// The hierarchical polyline of devTable.hierPline3: start := the projected
// first point of node 0; then each leaf's segment to its projected last
// point, in order. segment answers false to stop (a failed write).
// Answers false when a segment stopped the walk or the record is unusable.
bool plotHierWalk(double tolerance, int branching, const void* nodes, const void* points,
                  const std::function<bool(const float start[2])>& begin,
                  const std::function<bool(const float p[2], const float q[2])>& segment);

// The integer entries of a device: each coordinate as a float, then the
// float twin.
template <int (*Line)(const float*, const float*)>
int plotEchoLine(const int* p, const int* q)
{
    if (!p || !q)
        return Line(nullptr, nullptr);
    const float a[2] = {float(p[0]), float(p[1])}, b[2] = {float(q[0]), float(q[1])};
    return Line(a, b);
}

template <int (*Polyline)(int, const float*)>
int plotEchoPolyline(int count, const int* xy)
{
    std::vector<float> f;
    for (int i = 0; xy && i < 2 * count; ++i)
        f.push_back(float(xy[i]));
    return Polyline(count, f.empty() ? nullptr : f.data());
}

// The drawing and attribute entries of the PostScript, HP-GL and metafile
// devices.
void epsDeviceEntries(DispDevTable& t);
void hpglDeviceEntries(DispDevTable& t);
void emfDeviceEntries(DispDevTable& t);

}  // namespace output
