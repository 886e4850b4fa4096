// A real capping run at the buffer levels: a shaded block cut by the dynamic section
// through the clip planes of the face shader, its cut capped through the
// stencil passes, plain and hatched; a plane facing away gets no cap. Then
// the profile cap's record and the image frame's bars.

#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/module.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/sections.h>
#include <morvel/disp/shader_switch.h>
#include <morvel/disp/vbo.h>

#include "gl/screen_test.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using morvel::test::ScreenTest;

constexpr _Dcolor kBlock = {220, 40, 40};
constexpr _Dcolor kCap = {30, 220, 60};
constexpr float kHalf = 30;

// The block -30..30 on every axis as six outward strips.
struct Block {
    std::vector<float> positions, normals;
    std::vector<int32_t> runs;
    _DfaceMesh mesh{};

    Block()
    {
        const float n[6][3] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        const float v[6][4][3] = {
            {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1}}, {{1, -1, 1}, {1, -1, -1}, {1, 1, 1}, {1, 1, -1}},
            {{1, 1, 1}, {1, 1, -1}, {-1, 1, 1}, {-1, 1, -1}},     {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}},
            {{-1, 1, 1}, {-1, -1, 1}, {1, 1, 1}, {1, -1, 1}},     {{-1, -1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1}},
        };
        for (int f = 0; f < 6; ++f) {
            runs.push_back(4);
            for (int k = 0; k < 4; ++k) {
                runs.push_back(int32_t(positions.size() / 3));
                for (int c = 0; c < 3; ++c) {
                    positions.push_back(v[f][k][c] * kHalf);
                    normals.push_back(n[f][c]);
                }
            }
        }
        mesh.attributes.lineWidth = 1;
        mesh.attributes.shininess = 20;
        mesh.attributes.diffusePct = 90;
        mesh.attributes.frontColor = kBlock;
        mesh.attributes.backColor = kBlock;
        mesh.precision = 1;
        mesh.count = 6;
        mesh.vertexCount = 24;
        mesh.indices = runs.data();
        for (int c = 0; c < 3; ++c)
            mesh.boxMin[c] = -kHalf, mesh.boxMax[c] = kHalf;
        mesh.positions = positions.data();
        mesh.normals = normals.data();
    }
};

int gQuads3 = 0;
int (*gTextureQuad3)(void*) = nullptr;
int countQuad3(void* record)
{
    ++gQuads3;
    return gTextureQuad3(record);
}

std::vector<_DtextureQuad2> gQuads2;
std::vector<std::string> gQuad2Images;
int recordQuad2(void* record)
{
    const auto* q = static_cast<const _DtextureQuad2*>(record);
    gQuads2.push_back(*q);
    gQuad2Images.push_back(q->imageName ? q->imageName : "");
    return 0;
}

class SectionCaps : public ScreenTest, public ::testing::WithParamInterface<int> {
protected:
    int level() const override { return GetParam(); }

    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        context_ = new HbDi::Context;
        context_->makeCurrent();
        gQuads3 = 0;
        gTextureQuad3 = pub().primTable.textureQuad3;
        pub().primTable.textureQuad3 = countQuad3;
        YkDispPubVars& v = pub();
        v.displayMode = 1;
        v.sectCapColor = kCap;
        DynSection& s = v.dynSection;
        s.setBoundingBox(box_);
        _Dmatrix3 base = TgIdentMat;
        base.flag = 0;
        s.setBasePlane(base);
        s.setEnabled(1);
        s.setMode(0);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void TearDown() override
    {
        if (started_)
            shutDown();
        delete context_;
        ScreenTest::TearDown();
    }

    // The block through the primitive table; its named buffer is made anew
    // and drawn with the face shader switched on for the current planes.
    void drawBlock()
    {
        diShaderOff();
        pub().primTable.triStrip3("block", 1, &block_.mesh);
    }

    // The capping passes as a host runs them. A hatched cap is keyed, so it
    // belongs with the blended items.
    void capRun(int angle, bool hatched = false)
    {
        diDrawSetupFacetsOpaque();
        diSectStart();
        diSectSetup(1);
        diClipSetBuff(1);
        drawBlock();
        diSectSetup(2);
        diClipSetBuff(2);
        drawBlock();
        if (hatched)
            diDrawSetupFacetsTransFront();
        else
            diDrawSetupFacetsOpaque();
        diClipSetBuff(3);
        diShaderOff();
        diSectCap(angle, &box_);
        diShaderOff();
        diClipSetBuff(0);
        diDrawSetupFacetsOpaque();
        diSectSetup(3);
        drawBlock();
        diShaderOff();
        glFinish();
    }

    bool capColoured(int x, int y)
    {
        const auto p = readPixel(64 + x, 64 + y);
        return p[1] > 120 && p[0] < 90 && p[2] < 120;
    }
    bool blockColoured(int x, int y)
    {
        const auto p = readPixel(64 + x, 64 + y);
        return p[0] > 100 && p[1] < 90;
    }

    HbDi::Context* context_ = nullptr;
    TsLim3 box_ = {-kHalf, kHalf, -kHalf, kHalf, -kHalf, kHalf};
    Block block_;
};

TEST_P(SectionCaps, ClipPlanesTakeAwayTheCutHalfOfTheBlock)
{
    DynSection& s = pub().dynSection;
    s.setActivePlane(2);
    s.setPlaneOffset(2, 0);  // x = 0, keeping x < 0
    diDrawSetupFacetsOpaque();
    diClipPln(1);
    drawBlock();
    glFinish();
    EXPECT_TRUE(blockColoured(-15, 0));
    EXPECT_TRUE(isBackground(64 + 15, 64));
    EXPECT_TRUE(isBackground(64 + 15, 64 + 20));
    s.setEnabled(0);
    clearView();
    glClear(GL_DEPTH_BUFFER_BIT);
    diDrawSetupFacetsOpaque();
    drawBlock();
    glFinish();
    EXPECT_TRUE(blockColoured(15, 0));
}

TEST_P(SectionCaps, TheCutIsFilledWithTheCapColour)
{
    pub().dynSection.setPlaneOffset(0, 0);  // z = 0: the near half goes
    capRun(0);
    EXPECT_EQ(gQuads3, 1);
    EXPECT_TRUE(capColoured(0, 0));
    EXPECT_TRUE(capColoured(-25, 25));
    EXPECT_TRUE(capColoured(25, -25));
    EXPECT_TRUE(isBackground(64 + 40, 64));  // the cap stays within the cut solid
    EXPECT_TRUE(isBackground(64, 64 - 40));
}

// The cap lies in the plane that clips it: wherever the plane falls, no
// rounding may clip it away (at z = 0 the plane's numbers are exact).
TEST_P(SectionCaps, TheCapIsWholeWhereverThePlaneFalls)
{
    // A plane turned toward the eye, as in a view from the side and above.
    _Dmatrix3 tilted = TgIdentMat;
    tilted.flag = 0;
    diRotMat(1, 0, 0, 0.5, &tilted);
    diRotMat(0, 1, 0, 0.35, &tilted);
    pub().dynSection.setBasePlane(tilted);
    for (const double offset : {kHalf / 3.0, -kHalf / 7.0, 0.1}) {
        SCOPED_TRACE(offset);
        clearView();
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        pub().dynSection.setPlaneOffset(0, offset);
        capRun(0);
        int capped = 0, samples = 0;
        for (int y = -16; y <= 16; y += 4)
            for (int x = -16; x <= 16; x += 4, ++samples)
                capped += capColoured(x, y);
        EXPECT_EQ(capped, samples);
    }
}

TEST_P(SectionCaps, HatchingShowsTheHatchOverTheCapColour)
{
    YkDispPubVars& v = pub();
    v.sectHatchKind = 2;
    v.sectHatchScale = 5;  // a repeat of about 34 pixels: lines a pixel wide
    v.dynSection.setPlaneOffset(0, 0);
    capRun(0, true);
    EXPECT_EQ(gQuads3, 1);
    // Linear filtering softens the keyed lines: a hatch pixel is one clearly
    // darker than the cap's own colour.
    int capGreen = 0;
    for (int x = -20; x < 20; ++x)
        capGreen = std::max(capGreen, int(readPixel(64 + x, 64)[1]));
    int cap = 0, hatch = 0;
    for (int y = -20; y < 20; ++y)
        for (int x = -20; x < 20; ++x) {
            const auto p = readPixel(64 + x, 64 + y);
            if (isBackground(64 + x, 64 + y))
                continue;
            if (capColoured(x, y) && p[1] >= capGreen - 5)
                ++cap;
            else if (p[1] < capGreen - 40)
                ++hatch;
        }
    EXPECT_GT(cap, 1000) << hatch;
    EXPECT_GT(hatch, 80) << cap;
    EXPECT_TRUE(isBackground(64 + 40, 64));
}

TEST_P(SectionCaps, APlaneFacingAwayGetsNoCap)
{
    DynSection& s = pub().dynSection;
    s.setActivePlane(3);
    s.setPlaneOffset(3, 0);  // z = 0 with its normal away from the viewer
    capRun(0);
    EXPECT_EQ(gQuads3, 0);
    EXPECT_TRUE(blockColoured(0, 0));  // the kept near half's top face
    // Free planes: only the one being capped, none while it is -1.
    s.setMode(4);
    TgActClipPln = -1;
    diSectCap(0, &box_);
    EXPECT_EQ(gQuads3, 0);
}

TEST_P(SectionCaps, CapNumbersFilesAndOpacity)
{
    YkDispPubVars& v = pub();
    v.primTable.textureQuad3 = [](void* record) {
        const auto* q = static_cast<const _DtextureQuad3*>(record);
        gQuad2Images.push_back(q->imageName ? q->imageName : "");
        gQuads2.push_back(_DtextureQuad2{});
        gQuads2.back().opacity = q->opacity;
        gQuads2.back().textureScale[0] = q->textureScale[0];
        return 0;
    };
    gQuads2.clear();
    gQuad2Images.clear();
    DynSection& s = v.dynSection;
    s.setMode(1);
    v.sectHatchKind = 2;
    v.sectHatchStep = 30;
    diSectCap(45, &box_);
    ASSERT_FALSE(gQuad2Images.empty());
    EXPECT_NE(gQuad2Images.back().find("/MAP001_1.png"), std::string::npos) << gQuad2Images.back();
    EXPECT_FLOAT_EQ(gQuads2.back().opacity, 0.999f);
    diSectCap(120, &box_);
    EXPECT_NE(gQuad2Images.back().find("/MAP001_0.png"), std::string::npos);
    // A hatch step or a hatch scale of 0: hatch 0, and a plain cap rather
    // than endless repeats.
    v.sectHatchStep = 0;
    v.sectHatchScale = -1;
    v.sectHatchKind = 1;
    diSectCap(45, &box_);
    EXPECT_EQ(gQuad2Images.back(), "");
    EXPECT_FLOAT_EQ(gQuads2.back().opacity, 1.0f);
    v.sectHatchKind = 0;
    v.sectHatchScale = 0;
    diSectCap(45, &box_);
    EXPECT_EQ(gQuad2Images.back(), "");
    EXPECT_TRUE(std::isfinite(gQuads2.back().textureScale[0]));
    EXPECT_EQ(v.drawMode, 1);
}

TEST_P(SectionCaps, ProfileCapCoversTheDrawingArea)
{
    YkDispPubVars& v = pub();
    v.primTable.textureQuad2 = recordQuad2;
    gQuads2.clear();
    gQuad2Images.clear();
    v.drawMode = 3;
    v.profSectCount1 = -1;
    v.profSectCount2 = 2;
    diProfSectCap();
    EXPECT_TRUE(gQuads2.empty());
    v.profSectCount1 = 1;
    v.sectHatchKind = 0;
    diProfSectCap();
    EXPECT_TRUE(gQuads2.empty());
    EXPECT_EQ(v.drawMode, 3);
    v.sectHatchKind = 1;
    v.sectHatchScale = 2;
    diProfSectCap();
    ASSERT_EQ(gQuads2.size(), 1u);
    EXPECT_NE(gQuad2Images[0].find("MAP002_0.png"), std::string::npos);
    EXPECT_EQ(gQuads2[0].width, 128);
    // 32-pixel hatch at scale 2 and k 0.1: 128 / 6.4 repeats.
    EXPECT_NEAR(gQuads2[0].textureScale[0], 20, 1e-6);
    EXPECT_FLOAT_EQ(gQuads2[0].opacity, 0.999f);
    EXPECT_EQ(v.drawMode, 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, SectionCaps, ::testing::Values(21, 32));

// ---- Image frame -------------------------------------------------------------------

TEST_F(ScreenTest, ImageFrameDarkensTheBarsAndKeepsTheView)
{
    YkDispPubVars& v = pub();
    ASSERT_EQ(v.devTable.clearRect(0, 0, 0, _Dcolor{200, 200, 200}, nullptr), 0);
    v.imageFrameWidth = 64;  // a frame half as wide as high: bars left and right
    v.imageFrameHeight = 128;
    DspView before;
    std::memcpy(&before, v.curView, sizeof before);
    diImageFrameDisp();
    glFinish();
    EXPECT_EQ(std::memcmp(&before, v.curView, sizeof before), 0);
    // b = trunc((128 - 64) * 0.5 + 1) = 33 on each side.
    for (int x : {2, 30, 127 - 30, 125}) {
        const auto p = readPixel(x, 64);
        EXPECT_NEAR(p[0], 50, 3) << x;
    }
    for (int x : {34, 64, 127 - 34}) {
        const auto p = readPixel(x, 64);
        EXPECT_EQ(p[0], 200) << x;
    }
}

TEST_F(ScreenTest, ImageFrameBarsFollowTheAspectThatFits)
{
    YkDispPubVars& v = pub();
    v.primTable.textureQuad2 = recordQuad2;
    gQuads2.clear();
    struct Case {
        int W, H, FW, FH;
        float x1, y1, w, h;
    };
    const Case cases[] = {
        {800, 600, 1280, 1024, 800 - 26, 0, 26, 600},  // wider than the frame
        {600, 800, 1280, 1024, 0, 800 - 161, 600, 161},  // narrower
        {1280, 1024, 1280, 1024, 0, 1023, 1280, 1},      // exactly the frame's aspect
    };
    for (const Case& c : cases) {
        gQuads2.clear();
        v.dspWin->width = c.W;
        v.dspWin->height = c.H;
        v.imageFrameWidth = c.FW;
        v.imageFrameHeight = c.FH;
        diImageFrameDisp();
        ASSERT_EQ(gQuads2.size(), 2u) << c.W << "x" << c.H;
        EXPECT_FLOAT_EQ(gQuads2[1].origin[0], c.x1);
        EXPECT_FLOAT_EQ(gQuads2[1].origin[1], c.y1);
        EXPECT_EQ(gQuads2[1].width, c.w);
        EXPECT_EQ(gQuads2[1].height, c.h);
        EXPECT_FLOAT_EQ(gQuads2[1].origin[2], -1.0f);
        EXPECT_FLOAT_EQ(gQuads2[1].opacity, 0.75f);
    }
    v.imageFrameHeight = 0;
    gQuads2.clear();
    diImageFrameDisp();
    EXPECT_TRUE(gQuads2.empty());
}

}  // namespace
