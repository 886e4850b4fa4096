// The projected pipeline shared by the display-space-0 primitives, and the
// small helpers they have in common.
#include <morvel/disp/pick.h>
#include <morvel/disp/vars.h>

#include <climits>
#include <cmath>
#include <new>

#include "prim/prim.h"

namespace {

// Points at or behind the eye are drawn with this distance instead.
constexpr float kMinEyeDistance = 1e-12f;

// One buffer shared by all callers of floatPairs. It grows to the largest request and is not
// shrunk.
std::vector<float> staging;

}  // namespace

namespace prim {

// Cuts towards zero, so 12.9 gives 12 and -3.7 gives -3, and holds values beyond int at its
// limits, where a plain cast would be undefined.
int truncPixel(float v)
{
    // Written as a negation so that a NaN, which fails every comparison, ends here as well.
    if (!(v > float(INT_MIN)))
        return INT_MIN;
    if (!(v < float(INT_MAX)))
        return INT_MAX;
    return int(v);
}

// Takes a model point through the view matrix to device pixels. The current view must be set;
// primitives make sure of it with ready.
void project(YkDispPubVars& v, double x, double y, double z, float out[2])
{
    const DspView& view = *v.curView;
    const auto& m = v.viewMat.m;
    // Summed in double and narrowed once at the end, so large coordinates that cancel lose less.
    float xv = float((m[0][0] * x + m[0][1] * y + m[0][2] * z) + m[0][3]);
    float yv = float((m[1][0] * x + m[1][1] * y + m[1][2] * z) + m[1][3]);
    if (view.perspective) {
        const float zv = float((m[2][0] * x + m[2][1] * y + m[2][2] * z) + m[2][3]);
        float d = view.eye - zv;
        if (!(d >= kMinEyeDistance))
            d = kMinEyeDistance;
        // Nearer points grow: with the eye at 100, a depth of 0 gives 1 and a depth of 50 gives 2.
        const float s = view.eye / d;
        // Left behind for later readers as the scale of the last point projected; a parallel view
        // does not touch it.
        v.perspScale = s;
        xv *= s;
        yv *= s;
    }
    out[0] = xv * view.xScale + view.centreX;
    // View y runs up and device y down: centre 300, scale 10 and y 5 give 250.
    out[1] = view.centreY - yv * view.yScale;
}

void projectInt(YkDispPubVars& v, double x, double y, double z, int out[2])
{
    float f[2];
    project(v, x, y, z, f);
    out[0] = truncPixel(f[0]);
    out[1] = truncPixel(f[1]);
}

bool ready(const YkDispPubVars& v) { return v.curView && !v.drawPassFlag; }

DwireAt wireOfShade(const DshadeAt& at)
{
    // The front colour becomes the line colour; transparency has no counterpart in wire
    // attributes.
    return DwireAt{at.flags, at.frontColor, at.lineStyle, at.lineWidth};
}

void sendWire(YkDispPubVars& v, const DwireAt& head)
{
    if (!(head.flags & kAtCurrent))
        v.devTable.setAttributes(&head);
}

void sendWireOfShade(YkDispPubVars& v, const DshadeAt& head)
{
    if (!(head.flags & kAtCurrent)) {
        const DwireAt at = wireOfShade(head);
        v.devTable.setAttributes(&at);
    }
}

bool boxVisible(uint8_t flags, const float* lo, const float* hi)
{
    // Only the answer 1 hides an item. With kAtNoBoxCheck set the box is not read at all.
    return (flags & kAtNoBoxCheck) || diBoxCheck(lo, hi) != 1;
}

// Point i starts at element 3 * i, counted in floats for precision 1 and in doubles otherwise.
void point3(const void* points, uint8_t precision, long i, double out[3])
{
    if (precision == 1) {
        const float* p = static_cast<const float*>(points) + 3 * i;
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    } else {
        const double* p = static_cast<const double*>(points) + 3 * i;
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
}

// Converts x, y pairs to floats in the shared staging. The result holds only until the next call,
// and is null for an empty count or when memory runs out.
const float* floatPairs(const double* pairs, int count)
{
    if (count <= 0)
        return nullptr;
    try {
        if (staging.size() < size_t(count) * 2)
            staging.resize(size_t(count) * 2);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (size_t i = 0; i < size_t(count) * 2; ++i)
        staging[i] = float(pairs[i]);
    return staging.data();
}

}  // namespace prim
