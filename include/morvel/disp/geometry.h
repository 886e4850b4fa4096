// Geometry utilities of the display library: point-in-polygon class, point
// distances and equality, bounding boxes, 2D segment intersection, the step
// angle and points of tessellated arcs and circles, and facet and mesh
// silhouettes. They work on the caller's arrays and keep no state; only the
// silhouette functions read the current environment's viewMat.
//
// Points are doubles unless said otherwise: a 2D point is x, y, a 3D point
// x, y, z.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// Classes of diPolyInPtChk.
enum TePolyPtClass {
    DI_PT_OUTSIDE = 0,
    DI_PT_INSIDE = 1,
    DI_PT_ON_VERTEX = 2,  // within 0.01 of a vertex in x and y
    DI_PT_ON_EDGE = 3,
};

// Class of a point against a polygon of n points (x, y each); result 0.
MORVEL_DISP_API int diPolyInPtChk(int n, const double* polygon, const double point[2], int* cls);

// Dimension d >= 0: d Cartesian coordinates. d < 0: homogeneous points of
// k = -d - 1 coordinates and a weight at index k; each point is divided by
// its weight (multiplied by 1e20 when the weight is within 1e-12 of 0).
MORVEL_DISP_API double diPntDist2Pnt(int dimension, const double* p, const double* q);
// 1 when p and q lie within tol of each other, else 0; dimension 0 (or
// k < 1) is always the same.
MORVEL_DISP_API int diPntSame(int dimension, const double* p, const double* q, double tol);

// Axis box of count points of dimension coordinates: a (min, max) pair per
// axis, axes in order. 0, or 1 (box untouched) for no points or a
// dimension below 1.
MORVEL_DISP_API int diBndBoxMk(int dimension, int count, const double* points, double* box);
// Interval of (corner - origin) . axis over the box's eight corners.
MORVEL_DISP_API void diBndBoxPrjAx(const TsLim3* box, const double origin[3], const double axis[3],
                                   double interval[2]);

// Segment a0-a1 against segment b0-b1:
//   0 proper crossing (point written);
//   1 / 2 a0 / a1 lies on the line of b, and b straddles or touches the line of a;
//   3 / 4 b0 / b1 lies on the line of a, and a straddles or touches the line of b;
//   5 apart: one segment lies strictly on one side of the other's line;
//   6 collinear or parallel.
// For 1 to 4 the point is the end that lies on the other line.
MORVEL_DISP_API int diIsect2dLineSeg(const double a0[2], const double a1[2], const double b0[2],
                                     const double b1[2], double point[2]);

// Step angle (degrees) that keeps an arc of this radius within the chord
// tolerance. 1 when the step comes out below 1e-12 (written) or the
// tolerance is not a positive number (step untouched).
MORVEL_DISP_API int diArc2Div(double tolerance, double radius, double* step);
// The same with steps that halve from 90 degrees.
MORVEL_DISP_API int diArc2BinDiv(double tolerance, double radius, double* step);

// Points (x, y float pairs) of an arc from start to end (radians, counter
// clockwise) with a step in degrees; the first point lies at start, the last
// at end. Room for 360 / step + 2 points is the caller's. 1 (count 0) when
// the step is not a positive number or an angle is not a finite one.
MORVEL_DISP_API int diArc2DivPnts(const double centre[2], double radius, double start, double end,
                                  double step, int* count, float* points);
// Points of a full circle, the first repeated at the end.
MORVEL_DISP_API int diCir2DivPnts(const double centre[2], double radius, double step, int* count,
                                  float* points);

// Vertex classes of the silhouette functions.
enum TeSilClass : uint8_t {
    DI_SIL_ON = 0,     // on the silhouette within the tolerance
    DI_SIL_BACK = 3,   // the normal points away from the viewer
    DI_SIL_FRONT = 4,
};

// Silhouette segment of one facet (three vertices and normals, three floats
// each): count 0 or 2 points.
MORVEL_DISP_API void diFctSil(const float vertices[9], const float normals[9], int* count,
                              float points[6]);
// Classes and |view z| of count vertex normals, tolerance 0.001.
MORVEL_DISP_API void diSilVtxClass(int count, const float* normals, float* magnitudes,
                                   uint8_t* classes);
// Appends the silhouette points of triangle (a, b, c, a) at *count and
// leaves the count even; returns the new count.
MORVEL_DISP_API int diSilCalcEdge(const int triangle[4], const float* vertices,
                                  const float* magnitudes, const uint8_t* classes, int* count,
                                  float* points);
// Silhouette segments of a mesh. kind 0: count triangles of three indices,
// the buffer sized by the caller for two points a triangle; kind 1: count
// runs, each its vertex count n and then the indices (n >= 1 a strip, n < 1
// a fan of -n), the buffer grown through the core allocator (capacity in
// points). Triangles with an index outside 0 to vertexCount - 1 are
// skipped. 0, or the allocator's error when the buffer cannot grow.
MORVEL_DISP_API int diSilFindEdge(int kind, int count, const int* indices, int vertexCount,
                                  const float* vertices, const float* magnitudes,
                                  const uint8_t* classes, int* outCount, int* capacity,
                                  float** buffer);
