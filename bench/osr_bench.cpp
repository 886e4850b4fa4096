// Off-screen rendering of a shaded part of a million triangles at 4096 x
// 4096, in one target and in tiles, against the on-screen frame of the same
// part (the ratio counter) and a plain OpenGL baseline: one frame buffer of
// the full size, the same triangles in one buffer, drawn and read back.
// Reports time and the peak and current resident memory beside it.
#include <benchmark/benchmark.h>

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

#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWindow = 1024;
constexpr int kImage = 4096;
constexpr int kTriangles = 1000000;
constexpr int kRowQuads = 1000;  // one host face a row of quads

double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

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

// The host's draw: the part's faces from their buffer.
int drawPart(int)
{
    diDrawSetupFaceOpaque();
    return diVBOBrepFace_Draw("bench", 1);
}

struct Display {
    bench::Headless headless = bench::startHeadless("osr_bench", kWindow, kWindow);
    std::unique_ptr<HbDi::Context> context;
    std::unique_ptr<Part> part;
    double onScreenMs = 0;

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
        onScreenMs = measureOnScreen();
    }

    static double frameMs()
    {
        const auto t0 = std::chrono::steady_clock::now();
        diDrawEachVu(0, 1);
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

    // The mean of a few frames after one that warms the caches.
    static double measureOnScreen()
    {
        frameMs();
        double sum = 0;
        constexpr int kFrames = 5;
        for (int i = 0; i < kFrames; ++i)
            sum += frameMs();
        return sum / kFrames;
    }
};

Display& display()
{
    static Display d;
    return d;
}

void counters(benchmark::State& state, double totalMs)
{
    state.counters["rss_MB"] = residentMb();
    state.counters["peak_MB"] = peakMb();
    state.counters["onscreen_ms"] = display().onScreenMs;
    if (state.iterations() > 0 && display().onScreenMs > 0)
        state.counters["ratio_to_onscreen"] = totalMs / double(state.iterations()) / display().onScreenMs;
}

void BM_OnScreenFrame(benchmark::State& state)
{
    display();
    double total = 0;
    for (auto _ : state)
        total += Display::frameMs();
    counters(state, total);
}

// Untiled at the default limit; tiled under a limit of 2048 (3 x 3 tiles).
void BM_OffScreen4096(benchmark::State& state)
{
    display();
    TqConfigSet("Tq.OSRMaxTextureSize", state.range(0) ? "2048" : "16384");
    osr::forgetTileLimit();
    state.SetLabel(diOSRTilingIsNeed(kImage, kImage) ? "tiled" : "one target");
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        uint8_t* pixels = nullptr;
        if (diOSRScreen2Pixels(kImage, kImage, 0, 0, 1, &pixels) != 0)
            state.SkipWithError("render failed");
        TqMemFree(reinterpret_cast<void**>(&pixels));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    counters(state, total);
}

// The same triangles into one plain frame buffer of the full size, read back.
void BM_PlainFbo4096(benchmark::State& state)
{
    Display& d = display();
    GLuint fbo = 0, color = 0, depth = 0, vbo = 0, ibo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kImage, kImage, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kImage, kImage);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.part->interleaved.size() * 4), d.part->interleaved.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.part->indices.size() * 4), d.part->indices.data(),
                 GL_STATIC_DRAW);
    std::vector<uint8_t> pixels(size_t(kImage) * kImage * 4);
    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-110, 110, -110, 110, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, kImage, kImage);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 24, nullptr);
        glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
        glDrawElements(GL_TRIANGLES, GLsizei(d.part->indices.size()), GL_UNSIGNED_INT, nullptr);
        glReadPixels(0, 0, kImage, kImage, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_LIGHTING);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &color);
    glDeleteFramebuffers(1, &fbo);
    counters(state, total);
}

BENCHMARK(BM_OnScreenFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OffScreen4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainFbo4096)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
