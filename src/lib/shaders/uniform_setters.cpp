#include <morvel/disp/shader_uniforms.h>

#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/shader.h>

namespace {

HbDi::GLSLProgram* activeProgram()
{
    if (TgDisplayLevel < 20 || TgDspShdrActiveId == 0)
        return nullptr;
    return DspShdrActive;
}

}  // namespace

void diShdrSetColor(const _Dcolor& color)
{
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform("ykuColor", color);
}

void diShdrSetColor(const _Dcolorf& color)
{
    if (HbDi::GLSLProgram* program = activeProgram())
        program->setUniform("ykuColor", color);
}
