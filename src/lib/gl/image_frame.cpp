// The image frame: the part of the window outside the picture's aspect,
// shaded when the host shows the frame. It is drawn by the section-caps and
// image-frame code; until that lands the frame stays undrawn.

#include <morvel/disp/redraw.h>

void diImageFrameDisp() {}
