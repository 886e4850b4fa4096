// Section clip planes and the stencil set-ups of the section caps.
#pragma once

#include <morvel/export.h>

// Clears the stencil buffer to 0 and leaves it writable (mask 255).
MORVEL_DISP_API void diSectStart();
