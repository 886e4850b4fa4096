// The drop shadow on real GL: the target's size, the plane, what a save
// changes and restores, and the soft dark region it lays under a part seen
// from above (and not from below).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/views.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/shadow.h>
#include <morvel/disp/vbo.h>

#include "gl/screen_test.h"

namespace {

double gTolerance = 2.0;
double gToleranceDuringDraw = 0;
int gShadowDraws = 0;

void modelBox(TsLim3* box) { *box = TsLim3{-20, 20, -20, 20, -20, 0}; }

// The host's model: a black 40 x 40 square at the origin, filled with plain
// GL and outlined through the primitives so that the fit measures it.
int drawPart(int)
{
    YkDispPubVars& p = YkDispPubVars::get(nullptr);
    if (!p.shadowRendering)
        return 0;
    // The fit measures the part first, on the bounding-box device.
    if (p.curDevice == DISP_DEV_SCREEN)
        ++gShadowDraws;
    gToleranceDuringDraw = *TgDspPtrs.pixelTolerance;
    _Dline3 edge{{0, {0, 0, 0}, 0, 1}, {-20, -20, 0}, {20, 20, 0}};
    p.primTable.line3(0, &edge);
    YkGLLighting(0);
    glColor3ub(0, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-20, -20, 0);
    glVertex3f(20, -20, 0);
    glVertex3f(20, 20, 0);
    glVertex3f(-20, 20, 0);
    glEnd();
    return 0;
}

class DropShadow : public morvel::test::WithRenderingContext<morvel::test::ScreenTest> {
protected:
    int level() const override { return 32; }
    int width() const override { return 256; }
    int height() const override { return 256; }

    void SetUp() override
    {
        WithRenderingContext::SetUp();
        if (HasFatalFailure())
            return;
        TgVisualEnv[13] = 1;
        TgDspPtrs.modelBox = modelBox;
        TgDspPtrs.pixelTolerance = &gTolerance;
        gShadowDraws = 0;
        diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(drawPart)), 0, nullptr);
        ASSERT_EQ(diInitVu(0, 256), 0);
        view0Visible();
        DspSetVu();
    }

    // The shadow drawn over a light floor; the grey of the pixel at (x, y).
    int greyAfterDraw(int x, int y)
    {
        EXPECT_EQ(pub().devTable.clearRect(0, 0, 0, _Dcolor{200, 200, 200}, nullptr), 0);
        diDrawSetupFacetsOpaque();
        EXPECT_EQ(diDShadowDraw(), 0);
        glFinish();
        return readPixel(x, y)[1];
    }
};

TEST_F(DropShadow, TheTargetIsASixthOfTheAreaAlsoAfterASave)
{
    pub().dspWin->width = 1280;
    pub().dspWin->height = 1024;
    dShadowTargetInit();
    EXPECT_EQ(pub().shadowWidth, 256);
    EXPECT_EQ(pub().shadowHeight, 256);
    ASSERT_NE(YkDispPriVars::get(nullptr).shadowTarget, nullptr);
    // A save leaves the view's pixels per image pixel here; the next target
    // must not take it for the divisor.
    pub().shadowPixelRatio = 1.0f;
    pub().shadowTexture = 5;
    diDShadowBufferDel();
    EXPECT_EQ(YkDispPriVars::get(nullptr).shadowTarget, nullptr);
    EXPECT_EQ(pub().shadowTexture, 0u);
    dShadowTargetInit();
    EXPECT_EQ(pub().shadowWidth, 256);
    EXPECT_EQ(pub().shadowHeight, 256);
    diDShadowBufferDel();
    pub().shadowTexture = 7;
    diDShadowBufferDel();
    EXPECT_EQ(pub().shadowTexture, 7u);
}

TEST_F(DropShadow, ASaveRendersOnceFromAboveAndPutsEverythingBack)
{
    const DspView before = view();
    ASSERT_EQ(diDShadowSave(), 0);
    EXPECT_EQ(gShadowDraws, 1);
    EXPECT_EQ(pub().shadowDirty, 0);
    EXPECT_EQ(pub().shadowPlaneZ, -30.0f);
    EXPECT_EQ(pub().shadowModelZMin, -20.0);
    EXPECT_NE(pub().shadowTexture, 0u);
    EXPECT_EQ(pub().shadowWidth, 64);
    EXPECT_EQ(pub().shadowRendering, 0);
    EXPECT_EQ(TgPrintNoBackground, 0);
    // The tolerance followed the small view's scale during the draw only.
    EXPECT_NE(gToleranceDuringDraw, 2.0);
    EXPECT_EQ(gTolerance, 2.0);
    EXPECT_EQ(diMatCmp(&before.frame, &view().frame), 0);
    EXPECT_EQ(view().extent, before.extent);
    EXPECT_EQ(view().devWidth, 256.0f);
    EXPECT_EQ(pub().dspWin->width, 256);

    // Nothing more until the buffers are cleared.
    ASSERT_EQ(diDShadowSave(), 0);
    EXPECT_EQ(gShadowDraws, 1);
    diVBOClear();
    EXPECT_EQ(pub().shadowDirty, 1);
    ASSERT_EQ(diDShadowSave(), 0);
    EXPECT_EQ(gShadowDraws, 2);
    EXPECT_GL_CLEAN();
}

TEST_F(DropShadow, NoSaveWithoutTheSwitchOrOnTheBoundingBoxDevice)
{
    TgVisualEnv[13] = 0;
    EXPECT_EQ(diDShadowSave(), 0);
    TgVisualEnv[13] = 1;
    pub().curDevice = DISP_DEV_BBOX;
    EXPECT_EQ(diDShadowSave(), 0);
    pub().curDevice = DISP_DEV_SCREEN;
    pub().echoActive = 1;
    EXPECT_EQ(diDShadowSave(), 0);
    pub().echoActive = 0;
    EXPECT_EQ(gShadowDraws, 0);
    EXPECT_EQ(pub().shadowDirty, 1);
}

TEST_F(DropShadow, ATopViewShowsASoftDarkRegionUnderThePartAndABottomViewNone)
{
    ASSERT_EQ(diDShadowSave(), 0);
    // The part's square is 40 pixels wide around the window centre.
    const int centre = greyAfterDraw(128, 128);
    EXPECT_LT(centre, 120);
    const int floor = readPixel(20, 20)[1];
    EXPECT_EQ(floor, 200);
    // Soft: the blur lightens the shadow toward the square's edge.
    const int rim = readPixel(128 + 19, 128)[1];
    EXPECT_GT(rim, centre);
    EXPECT_LT(rim, 200);

    ASSERT_EQ(diSetStdVu(0, 3, 0), 0);
    EXPECT_EQ(greyAfterDraw(128, 128), 200);
    EXPECT_GL_CLEAN();
}

TEST_F(DropShadow, TheImageIsTheModelOnWhiteWhateverTheHostsClearColour)
{
    // A host that cleared its window dark blue just before.
    YkGLClearColor(0.1f, 0.0f, 0.5f, 1.0f);
    ASSERT_EQ(diDShadowSave(), 0);
    // The host's clear colour is its own again.
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[2], 0.5f);
    const int centre = greyAfterDraw(128, 128);
    EXPECT_LT(centre, 120);
    // Soft toward the square's edge, and the floor just beyond it hardly
    // touched.
    EXPECT_GT(readPixel(128 + 19, 128)[1], centre + 20);
    EXPECT_GT(readPixel(128 + 21, 128)[1], 150);
}

TEST_F(DropShadow, TheDrawGivesTheHostsMatricesAndShaderBack)
{
    ASSERT_EQ(diDShadowSave(), 0);
    _Dmatrix3 m = TgIdentMat;
    m.flag = 0;
    m.m[0][3] = 3;
    ASSERT_EQ(diMatPush(&m), 0);
    ASSERT_EQ(diMatPush(&m), 0);
    diShaderOn(kShdrQuad3);
    const uint32_t program = TgDspShdrActiveId;
    HbDi::GLSLProgram* const active = DspShdrActive;
    ASSERT_NE(program, 0u);
    greyAfterDraw(128, 128);
    // The matrices come back through the host's program's own uniforms.
    EXPECT_EQ(DspShdrActive, active);
    EXPECT_GL_CLEAN();
    EXPECT_EQ(pub().matDepth, 2);
    EXPECT_DOUBLE_EQ(pub().modelMat.m[0][3], 6.0);
    EXPECT_EQ(TgDspShdrActiveId, program);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), program);
    diShdrOff();
    diMatPop();
    diMatPop();

    // Without a program before, none after.
    greyAfterDraw(128, 128);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(DropShadow, AnAnimationRendersAStaleShadowFirstUnlessItKeepsIt)
{
    TgDspAnimateView = 1;
    const DspView from = view();
    DspView to = from;
    diRotMat(0, 0, 1, 0.5, &to.frame);
    diViewAnimChange(1, &from, &to);
    EXPECT_EQ(pub().shadowDirty, 1);
    EXPECT_EQ(gShadowDraws, 0);
    diViewAnimChange(0, &to, &from);
    EXPECT_EQ(pub().shadowDirty, 0);
    EXPECT_EQ(gShadowDraws, 1);
    TgDspAnimateView = 0;
}

TEST_F(DropShadow, TheMipmapsShowTheBlurredImage)
{
    ASSERT_EQ(diDShadowSave(), 0);
    const int w = pub().shadowWidth, h = pub().shadowHeight;
    std::vector<uint8_t> level0(size_t(w) * h * 4), level1(size_t(w / 2) * (h / 2) * 4);
    glBindTexture(GL_TEXTURE_2D, pub().shadowTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Level 1 at a pixel is the mean of the four level-0 pixels it covers.
    for (int y = 0; y < h / 2; y += 3)
        for (int x = 0; x < w / 2; x += 3) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    sum += level0[4 * (size_t(2 * y + dy) * w + 2 * x + dx) + 1];
            EXPECT_NEAR(level1[4 * (size_t(y) * (w / 2) + x) + 1], sum / 4, 2) << x << "," << y;
        }
}

}  // namespace
