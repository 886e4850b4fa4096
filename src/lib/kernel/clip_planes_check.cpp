// Repair of a view's clip planes before the screen builds its projection.
// The planes are taken as the view edits left them: nothing is repaired yet.
#include <morvel/disp/types.h>
#include <morvel/export.h>

MORVEL_DISP_API int diClipPlanesCheck(DspView*) { return 0; }
