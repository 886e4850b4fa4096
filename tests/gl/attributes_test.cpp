// Wire and face attributes on real GL: colours, widths, stipples and XOR
// drawing read back as pixels; face state and materials read back from GL.

#include <morvel/disp/attributes.h>
#include <morvel/disp/config.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/shader.h>

#include "gl/gl_device_test.h"

namespace {

using morvel::test::GlDeviceTest;

// Each test passes a wire or face record to screenSetAttributes or diSetAt_Face and then checks
// what reached GL: pixels of a line drawn by drawRow, state queried from GL, or the fields of
// pub() and pri() that the call fills. The helpers wire() and face() build the records, so that a
// test names only the values it is about. Globals such as drawPass, drawHidden and displayMode
// change what one and the same record gives, so they are set before the call. The WireAtLevel
// tests run at two levels, because their pixels must come out alike at both.
constexpr _Dcolor kRed = {255, 0, 0};

// Pass a y at a pixel centre: 64.5 runs through the middle of row 64, so a line one pixel wide
// lights that row and neither neighbour. Colour, width and stipple are whatever the last attribute
// call left in GL.
void drawRow(float y)
{
    glBegin(GL_LINES);
    glVertex2f(0.0f, y);
    glVertex2f(128.0f, y);
    glEnd();
}

// The flags come last here so that most calls can leave them out, but they are the first field of
// the record; the braces must keep the record's order.
DwireAt wire(_Dcolor color, uint8_t style = 0, uint8_t width = 1, uint8_t flags = 0)
{
    return DwireAt{flags, color, style, width};
}

// The parameter is handed to the fixture through level(), so each TEST_P below runs once for each
// value in the instantiation of the suite.
class WireAtLevel : public GlDeviceTest, public ::testing::WithParamInterface<int> {
protected:
    int level() const override { return GetParam(); }
};

TEST_P(WireAtLevel, RedLineLightsTheRowItCrossesOnly)
{
    const DwireAt at = wire(kRed, 0, 0);  // width 0 draws one pixel wide
    screenSetAttributes(&at);
    drawRow(64.5f);
    const auto px = readPixel(40, 64);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
    // The rows on both sides are checked because a line two pixels wide, or one placed half a
    // pixel off, would still light row 64.
    EXPECT_TRUE(isBackground(40, 63));
    EXPECT_TRUE(isBackground(40, 65));
}

TEST_P(WireAtLevel, WidthThreeDrawsThreePixelsWide)
{
    const DwireAt at = wire(kRed, 0, 3);
    screenSetAttributes(&at);
    drawRow(64.5f);
    // A width of 3 centred on 64.5 spans 63.0 to 66.0, which is rows 63, 64 and 65. Rows 62 and 66
    // then fence it in on both sides.
    for (int y : {63, 64, 65})
        EXPECT_EQ(readPixel(40, y)[0], 255) << "row " << y;
    EXPECT_TRUE(isBackground(40, 62));
    EXPECT_TRUE(isBackground(40, 66));
}

TEST_P(WireAtLevel, StippleOfRunsFourFourAtFactorTwo)
{
    // The first byte is the repeat factor, the others are run lengths, on and off in turn. Four on
    // and four off make eight bits, which are repeated to fill sixteen: 0x0F0F, with the first run
    // in the low bits.
    ASSERT_EQ(diRegLstyleDef(3, "\x02\x04\x04"), 0);
    EXPECT_EQ(LnStipplePtrn[3], 0x0F0F);
    const DwireAt at = wire(kRed, 3);
    screenSetAttributes(&at);
    drawRow(64.5f);
    for (int x = 0; x < 64; ++x) {
        // GL reads the pattern from its low bit and holds each bit for two pixels here. Pixels 0
        // to 7 are drawn and 8 to 15 are not; pixel 20 gives 20 / 2 = 10 and 10 % 8 = 2, so it is
        // drawn.
        const bool drawn = (x / 2) % 8 < 4;
        EXPECT_EQ(!isBackground(x, 64), drawn) << "pixel " << x;
    }
}

TEST_P(WireAtLevel, XorDrawnTwiceGivesTheBackgroundBack)
{
    diDrawModeSet(kDrawXor);
    const DwireAt at = wire(kRed, 0, 1);
    screenSetAttributes(&at);
    EXPECT_EQ(pri().xorOn, 2);
    drawRow(64.5f);
    const auto once = readPixel(40, 64);
    // Red XORs all eight bits of the red channel and none of the blue, so blue must still be the
    // background's.
    EXPECT_EQ(once[0], 255 ^ kBackground[0]);
    EXPECT_EQ(once[2], kBackground[2]);
    // The same colour a second time cancels the first, since (b ^ c) ^ c = b. The erasing works
    // only if the second line covers exactly the same pixels.
    drawRow(64.5f);
    EXPECT_TRUE(isBackground(40, 64));

    diDrawModeSet(kDrawNormal);
    EXPECT_EQ(pri().xorOn, 0);
    // No attribute call follows the mode change, so the change itself has to switch the logic op
    // off. The flag is checked besides the pixel, because over a background without red an XOR
    // would give 255 as well.
    EXPECT_FALSE(glOn(GL_COLOR_LOGIC_OP));
    drawRow(64.5f);
    EXPECT_EQ(readPixel(40, 64)[0], 255);
}

INSTANTIATE_TEST_SUITE_P(Levels, WireAtLevel, ::testing::Values(15, 32));

class WireAttributes : public GlDeviceTest {};

TEST_F(WireAttributes, BackgroundModeDrawsInTheBackgroundColour)
{
    // A line in the background colour cannot be seen on that background, so the window is made
    // black first. The record is red to show that its colour is not used.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    diDrawModeSet(kDrawBackground);
    const DwireAt at = wire(kRed);
    screenSetAttributes(&at);
    drawRow(64.5f);
    const auto px = readPixel(40, 64);
    EXPECT_EQ(px[0], TgColorEnv.background.r);
    EXPECT_EQ(px[2], TgColorEnv.background.b);
}

TEST_F(WireAttributes, XorSuspendsDepthTestingUntilNormalDrawing)
{
    diZbufferSet(1);
    diDrawModeSet(kDrawXor);
    EXPECT_EQ(glZState, 7);  // the switch alone does not suspend it
    const DwireAt at = wire(kRed);
    // The suspension happens here, in the attribute call, and not in diDrawModeSet.
    screenSetAttributes(&at);
    EXPECT_EQ(glZState, 5);
    EXPECT_FALSE(glOn(GL_DEPTH_TEST));
    // Leaving XOR brings depth testing back at once, without another attribute call, and glZState
    // returns to the value it had before.
    diDrawModeSet(kDrawNormal);
    EXPECT_EQ(glZState, 7);
    EXPECT_TRUE(glOn(GL_DEPTH_TEST));
}

TEST_F(WireAttributes, XorWithoutCoreLogicOpsDrawsPlainlyButSuspendsDepth)
{
    glLogicOpSupport = 1;
    diZbufferSet(1);
    diDrawModeSet(kDrawXor);
    const DwireAt at = wire(kRed);
    screenSetAttributes(&at);
    EXPECT_EQ(pri().xorOn, 0);
    EXPECT_FALSE(glOn(GL_COLOR_LOGIC_OP));
    EXPECT_EQ(glZState, 5);
    // Drawn twice on purpose: under XOR the second line would have erased the first, so a red
    // pixel proves plain drawing.
    drawRow(64.5f);
    drawRow(64.5f);
    EXPECT_EQ(readPixel(40, 64)[0], 255);
}

TEST_F(WireAttributes, HighlightWidensToThreeOnlyWhenTheHostAnswers)
{
    // Static, so that the lambda can read it without a capture; a lambda with a capture does not
    // convert to a plain function pointer.
    static int answer = 0;
    TgDspPtrs.hiliteActive = [] { return answer; };
    TgDspPtrs.hiliteColor = [](_Dcolor* c) {
        *c = _Dcolor{0, 255, 0};
        return c;
    };
    pub().hiliteSwitches[0] = 1;
    const DwireAt at = wire(kRed, 0, 1);

    // The switch is on but the host answers 0, so the line keeps its own red and its width of one.
    screenSetAttributes(&at);
    drawRow(64.5f);
    EXPECT_EQ(readPixel(40, 64)[0], 255);
    EXPECT_TRUE(isBackground(40, 65));

    // Only the answer changes, not the record or the switch. The next call must therefore ask the
    // host again, take its green for the red and widen the line from 1 to 3.
    answer = 1;
    glClear(GL_COLOR_BUFFER_BIT);
    screenSetAttributes(&at);
    drawRow(64.5f);
    for (int y : {63, 64, 65}) {
        const auto px = readPixel(40, y);
        EXPECT_EQ(px[0], 0) << "row " << y;
        EXPECT_EQ(px[1], 255) << "row " << y;
    }
}

// One row of the table below: the record's style, the globals that steer the choice, and what GL
// must hold afterwards. The index counts only where stippled is true; the other rows just put 0
// there.
struct StippleCase {
    uint8_t style;
    uint8_t drawHidden;
    int32_t pass;
    int32_t hiddenStyle;
    bool stippled;
    int index;  // the registered style expected in GL
};

TEST_F(WireAttributes, StippleChoiceByStyleAndPass)
{
    // The three registered patterns differ, so the pattern found in GL tells which style was
    // chosen.
    ASSERT_EQ(diRegLstyleDef(1, "\x01\x01\x01"), 0);       // 0x5555
    ASSERT_EQ(diRegLstyleDef(2, "\x01\x02\x02"), 0);       // 0x3333
    ASSERT_EQ(diRegLstyleDef(5, "\x03\x08\x04\x02\x02"), 0);
    // With drawHidden at 0 the record's style decides. With it at 1 that style no longer counts:
    // TgDispHiddenStyle decides in the two hidden-line passes, and the plain silhouette pass draws
    // solid. A style beyond the table falls back to style 1 when it comes from the record (20),
    // but gives no stipple when it is the configured one (40).
    const StippleCase cases[] = {
        {2, 0, kPassWire, 0, true, 2},
        {20, 0, kPassWire, 0, true, 1},               // beyond the table: style 1
        {2, 1, kPassSilhouettes, 0, false, 0},        // hidden, not a hidden-line pass
        {0, 1, kPassWireHidden, 5, true, 5},
        {2, 1, kPassSilhouettesHidden, 5, true, 5},
        {2, 1, kPassWireHidden, -1, false, 0},        // configured 0: no table entry
        {2, 1, kPassWireHidden, 40, false, 0},
        {0, 0, kPassWire, 0, false, 0},
    };
    // The rows share one context, so a plain row after a stippled one also checks that stippling
    // is switched off again.
    for (const StippleCase& c : cases) {
        pub().drawHidden = c.drawHidden;
        pub().drawPass = c.pass;
        TgDispHiddenStyle = c.hiddenStyle;
        const DwireAt at = wire(kRed, c.style);
        screenSetAttributes(&at);
        EXPECT_EQ(glOn(GL_LINE_STIPPLE), c.stippled) << "style " << int(c.style) << " pass " << c.pass;
        // GL ignores pattern and factor while stippling is off, so they are compared only where it
        // is on.
        if (c.stippled) {
            EXPECT_EQ(glInt(GL_LINE_STIPPLE_PATTERN), LnStipplePtrn[c.index]);
            EXPECT_EQ(glInt(GL_LINE_STIPPLE_REPEAT), LnStippleFactor[c.index]);
        }
    }
}

TEST_F(WireAttributes, FadedColourInHiddenAndThroughFacePasses)
{
    // The fade is a percentage taken from the opacity: 60 leaves an alpha of 1 - 0.6 = 0.4. In the
    // two through-face passes it applies even though drawHidden is 0.
    TgDispHiddenFade = 60;
    const struct {
        uint8_t hidden;
        int32_t pass;
        float alpha;
    } cases[] = {
        {0, kPassWire, 1.0f},
        {1, kPassWireHidden, 0.4f},
        {0, kPassWireThruFace, 0.4f},
        {0, kPassGuiWireThruFace, 0.4f},
    };
    for (const auto& c : cases) {
        pub().drawHidden = c.hidden;
        pub().drawPass = c.pass;
        // The channels give round fractions, 51 / 255 = 0.2 and 102 / 255 = 0.4. Red stays at 0.2
        // in each case, since the fade touches alpha alone.
        const DwireAt at = wire(_Dcolor{51, 102, 255});
        screenSetAttributes(&at);
        GLfloat color[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, color);
        EXPECT_NEAR(color[0], 0.2f, 1e-3) << "pass " << c.pass;
        EXPECT_NEAR(color[3], c.alpha, 1e-3) << "pass " << c.pass;
        EXPECT_NEAR(pub().wireColor.g, 0.4f, 1e-3);
    }
}

TEST_F(WireAttributes, PointRecordSetsThePointSizeAndNoStipple)
{
    // Flag 1 << 2 makes this a point record: its width of 5 becomes the point size, the line width
    // stays at 1, and style 3 brings no stipple.
    const DwireAt point = wire(kRed, 3, 5, 1 << 2);
    screenSetAttributes(&point);
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 5.0f);
    EXPECT_EQ(pri().pointSize, 5.0f);
    EXPECT_FALSE(glOn(GL_LINE_STIPPLE));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

TEST_F(WireAttributes, StippleCacheIsForgottenWhenTheContextChanges)
{
    ASSERT_EQ(diRegLstyleDef(1, "\x01\x01\x01"), 0);
    const DwireAt styled = wire(kRed, 1);
    screenSetAttributes(&styled);
    ASSERT_EQ(glInt(GL_LINE_STIPPLE_PATTERN), 0x5555);

    // The cache believes style 1 is in GL, so a change behind its back stays.
    glLineStipple(1, 0x00FF);
    screenSetAttributes(&styled);
    EXPECT_EQ(glInt(GL_LINE_STIPPLE_PATTERN), 0x00FF);

    // A record already current sends nothing, but still notices the context.
    const DwireAt current = wire(_Dcolor{0, 255, 0}, 0, 7, 1);
    // Only the library's note of the current context changes. The real one stays bound, so the GL
    // calls and queries below still reach it.
    glCurrentContext = reinterpret_cast<HGLRC>(0x1);
    screenSetAttributes(&current);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    // Still 1, so the width of 7 in the record flagged as current was not sent.
    EXPECT_EQ(width, 1.0f);
    screenSetAttributes(&styled);
    // The style that was skipped as already set before is now sent again and replaces 0x00FF,
    // because the context change emptied the cache.
    EXPECT_EQ(glInt(GL_LINE_STIPPLE_PATTERN), 0x5555);
    glCurrentContext = rc_;
}

TEST_F(WireAttributes, NullRecordsAreIgnored)
{
    EXPECT_EQ(screenSetAttributes(nullptr), 0);
    EXPECT_EQ(diSetAt_Face(nullptr), 0);
}

// ---- Face attributes -------------------------------------------------------------

DshadeAt face(uint8_t transparency, uint8_t twoSided = 0)
{
    // The values give results that are easy to check: with 50 percent diffuse, red is 1.0 * 0.5 =
    // 0.5 and green 102 / 255 * 0.5 = 0.2. Specular is 20 percent of white, 0.2, and emission 10
    // percent of red, 0.1. Fields not set here are zero.
    DshadeAt at{};
    at.twoSided = twoSided;
    at.shininess = 40;
    at.transparency = transparency;
    at.diffusePct = 50;
    at.specularPct = 20;
    at.emissionPct = 10;
    at.frontColor = {255, 102, 0};
    at.backColor = {0, 0, 255};
    at.specularColor = {255, 255, 255};
    return at;
}

class FaceAttributes : public GlDeviceTest {
protected:
    bool twoSided()
    {
        GLint v = 0;
        glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &v);
        return v != 0;
    }
};

TEST_F(FaceAttributes, OpaqueFaceKeepsItsBackColourAndOneSide)
{
    const DshadeAt at = face(0);
    diSetAt_Face(&at);
    const YkDispPubVars& p = pub();
    EXPECT_EQ(p.transOn, 0);
    EXPECT_FLOAT_EQ(p.faceDiffuse, 0.5f);
    EXPECT_FLOAT_EQ(p.faceShininess, 40.0f);
    // For an opaque face this field holds the back colour unscaled, 255 / 255 = 1.0. The diffuse
    // share shows only in GL's back material, read below as 0.5.
    EXPECT_FLOAT_EQ(p.faceBackColor.b, 1.0f);
    EXPECT_FALSE(twoSided());

    GLfloat diffuse[4], emission[4], specular[4], backDiffuse[4], shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, backDiffuse);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_NEAR(diffuse[0], 0.5f, 1e-4);
    EXPECT_NEAR(diffuse[1], 0.2f, 1e-4);
    EXPECT_NEAR(diffuse[3], 1.0f, 1e-4);
    EXPECT_NEAR(emission[0], 0.1f, 1e-4);
    EXPECT_NEAR(specular[1], 0.2f, 1e-4);
    EXPECT_NEAR(backDiffuse[2], 0.5f, 1e-4);
    // Red must be 0 on the back: any red there would have come from the front colour.
    EXPECT_NEAR(backDiffuse[0], 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(shininess, 40.0f);
}

TEST_F(FaceAttributes, TransparentFaceLightsBothSidesWithTheFrontColour)
{
    const DshadeAt at = face(40);
    diSetAt_Face(&at);
    const YkDispPubVars& p = pub();
    EXPECT_EQ(p.transOn, 1);
    EXPECT_FLOAT_EQ(p.faceTransparency, 0.4f);
    // Here the front colour takes the place of the blue back colour, and it is stored already
    // multiplied by the diffuse share: 0.5 and 0.2.
    EXPECT_FLOAT_EQ(p.faceBackColor.r, 0.5f);
    EXPECT_FLOAT_EQ(p.faceBackColor.g, 0.2f);
    EXPECT_TRUE(twoSided());
    GLfloat diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    // Alpha is what the transparency leaves: 1 - 0.4 = 0.6.
    EXPECT_NEAR(diffuse[3], 0.6f, 1e-4);

    static int oneSided = 1;
    // An answer of 1 to code 6 turns two-sided lighting off even for a transparent face. Setting
    // glBackFaces to 1 afterwards outweighs that answer.
    TgDspPtrs.query = [](int code) { return code == 6 ? oneSided : 0; };
    diSetAt_Face(&at);
    EXPECT_FALSE(twoSided());
    glBackFaces = 1;
    diSetAt_Face(&at);
    EXPECT_TRUE(twoSided());
}

TEST_F(FaceAttributes, TransparencyByPassAndDisplayMode)
{
    TgDispHiddenFade = 70;
    const DshadeAt at = face(40);
    // In display mode 5 the record's 40 percent is dropped and the face counts as opaque.
    pub().displayMode = 5;
    diSetAt_Face(&at);
    EXPECT_FLOAT_EQ(pub().faceTransparency, 0.0f);
    EXPECT_EQ(pub().transOn, 0);
    // In these passes TgDispHiddenFade replaces the record's value, so 70 gives 0.7 and not 0.4.
    // The display mode is still 5, so the pass comes before the mode.
    for (int32_t pass : {kPassFacetsThruFace, kPassGuiFacetsThruFace}) {
        pub().drawPass = pass;
        diSetAt_Face(&at);
        EXPECT_FLOAT_EQ(pub().faceTransparency, 0.7f) << "pass " << pass;
    }
}

TEST_F(FaceAttributes, ShininessAboveWhatGlTakesIsClamped)
{
    DshadeAt at = face(0);
    // GL takes 0 to 128. A larger value would raise GL_INVALID_VALUE and leave the old shininess
    // in place.
    at.shininess = 200;
    diSetAt_Face(&at);
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 128.0f);
}

// At the shader levels the wire colour reaches the program in use.
class WireAttributesShader : public GlDeviceTest {
protected:
    int level() const override { return 32; }
};

TEST_F(WireAttributesShader, ColourUniformOfTheProgramInUse)
{
    auto* program = new HbDi::GLSLProgram();
    {
        // The stages go first: the program then frees them when it goes.
        HbDi::GLSLShader vertex, fragment;
        vertex.compile("void main() { gl_Position = ftransform(); }", kShaderVertex);
        // The fragment's colour comes from the uniform alone, so a green pixel can appear only if
        // the attribute call wrote ykuColor; the fixed-function colour has no effect here.
        fragment.compile("uniform vec3 ykuColor; void main() { gl_FragColor = vec4(ykuColor, 1.0); }",
                         kShaderFragment);
        program->addShader(vertex);
        program->addShader(fragment);
        program->prepare();
    }
    program->use();
    DspShdrActive = program;

    const DwireAt at = wire(_Dcolor{0, 255, 0});
    screenSetAttributes(&at);
    drawRow(64.5f);
    const auto px = readPixel(40, 64);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);

    // The program is taken out of use and both globals are cleared before the delete, so that
    // nothing refers to the freed object when the fixture is torn down.
    glUseProgram(0);
    TgDspShdrActiveId = 0;
    DspShdrActive = nullptr;
    delete program;
}

}  // namespace
