// GL text on real GL: face bytes and glyph coverage from the installed
// fonts, the font cache's sizes, lit pixels of text lines, glyph fallback,
// UTF-16 conversion with surrogate pairs, and the screen's text and frame
// entries in pixels and feedback tokens.

#include <morvel/disp/prim.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/screen_draw.h>
#include <morvel/disp/text.h>

#include "gl/screen_test.h"
#include "support/errlog.h"

#include <climits>
#include <cstring>
#include <set>
#include <string>

namespace {

using morvel::test::ScreenTest;

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kCjk = "Droid Sans Fallback";
constexpr uint32_t kZhong = 0x4E2D;  // a CJK character DejaVu lacks

void setWire(_Dcolor color)
{
    const DwireAt at{0, color, 0, 1};
    YkDispPubVars::get(nullptr).devTable.setAttributes(&at);
}

class TextTest : public ScreenTest {
protected:
    std::vector<std::pair<int, int>> lit() { return drawnPixels(); }
};

TEST_F(TextTest, FaceBytesAreTrueTypeThatFtglOpens)
{
    int kind = -1, count = 0;
    void* bytes = nullptr;
    systemFontData(kSans, &kind, &count, &bytes);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(kind, 0);
    EXPECT_GT(count, 1000);
    const unsigned char trueType[4] = {0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, trueType, 4), 0);
    TqMemFree(&bytes);
    // FTGL opened them when a font has a line height.
    EXPECT_GT(glFontLineHeight(kSans, 12), 0.0f);
}

// A face inside a TrueType collection: the second face of the collection,
// whose own bytes FTGL opens and whose glyphs draw without a fallback.
TEST_F(TextTest, FaceOfACollectionDrawsItsOwnGlyphs)
{
    constexpr const char* kMono = "WenQuanYi Micro Hei Mono";
    int kind = -1, count = 0;
    void* bytes = nullptr;
    systemFontData(kMono, &kind, &count, &bytes);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(kind, 0);
    const unsigned char trueType[4] = {0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, trueType, 4), 0) << "a face of its own, not the collection";
    TqMemFree(&bytes);
    EXPECT_GT(glFontLineHeight(kMono, 12), 0.0f);
    char face[64];
    std::strcpy(face, kMono);
    EXPECT_EQ(fontForGlyph(face, sizeof face, kZhong), 0) << "the face has the glyph itself";

    // The second face, not the collection's first: its Latin letters are
    // all one width, the first face's are not.
    constexpr const char* kFirst = "WenQuanYi Micro Hei";
    EXPECT_FLOAT_EQ(glFontGetAdvance(kMono, 24, "i"), glFontGetAdvance(kMono, 24, "W"));
    EXPECT_LT(glFontGetAdvance(kFirst, 24, "i"), glFontGetAdvance(kFirst, 24, "W"));

    setWire({255, 255, 255});
    glFontDispStr(kMono, 24, "\xE4\xB8\xAD", -20, -20, 0);
    EXPECT_GT(lit().size(), 30u);
}

TEST_F(TextTest, SystemTokenReadsTheMessageFontAndSetsTheTextSize)
{
    EXPECT_STREQ(defaultFontName(), "");
    EXPECT_GT(glFontLineHeight(TQ_SYSTEM_FONT, 12), 0.0f);
    EXPECT_STRNE(defaultFontName(), "");
    char face[64];
    std::strcpy(face, defaultFontName());
    EXPECT_EQ(fontForGlyph(face, sizeof face, 'A'), 0) << "the message font is installed and has A";
    EXPECT_GT(TgDefaultFontSize, 5);
    EXPECT_LT(TgDefaultFontSize, 40);
}

TEST_F(TextTest, FallbackNamesAnInstalledFaceThatHasTheGlyph)
{
    struct Case {
        const char* wanted;
        uint32_t cp;
        int result;
        const char* face;  // null: any fallback face
    };
    const Case cases[] = {
        {kSans, 'A', 0, kSans},
        {kSans, kZhong, 1, kCjk},
        {kCjk, kZhong, 0, kCjk},
        // Above the coverage tables: the wanted face draws it.
        {kSans, 0x20000, 0, kSans},
        // Not installed: no coverage, so a fallback face draws even A.
        {"No Such Face", 'A', 1, nullptr},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.wanted);
        EXPECT_EQ(fontForGlyph(buffer, sizeof buffer, c.cp), c.result) << c.wanted << " " << c.cp;
        if (c.face) {
            EXPECT_STREQ(buffer, c.face) << c.wanted << " " << c.cp;
        }
    }
    ASSERT_GE(fontFallbackCount(), 2);
    EXPECT_STREQ(fontFallbackName(0), kCjk);
    EXPECT_TRUE(faceHasGlyph(kCjk, kZhong));
    EXPECT_FALSE(faceHasGlyph(kSans, kZhong));
}

TEST_F(TextTest, RecentLookupsKeepTheNewestFacesFirstAndIgnoreUnknownOnes)
{
    const char* faces[] = {kSans, "DejaVu Serif", "DejaVu Sans Mono", kCjk};
    for (const char* f : faces)
        faceHasGlyph(f, 'A');
    faceHasGlyph("No Such Face", 'A');
    // A face found among the recent ones is not moved.
    faceHasGlyph(kSans, 'B');
    ASSERT_EQ(fontRecentCount(), 4);
    EXPECT_STREQ(fontRecentName(0), kCjk);
    EXPECT_STREQ(fontRecentName(3), kSans);
}

TEST_F(TextTest, FaceNotInstalledBecomesTheFirstInstalledFace)
{
    char name[32] = "No Such Face";
    faceOrFirstInstalled(name, sizeof name);
    EXPECT_STRNE(name, "No Such Face");
    char again[32];
    std::strcpy(again, name);
    faceOrFirstInstalled(again, sizeof again);
    EXPECT_STREQ(again, name) << "an installed face keeps its name";
}

TEST_F(TextTest, FaceSizeIsPointsAtTheFontResolutionTruncated)
{
    // At 72 dpi a size is the FTGL face size itself: 12 at 96 dpi is 16,
    // 10 at 96 dpi is 13 (13.33 truncated).
    const float h12 = glFontLineHeight(kSans, 12);
    const float h10 = glFontLineHeight(kSans, 10);
    glFontDPI(72);
    EXPECT_EQ(glFontDPIGet(), 72);
    EXPECT_FLOAT_EQ(glFontLineHeight(kSans, 16), h12);
    EXPECT_FLOAT_EQ(glFontLineHeight(kSans, 13), h10);
    // The cache was cleared: size 12 is now a smaller font.
    EXPECT_LT(glFontLineHeight(kSans, 12), h12);
}

TEST_F(TextTest, UnreadableFacesMeasureNothing)
{
    EXPECT_EQ(glFontGetAdvance(kSans, 12, ""), 0.0f);
    float box[6];
    glFontBBox(kSans, 12, u"", box);
    EXPECT_GE(box[3] - box[0], 0.0f);
    EXPECT_GT(glFontGetAdvance(kSans, 12, "AB\nlonger second line"), 0.0f);
    EXPECT_FLOAT_EQ(glFontGetAdvance(kSans, 12, "AB\nlonger second line"), glFontGetAdvance(kSans, 12, "AB"));
}

// Sizes whose face would be below one pixel or past 4096 pixels, the
// product with the resolution past int included, make no font: every entry
// answers as for a face that has none, draws nothing and logs why.
TEST_F(TextTest, SizesWithoutAFaceSizeMakeNoFontAndDrawNothing)
{
    struct Case {
        int dpi, size;
    };
    const Case cases[] = {{96, -1}, {96, -12}, {96, 0}, {96, INT_MIN}, {96, INT_MAX},
                          {96, 22369622}, {96, 3073}, {-96, 12}, {0, 12}};
    setWire({255, 255, 255});
    for (const Case& c : cases) {
        glFontDPI(c.dpi);
        morvel::test::ErrLogCapture log;
        EXPECT_EQ(glFontLineHeight(kSans, c.size), 0.0f) << c.dpi << " " << c.size;
        float box[6];
        glFontBBox(kSans, c.size, u"Hi", box);
        EXPECT_EQ(box[0], 1e6f) << c.size;
        EXPECT_EQ(box[3], -1e6f) << c.size;
        EXPECT_EQ(glFontGetAdvance(kSans, c.size, "Hi"), 0.0f) << c.size;
        EXPECT_EQ(glFontDispStr(kSans, c.size, "Hi", 0, 0, 0), 0) << c.size;
        char16_t line[] = u"Hi";
        char16_t* lines[] = {line};
        glFontRenderLines(TQ_SYSTEM_FONT, c.size, 1, lines, 0, 0);
        EXPECT_TRUE(lit().empty()) << c.size;
        EXPECT_TRUE(log.has("Disp.ALERT", 240)) << c.dpi << " " << c.size;
    }
    glFontDPI(96);
    // The largest face size is a font.
    EXPECT_GT(glFontLineHeight(kSans, 3072), 0.0f);
    EXPECT_GT(glFontLineHeight(kSans, 1), 0.0f);
}

TEST_F(TextTest, BalloonInASizeWithoutAFontDrawsNoTextAndNoBox)
{
    _Dballoon b{};
    b.text = "Hi";
    b.anchor[0] = 64;
    b.anchor[1] = 64;
    b.windowPixels = 1;
    b.quadrant = 1;
    b.fontName = kSans;
    b.fontSize = -1;
    b.textColor = {255, 255, 255};
    b.background = 1;
    b.backgroundColor = {255, 0, 0};
    pub().drawMode = 1;
    morvel::test::ErrLogCapture log;
    EXPECT_EQ(pub().primTable.balloon(&b), 0);
    EXPECT_TRUE(log.has("Disp.ALERT", 240));
    const float margin = glFontDPIGet() * 5 / 72.0f;
    for (const auto& p : lit()) {
        EXPECT_LE(std::abs(p.first - 64), 2 * int(margin) + 2) << p.first << "," << p.second;
        EXPECT_LE(std::abs(p.second - 64), 2 * int(margin) + 2) << p.first << "," << p.second;
    }
}

TEST_F(TextTest, SurrogatePairIsOneCharacterAndLoneHalvesAreReplaced)
{
    // U+1D538 (double-struck A) is in DejaVu Sans; split into its halves it
    // would be two replacement characters.
    float pair[6], halves[6], lone[6], replacement[6];
    glFontBBox(kSans, 12, u"\U0001D538", pair);
    glFontBBox(kSans, 12, u"\uFFFD\uFFFD", halves);
    glFontBBox(kSans, 12, u"\xD835", lone);
    glFontBBox(kSans, 12, u"\uFFFD", replacement);
    EXPECT_GT(pair[3] - pair[0], 0.0f);
    EXPECT_NE(pair[3] - pair[0], halves[3] - halves[0]);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(lone[i], replacement[i]) << i;
    EXPECT_NE(glFontGetAdvance(kSans, 12, "\xF0\x9D\x94\xB8"), glFontGetAdvance(kSans, 12, "\xEF\xBF\xBD\xEF\xBF\xBD"));
}

TEST_F(TextTest, TextLineLightsPixelsRightOfAndAboveItsPointOnly)
{
    setWire({255, 255, 255});
    const float at[2] = {64, 64};  // the view centre
    ASSERT_EQ(pub().devTable.text(at, "Hello"), 0);
    const auto on = lit();
    ASSERT_GT(on.size(), 20u);
    for (const auto& p : on) {
        EXPECT_GE(p.first, 63);
        EXPECT_GE(p.second, 60);  // GL rows from the bottom: the baseline and up
        EXPECT_LT(p.second, 64 + 3 * TgDefaultFontSize);
    }
}

TEST_F(TextTest, TextPointBeyondTheDeviceRangeDrawsNothing)
{
    setWire({255, 255, 255});
    for (float x : {40000.0f, -40000.0f, NAN}) {
        const float at[2] = {x, 64};
        EXPECT_EQ(pub().devTable.text(at, "Hello"), 0);
        EXPECT_TRUE(lit().empty()) << x;
    }
}

TEST_F(TextTest, TwoLinesStartAtOneXOneLineHeightApart)
{
    setWire({255, 255, 255});
    glFontDispStr(kSans, 12, "I\n\nI", 0, 20, 0);
    std::set<int> columns, rows;
    for (const auto& p : lit()) {
        columns.insert(p.first);
        rows.insert(p.second);
    }
    ASSERT_FALSE(rows.empty());
    // Both glyphs share their columns; the rows span the two lines.
    EXPECT_LE(columns.size(), 3u);
    const float lh = glFontLineHeight(kSans, 12);
    EXPECT_NEAR(float(*rows.rbegin() - *rows.begin()), lh + 11, 3.0f);
}

TEST_F(TextTest, MissingGlyphIsDrawnInTheFallbackFace)
{
    setWire({255, 255, 255});
    glFontDispStr(kSans, 12, "\xE4\xB8\xAD", -20, 0, 0);
    const auto viaFallback = lit();
    clearView();
    setWire({255, 255, 255});
    glFontDispStr(kCjk, 12, "\xE4\xB8\xAD", -20, 0, 0);
    ASSERT_FALSE(viaFallback.empty());
    EXPECT_EQ(viaFallback, lit());

    // Before and after it the default face goes on at one continuous pen.
    clearView();
    setWire({255, 255, 255});
    glFontDispStr(kSans, 12, "I\xE4\xB8\xADI", -60, 0, 0);
    int left = 128, right = -1;
    for (const auto& p : lit()) {
        left = std::min(left, p.first);
        right = std::max(right, p.first);
    }
    const float expected = glFontGetAdvance(kSans, 12, "I") + glFontGetAdvance(kCjk, 12, "\xE4\xB8\xAD");
    EXPECT_NEAR(float(right - left), expected, 4.0f);
}

TEST_F(TextTest, CentredModelTextCentresItsFirstLine)
{
    setWire({255, 255, 255});
    const float origin[3] = {0, 0, 0};
    ASSERT_EQ(pub().devTable.text3(origin, 1, "HHHH"), 0);
    int left = 128, right = -1;
    for (const auto& p : lit()) {
        left = std::min(left, p.first);
        right = std::max(right, p.first);
    }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0, 64.0, 2.0);
}

TEST_F(TextTest, DrawnTextAlignsItsFirstLineOnThePoint)
{
    const _Dpt3f origin{0, 0, 0};
    struct Case {
        int align;
        double left, right;  // where the lit columns may lie, the point at 64
    };
    for (const Case c : {Case{0, 63, 128}, Case{1, 20, 108}, Case{2, 0, 65}}) {
        clearView();
        setWire({255, 255, 255});
        ASSERT_EQ(diDrawText(&origin, "HHHH", kSans, 12, c.align), 0);
        int left = 128, right = -1;
        for (const auto& p : lit()) {
            left = std::min(left, p.first);
            right = std::max(right, p.first);
        }
        ASSERT_GE(right, left) << c.align;
        EXPECT_GE(left, c.left) << c.align;
        EXPECT_LE(right, c.right) << c.align;
        if (c.align == 1) {
            EXPECT_NEAR((left + right) / 2.0, 64.0, 2.0);
        }
        if (c.align == 2) {
            EXPECT_NEAR(right, 64, 3);
        }
    }
}

TEST_F(TextTest, BalloonTextSitsInsideItsBoxBesideTheAnchor)
{
    _Dballoon b{};
    b.text = "Hi\nthere";
    b.anchor[0] = 64;
    b.anchor[1] = 64;  // window pixels: the view centre
    b.windowPixels = 1;
    b.quadrant = 1;
    b.fontName = kSans;
    b.fontSize = 10;
    b.textColor = {255, 255, 255};
    pub().drawMode = 1;
    ASSERT_EQ(pub().primTable.balloon(&b), 0);
    const auto on = lit();
    ASSERT_GT(on.size(), 20u);
    const float margin = glFontDPIGet() * 5 / 72.0f;
    for (const auto& p : on) {
        EXPECT_GE(p.first, 64 + int(margin) - 1);
        EXPECT_GE(p.second, 64 + int(margin) - 1);
    }
}

// A balloon on real GL at each level: its background box and its leader
// line land in the view's pixels.
class BalloonOnScreen : public morvel::test::ScreenBuffersAtLevel {};

TEST_P(BalloonOnScreen, BackgroundBoxAndLeaderLandWhereTheyAreAsked)
{
    _Dballoon b{};
    b.text = "Hi";
    b.anchor[0] = 30;
    b.anchor[1] = 98;  // window pixels, y down: 30 up from the bottom
    b.windowPixels = 1;
    b.quadrant = 1;
    b.leader = 2;
    b.leaderDx = 20;
    b.leaderDy = 20;
    b.background = 1;
    b.backgroundColor = {255, 0, 0};
    b.fontName = "DejaVu Sans";
    b.fontSize = 10;
    b.wire = {0, {0, 255, 0}, 0, 1};
    diDrawSetupFacetsOpaque();
    ASSERT_EQ(pub().primTable.balloon(&b), 0);
    // The box starts at the anchor moved by the leader offset (20 points).
    const int corner = 30 + int(std::ceil(20 * 96 / 72.0f));
    // Inside the box drawn (in its own colour where faces are unlit), just
    // left of it and below it not.
    const auto inside = readPixel(corner + 3, corner + 3);
    if (GetParam() >= 20) {
        EXPECT_TRUE(inside[0] == 255 && inside[1] == 0 && inside[2] == 0);
    }
    EXPECT_FALSE(isBackground(corner + 3, corner + 3));
    EXPECT_FALSE(isBackground(corner, corner + 8));
    EXPECT_TRUE(isBackground(corner - 2, corner + 8));
    EXPECT_TRUE(isBackground(corner + 8, corner - 2));
    // The leader runs from the box back to the anchor.
    if (GetParam() >= 20) {
        EXPECT_FALSE(pixelsOf(0, 255, 0).empty());
    }
    int nearest = 1000;
    for (const auto& p : drawnPixels())
        nearest = std::min(nearest, std::abs(p.first - 30) + std::abs(p.second - 30));
    EXPECT_LE(nearest, 2);
}

// A window-pixel balloon lies in front of the model: its leader too, not
// only its box and frame.
TEST_P(BalloonOnScreen, TheLeaderOfABalloonInFrontShowsOverTheModel)
{
    _Dballoon b{};
    b.text = "Hi";
    b.anchor[0] = 30;
    b.anchor[1] = 98;
    b.windowPixels = 1;
    b.quadrant = 1;
    b.leader = 2;
    b.leaderDx = 20;
    b.leaderDy = 20;
    b.fontName = "DejaVu Sans";
    b.fontSize = 10;
    b.wire = {0, {0, 255, 0}, 0, 1};
    // Something of the model nearer than the view plane everywhere.
    glClearDepth(0.2);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    diDrawSetupWire();
    glEnable(GL_DEPTH_TEST);
    ASSERT_EQ(pub().primTable.balloon(&b), 0);
    int nearest = 1000;
    for (const auto& p : drawnPixels())
        nearest = std::min(nearest, std::abs(p.first - 30) + std::abs(p.second - 30));
    EXPECT_LE(nearest, 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, BalloonOnScreen, ::testing::Values(15, 32));

// Text drawn while an entity shader is on still comes out in its colour:
// the pixel rectangles are no geometry for the program in use.
class TextUnderShader : public morvel::test::ScreenBuffersAtLevel {};

TEST_P(TextUnderShader, TextLineKeepsItsColourAndPlace)
{
    setWire({255, 255, 255});
    diShaderOn(kShdrWireScreen);
    const float at[2] = {64, 64};
    ASSERT_EQ(pub().devTable.text(at, "Hello"), 0);
    diShdrOff();
    const auto white = pixelsOf(255, 255, 255);
    ASSERT_GT(white.size(), 5u);
    for (const auto& p : drawnPixels()) {
        EXPECT_GE(p.first, 63);
        EXPECT_GE(p.second, 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, TextUnderShader, ::testing::Values(15, 32));

// Frames --------------------------------------------------------------------

// Feedback tokens of a draw: points with their window positions, line
// segments, and pixel rectangles (the glyphs of a text).
struct Tokens {
    std::vector<std::pair<float, float>> points;
    int lines = 0;
    int pixels = 0;
};

template <typename Draw>
Tokens tokens(Draw draw)
{
    std::vector<GLfloat> buf(1 << 20);
    glFeedbackBuffer(GLsizei(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflow";
    Tokens t;
    for (GLint i = 0; i < n;) {
        const GLenum token = GLenum(buf[i++]);
        if (token == GL_POINT_TOKEN) {
            t.points.emplace_back(buf[i], buf[i + 1]);
            i += 3;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            ++t.lines;
            i += 6;
        } else if (token == GL_DRAW_PIXEL_TOKEN || token == GL_BITMAP_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            t.pixels += token == GL_DRAW_PIXEL_TOKEN;
            i += 3;
        } else if (token == GL_POLYGON_TOKEN) {
            i += 1 + 3 * int(buf[i]);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        }
    }
    return t;
}

_Dframe3 gridFrame()
{
    _Dframe3 f{};
    f.head = {0, {255, 255, 255}, 0, 1};
    f.grid.wholeCells = 1;
    f.grid.spacingX = f.grid.spacingY = 10;
    f.grid.frameWidth = f.grid.frameHeight = 40;
    f.placement = TgIdentMat;
    return f;
}

class FrameTest : public TextTest {};

TEST_F(FrameTest, SubdividedGridDrawsEveryFifthPointLarge)
{
    _Dframe3 f = gridFrame();
    f.grid.subdivide = 1;
    f.grid.subdivisions = 5;
    const Tokens t = tokens([&] { pub().devTable.frame(&f); });
    // Steps of 2 over -20..20: 21 x 21 points, 5 x 5 of them major and first.
    ASSERT_EQ(t.points.size(), 441u);
    for (size_t k = 0; k < 25; ++k) {
        EXPECT_EQ(int(t.points[k].first - 64) % 10, 0) << k;
        EXPECT_EQ(int(t.points[k].second - 64) % 10, 0) << k;
    }
    float size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, YkDispPriVars::get(nullptr).pointSize);

    // Drawn for real: a major point covers 2 x 2 pixels, a minor one 1.
    pub().devTable.frame(&f);
    EXPECT_EQ(lit().size(), 25u * 4 + 416u);
}

TEST_F(FrameTest, UnsubdividedGridUsesTheFullSpacingsAsPointsOrLines)
{
    for (uint8_t subdivisions : {0, 1}) {
        _Dframe3 f = gridFrame();
        f.grid.subdivide = 1;
        f.grid.subdivisions = subdivisions;
        EXPECT_EQ(tokens([&] { pub().devTable.frame(&f); }).points.size(), 25u);
        f.grid.gridStyle = 2;
        const Tokens lines = tokens([&] { pub().devTable.frame(&f); });
        EXPECT_EQ(lines.points.size(), 0u);
        EXPECT_EQ(lines.lines, 10);
        // Lines only while the grid reaches into positive x and y.
        f.grid.frameWidth = -40;
        f.grid.placement = 1;
        EXPECT_EQ(tokens([&] { pub().devTable.frame(&f); }).lines, 0);
    }
}

TEST_F(FrameTest, ZeroOrNonNumericSpacingDrawsNoGrid)
{
    for (float spacing : {0.0f, -5.0f, NAN}) {
        _Dframe3 f = gridFrame();
        f.grid.spacingX = spacing;
        f.grid.outlineOn = 1;
        const Tokens t = tokens([&] { EXPECT_EQ(pub().devTable.frame(&f), 0); });
        EXPECT_TRUE(t.points.empty()) << spacing;
        EXPECT_EQ(t.lines, 4) << "the outline stays";
    }
    // A grid too fine to see is left out rather than looped over.
    _Dframe3 f = gridFrame();
    f.grid.spacingX = f.grid.spacingY = 1e-6f;
    EXPECT_TRUE(tokens([&] { pub().devTable.frame(&f); }).points.empty());
}

TEST_F(FrameTest, PlacementTwoRunsYOverTheWidth)
{
    _Dframe3 f = gridFrame();
    f.grid.wholeCells = 0;
    f.grid.outlineOn = 1;
    f.grid.placement = 2;
    f.grid.frameWidth = 50;
    f.grid.frameHeight = 20;
    const auto v = morvel::test::feedback([&] { pub().devTable.frame(&f); });
    float ymin = 1e9f, ymax = -1e9f;
    for (const auto& p : v) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    EXPECT_FLOAT_EQ(ymin, 64);
    EXPECT_FLOAT_EQ(ymax, 114);
}

TEST_F(FrameTest, AxesWithoutCellsOrOutlineRunFromTheOriginAndLabelInsideTheView)
{
    _Dframe3 f = gridFrame();
    f.grid.wholeCells = 0;
    f.grid.axesOn = 1;
    f.head.width = 50;  // L = 50 x 0.014 x 40 = 28
    f.grid.outlineOn = 0;
    // Without labels the feedback holds the axes alone.
    const auto v = morvel::test::feedback([&] { pub().devTable.frame(&f); });
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].x, 64, 0.01);
    EXPECT_NEAR(v[1].x, 92, 0.01);
    EXPECT_NEAR(v[2].y, 64, 0.01);
    EXPECT_NEAR(v[3].y, 92, 0.01);
    std::memcpy(f.grid.axisLabels[0], "X\0\0", 4);
    std::memcpy(f.grid.axisLabels[1], "YYYY", 4);  // no terminator in the record
    const Tokens t = tokens([&] { pub().devTable.frame(&f); });
    EXPECT_EQ(t.lines, 2);
    EXPECT_EQ(t.pixels, 1 + 4);
}

TEST_F(FrameTest, LabelAtOrBeyondTheViewBorderIsLeftOut)
{
    const DspView& view = *pub().curView;
    // Centred: the axes end at half the width from the view centre.
    const float rightBorder = 2 * (view.devRight - view.centreX);
    const float topBorder = 2 * (view.centreY - view.devTop);
    struct Size {
        float width, height;
        int labels;
    };
    for (const Size c : {Size{100, 100, 2}, Size{rightBorder, 100, 1}, Size{100, topBorder, 1},
                         Size{rightBorder, topBorder, 0}, Size{400, 400, 0}}) {
        _Dframe3 f = gridFrame();
        f.grid.wholeCells = 0;
        f.grid.outlineOn = 1;
        f.grid.axesOn = 1;
        f.grid.frameWidth = c.width;
        f.grid.frameHeight = c.height;
        std::memcpy(f.grid.axisLabels[0], "X", 2);
        std::memcpy(f.grid.axisLabels[1], "Y", 2);
        EXPECT_EQ(tokens([&] { pub().devTable.frame(&f); }).pixels, c.labels) << c.width << " x " << c.height;
    }
}

}  // namespace
