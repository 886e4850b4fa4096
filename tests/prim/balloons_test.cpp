// Balloons: the box and pointer of each quadrant, the frame and leader
// records, the pick rectangle, texts without lines, and the face chosen for
// the first character.
#include <morvel/disp/dispatch.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/text.h>

#include "gl/library_test.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using morvel::test::LibraryTest;

// Checks what drBalloon sends on for a balloon record, without looking at pixels. The fixture
// replaces four entries of the primitive table with recorders that copy each record into gGot, a
// global because lambdas stored as plain function pointers cannot capture the fixture. A test
// builds a record with text(), sets the pass or device, calls drBalloon and compares what was
// recorded with sizes taken from the text measuring functions. A test that counts the records of a
// second draw resets gGot first.
struct Received {
    std::vector<_DtextureQuad2> quads;
    std::vector<std::vector<float>> pointers;
    std::vector<std::vector<float>> outlines;
    std::vector<_Dline2> leaders;
};
Received gGot;

class Balloons : public LibraryTest {
protected:
    // The table is saved before the first entry is replaced, so saved_ holds the entries TearDown
    // must put back. Clearing gGot drops what an earlier test left in the global.
    void SetUp() override
    {
        LibraryTest::SetUp();
        gGot = {};
        DispPrimTable& t = pub().primTable;
        saved_ = t;
        t.textureQuad2 = [](void* r) { gGot.quads.push_back(*static_cast<_DtextureQuad2*>(r)); return 0; };
        // Copies only the first loop, two floats a point, so three points give six floats. Copying
        // the values keeps the checks independent of how long the drawing code's point array
        // lives.
        t.poly2 = [](void* r) {
            const auto* p = static_cast<_Dpoly2*>(r);
            gGot.pointers.emplace_back(p->points, p->points + 2 * p->loopCounts[0]);
            return 0;
        };
        t.pline2 = [](void* r) {
            const auto* p = static_cast<_Dpline2*>(r);
            const float* f = static_cast<const float*>(p->points);
            gGot.outlines.emplace_back(f, f + 2 * p->count);
            return 0;
        };
        t.line2 = [](int, void* r) { gGot.leaders.push_back(*static_cast<_Dline2*>(r)); return 0; };
    }
    void TearDown() override
    {
        pub().primTable = saved_;
        LibraryTest::TearDown();
    }

    // The record keeps the pointer t, not a copy of the text, so the string must outlive the
    // balloon.
    static _Dballoon text(const char* t, uint8_t quadrant)
    {
        _Dballoon b{};
        b.text = t;
        b.anchor[0] = 50;
        b.anchor[1] = 40;
        b.windowPixels = 1;
        b.quadrant = quadrant;
        b.leader = 1;
        b.background = 1;
        b.frame = 1;
        b.fontName = "DejaVu Sans";
        b.fontSize = 12;
        b.wire = {0, {1, 2, 3}, 0, 1};
        return b;
    }
    // The text's width and height as the balloon measures them.
    static void measure(const char* face, const char* t, float& w, float& h)
    {
        int n = 0;
        char16_t** lines = nullptr;
        // A failed ASSERT leaves only this helper, not the calling test. The caller's w and h then
        // keep their starting 0, which is why the quadrant test asserts that w is above 0.
        ASSERT_EQ(drStringToUTF16(t, &n, &lines), 0);
        float box[4], lh;
        textBlockExtents(face, 12, n, lines, box, &lh);
        drFreeUTF16Lines(n, lines);
        w = box[2] - box[0];
        h = box[3] - box[1];
    }

    DispPrimTable saved_;
};

// In pixels about 6.67, 13.33 and 33.33: the padding on each side of the text, the distance from
// the anchor to the near end of the pointer's base, and the length of that base.
constexpr float kP = 96 * 5 / 72.0f, kS = 96 * 10 / 72.0f, kG = 96 * 25 / 72.0f;

TEST_F(Balloons, EachQuadrantPutsTheBoxAndPointerOnItsSideOfTheAnchor)
{
    float w = 0, h = 0;
    measure("DejaVu Sans", "Label", w, h);
    ASSERT_GT(w, 0);
    pub().drawClass = 3;
    // The record counts y down from the top of the view while the recorded quads count it up from
    // the bottom, so in a view 100 high the anchor's 40 would become 60.
    const float ax = 50, ay = pub().curView->devHeight - 40;
    for (uint8_t q = 1; q <= 4; ++q) {
        gGot = {};
        const _Dballoon b = text("Label", q);
        ASSERT_EQ(drBalloon(const_cast<_Dballoon*>(&b)), 0);
        ASSERT_EQ(gGot.quads.size(), 1u) << int(q);
        ASSERT_EQ(gGot.pointers.size(), 1u) << int(q);
        // Quadrants 1 and 3 put the box to the right of the anchor, 2 and 4 to the left; 1 and 2
        // put it above, 3 and 4 below.
        const int sx = q == 1 || q == 3 ? 1 : -1, sy = q == 1 || q == 2 ? 1 : -1;
        const _DtextureQuad2& box = gGot.quads[0];
        EXPECT_NEAR(box.width, 2 * kP + w, 1e-3) << int(q);
        EXPECT_NEAR(box.height, 2 * kP + h, 1e-3) << int(q);
        EXPECT_NEAR(box.origin[0], sx > 0 ? ax : ax - box.width, 1e-3) << int(q);
        EXPECT_NEAR(box.origin[1], sy > 0 ? ay : ay - box.height, 1e-3) << int(q);
        EXPECT_TRUE(box.head.color.r == 0 && box.imageName == nullptr);
        // Pointer: base along the edge through the anchor, S to S + G away.
        const auto& p = gGot.pointers[0];
        EXPECT_FLOAT_EQ(p[2], ax);
        EXPECT_FLOAT_EQ(p[3], ay);
        EXPECT_FLOAT_EQ(p[1], ay);
        EXPECT_FLOAT_EQ(p[5], ay);
        // The base ends may come in either order, so they are sorted by distance: about 13.33 for
        // the near one and 46.67 for the far one.
        const float near = std::min(std::fabs(p[0] - ax), std::fabs(p[4] - ax));
        const float far = std::max(std::fabs(p[0] - ax), std::fabs(p[4] - ax));
        EXPECT_NEAR(near, kS, 1e-3) << int(q);
        EXPECT_NEAR(far, kS + kG, 1e-3) << int(q);
        // The distances above have lost their sign; this checks that the base runs to the same
        // side as the box.
        EXPECT_GT((p[0] - ax) * sx, 0) << int(q);
    }
}

TEST_F(Balloons, CentredBalloonSitsOnTheAnchor)
{
    pub().drawClass = 3;
    _Dballoon b = text("Label", 5);
    // With the leader off no pointer may be recorded, and the box has its middle, not a corner, at
    // the anchor.
    b.leader = 0;
    drBalloon(&b);
    ASSERT_EQ(gGot.quads.size(), 1u);
    const _DtextureQuad2& box = gGot.quads[0];
    EXPECT_NEAR(box.origin[0] + box.width / 2, 50, 1e-3);
    EXPECT_NEAR(box.origin[1] + box.height / 2, pub().curView->devHeight - 40, 1e-3);
    EXPECT_TRUE(gGot.pointers.empty());
}

TEST_F(Balloons, WirePassDrawsTheFrameAndEveryPassTheLeaderLine)
{
    pub().drawClass = 2;
    _Dballoon b = text("Label", 1);
    drBalloon(&b);
    EXPECT_TRUE(gGot.quads.empty()) << "no background in a wire pass";
    ASSERT_EQ(gGot.outlines.size(), 1u);
    // Sixteen floats are eight points: the five of a closed rectangle and three more for the
    // pointer.
    EXPECT_EQ(gGot.outlines[0].size(), 16u) << "the frame runs round the pointer";
    b.leader = 2;
    gGot = {};
    drBalloon(&b);
    ASSERT_EQ(gGot.outlines.size(), 1u);
    // With leader 2 the frame is the plain closed rectangle, five points, and the leader becomes a
    // line of its own from 63.33 back to the anchor at 50.
    EXPECT_EQ(gGot.outlines[0].size(), 10u);
    ASSERT_EQ(gGot.leaders.size(), 1u);
    EXPECT_FLOAT_EQ(gGot.leaders[0].x1, 50 + kS);
    EXPECT_FLOAT_EQ(gGot.leaders[0].x2, 50);
}

TEST_F(Balloons, PickDeviceTestsTheBackgroundRectangleOnly)
{
    pub().curDevice = 1;
    pub().drawClass = 2;
    _Dballoon b = text("Label", 1);
    // The rectangle must reach the pick device even with the background switched off, while the
    // frame and pointer, still switched on in the record, must not.
    b.background = 0;
    drBalloon(&b);
    EXPECT_EQ(gGot.quads.size(), 1u);
    EXPECT_TRUE(gGot.pointers.empty());
    EXPECT_TRUE(gGot.outlines.empty());
    // Put back by hand, since this fixture's TearDown restores only the primitive table.
    pub().curDevice = 0;
}

TEST_F(Balloons, TextWithoutLinesDrawsNothing)
{
    pub().drawClass = 3;
    // The cast gives the null entry the same type as the strings; a bare nullptr would keep the
    // compiler from deducing one element type for the list.
    for (const char* t : {"", "\n\n", static_cast<const char*>(nullptr)}) {
        _Dballoon b = text(t, 1);
        EXPECT_EQ(drBalloon(&b), 0);
        EXPECT_TRUE(gGot.quads.empty());
    }
    float box[4] = {9, 9, 9, 9}, lh = 0;
    textBlockExtents("DejaVu Sans", 12, 0, nullptr, box, &lh);
    EXPECT_EQ(box[2] - box[0], 0.0f);
    EXPECT_EQ(box[3] - box[1], 0.0f);
}

TEST_F(Balloons, LinesAreMeasuredWithTheFirstOnTop)
{
    int n = 0;
    char16_t** lines = nullptr;
    ASSERT_EQ(drStringToUTF16("A\nA\nA", &n, &lines), 0);
    float three[4], lh = 0;
    textBlockExtents("DejaVu Sans", 12, n, lines, three, &lh);
    float one[4];
    textBlockExtents("DejaVu Sans", 12, 1, lines, one, &lh);
    drFreeUTF16Lines(n, lines);
    // Two further lines raise the top edge by two line heights and leave the bottom edge where it
    // was, so added lines push the first one up.
    EXPECT_NEAR(three[3] - one[3], 2 * lh, 1e-3);
    EXPECT_FLOAT_EQ(three[1], one[1]);
}

TEST_F(Balloons, FirstCharacterChoosesTheFaceOfTheWholeBalloon)
{
    pub().drawClass = 3;
    const char* cjk = "\xE4\xB8\xAD\xE6\x96\x87";  // two CJK characters, UTF-8
    float w = 0, h = 0;
    // The recorded quad does not name a face, so its width is the evidence: it matches only if the
    // balloon measured the text as this face does, although the record asks for DejaVu Sans.
    measure("Droid Sans Fallback", cjk, w, h);
    _Dballoon b = text(cjk, 1);
    drBalloon(&b);
    ASSERT_EQ(gGot.quads.size(), 1u);
    EXPECT_NEAR(gGot.quads[0].width, 2 * kP + w, 1e-3);
    EXPECT_STREQ(b.fontName, "DejaVu Sans") << "the caller's record is not changed";
}

}  // namespace
