// Display utilities shared by the drawing code: device segment clipping,
// colour conversions and the 2-in-1 colour byte, polygon convexity classes,
// bounding spheres, the transparency decision of a draw pass, the highlight
// face attribute, culling of small and off-screen objects, and the display
// limits a draw gathers. Those that use display state use the current
// environment's public block.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// ---- Segment clipping -------------------------------------------------------

// Results of diLineClip.
enum TeLineClip {
    DI_CLIP_REJECTED = 0,
    DI_CLIP_UNCHANGED = 1,
    DI_CLIP_START_MOVED = 2,
    DI_CLIP_END_MOVED = 3,
    DI_CLIP_BOTH_MOVED = 4,
};

// Clips the device segment p0-p1 to rect {xmin, xmax, ymin, ymax}, with a
// slack of 0.01 on every side, into q0-q1, which keeps the direction of
// p0-p1. With lineClipOn 0 the segment is copied unchanged.
MORVEL_DISP_API int diLineClip(const float p0[2], const float p1[2], const float rect[4], float q0[2],
                               float q1[2]);

// ---- Colours ------------------------------------------------------------------

// RGB in 0..1 (or 0..255) to hue in degrees, saturation and lightness in
// 0..1; the result is the saturation output.
MORVEL_DISP_API float* diColorRGB2HSL(float r, float g, float b, float* hue, float* saturation,
                                      float* lightness);
MORVEL_DISP_API float* diColorIntRGB2HSL(int r, int g, int b, float* hue, float* saturation,
                                         float* lightness);
// The inverse; the result is the green output.
MORVEL_DISP_API float* diColorHSL2RGB(float hue, float saturation, float lightness, float* r, float* g,
                                      float* b);
// The same truncated to bytes (channel times 255).
MORVEL_DISP_API void diColorHSL2UcharRGB(float hue, float saturation, float lightness, uint8_t* r,
                                         uint8_t* g, uint8_t* b);

// A 2-in-1 colour byte holds a colour code in its top three bits and a level
// 0 to 31 in its low five. The code names a palette colour through
// DecodeClrTable; EncodeClrTable gives the code of palette colours 0 to 19.
// The two tables are not inverse for every colour.
extern MORVEL_DISP_API uint8_t DecodeClrTable[8];
extern MORVEL_DISP_API uint8_t EncodeClrTable[20];
constexpr int kDispEncodeColors = 20;

MORVEL_DISP_API void diDecodeClr2in1(uint8_t* color, uint8_t* level, uint8_t colorByte);
// The colour, or -1 (byte unwritten) for a colour outside 0 to 19.
MORVEL_DISP_API int diEncodeClr2in1(int color, int level, uint8_t* colorByte);

// ---- Polygons and spheres -----------------------------------------------------

// Classes of diClassifyPolygon2.
enum TePolygonClass {
    DI_POLY_NOT_CONVEX = 0,
    DI_POLY_NOT_CONVEX_DEGENERATE = 1,
    DI_POLY_CONVEX_DEGENERATE = 2,
    DI_POLY_CONVEX_POSITIVE = 3,  // counter-clockwise with y up
    DI_POLY_CONVEX_NEGATIVE = 4,
};

// Convexity class of the closed polygon of n points (x, y floats).
MORVEL_DISP_API int diClassifyPolygon2(int n, const float* points);

// Sphere (centre x, y, z, radius) around a box; the result is sphere.
MORVEL_DISP_API float* diDispGetSphere(float sphere[4], const TsLim3* box);
// 1 when no component differs by more than the tolerance, else 0.
MORVEL_DISP_API int diSphereSame(double tolerance, const float a[4], const float b[4]);

// ---- Pass decisions -------------------------------------------------------------

// 1 leaves an item of this transparency (percent) out of the current draw
// pass, 0 draws it. An opaque pass that leaves an item out records it in
// transSkippedFaces (face passes) or transSkippedOther.
MORVEL_DISP_API int diDrawTransCheck(uint8_t transparency);
// The face attribute of a highlighted face: diffuse 70, specular 0,
// emission 100 percent, specular colour the front colour. Result out.
MORVEL_DISP_API DshadeAt* diHiliteColorFace(DshadeAt* out, const DshadeAt* in);

// ---- Culling ------------------------------------------------------------------------

// 1 when an object of this world size is smaller than half the pixels in
// the current view.
MORVEL_DISP_API int diDispSkipSmall(float size, int pixels);
// The four side planes of the current view's volume, in model coordinates
// of viewMat; the pipeline calls it after every change. Perspective is not
// taken into account.
MORVEL_DISP_API void diDispSkipOffScreenSetup();
// 1 when the box (and the sphere around it, when given) lies wholly outside
// the view sideways, 0 draw. Other devices than the screen ask diBoxCheck.
MORVEL_DISP_API int diDispSkipOffScreen(const float* sphere, const TsLim3* box);

// ---- Display limits ---------------------------------------------------------------

// diDispLimitsInit, which empties a box, is declared with the redraw drivers.
// Grows the limits of the draw in progress by the box under modelMat and
// keeps the larger of the values a and b below 100 in magnitude. Nothing
// while limitsFrozen is set. Result 0.
MORVEL_DISP_API int diDispLimitAdd(const _Dlimit3* box, double a, double b);
// The box around both; out may be either input.
MORVEL_DISP_API _Dlimit3* diMergeLimits(_Dlimit3* out, const _Dlimit3* a, const _Dlimit3* b);
