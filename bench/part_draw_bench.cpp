// Shaded part faces through the part-face buffers against plain OpenGL
// programs in the same process, as a host developer would compare them:
// packing by face size, upload, the draw of one part, an assembly of many
// parts, and scaling tables by triangles and by parts. Every figure is the
// median of alternating rounds; memory is the resident size (peak since the
// figure began, and settled after it). Before anything is timed, each
// configuration's library frame and plain frame must cover the same share
// of the picture, and the tables print it.
//
// The plain road is what a host would write with the same records: one
// vertex and one index buffer a part, packed by hand, drawn in its own
// vertex array object and program. Where the library's create draws each
// new part once, the plain upload draws each part once after uploading it.
//
//   part_draw_bench [--triangles N] [--face T] [--parts P] [--part-triangles T]
//                   [--width W] [--height H] [--rounds R] [--readback]
//                   [--scaling 0|1] [--only packing|upload|draw|parts|scaling|part-scaling]
#include <morvel/disp.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/config.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/level.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/vbo.h>
#include <morvel/disp/views.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_display.h"
#include "bench_support.h"
#include "part_scene.h"

namespace {

using namespace bench::scene;

struct Options {
    int triangles = 1000000;
    int face = 2000;
    int parts = 1000;
    int partTriangles = 100;
    int width = 1024;
    int height = 768;
    int rounds = 7;
    bool readback = false;
    bool scaling = true;
    const char* only = "";    // one figure: packing, upload, draw, parts, scaling
    const char* memory = "";  // child run: "library" or "plain" upload memory
    int memoryParts = 0;      // child run: an assembly of this many parts rather than one part
    const char* self = "";
};
Options gOpt;

struct RoadFigures {
    double upload = 0, first = 0, steady = 0, cover = 0;
};

struct AssemblyFigures {
    RoadFigures library, plain;
};

// Checks first that both roads cover the same share of the frame, then
// times the upload and the frame after it (each round uploading anew) and
// the steady frame, in alternating rounds.
AssemblyFigures measureAssembly(const char* what, const Parts& parts, int rounds)
{
    AssemblyFigures f;
    libraryUpload(parts, "assembly");
    libraryFrame("assembly", 1, int(parts.size()));
    f.library.cover = coverage();
    std::vector<PlainBuffers> plain = plainUploadAll(parts);
    plainFrame(display().lit, plain);
    f.plain.cover = coverage();
    bench::requireSameCoverage(what, f.library.cover, f.plain.cover);
    const auto steady = bench::alternate(rounds, {
        [&] { return libraryFrame("assembly", 1, int(parts.size())); },
        [&] { return plainFrame(display().lit, plain); },
    });
    f.library.steady = steady[0];
    f.plain.steady = steady[1];
    libraryDelete("assembly", parts.size());
    plainDeleteAll(plain);

    std::vector<double> firstLibrary, firstPlain;
    const auto upload = bench::alternate(rounds, {
        [&] {
            const double t0 = bench::nowMs();
            libraryUpload(parts, "upload");
            const double t = bench::nowMs() - t0;
            firstLibrary.push_back(libraryFrame("upload", 1, int(parts.size())));
            libraryDelete("upload", parts.size());
            return t;
        },
        [&] {
            const double t0 = bench::nowMs();
            std::vector<PlainBuffers> b = plainUploadAll(parts);
            const double t = bench::nowMs() - t0;
            firstPlain.push_back(plainFrame(display().lit, b));
            plainDeleteAll(b);
            return t;
        },
    });
    // The warm-up round's first frames are not counted, as its uploads are not.
    firstLibrary.erase(firstLibrary.begin());
    firstPlain.erase(firstPlain.begin());
    f.library.upload = upload[0];
    f.plain.upload = upload[1];
    f.library.first = bench::median(firstLibrary);
    f.plain.first = bench::median(firstPlain);
    return f;
}

// ---- Memory, each road in a process of its own ----------------------------------

struct MemoryFigures {
    double host = 0, before = 0, peak = 0, settled = 0;
    bool valid = false;
};

// Child run: builds the records, then one upload by the road asked for and
// the frame after it, and prints the resident sizes: with the records only,
// the peak during the upload and frame, and after them.
void memoryChild(const char* road)
{
    const Parts parts = gOpt.memoryParts > 0 ? makeParts(gOpt.memoryParts, gOpt.partTriangles, gOpt.partTriangles)
                                             : makeParts(1, gOpt.triangles, gOpt.face);
    {
        // The programs that the first draw builds are not the upload's.
        auto small = makeMesh(1000, 100);
        addFaces(*small);
        diVBOBrepFace_Create("memory", 2);
        diVBOBrep_Delete("memory", 2);
        PlainBuffers first = plainUpload(*small);
        plainFrame(display().lit, {first});
        plainDelete(first);
        glFinish();
    }
    // The renderer keeps what its first frame of many draws took to sort
    // them into tiles, and this would count as the parts' memory: a plain
    // copy of the same parts, drawn once and held through the figures, takes
    // it first.
    std::vector<PlainBuffers> warm;
    if (parts.size() > 1) {
        warm = plainUploadAll(parts);
        plainFrame(display().lit, warm);
    }
    double host = 0;
    for (const auto& m : parts)
        host += m->hostMb();
    const double before = bench::residentMb();
    bench::resetPeak();
    std::vector<PlainBuffers> plain;
    if (std::strcmp(road, "library") == 0) {
        libraryUpload(parts, "memory");
        libraryFrame("memory", 1, int(parts.size()));
    } else {
        plain = plainUploadAll(parts);
        plainFrame(display().lit, plain);
    }
    glFinish();
    std::printf("memory %.2f %.2f %.2f %.2f\n", host, before, bench::peakMb(), bench::residentMb());
}

// One part of `triangles` (parts 0), or `parts` parts of --part-triangles.
MemoryFigures memoryOf(const char* road, long triangles, int parts = 0)
{
    MemoryFigures f;
    char command[1024];
    std::snprintf(command, sizeof command,
                  "'%s' --memory %s --memory-parts %d --part-triangles %d --triangles %ld --face %d --width %d "
                  "--height %d",
                  gOpt.self, road, parts, gOpt.partTriangles, triangles, gOpt.face, gOpt.width, gOpt.height);
    if (FILE* p = popen(command, "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, p))
            if (std::sscanf(line, "memory %lf %lf %lf %lf", &f.host, &f.before, &f.peak, &f.settled) == 4)
                f.valid = true;
        pclose(p);
    }
    if (!f.valid) {
        std::fprintf(stderr, "part_draw_bench: the memory run of the %s road gave no figures\n", road);
        std::exit(1);
    }
    return f;
}

// ---- The figures ----------------------------------------------------------------

void packing()
{
    std::printf("\n## Packing (diVBOBrepFace_Add of %d triangles; plain: the same records packed by hand; "
                "nothing is drawn)\n\n",
                gOpt.triangles);
    std::printf("| face size | faces | library ms | ns / triangle | vs faces of 2000 | plain ms | plain ns / triangle "
                "| plain vs 2000 |\n|---|---|---|---|---|---|---|---|\n");
    const int sizes[3] = {2000, 200, 20};
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::function<double()>> runs;
    for (int s : sizes) {
        meshes.push_back(makeMesh(gOpt.triangles, s));
        Mesh* m = meshes.back().get();
        runs.push_back([m] {
            const double t0 = bench::nowMs();
            addFaces(*m);
            const double t = bench::nowMs() - t0;
            diVBOBrepFace_Clear();
            return t;
        });
        runs.push_back([m] {
            std::vector<float> packed;
            std::vector<uint32_t> index;
            const double t0 = bench::nowMs();
            plainPack(*m, packed, index);
            return bench::nowMs() - t0;
        });
    }
    const auto t = bench::alternate(gOpt.rounds, runs);
    const auto per = [&](int i, int road) { return t[size_t(2 * i + road)] * 1e6 / double(meshes[size_t(i)]->triangles); };
    for (int i = 0; i < 3; ++i)
        std::printf("| %d | %zu | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f |\n", sizes[i], meshes[size_t(i)]->faces.size(),
                    t[size_t(2 * i)], per(i, 0), bench::ratio(per(i, 0), per(0, 0)), t[size_t(2 * i + 1)], per(i, 1),
                    bench::ratio(per(i, 1), per(0, 1)));
}

void upload()
{
    const Parts part = makeParts(1, gOpt.triangles, gOpt.face);
    const Mesh& m = *part[0];
    std::printf("\n## Upload of one part (%zu triangles in faces of %d; host records %.1f MB)\n\n", m.triangles,
                gOpt.face, m.hostMb());
    const AssemblyFigures f = measureAssembly("upload of one part", part, gOpt.rounds);
    std::printf("coverage: library %.1f %%, plain %.1f %%\n\n", 100 * f.library.cover, 100 * f.plain.cover);
    std::printf("| road | upload ms | first frame ms | steady frame ms |\n|---|---|---|---|\n");
    std::printf("| library: add + create | %.1f | %.1f | %.2f |\n", f.library.upload, f.library.first, f.library.steady);
    std::printf("| plain: pack + upload + one draw | %.1f | %.1f | %.2f |\n", f.plain.upload, f.plain.first,
                f.plain.steady);
    std::printf("| ÷ plain | %.2f | %.2f | %.2f |\n", bench::ratio(f.library.upload, f.plain.upload),
                bench::ratio(f.library.first, f.plain.first), bench::ratio(f.library.steady, f.plain.steady));
    std::printf("\n| memory, MB | host records | resident with the records | peak in the upload and first frame "
                "| settled |\n|---|---|---|---|---|\n");
    for (const char* road : {"library", "plain"}) {
        const MemoryFigures mf = memoryOf(road, gOpt.triangles);
        std::printf("| %s | %.1f | %.1f | %.1f (+%.1f) | %.1f (+%.1f) |\n", road, mf.host, mf.before, mf.peak,
                    mf.peak - mf.before, mf.settled, mf.settled - mf.before);
    }
    std::printf("\nOne packed staging copy of these records is %.1f MB (32 bytes a vertex, 12 a triangle); "
                "on this renderer the buffer objects themselves live in the process as well.\n",
                double(m.triangles + 2 * m.faces.size()) * 32 / 1048576 + double(m.triangles) * 12 / 1048576);
}

struct DrawFigures {
    double library = 0, lit = 0, minimal = 0, cover = 0, litCover = 0, minimalCover = 0;
};

DrawFigures drawTimes(Mesh& m, int rounds)
{
    Display& d = display();
    addFaces(m);
    diVBOBrepFace_Create("draw", 1);
    std::vector<PlainBuffers> plain{plainUpload(m)};
    DrawFigures f;
    libraryFrame("draw", 1, 1);
    f.cover = coverage();
    plainFrame(d.lit, plain);
    f.litCover = coverage();
    plainFrame(d.minimal, plain);
    f.minimalCover = coverage();
    bench::requireSameCoverage("draw of one part, lit baseline", f.cover, f.litCover);
    bench::requireSameCoverage("draw of one part, minimal baseline", f.cover, f.minimalCover);
    const auto t = bench::alternate(rounds, {
        [&] { return libraryFrame("draw", 1, 1); },
        [&] { return plainFrame(d.lit, plain); },
        [&] { return plainFrame(d.minimal, plain); },
    });
    f.library = t[0];
    f.lit = t[1];
    f.minimal = t[2];
    plainDelete(plain[0]);
    diVBOBrep_Delete("draw", 1);
    return f;
}

void draw()
{
    std::printf("\n## Draw of one part (%d x %d frame%s)\n\n", gOpt.width, gOpt.height,
                gOpt.readback ? ", read back every frame" : "");
    std::printf("| triangles | coverage library / lit / minimal | library ms | plain lit ms | plain minimal ms | ÷ lit "
                "| ÷ minimal |\n|---|---|---|---|---|---|---|\n");
    for (long n : {100000L, long(gOpt.triangles)}) {
        auto m = makeMesh(n, gOpt.face);
        const DrawFigures f = drawTimes(*m, gOpt.rounds);
        std::printf("| %zu | %.1f / %.1f / %.1f %% | %.2f | %.2f | %.2f | %.2f | %.2f |\n", m->triangles,
                    100 * f.cover, 100 * f.litCover, 100 * f.minimalCover, f.library, f.lit, f.minimal,
                    bench::ratio(f.library, f.lit), bench::ratio(f.library, f.minimal));
        if (n == gOpt.triangles)
            break;
    }
}

void printAssemblyRow(const char* label, const AssemblyFigures& f)
{
    std::printf("| %s | %.1f / %.1f %% | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %.2f | %.2f | %.2f |\n", label,
                100 * f.library.cover, 100 * f.plain.cover, f.library.upload, f.plain.upload,
                bench::ratio(f.library.upload, f.plain.upload), f.library.first, f.plain.first,
                bench::ratio(f.library.first, f.plain.first), f.library.steady, f.plain.steady,
                bench::ratio(f.library.steady, f.plain.steady));
}

constexpr const char* kAssemblyHead =
    "| parts | coverage library / plain | upload ms | plain ms | ÷ | first frame ms | plain ms | ÷ | steady frame ms "
    "| plain ms | ÷ |\n|---|---|---|---|---|---|---|---|---|---|---|\n";

void manyParts()
{
    const Parts parts = makeParts(gOpt.parts, gOpt.partTriangles, gOpt.partTriangles);
    std::printf("\n## Many parts (%d parts of %d triangles; plain: one buffer pair a part, one draw a part at "
                "upload)\n\n%s",
                gOpt.parts, gOpt.partTriangles, kAssemblyHead);
    char label[32];
    std::snprintf(label, sizeof label, "%d", gOpt.parts);
    printAssemblyRow(label, measureAssembly("many parts", parts, gOpt.rounds));
    std::printf("\n| memory, MB | resident with the records | peak in the upload and first frame | settled |\n"
                "|---|---|---|---|\n");
    for (const char* road : {"library", "plain"}) {
        const MemoryFigures mf = memoryOf(road, 0, gOpt.parts);
        std::printf("| %s | %.1f | %.1f (+%.1f) | %.1f (+%.1f) |\n", road, mf.before, mf.peak, mf.peak - mf.before,
                    mf.settled, mf.settled - mf.before);
    }
}

// Parts of --part-triangles each, from one to ten thousand.
void partScaling()
{
    std::printf("\n## Scaling by parts (parts of %d triangles, %d x %d frame; memory from one upload and first "
                "frame in a process of its own, MB above the records)\n\n%s",
                gOpt.partTriangles, gOpt.width, gOpt.height, kAssemblyHead);
    std::vector<MemoryFigures> library, plain;
    const int counts[] = {1, 100, 1000, 10000};
    for (int count : counts) {
        const Parts parts = makeParts(count, gOpt.partTriangles, gOpt.partTriangles);
        const int rounds = count >= 10000 ? std::max(3, gOpt.rounds / 2) : gOpt.rounds;
        char label[32];
        std::snprintf(label, sizeof label, "%d", count);
        printAssemblyRow(label, measureAssembly("scaling by parts", parts, rounds));
        std::fflush(stdout);
        library.push_back(memoryOf("library", 0, count));
        plain.push_back(memoryOf("plain", 0, count));
    }
    std::printf("\n| parts | peak MB | plain peak MB | ÷ | settled MB | plain settled MB | ÷ |\n"
                "|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < library.size(); ++i) {
        const double lp = library[i].peak - library[i].before, pp = plain[i].peak - plain[i].before;
        const double ls = library[i].settled - library[i].before, ps = plain[i].settled - plain[i].before;
        std::printf("| %d | +%.1f | +%.1f | %.2f | +%.1f | +%.1f | %.2f |\n", counts[i], lp, pp, bench::ratio(lp, pp),
                    ls, ps, bench::ratio(ls, ps));
    }
}

void scaling()
{
    std::printf("\n## Scaling by triangles (one part in faces of %d triangles, %d x %d frame; memory from one "
                "upload in a process of its own)\n\n", gOpt.face, gOpt.width, gOpt.height);
    std::printf("| triangles | coverage library / plain | upload ms | plain upload ms | ÷ | first frame ÷ | draw ms | "
                "plain lit ms | ÷ | ns / triangle drawn | peak MB | plain peak MB | settled MB | plain settled MB |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (long n : {10000L, 100000L, 1000000L, 4000000L}) {
        const Parts part = makeParts(1, n, gOpt.face);
        const int rounds = std::max(3, gOpt.rounds / 2);
        const AssemblyFigures f = measureAssembly("scaling by triangles", part, rounds);
        const MemoryFigures lib = memoryOf("library", n), plain = memoryOf("plain", n);
        std::printf("| %ld | %.1f / %.1f %% | %.1f | %.1f | %.2f | %.2f | %.2f | %.2f | %.2f | %.1f | %.0f | %.0f | "
                    "%.0f | %.0f |\n",
                    n, 100 * f.library.cover, 100 * f.plain.cover, f.library.upload, f.plain.upload,
                    bench::ratio(f.library.upload, f.plain.upload), bench::ratio(f.library.first, f.plain.first),
                    f.library.steady, f.plain.steady, bench::ratio(f.library.steady, f.plain.steady),
                    f.library.steady * 1e6 / double(n), lib.peak, plain.peak, lib.settled, plain.settled);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    gOpt.triangles = int(bench::option(argc, argv, "triangles", gOpt.triangles));
    gOpt.face = int(bench::option(argc, argv, "face", gOpt.face));
    gOpt.parts = int(bench::option(argc, argv, "parts", gOpt.parts));
    gOpt.partTriangles = int(bench::option(argc, argv, "part-triangles", gOpt.partTriangles));
    gOpt.width = int(bench::option(argc, argv, "width", gOpt.width));
    gOpt.height = int(bench::option(argc, argv, "height", gOpt.height));
    gOpt.rounds = int(bench::option(argc, argv, "rounds", gOpt.rounds));
    gOpt.readback = bench::flag(argc, argv, "readback");
    gOpt.scaling = bench::option(argc, argv, "scaling", 1) != 0;
    gOpt.only = bench::text(argc, argv, "only", "");
    gOpt.memory = bench::text(argc, argv, "memory", "");
    gOpt.memoryParts = int(bench::option(argc, argv, "memory-parts", 0));
    gOpt.self = argc > 0 ? argv[0] : "";
    options() = {"part_draw_bench", gOpt.width, gOpt.height, gOpt.readback};
    display();
    std::printf("# part_draw_bench: display level %d, %s lighting, %s\n", int(TgDisplayLevel),
                TgVisualEnv[2] ? "pixel" : "vertex", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (gOpt.memory[0]) {
        memoryChild(gOpt.memory);
        TqDispExit();
        return 0;
    }
    const auto wanted = [](const char* figure) { return gOpt.only[0] == 0 || std::strcmp(gOpt.only, figure) == 0; };
    if (wanted("packing"))
        packing();
    if (wanted("upload"))
        upload();
    if (wanted("draw"))
        draw();
    if (wanted("parts"))
        manyParts();
    if (gOpt.scaling && wanted("part-scaling"))
        partScaling();
    if (gOpt.scaling && wanted("scaling"))
        scaling();
    TqDispExit();
    return 0;
}
