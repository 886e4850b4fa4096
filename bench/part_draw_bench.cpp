// Shaded part faces drawn and uploaded through the part-face buffers against
// a plain OpenGL program in the same process: one vertex and one index
// buffer with the same interleaved data and a minimal lit shader. Reports
// time and the peak and current resident memory beside it.
#include <benchmark/benchmark.h>

#include <morvel/disp.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/vbo.h>
#include <morvel/disp/views.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 512;
// Triangles of one host face: the part is many faces of one colour.
constexpr int kFaceTriangles = 2000;

double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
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

void memoryCounters(benchmark::State& state)
{
    state.counters["rss_MB"] = residentMb();
    state.counters["peak_MB"] = peakMb();
}

// A wavy sheet as faces of kFaceTriangles triangles, one strip a row pair.
struct Mesh {
    std::vector<std::vector<float>> positions, normals;
    std::vector<std::vector<int32_t>> runs;
    std::vector<_DfaceMesh> faces;
    std::vector<float> interleaved;  // the plain program's copy
    std::vector<uint32_t> indices;
};

std::unique_ptr<Mesh> makeMesh(int triangles)
{
    auto m = std::make_unique<Mesh>();
    const int columns = kFaceTriangles / 2;  // quads a row
    const int rows = std::max(1, triangles / (2 * columns));
    for (int r = 0; r < rows; ++r) {
        std::vector<float> p, n;
        std::vector<int32_t> run{2 * (columns + 1)};
        for (int c = 0; c <= columns; ++c)
            for (int k = 0; k < 2; ++k) {
                const float x = -100 + 200.0f * c / columns, y = -100 + 200.0f * (r + k) / rows;
                const float z = 5 * std::sin(x * 0.1f) * std::cos(y * 0.1f);
                const float nx = -0.5f * std::cos(x * 0.1f) * std::cos(y * 0.1f);
                const float ny = 0.5f * std::sin(x * 0.1f) * std::sin(y * 0.1f);
                const float len = std::sqrt(nx * nx + ny * ny + 1);
                p.insert(p.end(), {x, y, z});
                n.insert(n.end(), {nx / len, ny / len, 1 / len});
                run.push_back(int32_t(2 * c + (1 - k)));
            }
        m->positions.push_back(std::move(p));
        m->normals.push_back(std::move(n));
        m->runs.push_back(std::move(run));
    }
    for (size_t r = 0; r < m->positions.size(); ++r) {
        _DfaceMesh f{};
        f.attributes.frontColor = {70, 130, 200};
        f.attributes.diffusePct = 80;
        f.attributes.host7 = 20;
        f.attributes.host12 = 15;
        f.precision = 1;
        f.count = 1;
        f.vertexCount = int32_t(m->positions[r].size() / 3);
        f.indices = m->runs[r].data();
        f.positions = m->positions[r].data();
        f.normals = m->normals[r].data();
        m->faces.push_back(f);
        const uint32_t base = uint32_t(m->interleaved.size() / 8);
        for (int v = 0; v < f.vertexCount; ++v) {
            m->interleaved.insert(m->interleaved.end(), &f.positions[3 * v], &f.positions[3 * v + 3]);
            m->interleaved.insert(m->interleaved.end(), &f.normals[3 * v], &f.normals[3 * v + 3]);
            m->interleaved.insert(m->interleaved.end(), {0.0f, 0.0f});
        }
        const int32_t* s = f.indices + 1;
        for (int k = 0; k + 2 < f.indices[0]; ++k) {
            const uint32_t a = s[k], b = s[k + 1], c = s[k + 2];
            if (k % 2 == 0)
                m->indices.insert(m->indices.end(), {base + a, base + b, base + c});
            else
                m->indices.insert(m->indices.end(), {base + b, base + a, base + c});
        }
    }
    return m;
}

struct Display {
    HDC dc = nullptr;
    HGLRC rc = nullptr;
    std::unique_ptr<HbDi::Context> context;
    GLuint program = 0;

    Display()
    {
        dc = PlDcCreatePbuffer(kSize, kSize);
        rc = dc ? PlGlCreateContext(dc, nullptr) : nullptr;
        if (!rc || PlGlMakeCurrent(dc, rc) != 0 || TqDispInit(0, &dc) != 0) {
            std::fprintf(stderr, "part_draw_bench: no display\n");
            std::exit(1);
        }
        context = std::make_unique<HbDi::Context>();
        context->makeCurrent();
        YkDispPubVars& v = YkDispPubVars::get(nullptr);
        v.dspWin->width = kSize;
        v.dspWin->height = kSize;
        diInitVu(0, 220.0);
        v.dspWin->views[0].visible = 1;
        diSetVu(0);
        DspSetVu();
        program = plainProgram();
    }

    // The baseline's minimal lit shader: one directional light, diffuse only.
    static GLuint plainProgram()
    {
        const char* vs = "#version 150 compatibility\nin vec3 p; in vec3 n; out float d;\n"
                         "void main(){ d = max(dot(normalize(gl_NormalMatrix*n), vec3(0,0,1)), 0.0);"
                         " gl_Position = gl_ModelViewProjectionMatrix*vec4(p,1); }\n";
        const char* fs = "#version 150 compatibility\nin float d; out vec4 c;\n"
                         "void main(){ c = vec4(vec3(0.27,0.5,0.78)*(0.2+0.8*d),1); }\n";
        GLuint prog = glCreateProgram();
        for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            glAttachShader(prog, s);
            glDeleteShader(s);
        }
        glBindAttribLocation(prog, 0, "p");
        glBindAttribLocation(prog, 1, "n");
        glLinkProgram(prog);
        return prog;
    }
};

Display& display()
{
    static Display d;
    return d;
}

void uploadPart(Mesh& m, int id)
{
    for (_DfaceMesh& f : m.faces)
        diVBOBrepFace_Add(nullptr, 0, 0, 0, "", &f);
    diVBOBrepFace_Create("bench", id);
}

void BM_PartFacesDraw(benchmark::State& state)
{
    display();
    auto m = makeMesh(int(state.range(0)));
    uploadPart(*m, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        diDrawSetupFaceOpaque();
        benchmark::DoNotOptimize(diVBOBrepFace_Draw("bench", 1));
        glFinish();
    }
    memoryCounters(state);
    diVBOBrep_Delete("bench", 1);
}

struct PlainBuffers {
    GLuint vbo = 0, ibo = 0;
    explicit PlainBuffers(const Mesh& m)
    {
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.interleaved.size() * 4), m.interleaved.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    ~PlainBuffers()
    {
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

void BM_PlainDraw(benchmark::State& state)
{
    Display& d = display();
    auto m = makeMesh(int(state.range(0)));
    PlainBuffers b(*m);
    diDrawSetupFaceOpaque();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(d.program);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(12));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glDrawElements(GL_TRIANGLES, GLsizei(m->indices.size()), GL_UNSIGNED_INT, nullptr);
        glFinish();
    }
    glUseProgram(0);
    memoryCounters(state);
}

void BM_PartFacesUpload(benchmark::State& state)
{
    display();
    auto m = makeMesh(int(state.range(0)));
    for (auto _ : state) {
        uploadPart(*m, 2);
        glFinish();
        state.PauseTiming();
        memoryCounters(state);
        diVBOBrep_Delete("bench", 2);
        state.ResumeTiming();
    }
}

void BM_PlainUpload(benchmark::State& state)
{
    display();
    auto m = makeMesh(int(state.range(0)));
    for (auto _ : state) {
        PlainBuffers b(*m);
        glFinish();
        state.PauseTiming();
        memoryCounters(state);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PartFacesDraw)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDraw)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartFacesUpload)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainUpload)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
