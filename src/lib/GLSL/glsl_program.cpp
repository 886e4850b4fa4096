/*
 * Builds a GL program from compiled stages, lists its active uniforms and sets their values,
 * skipping calls that would repeat a value already sent. Stages are attached first; prepare then
 * binds attribute locations, links and fills uniforms_. A setter looks its uniform up by string or
 * by UniformName and hands it to send or to GL itself. Two caches support this: slots_ remembers
 * lookups and held_ the last words sent to a location, and prepare empties both. The glUniform
 * calls act on the current program, so use has to come before the setters.
 */
#include <morvel/disp/glsl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/gl.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/level.h>
#include <morvel/disp/module.h>

#include "gl/gl_internal.h"

// The id that GLSLProgram::use last made current, 0 before the first use.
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
    // Seven floats for a vec3 array of size 4 give 7 / 3 = 2 elements, and the odd float is
    // dropped. Thirty floats give 10, capped to 4. Components must not be 0.
    return static_cast<GLsizei>(std::min<size_t>(values / components, arraySize));
}

// Locations past this are sent every time: the record is a plain array by
// location, and GL hands out small dense ones.
constexpr GLint kHeldLocations = 1024;

// Atomic, so that names constructed on different threads still get different slots.
std::atomic<uint32_t> gNextSlot{0};

}  // namespace

// Each construction takes a fresh slot, even for a text used before. Names are best made once and
// kept: one made per call would enlarge slots_ in the programs that look it up. A null name
// becomes the empty text.
UniformName::UniformName(const char* name) : text_(name ? name : ""), slot_(gNextSlot++) {}

// Needs a current context. The group is noted because an id means something only among the
// contexts that share it; the destructor checks it before deleting.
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
    // The id is kept so that the destructor can flag and detach the stage.
    attached_.push_back(stage.id());
    glAttachShader(id_, stage.id());
    return true;
}

// The order matters: attribute bindings take effect at the next link, and uniform locations exist
// only after it.
void GLSLProgram::prepare()
{
    // At level 20 the shaders read the built-in vertex inputs only.
    if (TgDisplayLevel > 20)
        for (const auto& attribute : kAttributes)
            glBindAttribLocation(id_, attribute.location, attribute.name);
    link();
    addUniforms();
}

// A failed link is logged and not thrown, so prepare carries on to addUniforms in that case too.
void GLSLProgram::link() const
{
    // Linking sets every uniform back to its default.
    held_->clear();
    glLinkProgram(id_);
    GLint status = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed character, so info.data() has room and the text is terminated even
        // if GL writes nothing.
        std::string info(length > 0 ? static_cast<size_t>(length) : 1, '\0');
        glGetProgramInfoLog(id_, static_cast<GLsizei>(info.size()), nullptr, info.data());
        Module::log().debug("GLSL link failed (program %u): %s", id_, info.c_str());
    }
}

void GLSLProgram::addUniforms()
{
    GLint count = 0;
    glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
    // Cleared ahead of the early return, so lookups resolved before a relink are dropped even when
    // the new link has no active uniforms.
    slots_.clear();
    if (count <= 0)
        return;
    GLint length = 0;
    // The length of the longest name with its terminating null, so one buffer serves for every
    // uniform.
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
        // Built-in uniforms and members of uniform blocks are active but have no location, and
        // cannot be set with glUniform. An array's name usually carries a [0] suffix, which is
        // then part of the key.
        if (location != -1)
            uniforms_[name] = {type, location, static_cast<uint32_t>(size)};
    }
    TqMemFree(reinterpret_cast<void**>(&name));
}

// Enters a uniform by hand. Type and size are taken as given, and holds and the vector setters
// rely on them. A name without a location is ignored.
void GLSLProgram::addUniform(const std::string& name, unsigned type, unsigned size)
{
    GLint location = glGetUniformLocation(id_, name.c_str());
    if (location != -1) {
        uniforms_[name] = {type, location, size};
        // A slot may remember this name as absent or hold a copy of its old entry, so all are
        // resolved anew.
        slots_.clear();
    }
}

void GLSLProgram::use() const
{
    glUseProgram(id_);
    TgDspShdrActiveId = id_;
}

// Optional hook shared by all programs, called at each lookup that misses. While it is null,
// setting an unknown uniform does nothing, silently.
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

// Searches the map once per name and program, then answers by index. The pointer leads into
// slots_, and a lookup with a higher slot may resize that and move it, so use the result before
// the next find.
const TsProgramUniform* GLSLProgram::find(const UniformName& name) const
{
    if (name.slot() >= slots_.size())
        slots_.resize(name.slot() + 1);
    Slot& slot = slots_[name.slot()];
    // A miss is remembered as well, and stays until slots_ is cleared.
    if (slot.state == Slot::kUnresolved) {
        auto it = uniforms_.find(name.text());
        slot.state = it != uniforms_.end() ? Slot::kPresent : Slot::kAbsent;
        if (it != uniforms_.end())
            slot.uniform = it->second;
    }
    if (slot.state == Slot::kPresent)
        return &slot.uniform;
    // Every miss is told, as a set by a plain name tells it.
    if (undeclared)
        undeclared(*this, name.text());
    return nullptr;
}

// Tells whether the location already has these words and, if not, records them as sent. A false
// answer must therefore be followed by the GL call, or the record would claim a value GL never
// got.
bool GLSLProgram::holds(const TsProgramUniform& u, uint32_t kind, const void* words, int count) const
{
    // Only single values of the uniform's exact type are held. An int set on a sampler has kind
    // GL_INT against GL_SAMPLER_2D, so it is sent each time and any record is dropped.
    if (u.size != 1 || u.type != kind || u.location < 0 || u.location >= kHeldLocations) {
        forget(u);
        return false;
    }
    std::vector<Held>& held = *held_;
    if (size_t(u.location) >= held.size())
        held.resize(size_t(u.location) + 1);
    Held& h = held[size_t(u.location)];
    const size_t bytes = size_t(count) * sizeof(uint32_t);
    // The comparison is by bits: 0.5 set twice is sent once, while 0.0 and -0.0 count as
    // different.
    if (h.kind == kind && std::memcmp(h.words, words, bytes) == 0)
        return true;
    h.kind = kind;
    std::memcpy(h.words, words, bytes);
    return false;
}

// Any path that sends a uniform without asking holds must call this, or a later setter could match
// the stale record and skip a call that is needed. Kind 0 matches no GL type.
void GLSLProgram::forget(const TsProgramUniform& u) const
{
    std::vector<Held>& held = *held_;
    if (u.location >= 0 && size_t(u.location) < held.size())
        held[size_t(u.location)].kind = 0;
}

void GLSLProgram::send(const TsProgramUniform* u, int value) const
{
    if (!u)
        return;
    // Booleans take glUniform1i as ints do.
    const uint32_t kind = u->type == GL_BOOL ? GL_BOOL : GL_INT;
    if (!holds(*u, kind, &value, 1))
        glUniform1i(u->location, value);
}

void GLSLProgram::send(const TsProgramUniform* u, float value) const
{
    if (u && !holds(*u, GL_FLOAT, &value, 1))
        glUniform1f(u->location, value);
}

void GLSLProgram::send(const TsProgramUniform* u, const _Dcolorf& value) const
{
    if (!u)
        return;
    const GLfloat v[3] = {value.r, value.g, value.b};
    if (!holds(*u, GL_FLOAT_VEC3, v, 3))
        glUniform3fv(u->location, 1, v);
}

TsProgramUniform GLSLProgram::uniform(const std::string& name) const
{
    const TsProgramUniform* u = find(name);
    // Location 0 can be a real one, so a missing uniform is told by its zero type or size.
    return u ? *u : TsProgramUniform{0, 0, 0};
}

// Binds the texture to the unit and points the sampler at that unit. A false result means a unit
// out of range; an unknown sampler still gives true, with the texture bound. The unit stays active
// afterwards.
bool GLSLProgram::setTexture(unsigned target, const std::string& name, int texture, int unit)
{
    // Units run from 0 to the count less one.
    if (unit < 0 || unit >= YkGLMaxFragTextures())
        return false;
    // Has to come first, since glBindTexture acts on the active unit.
    YkGLActiveTexture(unit);
    glBindTexture(target, static_cast<GLuint>(texture));
    if (const TsProgramUniform* u = find(name)) {
        forget(*u);
        glUniform1i(u->location, unit);
    }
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
    send(find(name), value);
}

void GLSLProgram::setUniform(const std::string& name, float value)
{
    send(find(name), value);
}

void GLSLProgram::setUniform(const UniformName& name, int value)
{
    send(find(name), value);
}

void GLSLProgram::setUniform(const UniformName& name, float value)
{
    send(find(name), value);
}

void GLSLProgram::setUniform(const UniformName& name, const _Dcolor& value)
{
    // Bytes from 0 to 255 become 0 to 1: 51 gives 0.2.
    send(find(name), _Dcolorf{value.r / 255.0f, value.g / 255.0f, value.b / 255.0f});
}

void GLSLProgram::setUniform(const UniformName& name, const _Dcolorf& value)
{
    send(find(name), value);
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
    // The point travels in a colour's fields, x as r and so on, unscaled, because both end up as a
    // vec3.
    send(find(name), _Dcolorf{value.x, value.y, value.z});
}

void GLSLProgram::setUniform(const std::string& name, const _Dcolor& value)
{
    const _Dcolorf v{value.r / 255.0f, value.g / 255.0f, value.b / 255.0f};
    setUniform(name, v);
}

void GLSLProgram::setUniform(const std::string& name, const _Dcolorf& value)
{
    send(find(name), value);
}

void GLSLProgram::setUniform(const std::string& name, const _Dplanef& value)
{
    if (const TsProgramUniform* u = find(name)) {
        const GLfloat v[4] = {value.a, value.b, value.c, value.d};
        if (!holds(*u, GL_FLOAT_VEC4, v, 4))
            glUniform4fv(u->location, 1, v);
    }
}

// Expects 16 floats in column order, as GL_FALSE asks for no transpose. Matrices are not held, so
// each call sends.
void GLSLProgram::setUniform(const std::string& name, const float* matrix)
{
    if (!matrix)
        return;
    if (const TsProgramUniform* u = find(name)) {
        forget(*u);
        glUniformMatrix4fv(u->location, 1, GL_FALSE, matrix);
    }
}

void GLSLProgram::setUniform(const std::string& name, const std::vector<int>& values)
{
    const TsProgramUniform* u = find(name);
    if (!u)
        return;
    // Taken from the declared type, not from the caller. Types outside the switch, booleans and
    // samplers included, throw.
    size_t components = 0;
    switch (u->type) {
    case GL_INT: components = 1; break;
    case GL_INT_VEC2: components = 2; break;
    case GL_INT_VEC3: components = 3; break;
    case GL_INT_VEC4: components = 4; break;
    default: TQ_THROW("Unknown uniform type");
    }
    const GLsizei count = elementCount(values.size(), components, u->size);
    // Fewer values than one whole element send nothing and leave the record alone.
    if (count == 0)
        return;
    forget(*u);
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
    // GLSL names columns first: mat2x3 is two columns of three rows, 6 floats.
    case GL_FLOAT_MAT2x3: matrixCall = glUniformMatrix2x3fv; components = 6; break;
    case GL_FLOAT_MAT2x4: matrixCall = glUniformMatrix2x4fv; components = 8; break;
    case GL_FLOAT_MAT3x2: matrixCall = glUniformMatrix3x2fv; components = 6; break;
    case GL_FLOAT_MAT3x4: matrixCall = glUniformMatrix3x4fv; components = 12; break;
    case GL_FLOAT_MAT4x2: matrixCall = glUniformMatrix4x2fv; components = 8; break;
    case GL_FLOAT_MAT4x3: matrixCall = glUniformMatrix4x3fv; components = 12; break;
    default: TQ_THROW("Unknown uniform type");
    }
    if (matrixCall) {
        forget(*u);
        // One matrix, as the queued matrices are.
        if (values.size() >= components)
            matrixCall(u->location, 1, GL_FALSE, values.data());
        return;
    }
    const GLsizei count = elementCount(values.size(), components, u->size);
    if (count <= 0)
        return;
    // A queued colour or number is the same value as one set by its setter.
    if (u->size == 1 && holds(*u, u->type, values.data(), int(components)))
        return;
    // Reached for arrays and for single values that differ from the record.
    vectorCall(u->location, count, values.data());
}

}  // namespace HbDi
