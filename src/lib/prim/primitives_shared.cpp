// Primitives that both display spaces install.
#include <morvel/disp/conversions.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/vars.h>

#include "kernel/kernel.h"
#include "prim/prim.h"

namespace {

using kernel::pub;

// Types run from 0 to 18; drPoint3 draws nothing for higher ones.
constexpr int kMarkerTypes = 19;
constexpr int kFineMarker = 18;  // drawn with thin lines

// Draws the marker stream view-aligned around the point, scaled to the
// marker size, with the modelling matrix and point factor put back after.
int drawMarker(YkDispPubVars& v, const _Dpoint3& r, const _Dcopious2& marker)
{
    const int size = r.head.width;
    // The size in the record widens the marker in half steps over a base that follows the view:
    // size 4 at an extent of 100 gives 3 * 0.5 = 1.5. Size 0 still leaves a visible marker.
    const double scale = (size * 0.5 + 1.0) * (double(v.curView->extent) * 0.005);
    // Works on a copy, so the shared marker keeps its own head.
    _Dcopious2 record = marker;
    record.head = r.head;
    record.head.flags &= uint8_t(~prim::kAtPoint);
    // In a point record style holds the marker type and width its size. Neither is meant for the
    // strokes, so both are replaced.
    record.head.style = 0;
    record.head.width = r.head.style == kFineMarker ? 1 : 2;

    const _Dmatrix3 savedModel = v.modelMat;
    float world[3] = {r.x, r.y, r.z};
    // Must run while the item's own modelling matrix is in force, as the next lines overwrite it.
    diObjToWld(world);
    _Dmatrix3& m = v.modelMat;
    // The view's frame gives the axes, which turns the marker towards the viewer; the loop scales
    // them and puts the point in the last column.
    m = v.curView->frame;
    m.flag = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            m.m[row][col] *= scale;
        m.m[row][3] = world[row];
    }
    DspSetMat();

    YkDispPriVars& pri = YkDispPriVars::get(nullptr);
    const double savedFactor = pri.pointFactor;
    pri.pointFactor = 2.0 * scale;
    // A missing entry gives 0 without returning, so the factor and matrix are restored either way.
    const int result = v.primTable.copious2 ? v.primTable.copious2(&record) : 0;
    pri.pointFactor = savedFactor;
    v.modelMat = savedModel;
    // Called again because restoring modelMat alone would leave the marker's matrix in use.
    DspSetMat();
    return result;
}

}  // namespace

// Widens the point to z = 0 and goes through the table, so the installed point3 entry draws it.
// That entry works on a local copy, and flags it sets do not reach the caller's record.
int drPoint2(void* record)
{
    const auto* r = static_cast<const _Dpoint2*>(record);
    YkDispPubVars& v = pub();
    if (!r || !v.primTable.point3)
        return 0;
    _Dpoint3 p{r->head, r->x, r->y, 0.0f};
    return v.primTable.point3(&p);
}

int drPoint3(void* record)
{
    YkDispPubVars& v = pub();
    auto* r = static_cast<_Dpoint3*>(record);
    if (!r || !prim::ready(v))
        return 0;
    const int type = r->head.style;
    // A plain point in device mode 0 needs no stream and goes straight to the device; the rest are
    // drawn as markers.
    if (type == 0 && v.devMode == 0) {
        r->head.flags |= prim::kAtPoint;
        if (!(r->head.flags & prim::kAtCurrent))
            v.devTable.setAttributes(&r->head);
        const float xyz[3] = {r->x, r->y, r->z};
        return v.devTable.points3(1, xyz, nullptr);
    }
    if (type >= kMarkerTypes)
        return 0;
    // The bounding-box device measures every marker by the plain one.
    const _Dcopious2* marker = prim::pointMarker(v.devMode == 5 ? 0 : type);
    if (!marker || !marker->stream)
        return 0;
    return drawMarker(v, *r, *marker);
}
