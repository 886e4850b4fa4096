// The host's convenience calls: the records they hand the primitive table,
// the marker frames, icon file names, and the pick device's stand-ins for
// texts.
#include <morvel/disp/globals.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/screen_draw.h>
#include <morvel/disp/state_setters.h>
#include <morvel/disp/text.h>
#include <morvel/disp/vbo.h>

#include "gl/library_test.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using morvel::test::LibraryTest;

// What the primitive table received, by record type.
struct Received {
    // Records are stored by value with the id they came with, so they can be checked after the
    // drawing call has returned.
    std::vector<std::pair<int, _Darrow3>> arrows;
    std::vector<std::pair<int, _Dline3>> lines;
    std::vector<_Dmarker3> markers;
    std::vector<_Dpoint3> points;
    std::vector<_Dballoon> balloons;
    // The texts are copied out at once, since a balloon holds only a pointer to its text and that
    // need not be valid after the call.
    std::vector<std::string> balloonTexts;
    std::vector<std::vector<float>> polygons;
};
// The table entries are lambdas without captures, so they reach their results through this global;
// SetUp empties it for each test.
Received gGot;

class ScreenDrawCalls : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        gGot = {};
        DispPrimTable& t = pub().primTable;
        // The copy is taken before any entry is replaced, and TearDown puts it back before the
        // library is closed.
        saved_ = t;
        t.arrow3 = [](int id, void* r) { gGot.arrows.emplace_back(id, *static_cast<_Darrow3*>(r)); return 0; };
        t.line3 = [](int id, void* r) { gGot.lines.emplace_back(id, *static_cast<_Dline3*>(r)); return 0; };
        t.marker3 = [](void* r) { gGot.markers.push_back(*static_cast<_Dmarker3*>(r)); return 0; };
        t.point3 = [](void* r) { gGot.points.push_back(*static_cast<_Dpoint3*>(r)); return 1; };
        t.balloon = [](void* r) {
            const auto* b = static_cast<_Dballoon*>(r);
            gGot.balloons.push_back(*b);
            gGot.balloonTexts.emplace_back(b->text ? b->text : "");
            return 0;
        };
        t.poly2 = [](void* r) {
            const auto* p = static_cast<_Dpoly2*>(r);
            // Only the first loop is kept, two floats for each of its points.
            gGot.polygons.emplace_back(p->points, p->points + 2 * p->loopCounts[0]);
            return 1;
        };
    }
    void TearDown() override
    {
        pub().primTable = saved_;
        LibraryTest::TearDown();
    }
    DispPrimTable saved_;
};

bool same(_Dcolor a, _Dcolor b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(ScreenDrawCalls, LinesInTheirThreeForms)
{
    const _Dpt3d a{1, 2, 3}, b{4, 5, 6};
    diDrawLine(7, 9, &a, &b);
    diDrawLine(_Dcolor{10, 20, 30}, 3, 2, &a, &b);
    const DwireAt mine{4, {1, 1, 1}, 5, 6};
    diDrawLine(mine, 7, 9, &a, &b);
    ASSERT_EQ(gGot.lines.size(), 3u);
    for (const auto& l : gGot.lines)
        EXPECT_EQ(l.first, TgVBOID_Line_Standard);
    // A line without a colour carries flag 1 and no width of its own; the coloured form clears the
    // flag and fills in width, style and colour.
    const _Dline3& bare = gGot.lines[0].second;
    EXPECT_EQ(bare.head.flags, 1) << "the attributes already current";
    EXPECT_EQ(bare.head.width, 0);
    EXPECT_EQ(bare.p2[2], 6.0f);
    const DwireAt& col = gGot.lines[1].second.head;
    EXPECT_EQ(col.flags, 0);
    EXPECT_EQ(col.width, 3);
    EXPECT_EQ(col.style, 2);
    EXPECT_TRUE(same(col.color, {10, 20, 30}));
    // A head supplied by the caller must pass through unchanged, byte for byte.
    EXPECT_EQ(std::memcmp(&gGot.lines[2].second.head, &mine, sizeof mine), 0);
}

TEST_F(ScreenDrawCalls, ArrowHeadPointsItsApexAtThePoint)
{
    pub().sizeFactor = 2;
    const _Dpt3d p{1, 0, 0}, d{0, 3, 0};
    diDrawArrowHead(_Dcolor{255, 0, 0}, 1.5f, &p, &d);
    ASSERT_EQ(gGot.arrows.size(), 1u);
    const auto& [id, a] = gGot.arrows[0];
    EXPECT_EQ(id, TgVBOID_ArrowHead_Standard);
    // The size 1.5 is multiplied by the size factor 2.
    EXPECT_EQ(a.scale, 3.0f);
    EXPECT_EQ(a.headOnly, 1);
    EXPECT_EQ(a.tip[0], 1.0f);
    EXPECT_EQ(a.tail[1], 3.0f);
    EXPECT_EQ(a.head.width, 1);
    EXPECT_EQ(a.headRadius, 0.0f);
}

TEST_F(ScreenDrawCalls, MarkerFramesFromTheirDirections)
{
    // Markers are read back by call order: indices 0 to 3 are the frames with no direction, z
    // only, z reversed, and both directions; 4 is the cube and 5 the sphere.
    const _Dpt3d at{5, 6, 7}, worldX{1, 0, 0}, minusX{-1, 0, 0}, tilted{0, 1, 0};
    diDrawMarker(2.0f, 6, &at, nullptr, nullptr);
    diDrawMarker(_Dcolor{1, 2, 3}, 2.0f, 6, &at, &worldX, nullptr);
    diDrawMarker(2.0f, 6, &at, &minusX, nullptr);
    diDrawMarker(2.0f, 6, &at, &worldX, &tilted);
    diDrawMarkerCube(1.0f, &at);
    diDrawMarkerSphere(_Dcolor{9, 9, 9}, 1.0f, &at);
    ASSERT_EQ(gGot.markers.size(), 6u);
    const _Dmatrix3& plain = gGot.markers[0].frame;
    EXPECT_EQ(plain.flag, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(plain.m[r][c], r == c ? 1 : 0, 1e-12) << r << c;
    EXPECT_EQ(plain.m[0][3], 5);
    EXPECT_EQ(plain.m[2][3], 7);
    EXPECT_EQ(gGot.markers[0].head.style, 6);
    // z along world x: the first x axis is world y, then y = z x x, x = y x z.
    const _Dmatrix3& zx = gGot.markers[1].frame;
    // Columns 0 to 2 hold the x, y and z axes, column 3 the position. With z = (1, 0, 0) and a
    // first x of (0, 1, 0), y = z x x = (0, 0, 1), so m[2][1] is 1, and y x z gives x = (0, 1, 0)
    // again, so m[1][0] is 1.
    EXPECT_NEAR(zx.m[0][2], 1, 1e-12);
    EXPECT_NEAR(zx.m[2][1], 1, 1e-12);
    EXPECT_NEAR(zx.m[1][0], 1, 1e-12);
    // z against world x gets a whole frame too, never a zero y axis.
    const _Dmatrix3& zmx = gGot.markers[2].frame;
    // The sign of the y axis is left open. For an axis along a world direction the absolute parts
    // add up to 1; crossing two parallel vectors would give 0.
    EXPECT_NEAR(std::fabs(zmx.m[0][1]) + std::fabs(zmx.m[1][1]) + std::fabs(zmx.m[2][1]), 1, 1e-12);
    // Both directions: used as given.
    const _Dmatrix3& both = gGot.markers[3].frame;
    EXPECT_EQ(both.m[1][0], 1);
    EXPECT_NEAR(both.m[2][1], 1, 1e-12);
    EXPECT_EQ(gGot.markers[4].head.style, 5);
    EXPECT_EQ(gGot.markers[4].head.flags, 1);
    EXPECT_EQ(gGot.markers[5].head.style, 3);
}

TEST_F(ScreenDrawCalls, PointIsAMarkerOfTheTypeAndSize)
{
    const _Dpt3d at{1, 2, 3};
    diDrawPoint(_Dcolor{4, 5, 6}, 4, 7, &at);
    ASSERT_EQ(gGot.points.size(), 1u);
    // Size 4 and type 7 differ, so swapped arguments would show here.
    EXPECT_EQ(gGot.points[0].head.style, 7);
    EXPECT_EQ(gGot.points[0].head.width, 4);
    EXPECT_EQ(gGot.points[0].head.flags, 0);
    EXPECT_EQ(gGot.points[0].z, 3.0f);
}

TEST_F(ScreenDrawCalls, IconsAreBalloonsOfTheirImageFiles)
{
    const _Dpt3d at{1, 2, 3};
    for (int n : {7, 42, 123})
        diDrawIcon(n, &at);
    ASSERT_EQ(gGot.balloons.size(), 3u);
    const char* names[] = {"/ICON007.png", "/ICON042.png", "/ICON123.png"};
    for (int i = 0; i < 3; ++i) {
        const std::string& path = gGot.balloonTexts[size_t(i)];
        // The length is checked first because the subtraction below is unsigned and would wrap for
        // a path shorter than the name.
        ASSERT_GE(path.size(), std::strlen(names[i]));
        EXPECT_EQ(path.substr(path.size() - std::strlen(names[i])), names[i]);
        // Shipped in the support folder, so the finder gave a full path.
        EXPECT_NE(path.find("/supp/"), std::string::npos) << path;
        const _Dballoon& b = gGot.balloons[size_t(i)];
        EXPECT_EQ(b.iconMode, 1);
        EXPECT_EQ(b.quadrant, 1);
        EXPECT_EQ(b.iconWidth, 36);
        EXPECT_EQ(b.transparency, 1);
        EXPECT_TRUE(same(b.wire.color, TgColorEnv.palette[15]));
    }
}

TEST_F(ScreenDrawCalls, TextBoxIsACentredFramedBalloonInFront)
{
    const _Dpt3d at{1, 2, 3};
    diDrawTextBox(&at, "label", _Dcolor{1, 2, 3}, _Dcolor{4, 5, 6});
    ASSERT_EQ(gGot.balloons.size(), 1u);
    const _Dballoon& b = gGot.balloons[0];
    EXPECT_EQ(gGot.balloonTexts[0], "label");
    EXPECT_EQ(b.quadrant, 5);
    // The flags are added up, so 3 stands for all of them being set to 1.
    EXPECT_EQ(b.background + b.frame + b.inFront, 3);
    EXPECT_STREQ(b.fontName, TQ_SYSTEM_PIX_FONT);
    EXPECT_TRUE(same(b.backgroundColor, {4, 5, 6}));
    EXPECT_TRUE(same(b.textColor, {1, 2, 3}));
    EXPECT_TRUE(same(b.wire.color, {158, 158, 158}));
    EXPECT_EQ(b.fontSize, TgDefaultFontSize);
}

TEST_F(ScreenDrawCalls, PickDeviceTestsTextsByTheirStandIns)
{
    // Reading the message font sets the text size; measure after it.
    glFontLineHeight(TQ_SYSTEM_FONT, TgDefaultFontSize);
    pub().curDevice = 1;
    pub().textPickColor = {7, 8, 9};
    const _Dpt3f at{1, 2, 3};
    EXPECT_EQ(diDrawText(&at, "label", TQ_SYSTEM_FONT, 12, 1), 1) << "the point's answer";
    ASSERT_EQ(gGot.points.size(), 1u);
    EXPECT_EQ(gGot.points[0].head.style, 16);
    EXPECT_EQ(gGot.points[0].head.width, 1);
    EXPECT_TRUE(same(gGot.points[0].head.color, {7, 8, 9}));

    const float p[3] = {10, 20, 0};
    EXPECT_EQ(diDrawScreenSymbText(p, 0, "label"), 1);
    ASSERT_EQ(gGot.polygons.size(), 1u);
    const auto& box = gGot.polygons[0];
    // The text width is in pixels; dividing by the view scale gives the units of the box.
    const float w = float(diGetScreenSymbTextWidth("label")) / pub().curView->xScale;
    EXPECT_FLOAT_EQ(box[0], 10);
    EXPECT_FLOAT_EQ(box[2], 10 + w);
    // Index 5 is the y of the third corner, so this checks the height of the box, one font size in
    // view units.
    EXPECT_FLOAT_EQ(box[5], 20 + TgDefaultFontSize / pub().curView->xScale);
    // This is reset by hand, as TearDown here restores the primitive table but not the device
    // number.
    pub().curDevice = 0;
}

}  // namespace
