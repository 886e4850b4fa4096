/*
 * Checks a 3D simplex noise function, the four-channel byte volume made from it and the GL texture
 * that holds such a volume. The plain tests look at ranges on the CPU; the fixture's tests let the
 * library create its texture, compare the bytes read back with a newly computed volume, and follow
 * the global texture id through create and delete.
 */
#include <gl/gl_test.h>

#include <algorithm>
#include <array>
#include <vector>
#include <morvel/core.h>
#include <morvel/disp/shader.h>

#include "shaders/shader_internal.h"

namespace {

// The read-back buffer is sized from this edge, so it has to equal the edge of the texture the
// library creates.
constexpr int kSize = 64;

TEST(SimplexNoise, ZeroAtTheOriginAndBounded)
{
    EXPECT_EQ(HbDi::simplexNoise3(0, 0, 0), 0.0);
    // Whole lattice points are corners with zero offsets.
    EXPECT_NEAR(HbDi::simplexNoise3(3, 5, 7), 0.0, 1e-12);
    double lo = 0, hi = 0;
    for (int n = 0; n < 20000; ++n) {
        // Three unequal steps walk a slanted line, x reaching about 274, so the samples fall at
        // varied places within the lattice cells.
        const double v = HbDi::simplexNoise3(n * 0.0137, n * 0.0291 - 3, n * 0.0071 + 1);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
    // A function that returned only zero would meet the bounds above; these two demand a real
    // swing both ways.
    EXPECT_LT(lo, -0.5);
    EXPECT_GT(hi, 0.5);
}

TEST(SimplexNoise, OctaveVolumeChannels)
{
    unsigned char* volume = nullptr;
    HbDi::noise3DOctaves(kSize, &volume);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume[0], 64);  // noise 0 at the origin: (0 + 1) * 0.5 * 128

    std::array<int, 4> maxima{};
    std::array<int, 4> minima{255, 255, 255, 255};
    for (size_t at = 0; at < size_t(kSize) * kSize * kSize * 4; ++at) {
        maxima[at % 4] = std::max<int>(maxima[at % 4], volume[at]);
        minima[at % 4] = std::min<int>(minima[at % 4], volume[at]);
    }
    // The amplitude halves with each octave. Channel 1, for example, must peak above 48 but not
    // above 64, and dip below 16.
    const std::array<int, 4> limits{128, 64, 32, 16};
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_LE(maxima[f], limits[f]);
        // The octave spans most of its range.
        EXPECT_GT(maxima[f], limits[f] * 3 / 4);
        EXPECT_LT(minima[f], limits[f] / 4);
    }
    void* memory = volume;
    TqMemFree(&memory);
}

class NoiseTextureTest : public morvel::test::GlTest {
protected:
    void TearDown() override
    {
        diShdrNoise3DDel();
        GlTest::TearDown();
    }
};

TEST_F(NoiseTextureTest, ReadBackEqualsTheCpuVolume)
{
    ASSERT_EQ(TgNoiseId, 0u);
    diShdrNoise3DCreate();
    ASSERT_NE(TgNoiseId, 0u);

    unsigned char* expected = nullptr;
    HbDi::noise3DOctaves(kSize, &expected);
    ASSERT_NE(expected, nullptr);
    std::vector<unsigned char> texels(size_t(kSize) * kSize * kSize * 4);
    glBindTexture(GL_TEXTURE_3D, TgNoiseId);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // GL's volume runs (depth, height, width), the CPU's (i, j, k): the same
    // bytes in the same order.
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), expected));
    EXPECT_EQ(texels[0], 64);
    GLint wrap = 0, filter = 0;
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &wrap);
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(filter, GL_LINEAR);
    void* memory = expected;
    TqMemFree(&memory);
}

TEST_F(NoiseTextureTest, CreatedOnceAndAgainAfterDelete)
{
    diShdrNoise3DCreate();
    const uint32_t first = TgNoiseId;
    diShdrNoise3DCreate();
    EXPECT_EQ(TgNoiseId, first);
    diShdrNoise3DDel();
    EXPECT_EQ(TgNoiseId, 0u);
    EXPECT_FALSE(glIsTexture(first));
    // Deleting with the id already zero must leave creation working.
    diShdrNoise3DDel();
    diShdrNoise3DCreate();
    EXPECT_NE(TgNoiseId, 0u);
    EXPECT_TRUE(glIsTexture(TgNoiseId));
}

}  // namespace
