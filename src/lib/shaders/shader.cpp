/*
 * Gathers uniform values by name on the CPU and sends them to a GL program when the shader is
 * switched on. Use runs Create, SetUniforms and Apply in that order, since the integer overload of
 * AddUniValue needs the program to tell a plain int from a sampler. Programs are shared through
 * TgShdrPrograms under the shader's name, and a Shader only borrows its pointer. Stored values
 * outlive a Use, so a uniform not set again is sent with its last value.
 */
#include <morvel/disp/shader.h>

#include <epoxy/gl.h>
#include <morvel/gl.h>
#include <morvel/disp/level.h>

#include "entity_internal.h"
#include "shader_internal.h"

// Holds plain pointers, so clearing the map frees no program; diShdrDelAllShaders deletes them
// first.
std::unordered_map<std::string, HbDi::GLSLProgram*> TgShdrPrograms;
HbDi::GLSLProgram* DspShdrActive = nullptr;

namespace HbDi {

Shader::~Shader() = default;

std::vector<TeGLGLShaderType> Shader::GetTypes()
{
    return {kShaderVertex, kShaderFragment};
}

void Shader::Init(const std::string& category, const std::string& name)
{
    this->category = category;
    this->name = name;
}

void Shader::Reset()
{
    // Only the pointer goes: the cached program and the stored values stay, and the next Create
    // looks the name up again.
    program = nullptr;
}

void Shader::Use()
{
    Create();
    SetUniforms();
    Apply();
}

void Shader::Create()
{
    if (program)
        return;
    // The one build of every shader object: own stages, utility stages and
    // the lighting stages of the light model.
    buildShaderProgram(*this, category);
    program = TgShdrPrograms.at(name);
}

void Shader::Apply()
{
    program->use();
    DspShdrActive = program;
    for (const auto& [uniform, value] : floatValues)
        program->setUniform(uniform, value);
    for (const auto& [uniform, value] : floatVectorValues)
        program->setUniform(uniform, value);
    for (const auto& [uniform, value] : intValues)
        program->setUniform(uniform, value);
    for (const auto& [uniform, value] : intVectorValues)
        program->setUniform(uniform, value);

    // Units are handed out afresh on each call, in the order textureValues is walked, so two
    // samplers get kFirstTextureUnit and the one after it.
    int unit = kFirstTextureUnit;
    for (const auto& [uniform, value] : textureValues) {
        const int texture = static_cast<int>(value.texture);
        switch (value.samplerType) {
        case GL_SAMPLER_1D:
        case GL_SAMPLER_1D_SHADOW: program->setTexture1D(uniform, texture, unit); break;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW: program->setTexture2D(uniform, texture, unit); break;
        case GL_SAMPLER_3D: program->setTexture3D(uniform, texture, unit); break;
        case GL_SAMPLER_CUBE: program->setTextureCube(uniform, texture, unit); break;
        default: break;
        }
        ++unit;
    }
    // Later texture calls that choose no unit would otherwise act on the last one used here.
    YkGLActiveTexture(0);
}

void Shader::AddUniValue(const std::string& uniform, int value)
{
    if (!program)
        return;
    const uint32_t type = program->uniform(uniform).type;
    // A uniform declared as neither int nor one of these samplers, such as a bool, has its value
    // dropped.
    if (type == GL_INT)
        intValues[uniform] = value;
    else if (type >= GL_SAMPLER_1D && type <= GL_SAMPLER_2D_SHADOW)
        textureValues[uniform] = {type, static_cast<uint32_t>(value)};
}

void Shader::AddUniValue(const std::string& uniform, float value)
{
    floatValues[uniform] = value;
}

void Shader::AddUniValue(const std::string& uniform, double value)
{
    floatValues[uniform] = static_cast<float>(value);
}

void Shader::AddUniValue(const std::string& uniform, const _Dpt3f& value)
{
    floatVectorValues[uniform] = {value.x, value.y, value.z};
}

void Shader::AddUniValue(const std::string& uniform, const _Dpt3d& value)
{
    floatVectorValues[uniform] = {static_cast<float>(value.x), static_cast<float>(value.y),
                                  static_cast<float>(value.z)};
}

void Shader::AddUniValue(const std::string& uniform, const _Dcolor& value)
{
    // Bytes become 0 to 1, so 51 goes out as 0.2.
    floatVectorValues[uniform] = {value.r / 255.0f, value.g / 255.0f, value.b / 255.0f};
}

void Shader::AddUniValue(const std::string& uniform, const _Dcolorf& value)
{
    floatVectorValues[uniform] = {value.r, value.g, value.b};
}

void Shader::AddUniValue(const std::string& uniform, const _Dplanef& value)
{
    floatVectorValues[uniform] = {value.a, value.b, value.c, value.d};
}

void Shader::AddUniValue(const std::string& uniform, const float* matrix)
{
    // A null matrix leaves the earlier value in place.
    if (matrix)
        floatVectorValues[uniform].assign(matrix, matrix + 16);
}

void Shader::AddUniValue(const std::string& uniform, const double* matrix)
{
    if (!matrix)
        return;
    std::vector<float>& values = floatVectorValues[uniform];
    values.resize(16);
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(matrix[i]);
}

}  // namespace HbDi
