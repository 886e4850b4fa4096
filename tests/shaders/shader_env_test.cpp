// The shaders' environment texture and their decals, always on GL_TEXTURE_2D.
#include <morvel/disp/level.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/textures.h>
#include <morvel/disp/vars.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/gl/library_test.h"
#include "support/image_files.h"

namespace {

class ShaderEnv : public morvel::test::LibraryTest {
protected:
    // Resolves links and relative parts. The result is the file name that has to hit the cache
    // entry made by diShdrAddEnv. The failure check is an EXPECT because an ASSERT cannot return
    // from a function that yields a string.
    static std::string shippedTexture()
    {
        char real[PATH_MAX] = {};
        EXPECT_NE(realpath(MORVEL_TEST_DATA_DIR "/shaders/textures/default.jpg", real), nullptr);
        return real;
    }
};

TEST_F(ShaderEnv, AddEnvLoadsTheDefaultTextureIntoTheCurrentContextsCache)
{
    const int32_t type = TgGLTextureType;
    diShdrAddEnv();
    EXPECT_EQ(TgGLTextureType, type);
    const int32_t texture = YkDispPriVars::get(nullptr).textureLast;
    ASSERT_GT(texture, 0);
    ASSERT_TRUE(glIsTexture(static_cast<GLuint>(texture)));

    // The same file with the same options is the cached entry.
    DecalEntry* e = nullptr;
    ASSERT_EQ(diTxtrDecalEnable(2, 2, 1, 1, 1.0f, nullptr, shippedTexture().c_str(), &e), 0);
    EXPECT_EQ(e->image.texture, texture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    // A sky: blue above red in the middle of the image.
    std::vector<uint8_t> texels(64 * 64 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Row 32, column 32 at four bytes a texel: byte 8320.
    const uint8_t* middle = &texels[(32 * 64 + 32) * 4];
    EXPECT_GT(middle[2], middle[0]);
    EXPECT_GT(middle[3], 0);
    diTxtrDisable();
    EXPECT_GL_CLEAN();
}

TEST_F(ShaderEnv, DecalsAreMadeOn2DWhateverTheTextureTypeAndTheTypeIsRestored)
{
    ASSERT_TRUE(morvel::test::writeImageFile("map.png", 4, 4, std::vector<uint8_t>(4 * 4 * 4, 128)));
    // A type other than 2D shows whether the decal call really ignores the global: a texture made
    // on the rectangle target would not appear in the 2D binding read below.
    TgGLTextureType = GL_TEXTURE_RECTANGLE;
    DecalEntry* e = nullptr;
    const int r = diShdrTxtrDecalEnable(2, 3, 1, 0, 1.0f, nullptr, "map.png", &e);
    EXPECT_EQ(TgGLTextureType, GL_TEXTURE_RECTANGLE);
    // Put back before the ASSERT, which may leave the test early and would otherwise pass the
    // rectangle type on to later code.
    TgGLTextureType = GL_TEXTURE_2D;
    ASSERT_EQ(r, 0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, e->image.texture);
    // A file that cannot be found is reported by the return value 1, where success gives 0.
    EXPECT_EQ(diShdrTxtrDecalEnable(2, 3, 1, 0, 1.0f, nullptr, "absent.png", &e), 1);
    diTxtrDisable();
    EXPECT_GL_CLEAN();
}

}  // namespace
