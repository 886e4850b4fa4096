// Face-material uniforms of the shader road (display level 20 and up). They
// go to the active program only; with none active there is nothing to set.

#include <morvel/disp/gldev.h>
#include <morvel/disp/shader.h>

void diShdrSetAt_Face() {}
