// Device and primitive dispatch. Selecting a device installs the primitive
// set of its display space, then the device's own entries, in the current
// environment's tables. Each writes only the entries it has; the others keep
// what the previous device or space left there.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// Ids of diSetDspDev.
enum TeDispDevice {
    DISP_DEV_SCREEN = 0,
    DISP_DEV_PICK = 1,
    DISP_DEV_HPGL = 2,
    DISP_DEV_EPS = 3,
    DISP_DEV_NONE = 4,  // refused
    DISP_DEV_BBOX = 5,
    DISP_DEV_ALL_HIT = 8,
    DISP_DEV_EMF = 9,
};

// Display spaces of diSetDspSpace.
enum TeDispSpace {
    DISP_SPACE_PROJECTED = 0,  // primitives project and clip, devices get 2D points
    DISP_SPACE_3D = 1,         // primitives hand model coordinates to the device
    DISP_SPACE_NULL = 3,       // primitives do nothing
};

// Always 0; a space other than 0, 1 and 3 changes only primSpace.
MORVEL_DISP_API int diSetDspSpace(int space);
// 0, or 1 with alert 172 for an id that names no device. curDevice takes
// the id in every case.
MORVEL_DISP_API int diSetDspDev(int id);

// ---- The primitive functions the tables install ------------------------------
// Each takes its primitive record and answers non-zero to stop the caller.

// Both display spaces.
MORVEL_DISP_API int drAnno(void* record);
MORVEL_DISP_API int drArrowset3(void* record);
MORVEL_DISP_API int drCopious2(void* record);
MORVEL_DISP_API int drCopious3(void* record);
MORVEL_DISP_API int drFrame3(void* record);
MORVEL_DISP_API int drPoint2(void* record);
MORVEL_DISP_API int drPoint3(void* record);
MORVEL_DISP_API int drTriad3(void* record);
MORVEL_DISP_API int doTriStrip3UI(const char* name, int id, void* record);
MORVEL_DISP_API int drBalloon(void* record);
MORVEL_DISP_API int drCns2(void* record);
// Sends the tool's attribute (unless flag bit 0 says it is current) for the
// host to draw its tool with; draws nothing. 0.
MORVEL_DISP_API int drNctool(const DwireAt* at);

// Projected space.
MORVEL_DISP_API int drArc2(int id, void* record);
MORVEL_DISP_API int drArc3(int id, void* record);
MORVEL_DISP_API int drArrow3(int id, void* record);
MORVEL_DISP_API int drArcArrow3(int id, void* record);
MORVEL_DISP_API int drCircle2(int id, void* record);
MORVEL_DISP_API int drCircle3(int id, void* record);
MORVEL_DISP_API int drFacetSet3(void* record);
MORVEL_DISP_API int drLine2(int id, void* record);
MORVEL_DISP_API int drLine3(int id, void* record);
MORVEL_DISP_API int drPline2(void* record);
MORVEL_DISP_API int drPline3(int id, void* record);
MORVEL_DISP_API int drTriEdge3(int id, void* record);
MORVEL_DISP_API int drPoint(void* record);
MORVEL_DISP_API int drTriag2(void* record);
MORVEL_DISP_API int drPoly2(void* record);
MORVEL_DISP_API int drTriSet3(const char* name, int id, void* record);
MORVEL_DISP_API int drTriStrip3(const char* name, int id, void* record);
MORVEL_DISP_API int drHierPline3(void* record);
MORVEL_DISP_API int drTextureQuad2(void* record);
MORVEL_DISP_API int drShpere3(int id, void* record);
MORVEL_DISP_API int drRect3(int id, void* record);

// Three-dimensional space.
MORVEL_DISP_API int doArc2(int id, void* record);
MORVEL_DISP_API int doArc3(int id, void* record);
MORVEL_DISP_API int doArrow3(int id, void* record);
MORVEL_DISP_API int doArcArrow3(int id, void* record);
MORVEL_DISP_API int doCircle2(int id, void* record);
MORVEL_DISP_API int doCircle3(int id, void* record);
MORVEL_DISP_API int doFacetSet3(void* record);
MORVEL_DISP_API int doLine2(int id, void* record);
MORVEL_DISP_API int doLine3(int id, void* record);
MORVEL_DISP_API int doPline2(void* record);
MORVEL_DISP_API int doPline3(int id, void* record);
MORVEL_DISP_API int doTriEdge3(int id, void* record);
MORVEL_DISP_API int doPoint(void* record);
MORVEL_DISP_API int doTriag2(void* record);
MORVEL_DISP_API int doPoly2(void* record);
MORVEL_DISP_API int doTriSet3(const char* name, int id, void* record);
MORVEL_DISP_API int doTriStrip3(const char* name, int id, void* record);
MORVEL_DISP_API int doHierPline3(void* record);
MORVEL_DISP_API int doTextureQuad2(void* record);
MORVEL_DISP_API int doSphere(int id, void* record);
MORVEL_DISP_API int doCube(int id, void* record);
MORVEL_DISP_API int doPyramid(int id, void* record);
MORVEL_DISP_API int doTextureQuad3(void* record);
MORVEL_DISP_API int doMarker3(void* record);
// The unit block (0, 0, 0) to (1, 1, 1) as a shaded solid placed by the
// caller's matrix; not a table entry. On the shader path the caller's
// program stays in use. 0.
MORVEL_DISP_API int doBlock(int id, const DshadeAt* attributes, const _Dmatrix3* placement);
