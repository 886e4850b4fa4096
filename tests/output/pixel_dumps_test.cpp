// Pixel dumps read back byte by byte and by gdalinfo, the depth text file,
// and the pixel effects on small images.
#include <morvel/core.h>
#include <morvel/disp/image_buffer.h>
#include <morvel/disp/osr.h>

#include "file_checks.h"
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using morvel::test::fileBytes;
using morvel::test::le32;
using morvel::test::runTool;




std::vector<uint8_t> rgbaRamp(int width, int height)
{
    std::vector<uint8_t> px(size_t(width) * height * 4 + 1);
    for (int i = 0; i < width * height; ++i)
        for (int ch = 0; ch < 4; ++ch)
            px[size_t(i) * 4 + ch] = uint8_t(10 * i + ch + 1);
    return px;
}

TEST(PixelDumps, BmpRowsArePaddedAndReadable)
{
    struct Case {
        int width, height;
        uint32_t size;
        int padding;
    };
    for (const Case& c : {Case{3, 1, 66, 3}, Case{4, 2, 78, 0}}) {
        std::vector<uint8_t> px = rgbaRamp(c.width, c.height);
        const std::string name = "dump" + std::to_string(c.width) + ".bmp";
        ASSERT_EQ(diOSRPixels2File(c.width, c.height, px.data(), name.c_str()), 0);
        const std::vector<uint8_t> b = fileBytes(name.c_str());
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(le32(b, 2), c.size);
        EXPECT_EQ(le32(b, 10), 54u);
        EXPECT_EQ(le32(b, 18), uint32_t(c.width));
        EXPECT_EQ(le32(b, 22), uint32_t(c.height));
        EXPECT_EQ(b[28], 24);
        EXPECT_EQ(le32(b, 38), 3780u);
        const size_t row = size_t(c.width) * 3 + size_t(c.padding);
        for (int y = 0; y < c.height; ++y) {
            // Bottom row first, B G R, alpha dropped, then zero padding.
            const size_t at = 54 + size_t(y) * row;
            const size_t first = size_t(y) * c.width * 4;
            EXPECT_EQ(b[at], px[first + 2]);
            EXPECT_EQ(b[at + 1], px[first + 1]);
            EXPECT_EQ(b[at + 2], px[first]);
            for (int k = 0; k < c.padding; ++k)
                EXPECT_EQ(b[at + size_t(c.width) * 3 + size_t(k)], 0);
        }
        const std::string info = runTool("gdalinfo " + name);
        EXPECT_NE(info.find("Size is " + std::to_string(c.width) + ", " + std::to_string(c.height)),
                  std::string::npos)
            << info;
    }
}

TEST(PixelDumps, BmpWriterReportsWhatItCannotDo)
{
    std::vector<uint8_t> px = rgbaRamp(2, 2);
    EXPECT_EQ(diOSRPixels2Bmp(2, 2, nullptr, "none.bmp"), 0);
    EXPECT_FALSE(std::ifstream("none.bmp").good());
    EXPECT_EQ(diOSRPixels2Bmp(2, 2, px.data(), "no/such/folder/x.bmp"), 1);
    // A device that takes nothing: the failed write is reported.
    EXPECT_EQ(diOSRPixels2Bmp(2, 2, px.data(), "/dev/full"), 1);
    // Only the lower-case extension is the BMP writer's: the image writer
    // takes the others, and leaves the rows reversed.
    const std::vector<uint8_t> before = px;
    EXPECT_EQ(diOSRPixels2File(2, 2, px.data(), "upper.BMP"), 0);
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 8), std::vector<uint8_t>(before.begin() + 8, before.begin() + 16));
    const std::vector<uint8_t> upper = fileBytes("upper.BMP");
    ASSERT_GT(upper.size(), 26u);
    EXPECT_EQ(upper[0], 'B');
    EXPECT_EQ(le32(upper, 18), 2u);
    EXPECT_EQ(le32(upper, 22), 2u);
    EXPECT_EQ(diOSRPixels2File(2, 2, px.data(), "picture.png"), 0);
    EXPECT_NE(runTool("gdalinfo picture.png").find("Size is 2, 2"), std::string::npos);
    EXPECT_NE(diOSRPixels2File(2, 2, px.data(), "picture.unknown"), 0);
    EXPECT_EQ(diOSRPixels2Bmp(2, 0, px.data(), "empty.bmp"), 0);
    EXPECT_EQ(fileBytes("empty.bmp").size(), 54u);
}

TEST(PixelDumps, DepthGridAsPointsAndAsGrey)
{
    const float depth[6] = {0.5f, 1.0f, 2.0f, 3.0f, 1.5f, 4.0f};
    const _Dlimit3 box{10, 12, 20, 21, 0, 2};
    // Written with a decimal point whatever the host's locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    diOSRDepth2file(3, 2, 0.5, &box, depth, "depth.txt");
    std::setlocale(LC_NUMERIC, "C");
    std::ifstream in("depth.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    const std::vector<std::string> expected = {"10.000000 20.000000 0.500000", "10.500000 20.000000 1.000000",
                                               "11.000000 20.000000 2.000000", "10.000000 20.500000 3.000000",
                                               "10.500000 20.500000 1.500000", "11.000000 20.500000 4.000000"};
    EXPECT_EQ(lines, expected);

    // 1.0 is black; zmax gives 255; beyond zmax the low byte of the value.
    std::vector<uint8_t> grey(6 * 4);
    diPixelEffect_Depth2Color(3, 2, &box, depth, grey.data());
    const uint8_t values[6] = {63, 0, 255, uint8_t(382), 191, uint8_t(510)};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(grey[size_t(i) * 4], values[i]) << i;
        EXPECT_EQ(grey[size_t(i) * 4 + 1], values[i]);
        EXPECT_EQ(grey[size_t(i) * 4 + 3], 255);
    }
    // A box without depth range does not divide by zero.
    const _Dlimit3 flat{10, 12, 20, 21, 2, 2};
    diPixelEffect_Depth2Color(3, 2, &flat, depth, grey.data());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grey[size_t(i) * 4], 0) << i;

    diOSRDepth2Bmp(3, 2, &box, depth, "depth.bmp");
    const std::vector<uint8_t> b = fileBytes("depth.bmp");
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(b[54], 63);
    EXPECT_EQ(b[54 + 6], 255);
}

TEST(PixelEffects, BlursAverageTheNeighboursInsideTheImage)
{
    // Box blur of a 4 x 4 image with one value per pixel: a corner averages
    // its 3 x 3 inside block, an inner pixel its 4 x 4 inside part.
    std::vector<uint8_t> src(4 * 4 * 4), out(src.size());
    for (int i = 0; i < 16; ++i)
        for (int ch = 0; ch < 4; ++ch)
            src[size_t(i) * 4 + ch] = uint8_t(i * 10 + ch);
    diPixelEffect_BoxBlur(4, 4, src.data(), out.data());
    auto value = [](int x, int y) { return (y * 4 + x) * 10; };
    int corner = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            corner += value(x, y);
    EXPECT_EQ(out[0], corner / 9);
    EXPECT_EQ(out[3], (corner + 9 * 3) / 9);  // alpha is blurred too
    int inner = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            inner += value(x, y);
    EXPECT_EQ(out[(1 * 4 + 1) * 4], inner / 16);

    // A single pixel stays; a uniform image stays uniform under both blurs.
    const uint8_t one[4] = {7, 8, 9, 10};
    uint8_t oneOut[4] = {};
    diPixelEffect_BoxBlur(1, 1, one, oneOut);
    EXPECT_EQ(std::vector<uint8_t>(oneOut, oneOut + 4), std::vector<uint8_t>(one, one + 4));
    const std::vector<uint8_t> uniform(7 * 5 * 4, 77);
    std::vector<uint8_t> g(uniform.size()), bx(uniform.size());
    diPixelEffect_GaussianBlur(7, 5, uniform.data(), g.data());
    diPixelEffect_BoxBlur(7, 5, uniform.data(), bx.data());
    EXPECT_EQ(g, uniform);
    EXPECT_EQ(bx, uniform);

    // The Gaussian corner: weights 41 26 7 / 26 16 4 / 7 4 1 over a step.
    std::vector<uint8_t> step(5 * 5 * 4, 0);
    step[0] = 255;
    diPixelEffect_GaussianBlur(5, 5, step.data(), g.data());
    EXPECT_EQ(g[0], uint8_t(255.0f * 41 / 132));
}

TEST(PixelEffects, GreyScaleWeighsTheChannels)
{
    uint8_t px[8] = {100, 50, 200, 9, 255, 255, 255, 1};
    diPixelEffect_GreyScale(2, 1, px);
    const uint8_t grey = uint8_t(0.3f * 100 + 0.6f * 50 + 0.1f * 200);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 8), (std::vector<uint8_t>{grey, grey, grey, 9, 255, 255, 255, 1}));
}

}  // namespace
