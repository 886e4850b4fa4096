// Record types shared by the display library and its hosts. Their layouts
// are part of the interface: hosts build these records themselves, so every
// size and offset is held by a static_assert.
#pragma once

#include <cstddef>
#include <cstdint>

// Point or vector of three doubles.
struct _Dpt3d {
    double x, y, z;
};

// Point of three floats (text positions and shader vectors).
struct _Dpt3f {
    float x, y, z;
};

// Transform record: world = R * local + t. m holds three rows of four:
// columns 0 to 2 the rotation (the local axes in the parent frame), column 3
// the translation. A set flag promises the identity, and products,
// comparisons, inverses and projections then skip the numbers.
struct _Dmatrix3 {
    uint8_t flag;
    double m[3][4];
};

// Colour of three bytes; uniforms use byte / 255.
struct _Dcolor {
    uint8_t r, g, b;
};

// Colour of three floats in 0 to 1.
struct _Dcolorf {
    float r, g, b;
};

// Plane a x + b y + c z + d = 0, the form of the six clip planes.
struct _Dplanef {
    float a, b, c, d;
};

// Axis box in floats. An empty box holds minima of +1e12 and maxima of -1e12.
struct _Dlimit3 {
    float xmin, xmax, ymin, ymax, zmin, zmax;
};

// The same box in doubles.
struct TsLim3 {
    double xmin, xmax, ymin, ymax, zmin, zmax;
};

// Wire attribute: the head of every wire primitive record, exchanged as
// bytes. flags bit 0: already current, do not send; bit 1: highlight frame
// of a copious stream; bit 2: point record (width is a point size); bit 3:
// skip the box culling test. style is the line style 0-15 (marker type for
// points); a width of 0 counts as 1.
struct DwireAt {
    uint8_t flags;
    _Dcolor color;
    uint8_t style;
    uint8_t width;
};

// Face attribute: the head of every face primitive record, 22 bytes.
// Percentages are 0-100. The unnamed bytes belong to the host (the
// library's own records hold 20 in host7 and 0, 15 in host11, host12).
struct DshadeAt {
    uint8_t flags;
    uint8_t lineStyle;
    uint8_t lineWidth;
    uint8_t host3;
    uint8_t twoSided;
    uint8_t shininess;
    uint8_t transparency;
    uint8_t host7;
    uint8_t diffusePct;
    uint8_t specularPct;
    uint8_t emissionPct;
    uint8_t host11;
    uint8_t host12;
    _Dcolor frontColor;
    _Dcolor backColor;
    _Dcolor specularColor;
};

// Light record. type: 1 ambient, 2 directional, 3 point, 4 spot, 5 eye
// light, 6 directional in eye space, 7 spot in eye space. The spot angle is
// in degrees and the cut-off is half of it. The reserved fields are the
// host's and are carried unread.
struct DspLight {
    uint8_t on;
    uint8_t type;
    uint8_t reserved2[2];
    _Dcolor color;
    float intensity;
    float spotAngle;
    float spotExponent;
    float attenuation[3];  // constant, linear, quadratic
    float reserved32;
    float position[3];
    float direction[3];
    uint32_t reserved60[6];
    uint8_t noSpecular;
    uint32_t reserved88;
};

// One camera and its place in the window. frame is view to world: column 0
// the screen's right, column 1 its up, column 2 toward the viewer, the
// translation the view centre. front, back and eye are distances along
// column 2 from the view plane. The normalised viewport runs from the
// window's left and top edges; device values are pixels with y downward.
struct DspView {
    uint8_t visible;
    uint8_t clipOn;
    uint8_t perspective;
    uint8_t border;  // 0 none, 1 border, 2 highlighted border of the active view
    _Dmatrix3 frame;
    float extent;
    float front, back, eye;
    float vpX0, vpX1, vpY0, vpY1;
    float devLeft, devRight, devTop, devBottom;
    float centreX, centreY;
    float devHeight, devWidth;
    float xScale, yScale;
};

// Window record of a document: twelve views and the drawing area. The first
// visibleCount entries of visibleIds are the visible views in ascending
// order; places beyond the count may be stale.
struct DspWin {
    int32_t createHeight, createWidth;
    int32_t originX, originY;
    int32_t bufferMode;
    DspView views[12];
    int32_t active;
    int32_t visibleCount;
    int32_t visibleIds[12];
    int32_t height, width;
    float createAspect;
    int32_t createValues[2];
    float pixelAspect;  // yScale / xScale of every view
    int32_t spare;
    int32_t scissorOffsetY;
};

// Colour environment. Palette entry i is palette[i]; count says how many
// entries the palette uses.
struct TsColorEnv {
    uint8_t gradient;
    int32_t count;
    _Dcolor palette[32];
    _Dcolor background;
    _Dcolor foreground;
    _Dcolor highlight;
    _Dcolor lowLight;
    _Dcolor border;        // view borders
    _Dcolor activeBorder;  // highlighted border of the active view
    _Dcolor entity;
    _Dcolor silhouette;
    _Dcolor color9;
    uint8_t codes[3];
    _Dcolor cornerSW, cornerSE, cornerNE, cornerNW;
};

static_assert(sizeof(_Dpt3d) == 24);
static_assert(sizeof(_Dpt3f) == 12);
static_assert(sizeof(_Dmatrix3) == 104 && offsetof(_Dmatrix3, m) == 8);
static_assert(sizeof(_Dcolor) == 3);
static_assert(sizeof(_Dcolorf) == 12);
static_assert(sizeof(_Dplanef) == 16);
static_assert(sizeof(_Dlimit3) == 24);
static_assert(sizeof(TsLim3) == 48);
static_assert(sizeof(DwireAt) == 6 && offsetof(DwireAt, style) == 4);
static_assert(sizeof(DshadeAt) == 22 && offsetof(DshadeAt, diffusePct) == 8 &&
              offsetof(DshadeAt, frontColor) == 13 && offsetof(DshadeAt, specularColor) == 19);
static_assert(sizeof(DspLight) == 92 && offsetof(DspLight, color) == 4 &&
              offsetof(DspLight, intensity) == 8 && offsetof(DspLight, position) == 36 &&
              offsetof(DspLight, direction) == 48 && offsetof(DspLight, noSpecular) == 84 &&
              offsetof(DspLight, reserved88) == 88);
static_assert(sizeof(DspView) == 184 && offsetof(DspView, frame) == 8 &&
              offsetof(DspView, extent) == 112 && offsetof(DspView, vpX0) == 128 &&
              offsetof(DspView, devLeft) == 144 && offsetof(DspView, centreX) == 160 &&
              offsetof(DspView, devHeight) == 168 && offsetof(DspView, xScale) == 176);
static_assert(sizeof(DspWin) == 2320 && offsetof(DspWin, views) == 24 &&
              offsetof(DspWin, active) == 2232 && offsetof(DspWin, visibleIds) == 2240 &&
              offsetof(DspWin, height) == 2288 && offsetof(DspWin, pixelAspect) == 2308 &&
              offsetof(DspWin, scissorOffsetY) == 2316);
static_assert(sizeof(TsColorEnv) == 148 && offsetof(TsColorEnv, palette) == 8 &&
              offsetof(TsColorEnv, background) == 104 && offsetof(TsColorEnv, entity) == 122 &&
              offsetof(TsColorEnv, codes) == 131 && offsetof(TsColorEnv, cornerSW) == 134 &&
              offsetof(TsColorEnv, cornerNW) == 143);
