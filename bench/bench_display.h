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

// A bench measures nothing unless the library and the plain baseline drew
// the same picture: both must cover something, and their coverages may
// differ by at most 2 % of the pixels. Otherwise the program names the
// configuration and ends without reporting a figure.
inline void requireSameCoverage(const char* what, double library, double plain)
{
    if (library > 0 && plain > 0 && std::fabs(library - plain) <= 0.02)
        return;
    std::fprintf(stderr, "%s: the library covered %.2f %% and the plain baseline %.2f %% of the frame; "
                 "they did not draw the same picture, so nothing is reported\n",
                 what, 100 * library, 100 * plain);
    std::exit(1);
}

}  // namespace bench
