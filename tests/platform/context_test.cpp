/*
 * Exercises the platform layer's GL context calls on one DC and context pair, dc_ and rc_, which
 * the fixture has current when a test body begins, and then checks the fixture itself. The current
 * pair is the state these tests share: a test that switches away or releases it has it current
 * again before it ends. Status calls answer 0 for success and non-zero for failure, creating calls
 * answer null on failure, and PlLastError supplies the text shown when a step fails.
 */
#include "gl/gl_test.h"

#include <morvel/platform.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using morvel::test::GlTest;

using ContextTest = GlTest;

TEST_F(ContextTest, ClearColourReadsBack)
{
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFinish();
    const auto corner = readPixel(0, 0);
    // Opposite corners are compared so that a clear covering only part of the surface is noticed.
    const auto far = readPixel(width() - 1, height() - 1);
    EXPECT_EQ(corner[0], 255);
    // 0.5 scales to 127.5 of 255, so either 127 or 128 is a valid rounding.
    EXPECT_NEAR(corner[1], 128, 1);
    EXPECT_EQ(corner[2], 0);
    EXPECT_EQ(corner[3], 255);
    EXPECT_EQ(far, corner);
    EXPECT_GL_CLEAN();
}

TEST_F(ContextTest, SurfaceIsRgba8Depth24Stencil8CompatibilityProfile)
{
    GLint bits[6] = {};
    // The order here fixes the indices checked below: 0 to 3 are the colour channels, 4 is depth
    // and 5 is stencil.
    const GLenum names[6] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    for (int i = 0; i < 6; ++i)
        glGetIntegerv(names[i], &bits[i]);
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_EQ(bits[3], 8);
    EXPECT_EQ(bits[4], 24);
    EXPECT_EQ(bits[5], 8);
    // Starts at -1 so that a query that writes nothing cannot pass for the expected 0.
    GLint doubleBuffer = -1;
    glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(doubleBuffer, 0);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << profile;
    // The fixed-function pipeline must answer without error.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_GL_CLEAN();
}

TEST_F(ContextTest, ReportsTheCurrentPairAndReleases)
{
    EXPECT_EQ(PlGlCurrentDc(), dc_);
    EXPECT_EQ(PlGlCurrentContext(), rc_);
    ASSERT_EQ(PlGlMakeCurrent(nullptr, nullptr), 0);
    EXPECT_EQ(PlGlCurrentDc(), nullptr);
    EXPECT_EQ(PlGlCurrentContext(), nullptr);
    // Making the same handles current again shows that the release destroyed neither of them.
    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0) << PlLastError();
    EXPECT_EQ(PlGlCurrentContext(), rc_);
}

TEST_F(ContextTest, FailedMakeCurrentKeepsThePreviousPair)
{
    HDC window = PlDcCreateWindow(nullptr, 0);
    EXPECT_EQ(window, nullptr);
    // A context without a DC is an error, unlike two nulls, which release the current pair.
    EXPECT_NE(PlGlMakeCurrent(nullptr, rc_), 0);
    // A live handle of the wrong kind, so a null check alone would not catch it.
    EXPECT_NE(PlGlMakeCurrent(dc_, reinterpret_cast<HGLRC>(dc_)), 0);
    EXPECT_STRNE(PlLastError(), "");
    EXPECT_EQ(PlGlCurrentDc(), dc_);
    EXPECT_EQ(PlGlCurrentContext(), rc_);
}

TEST_F(ContextTest, AnyPbufferTakesAnyHeadlessContext)
{
    HDC other = PlDcCreatePbuffer(16, 8);
    ASSERT_NE(other, nullptr) << PlLastError();
    ASSERT_EQ(PlGlMakeCurrent(other, rc_), 0) << PlLastError();
    // GL sets a context's viewport from the surface only the first time it is made current, so rc_
    // does not pick up 16 by 8 by itself.
    glViewport(0, 0, 16, 8);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // (15, 7) is the last pixel of a 16 by 8 surface.
    EXPECT_EQ(readPixel(15, 7), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(PlGlCurrentDc(), other);

    // Deleting the current DC leaves nothing current rather than a dangling pair.
    ASSERT_EQ(PlDcDelete(other), 0);
    EXPECT_EQ(PlGlCurrentDc(), nullptr);
    EXPECT_EQ(PlGlCurrentContext(), nullptr);
    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0) << PlLastError();
}

TEST_F(ContextTest, DeletingTheCurrentContextReleasesIt)
{
    HGLRC second = PlGlCreateContext(dc_, nullptr);
    ASSERT_NE(second, nullptr) << PlLastError();
    ASSERT_EQ(PlGlMakeCurrent(dc_, second), 0) << PlLastError();
    ASSERT_EQ(PlGlDeleteContext(second), 0);
    EXPECT_EQ(PlGlCurrentContext(), nullptr);
    // The stale handle is used on purpose: a second delete and a make-current must both be
    // refused.
    EXPECT_NE(PlGlDeleteContext(second), 0);
    EXPECT_NE(PlGlMakeCurrent(dc_, second), 0);
    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0) << PlLastError();
}

TEST_F(ContextTest, SharedContextSeesTheTexture)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const uint8_t texel[4] = {10, 20, 30, 40};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // The upload has to be complete in rc_ before another context may rely on the texture's
    // contents.
    glFinish();

    // The second argument names the context to share objects with; null, as for `apart`, starts a
    // separate group.
    HGLRC shared = PlGlCreateContext(dc_, rc_);
    ASSERT_NE(shared, nullptr) << PlLastError();
    HGLRC apart = PlGlCreateContext(dc_, nullptr);
    ASSERT_NE(apart, nullptr) << PlLastError();

    ASSERT_EQ(PlGlMakeCurrent(dc_, shared), 0) << PlLastError();
    EXPECT_EQ(glIsTexture(tex), GL_TRUE);
    uint8_t back[4] = {};
    // Binding in this context is what guarantees that it sees contents changed through another
    // one.
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(back[0], 10);
    EXPECT_EQ(back[3], 40);
    glBindTexture(GL_TEXTURE_2D, 0);

    ASSERT_EQ(PlGlMakeCurrent(dc_, apart), 0) << PlLastError();
    EXPECT_EQ(glIsTexture(tex), GL_FALSE);

    // The share-group numbers say the same.
    EXPECT_NE(PlGlShareGroup(rc_), 0u);
    EXPECT_EQ(PlGlShareGroup(shared), PlGlShareGroup(rc_));
    EXPECT_NE(PlGlShareGroup(apart), PlGlShareGroup(rc_));
    // Zero stands for no context, which is why rc_ is first checked to have a non-zero group.
    EXPECT_EQ(PlGlShareGroup(nullptr), 0u);

    // Neither context is current when it is deleted, so rc_ stays current and glDeleteTextures has
    // a context to work in.
    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0) << PlLastError();
    EXPECT_EQ(PlGlDeleteContext(shared), 0);
    EXPECT_EQ(PlGlDeleteContext(apart), 0);
    glDeleteTextures(1, &tex);

    EXPECT_EQ(PlGlCreateContext(dc_, reinterpret_cast<HGLRC>(dc_)), nullptr);
    EXPECT_GL_CLEAN();
}

TEST_F(ContextTest, TemporaryContextRestoresThePreviousPair)
{
    HDC tempDc = nullptr;
    HGLRC tempRc = nullptr;
    ASSERT_EQ(PlTempContextCreate(&tempDc, &tempRc), 0) << PlLastError();
    ASSERT_NE(tempDc, nullptr);
    ASSERT_NE(tempRc, nullptr);
    EXPECT_NE(tempDc, dc_);
    // Creation also makes the new pair current, with no separate call.
    EXPECT_EQ(PlGlCurrentDc(), tempDc);
    EXPECT_EQ(PlGlCurrentContext(), tempRc);
    int w = 0, h = 0;
    EXPECT_EQ(PlDcSize(tempDc, &w, &h), 0);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    // GL works in the temporary context: a start-up draws and identifies there.
    EXPECT_NE(glGetString(GL_VERSION), nullptr);

    ASSERT_EQ(PlTempContextDelete(tempDc, tempRc), 0) << PlLastError();
    EXPECT_EQ(PlGlCurrentDc(), dc_);
    EXPECT_EQ(PlGlCurrentContext(), rc_);
    EXPECT_EQ(PlDcKindOf(tempDc), PL_DC_NONE);
    EXPECT_NE(PlTempContextDelete(tempDc, tempRc), 0);
    // Drawing and reading back shows that the restored pair works and is not merely reported as
    // current.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(readPixel(3, 3), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

TEST_F(ContextTest, TemporaryContextWithNothingCurrentBeforeLeavesNothingCurrent)
{
    ASSERT_EQ(PlGlMakeCurrent(nullptr, nullptr), 0);
    HDC tempDc = nullptr;
    HGLRC tempRc = nullptr;
    ASSERT_EQ(PlTempContextCreate(&tempDc, &tempRc), 0) << PlLastError();
    ASSERT_EQ(PlTempContextDelete(tempDc, tempRc), 0) << PlLastError();
    // The state to restore was "nothing current", so the delete must not leave the temporary pair
    // or bring back dc_ and rc_.
    EXPECT_EQ(PlGlCurrentContext(), nullptr);
    EXPECT_NE(PlTempContextCreate(nullptr, nullptr), 0);
    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0) << PlLastError();
}

TEST_F(ContextTest, EntryPointsAndSwapOnPbuffer)
{
    EXPECT_NE(PlGlProcAddress("glGenBuffers"), nullptr);
    EXPECT_EQ(PlGlProcAddress(nullptr), nullptr);
    EXPECT_EQ(PlGlProcAddress(""), nullptr);
    EXPECT_EQ(PlSwapBuffers(dc_), 0) << PlLastError();
    EXPECT_EQ(PlSwapInterval(0), 0) << PlLastError();
    // Zero is an accepted interval, a negative one is refused.
    EXPECT_NE(PlSwapInterval(-1), 0);
}

class FixtureTest : public GlTest {};

// The fixture's own promise: a GL error fails the test unless declared.
TEST_F(FixtureTest, UndeclaredGlErrorFailsTheTest)
{
    glEnable(0xFFFF); // GL_INVALID_ENUM
    // TearDown is called by hand so that its failure is caught here and counted as expected; the
    // macro passes only on exactly one non-fatal failure containing this text.
    EXPECT_NONFATAL_FAILURE(TearDown(), "GL errors during the test");
    // The test framework calls TearDown again after the body, so the fixture has to be set up anew
    // first.
    SetUp();
}

TEST_F(FixtureTest, DeclaredGlErrorPasses)
{
    expectGlErrors(true);
    glEnable(0xFFFF);
    // The first call finds the pending error and clears it, so the second answers true; the order
    // of these two lines matters.
    EXPECT_FALSE(morvel::test::glErrorsClean());
    EXPECT_TRUE(morvel::test::glErrorsClean());
}

class SmallFixtureTest : public GlTest {
protected:
    // Width and height differ so that swapping them would show in the test below.
    int width() const override { return 5; }
    int height() const override { return 3; }
};

TEST_F(SmallFixtureTest, UsesTheRequestedSize)
{
    int w = 0, h = 0;
    ASSERT_EQ(PlDcSize(dc_, &w, &h), 0);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
}

} // namespace
