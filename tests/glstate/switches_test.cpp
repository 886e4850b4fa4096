// Each switch reaches the GL state it names; indexed switches are cached per
// index and refuse indices outside their range.
#include "gl_state_test.h"

namespace morvel::test {
namespace {

using GlStateSwitches = GlStateTest;

// Drives the library's GL switches through tables of setters and reads each result back with
// isEnabled or a direct GL query, so a setter's own answer is not taken as proof. Where nothing
// should reach GL, for a repeated value or a refused argument, a test compares YkGLCallCount
// before and after. The later tests change one index, unit or target and check its neighbours,
// which shows whether cached values are kept apart.
struct ReturningSwitch {
    const char* name;
    int (*set)(int);
    GLenum cap;
};

constexpr ReturningSwitch kReturningSwitches[] = {
    {"DepthTest", YkGLDepthTest, GL_DEPTH_TEST},   {"Blend", YkGLBlend, GL_BLEND},
    {"CullFace", YkGLCullFace, GL_CULL_FACE},      {"ScissorTest", YkGLScissorTest, GL_SCISSOR_TEST},
    {"Lighting", YkGLLighting, GL_LIGHTING},       {"Texture2D", YkGLTexture2D, GL_TEXTURE_2D},
};

TEST_F(GlStateSwitches, ReturningSwitchesReachGlAndAnswerThePreviousState)
{
    for (const ReturningSwitch& s : kReturningSwitches) {
        SCOPED_TRACE(s.name);
        // Start from the opposite of GL's own state so that the answer is not
        // the default by accident.
        bool initial = isEnabled(s.cap);
        // With depth testing off at first, set(1) must answer 0 and the later set(0) must answer
        // 1. That second call also puts the state back as it was found.
        EXPECT_EQ(s.set(!initial), initial ? 1 : 0);
        EXPECT_EQ(isEnabled(s.cap), !initial);
        EXPECT_EQ(s.set(initial), initial ? 0 : 1);
        EXPECT_EQ(isEnabled(s.cap), initial);
    }
}

struct PlainSwitch {
    const char* name;
    void (*set)(int);
    GLenum cap;
};

// glIsEnabled answers for client arrays such as GL_VERTEX_ARRAY as well as for server
// capabilities, so both kinds fit in one table.
constexpr PlainSwitch kPlainSwitches[] = {
    {"PolygonOffsetFill", YkGLPolygonOffsetFill, GL_POLYGON_OFFSET_FILL},
    {"PolygonOffsetLine", YkGLPolygonOffsetLine, GL_POLYGON_OFFSET_LINE},
    {"PolygonOffsetPoint", YkGLPolygonOffsetPoint, GL_POLYGON_OFFSET_POINT},
    {"LineSmooth", YkGLLineSmooth, GL_LINE_SMOOTH},
    {"MutliSample", YkGLMutliSample, GL_MULTISAMPLE},
    {"Dither", YkGLDither, GL_DITHER},
    {"ColorLogicOp", YkGLColorLogicOp, GL_COLOR_LOGIC_OP},
    {"StencilTest", YkGLStencilTest, GL_STENCIL_TEST},
    {"LineStipple", YkGLLineStipple, GL_LINE_STIPPLE},
    {"Normalize", YkGLNormalize, GL_NORMALIZE},
    {"RescaleNormal", YkGLRescaleNormal, GL_RESCALE_NORMAL},
    {"Texture1D", YkGLTexture1D, GL_TEXTURE_1D},
    {"TextureGenS", YkGLTextureGenS, GL_TEXTURE_GEN_S},
    {"TextureGenT", YkGLTextureGenT, GL_TEXTURE_GEN_T},
    {"ClientStateVertex", YkGLClientStateVertex, GL_VERTEX_ARRAY},
    {"ClientStateNormal", YkGLClientStateNormal, GL_NORMAL_ARRAY},
};

TEST_F(GlStateSwitches, PlainSwitchesReachGlAndFilterRepeats)
{
    for (const PlainSwitch& s : kPlainSwitches) {
        SCOPED_TRACE(s.name);
        bool initial = isEnabled(s.cap);
        s.set(!initial);
        EXPECT_EQ(isEnabled(s.cap), !initial);
        // Counted after the first change, so that only the repeated call is measured.
        unsigned long before = YkGLCallCount();
        s.set(!initial);
        EXPECT_EQ(YkGLCallCount(), before);
        s.set(initial);
        EXPECT_EQ(isEnabled(s.cap), initial);
    }
}

TEST_F(GlStateSwitches, TwoSidedLightModelReachesGl)
{
    // Neither GL_TRUE nor GL_FALSE, so a query that writes nothing cannot pass. This state is set
    // with glLightModel, not glEnable, hence the direct query.
    GLint twoSided = -1;
    YkGLLightModel2Side(1);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(twoSided, GL_TRUE);
    YkGLLightModel2Side(0);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(twoSided, GL_FALSE);
}

TEST_F(GlStateSwitches, GenericAttributeArraysUseLocationsZeroToFour)
{
    // The order is the expectation: the setter at position i must switch location i, so
    // YkGLAttribCurvature belongs to location 3.
    void (*const setters[])(int) = {YkGLAttribVertex, YkGLAttribNormal, YkGLAttribTexture,
                                    YkGLAttribCurvature, YkGLAttribThickness};
    auto enabled = [](GLuint index) {
        GLint on = -1;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        return on;
    };
    for (GLuint i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        setters[i](1);
        // Looks at all five locations, so a setter that also touches a neighbour fails. This needs
        // the previous location switched off again at the end of each round.
        for (GLuint j = 0; j < 5; ++j)
            EXPECT_EQ(enabled(j), j == i ? GL_TRUE : GL_FALSE) << "location " << j;
        setters[i](0);
        EXPECT_EQ(enabled(i), GL_FALSE);
    }
}

// One index's cached state must not stand in for another's.
TEST_F(GlStateSwitches, ClipPlanesAndLightsAreCachedPerIndex)
{
    struct Indexed {
        const char* name;
        void (*set)(int, int);
        GLenum first;
        int count;
    };
    // Six clip planes and eight lights are the minimum that GL guarantees.
    const Indexed kinds[] = {{"ClipPlane", YkGLClipPlane, GL_CLIP_PLANE0, 6},
                             {"Light", YkGLLight, GL_LIGHT0, 8}};
    for (const Indexed& k : kinds) {
        SCOPED_TRACE(k.name);
        // With one cached value for all indices, set(1, 1) would look like a repeat of set(0, 1)
        // and index 1 would stay off.
        for (int i = 0; i < k.count; ++i)
            k.set(i, 1);
        for (int i = 0; i < k.count; ++i)
            EXPECT_TRUE(isEnabled(k.first + i)) << i;
        k.set(2, 0);
        for (int i = 0; i < k.count; ++i)
            EXPECT_EQ(isEnabled(k.first + i), i != 2) << i;

        unsigned long before = YkGLCallCount();
        // The nearest indices outside the range on both sides: for clip planes -1 and 6, where 0
        // to 5 are valid.
        k.set(-1, 1);
        k.set(k.count, 1);
        EXPECT_EQ(YkGLCallCount(), before);
    }
}

TEST_F(GlStateSwitches, TextureEnablesAreCachedPerUnit)
{
    YkGLActiveTexture(1);
    EXPECT_EQ(YkGLTexture2D(1), 0);
    YkGLActiveTexture(0);
    EXPECT_FALSE(isEnabled(GL_TEXTURE_2D));
    // Answers 0 although unit 1 is already on. A value shared between units would answer 1 and
    // leave unit 0 off.
    EXPECT_EQ(YkGLTexture2D(1), 0);
    EXPECT_TRUE(isEnabled(GL_TEXTURE_2D));

    YkGLActiveTexture(1);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE1);
    // The 1 comes from unit 1's own earlier enable.
    EXPECT_EQ(YkGLTexture2D(0), 1);
    EXPECT_FALSE(isEnabled(GL_TEXTURE_2D));
}

// The texture target switch shares its state with the named switches.
TEST_F(GlStateSwitches, TextureTypeSwitchesTheTargetItNames)
{
    YkGLTextureType(GL_TEXTURE_RECTANGLE, 1);
    EXPECT_TRUE(isEnabled(GL_TEXTURE_RECTANGLE));
    YkGLTextureType(GL_TEXTURE_2D, 1);
    // The 1 was stored by YkGLTextureType just above, so both entries use one cached value.
    EXPECT_EQ(YkGLTexture2D(0), 1);
    YkGLTextureType(GL_TEXTURE_RECTANGLE, 0);
    EXPECT_FALSE(isEnabled(GL_TEXTURE_RECTANGLE));

    unsigned long before = YkGLCallCount();
    // GL_LEQUAL is a valid GL constant but not a texture target, so the call must be dropped
    // before GL.
    YkGLTextureType(GL_LEQUAL, 1);
    EXPECT_EQ(YkGLCallCount(), before);
}

// Beyond the fixed-function units texture enables are GL errors; the fixture
// fails the test on any.
TEST_F(GlStateSwitches, TextureEnablesRefusedOnShaderOnlyUnits)
{
    GLint fixedUnits = 0, combined = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &fixedUnits);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &combined);
    // Units count from 0, so index fixedUnits is the first one without fixed-function texturing.
    // It exists only if the combined limit is larger.
    ASSERT_GT(combined, fixedUnits);

    YkGLActiveTexture(fixedUnits);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0 + fixedUnits);
    // -1 means refused, distinct from the previous states 0 and 1. The void setters below can show
    // a refusal only by raising no GL error.
    EXPECT_EQ(YkGLTexture2D(1), -1);
    YkGLTexture1D(1);
    YkGLTextureGenS(1);
    YkGLTextureType(GL_TEXTURE_2D, 1);

    // One past the last unit and one below the first: both are ignored and the active unit stays
    // at fixedUnits.
    YkGLActiveTexture(combined);
    YkGLActiveTexture(-1);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0 + fixedUnits);
}

}  // namespace
}  // namespace morvel::test
