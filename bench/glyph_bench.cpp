// Arrows as glyph solids against plain OpenGL in the same process: one
// frame of many arrows drawn from the standard-shape buffer (the shader
// path), the same frame built and placed on the processor (the fixed path
// that glyphNoBuffer asks for), and a plain program drawing one buffer of
// the same strips once per arrow with its own matrix. Every figure is the
// median of alternating rounds; memory is the peak resident size during
// the figure.
//
//   glyph_bench [--arrows N] [--width W] [--height H] [--rounds R]
#include <morvel/disp.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/module.h>
#include <morvel/disp/startup.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_display.h"
#include "bench_support.h"

namespace {

struct Options {
    int arrows = 2000;
    int width = 800;
    int height = 600;
    int rounds = 7;
};
Options gOpt;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

// The arrow i of a frame: spread over the view, each its own direction.
_Darrow3 arrowRecord(int i)
{
    _Darrow3 a{};
    a.head = DwireAt{0, {200, 120, 40}, 0, 1};
    a.scale = 0.5f;
    const float angle = float(i) * 0.7f;
    a.tail[0] = float(i % 50) * 4 - 100;
    a.tail[1] = float(i / 50 % 50) * 4 - 100;
    a.tip[0] = a.tail[0] + std::cos(angle);
    a.tip[1] = a.tail[1] + std::sin(angle);
    a.tip[2] = 0.3f;
    return a;
}

// The strips the library builds for the standard arrow, in its local frame.
struct Strips {
    std::vector<float> vertices;  // position, normal
    std::vector<uint32_t> indices;
    std::vector<GLsizei> counts;
    std::vector<GLenum> modes;
    std::vector<size_t> offsets;
};
Strips gStrips;

int captureStrips(const char*, int, void* record)
{
    const auto* m = static_cast<const _DfaceMesh*>(record);
    for (int v = 0; v < m->vertexCount; ++v)
        for (const float* a : {m->positions, m->normals})
            gStrips.vertices.insert(gStrips.vertices.end(), a + 3 * v, a + 3 * v + 3);
    size_t pos = 0;
    for (int r = 0; r < m->count; ++r) {
        const int n = m->indices[pos];
        const int c = std::abs(n);
        gStrips.offsets.push_back(gStrips.indices.size() * sizeof(uint32_t));
        gStrips.counts.push_back(c);
        gStrips.modes.push_back(n > 0 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN);
        for (int k = 0; k < c; ++k)
            gStrips.indices.push_back(uint32_t(m->indices[pos + 1 + size_t(k)]));
        pos += 1 + size_t(c);
    }
    return 0;
}

GLuint plainProgram()
{
    return bench::plainProgram("#version 150 compatibility\nin vec3 p; in vec3 n; out float d;\n"
                               "uniform mat4 mv; uniform mat4 proj;\n"
                               "void main(){ d = max(normalize(mat3(mv)*n).z, 0.0);"
                               " gl_Position = proj*mv*vec4(p,1); }\n",
                               "#version 150 compatibility\nin float d; out vec4 c;\n"
                               "void main(){ c = vec4(vec3(0.8,0.5,0.15)*(0.2+0.8*d),1); }\n");
}

struct Display {
    bench::Headless headless = bench::startHeadless("glyph_bench", gOpt.width, gOpt.height);
    std::unique_ptr<HbDi::Context> context;
    GLuint program = 0;
    std::unique_ptr<bench::PlainMesh> mesh;
    // The view's projection as the library sets it for the frame, taken
    // once: the baseline's own uniform, so nothing the library leaves set
    // later changes what the baseline draws.
    float projection[16] = {};

    Display()
    {
        context = std::make_unique<HbDi::Context>();
        context->makeCurrent();
        bench::oneView(gOpt.width, gOpt.height);
        YkDispPubVars& v = pub();
        glViewport(0, 0, gOpt.width, gOpt.height);
        v.displayMode = 1;

        // The plain road's buffer holds the very strips the library sends.
        diDrawSetupFacetsOpaque();
        auto kept = v.primTable.triStrip3UI;
        v.primTable.triStrip3UI = captureStrips;
        _Darrow3 a = arrowRecord(0);
        doArrow3(0, &a);
        v.primTable.triStrip3UI = kept;
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        diShaderOff();
        program = plainProgram();
        // Exactly the two arrays the baseline reads, in its own array object.
        mesh = std::make_unique<bench::PlainMesh>(gStrips.vertices, gStrips.indices);
    }
};

Display& display()
{
    static Display d;
    return d;
}

double libraryFrame(int fixedPath)
{
    YkDispPubVars& v = pub();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const double t0 = bench::nowMs();
    v.glyphNoBuffer = fixedPath;
    diDrawSetupFacetsOpaque();
    for (int i = 0; i < gOpt.arrows; ++i) {
        _Darrow3 a = arrowRecord(i);
        doArrow3(TgVBOID_Arrow_Standard, &a);
    }
    diShaderOff();
    glFinish();
    v.glyphNoBuffer = 0;
    return bench::nowMs() - t0;
}

// The host's own road: the arrow's frame as the library builds it (the
// placement pushed and taken back costs the same matrix work), one uniform
// and the four runs a draw.
double plainFrame()
{
    Display& d = display();
    YkDispPubVars& v = pub();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const double t0 = bench::nowMs();
    bench::PlainGlState state;
    // The arrows are closed solids: their back faces are hidden anyway.
    glEnable(GL_CULL_FACE);
    glUseProgram(d.program);
    glBindVertexArray(d.mesh->vao);
    glUniformMatrix4fv(glGetUniformLocation(d.program, "proj"), 1, GL_FALSE, d.projection);
    const GLint mv = glGetUniformLocation(d.program, "mv");
    const float size = diArrowSize() * 0.5f;
    for (int i = 0; i < gOpt.arrows; ++i) {
        const _Darrow3 a = arrowRecord(i);
        float dir[3] = {a.tip[0] - a.tail[0], a.tip[1] - a.tail[1], a.tip[2] - a.tail[2]};
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (float& c : dir)
            c /= len;
        // x = (0, 0, -1) x d, y = d x x, in view coordinates (a top view).
        float x[3] = {dir[1], -dir[0], 0};
        const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1]);
        x[0] /= xl, x[1] /= xl;
        const float y[3] = {dir[1] * x[2] - dir[2] * x[1], dir[2] * x[0] - dir[0] * x[2], dir[0] * x[1] - dir[1] * x[0]};
        const float m[16] = {x[0] * size,   x[1] * size,   x[2] * size,   0, y[0] * size,   y[1] * size,   y[2] * size,   0,
                             dir[0] * size, dir[1] * size, dir[2] * size, 0, float(a.tail[0] - v.curView->frame.m[0][3]),
                             float(a.tail[1] - v.curView->frame.m[1][3]), float(a.tail[2]), 1};
        glUniformMatrix4fv(mv, 1, GL_FALSE, m);
        for (size_t r = 0; r < gStrips.counts.size(); ++r)
            glDrawElements(gStrips.modes[r], gStrips.counts[r], GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(gStrips.offsets[r]));
    }
    glFinish();
    return bench::nowMs() - t0;
}

// The share of the window a frame covers: pixels other than the corner's
// colour, which no arrow reaches.
double frameCoverage()
{
    uint8_t corner[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    return bench::coverage(0, 0, gOpt.width, gOpt.height, corner);
}

}  // namespace

int main(int argc, char** argv)
{
    gOpt.arrows = int(bench::option(argc, argv, "arrows", gOpt.arrows));
    gOpt.width = int(bench::option(argc, argv, "width", gOpt.width));
    gOpt.height = int(bench::option(argc, argv, "height", gOpt.height));
    gOpt.rounds = int(bench::option(argc, argv, "rounds", gOpt.rounds));
    display();
    std::printf("# glyph_bench: display level %d, %d arrows a frame, %s\n", int(TgDisplayLevel), gOpt.arrows,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Each road's frame against the plain one's before anything is timed.
    double cover[3];
    libraryFrame(0);
    cover[0] = frameCoverage();
    libraryFrame(1);
    cover[1] = frameCoverage();
    plainFrame();
    cover[2] = frameCoverage();
    bench::requireSameCoverage("library, standard-shape buffer", cover[0], cover[2]);
    bench::requireSameCoverage("library, placed on the processor", cover[1], cover[2]);
    bench::resetPeak();
    const std::vector<double> ms = bench::alternate(
        gOpt.rounds, {[] { return libraryFrame(0); }, [] { return libraryFrame(1); }, plainFrame});
    std::printf("%-34s %10s %12s %10s\n", "frame", "ms", "vs plain", "coverage");
    std::printf("%-34s %10.2f %12.2f %9.2f%%\n", "library, standard-shape buffer", ms[0], bench::ratio(ms[0], ms[2]),
                100 * cover[0]);
    std::printf("%-34s %10.2f %12.2f %9.2f%%\n", "library, placed on the processor", ms[1],
                bench::ratio(ms[1], ms[2]), 100 * cover[1]);
    std::printf("%-34s %10.2f %12.2f %9.2f%%\n", "plain GL, one buffer, a uniform", ms[2], 1.0, 100 * cover[2]);
    std::printf("peak resident memory: %.1f MB\n", bench::peakMb());
    TqDispExit();
    return 0;
}
