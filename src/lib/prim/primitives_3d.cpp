// The primitives of the three-dimensional display space: each hands its
// record's geometry, in model coordinates, to one of the device's 3D
// entries, and decides only which entry, in which form, with which
// attributes, and whether the item belongs to the current pass at all.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/vbo.h>

#include <climits>
#include <iterator>

#include "kernel/kernel.h"
#include "prim/prim.h"
#include "vbo/vbo_internal.h"

namespace {

using kernel::pub;

// Three vertices of six floats each, so facet f starts at float 18 * f of the record's array.
constexpr int kFacetFloats = 18;
// Facets sent between two looks at the escape check, so that a long set can be broken off partway.
constexpr int kFacetBatch = 50;
constexpr int kOutlineFloats = 1;
constexpr int kOutlineDoubles = 2;
constexpr int kHostSilhouettes = 2;  // drawRunning as only a host sets it

// The values of a marker record's style that doMarker3 can draw; it ignores the rest.
enum MarkerSolid { kMarkerSphere = 3, kMarkerCube = 5, kMarkerPyramid = 6 };

// The modes that draw filled faces. Besides these, doTriSet3 and doTriStrip3 answer only modes 2
// and 5, and in another mode they draw nothing.
bool facesMode(int mode) { return mode == 1 || mode == 4 || mode == 6; }
constexpr int kWireMode = 2;
constexpr int kDepthMode = 4;
constexpr int kShadedEdgeMode = 5;

void sendFace(YkDispPubVars& v, const DshadeAt& head)
{
    // With kAtCurrent set the item is drawn in whatever the device already holds, so sending the
    // record's own fields would override that state.
    if (!(head.flags & prim::kAtCurrent))
        v.devTable.setFaceAttributes(&head);
}

// The wire primitives that need no pass decision: a null record draws
// nothing; otherwise its attributes, unless current, then one device entry.
template <class Rec, class Entry>
int drawWire(void* record, Entry entry)
{
    YkDispPubVars& v = pub();
    auto* r = static_cast<Rec*>(record);
    if (!r)
        return 0;
    // The attributes go first because the entry draws with the state the device holds at that
    // moment. The entry's answer becomes the primitive's result.
    prim::sendWire(v, r->head);
    return entry(v.devTable, r);
}

// Whether the item is left out of the current pass by its transparency.
bool transSkipped(const YkDispPubVars& v, const DshadeAt& head, bool vertexColours)
{
    uint8_t t = head.transparency;
    // A record drawn with the current attributes does not use its own transparency, so the shared
    // transOn value is tested instead.
    if (head.flags & prim::kAtCurrent)
        t = v.transOn;
    // Vertex colours outrank both sources: such a mesh is tested with 0 whatever its record or
    // transOn says.
    if (vertexColours)
        t = 0;
    return diDrawTransCheck(t) != 0;
}

// A triangle mesh record that belongs to the current pass, may lie in view
// and names only vertices it has, or null.
_DfaceMesh* meshInPass(const YkDispPubVars& v, void* record, vbo::MeshForm form)
{
    auto* r = static_cast<_DfaceMesh*>(record);
    // The null test has to come first, since the others read the record. The mesh check comes
    // last, so items outside the pass or the view never reach it.
    if (!r || transSkipped(v, r->attributes, r->colors != nullptr) ||
        !prim::boxVisible(r->attributes.flags, r->boxMin, r->boxMax) || !vbo::faceMeshValid(*r, form))
        return nullptr;
    return r;
}

// A closed outline of three vertices for the device's pline3 entry.
struct Outline {
    _Dpline3 rec;
    // Room for four points of three doubles. In float form the twelve values fill only the first
    // half.
    double xyz[12];
};

// Fills o with the triangle whose corners are the points numbered idx[0] to idx[2]. The points are
// read in the given precision and stored in the same one, so a float record stays float on its way
// to the device.
void outline(Outline& o, const void* points, uint8_t precision, const int* idx, const float* lo,
             const float* hi)
{
    o.rec = _Dpline3{};
    o.rec.precision = precision == 1 ? kOutlineFloats : kOutlineDoubles;
    // Four points close the outline: k % 3 runs 0, 1, 2, 0, so the first corner is repeated at the
    // end.
    o.rec.count = 4;
    // The box is the one the caller passes, which is that of the whole item and not of this
    // triangle; it encloses more than the outline needs.
    for (int k = 0; k < 3; ++k)
        o.rec.boxMin[k] = lo[k], o.rec.boxMax[k] = hi[k];
    for (int k = 0; k < 4; ++k) {
        double p[3];
        prim::point3(points, precision, idx[k % 3], p);
        if (precision == 1) {
            auto* f = reinterpret_cast<float*>(o.xyz);
            f[3 * k] = float(p[0]), f[3 * k + 1] = float(p[1]), f[3 * k + 2] = float(p[2]);
        } else {
            o.xyz[3 * k] = p[0], o.xyz[3 * k + 1] = p[1], o.xyz[3 * k + 2] = p[2];
        }
    }
    // The record points into its own Outline, so a copied Outline would still refer to the first
    // one's storage. Fill it where it is used and keep it alive until the device call returns.
    o.rec.points = o.xyz;
}

}  // namespace

int doPoint(void* record)
{
    return drawWire<const _Dpoint2>(record, [&](auto& d, auto* r) {
        // The entry takes a pair of coordinates through one pointer, so y has to follow x directly
        // in the record. The same holds for the line ends and centres passed by address below.
        return d.points(1, &r->x);
    });
}

int doLine2(int id, void* record)
{
    return drawWire<const _Dline2>(record, [&](auto& d, auto* r) {
        return d.line2(id, &r->x1, &r->x2);
    });
}

int doLine3(int id, void* record)
{
    return drawWire<const _Dline3>(record, [&](auto& d, auto* r) {
        d.line3(id, r->p1, r->p2);
        return 0;  // the line entry answers nothing
    });
}

int doPline2(void* record)
{
    return drawWire<const _Dpline2>(record, [&](auto& d, auto* r) {
        return d.pline2(r->precision, r->count, r->points, r->boxMin, r->boxMax);
    });
}

int doPline3(int id, void* record)
{
    return drawWire<_Dpline3>(record, [&](auto& d, auto* r) {
        return d.pline3(id, r);
    });
}

int doHierPline3(void* record)
{
    return drawWire<const _DhierPline3>(record, [&](auto& d, auto* r) {
        return d.hierPline3(r->tolerance, r->count, r->boxMin, r->boxMax, r->nodes, r->points);
    });
}

// Unlike the plain wire primitives this one tests the box, and it needs at least two points, as
// fewer make no edge. A device without a triEdges entry still receives the attributes, and the
// answer is then 0.
int doTriEdge3(int id, void* record)
{
    YkDispPubVars& v = pub();
    auto* r = static_cast<_DtriEdge*>(record);
    if (!r || r->count < 2 || !prim::boxVisible(r->head.flags, r->boxMin, r->boxMax))
        return 0;
    prim::sendWire(v, r->head);
    return v.devTable.triEdges ? v.devTable.triEdges(id, r) : 0;
}

int doArc2(int id, void* record)
{
    return drawWire<const _Darc2>(record, [&](auto& d, auto* r) {
        return d.arc2(id, &r->cx, r->radius, r->start, r->end);
    });
}

int doArc3(int id, void* record)
{
    return drawWire<const _Darc3>(record, [&](auto& d, auto* r) {
        return d.arc3(id, &r->placement, r->radius, r->start, r->end);
    });
}

int doCircle2(int id, void* record)
{
    return drawWire<const _Dcircle2>(record, [&](auto& d, auto* r) {
        return d.circle2(id, r->fill, &r->cx, r->radius);
    });
}

int doCircle3(int id, void* record)
{
    return drawWire<const _Dcircle3>(record, [&](auto& d, auto* r) {
        return d.circle3(id, r->fill, &r->placement, r->radius);
    });
}

int doTriag2(void* record)
{
    return drawWire<const _Dtriag2>(record, [&](auto& d, auto* r) {
        return d.prim2(r->mode, r->count, r->points);
    });
}

// Fills a polygon of several loops. The device wants the number of loops, the points of each and
// the total, so the total is summed here: loops of 4 and 3 points give 7.
int doPoly2(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _Dpoly2*>(record);
    // Loops without their counts cannot be summed. With no loops the counts may be null, since
    // they are not read here.
    if (!r || (r->loopCount > 0 && !r->loopCounts))
        return 0;
    prim::sendWire(v, r->head);
    // A negative loop count is treated as none, which keeps it from the device.
    const int loops = r->loopCount > 0 ? r->loopCount : 0;
    long total = 0;
    for (int l = 0; l < loops; ++l)
        total += r->loopCounts[l];
    if (total > INT_MAX)
        return 0;
    return v.devTable.poly2(loops, r->loopCounts, int(total), r->points);
}

// Draws separate facets, filled in batches or as wire outlines depending on the display mode. The
// faces path ends with 0 even when it is broken off, while the wire path reports a device stop as
// 1.
int doFacetSet3(void* record)
{
    YkDispPubVars& v = pub();
    const auto* r = static_cast<const _DfacetSet3*>(record);
    if (!r || transSkipped(v, r->head, false) || !prim::boxVisible(r->head.flags, r->boxMin, r->boxMax))
        return 0;
    const int mode = v.displayMode;
    // A record without facets runs through the same path with a count of 0, so neither loop
    // touches the null pointer.
    const int count = r->facets ? r->count : 0;
    if (facesMode(mode)) {
        sendFace(v, r->head);
        // Only mode 4 switches the depth buffer on here, and it is switched off again after the
        // loop.
        if (mode == kDepthMode)
            diZbufferSet(1);
        for (int first = 0; first < count; first += kFacetBatch) {
            // The last batch takes what remains: 120 facets go out as 50, 50 and 20.
            const int n = count - first < kFacetBatch ? count - first : kFacetBatch;
            v.devTable.facets(n, r->facets + size_t(first) * kFacetFloats);
            // The check is optional, so the pointer is tested first. Leaving by break instead of
            // return keeps the depth buffer reset below on the path.
            if (TqEscCheck && TqEscCheck() != 0)
                break;
        }
        if (mode == kDepthMode)
            diZbufferSet(0);
        return 0;
    }
    if (mode != kWireMode)
        return 0;
    prim::sendWireOfShade(v, r->head);
    // A facet's positions are the first three of each vertex's six floats.
    static constexpr int kVertexIdx[3] = {0, 2, 4};
    for (int f = 0; f < count; ++f) {
        Outline o;
        outline(o, r->facets + size_t(f) * kFacetFloats, 1, kVertexIdx, r->boxMin, r->boxMax);
        if (v.devTable.pline3(0, &o.rec) != 0)
            return 1;
    }
    return 0;
}

// Draws a triangle mesh as faces, as one outline per triangle, or as silhouettes, depending on the
// display mode. The record has passed meshInPass by then, so the branches only look at the arrays
// they need.
int doTriSet3(const char* name, int id, void* record)
{
    YkDispPubVars& v = pub();
    _DfaceMesh* r = meshInPass(v, record, vbo::MeshForm::Triangles);
    if (!r)
        return 0;
    const int mode = v.displayMode;
    const DshadeAt& head = r->attributes;
    if (facesMode(mode)) {
        sendFace(v, head);
        v.devTable.triSet(name, id, r);
        return 0;
    }
    if (mode == kWireMode) {
        prim::sendWireOfShade(v, head);
        if (!r->indices || !r->positions)
            return 0;
        for (int t = 0; t < r->count; ++t) {
            Outline o;
            // Each triangle owns three consecutive indices, so triangle 2 uses those at 6, 7 and
            // 8.
            outline(o, r->positions, r->precision, r->indices + 3 * size_t(t), r->boxMin, r->boxMax);
            if (v.devTable.pline3(0, &o.rec) != 0)
                return 1;
        }
        return 0;
    }
    if (mode != kShadedEdgeMode)
        return 0;
    // Without normals no silhouettes are asked for. A mesh with vertex colours is drawn as faces
    // instead, with no attributes sent, and one with neither draws nothing.
    if (!r->normals) {
        if (r->colors)
            v.devTable.triSet(name, id, r);
        return 0;
    }
    if (v.drawRunning == kHostSilhouettes) {
        // Only the colour depends on kAtCurrent; line style and width come from the record in both
        // cases. When drawRunning has another value, the silhouettes take the attributes the
        // device already has.
        const DwireAt at{head.flags,
                         (head.flags & prim::kAtCurrent) ? TgColorEnv.silhouette : head.frontColor,
                         head.lineStyle, head.lineWidth};
        v.devTable.setAttributes(&at);
    }
    // The second argument tells the two mesh forms apart: 0 here for triangles, 1 in doTriStrip3
    // for strips.
    v.devTable.silhouettes(id, 0, r);
    return 0;
}

int doTriStrip3(const char* name, int id, void* record)
{
    YkDispPubVars& v = pub();
    _DfaceMesh* r = meshInPass(v, record, vbo::MeshForm::Runs);
    if (!r)
        return 0;
    const int mode = v.displayMode;
    const DshadeAt& head = r->attributes;
    if (facesMode(mode)) {
        // Only the faces are left out when drawHidden is 1; outlines and silhouettes in the other
        // modes are still drawn.
        if (v.drawHidden == 1)
            return 0;
        sendFace(v, head);
        v.devTable.triStrips(name, id, r);
        return 0;
    }
    if (mode == kWireMode) {
        prim::sendWireOfShade(v, head);
        v.devTable.stripOutlines(r->precision, r->count, r->indices, r->positions);
        return 0;
    }
    if (mode != kShadedEdgeMode)
        return 0;
    if (!r->normals) {
        if (r->colors)
            v.devTable.triStrips(name, id, r);
        return 0;
    }
    if (v.drawRunning == kHostSilhouettes) {
        // The record's front colour is the fallback. With kAtCurrent set, the host's highlight
        // colour comes first, then the palette entry TgShEdgColor, and an index outside the
        // palette leaves the fallback in place.
        _Dcolor colour = head.frontColor;
        if (head.flags & prim::kAtCurrent) {
            if (v.hostHilite && TgDspPtrs.hiliteColor)
                TgDspPtrs.hiliteColor(&colour);
            else if (TgShEdgColor >= 0 && TgShEdgColor < int(std::size(TgColorEnv.palette)))
                colour = TgColorEnv.palette[TgShEdgColor];
        }
        // The flags are 0 because the colour has just been worked out and must take effect. The
        // width is the global edge thickness, where doTriSet3 uses the record's.
        const DwireAt at{0, colour, head.lineStyle, TgEdgeThickness};
        v.devTable.setAttributes(&at);
    }
    v.devTable.silhouettes(id, 1, r);
    return 0;
}

// Draws strips as faces whatever the display mode, and without a box test, so the item is not
// dropped for lying out of view.
int doTriStrip3UI(const char* name, int id, void* record)
{
    YkDispPubVars& v = pub();
    auto* r = static_cast<_DfaceMesh*>(record);
    if (!r || v.drawHidden == 1 || transSkipped(v, r->attributes, r->colors != nullptr))
        return 0;
    sendFace(v, r->attributes);
    v.devTable.triStrips(name, id, r);
    return 0;
}

// Hands the marker to the solid its style names, each with its standard buffer id. No attributes
// are sent here, and a style or table entry that is absent gives 0.
int doMarker3(void* record)
{
    YkDispPubVars& v = pub();
    auto* r = static_cast<_Dmarker3*>(record);
    if (!r)
        return 0;
    switch (r->head.style) {
    case kMarkerSphere:
        return v.primTable.sphere ? v.primTable.sphere(TgVBOID_Sphere_Standard, r) : 0;
    case kMarkerCube:
        return v.primTable.cube ? v.primTable.cube(TgVBOID_Cube_Standard, r) : 0;
    case kMarkerPyramid:
        return v.primTable.pyramid ? v.primTable.pyramid(TgVBOID_Pyramid_Standard, r) : 0;
    default:
        return 0;
    }
}

// Markers keep a steady size on screen by following the view: an extent of 200 gives 3. Without a
// view the size is 0.
float diMarkerSize()
{
    const DspView* view = pub().curView;
    return view ? view->extent * 0.015f : 0.0f;
}

float diArrowSize()
{
    const YkDispPubVars& v = pub();
    if (!v.curView)
        return 0.0f;
    float size = v.curView->extent * 0.06f;
    // A tile's view shows 1/k of the image's extent, k being the ratio of
    // the side that the off-screen set-up scales by.
    if (v.osrTiled && v.osrTileWidth > 0 && v.osrTileHeight > 0) {
        // The side that grew more over its saved size sets the ratio. From 1000 x 800 to 3000 x
        // 2000 the growth is 2000 against 1200, so the width governs; a tie goes to the height.
        const bool widthGoverns =
            v.osrFullWidth - diOSRSavedWidth() > v.osrFullHeight - diOSRSavedHeight();
        // With an image extent of 200 in four tiles across, a tile's extent of 50 gives 3, and the
        // factor 4 brings back the 12 of the whole image.
        size *= widthGoverns ? float(v.osrFullWidth) / float(v.osrTileWidth)
                             : float(v.osrFullHeight) / float(v.osrTileHeight);
    }
    return size;
}

float diArrowHeadFraction() { return 0.33333334f; }
