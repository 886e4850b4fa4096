// Off-screen renders on real GL: the window's views into pixel buffers in
// one target and in tiles, the tile rules, the object dump and the state
// that every render puts back.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/tables.h>
#include <morvel/disp/views.h>

#include "gl/library_test.h"
#include "output/osr_internal.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

namespace {

using morvel::test::LibraryTest;

_Dcolor viewColor(int id) { return {uint8_t(20 + 20 * id), uint8_t(200 - 10 * id), 90}; }

// The host's draw: every listed view cleared to its own colour.
int paintViews(int)
{
    YkDispPubVars& p = YkDispPubVars::get(nullptr);
    DspWin& w = *p.dspWin;
    const int active = w.active;
    for (int k = 0; k < w.visibleCount; ++k) {
        diSetVu(w.visibleIds[k]);
        p.devTable.clearRect(0, 0, 0, viewColor(w.visibleIds[k]), nullptr);
    }
    diSetVu(active);
    return 0;
}

// A colour ramp over the world rectangle -50..50 x -20..20, which fills a
// 100 x 40 window at extent 40.
int paintGradient(int)
{
    YkDispPubVars& p = YkDispPubVars::get(nullptr);
    p.devTable.clearRect(0, 0, 0, _Dcolor{0, 0, 0}, nullptr);
    glBegin(GL_QUADS);
    glColor3ub(0, 0, 200);
    glVertex3f(-50, -20, 0);
    glColor3ub(250, 0, 200);
    glVertex3f(50, -20, 0);
    glColor3ub(250, 250, 0);
    glVertex3f(50, 20, 0);
    glColor3ub(0, 250, 0);
    glVertex3f(-50, 20, 0);
    glEnd();
    return 0;
}

std::vector<float> gArrowSizes;
int recordArrowSize(int)
{
    gArrowSizes.push_back(diArrowSize());
    return 0;
}

std::vector<int> gObjectsDrawn;
void recordObject(int id) { gObjectsDrawn.push_back(id); }

// Object 5: the world square 0..10 x 0..10 in the top view's plane.
void drawSquareObject(int id)
{
    if (id != 5)
        return;
    glColor3ub(250, 20, 20);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 0);
    glVertex3f(10, 0, 0);
    glVertex3f(10, 10, 0);
    glVertex3f(0, 10, 0);
    glEnd();
}

struct Buffer {
    uint8_t* pixels = nullptr;
    ~Buffer() { TqMemFree(reinterpret_cast<void**>(&pixels)); }
    const uint8_t* at(int width, int x, int y) const { return pixels + (size_t(y) * width + x) * 4; }
};

class Osr : public LibraryTest {
protected:
    int displayLevelCap() const override { return 32; }

    void SetUp() override
    {
        LibraryTest::SetUp();
        if (HasFatalFailure())
            return;
        gObjectsDrawn.clear();
        window(64, 48, 48);
        pub().eventTable.draw = paintViews;
        TgDspPtrs.drawWireObject = recordObject;
    }

    // The window of one visible view 0 at extent `extent`.
    static void window(int width, int height, double extent)
    {
        DspWin& w = *pub().dspWin;
        w.width = width;
        w.height = height;
        for (int i = 0; i < 12; ++i) {
            diInitVu(i, extent);
            w.views[i].visible = 0;
        }
        w.views[0].visible = 1;
        listVisible();
        w.active = -1;
        diSetVu(0);
    }

    // Views i with their viewports (x from the left, y from the top).
    static void layout(std::initializer_list<std::array<float, 5>> views)
    {
        DspWin& w = *pub().dspWin;
        for (DspView& v : w.views)
            v.visible = 0;
        for (const auto& v : views) {
            const int id = int(v[0]);
            diSetVuPort(id, v[1], v[2], v[3], v[4]);
            w.views[id].visible = 1;
        }
        listVisible();
    }

    static void listVisible()
    {
        DspWin& w = *pub().dspWin;
        w.visibleCount = 0;
        for (int i = 0; i < 12; ++i)
            if (w.views[i].visible)
                w.visibleIds[w.visibleCount++] = i;
    }

    static void limitTiles(const char* side)
    {
        TqConfigSet("Tq.OSRMaxTextureSize", side);
        osr::forgetTileLimit();
    }

    static void expectColor(const uint8_t* px, _Dcolor c)
    {
        EXPECT_EQ(px[0], c.r);
        EXPECT_EQ(px[1], c.g);
        EXPECT_EQ(px[2], c.b);
        EXPECT_EQ(px[3], 255);
    }
};

TEST_F(Osr, TwoStackedViewsComeBackBottomRowFirst)
{
    // View 1 on the upper half of the window, view 2 on the lower half.
    layout({{1, 0, 0, 1, 0.5f}, {2, 0, 0.5f, 1, 1}});
    Buffer b;
    ASSERT_EQ(diOSRScreen2Pixels(64, 48, 0, 0, 1, &b.pixels), 0);
    for (int x : {0, 31, 63}) {
        expectColor(b.at(64, x, 0), viewColor(2));
        expectColor(b.at(64, x, 20), viewColor(2));
        expectColor(b.at(64, x, 28), viewColor(1));
        expectColor(b.at(64, x, 47), viewColor(1));
    }
    EXPECT_GL_CLEAN();
}

TEST_F(Osr, TiledGradientEqualsTheOneTargetRender)
{
    window(100, 40, 40);
    pub().eventTable.draw = paintGradient;
    TgColorEnv.border = _Dcolor{255, 0, 255};
    Buffer whole, tiled;
    ASSERT_EQ(diOSRTilingIsNeed(100, 40), 0);
    ASSERT_EQ(diOSRScreen2Pixels(100, 40, 0, 0, 1, &whole.pixels), 0);
    limitTiles("32");
    int tw = 0, th = 0, cols = 0, rows = 0;
    ASSERT_EQ(diOSRTilingSize(100, 40, &tw, &th, &cols, &rows), 1);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(diOSRScreen2Pixels(100, 40, 0, 0, 1, &tiled.pixels), 0);

    // Inside the image's outline, its outermost pixels, the tiles match the
    // single render.
    int worst = 0;
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 99; ++x)
            for (int ch = 0; ch < 4; ++ch)
                worst = std::max(worst, std::abs(int(whole.at(100, x, y)[ch]) - int(tiled.at(100, x, y)[ch])));
    EXPECT_LE(worst, 2);
    // The outline runs along the image's top and bottom rows in every tile,
    // and never across the middle, where the second tile row begins.
    for (int y : {5, 20, 35}) {
        expectColor(tiled.at(100, 0, y), TgColorEnv.border);
        expectColor(tiled.at(100, 99, y), TgColorEnv.border);
    }
    for (int x : {10, 40, 90}) {
        expectColor(tiled.at(100, x, 39), TgColorEnv.border);
        expectColor(tiled.at(100, x, 0), TgColorEnv.border);
        EXPECT_NE(tiled.at(100, x, 19)[1], 0) << x;
        EXPECT_NE(tiled.at(100, x, 20)[1], 0) << x;
    }
    EXPECT_GL_CLEAN();
}

TEST_F(Osr, SideBySideViewsTiledAtAnOddWidthCoverEveryColumn)
{
    layout({{1, 0, 0, 0.5f, 1}, {2, 0.5f, 0, 1, 1}});
    // The active view's share is drawn as well.
    diSetVu(2);
    limitTiles("16");
    ASSERT_EQ(diOSRTilingIsNeed(101, 30), 1);
    Buffer b;
    ASSERT_EQ(diOSRScreen2Pixels(101, 30, 0, 0, 1, &b.pixels), 0);
    // Each share is outlined as a view border: columns 0 to 49 and 50 to 100.
    for (int y : {3, 15, 26}) {
        expectColor(b.at(101, 10, y), viewColor(1));
        expectColor(b.at(101, 48, y), viewColor(1));
        expectColor(b.at(101, 49, y), TgColorEnv.border);
        expectColor(b.at(101, 50, y), TgColorEnv.border);
        expectColor(b.at(101, 51, y), viewColor(2));
        expectColor(b.at(101, 99, y), viewColor(2));
        expectColor(b.at(101, 100, y), TgColorEnv.border);
    }
    EXPECT_GL_CLEAN();
}

TEST_F(Osr, EveryRenderPutsTheWindowAndEveryViewBack)
{
    layout({{1, 0, 0, 0.5f, 1}, {2, 0.5f, 0, 1, 1}});
    diSetVu(2);
    DspWin& w = *pub().dspWin;
    w.views[0].extent = 77;  // a view outside the list keeps its record too
    const DspWin before = w;
    DspView* const current = pub().curView;
    TgEscapeDisable = 0;
    pub().osrDrawing = 0;
    for (const char* side : {"4096", "16"}) {
        limitTiles(side);
        Buffer b;
        ASSERT_EQ(diOSRScreen2Pixels(90, 70, 0, 0, 1, &b.pixels), 0);
        EXPECT_EQ(std::memcmp(&w, &before, sizeof w), 0) << side;
        EXPECT_EQ(pub().curView, current);
        EXPECT_EQ(TgEscapeDisable, 0);
        EXPECT_EQ(pub().osrDrawing, 0);
        EXPECT_EQ(pub().osrActive, 0);
        EXPECT_EQ(pub().osrTiling, 0);
        EXPECT_EQ(TgPrintNoBackground, 0);
    }
}

TEST_F(Osr, ArrowHeadsKeepTheirSizeInEveryTile)
{
    window(100, 40, 40);
    pub().eventTable.draw = recordArrowSize;
    Buffer whole, tiled;
    ASSERT_EQ(diOSRScreen2Pixels(100, 40, 0, 0, 1, &whole.pixels), 0);
    ASSERT_EQ(gArrowSizes.size(), 1u);
    limitTiles("32");
    ASSERT_EQ(diOSRScreen2Pixels(100, 40, 0, 0, 1, &tiled.pixels), 0);
    ASSERT_EQ(gArrowSizes.size(), 9u);
    for (size_t i = 1; i < gArrowSizes.size(); ++i)
        EXPECT_NEAR(gArrowSizes[i], gArrowSizes[0], 1e-4) << i;
    EXPECT_EQ(pub().osrTiled, 0);
}

TEST_F(Osr, RefusedRendersChangeNothing)
{
    const DspWin before = *pub().dspWin;
    uint8_t* pixels = nullptr;
    EXPECT_EQ(diOSRScreen2Pixels(50000, 50000, 0, 0, 1, &pixels), 1);
    EXPECT_EQ(diOSRScreen2Pixels(0, 10, 0, 0, 1, &pixels), 1);
    const float area[4] = {-10, 10, -10, 10};
    EXPECT_EQ(diOSRWireObj2Pixels(50000, 50000, area, 1, 2, 0, nullptr, &pixels), 1);
    TsTqList* list = nullptr;
    ASSERT_EQ(TqListMk(24, 0, &list), 0);
    EXPECT_EQ(diOSRWireObj2Pixels(16, 16, area, 1, 2, 0, list, &pixels), 1);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(std::memcmp(pub().dspWin, &before, sizeof before), 0);
    TqListDel(&list);
}

TEST_F(Osr, ObjectDumpDrawsEachListedObjectAndAnswersTheFirstFailure)
{
    TsTqList* list = nullptr;
    ASSERT_EQ(TqListMk(24, 0, &list), 0);
    for (int32_t id : {7, 9}) {
        unsigned char record[24] = {};
        std::memcpy(record, &id, sizeof id);
        TqListSet(list, list->count, record);
    }
    const float area[4] = {-10, 10, -10, 10};
    const DspWin before = *pub().dspWin;
    Buffer b;
    EXPECT_EQ(diOSRWireObj2Pixels(32, 32, area, 1, 2, 0, list, &b.pixels), 0);
    EXPECT_EQ(gObjectsDrawn, (std::vector<int>{7, 9}));
    EXPECT_EQ(std::memcmp(pub().dspWin, &before, sizeof before), 0);

    TsTqList* wrong = nullptr;
    ASSERT_EQ(TqListMk(16, 0, &wrong), 0);
    unsigned char sixteen[16] = {};
    TqListSet(wrong, 0, sixteen);
    TqListSet(wrong, 1, sixteen);
    gObjectsDrawn.clear();
    Buffer c;
    EXPECT_EQ(diOSRWireObj2Pixels(32, 32, area, 1, 2, 0, wrong, &c.pixels), TqListSizeError());
    EXPECT_TRUE(gObjectsDrawn.empty());
    TqListDel(&list);
    TqListDel(&wrong);
    EXPECT_GL_CLEAN();
}

TEST_F(Osr, ObjectDumpFitsTheAreaInTheStandardView)
{
    TgDspPtrs.drawWireObject = drawSquareObject;
    TsTqList* list = nullptr;
    ASSERT_EQ(TqListMk(24, 0, &list), 0);
    unsigned char record[24] = {5};
    TqListSet(list, 0, record);
    const float area[4] = {-10, 10, -10, 10};
    Buffer b;
    ASSERT_EQ(diOSRWireObj2Pixels(40, 40, area, 1, 2, 0, list, &b.pixels), 0);
    // The square fills the upper right quarter of the image.
    EXPECT_EQ(b.at(40, 30, 30)[0], 250);
    EXPECT_EQ(b.at(40, 22, 38)[0], 250);
    EXPECT_NE(b.at(40, 10, 10)[0], 250);
    EXPECT_NE(b.at(40, 30, 10)[0], 250);
    EXPECT_NE(b.at(40, 10, 30)[0], 250);
    TqListDel(&list);
    EXPECT_GL_CLEAN();
}

TEST_F(Osr, SetUpAtTheWindowsOwnSizeKeepsTheView)
{
    DspView& v = pub().dspWin->views[0];
    v.frame.m[0][3] = 3;
    v.frame.flag = 0;
    const DspView before = v;
    diOSRInit();
    diOSRViewSetup(0, 64, 48);
    EXPECT_FLOAT_EQ(v.extent, before.extent);
    EXPECT_FLOAT_EQ(v.xScale, before.xScale);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v.frame.m[i][3], before.frame.m[i][3], 1e-5);
    diOSRReset();
    EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0);
}

TEST_F(Osr, TileSizesFollowTheLimit)
{
    limitTiles("4096");
    struct Case {
        int width, tile, columns;
    };
    for (const Case& c : {Case{4096, 4096, 1}, Case{8192, 2731, 3}, Case{10000, 3334, 3}, Case{4097, 2049, 2}}) {
        int tw = 0, th = 0, cols = 0, rows = 0;
        EXPECT_EQ(diOSRTilingSize(c.width, 100, &tw, &th, &cols, &rows), c.width > 4096 ? 1 : 0);
        EXPECT_EQ(tw, c.tile) << c.width;
        EXPECT_EQ(cols, c.columns) << c.width;
        EXPECT_EQ(th, 100);
        EXPECT_EQ(rows, c.width > 4096 ? 1 : 1);
    }
    // A quarter of the smallest video memory bounds one RGBA tile.
    EXPECT_EQ(osr::tileLimitFor(16384, 1024).width, 8192);
    EXPECT_EQ(osr::tileLimitFor(16384, 2048).width, 11585);
    EXPECT_EQ(osr::tileLimitFor(4096, 2048).width, 4096);
}

// Sides at the ends of int tile without overflow, the tiles covering the
// side; a side below 1 has no tile at all.
TEST_F(Osr, TilingSidesAtTheEndsOfIntAndBelowOne)
{
    limitTiles("4096");
    struct Case {
        int width, height, answer, tile, columns;
    };
    const Case cases[] = {
        {INT_MAX, 100, 1, 4096, 524288}, {INT_MAX, INT_MAX, 1, 4096, 524288},
        {INT_MIN, 100, 0, 0, 0},         {-1, 100, 0, 0, 0},
        {100, -5, 0, 0, 0},              {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int tw = -7, th = -7, cols = -7, rows = -7;
        EXPECT_EQ(diOSRTilingSize(c.width, c.height, &tw, &th, &cols, &rows), c.answer) << c.width;
        EXPECT_EQ(diOSRTilingIsNeed(c.width, c.height), c.answer) << c.width;
        EXPECT_EQ(tw, c.tile) << c.width;
        EXPECT_EQ(cols, c.columns) << c.width;
        EXPECT_GE(th, 0) << c.width;
        EXPECT_GE(rows, 0) << c.width;
        if (c.answer == 1) {
            EXPECT_GE(int64_t(tw) * cols, int64_t(c.width)) << c.width;
        }
    }
    // A limit of one pixel (no context yet) over INT_MAX: as many columns
    // as int holds, each one pixel, covering the side.
    int tw = 0, th = 0, cols = 0, rows = 0;
    EXPECT_EQ(osr::tilingSizeFor(osr::TileLimit{1, 1}, INT_MAX, 1, &tw, &th, &cols, &rows), 1);
    EXPECT_EQ(cols, INT_MAX);
    EXPECT_EQ(tw, 1);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(th, 1);
    EXPECT_EQ(osr::tilingSizeFor(osr::TileLimit{0, 0}, 10, 10, &tw, &th, &cols, &rows), 0);
    EXPECT_EQ(cols, 0);
}

TEST_F(Osr, TilesArePlacedAndClippedIntoTheImage)
{
    // A 10 x 3 image from tiles of 4 x 2: three columns, the last clipped to
    // 2 pixels, two rows, the last clipped to 1.
    std::vector<uint32_t> image(30, 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            std::vector<uint32_t> tile(8, uint32_t(1 + c + 10 * r));
            diOSRTilingBuffer2View(10, 3, 4, 2, c, r, tile.data(), image.data());
        }
    const std::vector<uint32_t> expected = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3,    1,  1,  1,  1,  2,
                                            2, 2, 2, 3, 3, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13};
    EXPECT_EQ(image, expected);
    std::vector<uint32_t> tile(8, 99);
    diOSRTilingBuffer2View(10, 3, 4, 2, 3, 0, tile.data(), image.data());
    EXPECT_EQ(image, expected);
}

TEST_F(Osr, ScreenDumpsAreBmpFilesOfTheRenderedSize)
{
    ASSERT_EQ(diOSRScreen2File(40, 30, 0, 1, "shot.bmp"), 0);
    ASSERT_EQ(diOSRScreenGrayScale2File(40, 30, 0, 1, "grey.bmp"), 0);
    for (const char* name : {"shot.bmp", "grey.bmp"}) {
        std::string info;
        if (FILE* p = popen((std::string("gdalinfo ") + name + " 2>&1").c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p))
                info += buf;
            pclose(p);
        }
        EXPECT_NE(info.find("Size is 40, 30"), std::string::npos) << info;
    }
    // Rows of 120 bytes: B, G, R of view 0's colour, then its grey.
    std::FILE* f = std::fopen("grey.bmp", "rb");
    ASSERT_NE(f, nullptr);
    uint8_t px[3] = {};
    std::fseek(f, 54, SEEK_SET);
    ASSERT_EQ(std::fread(px, 1, 3, f), 3u);
    std::fclose(f);
    const _Dcolor c = viewColor(0);
    const uint8_t grey = uint8_t(0.3f * c.r + 0.6f * c.g + 0.1f * c.b);
    EXPECT_EQ(px[0], grey);
    EXPECT_EQ(px[2], grey);
    // A render that fails writes nothing.
    EXPECT_EQ(diOSRScreen2File(0, 30, 0, 1, "none.bmp"), 1);
    EXPECT_EQ(std::fopen("none.bmp", "rb"), nullptr);
}

}  // namespace

namespace {

// Names of the frame buffers, textures and renderbuffers alive in the
// current context.
std::set<std::array<GLuint, 2>> glNames()
{
    std::set<std::array<GLuint, 2>> names;
    for (GLuint n = 1; n < 1024; ++n) {
        if (glIsFramebuffer(n))
            names.insert({0, n});
        if (glIsTexture(n))
            names.insert({1, n});
        if (glIsRenderbuffer(n))
            names.insert({2, n});
    }
    return names;
}

}  // namespace

// A render keeps its target for the next of the same size, in one target
// and in tiles; another size replaces it, and the shut-down releases it.
TEST_F(Osr, ARenderOfTheSameSizeAgainMakesNoGlObject)
{
    const auto started = glNames();
    const int made = osr::capturesMade();
    for (const char* limit : {"16384", "32"}) {
        limitTiles(limit);
        Buffer first, second;
        ASSERT_EQ(diOSRScreen2Pixels(64, 48, 0, 0, 1, &first.pixels), 0) << limit;
        const auto afterFirst = glNames();
        const int madeFirst = osr::capturesMade();
        ASSERT_EQ(diOSRScreen2Pixels(64, 48, 0, 0, 1, &second.pixels), 0) << limit;
        EXPECT_EQ(osr::capturesMade(), madeFirst) << limit;
        EXPECT_EQ(glNames(), afterFirst) << limit;
        // The kept target draws afresh: both renders are the view's colour
        // inside the outline, in every tile.
        for (const Buffer* b : {&first, &second})
            for (int y : {5, 42})
                for (int x : {5, 32, 58})
                    expectColor(b->at(64, x, y), viewColor(0));
    }
    // The tiles are another size than the whole image.
    EXPECT_EQ(osr::capturesMade(), made + 2);
    ASSERT_EQ(shutDown(), 0);
    for (const auto& name : glNames())
        EXPECT_TRUE(started.count(name)) << "kind " << name[0] << " name " << name[1] << " outlived the shut-down";
    EXPECT_GL_CLEAN();
}

// A frame buffer means nothing to another context, even one that shares
// the textures: each context renders through a target of its own, and
// finds its own again.
TEST_F(Osr, EachContextRendersThroughItsOwnTarget)
{
    HGLRC second = PlGlCreateContext(dc_, rc_);
    ASSERT_NE(second, nullptr) << PlLastError();
    const int made = osr::capturesMade();
    Buffer a, b, again;
    ASSERT_EQ(diOSRScreen2Pixels(64, 48, 0, 0, 1, &a.pixels), 0);
    ASSERT_EQ(PlGlMakeCurrent(dc_, second), 0) << PlLastError();
    ASSERT_EQ(diOSRScreen2Pixels(64, 48, 0, 0, 1, &b.pixels), 0);
    EXPECT_EQ(osr::capturesMade(), made + 2);
    expectColor(b.at(64, 10, 10), viewColor(0));
    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0) << PlLastError();
    ASSERT_EQ(diOSRScreen2Pixels(64, 48, 0, 0, 1, &again.pixels), 0);
    EXPECT_EQ(osr::capturesMade(), made + 2);
    expectColor(again.at(64, 10, 10), viewColor(0));
    ASSERT_EQ(shutDown(), 0);
    EXPECT_EQ(PlGlDeleteContext(second), 0);
    EXPECT_GL_CLEAN();
}
