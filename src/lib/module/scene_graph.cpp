// The retained scene graph. No node can be added before the graph's
// building functions exist, so rendering from any node finds nothing to draw.

#include <morvel/disp/redraw.h>

int diRenderNode(int) { return 1; }
