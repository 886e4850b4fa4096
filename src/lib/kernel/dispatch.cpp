// Device and primitive dispatch: which primitive set each display space
// installs, and which space and installer each device takes.
#include <cstddef>
#include <type_traits>

#include <morvel/core.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/vars.h>

#include "devices.h"
#include "startup_internal.h"

namespace {

// Primitive entry, its projected function, its three-dimensional function;
// nullptr: that space leaves the entry as it is.
#define MORVEL_SPACE_PRIMITIVES(X)                 \
    X(anno, drAnno, drAnno)                        \
    X(arc2, drArc2, doArc2)                        \
    X(arc3, drArc3, doArc3)                        \
    X(arrow3, drArrow3, doArrow3)                  \
    X(cube, nullptr, doCube)                       \
    X(pyramid, nullptr, doPyramid)                 \
    X(sphere, drShpere3, doSphere)                 \
    X(arcArrow3, drArcArrow3, doArcArrow3)         \
    X(arrowSet3, drArrowset3, drArrowset3)         \
    X(circle2, drCircle2, doCircle2)               \
    X(circle3, drCircle3, doCircle3)               \
    X(copious2, drCopious2, drCopious2)            \
    X(copious3, drCopious3, drCopious3)            \
    X(facetSet3, drFacetSet3, doFacetSet3)         \
    X(frame3, drFrame3, drFrame3)                  \
    X(line2, drLine2, doLine2)                     \
    X(line3, drLine3, doLine3)                     \
    X(pline2, drPline2, doPline2)                  \
    X(pline3, drPline3, doPline3)                  \
    X(triEdge3, drTriEdge3, doTriEdge3)            \
    X(point2, drPoint2, drPoint2)                  \
    X(point3, drPoint3, drPoint3)                  \
    X(point, drPoint, doPoint)                     \
    X(triag2, drTriag2, doTriag2)                  \
    X(poly2, drPoly2, doPoly2)                     \
    X(triad3, drTriad3, drTriad3)                  \
    X(triSet3, drTriSet3, doTriSet3)               \
    X(triStrip3, drTriStrip3, doTriStrip3)         \
    X(triStrip3UI, doTriStrip3UI, doTriStrip3UI)   \
    X(hierPline3, drHierPline3, doHierPline3)      \
    X(textureQuad2, drTextureQuad2, doTextureQuad2) \
    X(textureQuad3, nullptr, doTextureQuad3)       \
    X(balloon, drBalloon, drBalloon)               \
    X(cns2, drCns2, drCns2)                        \
    X(marker3, nullptr, doMarker3)                 \
    X(rect3, drRect3, nullptr)

template <typename F>
void put(F*& entry, F* function)
{
    if (function)
        entry = function;
}

void writeSpace(DispPrimTable& t, bool projected)
{
#define MORVEL_WRITE_SPACE(entry, proj, three)                                   \
    put<std::remove_pointer_t<decltype(t.entry)>>(t.entry, projected ? proj : three);
    MORVEL_SPACE_PRIMITIVES(MORVEL_WRITE_SPACE)
#undef MORVEL_WRITE_SPACE
}

// The null space empties the entries from anno to balloon; cns2, marker3,
// rect3 and the spare keep their functions.
void writeNullSpace(DispPrimTable& t)
{
#define MORVEL_NULL_LEADING(entry, type)                                  \
    if (offsetof(DispPrimTable, entry) < offsetof(DispPrimTable, cns2)) \
        t.entry = kernel::NullEntry<type>::fn;
    MORVEL_PRIM_TABLE_ENTRIES(MORVEL_NULL_LEADING)
#undef MORVEL_NULL_LEADING
}

// slot: the devSpace element (1-based, as the device slots are numbered)
// that gives the device's display space. A device with no installer is
// refused after its space has been installed.
struct Device {
    int id;
    int slot;
    int (*install)();
    bool plotFacets;  // facet sets reach the device in 3D whatever its space
};

constexpr Device kDevices[] = {
    {DISP_DEV_SCREEN, 1, screenDeviceInstall, false},
    {DISP_DEV_PICK, 2, pickDeviceInstall, false},
    {DISP_DEV_HPGL, 3, hpglDeviceInstall, true},
    {DISP_DEV_EPS, 4, epsDeviceInstall, true},
    {DISP_DEV_NONE, 5, nullptr, false},
    {DISP_DEV_BBOX, 6, bboxDeviceInstall, false},
    {DISP_DEV_ALL_HIT, 2, allHitDeviceInstall, false},
    {DISP_DEV_EMF, 7, emfDeviceInstall, true},
};

const Device* findDevice(int id)
{
    for (const Device& d : kDevices)
        if (d.id == id)
            return &d;
    return nullptr;
}

}  // namespace

int diSetDspSpace(int space)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    // Entries overwritten since the space was set (a plot device's facet
    // entry) are deliberately left as they are.
    if (space == pub.primSpace)
        return 0;
    if (space == DISP_SPACE_PROJECTED || space == DISP_SPACE_3D)
        writeSpace(pub.primTable, space == DISP_SPACE_PROJECTED);
    else if (space == DISP_SPACE_NULL)
        writeNullSpace(pub.primTable);
    pub.primSpace = space;
    return 0;
}

int diSetDspDev(int id)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    pub.curDevice = id;
    const Device* device = findDevice(id);
    if (!device) {
        TqErrLogNum(TqDispErrID(), kernel::kAlertNoDevice, "", 0);
        return 1;
    }

    // Without a GL context the screen draws nothing: every primitive and the
    // 3D text become null entries.
    const bool noGl = id == DISP_DEV_SCREEN && pub.noGLContext;
    diSetDspSpace(noGl ? DISP_SPACE_NULL : pub.devSpace[device->slot - 1]);
    if (device->plotFacets)
        pub.primTable.facetSet3 = doFacetSet3;
    if (!device->install) {
        TqErrLogNum(TqDispErrID(), kernel::kAlertNoDevice, "", 0);
        return 1;
    }
    device->install();
    if (noGl)
        pub.devTable.text3 = kernel::NullEntry<std::remove_pointer_t<decltype(pub.devTable.text3)>>::fn;
    return 0;
}
