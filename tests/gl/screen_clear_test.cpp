// Clears of the screen device and its pixel and text mappings.

#include <morvel/disp/attributes.h>
#include <morvel/disp/config.h>
#include <morvel/disp/plot_settings.h>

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

}  // namespace
