// Start values, copies and life cycle of the display blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <morvel/disp.h>

#include "kernel/kernel.h"

namespace {

// A started block, ended again so that the sanitizer sees every allocation
// come back.
struct StartedBlock : ::testing::Test {
    // A block of the test's own, apart from the one that get(nullptr) returns.
    YkDispPubVars pub;
    void SetUp() override { pub.appInit(); }
    void TearDown() override { pub.appExit(); }
};

TEST_F(StartedBlock, DevicesAndTablesStartUnselectedWithNullEntries)
{
    // -1 stands for no device and no primitive space, since 0 is a valid index.
    EXPECT_EQ(pub.curDevice, -1);
    EXPECT_EQ(pub.primSpace, -1);
    const int space[7] = {1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(pub.devSpace, space, sizeof space));
    EXPECT_EQ(pub.devMode, 0);
    // Every entry is a callable that does nothing and answers 0.
    auto** dev = reinterpret_cast<void**>(&pub.devTable);
    // Walks the table as a plain array of pointers, which works only while it holds nothing but
    // pointer-sized entries.
    for (size_t i = 0; i < sizeof pub.devTable / sizeof(void*); ++i) EXPECT_NE(dev[i], nullptr) << i;
    auto** prim = reinterpret_cast<void**>(&pub.primTable);
    for (size_t i = 0; i < sizeof pub.primTable / sizeof(void*); ++i) EXPECT_NE(prim[i], nullptr) << i;
    const float p[2] = {1, 2};
    // Callers may therefore call through an entry before any device is selected, without testing
    // it first.
    EXPECT_EQ(pub.devTable.line(p, p), 0);
    EXPECT_EQ(pub.devTable.arc3(0, &TgIdentMat, 1, 0, 1), 0);
    EXPECT_EQ(pub.primTable.triSet3("x", 1, nullptr), 0);
    EXPECT_EQ(pub.eventTable.draw(0), 0);
    EXPECT_EQ(pub.eventTable.pick(0, 0, nullptr), 0);
    // This member is data handed to the pick callback, not a callable, so it does start as null.
    EXPECT_EQ(pub.eventTable.pickData, nullptr);
}

TEST_F(StartedBlock, DefaultLightsAreThreeWhiteEyeDirectionalLights)
{
    // Light 0 exists but is off. The default lights take entries 1 to 3, so intensity[i - 1] below
    // belongs to light i.
    EXPECT_EQ(pub.lights[0].on, 0);
    const float intensity[3] = {0.94f, 0.899f, 0.32f};
    for (int i = 1; i <= 3; ++i) {
        const DspLight& l = pub.lights[i];
        EXPECT_EQ(l.on, 1);
        EXPECT_EQ(l.type, 6);
        EXPECT_EQ(l.color.r, 255);
        EXPECT_EQ(l.color.g, 255);
        EXPECT_EQ(l.color.b, 255);
        EXPECT_FLOAT_EQ(l.intensity, intensity[i - 1]);
        EXPECT_FLOAT_EQ(l.attenuation[0], 1.0f);
    }
    // The direction is close to unit length: the squares of the three numbers add up to about
    // 0.999.
    EXPECT_NEAR(pub.lights[2].direction[0], 0.633, 1e-6);
    EXPECT_NEAR(pub.lights[2].direction[1], 0.755, 1e-6);
    EXPECT_NEAR(pub.lights[2].direction[2], -0.169, 1e-6);
    // The remaining entries are off, so only three of the eight lights contribute at the start.
    for (int i = 4; i < 8; ++i) EXPECT_EQ(pub.lights[i].on, 0);
}

TEST_F(StartedBlock, FaceStateLevelTableAndScalarStartValues)
{
    EXPECT_FLOAT_EQ(pub.faceColor.r, 0.74f);
    EXPECT_FLOAT_EQ(pub.faceColor.g, 0.9f);
    EXPECT_FLOAT_EQ(pub.faceColor.b, 0.96f);
    EXPECT_FLOAT_EQ(pub.faceDiffuse, 0.7f);
    EXPECT_FLOAT_EQ(pub.faceShininess, 10.0f);
    // The back colour starts with full red and no green, unlike the pale front colour, so the two
    // sides are easy to tell apart.
    EXPECT_FLOAT_EQ(pub.faceBackColor.r, 1.0f);
    EXPECT_FLOAT_EQ(pub.faceBackColor.g, 0.0f);

    EXPECT_EQ(pub.levelLead, 15);
    // One value for each row, repeated over its 18 columns. The rows fall from 15, which is also
    // levelLead, to 1.
    const int rows[10] = {15, 12, 10, 9, 8, 6, 5, 4, 2, 1};
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 18; ++c) ASSERT_EQ(pub.levelTable[r][c], rows[r]) << r << "," << c;

    EXPECT_EQ(pub.widgetsOn, 1);
    EXPECT_EQ(pub.zoomRedrawByHost, 1);
    EXPECT_EQ(pub.repaintOn, 2);
    EXPECT_EQ(pub.displayMode, 4);
    EXPECT_EQ(pub.hiType, 2);
    EXPECT_EQ(pub.sectCapOpacity, 100);
    EXPECT_EQ(pub.sectCapColor2.b, 255);
    EXPECT_EQ(pub.profSectCount1, -1);
    EXPECT_EQ(pub.shadowDirty, 1);
    EXPECT_EQ(pub.shadowFboState[2], 1);
    EXPECT_FLOAT_EQ(pub.shadowPixelRatio, 6.0f);
    EXPECT_STREQ(pub.osrImageName, "./OSRimage.bmp");
    EXPECT_EQ(pub.fastEcho[1], 200);
    EXPECT_EQ(pub.textPickColor.g, 255);
    EXPECT_EQ(pub.textPickColor.r, 0);
    EXPECT_EQ(pub.modelMat.flag, 1);
    EXPECT_FLOAT_EQ(pub.viewDepthModelView[0], 1.0f);
    // Only element 0 is 1 here, so the array must not be taken for an identity matrix at the
    // start.
    EXPECT_FLOAT_EQ(pub.viewDepthModelView[15], 0.0f);
    // Inverted limits mean empty: any real box is smaller than the minimum and larger than the
    // maximum and so replaces both.
    EXPECT_FLOAT_EQ(pub.dispLimits.xmin, 1e12f);
    EXPECT_FLOAT_EQ(pub.dispLimits.xmax, -1e12f);
    EXPECT_DOUBLE_EQ(pub.dispLimitsExtra[3], -1e12);
    EXPECT_EQ(pub.tessCapacity, 1024);
    EXPECT_NE(pub.tessBuffer, nullptr);
    EXPECT_NE(pub.tessBuffer2, nullptr);
    // Writes the last of the 1024 elements, so the sanitizer would report a buffer shorter than
    // tessCapacity.
    pub.tessBuffer[1023] = 1.0;  // the whole capacity is usable
}

TEST_F(StartedBlock, WindowRecordShowsViewZeroOverTheWholeWindow)
{
    // Stops the test here, because the lines below read through the pointer.
    ASSERT_NE(pub.dspWin, nullptr);
    EXPECT_EQ(pub.curView, &pub.dspWin->views[0]);
    const DspWin& w = *pub.dspWin;
    EXPECT_EQ(w.width, 400);
    EXPECT_EQ(w.height, 400);
    EXPECT_EQ(w.bufferMode, 3);
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(w.visibleCount, 1);
    EXPECT_EQ(w.visibleIds[0], 0);
    // Slots past visibleCount hold -1, as 0 would name a real view.
    for (int i = 1; i < 12; ++i) EXPECT_EQ(w.visibleIds[i], -1);
    // All twelve views get the same camera and device area, though only view 0 is shown. A layout
    // can then turn on another view that already has usable values.
    for (int i = 0; i < 12; ++i) {
        const DspView& v = w.views[i];
        EXPECT_EQ(v.visible, i == 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(v.extent, 200);
        EXPECT_FLOAT_EQ(v.front, 200);
        EXPECT_FLOAT_EQ(v.back, -200);
        EXPECT_FLOAT_EQ(v.eye, 400);
        EXPECT_EQ(v.frame.flag, 1);
        EXPECT_FLOAT_EQ(v.devLeft, 0);
        // The last pixel, not the width: 400 pixels are numbered 0 to 399. The bottom is 399 as
        // well, so device y grows downwards.
        EXPECT_FLOAT_EQ(v.devRight, 399);
        EXPECT_FLOAT_EQ(v.devBottom, 399);
        EXPECT_FLOAT_EQ(v.devWidth, 400);
        EXPECT_FLOAT_EQ(v.centreX, 200);
        // 400 pixels over an extent of 200 units give 2 pixels a unit. The extent is thus the full
        // width, not half of it.
        EXPECT_FLOAT_EQ(v.xScale, 2.0f);
        EXPECT_FLOAT_EQ(v.yScale, 2.0f);
    }
}

// One expected start value. Integers are held as double too, which represents numbers of this size
// exactly.
struct VarStart {
    const char* name;
    double value;
};

// Integer and double variables, typed in from the table of start values.
const VarStart kNumbers[] = {
    {"TgAnalzBands", 100}, {"TgAnalzGauMax", 0.01}, {"TgAnalzMeanMax", 0.01}, {"TgAnalZDir", 1},
    {"TgAnalzDrf", 3.0}, {"TgAnalzAngle6", 0.5}, {"TgAnalzAngle7", -0.5}, {"TgAnalzLite", 1},
    {"TgAnalZNum", 10}, {"TgAnalzRadMax", 50}, {"YgFaceAnalzTyp", 6}, {"YgAnalzThkMax", 1000},
    {"TgAnalzClrShow1", 1}, {"TgAnalzClrShow7", 1}, {"TgAnalZRefl", 100}, {"TgAnalZRes", 2},
    {"TgAnalzScale", 100}, {"TgAnalzTyp", 6}, {"TgAnalZWidth", 30}, {"TgMtlChkFreq", 10},
    {"TgMtlGrntScl", 0.6}, {"TgMtlGrntNS", 5}, {"TgMtlMrblScl", 50}, {"TgMtlMetalDiff", 90},
    {"TgMtlMetalExpo", 10}, {"TgMtlMetalRefl", 20}, {"TgMtlMetalRId", 2.5},
    {"TgMtlMetalRuff", 0.3}, {"TgMtlMetalScale", 0.005}, {"TgMtlMetalSpec", 90},
    {"TgMtlPstIdx", 0.3}, {"TgMtlPstRf", 1.0}, {"TgMtlWdFreq", 1}, {"TgMtlWdNsy", 3},
    {"TgMtlWdLt", 0.5}, {"TgMtlWdDk", 0.1}, {"TgMtlWdGS", 0.1}, {"TgMtlWdScl", 0.5},
    {"TgMtlWdGT", 0.5}, {"TgAnalzRainbow", 0}, {"TgAnalzXRot", 0}, {"TgMtlChrmRefl", 0},
};

TEST(DispAnalysisVars, NamedVariablesHoldTheirStartValues)
{
    // The environment must exist and be current before its variables are looked up by name.
    diEnvCreate("Analysis");
    diEnvMakeCurrent("Analysis");
    for (const VarStart& want : kNumbers) {
        // A name is tried as a double and as an integer. One hit is enough, and the double is used
        // when it is there.
        double* d = diEnvGetVariableD(want.name);
        int* i = diEnvGetVariableI(want.name);
        ASSERT_TRUE(d || i) << want.name;
        EXPECT_DOUBLE_EQ(d ? *d : *i, want.value) << want.name;
    }
    const YkAnalysisVars& a = YkDispPubVars::get(nullptr).analysisVars;
    // Colours: packed with red in the low byte and the same colour as bytes.
    EXPECT_EQ(a.TgAnalzClr[1].packed, 0x0000ff);
    EXPECT_EQ(a.TgAnalzClr[1].rgb.r, 255);
    EXPECT_EQ(a.TgAnalzClr[5].rgb.r, 95);
    EXPECT_EQ(a.TgAnalzClr[5].rgb.g, 202);
    EXPECT_EQ(a.TgAnalzClr[5].rgb.b, 255);
    // Taken apart from the low byte: red 0x93, green 0x90, blue 0x8c. Code that reads the number
    // as red first would swap red and blue.
    EXPECT_EQ(a.TgMtlMetalColor.packed, 0x8c9093);
    EXPECT_EQ(a.TgMtlMetalColor.rgb.r, 0x93);
    EXPECT_EQ(a.TgMtlMetalColor.rgb.b, 0x8c);
    EXPECT_EQ(a.TgAnalzZClr.packed, 0);
    // Unnamed fields that the analysis shaders read.
    EXPECT_EQ(a.analysisInt10, 10);
    EXPECT_DOUBLE_EQ(a.analysisDir1[2], 1.0);
    EXPECT_DOUBLE_EQ(a.analysisDir2[2], 1.0);
    EXPECT_DOUBLE_EQ(a.analysisOrigin[2], 0.0);
    // Makes another environment current before the delete, so that the current one is not the one
    // being removed.
    diEnvMakeCurrent(nullptr);
    diEnvDelete("Analysis");
}

TEST(DispPubVars, AppInitKeepsConstructorSettingsAndExistingScratch)
{
    YkDispPubVars pub;
    // The constructor allocates no window record. That is left to appInit.
    EXPECT_EQ(pub.dspWin, nullptr);
    EXPECT_DOUBLE_EQ(pub.undercutSettings.direction.z, 1.0);
    // Set between the constructor and appInit, to show that appInit does not put the constructor's
    // values back over it.
    pub.undercutSettings.topColor = {1, 2, 3};
    pub.appInit();
    EXPECT_EQ(pub.undercutSettings.topColor.r, 1);
    EXPECT_EQ(pub.undercutSettings.bottomColor.r, 255);
    EXPECT_EQ(pub.undercutSettings.useNegativeDirection, 1);

    // Remembers the addresses, since a second start must reuse the records. Allocating again would
    // lose the first ones.
    double* tess = pub.tessBuffer;
    DspWin* win = pub.dspWin;
    pub.appInit();
    EXPECT_EQ(pub.tessBuffer, tess);
    EXPECT_EQ(pub.dspWin, win);
    // docInit follows the same rule and keeps a buffer that is already there.
    pub.docInit();
    EXPECT_EQ(pub.tessBuffer, tess);
    pub.appExit();
    // The pointers are cleared as well as freed, so a later start sees that it has to allocate
    // again.
    EXPECT_EQ(pub.dspWin, nullptr);
    EXPECT_EQ(pub.tessBuffer, nullptr);
}

TEST(DispPubVars, CopySharesPointersButNotTheSection)
{
    YkDispPubVars a;
    a.appInit();
    a.plnHiAnalyz.items.emplace_back(2.5);
    a.analysisVars.TgAnalzGauMax = 0.5;
    a.clipExclude = 1;
    YkDispPubVars b;
    b.appInit();
    b.appExit();  // b's own records go; it takes a's pointers
    // The section's state is owned by each block, so the assignment has to leave this address
    // alone.
    DynSectionState* bSection = b.dynSection.state();
    b = a;
    // The window, scratch buffer and current view are shared after the copy: both blocks point at
    // the same memory.
    EXPECT_EQ(b.dspWin, a.dspWin);
    EXPECT_EQ(b.tessBuffer, a.tessBuffer);
    EXPECT_EQ(b.curView, a.curView);
    EXPECT_EQ(b.dynSection.state(), bSection);
    EXPECT_NE(b.dynSection.state(), a.dynSection.state());
    EXPECT_DOUBLE_EQ(b.analysisVars.TgAnalzGauMax, 0.5);
    EXPECT_EQ(b.clipExclude, 1);
    // Checked with an assertion because element 0 is read next.
    ASSERT_EQ(b.plnHiAnalyz.items.size(), 1u);
    EXPECT_DOUBLE_EQ(b.plnHiAnalyz.items[0].value, 2.5);
    b.plnHiAnalyz.items[0].value = 7;  // the vector is a copy
    EXPECT_DOUBLE_EQ(a.plnHiAnalyz.items[0].value, 2.5);
    EXPECT_EQ(b.textPickColor.b, 255);
    // Only one of the two blocks is ended. They hold the same pointers, so ending both would free
    // the records twice.
    a.appExit();
}

TEST(DispPubVars, DocLifeCycleMakesAndFreesItsOwnRecords)
{
    YkDispPubVars a;
    a.appInit();
    YkDispPubVars doc;
    // Starts the document block from the application block's settings, which also brings over its
    // pointers.
    doc = a;
    // Cleared so that docInit allocates. It keeps pointers that are not null, and the document
    // would otherwise go on using the application's window and buffers.
    doc.dspWin = nullptr;
    doc.tessBuffer = doc.tessBuffer2 = nullptr;
    // Returns 7 so that the 0 expected after docInit can only come from a replaced entry.
    doc.eventTable.draw = [](int) { return 7; };
    doc.clipExclude = 1;
    doc.sizeFactor = 3;
    doc.docInit();
    ASSERT_NE(doc.dspWin, nullptr);
    EXPECT_NE(doc.dspWin, a.dspWin);
    // curView came over from the other block and must now point into the new window record.
    EXPECT_EQ(doc.curView, &doc.dspWin->views[0]);
    EXPECT_NE(doc.tessBuffer, a.tessBuffer);
    EXPECT_EQ(doc.tessCapacity, 1024);
    EXPECT_EQ(doc.eventTable.draw(0), 0);
    EXPECT_EQ(doc.clipExclude, 0);
    EXPECT_FLOAT_EQ(doc.sizeFactor, 1.0f);
    // Frees only what docInit made. curView has to be cleared too, as it points into the freed
    // window.
    doc.docExit();
    EXPECT_EQ(doc.curView, nullptr);
    EXPECT_EQ(doc.dspWin, nullptr);
    // Ends the first block last, with its own records still in place.
    a.appExit();
}

TEST(DispSharedTypes, ColourEnvironmentHoldsItsColoursFromLoad)
{
    // The count is 16, yet entry 19 below also holds a colour, so the palette is longer than its
    // count says.
    EXPECT_EQ(TgColorEnv.count, 16);
    EXPECT_EQ(TgColorEnv.palette[15].r, 255);
    EXPECT_EQ(TgColorEnv.palette[15].b, 255);
    EXPECT_EQ(TgColorEnv.palette[14].g, 160);
    EXPECT_EQ(TgColorEnv.palette[19].b, 153);
    EXPECT_EQ(TgColorEnv.background.r, 55);
    EXPECT_EQ(TgColorEnv.entity.g, 160);
    EXPECT_EQ(TgColorEnv.cornerSE.b, 119);
    EXPECT_EQ(TgIdentMat.flag, 1);
    EXPECT_DOUBLE_EQ(TgIdentMat.m[2][2], 1.0);
    EXPECT_DOUBLE_EQ(TgIdentMat.m[0][3], 0.0);
}

TEST(DispSharedTypes, SectionAndPlanarAnalysisStartValues)
{
    DynSection section;
    const DynSectionState& s = *section.state();
    EXPECT_EQ(s.mode, 0);
    EXPECT_DOUBLE_EQ(s.boundingBox.xmax, 100);
    EXPECT_DOUBLE_EQ(s.planeOffsets[3], -100);
    EXPECT_EQ(s.preHighlight, -1);
    EXPECT_EQ(s.planes[0].matrix.flag, 0);  // placed by the reset that ends construction
    EXPECT_DOUBLE_EQ(s.planes[0].matrix.m[2][3], 100.0);
    EXPECT_EQ(s.planes[0].color.g, 160);  // palette entry 14
    // Flag 0 does not rule out identity numbers: the base plane has it while its diagonal is still
    // 1.
    EXPECT_EQ(s.basePlaneRec.matrix.flag, 0);
    EXPECT_DOUBLE_EQ(s.basePlaneRec.matrix.m[1][1], 1.0);

    PlnHiAnalyz p;
    EXPECT_EQ(p.plane.flag, 1);
    EXPECT_EQ(p.field1, 1);
    EXPECT_EQ(p.color.r, 160);
    EXPECT_EQ(p.fields2[0], 3);
    EXPECT_EQ(p.fields2[4], -1);
    // An item is made from its value alone and starts switched on and black.
    PlnHiAnalyz::Item item(4.0);
    EXPECT_EQ(item.on, 1);
    EXPECT_EQ(item.color.r, 0);
    p.items.push_back(item);
    // Moving must carry the items along. Only the new object is read afterwards.
    PlnHiAnalyz moved(std::move(p));
    ASSERT_EQ(moved.items.size(), 1u);
    EXPECT_DOUBLE_EQ(moved.items[0].value, 4.0);
}

// Stand-ins for render targets: the kernel only holds and releases them.
int gReleased = 0;
// Counts the call and does not touch the pointer, because the targets in this test are not real
// objects.
template <typename T>
void countRelease(T*) { ++gReleased; }
// Makes a distinct address that is not null, such as 0x1010 for n = 1. It must never be read
// through.
template <typename T>
T* fakeTarget(int n) { return reinterpret_cast<T*>(uintptr_t(0x1000 + 16 * n)); }

TEST(DispPriVars, DocExitReleasesEveryHeldTargetOnce)
{
    // A reference to the shared deleters, so the replacements stay in force until the last line
    // puts the defaults back.
    kernel::TargetDeleters& del = kernel::targetDeleters();
    del.colorTarget = countRelease<YK::OSR::RenderColorTarget>;
    del.shadowTarget = countRelease<YK::OSR::RenderShadowTarget>;
    del.depthTarget = countRelease<YK::OSR::RTDepth>;
    del.layerSet = countRelease<YK::OSR::RenderLayerSet>;
    gReleased = 0;
    {
        // The inner scope makes the block's destructor run before the final count is checked.
        YkDispPriVars pri;
        pri.appInit();
        EXPECT_DOUBLE_EQ(pri.pointFactor, 1.0);
        EXPECT_FLOAT_EQ(pri.pointSize, 1.0f);
        EXPECT_EQ(pri.unnamedInts[2], -1);
        pri.rteBase[2] = fakeTarget<YK::OSR::RenderColorTarget>(1);
        pri.rteTool[5] = fakeTarget<YK::OSR::RenderColorTarget>(2);
        pri.shadowTarget = fakeTarget<YK::OSR::RenderShadowTarget>(3);
        pri.depthTargets[1] = fakeTarget<YK::OSR::RTDepth>(4);
        pri.layerManager.layerSet = fakeTarget<YK::OSR::RenderLayerSet>(5);
        // Releases the four targets but not the layer set, which stays until the block is
        // destroyed.
        pri.docExit();
        EXPECT_EQ(gReleased, 4);
        EXPECT_EQ(pri.rteBase[2], nullptr);
        EXPECT_EQ(pri.shadowTarget, nullptr);
        EXPECT_EQ(pri.depthTargets[1], nullptr);
        // A second exit finds the pointers cleared and releases nothing, so the count stays at 4.
        pri.docExit();
        EXPECT_EQ(gReleased, 4);
    }
    EXPECT_EQ(gReleased, 5);  // the layer set goes with the block

    gReleased = 0;
    YkDispPriVars a, b;
    a.layerManager.layerSet = fakeTarget<YK::OSR::RenderLayerSet>(6);
    // The move has to clear the source, or both destructors would release the same layer set.
    b = std::move(a);
    EXPECT_EQ(a.layerManager.layerSet, nullptr);
    EXPECT_NE(b.layerManager.layerSet, nullptr);
    // Drops the made-up address by hand. Both blocks are destroyed after the next line has put the
    // default deleters back, and those must not be given it.
    b.layerManager.layerSet = nullptr;
    del = kernel::TargetDeleters{};
}

}  // namespace
