// What the render-target files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace rt {

// glGetTexImage of level 0 into out, then glFlush: 1 without reading when
// out is null or capacity (bytes) is below needed (bytes). Rows are read
// tightly packed whatever the pack alignment, which is restored.
int readTexture(uint32_t texture, uint32_t format, uint32_t type, void* out, size_t capacity, size_t needed);

// Deletes a texture or renderbuffer name unless it is 0, and zeroes it.
void deleteTexture(uint32_t& texture, unsigned long group);
void deleteRenderbuffer(uint32_t& renderbuffer, unsigned long group);

// Fills row y (0 the bottom) of a 24-bit BMP with its pixels as B, G, R;
// the padding after them is zero.
using BmpRowFill = std::function<void(int y, uint8_t* bgr)>;

// A 24-bit BMP of width x height with pixelsPerMetre in both resolution
// fields; a null fill writes the two headers alone. 0 written, 1 when the
// file cannot be made or a write (the close included) fails.
int writeBmp24(const char* fileName, int width, int height, uint32_t pixelsPerMetre, const BmpRowFill& fill);

}  // namespace rt
