// The example host run as a user runs it: its exit code, its lines, a few
// pixels of each picture read back from the PNG files it wrote, and its
// plot files as Ghostscript, tiffinfo and gdal read them.
#include <gtest/gtest.h>

#include <magick/MagickCore.h>

#include "file_checks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320, kHeight = 240;

struct DemoRun {
    int status = -1;
    std::string output;
};

// The demo's own path and arguments only: nothing here comes from outside.
DemoRun runDemo(const std::string& arguments, const std::string& environment = "")
{
    const std::string command = environment + " '" MORVEL_DEMO_PATH "' " + arguments + " 2>&1";
    DemoRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        r.output += buffer;
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

using Rgb = std::array<int, 3>;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const
    {
        const size_t i = (size_t(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

bool readPng(const fs::path& file, Picture& p)
{
    if (IsMagickCoreInstantiated() == MagickFalse)
        MagickCoreGenesis(nullptr, MagickFalse);
    ExceptionInfo* exception = AcquireExceptionInfo();
    ImageInfo* info = CloneImageInfo(nullptr);
    std::snprintf(info->filename, sizeof info->filename, "png:%s", file.c_str());
    Image* image = ReadImage(info, exception);
    bool ok = false;
    if (image) {
        p.width = int(image->columns);
        p.height = int(image->rows);
        p.rgb.resize(size_t(p.width) * p.height * 3);
        ok = ExportImagePixels(image, 0, 0, image->columns, image->rows, "RGB", CharPixel, p.rgb.data(),
                               exception) == MagickTrue;
        DestroyImage(image);
    }
    DestroyImageInfo(info);
    DestroyExceptionInfo(exception);
    return ok;
}

int distance(const Rgb& a, const Rgb& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Pixels that differ from the background within a rectangle.
int drawnIn(const Picture& p, const Rgb& background, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += distance(p.at(x, y), background) > 24;
    return n;
}

class Demo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        run_ = runDemo("--size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --out pictures");
    }
    static Picture picture(const char* name)
    {
        Picture p;
        EXPECT_TRUE(readPng(fs::path("pictures") / name, p)) << name;
        return p;
    }
    static DemoRun run_;
};

DemoRun Demo::run_;

// The off-screen render is four times the window's larger side, square.
constexpr int kOffscreenSide = 4 * kWidth;
struct PictureName {
    const char* file;
    int width, height;
};
const PictureName kPictureNames[] = {
    {"part-shaded.png", kWidth, kHeight},     {"part-wire.png", kWidth, kHeight},
    {"part-pick.png", kWidth, kHeight},       {"part-levels.png", kWidth, kHeight},
    {"part-background.png", kWidth, kHeight}, {"part-offscreen.png", kOffscreenSide, kOffscreenSide},
    {"part-sheet.png", kWidth, kHeight},      {"part-section.png", kWidth, kHeight},
    {"part-arrow.png", kWidth, kHeight},      {"part-analysis.png", kWidth, kHeight},
    {"part-metal.png", kWidth, kHeight},      {"part-shadow.png", kWidth, kHeight},
    {"part-layout.png", kWidth, kHeight},     {"part-labels.png", kWidth, kHeight},     {"part-buffers.png", kWidth, kHeight},
};
// The files the pictures write themselves: plots and the export.
const char* const kPlotNames[] = {"part.eps", "part.hpgl", "part.emf", "part.tif", "part.pcl", "part-export.png"};

TEST_F(Demo, WritesEveryPictureAndALineForEach)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    for (const PictureName& name : kPictureNames) {
        SCOPED_TRACE(name.file);
        EXPECT_NE(run_.output.find(std::string(name.file) + " "), std::string::npos) << run_.output;
        const Picture p = picture(name.file);
        EXPECT_EQ(p.width, name.width);
        EXPECT_EQ(p.height, name.height);
    }
    // A plot's line gives its size in bytes.
    for (const char* plot : kPlotNames) {
        SCOPED_TRACE(plot);
        const size_t at = run_.output.find(std::string(plot) + " ");
        ASSERT_NE(at, std::string::npos) << run_.output;
        unsigned long long bytes = 0;
        ASSERT_EQ(std::sscanf(run_.output.c_str() + at + std::strlen(plot), " %llu bytes", &bytes), 1) << run_.output;
        EXPECT_EQ(bytes, fs::file_size(fs::path("pictures") / plot));
    }
    const std::string total = "total: " + std::to_string(std::size(kPictureNames) + std::size(kPlotNames)) + " pictures";
    EXPECT_NE(run_.output.find(total), std::string::npos) << run_.output;
}

TEST_F(Demo, ThePartIsWhereItBelongsAndTheBackgroundAroundIt)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture shaded = picture("part-shaded.png");
    ASSERT_EQ(shaded.width, kWidth);
    const Rgb background = shaded.at(2, 2);
    // Zoomed to fit: the part fills the middle, the corners stay clear.
    EXPECT_GT(distance(shaded.at(kWidth / 2, kHeight / 2), background), 24);
    for (auto [x, y] : {std::pair{2, kHeight - 3}, {kWidth - 3, 2}, {kWidth - 3, kHeight - 3}})
        EXPECT_EQ(shaded.at(x, y), background) << x << "," << y;
    const int filled = drawnIn(shaded, background, 0, 0, kWidth, kHeight);
    EXPECT_GT(filled, kWidth * kHeight / 3);
    EXPECT_LT(filled, kWidth * kHeight * 9 / 10);

    // The wireframe is lines: few pixels, all inside the part's outline.
    const Picture wire = picture("part-wire.png");
    ASSERT_EQ(wire.width, kWidth);
    EXPECT_EQ(wire.at(2, 2), background);
    const int lines = drawnIn(wire, background, 0, 0, kWidth, kHeight);
    EXPECT_GT(lines, 500);
    EXPECT_LT(lines, filled / 3);
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            outside += distance(wire.at(x, y), background) > 24 && distance(shaded.at(x, y), background) <= 24;
    EXPECT_LT(outside, lines / 50);
}

TEST_F(Demo, ThePickedFaceIsReportedAndDrawnHighlighted)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const size_t at = run_.output.find("picked face ");
    ASSERT_NE(at, std::string::npos) << run_.output;
    EXPECT_NE(run_.output.find("\"planar top\"", at), std::string::npos) << run_.output;
    int x = -1, y = -1;
    const size_t pixel = run_.output.find("at pixel (", at);
    ASSERT_NE(pixel, std::string::npos);
    ASSERT_EQ(std::sscanf(run_.output.c_str() + pixel, "at pixel (%d, %d)", &x, &y), 2);
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;

    const Picture shaded = picture("part-shaded.png"), picked = picture("part-pick.png");
    ASSERT_EQ(picked.width, kWidth);
    const auto sum = [](const Rgb& c) { return c[0] + c[1] + c[2]; };
    // The picked face is lit brighter than in the plain picture, in the
    // host's orange highlight colour (255, 90, 0) ...
    EXPECT_GT(sum(picked.at(x, y)), sum(shaded.at(x, y)) + 30);
    const Rgb top = picked.at(x, y);
    EXPECT_GT(top[0], 200) << top[0] << "," << top[1] << "," << top[2];
    EXPECT_LT(top[1], top[0] - 60);
    EXPECT_LT(top[2], 20);
    // ... and the faces around it are not.
    const int side[2] = {kWidth / 2, kHeight * 7 / 8};
    EXPECT_LT(distance(picked.at(side[0], side[1]), shaded.at(side[0], side[1])), 12);
}

TEST_F(Demo, BothLevelsDrawThePartAlike)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture levels = picture("part-levels.png");
    ASSERT_EQ(levels.width, kWidth);
    const Rgb background = levels.at(2, 2);
    const int half = kWidth / 2;
    const int left = drawnIn(levels, background, 0, 0, half, kHeight);
    const int right = drawnIn(levels, background, half, 0, kWidth, kHeight);
    EXPECT_GT(left, half * kHeight / 4);
    EXPECT_NEAR(left, right, right / 20);
    // Fixed-function and shader lighting agree on the middle of the top.
    const int x = half / 4, y = kHeight * 2 / 5;
    const Rgb a = levels.at(x, y), b = levels.at(half + x, y);
    EXPECT_GT(distance(a, background), 24);
    EXPECT_LT(distance(a, b), 15) << a[0] << "," << a[1] << "," << a[2] << " vs " << b[0] << "," << b[1] << "," << b[2];
}

TEST(DemoFailures, AMissingDataFolderOrABadSizeStopsWithAReason)
{
    fs::create_directories("empty");
    const DemoRun noData = runDemo("--out nodata", "MORVEL_HOME=" + fs::absolute("empty").string());
    EXPECT_EQ(noData.status, 1);
    EXPECT_NE(noData.output.find("no data folder"), std::string::npos) << noData.output;
    EXPECT_FALSE(fs::exists("nodata/part-shaded.png"));

    // The repository's own data folder holds sources, not the level folders.
    const DemoRun sources = runDemo("--out sources", "MORVEL_HOME='" MORVEL_SOURCE_DIR "/data'");
    EXPECT_EQ(sources.status, 1);
    EXPECT_NE(sources.output.find("no data folder"), std::string::npos) << sources.output;

    const DemoRun badSize = runDemo("--size 20x --out bad");
    EXPECT_EQ(badSize.status, 1);
    EXPECT_NE(badSize.output.find("--size wants WxH"), std::string::npos) << badSize.output;
}

TEST_F(Demo, TheBackgroundImageFillsTheViewBehindThePart)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture plain = picture("part-shaded.png"), laid = picture("part-background.png");
    ASSERT_EQ(laid.width, kWidth);
    // Sky at the top, the floor at the bottom: the image is stretched over
    // the whole view, not the plain background.
    const Rgb sky = laid.at(6, kHeight / 2), floor = laid.at(6, kHeight - 6);
    EXPECT_GT(sky[2], sky[0] + 40);
    EXPECT_GE(floor[0], floor[2]);
    EXPECT_GT(distance(sky, plain.at(2, 2)), 24);
    // The part is drawn over it as in the plain picture.
    EXPECT_LE(distance(laid.at(kWidth / 2, kHeight / 2), plain.at(kWidth / 2, kHeight / 2)), 6);
}

TEST_F(Demo, TheOffScreenRenderShowsThePartFittedToItsSize)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture plain = picture("part-shaded.png"), big = picture("part-offscreen.png");
    ASSERT_EQ(big.width, kOffscreenSide);
    const Rgb background = plain.at(2, 2);
    const int side = kOffscreenSide;
    EXPECT_GT(distance(big.at(side / 2, side / 2), background), 24);
    for (auto [x, y] : {std::pair{4, 4}, {side - 5, 4}, {4, side - 5}, {side - 5, side - 5}})
        EXPECT_LE(distance(big.at(x, y), background), 6) << x << "," << y;
    // Fitted again at the new size: the part reaches well across the square.
    const int row = side / 2;
    int first = -1, last = -1;
    for (int x = 0; x < side; ++x)
        if (distance(big.at(x, row), background) > 24) {
            if (first < 0)
                first = x;
            last = x;
        }
    EXPECT_GT(last - first, side / 2);
    EXPECT_GT(first, 0);
    EXPECT_LT(last, side - 1);
}

// The pixel pair that follows `label` in the demo's lines, or false.
bool pixelAfter(const std::string& output, const std::string& label, int& x, int& y)
{
    const size_t at = output.find(label);
    return at != std::string::npos && std::sscanf(output.c_str() + at + label.size(), "(%d, %d)", &x, &y) == 2 &&
           x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

TEST_F(Demo, TheSectionCutsAwayTheNearHalfAndCapsTheCutWithAHatch)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture plain = picture("part-shaded.png"), cut = picture("part-section.png");
    ASSERT_EQ(cut.width, kWidth);
    const Rgb background = plain.at(2, 2);
    const Rgb capColour{235, 150, 60};
    int gone = 0, cap = 0, hatch = 0, outline = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = cut.at(x, y);
            const bool inPlain = distance(plain.at(x, y), background) > 24;
            gone += inPlain && distance(p, background) <= 24;
            if (distance(p, capColour) < 40)
                ++cap;
            // Hatch lines: the cap's hue, clearly darker.
            else if (p[0] > p[1] + 25 && p[1] > p[2] + 15 && p[0] < capColour[0] - 50)
                ++hatch;
            // The plane's outline, in neutral grey, runs past the part.
            const bool grey = std::abs(p[0] - p[1]) < 14 && std::abs(p[1] - p[2]) < 14 && p[0] > 110;
            outline += grey && !inPlain;
        }
    // The near half of the part is gone ...
    EXPECT_GT(gone, kWidth * kHeight / 20);
    // ... and its cut is filled with the cap colour, hatched.
    EXPECT_GT(cap, kWidth * kHeight / 20) << hatch;
    EXPECT_GT(hatch, 200) << cap;
    EXPECT_GT(outline, 20);
    // None of it in the plain picture.
    int plainCap = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            plainCap += distance(plain.at(x, y), capColour) < 40;
    EXPECT_EQ(plainCap, 0);
}

TEST_F(Demo, TheArrowIsLitOnItsLightSide)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    int tipX = -1, tipY = -1, x = -1, y = -1;
    ASSERT_TRUE(pixelAfter(run_.output, "arrow tip at pixel ", tipX, tipY)) << run_.output;
    ASSERT_TRUE(pixelAfter(run_.output, "shaft at ", x, y)) << run_.output;
    const Picture plain = picture("part-shaded.png"), lit = picture("part-arrow.png");
    ASSERT_EQ(lit.width, kWidth);
    const auto red = [](const Rgb& c) { return c[0] > c[1] + 30 && c[0] > c[2] + 30; };
    ASSERT_TRUE(red(lit.at(x, y)));
    EXPECT_FALSE(red(plain.at(x, y)));
    // Across the shaft: the light comes from the left.
    int left = x, right = x;
    while (left > 0 && red(lit.at(left - 1, y)))
        --left;
    while (right + 1 < kWidth && red(lit.at(right + 1, y)))
        ++right;
    ASSERT_GE(right - left, 4) << left << ".." << right;
    const auto sum = [](const Rgb& c) { return c[0] + c[1] + c[2]; };
    const int third = (right - left + 1) / 3;
    const int leftSide = sum(lit.at(left + third / 2, y)), rightSide = sum(lit.at(right - third / 2, y));
    EXPECT_GT(leftSide, rightSide + 30) << leftSide << " / " << rightSide;
}

// Hue in degrees of a colour, -1 for a grey.
int hueOf(const Rgb& c)
{
    const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
    if (hi - lo < 20)
        return -1;
    const double d = hi - lo;
    double h = hi == c[0] ? (c[1] - c[2]) / d : hi == c[1] ? 2 + (c[2] - c[0]) / d : 4 + (c[0] - c[1]) / d;
    h *= 60;
    return int(h < 0 ? h + 360 : h);
}

TEST_F(Demo, TheCurvatureAnalysisColoursTheFacesByTheirCurvatureWithTheLegend)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const size_t at = run_.output.find("legend at rows ");
    ASSERT_NE(at, std::string::npos) << run_.output;
    int top = -1, bottom = -1;
    ASSERT_EQ(std::sscanf(run_.output.c_str() + at, "legend at rows %d to %d", &top, &bottom), 2);
    ASSERT_TRUE(top >= 0 && bottom > top && bottom < kHeight);
    const Picture plain = picture("part-shaded.png"), analysis = picture("part-analysis.png");
    ASSERT_EQ(analysis.width, kWidth);

    // The legend: green at its minimum on the left, red at its maximum on
    // the right, yellow half way.
    const int row = (top + bottom) / 2;
    EXPECT_NEAR(hueOf(analysis.at(kWidth / 4 + 3, row)), 120, 15);
    EXPECT_NEAR(hueOf(analysis.at(kWidth * 3 / 4 - 3, row)), 0, 15);
    EXPECT_NEAR(hueOf(analysis.at(kWidth / 2, row)), 60, 15);

    // The faces by their mean curvature, where the pick found the flat top
    // (zero: yellow), on the fillet along the front (1/5 over 2, the
    // maximum: red) and in the bore (concave: toward green). The plain
    // picture has none of these hues.
    int x = -1, y = -1;
    ASSERT_TRUE(pixelAfter(run_.output, "\"planar top\" at pixel ", x, y)) << run_.output;
    const int flat = hueOf(analysis.at(x, y));
    EXPECT_NEAR(flat, 60, 10);
    EXPECT_NE(hueOf(plain.at(x, y)), flat);
    int red = 0, green = 0;
    for (int j = 0; j < top; ++j)
        for (int i = 0; i < kWidth; ++i) {
            const int h = hueOf(analysis.at(i, j));
            red += h >= 0 && (h < 12 || h > 348);
            green += h > 75 && h < 130;
        }
    EXPECT_GT(red, 1000) << "fillets";
    EXPECT_GT(green, 300) << "bore";
}

TEST_F(Demo, TheMetalFinishTurnsThePartGold)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture plain = picture("part-shaded.png"), metal = picture("part-metal.png");
    ASSERT_EQ(metal.width, kWidth);
    const Rgb background = plain.at(2, 2);
    int gold = 0, part = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (distance(plain.at(x, y), background) <= 24)
                continue;
            ++part;
            const Rgb c = metal.at(x, y);
            const int h = hueOf(c);
            gold += h >= 35 && h <= 60 && c[2] < c[1];
        }
    // The plain part is bluish grey; in the finish nearly all of it is gold.
    EXPECT_GT(gold, part * 3 / 4) << gold << " of " << part;
    EXPECT_GT(hueOf(plain.at(kWidth / 2, kHeight / 2)), 180);
}

TEST_F(Demo, ThePostScriptPlotRendersThePartsEdgesWhereTheViewHadThem)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const size_t at = run_.output.find("the bottom outline's +x side at ");
    ASSERT_NE(at, std::string::npos) << run_.output;
    double mmX = -1, mmY = -1;
    ASSERT_EQ(std::sscanf(run_.output.c_str() + at, "the bottom outline's +x side at %lf, %lf mm", &mmX, &mmY), 2);
    // A4 at 72 dpi, rendered by Ghostscript.
    constexpr int kPageWidth = 595, kPageHeight = 842;
    ASSERT_TRUE(mmX > 0 && mmX < 210 && mmY > 0 && mmY < 297) << mmX << "," << mmY;
    const int status = std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -g595x842 "
                                   "-sOutputFile=pictures/part-eps.png pictures/part.eps >gs.log 2>&1");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const Picture page = picture("part-eps.png");
    ASSERT_EQ(page.width, kPageWidth);
    ASSERT_EQ(page.height, kPageHeight);
    const Rgb white{255, 255, 255};
    const auto dark = [&page](int x, int y) {
        const Rgb c = page.at(x, y);
        return c[0] + c[1] + c[2] < 400;
    };
    // Lines, and nothing near the page's edges: fitted to the paper.
    int lines = 0, nearEdge = 0;
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x)
            if (dark(x, y)) {
                ++lines;
                nearEdge += x < 8 || y < 8 || x >= kPageWidth - 8 || y >= kPageHeight - 8;
            }
    EXPECT_GT(lines, 2000);
    EXPECT_LT(lines, kPageWidth * kPageHeight / 20);
    EXPECT_EQ(nearEdge, 0);
    EXPECT_EQ(page.at(kPageWidth / 2, 4), white);
    // The edge runs through the point the view put it at, not mirrored.
    const int x = int(mmX * 72 / 25.4), y = int(kPageHeight - mmY * 72 / 25.4);
    const auto darkNear = [&dark](int cx, int cy) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (dark(cx + dx, cy + dy))
                    return true;
        return false;
    };
    EXPECT_TRUE(darkNear(x, y)) << x << "," << y;
    EXPECT_FALSE(darkNear(x, kPageHeight - y)) << "mirrored";
}

TEST_F(Demo, TheHpglPlotIsReadByHp2xxAndInksTheEdges)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const std::vector<uint8_t> bytes = morvel::test::fileBytes("pictures/part.hpgl");
    const std::string file(bytes.begin(), bytes.end());
    // HP-GL/2 fitted to A4 in steps of 0.025 mm.
    EXPECT_NE(file.find("IP-4199,-5939,4201,5941"), std::string::npos) << file.substr(0, 80);
    EXPECT_NE(file.find("PD"), std::string::npos);
    const std::string log = morvel::test::runTool("hp2xx -m pbm -d 100 -f pictures/part-hpgl.ppm pictures/part.hpgl");
    EXPECT_NE(log.find("Unexpected event(s):  0"), std::string::npos) << log;
    // hp2xx writes a colour picture (P6) of the drawing: the edges in ink.
    const std::vector<uint8_t> b = morvel::test::fileBytes("pictures/part-hpgl.ppm");
    int width = 0, height = 0, maxValue = 0, header = 0;
    ASSERT_GT(b.size(), 20u);
    const std::string head(b.begin(), b.begin() + 20);
    ASSERT_EQ(std::sscanf(head.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &header), 3) << head;
    ASSERT_GT(width, 100);
    ASSERT_EQ(b.size(), size_t(header + 1) + size_t(width) * height * 3);
    int ink = 0;
    for (size_t i = size_t(header + 1); i + 2 < b.size(); i += 3)
        ink += b[i] < 200 || b[i + 1] < 200 || b[i + 2] < 200;
    EXPECT_GT(ink, 2000);
    EXPECT_LT(ink, width * height / 10);
}

TEST_F(Demo, TheMetafileIsReadByEmf2svgWithTheEdgesAsPaths)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const std::string log =
        morvel::test::runTool("emf2svg-conv -i pictures/part.emf -o pictures/part-emf.svg && echo converted");
    EXPECT_NE(log.find("converted"), std::string::npos) << log;
    EXPECT_EQ(log.find("orrupt"), std::string::npos) << log;
    const std::vector<uint8_t> bytes = morvel::test::fileBytes("pictures/part-emf.svg");
    const std::string svg(bytes.begin(), bytes.end());
    ASSERT_NE(svg.find("<svg"), std::string::npos);
    // The edges: a stroke for each polyline of the part, at least.
    size_t paths = 0;
    for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
        ++paths;
    EXPECT_GE(paths, 36u);
}

// A4 at the raster plots' 100 dpi.
constexpr int kPlotWidth = 827, kPlotHeight = 1169;

TEST_F(Demo, TheTiffPlotShowsThePartOnTheA4Page)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const std::string info = morvel::test::runTool("tiffinfo pictures/part.tif");
    EXPECT_NE(info.find("Image Width: 827 Image Length: 1169"), std::string::npos) << info;
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    // The page's corner takes the view's background, its middle the part.
    const Rgb background = picture("part-shaded.png").at(2, 2);
    const auto pixel = [](int x, int y) {
        Rgb c{-1, -1, -1};
        const std::string v = morvel::test::runTool("gdallocationinfo -valonly pictures/part.tif " + std::to_string(x) +
                                                    " " + std::to_string(y));
        std::sscanf(v.c_str(), "%d %d %d", &c[0], &c[1], &c[2]);
        return c;
    };
    EXPECT_EQ(pixel(10, 10), background);
    EXPECT_EQ(pixel(kPlotWidth - 10, kPlotHeight - 10), background);
    EXPECT_GT(distance(pixel(kPlotWidth / 2, kPlotHeight / 2), background), 24);
}

TEST_F(Demo, ThePclPlotHoldsEveryRowOfTheA4Page)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const std::vector<uint8_t> b = morvel::test::fileBytes("pictures/part.pcl");
    const std::string s(b.begin(), b.end());
    // Portrait, the page's orientation first.
    ASSERT_EQ(s.compare(0, 5, "\x1b&l0O"), 0) << s.substr(0, 16);
    EXPECT_NE(s.find("\x1b*t100R"), std::string::npos);
    int width = 0, height = 0;
    // The raster's size among the raster commands.
    size_t start = s.find("\x1b*r");
    while (start != std::string::npos && std::sscanf(s.c_str() + start, "\x1b*r%ds%dT", &width, &height) != 2)
        start = s.find("\x1b*r", start + 1);
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(width, kPlotWidth);
    EXPECT_EQ(height, kPlotHeight);
    // Each row one transfer of three bytes a pixel.
    std::vector<std::string> rows;
    for (size_t at = s.find("\x1b*b", start); at != std::string::npos; at = s.find("\x1b*b", at)) {
        int n = 0;
        char w = 0;
        if (std::sscanf(s.c_str() + at, "\x1b*b%d%c", &n, &w) != 2 || w != 'W' || n < 0) {
            ++at;  // another raster command (the compression mode)
            continue;
        }
        const size_t data = s.find('W', at) + 1;
        rows.push_back(s.substr(data, size_t(n)));
        at = data + size_t(n);
    }
    ASSERT_EQ(rows.size(), size_t(kPlotHeight));
    for (const std::string& row : rows)
        ASSERT_EQ(row.size(), size_t(kPlotWidth) * 3);
    EXPECT_NE(s.find("\x1b*rC"), std::string::npos);
    // The part in the middle of the page differs from the background near
    // its edge.
    const std::string& middle = rows[kPlotHeight / 2];
    EXPECT_NE(middle.substr(size_t(kPlotWidth / 2) * 3, 3), middle.substr(20 * 3, 3));
}

TEST_F(Demo, TheExportedPngIsTheMainView)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture plain = picture("part-shaded.png"), exported = picture("part-export.png");
    ASSERT_EQ(exported.width, kWidth);
    ASSERT_EQ(exported.height, kHeight);
    EXPECT_EQ(exported.at(2, 2), plain.at(2, 2));
    EXPECT_LE(distance(exported.at(kWidth / 2, kHeight / 2), plain.at(kWidth / 2, kHeight / 2)), 30);
    const Rgb background = plain.at(2, 2);
    const int a = drawnIn(plain, background, 0, 0, kWidth, kHeight);
    const int b = drawnIn(exported, background, 0, 0, kWidth, kHeight);
    EXPECT_NEAR(b, a, a / 5);
}

TEST_F(Demo, TheDropShadowDarkensTheFloorBesideThePart)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture plain = picture("part-shaded.png"), shadow = picture("part-shadow.png");
    ASSERT_EQ(shadow.width, kWidth);
    const Rgb background = plain.at(2, 2);
    const auto sum = [](const Rgb& c) { return c[0] + c[1] + c[2]; };
    // Around the part, where the plain picture shows the background, the
    // shadow is darker; the corners stay as they were.
    int darker = 0, lighter = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (plain.at(x, y) != background)
                continue;
            const int d = sum(shadow.at(x, y)) - sum(background);
            darker += d < -20;
            lighter += d > 20;
        }
    EXPECT_GT(darker, kWidth * kHeight / 40);
    EXPECT_EQ(lighter, 0);
    EXPECT_EQ(shadow.at(2, 2), background);
    // The part itself is drawn as in the plain picture.
    EXPECT_LE(distance(shadow.at(kWidth / 2, kHeight / 2), plain.at(kWidth / 2, kHeight / 2)), 6);
}

TEST_F(Demo, TheLayoutShowsFourStandardViewsWithTheirBorders)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture plain = picture("part-shaded.png"), layout = picture("part-layout.png");
    ASSERT_EQ(layout.width, kWidth);
    const Rgb background = plain.at(2, 2);
    const int w = kWidth / 2, h = kHeight / 2;
    // Each quarter shows the part, fitted in it.
    for (auto [x0, y0] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}}) {
        SCOPED_TRACE(std::to_string(x0) + "," + std::to_string(y0));
        EXPECT_GT(drawnIn(layout, background, x0 + 3, y0 + 3, x0 + w - 3, y0 + h - 3), w * h / 6);
    }
    // Top left, the top view: the background through the bore at its
    // middle, the top face around it.
    EXPECT_LE(distance(layout.at(w / 2, h / 2), background), 24);
    EXPECT_GT(distance(layout.at(w / 2 + w / 4, h / 2), background), 24);
    // Bottom left, the active view, has the highlighted border.
    const Rgb red{255, 0, 0};
    int border = 0, elsewhere = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (distance(layout.at(x, y), red) < 60)
                (x < w && y >= h ? border : elsewhere)++;
    EXPECT_GT(border, w + h);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(Demo, TheLabelsAndTheBalloonAreDrawnInTheirColours)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    int ax = -1, ay = -1;
    ASSERT_TRUE(pixelAfter(run_.output, "a balloon on \"planar top\" at pixel ", ax, ay)) << run_.output;
    const Picture plain = picture("part-shaded.png"), labels = picture("part-labels.png");
    ASSERT_EQ(labels.width, kWidth);
    const Rgb label{255, 255, 160}, box{250, 240, 200}, leader{255, 150, 0};
    int labelPixels = 0, strayLabel = 0, boxPixels = 0, leaderPixels = 0, plainHits = 0;
    double boxX = 0, boxY = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = labels.at(x, y);
            if (distance(c, label) < 40)
                (x < kWidth / 3 && y < kHeight / 4 ? labelPixels : strayLabel)++;
            if (distance(c, box) < 20) {
                ++boxPixels;
                boxX += x;
                boxY += y;
            }
            leaderPixels += distance(c, leader) < 60;
            const Rgb p = plain.at(x, y);
            plainHits += distance(p, label) < 40 || distance(p, box) < 20 || distance(p, leader) < 60;
        }
    EXPECT_EQ(plainHits, 0);
    // Two words of GL text in the top left corner, and nowhere else.
    EXPECT_GT(labelPixels, 60);
    EXPECT_EQ(strayLabel, 0);
    // The balloon's box beside the face's point, up and to the right, with
    // the leader back to it.
    ASSERT_GT(boxPixels, 500);
    EXPECT_GT(boxX / boxPixels, ax);
    EXPECT_LT(boxY / boxPixels, ay);
    EXPECT_GT(leaderPixels, 10);
}

TEST_F(Demo, CirclesArcsAndPinsAreDrawnFromTheirBuffers)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    int p0x = -1, p0y = -1, p1x = -1, p1y = -1;
    const size_t at = run_.output.find("pins at pixel ");
    ASSERT_NE(at, std::string::npos) << run_.output;
    ASSERT_EQ(std::sscanf(run_.output.c_str() + at, "pins at pixel (%d, %d) and (%d, %d)", &p0x, &p0y, &p1x, &p1y), 4);
    const Picture plain = picture("part-shaded.png"), buffers = picture("part-buffers.png");
    ASSERT_EQ(buffers.width, kWidth);
    const Rgb circle{80, 255, 120}, arc{255, 80, 200};
    const auto pinColoured = [](const Rgb& c) { return c[0] > 120 && c[1] > 90 && c[2] < c[1] / 2; };
    int circles = 0, arcs = 0, plainHits = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            circles += distance(buffers.at(x, y), circle) < 60;
            arcs += distance(buffers.at(x, y), arc) < 60;
            const Rgb p = plain.at(x, y);
            plainHits += distance(p, circle) < 60 || distance(p, arc) < 60 || pinColoured(p);
        }
    EXPECT_EQ(plainHits, 0);
    EXPECT_GT(circles, 300);  // two rings about the bore
    EXPECT_GT(arcs, 40);      // two quarter rounds
    // Each pin's shaded cone at its place.
    for (auto [x, y] : {std::pair{p0x, p0y}, {p1x, p1y}}) {
        int pin = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                pin += pinColoured(buffers.at(std::clamp(x + dx, 0, kWidth - 1), std::clamp(y + dy, 0, kHeight - 1)));
        EXPECT_GT(pin, 10) << x << "," << y;
    }
}

TEST_F(Demo, TheSheetOutlineAndTheCornerMarkersAreDrawnInTheirColours)
{
    ASSERT_EQ(run_.status, 0) << run_.output;
    const Picture plain = picture("part-shaded.png"), sheet = picture("part-sheet.png");
    ASSERT_EQ(sheet.width, kWidth);
    const auto count = [](const Picture& p, const Rgb& colour) {
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                n += distance(p.at(x, y), colour) < 60;
        return n;
    };
    const Rgb outline{255, 230, 90}, marker{255, 120, 60};
    EXPECT_EQ(count(plain, outline), 0);
    EXPECT_EQ(count(plain, marker), 0);
    // The outline's visible sides run most of the view's width and height.
    EXPECT_GT(count(sheet, outline), kWidth);
    // Eight markers, each a small ring of some pixels.
    EXPECT_GT(count(sheet, marker), 8 * 8);
}

}  // namespace
