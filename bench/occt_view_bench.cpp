// An assembly of small parts shown by the library, by Open CASCADE's V3d
// viewer and by the plain OpenGL program, in one process: 1,000 and 10,000
// parts of 100 triangles, one shaded presentation a part in the viewer (a
// face carrying the part's triangles, lit per vertex), the same framing and
// frame size. Every figure is the median of alternating rounds. The first
// frame runs from the host's records to the first finished picture (the
// library's add, create and frame; the plain upload with one draw a part
// and its frame; the viewer's faces, presentations, display and redraw);
// the steady frame draws the same scene again. Before anything is timed,
// the three frames must cover the same share of the picture.
//
// The library draws into a pbuffer of its own EGL context, the viewer into
// the back buffer of an X window through GLX (run under Xvfb), neither
// presenting its frame. Built only where Open CASCADE is installed.
//
//   occt_view_bench [--parts P] [--part-triangles T] [--width W] [--height H] [--rounds R]
#include <morvel/disp.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench_display.h"
#include "bench_support.h"
#include "occt/occt_viewer.h"
#include "part_scene.h"

namespace {

using namespace bench::scene;

struct Options {
    int parts = 0;  // 0: 1,000 and 10,000
    int partTriangles = 100;
    int width = 1024;
    int height = 768;
    int rounds = 7;
};
Options gOpt;

constexpr float kBackground[3] = {0.1f, 0.1f, 0.1f};

// The library's context current again, the viewer's released.
void toLibrary(bench::occt::Viewer& viewer)
{
    viewer.release();
    const Display& d = display();
    PlGlMakeCurrent(d.headless.dc, d.headless.rc);
    d.context->makeCurrent();
}

// No context current, so that the viewer can make its own current.
void toViewer() { PlGlMakeCurrent(nullptr, nullptr); }

struct Framing {
    double x = 0, y = 0, span = 0;
};

// Where the library's view looks, read from the matrices its face pass
// sets: the plain program draws with the same ones, and the viewer is set
// to the same orthographic top view. Any other view ends the program.
Framing libraryFraming()
{
    diDrawSetupFaceOpaque();
    float p[16], m[16], mvp[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    diShdrOff();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += p[k * 4 + r] * m[c * 4 + k];
            mvp[c * 4 + r] = s;
        }
    constexpr float kTolerance = 1e-6f;
    const bool topOrtho = std::fabs(mvp[1]) < kTolerance && std::fabs(mvp[4]) < kTolerance &&
                          std::fabs(mvp[3]) < kTolerance && std::fabs(mvp[7]) < kTolerance &&
                          std::fabs(mvp[11]) < kTolerance && mvp[0] > 0 && mvp[5] > 0;
    if (!topOrtho) {
        std::fprintf(stderr, "occt_view_bench: the library's view is not an orthographic top view\n");
        std::exit(1);
    }
    Framing f;
    f.x = -double(mvp[12]) / mvp[0];
    f.y = -double(mvp[13]) / mvp[5];
    // World units across the shorter side of the frame.
    f.span = gOpt.width >= gOpt.height ? 2.0 / mvp[5] : 2.0 / mvp[0];
    return f;
}

struct Contender {
    double cover = 0, first = 0, firstFrame = 0, steady = 0;
};

struct Figures {
    Contender library, occt, plain;
};

using Strips = std::vector<std::vector<bench::occt::FaceStrip>>;

Strips stripsOf(const Parts& parts)
{
    Strips out;
    for (const auto& m : parts) {
        std::vector<bench::occt::FaceStrip> faces;
        for (const _DfaceMesh& f : m->faces)
            faces.push_back({f.positions, f.normals, f.vertexCount, f.indices});
        out.push_back(std::move(faces));
    }
    return out;
}

void viewerUpload(bench::occt::Viewer& viewer, const Strips& strips)
{
    for (const auto& faces : strips)
        viewer.addPart(faces.data(), faces.size());
}

double viewerFrame(bench::occt::Viewer& viewer)
{
    const double t0 = bench::nowMs();
    viewer.redraw();
    return bench::nowMs() - t0;
}

double viewerCoverage(bench::occt::Viewer& viewer, const uint8_t background[3])
{
    const std::vector<uint8_t> px = viewer.readFrame();
    return bench::coverage(px.data(), px.size() / 4, 4, background);
}

Figures measure(bench::occt::Viewer& viewer, const uint8_t viewerBackground[3], int count, int rounds)
{
    const Parts parts = makeParts(count, gOpt.partTriangles, gOpt.partTriangles);
    const Strips strips = stripsOf(parts);
    const int n = int(parts.size());
    char what[64];
    std::snprintf(what, sizeof what, "%d parts", count);
    Figures f;

    toLibrary(viewer);
    libraryUpload(parts, "steady");
    libraryFrame("steady", 1, n);
    f.library.cover = coverage();
    std::vector<PlainBuffers> plain = plainUploadAll(parts);
    plainFrame(display().lit, plain);
    f.plain.cover = coverage();
    toViewer();
    viewerUpload(viewer, strips);
    viewer.redraw();
    f.occt.cover = viewerCoverage(viewer, viewerBackground);
    bench::requireSameCoverage(what, f.library.cover, f.plain.cover);
    bench::requireSameCoverage(what, f.library.cover, f.occt.cover, "Open CASCADE");

    const auto steady = bench::alternate(rounds, {
        [&] { toLibrary(viewer); return libraryFrame("steady", 1, n); },
        [&] { toLibrary(viewer); return plainFrame(display().lit, plain); },
        [&] { toViewer(); return viewerFrame(viewer); },
    });
    f.library.steady = steady[0];
    f.plain.steady = steady[1];
    f.occt.steady = steady[2];
    viewer.removeAll();
    toLibrary(viewer);
    libraryDelete("steady", parts.size());
    plainDeleteAll(plain);

    std::vector<double> frames[3];
    const auto first = bench::alternate(rounds, {
        [&] {
            toLibrary(viewer);
            const double t0 = bench::nowMs();
            libraryUpload(parts, "first");
            frames[0].push_back(libraryFrame("first", 1, n));
            const double t = bench::nowMs() - t0;
            libraryDelete("first", parts.size());
            return t;
        },
        [&] {
            toViewer();
            const double t0 = bench::nowMs();
            viewerUpload(viewer, strips);
            frames[1].push_back(viewerFrame(viewer));
            const double t = bench::nowMs() - t0;
            viewer.removeAll();
            return t;
        },
        [&] {
            toLibrary(viewer);
            const double t0 = bench::nowMs();
            std::vector<PlainBuffers> b = plainUploadAll(parts);
            frames[2].push_back(plainFrame(display().lit, b));
            const double t = bench::nowMs() - t0;
            plainDeleteAll(b);
            return t;
        },
    });
    // The warm-up round's frames are not counted, as its totals are not.
    for (auto& v : frames)
        v.erase(v.begin());
    f.library.first = first[0];
    f.occt.first = first[1];
    f.plain.first = first[2];
    f.library.firstFrame = bench::median(frames[0]);
    f.occt.firstFrame = bench::median(frames[1]);
    f.plain.firstFrame = bench::median(frames[2]);
    return f;
}

void printRow(int count, const char* who, const Contender& c, const Contender& plain, const Contender& occt)
{
    std::printf("| %d | %s | %.1f %% | %.1f | %.1f | %.1f | %.2f | %.2f | %.2f | %.2f |\n", count, who,
                100 * c.cover, c.first, c.firstFrame, c.steady, bench::ratio(c.first, plain.first),
                bench::ratio(c.steady, plain.steady), bench::ratio(c.first, occt.first),
                bench::ratio(c.steady, occt.steady));
}

}  // namespace

int main(int argc, char** argv)
{
    gOpt.parts = int(bench::option(argc, argv, "parts", gOpt.parts));
    gOpt.partTriangles = int(bench::option(argc, argv, "part-triangles", gOpt.partTriangles));
    gOpt.width = int(bench::option(argc, argv, "width", gOpt.width));
    gOpt.height = int(bench::option(argc, argv, "height", gOpt.height));
    gOpt.rounds = int(bench::option(argc, argv, "rounds", gOpt.rounds));
    options() = {"occt_view_bench", gOpt.width, gOpt.height, false};
    display();
    const Framing framing = libraryFraming();
    const std::string library = reinterpret_cast<const char*>(glGetString(GL_RENDERER));

    toViewer();
    auto owned = std::make_unique<bench::occt::Viewer>(gOpt.width, gOpt.height, kBackground);
    bench::occt::Viewer& viewer = *owned;
    viewer.frameTop(framing.x, framing.y, framing.span);
    viewer.redraw();
    uint8_t viewerBackground[3];
    {
        const std::vector<uint8_t> px = viewer.readFrame();
        for (int i = 0; i < 3; ++i)
            viewerBackground[i] = px[size_t(i)];
    }
    const std::string occt = viewer.renderer();
    toLibrary(viewer);

    std::printf("# occt_view_bench: display level %d, %s lighting; library on %s, Open CASCADE on %s; "
                "%d x %d frame\n",
                int(TgDisplayLevel), TgVisualEnv[2] ? "pixel" : "vertex", library.c_str(), occt.c_str(),
                gOpt.width, gOpt.height);
    std::printf("\n## Parts of %d triangles: first frame (records to the first finished picture) and steady "
                "frame\n\n",
                gOpt.partTriangles);
    std::printf("| parts | contender | coverage | first frame ms | of it the frame ms | steady frame ms "
                "| first ÷ plain | steady ÷ plain | first ÷ Open CASCADE | steady ÷ Open CASCADE |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n");
    std::vector<int> counts = {1000, 10000};
    if (gOpt.parts > 0)
        counts = {gOpt.parts};
    for (int count : counts) {
        const int rounds = count >= 10000 ? std::max(3, gOpt.rounds / 2) : gOpt.rounds;
        const Figures f = measure(viewer, viewerBackground, count, rounds);
        printRow(count, "library", f.library, f.plain, f.occt);
        printRow(count, "Open CASCADE", f.occt, f.plain, f.occt);
        printRow(count, "plain", f.plain, f.plain, f.occt);
        std::fflush(stdout);
    }
    // The viewer's GL objects go while its own context is current.
    toViewer();
    owned.reset();
    const Display& d = display();
    PlGlMakeCurrent(d.headless.dc, d.headless.rc);
    d.context->makeCurrent();
    TqDispExit();
    return 0;
}
