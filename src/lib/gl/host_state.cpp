// The host's GL state around the library's entries: one snapshot for the
// outermost entry, the library's own start, and the snapshot given back.

#include "gl/host_state.h"

#include <morvel/disp/glsl.h>
#include <morvel/disp/shader.h>
#include <morvel/gl.h>
#include <morvel/platform.h>

#include "gl/gl_internal.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace {

// Units and arrays beyond these are not looked at: the library uses the
// first few only, and each one costs queries at every entry.
constexpr int kTextureUnits = 16;
constexpr int kTextureCoordUnits = 8;
constexpr int kGenericArrays = 16;

constexpr GLenum kTextureTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_RECTANGLE,
                                      GL_TEXTURE_CUBE_MAP};
constexpr GLenum kTextureBindings[] = {GL_TEXTURE_BINDING_1D, GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D,
                                       GL_TEXTURE_BINDING_RECTANGLE, GL_TEXTURE_BINDING_CUBE_MAP};
constexpr int kTargetCount = sizeof kTextureTargets / sizeof kTextureTargets[0];

// The fixed-function client arrays other than the per-unit texture coordinates.
constexpr GLenum kClientArrays[] = {GL_VERTEX_ARRAY,     GL_NORMAL_ARRAY,          GL_COLOR_ARRAY,
                                    GL_INDEX_ARRAY,      GL_EDGE_FLAG_ARRAY,       GL_SECONDARY_COLOR_ARRAY,
                                    GL_FOG_COORD_ARRAY};
constexpr int kClientArrayCount = sizeof kClientArrays / sizeof kClientArrays[0];

// The enabled arrays and the element buffer of one vertex array object.
struct ArrayState {
    GLuint elementBuffer = 0;
    bool client[kClientArrayCount] = {};
    bool texCoord[kTextureCoordUnits] = {};
    bool generic[kGenericArrays] = {};
};

struct Snapshot {
    HGLRC context = nullptr;
    // What the context has: programs and generic arrays from 2.0, the
    // rectangle target from 3.1, vertex array and frame buffer objects
    // from 3.0 (each also by its extension).
    bool shaders = false, rectangle = false, vertexArrays = false, framebuffers = false;
    int textureUnits = 0, texCoordUnits = 0, genericArrays = 0;

    GLuint program = 0;
    uint32_t libraryProgramId = 0;
    HbDi::GLSLProgram* libraryProgram = nullptr;
    GLuint vertexArray = 0, arrayBuffer = 0;
    ArrayState arrays;  // of vertex array object 0, where the library draws
    GLint activeTexture = GL_TEXTURE0, clientActiveTexture = GL_TEXTURE0;
    GLuint textures[kTextureUnits][kTargetCount] = {};
    GLuint drawFramebuffer = 0, readFramebuffer = 0, renderbuffer = 0;
    GLint viewport[4] = {}, scissor[4] = {};
    bool scissorTest = false;
    GLint matrixMode = GL_MODELVIEW;
};

int gDepth = 0;
bool gTaken = false;
Snapshot gSaved;

GLuint getName(GLenum name)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return GLuint(v);
}

GLint getLimit(GLenum name, int cap)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return std::clamp(v, 0, cap);
}

void takeArrays(const Snapshot& s, ArrayState& a)
{
    a.elementBuffer = getName(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    for (int i = 0; i < kClientArrayCount; ++i)
        a.client[i] = glIsEnabled(kClientArrays[i]) == GL_TRUE;
    for (int u = 0; u < s.texCoordUnits; ++u) {
        glClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        a.texCoord[u] = glIsEnabled(GL_TEXTURE_COORD_ARRAY) == GL_TRUE;
    }
    for (int i = 0; i < s.genericArrays; ++i) {
        GLint on = 0;
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        a.generic[i] = on != 0;
    }
}

void setClientArray(GLenum array, bool on)
{
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

void putArrays(const Snapshot& s, const ArrayState& a)
{
    for (int i = 0; i < kClientArrayCount; ++i)
        setClientArray(kClientArrays[i], a.client[i]);
    for (int u = 0; u < s.texCoordUnits; ++u) {
        glClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        setClientArray(GL_TEXTURE_COORD_ARRAY, a.texCoord[u]);
    }
    for (int i = 0; i < s.genericArrays; ++i) {
        if (a.generic[i])
            glEnableVertexAttribArray(GLuint(i));
        else
            glDisableVertexAttribArray(GLuint(i));
    }
    // Binding a name that was deleted meanwhile would make a new object of it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glIsBuffer(a.elementBuffer) ? a.elementBuffer : 0);
}

bool targetKnown(const Snapshot& s, int target)
{
    return kTextureTargets[target] != GL_TEXTURE_RECTANGLE || s.rectangle;
}

void take(Snapshot& s)
{
    s.context = PlGlCurrentContext();
    const int version = epoxy_gl_version();
    s.shaders = version >= 20;
    s.rectangle = version >= 31 || epoxy_has_gl_extension("GL_ARB_texture_rectangle");
    s.vertexArrays = version >= 30 || epoxy_has_gl_extension("GL_ARB_vertex_array_object");
    s.framebuffers = version >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object");
    s.textureUnits = getLimit(s.shaders ? GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS : GL_MAX_TEXTURE_UNITS, kTextureUnits);
    s.texCoordUnits = getLimit(GL_MAX_TEXTURE_COORDS, kTextureCoordUnits);
    s.genericArrays = s.shaders ? getLimit(GL_MAX_VERTEX_ATTRIBS, kGenericArrays) : 0;

    s.program = s.shaders ? getName(GL_CURRENT_PROGRAM) : 0;
    s.libraryProgramId = TgDspShdrActiveId;
    s.libraryProgram = DspShdrActive;
    s.vertexArray = s.vertexArrays ? getName(GL_VERTEX_ARRAY_BINDING) : 0;
    s.arrayBuffer = getName(GL_ARRAY_BUFFER_BINDING);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &s.clientActiveTexture);
    for (int u = 0; u < s.textureUnits; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        for (int t = 0; t < kTargetCount; ++t)
            if (targetKnown(s, t))
                s.textures[u][t] = getName(kTextureBindings[t]);
    }
    if (s.framebuffers) {
        s.drawFramebuffer = getName(GL_DRAW_FRAMEBUFFER_BINDING);
        s.readFramebuffer = getName(GL_READ_FRAMEBUFFER_BINDING);
        s.renderbuffer = getName(GL_RENDERBUFFER_BINDING);
    }
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
    s.scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);

    // The library draws in vertex array object 0: its arrays are the ones it changes.
    if (s.vertexArrays && s.vertexArray != 0)
        glBindVertexArray(0);
    takeArrays(s, s.arrays);
}

// What the library's code takes for granted when it starts: no program
// (and its record of none), nothing bound to the array slots, no array
// enabled, unit 0, the model-view matrix.
void libraryStart(const Snapshot& s)
{
    if (s.program != 0)
        glUseProgram(0);
    TgDspShdrActiveId = 0;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    putArrays(s, ArrayState{});
    glClientActiveTexture(GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
    YkGLResetStates();
}

// Whether the library's record of its program object may point at it
// again: only a program still registered is alive.
bool registered(const HbDi::GLSLProgram* program)
{
    if (!program)
        return false;
    for (const auto& entry : TgShdrPrograms)
        if (entry.second == program)
            return true;
    return false;
}

void give(const Snapshot& s)
{
    if (s.vertexArrays)
        glBindVertexArray(0);
    putArrays(s, s.arrays);
    if (s.vertexArrays)
        glBindVertexArray(glIsVertexArray(s.vertexArray) ? s.vertexArray : 0);
    glBindBuffer(GL_ARRAY_BUFFER, glIsBuffer(s.arrayBuffer) ? s.arrayBuffer : 0);
    glClientActiveTexture(GLenum(s.clientActiveTexture));

    const bool programLives = s.program != 0 && glIsProgram(s.program);
    if (s.shaders)
        glUseProgram(programLives ? s.program : 0);
    // The record names the program in use only when it is the library's.
    if (programLives && s.libraryProgramId == s.program) {
        TgDspShdrActiveId = s.libraryProgramId;
        if (registered(s.libraryProgram) && s.libraryProgram->id() == s.program)
            DspShdrActive = s.libraryProgram;
    } else {
        TgDspShdrActiveId = 0;
    }

    for (int u = 0; u < s.textureUnits; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        for (int t = 0; t < kTargetCount; ++t) {
            if (!targetKnown(s, t))
                continue;
            const GLuint name = s.textures[u][t];
            glBindTexture(kTextureTargets[t], glIsTexture(name) ? name : 0);
        }
    }
    glActiveTexture(GLenum(s.activeTexture));
    if (s.framebuffers) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, glIsFramebuffer(s.drawFramebuffer) ? s.drawFramebuffer : 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, glIsFramebuffer(s.readFramebuffer) ? s.readFramebuffer : 0);
        glBindRenderbuffer(GL_RENDERBUFFER, glIsRenderbuffer(s.renderbuffer) ? s.renderbuffer : 0);
    }
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    if (s.scissorTest)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GLenum(s.matrixMode));
    YkGLResetStates();
}

}  // namespace

namespace gldev {

HostStateGuard::HostStateGuard()
{
    outermost_ = gDepth++ == 0;
    if (!outermost_)
        return;
    gTaken = contextKind() == ContextKind::Compatibility;
    if (!gTaken)
        return;
    take(gSaved);
    libraryStart(gSaved);
}

HostStateGuard::~HostStateGuard()
{
    --gDepth;
    if (!outermost_ || !gTaken)
        return;
    gTaken = false;
    // Another context current now (or none) holds none of these names.
    if (contextCurrent() && PlGlCurrentContext() == gSaved.context)
        give(gSaved);
    gSaved = Snapshot{};
}

}  // namespace gldev
