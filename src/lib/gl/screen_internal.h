// What the screen device's files share among themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <morvel/disp/prim.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/types.h>

// Entity shader of the four-corner gradient quad.
constexpr int kShaderQuad2Gradient = 20;

namespace screen {

// Hands points (x, y, z doubles) to TgDspPtrs.triangulate and draws the
// triangles it returns as GL_TRIANGLES, calling vertex with each index.
// 1 when an index lies outside 0 to count - 1: nothing is drawn.
int drawTriangulated(const double* points, int count, const std::function<void(int)>& vertex);

// The host's 3D polyline record as one immediate-mode line strip in the
// current attributes: the record carries no colours of its own.
void drawPline3Strip(const _Dpline3& rec);

// The gradient quad's shader and its corner colours, in the order the
// shader takes them.
void quadShaderOn(int type);
void quadShaderCorners(_Dcolor c0, _Dcolor c1, _Dcolor c2, _Dcolor c3);

}  // namespace screen
