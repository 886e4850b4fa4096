/*
 * Checks what the shader setters store in the shared variables behind pub() and what reaches the
 * program in use. A typical test sets these variables, switches a program on or calls one setter,
 * and then reads uniforms, texture bindings or the pixels of a drawn quad. The order matters:
 * diShdrSetAt_Face() and diShdrSetClipPlanes() work from what is stored when they are called. Some
 * tests prove that nothing was sent by first writing a known value to GL and finding it again.
 */
#include "entity_fixture.h"

#include <morvel/disp/callbacks.h>
#include <morvel/gl.h>

namespace {

using morvel::test::EntityShaderTest;

TEST_F(EntityShaderTest, FaceAttributesAreStoredWithoutAProgramAndSentLater)
{
    diShaderOn(kShdrFace);
    const uint32_t program = TgDspShdrActiveId;
    // Alpha is zeroed by hand, a value that a transparency of 40 cannot give, so the read-backs
    // tell storing from sending.
    diShdrSetUniform("ykuAlpha", 0.0f);
    diShdrOff();
    diShdrSetAt_FaceTransparency(40);
    EXPECT_FLOAT_EQ(pub().faceTransparency, 0.4f);

    // Back in use without a switch-on: nothing was sent meanwhile.
    glUseProgram(program);
    TgDspShdrActiveId = program;
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], 0.0f);
    // The stored transparency goes out as opacity: 40 was kept as 0.4, and 1 - 0.4 gives 0.6.
    diShdrSetAt_Face();
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], 0.6f);
}

TEST_F(EntityShaderTest, FaceAttributeSettersStoreAndSend)
{
    diShaderOn(kShdrFace);
    // The percentage scales a colour whose bytes map to 0..1, so 255 at 50 gives 0.5. It is not
    // clamped at 100: the specular 150 below gives 1.5.
    diShdrSetAt_FaceColorFront(50, {255, 0, 0});
    EXPECT_EQ(uniform("ykuColor", 3), (std::vector<float>{0.5f, 0, 0}));
    diShdrSetAt_FaceColorSpecular(150, {255, 255, 0});
    EXPECT_EQ(uniform("ykuSpecularColor", 3), (std::vector<float>{1.5f, 1.5f, 0}));
    diShdrSetAt_FaceColorBack({0, 0, 255});
    EXPECT_EQ(uniform("ykuBackColor", 3), (std::vector<float>{0, 0, 1}));
    diShdrSetAt_FaceEmission(30);
    EXPECT_FLOAT_EQ(uniform("ykuEmission", 1)[0], 0.3f);
    diShdrSetAt_FaceShininess(12);
    EXPECT_FLOAT_EQ(uniform("ykuShininess", 1)[0], 12.0f);
    EXPECT_FLOAT_EQ(pub().faceDiffuse, 0.5f);
    EXPECT_FLOAT_EQ(pub().faceSpecular, 1.5f);
    EXPECT_FLOAT_EQ(pub().faceShininess, 12.0f);
}

TEST_F(EntityShaderTest, PassGuardsOfTheSetters)
{
    diShaderOn(kShdrCut);
    pub().drawClass = 1;
    // Draw class 1 holds the setter back and the uniform keeps its initial 0; the same call under
    // class 2 sends the 1.
    diShdrSetCutColorFlag(1);
    EXPECT_EQ(uniformInt("ykuCutColorFlag"), 0);
    pub().drawClass = 2;
    diShdrSetCutColorFlag(1);
    EXPECT_EQ(uniformInt("ykuCutColorFlag"), 1);
}

// One parameter row: mode and exclude are the input, the other fields are the expected result. A
// compIsExclude of -5 is the marker written by the test and means that this uniform must not be
// sent.
struct ClipCase {
    int mode;
    int exclude;
    int clipIsOn, clipMode, compIsExclude;
    bool plane3Sent;
};

class ClipGroupTest : public EntityShaderTest, public ::testing::WithParamInterface<ClipCase> {};

// The queued group (switch-on) and the direct setter read the same rules;
// only an exclusion flag of 1 asks for the complement.
TEST_P(ClipGroupTest, BothRoadsSendTheSameGroup)
{
    const ClipCase& c = GetParam();
    YkDispPubVars& v = pub();
    for (int i = 0; i < 6; ++i) {
        v.clipPlaneOn[i] = 1;
        // The fourth component is the plane's index, so reading 3 from ykuClipPlane3 shows that
        // plane 3 itself arrived.
        v.clipPlanes[i] = {1, 0, 0, float(i)};
    }
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "diShdrSetClipPlanes" : "switch-on");
        v.dynSection.state()->enabled = 0;
        diShaderOn(kShdrFace);
        // The markers go in after the first switch-on, so the second call alone can replace them.
        const _Dplanef marker{9, 9, 9, 9};
        DspShdrActive->setUniform("ykuClipPlane3", marker);
        DspShdrActive->setUniform("ykuCompIsExclude", -5);
        DspShdrActive->setUniform("ykuClipMode", -5);
        v.dynSection.state()->enabled = 1;
        v.dynSection.state()->mode = c.mode;
        v.clipExclude = c.exclude;
        if (direct)
            diShdrSetClipPlanes();
        else
            diShaderOn(kShdrFace);
        EXPECT_EQ(uniformInt("ykuClipIsOn"), c.clipIsOn);
        EXPECT_EQ(uniformInt("ykuClipMode"), c.clipMode);
        EXPECT_EQ(uniformInt("ykuCompIsExclude"), c.compIsExclude);
        // Exclude 1 in mode 0, and modes 3 and 4, leave plane 3 unsent and the marker's 9 in
        // place. Exclude 2 counts as no exclusion, so 3 arrives.
        EXPECT_FLOAT_EQ(uniform("ykuClipPlane3", 4)[3], c.plane3Sent ? 3.0f : 9.0f);
        v.clipExclude = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, ClipGroupTest,
                         ::testing::Values(ClipCase{0, 0, 1, 0, 0, true}, ClipCase{0, 1, 1, 0, 1, false},
                                           ClipCase{0, 2, 1, 0, 0, true}, ClipCase{4, 0, 1, 4, 0, false},
                                           ClipCase{3, 0, 1, 3, -5, false}));

TEST_F(EntityShaderTest, ClipPlaneCutsTheFaceInHalf)
{
    pub().faceColor = {1, 0, 0};
    pub().faceEmission = 1;
    DynSectionState* section = pub().dynSection.state();
    section->enabled = 1;
    section->mode = 0;
    pub().clipPlaneOn[0] = 1;
    pub().clipPlanes[0] = {1, 0, 0, 0};  // keeps x >= 0
    diShaderOn(kShdrFace);
    quad(-0.5f, -0.5f, 0.5f, 0.5f, 0);
    // With 128 pixels across, column 48 lies near x = -0.24 and column 80 near 0.26: both inside
    // the quad, on opposite sides of the plane.
    EXPECT_EQ(readPixel(48, 64)[0], 0);
    EXPECT_EQ(readPixel(80, 64)[0], 255);
}

int activeUnit()
{
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    return unit - GL_TEXTURE0;
}

// GL answers the binding query for the active unit only. The unit is therefore switched for the
// query and then restored, or a later activeUnit() check would see this helper's choice.
GLint boundOnUnit(int unit)
{
    GLint previous = 0, texture = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previous);
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glActiveTexture(previous);
    return texture;
}

_Dcolor* hiliteGreen(_Dcolor* color)
{
    *color = {0, 255, 0};
    return color;
}

TEST_F(EntityShaderTest, HighlightBindsTheColourMapAndLeavesUnitZeroActive)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    YkDispPriVars::get(nullptr).textureLast = static_cast<int32_t>(texture);
    TgDspPtrs.hiliteColor = hiliteGreen;
    diShaderOn(kShdrFace);

    diShdrSetHilite(0);
    EXPECT_EQ(boundOnUnit(13), 0);
    diShdrSetHilite(1);
    EXPECT_EQ(boundOnUnit(13), static_cast<GLint>(texture));
    EXPECT_EQ(activeUnit(), 0);
    // In a wires pass it does nothing.
    YkGLActiveTexture(2);
    pub().drawClass = 2;
    diShdrSetHilite(1);
    // A call that ran would have left unit 0 active, as checked above, so finding 2 shows that the
    // setter touched no unit.
    EXPECT_EQ(activeUnit(), 2);
    glDeleteTextures(1, &texture);
}

// Highlighted red faces, unlit and fully emissive, drawn by both highlight
// programs in each highlight mode: the host's green in colour mode, the
// bound blue map in texture mode, the face's own red otherwise.
TEST_F(EntityShaderTest, HighlightModesShowTheHostsColourOrTheColourMap)
{
    const uint8_t blue[4] = {0, 0, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    YkDispPriVars::get(nullptr).textureLast = static_cast<int32_t>(texture);
    TgDspPtrs.hiliteColor = hiliteGreen;
    pub().lights[0].on = 0;
    pub().faceColor = pub().faceBackColor = {1, 0, 0};
    pub().faceEmission = 1;
    // showTexture is passed to diShdrSetHilite(), and channels 0, 1 and 2 are red, green and blue.
    // Mode 1 shows blue only with showTexture 1; without it the red stays.
    struct Case {
        int mode, showTexture;
        int channel;  // the one lit channel
    };
    for (TeShaderType type : {kShdrFaceHilight, kShdrFacePreHilight})
        for (const Case c : {Case{0, 0, 1}, Case{1, 1, 2}, Case{1, 0, 0}, Case{2, 0, 0}}) {
            TgHilightMode = c.mode;
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            diShaderOn(type);
            diShdrSetHilite(c.showTexture);
            quad(-0.5f, -0.5f, 0.5f, 0.5f, 0);
            const auto px = readPixel(64, 64);
            for (int k = 0; k < 3; ++k) {
                if (k == c.channel)
                    EXPECT_GT(px[size_t(k)], 200) << type << " mode " << c.mode << " channel " << k;
                else
                    EXPECT_EQ(px[size_t(k)], 0) << type << " mode " << c.mode << " channel " << k;
            }
        }
    // A host without a highlight colour of its own: the face keeps its red.
    TgHilightMode = 0;
    TgDspPtrs.hiliteColor = nullptr;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    diShaderOn(kShdrFaceHilight);
    diShdrSetHilite(0);
    quad(-0.5f, -0.5f, 0.5f, 0.5f, 0);
    const auto px = readPixel(64, 64);
    EXPECT_GT(px[0], 200);
    EXPECT_EQ(px[1], 0);
    glDeleteTextures(1, &texture);
}

TEST_F(EntityShaderTest, EchoBindsItsDepthMapsOnlyWhenItRuns)
{
    GLuint textures[12];
    glGenTextures(12, textures);
    for (int i = 0; i < 12; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        pub().rteTextures[i] = static_cast<int32_t>(textures[i]);
    }
    // The loop leaves the last texture bound; without this unbinding, the check that unit 0 is
    // empty would find it.
    glBindTexture(GL_TEXTURE_2D, 0);
    YkDispPubVars& v = pub();
    v.limitsFrozen = 1;
    v.displayMode = 1;
    v.echoActive = 0;
    v.rteDrawing = 1;
    v.rteCombine = 0;
    diShaderOn(kShdrFace);
    EXPECT_EQ(boundOnUnit(0), 0);

    v.rteCombine = 1;
    diShdrSetRTEcho();
    // The halves trade places: slots 0 to 5 go to units 6 to 11, and slots 6 to 11 to units 0 to
    // 5. The ends of both ranges are checked.
    EXPECT_EQ(boundOnUnit(6), static_cast<GLint>(textures[0]));
    EXPECT_EQ(boundOnUnit(11), static_cast<GLint>(textures[5]));
    EXPECT_EQ(boundOnUnit(0), static_cast<GLint>(textures[6]));
    EXPECT_EQ(boundOnUnit(5), static_cast<GLint>(textures[11]));
    EXPECT_EQ(activeUnit(), 0);
    glDeleteTextures(12, textures);
}

}  // namespace
