// The frame of a vector plot device: the state it holds from its open to its
// close, the failure rule, the guards every entry starts with, and the walks
// of the clipped primitives. A device file keeps only what its format writes
// at each step of these walks.
#pragma once

#include "output/plot_internal.h"

namespace output {

// What every vector plot device holds between its open and its close.
class PlotDevice {
public:
    virtual ~PlotDevice() = default;
    // Is the output open?
    virtual bool isOpen() const = 0;
    // A failure: what was written stays, the output closes, printArcStep is
    // back; the entries after it find nothing open and answer 1.
    virtual void end() = 0;

    ArcStepSave arcStep;
    PlotAttrState attrs;
    int penMap[kPenMapEntries] = {};
};

// A device that writes its commands as text to a file.
class PlotFileDevice : public PlotDevice {
public:
    bool isOpen() const override { return file != nullptr; }
    void end() override { plotAbandon(file, arcStep); }

    template <typename... A>
    bool put(const char* format, A... args)
    {
        return plotPut(file, arcStep, format, args...);
    }
    // The file of the plot; false (printArcStep back) when it cannot be made.
    bool openFile(const char* path);
    // The close: the trailer, the end string of the settings, the file
    // closed, printArcStep back. 1 when nothing was open or a write failed.
    int closeFile(const char* trailer);
    // The start string of the settings followed by after, when its switch is set.
    bool putStartString(const TsPlotParam& s, const char* after);

    FILE* file = nullptr;
};

// The drawing and attribute entries a device installs; triangles only when
// it has one.
struct PlotEntries {
    decltype(DispDevTable::setAttributes) setAttributes;
    decltype(DispDevTable::setFaceAttributes) setFaceAttributes;
    decltype(DispDevTable::points) points;
    decltype(DispDevTable::line) line;
    decltype(DispDevTable::polyline) polyline;
    decltype(DispDevTable::triangles) triangles;
    decltype(DispDevTable::polygon) polygon;
    decltype(DispDevTable::text) text;
    decltype(DispDevTable::echoLine) echoLine;
    decltype(DispDevTable::echoPolyline) echoPolyline;
    decltype(DispDevTable::facets) facets;
    decltype(DispDevTable::hierPline3) hierPline3;
};
void plotInstall(DispDevTable& t, const PlotEntries& e);

// The numbers after the first ',' of a line-type string "period,dash dash
// ..." (at most size bytes), in order; a piece that is no number reads 0.
// False for a string without ','.
bool plotDashNumbers(const char* lineType, size_t size, std::vector<double>& numbers);

// The paper a plot is laid on: the user size when its switch is set.
struct PlotPaper {
    double width, height;
};
PlotPaper plotPaper(const TsPlotParam& s);

// The common start of every open: the arguments and settings checked (the
// settings, alert 231), the drawing scale had, a plot still open ended with
// what it has, printArcStep held, the pen map copied and the attributes to
// be written again. False: the open answers 1.
bool plotOpenStart(PlotDevice& d, const char* path, const TsPlotParam* settings, double& scale);

// The guard every drawing and attribute entry starts with: 1 when nothing is
// open, 0 when the record is absent (present false), else the body's answer.
// A piece left out for a coordinate that is not finite makes the answer 1
// (alert 230) while the output stays open.
template <typename Body>
int plotEntry(PlotDevice& d, bool present, Body body)
{
    if (!d.isOpen())
        return 1;
    if (!present)
        return 0;
    plotTakeNonFinite();
    const bool ok = body();
    return plotResult(plotAnswerNonFinite(ok));
}

// ---- Walks of the clipped primitives -------------------------------------------

// Each point left by the clip: put(a).
template <typename Put>
bool plotPointWalk(int count, const float* xy, Put put)
{
    for (int i = 0; xy && i < count; ++i) {
        float a[2], b[2];
        if (plotClip(xy + 2 * i, xy + 2 * i, a, b) == DI_CLIP_REJECTED)
            continue;
        if (!put(a))
            return false;
    }
    return true;
}

// One segment, clipped: put(a, b) when any of it is left.
template <typename Put>
bool plotSegment(const float* p, const float* q, Put put)
{
    float a[2], b[2];
    if (plotClip(p, q, a, b) == DI_CLIP_REJECTED)
        return true;
    return put(a, b);
}

// A polyline's segments, clipped: edge(a, b, joined) for each one left,
// joined when it goes on from the segment before; gap() after the last one
// of a run that the clip breaks.
template <typename Edge, typename Gap>
bool plotPolylineWalk(int count, const float* xy, Edge edge, Gap gap)
{
    bool inRun = false;
    for (int i = 0; xy && i + 1 < count; ++i) {
        float a[2], b[2];
        if (plotClip(xy + 2 * i, xy + 2 * i + 2, a, b) == DI_CLIP_REJECTED) {
            if (inRun && !gap())
                return false;
            inRun = false;
            continue;
        }
        if (!edge(a, b, inRun))
            return false;
        inRun = true;
    }
    return true;
}

// Where a polygon's walk stands: the edge before was drawn (inRun), this loop
// has drawn (loopDrawn) and from where (first), any loop has (anyDrawn), and
// the last end drawn.
struct PlotLoop {
    bool inRun = false, loopDrawn = false, anyDrawn = false;
    float first[2] = {0, 0}, last[2] = {0, 0};
};

// A polygon's loops, clipped edge by edge. Loops take their points in turn; a
// count that would run past the points handed over ends the polygon there.
// begin(k, walk) before loop k, edge(a, b, walk) for each edge left (walk as
// it stood before the edge), end(walk) after each loop.
template <typename Begin, typename Edge, typename End>
bool plotPolygonWalk(int loops, const int* loopCounts, int totalPoints, const float* xy, Begin begin, Edge edge,
                     End end, PlotLoop& walk)
{
    int first = 0;
    for (int k = 0; loopCounts && xy && k < loops; ++k) {
        const int n = loopCounts[k];
        if (n < 0 || n > totalPoints - first)
            break;
        if (!begin(k, walk))
            return false;
        walk.inRun = walk.loopDrawn = false;
        for (int i = 0; i + 1 < n; ++i) {
            const float* p = xy + 2 * size_t(first + i);
            float a[2], b[2];
            if (plotClip(p, p + 2, a, b) == DI_CLIP_REJECTED) {
                walk.inRun = false;
                continue;
            }
            if (!edge(a, b, walk))
                return false;
            if (!walk.loopDrawn)
                walk.first[0] = a[0], walk.first[1] = a[1];
            walk.last[0] = b[0], walk.last[1] = b[1];
            walk.inRun = walk.loopDrawn = walk.anyDrawn = true;
        }
        if (!end(walk))
            return false;
        first += n;
    }
    return true;
}

// The facet entry's walk: nothing without a current view, else each facet's
// clipped outline (plotFacetOutlines).
bool plotHasView();

// The hierarchical polyline of devTable.hierPline3, clipped like a polyline:
// start(p) once with the projected first point, or null when the clip is on
// (the first piece left moves there itself); then edge(a, b, joined) and
// gap() as for plotPolylineWalk, a piece whose end the clip moved ending its
// run. Answers false when a call stopped the walk or the record is unusable.
template <typename Start, typename Edge, typename Gap>
bool plotHierRuns(double tolerance, int branching, const void* nodes, const void* points, Start start, Edge edge,
                  Gap gap)
{
    const bool clip = plotClipOn();
    bool inRun = false;
    auto begin = [&](const float p[2]) {
        const bool usable = clip || plotFinite(p);
        inRun = usable && !clip;
        return start(usable && !clip ? p : nullptr);
    };
    auto segment = [&](const float p[2], const float q[2]) {
        float a[2], b[2];
        const int code = plotClip(p, q, a, b);
        if (code == DI_CLIP_REJECTED) {
            const bool ok = !inRun || gap();
            inRun = false;
            return ok;
        }
        if (!edge(a, b, inRun))
            return false;
        inRun = true;
        if (clip && (code == DI_CLIP_END_MOVED || code == DI_CLIP_BOTH_MOVED)) {
            inRun = false;
            return gap();
        }
        return true;
    };
    return plotHierWalk(tolerance, branching, nodes, points, begin, segment);
}

}  // namespace output
