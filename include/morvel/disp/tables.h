// The dispatch tables of a display environment: the host's event callbacks,
// the device table through which primitives reach the selected output
// device, and the primitive table that callers draw through. All three live
// in the public display block; every entry returns an int, and a non-zero
// result of a drawing entry tells the caller to stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <morvel/disp/types.h>

// Host callbacks of one environment, set through diSetAppFuncPtr by index.
// The three post-draw callbacks run in the order postDraw2, postDraw3,
// postDraw1.
struct DispEventTable {
    int (*draw)(int activeView);
    int (*pick)(int activeView, int pickArg, void* pickData);
    int32_t pickArg;
    void* pickData;
    int (*func2)();
    int (*strEvent)(void* a, void* b, void* c);
    int (*resize)(int width, int height);
    int (*viewChanged)();
    int (*postDraw1)();
    int (*postDraw2)();
    int (*postDraw3)();
};
static_assert(sizeof(DispEventTable) == 11 * 8 && offsetof(DispEventTable, pickData) == 24);

// Device table, in its fixed order. The first nineteen entries take device
// or real-device coordinates (float or int x, y pairs) and serve the
// projected primitives; the others take model coordinates. Records named
// void* are primitive records that begin with a DwireAt or DshadeAt head.
// A number format byte of 1 means float arrays, any other value doubles.
#define MORVEL_DEV_TABLE_ENTRIES(X)                                                              \
    X(setMatrix, int())                                                                      \
    X(pushMatrix, int())                                                                     \
    X(popMatrix, int())                                                                      \
    X(matrixChanged, int())                                                                  \
    X(setPipe, int())                                                                        \
    X(setAttributes, int(const DwireAt* at))                                                 \
    X(setLight, int(int index, const DspLight* light))                                       \
    X(setFaceAttributes, int(const DshadeAt* at))                                            \
    X(clearRect, int(int wholeWindow, int useImage, int gradient, _Dcolor color,             \
                         const _Dcolor* corners))                                                \
    X(clear, int(int gradient, _Dcolor color, const _Dcolor* corners, int useImage))         \
    X(points, int(int count, const float* xy))                                               \
    X(line, int(const float* p, const float* q))                                             \
    X(polyline, int(int count, const float* xy))                                             \
    X(triangles, int(int glMode, int count, const float* xy))                                \
    X(polygon, int(int loops, const int* loopCounts, int totalPoints, const float* xy))      \
    X(text, int(const float* p, const char* text))                                           \
    X(frame, int(void* record))                                                              \
    X(echoLine, int(const int* p, const int* q))                                             \
    X(echoPolyline, int(int count, const int* xy))                                           \
    X(points3, int(int count, const float* xyz, const float* colors))                        \
    X(line2, int(int id, const float* p, const float* q))                                    \
    X(line3, int(int id, const float* p, const float* q))                                    \
    X(pline2, int(int format, int count, const void* points, const void* boxMin,             \
                      const void* boxMax))                                                       \
    X(pline3, int(int id, void* record))                                                     \
    X(prim2, int(int glMode, int count, const float* xy))                                    \
    X(poly2, int(int loops, const int* loopCounts, int totalPoints, const float* xy))        \
    X(text3, int(const float* p, int centre, const char* text))                              \
    X(facets, int(int count, const float* facets))                                           \
    X(triSet, int(const char* name, int id, void* record))                                   \
    X(triStrips, int(const char* name, int id, void* record))                                \
    X(stripOutlines, int(int format, int runs, const int* runCounts, const void* positions)) \
    X(silhouettes, int(int id, int indexForm, void* record))                                 \
    X(circle2, int(int id, uint8_t filled, const double* centre, double radius))            \
    X(circle3, int(int id, uint8_t filled, const _Dmatrix3* frame, double radius))          \
    X(arc2, int(int id, const double* centre, double radius, double start, double end))     \
    X(arc3, int(int id, const _Dmatrix3* frame, double radius, double start, double end))   \
    X(hierPline3, int(double tolerance, int branching, const float* boxMin,                 \
                          const float* boxMax, const void* nodes, const void* points))           \
    X(triEdges, int(int id, void* record))                                                   \
    X(textureQuad, int(const char* image, int a, float opacity, int b, const float* corner, \
                           double width, double height))                                         \
    X(colorRect, int(const void* colorRecord, double r0, double r1, double r2, double r3,   \
                         int shadow))                                                            \
    X(spare, int())

// Primitive table, in its fixed order, 36 entries and a spare. Entries take
// the record of their primitive; some take an entity or buffer id first,
// the triangle sets a buffer name and an id.
#define MORVEL_PRIM_TABLE_ENTRIES(X)                      \
    X(anno, int(void* record))                        \
    X(arc2, int(int id, void* record))                \
    X(arc3, int(int id, void* record))                \
    X(arrow3, int(int id, void* record))              \
    X(cube, int(int id, void* record))                \
    X(pyramid, int(int id, void* record))             \
    X(sphere, int(int id, void* record))              \
    X(arcArrow3, int(int id, void* record))           \
    X(arrowSet3, int(void* record))                   \
    X(circle2, int(int id, void* record))             \
    X(circle3, int(int id, void* record))             \
    X(copious2, int(void* record))                    \
    X(copious3, int(void* record))                    \
    X(facetSet3, int(void* record))                   \
    X(frame3, int(void* record))                      \
    X(line2, int(int id, void* record))               \
    X(line3, int(int id, void* record))               \
    X(pline2, int(void* record))                      \
    X(pline3, int(int id, void* record))              \
    X(triEdge3, int(int id, void* record))            \
    X(point2, int(void* record))                      \
    X(point3, int(void* record))                      \
    X(point, int(void* record))                       \
    X(triag2, int(void* record))                      \
    X(poly2, int(void* record))                       \
    X(triad3, int(void* record))                      \
    X(triSet3, int(const char* name, int id, void* record))     \
    X(triStrip3, int(const char* name, int id, void* record))   \
    X(triStrip3UI, int(const char* name, int id, void* record)) \
    X(hierPline3, int(void* record))                  \
    X(textureQuad2, int(void* record))                \
    X(textureQuad3, int(void* record))                \
    X(balloon, int(void* record))                     \
    X(cns2, int(void* record))                        \
    X(marker3, int(void* record))                     \
    X(rect3, int(int id, void* record))               \
    X(spare, int())

// Entry lists give function types; a table member is a pointer to one.
template <typename F>
using DispTableEntry = F*;

#define MORVEL_TABLE_MEMBER(name, type) DispTableEntry<type> name;

struct DispDevTable {
    MORVEL_DEV_TABLE_ENTRIES(MORVEL_TABLE_MEMBER)
};

struct DispPrimTable {
    MORVEL_PRIM_TABLE_ENTRIES(MORVEL_TABLE_MEMBER)
};

#undef MORVEL_TABLE_MEMBER

static_assert(sizeof(DispDevTable) == 41 * 8 && offsetof(DispDevTable, echoPolyline) == 18 * 8 &&
              offsetof(DispDevTable, spare) == 40 * 8);
static_assert(sizeof(DispPrimTable) == 37 * 8 && offsetof(DispPrimTable, rect3) == 35 * 8);
