// Primitive records and the routines that draw them outside the tables.
//
// The host builds these records and hands them to the primitive table
// (dispatch.h). Each opens with a DwireAt head (a DshadeAt head for the
// face records); head flag bit 0 means the attributes are already current,
// bit 3 skips the box culling. Angles are radians, counter-clockwise from
// the x axis. A precision byte of 1 means float points, any other value
// doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

struct _Dpoint2 {
    DwireAt head;
    float x, y;
};

// head.style is the marker type (0 to 18), head.width the marker size.
struct _Dpoint3 {
    DwireAt head;
    float x, y, z;
};

struct _Dline2 {
    DwireAt head;
    float x1, y1, x2, y2;
};

// Also the rectangle record: two opposite corners.
struct _Dline3 {
    DwireAt head;
    float p1[3];
    float p2[3];
};

struct _Dpline2 {
    DwireAt head;
    uint8_t precision;
    int32_t count;
    float boxMin[2];
    float boxMax[2];
    const void* points;  // two numbers a point
};

struct _Dpline3 {
    DwireAt head;
    uint8_t precision;
    int32_t count;
    float boxMin[3];
    float boxMax[3];
    const void* points;  // three numbers a point
};

// The devices walk the nodes and points themselves.
struct _DhierPline3 {
    DwireAt head;
    double tolerance;
    int32_t count;
    float boxMin[3];
    float boxMax[3];
    const void* nodes;
    const void* points;
};

struct _Darc2 {
    DwireAt head;
    double radius, start, end, cx, cy;
};

// The centre is the placement's origin, the arc lies in its x-y plane.
struct _Darc3 {
    DwireAt head;
    _Dmatrix3 placement;
    double radius, start, end;
};

struct _Dcircle2 {
    DwireAt head;
    uint8_t fill;
    double radius, cx, cy;
};

struct _Dcircle3 {
    DwireAt head;
    uint8_t fill;
    _Dmatrix3 placement;
    double radius;
};

// 18 floats a facet: three vertices of position and normal.
struct _DfacetSet3 {
    DshadeAt head;
    int32_t count;
    float boxMin[3];
    float boxMax[3];
    const float* facets;
};

struct _Dtriag2 {
    DwireAt head;
    int32_t mode;  // the GL primitive mode the device draws with
    int32_t count;
    const float* points;
};

// The loops' points one after the other.
struct _Dpoly2 {
    DwireAt head;
    int32_t loopCount;
    const int32_t* loopCounts;
    const float* points;
};

// A marker solid: head.style 3 sphere, 5 cube, 6 pyramid; size in
// multiples of diMarkerSize.
struct _Dmarker3 {
    DwireAt head;
    float size;
    _Dmatrix3 frame;
};

// An arrow of the glyph solids: scale in multiples of diArrowSize, the head
// radius in arrow units (0: the default), from tail toward tip.
struct _Darrow3 {
    DwireAt head;
    float scale;
    float headRadius;
    float tail[3];
    float tip[3];
    uint8_t headOnly;  // only the head, its apex at the tip
    uint8_t endAtTip;  // the whole arrow ends at the tip (without headOnly)
};

// A bent tube with a head, in the frame's x-y plane around its origin,
// starting on its x axis and sweeping counter-clockwise. Factors and radii
// of 1e-12 or less take their defaults.
struct _DarcArrow3 {
    DwireAt head;
    _Dmatrix3 frame;
    int32_t sweep;  // whole degrees, 0 to 360
    float arcRadiusFactor;
    float tubeRadiusMultiplier;
    uint8_t hostField[4];
    float size;  // the unit is the view's extent x size x 0.006
    float headLengthFactor;
    float headRadius;
    float tubeRadius;
    int32_t noHeads;
};

// A copious command stream with the attributes it starts with. Element 0 of
// the stream is the command count; each command is its opcode followed by
// its operands. Nothing past `length` floats is read.
struct _Dcopious2 {
    DwireAt head;
    int32_t length;  // in floats, the count included
    const float* stream;
};

// The same under a placement of its own.
struct _Dcopious3 {
    DwireAt head;
    _Dmatrix3 placement;
    int32_t length;
    const float* stream;
};

// The screen-space quad: origin in view pixels from the lower left, rotation
// in degrees about the origin corner; textureMode 0 stands for 4 (replace);
// textureScale is read only with scaleGiven (else 1 and 1). The screen's
// background and colour-corner quads are such records with every other
// field 0.
struct _DtextureQuad2 {
    DwireAt head;
    float origin[3];
    _Dcolor colorKey;
    uint8_t colorKeyOn;
    uint8_t scaleGiven;
    int32_t textureMode;
    const char* imageName;
    float opacity;
    double width, height;
    double rotation;
    double textureScale[2];
};

// The model-space quad (also the image record of copious streams and image
// sets): its origin corner at the frame's origin, its width along the
// frame's x axis and its height along its y axis. textureMode is the fixed
// path's texture environment: 0 decal, 1 blend, 2 decal, 3 modulate, 4
// replace, 5 add (others are clamped to that range). The image is used only
// when both textureScale values exceed 1e-12; opacity is clamped to 0..1.
struct _DtextureQuad3 {
    DwireAt head;
    _Dmatrix3 frame;
    _Dcolor colorKey;
    uint8_t colorKeyOn;
    int8_t filter;       // non-zero linear texture filtering, 0 nearest
    uint8_t scaleGiven;  // not read when drawing
    int32_t textureMode;
    const char* imageName;  // null or empty: a plain quad in the head's colour
    float opacity;
    double width, height;
    double textureScale[2];
};

// The grid of a frame, in the frame's plane (its placement pushed): spacings
// and sizes in model units, gridStyle 2 lines and any other value points;
// the offsets start an unsubdivided grid. Each label is at most four bytes.
struct _DframeGrid {
    uint8_t placement;  // 1 from the corner, 2 centred in x and up, else centred
    uint8_t subdivisions;
    uint8_t subdivide;
    uint8_t axesOn;
    uint8_t zAxisOn;
    uint8_t wholeCells;
    uint8_t outlineOn;
    char axisLabels[3][4];
    float spacingX, spacingY;
    float frameWidth, frameHeight;
    int32_t gridStyle;
    float gridOffsetX, gridOffsetY;
};

// The frame primitive; the devices' frame entries take the whole record.
// head.width scales the axis length (0.014 of the frame width a unit).
struct _Dframe3 {
    DwireAt head;
    _DframeGrid grid;
    _Dmatrix3 placement;
};

// Arrows sharing one head and scale; six floats an arrow: tail, then tip.
struct _DarrowSet3 {
    DwireAt head;
    uint8_t scale;  // 0: none
    int32_t count;
    const float* arrows;
};

// An axis triad: head.style non-zero draws a segment along the placement's
// third axis, else a filled square about its origin.
struct _Dtriad3 {
    DwireAt head;
    float size;
    _Dmatrix3 placement;
};

// Text (or, in icon mode, an image file) in a box beside a model point, of
// constant size on the screen. quadrant 1 right and up, 2 left and up, 3
// right and down, 4 left and down, 5 centred; leader 0 none, 1 pointer, 2
// line; leader offsets in points.
struct _Dballoon {
    const char* text;
    float anchor[3];  // window pixels x, y with windowPixels
    float leaderDx, leaderDy;
    uint8_t windowPixels;
    uint8_t quadrant;
    uint8_t leader;
    uint8_t background;
    uint8_t frame;
    uint8_t inFront;
    uint8_t iconMode;
    _Dcolor backgroundColor;
    int32_t iconHeight;
    int32_t iconWidth;
    const char* fontName;
    _Dcolor textColor;
    int32_t fontSize;
    DwireAt wire;
    uint8_t transparency;
    int32_t textureMode;
};

// A copious stream at a model point, aligned with the view (kind 0) or in
// the modelling frame, in units of the view extent; offsets in extents.
struct _Danno {
    int32_t kind;
    DwireAt wire;
    uint8_t leader;
    float anchor[3];
    float dx, dy;
    int32_t length;
    const float* stream;
};

// A constraint icon placed around a point (placement 0 to 6) with an
// optional number.
struct _Dcns2 {
    int32_t number;
    const char* image;
    float point[3];
    float distanceFactor;
    int32_t placement;
    int32_t iconHeight;
    int32_t iconWidth;
    uint8_t flags;
    _Dcolor color;
    double angle;
    int32_t windowPixels;
    int32_t plain;
};

// The textured-quad worker of doTextureQuad2 (twoDimensional 1: the frame is
// in view pixels from the lower left) and doTextureQuad3 (0: in model
// space). Draws only in facet passes whose transparency admits it; with the
// public block's quadShaderHeld set it keeps the program in use and sets
// only its matrices, else it turns a quad shader on and off again. 0.
MORVEL_DISP_API int drawTextureQuad(const _DtextureQuad3* quad, int twoDimensional);
// The matrix that makes the unit square the quad: the frame scaled by the
// width along x and the height along y. 0.
MORVEL_DISP_API int textureQuadPlacement(const _DtextureQuad3* quad, _Dmatrix3* placement);

// The palette entry among 1 to 19 nearest the colour (15 for white, 16 for
// black at once), in *index and as the answer.
MORVEL_DISP_API int nearestPaletteColor(int r, int g, int b, int* index);

static_assert(sizeof(_Dpoint2) == 16 && offsetof(_Dpoint2, x) == 8);
static_assert(sizeof(_Dpoint3) == 20 && offsetof(_Dpoint3, z) == 16);
static_assert(sizeof(_Dline2) == 24 && offsetof(_Dline2, x2) == 16);
static_assert(sizeof(_Dline3) == 32 && offsetof(_Dline3, p2) == 20);
static_assert(offsetof(_Dpline2, precision) == 6 && offsetof(_Dpline2, count) == 8 &&
              offsetof(_Dpline2, boxMin) == 12 && offsetof(_Dpline2, points) == 32);
static_assert(offsetof(_Dpline3, precision) == 6 && offsetof(_Dpline3, count) == 8 &&
              offsetof(_Dpline3, boxMax) == 24 &&
              offsetof(_Dpline3, points) == 40 && sizeof(_Dpline3) == 48);
static_assert(offsetof(_DhierPline3, tolerance) == 8 && offsetof(_DhierPline3, count) == 16 &&
              offsetof(_DhierPline3, boxMin) == 20 && offsetof(_DhierPline3, nodes) == 48 &&
              offsetof(_DhierPline3, points) == 56);
static_assert(offsetof(_Darc2, radius) == 8 && offsetof(_Darc2, cx) == 32 && sizeof(_Darc2) == 48);
static_assert(offsetof(_Darc3, placement) == 8 && offsetof(_Darc3, radius) == 112 &&
              sizeof(_Darc3) == 136);
static_assert(offsetof(_Dcircle2, fill) == 6 && offsetof(_Dcircle2, radius) == 8 &&
              offsetof(_Dcircle2, cx) == 16);
static_assert(offsetof(_Dcircle3, placement) == 8 && offsetof(_Dcircle3, radius) == 112);
static_assert(offsetof(_DfacetSet3, count) == 24 && offsetof(_DfacetSet3, boxMin) == 28 &&
              offsetof(_DfacetSet3, boxMax) == 40 && offsetof(_DfacetSet3, facets) == 56);
static_assert(offsetof(_Dtriag2, mode) == 8 && offsetof(_Dtriag2, points) == 16);
static_assert(offsetof(_Dpoly2, loopCount) == 8 && offsetof(_Dpoly2, loopCounts) == 16 &&
              offsetof(_Dpoly2, points) == 24);
static_assert(offsetof(_Dmarker3, size) == 8 && offsetof(_Dmarker3, frame) == 16);
static_assert(offsetof(_Darrow3, scale) == 8 && offsetof(_Darrow3, tail) == 16 && offsetof(_Darrow3, tip) == 28 &&
              offsetof(_Darrow3, headOnly) == 40 && sizeof(_Darrow3) == 44);
static_assert(offsetof(_DarcArrow3, frame) == 8 && offsetof(_DarcArrow3, sweep) == 112 &&
              offsetof(_DarcArrow3, size) == 128 && offsetof(_DarcArrow3, noHeads) == 144 &&
              sizeof(_DarcArrow3) == 152);
static_assert(offsetof(_Dcopious2, length) == 8 && offsetof(_Dcopious2, stream) == 16);
static_assert(offsetof(_Dcopious3, placement) == 8 && offsetof(_Dcopious3, length) == 112 &&
              offsetof(_Dcopious3, stream) == 120);
static_assert(offsetof(_DtextureQuad3, frame) == 8 && offsetof(_DtextureQuad3, colorKey) == 112 &&
              offsetof(_DtextureQuad3, filter) == 116 && offsetof(_DtextureQuad3, scaleGiven) == 117 &&
              offsetof(_DtextureQuad3, textureMode) == 120 && offsetof(_DtextureQuad3, imageName) == 128 &&
              offsetof(_DtextureQuad3, opacity) == 136 && offsetof(_DtextureQuad3, width) == 144 &&
              offsetof(_DtextureQuad3, textureScale) == 160 && sizeof(_DtextureQuad3) == 176);
static_assert(offsetof(_DtextureQuad2, origin) == 8 && offsetof(_DtextureQuad2, textureMode) == 28 &&
              offsetof(_DtextureQuad2, imageName) == 32 && offsetof(_DtextureQuad2, opacity) == 40 &&
              offsetof(_DtextureQuad2, width) == 48 && offsetof(_DtextureQuad2, rotation) == 64 &&
              sizeof(_DtextureQuad2) == 88);

// ---- Copious streams ---------------------------------------------------------
// The length in floats of a well-formed stream, count included (1 for a
// count below 1). 0, or 1 with *size 0: a null stream (alert 128), a count
// above 500000, negative or no number (136), a malformed command (124). The
// query cannot know how far the caller's array reaches; it trusts the
// stream's own counts.
MORVEL_DISP_API int diInqCopSize(const float* stream, unsigned* size);

// ---- Arc steps ------------------------------------------------------------------
// The step angle (degrees) for an arc of this radius: the chord stays within
// about a pixel of the current view, or the plot step while printing. Grows
// tessBuffer when the step needs more than it holds. 0, or 1 when no step
// can be had (no view, a plot step that is no positive number, a step of
// more than 262144 a half turn) or the buffer cannot grow (the old buffer
// is kept).
MORVEL_DISP_API int diCalcArcDiv(double radius, double* step);
// The same with steps that halve from 90 degrees.
MORVEL_DISP_API int diCalcArcBinDiv(double radius, double* step);

// ---- Projected tessellation -------------------------------------------------------
// Arcs and circles in the modelling frame (or a placement's plane) as
// polylines and polygons of device pixels. The device's result, or 1 when no
// step or buffer could be had, the placement could not be pushed or an angle of
// an arc is no finite number.
MORVEL_DISP_API int drArc2Tess(const double centre[2], double radius, double start, double end);
MORVEL_DISP_API int drArc3Tess(const _Dmatrix3* placement, double radius, double start, double end);
MORVEL_DISP_API int drCircle2Tess(uint8_t fill, const double centre[2], double radius);
MORVEL_DISP_API int drCircle3Tess(uint8_t fill, const _Dmatrix3* placement, double radius);

// ---- Three-dimensional tessellation -----------------------------------------------
// The points (x, y double pairs in the modelling frame) in tessBuffer, valid
// until the next tessellation. An arc runs counter-clockwise from start to
// end, negative angles included. 0, or 1 on failure (outputs untouched).
MORVEL_DISP_API int doArc2Div(const double centre[2], double radius, double start, double end,
                              int* count, const double** points);
MORVEL_DISP_API int doCircle2Div(const double centre[2], double radius, int* count,
                                 const double** points);
// Drawn through the device's pline2 and poly2 entries.
MORVEL_DISP_API int doArc2Tess(const double centre[2], double radius, double start, double end);
MORVEL_DISP_API int doArc3Tess(const _Dmatrix3* placement, double radius, double start, double end);
MORVEL_DISP_API int doCircle2Tess(uint8_t fill, const double centre[2], double radius);
MORVEL_DISP_API int doCircle3Tess(uint8_t fill, const _Dmatrix3* placement, double radius);

// ---- Sizes of the symbols in the current view (model units) ------------------------
// An arrow keeps its share of the whole picture in a tiled off-screen render.
MORVEL_DISP_API float diArrowSize();
MORVEL_DISP_API float diMarkerSize();
MORVEL_DISP_API float diArrowHeadFraction();
