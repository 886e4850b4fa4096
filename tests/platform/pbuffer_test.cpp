/*
 * Creates off-screen pbuffer contexts and checks their size limits, their pixel format and what
 * calls answer once a context is deleted. A handle goes from PlDcCreatePbuffer through queries to
 * PlDcDelete, after which the same value must be refused. Failures show as null, a non-zero code
 * or a format of 0, depending on the call.
 */
#include <morvel/platform.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The cases sit on both sides of each limit: 0 and 1, 4096 and 4097. With 1 << 30 on both sides
// the area is 2^60, so an int product of the sides would overflow.
struct SizeCase {
    int width, height;
    bool ok;
};

class PbufferSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PbufferSize, CreatedOnlyWithinLimits)
{
    const SizeCase c = GetParam();
    HDC dc = PlDcCreatePbuffer(c.width, c.height);
    if (!c.ok) {
        EXPECT_EQ(dc, nullptr);
        EXPECT_STRNE(PlLastError(), "");
        return;
    }
    ASSERT_NE(dc, nullptr) << PlLastError();
    int w = 0, h = 0;
    EXPECT_EQ(PlDcSize(dc, &w, &h), 0);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(PlDcKindOf(dc), PL_DC_PBUFFER);
    EXPECT_EQ(PlDcIsDoubleBuffered(dc), 0);
    EXPECT_EQ(PlDcDelete(dc), 0);
}

// Mesa's surfaceless configs report a 4096 x 4096 pbuffer limit.
INSTANTIATE_TEST_SUITE_P(Sizes, PbufferSize,
                         ::testing::Values(SizeCase{1, 1, true}, SizeCase{4096, 3, true}, SizeCase{3, 4096, true},
                                           SizeCase{640, 480, true}, SizeCase{0, 10, false},
                                           SizeCase{10, 0, false}, SizeCase{-5, 10, false},
                                           SizeCase{10, -5, false}, SizeCase{4097, 1, false},
                                           SizeCase{1, 4097, false}, SizeCase{1 << 30, 1 << 30, false}));

TEST(Pbuffer, DeletedHandleIsRefusedEverywhere)
{
    HDC dc = PlDcCreatePbuffer(8, 8);
    ASSERT_NE(dc, nullptr) << PlLastError();
    ASSERT_EQ(PlDcDelete(dc), 0);

    // The -1 shows whether a failing call writes to its output; it must still be there afterwards.
    int w = -1;
    EXPECT_NE(PlDcSize(dc, &w, nullptr), 0);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(PlDcKindOf(dc), PL_DC_NONE);
    EXPECT_NE(PlDcDelete(dc), 0);
    EXPECT_EQ(PlGlCreateContext(dc, nullptr), nullptr);
    EXPECT_NE(PlSwapBuffers(dc), 0);
    EXPECT_NE(PlDcDelete(nullptr), 0);
}

TEST(Pbuffer, PixelFormatIsItsOwnAndCannotChange)
{
    HDC dc = PlDcCreatePbuffer(4, 4);
    ASSERT_NE(dc, nullptr) << PlLastError();
    const int own = PlDcGetPixelFormat(dc);
    EXPECT_GT(own, 0);

    PlPixelFormat want; // the library's request: 24 colour, 24 depth, 1 stencil
    EXPECT_EQ(PlDcChoosePixelFormat(dc, &want), own);
    EXPECT_EQ(PlDcSetPixelFormat(dc, own), 0);
    // Setting the format the context already has succeeds; another number is refused and leaves
    // the first in place.
    EXPECT_NE(PlDcSetPixelFormat(dc, own + 1), 0);
    EXPECT_EQ(PlDcGetPixelFormat(dc), own);

    PlPixelFormat tooDeep;
    // Only the depth differs from the default request that matched above, so the answer 0, no
    // format, comes from the 32 bits.
    tooDeep.depthBits = 32;
    EXPECT_EQ(PlDcChoosePixelFormat(dc, &tooDeep), 0);
    EXPECT_EQ(PlDcChoosePixelFormat(dc, nullptr), 0);
    PlDcDelete(dc);
}

} // namespace
