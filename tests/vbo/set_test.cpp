// Composite sets: ids and their reuse, how items share groups, which
// passes draw which members, and what the set keeps of the host's records.
#include <morvel/core.h>
#include <morvel/disp/config.h>
#include <morvel/disp/state_setters.h>

#include "kernel/kernel.h"
#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

#include <cstring>

namespace {

using namespace morvel::test;

// Composite sets are exercised through their public calls: a test makes a set, adds items, loads
// it where needed, selects a pass with a diDrawSetup call, draws and deletes the set. Results are
// judged by return values, by the primitives GL counts and by pixels read back. This counter is
// raised by a wrapper that the fixture puts into the device table in place of the attribute
// setter, so a test can tell how many looks one draw sets up. The table is shared library state,
// so the fixture swaps the setter in after the base set-up and back out before the base tear-down.
int gAttributeCalls = 0;
int (*gScreenAttributes)(const DwireAt*) = nullptr;
int countAttributes(const DwireAt* at)
{
    ++gAttributeCalls;
    return gScreenAttributes(at);
}

class Sets : public VboTest {
protected:
    void SetUp() override
    {
        VboTest::SetUp();
        // The setter must be saved before the swap; saved afterwards it would be the wrapper
        // itself, which would then call itself without end.
        gScreenAttributes = pub().devTable.setAttributes;
        pub().devTable.setAttributes = countAttributes;
        gAttributeCalls = 0;
    }
    void TearDown() override
    {
        pub().devTable.setAttributes = gScreenAttributes;
        VboTest::TearDown();
    }
    // Counts what one draw sends and checks the draw's answer inside the query. The answer says
    // that the set exists, not that something was drawn: it is 1 even where the tests expect 0
    // primitives.
    GLuint drawn(int set, int answer = 1)
    {
        return primitives([&] { EXPECT_EQ(diVBOSet_Draw(set), answer); });
    }
    // The last two attributes stay fixed, so lines from here differ in look only by colour or
    // flags.
    static _Dline3 line(_Dcolor c, float y, uint8_t flags = 0)
    {
        return _Dline3{DwireAt{flags, c, 0, 1}, {-40, y, 0}, {40, y, 0}};
    }
};

TEST_F(Sets, IdsStartAtOneAndTheLastFreedIsReusedFirst)
{
    EXPECT_EQ(diVBOSet_New(), 1);
    EXPECT_EQ(diVBOSet_New(), 2);
    // With 2 still in use, the next id is the freed 1 and not 3.
    diVBOSet_Delete(1);
    EXPECT_EQ(diVBOSet_New(), 1);
    // Freed in the order 2, 1 and handed out as 1, 2: a first-freed-first queue would give 2
    // first.
    diVBOSet_Delete(2);
    diVBOSet_Delete(1);
    EXPECT_EQ(diVBOSet_New(), 1);
    EXPECT_EQ(diVBOSet_New(), 2);

    const _Dline3 l = line({255, 0, 0}, 0);
    diVBOSet_Delete(2);
    // An id below the range, a freed one and one never given out: adding answers 1, drawing
    // answers 0.
    for (int bad : {0, 2, 9}) {
        EXPECT_EQ(diVBOSet_AddLine3(bad, &l), 1) << bad;
        EXPECT_EQ(diVBOSet_Draw(bad), 0) << bad;
    }
    EXPECT_EQ(diVBOSet_AddLine3(1, &l), 0);
    diVBOSet_Delete(1);
}

TEST_F(Sets, ItemsOfOneLookShareABufferAndOneDraw)
{
    const int set = diVBOSet_New();
    const _Dline3 a = line({255, 0, 0}, 10), b = line({255, 0, 0}, 20, 1), c = line({0, 255, 0}, 30);
    ASSERT_EQ(diVBOSet_AddLine3(set, &a), 0);
    ASSERT_EQ(diVBOSet_AddLine3(set, &b), 0);  // only the flag byte differs
    // A flat line in the green of c, which is added only after the cuts. The two still share a
    // group, so neither the order of adding nor the record type splits a look.
    const _Dline2 flat{DwireAt{0, {0, 255, 0}, 0, 1}, -40, -10, 40, -10};
    ASSERT_EQ(diVBOSet_AddLine2(set, &flat), 0);
    // Cut lines of two colours, one style and width: one group, the first's colour.
    const double red[] = {-40, -20, 0, 0, 0, 40, -20, 0, 1, 0};
    // Five doubles a point, the position first; the 2 passed to AddCut counts points, not numbers.
    const double blue[] = {-40, -30, 0, 0, 0, 40, -30, 0, 1, 0};
    const DwireAt redAt{0, {255, 0, 0}, 0, 1}, blueAt{0, {0, 0, 255}, 0, 1};
    ASSERT_EQ(diVBOSet_AddCut(set, &redAt, 2, red), 0);
    ASSERT_EQ(diVBOSet_AddCut(set, &blueAt, 2, blue), 0);
    ASSERT_EQ(diVBOSet_AddLine3(set, &c), 0);
    diVBOSet_LoadData(set);
    diDrawSetupWire();
    // Reset after the pass set-up, so that only the draw's own calls count.
    gAttributeCalls = 0;
    // One primitive each for a, b, the flat line, c and the two cuts.
    EXPECT_EQ(drawn(set), 6u);
    EXPECT_EQ(gAttributeCalls, 3);  // red lines, green lines, the cuts
    EXPECT_TRUE(pixelsOf(0, 0, 255).empty());
    bool redCut = false;
    // The blue cut at y = -30 lies near row 34; a few rows around it allow for rasterisation. Red
    // there shows that it took the first cut's colour.
    for (int y = 64 - 32; y <= 64 - 28; ++y)
        redCut = redCut || readPixel(64, y)[0] == 255;
    EXPECT_TRUE(redCut);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));

    // A second load adds buffers behind the first ones.
    const _Dline3 d = line({0, 0, 255}, 40);
    ASSERT_EQ(diVBOSet_AddLine3(set, &d), 0);
    diVBOSet_LoadData(set);
    // The six earlier primitives plus the new line: loading again must not drop or repeat what was
    // loaded before.
    EXPECT_EQ(drawn(set), 7u);
    diVBOSet_Delete(set);
}

TEST_F(Sets, LinesTakeThePushedWireOverride)
{
    const int set = diVBOSet_New();
    const _Dline3 red = line({255, 0, 0}, 10);
    ASSERT_EQ(diVBOSet_AddLine3(set, &red), 0);
    diVBOSet_LoadData(set);
    diDrawSetupWire();
    const DwireAt blue{0, {0, 0, 255}, 0, 1};
    // The override comes after the load, so it must act at draw time, without the buffers being
    // filled again.
    ASSERT_EQ(diOrWireAt(&blue, 1), 1);  // the colour only
    drawn(set);
    EXPECT_FALSE(pixelsOf(0, 0, 255).empty());
    EXPECT_TRUE(pixelsOf(255, 0, 0).empty());
    // Taking the override off brings red back, so the set's own colour was left alone.
    ASSERT_EQ(diOrWireAt(nullptr, 0), 0);
    drawn(set);
    EXPECT_FALSE(pixelsOf(255, 0, 0).empty());
    diVBOSet_Delete(set);
}

TEST_F(Sets, EachMemberDrawsOnlyInItsOwnPasses)
{
    const int set = diVBOSet_New();
    const _Dline3 l = line({255, 255, 255}, 0);
    ASSERT_EQ(diVBOSet_AddLine3(set, &l), 0);
    auto f = squareFace(-10, -10, 10, 10);
    ASSERT_EQ(diVBOSet_AddFace(set, 1, 2, 3, f->record()), 0);
    diVBOSet_LoadData(set);

    diDrawSetupWire();
    EXPECT_EQ(drawn(set), 1u);
    diDrawSetupWireThruFace();
    EXPECT_EQ(drawn(set), 0u);
    // Lines join the through-face pass only once the set allows it. The switch stays on below, yet
    // the face passes still draw no line.
    diVBOSet_WireTruFace(set, 1);
    EXPECT_EQ(drawn(set), 1u);
    diDrawSetupFaceOpaque();
    EXPECT_EQ(drawn(set), 2u);  // the square's two triangles, no line
    diDrawSetupFaceTransBack();
    EXPECT_EQ(drawn(set), 0u);

    // Edge highlight of a highlighted item: faces only in pass 13.
    TgHilightMode = 2;
    pub().hostHilite = 1;
    diDrawSetupFaceOpaque();
    EXPECT_EQ(drawn(set), 0u);
    diDrawSetupFaceSilhouettes();
    EXPECT_EQ(drawn(set), 2u);
    pub().hostHilite = 0;
    TgHilightMode = 0;
    diVBOSet_Delete(set);
}

TEST_F(Sets, ShortFacesAndTriangleListsOfOtherModesAreNeverDrawn)
{
    const int set = diVBOSet_New();
    auto f = squareFace(-10, -10, 10, 10);
    f->positions.resize(6);
    // A strip of two vertices. The face is accepted when added and simply yields no triangle;
    // record() runs after the resize because it derives the vertex count, here 6 / 3 = 2.
    f->indices = {2, 0, 1};
    ASSERT_EQ(diVBOSet_AddFace(set, 0, 0, 0, f->record()), 0);
    const float xy[] = {-40, -40, 40, -40, 0, 40};
    const _Dtriag2 lines{DwireAt{0, {255, 0, 0}, 0, 1}, 1, 3, xy};
    // Same points as the list above; only the mode differs, 4 being GL_TRIANGLES and 1 GL_LINES.
    const _Dtriag2 tris{DwireAt{0, {0, 255, 0}, 0, 1}, 4, 3, xy};
    ASSERT_EQ(diVBOSet_AddTriag(set, &lines), 0);
    diVBOSet_LoadData(set);
    diDrawSetupFaceOpaque();
    EXPECT_EQ(drawn(set), 0u);
    diDrawSetupWire();
    EXPECT_EQ(drawn(set), 0u);
    ASSERT_EQ(diVBOSet_AddTriag(set, &tris), 0);
    // The triangle is drawn although nothing was loaded after it was added.
    EXPECT_EQ(drawn(set), 1u);
    diVBOSet_Delete(set);
}

TEST_F(Sets, ArcsAndCirclesAreDividedWhenAdded)
{
    const int set = diVBOSet_New();
    _Darc3 arc{};
    arc.head = DwireAt{0, {255, 255, 0}, 0, 1};
    arc.placement = TgIdentMat;
    arc.radius = 30;
    arc.end = 3.14159;
    _Dcircle2 circle{};
    circle.head = arc.head;
    circle.radius = 20;
    ASSERT_EQ(diVBOSet_AddArc3(set, &arc), 0);
    ASSERT_EQ(diVBOSet_AddCircle(set, &circle), 0);
    diDrawSetupWire();
    gAttributeCalls = 0;
    // Sent whole, the two curves would be two primitives. The bound is loose because the exact
    // count depends on how finely they are divided.
    EXPECT_GT(drawn(set), 10u);
    EXPECT_EQ(gAttributeCalls, 1);  // one group: one look
    diVBOSet_Delete(set);
}

TEST_F(Sets, TextureListsGrowWithTheFaceGroupsOfEveryLoad)
{
    const int set = diVBOSet_New();
    auto textured = [](float x, int components) {
        auto f = squareFace(x, -10, x + 10, 10);
        f->texCoords = {0, 0, 1, 0, 0, 1, 1, 1};
        f->rec.texComponents = int8_t(components);
        // squareFace() pointed the record at its arrays before the texture coordinates existed;
        // without this second call the record would still hold null for them.
        f->record();
        return f;
    };
    auto a = textured(-20, 2), b = textured(10, 2);
    ASSERT_EQ(diVBOSet_AddFace(set, 1, 0, 0, a->record()), 0);
    diVBOSet_LoadData(set);
    ASSERT_EQ(diVBOSet_AddFace(set, 2, 0, 0, b->record()), 0);  // another group, a later load
    diVBOSet_LoadData(set);
    const std::vector<GLuint> t = vbo::setFaceTextures(set);
    ASSERT_EQ(t.size(), 2u);
    for (GLuint name : t) {
        GLint bytes = 0;
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Four vertices of two floats in each buffer: the second load made its own buffer and did
        // not extend the first.
        EXPECT_EQ(bytes, GLint(8 * sizeof(float)));
    }
    TgVisualEnv[3] = 1;
    diDrawSetupFaceOpaque();
    EXPECT_EQ(drawn(set), 4u);
    TgVisualEnv[3] = 0;
    diVBOSet_Delete(set);
}

TEST_F(Sets, ImageNamesAreTheSetsOwnCopies)
{
    const int set = diVBOSet_New();
    _DtextureQuad3 quad{};
    quad.head = DwireAt{0, {255, 0, 0}, 0, 1};
    quad.frame = TgIdentMat;
    quad.width = quad.height = 20;
    static const char kShared[] = "no-such-image.png";
    quad.imageName = kShared;
    ASSERT_EQ(diVBOSet_AddImage(set, &quad), 0);
    // Two items now hold one pointer to static storage; a set that freed the host's pointer would
    // fail here, and twice.
    ASSERT_EQ(diVBOSet_AddImage(set, &quad), 0);  // the same static name twice
    void* block = nullptr;
    ASSERT_EQ(TqMemAlloc(32, &block), 0);
    std::strcpy(static_cast<char*>(block), "also-missing.png");
    quad.imageName = static_cast<const char*>(block);
    ASSERT_EQ(diVBOSet_AddImage(set, &quad), 0);
    TqMemFree(&block);  // the host's name is the host's
    EXPECT_EQ(diVBOSet_AddImage(set, nullptr), 0);
    diDrawSetupFacetsOpaque();
    // The answer is not checked, as no image can be found; drawing and deleting must merely work
    // after the host's block is gone.
    diVBOSet_Draw(set);
    diVBOSet_Delete(set);
}

}  // namespace
