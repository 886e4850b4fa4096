// Display utilities: clipping, colours, polygon classes, spheres, the
// transparency pass test, highlight faces, culling and display limits.
#include <morvel/disp/globals.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Returns a reference, so a switch or counter written through it is what the library call on the
// next line reads.
YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

// ---- diLineClip -------------------------------------------------------------

struct ClipCase {
    // Becomes the suffix of the generated test name through the lambda that ends the table, so it
    // must be unique and hold only letters, digits or underscores.
    const char* name;
    float p0[2], p1[2];
    int result;
    // Expected ends of the clipped segment. They stay empty for rejected cases, where they are not
    // read.
    float q0[2], q1[2];
};

class LineClip : public ::testing::TestWithParam<ClipCase> {};

// Runs once for each row of the table below. The ends are compared in order, so a clip that
// swapped them would fail the backward cases.
TEST_P(LineClip, ClipsToTheRectangleKeepingTheDirection)
{
    const ClipCase& c = GetParam();
    const float rect[4] = {0, 100, 0, 100};
    // Values no row expects, so an output that diLineClip leaves unwritten fails the comparison.
    float q0[2] = {-999, -999}, q1[2] = {-999, -999};
    ASSERT_EQ(diLineClip(c.p0, c.p1, rect, q0, q1), c.result);
    if (c.result == DI_CLIP_REJECTED) return;
    EXPECT_NEAR(q0[0], c.q0[0], 1e-3);
    EXPECT_NEAR(q0[1], c.q0[1], 1e-3);
    EXPECT_NEAR(q1[0], c.q1[0], 1e-3);
    EXPECT_NEAR(q1[1], c.q1[1], 1e-3);
}

// Rows worth working through: diagonalStartOut rises 10 over 100, so it enters x = 0 at y = 55.
// missesTheCorner reaches x = 0 at y = 103.3, above the rectangle, and is rejected although no
// single side has both ends outside it. acrossTopAndRight runs along x + y = 200, which touches
// only (100, 100), so both ends move to that one point. withinSlack is 0.005 outside and keeps its
// ends where they are instead of being pulled to the border.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineClip,
    ::testing::Values(
        ClipCase{"inside", {10, 10}, {90, 20}, DI_CLIP_UNCHANGED, {10, 10}, {90, 20}},
        ClipCase{"withinSlack", {-0.005f, 50}, {100.005f, 60}, DI_CLIP_UNCHANGED, {-0.005f, 50}, {100.005f, 60}},
        ClipCase{"beyondOneSide", {-10, 10}, {-5, 90}, DI_CLIP_REJECTED, {}, {}},
        ClipCase{"missesTheCorner", {-10, 90}, {20, 130}, DI_CLIP_REJECTED, {}, {}},
        ClipCase{"horizontalThrough", {-10, 5}, {110, 5}, DI_CLIP_BOTH_MOVED, {0, 5}, {100, 5}},
        ClipCase{"horizontalBackward", {110, 5}, {-10, 5}, DI_CLIP_BOTH_MOVED, {100, 5}, {0, 5}},
        ClipCase{"horizontalStartOut", {-10, 5}, {50, 5}, DI_CLIP_START_MOVED, {0, 5}, {50, 5}},
        ClipCase{"verticalEndOut", {40, 50}, {40, 150}, DI_CLIP_END_MOVED, {40, 50}, {40, 100}},
        ClipCase{"verticalBackward", {40, 150}, {40, -50}, DI_CLIP_BOTH_MOVED, {40, 100}, {40, 0}},
        ClipCase{"diagonalStartOut", {-50, 50}, {50, 60}, DI_CLIP_START_MOVED, {0, 55}, {50, 60}},
        ClipCase{"diagonalAcross", {-50, 0}, {150, 100}, DI_CLIP_BOTH_MOVED, {0, 25}, {100, 75}},
        ClipCase{"diagonalAcrossBackward", {150, 100}, {-50, 0}, DI_CLIP_BOTH_MOVED, {100, 75}, {0, 25}},
        ClipCase{"acrossTopAndRight", {50, 150}, {150, 50}, DI_CLIP_BOTH_MOVED, {100, 100}, {100, 100}},
        ClipCase{"throughTwoCorners", {-10, -10}, {110, 110}, DI_CLIP_BOTH_MOVED, {0, 0}, {100, 100}},
        ClipCase{"throughTwoCornersBackward", {110, 110}, {-10, -10}, DI_CLIP_BOTH_MOVED, {100, 100}, {0, 0}},
        ClipCase{"outThroughACorner", {50, 50}, {150, 150}, DI_CLIP_END_MOVED, {50, 50}, {100, 100}},
        ClipCase{"inThroughACorner", {-20, 120}, {50, 50}, DI_CLIP_START_MOVED, {0, 100}, {50, 50}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(LineClipSwitch, OffCopiesTheSegment)
{
    // With the switch at 0 the rectangle is ignored: x = -500 and x = 700 come back as given, and
    // the result is the same code as for a segment that lies inside.
    pub().lineClipOn = 0;
    const float p0[2] = {-500, 3}, p1[2] = {700, 4}, rect[4] = {0, 100, 0, 100};
    float q0[2], q1[2];
    EXPECT_EQ(diLineClip(p0, p1, rect, q0, q1), DI_CLIP_UNCHANGED);
    EXPECT_EQ(q0[0], -500);
    EXPECT_EQ(q1[0], 700);
}

// ---- Colours ------------------------------------------------------------------

TEST(Colors, RgbToHslAndBack)
{
    struct Case {
        float r, g, b, h, s, l;
    };
    // Worked row: (0.2, 0.4, 0.8) has lightness (0.8 + 0.2) / 2 = 0.5, saturation 0.6 / 1 = 0.6
    // and hue 240 - 60 x 0.2 / 0.6 = 220. Grey has no hue or saturation, and both are expected as
    // 0.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 0.5f},      {0, 0, 1, 240, 1, 0.5f}, {0, 1, 0, 120, 1, 0.5f},
        {1, 0, 1, 300, 1, 0.5f},    {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {0.2f, 0.4f, 0.8f, 220, 0.6f, 0.5f}, {0.9f, 0.8f, 0.7f, 30, 0.5f, 0.8f},
    };
    for (const Case& c : cases) {
        float h, s, l;
        // Both conversions return the address of their middle output, here the saturation and
        // below the green.
        EXPECT_EQ(diColorRGB2HSL(c.r, c.g, c.b, &h, &s, &l), &s);
        EXPECT_NEAR(h, c.h, 1e-3) << c.r << c.g << c.b;
        EXPECT_NEAR(s, c.s, 1e-5) << c.r << c.g << c.b;
        EXPECT_NEAR(l, c.l, 1e-6) << c.r << c.g << c.b;
        float r, g, b;
        // Feeds back the computed values, not the table's, so this is a true round trip.
        EXPECT_EQ(diColorHSL2RGB(h, s, l, &r, &g, &b), &g);
        EXPECT_NEAR(r, c.r, 1e-5);
        EXPECT_NEAR(g, c.g, 1e-5);
        EXPECT_NEAR(b, c.b, 1e-5);
    }
    float h, s, l;
    // Takes channels from 0 to 255 and must agree with the float version for pure blue.
    diColorIntRGB2HSL(0, 0, 255, &h, &s, &l);
    EXPECT_FLOAT_EQ(h, 240);
    uint8_t r, g, b;
    diColorHSL2UcharRGB(240, 1, 0.5f, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    diColorHSL2UcharRGB(30, 0.5f, 0.8f, &r, &g, &b);
    EXPECT_EQ(r, 229);  // 0.9 x 255 = 229.5, truncated
}

TEST(Colors, TwoInOneBytesDecodeAndEncodeThroughTheTables)
{
    uint8_t color = 0, level = 0, byte = 0;
    // The byte holds a table index in its upper three bits and the level in its lower five: 0x45
    // is 2 x 32 + 5, and index 2 decodes to colour 17.
    diDecodeClr2in1(&color, &level, 0x45);
    EXPECT_EQ(color, 17);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(diEncodeClr2in1(17, 5, &byte), 17);
    EXPECT_EQ(byte, 0x45);
    // Colour 8 is stored as index 3, giving 3 x 32 + 0 = 0x60, and index 3 decodes to 16.
    EXPECT_EQ(diEncodeClr2in1(8, 0, &byte), 8);
    EXPECT_EQ(byte, 0x60);
    diDecodeClr2in1(&color, &level, byte);
    EXPECT_EQ(color, 16);  // the tables are not inverse for every colour
    // Level 37 is 32 + 5. Without the mask its extra bit would spill into the colour index.
    EXPECT_EQ(diEncodeClr2in1(2, 37, &byte), 2);
    EXPECT_EQ(byte, 1 * 32 + 5);  // the level keeps its low five bits

    // The colours that both tables name survive the byte with every level.
    for (int c : {2, 6, 16, 17})
        for (int lv : {0, 17, 31}) {
            // Stops at a failed encode, since the decode below would then read a byte left from
            // the previous round.
            ASSERT_EQ(diEncodeClr2in1(c, lv, &byte), c);
            diDecodeClr2in1(&color, &level, byte);
            EXPECT_EQ(color, c) << c;
            EXPECT_EQ(level, lv) << c;
        }

    // A marker value: a refused colour has to return -1 and leave the caller's byte as it was.
    byte = 0xAB;
    for (int bad : {-1, 20, 255}) {
        EXPECT_EQ(diEncodeClr2in1(bad, 3, &byte), -1) << bad;
        EXPECT_EQ(byte, 0xAB) << bad;
    }
}

// ---- Polygons and spheres -----------------------------------------------------

TEST(Polygons, ConvexityClasses)
{
    // Corners are x, y pairs in order. Counterclockwise gives the positive class, and the same
    // square walked the other way gives the negative one.
    const float ccw[] = {0, 0, 10, 0, 10, 10, 0, 10};
    const float cw[] = {0, 0, 0, 10, 10, 10, 10, 0};
    // The edges cross, so two corners turn one way and two the other.
    const float bowTie[] = {0, 0, 10, 10, 10, 0, 0, 10};
    // The corner at (5, 2) is pushed inwards and turns against the rest.
    const float dented[] = {0, 0, 10, 0, 5, 2, 10, 10, 0, 10};
    // A pentagram goes round twice, 720 degrees in total, so comparing the signs of the turns is
    // not enough to rule it out.
    const float star[] = {0, 10, 6, -8, -9, 3, 9, 3, -6, -8};  // every turn the same way
    const float line[] = {0, 0, 5, 0, 10, 0};
    const float repeated[] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Six corners with two repeated ones. The zero-length edges must not count as turns or hide
    // the direction.
    const float startRepeated[] = {0, 0, 0, 0, 10, 0, 10, 10, 10, 10, 0, 10};
    EXPECT_EQ(diClassifyPolygon2(4, ccw), DI_POLY_CONVEX_POSITIVE);
    EXPECT_EQ(diClassifyPolygon2(4, cw), DI_POLY_CONVEX_NEGATIVE);
    EXPECT_EQ(diClassifyPolygon2(4, bowTie), DI_POLY_NOT_CONVEX);
    EXPECT_EQ(diClassifyPolygon2(5, dented), DI_POLY_NOT_CONVEX);
    EXPECT_EQ(diClassifyPolygon2(5, star), DI_POLY_NOT_CONVEX);
    EXPECT_EQ(diClassifyPolygon2(3, line), DI_POLY_CONVEX_DEGENERATE);
    EXPECT_EQ(diClassifyPolygon2(4, repeated), DI_POLY_CONVEX_DEGENERATE);
    // Only the first two points of the square are passed, and fewer than three corners enclose
    // nothing.
    EXPECT_EQ(diClassifyPolygon2(2, ccw), DI_POLY_CONVEX_DEGENERATE);
    EXPECT_EQ(diClassifyPolygon2(6, startRepeated), DI_POLY_CONVEX_POSITIVE);
}

TEST(Spheres, AroundABoxAndCompared)
{
    // Limits are ordered as minimum and maximum for x, then y, then z, so the centre is (1, 2,
    // 11).
    const TsLim3 box = {-1, 3, 0, 4, 10, 12};
    float s[4];
    EXPECT_EQ(diDispGetSphere(s, &box), s);
    EXPECT_FLOAT_EQ(s[0], 1);
    EXPECT_FLOAT_EQ(s[1], 2);
    EXPECT_FLOAT_EQ(s[2], 11);
    EXPECT_FLOAT_EQ(s[3], 3);  // half of sqrt(16 + 16 + 4)
    // Differs from s only by 0.05 in the z of the centre, which lies between the two tolerances
    // below.
    float t[4] = {1, 2, 11.05f, 3};
    EXPECT_EQ(diSphereSame(0.1, s, t), 1);
    EXPECT_EQ(diSphereSame(0.01, s, t), 0);
}

// ---- Transparency pass test -----------------------------------------------------

class TransCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests set flags through TgDspPtrs and do not all put them back, so this comes before
        // each one.
        diDspPtrsInit();
        v.curDevice = 0;
        // Class 1 items are counted in transSkippedFaces and class 3 items in transSkippedOther.
        // Class 2 is not left out at all.
        v.drawClass = 1;
        v.itemTransOn = 0;
        v.transSkippedFaces = v.transSkippedOther = 0;
    }
    YkDispPubVars& v = pub();
};

TEST_F(TransCheck, OpaquePassesLeaveTransparentItemsOutAndRecordIt)
{
    // In pass 1 an item with transparency above 0 is left out, which is answered by 1, and the
    // counter for its class records it.
    v.drawPass = 1;
    EXPECT_EQ(diDrawTransCheck(50), 1);
    EXPECT_EQ(v.transSkippedFaces, 1);
    EXPECT_EQ(v.transSkippedOther, 0);
    EXPECT_EQ(diDrawTransCheck(0), 0);
    v.drawClass = 3;
    EXPECT_EQ(diDrawTransCheck(50), 1);
    EXPECT_EQ(v.transSkippedOther, 1);

    *TgDspPtrs.hostMode = 1;
    // With the host mode set, the same item is drawn in the same pass.
    EXPECT_EQ(diDrawTransCheck(50), 0);
    *TgDspPtrs.hostMode = 0;
    *TgDspPtrs.allTransparent = 1;
    // This flag makes an item with transparency 0 count as transparent, so the opaque pass leaves
    // it out too.
    EXPECT_EQ(diDrawTransCheck(0), 1);
}

TEST_F(TransCheck, SomePassesDrawEverythingAndWiresAndPicksAreNeverLeftOut)
{
    for (int pass : {3, 4, 7, 9, 13, 14}) {
        v.drawPass = pass;
        EXPECT_EQ(diDrawTransCheck(50), 0) << pass;
    }
    v.drawPass = 1;
    v.drawClass = 2;
    EXPECT_EQ(diDrawTransCheck(50), 0);
    v.drawClass = 1;
    // Back in class 1 and pass 1, the device alone now keeps the item in.
    v.curDevice = 1;
    EXPECT_EQ(diDrawTransCheck(50), 0);
    // No call in this test left anything out, so the record must still be empty.
    EXPECT_EQ(v.transSkippedFaces, 0);
}

TEST_F(TransCheck, TheTransparentPassDrawsOnlyTransparentItems)
{
    // Pass 2 mirrors pass 1: transparency 50 is drawn and 0 is left out.
    v.drawPass = 2;
    EXPECT_EQ(diDrawTransCheck(50), 0);
    EXPECT_EQ(diDrawTransCheck(0), 1);
    *TgDspPtrs.allTransparent = 1;
    EXPECT_EQ(diDrawTransCheck(0), 0);
    *TgDspPtrs.transPassOff = 1;
    // Switching the pass off outranks allTransparent and leaves out even an item of 50.
    EXPECT_EQ(diDrawTransCheck(50), 1);
}

TEST_F(TransCheck, TheFaceOverrideAndTheItemTransparencyDecide)
{
    DshadeAt over{};
    over.transparency = 40;
    TgDspPtrs.faceOverride = &over;
    *TgDspPtrs.faceOverrideOn = 1;
    v.itemTransOn = 1;
    v.itemTrans = 0;
    v.drawPass = 1;
    EXPECT_EQ(diDrawTransCheck(0), 1);  // the override's 40 counts
    // The check also writes the override's value back, so later reads of itemTrans see 40.
    EXPECT_EQ(v.itemTrans, 40);
    v.drawPass = 2;
    EXPECT_EQ(diDrawTransCheck(0), 0);
    *TgDspPtrs.faceOverrideOn = 0;
    // Needed because the first check stored 40 here. With the override off, this 0 is used in
    // place of the argument 80, and pass 2 leaves the item out.
    v.itemTrans = 0;
    EXPECT_EQ(diDrawTransCheck(80), 1);  // the item's own 0 wins
}

TEST(HiliteFace, TakesTheRecordWithHighlightMaterial)
{
    DshadeAt in{};
    in.transparency = 30;
    in.diffusePct = 10;
    in.specularPct = 20;
    in.frontColor = {1, 2, 3};
    in.specularColor = {9, 9, 9};
    // Left uninitialised on purpose, so each field read below must have been written by the call.
    DshadeAt out;
    EXPECT_EQ(diHiliteColorFace(&out, &in), &out);
    EXPECT_EQ(out.transparency, 30);
    EXPECT_EQ(out.diffusePct, 70);
    EXPECT_EQ(out.specularPct, 0);
    EXPECT_EQ(out.emissionPct, 100);
    // The specular colour is replaced by the front colour, whose blue is 3, not kept at the
    // input's 9.
    EXPECT_EQ(out.specularColor.b, 3);
    EXPECT_EQ(in.diffusePct, 10);
}

// ---- Culling --------------------------------------------------------------------

TEST(Culling, SmallObjectsAgainstHalfThePixels)
{
    // Initial view: 2 pixels a unit.
    EXPECT_EQ(diDispSkipSmall(2.0f, 10), 1);
    // 3 units make 6 pixels, more than half of 10. The 2 units above make 4 and are skipped.
    EXPECT_EQ(diDispSkipSmall(3.0f, 10), 0);
}

TEST(Culling, OffScreenTestsTheSidesOfTheViewVolume)
{
    YkDispPubVars& v = pub();
    v.devMode = 0;
    // Sets up the side planes from the current view, so it has to run before the first test
    // against them.
    diViewSetPipe();  // half sizes 100 x 100 around the origin
    // Its depth reaches far beyond the view's front and back, which must not matter because only
    // the sides are tested.
    const TsLim3 inside = {-10, 10, -10, 10, -500, 500};
    const TsLim3 right = {120, 130, -10, 10, 0, 1};
    const TsLim3 across = {90, 130, -10, 10, 0, 1};
    float s[4];
    EXPECT_EQ(diDispSkipOffScreen(diDispGetSphere(s, &inside), &inside), 0);
    // The sphere is optional. Without one the box alone decides.
    EXPECT_EQ(diDispSkipOffScreen(nullptr, &inside), 0);
    EXPECT_EQ(diDispSkipOffScreen(diDispGetSphere(s, &right), &right), 1);
    EXPECT_EQ(diDispSkipOffScreen(nullptr, &right), 1);
    EXPECT_EQ(diDispSkipOffScreen(diDispGetSphere(s, &across), &across), 0);
    // A sphere that crosses a side leaves the decision to the box.
    const float loose[4] = {105, 0, 0, 20};
    // The sphere spans x from 85 to 125 and so crosses the side at 100, but the box starts at 120
    // and is wholly outside.
    EXPECT_EQ(diDispSkipOffScreen(loose, &right), 1);

    // The planes follow the view: move it 100 to the right.
    _Dmatrix3 frame = TgIdentMat;
    // The copied identity carries flag 1, which no longer fits once a translation is stored.
    frame.flag = 0;
    frame.m[0][3] = 100;
    v.curView->frame = frame;
    // The planes are not recomputed by the change of frame itself. Afterwards the view covers x
    // from 0 to 200.
    diViewSetPipe();
    EXPECT_EQ(diDispSkipOffScreen(nullptr, &right), 0);
    const TsLim3 left = {-30, -10, 0, 1, 0, 1};
    EXPECT_EQ(diDispSkipOffScreen(nullptr, &left), 1);
}

// ---- Display limits -------------------------------------------------------------

TEST(Limits, AddGrowsTheDrawInProgressUnderTheModellingMatrix)
{
    YkDispPubVars& v = pub();
    // Empty limits have the minimum far above the maximum, so the first box added replaces all six
    // sides.
    diDispLimitsInit(&v.dispLimitsDraw);
    EXPECT_EQ(v.dispLimitsDraw.xmin, 1e12f);
    EXPECT_EQ(v.dispLimitsDraw.zmax, -1e12f);
    v.modelMat = TgIdentMat;
    v.modelMat.m[0][3] = 5;  // numbers count whatever the flag says
    const _Dlimit3 box = {0, 1, 2, 3, 4, 6};
    EXPECT_EQ(diDispLimitAdd(&box, 10, 150), 0);
    EXPECT_EQ(v.dispLimitsDraw.xmin, 5);
    EXPECT_EQ(v.dispLimitsDraw.xmax, 6);
    EXPECT_EQ(v.dispLimitsDraw.ymin, 2);
    EXPECT_EQ(v.dispLimitsDraw.zmax, 6);
    EXPECT_EQ(v.dispLimitsExtra[0], 10);
    EXPECT_EQ(v.dispLimitsExtra[2], -1e12);  // 150 is too large
    // Each extra value keeps its largest accepted input: 3 does not replace 10, while -99 does
    // replace -1e12.
    EXPECT_EQ(diDispLimitAdd(&box, 3, -99), 0);
    EXPECT_EQ(v.dispLimitsExtra[0], 10);
    EXPECT_EQ(v.dispLimitsExtra[2], -99);

    // Frozen limits still answer 0 but ignore the box, which would otherwise move xmax to 205.
    v.limitsFrozen = 1;
    const _Dlimit3 far = {100, 200, 0, 0, 0, 0};
    EXPECT_EQ(diDispLimitAdd(&far, 50, 50), 0);
    EXPECT_EQ(v.dispLimitsDraw.xmax, 6);
}

TEST(Limits, MergeTakesTheOuterSides)
{
    const _Dlimit3 a = {0, 1, -5, 2, 3, 4}, b = {-1, 0.5f, 0, 7, 3.5f, 9};
    _Dlimit3 out = a;
    // The output may be the same record as the first input.
    EXPECT_EQ(diMergeLimits(&out, &out, &b), &out);
    const _Dlimit3 expected = {-1, 1, -5, 7, 3, 9};
    // A bytewise comparison is exact enough here because each side is copied from an input, not
    // calculated.
    EXPECT_EQ(0, std::memcmp(&out, &expected, sizeof out));
}

}  // namespace
