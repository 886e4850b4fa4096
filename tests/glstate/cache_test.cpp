// Cache behaviour: calls filtered against the cache, reset, redundant mode,
// limits.
#include "gl_state_test.h"

namespace morvel::test {
namespace {

using GlStateCache = GlStateTest;

// Checks the cache that stands between the YkGL setters and OpenGL. The tests set two views
// against each other: what GL itself holds, read by query or from drawn pixels, and YkGLCallCount,
// which stays put when a call was filtered. The on/off setters return the state before the call,
// which shows what the cache believed. Each test relies on the fixture having emptied the cache
// and switched redundant mode off.
TEST_F(GlStateCache, DepthTestReturnsPreviousStateAndReachesGl)
{
    EXPECT_EQ(YkGLDepthTest(1), 0);
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(YkGLDepthTest(1), 1);
    EXPECT_EQ(YkGLDepthTest(0), 1);
    EXPECT_FALSE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(YkGLDepthTest(0), 0);
}

TEST_F(GlStateCache, RepeatedCallIssuesNoGlCallUntilReset)
{
    YkGLDepthTest(1);
    unsigned long before = YkGLCallCount();
    EXPECT_EQ(YkGLDepthTest(1), 1);
    EXPECT_EQ(YkGLCallCount(), before);

    YkGLResetStates();
    YkGLDepthTest(1);
    // Only an increase is asked for, not exactly one call, which leaves room for a setter that
    // queries GL after a reset.
    EXPECT_GT(YkGLCallCount(), before);
}

// A state changed behind the cache's back is what the reset is for: after it
// the setter must report GL's real state and correct it.
TEST_F(GlStateCache, ResetPicksUpStateChangedOutsideTheCache)
{
    YkGLDepthTest(1);
    YkGLBlend(0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);

    YkGLResetStates();
    EXPECT_EQ(YkGLDepthTest(1), 0);
    EXPECT_TRUE(isEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(YkGLBlend(0), 1);
    EXPECT_FALSE(isEnabled(GL_BLEND));
}

TEST_F(GlStateCache, ResetForgetsValuedStates)
{
    YkGLPolygonOffset(0.5f, 2.0f);
    // GL now holds 0 and 0 while the cache still has 0.5 and 2. Without the reset the next call
    // would be filtered as a repeat and GL would stay at 0.
    glPolygonOffset(0.0f, 0.0f);
    YkGLResetStates();
    YkGLPolygonOffset(0.5f, 2.0f);
    GLfloat factor = 0, units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(factor, 0.5f);
    EXPECT_EQ(units, 2.0f);
}

TEST_F(GlStateCache, RedundantModeIssuesEveryCallAndZeroFiltersAgain)
{
    YkGLCullFace(1);
    YkGLColor(10, 20, 30);

    YkGLRedundant(1);
    unsigned long before = YkGLCallCount();
    EXPECT_EQ(YkGLCullFace(1), 1);
    YkGLColor(10, 20, 30);
    // One GL call for each of the two setters, although neither changes a value.
    EXPECT_EQ(YkGLCallCount(), before + 2);

    YkGLRedundant(0);
    before = YkGLCallCount();
    YkGLCullFace(1);
    YkGLColor(10, 20, 30);
    EXPECT_EQ(YkGLCallCount(), before);
}

// The cache goes on tracking while redundant calls are issued, so that
// filtering resumes on the right state.
TEST_F(GlStateCache, RedundantModeKeepsTheCacheUpToDate)
{
    YkGLRedundant(1);
    YkGLScissorTest(1);
    YkGLScissorTest(0);
    YkGLRedundant(0);
    // The answer 0 shows that the last redundant call was recorded. A cache stuck at 1 would
    // filter this call and leave the test disabled.
    EXPECT_EQ(YkGLScissorTest(1), 0);
    EXPECT_TRUE(isEnabled(GL_SCISSOR_TEST));
}

TEST_F(GlStateCache, LimitsAreTheFragmentUnitsAndTextureSize)
{
    GLint fragUnits = 0, size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &fragUnits);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    EXPECT_EQ(YkGLMaxFragTextures(), fragUnits);
    EXPECT_EQ(YkGLMaxTextureSize(), size);

    unsigned long before = YkGLCallCount();
    YkGLMaxFragTextures();
    YkGLMaxTextureSize();
    // Both limits were asked for above, so the repeats are answered from memory.
    EXPECT_EQ(YkGLCallCount(), before);
}

TEST_F(GlStateCache, ClearColorReachesThePixels)
{
    YkGLClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(readPixel(5, 7), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    // The cast picks the form that takes bytes, not floats: 200 comes back from the pixel as 200.
    YkGLClearColor(static_cast<unsigned char>(200), 100, 50, 255);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(readPixel(120, 3), (std::array<uint8_t, 4>{200, 100, 50, 255}));
}

}  // namespace
}  // namespace morvel::test
