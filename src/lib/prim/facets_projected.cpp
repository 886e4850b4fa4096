// Shaded geometry of the projected display space, drawn as its projected
// wireframe so that the software devices can test and measure it: closed
// outlines of facets and triangles, one polyline per triangle strip, and
// the 2D triangles, polygons and screen-space quads.
#include <morvel/core.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/vbo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "kernel/kernel.h"
#include "prim/prim.h"
#include "vbo/vbo_internal.h"

namespace {

using kernel::pub;

// Turns shaded records into projected outlines and hands them to the current device table. Each
// draw function checks its record, sends the attributes, projects the points and calls the device;
// a record that cannot be drawn mostly ends quietly with 0. For the 3D facets and meshes a nonzero
// polyline result ends the walk or is taken as a pick hit, which the mesh functions translate into
// mesh terms through pickResult and their return value. Strips share a module-wide scratch that
// grows on demand and stays allocated until the free functions are called.
constexpr int kFacetFloats = 18;
constexpr int kDevEmf = 9;

// In these modes a mesh walk goes on after a hit and finally returns 0, leaving pickResult from
// the last hit; in other modes the first hit ends it.
bool pickKeepsGoing(int mode) { return mode == 1 || mode == 2; }

bool facetModeDraws(int mode) { return mode == 1 || mode == 2 || mode == 6; }
// Meshes are also outlined in modes 4 and 5, where drFacetSet3 draws nothing.
bool meshModeDraws(int mode) { return facetModeDraws(mode) || mode == 4 || mode == 5; }

// A triangle mesh record this pass outlines, after its attributes are sent
// and the pick result is reset; null when there is nothing to outline or
// the record names vertices it does not have.
const _DfaceMesh* meshToOutline(YkDispPubVars& v, void* record, vbo::MeshForm form)
{
    const auto* r = static_cast<const _DfaceMesh*>(record);
    if (!r || !prim::ready(v))
        return nullptr;
    if (!prim::boxVisible(r->attributes.flags, r->boxMin, r->boxMax) || !meshModeDraws(v.displayMode))
        return nullptr;
    prim::sendWireOfShade(v, r->attributes);
    v.pickResult = 0;
    // The callers index positions without checks of their own, so this test has to pass first. The
    // form says whether the indices are plain triples or runs led by a count.
    if (r->count <= 0 || !vbo::faceMeshValid(*r, form))
        return nullptr;
    return r;
}

// count float point pairs projected into pts; false when it cannot grow.
bool projectPairs(YkDispPubVars& v, const float* points, long count, std::vector<float>& pts)
{
    try {
        pts.resize(size_t(count) * 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // With a count of 0 the points are never touched, so callers may pass a null array then.
    for (long i = 0; i < count; ++i)
        prim::project(v, points[2 * i], points[2 * i + 1], 0.0, &pts[2 * size_t(i)]);
    return true;
}

// Projected strip scratch: point pairs and vertex indices, one capacity,
// module-wide and kept between calls.
float* stripPoints = nullptr;
int* stripIndices = nullptr;
int stripCapacity = 0;

bool stripReserve(int entries)
{
    if (entries <= stripCapacity && stripPoints && stripIndices)
        return true;
    // Resized through a local pointer, so the module's pointer is replaced only on success. The
    // capacity is raised last, once both arrays have grown; if the second resize fails, the old
    // smaller capacity still holds for both.
    void* points = stripPoints;
    if (TqMemResize(size_t(entries) * 2 * sizeof(float), &points) != 0 || !points)
        return false;
    stripPoints = static_cast<float*>(points);
    void* indices = stripIndices;
    if (TqMemResize(size_t(entries) * sizeof(int), &indices) != 0 || !indices)
        return false;
    stripIndices = static_cast<int*>(indices);
    stripCapacity = entries;
    return true;
}

}  // namespace

void triStripScratchFree()
{
    void* p = stripPoints;
    TqMemFree(&p);
    stripPoints = nullptr;
    // The index array stays allocated, but a capacity of 0 and the null pointer force the next
    // stripReserve to size both arrays again.
    stripCapacity = 0;
}

void triStripScratchFreeAll()
{
    triStripScratchFree();
    void* p = stripIndices;
    TqMemFree(&p);
    stripIndices = nullptr;
}

int drFacetSet3(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _DfacetSet3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    if (!prim::boxVisible(r->head.flags, r->boxMin, r->boxMax))
        return 0;
    // Sent before the mode and count tests, so even a set that draws no facet changes the device's
    // attributes.
    prim::sendWireOfShade(v, r->head);
    if (!facetModeDraws(v.displayMode) || r->count <= 0 || !r->facets)
        return 0;
    for (int f = 0; f < r->count; ++f) {
        // A facet is three vertices of six floats; only the first three of each, at offsets 0, 6
        // and 12, are read as its position.
        const float* facet = r->facets + size_t(f) * kFacetFloats;
        float pts[8];
        for (int k = 0; k < 3; ++k)
            prim::project(v, facet[6 * k], facet[6 * k + 1], facet[6 * k + 2], pts + 2 * k);
        pts[6] = pts[0], pts[7] = pts[1];
        if (v.devTable.polyline(4, pts) != 0)
            return 1;
    }
    return 0;
}

int drTriSet3(const char*, int, void* record)
{
    YkDispPubVars& v = pub();
    const _DfaceMesh* r = meshToOutline(v, record, vbo::MeshForm::Triangles);
    if (!r)
        return 0;
    for (int t = 0; t < r->count; ++t) {
        float pts[8];
        double p[3];
        for (int k = 0; k < 3; ++k) {
            prim::point3(r->positions, r->precision, r->indices[3 * t + k], p);
            prim::project(v, p[0], p[1], p[2], pts + 2 * k);
        }
        pts[6] = pts[0], pts[7] = pts[1];
        if (v.devTable.polyline(4, pts) != 0) {
            // Read before pickResult is overwritten with the triangle. A hit that leaves 2 there
            // for triangle 5 ends with pickResult 5 and a return value of 3.
            const int edge = v.pickResult;
            v.pickResult = t;
            if (!pickKeepsGoing(v.pickMode))
                return edge + 1;
        }
    }
    return 0;
}

int drTriStrip3(const char*, int, void* record)
{
    YkDispPubVars& v = pub();
    const _DfaceMesh* r = meshToOutline(v, record, vbo::MeshForm::Runs);
    if (!r)
        return 0;
    // Leaves out only the device call: the runs are still walked and projected, and a failed
    // reservation still returns 1.
    const bool skipDevice = v.emfNoStrips == 1 && v.curDevice == kDevEmf;
    const int32_t* run = r->indices;
    for (int k = 0; k < r->count; ++k) {
        // A run is its count followed by that many vertex indices, with a negative count for a
        // fan. The pointer moves past the run before any test, so skipped runs do not shift the
        // next one.
        const int c = *run++;
        const int n = c < 0 ? -c : c;
        const int32_t* idx = run;
        run += n;
        // Fans are not drawn here; a run of fewer than three makes no triangle.
        if (c < 3)
            continue;
        // Keeps 2 * n within int for the outline length below.
        if (n > INT32_MAX / 2)
            return 1;
        // The path visits each edge of the strip once: from position 1 to 0, up the even
        // positions, back down the odd ones, then zigzag across the inner edges. For n = 5 that is
        // 1 0 2 4 3 1 2 3, which makes 8 entries and 7 edges.
        const int outline = 2 * n - 2;
        if (!stripReserve(outline))
            return 1;
        int at = 0;
        auto put = [&](int position) {
            double p[3];
            prim::point3(r->positions, r->precision, idx[position], p);
            prim::project(v, p[0], p[1], p[2], stripPoints + 2 * at);
            stripIndices[at++] = idx[position];
        };
        put(1);
        for (int i = 0; i < n; i += 2)
            put(i);
        // Starts at the highest odd position: 3 for n = 4 and also for n = 5.
        for (int i = (n - 1) % 2 == 1 ? n - 1 : n - 2; i >= 1; i -= 2)
            put(i);
        for (int i = 2; i <= n - 2; ++i)
            put(i);
        if (skipDevice)
            continue;
        if (v.devTable.polyline(at, stripPoints) != 0) {
            // The device's segment number, clamped to the path, is turned into the two mesh
            // vertices of that edge, both counted from 1. For a run of vertices 10 to 14, segment
            // 3 joins 12 and 14, so pickResult becomes 13 and 15 is returned.
            const int hit = std::min(std::max(v.pickResult, 1), at - 1);
            v.pickResult = stripIndices[hit - 1] + 1;
            if (!pickKeepsGoing(v.pickMode))
                return stripIndices[hit] + 1;
        }
    }
    return 0;
}

int drTriag2(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dtriag2*>(record);
    if (!r || !prim::ready(v))
        return 0;
    if (r->count > 0 && !r->points)
        return 0;
    std::vector<float> pts;
    // Projected before the attributes are sent, so a failed allocation leaves the device
    // untouched.
    if (!projectPairs(v, r->points, std::max(r->count, 0), pts))
        return 0;
    prim::sendWire(v, r->head);
    return v.devTable.triangles(r->mode, r->count, pts.empty() ? nullptr : pts.data());
}

int drPoly2(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dpoly2*>(record);
    if (!r || !prim::ready(v))
        return 0;
    if (r->loopCount > 0 && !r->loopCounts)
        return 0;
    long total = 0;
    // Negative loop counts add nothing: 4, -1 and 3 give a total of 7. The sum must fit an int, as
    // the device call takes it as one.
    for (int l = 0; l < r->loopCount; ++l)
        total += std::max(r->loopCounts[l], 0);
    if ((total > 0 && !r->points) || total > INT32_MAX)
        return 0;
    std::vector<float> pts;
    if (!projectPairs(v, r->points, total, pts))
        return 0;
    prim::sendWire(v, r->head);
    return v.devTable.polygon(std::max(r->loopCount, 0), r->loopCounts, int(total),
                              pts.empty() ? nullptr : pts.data());
}

int drTextureQuad2(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _DtextureQuad2*>(record);
    if (!r || !prim::ready(v))
        return 0;
    const float x = r->origin[0], y = r->origin[1];
    const int dev = v.curDevice;
    // These devices get the image itself, with y measured from the opposite edge of the view and
    // the height negated to match; others get the projected outline of the upright rectangle.
    if (dev == 1 || dev == 5 || dev == 8) {
        const float viewHeight = v.curView->devHeight;
        float corner[2] = {x, viewHeight - y};
        // A NaN or infinite angle counts as no rotation, since it could not be converted to a
        // table index.
        if (r->rotation != 0.0 && std::isfinite(r->rotation)) {
            // Whole degrees, brought into the tables' range.
            int a = int(std::fmod(std::trunc(r->rotation), 360.0));
            if (a < 0)
                a += 360;
            // Direction of the height edge, a quarter turn past the width edge; 300 degrees wraps
            // to 30.
            const int b = (a + 90) % 360;
            const float w = float(r->width), h = float(r->height);
            const float xs[4] = {x, float(x + w * Cos[a]), float(x + h * Cos[b]),
                                 float(x + w * Cos[a] + h * Cos[b])};
            const float ys[4] = {y, float(y + w * Sin[a]), float(y + h * Sin[b]),
                                 float(y + w * Sin[a] + h * Sin[b])};
            // The anchor is the lowest x and y of the four turned corners. Origin (100, 50), width
            // 40, height 20 and 90 degrees give x values 100 and 80 and y values 50 and 90, so the
            // anchor is x = 80 and viewHeight - 50.
            corner[0] = *std::min_element(xs, xs + 4);
            corner[1] = viewHeight - *std::min_element(ys, ys + 4);
        }
        return v.devTable.textureQuad(r->imageName, 0, r->opacity, 0, corner, r->width, -r->height);
    }
    const float w = float(r->width), h = float(r->height);
    const float corners[5][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    float pts[10];
    for (int i = 0; i < 5; ++i)
        prim::project(v, corners[i][0], corners[i][1], 0.0, pts + 2 * i);
    v.devTable.setAttributes(&r->head);
    return v.devTable.polyline(5, pts);
}
