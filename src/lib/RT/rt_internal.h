// What the render-target files share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// glGetTexImage of level 0 into out, then glFlush: 1 without reading when
// out is null or capacity (bytes) is below needed (bytes). Rows are read
// tightly packed whatever the pack alignment, which is restored.
int readTexture(uint32_t texture, uint32_t format, uint32_t type, void* out, size_t capacity, size_t needed);

// Deletes a texture or renderbuffer name unless it is 0, and zeroes it.
void deleteTexture(uint32_t& texture, unsigned long group);
void deleteRenderbuffer(uint32_t& renderbuffer, unsigned long group);

}  // namespace rt
