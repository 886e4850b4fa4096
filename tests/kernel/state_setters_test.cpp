// Display state setters and small services: colours, the highlight type,
// line-style definitions, the inquiry tolerance, nested wire overrides,
// rainbow and axis colours, fast echo, key events, the blanked-entity
// switch, boxes and the screen's resolution.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/state_setters.h>
#include <morvel/disp/text.h>
#include <morvel/platform.h>

#include "errlog.h"
#include "gl/library_test.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using morvel::test::ErrLogCapture;
using morvel::test::LibraryTest;

// Drives small display services one at a time and reads the outcome from the library's public
// variables, from output arguments or from the error log. Where a service answers by calling out,
// the test first puts a recording function into the text, event or primitive table and then
// compares what was collected. Each recording list is file-level and serves a single test, so a
// second user would have to clear it first. Colours are compared by their three channels.
bool same(_Dcolor a, _Dcolor b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class StateSetters : public LibraryTest {};

TEST_F(StateSetters, ColoursLandInTheColourEnvironment)
{
    // The values 1 to 18 are all different, so a swapped channel or a colour stored in the wrong
    // slot shows up.
    diSetEntColor({1, 2, 3});
    diSetBgColor({4, 5, 6});
    diSetHiColor({7, 8, 9});
    diSetLoColor({10, 11, 12});
    diSetBorderColor({13, 14, 15}, {16, 17, 18});
    TsColorEnv env{};
    ASSERT_EQ(diInqColor(&env), 0);
    EXPECT_TRUE(same(env.entity, {1, 2, 3}));
    EXPECT_TRUE(same(env.background, {4, 5, 6}));
    EXPECT_TRUE(same(env.highlight, {7, 8, 9}));
    EXPECT_TRUE(same(env.lowLight, {10, 11, 12}));
    EXPECT_TRUE(same(env.border, {13, 14, 15}));
    EXPECT_TRUE(same(env.activeBorder, {16, 17, 18}));
}

TEST_F(StateSetters, HighlightTypeAndLineStyleIndicesOutsideTheirRangeAreRefused)
{
    ErrLogCapture log;
    EXPECT_EQ(diSetHitype(15), 0);
    EXPECT_EQ(pub().hiType, 15);
    for (int bad : {16, -1}) {
        // Without this, an entry logged for the value before would satisfy the check below. A
        // refused value must also leave the earlier 15 in place.
        log.clear();
        EXPECT_EQ(diSetHitype(bad), 1);
        EXPECT_TRUE(log.has("Disp.ALERT", 110)) << bad;
        EXPECT_EQ(pub().hiType, 15);
    }
    // Raw bytes: the factor, then sixteen runs of one unit.
    const std::string seventeen(17, '\x01');
    EXPECT_EQ(diSetLstyleDef(3, seventeen.c_str()), 0);
    log.clear();
    // One byte more than the factor and its sixteen runs is refused, with a different alert from
    // the one for a bad index.
    EXPECT_EQ(diSetLstyleDef(3, (seventeen + "\x01").c_str()), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 143));
    log.clear();
    EXPECT_EQ(diSetLstyleDef(-1, "1"), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 142));
}

TEST_F(StateSetters, InquiryToleranceDigitsAndTolerancesWithoutThem)
{
    struct Case {
        double tolerance;
        int digits;
    };
    // The digits are the decimal places of the tolerance's size: 0.001 gives 3, and -0.01 gives 2
    // while the negative value itself is returned. Tolerances of 1 or more, zero and values that
    // are not finite give 0.
    for (const Case c : {Case{0.001, 3}, Case{1e-5, 5}, Case{-0.01, 2}, Case{2.0, 0}, Case{0.0, 0},
                         Case{NAN, 0}, Case{INFINITY, 0}}) {
        TgInqRetTol = c.tolerance;
        int digits = -1;
        const double got = diGetInqRetTol(&digits);
        EXPECT_EQ(digits, c.digits) << c.tolerance;
        if (!std::isnan(c.tolerance)) {
            EXPECT_EQ(got, c.tolerance);
        }
    }
    // The loop leaves INFINITY in the global, which equals itself; a list ending in NAN would make
    // this comparison fail.
    EXPECT_EQ(diGetInqRetTol(nullptr), TgInqRetTol);
}

TEST_F(StateSetters, NestedWireOverridesKeepTheOutermostKind)
{
    const DwireAt red{0, {255, 0, 0}, 4, 5}, blue{0, {0, 0, 255}, 6, 7};
    // The return value is the nesting depth. Kind 1 overrides the colour; the inner push raises
    // the depth to 2, but neither its kind 3 nor its blue takes effect while the outer one is
    // open.
    EXPECT_EQ(diOrWireAt(&red, 1), 1);
    EXPECT_EQ(diOrWireAt(&blue, 3), 2);
    const DwireAt mine{9, {1, 1, 1}, 2, 3};
    DwireAt out{};
    EXPECT_EQ(diOrGetWireAt(&out, &mine), &out);
    // Colour of the outer override; everything else the caller's.
    EXPECT_TRUE(same(out.color, {255, 0, 0}));
    EXPECT_EQ(out.style, 2);
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.flags, 9);
    EXPECT_EQ(diOrWireAt(nullptr, 0), 1);
    // A null pointer takes one level off, and the depth stops at 0 however often it is called.
    EXPECT_EQ(diOrWireAt(nullptr, 0), 0);
    EXPECT_EQ(diOrWireAt(nullptr, 0), 0);
    // A new outermost push records its own kind.
    diOrWireAt(&blue, 2);
    // Kind 2 takes the style, 6, from the override and leaves the caller's colour.
    diOrGetWireAt(&out, &mine);
    EXPECT_EQ(out.style, 6);
    EXPECT_TRUE(same(out.color, {1, 1, 1}));
    diOrWireAt(&blue, 0);
    diOrWireAt(nullptr, 0);
    diOrWireAt(nullptr, 0);
}

TEST_F(StateSetters, RainbowColoursAlongTheTable)
{
    struct Case {
        double v;
        _Dcolor color;
    };
    for (const Case c : {Case{-1, {255, 0, 0}}, Case{0, {255, 0, 0}}, Case{1.0 / 12, {254, 76, 0}},
                         Case{0.5, {0, 255, 0}}, Case{1, {150, 0, 255}}, Case{7, {150, 0, 255}},
                         Case{NAN, {255, 0, 0}}}) {
        _Dcolor out{};
        EXPECT_EQ(diRainbowColor(&out, c.v), &out);
        EXPECT_TRUE(same(out, c.color)) << c.v << ": " << int(out.r) << " " << int(out.g) << " " << int(out.b);
    }
}

TEST_F(StateSetters, AxisColoursOfDirections)
{
    struct Case {
        double dir[3];
        bool framed;
        int index;
        _Dcolor color;
    };
    _Dmatrix3 frame{};
    // Frame axes: x along world y, y along world x, z along world z.
    frame.m[1][0] = 1;
    frame.m[0][1] = 1;
    frame.m[2][2] = 1;
    // The index is 2 along x, 1 along y, 8 along z and 4 for an oblique direction, whatever the
    // sign. With the frame, world -y lies along the frame's x axis and so turns red. The oblique
    // direction keeps index 4 and its colour, although its components in the frame swap to 0.8 and
    // 0.6.
    const Case cases[] = {
        {{0, 0, -1}, false, 8, {0, 0, 255}},
        {{1, 0, 0}, false, 2, {255, 0, 0}},
        {{0, 1, 0}, false, 1, {0, 255, 0}},
        {{0.6, 0.8, 0}, false, 4, {160, 96, 0}},
        {{0, -1, 0}, true, 2, {255, 0, 0}},
        {{1, 0, 0}, true, 1, {0, 255, 0}},
        {{0.6, 0.8, 0}, true, 4, {160, 96, 0}},
    };
    for (const Case& c : cases) {
        int index = -1;
        _Dcolor color{};
        EXPECT_EQ(diDirColor(c.dir, c.framed ? &frame : nullptr, &index, &color), 0);
        EXPECT_EQ(index, c.index) << c.dir[0] << " " << c.dir[1] << " " << c.dir[2];
        EXPECT_TRUE(same(color, c.color)) << c.dir[0] << " " << c.dir[1] << " " << c.dir[2];
    }
}

TEST_F(StateSetters, FastEchoBrightensOrFadesTheFace)
{
    DshadeAt at{};
    at.frontColor = {10, 100, 250};
    at.transparency = 50;
    pub().fastEcho[1] = 200;
    pub().fastEcho[4] = 0;
    diFastEchoSetFaceAt(&at);
    // 200 is added to each channel and the sum stops at 255: 10 becomes 210, while 100 and 250
    // both reach the limit.
    EXPECT_TRUE(same(at.frontColor, {210, 255, 255}));
    EXPECT_TRUE(same(at.backColor, at.frontColor));
    pub().fastEcho[4] = 1;
    diFastEchoSetFaceAt(&at);
    // With 200 / 255 = 0.784 this is 39.2 + 21.6 = 60.8, cut to 60. It relies on the brightening
    // call having left the transparency at 50.
    EXPECT_EQ(at.transparency, int(50 * 200 / 255.0 + (1 - 200 / 255.0) * 100));
}

std::vector<std::string> gTexts;
int recordText(const float*, const char* text)
{
    gTexts.emplace_back(text);
    return 0;
}
std::vector<std::string> gEvents;
int recordEvent(void*, void*, void* c)
{
    gEvents.emplace_back(static_cast<const char*>(c));
    return 0;
}
int pointInputOn() { return 1; }

TEST_F(StateSetters, BlankedEntitySwitchShowsItsTextsInOrder)
{
    pub().devTable.text = recordText;
    pub().revVis = 1;
    diRevVis();
    diRevVis();
    EXPECT_EQ(gTexts, (std::vector<std::string>{"Unblanked entities are shown", "Blanked entities are shown"}));
    EXPECT_EQ(pub().revVis, 1);
    EXPECT_EQ(pub().drawMode, 1);
}

TEST_F(StateSetters, ShiftKeyPostsItsEventOnlyDuringPointInput)
{
    pub().eventTable.strEvent = recordEvent;
    EXPECT_EQ(diKeyEvt(nullptr, 0, 16, nullptr), 1) << "no point input by default";
    EXPECT_EQ(diKeyEvt(nullptr, 0, 17, nullptr), 0);
    TgDspPtrs.pointInputActive = pointInputOn;
    // Only bit 32 is set, so the argument has to arrive in 64 bits: cut to 32 it would be 0. This
    // call gives the press event and the next, with 1, the click.
    EXPECT_EQ(diKeyEvt(nullptr, 0x100000000LL, 16, nullptr), 0);
    EXPECT_EQ(diKeyEvt(nullptr, 1, 16, nullptr), 0);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"PntShiftPress", "PntShiftClicked"}));
}

TEST_F(StateSetters, TraversalExitEscapesOnlyItsOwnTraversal)
{
    pub().travId = 7;
    TgEscapeFlag = TgEchoEscaped = 0;
    diTravExit(nullptr, nullptr, 6);
    EXPECT_EQ(TgEscapeFlag, 0);
    diTravExit(nullptr, nullptr, 7);
    EXPECT_EQ(TgEscapeFlag, 1);
    EXPECT_EQ(TgEchoEscaped, 1);
    // The flags are globals, and one left set could escape a later traversal.
    TgEscapeFlag = TgEchoEscaped = 0;
}

std::vector<_Dline3> gEdges;
int recordEdge(int, void* record)
{
    // The record is copied because it belongs to the caller, which may reuse it for the next edge.
    gEdges.push_back(*static_cast<_Dline3*>(record));
    return 0;
}

TEST_F(StateSetters, BoxEdgesAndBoxesOfPointsAndFacets)
{
    pub().primTable.line3 = recordEdge;
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 2, 3};
    diBoxDraw(p0, p1);
    ASSERT_EQ(gEdges.size(), 12u);
    double total = 0;
    for (const _Dline3& e : gEdges) {
        EXPECT_EQ(e.head.flags & 1, 1);
        total += std::fabs(e.p2[0] - e.p1[0]) + std::fabs(e.p2[1] - e.p1[1]) + std::fabs(e.p2[2] - e.p1[2]);
    }
    // Four edges run along each axis, 24 units in all. An edge drawn as a diagonal would make the
    // sum larger although the count stayed at twelve.
    EXPECT_EQ(total, 4 * (1 + 2 + 3));

    const float points[] = {1, 5, -2, -3, 4, 7};
    float mn[3], mx[3];
    diGetBbox(2, points, mn, mx);
    EXPECT_EQ(mn[0], -3);
    EXPECT_EQ(mx[2], 7);
    float mn2[2] = {0, 0}, mx2[2] = {0, 0};
    diGetBbox2(2, points, mn2, mx2);
    // The points are still read three floats apart: y is 5 and 4, so the minimum is 4. The zero
    // the array started with must not count as a point.
    EXPECT_EQ(mn2[1], 4);
    diGetBbox(0, points, mn, mx);
    // No points leave the box inside out, minimum above maximum, which tells it from a real box.
    EXPECT_EQ(mn[0], 1e12f);
    EXPECT_EQ(mx[0], -1e12f);
    // Normals (the 100s) are not vertices.
    const float facet[18] = {0, 0, 0, 100, 100, 100, 1, 0, 0, 100, 100, 100, 0, 2, 0, 100, 100, 100};
    diGetFctBbox(1, facet, mn, mx);
    EXPECT_EQ(mx[0], 1);
    EXPECT_EQ(mx[1], 2);
    EXPECT_EQ(mx[2], 0);
}

TEST_F(StateSetters, ScreenResolutionAndTextWidth)
{
    TqConfigSet("Tq.ScreenDpi", "120");
    const int dpi = diDeviceScreenDPI();
    EXPECT_GT(dpi, 0);
    int w, h, wmm, hmm;
    PlScreenSize(&w, &h);
    PlScreenSizeMM(&wmm, &hmm);
    // The expected value comes from the screen's pixels and millimetres, not from the configured
    // 120. Each direction is cut to a whole number before the smaller is taken: 1024 pixels over
    // 254 mm give 102.
    EXPECT_EQ(dpi, std::min(int(float(w) / wmm * 25.4f), int(float(h) / hmm * 25.4f)));
    EXPECT_EQ(diDeviceScreenPixelRatio(), 1.0f);
    EXPECT_GT(diGetScreenSymbTextWidth("Width"), diGetScreenSymbTextWidth("W"));
    EXPECT_EQ(diGetScreenSymbTextWidth(""), 0.0);
}

}  // namespace
