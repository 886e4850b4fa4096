// Vector and matrix maths of the display library: products, inverses and
// comparisons of _Dmatrix3, transforms of points and small vertex records,
// distances, the 2D tests of the pick device and the projection of a device
// point onto a plane or a sphere through a view.
//
// Points are plain arrays: three floats or doubles in 3D, two floats in 2D.
// Nothing here allocates. Results are 0 for success unless said otherwise.
// The tolerance is 1e-12 throughout, on lengths or squared lengths.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// ---- Matrices -------------------------------------------------------------
// A set identity flag makes products, comparisons and inverses skip the
// numbers. Every output may be one of the inputs.

// c = a * b (b applied first). A flagged operand makes c a copy of the other,
// flag included.
MORVEL_DISP_API int diMultMat(const _Dmatrix3* a, const _Dmatrix3* b, _Dmatrix3* c);
// Rigid inverse (transposed rotation); a flagged a is copied.
MORVEL_DISP_API void diInvMat(const _Dmatrix3* a, _Dmatrix3* c);
// Scales the rotation numbers; translation and flag are left.
MORVEL_DISP_API int diScaleMat(_Dmatrix3* m, double factor);
// Moves the translation within the matrix's own x-y plane; clears the flag.
MORVEL_DISP_API int diMoveMat(_Dmatrix3* m, double dx, double dy);
// m = Rot * m for the rotation by angle (radians) about the axis through the
// origin. The axis is taken as given, not normalised. Clears the flag.
MORVEL_DISP_API int diRotMat(double x, double y, double z, double angle, _Dmatrix3* m);
// Scales each rotation column to unit length (none shorter than 1e-12).
MORVEL_DISP_API int diNrmlMat(_Dmatrix3* m);
// 0 equal, 1 different. Two flagged matrices are equal whatever their numbers.
MORVEL_DISP_API int diMatCmp(const _Dmatrix3* a, const _Dmatrix3* b);
// diMatCmp on the rotation numbers only.
MORVEL_DISP_API int diMatCmpRot(const _Dmatrix3* a, const _Dmatrix3* b);
// 1 equal, 0 different: the opposite sense of diMatCmp. Matrices whose flags
// differ are different; otherwise the numbers decide, flagged or not.
MORVEL_DISP_API int diMatrixEqual(const _Dmatrix3* a, const _Dmatrix3* b);
// Origin and one axis: k = 1, 2, 3 the columns, 4, 5 minus columns 0 and 1,
// any other k minus column 2.
MORVEL_DISP_API void diXformGetAxis(const _Dmatrix3* m, int k, double origin[3], double dir[3]);

// ---- Transforms -------------------------------------------------------------
// These apply the numbers whatever the flag says; floats are computed in
// double and stored back.

MORVEL_DISP_API int diXformPt3(const _Dmatrix3* m, float p[3]);
// (x, y, 0) transformed; x and y kept.
MORVEL_DISP_API int diXformPt2(const _Dmatrix3* m, float p[2]);
// Rotation only.
MORVEL_DISP_API void diXformDir(const _Dmatrix3* m, double d[3]);
// Point and vector (six floats); the vector is turned, not moved.
MORVEL_DISP_API int diXformPnt(const _Dmatrix3* m, float pv[6]);
// Point and two vectors (nine floats).
MORVEL_DISP_API int diXformVtx(const _Dmatrix3* m, float vtx[9]);

// ---- Vectors, distances and 2D tests ----------------------------------------

// 1 and the vector unchanged when shorter than 1e-12.
MORVEL_DISP_API int diV3Normalize(double v[3]);
MORVEL_DISP_API int diV3NormalizeF(float v[3]);
// dir = b - a, length its length and dir normalised. When the squared
// length is below 1e-12: alert 152, result 1, length the squared length and
// dir the raw difference.
MORVEL_DISP_API int diMag3(const float a[3], const float b[3], float* length, float dir[3]);
MORVEL_DISP_API int diMag3d(const double a[3], const double b[3], double* length, double dir[3]);
// The same in 2D, without the alert.
MORVEL_DISP_API int diMag2(const float a[2], const float b[2], float* length, float dir[2]);
MORVEL_DISP_API double diDist2Pt3d(const double a[3], const double b[3]);
// Computed in single precision.
MORVEL_DISP_API double diDist2Pt3f(const float a[3], const float b[3]);
// Distance estimates without a square root: max + 0.34375 mid + 0.25 min of
// the absolute differences (in 2D max + 0.34375 min).
MORVEL_DISP_API double diApproxDist(const float a[3], const float b[3]);
MORVEL_DISP_API double diApproxDist2d(const float a[2], const float b[2]);
// Foot of p on the infinite line through a and b, and its parameter along
// b - a (not limited to 0..1). A degenerate line gives a and 0.
MORVEL_DISP_API int diPntOnLine(const float a[2], const float b[2], const float p[2], float foot[2],
                                float* param);
// a + (b - a) * ratio; coincident points log alert 152 and give a.
MORVEL_DISP_API int diPntByRatio(const float a[3], const float b[3], double ratio, float out[3]);
// Distance of p from the infinite line through a and b (from a when the
// points coincide).
MORVEL_DISP_API int diDistPtLn(const float a[2], const float b[2], const float p[2], float* dist);
// Rotates n float pairs about a centre by angle (radians); dst may be src.
MORVEL_DISP_API int diRotAboutPt(double angle, const float centre[2], int n, const float* src, float* dst);
// 1 when the ray from p toward +x crosses the segment a-b within tol; a
// segment flatter than eps never counts. a and b are read, never written.
MORVEL_DISP_API int diHzIsect(const float p[2], const float a[2], const float b[2], double tol, double eps);

// ---- Projection of a device point through a view ------------------------------
// The sight line through a real device point of the given view (made active
// for the call, the previous active view restored): the view's column 2 for
// a parallel view, toward the eye point for a perspective one. An index
// outside 0 to 11 logs alert 102 and answers 1 with a zero result.

// The plane's local x and y where the line meets the plane through the
// matrix's origin normal to its column 2; (0, 0) when the line runs along it.
MORVEL_DISP_API int diProjPntPln(const float dev[2], const _Dmatrix3* plane, int view, float out[2]);
// The line's meeting with the sphere nearer the viewer: 0, or 1 and (0, 0, 0)
// when it misses.
MORVEL_DISP_API int diProjPntSph(const float dev[2], const float centre[3], float radius, int view,
                                 double out[3]);
