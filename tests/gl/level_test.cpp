// The vendor and version decision from injected identification strings, and
// what the level installs for them.

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/level.h>

#include "gl/gl_test.h"

#include <cstring>
#include <string>

namespace {

// Turns a GL version text into a number, a vendor, version and cap into a display level, and a
// level into installed globals. The first two steps are plain functions, tested over tables of
// cases. The install tests run on a real context: identifyAs puts a vendor and version into
// globals, diDispCardGLLevelInit works from them, and the checks read the globals it leaves.
// identifyAs also clears the configured cap, so a test that wants one has to set it after that
// call and before the install.
TEST(GlVersion, FirstRunOfDigitsAndPoints)
{
    // Text before the first digit is skipped, and a second point ends the number: "4.6.0" gives
    // 4.6, and "OpenGL ES 3.1.0 vendor" gives 3.1. Text without digits, empty text and null all
    // give 0.
    const struct {
        const char* text;
        double version;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4.5},
        {"4.6.0 NVIDIA 535.54", 4.6},
        {"OpenGL ES 3.1.0 vendor", 3.1},
        {"2.1 INTEL-10.4", 2.1},
        {"no digits here", 0.0},
        {"", 0.0},
        {nullptr, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(glVersionFromString(c.text), c.version) << (c.text ? c.text : "(null)");
}

// Only the first 79 characters are read: a number beyond them is not seen.
TEST(GlVersion, LongStringsAreCut)
{
    // The 79 fillers use up everything that is read, so the "3" at index 79 is the first character
    // left out and the result is 0 instead of 3.3.
    const std::string text = std::string(79, 'x') + "3.3";
    EXPECT_DOUBLE_EQ(glVersionFromString(text.c_str()), 0.0);
}

struct CardCase {
    const char* vendor;
    double version;
    // Upper limit for the level; 0 means no limit, as version 4.5 with cap 0 still reaches 32.
    int cap;
    // cardType is 0 for Intel, 1 for ATI, 2 for NVIDIA and 3 for anything else; loop is 1 where
    // multi-draws go run by run.
    int level, cardType, oldIntel, loop;
};

TEST(GlCardLevel, VendorAndVersionDecideLevelTypeAndMultiDraw)
{
    // The vendor is matched by its first letters in either case. Intel at 2.1 and 3.0 is held at
    // level 20 and marked old, while ATI at 2.1 gets 21; from 3.1 on Intel follows the same steps
    // as the others.
    const CardCase cases[] = {
        {"Intel Open Source Technology Center", 2.1, 0, 20, 0, 1, 0},
        {"INTEL", 3.0, 0, 20, 0, 1, 0},
        {"Intel", 3.1, 0, 21, 0, 0, 0},
        {"Intel", 3.2, 0, 32, 0, 0, 0},
        {"Intel", 1.5, 0, 15, 0, 0, 0},
        {"ATI Technologies Inc.", 4.6, 0, 32, 1, 0, 1},
        {"ati technologies", 2.1, 0, 21, 1, 0, 1},
        {"AtI", 3.1, 0, 21, 1, 0, 1},
        {"NVIDIA Corporation", 4.6, 0, 32, 2, 0, 0},
        {"nvidia", 2.0, 0, 20, 2, 0, 0},
        {"Mesa/X.org", 4.5, 0, 32, 3, 0, 0},
        {"Mesa/X.org", 1.4, 0, 15, 3, 0, 0},
        {"Mesa/X.org", 4.5, 20, 20, 3, 0, 0},
        {"Mesa/X.org", 2.1, 32, 21, 3, 0, 0},  // the cap never raises
        {"Mesa/X.org", 4.5, 11, 11, 3, 0, 0},
        {nullptr, 4.5, 0, 32, 3, 0, 0},         // unidentified
        {"Int", 4.5, 0, 32, 3, 0, 0},           // shorter than the prefix
    };
    for (const CardCase& c : cases) {
        const GlCardDecision d = glDecideCardLevel(c.vendor, c.version, c.cap);
        // A std::string cannot be built from a null pointer, so the unidentified row needs a
        // substitute text.
        const std::string what = std::string(c.vendor ? c.vendor : "(null)") + " " + std::to_string(c.version) +
                                 " cap " + std::to_string(c.cap);
        EXPECT_EQ(d.level, c.level) << what;
        EXPECT_EQ(d.cardType, c.cardType) << what;
        EXPECT_EQ(d.oldIntel, c.oldIntel) << what;
        EXPECT_EQ(d.loopMultiDraw, c.loop) << what;
    }
}

// The install with injected identification, on a real context for the
// extension answers.
class GlLevelInstall : public morvel::test::GlTest {
protected:
    void TearDown() override
    {
        // The global owns this heap string, so it is released here rather than carried into the
        // next test.
        TqMemFree(reinterpret_cast<void**>(&TgGLVendor));
        GlTest::TearDown();
    }
    void identifyAs(const char* vendor, double version)
    {
        // Tests identify several times in a row; the previous string has to go before the pointer
        // is overwritten, or it would leak.
        TqMemFree(reinterpret_cast<void**>(&TgGLVendor));
        ASSERT_EQ(TqMemAlloc(std::strlen(vendor) + 1, reinterpret_cast<void**>(&TgGLVendor)), 0);
        std::strcpy(TgGLVendor, vendor);
        TgGLVerNum = version;
        // A cap left by an earlier test would lower the level that this identification is meant to
        // give.
        TgDisplayLevelConfig = 0;
    }
};

TEST_F(GlLevelInstall, MultiDrawFollowsTheVendor)
{
    identifyAs("ATI Technologies Inc.", 4.6);
    diDispCardGLLevelInit();
    EXPECT_EQ(TgDisplayLevel, 32);
    EXPECT_EQ(TgGraphicCardType, 1);
    EXPECT_EQ(multiDrawArraysFn, multiDrawArraysLoop);

    // Installing again in the same test shows that the loop chosen for ATI is replaced, not kept.
    identifyAs("NVIDIA Corporation", 3.0);
    diDispCardGLLevelInit();
    EXPECT_EQ(TgDisplayLevel, 21);
    EXPECT_EQ(multiDrawArraysFn, multiDrawArraysGL);
    EXPECT_EQ(TgFrameBufferEnable, 0);
    // Mesa offers instanced arrays but no EXT geometry shaders.
    EXPECT_EQ(TgInstArraysEnable, 1);
    EXPECT_EQ(TgGeomShdrEnable, 0);
}

TEST_F(GlLevelInstall, OldIntelIsMarkedAndNeverCleared)
{
    // The mark is a global that installs do not clear, so it starts from a known 0. The Intel 4.6
    // install would not set it by itself, which makes the final 1 the one left by 2.1.
    TgOldIntelCard = 0;
    identifyAs("Intel", 2.1);
    diDispCardGLLevelInit();
    EXPECT_EQ(TgDisplayLevel, 20);
    EXPECT_EQ(TgOldIntelCard, 1);
    identifyAs("Intel", 4.6);
    diDispCardGLLevelInit();
    EXPECT_EQ(TgOldIntelCard, 1);
}

TEST_F(GlLevelInstall, PixelLightingByteByLevel)
{
    // The byte holds a signed choice: 1 is on, 0 is off and -1 is automatic. It is stored
    // unsigned, so -1 goes in as 255 and is cast back before the comparison.
    const struct {
        double version;
        int8_t before, after;
    } cases[] = {
        {1.5, 1, 0},  {1.5, -1, 0},  // level 15: always off
        {2.0, 1, 1},  {2.0, -1, 0},  // level 20: automatic is off
        {4.5, 0, 0},  {4.5, -1, 1},  // level 32: automatic is on
    };
    for (const auto& c : cases) {
        identifyAs("Mesa/X.org", c.version);
        TgVisualEnv[2] = static_cast<uint8_t>(c.before);
        diDispCardGLLevelInit();
        EXPECT_EQ(static_cast<int8_t>(TgVisualEnv[2]), c.after) << c.version << " " << int(c.before);
    }
}

// Level 11 (a host's cap) only chooses the texture target; the tables stay.
TEST_F(GlLevelInstall, LevelElevenKeepsTheTables)
{
    // The first install, without a cap, fills the tables for level 32; the second, capped at 11,
    // must then leave the face set-up in place.
    identifyAs("Mesa/X.org", 4.5);
    diDispCardGLLevelInit();
    TgDisplayLevelConfig = 11;
    diDispCardGLLevelInit();
    EXPECT_EQ(TgDisplayLevel, 11);
    EXPECT_EQ(TgGLTextureType, GL_TEXTURE_2D);
    EXPECT_EQ(TgGLRectTexture, 0);
    EXPECT_EQ(TgDspSetup.vertexSetupFace, diVertexSetupFace_GL_30);
    EXPECT_EQ(TgAntiAliasSamples, 4);
}

// Both multi-draws draw every run: two quads as triangle fans, read back.
TEST_F(GlLevelInstall, BothMultiDrawsDrawEveryRun)
{
    // The matrices are GL's initial identity, so -1 to 0 covers pixels 0 to 63. Pixel (32,32) lies
    // in the first quad, (96,96) in the second, and (96,32) in neither.
    const float quads[] = {-1, -1, 0, -1, 0, 0, -1, 0,   // lower left
                           0, 0, 1, 0, 1, 1, 0, 1};      // upper right
    const int firsts[] = {0, 4}, counts[] = {4, 4};
    for (TfMultiDrawArrays draw : {multiDrawArraysGL, multiDrawArraysLoop}) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, quads);
        draw(GL_TRIANGLE_FAN, firsts, counts, 2);
        glDisableClientState(GL_VERTEX_ARRAY);
        EXPECT_EQ(readPixel(32, 32)[0], 255);
        EXPECT_EQ(readPixel(96, 96)[0], 255);
        EXPECT_EQ(readPixel(96, 32)[0], 0);
        draw(GL_TRIANGLE_FAN, nullptr, counts, 2);  // refused, no crash
    }
    EXPECT_GL_CLEAN();
}

}  // namespace
