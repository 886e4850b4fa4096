// Installers of the kernel's software devices: pick, all-hit and bounding
// box. They take the screen's matrix and pipe entries so that the view
// state follows their passes exactly as it follows a draw; the pick tests
// and the extent growing are the devices' own files.
#include <morvel/disp/pick.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/vars.h>

#include "devices.h"
#include "soft_devices.h"

namespace {

template <typename F>
void putNull(F*& entry)
{
    entry = kernel::NullEntry<F>::fn;
}

// The all-hit device answers every drawing call with a hit, so each
// primitive stops at its first device call.
template <typename F>
struct HitEntry;
template <typename... A>
struct HitEntry<int(A...)> {
    static int fn(A...) { return 1; }
};

template <typename F>
void putHit(F*& entry)
{
    entry = HitEntry<F>::fn;
}

// What every software device shares: the screen's matrix stack, and no
// lights, face attributes or clearing.
void putSoftDeviceBase(DispDevTable& t)
{
    t.setMatrix = screenLoadViewMatrix;
    t.pushMatrix = screenPushMatrix;
    t.popMatrix = screenPopMatrix;
    putNull(t.setLight);
    putNull(t.setFaceAttributes);
    putNull(t.clearRect);
    putNull(t.clear);
}

// The hit-testing devices also follow the screen's view changes and pipes,
// and ignore wire attributes.
void putHitTestBase(DispDevTable& t)
{
    putSoftDeviceBase(t);
    t.matrixChanged = screenMatrixChanged;
    t.setPipe = screenSetPipe;
    putNull(t.setAttributes);
}

}  // namespace

int pickDeviceInstall()
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    DispDevTable& t = pub.devTable;
    putHitTestBase(t);
    putNull(t.text);
    putNull(t.echoLine);
    putNull(t.echoPolyline);
    putNull(t.text3);
    kernel::pickDeviceEntries(t);
    t.frame = diPickFrameUtil;
    pub.devMode = DISP_DEV_PICK;
    return 0;
}

int allHitDeviceInstall()
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    DispDevTable& t = pub.devTable;
    putHitTestBase(t);
    putHit(t.points);
    putHit(t.line);
    putHit(t.polyline);
    putHit(t.polygon);
    putHit(t.text);
    putHit(t.frame);
    putHit(t.echoLine);
    putHit(t.echoPolyline);
    putHit(t.hierPline3);
    putHit(t.textureQuad);
    pub.devMode = DISP_DEV_ALL_HIT;
    return 0;
}

int bboxDeviceInstall()
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    DispDevTable& t = pub.devTable;
    putSoftDeviceBase(t);
    putNull(t.setPipe);
    // Polygons and text do not grow the extents; their outlines drawn as
    // polylines do.
    putNull(t.polygon);
    putNull(t.text);
    putNull(t.frame);
    putNull(t.echoLine);
    putNull(t.echoPolyline);
    putNull(t.text3);
    kernel::bboxDeviceEntries(t);
    pub.devMode = DISP_DEV_BBOX;
    return 0;
}
