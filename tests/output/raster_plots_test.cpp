// Raster plots: the BMP, TIFF and PCL writers on coded pixel buffers, read
// back byte by byte and by tiffinfo and gdalinfo; the size rules; and the
// five plots rendered on real GL with the state they put back.
#include <morvel/core.h>
#include <morvel/disp/config.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/raster_plots.h>
#include <morvel/disp/views.h>

#include "file_checks.h"
#include "gl/library_test.h"
#include "gl/square_scene.h"
#include "output/raster_plot_internal.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using morvel::test::be16;
using morvel::test::be32;
using morvel::test::fileBytes;
using morvel::test::le32;
using morvel::test::runTool;

using morvel::test::LibraryTest;
namespace fs = std::filesystem;
using rplot::Kind;



// Each pixel names its place: R = x, G = y, B = 10 + x / 256 + 20 * (y / 256).
struct Coded {
    // The pixels are four bytes each, row 0 being the bottom of the picture. The buffer holds one
    // byte more than w * h * 4, as do the hand-written pixel buffers in the tests below.
    int w, h;
    std::vector<uint8_t> px;
    Coded(int width, int height) : w(width), h(height), px(size_t(width) * height * 4 + 1)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                // Bytes wrap at 256, so blue tells the wrapped blocks apart. Pixel (637, 476)
                // gives red 637 - 512 = 125, green 476 - 256 = 220 and blue 10 + 2 + 20 = 32.
                p[2] = uint8_t(10 + x / 256 + 20 * (y / 256));
                p[3] = 255;
            }
    }
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

// The value of a TIFF tag's entry (the directory holds 14 entries at 10).
uint32_t tiffValue(const std::vector<uint8_t>& b, uint16_t tag)
{
    // An entry is tag, type, count and value, at bytes 0, 2, 4 and 8, all big-endian. A single
    // value of type 3 is 16 bits wide and sits in the first half of the value field, so reading 32
    // bits there would shift it up by 16. A tag that is not found gives 0xFFFFFFFF.
    for (int k = 0; k < 14; ++k) {
        const size_t e = 10 + size_t(k) * 12;
        if (be16(b, e) == tag)
            return be16(b, e + 2) == 3 && be32(b, e + 4) == 1 ? be16(b, e + 8) : be32(b, e + 8);
    }
    return 0xFFFFFFFFu;
}

// An A4 portrait page at 100 dpi with rotation 0 and, through the zero fill, every switch but
// marginSwitch1 off. Tests change single fields of the copy they get.
TsPlotParam plainParam()
{
    TsPlotParam p{};
    p.resolution = 100;
    p.marginSwitch1 = 1;
    p.paperWidth = 210;
    p.paperHeight = 297;
    // Each pen maps to itself, so no colour is exchanged until a test changes an entry.
    for (int i = 0; i < 33; ++i)
        p.penMap[i] = i;
    return p;
}

// Checks which source the size comes from (area, paper, user size or pixel size) and how a
// window's proportions then reduce one side.
TEST(RasterPlotRules, PixelSizes)
{
    struct Case {
        const char* what;
        Kind kind;
        int resolution, userSizeOn, pixelSizeOn;
        // The area aw x ah is in millimetres, but in pixels when pixelSizeOn is set. The window mw
        // x mh counts by its proportions and only when the window flag is true.
        double aw, ah, mw, mh;
        bool window;
        int w, h;
    };
    // Lengths become pixels as mm / 25.4 * resolution, rounded to nearest: 210 mm at 100 dpi is
    // 826.8, so 827. The A0 case would be about 19866 x 28087; 4305 x 6087 at 4 bytes a pixel is
    // 104818140 bytes, just under 100 MiB (104857600). In the window cases 300 * 10 / 40 gives the
    // height 75, and 1000 * 10 / 40 the width 250.
    const Case cases[] = {
        {"BMP of the area", Kind::Bmp, 100, 0, 0, 254, 127, 10, 5, false, 1000, 500},
        {"PCL of the paper, not the area", Kind::Pcl, 100, 0, 0, 254, 127, 10, 5, false, 827, 1169},
        {"600 dpi A0 BMP shrunk into 100 MiB", Kind::Bmp, 600, 0, 0, 841, 1189, 10, 5, false, 4305, 6087},
        {"TIFF has no memory limit", Kind::Tiff, 600, 0, 0, 841, 1189, 10, 5, false, 4961, 7016},
        {"user size", Kind::Tiff, 100, 1, 0, 254, 127, 10, 5, false, 100, 200},
        {"pixel size", Kind::Pcl, 100, 0, 1, 300.4, 200.6, 10, 5, false, 300, 201},
        {"window wider than the area: the height follows", Kind::Pcl, 100, 0, 1, 300, 200, 40, 10, true, 300, 75},
        {"BMP window taller than the area: the width follows", Kind::Bmp, 100, 0, 0, 254, 254, 10, 40, true, 250, 1000},
    };
    for (const Case& c : cases) {
        TsPlotParam p = plainParam();
        p.resolution = c.resolution;
        p.userSizeOn = c.userSizeOn;
        // Set in every case, though it counts only with userSizeOn: a user size used by mistake
        // would show up as 100 x 200.
        p.userWidth = 25.4;
        p.userHeight = 50.8;
        p.pixelSizeOn = c.pixelSizeOn;
        const rplot::Size s = rplot::pixelSize(c.kind, p, c.aw, c.ah, c.mw, c.mh, c.window);
        EXPECT_EQ(s.w, c.w) << c.what;
        EXPECT_EQ(s.h, c.h) << c.what;
    }
}

TEST(RasterPlotRules, BmpRowsFollowTheRotation)
{
    const Coded c(300, 200);
    ASSERT_EQ(rplot::writeBmp("r90.bmp", c.w, c.h, c.px.data(), 90, false, 100), 0);
    std::vector<uint8_t> b = fileBytes("r90.bmp");
    // The turned picture is 200 wide, and 200 * 3 = 600 is a multiple of 4, so these rows have no
    // padding.
    ASSERT_EQ(b.size(), 54u + 300u * 600u);
    EXPECT_EQ(le32(b, 18), 200u);
    EXPECT_EQ(le32(b, 22), 300u);
    // The resolution field is in pixels per metre: 100 / 0.0254 = 3937.
    EXPECT_EQ(le32(b, 38), 3937u);
    // Written row j is render column j, read from the top down (B, G, R).
    for (int j : {0, 1, 299})
        for (int i : {0, 1, 199}) {
            // BMP rows run from the bottom up, so render column 0 becomes the bottom row and the
            // render's top edge the left side: a quarter turn counterclockwise.
            const uint8_t* src = c.at(j, 199 - i);
            const size_t at = 54 + size_t(j) * 600 + size_t(i) * 3;
            ASSERT_EQ(b[at], src[2]) << j << "," << i;
            ASSERT_EQ(b[at + 1], src[1]) << j << "," << i;
            ASSERT_EQ(b[at + 2], src[0]) << j << "," << i;
        }
    EXPECT_NE(runTool("gdalinfo r90.bmp").find("Size is 200, 300"), std::string::npos);

    ASSERT_EQ(rplot::writeBmp("r270.bmp", c.w, c.h, c.px.data(), 270, false, 100), 0);
    b = fileBytes("r270.bmp");
    // At 270 the file starts at the render's bottom right corner and runs up that column. Offset 2
    // is red and offset 1 green, because BMP stores B, G, R.
    EXPECT_EQ(b[54 + 2], c.at(299, 0)[0]);
    EXPECT_EQ(b[54 + 1], c.at(299, 0)[1]);
    EXPECT_EQ(b[54 + 5 * 3 + 1], c.at(299, 5)[1]);
    ASSERT_EQ(rplot::writeBmp("r180.bmp", c.w, c.h, c.px.data(), 180, false, 100), 0);
    // At 180 the file starts at the top right corner and runs leftwards, so the second pixel comes
    // from x = 298.
    b = fileBytes("r180.bmp");
    EXPECT_EQ(b[54 + 2], c.at(299, 199)[0]);
    EXPECT_EQ(b[54 + 1], c.at(299, 199)[1]);
    EXPECT_EQ(b[54 + 3 + 2], c.at(298, 199)[0]);

    // Rows of 301 and 302 pixels are padded with 1 and 2 zero bytes.
    for (int w : {301, 302}) {
        const Coded o(w, 2);
        const std::string name = "pad" + std::to_string(w) + ".bmp";
        ASSERT_EQ(rplot::writeBmp(name.c_str(), o.w, o.h, o.px.data(), 0, false, 100), 0);
        b = fileBytes(name);
        // The padding equals w % 4, since 3 * w + w is a multiple of 4: 301 gives 903 + 1 = 904
        // and 302 gives 906 + 2 = 908.
        const size_t row = size_t(w) * 3 + size_t(w % 4);
        ASSERT_EQ(b.size(), 54 + 2 * row);
        EXPECT_EQ(le32(b, 2), 54 + 2 * row);
        for (size_t k = size_t(w) * 3; k < row; ++k)
            EXPECT_EQ(b[54 + k], 0);
        EXPECT_EQ(b[54 + row + 1], 1);  // row 1 from the bottom: G = y
    }
    // Another angle writes the headers alone, sized as for rotation 0.
    ASSERT_EQ(rplot::writeBmp("r45.bmp", c.w, c.h, c.px.data(), 45, false, 100), 0);
    b = fileBytes("r45.bmp");
    ASSERT_EQ(b.size(), 54u);
    EXPECT_EQ(le32(b, 18), 300u);
    EXPECT_EQ(le32(b, 22), 200u);
}

TEST(RasterPlotRules, MonochromeBmpWeighsBlueMost)
{
    // One pure blue and one pure red pixel, then the spare byte.
    std::vector<uint8_t> px = {0, 0, 255, 255, 255, 0, 0, 255, 0};
    ASSERT_EQ(rplot::writeBmp("mono.bmp", 2, 1, px.data(), 0, true, 100), 0);
    const std::vector<uint8_t> b = fileBytes("mono.bmp");
    // Blue weighs 0.6, so 255 becomes 153 in all three bytes of the first pixel. Red weighs about
    // a tenth: 25.5 comes out as 25.
    EXPECT_EQ(b[54], 153);
    EXPECT_EQ(b[56], 153);
    EXPECT_EQ(b[57], 25);
}

// At 270 writeTiff turns the picture the way writeBmp and writePcl do at 90: the render's
// rightmost column becomes the top row. The same angle therefore does not mean the same turn in
// every writer.
TEST(RasterPlotRules, TiffAtRotation270)
{
    const Coded c(640, 480);
    ASSERT_EQ(rplot::writeTiff("r270.tif", c.w, c.h, c.px.data(), 270, 150), 0);
    const std::vector<uint8_t> b = fileBytes("r270.tif");
    // Each row is its own strip. The 640 strip offsets start at 204 and the 640 byte counts follow
    // them, so the pixels begin at 204 + 2 * 4 * 640 = 5324.
    ASSERT_EQ(b.size(), 5324u + 640u * 1440u);
    EXPECT_EQ(tiffValue(b, 256), 480u);
    EXPECT_EQ(tiffValue(b, 257), 640u);
    EXPECT_EQ(tiffValue(b, 273), 204u);
    EXPECT_EQ(be32(b, 204), 5324u);
    EXPECT_EQ(be32(b, 204 + 4 * 639), 5324u + 639u * 1440u);
    EXPECT_EQ(be32(b, 204 + 4 * 640), 1440u);
    // Row 0 is the render's rightmost column from the top down.
    EXPECT_EQ(b[5324], c.at(639, 479)[0]);
    // TIFF stores R, G, B from the top row down, so offset 1 is green and the next row starts 480
    // * 3 = 1440 bytes further on.
    EXPECT_EQ(b[5324 + 1], c.at(639, 479)[1]);
    EXPECT_EQ(b[5324 + 3 + 1], c.at(639, 478)[1]);
    EXPECT_EQ(b[5324 + 1440], c.at(638, 479)[0]);
    const std::string info = runTool("tiffinfo r270.tif");
    EXPECT_NE(info.find("Image Width: 480 Image Length: 640"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << info;
    // The missing first letter lets the search catch both "Error" and "error".
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    const std::string gdal = runTool("gdalinfo r270.tif");
    EXPECT_NE(gdal.find("Size is 480, 640"), std::string::npos) << gdal;
    // Column 3, row 2 of the picture is render pixel (637, 476).
    EXPECT_EQ(runTool("gdallocationinfo -valonly r270.tif 3 2"), "125\n220\n" + std::to_string(10 + 2 + 20) + "\n");
}

// With one strip, offset and byte count have a count of 1, and a TIFF value that fits in four
// bytes must stand in the entry itself instead of being pointed to.
TEST(RasterPlotRules, OneRowTiffHoldsItsStripInTheEntry)
{
    const Coded c(5, 1);
    ASSERT_EQ(rplot::writeTiff("row.tif", c.w, c.h, c.px.data(), 0, 100), 0);
    const std::vector<uint8_t> b = fileBytes("row.tif");
    // The pixels begin at 204 + 2 * 4 * 1 = 212, the same sum as for taller pictures, and hold 5 *
    // 3 = 15 bytes.
    ASSERT_EQ(b.size(), 212u + 15u);
    EXPECT_EQ(tiffValue(b, 273), 212u);
    EXPECT_EQ(tiffValue(b, 279), 15u);
    const std::string info = runTool("tiffinfo row.tif");
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    EXPECT_EQ(runTool("gdallocationinfo -valonly row.tif 4 0"), "4\n0\n10\n");
}

// /dev/full opens normally but refuses the data with a full-disk error, so the writers must notice
// failed output and not just a failed open. The path in a folder that does not exist covers the
// failed open; both give 1.
TEST(RasterPlotRules, FullDiskFailsTheWriters)
{
    if (!fs::exists("/dev/full"))
        GTEST_FAIL() << "no /dev/full to write a full disk to";
    const Coded c(64, 64);
    const TsPlotParam p = plainParam();
    EXPECT_EQ(rplot::writeBmp("/dev/full", c.w, c.h, c.px.data(), 0, false, 100), 1);
    EXPECT_EQ(rplot::writeTiff("/dev/full", c.w, c.h, c.px.data(), 0, 100), 1);
    EXPECT_EQ(rplot::writePcl("/dev/full", c.w, c.h, c.px.data(), p), 1);
    EXPECT_EQ(rplot::writeTiff("nofolder/x.tif", c.w, c.h, c.px.data(), 0, 100), 1);
}

// The PCL job cut into its commands: every raster row and the size.
struct PclJob {
    // The value -1 means that no size command was found.
    int width = -1, height = -1;
    std::vector<std::vector<uint8_t>> rows;
    bool ends = false;
};

PclJob parsePcl(const std::vector<uint8_t>& b, size_t from)
{
    PclJob job;
    const std::string s(b.begin(), b.end());
    // The search begins at the first raster command past from, which lets the caller step over a
    // start string with escapes of its own. If there is none, the loop is not entered and the job
    // stays empty.
    size_t at = s.find("\x1b*r", from);
    for (; at != std::string::npos; at = s.find('\x1b', at + 1)) {
        int a = 0, c = 0;
        // Both numbers must match, so other commands with the same beginning, such as the one with
        // 500.000000h, fall through: the scan stops at the point after one number.
        if (std::sscanf(s.c_str() + at, "\x1b*r%ds%dT", &a, &c) == 2) {
            job.width = a;
            job.height = c;
        } else if (std::sscanf(s.c_str() + at, "\x1b*b%dW", &a) == 1 && s.compare(at, 3, "\x1b*b") == 0 &&
                   s[at + 3 + std::to_string(a).size()] == 'W') {
            // sscanf returns 1 whether or not a W follows the number, hence the separate test
            // above. The data starts after the three lead characters, the digits of the count and
            // the W.
            const size_t data = at + 4 + std::to_string(a).size();
            job.rows.emplace_back(b.begin() + long(data), b.begin() + long(std::min(b.size(), data + size_t(a))));
            // Jumps over the row, so that the next search starts on the byte after it. Pixel bytes
            // can equal the escape character (27, as in column 27 of a Coded picture) and would
            // otherwise be taken for commands.
            at = data + size_t(a) - 1;
        } else if (s.compare(at, 4, "\x1b*rC") == 0) {
            job.ends = true;
        }
    }
    return job;
}

TEST(RasterPlotRules, PclAtRotation90)
{
    const Coded c(1000, 500);
    TsPlotParam p = plainParam();
    p.rotation = 90;
    p.startStringOn = 1;
    // A string of 255 characters keeps every one of them.
    std::string start = "esc%-12345X@PJL ENTER ESCE";
    // The beginning is 26 characters long and the end 3, so 226 fillers bring the string to 255.
    // An escape word at the very end shows that the last characters are converted too.
    start += std::string(255 - start.size() - 3, 'x') + "EsC";
    TqStrCpy(p.startString, start.c_str(), sizeof p.startString);
    p.endStringOn = 1;
    std::memset(p.endString, 'y', sizeof p.endString);  // no terminator: read no further than the field
    ASSERT_EQ(rplot::writePcl("r90.pcl", c.w, c.h, c.px.data(), p), 0);
    const std::vector<uint8_t> b = fileBytes("r90.pcl");
    const std::string s(b.begin(), b.end());
    // The literal is split before E because E is a hex digit and would be read as part of the \x1b
    // escape. The writer ends the string with a newline.
    std::string expected = "\x1b%-12345X@PJL ENTER \x1b" "E" + std::string(255 - 26 - 3, 'x') + "\x1b\n";
    ASSERT_EQ(s.compare(0, expected.size(), expected), 0) << s.substr(0, 40);
    // The orientation command keeps 0 although rotation is 90: the writer turns the pixels itself,
    // as the rows below show.
    EXPECT_EQ(s.compare(expected.size(), 15, "\x1b&l0O\x1b*r0F\x1b&l0E"), 0);
    EXPECT_NE(s.find("\x1b*t100R"), std::string::npos);
    EXPECT_NE(s.find("\x1b*r500.000000h1000.000000V"), std::string::npos);
    // The length 11 is given because the data holds zero bytes, which would end the literal early.
    EXPECT_NE(s.find(std::string("\x1b*v6W\0\3\0\x08\x08\x08", 11)), std::string::npos);
    const PclJob job = parsePcl(b, expected.size());
    EXPECT_EQ(job.width, 500);
    EXPECT_EQ(job.height, 1000);
    ASSERT_EQ(job.rows.size(), 1000u);
    for (const auto& row : job.rows)
        ASSERT_EQ(row.size(), 1500u);
    // Row 0: the rightmost column from the top down, R, G, B.
    EXPECT_EQ(job.rows[0][0], c.at(999, 499)[0]);
    EXPECT_EQ(job.rows[0][1], c.at(999, 499)[1]);
    EXPECT_EQ(job.rows[0][2], c.at(999, 499)[2]);
    EXPECT_EQ(job.rows[1][4], c.at(998, 498)[1]);
    EXPECT_TRUE(job.ends);
    // All 256 bytes of the unterminated field come out, followed by the newline.
    EXPECT_EQ(s.substr(s.size() - 257), std::string(256, 'y') + "\n");
}

// One parameter block and one set of colour globals run through the whole test, so each step
// builds on the settings before it; moving a step changes what it checks.
TEST(RasterPlotRules, PclPixelsFramePensAndMonochrome)
{
    TsPlotParam p = plainParam();
    // With marginSwitch1 at 0 pclPixels paints a frame 3 pixels wide, white unless marginSwitch3
    // is set. In a 7 x 7 picture that leaves a single pixel to observe.
    p.marginSwitch1 = 0;
    TgColorEnv.background = _Dcolor{0, 0, 120};
    TgColorEnv.gradient = 0;
    TgBkgdImage.on = 0;
    TgColorEnv.palette[3] = _Dcolor{1, 2, 3};
    TgColorEnv.palette[4] = _Dcolor{4, 5, 6};
    const auto pixels = [](std::initializer_list<std::array<uint8_t, 3>> inner) {
        // 7 x 7: a frame of 3 around one pixel in the middle.
        std::vector<uint8_t> px(7 * 7 * 4 + 1, 90);
        // Only the first colour of the list is used. It goes to byte (3 * 7 + 3) * 4 = 96, the
        // middle pixel.
        const auto it = inner.begin();
        std::copy(it->begin(), it->end(), px.begin() + (3 * 7 + 3) * 4);
        return px;
    };
    std::vector<uint8_t> px = pixels({{{100, 150, 200}}});
    rplot::pclPixels(7, 7, px.data(), p);
    EXPECT_EQ(px[0], 255);  // white frame
    EXPECT_EQ(px[(3 * 7 + 3) * 4 + 1], 150);
    p.marginSwitch3 = 1;
    // Nearly white is enough: the largest difference from 255 is 5. The pixel takes the pen in
    // penMap[15], here palette entry 3, whose red is 1.
    px = pixels({{{255, 252, 250}}});
    p.penMap[15] = 3;
    rplot::pclPixels(7, 7, px.data(), p);
    EXPECT_EQ(px[(6 * 7 + 6) * 4], 0);  // black frame
    EXPECT_EQ(px[(3 * 7 + 3) * 4], 1);
    px = pixels({{{2, 5, 118}}});  // the background within 5
    // The differences from the background are 2, 5 and 2, so the pixel takes the pen in
    // penMap[16], here palette entry 4 with blue 6.
    p.penMap[16] = 4;
    rplot::pclPixels(7, 7, px.data(), p);
    EXPECT_EQ(px[(3 * 7 + 3) * 4 + 2], 6);
    // A pen-map entry outside the palette leaves the pixel.
    px = pixels({{{0, 0, 0}}});
    p.penMap[16] = 9999;
    rplot::pclPixels(7, 7, px.data(), p);
    EXPECT_EQ(px[(3 * 7 + 3) * 4 + 2], 0);
    // Monochrome: colours go black, black and the background white (then
    // the white pen).
    p.monochrome = 1;
    p.penMap[15] = 15;
    px = pixels({{{100, 150, 200}}});
    rplot::pclPixels(7, 7, px.data(), p);
    EXPECT_EQ(px[(3 * 7 + 3) * 4], 0);
    TgColorEnv.gradient = 1;
    // Three pixels: the background colour, a near black and a dark red. With the gradient on, the
    // first counts as an ordinary colour and goes black, while 3, 4, 5 is still close enough to
    // black to go white.
    std::vector<uint8_t> mono = {0, 0, 120, 255, 3, 4, 5, 255, 100, 0, 0, 255, 0};
    rplot::monochrome(3, 1, mono.data());
    EXPECT_EQ(mono[0], 0);  // a gradient has no background colour
    EXPECT_EQ(mono[4], 255);
    EXPECT_EQ(mono[8], 0);
}

TEST(RasterPlotRules, EscapeStrings)
{
    char field[256];
    // One byte longer than the field, because a field filled to its last byte without a terminator
    // yields 256 characters plus the closing zero.
    char out[257];
    // The word is matched in any mix of cases and shrinks to one escape byte; an incomplete word,
    // as in the second string, is copied as it stands.
    TqStrCpy(field, "escEscESCx", sizeof field);
    rplot::escapeString(field, out);
    EXPECT_STREQ(out, "\x1b\x1b\x1bx");
    TqStrCpy(field, "ES", sizeof field);
    rplot::escapeString(field, out);
    EXPECT_STREQ(out, "ES");
}


// Sets up a 100 x 100 view of a square on a blue background, and plot globals under which the area
// gives 200 x 200 pixels (50.8 / 25.4 * 100).
class RasterPlot : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the scene would be built on a library that did not start.
        if (HasFatalFailure())
            return;
        morvel::test::squareScene(100, 100);
        // The drawing: the view-plane square -10 .. 10.
        const float extents[4] = {-10, 10, -10, 10};
        std::copy(extents, extents + 4, pub().devExtents);
        TgPlotParam = plainParam();
        TgPlotParam.withBackground = 1;
        TgPlotArea = TsPlotArea{0, 50.8f, 0, 50.8f};
    }
};

TEST_F(RasterPlot, BmpOfTheAreaShowsTheDrawingAndPutsTheViewBack)
{
    const DspView before = *pub().curView;
    // An unusual value, so that putting the old one back can be told from clearing it to 0.
    TgPrintActive = 7;
    TgPlotParam.marginSwitch1 = 0;
    ASSERT_EQ(PlotBmp("plot.bmp"), 0);
    const std::vector<uint8_t> b = fileBytes("plot.bmp");
    ASSERT_EQ(b.size(), 54u + 200u * 600u);
    // Row 100, pixel 100, red byte. The corner check below reads offset 0 of its pixel, which is
    // blue.
    EXPECT_EQ(b[54 + 100 * 600 + 100 * 3 + 2], 250);  // the square in the middle
    EXPECT_EQ(b[54], 120);                            // the background in the corner
    EXPECT_EQ(std::memcmp(pub().curView, &before, sizeof before), 0);
    EXPECT_EQ(TgPrintActive, 7);
    EXPECT_EQ(TgPlotArea.x1, 210.0f);  // the whole paper stays
    EXPECT_NE(runTool("gdalinfo plot.bmp").find("Size is 200, 200"), std::string::npos);
    EXPECT_GL_CLEAN();
}

TEST_F(RasterPlot, EmptyDrawingTakesTheScaleOfAFixedBackgroundImage)
{
    ASSERT_EQ(PlotBmp("measured.bmp"), 0);
    // Minimum above maximum on both axes marks an empty extent.
    const float empty[4] = {1e12f, -1e12f, 1e12f, -1e12f};
    std::copy(empty, empty + 4, pub().devExtents);
    TgBkgdImage.mode = 4;
    // The image is 20 wide, like the measured drawing from -10 to 10, so both plots must have the
    // same scale and come out byte for byte alike.
    TgBkgdImage.size = 20;
    ASSERT_EQ(PlotBmp("image.bmp"), 0);
    EXPECT_EQ(fileBytes("image.bmp"), fileBytes("measured.bmp"));
}

TEST_F(RasterPlot, WindowOfDevicePointsFillsThePlot)
{
    // Window pixels 30 to 70 lie inside the square (25 to 75).
    TgPlotParam.areaMode = 2;
    // The window is 40 x 40 and so as square as the area; the plot keeps 200 x 200 pixels. All
    // four corners must show the square's red, where the plot of the whole drawing shows
    // background.
    const float corners[4] = {30, 70, 30, 70};
    std::copy(corners, corners + 4, TgPlotParam.windowCorners);
    const DspView before = *pub().curView;
    ASSERT_EQ(PlotBmp("window.bmp"), 0);
    const std::vector<uint8_t> b = fileBytes("window.bmp");
    ASSERT_EQ(b.size(), 54u + 200u * 600u);
    for (size_t at : {size_t(0), size_t(199 * 3), size_t(199 * 600), size_t(199 * 600 + 199 * 3)})
        EXPECT_EQ(b[54 + at + 2], 250) << at;
    EXPECT_EQ(std::memcmp(pub().curView, &before, sizeof before), 0);
    EXPECT_GL_CLEAN();
}

TEST_F(RasterPlot, NothingOfNoSizeIsRendered)
{
    // PlotBmp reports an empty size with 2, while the sheet, TIFF and PCL plots return 1.
    TgPlotArea = TsPlotArea{0, 0, 0, 0};
    EXPECT_EQ(PlotBmp("zero.bmp"), 2);
    EXPECT_FALSE(fs::exists("zero.bmp"));
    TgPlotArea = TsPlotArea{0, 50.8f, 0, 50.8f};
    TgPlotParam.areaMode = 1;
    TgPlotParam.paperWidth = 0;
    EXPECT_EQ(PlotSheetBmp("sheet.bmp", 100, 100), 1);
    EXPECT_FALSE(fs::exists("sheet.bmp"));
    // Starting from fresh parameters also drops the areaMode set above.
    TgPlotParam = plainParam();
    TgPlotParam.paperWidth = 0;
    EXPECT_EQ(PlotTiff("zero.tif"), 1);
    EXPECT_EQ(PlotPcl("zero.pcl"), 1);
    EXPECT_FALSE(fs::exists("zero.tif"));
}

TEST_F(RasterPlot, TiffOfThePaperTurned)
{
    // A paper of 127 x 101.6 mm at 50 dpi renders 250 x 200, written 200 x 250.
    TgPlotParam.paperWidth = 127;
    TgPlotParam.paperHeight = 101.6;
    TgPlotParam.resolution = 50;
    TgPlotParam.rotation = 270;
    ASSERT_EQ(PlotTiff("plot.tif"), 0);
    const std::string info = runTool("tiffinfo plot.tif");
    EXPECT_NE(info.find("Image Width: 200 Image Length: 250"), std::string::npos) << info;
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    EXPECT_NE(runTool("gdalinfo plot.tif").find("Size is 200, 250"), std::string::npos);
    EXPECT_EQ(runTool("gdallocationinfo -valonly plot.tif 100 125"), "250\n0\n0\n");
    EXPECT_EQ(TgPrintActive, 0);
    EXPECT_GL_CLEAN();
}

TEST_F(RasterPlot, PclOfThePaper)
{
    // 101.6 x 50.8 mm at 100 dpi renders 400 x 200 pixels, and the rotation writes them as 400
    // rows of 200 * 3 = 600 bytes.
    TgPlotParam.paperWidth = 101.6;
    TgPlotParam.paperHeight = 50.8;
    TgPlotParam.rotation = 90;
    TgPlotParam.marginSwitch1 = 0;
    ASSERT_EQ(PlotPcl("plot.pcl"), 0);
    const PclJob job = parsePcl(fileBytes("plot.pcl"), 0);
    EXPECT_EQ(job.width, 200);
    EXPECT_EQ(job.height, 400);
    ASSERT_EQ(job.rows.size(), 400u);
    for (const auto& row : job.rows)
        ASSERT_EQ(row.size(), 600u);
    // The 3-pixel frame is white; the square's middle red.
    EXPECT_EQ(job.rows[0][0], 255);
    EXPECT_EQ(job.rows[200][300], 250);
    EXPECT_EQ(job.rows[200][301], 0);
    EXPECT_TRUE(job.ends);
}

TEST_F(RasterPlot, TiffForKwelIsLandscape)
{
    // The portrait page of 210 x 297 mm comes out with its sides exchanged although rotation is 0:
    // 297 / 25.4 * 10 = 116.9 gives 117, and 210 gives 83.
    TgPlotParam.resolution = 10;
    ASSERT_EQ(PlotTiffForKwel("kwel.tif"), 0);
    EXPECT_NE(runTool("tiffinfo kwel.tif").find("Image Width: 117 Image Length: 83"), std::string::npos);
    // With pixelSizeOn the picture takes the 100 x 100 of the view and no longer depends on paper
    // or resolution.
    TgPlotParam.pixelSizeOn = 1;
    ASSERT_EQ(PlotTiffForKwel("window.tif"), 0);
    EXPECT_NE(runTool("tiffinfo window.tif").find("Image Width: 100 Image Length: 100"), std::string::npos);
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(PlotTiffForKwel("/dev/full"), 1);
    }
}

}  // namespace
