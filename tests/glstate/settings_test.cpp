// Valued states: each setter reaches the GL state it names, repeats are
// filtered, refused arguments never reach GL; colours and materials.
#include "gl_state_test.h"

#include <functional>
#include <vector>

namespace morvel::test {
namespace {

using GlStateSettings = GlStateTest;

// Checks the YkGL setters that carry values, by reading GL back after each one and by watching the
// call count when it is repeated. A table pairs setter calls with the GL states they must leave
// behind, and one test walks it. The other tests take what does not fit the table: returned
// values, refused arguments, the several forms of the colour setter, and materials, down to the
// pixels they draw.
struct Expected {
    GLenum name;
    // The length also decides how many numbers are compared: four for the viewport, one for the
    // depth function. Enums and masks are held as doubles, which represent them exactly.
    std::vector<double> values;
};

// One setter call and its expected effect. A single call may change several states, as
// PolygonOffset does with factor and units, hence the list. The call runs twice in a row, so it
// must give the same result each time.
struct ValueCase {
    const char* name;
    std::function<void()> apply;
    std::vector<Expected> expected;
};

std::vector<double> queryDoubles(GLenum name, std::size_t count)
{
    // glGetDoublev is not told the size of the buffer and writes as many values as the state has;
    // 16 is enough for a whole matrix. The filler stays in slots GL did not write, so an answer
    // shorter than expected fails the comparison.
    std::vector<double> v(16, -12345.0);
    glGetDoublev(name, v.data());
    v.resize(count);
    return v;
}

// Values differ from GL's defaults, so a setter that never reached GL fails.
const std::vector<ValueCase>& valueCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<ValueCase> cases = {
        {"DepthFunc", [] { YkGLDepthFunc(GL_LEQUAL); }, {{GL_DEPTH_FUNC, {GL_LEQUAL}}}},
        {"DepthMask", [] { YkGLDepthMask(0); }, {{GL_DEPTH_WRITEMASK, {0}}}},
        {"ColorMask", [] { YkGLColorMask(1, 0, 1, 0); }, {{GL_COLOR_WRITEMASK, {1, 0, 1, 0}}}},
        {"PolygonMode", [] { YkGLPolygonMode(GL_LINE); }, {{GL_POLYGON_MODE, {GL_LINE, GL_LINE}}}},
        {"PolygonOffset", [] { YkGLPolygonOffset(-0.5f, 2.0f); },
         {{GL_POLYGON_OFFSET_FACTOR, {-0.5}}, {GL_POLYGON_OFFSET_UNITS, {2.0}}}},
        {"CullFunc", [] { YkGLCullFunc(GL_FRONT); }, {{GL_CULL_FACE_MODE, {GL_FRONT}}}},
        {"BlendFunc", [] { YkGLBlendFunc(GL_ONE, GL_DST_COLOR); },
         {{GL_BLEND_SRC_RGB, {GL_ONE}}, {GL_BLEND_DST_RGB, {GL_DST_COLOR}}}},
        {"BlendFuncTrans", [] { YkGLBlendFuncTrans(); },
         {{GL_BLEND_SRC_RGB, {GL_SRC_ALPHA}}, {GL_BLEND_DST_RGB, {GL_ONE_MINUS_SRC_ALPHA}}}},
        {"LogicOp", [] { YkGLLogicOp(GL_XOR); }, {{GL_LOGIC_OP_MODE, {GL_XOR}}}},
        {"StencilFunc", [] { YkGLStencilFunc(GL_EQUAL, 3, 0x0Fu); },
         {{GL_STENCIL_FUNC, {GL_EQUAL}}, {GL_STENCIL_REF, {3}}, {GL_STENCIL_VALUE_MASK, {0x0F}}}},
        {"StencilOp", [] { YkGLStencilOp(GL_REPLACE, GL_INCR, GL_DECR_WRAP); },
         {{GL_STENCIL_FAIL, {GL_REPLACE}},
          {GL_STENCIL_PASS_DEPTH_FAIL, {GL_INCR}},
          {GL_STENCIL_PASS_DEPTH_PASS, {GL_DECR_WRAP}}}},
        {"StencilMask", [] { YkGLStencilMask(0x3Cu); }, {{GL_STENCIL_WRITEMASK, {0x3C}}}},
        {"Viewport", [] { YkGLViewport(1, 2, 30, 40); }, {{GL_VIEWPORT, {1, 2, 30, 40}}}},
        {"Scissor", [] { YkGLScissor(5, 6, 7, 8); }, {{GL_SCISSOR_BOX, {5, 6, 7, 8}}}},
        {"ClearDepth", [] { YkGLClearDepth(0.25); }, {{GL_DEPTH_CLEAR_VALUE, {0.25}}}},
        {"ClearColorFloat", [] { YkGLClearColor(0.25f, 0.5f, 0.75f, 1.0f); },
         {{GL_COLOR_CLEAR_VALUE, {0.25, 0.5, 0.75, 1.0}}}},
        {"PixelStoreUnpack", [] { YkGLPixelStoreUnpack(1); }, {{GL_UNPACK_ALIGNMENT, {1}}}},
        {"ActiveTexture", [] { YkGLActiveTexture(3); }, {{GL_ACTIVE_TEXTURE, {GL_TEXTURE3}}}},
    };
    return cases;
}

TEST_F(GlStateSettings, SettersReachTheirGlStateAndFilterRepeats)
{
    // There is no reset between entries, so state builds up. A new entry must also differ from
    // what earlier ones left, as BlendFuncTrans does after BlendFunc, or its first call may be
    // filtered and prove nothing.
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        c.apply();
        for (const Expected& e : c.expected)
            EXPECT_EQ(queryDoubles(e.name, e.values.size()), e.values) << "GL state 0x" << std::hex << e.name;
        // Taken after the first call and the read-back, so only the second call can move it.
        unsigned long before = YkGLCallCount();
        c.apply();
        EXPECT_EQ(YkGLCallCount(), before);
    }
}

TEST_F(GlStateSettings, DepthFuncAndDepthMaskAnswerThePreviousState)
{
    // GL_LESS is what a new context starts with; the next answer is the value set here.
    EXPECT_EQ(YkGLDepthFunc(GL_LEQUAL), GL_LESS);
    EXPECT_EQ(YkGLDepthFunc(GL_ALWAYS), GL_LEQUAL);
    EXPECT_EQ(YkGLDepthMask(0), 1);
    EXPECT_EQ(YkGLDepthMask(1), 0);

    // A refused function answers -1 and handing that back is refused too.
    EXPECT_EQ(YkGLDepthFunc(0), -1);
    EXPECT_EQ(YkGLDepthFunc(-1), -1);
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    // Still the last accepted value, so neither refused call got through.
    EXPECT_EQ(func, GL_ALWAYS);
}

// Every argument here would raise a GL error (which the fixture fails the test
// on) or corrupt the cache; refused, none reaches GL.
TEST_F(GlStateSettings, RefusedArgumentsIssueNoGlCall)
{
    // Many of these are valid GL constants in the wrong place, such as GL_LEQUAL as a polygon
    // mode, so each setter has to know its own set. The numbers lie just outside GL's ranges:
    // shininess runs from 0 to 128, which rules out -1 and 129, and the unpack alignment may be 1,
    // 2, 4 or 8, which rules out 3.
    const std::function<void()> refused[] = {
        [] { YkGLPolygonMode(GL_LEQUAL); },
        [] { YkGLCullFunc(GL_LEFT); },
        [] { YkGLBlendFunc(GL_SRC_ALPHA, 12345); },
        [] { YkGLBlendFunc(GL_LEQUAL, GL_ONE); },
        [] { YkGLLogicOp(GL_FILL); },
        [] { YkGLStencilFunc(GL_KEEP, 0, 0xFFu); },
        [] { YkGLStencilOp(GL_KEEP, GL_KEEP, GL_LEQUAL); },
        [] { YkGLViewport(0, 0, -1, 10); },
        [] { YkGLScissor(0, 0, 10, -5); },
        [] { YkGLPixelStoreUnpack(3); },
        [] { YkGLActiveTexture(-1); },
        [] { YkGLShiny(-1.0f); },
        [] { YkGLShiny(129.0f); },
        [] { YkGLFrontColorDiffuse(nullptr); },
        [] { YkGLBackColorSpecular(nullptr); },
    };
    // One count covers the whole list: a failure says that some call got through, not which one.
    unsigned long before = YkGLCallCount();
    for (const auto& call : refused)
        call();
    EXPECT_EQ(YkGLCallCount(), before);
}

std::array<float, 4> currentColor()
{
    std::array<float, 4> c{};
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

TEST_F(GlStateSettings, ColorFormsSetTheCurrentColor)
{
    YkGLColor(255, 0, 51);
    // Bytes are divided by 255, so 51 becomes 0.2, and a form without alpha sets it to 1.
    EXPECT_EQ(currentColor(), (std::array<float, 4>{1.0f, 0.0f, 0.2f, 1.0f}));
    YkGLColor(0.5f, 0.25f, 0.0f);
    EXPECT_EQ(currentColor(), (std::array<float, 4>{0.5f, 0.25f, 0.0f, 1.0f}));
    YkGLColor(0.0f, 1.0f, 0.0f, 0.5f);
    EXPECT_EQ(currentColor(), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 0.5f}));
    // Bytes beyond 0..255 saturate instead of wrapping.
    YkGLColor(300, -4, 255);
    EXPECT_EQ(currentColor(), (std::array<float, 4>{1.0f, 0.0f, 1.0f, 1.0f}));

    // The forms share one cache: the same colour in another form is a repeat.
    unsigned long before = YkGLCallCount();
    // The bytes 300, -4, 255 ended up as 1, 0, 1 with alpha 1. This call is a repeat only because
    // the cache compares the converted colour, not the arguments.
    YkGLColor(1.0f, 0.0f, 1.0f);
    YkGLColor(1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(YkGLCallCount(), before);
}

// Colours go between glBegin and glEnd, where any GL query is an error; the
// cache is empty here, which is when a setter would be tempted to ask GL.
TEST_F(GlStateSettings, ColorBetweenBeginAndEndDrawsWithoutGlError)
{
    YkGLClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    YkGLColor(255, 0, 0);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(0.0f, -1.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(-1.0f, 0.0f);
    // Changes colour inside the same glBegin. A vertex takes the colour current when it is issued,
    // so the four before stay red and the next four make a blue quad above them.
    YkGLColor(0, 0, 255);
    glVertex2f(-1.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glFinish();
    // Rows count from the bottom: (2, 2) lies in the red lower quad and (2, 125) in the blue upper
    // one. (100, 64) is in the right half, where nothing was drawn and the clear colour shows.
    EXPECT_EQ(readPixel(2, 2), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(2, 125), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(readPixel(100, 64), (std::array<uint8_t, 4>{0, 0, 0, 255}));
}

std::array<float, 4> material(GLenum face, GLenum parameter)
{
    // GL_SHININESS fills only the first element and the others stay 0, so callers read element 0
    // for it.
    std::array<float, 4> m{};
    glGetMaterialfv(face, parameter, m.data());
    return m;
}

TEST_F(GlStateSettings, MaterialSettersReachTheirFaceAndParameter)
{
    // All five colours differ, so a setter that hits the wrong face or parameter cannot match by
    // chance.
    const float frontDiffuse[4] = {0.5f, 0.25f, 0.125f, 0.75f};
    const float frontSpecular[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const float frontEmission[4] = {0.0f, 0.5f, 0.0f, 1.0f};
    const float backDiffuse[4] = {0.9f, 0.8f, 0.7f, 0.5f};
    const float backSpecular[4] = {0.4f, 0.4f, 0.0f, 1.0f};
    YkGLFrontColorDiffuse(frontDiffuse);
    YkGLFrontColorSpecular(frontSpecular);
    YkGLFrontColorEmission(frontEmission);
    YkGLBackColorDiffuse(backDiffuse);
    YkGLBackColorSpecular(backSpecular);
    YkGLShiny(40.0f);

    auto asArray = [](const float* v) { return std::array<float, 4>{v[0], v[1], v[2], v[3]}; };
    EXPECT_EQ(material(GL_FRONT, GL_DIFFUSE), asArray(frontDiffuse));
    EXPECT_EQ(material(GL_FRONT, GL_SPECULAR), asArray(frontSpecular));
    EXPECT_EQ(material(GL_FRONT, GL_EMISSION), asArray(frontEmission));
    EXPECT_EQ(material(GL_BACK, GL_DIFFUSE), asArray(backDiffuse));
    EXPECT_EQ(material(GL_BACK, GL_SPECULAR), asArray(backSpecular));
    // Front settings must not spill onto the back and the other way round.
    EXPECT_NE(material(GL_BACK, GL_EMISSION), asArray(frontEmission));
    EXPECT_NE(material(GL_FRONT, GL_DIFFUSE), asArray(backDiffuse));
    // A single YkGLShiny call has to set both faces.
    EXPECT_EQ(material(GL_FRONT, GL_SHININESS)[0], 40.0f);
    EXPECT_EQ(material(GL_BACK, GL_SHININESS)[0], 40.0f);

    unsigned long before = YkGLCallCount();
    YkGLFrontColorDiffuse(frontDiffuse);
    YkGLShiny(40.0f);
    EXPECT_EQ(YkGLCallCount(), before);
}

// The material reaches the drawing: a lit face in a white light shows its
// diffuse colour.
TEST_F(GlStateSettings, DiffuseMaterialColoursALitFace)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The last component 0 makes the light directional, shining along z onto the face. GL
    // transforms it by the modelview matrix current at the glLightfv call.
    const float towardViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_POSITION, towardViewer);
    // Without ambient light only the diffuse term is left. Normal and light direction are both (0,
    // 0, 1), so the factor is 1 and red times white gives exactly 255, 0, 0.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    YkGLLighting(1);
    YkGLLight(0, 1);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    YkGLFrontColorDiffuse(red);
    // GL_LIGHT0 has a white specular colour by default; a black material keeps a highlight from
    // adding green and blue.
    YkGLFrontColorSpecular(black);

    YkGLClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLE_STRIP);
    // Set before the vertices, because each takes the normal current when it is issued.
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glEnd();
    glFinish();
    EXPECT_EQ(readPixel(64, 64), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

}  // namespace
}  // namespace morvel::test
