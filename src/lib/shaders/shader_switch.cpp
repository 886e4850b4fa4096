#include <morvel/disp/shader_switch.h>

#include <epoxy/gl.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/gl.h>

void diShaderOff()
{
    if (TgDisplayLevel < 20 || TgDspShdrActiveId == 0)
        return;
    glUseProgram(0);
    TgDspShdrActiveId = 0;
    YkGLActiveTexture(0);
}
