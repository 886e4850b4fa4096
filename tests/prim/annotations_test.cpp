// Annotations measured for zoom-all and left out of plots; constraint
// icons placed around their point, left out wholly outside the view, and
// the palette colour nearest a colour.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/screen_draw.h>
#include <morvel/disp/text.h>
#include <morvel/disp/zoom.h>

#include "gl/screen_test.h"

#include <vector>

namespace {

using morvel::test::ScreenTest;

class Annotations : public ScreenTest {};

// A stream that opens with its text box, in view extents: -1 .. 1 by
// -0.5 .. 0.5 about the anchor.
const float kBoxedStream[] = {1, 13, -1, -0.5f, 1, 0.5f, 0, 0};
// A stream that opens with something else: no box to measure.
const float kPlainStream[] = {1, 2, 0, 0, 0, 0, 0, 0};

_Danno anno(const float* stream, float x, float y)
{
    _Danno a{};
    a.wire = {1, {255, 255, 255}, 0, 1};
    a.anchor[0] = x;
    a.anchor[1] = y;
    a.length = 8;
    a.stream = stream;
    return a;
}

int drawBoxed(int)
{
    _Danno a = anno(kBoxedStream, 0, 0);
    return YkDispPubVars::get(nullptr).primTable.anno(&a);
}

int drawPlainAndLine(int)
{
    DispPrimTable& prims = YkDispPubVars::get(nullptr).primTable;
    _Danno a = anno(kPlainStream, 50, 0);
    prims.anno(&a);
    _Dline3 line{{}, {0, 0, 0}, {100, 0, 0}};
    return prims.line3(0, &line);
}

DispAppFunc asDraw(int (*f)(int)) { return reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(f)); }

TEST_F(Annotations, TextBoxCornersReachZoomAll)
{
    diSetAppFuncPtr(0, asDraw(drawBoxed), 0, nullptr);
    ASSERT_EQ(diZoomAll(0), 0);
    // The box spans two extents of 128 across x.
    EXPECT_NEAR(view().extent, 256.0 * 1.05, 2.0);
    EXPECT_NEAR(view().frame.m[0][3], 0.0, 0.5);
}

TEST_F(Annotations, AnnotationWithoutABoxAddsOnlyItsAnchor)
{
    diSetAppFuncPtr(0, asDraw(drawPlainAndLine), 0, nullptr);
    ASSERT_EQ(diZoomAll(0), 0);
    EXPECT_NEAR(view().extent, 100.0 * 1.05, 1.0);
    EXPECT_NEAR(view().frame.m[0][3], 50.0, 0.5);
}

int gStreams = 0;
int countStream(void*)
{
    ++gStreams;
    return 0;
}

TEST_F(Annotations, NotDrawnWhilePrinting)
{
    pub().primTable.copious2 = countStream;
    _Danno a = anno(kPlainStream, 0, 0);
    TgPrintActive = 1;
    EXPECT_EQ(drAnno(&a), 0);
    EXPECT_EQ(gStreams, 0);
    TgPrintActive = 0;
    EXPECT_EQ(drAnno(&a), 0);
    EXPECT_EQ(gStreams, 1);
}

std::vector<_DtextureQuad2> gQuads;
int recordQuad(void* r)
{
    gQuads.push_back(*static_cast<_DtextureQuad2*>(r));
    return 0;
}

TEST_F(Annotations, ConstraintIconsAroundTheirPointAndNoneOutsideTheView)
{
    pub().primTable.textureQuad2 = recordQuad;
    pub().drawClass = 3;
    _Dcns2 c{};
    c.image = "ICON007.png";
    c.windowPixels = 1;
    c.point[0] = 60;
    c.point[1] = 50;
    c.iconWidth = c.iconHeight = 20;
    c.placement = 2;
    ASSERT_EQ(drCns2(&c), 0);
    ASSERT_EQ(gQuads.size(), 1u);
    // Placement 2: right of the point by 0.8 s, s = 1.4 w, centred in y.
    EXPECT_FLOAT_EQ(gQuads[0].origin[0], 60 + 0.8f * 28);
    EXPECT_FLOAT_EQ(gQuads[0].origin[1], 40);
    EXPECT_EQ(gQuads[0].textureMode, 4);
    EXPECT_STREQ(gQuads[0].imageName, "ICON007.png");
    EXPECT_EQ(gQuads[0].colorKeyOn, TgDispTransIcon ? 1 : 0);

    gQuads.clear();
    for (float x : {-200.0f, 400.0f}) {
        c.point[0] = x;
        EXPECT_EQ(drCns2(&c), 0);
    }
    EXPECT_TRUE(gQuads.empty());
}

TEST_F(Annotations, NearestPaletteColour)
{
    int index = -1;
    EXPECT_EQ(nearestPaletteColor(255, 255, 255, &index), 15);
    EXPECT_EQ(nearestPaletteColor(0, 0, 0, &index), 16);
    // Any other colour: the nearest of entries 1 to 19, the first on ties.
    const _Dcolor target = TgColorEnv.palette[7];
    EXPECT_EQ(nearestPaletteColor(target.r, target.g, target.b, &index) , [&] {
        for (int i = 1; i <= 19; ++i) {
            const _Dcolor& c = TgColorEnv.palette[i];
            if (c.r == target.r && c.g == target.g && c.b == target.b)
                return i;
        }
        return -1;
    }());
    nearestPaletteColor(0, 0, 1, &index);
    EXPECT_GE(index, 1);
    EXPECT_LE(index, 19);
}

std::vector<DwireAt> gAttributes;
int recordAttributes(const DwireAt* at)
{
    gAttributes.push_back(*at);
    return 0;
}

TEST_F(Annotations, NumberColourIndexBeyondThePaletteTakesTheFirstEntry)
{
    pub().devTable.setAttributes = recordAttributes;
    const _Dpt3f at{10, 10, 0};
    for (uint8_t index : {uint8_t(16), uint8_t(200)})
        EXPECT_EQ(diDrawCns2Text(&at, "3", TQ_SYSTEM_PIX_FONT, 8, index), 0);
    ASSERT_EQ(gAttributes.size(), 2u);
    EXPECT_EQ(gAttributes[0].color.r, TgColorEnv.palette[16].r);
    EXPECT_EQ(gAttributes[1].color.g, TgColorEnv.palette[0].g);
    EXPECT_EQ(gAttributes[1].width, 1);
}

}  // namespace
