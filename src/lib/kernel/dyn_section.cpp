// The dynamic section's state and the geometry of its planes: the six box
// planes follow a base frame and six offsets, the free planes their own
// frames. Outlines, the hit test and the clipped-point test live with the
// OpenGL device's section code.
#include <morvel/core.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/geometry.h>
#include <morvel/disp/sections.h>

#include <cmath>
#include <memory>

#include "kernel.h"

namespace {

// Messages 20 to 25 of the catalogue name box planes 0 to 5 in that order.
constexpr int kMsgFirstBoxPlane = 20;
constexpr int kCurveColorEntries = 20;
constexpr double kTol = 1e-12;
using kernel::kPi;

DynSectionPlane startPlane()
{
    // The colour is copied now, so a later change of palette entry 14 does not reach planes
    // already made.
    DynSectionPlane p{};
    p.matrix = TgIdentMat;
    p.color = TgColorEnv.palette[14];
    return p;
}

bool boxIndex(int i) { return i >= 0 && i < 6; }
bool freeIndex(int k) { return k >= 0 && k < 3; }

// The getters' answer to an index out of range; its axes are all zero, which no real frame has.
_Dmatrix3 zeroMatrix()
{
    _Dmatrix3 m{};
    return m;
}

// Columns 0 to 2 of a frame are its x, y and z axes, column 3 its origin.
void column(const _Dmatrix3& m, int k, double out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = m.m[r][k];
}

void setOrigin(_Dmatrix3& m, const double o[3])
{
    for (int r = 0; r < 3; ++r)
        m.m[r][3] = o[r];
}

// Turns m by angle (radians) about one of its own axes, its origin kept.
void turnAboutOwnAxis(_Dmatrix3& m, int axis, double angle)
{
    // Both columns are copied before m changes. The origin is zeroed for the turn and put back
    // after it, so the frame turns in place.
    double o[3], a[3];
    column(m, 3, o);
    column(m, axis, a);
    const double zero[3] = {0, 0, 0};
    setOrigin(m, zero);
    diRotMat(a[0], a[1], a[2], angle, &m);
    setOrigin(m, o);
}

// Which column of the base frame plane i moves along: z for 0 and 3, y for 1
// and 4, x for 2 and 5.
int baseAxisOf(int i)
{
    static constexpr int kAxis[6] = {2, 1, 0, 2, 1, 0};
    return kAxis[i];
}

// Planes i and i + 3 bound the box along the same base axis: 0 and 3, 1 and 4, 2 and 5.
int opposite(int i) { return i < 3 ? i + 3 : i - 3; }

// The process-wide copy behind save and restore, made by the first save.
std::unique_ptr<DynSectionState>& saveSlot()
{
    static std::unique_ptr<DynSectionState> slot;
    return slot;
}

_Dpt3d centreOf(const DynSectionPlane& p)
{
    // The low and the high corner of the rectangle, in the plane's own frame at z = 0. Both are
    // moved to world space and their midpoint is the centre.
    float a[3] = {p.rect[1], p.rect[3], 0};
    float b[3] = {p.rect[0], p.rect[2], 0};
    diXformPt3(&p.matrix, a);
    diXformPt3(&p.matrix, b);
    return {(double(a[0]) + b[0]) / 2, (double(a[1]) + b[1]) / 2, (double(a[2]) + b[2]) / 2};
}

}  // namespace

// Plane rectangles from the offsets: the same table serves the records and
// diSectGetPlaneSize.
void dynSectionPlaneRect(const double* o, int i, float rect[4])
{
    // Each row is high x, low x, high y, low y in the plane's own frame. Where an own axis runs
    // against the base axis, the two offsets swap places and signs: with o[2] = 30 and o[5] = -10,
    // plane 1 spans -30 to 10 in its own x.
    const double table[6][4] = {
        {o[2], o[5], o[1], o[4]},   {-o[5], -o[2], o[0], o[3]}, {o[1], o[4], o[0], o[3]},
        {o[2], o[5], -o[4], -o[1]}, {o[2], o[5], o[0], o[3]},   {-o[4], -o[1], o[0], o[3]},
    };
    for (int k = 0; k < 4; ++k)
        rect[k] = static_cast<float>(table[i][k]);
}

// Derives the matrices and rectangles of the six box planes from the base frame and the offsets,
// which are the real state. Whoever changes either of those must call this afterwards, or the
// planes go stale.
void dynSectionRecompute(DynSectionState& s)
{
    const _Dmatrix3& base = s.basePlaneRec.matrix;
    double axes[3][3], o[3];
    for (int k = 0; k < 3; ++k)
        column(base, k, axes[k]);
    column(base, 3, o);
    const double* xB = axes[0];
    const double* zB = axes[2];
    const double zero[3] = {0, 0, 0};

    // The rotations are built without an origin; the loop below gives each plane its own.
    _Dmatrix3 p0 = base;
    setOrigin(p0, zero);
    _Dmatrix3 p3 = p0, p4 = p0;
    diRotMat(xB[0], xB[1], xB[2], kPi, &p3);
    diRotMat(xB[0], xB[1], xB[2], kPi / 2, &p4);
    // Planes 1 and 2 start from the finished p4, and p5 from the finished p2, so this order
    // matters. In the end the z axes of planes 0 to 2 point along base z, y and x, those of planes
    // 3 to 5 against them.
    _Dmatrix3 p1 = p4, p2 = p4;
    diRotMat(zB[0], zB[1], zB[2], kPi, &p1);
    diRotMat(zB[0], zB[1], zB[2], kPi / 2, &p2);
    _Dmatrix3 p5 = p2;
    diRotMat(zB[0], zB[1], zB[2], kPi, &p5);
    const _Dmatrix3 rotations[6] = {p0, p1, p2, p3, p4, p5};

    for (int i = 0; i < 6; ++i) {
        _Dmatrix3 m = rotations[i];
        // The offset counts along the base axis, not the plane's own z. From a base at the world
        // origin, offset -100 puts plane 3 at z = -100 although its own z points down.
        const double* a = axes[baseAxisOf(i)];
        const double d = s.planeOffsets[i];
        const double origin[3] = {o[0] + d * a[0], o[1] + d * a[1], o[2] + d * a[2]};
        setOrigin(m, origin);
        m.flag = 0;
        s.planes[i].matrix = m;
        dynSectionPlaneRect(s.planeOffsets, i, s.planes[i].rect);
    }
}

// Gives the planes colours, names and identity frames only. The box takes its shape when
// DynSection's constructor calls reset.
DynSectionState::DynSectionState()
{
    worldMatrix = TgIdentMat;
    for (int i = 0; i < 6; ++i) {
        planes[i] = startPlane();
        // The catalogue is loaded by the start-up; a section made before it
        // has unnamed planes.
        const char* text = TqMsg(TqDispMsgID(), kMsgFirstBoxPlane + i);
        if (text) planes[i].name = text;
    }
    basePlaneRec = startPlane();
    basePlaneRec.matrix.flag = 0;
    for (int i = 0; i < 3; ++i) {
        planes2[i] = startPlane();
        basePlanes2[i] = startPlane();
    }
}

DynSection::DynSection() : d(new DynSectionState) { reset(); }

DynSection::~DynSection() { delete d; }

int DynSection::mode() const { return d->mode; }
void DynSection::setMode(int mode) { d->mode = mode; }
int DynSection::isEnabled() const { return d->enabled; }
void DynSection::setEnabled(int enabled) { d->enabled = enabled; }
int DynSection::isInForm() const { return d->inForm; }
void DynSection::setInForm(int inForm) { d->inForm = inForm; }

// Mode 4 counts the free planes that are switched on, so it can give 0 to 3. A mode not listed has
// no planes.
int DynSection::planeCount() const
{
    switch (d->mode) {
    case 0: return 1;
    case 1: return 6;
    case 2: return 2;
    case 4: return int(d->plane2On[0]) + int(d->plane2On[1]) + int(d->plane2On[2]);
    default: return 0;
    }
}

int DynSection::activePlane() const { return d->activePlane; }
// Stored unchecked. The methods that work on the active plane test the index themselves and do
// nothing, or give 0, when it is not 0 to 5.
void DynSection::setActivePlane(int i) { d->activePlane = i; }

_Dmatrix3 DynSection::plane(int i) const { return boxIndex(i) ? d->planes[i].matrix : zeroMatrix(); }

_Dpt3d DynSection::planeCentrePoint(int i) const
{
    return boxIndex(i) ? centreOf(d->planes[i]) : _Dpt3d{0, 0, 0};
}

double DynSection::planeOffset(int i) const { return boxIndex(i) ? d->planeOffsets[i] : 0.0; }

void DynSection::setPlaneOffset(int i, double offset)
{
    // The comparison is negated so that a NaN offset is refused too.
    if (!boxIndex(i) || !(std::fabs(offset - d->planeOffsets[i]) > kTol))
        return;
    d->planeOffsets[i] = offset;
    dynSectionRecompute(*d);
}

_Dmatrix3 DynSection::basePlane() const { return d->basePlaneRec.matrix; }

// Besides the frame this replaces all six offsets, refitting the box planes to the bounding box.
// The bounding box must therefore be set first, and offsets set by hand are lost.
void DynSection::setBasePlane(const _Dmatrix3& base)
{
    d->basePlaneRec.matrix = base;
    double o[3];
    column(base, 3, o);
    double interval[3][2];
    for (int k = 0; k < 3; ++k) {
        double a[3];
        column(base, k, a);
        diBndBoxPrjAx(&d->boundingBox, o, a, interval[k]);
    }
    double* off = d->planeOffsets;
    // The intervals are measured from the base origin, and each plane stands 1 unit outside the
    // box. With the origin at 0 and a box from z = -5 to 10, off[0] is 11 and off[3] is -6.
    off[0] = interval[2][1] + 1;
    off[1] = interval[1][1] + 1;
    off[2] = interval[0][1] + 1;
    off[3] = interval[2][0] - 1;
    off[4] = interval[1][0] - 1;
    off[5] = interval[0][0] - 1;
    dynSectionRecompute(*d);
}

_Dpt3d DynSection::basePlaneOrigin() const
{
    const _Dmatrix3& m = d->basePlaneRec.matrix;
    return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

// Goes through setBasePlane, so the offsets are fitted anew: moving the origin up by 4 along a
// unit z axis lowers off[0] and off[3] by 4.
void DynSection::setBasePlaneOrigin(const _Dpt3d& origin)
{
    _Dmatrix3 m = d->basePlaneRec.matrix;
    const double o[3] = {origin.x, origin.y, origin.z};
    setOrigin(m, o);
    setBasePlane(m);
}

// Puts the origin of plane i at p. The part of the move along the plane's base axis goes into its
// offset, the sideways part into the base origin, which carries the other planes along.
void DynSection::setPlaneOrigin(int i, const _Dpt3d& p)
{
    if (!boxIndex(i))
        return;
    _Dmatrix3& base = d->basePlaneRec.matrix;
    double a[3], o[3];
    column(base, baseAxisOf(i), a);
    column(base, 3, o);
    const double dist = a[0] * (p.x - o[0]) + a[1] * (p.y - o[1]) + a[2] * (p.z - o[2]);
    if (std::fabs(dist - d->planeOffsets[i]) > kTol)
        d->planeOffsets[i] = dist;
    // For plane 0 over a base at the world origin, p = (3, 4, 50) gives offset 50 and base origin
    // (3, 4, 0).
    const double origin[3] = {p.x - dist * a[0], p.y - dist * a[1], p.z - dist * a[2]};
    setOrigin(base, origin);
    dynSectionRecompute(*d);
}

// Equal matrices change nothing, and a pure shift goes to setPlaneOrigin. A new rotation is traced
// back to the base frame with the offsets kept, so the whole box turns with plane i.
void DynSection::setPlaneMatrix(int i, const _Dmatrix3& m)
{
    if (!boxIndex(i) || diMatCmp(&m, &d->planes[i].matrix) == 0)
        return;
    if (diMatCmpRot(&m, &d->planes[i].matrix) == 0) {
        setPlaneOrigin(i, _Dpt3d{m.m[0][3], m.m[1][3], m.m[2][3]});
        return;
    }
    // The turns that take plane i's rotation back to the base rotation, each
    // about the current axis of the matrix being turned.
    struct Turn {
        int axis;
        double angle;
    };
    // Axis -1 means no turn. Plane 1 has the axes (-x, z, y) of the base; half a turn about its
    // own y gives (x, z, -y), then a quarter turn back about its own x gives (x, y, z).
    static const Turn kTurns[6][2] = {
        {{-1, 0}, {-1, 0}},
        {{1, kPi}, {0, -kPi / 2}},
        {{1, -kPi / 2}, {0, -kPi / 2}},
        {{0, kPi}, {-1, 0}},
        {{0, -kPi / 2}, {-1, 0}},
        {{1, kPi / 2}, {0, -kPi / 2}},
    };
    _Dmatrix3 base = m;
    for (const Turn& t : kTurns[i])
        if (t.axis >= 0)
            turnAboutOwnAxis(base, t.axis, t.angle);
    // Steps from the plane back to the base origin. Plane 3 at (0, 0, -100) has offset -100 and z
    // axis (0, 0, -1), so the product leads back to (0, 0, 0).
    const double sign = i < 3 ? -1.0 : 1.0;
    const double off = d->planeOffsets[i];
    double z[3];
    column(m, 2, z);
    const double origin[3] = {m.m[0][3] + sign * off * z[0], m.m[1][3] + sign * off * z[1],
                              m.m[2][3] + sign * off * z[2]};
    setOrigin(base, origin);
    base.flag = 0;
    d->basePlaneRec.matrix = base;
    dynSectionRecompute(*d);
}

// Half a turn about the active plane's own y reverses its z and keeps its origin. The base swings
// to the other side: with plane 0 at z = 100 over the world origin, the base origin goes to z =
// 200.
void DynSection::flip()
{
    const int i = d->activePlane;
    if (!boxIndex(i))
        return;
    _Dmatrix3 m = d->planes[i].matrix;
    turnAboutOwnAxis(m, 1, kPi);
    setPlaneMatrix(i, m);
}

double DynSection::sliceThickness() const
{
    const int i = d->activePlane;
    if (!boxIndex(i))
        return 0.0;
    return std::fabs(d->planeOffsets[i] - d->planeOffsets[opposite(i)]);
}

// The active plane stays and its opposite moves. With plane 0 active at 100, a thickness of 30
// puts plane 3 at 70.
void DynSection::setSliceThickness(double thickness)
{
    const int i = d->activePlane;
    if (!boxIndex(i))
        return;
    const double target = i >= 3 ? d->planeOffsets[i] + thickness : d->planeOffsets[i] - thickness;
    double& other = d->planeOffsets[opposite(i)];
    if (std::fabs(target - other) > kTol) {
        other = target;
        dynSectionRecompute(*d);
    }
}

TsLim3 DynSection::boundingBox() const { return d->boundingBox; }
// Only stores the box. Box planes follow it at the next setBasePlane, free planes at their next
// updatePlane2.
void DynSection::setBoundingBox(const TsLim3& box) { d->boundingBox = box; }
_Dmatrix3 DynSection::worldMatrix() const { return d->worldMatrix; }
void DynSection::setWorldMatrix(const _Dmatrix3& m) { d->worldMatrix = m; }

// Restores the base frame, a box of 200 units a side, and free planes that are off with offset 0.
// Mode, visibility, colours and the bounding box stay as they are.
void DynSection::reset()
{
    _Dmatrix3 base = TgIdentMat;
    base.flag = 0;
    d->basePlaneRec.matrix = base;
    static constexpr double kStartOffsets[6] = {100, 100, 100, -100, -100, -100};
    for (int i = 0; i < 6; ++i)
        d->planeOffsets[i] = kStartOffsets[i];
    for (int k = 0; k < 3; ++k) {
        d->plane2Offsets[k] = 0;
        d->plane2On[k] = false;
    }
    d->activePlane2 = -1;
    dynSectionRecompute(*d);
}

// There is one slot for all sections, so a second save replaces the first, whichever section made
// it.
void DynSection::save() const
{
    std::unique_ptr<DynSectionState>& slot = saveSlot();
    if (!slot)
        slot.reset(new DynSectionState);
    *slot = *d;
}

// Brings back the whole state, mode and bounding box included. The slot is kept, so one save can
// be restored again.
void DynSection::restore()
{
    // Without a save the slot holds no section to go back to; a zero state
    // would leave a zero world matrix that clips everything away.
    if (const std::unique_ptr<DynSectionState>& slot = saveSlot())
        *d = *slot;
}

_Dcolor DynSection::curveColor() const { return d->curveColor; }
void DynSection::setCurveColor(_Dcolor color) { d->curveColor = color; }

void DynSection::setCurveColor(int entry)
{
    // As unsigned, a negative entry becomes a huge number, so one comparison checks both ends of 0
    // to 19.
    if (static_cast<unsigned>(entry) < unsigned(kCurveColorEntries))
        d->curveColor = TgColorEnv.palette[entry];
}

bool DynSection::isCurveVisible() const { return d->curveVisible; }
void DynSection::setCurveVisible(bool visible) { d->curveVisible = visible; }
bool DynSection::isIfVisible() const { return d->ifVisible; }
void DynSection::setIfVisible(bool visible) { d->ifVisible = visible; }

// This is the frame as of the last updatePlane2. A new base frame or offset does not show here
// before that call.
_Dmatrix3 DynSection::plane2(int k) const { return freeIndex(k) ? d->planes2[k].matrix : zeroMatrix(); }

_Dmatrix3 DynSection::basePlane2(int k) const
{
    return freeIndex(k) ? d->basePlanes2[k].matrix : zeroMatrix();
}

void DynSection::setBasePlane2(int k, const _Dmatrix3& m)
{
    if (freeIndex(k))
        d->basePlanes2[k].matrix = m;
}

double DynSection::plane2Offset(int k) const { return freeIndex(k) ? d->plane2Offsets[k] : 0.0; }

void DynSection::setPlane2Offset(int k, double offset)
{
    if (freeIndex(k))
        d->plane2Offsets[k] = offset;
}

bool DynSection::plane2IsOn(int k) const { return freeIndex(k) && d->plane2On[k]; }

// Switching off the active free plane leaves none active, which is -1. Switching a plane on does
// not make it active.
void DynSection::setPlane2IsOn(int k, bool on)
{
    if (!freeIndex(k))
        return;
    d->plane2On[k] = on;
    if (!on && d->activePlane2 == k)
        d->activePlane2 = -1;
}

bool DynSection::plane2Dir(int k) const { return freeIndex(k) && d->plane2Dir[k]; }

void DynSection::setPlane2Dir(int k, bool dir)
{
    if (freeIndex(k))
        d->plane2Dir[k] = dir;
}

int DynSection::activePlane2() const { return d->activePlane2; }
void DynSection::setActivePlane2(int k) { d->activePlane2 = k; }
int DynSection::pickPlane2() const { return d->pickPlane2; }
void DynSection::setPickPlane2(int k) { d->pickPlane2 = k; }

_Dpt3d DynSection::planeCentrePoint2(int k) const
{
    return freeIndex(k) ? centreOf(d->planes2[k]) : _Dpt3d{0, 0, 0};
}

// Rebuilds free plane k from its base frame and offset; call it after changing either of them or
// the bounding box.
void DynSection::updatePlane2(int k)
{
    if (!freeIndex(k))
        return;
    _Dmatrix3 m = d->basePlanes2[k].matrix;
    double z[3];
    column(m, 2, z);
    const double off = d->plane2Offsets[k];
    const double origin[3] = {m.m[0][3] + off * z[0], m.m[1][3] + off * z[1], m.m[2][3] + off * z[2]};
    setOrigin(m, origin);
    m.flag = 0;
    DynSectionPlane& p = d->planes2[k];
    p.matrix = m;
    double x[3], y[3], ix[2], iy[2];
    column(m, 0, x);
    column(m, 1, y);
    diBndBoxPrjAx(&d->boundingBox, origin, x, ix);
    diBndBoxPrjAx(&d->boundingBox, origin, y, iy);
    // High x, low x, high y, low y, as for the box planes, so centreOf serves both kinds. The
    // margin of 1 keeps the rectangle's edges outside the projected bounding box.
    p.rect[0] = static_cast<float>(ix[1] + 1);
    p.rect[1] = static_cast<float>(ix[0] - 1);
    p.rect[2] = static_cast<float>(iy[1] + 1);
    p.rect[3] = static_cast<float>(iy[0] - 1);
    // Comes last, when the matrix and rectangle of plane k are both in place.
    diClipPlnEqUpd(k);
}
