// Decal textures from image files, cached per GL context, and the contour
// stripe texture, read back from GL.
#include <morvel/disp/gldev.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/textures.h>
#include <morvel/disp/vars.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

#include "gl/gl_internal.h"
#include "support/errlog.h"
#include "support/gl/library_test.h"
#include "support/image_files.h"

namespace {

using morvel::test::quadrants;
using morvel::test::writeImageFile;

// Top left red, top right green, bottom left blue, bottom right yellow.
constexpr uint8_t kQuadColours[4][4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
constexpr int kAlertDecalNotLoaded = 201;

class TextureContexts : public morvel::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        ASSERT_TRUE(writeImageFile("decal.png", 8, 8, quadrants(8, 8, kQuadColours)));
    }

    static int enable(const char* name, DecalEntry** entry, float opacity = 1.0f, int repeat = 1)
    {
        return diTxtrDecalEnable(2, 4, 0, repeat, opacity, nullptr, name, entry);
    }

    static GLint bound2D()
    {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }

    // The bound 2D texture drawn over the whole window with the fixed
    // pipeline, texture coordinates 0 to 1.
    void drawTexturedQuad()
    {
        glUseProgram(0);
        glViewport(0, 0, width(), height());
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0); glVertex2f(-1, -1);
        glTexCoord2f(1, 0); glVertex2f(1, -1);
        glTexCoord2f(1, 1); glVertex2f(1, 1);
        glTexCoord2f(0, 1); glVertex2f(-1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glFinish();
    }
};

TEST_F(TextureContexts, DecalIsBoundAndSamplesBackItsColours)
{
    DecalEntry* e = nullptr;
    ASSERT_EQ(enable("decal.png", &e), 0);
    ASSERT_NE(e, nullptr);
    ASSERT_GT(e->image.texture, 0);
    EXPECT_EQ(bound2D(), e->image.texture);
    EXPECT_EQ(YkDispPriVars::get(nullptr).textureLast, e->image.texture);
    EXPECT_EQ(e->image.pixels, nullptr);  // the cache keeps no pixels
    EXPECT_EQ(e->image.kind, 3);
    EXPECT_EQ(e->repeat, 1);

    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    std::vector<uint8_t> texels(8 * 8 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    auto texel = [&](int x, int y) { return &texels[(static_cast<size_t>(y) * 8 + x) * 4]; };
    EXPECT_EQ(texel(2, 5)[0], 255);  // red, top left: texture rows run bottom up
    EXPECT_EQ(texel(2, 5)[3], 255);
    // Outermost pixels turn transparent only where decals are padded.
    EXPECT_EQ(e->image.powerOfTwo, TgGLRectTexture ? 0 : 1);
    EXPECT_EQ(texel(0, 5)[3], TgGLRectTexture ? 255 : 0);
    EXPECT_EQ(texel(5, 2)[1], 255);  // yellow, bottom right
    EXPECT_EQ(texel(5, 2)[2], 0);

    diTxtrDisable();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(e->image.texture));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    drawTexturedQuad();
    struct Spot {
        int x, y;
        uint8_t r, g, b;
    };
    const Spot spots[] = {{40, 88, 255, 0, 0}, {88, 88, 0, 255, 0}, {40, 40, 0, 0, 255}, {88, 40, 255, 255, 0}};
    for (const Spot& s : spots) {
        const auto p = readPixel(s.x, s.y);
        EXPECT_EQ(p[0], s.r) << s.x << "," << s.y;
        EXPECT_EQ(p[1], s.g) << s.x << "," << s.y;
        EXPECT_EQ(p[2], s.b) << s.x << "," << s.y;
    }
    EXPECT_GL_CLEAN();
}

// The cache answers by name (ignoring case) and options; another opacity is
// another decal and reads the file again.
TEST_F(TextureContexts, SecondEnableBindsTheCachedTextureWithoutReading)
{
    DecalEntry* first = nullptr;
    ASSERT_EQ(enable("decal.png", &first), 0);
    const int32_t texture = first->image.texture;
    ASSERT_EQ(std::remove("decal.png"), 0);  // a read now would fail
    glBindTexture(GL_TEXTURE_2D, 0);

    struct Case {
        const char* name;
        float opacity;
        int result;
    };
    const Case cases[] = {
        {"decal.png", 1.0f, 0}, {"DECAL.PNG", 1.0f, 0}, {"decal.png", 1.0f + 5e-7f, 0}, {"decal.png", 1.00001f, 1},
    };
    for (const Case& c : cases) {
        DecalEntry* again = nullptr;
        EXPECT_EQ(enable(c.name, &again, c.opacity), c.result) << c.name << " " << c.opacity;
        if (c.result == 0) {
            EXPECT_EQ(again, first);
            EXPECT_EQ(bound2D(), texture);
        }
    }
    DecalEntry* clamped = nullptr;
    EXPECT_EQ(enable("decal.png", &clamped, 1.0f, 0), 1);  // another wrap is another decal
    EXPECT_GL_CLEAN();
}

TEST_F(TextureContexts, MissingAndUndecodableImagesFailWithoutAnEntry)
{
    morvel::test::ErrLogCapture log;
    DecalEntry* e = nullptr;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(enable("nowhere.png", &e), 1);
    EXPECT_EQ(e, nullptr);
    // A missing file is the loader's to report, once; it is no decal alert.
    EXPECT_EQ(log.count(), 1);
    EXPECT_TRUE(log.has("Tools.ALERT", TQ_TOOLS_SYSTEM_ERROR));
    EXPECT_FALSE(log.has(TqDispErrID(), kAlertDecalNotLoaded));

    std::FILE* f = std::fopen("broken.png", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    log.clear();
    EXPECT_EQ(enable("broken.png", &e), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), kAlertDecalNotLoaded));

    // The failures left no entry: the good decal is the cache's first.
    ASSERT_EQ(enable("decal.png", &e), 0);
    EXPECT_STREQ(e->image.fileName, "decal.png");
    EXPECT_GL_CLEAN();
}

TEST_F(TextureContexts, CommandAndCoderNamesAreRefusedAndNeverRun)
{
    for (const char* name : {"|touch ran.png", "|echo x", "png:decal.png", "@decal.png"}) {
        DecalEntry* e = nullptr;
        EXPECT_EQ(enable(name, &e), 1) << name;
        EXPECT_EQ(e, nullptr) << name;
    }
    EXPECT_NE(access("ran.png", F_OK), 0);
}

TEST_F(TextureContexts, EachGlContextHasItsOwnTextures)
{
    DecalEntry* mine = nullptr;
    ASSERT_EQ(enable("decal.png", &mine), 0);

    HGLRC other = PlGlCreateContext(dc_, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(PlGlMakeCurrent(dc_, other), 0);
    EXPECT_EQ(diTxtrCtxSet(other, 0), 1);  // none yet, and the current one stays
    DecalEntry* still = nullptr;
    ASSERT_EQ(enable("decal.png", &still), 0);
    EXPECT_EQ(still, mine);

    ASSERT_EQ(diTxtrCtxSet(other, 1), 0);
    DecalEntry* theirs = nullptr;
    ASSERT_EQ(enable("decal.png", &theirs), 0);
    EXPECT_NE(theirs, mine);
    const GLuint theirTexture = static_cast<GLuint>(theirs->image.texture);
    EXPECT_TRUE(glIsTexture(theirTexture));
    EXPECT_EQ(diTxtrCtxDel(other), 0);
    EXPECT_FALSE(glIsTexture(theirTexture));
    EXPECT_EQ(diTxtrCtxSet(other, 0), 1);
    // No current texture context any more: nothing to make decals in.
    EXPECT_EQ(enable("decal.png", &theirs), 1);

    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0);
    PlGlDeleteContext(other);
    ASSERT_EQ(diTxtrCtxSet(rc_, 0), 0);
    DecalEntry* back = nullptr;
    ASSERT_EQ(enable("decal.png", &back), 0);
    EXPECT_EQ(back, mine);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(mine->image.texture)));
}

TEST_F(TextureContexts, EmptyingAllContextsDeletesTheirTextures)
{
    DecalEntry* e = nullptr;
    ASSERT_EQ(enable("decal.png", &e), 0);
    const GLuint decal = static_cast<GLuint>(e->image.texture);
    const uint8_t a[3] = {10, 20, 30}, b[3] = {200, 210, 220};
    ASSERT_EQ(diTxtrContourCreate(1, 30, 72, a, b), 0);
    const GLuint contour = static_cast<GLuint>(pub().contourTexture);
    ASSERT_TRUE(glIsTexture(contour));
    EXPECT_EQ(diTxtrCtxDelAll(0), 0);
    EXPECT_FALSE(glIsTexture(decal));
    EXPECT_FALSE(glIsTexture(contour));
    EXPECT_EQ(pub().contourTexture, 0);
    ASSERT_EQ(diTxtrCtxSet(rc_, 0), 0);  // the record stayed
}

struct ContourCase {
    int mode;
    // colour A expected at (x, y) of the image, else colour B
    int x, y;
    bool a;
};

TEST_F(TextureContexts, ContourBandsFillTheImage)
{
    const uint8_t a[3] = {10, 20, 30}, b[3] = {200, 210, 220};
    const ContourCase cases[] = {
        {1, 500, 0, true},   {1, 500, 29, true},  {1, 0, 30, false},  {1, 0, 101, false}, {1, 0, 102, true},
        {2, 29, 700, true},  {2, 30, 700, false}, {2, 102, 3, true},  {3, 50, 10, true},  {3, 10, 50, true},
        {3, 50, 50, false},  {3, 103, 130, true},
    };
    std::vector<uint8_t> image(1024 * 1024 * 3);
    for (const ContourCase& c : cases) {
        ASSERT_EQ(diTxtrContourCreate(c.mode, 30, 72, a, b), 0);
        EXPECT_EQ(pub().contourTexture, YkDispPriVars::get(nullptr).textureLast);
        EXPECT_EQ(bound2D(), pub().contourTexture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.data());
        const uint8_t* p = &image[(static_cast<size_t>(c.y) * 1024 + c.x) * 3];
        const uint8_t* want = c.a ? a : b;
        EXPECT_EQ(p[0], want[0]) << c.mode << " " << c.x << "," << c.y;
        EXPECT_EQ(p[2], want[2]) << c.mode << " " << c.x << "," << c.y;
    }
    EXPECT_GL_CLEAN();
}

// With the start values ("TgAnalZNum" 10, "TgAnalZWidth" 30) the bands are
// 30 rows of the zebra colour (black) and 72 of white.
TEST_F(TextureContexts, ContourEnableMakesTheStripesFromTheAnalysisSettings)
{
    ASSERT_EQ(diTxtrContourEnable(), 0);
    ASSERT_NE(pub().contourTexture, 0);
    std::vector<uint8_t> image(1024 * 1024 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(pub().contourTexture));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.data());
    auto row = [&](int y) { return image[static_cast<size_t>(y) * 1024 * 3]; };
    EXPECT_EQ(row(29), 0);
    EXPECT_EQ(row(30), 255);
    EXPECT_EQ(row(101), 255);
    EXPECT_EQ(row(102), 0);
    GLint gen = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &gen);
    EXPECT_EQ(gen, GL_SPHERE_MAP);
    diTxtrDisable();
    EXPECT_GL_CLEAN();
}

// Below the shader levels the decal switches fixed-function texturing on,
// and diTxtrDisable switches it off again.
class TextureContextsFixed : public TextureContexts {
protected:
    int displayLevelCap() const override { return 15; }
};

TEST_F(TextureContextsFixed, DisableSwitchesDecalAndContourTexturingOff)
{
    ASSERT_LT(TgDisplayLevel, 20);
    DecalEntry* e = nullptr;
    ASSERT_EQ(enable("decal.png", &e, 1.0f, 0), 0);
    EXPECT_TRUE(glIsEnabled(static_cast<GLenum>(TgGLTextureType)));
    diTxtrDisable();
    EXPECT_FALSE(glIsEnabled(static_cast<GLenum>(TgGLTextureType)));

    ASSERT_EQ(diTxtrContourEnable(), 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    diTxtrDisable();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_GL_CLEAN();
}

// The texture matrix scales s and t to the part of the texture the image
// fills: a share of a padded texture, pixels only on the rectangle target,
// and the whole of a normalised texture otherwise.
TEST_F(TextureContextsFixed, TextureMatrixFollowsWhereTheDecalLives)
{
    ASSERT_EQ(TgGLTextureType, GL_TEXTURE_RECTANGLE);
    ASSERT_TRUE(writeImageFile("wide.png", 6, 4, quadrants(6, 4, kQuadColours)));
    auto matrix = [] {
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        std::vector<GLdouble> m(16);
        glGetDoublev(GL_TEXTURE_MATRIX, m.data());
        return m;
    };
    _Dmatrix3 placement = TgIdentMat;
    placement.flag = 0;
    placement.m[0][3] = 2;  // a shift along s

    diTxtrMatSet(0, nullptr);  // no decal yet
    EXPECT_EQ(matrix()[0], 1.0);

    DecalEntry* e = nullptr;
    ASSERT_EQ(enable("wide.png", &e, 1.0f, 1), 0);  // repeating: GL_TEXTURE_2D, normalised
    diTxtrMatSet(0, &placement);
    EXPECT_EQ(matrix()[0], 1.0);
    EXPECT_EQ(matrix()[5], 1.0);
    EXPECT_EQ(matrix()[12], 2.0);
    diTxtrMatSet(0, nullptr);
    EXPECT_EQ(matrix()[0], 1.0);

    ASSERT_EQ(enable("wide.png", &e, 1.0f, 0), 0);  // the rectangle target: pixels
    diTxtrMatSet(0, &placement);
    EXPECT_EQ(matrix()[0], 6.0);
    EXPECT_EQ(matrix()[5], 4.0);
    EXPECT_EQ(matrix()[12], 12.0);
    EXPECT_EQ(matrix()[15], 1.0);
    diTxtrMatSet(1, &placement);  // only mode 0 scales to pixels
    EXPECT_EQ(matrix()[0], 1.0);
    diTxtrMatSet(1, nullptr);
    EXPECT_EQ(matrix()[0], 6.0);
    diTxtrDisable();

    // Without rectangle textures decals are padded to powers of two.
    TgGLRectTexture = 0;
    ASSERT_EQ(diTxtrCtxSet(reinterpret_cast<HGLRC>(0x51), 1), 0);
    const int padded = enable("wide.png", &e, 1.0f, 1);
    TgGLRectTexture = 1;
    ASSERT_EQ(padded, 0);
    ASSERT_EQ(e->image.paddedWidth, 8u);
    diTxtrMatSet(0, &placement);
    EXPECT_EQ(matrix()[0], 0.75);
    EXPECT_EQ(matrix()[5], 1.0);
    EXPECT_EQ(matrix()[12], 1.5);
    diTxtrDisable();
    EXPECT_GL_CLEAN();
}

// The echo entry's texture joins the cache and is found there by a decal
// lookup, without a file to read; a matching entry leaves the echo as it is.
TEST_F(TextureContexts, DecalEchoEndKeepsTheEchoTextureInTheCache)
{
    DecalEntry* echo = gldev::echoDecal();
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->image.texture, -1);
    diTxtrDecalEchoEnd(1);  // holds nothing: nothing to keep
    DecalEntry* e = nullptr;
    EXPECT_EQ(enable("", &e), 1);

    GLuint name = 0;
    glGenTextures(1, &name);
    std::snprintf(echo->image.fileName, sizeof echo->image.fileName, "%s", "echo.png");
    echo->image.kind = 3;
    echo->image.opacity = 1.0f;
    echo->image.texture = static_cast<int32_t>(name);
    echo->repeat = 1;
    diTxtrDecalEchoEnd(0);
    EXPECT_EQ(echo->image.texture, static_cast<int32_t>(name));
    diTxtrDecalEchoEnd(1);
    EXPECT_EQ(echo->image.texture, 0);
    ASSERT_EQ(enable("ECHO.png", &e), 0);  // no such file: the cache answers
    EXPECT_EQ(e->image.texture, static_cast<int32_t>(name));
    EXPECT_EQ(bound2D(), static_cast<GLint>(name));

    GLuint second = 0;
    glGenTextures(1, &second);
    echo->image.texture = static_cast<int32_t>(second);
    diTxtrDecalEchoEnd(1);
    EXPECT_EQ(echo->image.texture, static_cast<int32_t>(second));  // already cached
    diTxtrDisable();
    // Deleting the context deletes the texture the echo still holds.
    ASSERT_EQ(diTxtrCtxDelAll(0), 0);
    EXPECT_FALSE(glIsTexture(second));
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_GL_CLEAN();
}

}  // namespace
