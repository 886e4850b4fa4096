// The bounding-box device (id 5). While it is selected, every point that
// the projected primitives hand it grows devExtents instead of being drawn,
// so that a draw through the host's draw callback measures the drawing in
// device pixels. The caller empties the extents first and reads them after.
#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Keeps the smaller or the larger value as growExtents compares: a NaN
// value never replaces the edge.
inline float lower(float value, float edge) { return value < edge ? value : edge; }
inline float upper(float value, float edge) { return value > edge ? value : edge; }

// The smallest and largest x and y of a run, beside lo and hi (x, y each)
// as they stand. Four points at a time where the processor compares four
// floats at once: MINPS and MAXPS keep the second operand for a NaN, as
// lower and upper do; the lanes meet in another order than the points,
// which only the sign of a zero edge can tell (growRunPlain sees to it).
void runExtremes(const float* xy, int count, float lo[2], float hi[2]) {
    int i = 0;
#if defined(__SSE2__)
    constexpr int kPointsAtOnce = 4;
    __m128 lo0 = _mm_setr_ps(lo[0], lo[1], lo[0], lo[1]), hi0 = _mm_setr_ps(hi[0], hi[1], hi[0], hi[1]);
    __m128 lo1 = lo0, hi1 = hi0;
    for (; i + kPointsAtOnce <= count; i += kPointsAtOnce) {
        const __m128 a = _mm_loadu_ps(xy + 2 * i), b = _mm_loadu_ps(xy + 2 * i + 4);
        lo0 = _mm_min_ps(a, lo0);
        hi0 = _mm_max_ps(a, hi0);
        lo1 = _mm_min_ps(b, lo1);
        hi1 = _mm_max_ps(b, hi1);
    }
    float l[8], h[8];
    _mm_storeu_ps(l, lo0);
    _mm_storeu_ps(l + 4, lo1);
    _mm_storeu_ps(h, hi0);
    _mm_storeu_ps(h + 4, hi1);
    for (int k = 0; k < 8; ++k) {
        lo[k & 1] = lower(l[k], lo[k & 1]);
        hi[k & 1] = upper(h[k], hi[k & 1]);
    }
#endif
    for (; i < count; ++i)
        for (int c = 0; c < 2; ++c) {
            lo[c] = lower(xy[2 * i + c], lo[c]);
            hi[c] = upper(xy[2 * i + c], hi[c]);
        }
}

// The run's extremes by a plain min/max loop; false, leaving e alone, when
// an edge would pass kExtentLimit (only the point-by-point rule refuses
// and logs those) or would become zero (of two zeros of opposite sign the
// point-by-point rule keeps the earlier).
bool growRunPlain(const float* xy, int count, float e[4]) {
    float lo[2] = {e[0], e[2]}, hi[2] = {e[1], e[3]};
    runExtremes(xy, count, lo, hi);
    const float grown[4] = {lo[0], hi[0], lo[1], hi[1]};
    for (int k = 0; k < 4; ++k)
        if (grown[k] != e[k] && (grown[k] == 0.0f || std::fabs(static_cast<double>(grown[k])) > kExtentLimit))
            return false;
    std::copy(grown, grown + 4, e);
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
