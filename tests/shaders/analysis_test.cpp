// Analysis shaders: the legend range, the host's choice of analysis display,
// the values each class sends and the registry's life.
#include "entity_fixture.h"

#include <cmath>
#include <set>
#include <morvel/disp/analysis.h>
#include <morvel/disp/callbacks.h>

#include "shaders/analysis_internal.h"

namespace {

using morvel::test::EntityShaderTest;

// The analysis displays the host reports as on.
std::set<int> gHostKinds;
// Plays the host's answer to the analysis query: 1 for a kind the test has put in gHostKinds, 0
// for the others.
int hostAnalysis(int kind)
{
    return gHostKinds.count(kind) ? 1 : 0;
}

// Puts a host of its own behind the global callback table and gives the table back at the end, so
// that no later test asks gHostKinds by accident.
class AnalysisTest : public EntityShaderTest {
protected:
    void SetUp() override
    {
        EntityShaderTest::SetUp();
        gHostKinds.clear();
        // Taken after the base SetUp, so the copy includes anything the base has put in the table.
        saved_ = TgDspPtrs;
        TgDspPtrs.analysisQuery = hostAnalysis;
        TgDspPtrs.transPassOff = nullptr;
    }
    void TearDown() override
    {
        // The analysis objects go first, while the base fixture is still standing.
        diShdrDelAllAnalysis();
        TgDspPtrs = saved_;
        EntityShaderTest::TearDown();
    }
    static YkAnalysisVars& analysis() { return pub().analysisVars; }
    // Gives 0 when the type has no object or no program. That is also what TgDspShdrActiveId holds
    // with nothing switched on, so an equality of the two proves something only where the value is
    // known not to be 0.
    GLuint programOf(TeAnalysisType type)
    {
        HbDi::Shader* shader = HbDi::analysisShader(type);
        return shader && shader->GetProgram() ? shader->GetProgram()->id() : 0;
    }

    TsDspPtrs saved_{};
};

TEST_F(AnalysisTest, LegendRangeFollowsTheAnalysisKind)
{
    struct Case {
        int kind;
        double gauss, mean;
        int scale;
        double radMin, radMax, height, thkMin, thkMax;
        double min, max;
    };
    // Curvature limits are the maximum times the scale in percent, to both sides of 0: 0.2 at 75
    // gives -/+ 0.15. Kinds 2 and 5 always span -/+ 90 degrees, and height spans its maximum to
    // both sides. Radius takes its two limits as given, while thickness given as 5 and 2 comes
    // back in order. Kinds 6 and 0 have no range, whatever the variables hold.
    const Case cases[] = {
        {1, 0.01, 0, 50, 0, 0, 0, 0, 0, -0.005, 0.005},
        {1, 0.01, 0, 100, 0, 0, 0, 0, 0, -0.01, 0.01},
        {3, 0, 0.2, 75, 0, 0, 0, 0, 0, -0.15, 0.15},
        {2, 0, 0, 100, 0, 0, 0, 0, 0, -90, 90},
        {5, 0, 0, 100, 0, 0, 0, 0, 0, -90, 90},
        {4, 0, 0, 100, 3, 40, 0, 0, 0, 3, 40},
        {7, 0, 0, 100, 0, 0, 12, 0, 0, -12, 12},
        {9, 0, 0, 100, 0, 0, 0, 5, 2, 2, 5},
        {6, 0.01, 0.01, 100, 1, 2, 3, 4, 5, 0, 0},
        {0, 0.01, 0.01, 100, 1, 2, 3, 4, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        YkAnalysisVars& a = analysis();
        a.TgAnalzTyp = c.kind;
        a.TgAnalzGauMax = c.gauss;
        a.TgAnalzMeanMax = c.mean;
        a.TgAnalzScale = c.scale;
        a.TgAnalzRadMin = c.radMin;
        a.TgAnalzRadMax = c.radMax;
        a.analysisHeightMax = c.height;
        a.YgAnalzThkMin = c.thkMin;
        a.YgAnalzThkMax = c.thkMax;
        // Neither value is an expected limit, so a kind that left its outputs alone would fail
        // even where 0 is expected.
        double min = -99, max = -99;
        diAnalzGetMinMax(&min, &max);
        EXPECT_NEAR(min, c.min, 1e-12);
        EXPECT_NEAR(max, c.max, 1e-12);
    }
}

TEST_F(AnalysisTest, HostChoiceFollowsItsPriority)
{
    struct Case {
        std::set<int> kinds;
        bool transPassOff;
        int type;  // -1: nothing switched on
    };
    // Each row turns on more than one kind where it has to show which one wins. With the
    // transparency pass off, align comes before isophote and height. Otherwise the order is
    // curvature (1 or 4), isophote (2 or 5), height (7), thickness (9), zebra (6).
    const Case cases[] = {
        {{2, 7}, true, kAnalysisAlign},
        {{2, 7, 1}, false, kAnalysisCurvature},
        {{4}, false, kAnalysisCurvature},
        {{2, 7}, false, kAnalysisIsophote},
        {{5, 9}, false, kAnalysisIsophote},
        {{7, 9}, false, kAnalysisHeight},
        {{9, 6}, false, kAnalysisThickness},
        {{6}, false, kAnalysisZebra},
        {{8}, false, -1},
        {{10}, false, -1},
        {{}, false, -1},
    };
    // The callback table holds a pointer to this value, not the value itself; a null pointer
    // stands for the pass not being off.
    int32_t off = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.kinds) + (c.transPassOff ? " transparency pass off" : ""));
        // Switching off and emptying the registry keeps the case before out of the count and out
        // of the active program.
        diShaderOff();
        diShdrDelAllAnalysis();
        gHostKinds = c.kinds;
        TgDspPtrs.transPassOff = c.transPassOff ? &off : nullptr;
        diShdrAnalysisOn();
        if (c.type < 0) {
            EXPECT_EQ(HbDi::analysisShaderCount(), 0u);
            EXPECT_EQ(TgDspShdrActiveId, 0u);
            continue;
        }
        EXPECT_EQ(HbDi::analysisShaderCount(), 1u);
        ASSERT_NE(programOf(TeAnalysisType(c.type)), 0u);
        EXPECT_EQ(TgDspShdrActiveId, programOf(TeAnalysisType(c.type)));
    }
}

TEST_F(AnalysisTest, PlainFaceShadingTakesTheFaceShaderWithBackFacesCulled)
{
    gHostKinds = {11};
    diShdrAnalysisOn();
    // Kind 11 makes no analysis object; its program comes from the entity shaders instead.
    EXPECT_EQ(HbDi::analysisShaderCount(), 0u);
    ASSERT_NE(HbDi::entityShader(kShdrFace), nullptr);
    EXPECT_EQ(TgDspShdrActiveId, HbDi::entityShader(kShdrFace)->GetProgram()->id());
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_BACK);
}

TEST_F(AnalysisTest, LitShadersSendHalvedLightnessAndTheOthersTheFullOne)
{
    // Pure red is hue 0, saturation 1, lightness 0.5. The colours are sent in that form, and the
    // three lit shaders get the lightness halved to 0.25.
    analysis().TgAnalzClr[0].rgb = {255, 0, 0};
    analysis().TgAnalzTyp = 1;
    for (auto [type, lightness] : {std::pair{kAnalysisCurvature, 0.25f}, {kAnalysisHeight, 0.25f},
                                   {kAnalysisThickness, 0.25f}, {kAnalysisIsophote, 0.5f},
                                   {kAnalysisLegend, 0.5f}}) {
        SCOPED_TRACE(type);
        diShaderAnalysisOn(type);
        ASSERT_EQ(TgDspShdrActiveId, programOf(type));
        EXPECT_EQ(uniform("ykuColor1", 3), (std::vector<float>{0, 1, lightness}));
    }
}

TEST_F(AnalysisTest, CurvatureSendsTheLegendRangeAndTheDisplaySwitches)
{
    YkAnalysisVars& a = analysis();
    a.TgAnalzTyp = 3;
    a.TgAnalzMeanMax = 0.4;
    a.TgAnalzScale = 50;
    a.TgAnalzBands = 7;
    a.TgAnalzRainbow = 1;
    a.TgAnalzLines = 1;
    a.TgAnalzLite = 0;
    pub().faceTransparency = 0.3f;
    diShaderAnalysisOn(kAnalysisCurvature);
    // 0.4 at a scale of 50 percent gives -/+ 0.2.
    EXPECT_FLOAT_EQ(uniform("ykuMinCurvature", 1)[0], -0.2f);
    EXPECT_FLOAT_EQ(uniform("ykuMaxCurvature", 1)[0], 0.2f);
    EXPECT_EQ(uniformInt("ykuAnalysisType"), 3);
    EXPECT_EQ(uniformInt("ykuBands"), 7);
    EXPECT_EQ(uniformInt("ykuRainbow"), 1);
    EXPECT_EQ(uniformInt("ykuContour"), 1);
    EXPECT_EQ(uniformInt("ykuLightOn"), 0);
    // Opaque whatever the face transparency.
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], 1.0f);
    // A second use sends the values as they are now, from the same object.
    HbDi::Shader* first = HbDi::analysisShader(kAnalysisCurvature);
    // The object is kept between uses, but its values are read from the variables each time it is
    // switched on, so a change shows only after the next call.
    a.TgAnalzBands = 3;
    diShaderAnalysisOn(kAnalysisCurvature);
    EXPECT_EQ(HbDi::analysisShader(kAnalysisCurvature), first);
    EXPECT_EQ(HbDi::analysisShaderCount(), 1u);
    EXPECT_EQ(uniformInt("ykuBands"), 3);
}

TEST_F(AnalysisTest, HeightAndZebraFollowTheFaceTransparency)
{
    pub().faceTransparency = 0.3f;
    analysis().TgAnalZRefl = 100;
    analysis().analysisDir2[0] = 0;
    analysis().analysisDir2[1] = 1;
    analysis().analysisDir2[2] = 0;
    analysis().analysisHeightMax = 25;
    diShaderAnalysisOn(kAnalysisHeight);
    // Alpha is 1 less the transparency: 1 - 0.3.
    EXPECT_NEAR(uniform("ykuAlpha", 1)[0], 0.7f, 1e-6);
    EXPECT_EQ(uniform("ykuDirection", 3), (std::vector<float>{0, 1, 0}));
    EXPECT_FLOAT_EQ(uniform("ykuMaxDistance", 1)[0], 25.0f);
    diShaderAnalysisOn(kAnalysisZebra);
    ASSERT_EQ(TgDspShdrActiveId, programOf(kAnalysisZebra));
    EXPECT_NEAR(uniform("ykuAlpha", 1)[0], 0.7f, 1e-6);
    // The reflection of 100 arrives as a ratio of 1.
    EXPECT_FLOAT_EQ(uniform("ykuEnvRatio", 1)[0], 1.0f);
    // Zebra's model-view has no eye shift; the others have it.
    EXPECT_FLOAT_EQ(uniform("ykuModelViewMat", 16)[14], 0.0f);
    diShaderAnalysisOn(kAnalysisAlign);
    // Align stays opaque under the same transparency of 0.3. Element 14 is the z shift of a
    // column-major matrix.
    EXPECT_FLOAT_EQ(uniform("ykuAlpha", 1)[0], 1.0f);
    EXPECT_FLOAT_EQ(uniform("ykuModelViewMat", 16)[14], -20.0f);
}

TEST_F(AnalysisTest, IsophoteTakesTheDraftDirectionAndAngleWhenDraftIsOn)
{
    // The two directions differ in axis and in length, so the test tells which one was sent and
    // that it was brought to length 1.
    YkAnalysisVars& a = analysis();
    a.analysisDir1[0] = 0;
    a.analysisDir1[1] = 2;
    a.analysisDir1[2] = 0;
    a.analysisDir2[0] = 0;
    a.analysisDir2[1] = 0;
    a.analysisDir2[2] = 3;
    a.TgAnalzDrf = -3;
    // The view turned 90 degrees about z: world y is view x.
    DspView& view = *pub().curView;
    view.frame.flag = 0;
    view.frame.m[0][0] = 0;
    view.frame.m[0][1] = -1;
    view.frame.m[1][0] = 1;
    view.frame.m[1][1] = 0;

    // With no draft kind on at the host, the first direction is used and turned into the view:
    // world (0, 2, 0) becomes (1, 0, 0). The angle is sent as 0.
    diShaderAnalysisOn(kAnalysisIsophote);
    const std::vector<float> off = uniform("ykuDirection", 3);
    EXPECT_NEAR(off[0], 1, 1e-6);
    EXPECT_NEAR(off[1], 0, 1e-6);
    EXPECT_NEAR(off[2], 0, 1e-6);
    EXPECT_NEAR(uniform("ykuAngle", 1)[0], 0.0f, 1e-6);

    // Draft takes the second direction, which lies along the axis of the turn and so stays (0, 0,
    // 1).
    gHostKinds = {5};
    diShaderAnalysisOn(kAnalysisIsophote);
    EXPECT_EQ(uniform("ykuDirection", 3), (std::vector<float>{0, 0, 1}));
    // The draft angle of -3 counts by its size: the shader gets the cosine of 90 - 3 = 87 degrees
    // from the pull direction. The limits half a degree to either side of square both give the
    // cosine of 89.5.
    EXPECT_FLOAT_EQ(uniform("ykuAngle", 1)[0], float(std::cos(87 * M_PI / 180)));
    EXPECT_FLOAT_EQ(uniform("ykuAngleUp", 1)[0], float(std::cos(89.5 * M_PI / 180)));
    EXPECT_FLOAT_EQ(uniform("ykuAngleDown", 1)[0], float(std::cos(89.5 * M_PI / 180)));
}

TEST_F(AnalysisTest, LegendSendsTheDraftZonesOnlyForDraft)
{
    YkAnalysisVars& a = analysis();
    a.TgAnalzClr[2].rgb = {0, 0, 255};
    a.TgAnalzTyp = 2;
    diShaderAnalysisOn(kAnalysisLegend);
    EXPECT_EQ(uniformInt("ykuAnalzType"), 2);
    // Blue is set but held back, since kind 2 has no draft zones; black is sent in its place.
    EXPECT_EQ(uniform("ykuColor3", 3), (std::vector<float>{0, 0, 0}));
    EXPECT_FLOAT_EQ(uniform("ykuAngle", 1)[0], 0.0f);

    a.TgAnalzTyp = 5;
    diShaderAnalysisOn(kAnalysisLegend);
    EXPECT_EQ(uniform("ykuColor3", 3), (std::vector<float>{240, 1, 0.5f}));
    // The legend gets its angles in plain degrees and with their sign, unlike the isophote shader,
    // which gets cosines.
    EXPECT_FLOAT_EQ(uniform("ykuAngle", 1)[0], 3.0f);
    EXPECT_FLOAT_EQ(uniform("ykuAngleUp", 1)[0], 0.5f);
    EXPECT_FLOAT_EQ(uniform("ykuAngleDown", 1)[0], -0.5f);
}

// A strip across the view whose first texture coordinate runs from 0 at
// the left to 1 at the right, as a host draws the legend.
void legendStrip()
{
    // Attribute 2 has to be set before glVertex3f, because each vertex takes the attribute values
    // current at that moment. (x + 1) / 2 turns -1 .. 1 into 0 .. 1.
    glBegin(GL_QUADS);
    for (auto [x, y] : {std::pair{-1.0f, -0.5f}, {1.0f, -0.5f}, {1.0f, 0.5f}, {-1.0f, 0.5f}}) {
        glVertexAttrib3f(2, (x + 1) / 2, 0, 0);
        glVertex3f(x, y, 0);
    }
    glEnd();
}

TEST_F(AnalysisTest, LegendStripRunsFromColourOneToColourTwoOrThroughTheDraftZones)
{
    YkAnalysisVars& a = analysis();
    a.TgAnalzClr[0].rgb = {0, 255, 0};
    a.TgAnalzClr[1].rgb = {255, 0, 0};
    a.TgAnalzTyp = 1;
    a.TgAnalzBands = 5;
    diShaderAnalysisOn(kAnalysisLegend);
    legendStrip();
    EXPECT_EQ(readPixel(2, 64), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(125, 64), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    // Halfway from green at hue 120 to red at hue 0 is 60, yellow.
    EXPECT_EQ(readPixel(64, 64), (std::array<uint8_t, 4>{255, 255, 0, 255})) << "the middle band yellow";

    // Draft over -90 to 90 degrees, 1.4 degrees a pixel: red below minus
    // the draft angle of 30, green above it, colours 4 and 3 under the
    // draft on either side, colour 5 (grey) from -10 to 10.
    a.TgAnalzTyp = 5;
    a.TgAnalzDrf = 30;
    a.TgAnalzAngle6 = 10;
    a.TgAnalzAngle7 = -10;
    a.TgAnalzClr[2].rgb = {0, 0, 255};
    a.TgAnalzClr[3].rgb = {255, 0, 255};
    a.TgAnalzClr[4].rgb = {96, 96, 96};
    diShaderAnalysisOn(kAnalysisLegend);
    legendStrip();
    // A pixel's angle is -90 + (x + 0.5) * 180 / 128. Pixel 2 is at about -86, 49 at -20, 64 at
    // 0.7, 78 at 20 and 125 at 86, so each one falls well inside a different zone.
    EXPECT_EQ(readPixel(2, 64), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(49, 64), (std::array<uint8_t, 4>{255, 0, 255, 255}));
    EXPECT_EQ(readPixel(64, 64), (std::array<uint8_t, 4>{96, 96, 96, 255}));
    EXPECT_EQ(readPixel(78, 64), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(readPixel(125, 64), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    // The vertical zone by side, colour 5 a line at 0: colour 6 from there up
    // to 10, colour 7 down to -10.
    a.TgAnalzClr[5].rgb = {0, 255, 255};
    a.TgAnalzClr[6].rgb = {255, 255, 0};
    // Giving colours 6 and 7 is the only change since the last strip, and it is what splits the
    // grey zone.
    diShaderAnalysisOn(kAnalysisLegend);
    legendStrip();
    // Pixel 64 at 0.7 degrees still belongs to the line of colour 5; pixels 70 and 57 are at about
    // 9 and -9 degrees, just inside the limits of 10 and -10.
    EXPECT_EQ(readPixel(64, 64), (std::array<uint8_t, 4>{96, 96, 96, 255}));
    EXPECT_EQ(readPixel(70, 64), (std::array<uint8_t, 4>{0, 255, 255, 255}));
    EXPECT_EQ(readPixel(57, 64), (std::array<uint8_t, 4>{255, 255, 0, 255}));
}

// Draft display on a face whose normal lies a little to either side of
// square to the pull direction, and on one exactly square to it.
TEST_F(AnalysisTest, DraftColoursTheVerticalZoneBySideAndVerticalFacesInColourFive)
{
    YkAnalysisVars& a = analysis();
    // The isophote shader asks the host whether draft is on; setting TgAnalzTyp alone would leave
    // it with the first direction.
    gHostKinds = {5};
    a.TgAnalzTyp = 5;
    a.analysisDir2[0] = a.analysisDir2[1] = 0;
    a.analysisDir2[2] = 1;
    a.TgAnalzDrf = 3;
    a.TgAnalzAngle6 = 0.5;
    a.TgAnalzAngle7 = -0.5;
    // Without light the face shows the zone colour itself, so it can be compared to within 1.
    a.TgAnalzLite = 0;
    a.TgAnalzClr[4].rgb = {96, 96, 96};
    a.TgAnalzClr[5].rgb = {0, 255, 255};
    a.TgAnalzClr[6].rgb = {255, 255, 0};
    for (int& shown : a.TgAnalzClrShow)
        shown = 1;
    struct Case {
        double degrees;  // of the normal from square to the pull
        int shown6;
        std::array<int, 3> rgb;
    };
    // 0.2 and -0.2 degrees lie inside the vertical zone of -/+ 0.5, one on each side, and 0 takes
    // colour 5. The last case repeats 0.2 with colour 6 hidden, and the face turns plain grey.
    for (const Case& c : {Case{0.2, 1, {0, 255, 255}}, Case{-0.2, 1, {255, 255, 0}}, Case{0, 1, {96, 96, 96}},
                          Case{0.2, 0, {153, 153, 153}}}) {
        // Entry 5 is the switch of colour 6, as the colours count from 1.
        a.TgAnalzClrShow[5] = c.shown6;
        // The quads all lie at the same place and depth, so the depth buffer has to be cleared
        // along with the colour for the next one to be judged alone.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        diShaderAnalysisOn(kAnalysisIsophote);
        const double r = c.degrees * M_PI / 180;
        // The normal starts along x, square to the pull along z, and leans towards it by r.
        quad(-0.5f, -0.5f, 0.5f, 0.5f, 0, {float(std::cos(r)), 0, float(std::sin(r))});
        const auto px = readPixel(64, 64);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(px[size_t(k)], c.rgb[size_t(k)], 1) << c.degrees << " shown " << c.shown6 << " " << k;
    }
}

TEST_F(AnalysisTest, UnknownTypesAndLowLevelsSwitchNothingOn)
{
    for (int type : {7, -1}) {
        diShaderAnalysisOn(type);
        EXPECT_EQ(HbDi::analysisShaderCount(), 0u);
        EXPECT_EQ(TgDspShdrActiveId, 0u);
    }
    // Below the shader levels neither the direct call nor the host's choice makes an object, even
    // for a type that works elsewhere.
    TgDisplayLevel = 15;
    diShaderAnalysisOn(kAnalysisCurvature);
    gHostKinds = {1};
    diShdrAnalysisOn();
    EXPECT_EQ(HbDi::analysisShaderCount(), 0u);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
}

TEST_F(AnalysisTest, ShaderTeardownDeletesTheObjectsBeforeTheirPrograms)
{
    diShaderAnalysisOn(kAnalysisCurvature);
    diShaderAnalysisOn(kAnalysisZebra);
    EXPECT_EQ(HbDi::analysisShaderCount(), 2u);
    diShdrDelAllShaders();
    // An object that stayed behind would still lead to its program, which the same call deletes,
    // so both registries have to be empty.
    EXPECT_EQ(HbDi::analysisShaderCount(), 0u);
    EXPECT_TRUE(TgShdrPrograms.empty());
    // Made and linked again afterwards.
    diShaderAnalysisOn(kAnalysisCurvature);
    // The new object has to come with a newly linked program, since the list of programs was just
    // emptied.
    EXPECT_EQ(TgDspShdrActiveId, programOf(kAnalysisCurvature));
}

}  // namespace
