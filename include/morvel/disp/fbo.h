// Frame-buffer objects.
#pragma once

#include <morvel/export.h>

// 1 when frame-buffer objects can be used: GL 3.0 or later, or the
// GL_EXT_framebuffer_object extension. Decided on the first call.
MORVEL_DISP_API int diFBOAvail();
