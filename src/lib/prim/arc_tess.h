// The arc step of the tessellated curves and the double-precision
// tessellation that the screen device hands its too-large curves to.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>

// Step angle in degrees for an arc of this radius: the chord stays within
// about a pixel of the current view (the plot step while printing), never
// below 1 degree. 0, or 1 when no step can be had.
int diCalcArcDiv(double radius, double* step);
// The arc (radians from the frame's x axis) or full circle in the frame's
// x-y plane around its origin, tessellated in doubles under the pushed
// frame. The result of the push, else 0.
int doArc3Tess(const _Dmatrix3* frame, double radius, double start, double end);
int doCircle3Tess(uint8_t filled, const _Dmatrix3* frame, double radius);
