// Shaded edges of the screen's triangle-edge entry. Their buffers are not
// kept yet: the record is drawn at once, so that what the screen hands over
// appears.
#include "vbo/vbo_internal.h"

int diVBOShEdge_Create(const char*, int, const _DtriEdge* edge)
{
    if (vbo::entryRefused())
        return 1;
    if (edge)
        vbo::triEdgesDraw(*edge);
    return 0;
}
