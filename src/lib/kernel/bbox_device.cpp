// The bounding-box device (id 5). While it is selected, every point that
// the projected primitives hand it grows devExtents instead of being drawn,
// so that a draw through the host's draw callback measures the drawing in
// device pixels. The caller empties the extents first and reads them after.
#include <algorithm>
#include <cmath>

#include <morvel/core.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/vars.h>

#include "segment_test.h"
#include "soft_devices.h"

namespace kernel {

namespace {

// Flag byte of the last wire attribute given to this device; while bit 3 is
// set the primitives that follow are not measured. Kept across selections.
uint8_t gAttributeFlags = 0;
constexpr uint8_t kNotMeasured = 0x08;

bool skipping() { return (gAttributeFlags & kNotMeasured) != 0; }

void logRefused(int refused) {
    for (int i = 0; i < refused; ++i) TqErrLogNum(TqDispErrID(), kAlertExtentTooLarge, "", 0);
}

void grow(float x, float y) { logRefused(growExtents(YkDispPubVars::get(nullptr).devExtents, x, y)); }

// The run's extremes beside the extents as they stand, by a plain min/max
// loop; false when one of them passes kExtentLimit, which only the point by
// point growth refuses and logs. The comparisons are those of growExtents,
// so that a NaN never becomes an edge and the result is the same.
bool growRunPlain(const float* xy, int count, float e[4]) {
    float x0 = e[0], x1 = e[1], y0 = e[2], y1 = e[3];
    for (int i = 0; i < count; ++i) {
        const float x = xy[2 * i], y = xy[2 * i + 1];
        x1 = x > x1 ? x : x1;
        x0 = x < x0 ? x : x0;
        y1 = y > y1 ? y : y1;
        y0 = y < y0 ? y : y0;
    }
    const auto within = [](float edge, float was) {
        return edge == was || std::fabs(static_cast<double>(edge)) <= kExtentLimit;
    };
    if (!within(x0, e[0]) || !within(x1, e[1]) || !within(y0, e[2]) || !within(y1, e[3])) return false;
    e[0] = x0, e[1] = x1, e[2] = y0, e[3] = y1;
    return true;
}

// Grows the extents by count points, the refusals logged one by one as they
// come. The loop works on a copy, written back before each log and at the
// end, so that the four values stay at hand.
void growRun(const float* xy, int count) {
    float* ext = YkDispPubVars::get(nullptr).devExtents;
    float e[4] = {ext[0], ext[1], ext[2], ext[3]};
    if (growRunPlain(xy, count, e)) {
        std::copy(e, e + 4, ext);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int refused = growExtents(e, xy[2 * i], xy[2 * i + 1]);
        if (refused != 0) {
            std::copy(e, e + 4, ext);
            logRefused(refused);
        }
    }
    std::copy(e, e + 4, ext);
}

}  // namespace


int bboxSetAttributes(const DwireAt* at) {
    if (at) gAttributeFlags = at->flags;
    return 0;
}

int bboxPoints(int count, const float* xy) {
    if (skipping()) return 0;
    growRun(xy, count);
    return 0;
}

int bboxLine(const float* p, const float* q) {
    if (skipping()) return 0;
    grow(p[0], p[1]);
    grow(q[0], q[1]);
    return 0;
}

int bboxPolyline(int count, const float* xy) { return bboxPoints(count, xy); }

int bboxTextureQuad(const char*, int, float, int, const float* corner, double width,
                    double height) {
    if (skipping()) return 1;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float x = corner[0], y = corner[1];
    grow(x, y);
    grow(x + w, y);
    grow(x, y + h);
    grow(x + w, y + h);
    return 1;
}

int bboxHierPline3(double sizeLimit, int branching, const float*, const float*,
                   const void* nodesArg, const void* pointsArg) {
    if (skipping()) return 0;
    const auto* nodes = static_cast<const DspHierNode*>(nodesArg);
    const auto* points = static_cast<const float*>(pointsArg);
    if (!nodes || !points || nodes[0].startPoint < 0) return 0;
    const DeviceProjection project(YkDispPubVars::get(nullptr));
    float first[2];
    project(points + kHierPointFloats * static_cast<size_t>(nodes[0].startPoint), first);
    grow(first[0], first[1]);
    // A run is projected whole, then grows the extents point by point.
    auto measure = [&](const HierLeaf* run, int count) {
        float device[2 * kHierRunLeaves];
        project.run(points, kHierPointFloats, run, count, device);
        growRun(device, count);
        return false;
    };
    HierLeafRuns<decltype(measure)> leaves(measure);
    hierWalk(nodes, branching, sizeLimit, HierFault::EndsWalk, leaves);
    return 0;
}

void bboxDeviceEntries(DispDevTable& t) {
    t.setAttributes = bboxSetAttributes;
    t.points = bboxPoints;
    t.line = bboxLine;
    t.polyline = bboxPolyline;
    t.hierPline3 = bboxHierPline3;
    t.textureQuad = bboxTextureQuad;
}

}  // namespace kernel
