// The exported switches of the entity shaders.
#include <morvel/disp/entity_shaders.h>

#include <epoxy/gl.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/shader_matrices.h>
#include <morvel/disp/shader_uniforms.h>
#include <morvel/disp/textures.h>
#include <morvel/gl.h>

#include "entity_internal.h"

namespace {

// Switches the entity shaders on and off, leaving programs alone below display level 20.
// Activation comes before the matrix and echo setters because they write to the program in use.
// Switching off returns to program 0 and clears the active id.
constexpr int kShaderLevel = 20;

}  // namespace

void diShaderOn(TeShaderType type)
{
    if (TgDisplayLevel < kShaderLevel)
        return;
    HbDi::shaderActivate(type);
    // On the program in use, which is the previous one when the switch-on
    // failed.
    diShdrSetMat_ModelView();
    diShdrSetMat_ProjModelView();
    diShdrSetRTEcho();
}

void diShdrOn(TeShaderType type)
{
    diShaderOn(type);
}

void diShdrOn(TeShaderType type, const _Dmatrix3& matrix, int mode)
{
    if (TgDisplayLevel < kShaderLevel)
        return;
    HbDi::shaderActivate(type);
    diShdrSetMat(matrix, mode);
}

void diShaderOff()
{
    // With no program in use the texture state is left alone too.
    if (TgDisplayLevel < kShaderLevel || TgDspShdrActiveId == 0)
        return;
    glUseProgram(0);
    TgDspShdrActiveId = 0;
    YkGLActiveTexture(0);
    diTxtrDisable();
}

void diShdrOff()
{
    // The id is cleared at any level, and texture state is not touched, unlike in diShaderOff.
    if (TgDisplayLevel >= kShaderLevel && TgDspShdrActiveId != 0)
        glUseProgram(0);
    TgDspShdrActiveId = 0;
}
