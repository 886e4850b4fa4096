/*
 * Drives the start, next and end calls of two chains of depth layers, base and tool, and checks
 * the pixels, published texture ids and GL state they produce. A start call opens a chain, a next
 * call closes the layer it names and goes on to the following one, and an end call closes the last
 * layer and stops drawing. Results are read from the library's own blocks through pub() and pri(),
 * so each check depends on the calls made before it.
 */
#include "rt_fixture.h"

#include <vector>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/rt.h>
#include <morvel/disp/rt_echo.h>
#include <morvel/disp/shader.h>
#include <morvel/gl.h>

using morvel::test::RtTest;

namespace {

// A window-filling quad at NDC depth z over x0..x1.
void quad(float x0, float x1, float z)
{
    glBegin(GL_QUADS);
    glVertex3f(x0, -1, z);
    glVertex3f(x1, -1, z);
    glVertex3f(x1, 1, z);
    glVertex3f(x0, 1, z);
    glEnd();
}

// Needs an active shader, so it is called after a start or next call. With the identity matrix the
// vertex coordinates are already NDC. The assertion returns from this helper only, not from the
// calling test.
void identityMatrices()
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_NE(DspShdrActive, nullptr);
    DspShdrActive->setUniform("ykuProjModelViewMat", identity);
}

std::vector<float> redRow(const YK::OSR::RenderColorTarget& t)
{
    // Four floats per pixel put the red of pixel x in the bottom row at 4 * x, for example index
    // 256 for x = 64. One row is enough because the quads span the full height.
    std::vector<float> rgba(size_t(t.width()) * t.height() * 4);
    EXPECT_EQ(t.pixels(rgba.data(), rgba.size()), 0);
    std::vector<float> row;
    for (uint32_t x = 0; x < t.width(); ++x)
        row.push_back(rgba[4 * x]);
    return row;
}

class RtEchoLowTest : public RtTest {
protected:
    int displayLevelCap() const override { return 20; }
};

}  // namespace

TEST_F(RtEchoLowTest, UnavailableBelowLevel22)
{
    ASSERT_LT(TgDisplayLevel, 22);
    EXPECT_EQ(diRTEchoAvail(), 0);
}

TEST_F(RtTest, AvailableAtLevel32AndActiveOnlyInShadedFrozenDisplay)
{
    EXPECT_EQ(diRTEchoAvail(), 1);
    YkDispPubVars& p = pub();
    p.limitsFrozen = 1;
    p.displayMode = 1;
    p.echoActive = 0;
    EXPECT_EQ(diRTEchoActive(), 1);
    p.echoActive = 1;
    EXPECT_EQ(diRTEchoActive(), 0);
    // Back to 0 first, so that the display mode alone accounts for the next answer.
    p.echoActive = 0;
    p.displayMode = 2;
    EXPECT_EQ(diRTEchoActive(), 0);
}

TEST_F(RtTest, ChainsAreRebuiltAtTheNewWindowSize)
{
    ASSERT_EQ(diRTEBaseSaveStart(), 0);
    ASSERT_EQ(diRTEBaseSaveEnd(0), 0);
    ASSERT_NE(pri().rteBase[5], nullptr);
    EXPECT_EQ(pri().rteBase[5]->width(), 128u);
    EXPECT_EQ(pub().rteTextures[5], int32_t(pri().rteBase[5]->colorId()));

    // The window shrinks between the two chains. Starting the tool chain must then drop the base
    // chain of the old size and zero its published ids, or a reader would mix two sizes.
    pub().dspWin->width = 64;
    pub().dspWin->height = 32;
    ASSERT_EQ(diRTEToolSaveStart(), 0);
    ASSERT_EQ(diRTEToolSaveEnd(0), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pri().rteBase[i], nullptr);
        EXPECT_EQ(pub().rteTextures[i], 0);
        ASSERT_NE(pri().rteTool[i], nullptr);
        EXPECT_EQ(pri().rteTool[i]->width(), 64u);
        EXPECT_EQ(pri().rteTool[i]->height(), 32u);
        // Both chains share one id array: base layers take entries 0 to 5, tool layers 6 to 11.
        EXPECT_EQ(pub().rteTextures[6 + i], int32_t(pri().rteTool[i]->colorId()));
    }
    ASSERT_EQ(diRTEBaseSaveStart(), 0);
    ASSERT_EQ(diRTEBaseSaveEnd(0), 0);
    EXPECT_EQ(pri().rteBase[0]->height(), 32u);
    diRTEchoDel();
    EXPECT_EQ(pri().rteTool[0], nullptr);
    EXPECT_EQ(pub().rteTextures[6], 0);
}

TEST_F(RtTest, EndRestoresTheGlStateOfTheStart)
{
    // The depth test is on here and off while drawing, so the checks after the end call can tell a
    // restored state from an untouched one.
    YkGLDepthTest(1);
    YkGLBlend(0);
    const uint8_t zState = glZState;
    ASSERT_EQ(diRTEToolSaveStart(), 0);
    EXPECT_EQ(pub().rteDrawing, 1);
    EXPECT_EQ(glZState, 5);
    GLint equation = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_MAX);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    ASSERT_EQ(diRTEToolSaveNext(0), 0);
    ASSERT_EQ(diRTEToolSaveEnd(1), 0);

    EXPECT_EQ(pub().rteDrawing, 0);
    EXPECT_EQ(glZState, zState);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    float clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 1.0f);
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    EXPECT_EQ(fbo, 0);
}

TEST_F(RtTest, LayersKeepTheMaximumAndPeelTowardTheFront)
{
    ASSERT_EQ(diRTEToolSaveStart(), 0);
    identityMatrices();
    // Window depth 0.25 over the left three quarters, 0.75 over the right
    // three quarters: the middle holds both.
    quad(-1, 0.5f, -0.5f);
    quad(-0.5f, 1, 0.5f);
    ASSERT_EQ(diRTEToolSaveNext(0), 0);
    // Uniforms belong to a program, so the matrix is set again for whichever shader the next call
    // left active. The scene is also drawn again, as each layer is peeled from the full geometry.
    identityMatrices();
    quad(-1, 0.5f, -0.5f);
    quad(-0.5f, 1, 0.5f);
    ASSERT_EQ(diRTEToolSaveEnd(1), 0);

    const std::vector<float> first = redRow(*pri().rteTool[0]);
    const std::vector<float> second = redRow(*pri().rteTool[1]);
    // In a 128 pixel row the left quad covers columns 0 to 95 and the right one 32 to 127, so
    // column 64 lies in both and 8 and 120 in one each.
    const size_t left = 8, middle = 64, right = 120;
    EXPECT_NEAR(first[left], 0.25f, 1e-3);
    EXPECT_NEAR(first[middle], 0.75f, 1e-3);
    EXPECT_NEAR(first[right], 0.75f, 1e-3);
    // Behind the first layer nothing is left at the sides; the middle keeps
    // the nearer quad.
    EXPECT_EQ(second[left], -1.0f);
    EXPECT_NEAR(second[middle], 0.25f, 1e-3);
    EXPECT_EQ(second[right], -1.0f);
}

TEST_F(RtTest, LayerIndicesOutsideTheChainAreRefused)
{
    EXPECT_EQ(diRTEBaseSaveNext(0), 1) << "no targets yet";
    EXPECT_EQ(diRTEToolSaveEnd(0), 1);
    ASSERT_EQ(diRTEToolSaveStart(), 0);
    // With six layers, 0 to 5, a next call on 5 has no layer to go on to and is refused, while the
    // end call's refused indices start at 6.
    for (int bad : {-1, 5, 6})
        EXPECT_EQ(diRTEToolSaveNext(bad), 1) << bad;
    for (int bad : {-1, 6})
        EXPECT_EQ(diRTEToolSaveEnd(bad), 1) << bad;
    // A refused call leaves drawing open, so a valid end call can still close it.
    EXPECT_EQ(pub().rteDrawing, 1);
    EXPECT_EQ(diRTEToolSaveEnd(0), 0);
    EXPECT_EQ(pub().rteDrawing, 0);
}
