// Example host: draws a sample B-rep part through the display library,
// headless, and writes one PNG a picture into the output folder through the
// library's image save, and the plot files the library's plot devices write.
//
//   morvel_demo [--size WxH] [--out DIR]     (default 1024x768, out)
//
// One line a picture (its file, its size in pixels or, for a plot, in
// bytes, and the time of its frame), then the total. Exit code 1, with the reason on stderr, when a step fails.
#include "pictures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr _Dcolor kFaceColor{120, 150, 190};
constexpr _Dcolor kEdgeColor{20, 30, 40};
constexpr int kMaxSide = 4096;  // the largest pbuffer the platform layer makes

struct Options {
    int width = 1024, height = 768;
    fs::path out = "out";
};

int failed(const std::string& what)
{
    std::fprintf(stderr, "morvel_demo: %s\n", what.c_str());
    return 1;
}

bool parseSize(const char* text, int& width, int& height)
{
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X'))
        return false;
    const char* h0 = end + 1;
    const long h = std::strtol(h0, &end, 10);
    if (end == h0 || *end != '\0' || w < 16 || h < 16 || w > kMaxSide || h > kMaxSide)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--size" || a == "--out") && i + 1 >= argc) {
            error = a + " needs a value";
            return false;
        }
        if (a == "--size") {
            if (!parseSize(argv[++i], o.width, o.height)) {
                error = std::string("--size wants WxH, each 16 to ") + std::to_string(kMaxSide) + ", not \"" +
                        argv[i] + "\"";
                return false;
            }
        } else if (a == "--out") {
            o.out = argv[++i];
        } else {
            error = "unknown argument \"" + a + "\" (usage: morvel_demo [--size WxH] [--out DIR])";
            return false;
        }
    }
    return true;
}

// Whether anything differs from the colour of the top-left pixel, the
// background: a picture of nothing is a failure, never a result.
bool showsSomething(const demo::Image& image)
{
    const uint8_t* first = image.rgba.data();
    for (size_t i = 4; i < image.rgba.size(); i += 4)
        if (std::memcmp(first, image.rgba.data() + i, 3) != 0)
            return true;
    return false;
}

int run(const Options& o)
{
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (ec)
        return failed("cannot create " + o.out.string() + ": " + ec.message());

    demo::Part part;
    demo::buildPart(part, kFaceColor, kEdgeColor);
    std::printf("morvel_demo: part of %zu faces, %zu triangles, %zu edges\n", part.faces.size(),
                part.triangleCount(), part.edges.size());

    demo::Host host(part);
    const auto begin = std::chrono::steady_clock::now();
    double frames = 0;
    for (size_t i = 0; i < demo::kPictureCount; ++i) {
        const demo::Picture& p = demo::kPictures[i];
        const fs::path file = o.out / p.file;
        // The image built whole: from a bare {} g++ 12 takes its vector for
        // uninitialised on the unwinding path.
        demo::PictureRun r{host, part, o.width, o.height, demo::Image(), {}, {}, file};
        // Every picture starts from a fresh start-up of the library.
        if (!host.start(o.width, o.height, 0, r.error))
            return failed(std::string(p.file) + ": " + r.error);
        host.frameSeconds = 0;
        // A plot left by an earlier run must not pass for this one's.
        if (p.ownFile)
            fs::remove(file, ec);
        if (p.make(r) != 0)
            return failed(std::string(p.file) + ": " + r.error);
        const double frame = host.frameSeconds;
        host.stop();
        frames += frame;
        if (p.ownFile) {
            const uintmax_t bytes = fs::file_size(file, ec);
            if (ec || bytes == 0)
                return failed(std::string(p.file) + ": the plot wrote no file");
            std::printf("%-18s %9ju bytes  frame %7.1f ms\n", p.file, bytes, frame * 1000);
        } else {
            if (r.image.width <= 0 || r.image.rgba.size() != size_t(r.image.width) * r.image.height * 4)
                return failed(std::string(p.file) + ": the picture drew no image");
            if (!showsSomething(r.image))
                return failed(std::string(p.file) + ": the picture shows nothing but the background");
            // The library's own image save: the format from the extension, the
            // name only ever read as a file name.
            if (diImageSave(file.c_str(), r.image.width, r.image.height, r.image.rgba.data()) != 0)
                return failed("cannot write " + file.string());
            std::printf("%-18s %4d x %-4d  frame %7.1f ms\n", p.file, r.image.width, r.image.height, frame * 1000);
        }
        if (!r.note.empty())
            std::printf("    %s\n", r.note.c_str());
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("total: %zu pictures in %s, %.2f s (frames %.1f ms)\n", demo::kPictureCount, o.out.string().c_str(),
                total, frames * 1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, o, error))
        return failed(error);
    // No PlShutdown: the EGL display stays to the end of the process, as a
    // host's window system does. Terminating the last display unloads the GL
    // driver, and what the driver keeps for the life of the process would
    // then be reported as leaked by a module nobody can name.
    return run(o);
}
