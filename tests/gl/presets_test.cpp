// Draw-pass presets: the GL state and pass fields each leaves, read back
// from GL; stencil marks and fills read back as pixels.

#include <morvel/disp/config.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/presets.h>

#include <cmath>

#include "gl/gl_device_test.h"

namespace {

using morvel::test::GlDeviceTest;

// What a preset leaves; a negative number or a -1 switch is not checked.
struct PresetCase {
    const char* name;
    void (*preset)();
    // drawClass is 1 for face presets, 2 for wires and 3 for facets. Pass numbers can be shared:
    // the four transparent presets all use 2. passFlag is 1 in passes 2 and 3. cullEnabled is the
    // field in the public variables, separate from GL's own switch below.
    int drawClass, hidden, pass, passFlag, cullEnabled;
    // With -1 the cullEnabled field is not compared either, since both checks sit behind this
    // value.
    int cull;        // GL_CULL_FACE on
    int cullFace;    // GL_FRONT / GL_BACK, 0 unchecked
    int depthMask;
    // In the table GL_GREATER goes with depth writes off and blending on: such passes draw what
    // lies behind the stored surfaces without changing their depth.
    int depthFunc;
    int blend;
    // An offset pushes filled faces slightly back, so lines drawn on the same surface are not lost
    // in it.
    int offsetFill;
    float offsetFactor;  // checked when offsetFill is 1
    int polygonMode;     // 0 unchecked
    // 0 in the HiddenSetup row alone, which lays down depth without touching the colours.
    int colorMask;
};

// The rows hold for level 15, the fixture's default. The 0 for blending in the Wire row also needs
// an anti-alias level other than 1, because smooth lines turn blending on.
const PresetCase kPresets[] = {
    {"FaceOpaque", diDrawSetupFaceOpaque, 1, 0, 1, 0, 1, 1, GL_BACK, 1, GL_LEQUAL, 0, 1, 1.0f, GL_FILL, 1},
    {"FaceTransBack", diDrawSetupFaceTransBack, 1, 0, 2, 1, 1, 1, GL_FRONT, 0, GL_LEQUAL, 1, 1, 0.5f, GL_FILL, 1},
    {"FaceTransFront", diDrawSetupFaceTransFront, 1, 0, 2, 1, 1, 1, GL_BACK, 1, GL_LEQUAL, 1, 1, 0.5f, GL_FILL, 1},
    {"FaceAll", diDrawSetupFaceAll, 1, 0, 3, 1, 0, 0, 0, 1, GL_LEQUAL, 0, 1, 1.0f, GL_FILL, 1},
    {"FaceBackAll", diDrawSetupFaceBackAll, 1, 0, 3, 1, 0, 0, 0, 1, GL_GEQUAL, 0, 1, 1.0f, GL_FILL, 1},
    {"FaceFrontAll", diDrawSetupFaceFrontAll, 1, 0, 3, 1, 0, 0, 0, 1, GL_LEQUAL, 0, 1, 1.0f, GL_FILL, 1},
    {"FaceFacetEdges", diDrawSetupFaceFacetEdges, 1, 0, 5, 0, 0, 0, 0, 1, GL_LEQUAL, 0, 0, 0, GL_LINE, 1},
    {"FacetsOpaque", diDrawSetupFacetsOpaque, 3, 0, 6, 0, 1, 1, GL_BACK, 1, GL_LEQUAL, 0, 0, 0, GL_FILL, 1},
    {"FacetsThruFace", diDrawSetupFacetsThruFace, 3, 0, 7, 0, 1, 1, GL_BACK, 0, GL_GREATER, 1, 0, 0, GL_FILL, 1},
    {"FacetsTransFront", diDrawSetupFacetsTransFront, 3, 0, 2, 1, 1, 1, GL_BACK, 1, GL_LEQUAL, 1, 0, 0, GL_FILL, 1},
    {"FacetsTransBack", diDrawSetupFacetsTransBack, 3, 0, 2, 1, 1, 1, GL_FRONT, 0, GL_LEQUAL, 1, 0, 0, GL_FILL, 1},
    {"GUIFacets", diDrawSetupGUIFacets, 3, 0, 8, 0, 1, 1, GL_BACK, 1, GL_LEQUAL, 0, 0, 0, GL_FILL, 1},
    {"GUIFacetsThruFace", diDrawSetupGUIFacetsThruFace, 3, 0, 9, 0, 1, 1, GL_BACK, 0, GL_GREATER, 1, 0, 0, GL_FILL, 1},
    {"GUIWire", diDrawSetupGUIWire, 2, 0, 10, 0, -1, -1, 0, 1, GL_LEQUAL, 0, 0, 0, 0, 1},
    {"GUIWireThruFace", diDrawSetupGUIWireThruFace, 2, 0, 11, 0, -1, -1, 0, 0, GL_GREATER, 1, 0, 0, 0, 1},
    {"HiddenSetup", diDrawSetupHiddenSetup, 1, 0, 12, 0, 0, 0, 0, 1, GL_LEQUAL, 0, 1, 3.0f, GL_FILL, 0},
    {"FaceSilhouettes", diDrawSetupFaceSilhouettes, 1, 0, 13, 0, 0, 0, 0, 1, GL_LEQUAL, 0, 0, 0, 0, 1},
    {"FaceSilhouettesHidden", diDrawSetupFaceSilhouettesHidden, 1, 1, 14, 0, -1, -1, 0, 0, GL_GREATER, 1, 0, 0, 0, 1},
    {"Wire", diDrawSetupWire, 2, 0, 15, 0, -1, -1, 0, 1, GL_LEQUAL, 0, 0, 0, 0, 1},
    {"WireHidden", diDrawSetupWireHidden, 2, 1, 16, 0, -1, -1, 0, 0, GL_GREATER, 1, 0, 0, 0, 1},
    {"WireThruFace", diDrawSetupWireThruFace, 2, 0, 17, 0, -1, -1, 0, 0, GL_GREATER, 1, 0, 0, 0, 1},
    {"ColorPickFace", diDrawSetupColorPickFace, 1, 0, 1, 0, 1, 1, GL_BACK, 1, GL_LEQUAL, 0, 0, 0, GL_FILL, 1},
};

class Presets : public GlDeviceTest {
protected:
    static int polygonMode()
    {
        // GL returns two values here, for front and back faces, so the single integer in glInt
        // would be too small.
        GLint modes[2] = {};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        return modes[0];
    }
    // A state that every preset has to overwrite.
    void scramble()
    {
        // 7 and 9 occur in no row, so a preset that forgets one of these fields cannot pass by
        // luck. The same goes for the cull face, depth function, polygon mode and offset below.
        pub().cullEnabled = 7;
        pub().drawPassFlag = 9;
        YkGLCullFace(1);
        YkGLCullFunc(GL_FRONT_AND_BACK);
        YkGLDepthMask(0);
        YkGLDepthFunc(GL_ALWAYS);
        YkGLBlend(1);
        YkGLPolygonOffsetFill(1);
        YkGLPolygonOffset(9, 9);
        YkGLPolygonMode(GL_POINT);
        // Red is off and green is on, so a preset that leaves the mask alone fails whether its row
        // expects colour writes or not.
        YkGLColorMask(0, 1, 0, 1);
        YkGLDepthTest(0);
    }
};

TEST_F(Presets, EachPresetLeavesItsPassState)
{
    for (const PresetCase& c : kPresets) {
        SCOPED_TRACE(c.name);
        // Done before each preset, so that no row can pass on state left by the one before it.
        scramble();
        c.preset();
        const YkDispPubVars& p = pub();
        EXPECT_EQ(p.drawClass, c.drawClass);
        EXPECT_EQ(p.drawHidden, c.hidden);
        EXPECT_EQ(p.drawPass, c.pass);
        EXPECT_EQ(p.drawPassFlag, c.passFlag);
        if (c.cull >= 0) {
            EXPECT_EQ(p.cullEnabled, c.cullEnabled);
            EXPECT_EQ(glOn(GL_CULL_FACE), c.cull == 1);
        }
        if (c.cullFace) {
            EXPECT_EQ(glInt(GL_CULL_FACE_MODE), c.cullFace);
        }
        // The two "all" face passes leave the depth test as they find it.
        const bool depthUntouched = c.preset == diDrawSetupFaceBackAll || c.preset == diDrawSetupFaceFrontAll;
        // scramble left the depth test off, so untouched means off here.
        EXPECT_EQ(glOn(GL_DEPTH_TEST), !depthUntouched);
        EXPECT_EQ(diDepthMaskIsOn(), c.depthMask);
        EXPECT_EQ(glInt(GL_DEPTH_FUNC), c.depthFunc);
        EXPECT_EQ(glOn(GL_BLEND), c.blend == 1);
        EXPECT_EQ(glOn(GL_POLYGON_OFFSET_FILL), c.offsetFill == 1);
        // GL keeps its old factor and units while the offset is off, so they mean something only
        // when it is on.
        if (c.offsetFill == 1) {
            GLfloat factor = 0, units = 0;
            glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
            glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
            EXPECT_FLOAT_EQ(factor, c.offsetFactor);
            EXPECT_FLOAT_EQ(units, 1.0f);
        }
        if (c.polygonMode) {
            EXPECT_EQ(polygonMode(), c.polygonMode);
        }
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        // Red and green are the two channels that scramble set differently; checking one alone
        // could miss a mask that was not written.
        EXPECT_EQ(mask[0] == GL_TRUE, c.colorMask == 1);
        EXPECT_EQ(mask[1] == GL_TRUE, c.colorMask == 1);
        if (c.blend == 1) {
            EXPECT_EQ(glInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
            EXPECT_EQ(glInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
        }
    }
}

TEST_F(Presets, LightingFollowsFacesAndWiresAtLevel15)
{
    diDrawSetupFaceOpaque();
    EXPECT_TRUE(glOn(GL_LIGHTING));
    diDrawSetupWire();
    EXPECT_FALSE(glOn(GL_LIGHTING));
    // Fixed-function lighting works from normals, so edges drawn with light need the normal array
    // as well as the switch.
    diDrawSetupEdgeLight();
    EXPECT_TRUE(glOn(GL_LIGHTING));
    EXPECT_TRUE(glOn(GL_NORMAL_ARRAY));
}

TEST_F(Presets, SmoothLinesOnlyAtAntiAliasLevelOne)
{
    // GL smooths a line by scaling its alpha with the coverage, which shows only with blending on,
    // so the two switches go together.
    TgAntiAliasLevel = 1;
    diDrawSetupWire();
    EXPECT_TRUE(glOn(GL_LINE_SMOOTH));
    EXPECT_TRUE(glOn(GL_BLEND));
    diDrawSetupWireHidden();
    EXPECT_TRUE(glOn(GL_LINE_SMOOTH));

    // At level 2 the plain wire drops both, so the states set at level 1 have to be cleared and
    // not merely left alone.
    TgAntiAliasLevel = 2;
    diDrawSetupWire();
    EXPECT_FALSE(glOn(GL_LINE_SMOOTH));
    EXPECT_FALSE(glOn(GL_BLEND));
    diDrawSetupWireHidden();
    EXPECT_FALSE(glOn(GL_LINE_SMOOTH));
    EXPECT_TRUE(glOn(GL_BLEND));  // hidden wires fade through blending
}

TEST_F(Presets, FacetEdgesWithAGeometryShaderFillThroughTheFaceSetUp)
{
    // The table takes plain function pointers, and only a lambda without captures converts to one,
    // so the counters are static.
    static int faceSetups = 0;
    static int wireSetups = 0;
    TgDspSetup.vertexSetupFace = [] { ++faceSetups; };
    TgDspSetup.vertexSetupWire = [] { ++wireSetups; };
    // Set by hand, since the context need not offer geometry shaders; the preset goes by this flag
    // when it chooses between filling and GL_LINE.
    TgGeomShdrEnable = 1;
    diDrawSetupFaceFacetEdges();
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(faceSetups, 1);
    TgGeomShdrEnable = 0;
    diDrawSetupFaceFacetEdges();
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
}

TEST_F(Presets, CullingPresets)
{
    diDrawSetupCullFront();
    EXPECT_TRUE(glOn(GL_CULL_FACE));
    EXPECT_EQ(glInt(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(pub().cullEnabled, 1);
    // Switches GL's culling alone. The pass field still says 1 and is cleared by
    // diDrawSetupCullNone.
    diDrawSetupCullFace(0);
    EXPECT_FALSE(glOn(GL_CULL_FACE));
    EXPECT_EQ(pub().cullEnabled, 1);
    diDrawSetupCullNone();
    EXPECT_EQ(pub().cullEnabled, 0);
    diDrawSetupCullBack();
    EXPECT_EQ(glInt(GL_CULL_FACE_MODE), GL_BACK);
}

// ---- Stencil -------------------------------------------------------------------

void fillRect(float x0, float y0, float x1, float y1)
{
    // Green at 255 stands out from the background's 20, so the tests need to look at one channel.
    // The fixture's projection makes the coordinates window pixels.
    glColor3ub(0, 255, 0);
    glRectf(x0, y0, x1, y1);
}

class Stencil : public GlDeviceTest {};

TEST_F(Stencil, MarkThenFillInsideAndOutside)
{
    // Mode 1 writes marks to the stencil buffer and no colour, which is why the marked half still
    // shows the background.
    diStencilMode(1);
    fillRect(0, 0, 64, 128);  // marks the left half only
    EXPECT_TRUE(isBackground(32, 64));

    // Mode 2 draws inside the marks: the fill covers the whole window but appears at x 32 and not
    // at x 96.
    diStencilMode(2);
    fillRect(0, 0, 128, 128);
    EXPECT_EQ(readPixel(32, 64)[1], 255);
    EXPECT_TRUE(isBackground(96, 64));

    // The stencil buffer is not cleared, so -2 works with the same marks and fills the other half.
    glClear(GL_COLOR_BUFFER_BIT);
    diStencilMode(-2);
    fillRect(0, 0, 128, 128);
    EXPECT_TRUE(isBackground(32, 64));
    EXPECT_EQ(readPixel(96, 64)[1], 255);

    diStencilMode(3);
    EXPECT_FALSE(glOn(GL_STENCIL_TEST));
    // Turned on again after mode 3, so that diStencilEnd has something to switch off.
    diStencilMode(2);
    diStencilEnd();
    EXPECT_FALSE(glOn(GL_STENCIL_TEST));
}

// Stands in for the primitives' circle: a filled fan in the frame's xy plane.
int fanCircle(int, void* record)
{
    // Has to match the layout of the record that the caller passes to the circle entry, because
    // the pointer arrives untyped.
    struct Circle {
        DwireAt at;
        _Dmatrix3 frame;
        double radius;
    };
    const auto* c = static_cast<const Circle*>(record);
    glBegin(GL_TRIANGLE_FAN);
    // The centre is the translation in the last column of the frame; the rotation part is ignored,
    // which is enough for an unrotated view.
    glVertex2d(c->frame.m[0][3], c->frame.m[1][3]);
    // Steps of pi/16 make 32 segments. The loop runs to 32 inclusive, so the last point falls on
    // the first and closes the disc.
    for (int i = 0; i <= 32; ++i) {
        const double a = i * 3.14159265358979 / 16;
        glVertex2d(c->frame.m[0][3] + c->radius * std::cos(a), c->frame.m[1][3] + c->radius * std::sin(a));
    }
    glEnd();
    return 0;
}

TEST_F(Stencil, CircleMarksItsDiscAndLeavesFillingInside)
{
    DspView view{};
    view.frame = TgIdentMat;  // flagged identity: the centre must still count
    // Points to a local variable, so it is set back to null before the test ends.
    pub().curView = &view;
    pub().primTable.circle3 = fanCircle;
    const double centre[2] = {40, 40};
    diStencilDrawCir(10, centre);
    EXPECT_TRUE(isBackground(40, 40));  // colour writes were off
    // No mode is chosen in between: diStencilDrawCir itself has to turn colour writes on again and
    // limit drawing to the disc.
    fillRect(0, 0, 128, 128);
    EXPECT_EQ(readPixel(40, 40)[1], 255);
    // With radius 10 around (40,40), this pixel is 5 from the centre and inside; (60,40) is 20
    // away and outside.
    EXPECT_EQ(readPixel(45, 40)[1], 255);
    EXPECT_TRUE(isBackground(60, 40));
    EXPECT_TRUE(isBackground(5, 5));
    pub().curView = nullptr;
}

}  // namespace
