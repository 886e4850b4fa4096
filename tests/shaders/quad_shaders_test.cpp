/*
 * Draws a window-filling quad with the library's quad shaders and checks the pixels read back, or,
 * for the hidden-line quad, the texture its sampler sees. Each test first fills the display
 * variables, then switches the shader on, and only then draws, because the drawing helper writes
 * its matrices into whichever program is active.
 */
#include "RT/rt_fixture.h"

#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/rt.h>
#include <morvel/disp/shader.h>

using morvel::test::RtTest;

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The window as an NDC quad with texture coordinates 0 to 1, given both as
// the built-in input and as "ykaTexCoord" (location 2), which the stages of
// the buffer levels read; the switched-on program's matrices made the
// identity.
void drawWindowQuad()
{
    ASSERT_NE(TgDspShdrActiveId, 0u);
    DspShdrActive->setUniform("ykuModelMat", kIdentity);
    DspShdrActive->setUniform("ykuProjModelViewMat", kIdentity);
    DspShdrActive->setUniform("ykuTextureMat", kIdentity);
    // The quad lies at depth 0 and must cover the window whatever the depth buffer holds.
    glDisable(GL_DEPTH_TEST);
    constexpr GLuint kTexCoordLocation = 2;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
        glTexCoord2f(c[0], c[1]);
        glVertexAttrib2f(kTexCoordLocation, c[0], c[1]);
        // Maps 0..1 to -1..1, so corner (1, 0) lands at (1, -1). This call emits the vertex with
        // the current attributes, so both texture coordinates must be set before it.
        glVertex2f(2 * c[0] - 1, 2 * c[1] - 1);
    }
    glEnd();
}

float uniformFloat(const char* name)
{
    // GL leaves the value alone when the active program lacks the name, so -99 shows up as a
    // failed comparison.
    float v = -99;
    glGetUniformfv(TgDspShdrActiveId, glGetUniformLocation(TgDspShdrActiveId, name), &v);
    return v;
}

void expectRgb(const std::array<uint8_t, 4>& px, int r, int g, int b)
{
    EXPECT_NEAR(px[0], r, 2);
    EXPECT_NEAR(px[1], g, 2);
    EXPECT_NEAR(px[2], b, 2);
}

}  // namespace

TEST_F(RtTest, GradientQuadShowsTheFourCornerColours)
{
    TgColorEnv.cornerSW = {255, 0, 0};
    TgColorEnv.cornerNW = {0, 0, 255};
    TgColorEnv.cornerNE = {0, 255, 0};
    TgColorEnv.cornerSE = {255, 255, 255};
    diShaderOn(kShdrQuad2Gradient);
    drawWindowQuad();
    expectRgb(readPixel(0, 0), 255, 0, 0);
    // Rows count upwards from the bottom, so (0, 127) is the upper left.
    expectRgb(readPixel(0, 127), 0, 0, 255);
    expectRgb(readPixel(127, 127), 0, 255, 0);
    expectRgb(readPixel(127, 0), 255, 255, 255);
}

TEST_F(RtTest, PlainQuadsDrawTheFaceColourScreenQuadsWithoutDiffuse)
{
    struct Case {
        TeShaderType type;
        int grey;
    };
    YkDispPubVars& p = pub();
    p.faceColor = {1, 1, 1};
    p.faceDiffuse = 0.5f;
    p.faceTransparency = 0;
    // With white and a diffuse factor of 0.5, a shader that applies the factor gives 0.5 * 255,
    // about 128; one that ignores it gives 255.
    for (const Case& c : {Case{kShdrQuad2, 255}, Case{kShdrQuad3, 128}}) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        diShaderOn(c.type);
        EXPECT_FLOAT_EQ(uniformFloat("ykuAlpha"), 1.0f) << c.type;
        drawWindowQuad();
        expectRgb(readPixel(64, 64), c.grey, c.grey, c.grey);
    }
}

TEST_F(RtTest, TexturedQuadsSampleTheTextureBoundLast)
{
    // A single texel gives the same colour at every coordinate, and it differs from the red face
    // colour, so the pixel tells which of the two was drawn.
    const uint8_t texel[4] = {40, 200, 90, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    pri().textureLast = int32_t(texture);
    pri().textureEnvMode = 4;  // replace
    pub().faceColor = {1, 0, 0};
    for (TeShaderType type : {kShdrQuad2Texture, kShdrQuad3Texture}) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        diShaderOn(type);
        drawWindowQuad();
        expectRgb(readPixel(30, 90), 40, 200, 90);
    }
    glDeleteTextures(1, &texture);
}

TEST_F(RtTest, HiddenLineQuadReadsTheFaceDepthTexture)
{
    YK::OSR::glCapture capture(4, 4, 1);
    pub().hlFaceDepthMap = capture.depthId();
    diShaderOn(kShdrQuad2HLMod);
    ASSERT_NE(TgDspShdrActiveId, 0u);
    GLint unit = -1;
    glGetUniformiv(TgDspShdrActiveId, glGetUniformLocation(TgDspShdrActiveId, "ykuDepthMap"), &unit);
    ASSERT_GE(unit, HbDi::Shader::kFirstTextureUnit);
    // The binding query answers for the active unit only, so the sampler's unit is selected for it
    // and unit 0 put back afterwards.
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GLuint(bound), capture.depthId());
}
