/*
 * Compiles one shader stage from a file or from source text and owns the resulting GL id. The
 * constructor forms the path, reads the file and passes the text to compile. If the file cannot be
 * opened it returns quietly without compiling, and GLSLProgram::addShader passes over a stage that
 * has no GL object.
 */
#include <morvel/disp/glsl.h>

#include <epoxy/gl.h>
#include <fstream>
#include <sstream>
#include <morvel/disp/exception.h>
#include <morvel/disp/module.h>

#include "gl/gl_internal.h"

namespace HbDi {

namespace {

struct StageInfo {
    const char* extension;
    GLenum glType;
};

// Indexed by the stage value, so the order must follow TeGLGLShaderType.
constexpr StageInfo kStages[] = {
    {".vert", GL_VERTEX_SHADER},
    {".frag", GL_FRAGMENT_SHADER},
    {".geom", GL_GEOMETRY_SHADER},
    {".tessc", GL_TESS_CONTROL_SHADER},
    {".tesse", GL_TESS_EVALUATION_SHADER},
};

// Must pass before kStages is indexed with a caller's stage.
bool validStage(TeGLGLShaderType stage)
{
    return stage >= kShaderVertex && stage <= kShaderTessEvaluation;
}

}  // namespace

const char* GLSLShader::extension(TeGLGLShaderType stage)
{
    return validStage(stage) ? kStages[stage].extension : nullptr;
}

GLSLShader::GLSLShader(const std::string& fileName, TeGLGLShaderType stage)
{
    std::string path = fileName;
    // A ".glsl" file is compiled as whatever stage the caller names.
    if (fileName.find(".glsl") == std::string::npos) {
        if (!validStage(stage))
            TQ_THROW("Unknown shader type");
        // A name "body" with the vertex stage opens "body.vert".
        path += kStages[stage].extension;
    }
    std::ifstream file(path);
    if (!file)
        return;
    std::ostringstream text;
    text << file.rdbuf();
    compile(text.str(), stage);
}

GLSLShader::~GLSLShader()
{
    if (id_ != kNoShader && gldev::Made(glGroup_).releasable("shader stage"))
        glDeleteShader(id_);
}

void GLSLShader::compile(const std::string& source, TeGLGLShaderType stage)
{
    if (!validStage(stage))
        TQ_THROW("Unknown shader type");
    // Noted together with the id, so the destructor can check that the id may be deleted from
    // where it runs.
    glGroup_ = gldev::currentGroup();
    id_ = glCreateShader(kStages[stage].glType);
    const GLchar* text = source.c_str();
    glShaderSource(id_, 1, &text, nullptr);
    glCompileShader(id_);

    // A failed stage is used all the same; the log is what tells why a
    // shader draws nothing.
    GLint status = GL_FALSE;
    glGetShaderiv(id_, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::string info(length > 0 ? static_cast<size_t>(length) : 1, '\0');
        glGetShaderInfoLog(id_, static_cast<GLsizei>(info.size()), nullptr, info.data());
        // The + 1 steps over the dot, so the log says "vert", not ".vert".
        Module::log().debug("GLSL compile failed (%s stage %d): %s", kStages[stage].extension + 1,
                            static_cast<int>(stage), info.c_str());
    }
}

}  // namespace HbDi
