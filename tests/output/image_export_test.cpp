// Image export on real GL: the BMP files it writes, read byte by byte and by
// gdalinfo; the real converter's PNG, TIFF, JPEG and GIF; a fake converter
// for progress, hangs and the arguments it receives; and the rules (sizes,
// fitting, dither, options, progress) on their own.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/image_export.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/views.h>
#include <morvel/gl.h>

#include "file_checks.h"
#include "full_disk.h"
#include "gl/library_test.h"
#include "gl/square_scene.h"
#include "output/image_export_internal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using morvel::test::fileBytes;
using morvel::test::le32;
using morvel::test::runTool;

using morvel::test::LibraryTest;
namespace fs = std::filesystem;




// The host's draw: the background, and a red square over the middle of the
// world rectangle -10..10.

std::vector<std::string> gMessages;
// Installed as the showMessage callback in SetUp. A test can then tell an export refused with a
// message (gMessages has one entry) from one that fails silently (gMessages stays empty).
int recordMessage(const char* text, int)
{
    gMessages.emplace_back(text);
    return 0;
}

// The values are kept in call order, so tests can compare the whole sequence, including the
// closing -1.
std::vector<int> gProgress;
void recordProgress(int v) { gProgress.push_back(v); }

class ImgExport : public LibraryTest {
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it is checked here
    // before the scene is built on a library that did not start.
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (HasFatalFailure())
            return;
        gMessages.clear();
        gProgress.clear();
        morvel::test::squareScene(100, 100);
        TgDspPtrs.showMessage = recordMessage;
        // Temporary files of this test alone.
        fs::create_directories("tmp");
        // With TMPDIR pointing here, an empty "tmp" after an export shows that its temporary BMP
        // was removed. The path is absolute, so it holds whatever folder a child process works in.
        setenv("TMPDIR", (fs::current_path() / "tmp").c_str(), 1);
    }

    // Builds a request whose remaining fields are zero: areaMode and bkgdOverride stay off unless
    // the test sets them. Base 0 and range 1000 make the reported progress run from 0 to 1000,
    // which the expected sequences rely on.
    static TsImgExport request(uint32_t type, uint32_t mode, uint32_t w, uint32_t h, const std::string& name)
    {
        TsImgExport r{};
        r.type = type;
        r.colorMode = mode;
        r.width = w;
        r.height = h;
        r.quality = 80;
        TqStrCpy(r.fileName, name.c_str(), sizeof r.fileName);
        r.progress = recordProgress;
        r.progressBase = 0;
        r.progressRange = 1000;
        return r;
    }

    // The real converter, as the search path names it before a fake one
    // goes first.
    static std::string realConverter()
    {
        // The shell prints the path with a line end, which is trimmed because the path is later
        // quoted inside a script. The result is empty when no converter is found, and the caller
        // asserts on that.
        std::string path = runTool("command -v gdal_translate");
        while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
            path.pop_back();
        return path;
    }

    // A fake converter first on the search path: the script's body.
    static void fakeConverter(const std::string& body)
    {
        // Calling this again in one test overwrites the script and puts the same folder in front
        // once more, so the latest body is the one in force.
        const fs::path dir = fs::current_path() / "fakebin";
        fs::create_directories(dir);
        const fs::path tool = dir / "gdal_translate";
        // The temporary stream is destroyed at the end of this statement, so the script is written
        // out and closed before it is made executable and run.
        std::ofstream(tool) << "#!/bin/sh\n" << body;
        chmod(tool.c_str(), 0700);
        const char* path = std::getenv("PATH");
        setenv("PATH", (dir.string() + ":" + (path ? path : "")).c_str(), 1);
    }
};

TEST(ImgExportRules, PowersOfTwoFollowTheSinglePrecisionLogarithm)
{
    struct Case {
        uint32_t side, power;
    };
    // Exact powers from 2 up move on to the next one: 1024 gives 2048, while 1000 gives 1024. Only
    // side 1 keeps its own value.
    for (Case c : {Case{1, 1}, Case{2, 4}, Case{3, 4}, Case{600, 1024}, Case{1000, 1024}, Case{1024, 2048},
                   Case{1025, 2048}, Case{2048, 4096}, Case{3000, 4096}, Case{4096, 8192}})
        EXPECT_EQ(imgexp::powerOfTwo(c.side), c.power) << c.side;
}

TEST(ImgExportRules, HeadersOfTheThreeLayouts)
{
    using imgexp::BmpKind;
    struct Case {
        BmpKind kind;
        uint32_t width, row, offset, bits, used, important;
    };
    // Rows are padded to four bytes: 1001 pixels take 3003 bytes in colour, padded to 3004, and
    // 126 bytes at one bit each, padded to 128. The offset is the 54 header bytes plus four for
    // each palette entry: 54 + 2 * 4 = 62 and 54 + 256 * 4 = 1078.
    for (Case c : {Case{BmpKind::Color24, 1001, 3004, 54, 24, 0, 0}, Case{BmpKind::Color24, 1000, 3000, 54, 24, 0, 0},
                   Case{BmpKind::Dither1, 1001, 128, 62, 1, 0, 256}, Case{BmpKind::Grey8, 1001, 1004, 1078, 8, 256, 256},
                   Case{BmpKind::Palette8, 1001, 1004, 1078, 8, 256, 256}}) {
        EXPECT_EQ(imgexp::bmpRowBytes(c.kind, c.width), c.row);
        const std::vector<uint8_t> h = imgexp::bmpHeader(c.kind, c.width, 600);
        ASSERT_EQ(h.size(), c.offset);
        // The fixed positions are those of the BMP header: file size at 2, start of the pixels at
        // 10, width at 18, height at 22, bits per pixel at 28, pixel bytes at 34, colours used at
        // 46 and important colours at 50.
        EXPECT_EQ(le32(h, 2), c.offset + c.row * 600);
        EXPECT_EQ(le32(h, 10), c.offset);
        EXPECT_EQ(le32(h, 18), c.width);
        EXPECT_EQ(le32(h, 22), 600u);
        EXPECT_EQ(h[28], c.bits);
        EXPECT_EQ(le32(h, 34), c.row * 600);
        EXPECT_EQ(le32(h, 46), c.used);
        EXPECT_EQ(le32(h, 50), c.important);
    }
    const std::vector<uint8_t> bw = imgexp::bmpHeader(BmpKind::Dither1, 8, 1);
    // Entry 0 must be black and entry 1 white, since the dither sets a bit for a white pixel.
    // Swapped entries would give a negative picture.
    EXPECT_EQ(le32(bw, 54), 0u);
    EXPECT_EQ(le32(bw, 58), 0x00FFFFFFu);
    const std::vector<uint8_t> grey = imgexp::bmpHeader(BmpKind::Grey8, 8, 1);
    EXPECT_EQ(le32(grey, 54 + 4 * 200), 0x00C8C8C8u);
}

TEST(ImgExportRules, AreaIsFittedCentredKeepingItsAspect)
{
    struct Case {
        uint32_t W, H;
        double aw, ah;
        uint32_t x, y, w, h;
    };
    // The smaller of the two scales wins and the rest is split evenly. For 800 x 400 and an area
    // of 100 x 100 the scales are 8 and 4, so the picture is 400 x 400 and starts at x = (800 -
    // 400) / 2 = 200.
    for (Case c : {Case{400, 400, 200, 100, 0, 100, 400, 200}, Case{400, 400, 100, 200, 100, 0, 200, 400},
                   Case{800, 400, 100, 100, 200, 0, 400, 400}, Case{800, 400, 400, 100, 0, 100, 800, 200}}) {
        const imgexp::Placement p = imgexp::fitArea(c.W, c.H, c.aw, c.ah);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
    }
}

TEST(ImgExportRules, DitherSetsBackgroundAndBrightPixelsWhite)
{
    // Neither side is a multiple of eight and both strides are wider than the data, so a mix-up of
    // width and stride, or a lost last row or column, shows up. The leftmost pixel is the high
    // bit: two left-over columns give binary 11000000, 0xC0.
    const uint32_t W = 10, H = 9, R = 12, R1 = 4;
    std::vector<uint8_t> grey(R * H, 77), bits(R1 * H);
    imgexp::dither(grey.data(), R, W, H, 77, bits.data(), R1);
    for (uint32_t y = 0; y < H; ++y) {
        EXPECT_EQ(bits[y * R1], 0xFF);
        EXPECT_EQ(bits[y * R1 + 1], 0xC0);  // the two columns left over, no more
    }
    // Away from the background the matrix decides: grey 128 (32) lights
    // the thresholds below 32, half of them.
    std::fill(grey.begin(), grey.end(), 128);
    // The background is now 0, so grey 128 gets no special treatment and 32 of the 64 pixels come
    // out white.
    imgexp::dither(grey.data(), R, 8, 8, 0, bits.data(), R1);
    int set = 0;
    for (uint32_t y = 0; y < 8; ++y)
        set += __builtin_popcount(bits[y * R1]);
    EXPECT_EQ(set, 32);
    std::fill(grey.begin(), grey.end(), 0);
    // The bits buffer still holds the pattern of the call above, so a zero byte here shows that
    // dark pixels are written too, not just the white ones.
    imgexp::dither(grey.data(), R, 8, 8, 255, bits.data(), R1);
    EXPECT_EQ(bits[0], 0);
}

TEST(ImgExportRules, ConverterOptionsAreSeparateWords)
{
    // The same vector goes through all the calls, and the exact comparisons show that each
    // successful call replaces its contents instead of adding to them.
    std::vector<std::string> o;
    ASSERT_TRUE(imgexp::converterOptions(kImgJpeg, kImgColor, 75, o));
    EXPECT_EQ(o, (std::vector<std::string>{"-of", "JPEG", "-co", "QUALITY=75"}));
    ASSERT_TRUE(imgexp::converterOptions(kImgJpeg, kImgBlackWhite, 90, o));
    // JPEG has no colour table, so the two-entry palette of the black and white BMP has to be
    // expanded to grey values.
    EXPECT_EQ(o, (std::vector<std::string>{"-of", "JPEG", "-expand", "gray", "-co", "QUALITY=90"}));
    ASSERT_TRUE(imgexp::converterOptions(kImgBmp, kImgPalette, 0, o));
    EXPECT_EQ(o, (std::vector<std::string>{"-of", "BMP"}));
    ASSERT_TRUE(imgexp::converterOptions(kImgGif, kImgColor, 0, o));
    EXPECT_EQ(o, (std::vector<std::string>{"-of", "GIF"}));
    // GIF holds at most 256 colours, so a colour export needs a palette first. A grey one already
    // has its 256 entries and needs no reduction.
    EXPECT_TRUE(imgexp::wantsPaletteBmp(kImgGif, kImgColor));
    EXPECT_TRUE(imgexp::wantsPaletteBmp(kImgPng, kImgPalette));
    EXPECT_FALSE(imgexp::wantsPaletteBmp(kImgGif, kImgGrey));
    // False means that there are no converter options for the pair: a colour BMP is written
    // without the converter, and type 6 and mode 4 are unknown.
    EXPECT_FALSE(imgexp::converterOptions(kImgBmp, kImgColor, 0, o));
    EXPECT_FALSE(imgexp::converterOptions(6, kImgColor, 0, o));
    EXPECT_FALSE(imgexp::converterOptions(kImgPng, 4, 0, o));
}

TEST(ImgExportRules, ProgressOfTheConvertersOutput)
{
    struct Case {
        const char* chunk;
        int length, value;
    };
    // A number counts only when a further character follows it, because a chunk may end in the
    // middle of one: "\n4" could be the start of 45 and gives 0. For the same reason "0...10...20"
    // gives 10, and 20 once the dots follow. A value above 100, such as 250, is dropped.
    for (Case c : {Case{"\n45x", 4, 45}, Case{"\n", 1, 0}, Case{"\n4", 2, 0}, Case{"ab\n100\n", 7, 100},
                   Case{"0...10...20", 11, 10}, Case{"0...10...20...", 14, 20}, Case{"...90...100 - done.\n", 20, 100},
                   Case{"\n250x", 5, 0}, Case{"", 0, 0}}) {
        // A copy of exactly the chunk's bytes: nothing past it may be read.
        std::vector<char> bytes(c.chunk, c.chunk + c.length);
        EXPECT_EQ(imgexp::progressOf(bytes.data(), c.length), c.value) << c.chunk;
    }
}

TEST(ImgExportRules, FewColoursKeepThemselvesManyGoToTheCube)
{
    // Four bytes a pixel, with the first and third alike: two palette entries remain, numbered in
    // order of first appearance.
    std::vector<uint8_t> px = {10, 20, 30, 255, 200, 0, 0, 255, 10, 20, 30, 255};
    imgexp::Palette p = imgexp::reduceToPalette(px.data(), 3);
    ASSERT_EQ(p.rgb.size(), 6u);
    EXPECT_EQ(p.index, (std::vector<uint8_t>{0, 1, 0}));
    // The 300 colours are all different, although red wraps at 256: pixel 256 is (0, 128, 255) and
    // pixel 0 is (0, 0, 255). That is more than a byte index can tell apart, so the fixed cube of
    // 6 * 6 * 6 = 216 colours takes over. Index 5 for pure blue shows blue as the fastest-running
    // part.
    std::vector<uint8_t> many(300 * 4);
    for (int i = 0; i < 300; ++i) {
        many[i * 4] = uint8_t(i);
        many[i * 4 + 1] = uint8_t(i / 2);
        many[i * 4 + 2] = 255;
    }
    p = imgexp::reduceToPalette(many.data(), 300);
    EXPECT_EQ(p.rgb.size(), 216u * 3);
    EXPECT_EQ(p.index[0], 5);  // (0, 0, 255)
}

TEST_F(ImgExport, MaxSizeBoundsByTheTextureLimit)
{
    // The expected bounds reach 4096, which a GL with a smaller texture limit could not offer.
    ASSERT_GE(YkGLMaxTextureSize(), 4096);
    struct Case {
        uint32_t w, h, bw, bh;
    };
    // The call overwrites both sides with the bound. A size that fits comes back as side + 1, as
    // 2000 gives 2001. The 2048 x 3000 case gets the wide bound although its height is larger, so
    // the longer side alone does not decide the direction.
    for (Case c : {Case{2000, 1000, 2001, 1001}, Case{3000, 1000, 4096, 2048}, Case{5000, 1000, 4096, 2048},
                   Case{1000, 5000, 2048, 4096}, Case{2048, 3000, 4096, 2048}}) {
        uint32_t w = c.w, h = c.h;
        TqImageMaxSize(&w, &h);
        EXPECT_EQ(w, c.bw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.bh) << c.w << "x" << c.h;
    }
    // Width 5000 is over the bound of 4096 x 2048, so the request is refused with one message
    // naming that bound, before any file exists.
    TsImgExport r = request(kImgBmp, kImgColor, 5000, 1000, "big.bmp");
    EXPECT_EQ(TqImgExport(&r), 1);
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_NE(gMessages[0].find("(4096 * 2048)"), std::string::npos) << gMessages[0];
    EXPECT_FALSE(fs::exists("big.bmp"));
    EXPECT_EQ(TqImgExport(nullptr), 1);
}

TEST_F(ImgExport, ColourBmpOfAnOddWidthIsPaddedAndShowsTheView)
{
    // 1001 * 3 = 3003 bytes a row, so one padding byte is needed and the row takes 3004.
    TsImgExport r = request(kImgBmp, kImgColor, 1001, 600, "view.bmp");
    r.bkgdOverride = 1;
    r.bkgdColor[0] = 0;
    r.bkgdColor[1] = 200;
    r.bkgdColor[2] = 0;
    const DspWin before = *pub().dspWin;
    ASSERT_EQ(TqImgExport(&r), 0);
    const std::vector<uint8_t> b = fileBytes("view.bmp");
    ASSERT_EQ(b.size(), 54u + 3004u * 600u);
    EXPECT_EQ(le32(b, 2), 54u + 3004u * 600u);
    EXPECT_EQ(le32(b, 18), 1001u);
    // Finds a pixel from its row and column in the file, with the padded stride. BMP rows run from
    // the bottom up, but the scene is symmetric, so the checks need no flip.
    const auto pixel = [&](int x, int y) { return &b[54 + size_t(y) * 3004 + size_t(x) * 3]; };
    // The square's middle is red (B, G, R); the corners show the override.
    EXPECT_EQ(pixel(500, 300)[2], 250);
    EXPECT_EQ(pixel(500, 300)[1], 0);
    EXPECT_EQ(pixel(5, 5)[1], 200);
    EXPECT_EQ(pixel(995, 595)[1], 200);
    EXPECT_EQ(b[54 + 3003], 0);  // the padding byte
    // The window, the background and the print flags are as before.
    EXPECT_EQ(std::memcmp(pub().dspWin, &before, sizeof before), 0);
    // The scene's own background has blue 120. Finding it again shows that the override was undone
    // after drawing.
    EXPECT_EQ(TgColorEnv.background.b, 120);
    EXPECT_EQ(pub().imgExportActive, 0);
    EXPECT_EQ(TgPrintNoBackground, 0);
    const std::string info = runTool("gdalinfo view.bmp");
    EXPECT_NE(info.find("Size is 1001, 600"), std::string::npos) << info;
    EXPECT_EQ(gProgress, (std::vector<int>{50, 70, 100, 600, 650, 1000, -1}));
    EXPECT_GL_CLEAN();
}

TEST_F(ImgExport, AreaAndWholeModelFillTheImage)
{
    const DspWin before = *pub().dspWin;
    // The square covers window pixels 25 to 75 both ways: the area of it
    // alone is red throughout.
    TsImgExport r = request(kImgBmp, kImgColor, 48, 48, "area.bmp");
    // The area lies inside the red square with five window pixels to spare on each side, so no
    // background can reach the image edges.
    r.areaMode = 2;
    r.area[0] = 30;
    r.area[1] = 70;
    r.area[2] = 30;
    r.area[3] = 70;
    ASSERT_EQ(TqImgExport(&r), 0);
    std::vector<uint8_t> b = fileBytes("area.bmp");
    ASSERT_EQ(b.size(), 54u + 144u * 48u);
    // Byte positions of the four corner pixels: a row is 48 * 3 = 144 bytes, so 47 * 144 starts
    // the last row and 47 * 3 is its last pixel. The 2 added below picks red out of B, G, R.
    for (int at : {0, 47 * 3, 47 * 144, 47 * 144 + 47 * 3})
        EXPECT_EQ(b[54 + size_t(at) + 2], 250) << at;
    EXPECT_EQ(std::memcmp(pub().dspWin, &before, sizeof before), 0);
    // The whole model: measured through the bounding-box device, which the
    // raw GL square does not reach, so the view stays and comes back.
    r = request(kImgBmp, kImgColor, 48, 48, "all.bmp");
    r.areaMode = 1;
    ASSERT_EQ(TqImgExport(&r), 0);
    b = fileBytes("all.bmp");
    ASSERT_EQ(b.size(), 54u + 144u * 48u);
    EXPECT_EQ(b[54 + 24 * 144 + 24 * 3 + 2], 250);
    EXPECT_EQ(b[54], 120);
    EXPECT_EQ(std::memcmp(pub().dspWin, &before, sizeof before), 0);
    // The request came in with a zero area, so 100 here was written by the export: the caller gets
    // back the area that was used.
    EXPECT_EQ(r.area[1], 100);
    EXPECT_GL_CLEAN();
}

TEST_F(ImgExport, BlackAndWhiteOfAUniformBackgroundIsAllWhite)
{
    // The red square is left out so that every pixel equals the background. A plain function
    // pointer cannot capture the fixture, so the lambda fetches the device table itself.
    pub().eventTable.draw = [](int) {
        YkDispPubVars::get(nullptr).devTable.clearRect(0, 0, 0, TgColorEnv.background, nullptr);
        return 0;
    };
    TsImgExport r = request(kImgBmp, kImgBlackWhite, 70, 30, "bw.bmp");
    ASSERT_EQ(TqImgExport(&r), 0);
    const std::vector<uint8_t> b = fileBytes("bw.bmp");
    // 70 pixels need 9 bytes, padded to 12 a row. In the ninth byte six columns are in use, which
    // gives 0xFC.
    ASSERT_EQ(b.size(), 62u + 12u * 30u);
    EXPECT_EQ(b[28], 1);
    for (int y = 0; y < 30; ++y) {
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(b[62 + y * 12 + k], 0xFF) << y;
        EXPECT_EQ(b[62 + y * 12 + 8], 0xFC) << y;  // columns 64 to 69 of 70
    }
    EXPECT_NE(runTool("gdalinfo bw.bmp").find("Size is 70, 30"), std::string::npos);
}

TEST_F(ImgExport, GreyBmpHoldsTheWeightedGrey)
{
    TsImgExport r = request(kImgBmp, kImgGrey, 64, 64, "grey.bmp");
    ASSERT_EQ(TqImgExport(&r), 0);
    const std::vector<uint8_t> b = fileBytes("grey.bmp");
    ASSERT_EQ(b.size(), 1078u + 64u * 64u);
    // The expected values come from greyOf itself, so the test follows a change of the weights and
    // checks that the right pixels land in the file.
    EXPECT_EQ(b[1078 + 32 * 64 + 32], imgexp::greyOf(250, 0, 0));
    EXPECT_EQ(b[1078], imgexp::greyOf(0, 0, 120));
}

TEST_F(ImgExport, TheRealConverterWritesEveryFormat)
{
    struct Case {
        uint32_t type, mode;
        const char* name;
        const char* driver;
        const char* expect;  // also in gdalinfo's report
    };
    // The expected word tells how the colours are stored: three bands for colour, and also for a
    // palette image in JPEG, which has no colour table, but one table for PNG, TIFF, GIF and BMP
    // palettes.
    for (Case c : {Case{kImgPng, kImgColor, "out.png", "PNG", "Band 3"}, Case{kImgTiff, kImgGrey, "out.tif", "GTiff", "Color Table"},
                   Case{kImgJpeg, kImgColor, "out.jpg", "JPEG", "Band 3"}, Case{kImgJpeg, kImgBlackWhite, "bw.jpg", "JPEG", "Band 1"},
                   Case{kImgGif, kImgColor, "out.gif", "GIF", "Color Table"}, Case{kImgPng, kImgPalette, "pal.png", "PNG", "Color Table"},
                   Case{kImgBmp, kImgPalette, "pal.bmp", "BMP", "Color Table"}, Case{kImgGif, kImgBlackWhite, "bw.gif", "GIF", "Band 1"},
                   Case{kImgJpeg, kImgGrey, "grey.jpg", "JPEG", "Band 1"}, Case{kImgJpeg, kImgPalette, "pal.jpg", "JPEG", "Band 3"},
                   Case{kImgTiff, kImgPalette, "pal.tif", "GTiff", "Color Table"}, Case{kImgGif, kImgGrey, "grey.gif", "GIF", "Color Table"}}) {
        gProgress.clear();
        TsImgExport r = request(c.type, c.mode, 120, 80, c.name);
        ASSERT_EQ(TqImgExport(&r), 0) << c.name;
        const std::string info = runTool(std::string("gdalinfo ") + c.name);
        EXPECT_NE(info.find(std::string("Driver: ") + c.driver), std::string::npos) << info;
        EXPECT_NE(info.find("Size is 120, 80"), std::string::npos) << info;
        EXPECT_NE(info.find(c.expect), std::string::npos) << info;
        EXPECT_FALSE(fs::exists(std::string(c.name) + ".aux.xml")) << "only the named file stays: " << c.name;
        // Guards the next line: with fewer than two values, size() - 2 would wrap around and read
        // outside the vector.
        ASSERT_GE(gProgress.size(), 3u);
        EXPECT_EQ(gProgress[gProgress.size() - 2], 1000);
        EXPECT_EQ(gProgress.back(), -1);
    }
    EXPECT_TRUE(fs::is_empty("tmp")) << "a temporary BMP stayed behind";
}

TEST_F(ImgExport, FakeConverterProgressAndArguments)
{
    // It writes the file with the real converter, quietly: the export
    // checks what was written.
    const std::string real = realConverter();
    ASSERT_FALSE(real.empty());
    // The x ends the number, so 45 counts at once, and the pause keeps it in a chunk apart from
    // the later 100. The real converter's own output is thrown away so that its progress does not
    // mix in.
    fakeConverter("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\nprintf '\\n45x'\nsleep 0.2\n'" + real +
                  "' \"$@\" >/dev/null 2>&1\nprintf '\\n100\\n'\n");
    // Blanks, quotes and shell characters must arrive as one unchanged argument. Had a shell read
    // the name, the touch would have left a file "pwned".
    const std::string odd = "a b;$(touch pwned)'\"|*.png";
    TsImgExport r = request(kImgPng, kImgColor, 40, 40, odd);
    ASSERT_EQ(TqImgExport(&r), 0);
    // The converter's percentage is spread over 650 to 1000: 45 gives 650 + 350 * 0.45 = 807.5,
    // cut to 807. The pair 1000, -1 comes twice on this path, but once for a plain BMP.
    EXPECT_EQ(gProgress, (std::vector<int>{50, 70, 100, 600, 650, 807, 1000, -1, 1000, -1}));
    std::ifstream in("args.txt");
    std::vector<std::string> args;
    std::string line;
    while (std::getline(in, line))
        args.push_back(line);
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[0], "--config");
    EXPECT_EQ(args[1], "GDAL_PAM_ENABLED");
    EXPECT_EQ(args[2], "NO");
    EXPECT_EQ(args[3], "-of");
    EXPECT_EQ(args[4], "PNG");
    EXPECT_EQ(args[6], odd);
    EXPECT_EQ(args[5].rfind((fs::current_path() / "tmp").string(), 0), 0u) << args[5];
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_TRUE(fs::is_empty("tmp")) << "the temporary BMP is removed";
    EXPECT_FALSE(fs::exists("pwned"));
    // A name that would read as an option reaches it as a path.
    r = request(kImgPng, kImgColor, 40, 40, "-q.png");
    ASSERT_EQ(TqImgExport(&r), 0);
    std::ifstream again("args.txt");
    // The script starts args.txt afresh on each run. After seven reads, line holds the last
    // argument, the output name.
    for (int k = 0; k < 7; ++k)
        std::getline(again, line);
    EXPECT_EQ(line, "./-q.png");
}

TEST_F(ImgExport, HungConverterIsEndedAfterTheLimit)
{
    // Left alone, the script would run for a minute, so an end within ten seconds shows that the
    // limit stopped it, with room for a slow machine. The closing -1 must still be sent.
    fakeConverter("echo 10\nsleep 60\n");
    TqConfigSet("Tq.ImgConvertTimeout", "300");
    TsImgExport r = request(kImgTiff, kImgColor, 40, 40, "hang.tif");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TqImgExport(&r), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(gProgress.back(), -1);
}

TEST_F(ImgExport, FailuresGiveOne)
{
    fakeConverter("exit 1\n");
    TsImgExport r = request(kImgPng, kImgColor, 40, 40, "fails.png");
    EXPECT_EQ(TqImgExport(&r), 1);
    r = request(kImgBmp, 7, 40, 40, "mode.bmp");
    EXPECT_EQ(TqImgExport(&r), 1);
    r = request(9, kImgColor, 40, 40, "type.x");
    EXPECT_EQ(TqImgExport(&r), 1);
    r = request(kImgBmp, kImgColor, 40, 40, "nofolder/x.bmp");
    EXPECT_EQ(TqImgExport(&r), 1);
    r = request(kImgBmp, kImgColor, 0, 40, "zero.bmp");
    EXPECT_EQ(TqImgExport(&r), 1);
    // Unlike an oversized request, these failures show the host no message; the return value alone
    // reports them.
    EXPECT_TRUE(gMessages.empty());
}

// A converter that answers success over a file that holds no image of its
// type fails the export, and the file does not stay.
TEST_F(ImgExport, ConverterSuccessWithoutAnImageIsAFailure)
{
    struct Case {
        const char* body;
        uint32_t type;
        const char* name;
    };
    // The output name is the last argument, so the loop leaves it in last. The scripts all exit
    // with 0 and leave, in turn, an empty file, a bare GIF signature, unrelated text and no file
    // at all.
    for (const Case& c : {Case{"for a; do last=$a; done\n: > \"$last\"\n", kImgPng, "empty.png"},
                          Case{"for a; do last=$a; done\nprintf 'GIF89a' > \"$last\"\n", kImgGif, "cut.gif"},
                          Case{"for a; do last=$a; done\nprintf 'not a tiff at all' > \"$last\"\n", kImgTiff, "junk.tif"},
                          Case{"exit 0\n", kImgJpeg, "none.jpg"}}) {
        fakeConverter(c.body);
        TsImgExport r = request(c.type, kImgColor, 40, 40, c.name);
        EXPECT_EQ(TqImgExport(&r), 1) << c.name;
        EXPECT_FALSE(fs::exists(c.name)) << c.name;
    }
}

// On a disk with no room the export answers 1 and leaves no file, through
// the converter (which itself answers success there) and without it.
TEST_F(ImgExport, FullDiskIsAFailureAndLeavesNoFile)
{
    const morvel::test::FullDisk disk;
    ASSERT_TRUE(disk.ready()) << disk.why();
    struct Case {
        uint32_t type, mode;
        const char* name;
    };
    // The temporary BMP goes to "tmp", not to the full disk, so the converter runs get as far as
    // writing their output. A colour BMP is written directly, a palette BMP through the converter.
    for (const Case& c : {Case{kImgPng, kImgColor, "full.png"}, Case{kImgJpeg, kImgGrey, "full.jpg"},
                          Case{kImgTiff, kImgColor, "full.tif"}, Case{kImgBmp, kImgColor, "full.bmp"},
                          Case{kImgBmp, kImgPalette, "pal.bmp"}}) {
        TsImgExport r = request(c.type, c.mode, 200, 200, disk.path(c.name));
        EXPECT_EQ(TqImgExport(&r), 1) << c.name;
        EXPECT_FALSE(fs::exists(disk.path(c.name))) << c.name;
        EXPECT_FALSE(fs::exists(disk.path(std::string(c.name) + ".aux.xml"))) << c.name;
    }
    EXPECT_TRUE(fs::is_empty("tmp")) << "a temporary BMP stayed behind";
}

}  // namespace
