#include <morvel/disp/glsl.h>

#include <algorithm>
#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/gl.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/level.h>
#include <morvel/disp/module.h>

#include "gl/gl_internal.h"

uint32_t TgDspShdrActiveId = 0;

namespace HbDi {

namespace {

// Generic attribute locations shared with the "yka" inputs of the shader
// files and with the buffers' vertex set-up.
constexpr struct {
    GLuint location;
    const char* name;
} kAttributes[] = {
    {0, "ykaPosition"}, {1, "ykaNormal"}, {2, "ykaTexCoord"}, {3, "ykaCurvature"}, {4, "ykaThickness"},
};

// Elements of values that one array element of a uniform takes, capped at
// the uniform's array size.
GLsizei elementCount(size_t values, size_t components, uint32_t arraySize)
{
    return static_cast<GLsizei>(std::min<size_t>(values / components, arraySize));
}

}  // namespace

GLSLProgram::GLSLProgram() : id_(glCreateProgram()), glGroup_(gldev::currentGroup()) {}

GLSLProgram::~GLSLProgram()
{
    if (!gldev::Made(glGroup_).releasable("program"))
        return;
    // Flagging first, then detaching, lets GL free a stage with its last
    // program.
    for (uint32_t stage : attached_) {
        glDeleteShader(stage);
        glDetachShader(id_, stage);
    }
    glDeleteProgram(id_);
}

bool GLSLProgram::addShader(const GLSLShader& stage)
{
    // A stage whose file was missing has no GL object: attaching or deleting
    // it would only leave GL errors pending for whoever reads them next.
    if (stage.id() == GLSLShader::kNoShader)
        return true;
    attached_.push_back(stage.id());
    glAttachShader(id_, stage.id());
    return true;
}

void GLSLProgram::prepare()
{
    // At level 20 the shaders read the built-in vertex inputs only.
    if (TgDisplayLevel > 20)
        for (const auto& attribute : kAttributes)
            glBindAttribLocation(id_, attribute.location, attribute.name);
    link();
    addUniforms();
}

void GLSLProgram::link() const
{
    glLinkProgram(id_);
    GLint status = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::string info(length > 0 ? static_cast<size_t>(length) : 1, '\0');
        glGetProgramInfoLog(id_, static_cast<GLsizei>(info.size()), nullptr, info.data());
        Module::log().debug("GLSL link failed (program %u): %s", id_, info.c_str());
    }
}

void GLSLProgram::addUniforms()
{
    GLint count = 0;
    glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
    if (count <= 0)
        return;
    GLint length = 0;
    glGetProgramiv(id_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &length);
    char* name = nullptr;
    if (length <= 0 || TqMemAlloc(static_cast<size_t>(length), reinterpret_cast<void**>(&name)) != 0 || !name)
        TQ_THROW(nullptr);
    for (GLint index = 0; index < count; ++index) {
        GLint size = 0;
        GLenum type = 0;
        name[0] = '\0';
        glGetActiveUniform(id_, static_cast<GLuint>(index), length, nullptr, &size, &type, name);
        GLint location = glGetUniformLocation(id_, name);
        if (location != -1)
            uniforms_[name] = {type, location, static_cast<uint32_t>(size)};
    }
    TqMemFree(reinterpret_cast<void**>(&name));
}

void GLSLProgram::addUniform(const std::string& name, unsigned type, unsigned size)
{
    GLint location = glGetUniformLocation(id_, name.c_str());
    if (location != -1)
        uniforms_[name] = {type, location, size};
}

void GLSLProgram::use() const
{
    glUseProgram(id_);
    TgDspShdrActiveId = id_;
}

void (*GLSLProgram::undeclared)(const GLSLProgram&, const std::string&) = nullptr;

const TsProgramUniform* GLSLProgram::find(const std::string& name) const
{
    auto it = uniforms_.find(name);
    if (it != uniforms_.end())
        return &it->second;
    if (undeclared)
        undeclared(*this, name);
    return nullptr;
}

TsProgramUniform GLSLProgram::uniform(const std::string& name) const
{
    const TsProgramUniform* u = find(name);
    return u ? *u : TsProgramUniform{0, 0, 0};
}

bool GLSLProgram::setTexture(unsigned target, const std::string& name, int texture, int unit)
{
    // Units run from 0 to the count less one.
    if (unit < 0 || unit >= YkGLMaxFragTextures())
        return false;
    YkGLActiveTexture(unit);
    glBindTexture(target, static_cast<GLuint>(texture));
    if (const TsProgramUniform* u = find(name))
        glUniform1i(u->location, unit);
    return true;
}

bool GLSLProgram::setTexture1D(const std::string& name, int texture, int unit)
{
    return setTexture(GL_TEXTURE_1D, name, texture, unit);
}

bool GLSLProgram::setTexture2D(const std::string& name, int texture, int unit)
{
    return setTexture(GL_TEXTURE_2D, name, texture, unit);
}

bool GLSLProgram::setTexture3D(const std::string& name, int texture, int unit)
{
    return setTexture(GL_TEXTURE_3D, name, texture, unit);
}

bool GLSLProgram::setTextureCube(const std::string& name, int texture, int unit)
{
    return setTexture(GL_TEXTURE_CUBE_MAP, name, texture, unit);
}

void GLSLProgram::setUniform(const std::string& name, int value)
{
    if (const TsProgramUniform* u = find(name))
        glUniform1i(u->location, value);
}

void GLSLProgram::setUniform(const std::string& name, float value)
{
    if (const TsProgramUniform* u = find(name))
        glUniform1f(u->location, value);
}

void GLSLProgram::setUniform(const std::string& name, double value)
{
    setUniform(name, static_cast<float>(value));
}

void GLSLProgram::setUniform(const std::string& name, const _Dpt3d& value)
{
    const _Dpt3f v{static_cast<float>(value.x), static_cast<float>(value.y), static_cast<float>(value.z)};
    setUniform(name, v);
}

void GLSLProgram::setUniform(const std::string& name, const _Dpt3f& value)
{
    if (const TsProgramUniform* u = find(name)) {
        const GLfloat v[3] = {value.x, value.y, value.z};
        glUniform3fv(u->location, 1, v);
    }
}

void GLSLProgram::setUniform(const std::string& name, const _Dcolor& value)
{
    const _Dcolorf v{value.r / 255.0f, value.g / 255.0f, value.b / 255.0f};
    setUniform(name, v);
}

void GLSLProgram::setUniform(const std::string& name, const _Dcolorf& value)
{
    if (const TsProgramUniform* u = find(name)) {
        const GLfloat v[3] = {value.r, value.g, value.b};
        glUniform3fv(u->location, 1, v);
    }
}

void GLSLProgram::setUniform(const std::string& name, const _Dplanef& value)
{
    if (const TsProgramUniform* u = find(name)) {
        const GLfloat v[4] = {value.a, value.b, value.c, value.d};
        glUniform4fv(u->location, 1, v);
    }
}

void GLSLProgram::setUniform(const std::string& name, const float* matrix)
{
    if (!matrix)
        return;
    if (const TsProgramUniform* u = find(name))
        glUniformMatrix4fv(u->location, 1, GL_FALSE, matrix);
}

void GLSLProgram::setUniform(const std::string& name, const std::vector<int>& values)
{
    const TsProgramUniform* u = find(name);
    if (!u)
        return;
    size_t components = 0;
    switch (u->type) {
    case GL_INT: components = 1; break;
    case GL_INT_VEC2: components = 2; break;
    case GL_INT_VEC3: components = 3; break;
    case GL_INT_VEC4: components = 4; break;
    default: TQ_THROW("Unknown uniform type");
    }
    const GLsizei count = elementCount(values.size(), components, u->size);
    if (count == 0)
        return;
    switch (components) {
    case 1: glUniform1iv(u->location, count, values.data()); break;
    case 2: glUniform2iv(u->location, count, values.data()); break;
    case 3: glUniform3iv(u->location, count, values.data()); break;
    default: glUniform4iv(u->location, count, values.data()); break;
    }
}

void GLSLProgram::setUniform(const std::string& name, const std::vector<float>& values)
{
    const TsProgramUniform* u = find(name);
    if (!u)
        return;
    using VectorCall = void (*)(GLint, GLsizei, const GLfloat*);
    using MatrixCall = void (*)(GLint, GLsizei, GLboolean, const GLfloat*);
    // epoxy's entry points are macros over function pointers: take them here,
    // with a context current.
    VectorCall vectorCall = nullptr;
    MatrixCall matrixCall = nullptr;
    size_t components = 0;
    switch (u->type) {
    case GL_FLOAT: vectorCall = glUniform1fv; components = 1; break;
    case GL_FLOAT_VEC2: vectorCall = glUniform2fv; components = 2; break;
    case GL_FLOAT_VEC3: vectorCall = glUniform3fv; components = 3; break;
    case GL_FLOAT_VEC4: vectorCall = glUniform4fv; components = 4; break;
    case GL_FLOAT_MAT2: matrixCall = glUniformMatrix2fv; components = 4; break;
    case GL_FLOAT_MAT3: matrixCall = glUniformMatrix3fv; components = 9; break;
    case GL_FLOAT_MAT4: matrixCall = glUniformMatrix4fv; components = 16; break;
    case GL_FLOAT_MAT2x3: matrixCall = glUniformMatrix2x3fv; components = 6; break;
    case GL_FLOAT_MAT2x4: matrixCall = glUniformMatrix2x4fv; components = 8; break;
    case GL_FLOAT_MAT3x2: matrixCall = glUniformMatrix3x2fv; components = 6; break;
    case GL_FLOAT_MAT3x4: matrixCall = glUniformMatrix3x4fv; components = 12; break;
    case GL_FLOAT_MAT4x2: matrixCall = glUniformMatrix4x2fv; components = 8; break;
    case GL_FLOAT_MAT4x3: matrixCall = glUniformMatrix4x3fv; components = 12; break;
    default: TQ_THROW("Unknown uniform type");
    }
    if (matrixCall) {
        // One matrix, as the queued matrices are.
        if (values.size() >= components)
            matrixCall(u->location, 1, GL_FALSE, values.data());
        return;
    }
    const GLsizei count = elementCount(values.size(), components, u->size);
    if (count > 0)
        vectorCall(u->location, count, values.data());
}

}  // namespace HbDi
