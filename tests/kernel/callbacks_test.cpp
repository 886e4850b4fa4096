/*
 * Checks the pointer tables that diDspPtrsInit fills and the event table in which an environment
 * keeps its application callbacks. The HostTables cases run diDspPtrsInit first and then call the
 * functions and read the variables through TgDspPtrs, TgDspUtil and TgDspSetup, as the library
 * would when no host has put in its own. The escape-hook case plants other hooks before that call,
 * to see them replaced. The event-table cases store callbacks by index with diSetAppFuncPtr or its
 * document form, then read them back from the fields or through diGetAppFuncPtr. The tables are
 * global, so what a case writes outlasts it unless something puts it back.
 */
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/env.h>
#include <morvel/disp/vars.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Filling the tables before each case keeps one case's replaced pointers and changed values out of
// the next.
class HostTables : public ::testing::Test {
protected:
    void SetUp() override { diDspPtrsInit(); }
};

TEST_F(HostTables, FunctionDefaultsAnswerNoAndFillNothing)
{
    const TsDspPtrs& p = TgDspPtrs;
    for (int code : {3, 6, 9})
        EXPECT_EQ(p.query(code), 0) << code;
    for (int kind = 1; kind <= 11; ++kind)
        EXPECT_EQ(p.analysisQuery(kind), 0) << kind;
    EXPECT_EQ(p.echoToolQuery(), 0);
    EXPECT_EQ(p.viewChanged(), 0);
    EXPECT_EQ(p.hiliteActive(), 0);
    EXPECT_EQ(p.pointInputActive(), 0);
    EXPECT_EQ(p.plotImageQuery(), 0);
    EXPECT_EQ(p.plotSizeQuery(), 0);
    EXPECT_EQ(p.useDefaultSheet(), 0);
    EXPECT_EQ(p.showMessage("text", 1), 0);
    // These four calls have no result to compare; coming back from them is the check.
    p.printLine("line");
    p.drawBegin(0);
    p.drawEnd();
    p.drawWireObject(4);

    // Outputs keep what the caller preset.
    _Dlimit3 limits{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(p.modelLimits(&limits), 0);
    EXPECT_EQ(limits.xmin, 1.0f);
    EXPECT_EQ(limits.zmax, 6.0f);
    _Dmatrix3 frame{};
    // A value that neither a zeroed nor an identity matrix has in this cell, so either kind of
    // fill would show.
    frame.m[1][3] = 7.0;
    EXPECT_EQ(p.userStdView(&frame), 0);
    EXPECT_EQ(frame.m[1][3], 7.0);
    TsLim3 box{-1, 1, -2, 2, -3, 3};
    p.modelBox(&box);
    EXPECT_EQ(box.zmin, -3.0);

    // Three different values, so a write to one of the outputs or a mix-up between them shows.
    uint8_t index = 12, style = 3, width = 2;
    EXPECT_EQ(p.penColor(5, &index, &style, &width), 0);
    EXPECT_EQ(index, 12);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(width, 2);
    // The style and width pointers may be null: the default must not write through them.
    EXPECT_EQ(p.penColor(5, &index, nullptr, nullptr), 0);

    _Dcolor id{9, 9, 9};
    EXPECT_EQ(p.colorById(3, &id), 0);
    EXPECT_EQ(id.r, 9);

    const double pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    int* indices = nullptr;
    // No real count is negative, so even a default that wrote 0 for "no triangles" would be
    // caught.
    int count = -5;
    EXPECT_EQ(p.triangulate(pts, 3, &indices, &count), 0);
    EXPECT_EQ(indices, nullptr);
    EXPECT_EQ(count, -5);

    double w = 3, h = 4;
    EXPECT_EQ(p.plotSize(&w, &h), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 4);
}

TEST_F(HostTables, HostImagesAreNeverClaimedAndTheirLoadersFail)
{
    EXPECT_EQ(TgDspPtrs.isHostImage("part.png"), 0);
    // Here 1 means failure, unlike the 0 with which the functions in the case above say no.
    EXPECT_EQ(TgDspPtrs.hostImageLoad(1, nullptr), 1);
    int height = -1, width = -1;
    EXPECT_EQ(TgDspPtrs.hostImageSize("part.png", &height, &width), 1);
    EXPECT_EQ(height, -1);
    uint8_t** rows = nullptr;
    EXPECT_EQ(TgDspPtrs.hostImageArrayLoad("part.png", &width, &height, &rows), 1);
    // The row pointer stays null after a failure, so the caller has nothing to read or release.
    EXPECT_EQ(rows, nullptr);
    // A failed material query makes the caller use the material id itself.
    int material = 42;
    EXPECT_EQ(TgDspPtrs.materialQuery(42, &material), 1);
    EXPECT_EQ(material, 42);
}

TEST_F(HostTables, CurveToleranceIsOneAndHighlightIsBlack)
{
    // The argument makes no difference: null and a real address both give 1.0.
    EXPECT_EQ(TgDspPtrs.curveTolerance(nullptr), 1.0);
    int buffer = 0;
    EXPECT_EQ(TgDspPtrs.curveTolerance(&buffer), 1.0);

    _Dcolor c{200, 100, 50};
    // Unlike the defaults that leave their outputs alone, this one overwrites the caller's colour:
    // 200, 100, 50 becomes 0, 0, 0. It returns the same pointer, so the call can be used directly
    // as an argument.
    EXPECT_EQ(TgDspPtrs.hiliteColor(&c), &c);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
}

TEST_F(HostTables, VariableEntriesReadTheirStartValues)
{
    const TsDspPtrs& p = TgDspPtrs;
    EXPECT_EQ(*p.retessFlag, 0);
    struct { int32_t* entry; int32_t start; const char* name; } ints[] = {
        {p.hostMode, 0, "hostMode"},           {p.hostSubMode, 0, "hostSubMode"},
        {p.hiliteMode, 0, "hiliteMode"},       {p.faceOverrideOn, 0, "faceOverrideOn"},
        {p.spare33, 0, "spare33"},             {p.transPassOff, 0, "transPassOff"},
        {p.allTransparent, 0, "allTransparent"}, {p.spare36, 1, "spare36"},
        {p.alignColorId, 99, "alignColorId"},  {p.hostBusy, 0, "hostBusy"},
        {p.shEdgeUseColor, 1, "shEdgeUseColor"}, {p.shEdgeColorIndex, 8, "shEdgeColorIndex"},
        {p.shEdgeWidth, 1, "shEdgeWidth"},     {p.shEdgeStyle, 2, "shEdgeStyle"},
    };
    for (const auto& v : ints) {
        // Stops the case at a null entry, which the next line would dereference.
        ASSERT_NE(v.entry, nullptr) << v.name;
        EXPECT_EQ(*v.entry, v.start) << v.name;
    }
    // Each entry has a variable of its own: a host writing one through the
    // default pointer must not change another.
    for (const auto& v : ints) {
        *v.entry = 1000;
        for (const auto& other : ints) {
            if (other.entry != v.entry) {
                EXPECT_NE(*other.entry, 1000) << v.name << " aliases " << other.name;
            }
        }
        *v.entry = v.start;
    }

    EXPECT_EQ(*p.pixelTolerance, 1.0);

    const _Dmatrix3& plane = *p.activePlane;
    // The starting plane is a 3 by 4 identity: 1 at [0][0], [1][1] and [2][2], and 0 elsewhere,
    // including the fourth column.
    EXPECT_EQ(plane.flag, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(plane.m[r][c], r == c ? 1.0 : 0.0) << r << "," << c;
}

TEST_F(HostTables, FaceOverrideStartsAsEightyPercentTransparentDiffuse)
{
    const DshadeAt& f = *TgDspPtrs.faceOverride;
    EXPECT_EQ(f.shininess, 1);
    EXPECT_EQ(f.transparency, 80);
    EXPECT_EQ(f.diffusePct, 100);
    EXPECT_EQ(f.specularPct, 0);
    EXPECT_EQ(f.emissionPct, 0);
    EXPECT_EQ(f.flags, 0);
    EXPECT_EQ(f.twoSided, 0);
    EXPECT_EQ(f.frontColor.r + f.frontColor.g + f.frontColor.b, 0);
}

TEST_F(HostTables, StartUpAgainPutsBackWhatTheHostChanged)
{
    int32_t hostBusy = 1;
    // Two kinds of change are undone below. This one swaps the pointer for a local's address, so
    // the table must get its own pointer back; pixelTolerance is written through the default
    // pointer, so the variable itself must return to 1.0.
    TgDspPtrs.hostBusy = &hostBusy;
    TgDspPtrs.curveTolerance = [](const void*) { return 0.01; };
    // A null shows whether the start-up refills this table too, and not only TgDspPtrs.
    TgDspUtil.lighting = nullptr;
    *TgDspPtrs.pixelTolerance = 5.0;
    diDspPtrsInit();
    EXPECT_NE(TgDspPtrs.hostBusy, &hostBusy);
    EXPECT_EQ(*TgDspPtrs.hostBusy, 0);
    EXPECT_EQ(TgDspPtrs.curveTolerance(nullptr), 1.0);
    EXPECT_EQ(*TgDspPtrs.pixelTolerance, 1.0);
    ASSERT_NE(TgDspUtil.lighting, nullptr);
}

TEST_F(HostTables, LevelTablesDoNothingUntilTheLevelIsDecided)
{
    ASSERT_NE(TgDspUtil.lighting, nullptr);
    ASSERT_NE(TgDspUtil.setAtFace, nullptr);
    // This file makes no GL context, so the placeholder functions have to work without one.
    TgDspUtil.lighting(1);
    TgDspUtil.setAtFace();
    // The entries are grouped by signature, so one loop can check and call each group. A changed
    // signature stops the array from compiling.
    void (*noArgs[])() = {TgDspSetup.vertexSetupFace, TgDspSetup.vertexSetupFacets,
                          TgDspSetup.vertexSetupWire, TgDspSetup.vertexAtOff};
    for (auto f : noArgs) {
        ASSERT_NE(f, nullptr);
        f();
    }
    void (*strided[])(int) = {TgDspSetup.vertexAtVert, TgDspSetup.vertexAtNorm, TgDspSetup.vertexAtCurv};
    for (auto f : strided) {
        ASSERT_NE(f, nullptr);
        f(32);
    }
    ASSERT_NE(TgDspSetup.vertexAtText, nullptr);
    TgDspSetup.vertexAtText(8, 2);
}

// The core's own hooks report TgEscapeFlag; the library's never escape.
TEST(EscapeHooks, StartUpInstallsHooksThatNeverEscape)
{
    // Two hooks that answer nonzero and two that are null: any of them left in place would fail a
    // check below.
    TqEscCheck = [] { return 1; };
    TqEscCnt = [] { return 3; };
    TqEscStart = nullptr;
    TqEscEnd = nullptr;
    diDspPtrsInit();
    // Raised after the start-up, so a hook that still reported this flag would answer nonzero.
    TgEscapeFlag = 1;
    ASSERT_NE(TqEscStart, nullptr);
    ASSERT_NE(TqEscEnd, nullptr);
    TqEscStart();
    EXPECT_EQ(TqEscCheck(), 0);
    EXPECT_EQ(TqEscCnt(), 0);
    TqEscEnd();
    // The flag is global, so it is lowered again for the cases that follow.
    TgEscapeFlag = 0;
}

} // namespace

namespace {

// Distinct callbacks, told apart by their results.
template <int N>
int marker() { return N; }

template <typename F>
DispAppFunc asAppFunc(F f)
{
    // The step through void (*)() is the usual way to keep compilers from warning about a cast
    // between unlike function types. The result serves for comparing addresses; calling it would
    // need a cast back to the real type.
    return reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(f));
}

// Field of each index, read back as the generic type.
DispAppFunc fieldOf(const DispEventTable& t, int index)
{
    // Spells out which field belongs to which index, independently of the setter under test. The
    // default branch stands for index 7, so callers must keep to 0 to 7.
    switch (index) {
    case 0: return asAppFunc(t.draw);
    case 1: return asAppFunc(t.pick);
    case 2: return t.func2;
    case 3: return asAppFunc(t.resize);
    case 4: return t.viewChanged;
    case 5: return t.postDraw1;
    case 6: return t.postDraw2;
    default: return t.postDraw3;
    }
}

// Results 10 to 17 give the functions different bodies, so a linker that folds identical functions
// cannot give two of them one address and blur the comparisons.
const DispAppFunc kMarkers[8] = {marker<10>, marker<11>, marker<12>, marker<13>,
                                 marker<14>, marker<15>, marker<16>, marker<17>};

TEST(EventTable, EachIndexSetsItsOwnField)
{
    DispEventTable& t = YkDispPubVars::get(nullptr).eventTable;
    int pickData = 0;
    // The fields are read only after the eight calls are done, so a call that also overwrote an
    // earlier field would be found.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(diSetAppFuncPtr(i, kMarkers[i], 5, &pickData), 0) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fieldOf(t, i), kMarkers[i]) << i;
    EXPECT_EQ(t.pickArg, 5);
    EXPECT_EQ(t.pickData, &pickData);

    // Only the pick index takes the two extra arguments.
    diSetAppFuncPtr(4, kMarkers[4], 9, nullptr);
    EXPECT_EQ(t.pickArg, 5);
    EXPECT_EQ(t.pickData, &pickData);
}

TEST(EventTable, IndexOutsideTheTableChangesNothing)
{
    DispEventTable& t = YkDispPubVars::get(nullptr).eventTable;
    // Gives the pick fields known values, 3 and null, which differ from the 4 and &before passed
    // with the bad indexes.
    diSetAppFuncPtr(1, kMarkers[1], 3, nullptr);
    DispEventTable before;
    // Copies the bytes, padding included, because memcmp compares padding too and a plain
    // assignment need not preserve it.
    std::memcpy(&before, &t, sizeof t);
    // The value 8 is the first index past the table, -1 lies below it, and 1 << 30 would reach far
    // outside if used unchecked.
    for (int index : {8, -1, 11, 1 << 30}) {
        EXPECT_EQ(diSetAppFuncPtr(index, kMarkers[7], 4, &before), 1) << index;
        EXPECT_EQ(diSetAppFuncPtrDoc(nullptr, index, kMarkers[7], 4, &before), 1) << index;
    }
    EXPECT_EQ(std::memcmp(&before, &t, sizeof t), 0);
}

TEST(EventTable, GetGivesIndexesTwoToSevenOnly)
{
    for (int i = 0; i < 8; ++i)
        diSetAppFuncPtr(i, kMarkers[i], 0, nullptr);
    for (int i = 2; i < 8; ++i) {
        DispAppFunc f = nullptr;
        EXPECT_EQ(diGetAppFuncPtr(i, &f), 0) << i;
        EXPECT_EQ(f, kMarkers[i]) << i;
    }
    // Indexes 0 and 1 can be set but not fetched here. The marker placed in f beforehand shows
    // that a refused call leaves the output as it was.
    for (int index : {0, 1, 8, -1}) {
        DispAppFunc f = marker<99>;
        EXPECT_EQ(diGetAppFuncPtr(index, &f), 1) << index;
        EXPECT_EQ(f, marker<99>) << index;
    }
    EXPECT_EQ(diGetAppFuncPtr(4, nullptr), 1);
}

TEST(EventTable, DocumentFormReachesTheNamedEnvironmentOnly)
{
    diEnvCreate("Part1");
    DispEventTable& doc = YkDispPubVars::get("Part1").eventTable;
    DispEventTable& current = YkDispPubVars::get(nullptr).eventTable;
    // If both names led to one table, the checks that a write stays out of the other would mean
    // nothing, so the case stops here.
    ASSERT_NE(&doc, &current);

    // Names compare as the environments do: case and ".__" suffix aside.
    EXPECT_EQ(diSetAppFuncPtrDoc("PART1.__2", 0, kMarkers[0], 0, nullptr), 0);
    EXPECT_EQ(fieldOf(doc, 0), kMarkers[0]);
    EXPECT_NE(fieldOf(current, 0), kMarkers[0]);

    // A null or unknown name falls back to the current environment.
    EXPECT_EQ(diSetAppFuncPtrDoc(nullptr, 4, kMarkers[4], 0, nullptr), 0);
    EXPECT_EQ(diSetAppFuncPtrDoc("NoSuchPart", 5, kMarkers[5], 0, nullptr), 0);
    EXPECT_EQ(fieldOf(current, 4), kMarkers[4]);
    EXPECT_EQ(fieldOf(current, 5), kMarkers[5]);
    EXPECT_NE(fieldOf(doc, 4), kMarkers[4]);
    EXPECT_NE(fieldOf(doc, 5), kMarkers[5]);

    // With the document current, the plain form writes its table.
    diEnvMakeCurrent("Part1");
    EXPECT_EQ(diSetAppFuncPtr(6, kMarkers[6], 0, nullptr), 0);
    EXPECT_EQ(fieldOf(doc, 6), kMarkers[6]);
    // Part1 is switched away from before it is deleted. The doc reference points into that
    // environment and must not be used afterwards.
    diEnvMakeCurrent(nullptr);
    diEnvDelete("Part1");
}

TEST(EventTable, DummyCallbacksAnswerZero)
{
    EXPECT_EQ(diDummyFunc(), 0);
    EXPECT_EQ(diDummyStrFunc(nullptr, nullptr, nullptr), 0);
    // Index 2 is the lowest one that diGetAppFuncPtr hands back, so the dummy can be fetched and
    // called through the table.
    ASSERT_EQ(diSetAppFuncPtr(2, diDummyFunc, 0, nullptr), 0);
    DispAppFunc f = nullptr;
    ASSERT_EQ(diGetAppFuncPtr(2, &f), 0);
    EXPECT_EQ(f(), 0);
}

} // namespace
