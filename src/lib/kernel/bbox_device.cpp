// The bounding-box device (id 5). While it is selected, every point that
// the projected primitives hand it grows devExtents instead of being drawn,
// so that a draw through the host's draw callback measures the drawing in
// device pixels. The caller empties the extents first and reads them after.
#include <algorithm>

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

// Grows the extents by points, the refusals logged one by one as they come.
// Works on a copy, written back before each log and at the end, so that the
// loop keeps the four values at hand.
class Grower {
public:
    Grower() : ext_(YkDispPubVars::get(nullptr).devExtents) { std::copy(ext_, ext_ + 4, e_); }
    ~Grower() { flush(); }
    Grower(const Grower&) = delete;
    Grower& operator=(const Grower&) = delete;

    void operator()(float x, float y) {
        const int refused = growExtents(e_, x, y);
        if (refused == 0) return;
        flush();
        for (int i = 0; i < refused; ++i) TqErrLogNum(TqDispErrID(), kAlertExtentTooLarge, "", 0);
    }

private:
    void flush() { std::copy(e_, e_ + 4, ext_); }

    float* ext_;
    float e_[4];
};

void grow(float x, float y) { Grower()(x, y); }

}  // namespace


int bboxSetAttributes(const DwireAt* at) {
    if (at) gAttributeFlags = at->flags;
    return 0;
}

int bboxPoints(int count, const float* xy) {
    if (skipping()) return 0;
    Grower grower;
    for (int i = 0; i < count; ++i) grower(xy[2 * i], xy[2 * i + 1]);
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
    Grower grower;
    const auto growProjected = [&](const float* point4) {
        float dev[2];
        project(point4, dev);
        grower(dev[0], dev[1]);
    };
    growProjected(points + kHierPointFloats * static_cast<size_t>(nodes[0].startPoint));
    hierWalk(nodes, branching, sizeLimit, HierFault::EndsWalk, [&](int, int point) {
        growProjected(points + kHierPointFloats * static_cast<size_t>(point));
        return false;
    });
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
