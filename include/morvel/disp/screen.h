// The screen device: the entries that diSetDspDev(0) installs in the device
// table, OpenGL's matrices kept in step with the view pipeline, the wire,
// arc and clear entries, and the pixel and text mappings.
//
// Entries answer 0 when they drew or chose not to draw, 1 when the input was
// refused or a resource ran out. Real device points are float pairs and
// integer device points int pairs, window pixels with y downward; the other
// entries take model coordinates that OpenGL transforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// ---- Matrices and pipe ---------------------------------------------------------

// The view matrix (column order) as last sent to GL; scratch of the matrix
// entries and diClipPlaneMode.
extern MORVEL_DISP_API double glViewMatrix[16];

// Only for a parallel view: the depth range of the projection becomes the
// view's clip planes (on) or ten extents around the eye (off).
MORVEL_DISP_API void diClipPlaneMode(int on);

// ---- Wire entries ---------------------------------------------------------------

MORVEL_DISP_API int screenPoints(int count, const float* xy);
MORVEL_DISP_API int screenLine(const float* p, const float* q);
MORVEL_DISP_API int screenPolyline(int count, const float* xy);
MORVEL_DISP_API int screenTriangles(int glMode, int count, const float* xy);
// One convex loop through TgDspPtrs.triangulate (a triangle directly);
// anything else is refused with alert 198 and result 1.
MORVEL_DISP_API int screenPolygon(int loops, const int* loopCounts, int totalPoints, const float* xy);
MORVEL_DISP_API int screenEchoLine(const int* p, const int* q);
MORVEL_DISP_API int screenEchoPolyline(int count, const int* xy);
// colors: three floats 0-255 a point, or null.
MORVEL_DISP_API int screenPoints3(int count, const float* xyz, const float* colors);
MORVEL_DISP_API int screenLine2(int id, const float* p, const float* q);
MORVEL_DISP_API int screenLine3(int id, const float* p, const float* q);
// format 1: float pairs, else double pairs.
MORVEL_DISP_API int screenPline2(int format, int count, const void* points, const void* boxMin,
                                 const void* boxMax);
MORVEL_DISP_API int screenPline3(int id, void* record);
MORVEL_DISP_API int screenPrim2(int glMode, int count, const float* xy);
MORVEL_DISP_API int screenPoly2(int loops, const int* loopCounts, int totalPoints, const float* xy);
// Refines the node tree down to the tolerance. Nesting beyond 25 levels logs
// message 71 of the tools catalogue; a node or point index that cannot lie
// in the host's arrays ends the walk of that branch unread (result 1).
MORVEL_DISP_API int screenHierPline3(double tolerance, int branching, const float* boxMin,
                                     const float* boxMax, const void* nodes, const void* points);
MORVEL_DISP_API int screenTextureQuad(const char* image, int a, float opacity, int b,
                                      const float* corner, double width, double height);
MORVEL_DISP_API int screenColorRect(const void* colorRecord, double r0, double r1, double r2,
                                    double r3, int shadow);

// Node and point of the hierarchical polyline, 16 bytes each.
struct DspHierNode {
    float size;
    int32_t firstChild;  // -1: a leaf
    int32_t startPoint;
    int32_t endPoint;
};
struct DspHierPoint {
    float x, y, z;
    float unused;
};
static_assert(sizeof(DspHierNode) == 16 && sizeof(DspHierPoint) == 16);


// ---- Arcs and circles -----------------------------------------------------------
// Angles in radians from the frame's x axis. A radius or frame translation
// beyond 1e6 is handed to the double-precision tessellation of the
// primitives.

MORVEL_DISP_API int screenCircle2(int id, uint8_t filled, const double* centre, double radius);
MORVEL_DISP_API int screenCircle3(int id, uint8_t filled, const _Dmatrix3* frame, double radius);
MORVEL_DISP_API int screenArc2(int id, const double* centre, double radius, double start, double end);
MORVEL_DISP_API int screenArc3(int id, const _Dmatrix3* frame, double radius, double start, double end);

// ---- Clear and mappings ---------------------------------------------------------

MORVEL_DISP_API int screenClearRect(int wholeWindow, int useImage, int gradient, _Dcolor color,
                                    const _Dcolor* corners);
MORVEL_DISP_API int screenClear(int gradient, _Dcolor color, const _Dcolor* corners, int useImage);

// A projection in window pixels over the whole window. origin 0: y up from
// the bottom edge, 1: y down from the top edge, 2: as the last call. With
// push the matrices are saved for ddRestoreMapping; without, the mapping
// stays until the next devTable.setPipe.
MORVEL_DISP_API void ddSetPixelMapping(int push, int origin);
MORVEL_DISP_API void ddRestoreMapping();
// A projection in view pixels centred on the view, at a depth: a distance
// along the view direction when viewDistance is set, else normalised depth.
// One save slot: text mappings do not nest.
MORVEL_DISP_API void textMappingPush(int viewDistance, double depth);
MORVEL_DISP_API void textMappingPop();

// ---- Facets, text and frames ----------------------------------------------------

MORVEL_DISP_API int screenFacets(int count, const float* facets);
MORVEL_DISP_API int screenTriSet(const char* name, int id, void* record);
MORVEL_DISP_API int screenTriStrips(const char* name, int id, void* record);
MORVEL_DISP_API int screenStripOutlines(int format, int runs, const int* runCounts, const void* positions);
MORVEL_DISP_API int screenSilhouettes(int id, int indexForm, void* record);
MORVEL_DISP_API int screenTriEdges(int id, void* record);
// Frees the silhouette work buffers (shut-down).
MORVEL_DISP_API void glDrawFree();
MORVEL_DISP_API int screenText(const float* p, const char* text);
MORVEL_DISP_API int screenText3(const float* p, int centre, const char* text);
MORVEL_DISP_API int screenFrame(void* record);
