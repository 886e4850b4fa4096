// The screen device's installer and its matrix and pipe entries: the table
// it writes, the viewport, scissor and projection of the current view, and
// the lights sent again with a new pipe.

#include <morvel/disp/attributes.h>
#include <morvel/disp/lights.h>

#include "gl/screen_test.h"

namespace {

using morvel::test::ScreenTest;

// Checks the screen device by reading back the state it leaves behind: the entries of the
// installed table, and GL's own viewport, scissor box, matrices and light switches. The tests
// share one pattern, in which view fields or raw GL state are set by hand, a table entry such as
// setPipe runs, and glGet or glIsEnabled shows what reached GL. They lean on the fixture's
// 128-pixel window and extent of 128, which give the half width of 64 in the expected scales.
// PipeAtLevel repeats the light test at display levels 15 and 32.
class PipeAtLevel : public morvel::test::ScreenAtLevel {};

std::array<int, 4> glInts(GLenum name)
{
    std::array<int, 4> v{};
    glGetIntegerv(name, v.data());
    return v;
}

TEST_F(ScreenTest, InstallerWritesEveryEntryAndSelectsTheScreen)
{
    YkDispPubVars& p = pub();
    // Emptying the table and choosing another mode first means that a non-null entry or the screen
    // mode can only come from the installer.
    p.devTable = DispDevTable{};
    p.devMode = DISP_DEV_PICK;
    ASSERT_EQ(diSetDspDev(DISP_DEV_SCREEN), 0);
    EXPECT_EQ(p.devMode, DISP_DEV_SCREEN);
    // Reading the table as an array works only while it consists of pointer-sized members; a field
    // of another kind would break this loop.
    const auto* entries = reinterpret_cast<void* const*>(&p.devTable);
    for (size_t i = 0; i < sizeof(DispDevTable) / sizeof(void*); ++i)
        EXPECT_NE(entries[i], nullptr) << "entry " << i;
    EXPECT_EQ(p.devTable.setAttributes, screenSetAttributes);
    EXPECT_EQ(p.devTable.setLight, screenSetLight);
    EXPECT_EQ(p.devTable.polygon, screenPolygon);
    EXPECT_EQ(p.devTable.circle3, screenCircle3);
    EXPECT_EQ(p.devTable.clear, screenClear);
    EXPECT_EQ(p.devTable.colorRect, screenColorRect);
}

TEST_F(ScreenTest, InsetViewGetsItsViewportAndScissorAndAWholeWindowViewNone)
{
    EXPECT_EQ(glInts(GL_VIEWPORT), (std::array<int, 4>{0, 0, 128, 128}));
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);

    // The right half, upper quarter (y runs from the top edge).
    ASSERT_EQ(diSetVuPort(0, 0.5, 0.0, 1.0, 0.25), 0);
    DspSetVu();
    const DspView& v = view();
    // GL counts y from the bottom, the view from the top, so the lower edge is flipped with 127 -
    // devBottom. For the upper quarter that is about 96; the bounds below leave a pixel for
    // rounding.
    const std::array<int, 4> expected{int(v.devLeft), int(127 - v.devBottom), int(v.devWidth), int(v.devHeight)};
    EXPECT_EQ(glInts(GL_VIEWPORT), expected);
    EXPECT_EQ(glInts(GL_SCISSOR_BOX), expected);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    EXPECT_GE(expected[0], 63);
    EXPECT_GE(expected[1], 95);
}

TEST_F(ScreenTest, InvisibleViewLeavesViewportAndProjectionAlone)
{
    GLdouble before[16], after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    view().visible = 0;
    view().extent = 10;
    // A viewport that no view here would produce, so any call made by setPipe shows. The extent of
    // 10 would likewise alter the projection.
    glViewport(1, 2, 3, 4);
    YkGLResetStates();
    EXPECT_EQ(pub().devTable.setPipe(), 0);
    EXPECT_EQ(glInts(GL_VIEWPORT), (std::array<int, 4>{1, 2, 3, 4}));
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
}

TEST_F(ScreenTest, PerspectiveScaleIsEyeOverHalfWidthWhateverTheFrontPlane)
{
    DspView& v = view();
    v.perspective = 1;
    v.eye = 400;
    v.back = -100;
    for (float front : {50.0f, 300.0f}) {
        v.front = front;
        pub().devTable.setPipe();
        GLdouble m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        // 400 / 64 = 6.25 for both front planes.
        EXPECT_NEAR(m[0], 400.0 / 64.0, 1e-9) << front;
        EXPECT_NEAR(m[5], 400.0 / 64.0, 1e-9) << front;
    }
    // The model-view puts the eye at the origin.
    GLdouble mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    EXPECT_NEAR(mv[14], -400.0, 1e-9);
}

TEST_F(ScreenTest, ClipPlaneModeChangesOnlyTheDepthRowsOfAParallelView)
{
    DspView& v = view();
    v.front = 10;
    v.back = -30;
    v.eye = 100;
    pub().devTable.setPipe();
    GLdouble m[16];
    diClipPlaneMode(1);
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // With eye 100, 110 is eye + front and 70 is eye + back, giving -2 / 40 = -0.05 here and -180
    // / 40 = -4.5 in m[14].
    EXPECT_NEAR(m[10], -2.0 / (110.0 - 70.0), 1e-9);
    EXPECT_NEAR(m[14], -(110.0 + 70.0) / (110.0 - 70.0), 1e-9);
    EXPECT_NEAR(m[0], 1 / 64.0, 1e-9);

    v.perspective = 1;
    pub().devTable.setPipe();
    GLdouble before[16], after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    diClipPlaneMode(0);
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
}

TEST_F(ScreenTest, IdentityModellingMatrixSkipsTheReloadUntilTheMatrixChanges)
{
    pub().devTable.setPipe();
    ASSERT_EQ(viewMatrixLoaded, 1);
    glLoadIdentity();
    // The shift of 5 marks the matrix: it survives a skipped load and vanishes on a real one.
    glTranslated(5, 0, 0);
    pub().devTable.setMatrix();
    GLdouble mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(mv[12], 5.0);  // skipped
    pub().devTable.matrixChanged();
    pub().devTable.setMatrix();
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(mv[12], 0.0);
}

TEST_P(PipeAtLevel, NewPipeSendsPositionedLightsOnlyBelowLevel32)
{
    YkDispPubVars& p = pub();
    p.displayMode = 1;
    DspLight light{};
    light.on = 1;
    light.type = 2;
    light.color = {255, 255, 255};
    light.intensity = 1;
    light.direction[2] = -1;
    // Written straight into the array, the light reaches GL only if setPipe sends it; slot 3
    // answers to GL_LIGHT3.
    p.lights[3] = light;
    glDisable(GL_LIGHT3);
    YkGLResetStates();
    p.devTable.setPipe();
    EXPECT_EQ(glIsEnabled(GL_LIGHT3) == GL_TRUE, GetParam() < 32);
}

INSTANTIATE_TEST_SUITE_P(Levels, PipeAtLevel, ::testing::Values(15, 32));

}  // namespace
