/*
 * Draws simple quads and lines with the entity shaders and reads back pixels and uniforms. The
 * tests change public state, globals or the fixture's window and then call diShaderOn; they call
 * it again after each change, so that the program picks up the new values.
 */
#include "entity_fixture.h"

namespace {

using morvel::test::EntityShaderTest;

TEST_F(EntityShaderTest, FaceShowsItsFrontColourFromTheFrontAndItsBackColourFromBehind)
{
    // With the light off and full emission the pixel shows the plain face colour, so exact 255 and
    // 0 can be expected.
    pub().lights[0].on = 0;
    pub().faceColor = {1, 0, 0};
    pub().faceBackColor = {0, 0, 1};
    pub().faceEmission = 1;
    diShaderOn(kShdrFace);
    quad(-0.5f, -0.5f, 0.5f, 0.5f, 0);
    auto pixel = readPixel(64, 64);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[2], 0);

    // Turned half round about y, the view looks at the face's back.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _Dmatrix3& v = pub().viewMat;
    v.flag = 0;
    // Negating x and z is a half turn about y. The quad is symmetric and covers the same pixels,
    // now with its back to the viewer.
    v.m[0][0] = v.m[2][2] = -1;
    diShaderOn(kShdrFace);
    quad(-0.5f, -0.5f, 0.5f, 0.5f, 0);
    pixel = readPixel(64, 64);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(readPixel(10, 64)[2], 0) << "outside the face";
}

// Both shaders read the one faceEmission field: 0.6 reaches the face shader as it is and the mesh
// shader as 0.3.
TEST_F(EntityShaderTest, MeshesGlowHalfAsMuchAsFaces)
{
    pub().faceEmission = 0.6f;
    diShaderOn(kShdrSTL);
    EXPECT_FLOAT_EQ(uniform("ykuEmission", 1)[0], 0.3f);
    diShaderOn(kShdrFace);
    EXPECT_FLOAT_EQ(uniform("ykuEmission", 1)[0], 0.6f);
}

TEST_F(EntityShaderTest, HighlightScalesFollowTheViewExtent)
{
    win_.views[0].extent = 200;
    diShaderOn(kShdrFaceHilight);
    EXPECT_FLOAT_EQ(uniform("ykuScale", 1)[0], 0.2f);
    EXPECT_FLOAT_EQ(uniform("ykuNoiseScale", 1)[0], 0.25f);
    EXPECT_NE(TgNoiseId, 0u);
}

// One draw state and the alpha that the silhouette and point shaders should get in it.
struct FadeCase {
    uint8_t hidden;
    int pass;
    float silhouette, points;
};

class FadeTest : public EntityShaderTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeTest, HiddenGeometryFades)
{
    // A fade of 60 percent leaves an alpha of 0.4.
    TgDispHiddenFade = 60;
    pub().drawHidden = GetParam().hidden;
    pub().drawPass = GetParam().pass;
    diShaderOn(kShdrSilhouette);
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], GetParam().silhouette);
    diShaderOn(kShdrPoints);
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], GetParam().points);
}

// Drawing hidden geometry fades both shaders. Without it, passes 11 and 17 fade the points only,
// and pass 3 fades neither.
INSTANTIATE_TEST_SUITE_P(Passes, FadeTest,
                         ::testing::Values(FadeCase{1, 0, 0.4f, 0.4f}, FadeCase{0, 11, 1.0f, 0.4f},
                                           FadeCase{0, 17, 1.0f, 0.4f}, FadeCase{0, 3, 1.0f, 1.0f}));

TEST_F(EntityShaderTest, PointScaleGrowsWithTheMarkerSize)
{
    win_.views[0].extent = 200;
    pub().markerSize = 4;
    pub().wireColor = {0, 1, 0};
    diShaderOn(kShdrPoints);
    EXPECT_FLOAT_EQ(uniform("ykuScale", 1)[0], 3.0f);
    EXPECT_EQ(uniform("ykuColor", 3), (std::vector<float>{0, 1, 0}));
    // A marker size of zero still gives a scale of 1, so the points don't vanish.
    pub().markerSize = 0;
    diShaderOn(kShdrPoints);
    EXPECT_FLOAT_EQ(uniform("ykuScale", 1)[0], 1.0f);
}

TEST_F(EntityShaderTest, EdgesDrawInTheWireColourAndCutHighlightsOnRequest)
{
    pub().wireColor = {0, 1, 0};
    diShaderOn(kShdrEdge);
    glBegin(GL_LINES);
    // The small offset keeps the line off the exact centre, which in a window of even size is the
    // border between two pixel rows.
    glVertex3f(-1, 0.01f, 0);
    glVertex3f(1, 0.01f, 0);
    glEnd();
    EXPECT_EQ(readPixel(64, 64)[1], 255);

    TgCutHighLight = 1;
    TgCutHiLightColor = {255, 0, 0};
    pub().drawClass = 2;
    diShaderOn(kShdrCut);
    diShdrSetCutColorFlag(1);
    glBegin(GL_LINES);
    glVertex3f(0.01f, -1, 0);
    glVertex3f(0.01f, 1, 0);
    glEnd();
    // Sampled well away from the horizontal line drawn before, which may still be in the buffer.
    EXPECT_EQ(readPixel(64, 20)[0], 255);
}

}  // namespace
