#include "entity_fixture.h"

namespace {

using morvel::test::EntityShaderTest;
using morvel::test::identityMatrix;

struct ProjectionCase {
    float width, height, extent;
    uint8_t perspective, clipOn;
    float p0, p5, p10, p11, p14, p15;
};

class ProjectionTest : public EntityShaderTest, public ::testing::WithParamInterface<ProjectionCase> {};

// Eye 20, front 10, back -10; the model-view carries the eye shift of -20.
TEST_P(ProjectionTest, ProjectionTimesShiftedModelView)
{
    const ProjectionCase& c = GetParam();
    DspView& view = win_.views[0];
    view.devWidth = c.width;
    view.devHeight = c.height;
    view.extent = c.extent;
    view.perspective = c.perspective;
    view.clipOn = c.clipOn;
    float out[16];
    std::fill(out, out + 16, -99.0f);
    diShdrMat_ProjModelView(out);
    EXPECT_FLOAT_EQ(out[0], -99.0f) << "no program in use: out untouched";

    diShaderOn(kShdrFace);
    diShdrMat_ProjModelView(out);
    EXPECT_NEAR(out[0], c.p0, 1e-6);
    EXPECT_NEAR(out[5], c.p5, 1e-6);
    EXPECT_NEAR(out[10], c.p10, 1e-6);
    EXPECT_NEAR(out[11], c.p11, 1e-6);
    EXPECT_NEAR(out[14], c.p14, 1e-5);
    EXPECT_NEAR(out[15], c.p15, 1e-6);
    // The uniform the switch-on wrote is the same matrix.
    const std::vector<float> sent = uniform("ykuProjModelViewMat", 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(sent[i], out[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Views, ProjectionTest,
    ::testing::Values(
        // Orthographic with the front and back planes in force: N = 30,
        // F = 10, so z' = -0.1 z - 2 before the shift.
        ProjectionCase{200, 100, 10, 0, 1, 0.1f, 0.2f, -0.1f, 0, 0.0f, 1},
        ProjectionCase{100, 200, 10, 0, 1, 0.2f, 0.1f, -0.1f, 0, 0.0f, 1},
        // Orthographic without them: the fixed-function device's depth range
        // of -1e6 to 1e6 on the unshifted model-view.
        ProjectionCase{200, 100, 10, 0, 0, 0.1f, 0.2f, -1e-6f, 0, 0.0f, 1},
        // Perspective: N' = 10, F' = 30, half sizes 5.
        ProjectionCase{100, 100, 10, 1, 0, 4.0f, 4.0f, -2.0f, -1, 10.0f, 20.0f}));

TEST_F(EntityShaderTest, ModelViewFormsAndTheEyeShift)
{
    win_.views[0].eye = 10;
    diShaderOn(kShdrFace);
    diShdrSetMat_ModelView();
    EXPECT_FLOAT_EQ(uniform("ykuModelViewMat", 16)[14], -10.0f);
    diShdrSetMat_ModelView2();
    EXPECT_FLOAT_EQ(uniform("ykuModelViewMat", 16)[14], 0.0f);

    // The inverse of a view frame moved to x 3 and turned a quarter about z.
    DspView& view = win_.views[0];
    view.frame = identityMatrix();
    view.frame.m[0][0] = 0;
    view.frame.m[0][1] = -1;
    view.frame.m[1][0] = 1;
    view.frame.m[1][1] = 0;
    view.frame.m[0][3] = 3;
    _Dmatrix3 m = identityMatrix();
    m.m[0][3] = 4;
    diShdrSetMat_Model2ModelView(m);
    const std::vector<float> mv = uniform("ykuModelViewMat", 16);
    // World x 4 lies 1 below the frame's centre: the frame's up is world -x.
    EXPECT_FLOAT_EQ(mv[12], 0.0f);
    EXPECT_FLOAT_EQ(mv[13], -1.0f);
    EXPECT_FLOAT_EQ(mv[14], 0.0f);
}

TEST_F(EntityShaderTest, ScreenMatrixMapsPixelCornersToUnitSquare)
{
    win_.views[0].devWidth = 400;
    win_.views[0].devHeight = 300;
    diShaderOn(kShdrFace);
    diShdrSetMat_ModelScreen(identityMatrix());
    const std::vector<float> s = uniform("ykuModelMat", 16);
    auto map = [&s](float x, float y) {
        return std::pair{s[0] * x + s[4] * y + s[12], s[1] * x + s[5] * y + s[13]};
    };
    EXPECT_EQ(map(400, 300), (std::pair{1.0f, 1.0f}));
    EXPECT_EQ(map(0, 0), (std::pair{-1.0f, -1.0f}));
    EXPECT_FLOAT_EQ(s[10], 1.0f);
}

TEST_F(EntityShaderTest, FlaggedMatrixIsSentWithItsNumbers)
{
    diShaderOn(kShdrFace);
    _Dmatrix3 m = identityMatrix();
    m.m[0][3] = 5;
    m.m[2][0] = 0.5;
    diShdrSetMat_Model(m);
    std::vector<float> sent = uniform("ykuModelMat", 16);
    EXPECT_FLOAT_EQ(sent[12], 5.0f);
    EXPECT_FLOAT_EQ(sent[2], 0.5f);
    diShdrSetUniform("ykuModelMat", m);
    EXPECT_FLOAT_EQ(uniform("ykuModelMat", 16)[12], 5.0f);

    // The queued matrix group follows the same order.
    pub().modelMat = m;
    diShaderOn(kShdrFace);
    sent = uniform("ykuModelMat", 16);
    EXPECT_FLOAT_EQ(sent[12], 5.0f);
    EXPECT_FLOAT_EQ(sent[2], 0.5f);
    EXPECT_FLOAT_EQ(sent[15], 1.0f);
}

TEST_F(EntityShaderTest, NullNamesAndArraysAreRefused)
{
    diShaderOn(kShdrFace);
    const float m[16] = {};
    diShdrMat(m, nullptr);
    diShdrMat(nullptr, "ykuModelMat");
    diShdrSetUniform(nullptr, identityMatrix());
    diShdrSetUniform(nullptr, 1);
    diShdrSetUniform(nullptr, 1.0f);
    diShdrMat_ProjModelView(nullptr);
    diShdrSetColorCorners(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(uniform("ykuModelMat", 16)[15], 1.0f);
}

}  // namespace
