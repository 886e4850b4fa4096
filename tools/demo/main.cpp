// Example host: brings the display up headless and writes what it drew into
// an output folder (default "out").
#include <morvel/gl.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

int failed(const std::string& what)
{
    std::fprintf(stderr, "morvel_demo: %s\n", what.c_str());
    return 1;
}

// Binary PPM, top row first: GL hands the rows bottom-up.
bool writePpm(const std::filesystem::path& file, const std::vector<unsigned char>& rgba, int width, int height)
{
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    std::vector<char> row(static_cast<size_t>(width) * 3);
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* src = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<char>(src[x * 4 + 0]);
            row[x * 3 + 1] = static_cast<char>(src[x * 4 + 1]);
            row[x * 3 + 2] = static_cast<char>(src[x * 4 + 2]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    out.close();
    return static_cast<bool>(out);
}

void drawSample()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_TRIANGLES);
    glColor3f(0.9f, 0.2f, 0.1f);
    glVertex2f(-0.7f, -0.6f);
    glColor3f(0.1f, 0.8f, 0.2f);
    glVertex2f(0.7f, -0.6f);
    glColor3f(0.2f, 0.3f, 0.9f);
    glVertex2f(0.0f, 0.7f);
    glEnd();
}

int run(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return failed("cannot create " + folder.string() + ": " + ec.message());

    HDC dc = PlDcCreatePbuffer(kWidth, kHeight);
    if (!dc)
        return failed(std::string("no pbuffer: ") + PlLastError());
    HGLRC rc = PlGlCreateContext(dc, nullptr);
    if (!rc || PlGlMakeCurrent(dc, rc) != 0)
        return failed(std::string("no GL context: ") + PlLastError());
    std::printf("morvel_demo: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    YkGLResetStates();
    YkGLClearColor(0.95f, 0.95f, 0.92f, 1.0f);
    glViewport(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawSample();
    glFinish();

    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (const GLenum e = glGetError(); e != GL_NO_ERROR)
        return failed("GL error " + std::to_string(e));

    PlGlMakeCurrent(nullptr, nullptr);
    PlGlDeleteContext(rc);
    PlDcDelete(dc);
    PlShutdown();

    const std::filesystem::path file = folder / "demo.ppm";
    if (!writePpm(file, rgba, kWidth, kHeight))
        return failed("cannot write " + file.string());
    std::printf("morvel_demo: wrote %s (%d x %d)\n", file.string().c_str(), kWidth, kHeight);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc > 1 ? argv[1] : "out");
}
