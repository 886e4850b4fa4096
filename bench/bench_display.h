// What the drawing benchmarks share: a headless context with the library
// started in it as a host starts it, a window showing one view, and the
// plain baselines' programs.
#pragma once

#include <morvel/disp.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/views.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Headless {
    HDC dc = nullptr;
    HGLRC rc = nullptr;
};

// A pbuffer of the given size with its context current and the library
// started in it; without one the program ends, naming itself.
inline Headless startHeadless(const char* program, int width, int height)
{
    Headless h;
    h.dc = PlDcCreatePbuffer(width, height);
    h.rc = h.dc ? PlGlCreateContext(h.dc, nullptr) : nullptr;
    if (!h.rc || PlGlMakeCurrent(h.dc, h.rc) != 0 || TqDispInit(0, &h.dc) != 0) {
        std::fprintf(stderr, "%s: no GL context or start-up failed: %s\n", program, PlLastError());
        std::exit(1);
    }
    return h;
}

inline void stopHeadless(const Headless& h)
{
    TqDispExit();
    PlGlMakeCurrent(nullptr, nullptr);
    PlGlDeleteContext(h.rc);
    PlDcDelete(h.dc);
}

// A plain baseline's program of the two stages, position bound to
// attribute 0 as "p" and normal to 1 as "n"; a stage that does not compile
// ends the program.
inline GLuint plainProgram(const std::string& vs, const std::string& fs)
{
    GLuint prog = glCreateProgram();
    for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs.c_str()}, std::pair{GL_FRAGMENT_SHADER, fs.c_str()}}) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            std::fprintf(stderr, "plain shader: %s\n", log);
            std::exit(1);
        }
        glAttachShader(prog, s);
        glDeleteShader(s);
    }
    glBindAttribLocation(prog, 0, "p");
    glBindAttribLocation(prog, 1, "n");
    glLinkProgram(prog);
    return prog;
}

// The window at the given size with view 0 shown and made current.
inline void oneView(int width, int height)
{
    YkDispPubVars& v = YkDispPubVars::get(nullptr);
    v.dspWin->width = width;
    v.dspWin->height = height;
    diInitVu(0, 220.0);
    v.dspWin->views[0].visible = 1;
    diSetVu(0);
    DspSetVu();
}

// A plain baseline's draw in a state of its own: on construction it saves
// what the library may have left set (program, vertex array, frame buffer,
// viewport, the switches and masks a draw depends on) and sets the plain
// draw's state; on destruction it puts back what it saved, so that the
// library's cached record of its state still holds. The baseline binds its
// own vertex array object and program inside.
class PlainGlState {
public:
    PlainGlState()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao_);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc_);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode_);
        glGetIntegerv(GL_CULL_FACE_MODE, cullFace_);
        glGetIntegerv(GL_FRONT_FACE, frontFace_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
        glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth_);
        for (size_t i = 0; i < kSwitches; ++i)
            on_[i] = glIsEnabled(switches()[i]);
        for (size_t i = 0; i < kSwitches; ++i)
            glDisable(switches()[i]);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glClearDepth(1.0);
    }
    ~PlainGlState()
    {
        for (size_t i = 0; i < kSwitches; ++i)
            on_[i] ? glEnable(switches()[i]) : glDisable(switches()[i]);
        glDepthFunc(GLenum(depthFunc_));
        glDepthMask(depthMask_);
        glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
        glPolygonMode(GL_FRONT, GLenum(polygonMode_[0]));
        glPolygonMode(GL_BACK, GLenum(polygonMode_[1]));
        glCullFace(GLenum(cullFace_[0]));
        glFrontFace(GLenum(frontFace_[0]));
        glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
        glClearDepth(clearDepth_);
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo_));
        glBindVertexArray(GLuint(vao_));
        glUseProgram(GLuint(program_));
    }
    PlainGlState(const PlainGlState&) = delete;
    PlainGlState& operator=(const PlainGlState&) = delete;

private:
    static constexpr size_t kSwitches = 13;
    static const GLenum* switches()
    {
        static const GLenum list[kSwitches] = {
            GL_DEPTH_TEST,  GL_CULL_FACE,        GL_BLEND,           GL_SCISSOR_TEST,    GL_STENCIL_TEST,
            GL_ALPHA_TEST,  GL_POLYGON_OFFSET_FILL, GL_CLIP_DISTANCE0, GL_CLIP_DISTANCE1, GL_CLIP_DISTANCE2,
            GL_CLIP_DISTANCE3, GL_CLIP_DISTANCE4, GL_CLIP_DISTANCE5};
        return list;
    }
    GLint program_ = 0, vao_ = 0, drawFbo_ = 0, readFbo_ = 0, viewport_[4] = {}, depthFunc_ = GL_LESS;
    GLint polygonMode_[2] = {GL_FILL, GL_FILL}, cullFace_[1] = {GL_BACK}, frontFace_[1] = {GL_CCW};
    GLboolean depthMask_ = GL_TRUE, colorMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat clearColor_[4] = {};
    GLdouble clearDepth_ = 1.0;
    GLboolean on_[kSwitches] = {};
};

// A plain baseline's vertex array object of interleaved position and normal
// (six floats a vertex) as attributes 0 and 1, with its element buffer:
// exactly those two arrays are enabled in it, whatever else is.
struct PlainMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;

    PlainMesh(const std::vector<float>& interleaved, const std::vector<uint32_t>& indices)
    {
        GLint previous = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
        glBindVertexArray(GLuint(previous));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        indexCount = GLsizei(indices.size());
    }
    ~PlainMesh()
    {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
    PlainMesh(const PlainMesh&) = delete;
    PlainMesh& operator=(const PlainMesh&) = delete;

    void draw() const
    {
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    }
};

// Share of a w × h region of the read frame buffer whose colour differs from
// the background colour (r, g, b bytes).
inline double coverage(int x, int y, int w, int h, const uint8_t background[3])
{
    if (w <= 0 || h <= 0)
        return 0;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    size_t covered = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i] != background[0] || px[i + 1] != background[1] || px[i + 2] != background[2])
            ++covered;
    return double(covered) / (double(w) * double(h));
}

// Share of an RGBA (or RGB, channels 3) pixel block that differs from the
// background colour.
inline double coverage(const uint8_t* px, size_t pixels, int channels, const uint8_t background[3])
{
    if (!px || pixels == 0)
        return 0;
    size_t covered = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = px + i * size_t(channels);
        if (p[0] != background[0] || p[1] != background[1] || p[2] != background[2])
            ++covered;
    }
    return double(covered) / double(pixels);
}

// A bench measures nothing unless the library and the plain baseline (or
// the other contender named) drew the same picture: both must cover
// something, and their coverages may differ by at most 2 % of the pixels.
// Otherwise the program names the configuration and ends without reporting
// a figure.
inline void requireSameCoverage(const char* what, double library, double plain,
                                const char* other = "the plain baseline")
{
    if (library > 0 && plain > 0 && std::fabs(library - plain) <= 0.02)
        return;
    std::fprintf(stderr, "%s: the library covered %.2f %% and %s %.2f %% of the frame; "
                 "they did not draw the same picture, so nothing is reported\n",
                 what, 100 * library, other, 100 * plain);
    std::exit(1);
}

}  // namespace bench
