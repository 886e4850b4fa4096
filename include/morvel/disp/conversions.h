// Conversions between object, world, view, view-plane, device and
// normalised window coordinates through the current view, modelMat and
// viewMat of the current environment. Floats are computed in double;
// integer device points are truncated toward zero after clamping to the int
// range, so a far point cannot overflow. For a perspective view x and y are scaled by
// eye / max(eye - z, 1e-12), z the view z, and the factor is left in
// perspScale.
//
// Results are 0; the functions taking a view index refuse one outside
// 0 to 11 with alert 102 and 1. Nothing here allocates.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// Device to the view plane (z 0).
MORVEL_DISP_API int diDevToPln(const int device[2], float plane[3]);
MORVEL_DISP_API int diDevToPlnDP(const int device[2], double plane[3]);
MORVEL_DISP_API int diRdevToPln(const float device[2], float plane[3]);
MORVEL_DISP_API int diPlnToDev(const float plane[2], int device[2]);
// Device to world, through the view plane and the current view's frame.
MORVEL_DISP_API int diDevToWld(const int device[2], float world[3]);
MORVEL_DISP_API int diRdevToWld(const float device[2], float world[3]);
// Device to object: world, then the rigid inverse of modelMat (its numbers,
// whatever its flag says).
MORVEL_DISP_API int diDevToObj(const int device[2], float object[3]);
MORVEL_DISP_API int diDevToObjDP(const int device[2], double object[3]);
MORVEL_DISP_API int diRdevToObj(const float device[2], float object[3]);
// In place: local = R^T (p - t) and world = R p + t of a frame.
MORVEL_DISP_API int diWldToLoc(const _Dmatrix3* frame, float p[3]);
MORVEL_DISP_API int diWldToLocDP(const _Dmatrix3* frame, double p[3]);
MORVEL_DISP_API int diLocToWld(const _Dmatrix3* frame, float p[3]);
MORVEL_DISP_API int diLocToWldDP(const _Dmatrix3* frame, double p[3]);
// In place: modelMat applied (numbers used whatever its flag says).
MORVEL_DISP_API int diObjToWld(float p[3]);
// Object to real device point through viewMat.
MORVEL_DISP_API int diObjToDev(const float object[3], float device[2]);
// Object to device x, y and the view depth in pixels (view z times xScale),
// through modelMat (skipped when flagged) and the view frame.
MORVEL_DISP_API int diObjToDev3(const float object[3], float device[3]);
// World to device: diObjToDev3 as if modelMat were the identity.
MORVEL_DISP_API int diWldToDev(const float world[3], int device[2]);
MORVEL_DISP_API int diWldToRdev(const float world[3], float device[2]);
// Object to view coordinates (perspective applied to x and y); no device
// mapping.
MORVEL_DISP_API int diObjToScr(const float object[3], float view[3]);
// Object to pixels relative to the viewport's lower-left corner, y up, and z
// scaled to -2 z / (front - back). perspScale is left alone.
MORVEL_DISP_API int diObjToScr2(const float object[3], float screen[3]);
// Device to fractions of the window: x / (width - 1), y / (height - 1).
MORVEL_DISP_API int diDevToNrm(const float device[2], float normalised[2]);
// A device rectangle x0, x1, y0, y1 to window fractions.
MORVEL_DISP_API int diLimDevToNrm(const float rect[4], float normalised[4]);
// The same conversions through another view: it is made current for the
// call (running the view-change notification) and the active view is made
// current again afterwards.
MORVEL_DISP_API int diObjToDevVuId(int index, const float object[3], float device[2]);
MORVEL_DISP_API int diObjToDev3VuId(int index, const float object[3], float device[3]);
MORVEL_DISP_API int diDevToWldVuId(int index, const int device[2], float world[3]);
