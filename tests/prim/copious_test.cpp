// Copious streams against a recording primitive table, their size query,
// and a stencil area read back from the stencil buffer.
#include "prim_test.h"

#include <morvel/disp/utilities.h>
#include <morvel/disp/globals.h>

#include "gl/screen_test.h"
#include "prim/prim.h"

#include <array>
#include <cmath>
#include <sstream>
#include <string>

namespace prim_test {
namespace {

// Every primitive call as one line of text; a call whose number is in
// `hits` answers 1.
struct PrimLog {
    std::vector<std::string> calls;
    std::vector<int> hits;
    std::vector<int> matDepths;  // the stack depth each call saw
    std::vector<_Dcolor> colors;
    std::vector<std::array<float, 2>> pointPixels;  // device pixels of each point call

    int answer(const std::string& line, const DwireAt& head)
    {
        calls.push_back(line);
        matDepths.push_back(YkDispPubVars::get(nullptr).matDepth);
        colors.push_back(head.color);
        const int n = int(calls.size()) - 1;
        return std::find(hits.begin(), hits.end(), n) != hits.end() ? 1 : 0;
    }
};

PrimLog& primLog()
{
    static PrimLog log;
    return log;
}

std::string fmt(std::initializer_list<double> values)
{
    std::ostringstream s;
    for (double v : values)
        s << ' ' << v;
    return s.str();
}

int recPoint(void* r)
{
    auto* p = static_cast<_Dpoint2*>(r);
    const float xyz[3] = {p->x, p->y, 0};
    std::array<float, 2> dev{};
    diObjToDev(xyz, dev.data());
    primLog().pointPixels.push_back(dev);
    return primLog().answer("point" + fmt({p->x, p->y}), p->head);
}
int recLine2(int, void* r)
{
    auto* p = static_cast<_Dline2*>(r);
    return primLog().answer("line2" + fmt({p->x1, p->y1, p->x2, p->y2}), p->head);
}
int recPline2(void* r)
{
    auto* p = static_cast<_Dpline2*>(r);
    const auto* f = static_cast<const float*>(p->points);
    std::string s = "pline2 " + std::to_string(p->count) + " w" + std::to_string(p->head.width);
    for (int i = 0; i < 2 * p->count; ++i)
        s += fmt({f[i]});
    return primLog().answer(s, p->head);
}
int recPoly2(void* r)
{
    auto* p = static_cast<_Dpoly2*>(r);
    std::string s = "poly2 " + std::to_string(p->loopCount) + ":";
    int total = 0;
    for (int i = 0; i < p->loopCount; ++i) {
        s += " " + std::to_string(p->loopCounts[i]);
        total += p->loopCounts[i];
    }
    s += " first" + fmt({p->points[0], p->points[1]}) + " last" +
         fmt({p->points[2 * total - 2], p->points[2 * total - 1]});
    if (p->head.flags & 1)
        s += " current";
    return primLog().answer(s, p->head);
}
int recCircle2(int, void* r)
{
    auto* p = static_cast<_Dcircle2*>(r);
    return primLog().answer("circle2 fill" + std::to_string(p->fill) + fmt({p->cx, p->cy, p->radius}), p->head);
}
int recArc2(int, void* r)
{
    auto* p = static_cast<_Darc2*>(r);
    return primLog().answer("arc2" + fmt({p->cx, p->cy, p->radius, p->start, p->end}), p->head);
}
int recTriag2(void* r)
{
    auto* p = static_cast<_Dtriag2*>(r);
    return primLog().answer("triag2 " + std::to_string(p->mode) + " " + std::to_string(p->count), p->head);
}
int recQuad3(void* r)
{
    auto* p = static_cast<_DtextureQuad3*>(r);
    return primLog().answer(std::string("quad3 ") + p->imageName + fmt({p->frame.m[0][3], p->frame.m[1][3], p->width,
                                                                        p->height}),
                            p->head);
}

class Copious : public PrimTest {
protected:
    void SetUp() override
    {
        PrimTest::SetUp();
        if (HasFatalFailure())
            return;
        primLog() = PrimLog{};
        saved_ = pub().primTable;
        DispPrimTable& t = pub().primTable;
        t.point = recPoint;
        t.line2 = recLine2;
        t.pline2 = recPline2;
        t.poly2 = recPoly2;
        t.circle2 = recCircle2;
        t.arc2 = recArc2;
        t.triag2 = recTriag2;
        t.textureQuad3 = recQuad3;
        pub().drawClass = 2;
    }
    void TearDown() override
    {
        pub().primTable = saved_;
        PrimTest::TearDown();
    }

    static int draw(const std::vector<float>& s, uint8_t flags = 0)
    {
        _Dcopious2 r{{flags, {1, 2, 3}, 0, 1}, int32_t(s.size()), s.data()};
        return drCopious2(&r);
    }
    static const std::vector<std::string>& calls() { return primLog().calls; }

    DispPrimTable saved_{};
};

struct StreamCase {
    const char* name;
    std::vector<float> stream;
    std::vector<std::string> calls;
};

// Each stream ends at its last command, so the size query must answer its
// length and the interpreter must have reached its last command.
const StreamCase kCases[] = {
    {"Empty", {0}, {}},
    {"Point", {1, 1, 2, 3}, {"point 2 3"}},
    {"Segment", {1, 2, 1, 2, 3, 4}, {"line2 1 2 3 4"}},
    {"Polyline", {1, 3, 2, 0, 0, 5, 6}, {"pline2 2 w1 0 0 5 6"}},
    {"PolygonSet", {1, 4, 2, 3, 1, 0, 0, 1, 0, 1, 1, 9, 9}, {"poly2 2: 3 1 first 0 0 last 9 9"}},
    {"Circles", {3, 5, 1, 2, 3, 20, 4, 5, 6, 22, 7, 8, 9},
     {"circle2 fill0 1 2 3", "circle2 fill1 4 5 6", "circle2 fill1 7 8 9"}},
    {"Arc", {1, 6, 1, 2, 3, 0.5, 1.5}, {"arc2 1 2 3 0.5 1.5"}},
    // 7 takes no operands: the float after it is the next opcode.
    {"SevenHasNoOperands", {2, 7, 1, 8, 9}, {"point 8 9"}},
    {"NoCommandsAndUnusedOperands", {6, 0, 99, 10, 1, 1, 11, 1, 13, 1, 2, 3, 4, 5, 1, 5, 5}, {"point 5 5"}},
    {"Triangles", {1, 21, 4, 1, 0, 0}, {"triag2 4 1"}},
    // The recording tables stand on the screen device, where stencil areas
    // are drawn.
    {"StencilAreaReadsAsAPolygonSet", {2, 18, 1, 3, 0, 0, 1, 0, 0, 1, 1, 7, 7},
     {"poly2 1: 3 first 0 0 last 0 1", "point 7 7"}},
    {"TooManyLoopsAreSteppedOverWhole",
     [] {
         std::vector<float> s = {2, 4, 25};
         for (int i = 0; i < 25; ++i)
             s.push_back(1);
         for (int i = 0; i < 50; ++i)
             s.push_back(0);
         s.insert(s.end(), {1, 4, 4});
         return s;
     }(),
     {"point 4 4"}},
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class CopiousCases : public Copious, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(CopiousCases, EachOpcodeCallsItsPrimitiveAndTheSizeQueryAgrees)
{
    const StreamCase& c = GetParam();
    EXPECT_EQ(draw(c.stream), 0);
    EXPECT_EQ(calls(), c.calls);
    unsigned size = 0;
    EXPECT_EQ(diInqCopSize(c.stream.data(), &size), 0);
    EXPECT_EQ(size, c.stream.size());
    EXPECT_EQ(prim::copiousSize(c.stream.data(), c.stream.size(), &size), 0);
    EXPECT_EQ(size, c.stream.size());
}

INSTANTIATE_TEST_SUITE_P(Streams, CopiousCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Copious, StreamsThatRunPastTheirLengthStopThereAndAreRefusedBySize)
{
    morvel::test::ErrLogCapture log;
    // A polyline whose count runs past the stream, a polygon loop count that
    // does, a negative loop count, a NaN count, an image name past the end.
    const std::vector<std::vector<float>> broken = {
        {2, 1, 5, 5, 3, 1000, 0, 0},
        {2, 1, 5, 5, 4, 1, 40, 0, 0},
        {2, 1, 5, 5, 4, 2, -1, 3, 0, 0, 0, 0, 0, 0},
        {2, 1, 5, 5, 3, std::nanf(""), 0, 0},
        {2, 1, 5, 5, 28, 1e9f, 65},
        {2, 1, 5, 5, 6, 0, 0, 1},  // an arc lacking its angles
    };
    for (const auto& s : broken) {
        primLog() = PrimLog{};
        EXPECT_EQ(draw(s), 0);
        EXPECT_EQ(calls(), std::vector<std::string>{"point 5 5"});
        unsigned size = 7;
        log.clear();
        EXPECT_EQ(prim::copiousSize(s.data(), s.size(), &size), 1);
        EXPECT_EQ(size, 0u);
        EXPECT_TRUE(log.has("Disp.ALERT", 124));
    }
    // The record's length bounds the read even when the floats go on.
    const std::vector<float> longer = {2, 1, 1, 1, 1, 2, 2};
    _Dcopious2 r{{}, 4, longer.data()};
    primLog() = PrimLog{};
    drCopious2(&r);
    EXPECT_EQ(calls(), std::vector<std::string>{"point 1 1"});
}

TEST_F(Copious, SizeQueryRefusesNullAndOutOfRangeCounts)
{
    morvel::test::ErrLogCapture log;
    unsigned size = 9;
    EXPECT_EQ(diInqCopSize(nullptr, &size), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 128));
    EXPECT_EQ(size, 0u);
    for (float count : {500001.0f, -1.0f, std::nanf(""), 3e9f}) {
        log.clear();
        const float s[1] = {count};
        size = 9;
        EXPECT_EQ(diInqCopSize(s, &size), 1) << count;
        EXPECT_TRUE(log.has("Disp.ALERT", 136));
        EXPECT_EQ(size, 0u);
    }
    // Sizes of the arc and the image as the stream format gives them.
    const float arc[] = {1, 6, 0, 0, 1, 0, 1};
    EXPECT_EQ(diInqCopSize(arc, &size), 0);
    EXPECT_EQ(size, 7u);
    const float image[] = {1, 28, 3, 'a', 'b', 'c', 0, 0, 1, 1};
    EXPECT_EQ(diInqCopSize(image, &size), 0);
    EXPECT_EQ(size, 1u + 3 + 6);
    // A negative point count is no points.
    const float negative[] = {2, 3, -4, 1, 2, 2};
    EXPECT_EQ(diInqCopSize(negative, &size), 0);
    EXPECT_EQ(size, 6u);
}

TEST_F(Copious, PickModeZeroStopsAtAHitAndTheCountingModesGoOn)
{
    const std::vector<float> s = {3, 2, 0, 0, 1, 1, 2, 0, 0, 2, 2, 2, 0, 0, 3, 3};
    pub().pickMode = 0;
    primLog().hits = {1};
    EXPECT_EQ(draw(s), 1);
    EXPECT_EQ(calls().size(), 2u);
    for (int mode : {1, 2}) {
        primLog() = PrimLog{};
        primLog().hits = {1};
        pub().pickMode = mode;
        EXPECT_EQ(draw(s), 0);
        EXPECT_EQ(calls().size(), 3u);
    }
    pub().pickMode = 0;
}

TEST_F(Copious, LineWorkWaitsForAWirePassOrThePickDeviceButTrianglesDoNot)
{
    const std::vector<float> s = {3, 2, 0, 0, 1, 1, 21, 4, 1, 0, 0, 15, 0, 0};
    pub().drawClass = 1;
    EXPECT_EQ(draw(s), 0);
    // The grip is only drawn in a wire pass, even on the pick device.
    EXPECT_EQ(calls(), std::vector<std::string>{"triag2 4 1"});
    primLog() = PrimLog{};
    pub().curDevice = 1;
    draw(s);
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0], "line2 0 0 1 1");
    pub().curDevice = 0;
    primLog() = PrimLog{};
    pub().drawClass = 2;
    draw(s);
    ASSERT_EQ(calls().size(), 4u);  // two squares for the grip
    EXPECT_EQ(primLog().colors[2].r, 91);
    EXPECT_EQ(primLog().colors[3].b, 255);
}

TEST_F(Copious, ColourCommandsChangeTheAttributesOfWhatFollows)
{
    TgColorEnv.palette[1] = {11, 11, 11};
    TgColorEnv.palette[5] = {55, 55, 55};
    TgColorEnv.palette[20] = {20, 20, 20};
    DecodeClrTable[1] = 5;
    // rgb, palette 20 used directly, 33 decoded through entry 1, and with
    // entry 1 at 0 its level 1.
    const std::vector<float> s = {7, 1, 0, 0, 8, 7, 8, 9, 1, 0, 0, 9, 20, 1, 0, 0, 9, 33, 1, 0, 0};
    draw(s);
    ASSERT_EQ(primLog().colors.size(), 4u);
    EXPECT_EQ(primLog().colors[0].g, 2);  // the record's own colour
    EXPECT_EQ(primLog().colors[1].r, 7);
    EXPECT_EQ(primLog().colors[2].r, 20);
    EXPECT_EQ(primLog().colors[3].r, 55);
    DecodeClrTable[1] = 0;
    primLog() = PrimLog{};
    draw(s);
    EXPECT_EQ(primLog().colors[3].r, 11);
}

TEST_F(Copious, FlipsAreBalancedAndAnUprightModeTwoFlipPushesNothing)
{
    const int depth = pub().matDepth;
    // Mode 2 on upright text, then an end that pops nothing.
    draw({3, 16, 2, 0, 1, 1, 17, 1, 0, 0});
    EXPECT_EQ(primLog().matDepths, std::vector<int>{depth});
    // Upside-down text in modes 0 and 2: two flips left pushed.
    primLog() = PrimLog{};
    draw({3, 16, 0, float(M_PI), 1, 1, 16, 2, 0, 1, 1, 1, 0, 0});
    EXPECT_EQ(primLog().matDepths, std::vector<int>{depth + 2});
    EXPECT_EQ(pub().matDepth, depth);
    // Mode 256 is no mode (not mode 0 by its low byte); a NaN angle no flip.
    primLog() = PrimLog{};
    draw({3, 16, 256, float(M_PI), 1, 1, 16, 0, std::nanf(""), 1, 1, 1, 0, 0});
    EXPECT_EQ(primLog().matDepths, std::vector<int>{depth});
}

TEST_F(Copious, UpsideDownTextTurnsHalfWayAboutItsPoint)
{
    // Under the turn about (1, 1) the stream's (3, 1) lands where (-1, 1) is.
    draw({2, 16, 0, float(M_PI), 1, 1, 1, 3, 1});
    ASSERT_EQ(primLog().pointPixels.size(), 1u);
    const float expected[3] = {-1, 1, 0};
    float want[2];
    diObjToDev(expected, want);
    EXPECT_NEAR(primLog().pointPixels[0][0], want[0], 1e-3);
    EXPECT_NEAR(primLog().pointPixels[0][1], want[1], 1e-3);
}

TEST_F(Copious, ImageNamesAreTerminatedAndOutlinedWhenHighlighted)
{
    // A name of two characters that does not count a zero of its own.
    const std::vector<float> s = {1, 28, 2, 'a', 'b', 1, 2, 3, 4};
    pub().drawClass = 3;
    draw(s, 0x02);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0], "quad3 ab 1 2 3 4");
    EXPECT_EQ(calls()[1], "pline2 5 w3 1 2 4 2 4 6 1 6 1 2");
    // A wire pass on the pick device tests the rectangle and marks later
    // polygon sets current.
    primLog() = PrimLog{};
    pub().drawClass = 2;
    pub().curDevice = 1;
    draw({2, 28, 2, 'a', 'b', 1, 2, 3, 4, 4, 1, 3, 0, 0, 1, 0, 0, 1});
    pub().curDevice = 0;
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0], "poly2 1: 5 first 1 2 last 1 2 current");
    EXPECT_EQ(calls()[1], "poly2 1: 3 first 0 0 last 0 1 current");
}

TEST_F(Copious, PlacedStreamsDrawUnderTheirPlacementAndNothingWhileSuppressed)
{
    const std::vector<float> s = {1, 1, 0, 0};
    _Dcopious3 r{};
    r.placement = TgIdentMat;
    r.placement.flag = 0;
    r.placement.m[0][3] = 10;
    r.length = 4;
    r.stream = s.data();
    const int depth = pub().matDepth;
    EXPECT_EQ(drCopious3(&r), 0);
    EXPECT_EQ(primLog().matDepths, std::vector<int>{depth + 1});
    EXPECT_EQ(pub().matDepth, depth);
    pub().drawPassFlag = 1;
    primLog() = PrimLog{};
    EXPECT_EQ(drCopious3(&r), 0);
    EXPECT_EQ(draw(s), 0);
    EXPECT_TRUE(calls().empty());
    pub().drawPassFlag = 0;
}

// ---- A stencil area on the screen -----------------------------------------------------

class CopiousStencil : public morvel::test::ScreenTest {};

TEST_F(CopiousStencil, AStencilAreaMarksTheStencilBufferWhereItLies)
{
    glClearStencil(7);
    glClear(GL_STENCIL_BUFFER_BIT);
    pub().stencilClearPending = 1;
    // One loop of four points, x and y from -20 to 20 model units (pixels).
    const std::vector<float> s = {1, 18, 1, 4, -20, -20, 20, -20, 20, 20, -20, 20};
    _Dcopious2 r{{}, int32_t(s.size()), s.data()};
    EXPECT_EQ(drCopious2(&r), 0);
    glFinish();
    auto stencilAt = [](int x, int y) {
        GLubyte v = 99;
        glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &v);
        return int(v);
    };
    EXPECT_EQ(stencilAt(64, 64), 1);
    EXPECT_EQ(stencilAt(64 + 30, 64), 0);  // cleared first, then left
    EXPECT_EQ(pub().stencilClearPending, 0);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_GL_CLEAN();
}

}  // namespace
}  // namespace prim_test
