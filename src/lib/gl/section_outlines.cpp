// The dynamic section as the user edits it: the plane outlines, the plane
// under the cursor, whether a world point is cut away, and the profile
// section's switch.
#include <morvel/core.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/geometry.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/sections.h>
#include <morvel/disp/vars.h>

#include "gl/section_internal.h"
#include "kernel/kernel.h"

namespace {

using kernel::pub;

// Outlines, picking and the clip test all walk the same planes: walkedPlanes gives the number of
// steps, and in the box modes section::planeId turns a step into an index into planes. Mode 4
// indexes planes2 directly and skips the planes whose plane2On is clear. What hitTest finds is
// stored in the section state, and drawClipPlanes reads it there to colour that plane. isClipped
// answers for one point on the CPU, with the same sides as the clip equations. The profile switch
// is separate from all this and is only read together with the section's state.
constexpr int kFreePlaneMode = 4;
constexpr int kProfileMode = 3;
constexpr int kOutlineEntry = 14;
constexpr int kOutlineWidth = 2;

int profileSectOn = 0;

// Planes the outlines and the hit test walk in each mode.
int walkedPlanes(int mode)
{
    // section::boxPlaneCount passes on the counts of modes 0 to 2, so changing them here also
    // changes the clip planes and the caps.
    switch (mode) {
    case 0: return 1;
    case 1: return 6;
    case 2: return 2;
    case kFreePlaneMode: return 3;
    default: return 0;
    }
}

_Dcolor paletteEntry(int entry)
{
    if (entry < 0 || entry >= int(sizeof TgColorEnv.palette / sizeof TgColorEnv.palette[0]))
        entry = kOutlineEntry;
    return TgColorEnv.palette[entry];
}

void drawPlane(const DynSectionPlane& p)
{
    YkDispPubVars& v = pub();
    if (!v.primTable.pline3)
        return;
    const float* r = p.rect;  // x0, x1, y0, y1
    // The walk is (x1,y1), (x0,y1), (x0,y0), (x1,y0) in the plane's own z = 0, and the first
    // corner is repeated to close the line.
    float pts[5][3] = {{r[1], r[3], 0}, {r[0], r[3], 0}, {r[0], r[2], 0}, {r[1], r[2], 0}, {r[1], r[3], 0}};
    for (auto& q : pts)
        diXformPt3(&p.matrix, q);
    _Dpline3 rec{};
    rec.head = DwireAt{0, p.color, 0, kOutlineWidth};
    rec.precision = 1;
    rec.count = 5;
    for (int k = 0; k < 3; ++k) {
        rec.boxMin[k] = pts[0][k];
        rec.boxMax[k] = pts[2][k];
    }
    rec.points = pts;
    v.primTable.pline3(0, &rec);
}

// Whether the device point lies in the plane's rectangle as the view shows it.
bool underCursor(const _Dmatrix3& m, const float rect[4], int x, int y)
{
    const float x0 = rect[0], x1 = rect[1], y0 = rect[2], y1 = rect[3];
    // The first corner comes again as the fifth, so the polygon handed to the point test is
    // closed.
    const float corners[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    double polygon[10];
    for (int k = 0; k < 5; ++k) {
        float p[3] = {corners[k][0], corners[k][1], 0};
        diXformPt3(&m, p);
        float dev[2];
        diObjToDev(p, dev);
        polygon[2 * k] = dev[0];
        polygon[2 * k + 1] = dev[1];
    }
    const double point[2] = {double(x), double(y)};
    int cls = DI_PT_OUTSIDE;
    diPolyInPtChk(5, polygon, point, &cls);
    // A point on the border counts as a hit, since only the outside class is refused.
    return cls != DI_PT_OUTSIDE;
}

// (p - origin) . z of the plane's matrix.
double planeDistance(const _Dmatrix3& m, double x, double y, double z)
{
    // The result is a true length only if the z axis has length 1; the sign holds regardless. With
    // origin (0,0,5) and z axis (0,0,1), a point at z = 8 gives 3 and one at z = 2 gives -3.
    return (x - m.m[0][3]) * m.m[0][2] + (y - m.m[1][3]) * m.m[1][2] + (z - m.m[2][3]) * m.m[2][2];
}

double squaredDistance(const _Dmatrix3& m, const float p[3])
{
    const double d = planeDistance(m, p[0], p[1], p[2]);
    return d * d;
}

// (p - origin) . z of worldMatrix x plane.
double signedDistance(const _Dmatrix3& world, const _Dmatrix3& plane, const _Dpt3d& p)
{
    _Dmatrix3 m;
    diMultMat(&world, &plane, &m);
    // planeEquation makes the same replacement, which keeps the point test and the clip equations
    // on one frame.
    if (m.flag)
        m = TgIdentMat;
    return planeDistance(m, p.x, p.y, p.z);
}

// diSectMatIsFrwd for this section's plane.
bool facing(const DynSectionState& s, int plane)
{
    _Dmatrix3 m;
    section::planeInModel(s.worldMatrix, s.planes[plane].matrix, &m);
    return section::facesViewer(m, 1.0);
}

}  // namespace

int section::boxPlaneCount(int mode)
{
    // Mode 4 must give 0 here although walkedPlanes gives 3, because its planes are in planes2 and
    // not among the box planes.
    return mode == 0 || mode == 1 || mode == 2 ? walkedPlanes(mode) : 0;
}

int section::planeId(const DynSectionState& s, int k, int* plane)
{
    int found = -1;
    switch (s.mode) {
    case 0:
        if (k == 0)
            found = s.activePlane;
        break;
    case 1:
        if (k >= 0 && k < 6)
            found = k;
        break;
    default:
        // The second step is the opposite plane, three places away: active plane 1 gives 4, and
        // active plane 4 gives 1.
        if (k == 0)
            found = s.activePlane;
        else if (k == 1)
            found = s.activePlane < 3 ? s.activePlane + 3 : s.activePlane - 3;
        break;
    }
    // activePlane is used above without a check, so an index outside 0 to 5 is turned into -1
    // here; the non-zero return then ends the callers' loops.
    if (found < 0 || found >= 6)
        found = -1;
    if (plane)
        *plane = found;
    return found < 0 ? 1 : 0;
}

void DynSection::drawClipPlanes()
{
    const int count = walkedPlanes(d->mode);
    if (count == 0)
        return;
    const bool free = d->mode == kFreePlaneMode;
    DynSectionPlane* records = free ? d->planes2 : d->planes;
    const int active = free ? d->activePlane2 : d->activePlane;
    const int pre = free ? d->pickPlane2 : d->preHighlight;
    const int limit = free ? 3 : 6;
    for (int k = 0; k < count; ++k) {
        int plane = k;
        // Here a plane that is off is skipped and the walk goes on, while a failed planeId below
        // ends it.
        if (free) {
            if (!d->plane2On[k])
                continue;
        } else if (section::planeId(*d, k, &plane) != 0) {
            break;
        }
        // In the form these two are left to the coloured draws below, so they are not drawn twice
        // and come out last.
        if (d->inForm && (plane == active || plane == pre))
            continue;
        records[plane].color = paletteEntry(kOutlineEntry);
        drawPlane(records[plane]);
    }
    if (!d->inForm)
        return;
    if (active >= 0 && active < limit) {
        records[active].color = paletteEntry(TqConfigColor("Tq.HighLight"));
        drawPlane(records[active]);
    }
    // When both indexes name one plane, the active colour wins.
    if (pre >= 0 && pre < limit && pre != active) {
        records[pre].color = paletteEntry(TqConfigColor("Tq.Pre-Highlight"));
        drawPlane(records[pre]);
    }
}

// Returns the plane's index or -1. The box modes take the first hit in walk order and store it in
// preHighlight; mode 4 takes the nearest hit and stores it in pickPlane2.
int DynSection::hitTest(int x, int y)
{
    const int count = walkedPlanes(d->mode);
    const bool free = d->mode == kFreePlaneMode;
    if (count == 0) {
        d->preHighlight = -1;
        return -1;
    }
    if (!free) {
        for (int k = 0; k < count; ++k) {
            int plane = -1;
            if (section::planeId(*d, k, &plane) != 0)
                break;
            // Opposite sides of the box can cover the same pixels, so only planes whose normal
            // points toward the viewer can be picked.
            if (d->mode == 1 && !facing(*d, plane))
                continue;
            float rect[4];
            dynSectionPlaneRect(d->planeOffsets, plane, rect);
            if (underCursor(d->planes[plane].matrix, rect, x, y)) {
                d->preHighlight = plane;
                return plane;
            }
        }
        d->preHighlight = -1;
        return -1;
    }
    int hits[3];
    int n = 0;
    for (int k = 0; k < 3; ++k)
        if (d->plane2On[k] && underCursor(d->planes2[k].matrix, d->planes2[k].rect, x, y))
            hits[n++] = k;
    int answer = -1;
    if (n == 1) {
        answer = hits[0];
    } else if (n > 1) {
        // Overlapping planes are ranked by the cursor's world point and its squared distance to
        // each unbounded plane, so the side it lies on does not matter.
        const float dev[2] = {float(x), float(y)};
        float world[3] = {0, 0, 0};
        diRdevToWld(dev, world);
        double dist[3];
        for (int i = 0; i < n; ++i)
            dist[i] = squaredDistance(d->planes2[hits[i]].matrix, world);
        if (n == 2) {
            answer = dist[0] < dist[1] ? hits[0] : hits[1];
        } else {
            // A tie goes to the later plane, as with two hits: distances 4, 1, 1 give m = 1, and
            // since 1 > 1 fails the answer is hits[2].
            const int m = dist[1] <= dist[0] ? 1 : 0;
            answer = dist[2] > dist[m] ? hits[m] : hits[2];
        }
    }
    d->pickPlane2 = answer;
    return answer;
}

int DynSection::isClipped(const _Dpt3d& p) const
{
    if (!d->enabled)
        return 0;
    if (d->mode != kFreePlaneMode) {
        const int count = section::boxPlaneCount(d->mode);
        for (int k = 0; k < count; ++k) {
            int plane = -1;
            if (section::planeId(*d, k, &plane) != 0)
                return 0;
            // One plane is enough to cut the point away; a point exactly on a plane is kept.
            if (signedDistance(d->worldMatrix, d->planes[plane].matrix, p) > 0)
                return 1;
        }
        return 0;
    }
    // With no plane on, the loop below rejects nothing, and without this flag every point would
    // count as cut.
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        if (!d->plane2On[k])
            continue;
        any = true;
        const double s = d->plane2Dir[k] ? 1.0 : -1.0;
        // In mode 4 a point is cut only if it lies strictly on the cut side of all planes that are
        // on. With plane2Dir clear, a distance of -2 becomes 2 and counts as cut, while 2 becomes
        // -2 and keeps the point.
        if (s * signedDistance(d->worldMatrix, d->planes2[k].matrix, p) <= 0)
            return 0;
    }
    return any ? 1 : 0;
}

int diProfSectActive()
{
    const YkDispPubVars& v = pub();
    const DynSectionState* s = v.dynSection.state();
    return s->enabled && s->mode == kProfileMode && v.profSectCount1 >= 1 && v.profSectCount2 >= 1 &&
                   profileSectOn
               ? 1
               : 0;
}

void diProfSectEnable() { profileSectOn = 1; }

void diProfSectDisable()
{
    // Enabling does not bring these entries back; they stay 0 until something else sets them.
    for (int32_t& t : pub().rteTextures)
        t = 0;
    profileSectOn = 0;
}
