// Off-screen rendering of a shaded part of a million triangles at 4096 x
// 4096, in one target and in 3 x 3 tiles, against plain OpenGL in the same
// run: one frame buffer of the full size with the same triangles in one
// buffer, drawn and read back, and the same plain program tiled alike.
// Before anything is timed each configuration's picture is checked against
// its baseline's (the share of the image each covers); the figures are
// medians of alternating rounds, with the peak resident memory of the run
// and the GL objects a second render of the same size makes.
//
//   osr_bench [--rounds R]

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/vbo.h>
#include <morvel/disp/views.h>
#include <morvel/platform.h>

#include "output/osr_internal.h"

#include "bench_display.h"
#include "bench_support.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWindow = 1024;
constexpr int kImage = 4096;
constexpr int kTriangles = 1000000;
constexpr int kRowQuads = 1000;  // one host face a row of quads
constexpr int kTileLimit = 2048;  // 4096 then needs 3 x 3 tiles
constexpr double kExtent = 220;

// A dome of rows of quads, one host face (a single strip) a row; the
// baseline keeps the same triangles in one indexed buffer.
struct Part {
    std::vector<std::vector<float>> positions, normals;
    std::vector<std::vector<int32_t>> runs;
    std::vector<_DfaceMesh> faces;
    std::vector<float> interleaved;  // the baseline's copy: position, normal
    std::vector<uint32_t> indices;
};

// Height and unit normal of the dome at (x, y).
void dome(float x, float y, float* p, float* n)
{
    const float r2 = (x * x + y * y) / (150.0f * 150.0f);
    const float h = 40.0f * (1.0f - r2), dx = -80.0f * x / (150.0f * 150.0f), dy = -80.0f * y / (150.0f * 150.0f);
    const float inv = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
    p[0] = x, p[1] = y, p[2] = h;
    n[0] = -dx * inv, n[1] = -dy * inv, n[2] = inv;
}

std::unique_ptr<Part> makePart()
{
    auto part = std::make_unique<Part>();
    const int rows = kTriangles / (2 * kRowQuads);
    part->positions.resize(size_t(rows));
    part->normals.resize(size_t(rows));
    part->runs.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        // Strip vertex 2c is on the upper line, 2c + 1 on the lower one.
        auto& pos = part->positions[size_t(r)];
        auto& nor = part->normals[size_t(r)];
        auto& run = part->runs[size_t(r)];
        run.push_back(2 * (kRowQuads + 1));
        for (int v = 0; v < 2 * (kRowQuads + 1); ++v) {
            float p[3], n[3];
            dome(-100.0f + 200.0f * float(v / 2) / kRowQuads, -100.0f + 200.0f * float(r + 1 - v % 2) / rows, p, n);
            pos.insert(pos.end(), p, p + 3);
            nor.insert(nor.end(), n, n + 3);
            run.push_back(v);
        }
        _DfaceMesh f{};
        f.attributes.frontColor = {70, 130, 200};
        f.attributes.diffusePct = 80;
        f.attributes.host7 = 20;
        f.attributes.host12 = 15;
        f.precision = 1;
        f.count = 1;
        f.vertexCount = int32_t(pos.size() / 3);
        f.indices = run.data();
        f.positions = pos.data();
        f.normals = nor.data();
        part->faces.push_back(f);
        const uint32_t base = uint32_t(part->interleaved.size() / 6);
        for (int v = 0; v < f.vertexCount; ++v) {
            part->interleaved.insert(part->interleaved.end(), pos.begin() + 3 * v, pos.begin() + 3 * v + 3);
            part->interleaved.insert(part->interleaved.end(), nor.begin() + 3 * v, nor.begin() + 3 * v + 3);
        }
        // Strip triangles with every second one turned, as GL strips are.
        for (uint32_t k = 0; k + 2 < uint32_t(f.vertexCount); ++k) {
            const uint32_t odd = k & 1u;
            part->indices.insert(part->indices.end(), {base + k + odd, base + k + 1 - odd, base + k + 2});
        }
    }
    return part;
}

// The host's draw: the view cleared (colour and depth), then the part's
// faces from their buffer.
int drawPart(int)
{
    diClearActVu();
    diDrawSetupFaceOpaque();
    return diVBOBrepFace_Draw("bench", 1);
}

// Lit per pixel by one directional light (diffuse and a highlight), as the
// library's face program lights at this level; the matrix is the
// baseline's own uniform, so no fixed-function state of the library's
// reaches it.
GLuint plainProgram()
{
    return bench::plainProgram(
        "#version 150 compatibility\nin vec3 p; in vec3 n; out vec3 en;\nuniform mat4 mvp;\n"
        "void main(){ en = n; gl_Position = mvp*vec4(p,1); }\n",
        "#version 150 compatibility\nin vec3 en; out vec4 c;\n"
        "void main(){ vec3 N = normalize(gl_FrontFacing ? en : -en); vec3 L = normalize(vec3(0.3,0.4,1));"
        " vec3 H = normalize(L + vec3(0,0,1)); float d = max(dot(N,L),0.0);"
        " float s = pow(max(dot(N,H),0.0), 32.0);"
        " c = vec4(vec3(0.27,0.51,0.78)*(0.2+0.8*d) + vec3(0.15*s),1); }\n");
}

// Column-major orthographic matrix of the world box l..r x b..t, depth
// -far..far.
void ortho(float l, float r, float b, float t, float far, float m[16])
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -1 / far;
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[15] = 1;
}

struct Display {
    bench::Headless headless = bench::startHeadless("osr_bench", kWindow, kWindow);
    std::unique_ptr<HbDi::Context> context;
    std::unique_ptr<Part> part;
    std::unique_ptr<bench::PlainMesh> mesh;
    GLuint program = 0;
    uint8_t background[3] = {};

    Display()
    {
        context = std::make_unique<HbDi::Context>();
        context->makeCurrent();
        bench::oneView(kWindow, kWindow);
        YkDispPubVars& v = YkDispPubVars::get(nullptr);
        v.dspWin->visibleCount = 1;
        v.dspWin->visibleIds[0] = 0;
        v.eventTable.draw = drawPart;
        part = makePart();
        for (_DfaceMesh& f : part->faces)
            diVBOBrepFace_Add(nullptr, 0, 0, 0, "", &f);
        diVBOBrepFace_Create("bench", 1);
        mesh = std::make_unique<bench::PlainMesh>(part->interleaved, part->indices);
        program = plainProgram();
    }
    ~Display()
    {
        mesh.reset();
        glDeleteProgram(program);
        context.reset();
        bench::stopHeadless(headless);
    }
};

Display* gDisplay = nullptr;

void limitTiles(int side)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", side);
    TqConfigSet("Tq.OSRMaxTextureSize", text);
    osr::forgetTileLimit();
}

// The library's render as a host asks for it: a block handed out, filled,
// and freed by the host when done. The block is kept when `keep` is given.
double libraryRender(uint8_t** keep = nullptr)
{
    const double t0 = bench::nowMs();
    uint8_t* pixels = nullptr;
    if (diOSRScreen2Pixels(kImage, kImage, 0, 0, 1, &pixels) != 0) {
        std::fprintf(stderr, "osr_bench: the library's render failed\n");
        std::exit(1);
    }
    const double ms = bench::nowMs() - t0;
    if (keep)
        *keep = pixels;
    else
        TqMemFree(reinterpret_cast<void**>(&pixels));
    return ms;
}

// A plain frame buffer of one size: colour texture and depth renderbuffer.
struct PlainTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    PlainTarget(int w, int h)
    {
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr, "osr_bench: the plain frame buffer is not complete\n");
            std::exit(1);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    ~PlainTarget()
    {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &color);
    }
};

// The plain program's render of the same scene into its own frame buffer,
// in columns x rows tiles of tw x th (one tile: the whole image), each
// read back straight into its place in the image. The plain program keeps
// its target and its image block between renders.
double plainRender(const PlainTarget& target, int tw, int th, int columns, int rows, std::vector<uint8_t>& image)
{
    const Display& d = *gDisplay;
    const double t0 = bench::nowMs();
    {
        bench::PlainGlState state;
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glUseProgram(d.program);
        const GLint mvp = glGetUniformLocation(d.program, "mvp");
        glClearColor(d.background[0] / 255.0f, d.background[1] / 255.0f, d.background[2] / 255.0f, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, kImage);
        // The whole image spans the view's extent; each tile its share.
        const float unit = float(kExtent) / float(kImage), half = float(kExtent) / 2;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int x0 = c * tw, y0 = r * th;
                const int w = std::min(tw, kImage - x0), h = std::min(th, kImage - y0);
                float m[16];
                ortho(-half + unit * float(x0), -half + unit * float(x0 + tw), -half + unit * float(y0),
                      -half + unit * float(y0 + th), 1000, m);
                glUniformMatrix4fv(mvp, 1, GL_FALSE, m);
                glViewport(0, 0, tw, th);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                d.mesh->draw();
                glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                             image.data() + (size_t(y0) * kImage + size_t(x0)) * 4u);
            }
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    return bench::nowMs() - t0;
}

// Names of frame buffers, textures and renderbuffers alive in the context.
int glObjectCount()
{
    int n = 0;
    for (GLuint name = 1; name < 4096; ++name)
        n += int(glIsFramebuffer(name)) + int(glIsTexture(name)) + int(glIsRenderbuffer(name));
    return n;
}

struct Figures {
    double library = 0, plain = 0, libraryCover = 0, plainCover = 0;
    int targetsMade = 0, namesLeft = 0;
};

// One configuration: the pictures compared first, then the figures.
Figures measure(const char* what, int tileLimit, int rounds)
{
    Display& d = *gDisplay;
    limitTiles(tileLimit);
    int tw = kImage, th = kImage, columns = 1, rows = 1;
    diOSRTilingSize(kImage, kImage, &tw, &th, &columns, &rows);
    const PlainTarget target(tw, th);
    std::vector<uint8_t> image(size_t(kImage) * kImage * 4);

    Figures f;
    uint8_t* first = nullptr;
    libraryRender(&first);
    // The corner lies outside the part: the library's background.
    std::memcpy(d.background, first, 3);
    const size_t pixels = size_t(kImage) * kImage;
    f.libraryCover = bench::coverage(first, pixels, 4, d.background);
    TqMemFree(reinterpret_cast<void**>(&first));
    plainRender(target, tw, th, columns, rows, image);
    f.plainCover = bench::coverage(image.data(), pixels, 4, d.background);
    bench::requireSameCoverage(what, f.libraryCover, f.plainCover);

    // A second render of the same size: the capture targets it makes (each
    // a frame buffer and two textures), and the GL names it leaves.
    const int before = glObjectCount(), madeBefore = osr::capturesMade();
    libraryRender();
    f.namesLeft = glObjectCount() - before;
    f.targetsMade = osr::capturesMade() - madeBefore;

    const std::vector<double> ms = bench::alternate(
        rounds, {[] { return libraryRender(); }, [&] { return plainRender(target, tw, th, columns, rows, image); }});
    f.library = ms[0];
    f.plain = ms[1];
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = int(bench::option(argc, argv, "rounds", 5));
    gDisplay = new Display;
    std::printf("# osr_bench: %d triangles at %d x %d, display level %d, %s\n", kTriangles, kImage, kImage,
                int(TgDisplayLevel), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const Figures one = measure("one target", 16384, rounds);
    const Figures tiles = measure("3 x 3 tiles", kTileLimit, rounds);
    std::printf("\n## Off-screen %d x %d (median of %d alternating rounds)\n\n", kImage, kImage, rounds);
    std::printf("| render | library ms | plain ms | library ÷ plain | coverage library / plain | "
                "second render of the size: targets made, GL names left |\n|---|---|---|---|---|---|\n");
    for (const auto& [name, f] : {std::pair{"one target", one}, std::pair{"3 x 3 tiles", tiles}})
        std::printf("| %s | %.1f | %.1f | %.2f | %.2f %% / %.2f %% | %d, %d |\n", name, f.library, f.plain,
                    bench::ratio(f.library, f.plain), 100 * f.libraryCover, 100 * f.plainCover, f.targetsMade,
                    f.namesLeft);
    std::printf("\nPeak resident memory of the run: %.1f MB\n", bench::peakMb());
    delete gDisplay;
    return 0;
}
