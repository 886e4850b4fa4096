// Clears of the screen device and its pixel and text mappings.

#include <morvel/disp/attributes.h>
#include <morvel/disp/config.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/images.h>
#include <morvel/disp/plot_settings.h>

#include <cstdlib>

#include "gl/screen_test.h"

namespace {

using morvel::test::ScreenTest;

class ClearAtLevel : public morvel::test::ScreenAtLevel {};

TEST_F(ScreenTest, ViewClearStaysInsideTheViewAndWholeWindowClearsAll)
{
    ASSERT_EQ(diSetVuPort(0, 0.0, 0.0, 0.5, 1.0), 0);  // left half
    DspSetVu();
    EXPECT_EQ(pub().devTable.clearRect(0, 0, 0, _Dcolor{200, 0, 0}, nullptr), 0);
    EXPECT_EQ(readPixel(10, 64)[0], 200);
    EXPECT_TRUE(isBackground(120, 64));
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);

    EXPECT_EQ(pub().devTable.clearRect(1, 0, 0, _Dcolor{0, 200, 0}, nullptr), 0);
    EXPECT_EQ(readPixel(120, 64)[1], 200);
}

TEST_P(ClearAtLevel, PrintWithoutBackgroundClearsWhiteAndSwitchesTheImageOff)
{
    std::strcpy(TgBkgdImage.name, "paper.png");
    TgBkgdImage.on = 1;
    TgPrintNoBackground = 1;
    pub().devTable.clearRect(0, 1, 1, _Dcolor{0, 0, 90}, nullptr);
    TgPrintNoBackground = 0;
    const auto px = readPixel(64, 64);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(TgBkgdImage.on, 0);
}

TEST_P(ClearAtLevel, ClearLeavesXorDrawing)
{
    diDrawModeSet(3);
    ASSERT_NE(YkDispPriVars::get(nullptr).xorOn, 0);
    pub().devTable.clear(0, _Dcolor{1, 2, 3}, nullptr, 0);
    EXPECT_EQ(YkDispPriVars::get(nullptr).xorOn, 0);
    EXPECT_EQ(glIsEnabled(GL_COLOR_LOGIC_OP), GL_FALSE);
    EXPECT_EQ(readPixel(3, 3)[2], 3);
}

TEST_F(ScreenTest, PixelMappingNestsAndRemembersItsOrigin)
{
    GLdouble m[16];
    ddSetPixelMapping(1, 1);
    EXPECT_EQ(YkDispPriVars::get(nullptr).pixelMapDepth, 1);
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_LT(m[5], 0);  // y grows downward from the top edge
    ddSetPixelMapping(0, 2);
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_LT(m[5], 0);
    EXPECT_EQ(YkDispPriVars::get(nullptr).pixelMapDepth, 1);
    ddRestoreMapping();
    EXPECT_EQ(YkDispPriVars::get(nullptr).pixelMapDepth, 0);
    // One restore too many changes nothing and leaves GL's stacks whole.
    ddRestoreMapping();
    EXPECT_EQ(YkDispPriVars::get(nullptr).pixelMapDepth, 0);
    EXPECT_GL_CLEAN();
}

TEST_F(ScreenTest, TextMappingWorksInPixelsAndGivesTheViewBack)
{
    const DspView saved = view();
    const _Dmatrix3 savedMat = pub().viewMat;
    DspView& v = view();
    v.front = 100;
    v.back = -100;
    v.eye = 200;
    textMappingPush(1, -1e6);  // beyond the back plane
    EXPECT_EQ(view().xScale, 1.0f);
    EXPECT_EQ(pub().viewMat.flag, 1);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], 2.0 / 128.0, 1e-12);
    EXPECT_NEAR(m[14], 0.99999, 1e-6);  // clamped
    textMappingPop();
    EXPECT_EQ(view().xScale, saved.xScale);
    EXPECT_EQ(view().front, 100.0f);
    EXPECT_EQ(std::memcmp(&pub().viewMat, &savedMat, sizeof savedMat), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, ClearAtLevel, ::testing::Values(15, 32));

constexpr uint8_t kRed[3] = {255, 0, 0}, kGreen[3] = {0, 255, 0}, kBlue[3] = {0, 0, 255},
                  kYellow[3] = {255, 255, 0};
constexpr uint8_t kPlain[3] = {10, 20, 30};  // the fixture's background

// Background quads at the shader levels, drawn through the textured quads
// with the library's buffers where the level has them.
class Background : public morvel::test::ScreenBuffersAtLevel {
protected:
    void expectRgb(int x, int y, const uint8_t (&c)[3], int tolerance = 3)
    {
        const auto px = readPixel(x, y);
        EXPECT_TRUE(std::abs(px[0] - c[0]) <= tolerance && std::abs(px[1] - c[1]) <= tolerance &&
                    std::abs(px[2] - c[2]) <= tolerance)
            << "(" << x << "," << y << ") is " << int(px[0]) << "," << int(px[1]) << "," << int(px[2])
            << ", not " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    }

    // The image's own corners in the view's corners.
    void expectImageCorners()
    {
        expectRgb(4, 123, kRed);
        expectRgb(123, 123, kGreen);
        expectRgb(4, 4, kBlue);
        expectRgb(123, 4, kYellow);
    }

    void clearWithImage()
    {
        ASSERT_EQ(pub().devTable.clearRect(0, 1, 0, _Dcolor{kBackground[0], kBackground[1], kBackground[2]},
                                           nullptr),
                  0);
        glFinish();
    }
};


// A side x side image, top left red, top right green, bottom left blue,
// bottom right yellow.
void saveQuadrants(const char* name, int side)
{
    const uint8_t* colours[4] = {kRed, kGreen, kBlue, kYellow};
    std::vector<uint8_t> block(size_t(side) * side * 4);
    for (int row = 0; row < side; ++row)  // rows from the bottom up
        for (int x = 0; x < side; ++x) {
            const uint8_t* c = colours[(row >= side / 2 ? 0 : 2) + (x >= side / 2 ? 1 : 0)];
            uint8_t* p = &block[(size_t(row) * side + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    ASSERT_EQ(diImageSave(name, side, side, block.data()), 0);
}

TEST_P(Background, GradientDrawsItsFourCornerColours)
{
    TgColorEnv.cornerSW = {200, 0, 0};
    TgColorEnv.cornerSE = {0, 200, 0};
    TgColorEnv.cornerNW = {0, 0, 200};
    TgColorEnv.cornerNE = {200, 200, 200};
    ASSERT_EQ(pub().devTable.clearRect(0, 0, 1, _Dcolor{kPlain[0], kPlain[1], kPlain[2]}, nullptr), 0);
    glFinish();
    if (level() < 20) {
        for (int k = 0; k < 4; ++k)
            expectRgb(k % 2 ? 127 : 0, k / 2 ? 127 : 0, kPlain, 0);
        return;
    }
    expectRgb(0, 0, {200, 0, 0});
    expectRgb(127, 0, {0, 200, 0});
    expectRgb(0, 127, {0, 0, 200});
    expectRgb(127, 127, {200, 200, 200});
    expectRgb(64, 64, {100, 100, 100});
    // The gradient's program is not left in use for what comes next.
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_GL_CLEAN();
}

INSTANTIATE_TEST_SUITE_P(Levels, Background, ::testing::Values(15, 20, 21, 32));

class BackgroundImage : public Background {};

// The 32 x 32 image in the 128 x 128 view, read near the corners (where a
// stretched or tiled image shows its own corners) and around the centre.
TEST_P(BackgroundImage, ImageIsPlacedByEachMode)
{
    saveQuadrants("bg.png", 32);
    std::strcpy(TgBkgdImage.name, "bg.png");
    TgBkgdImage.on = 1;

    TgBkgdImage.mode = 1;  // centre: the image's own size in the middle
    clearWithImage();
    expectRgb(56, 72, kRed);
    expectRgb(72, 72, kGreen);
    expectRgb(56, 56, kBlue);
    expectRgb(72, 56, kYellow);
    expectRgb(4, 4, kPlain, 0);
    expectRgb(123, 123, kPlain, 0);

    TgBkgdImage.mode = 3;  // stretch: the whole view
    clearWithImage();
    expectImageCorners();
    expectRgb(68, 68, kGreen);

    TgBkgdImage.mode = 2;  // tile: four times four images of their own size
    clearWithImage();
    expectImageCorners();
    expectRgb(68, 68, kBlue);
    expectRgb(92, 60, kGreen);

    TgBkgdImage.mode = 4;  // fixed width: 64 units, one unit a pixel
    TgBkgdImage.size = 64;
    clearWithImage();
    expectRgb(40, 88, kRed);
    expectRgb(88, 40, kYellow);
    expectRgb(28, 64, kPlain, 0);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_GL_CLEAN();
}

// Placements that need the image's size keep the plain background when the
// size cannot be read; so do modes outside 1 to 5.
TEST_P(BackgroundImage, UnreadableImageOrUnknownModeLeavesThePlainBackground)
{
    std::strcpy(TgBkgdImage.name, "gone.png");
    TgBkgdImage.on = 1;
    TgBkgdImage.size = 64;
    for (int mode : {1, 4, 5, 2, 3}) {
        TgBkgdImage.mode = mode;
        clearWithImage();
        expectRgb(64, 64, kPlain, 0);
    }
    saveQuadrants("bg.png", 32);
    std::strcpy(TgBkgdImage.name, "bg.png");
    for (int mode : {0, 6}) {
        TgBkgdImage.mode = mode;
        clearWithImage();
        expectRgb(64, 64, kPlain, 0);
    }
    EXPECT_GL_CLEAN();
}

INSTANTIATE_TEST_SUITE_P(Levels, BackgroundImage, ::testing::Values(20, 21, 32));

}  // namespace
