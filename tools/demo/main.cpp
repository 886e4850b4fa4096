// Example host: starts the display library headless, opens a document,
// uploads a shaded B-rep part with its edges to the library's buffers and
// draws it through the library's repaint into a pbuffer; the picture goes
// to part.ppm in the output folder (default "out"). Exit code 1 on failure.
#include <morvel/disp.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr const char* kDocument = "demo";
constexpr const char* kPart = "bracket";
constexpr int kPartId = 1;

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
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                row[x * 3 + k] = static_cast<char>(src[x * 4 + k]);
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    out.close();
    return static_cast<bool>(out);
}

using Vec = std::array<float, 3>;

// The part stands turned toward the viewer so that three of its sides show.
Vec turn(Vec p)
{
    const float a = 0.6f, b = 0.5f;
    const float x1 = p[0] * std::cos(a) + p[2] * std::sin(a), z1 = -p[0] * std::sin(a) + p[2] * std::cos(a);
    const float y2 = p[1] * std::cos(b) - z1 * std::sin(b), z2 = p[1] * std::sin(b) + z1 * std::cos(b);
    return {x1, y2, z2};
}

// A box of 120 x 80 x 60 as six faces (one strip each) and its twelve edges.
struct Part {
    std::vector<std::vector<float>> positions, normals;
    std::vector<std::vector<int32_t>> strips;
    std::vector<_DfaceMesh> faces;
    std::vector<std::vector<float>> edges;
};

void buildPart(Part& part)
{
    const float h[3] = {60, 40, 30};
    const Vec corner[8] = {{-h[0], -h[1], -h[2]}, {h[0], -h[1], -h[2]}, {-h[0], h[1], -h[2]}, {h[0], h[1], -h[2]},
                           {-h[0], -h[1], h[2]},  {h[0], -h[1], h[2]},  {-h[0], h[1], h[2]},  {h[0], h[1], h[2]}};
    // Corners of each side in strip order, counter-clockwise seen from outside.
    const int sides[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 7, 3}, {0, 4, 2, 6}, {6, 7, 2, 3}, {0, 1, 4, 5}};
    const Vec outward[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int s = 0; s < 6; ++s) {
        std::vector<float> p, n;
        for (int c : sides[s]) {
            const Vec q = turn(corner[c]), m = turn(outward[s]);
            p.insert(p.end(), q.begin(), q.end());
            n.insert(n.end(), m.begin(), m.end());
        }
        part.positions.push_back(p);
        part.normals.push_back(n);
        part.strips.push_back({4, 0, 1, 2, 3});
    }
    for (int s = 0; s < 6; ++s) {
        _DfaceMesh f{};
        f.attributes.frontColor = {70, 130, 200};
        f.attributes.diffusePct = 80;
        f.attributes.specularPct = 30;
        f.attributes.shininess = 40;
        f.attributes.host7 = 20;
        f.attributes.host12 = 15;
        f.precision = 1;
        f.count = 1;
        f.vertexCount = 4;
        f.indices = part.strips[s].data();
        f.positions = part.positions[s].data();
        f.normals = part.normals[s].data();
        part.faces.push_back(f);
    }
    const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        const Vec a = turn(corner[e[0]]), b = turn(corner[e[1]]);
        part.edges.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
    }
}

int uploadPart(Part& part)
{
    for (_DfaceMesh& f : part.faces)
        if (diVBOBrepFace_Add(nullptr, 0, 0, 0, "", &f) != 0)
            return failed("a face was refused");
    if (diVBOBrepFace_Create(kPart, kPartId) != 0)
        return failed("the part-face buffer was not stored");
    if (diVBOBrepEdge_Create(kPart, kPartId) != 0)
        return failed("the edge set was not stored");
    const DwireAt edgeAt{0, {20, 20, 30}, 0, 2};
    for (const auto& e : part.edges)
        if (diVBOBrepEdge_Add(kPart, kPartId, &edgeAt, 2, e.data()) != 0)
            return failed("an edge was refused");
    return diVBOBrepEdge_LoadData(kPart, kPartId) == 0 ? 0 : failed("the edges were not uploaded");
}

int gDrawFailures = 0;

// The host's draw callback: the view cleared, faces in the opaque face
// pass, edges in the wire pass over them.
int drawModel(int)
{
    diClearActVu();
    diDrawSetupFaceOpaque();
    if (diVBOBrepFace_Draw(kPart, kPartId) != 1)
        ++gDrawFailures;
    diDrawSetupWire();
    if (diVBOBrepEdge_Draw(kPart, kPartId) != 1)
        ++gDrawFailures;
    return 0;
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
    if (TqDispInit(0, &dc) != 0)
        return failed("the display library did not start");
    std::printf("morvel_demo: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    int result = 0;
    {
        HbDi::Context context;
        context.makeCurrent();
        diEnvCreate(kDocument);
        diEnvMakeCurrent(kDocument);
        YkDispPubVars& pub = YkDispPubVars::get(nullptr);
        pub.dspWin->width = kWidth;
        pub.dspWin->height = kHeight;
        diInitVu(0, 260.0);
        pub.dspWin->views[0].visible = 1;
        diSetVu(0);
        DspSetVu();
        diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(drawModel)), 0, nullptr);

        Part part;
        buildPart(part);
        result = uploadPart(part);
        if (result == 0) {
            diDrawEachVu(0, 1);
            glFinish();
            std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            const unsigned char* centre = &rgba[4 * (size_t(kHeight / 2) * kWidth + kWidth / 2)];
            const unsigned char* corner = rgba.data();
            if (gDrawFailures)
                result = failed("a buffer draw answered that it drew nothing");
            else if (centre[0] == corner[0] && centre[1] == corner[1] && centre[2] == corner[2])
                result = failed("the part is not in the picture");
            const std::filesystem::path file = folder / "part.ppm";
            if (result == 0 && !writePpm(file, rgba, kWidth, kHeight))
                result = failed("cannot write " + file.string());
            if (result == 0)
                std::printf("morvel_demo: wrote %s (%d x %d)\n", file.string().c_str(), kWidth, kHeight);
        }
        diVBOBrep_Delete(kPart, kPartId);
        diEnvMakeCurrent(nullptr);
        diEnvDelete(kDocument);
        // Buffers go while the GL context is current.
        if (TqDispExit() != 0 && result == 0)
            result = failed("the display library did not shut down");
    }

    PlGlMakeCurrent(nullptr, nullptr);
    PlGlDeleteContext(rc);
    PlDcDelete(dc);
    PlShutdown();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc > 1 ? argv[1] : "out");
}
