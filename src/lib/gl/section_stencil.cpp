#include <morvel/disp/sections.h>

#include <epoxy/gl.h>
#include <morvel/gl.h>

void diSectStart()
{
    glClearStencil(0);
    YkGLStencilMask(255);
    YkGLStencilFunc(GL_ALWAYS, 0, 255);
    YkGLStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glClear(GL_STENCIL_BUFFER_BIT);
}
