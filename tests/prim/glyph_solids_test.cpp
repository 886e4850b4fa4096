// Glyph solids: the strips each solid sends (run counts, frames, placed or
// local), the standard-shape buffers at level 32, and a lit arrow on real GL.

#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/lights.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/module.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/vbo.h>

#include "gl/screen_test.h"

#include <cmath>
#include <vector>

namespace {

using morvel::test::ScreenAtLevel;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

// What the solid handed to the strip entry.
struct Sent {
    int id;
    std::vector<int> runs;  // lengths
    int vertexCount;
    std::vector<float> positions, normals;
    int matDepth;
};
std::vector<Sent> gSent;

int recordStrips(const char*, int id, void* record)
{
    const auto* m = static_cast<const _DfaceMesh*>(record);
    Sent s{id, {}, m->vertexCount, {}, {}, pub().matDepth};
    size_t pos = 0;
    for (int r = 0; r < m->count; ++r) {
        s.runs.push_back(m->indices[pos]);
        pos += 1 + size_t(std::abs(m->indices[pos]));
    }
    s.positions.assign(m->positions, m->positions + 3 * m->vertexCount);
    s.normals.assign(m->normals, m->normals + 3 * m->vertexCount);
    gSent.push_back(s);
    return 0;
}

class Glyphs : public ScreenAtLevel {
protected:
    void SetUp() override
    {
        ScreenAtLevel::SetUp();
        if (HasFatalFailure())
            return;
        gSent.clear();
        // The standard-shape buffers live in the current context's slots.
        context_ = new HbDi::Context;
        context_->makeCurrent();
        pub().displayMode = 1;
        diDrawSetupFacetsOpaque();
    }
    void TearDown() override
    {
        if (started_)
            shutDown();
        delete context_;
        ScreenAtLevel::TearDown();
    }
    void record() { pub().primTable.triStrip3UI = recordStrips; }

    HbDi::Context* context_ = nullptr;

    static _DarcArrow3 arcArrow(int sweep, int noHeads)
    {
        _DarcArrow3 a{};
        a.head = DwireAt{0, {200, 200, 0}, 0, 1};
        a.frame = TgIdentMat;
        a.sweep = sweep;
        a.size = 1;
        a.noHeads = noHeads;
        return a;
    }
    static _Dmarker3 marker(float size)
    {
        _Dmarker3 m{};
        m.head = DwireAt{0, {0, 200, 0}, 0, 1};
        m.size = size;
        m.frame = TgIdentMat;
        m.frame.flag = 0;
        m.frame.m[0][3] = 10;
        return m;
    }
};

TEST_P(Glyphs, RunCountsOfEverySolid)
{
    record();
    _DarcArrow3 bare = arcArrow(180, 1);
    ASSERT_EQ(doArcArrow3(TgVBOID_ArcArrow_Standard, &bare), 0);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].runs, (std::vector<int>{960}));
    EXPECT_EQ(gSent[0].vertexCount, 465);

    _DarcArrow3 headed = arcArrow(180, 0);
    doArcArrow3(TgVBOID_ArcArrow_Standard, &headed);
    EXPECT_EQ(gSent.back().runs, (std::vector<int>{32, -17, 960, -17}));

    _Dmarker3 m = marker(1);
    doCube(TgVBOID_Cube_Standard, &m);
    EXPECT_EQ(gSent.back().runs, (std::vector<int>{4, 4, 4, 4, 4, 4}));
    doPyramid(TgVBOID_Pyramid_Standard, &m);
    EXPECT_EQ(gSent.back().runs, (std::vector<int>{3, 3, 3, 3, 4}));
    doSphere(TgVBOID_Sphere_Standard, &m);
    EXPECT_EQ(gSent.back().runs, std::vector<int>(10, 42));
    const DshadeAt at{};
    doBlock(TgVBOID_Block_Standard, &at, &TgIdentMat);
    EXPECT_EQ(gSent.back().runs.size(), 6u);

    _Darrow3 arrow{};
    arrow.head = DwireAt{0, {255, 0, 0}, 0, 1};
    arrow.scale = 1;
    arrow.tip[0] = 1;
    doArrow3(TgVBOID_Arrow_Standard, &arrow);
    EXPECT_EQ(gSent.back().runs, (std::vector<int>{32, -17, 32, -17}));
    arrow.headOnly = 1;
    doArrow3(TgVBOID_ArrowHead_Standard, &arrow);
    EXPECT_EQ(gSent.back().runs, (std::vector<int>{32, -17}));
    // The placement was pushed for the draw and is gone again.
    EXPECT_EQ(gSent.back().matDepth, 1);
    EXPECT_EQ(pub().matDepth, 0);
    EXPECT_EQ(pub().glyphDrawing, 0);
}

TEST_P(Glyphs, OutsideTheFacetPassesAndWithoutADirectionNothingIsDrawn)
{
    record();
    _Darrow3 arrow{};
    arrow.scale = 1;
    arrow.tip[0] = arrow.tail[0] = 3;  // no direction
    EXPECT_EQ(doArrow3(0, &arrow), 0);
    EXPECT_TRUE(gSent.empty());
    diDrawSetupWire();
    arrow.tip[0] = 5;
    _Dmarker3 m = marker(1);
    EXPECT_EQ(doArrow3(0, &arrow), 0);
    EXPECT_EQ(doSphere(0, &m), 0);
    EXPECT_TRUE(gSent.empty());
    EXPECT_EQ(pub().matDepth, 0);
}

TEST_P(Glyphs, PlacedOnTheProcessorBelowLevel20LocalAbove)
{
    record();
    _DarcArrow3 a = arcArrow(90, 0);
    doArcArrow3(TgVBOID_ArcArrow_Standard, &a);
    ASSERT_EQ(gSent.size(), 1u);
    const Sent& s = gSent[0];
    // The end cap's centre: the first vertex of the last run.
    const int centre = 2 * 15 + 16 + 465;
    const double unit = view().extent * 0.006;  // the arc arrow's unit at size 1
    const double scale = GetParam() < 20 ? unit : 1.0;
    EXPECT_NEAR(s.positions[3 * centre], 0, 1e-4);
    EXPECT_NEAR(s.positions[3 * centre + 1], 5 * scale, 1e-4);
    EXPECT_NEAR(s.normals[3 * centre], -1, 1e-6);
    // Placed strips are not stored under the id: they would stand for the
    // local shape.
    EXPECT_EQ(s.id, GetParam() < 20 ? 0 : TgVBOID_ArcArrow_Standard);

    // A head-only arrow with the default radius ends at the tip.
    _Darrow3 arrow{};
    arrow.scale = 1;
    arrow.headOnly = 1;
    arrow.tip[0] = 20;
    doArrow3(TgVBOID_ArrowHead_Standard, &arrow);
    const Sent& h = gSent.back();
    if (GetParam() < 20) {
        EXPECT_NEAR(h.positions[0], 20, 1e-3);  // the apex
    } else {
        EXPECT_NEAR(h.positions[2], 1.0 / 3.0, 1e-6);
        EXPECT_NEAR(std::hypot(h.positions[3], h.positions[4]), 0.083, 1e-6);
    }
}

TEST_P(Glyphs, AnArrowAtTheViewerStillGetsAFrame)
{
    record();
    _Darrow3 arrow{};
    arrow.scale = 1;
    arrow.tip[2] = 10;  // along the view's depth axis
    doArrow3(0, &arrow);
    EXPECT_EQ(gSent.size(), 1u);
}

TEST_P(Glyphs, StandardShapeBuffersDrawLaterSolidsAtTheBufferLevels)
{
    _Dmarker3 m = marker(2);
    ASSERT_EQ(doCube(TgVBOID_Cube_Standard, &m), 0);  // through the device
    record();
    doCube(TgVBOID_Cube_Standard, &m);
    if (TgVBODisp) {  // the buffer levels, 21 and 32
        EXPECT_GE(GetParam(), 21);
        EXPECT_NE(TgVBOID_Cube_Standard, 0);
        EXPECT_TRUE(gSent.empty());  // drawn from the buffer
    } else {
        EXPECT_EQ(gSent.size(), 1u);
    }
}

// The arrow in the view plane along +x, lit by a light from above and in
// front: whichever side the light favours, the shaft and the head must agree
// on it, since the shaft's normals are plainly outward.
TEST_P(Glyphs, ALitArrowIsLitOnItsLightSide)
{
    DspLight light{};
    light.on = 1;
    light.type = 2;
    light.color = {255, 255, 255};
    light.intensity = 0.5f;
    light.direction[1] = -0.6f;
    light.direction[2] = -0.8f;
    ASSERT_EQ(diSetLite(0, &light), 0);
    diSwLite(0, 1);
    pub().devTable.setPipe();
    _Darrow3 arrow{};
    arrow.head = DwireAt{0, {90, 90, 90}, 0, 1};
    arrow.scale = 13;  // about 100 pixels
    arrow.tail[0] = -50;
    arrow.tip[0] = 50;
    ASSERT_EQ(doArrow3(TgVBOID_Arrow_Standard, &arrow), 0);
    glFinish();
    auto brightness = [&](int x, int y) {
        const auto p = readPixel(64 + x, 64 + y);
        return int(p[0]) + p[1] + p[2];
    };
    ASSERT_FALSE(isBackground(64 - 20, 64 + 4));
    ASSERT_FALSE(isBackground(64 + 25, 64 - 6));
    const int shaftUp = brightness(-20, 4), shaftDown = brightness(-20, -4);
    const int headUp = brightness(25, 6), headDown = brightness(25, -6);
    EXPECT_NE(shaftUp, shaftDown);
    EXPECT_EQ(shaftUp > shaftDown, headUp > headDown)
        << "shaft " << shaftUp << "/" << shaftDown << " head " << headUp << "/" << headDown;
    EXPECT_GT(std::abs(headUp - headDown), 20);
}

INSTANTIATE_TEST_SUITE_P(Levels, Glyphs, ::testing::Values(15, 20, 21, 32));

}  // namespace
