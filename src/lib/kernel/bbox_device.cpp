// The bounding-box device (id 5). While it is selected, every point that
// the projected primitives hand it grows devExtents instead of being drawn,
// so that a draw through the host's draw callback measures the drawing in
// device pixels. The caller empties the extents first and reads them after.
#include <morvel/core.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/vars.h>

#include "soft_devices.h"

namespace kernel {

namespace {

// Flag byte of the last wire attribute given to this device; while bit 3 is
// set the primitives that follow are not measured. Kept across selections.
uint8_t gAttributeFlags = 0;
constexpr uint8_t kNotMeasured = 0x08;

bool skipping() { return (gAttributeFlags & kNotMeasured) != 0; }

void grow(float x, float y) {
    const int refused = growExtents(YkDispPubVars::get(nullptr).devExtents, x, y);
    for (int i = 0; i < refused; ++i) TqErrLogNum(TqDispErrID(), kAlertExtentTooLarge, "", 0);
}

void growProjected(const float* point4) {
    const float obj[3] = {point4[0], point4[1], point4[2]};
    float dev[2];
    diObjToDev(obj, dev);
    grow(dev[0], dev[1]);
}

}  // namespace

int growExtents(float ext[4], float x, float y) {
    int refused = 0;
    const auto side = [&refused](float& edge, float value, bool larger) {
        if (larger ? value > edge : value < edge) {
            const double d = value;
            if (larger ? d > kExtentLimit : d < -kExtentLimit) ++refused;
            else edge = value;
        }
    };
    side(ext[1], x, true);
    side(ext[0], x, false);
    side(ext[3], y, true);
    side(ext[2], y, false);
    return refused;
}

int bboxSetAttributes(const DwireAt* at) {
    if (at) gAttributeFlags = at->flags;
    return 0;
}

int bboxPoints(int count, const float* xy) {
    if (skipping()) return 0;
    for (int i = 0; i < count; ++i) grow(xy[2 * i], xy[2 * i + 1]);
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
    growProjected(points + kHierPointFloats * static_cast<size_t>(nodes[0].startPoint));
    hierWalk(nodes, branching, sizeLimit, HierFault::EndsWalk, [points](int, int point) {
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
