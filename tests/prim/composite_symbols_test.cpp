// Arrows, arc arrows, arrow sets, spheres, frames and triads of the
// projected space: the segments and polygons the device receives.
#include "prim_test.h"

#include <morvel/disp/globals.h>
#include <morvel/disp/vbo.h>

#include <array>

namespace {

using prim_test::captured;
using prim_test::PrimTest;

// Checks how the composite symbols break down into simple output: lines, polygons, circles and
// attribute changes. The fixture hooks the device table's line, attribute and frame entries to
// fill gSeen, while polygons and polylines are read from captured(). Some tests replace a
// primitive table entry as well, to see the record one symbol passes to another. Expected
// positions go through dev(), which maps model x 0 to 200 and 60 to 320.
struct Seen {
    std::vector<std::array<float, 4>> lines;
    std::vector<DwireAt> attributes;
    std::vector<_Dcircle2> circles;
    int frames = 0;
    int frameDepth = -1;
    int arrows = 0;
};
Seen gSeen;

class Composite : public PrimTest {
protected:
    void SetUp() override
    {
        PrimTest::SetUp();
        gSeen = {};
        DispDevTable& t = pub().devTable;
        t.line = [](const float* p, const float* q) {
            gSeen.lines.push_back({p[0], p[1], q[0], q[1]});
            return 0;
        };
        t.setAttributes = [](const DwireAt* at) {
            gSeen.attributes.push_back(*at);
            return 0;
        };
        t.frame = [](void*) {
            ++gSeen.frames;
            // The depth is noted during the call because the placement is popped again before
            // drFrame3 returns.
            gSeen.frameDepth = YkDispPubVars::get(nullptr).matDepth;
            return 0;
        };
    }
};

// Model x to device x in the fixture's view.
constexpr float dev(float x) { return 200 + 2 * x; }

TEST_F(Composite, ArrowIsDrawnAtItsTailWithTheLengthOfItsSize)
{
    _Darrow3 a{};
    a.head = {0, {255, 0, 0}, 0, 10};  // L = 10 x 200 x 0.06 = 120
    // The tip gives only the direction: the arrow is 120 long although the tip lies 1000 away. The
    // shaft ends at 79.2, device 358.4, and the apex is at device 440.
    a.tip[0] = 1000;
    ASSERT_EQ(drArrow3(0, &a), 0);
    ASSERT_EQ(gSeen.lines.size(), 1u);
    EXPECT_FLOAT_EQ(gSeen.lines[0][0], dev(0));
    EXPECT_NEAR(gSeen.lines[0][2], dev(0.66f * 120), 1e-3);
    ASSERT_EQ(captured().polygonCounts, std::vector<int>{3});
    EXPECT_NEAR(captured().polylines[0][2], dev(120), 1e-3) << "the apex";
    ASSERT_EQ(gSeen.attributes.size(), 1u);
    // 4 x 120 x 0.062 is 29.76, which the conversion cuts to 29.
    EXPECT_EQ(gSeen.attributes[0].width, int((2 + 2) * 120 * 0.062f));
}

TEST_F(Composite, ArrowEndingAtItsTipMovesTheCallersTail)
{
    _Darrow3 a{};
    a.head = {1, {}, 0, 10};
    a.tip[0] = 500;
    a.endAtTip = 1;
    drArrow3(0, &a);
    // The new tail, 380, is written into the caller's record, so a record used again starts from
    // the moved tail.
    EXPECT_NEAR(a.tail[0], 500 - 120, 1e-3);
    EXPECT_TRUE(gSeen.attributes.empty()) << "flag bit 0: attributes current";
}

TEST_F(Composite, WidthWorkedOutFromAWideViewStopsAt255)
{
    _Darrow3 a{};
    // Size 100 makes the arrow 1200 long, and 4 x 1200 x 0.062 would give a width of 297.
    a.head = {0, {}, 0, 100};
    a.tip[0] = 1;
    _DarcArrow3 arc{};
    arc.head = {0, {}, 0, 100};
    arc.frame = TgIdentMat;
    arc.size = 1;
    arc.sweep = 10;
    drArrow3(0, &a);
    drArcArrow3(0, &arc);
    ASSERT_EQ(gSeen.attributes.size(), 2u);
    EXPECT_EQ(gSeen.attributes[0].width, 255);
    EXPECT_EQ(gSeen.attributes[1].width, 255);
}

TEST_F(Composite, ArrowSetStopsAtTheFirstArrowThatHits)
{
    // Three arrows of six floats each, pointing along x, y and z.
    const float arrows[18] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    _DarrowSet3 set{{0, {}, 0, 1}, 2, 3, arrows};
    pub().primTable.arrow3 = [](int id, void* r) {
        EXPECT_EQ(id, TgVBOID_Arrow_Standard);
        EXPECT_EQ(static_cast<_Darrow3*>(r)->scale, 2.0f);
        // Answering 1 on the second call stands for a hit; the set must pass that on and never
        // reach the third arrow.
        return ++gSeen.arrows == 2 ? 1 : 0;
    };
    EXPECT_EQ(drArrowset3(&set), 1);
    EXPECT_EQ(gSeen.arrows, 2);
}

TEST_F(Composite, ArcArrowIsItsHeadAndAnOpenArc)
{
    _DarcArrow3 arc{};
    arc.head = {1, {}, 0, 1};
    arc.frame = TgIdentMat;
    arc.size = 10;  // unit 200 x 10 x 0.006 = 12, arc radius 60
    arc.sweep = 90;
    arc.noHeads = 1;
    EXPECT_EQ(drArcArrow3(0, &arc), 0);
    EXPECT_TRUE(captured().polygonCounts.empty());
    ASSERT_EQ(captured().polylines.size(), 1u);
    const auto& arcPts = captured().polylines[0];
    // One point a degree with both ends included: 90 degrees give 91 points, so index 180 is the x
    // of the last one.
    ASSERT_EQ(arcPts.size(), 2u * 91);
    EXPECT_NEAR(arcPts[0], dev(60), 1e-3);
    EXPECT_NEAR(arcPts[180], dev(0), 1e-3);
    arc.noHeads = 0;
    arc.sweep = 1000;  // beyond the tables: a full turn
    captured() = {};
    drArcArrow3(0, &arc);
    EXPECT_EQ(captured().polygonCounts, std::vector<int>{3});
    // The head's polygon is recorded among the polylines too, so the arc is taken from the back.
    // The sweep of 1000 is held to 360 degrees, hence 361 points.
    EXPECT_EQ(captured().polylines.back().size(), 2u * 361);
}

TEST_F(Composite, SphereIsABlackOutlineCircle)
{
    pub().primTable.circle2 = [](int, void* r) {
        gSeen.circles.push_back(*static_cast<_Dcircle2*>(r));
        return 0;
    };
    _Dmarker3 m{};
    m.head = {0, {255, 255, 255}, 0, 5};
    m.size = 2;
    m.frame = TgIdentMat;
    // The flag copied from TgIdentMat is cleared because the next line makes the matrix something
    // other than the identity.
    m.frame.flag = 0;
    m.frame.m[0][3] = 7;
    EXPECT_EQ(drShpere3(0, &m), 0);
    ASSERT_EQ(gSeen.circles.size(), 1u);
    const _Dcircle2& c = gSeen.circles[0];
    // The marker's white colour and width 5 must not carry over to the circle.
    EXPECT_EQ(c.head.color.r + c.head.width + c.fill, 0);
    EXPECT_NEAR(c.radius, 200 * 0.008 * 2, 1e-6);
    // The centre stays in model units, 7 and not dev(7) = 214, because the circle is still a
    // primitive and not yet device output.
    EXPECT_EQ(c.cx, 7);
}

TEST_F(Composite, FrameGoesToTheDeviceUnderItsPlacement)
{
    _Dframe3 f{};
    f.placement = TgIdentMat;
    const int depth = pub().matDepth;
    EXPECT_EQ(drFrame3(&f), 0);
    EXPECT_EQ(gSeen.frames, 1);
    // One level deeper during the call and back to the old depth after it: the placement is pushed
    // and popped in balance.
    EXPECT_EQ(gSeen.frameDepth, depth + 1);
    EXPECT_EQ(pub().matDepth, depth);
    ASSERT_EQ(gSeen.attributes.size(), 1u);
    EXPECT_EQ(gSeen.attributes[0].width, 1);
}

TEST_F(Composite, TriadIsASegmentAlongItsThirdAxisOrASquare)
{
    _Dtriad3 t{};
    t.head = {1, {}, 1, 1};
    t.size = 5;
    t.placement = TgIdentMat;
    t.placement.flag = 0;
    t.placement.m[0][3] = 10;  // origin (10, 0, 0)
    t.placement.m[0][2] = 1;   // third axis along x
    t.placement.m[2][2] = 0;
    drTriad3(&t);
    ASSERT_EQ(gSeen.lines.size(), 1u);
    EXPECT_FLOAT_EQ(gSeen.lines[0][0], dev(10));
    // Size 5 along the third axis takes the segment from x 10 to 15, device 220 to 230.
    EXPECT_FLOAT_EQ(gSeen.lines[0][2], dev(15)) << "the segment starts at the origin";

    t.head.style = 0;
    t.size = 100;
    const int depth = pub().matDepth;
    drTriad3(&t);
    EXPECT_EQ(pub().matDepth, depth);
    // The capture is not reset between the two draws, so exactly one polygon also shows that the
    // segment form drew none.
    ASSERT_EQ(captured().polygonCounts, std::vector<int>{4});
    // The first corner lies 5 model units below the origin's x of 10, at device 210.
    EXPECT_NEAR(captured().polylines.back()[0], dev(10 - 5), 1e-3);
}

}  // namespace
