/*
 * Checks how entity shaders are switched on and off: which program becomes current, how many
 * shader objects exist, and which uniform values arrive. A test writes face state or matrices into
 * the shared display variables, calls a switch, then reads back TgDspShdrActiveId, DspShdrActive,
 * the object registry or the uniforms of the active program. Uniforms can only be read while a
 * program is active, so those reads come before any switch-off. The exact object counts rely on
 * the fixture's teardown, which deletes objects, programs and light stages after each test.
 */
#include "entity_fixture.h"

#include <morvel/gl.h>

namespace {

using morvel::test::EntityShaderTest;
using morvel::test::identityMatrix;

// The colour sent is the face colour times the diffuse factor, 0.8 * (1, 0.5, 0) = (0.8, 0.4, 0),
// and alpha is 1 - 0.25 = 0.75. The second switch must reuse object and program yet send fresh
// values.
TEST_F(EntityShaderTest, SwitchingOnTwiceKeepsOneObjectAndSendsTheNewFaceState)
{
    pub().faceColor = {1, 0.5f, 0};
    pub().faceDiffuse = 0.8f;
    pub().faceTransparency = 0.25f;
    diShaderOn(kShdrFace);
    HbDi::Shader* first = HbDi::entityShader(kShdrFace);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(TgDspShdrActiveId, 0u);
    EXPECT_EQ(DspShdrActive, first->GetProgram());
    EXPECT_EQ(uniform("ykuColor", 3), (std::vector<float>{0.8f, 0.4f, 0}));
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], 0.75f);
    const size_t programs = TgShdrPrograms.size();

    pub().faceColor = {0, 0, 1};
    pub().faceDiffuse = 0.5f;
    diShaderOn(kShdrFace);
    EXPECT_EQ(HbDi::entityShader(kShdrFace), first);
    EXPECT_EQ(HbDi::entityShaderCount(), 1u);
    EXPECT_EQ(TgShdrPrograms.size(), programs);
    EXPECT_EQ(uniform("ykuColor", 3), (std::vector<float>{0, 0, 0.5f}));
}

// Element 14 is the z shift in column-major order. The fixture puts the eye at 20, hence -20 after
// diShaderOn.
TEST_F(EntityShaderTest, SwitchOnReplacesTheQueuedModelViewWithTheEyeShiftedOne)
{
    diShaderOn(kShdrFace);
    EXPECT_FLOAT_EQ(uniform("ykuModelViewMat", 16)[14], -20.0f);
    // The matrix overload leaves the class's own, unshifted value.
    diShdrOn(kShdrFace, identityMatrix(), 3);
    EXPECT_FLOAT_EQ(uniform("ykuModelViewMat", 16)[14], 0.0f);
}

TEST_F(EntityShaderTest, UnknownTypesKeepTheProgramInUse)
{
    diShaderOn(kShdrFace);
    const uint32_t active = TgDspShdrActiveId;
    // Overwritten so that the refresh of the program in use shows.
    float zero[16] = {};
    // With every element zeroed, reading 1 in element 15 proves that the matrix was sent again,
    // even though the requested type has no shader.
    diShdrMat(zero, "ykuModelViewMat");
    for (int type : {34, -1, 1000}) {
        SCOPED_TRACE(type);
        diShaderOn(static_cast<TeShaderType>(type));
        EXPECT_EQ(TgDspShdrActiveId, active);
        EXPECT_EQ(HbDi::entityShaderCount(), 1u);
        EXPECT_FLOAT_EQ(uniform("ykuModelViewMat", 16)[15], 1.0f);
    }
}

TEST_F(EntityShaderTest, UnknownTypeWithNoProgramDoesNothing)
{
    diShaderOn(static_cast<TeShaderType>(34));
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_EQ(HbDi::entityShaderCount(), 0u);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(EntityShaderTest, OffAtLevel15TouchesNoGl)
{
    diShaderOn(kShdrEdge);
    const uint32_t program = TgDspShdrActiveId;
    ASSERT_NE(program, 0u);
    TgDisplayLevel = 15;
    // The count is taken after the level drops and compared before glGetIntegerv, so that only
    // diShdrOff lies between the two readings. Our id goes to 0 while GL still holds the program.
    const unsigned long calls = YkGLCallCount();
    diShdrOff();
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_EQ(YkGLCallCount(), calls);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<uint32_t>(current), program);
    // Below the shader levels nothing switches on either.
    diShaderOn(kShdrFace);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_EQ(HbDi::entityShader(kShdrFace), nullptr);
}

// Unit 3 survives the first switch-off because no program is in use. The second returns to unit 0
// and clears the id, but DspShdrActive keeps pointing at the last program.
TEST_F(EntityShaderTest, ShaderOffResetsTheTextureUnitOnlyWithAProgramInUse)
{
    YkGLActiveTexture(3);
    diShaderOff();
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE3);

    diShaderOn(kShdrFace);
    HbDi::GLSLProgram* program = DspShdrActive;
    YkGLActiveTexture(3);
    diShaderOff();
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_EQ(DspShdrActive, program);
}

TEST_F(EntityShaderTest, DeleteAllMakesNewObjectsOverTheCachedProgram)
{
    diShaderOn(kShdrFace);
    HbDi::GLSLProgram* program = DspShdrActive;
    diShdrDelAll();
    EXPECT_EQ(HbDi::entityShaderCount(), 0u);
    diShaderOn(kShdrFace);
    ASSERT_NE(HbDi::entityShader(kShdrFace), nullptr);
    EXPECT_EQ(HbDi::entityShader(kShdrFace)->GetProgram(), program);
}

// The shader teardown deletes every program; objects that outlive it build
// theirs again instead of using a deleted one.
TEST_F(EntityShaderTest, ObjectsSurviveTheShaderTeardown)
{
    // Full emission saturates red whatever the light adds, and blue stays 0 because the face
    // colour has none. Pixel (64, 64) is the middle of the view, inside the quad.
    pub().faceColor = {1, 0, 0};
    pub().faceEmission = 1;
    diShaderOn(kShdrFace);
    diShdrDelAllShaders();
    EXPECT_TRUE(TgShdrPrograms.empty());
    diShaderOn(kShdrFace);
    ASSERT_EQ(TgShdrPrograms.count("Face"), 1u);
    EXPECT_EQ(DspShdrActive, TgShdrPrograms["Face"]);
    quad(-0.5f, -0.5f, 0.5f, 0.5f, 0);
    const auto pixel = readPixel(64, 64);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[2], 0);
}

TEST_F(EntityShaderTest, MatrixModesOfTheSwitch)
{
    // Mode 1 multiplies the pushed modelling matrix by the given one.
    pub().modelMat.flag = 0;
    pub().modelMat.m[0][3] = 0.5;
    _Dmatrix3 m = identityMatrix();
    m.flag = 0;
    m.m[1][3] = 0.25;
    diShdrOn(kShdrFace, m, 1);
    // Extent 2 on a square window gives a projection scale of 2 / 2 = 1, so elements 12 and 13
    // show the two shifts unscaled: 0.5 from the pushed matrix and 0.25 from the given one.
    const std::vector<float> pmv = uniform("ykuProjModelViewMat", 16);
    EXPECT_FLOAT_EQ(pmv[12], 0.5f);
    EXPECT_FLOAT_EQ(pmv[13], 0.25f);

    // Mode 3 sets nothing.
    float marker[16] = {};
    marker[0] = 7;
    diShdrMat(marker, "ykuProjModelViewMat");
    diShdrOn(kShdrFace, m, 3);
    EXPECT_FLOAT_EQ(uniform("ykuProjModelViewMat", 16)[0], 7.0f);
}

}  // namespace
