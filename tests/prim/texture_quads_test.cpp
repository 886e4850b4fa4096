// Textured quads read back from GL on the fixed path and the shader paths:
// plain and textured quads in model and screen space, opacity, the colour
// key, and the state a quad leaves as it found it.
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/images.h>
#include <morvel/disp/lights.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/shader_switch.h>
#include <morvel/disp/vbo.h>

#include "gl/screen_test.h"

#include <cstdlib>

namespace {

class Quads : public morvel::test::ScreenBuffersAtLevel {
protected:
    void SetUp() override
    {
        morvel::test::ScreenBuffersAtLevel::SetUp();
        if (HasFatalFailure())
            return;
        diDrawSetupFacetsOpaque();
        // The lit colour depends on the lights; one at the eye makes it visible.
        if (level() < 20) {
            ASSERT_EQ(diLiteDefaultSet(1), 0);
        }
    }

    // The colour a lit plain quad shows at (x, y), for the fixed path.
    void litReference(int x, int y) { litReference_ = readPixel(x, y); }

    std::array<uint8_t, 4> litReference_{};

    static bool near(const std::array<uint8_t, 4>& px, int r, int g, int b, int tolerance = 3)
    {
        return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
               std::abs(px[2] - b) <= tolerance;
    }
};

// A plain quad's colour: its own on the shader path; below it a plain quad
// is a lit face, whose colour the lights decide, one colour all over.
#define EXPECT_PLAIN(x, y, r, g, b)                                                      \
    do {                                                                                 \
        if (level() >= 20) {                                                             \
            EXPECT_PIXEL(x, y, r, g, b);                                                 \
        } else {                                                                         \
            EXPECT_FALSE(isBackground(x, y)) << "(" << (x) << "," << (y) << ")";          \
            EXPECT_EQ(readPixel(x, y), litReference_) << "(" << (x) << "," << (y) << ")"; \
        }                                                                                \
    } while (0)

#define EXPECT_PIXEL(x, y, r, g, b)                                                            \
    do {                                                                                       \
        const auto px_ = readPixel(x, y);                                                      \
        EXPECT_TRUE(near(px_, r, g, b)) << "(" << (x) << "," << (y) << ") is " << int(px_[0]) \
                                        << "," << int(px_[1]) << "," << int(px_[2]);          \
    } while (0)

// Top left red, top right green, bottom left blue, bottom right yellow;
// 6 x 6 so that a texture matrix in pixels would tile it visibly.
constexpr uint8_t kQuadrant[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
constexpr uint8_t kKey[3] = {255, 0, 255};

// Saves a side x side image of the four quadrants; with a key, the top
// right quadrant is the key colour instead.
void saveQuadrants(const char* name, int side, bool keyed = false)
{
    std::vector<uint8_t> block(size_t(side) * side * 4);
    for (int row = 0; row < side; ++row)  // rows from the bottom up
        for (int x = 0; x < side; ++x) {
            const int q = (row >= side / 2 ? 0 : 2) + (x >= side / 2 ? 1 : 0);
            const uint8_t* c = keyed && q == 1 ? kKey : kQuadrant[q];
            uint8_t* p = &block[(size_t(row) * side + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    ASSERT_EQ(diImageSave(name, side, side, block.data()), 0);
}

_DtextureQuad3 modelQuad(double x, double y, double w, double h, _Dcolor colour)
{
    _DtextureQuad3 q{};
    q.head.color = colour;
    q.head.width = 1;
    q.frame = TgIdentMat;
    q.frame.flag = 0;
    q.frame.m[0][3] = x;
    q.frame.m[1][3] = y;
    q.opacity = 1.0f;
    q.width = w;
    q.height = h;
    q.textureScale[0] = q.textureScale[1] = 1.0;
    return q;
}

_DtextureQuad2 screenQuad(float x, float y, double w, double h, _Dcolor colour)
{
    _DtextureQuad2 q{};
    q.head.color = colour;
    q.head.width = 1;
    q.origin[0] = x;
    q.origin[1] = y;
    q.opacity = 1.0f;
    q.width = w;
    q.height = h;
    return q;
}

// The view maps model (0, 0) to pixel (64, 64), one unit a pixel.
TEST_P(Quads, PlainQuadsCoverTheirRectangleInTheirColour)
{
    _DtextureQuad3 model = modelQuad(0, 0, 40, 30, _Dcolor{200, 30, 40});
    EXPECT_EQ(doTextureQuad3(&model), 0);
    _DtextureQuad2 screen = screenQuad(10, 10, 30, 20, _Dcolor{20, 220, 60});
    EXPECT_EQ(doTextureQuad2(&screen), 0);
    glFinish();
    litReference(80, 75);
    EXPECT_PLAIN(84, 79, 200, 30, 40);
    EXPECT_PLAIN(66, 66, 200, 30, 40);
    EXPECT_TRUE(isBackground(106, 79));
    EXPECT_TRUE(isBackground(84, 96));
    EXPECT_TRUE(isBackground(62, 62));
    litReference(20, 15);
    EXPECT_PLAIN(25, 20, 20, 220, 60);
    EXPECT_PLAIN(11, 11, 20, 220, 60);
    EXPECT_TRUE(isBackground(42, 20));
    EXPECT_TRUE(isBackground(25, 32));

    // Turned by 90 degrees about its origin corner the width runs up.
    clearView();
    diDrawSetupFacetsOpaque();
    screen = screenQuad(64, 64, 40, 10, _Dcolor{20, 220, 60});
    screen.rotation = 90.0;
    doTextureQuad2(&screen);
    glFinish();
    litReference(58, 80);
    EXPECT_PLAIN(60, 90, 20, 220, 60);
    EXPECT_TRUE(isBackground(90, 60));
    EXPECT_GL_CLEAN();
}

// Each quadrant of the image lands in its own corner of the quad, on both
// quads and with both filters.
TEST_P(Quads, TexturedQuadsShowTheirImageTheRightWayUp)
{
    saveQuadrants("quads.png", 6);
    _DtextureQuad3 model = modelQuad(-60, -60, 48, 48, _Dcolor{255, 255, 255});
    model.imageName = "quads.png";
    model.textureMode = 4;
    EXPECT_EQ(doTextureQuad3(&model), 0);
    _DtextureQuad2 screen = screenQuad(72, 72, 48, 48, _Dcolor{255, 255, 255});
    screen.imageName = "quads.png";
    EXPECT_EQ(doTextureQuad2(&screen), 0);
    glFinish();
    for (int base : {4, 72}) {
        EXPECT_PIXEL(base + 12, base + 36, 255, 0, 0);
        EXPECT_PIXEL(base + 36, base + 36, 0, 255, 0);
        EXPECT_PIXEL(base + 12, base + 12, 0, 0, 255);
        EXPECT_PIXEL(base + 36, base + 12, 255, 255, 0);
    }
    EXPECT_TRUE(isBackground(64, 64));
    EXPECT_GL_CLEAN();
}

TEST_P(Quads, OpacityBlendsWithTheBackgroundAndTheColourKeyLetsItThrough)
{
    diDrawSetupFacetsTransFront();
    // An image replaces the colour on every path, so the blend is known.
    const std::vector<uint8_t> white(4 * 4 * 4, 250);
    std::vector<uint8_t> block = white;
    ASSERT_EQ(diImageSave("white.png", 4, 4, block.data()), 0);
    _DtextureQuad2 half = screenQuad(0, 0, 64, 128, _Dcolor{250, 250, 250});
    half.imageName = "white.png";
    half.opacity = 0.5f;
    EXPECT_EQ(doTextureQuad2(&half), 0);

    saveQuadrants("keyed.png", 8, true);
    _DtextureQuad2 keyed = screenQuad(64, 0, 64, 64, _Dcolor{255, 255, 255});
    keyed.imageName = "keyed.png";
    keyed.colorKey = _Dcolor{kKey[0], kKey[1], kKey[2]};
    keyed.colorKeyOn = 1;
    keyed.opacity = 0.99f;  // a keyed image is drawn with the blended items
    EXPECT_EQ(doTextureQuad2(&keyed), 0);
    glFinish();
    EXPECT_PIXEL(32, 64, (250 + kBackground[0]) / 2, (250 + kBackground[1]) / 2, (250 + kBackground[2]) / 2);
    EXPECT_TRUE(isBackground(112, 48));  // the key's quadrant
    EXPECT_PIXEL(80, 48, 252, 0, 0);     // red, at 0.99
    EXPECT_PIXEL(112, 16, 252, 252, 0);
    EXPECT_GL_CLEAN();
}

// A pass whose transparency rule leaves the quad out, or a missing image,
// draws nothing and leaves displayMode alone; a drawn quad gives it back.
TEST_P(Quads, DisplayModeAndCullingAreWhatTheyWereAfterTheQuad)
{
    YkDispPubVars& p = pub();
    p.displayMode = 4;
    _DtextureQuad3 q = modelQuad(0, 0, 20, 20, _Dcolor{200, 0, 0});
    q.opacity = 5.0f;  // clamped to 1: drawn in the opaque pass
    diDrawSetupCullNone();
    EXPECT_EQ(doTextureQuad3(&q), 0);
    EXPECT_EQ(p.displayMode, 4);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    glFinish();
    litReference(66, 66);
    EXPECT_PLAIN(70, 70, 200, 0, 0);

    diDrawSetupCullFront();
    q.opacity = 0.5f;  // not in the opaque pass
    q.frame.m[0][3] = -40;
    EXPECT_EQ(doTextureQuad3(&q), 0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint culled = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &culled);
    EXPECT_EQ(culled, GL_FRONT);
    q.opacity = 1.0f;
    q.imageName = "missing.png";
    q.textureMode = 99;  // clamped
    EXPECT_EQ(doTextureQuad3(&q), 0);
    glFinish();
    EXPECT_TRUE(isBackground(30, 70));
    EXPECT_EQ(p.displayMode, 4);
    EXPECT_EQ(TgDspShdrActiveId, 0u);

    diDrawSetupWire();  // not a facet pass
    q.imageName = nullptr;
    EXPECT_EQ(doTextureQuad3(&q), 0);
    glFinish();
    EXPECT_TRUE(isBackground(30, 70));
    EXPECT_GL_CLEAN();
}

// The screen device's quad entry draws through the screen-space quad; its
// callers give the height negated.
TEST_P(Quads, ScreenQuadEntryDrawsTheImage)
{
    saveQuadrants("entry.png", 6);
    const float corner[2] = {20, 30};
    EXPECT_EQ(pub().devTable.textureQuad("entry.png", 0, 1.0f, 0, corner, 48, -48), 0);
    glFinish();
    EXPECT_PIXEL(32, 66, 255, 0, 0);
    EXPECT_PIXEL(56, 42, 255, 255, 0);
    EXPECT_TRUE(isBackground(16, 50));
    EXPECT_GL_CLEAN();
}

// The strip the device receives: below the shader levels the rectangle's
// corners in model coordinates, from them the unit square for the shader.
std::vector<float> gStrip;
std::vector<float> gStripTexCoords;

TEST_P(Quads, TheSquareReachesTheDevicePlacedOnlyBelowTheShaderLevels)
{
    pub().devTable.triStrips = [](const char*, int, void* record) {
        const auto* mesh = static_cast<const _DfaceMesh*>(record);
        EXPECT_EQ(mesh->count, 1);
        EXPECT_EQ(mesh->indices[0], 4);
        EXPECT_EQ(mesh->texComponents, 2);
        gStrip.assign(mesh->positions, mesh->positions + 12);
        gStripTexCoords.assign(mesh->texCoords, mesh->texCoords + 8);
        return 0;
    };
    _DtextureQuad3 q = modelQuad(10, 20, 30, 40, _Dcolor{1, 2, 3});
    q.frame.m[2][3] = 5;
    EXPECT_EQ(doTextureQuad3(&q), 0);
    ASSERT_EQ(gStrip.size(), 12u);
    const std::vector<float> placed = {10, 60, 5, 10, 20, 5, 40, 60, 5, 40, 20, 5};
    const std::vector<float> unit = {0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0};
    EXPECT_EQ(gStrip, level() < 20 ? placed : unit);
    EXPECT_EQ(gStripTexCoords, (std::vector<float>{0, 1, 0, 0, 1, 1, 1, 0}));
}

// The texture environment a screen quad asks for: its own, 0 standing for
// replace, clamped to the table; a highlighted item modulates, or adds
// under a colour key.
int gHighlighted = 0;

TEST_P(Quads, TextureModeFollowsTheRecordAndTheHighlight)
{
    saveQuadrants("modes.png", 6);
    TgDspPtrs.hiliteActive = [] { return gHighlighted; };
    struct Case {
        int highlighted, mode;
        uint8_t keyOn;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 0, 4}, {0, 1, 0, 1}, {0, 99, 0, 5}, {0, -3, 1, 0}, {1, 1, 0, 3}, {1, 4, 1, 5},
    };
    for (const Case& c : cases) {
        gHighlighted = c.highlighted;
        _DtextureQuad2 q = screenQuad(0, 0, 10, 10, _Dcolor{255, 255, 255});
        q.imageName = "modes.png";
        q.textureMode = c.mode;
        q.colorKeyOn = c.keyOn;
        YkDispPriVars::get(nullptr).textureEnvMode = -1;
        EXPECT_EQ(doTextureQuad2(&q), 0);
        EXPECT_EQ(YkDispPriVars::get(nullptr).textureEnvMode, c.expected) << c.highlighted << " " << c.mode;
    }
    EXPECT_GL_CLEAN();
}

INSTANTIATE_TEST_SUITE_P(Levels, Quads, ::testing::Values(15, 20, 21, 32));

class ShaderQuads : public Quads {};

// With quadShaderHeld the program in use stays; otherwise the quad turns
// its own on and off again.
TEST_P(ShaderQuads, HeldShaderStaysInUseAndOwnShaderGoesOff)
{
    _DtextureQuad2 q = screenQuad(0, 0, 20, 20, _Dcolor{0, 0, 200});
    EXPECT_EQ(doTextureQuad2(&q), 0);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    diShdrOn(kShdrQuad2);
    const uint32_t held = TgDspShdrActiveId;
    ASSERT_NE(held, 0u);
    pub().quadShaderHeld = 1;
    q.origin[0] = 40;
    EXPECT_EQ(doTextureQuad2(&q), 0);
    pub().quadShaderHeld = 0;
    EXPECT_EQ(TgDspShdrActiveId, held);
    diShdrOff();
    glFinish();
    EXPECT_PIXEL(10, 10, 0, 0, 200);
    EXPECT_PIXEL(50, 10, 0, 0, 200);
    EXPECT_GL_CLEAN();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShaderQuads, ::testing::Values(20, 21, 32));

}  // namespace
