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

static_assert(sizeof(_Dpt3d) == 24);
static_assert(sizeof(_Dpt3f) == 12);
static_assert(sizeof(_Dmatrix3) == 104 && offsetof(_Dmatrix3, m) == 8);
static_assert(sizeof(_Dcolor) == 3);
static_assert(sizeof(_Dcolorf) == 12);
static_assert(sizeof(_Dplanef) == 16);
static_assert(sizeof(_Dlimit3) == 24);
static_assert(sizeof(TsLim3) == 48);
