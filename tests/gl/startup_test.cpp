// GL start-up through TqDispInit: the temporary context, the host's context,
// identification on this machine's Mesa and the decided level's tables.

#include <morvel/core.h>
#include <morvel/disp/attributes.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/level.h>
#include <morvel/disp/startup.h>
#include <morvel/gl.h>

#include "gl/gl_test.h"

#include <cstring>

namespace {

using morvel::test::GlTest;

// Fixture for the start-up tests. The tests use `dc_` and `rc_` as the host's device context and
// context; `started_` tracks whether a successful start-up still needs its shut-down.
class GlStartup : public GlTest {
protected:
    void TearDown() override
    {
        // Only a start-up that succeeded is shut down, and before the base fixture is torn down.
        if (started_)
            TqDispExit();
        GlTest::TearDown();
    }
    // A null holder asks for start-up on a temporary context; a pointer to a device context makes
    // the start-up adopt the host's context instead.
    int init(HDC* holder)
    {
        const int r = TqDispInit(0, holder);
        started_ = r == 0;
        return r;
    }
    // A test that calls `TqDispExit` itself must set this back to false, or `TearDown` shuts down
    // a second time.
    bool started_ = false;
};

TEST_F(GlStartup, TemporaryContextIdentifiesMesaAndGivesTheHostsContextBack)
{
    ASSERT_EQ(init(nullptr), 0);
    EXPECT_EQ(PlGlCurrentContext(), rc_);
    EXPECT_EQ(PlGlCurrentDc(), dc_);
    // Stays null because no device context was handed in to adopt.
    EXPECT_EQ(glDeviceDc, nullptr);

    EXPECT_DOUBLE_EQ(TgGLVerNum, 4.5);
    ASSERT_NE(TgGLVendor, nullptr);
    EXPECT_STREQ(TgGLVendor, "Mesa/X.org");
    // Only the first 8 characters are compared, since Mesa appends build and CPU details to the
    // renderer name.
    EXPECT_EQ(std::strncmp(TgGLRenderer, "llvmpipe", 8), 0) << TgGLRenderer;
    EXPECT_NE(std::strstr(TgGLExtensions, "GL_ARB_texture_border_clamp"), nullptr);
    EXPECT_EQ(TgGLClampMethod, GL_CLAMP_TO_BORDER);
    EXPECT_EQ(glLogicOpSupport, 2);
    EXPECT_EQ(glBufferRegionOn, 0);
    EXPECT_EQ(glNewBufferRegion, nullptr);
    EXPECT_NE(glSavedPixels, nullptr);

    // No cap applies here, so these values agree with the cap 0 row of the table at the end.
    EXPECT_EQ(TgDisplayLevel, 32);
    EXPECT_EQ(TgGraphicCardType, 3);
    EXPECT_EQ(TgFrameBufferEnable, 1);
    EXPECT_EQ(TgVBODisp, 1);
    EXPECT_EQ(TgAntiAliasSamples, 4);
    EXPECT_EQ(TgDspSetup.vertexSetupFace, diVertexSetupFace_GL_30);
    EXPECT_EQ(TgDspUtil.lighting, diLighting_NULL);
    EXPECT_EQ(multiDrawArraysFn, multiDrawArraysGL);
}

TEST_F(GlStartup, SecondStartUpAfterShutDownSucceedsAndShutDownFreesTheStrings)
{
    ASSERT_EQ(init(nullptr), 0);
    ASSERT_EQ(TqDispExit(), 0);
    started_ = false;
    EXPECT_EQ(TgGLVendor, nullptr);
    EXPECT_EQ(TgGLExtensions, nullptr);
    EXPECT_EQ(glSavedPixels, nullptr);

    // Sets `started_` again, so `TearDown` does the second shut-down.
    ASSERT_EQ(init(nullptr), 0);
    EXPECT_STREQ(TgGLVendor, "Mesa/X.org");
    EXPECT_EQ(PlGlCurrentContext(), rc_);
}

// The start-up gives the host's context a texture context; emptying them
// keeps it, the shut-down removes it.
TEST_F(GlStartup, ShutDownRemovesEveryTextureContext)
{
    ASSERT_EQ(init(&dc_), 0);
    // The answer is 0 while the context has a texture context and 1 once it has none, which is how
    // the checks below tell emptying from removal.
    ASSERT_EQ(diTxtrCtxSet(rc_, 0), 0);
    EXPECT_EQ(diTxtrCtxDelAll(0), 0);
    EXPECT_EQ(diTxtrCtxSet(rc_, 0), 0);

    ASSERT_EQ(TqDispExit(), 0);
    started_ = false;
    EXPECT_EQ(diTxtrCtxSet(rc_, 0), 1);
}

TEST_F(GlStartup, HostContextIsAdoptedAndGivenTheInitialState)
{
    // Moves the state away from what is expected afterwards. Culling is off in a fresh context, so
    // without this call the check below would pass even if the start-up never touched it.
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_ALWAYS);
    YkGLResetStates();
    ASSERT_EQ(init(&dc_), 0);
    EXPECT_EQ(glDeviceDc, dc_);
    EXPECT_EQ(glCurrentContext, rc_);
    EXPECT_EQ(PlGlCurrentContext(), rc_);

    // Neither zero equals the value expected below, so a query that writes nothing cannot pass.
    GLint func = 0, twoSide = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    EXPECT_EQ(func, GL_LEQUAL);
    EXPECT_EQ(twoSide, GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_GL_CLEAN();
}

// A screen size that no buffer can hold fails the start-up; the temporary
// context does not stay current in place of the host's.
TEST_F(GlStartup, FailedSetUpGivesTheHostsContextBack)
{
    // Called directly rather than through `init`, so `started_` stays false and `TearDown` does
    // not shut down.
    EXPECT_EQ(diStartUp(nullptr, -1, 1080), 1);
    EXPECT_EQ(PlGlCurrentContext(), rc_);
    EXPECT_EQ(glDeviceDc, nullptr);
    EXPECT_EQ(glSavedPixels, nullptr);
}

TEST_F(GlStartup, ContextInitMakesAContextThatReleaseDeletes)
{
    // A device context of its own, so the context made on it is distinct from the fixture's `rc_`.
    HDC other = PlDcCreatePbuffer(16, 16);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(diContextInit(&other), 0);
    HGLRC made = PlGlCurrentContext();
    EXPECT_NE(made, rc_);
    EXPECT_EQ(made, glCurrentContext);
    EXPECT_EQ(PlGlCurrentDc(), other);
    EXPECT_EQ(diContextReset(), 0);
    EXPECT_EQ(PlGlCurrentContext(), made);

    EXPECT_EQ(diContextRelease(), 0);
    // The release leaves no context current; it does not go back to the host's.
    EXPECT_EQ(PlGlCurrentContext(), nullptr);
    // Deleted: the platform no longer takes it.
    EXPECT_NE(PlGlMakeCurrent(other, made), 0);
    // Deleted only after the last attempt to bind with it.
    PlDcDelete(other);
    // The host's context has to be made current again by hand before the fixture's tear-down.
    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0);
}

// Counterpart of the test above: a context that was adopted, not made, stays current and can still
// be bound after the release.
TEST_F(GlStartup, ContextReleaseLeavesAnAdoptedHostContextAlone)
{
    ASSERT_EQ(init(&dc_), 0);
    EXPECT_EQ(diContextRelease(), 0);
    EXPECT_EQ(PlGlCurrentContext(), rc_);
    EXPECT_EQ(PlGlMakeCurrent(dc_, rc_), 0);
}

TEST_F(GlStartup, ContextInitRefusesAMissingDeviceContext)
{
    // Covers both ways of having no device context: no holder at all, and a holder that contains
    // null.
    HDC none = nullptr;
    EXPECT_EQ(diContextInit(nullptr), 1);
    EXPECT_EQ(diContextInit(&none), 1);
    EXPECT_EQ(PlGlCurrentContext(), rc_);
}

// A plain `TEST` without the GL fixture, so nothing here makes a context; the last check confirms
// that loading made none either.
TEST(GlModule, CataloguesLoadWithoutAnyContext)
{
    EXPECT_EQ(TqGlInit(0, 0), 0);
    EXPECT_NE(TqGlErrID(), 0);
    EXPECT_NE(TqGlMsgID(), 0);
    EXPECT_EQ(TqGlGlobal(0, 0), 0);
    EXPECT_EQ(PlGlCurrentContext(), nullptr);
}

// Buffers are on until the display-level decision says otherwise; the
// decision at start-up sets the switch for the level (the capped cases below).
TEST(GlModule, BuffersAreOnAtLoad)
{
    EXPECT_EQ(TgVBODisp, 1);
}

TEST(GlModule, ShutdownFreeBeforeAnyStartUpFreesNothing)
{
    EXPECT_EQ(glShutdownFree(), 0);
    EXPECT_EQ(TgGLVendor, nullptr);
}

// With no context at all the start-up adopts nothing: it answers instead of
// calling GL without a context.
TEST(GlModule, BindWithoutAContextFails)
{
    ASSERT_EQ(PlGlCurrentContext(), nullptr);
    EXPECT_EQ(glContextBind(), 1);
    EXPECT_EQ(glCurrentContext, nullptr);
    EXPECT_EQ(TgGLVendor, nullptr);
}

// ---- The decided level's tables, by configured cap ------------------------------

struct CapCase {
    // Zero means no cap: that case expects level 32, while 15 and 20 expect the level equal to the
    // cap.
    int cap;
    int level;
    // Selects the expected vertex entries: the `GL_30` functions when true, the `NULL` ones when
    // false.
    bool bufferSetup;
    void (*lighting)(int);
    void (*setAtFace)();
    int samples;
    int vbo;
    int frameBuffers;
    int textureType;
};

// The cap comes in through this override, not through the arguments of `init`.
class GlStartupCapped : public GlStartup, public ::testing::WithParamInterface<CapCase> {
protected:
    int displayLevelCap() const override { return GetParam().cap; }
};

TEST_P(GlStartupCapped, TablesHoldTheLevelsEntries)
{
    const CapCase& c = GetParam();
    // Set before the start-up, because the tables checked below are filled during it.
    TgVisualEnv[2] = 0xFF;  // automatic pixel lighting
    ASSERT_EQ(init(nullptr), 0);
    EXPECT_EQ(TgDisplayLevel, c.level);
    EXPECT_EQ(TgDspSetup.vertexSetupFace, c.bufferSetup ? diVertexSetupFace_GL_30 : diVertexSetupFace_NULL);
    EXPECT_EQ(TgDspSetup.vertexAtText, c.bufferSetup ? diVertexAtText_GL_30 : diVertexAtText_NULL);
    EXPECT_EQ(TgDspSetup.vertexAtOff, c.bufferSetup ? diVertexAtOff_GL_30 : diVertexAtOff_NULL);
    EXPECT_EQ(TgDspUtil.lighting, c.lighting);
    EXPECT_EQ(TgDspUtil.setAtFace, c.setAtFace);
    EXPECT_EQ(TgAntiAliasSamples, c.samples);
    EXPECT_EQ(TgVBODisp, c.vbo);
    EXPECT_EQ(TgFrameBufferEnable, c.frameBuffers);
    EXPECT_EQ(TgGLTextureType, c.textureType);
}

// Level 20 shares its lighting and face entries with level 32 but has buffers and frame buffers
// off; only level 15 expects rectangle textures. The cap names each case, as in `Cap20`, so two
// rows must not share a cap.
INSTANTIATE_TEST_SUITE_P(
    Caps, GlStartupCapped,
    ::testing::Values(
        CapCase{15, 15, false, diLighting_GL_15, ddSetAt_Face, 0, 0, 0, GL_TEXTURE_RECTANGLE_ARB},
        CapCase{20, 20, false, diLighting_NULL, diShdrSetAt_Face, 2, 0, 0, GL_TEXTURE_2D},
        CapCase{0, 32, true, diLighting_NULL, diShdrSetAt_Face, 4, 1, 1, GL_TEXTURE_2D}),
    [](const ::testing::TestParamInfo<CapCase>& info) { return "Cap" + std::to_string(info.param.cap); });

}  // namespace
