// Primitives drawn through the primitive table on real GL, and zoom to
// everything measuring them on the bounding-box device.
#include <gtest/gtest.h>

#include <morvel/disp/prim.h>
#include <morvel/disp/zoom.h>

#include "gl/screen_test.h"

namespace {

using morvel::test::ScreenAtLevel;

class PrimOnScreen : public ScreenAtLevel {
protected:
    // Model units are pixels here, the origin at the window centre; GL rows
    // count from the bottom.
    bool lit(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        const auto p = readPixel(64 + x, 64 + y);
        return p[0] == r && p[1] == g && p[2] == b;
    }
};

TEST_P(PrimOnScreen, ALineAnArcAndAFilledFacetLightTheirPixels)
{
    DispPrimTable& prims = pub().primTable;
    _Dline3 line{{0, {255, 0, 0}, 0, 1}, {-40, -30, 0}, {40, -30, 0}};
    ASSERT_EQ(prims.line3(0, &line), 0);
    _Darc2 arc{{0, {0, 255, 0}, 0, 1}, 20.0, 0.0, M_PI, 0.0, 0.0};
    ASSERT_EQ(prims.arc2(0, &arc), 0);
    float facet[18] = {30, 10, 0, 0, 0, 1, 50, 10, 0, 0, 0, 1, 40, 30, 0, 0, 0, 1};
    _DfacetSet3 fs{};
    fs.head.flags = 0x08;
    fs.count = 1;
    fs.facets = facet;
    pub().displayMode = 1;
    diDrawSetupFacetsOpaque();
    YkGLLighting(0);
    ASSERT_EQ(prims.facetSet3(&fs), 0);
    glFinish();

    // A line on a whole coordinate may light the row on either side of it.
    EXPECT_TRUE(lit(0, -30, 255, 0, 0) || lit(0, -31, 255, 0, 0));
    EXPECT_TRUE(lit(0, 19, 0, 255, 0) || lit(0, 20, 0, 255, 0));
    EXPECT_FALSE(lit(0, -20, 0, 255, 0));  // the lower half is not drawn
    // The facet's inside is filled (its colour is the pass's business).
    EXPECT_FALSE(isBackground(64 + 40, 64 + 15));
    EXPECT_TRUE(isBackground(64 + 40, 64 + 5));
    EXPECT_TRUE(isBackground(64 + 40, 64 + 40));
    EXPECT_GL_CLEAN();
}

INSTANTIATE_TEST_SUITE_P(Levels, PrimOnScreen, ::testing::Values(15, 32));

// ---- Zoom to everything ----------------------------------------------------------------

class ZoomPrims : public morvel::test::ScreenTest {};

int drawPart(int)
{
    DispPrimTable& prims = YkDispPubVars::get(nullptr).primTable;
    _Dline3 line{{}, {-300, 100, 0}, {-100, 100, 0}};
    prims.line3(0, &line);
    _Dcircle2 circle{{}, 0, 50.0, 100.0, 50.0};  // reaches x = 150 and y = 0
    prims.circle2(0, &circle);
    return 0;
}

TEST_F(ZoomPrims, ZoomAllFitsADrawingOfPrimitives)
{
    diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(drawPart)), 0, nullptr);
    ASSERT_EQ(diZoomAll(0), 0);
    // x spans -300 .. 150, y 0 .. 100: the wider side governs, with a margin.
    EXPECT_NEAR(view().extent, 450.0 * 1.05, 1.0);
    EXPECT_NEAR(view().frame.m[0][3], -75.0, 0.5);
    EXPECT_NEAR(view().frame.m[1][3], 50.0, 0.5);
}

}  // namespace
