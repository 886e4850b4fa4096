/*
 * Checks what the depth peel, height and undercut shaders receive when they are switched on, and
 * what the height shader writes. Each test sets window, view or private state first, calls
 * diShaderOn, then reads the active program back. The height test also draws into an off-screen
 * target and compares the pixels with the view planes.
 */
#include "RT/rt_fixture.h"

#include <vector>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/rt.h>
#include <morvel/disp/shader.h>

using morvel::test::RtTest;
using morvel::test::uniform;

namespace {

int uniformInt(const char* name)
{
    // A value that is neither a flag nor a texture unit, so a uniform that could not be read fails
    // the caller's check.
    int v = -99;
    glGetUniformiv(TgDspShdrActiveId, glGetUniformLocation(TgDspShdrActiveId, name), &v);
    return v;
}

// Returns a reference into the window's own view, so that writes reach the state diShaderOn works
// from.
DspView& activeView(YkDispPubVars& p) { return p.dspWin->views[p.dspWin->active]; }

}  // namespace

TEST_F(RtTest, DepthPeelGetsTheDrawingAreaSize)
{
    pub().dspWin->width = 800;
    pub().dspWin->height = 600;
    diShaderOn(kShdrDepthPeel);
    ASSERT_NE(TgDspShdrActiveId, 0u);
    EXPECT_EQ(uniform("ykuWidth", 1)[0], 800.0f);
    EXPECT_EQ(uniform("ykuHeight", 1)[0], 600.0f);
}

TEST_F(RtTest, ZHeightWritesARampBetweenTheViewPlanes)
{
    YkDispPubVars& p = pub();
    activeView(p).front = 100;
    activeView(p).back = -100;
    YK::OSR::RTTopDepth target(32, 1);
    target.startRender();
    glViewport(0, 0, 32, 1);
    // Lies far outside the planes at 100 and -100, so a pixel the quad missed stands out in the
    // row.
    glClearColor(-500, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    diShaderOn(kShdrZHeight);
    ASSERT_NE(TgDspShdrActiveId, 0u);
    EXPECT_EQ(uniform("ykuFront", 1)[0], 100.0f);
    EXPECT_EQ(uniform("ykuBack", 1)[0], -100.0f);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Must follow diShaderOn, since it writes to the active program. With identity the vertices
    // below are already clip coordinates.
    DspShdrActive->setUniform("ykuProjModelViewMat", identity);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    // Depth runs from -1 at the left edge to 1 at the right, that is from the front plane to the
    // back plane.
    glVertex3f(-1, -1, -1);
    glVertex3f(1, -1, 1);
    glVertex3f(1, 1, 1);
    glVertex3f(-1, 1, -1);
    glEnd();
    target.endRender();

    std::vector<float> row(32);
    ASSERT_EQ(target.pixels(row.data(), row.size()), 0);
    // 200 units over 32 pixels is 6.25 a pixel. The first pixel centre lies half a step in, at
    // about 96.9, and the last at about -96.9, so 7 leaves room for roughly one pixel.
    EXPECT_NEAR(row.front(), 100, 7);
    EXPECT_NEAR(row.back(), -100, 7);
    for (size_t i = 1; i < row.size(); ++i)
        EXPECT_LT(row[i], row[i - 1]) << i;
}

// No undercut field is set here, so the values come from the defaults.
TEST_F(RtTest, UndercutDefaultsReachTheProgram)
{
    diShaderOn(kShdrUndercut);
    ASSERT_NE(TgDspShdrActiveId, 0u);
    EXPECT_EQ(uniform("ykuUndercutDir", 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(uniform("ykuUndercutColorTop", 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(uniform("ykuUndercutColorBottom", 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(uniform("ykuUndercutColor", 3), (std::vector<float>{0, 0, 1}));
    EXPECT_FLOAT_EQ(uniform("ykuUndercutColorVertical", 3)[1], 100.0f / 255.0f);
    for (const char* flag : {"ykuUndercutUseColor", "ykuUndercutUseColorTop", "ykuUndercutUseColorBottom",
                             "ykuUndercutUseColorVertical", "ykuUndercutUseNegDir"})
        EXPECT_EQ(uniformInt(flag), 1) << flag;
}

TEST_F(RtTest, UndercutReadsTheDepthTexturesOfTheHostTargets)
{
    YkDispPriVars& p = pri();
    // Both targets must exist before the shader is switched on; slot 0 feeds the top sampler and
    // slot 1 the bottom one.
    p.depthTargets[0] = new YK::OSR::RTDepth(8, 8);
    p.depthTargets[1] = new YK::OSR::RTDepth(8, 8);
    diShaderOn(kShdrUndercut);
    ASSERT_NE(TgDspShdrActiveId, 0u);
    const struct {
        const char* name;
        GLuint texture;
    } maps[] = {{"ykuUndercutDepthTop", p.depthTargets[0]->depthId()},
                {"ykuUndercutDepthBottom", p.depthTargets[1]->depthId()}};
    for (const auto& m : maps) {
        const int unit = uniformInt(m.name);
        ASSERT_GE(unit, HbDi::Shader::kFirstTextureUnit) << m.name;
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), m.texture) << m.name;
    }
    glActiveTexture(GL_TEXTURE0);
    // Taken by reference to the pointer, so the slot itself is cleared and no deleted target stays
    // behind in the private state.
    for (YK::OSR::RTDepth*& t : p.depthTargets) {
        delete t;
        t = nullptr;
    }
}
