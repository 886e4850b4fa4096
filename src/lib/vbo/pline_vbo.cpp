// Polyline buffers. No buffer is kept yet: the polyline is drawn in
// immediate mode, so that what the screen hands over appears.
#include "vbo/pline_vbo.h"

#include <morvel/disp/screen.h>

#include "gl/screen_internal.h"
#include "vbo/vbo_internal.h"

int diVBOPline_Create(const char*, int, void* record)
{
    if (vbo::entryRefused())
        return 1;
    if (record)
        screen::drawPline3Strip(*static_cast<const _Dpline3*>(record));
    return 0;
}
