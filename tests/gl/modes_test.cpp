// The z-buffer state machine, hidden and transparent modes, clip planes,
// line-style registration, draw buffers and brackets on a real context.

#include <morvel/disp/config.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/plot_settings.h>

#include <string>

#include "errlog.h"
#include "gl/gl_device_test.h"

namespace {

using morvel::test::ErrLogCapture;
using morvel::test::GlDeviceTest;

// Drives the switches that drawing code sets around its passes and compares GL's state with the
// globals kept beside it. Much depends on glZState, whose tested values behave like three bits: 1
// for the z-buffer being on, 2 dropped during a pixel operation, and 4 dropped while temporarily
// off. Depth testing is on at 7, with all three present. Many calls come in pairs, and the tests
// check that the closing call returns to the state before the opening one, not to a fixed default.
class Modes : public GlDeviceTest {};

TEST_F(Modes, TemporaryZbufferOffAndOnFollowTheZbuffer)
{
    diZbufferSet(1);
    diTmpZbufferOff();
    EXPECT_EQ(glZState, 3);
    EXPECT_FALSE(glOn(GL_DEPTH_TEST));
    diTmpZbufferOn();
    EXPECT_EQ(glZState, 7);
    EXPECT_TRUE(glOn(GL_DEPTH_TEST));

    // With the z-buffer off, the closing call must not turn depth testing on: the state stays 0
    // through both calls.
    diZbufferSet(0);
    diTmpZbufferOff();
    diTmpZbufferOn();
    EXPECT_EQ(glZState, 0);
    EXPECT_FALSE(glOn(GL_DEPTH_TEST));
}

TEST_F(Modes, PixelOperationWhileTemporarilyOffComesBackToThree)
{
    diZbufferSet(1);
    diTmpZbufferOff();
    // The operation takes 2 away from 3, leaving 1. Its end has to give back 3 and not 7, or depth
    // testing would resume inside the temporary-off bracket.
    pixelOpBegin(1);
    EXPECT_EQ(glZState, 1);
    EXPECT_FALSE(glOn(GL_DITHER));
    pixelOpEnd();
    EXPECT_EQ(glZState, 3);
    EXPECT_FALSE(glOn(GL_DEPTH_TEST));
    EXPECT_TRUE(glOn(GL_DITHER));

    diTmpZbufferOn();
    // The same bracket started from 7 goes to 5 and back, this time with depth testing on again.
    pixelOpBegin(0);
    EXPECT_EQ(glZState, 5);
    EXPECT_FALSE(glOn(GL_DEPTH_TEST));
    pixelOpEnd();
    EXPECT_EQ(glZState, 7);
    EXPECT_TRUE(glOn(GL_DEPTH_TEST));
}

TEST_F(Modes, ZbufferSetThreeKeepsTheDepthBufferOtherModesClearIt)
{
    // Depth 0.25 everywhere, then see whether a set clears it back to 1.
    glClearDepth(0.25);
    // glClearDepth sets the value for later clears. The buffer is filled with 0.25 and the clear
    // value then returned to 1, so a clear inside diZbufferSet shows up as 1.
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    auto depthAt = [] {
        GLfloat d = 0;
        glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    };
    diZbufferSet(3);
    EXPECT_NEAR(depthAt(), 0.25f, 1e-4);
    EXPECT_TRUE(glOn(GL_DEPTH_TEST));
    diZbufferSet(1);
    EXPECT_NEAR(depthAt(), 1.0f, 1e-4);
    EXPECT_EQ(glZState, 7);
}

TEST_F(Modes, HiddenModeSavesAndRestoresDepthAndBlend)
{
    // These three start values differ from what hidden mode sets, so a restore that did nothing
    // would be noticed.
    YkGLDepthFunc(GL_LESS);
    YkGLDepthMask(1);
    YkGLBlend(0);
    diHiddenModeSet(1);
    // GL_GREATER passes fragments that lie behind the stored depth, and with depth writes off they
    // leave that depth as it was.
    EXPECT_EQ(glInt(GL_DEPTH_FUNC), GL_GREATER);
    EXPECT_EQ(diDepthMaskIsOn(), 0);
    EXPECT_TRUE(glOn(GL_BLEND));
    EXPECT_EQ(pub().drawHidden, 1);
    EXPECT_EQ(glTransBlendOn, 1);
    diHiddenModeSet(0);
    EXPECT_EQ(glInt(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(diDepthMaskIsOn(), 1);
    EXPECT_FALSE(glOn(GL_BLEND));
    EXPECT_EQ(pub().drawHidden, 0);
}

TEST_F(Modes, TransModeWithTheZbufferOffOnlySetsThePassFlag)
{
    diTransModeSet(1);
    EXPECT_EQ(pub().drawPassFlag, 1);
    EXPECT_FALSE(glOn(GL_BLEND));
    EXPECT_EQ(glTransBlendOn, 0);

    // Now blending comes on and depth writes go off, so a transparent surface does not hide what
    // is drawn behind it later.
    diZbufferSet(1);
    diTransModeSet(1);
    EXPECT_TRUE(glOn(GL_BLEND));
    EXPECT_EQ(diDepthMaskIsOn(), 0);
    diTransModeSet(0);
    EXPECT_FALSE(glOn(GL_BLEND));
    EXPECT_EQ(diDepthMaskIsOn(), 1);
    EXPECT_EQ(pub().drawPassFlag, 0);
}

TEST_F(Modes, LineStyleRegistration)
{
    // The first byte of a definition is the stipple factor; the others are run lengths,
    // alternately on and off, filled in from the lowest bit and repeated over 16 bits. With 4 on
    // and 4 off the byte is 0x0F, hence 0x0F0F; 3 on and 1 off gives 0x7 in each group of four
    // bits, hence 0x7777. Runs of 3 and 3 add up to 6, which does not divide 16, and are refused.
    struct Case {
        int index;
        const char* definition;
        int result;
        uint16_t pattern;
        int alert;  // 0: none
    };
    // One factor and seventeen runs, more than the 16 bits of a pattern can hold even at one bit
    // each.
    const std::string eighteen(18, '\x01');
    const Case cases[] = {
        {4, "\x02\x04\x04", 0, 0x0F0F, 0},
        {5, "\x01\x01\x01", 0, 0x5555, 0},
        {6, "\x01\x03\x01", 0, 0x7777, 0},
        {7, "\x01\x10", 0, 0xFFFF, 0},
        {15, "\x01\x01", 0, 0xFFFF, 0},
        {8, "\x01\x03\x03", 1, 0, 191},
        {8, "\x01", 1, 0, 191},  // no runs
        {8, nullptr, 1, 0, 191},
        {8, eighteen.c_str(), 1, 0, 143},
        {16, "\x01\x01", 1, 0, 160},
        {-1, "\x01\x01", 1, 0, 160},
    };
    for (const Case& c : cases) {
        ErrLogCapture log;
        EXPECT_EQ(diRegLstyleDef(c.index, c.definition), c.result) << "index " << c.index;
        if (c.result == 0) {
            EXPECT_EQ(LnStipplePtrn[c.index], c.pattern) << "index " << c.index;
            EXPECT_EQ(LnStippleFactor[c.index], c.definition[0]);
        } else {
            EXPECT_TRUE(log.has(TqDispErrID(), c.alert)) << "alert " << c.alert;
            // A refused definition must not reach the table, so slot 8, which no accepted case
            // uses, has to stay 0.
            EXPECT_EQ(LnStipplePtrn[8], 0);
        }
    }
}

TEST_F(Modes, AlternateClipPlanes)
{
    // Keeps the half space x >= 5. GL transforms plane equations by the inverse modelview matrix,
    // which the fixture left at identity, so the coefficients read back unchanged.
    const _Dplanef plane = {1, 0, 0, -5};
    EXPECT_EQ(diAltClipPlaneSet(2, &plane), 0);
    EXPECT_TRUE(glOn(GL_CLIP_PLANE2));
    GLdouble eq[4] = {};
    glGetClipPlane(GL_CLIP_PLANE2, eq);
    EXPECT_DOUBLE_EQ(eq[0], 1.0);
    EXPECT_DOUBLE_EQ(eq[3], -5.0);

    // Switching temporarily keeps the plane registered; it goes off and comes back without being
    // set again.
    diAltClipPlaneTmp(0);
    EXPECT_FALSE(glOn(GL_CLIP_PLANE2));
    diAltClipPlaneTmp(1);
    EXPECT_TRUE(glOn(GL_CLIP_PLANE2));
    EXPECT_FALSE(glOn(GL_CLIP_PLANE3));  // never set, never switched

    // A null plane removes the registration, so the later temporary switch-on finds nothing to
    // enable.
    EXPECT_EQ(diAltClipPlaneSet(2, nullptr), 0);
    EXPECT_FALSE(glOn(GL_CLIP_PLANE2));
    diAltClipPlaneTmp(1);
    EXPECT_FALSE(glOn(GL_CLIP_PLANE2));

    EXPECT_EQ(diAltClipPlaneSet(6, &plane), 1);
    EXPECT_EQ(diAltClipPlaneSet(-1, &plane), 1);
}

TEST_F(Modes, DrawBufferSetAndGet)
{
    // -1 is none of the expected values, so a get that wrote nothing would fail.
    int which = -1;
    diDrawBufferSet(0);
    diDrawBufferGet(&which);
    EXPECT_EQ(which, 0);
    diDrawBufferSet(1);
    diDrawBufferGet(&which);
    EXPECT_EQ(which, 1);
    diDrawBufferSet(3);
    diDrawBufferGet(&which);
    EXPECT_EQ(which, 3);
    diDrawBufferSet(0);
}

TEST_F(Modes, MultiSampleFollowsDriverPrintingAndAntiAliasLevel)
{
    // GL starts with multisampling enabled, so it is turned off first to give the printing case a
    // known state.
    YkGLMutliSample(0);
    TgAntiAliasLevel = 2;
    TgPrintActive = 1;
    diMultiSample(1);
    EXPECT_FALSE(glOn(GL_MULTISAMPLE));
    TgPrintActive = 0;
    diMultiSample(1);
    EXPECT_TRUE(glOn(GL_MULTISAMPLE));
    diMultiSample(0);
    EXPECT_FALSE(glOn(GL_MULTISAMPLE));
    TgAntiAliasLevel = 1;
    diMultiSample(1);
    EXPECT_FALSE(glOn(GL_MULTISAMPLE));
}

TEST_F(Modes, EnterAndLeaveDrawResetTheDrawingSwitches)
{
    // Everything is switched on first, so that each off below must come from diEnterDraw.
    YkGLDepthTest(1);
    YkGLCullFace(1);
    YkGLBlend(1);
    YkGLLineSmooth(1);
    diEnterDraw();
    for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_LINE_SMOOTH, GL_MULTISAMPLE})
        EXPECT_FALSE(glOn(cap)) << "cap 0x" << std::hex << cap;
    // Blending is off, but its function is already prepared for whoever enables it next.
    EXPECT_EQ(glInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(glInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    YkGLDepthTest(1);
    diLeaveDraw();
    EXPECT_FALSE(glOn(GL_DEPTH_TEST));
}

TEST_F(Modes, PaintAndShadeBrackets)
{
    // A made-up remembered texture; entering paint must forget it.
    pri().textureLast = 9;
    YkGLScissorTest(1);
    // The last two arguments are a width and height: taken as a corner, 70 would give a viewport
    // height of 65.
    diEnterPaint(4, 5, 60, 70);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 4);
    EXPECT_EQ(vp[3], 70);
    EXPECT_FALSE(glOn(GL_SCISSOR_TEST));
    EXPECT_EQ(pri().textureLast, -1);
    diLeavePaint(0, 0, 128, 128);

    diEnterShade();
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 128);
    EXPECT_EQ(box[3], 128);
    EXPECT_TRUE(glOn(GL_DEPTH_TEST));
}

TEST_F(Modes, SmallSwitches)
{
    diShadeModel(2);
    EXPECT_EQ(glInt(GL_SHADE_MODEL), GL_FLAT);
    diShadeModel(1);
    EXPECT_EQ(glInt(GL_SHADE_MODEL), GL_SMOOTH);

    diInitHLHS();
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[3]);
    diExitHLHS();
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[3]);

    diNormalize(1);
    EXPECT_TRUE(glOn(GL_RESCALE_NORMAL));
    EXPECT_EQ(diStencilCheck(), 1);

    // The setters return the previous state, so a caller can put it back afterwards.
    EXPECT_EQ(diLightingSet(1), 0);
    EXPECT_EQ(diLightingSet(0), 1);
    EXPECT_EQ(diDepthMask(0), 1);
    EXPECT_EQ(diDepthMaskIsOn(), 0);

    // Filled with nines, which the call has to overwrite from the first of the seven entries to
    // the last.
    int spaces[7] = {9, 9, 9, 9, 9, 9, 9};
    diInqDevSpace(spaces);
    EXPECT_EQ(spaces[0], 1);
    EXPECT_EQ(spaces[6], 0);
}

TEST_F(Modes, XorModeEndRestoresDepthOnlyWhenAsked)
{
    diZbufferSet(1);
    pri().xorOn = 2;
    YkGLColorLogicOp(1);
    // Takes the state from 7 to 5. Ending with 0 stops the XOR drawing but leaves 5; ending with 1
    // goes on to restore 7 and the depth test.
    zStateSuspend();
    xorModeEnd(0);
    EXPECT_EQ(pri().xorOn, 0);
    EXPECT_FALSE(glOn(GL_COLOR_LOGIC_OP));
    EXPECT_EQ(glZState, 5);

    pri().xorOn = 2;
    xorModeEnd(1);
    EXPECT_EQ(glZState, 7);
    EXPECT_TRUE(glOn(GL_DEPTH_TEST));
}

}  // namespace
