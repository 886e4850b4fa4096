// B-rep edge sets and shaded-edge sets: groups, the multi-draw arguments,
// the tolerance refusal, highlight, the section shader and deletion.
#include <morvel/disp/gldev.h>
#include <morvel/disp/glsl.h>

#include "kernel/kernel.h"
#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

namespace {

using namespace morvel::test;

struct MultiDraw {
    std::vector<int> firsts, counts;
};
std::vector<MultiDraw> gDraws;

// Notes the ranges of one call and then passes it on to the real multi-draw, so that a test can
// check both the arguments and the pixels. The arrays are copied, because the log is read after
// the draw has returned.
void recordMultiDraw(unsigned mode, const int* firsts, const int* counts, int n)
{
    gDraws.push_back({std::vector<int>(firsts, firsts + n), std::vector<int>(counts, counts + n)});
    multiDrawArraysGL(mode, firsts, counts, n);
}

// The tolerance the host reports, whatever object it is asked about. Tests lower it after a set is
// made to imitate a view that needs finer curves.
double gTolerance = 1.0;
double hostTolerance(const void*) { return gTolerance; }

class EdgeSets : public VboTest {
protected:
    void SetUp() override
    {
        VboTest::SetUp();
        gDraws.clear();
        multiDrawArraysFn = recordMultiDraw;
        TgDspPtrs.curveTolerance = hostTolerance;
        gTolerance = 1.0;
    }
    // Adds n points 10 apart from x = -40 at height y, so n = 2 gives a strip from -40 to -30. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void polyline(const DwireAt& at, int n, float y = 0)
    {
        std::vector<float> p;
        for (int i = 0; i < n; ++i)
            p.insert(p.end(), {float(i * 10 - 40), y, 0});
        ASSERT_EQ(diVBOBrepEdge_Add("part", 1, &at, n, p.data()), 0);
    }
};

TEST_F(EdgeSets, OneMultiDrawAGroupWithTheFirstsAndCountsOfItsPolylines)
{
    ASSERT_EQ(diVBOBrepEdge_Create("part", 1), 0);
    const DwireAt white{0, {255, 255, 255}, 0, 1};
    DwireAt flagged = white;
    flagged.flags = 1;
    // The kept white polylines have 2, 5 and 3 points, so they start at 0, 2 and 2 + 5 = 7. The
    // single point takes no place in the buffer, and the flagged polyline forms a second group
    // although its colour is the same.
    polyline(white, 2, 10);
    polyline(white, 1);  // dropped
    polyline(white, 5, 20);
    polyline(white, 3, 30);
    polyline(flagged, 2, -10);
    ASSERT_EQ(diVBOBrepEdge_LoadData("part", 1), 0);
    diDrawSetupWire();
    EXPECT_EQ(diVBOBrepEdge_Draw("part", 1), 1);
    // Must stop the test on failure, since both entries are indexed below.
    ASSERT_EQ(gDraws.size(), 2u);
    EXPECT_EQ(gDraws[0].firsts, (std::vector<int>{0, 2, 7}));
    EXPECT_EQ(gDraws[0].counts, (std::vector<int>{2, 5, 3}));
    EXPECT_EQ(gDraws[1].counts, (std::vector<int>{2}));
    EXPECT_EQ(pixelsOf(255, 255, 255).empty(), false);
    // Set 2 was not created and there are no points: the call answers 1.
    EXPECT_EQ(diVBOBrepEdge_Add("part", 2, &white, 2, nullptr), 1);
}

TEST_F(EdgeSets, RetessellationFlagRefusesSetsMadeForACoarserTolerance)
{
    ASSERT_EQ(diVBOBrepEdge_Create("part", 1), 0);  // stores 0.5
    const DwireAt at{0, {255, 255, 255}, 0, 1};
    polyline(at, 2);
    ASSERT_EQ(diVBOBrepEdge_LoadData("part", 1), 0);
    // With the flag at 0 the set is drawn even at 0.1, far finer than the 0.5 it was made with.
    uint8_t retess = 0;
    TgDspPtrs.retessFlag = &retess;
    gTolerance = 0.1;
    EXPECT_EQ(diVBOBrepEdge_Draw("part", 1), 1);
    retess = 1;
    struct Case {
        double tolerance;
        int draw;
    };
    // The limit lies at about nine tenths of the stored tolerance: 0.9 * 0.5 = 0.45 is refused,
    // while 0.46 is still drawn.
    for (const Case& c : {Case{0.46, 1}, Case{0.45, 0}}) {
        gTolerance = c.tolerance;
        EXPECT_EQ(diVBOBrepEdge_Draw("part", 1), c.draw) << c.tolerance;
        // The query gives the opposite answer to the draw: 1 where the draw answers 0.
        EXPECT_EQ(diVBOBrepEdge_OutOfTolerance("part", 1), 1 - c.draw) << c.tolerance;
    }
}

TEST_F(EdgeSets, SectionShaderIsOffAgainAfterTheToleranceRefusal)
{
    ASSERT_EQ(diVBOBrepEdge_Create("part", 1), 0);
    const DwireAt at{0, {255, 255, 255}, 0, 1};
    polyline(at, 2);
    ASSERT_EQ(diVBOBrepEdge_LoadData("part", 1), 0);
    uint8_t retess = 1;
    TgDspPtrs.retessFlag = &retess;
    gTolerance = 0.1;
    // With the section enabled the draw has a shader to deal with, and the early return for the
    // tolerance must not leave it active.
    pub().dynSection.state()->enabled = 1;
    EXPECT_EQ(diVBOBrepEdge_Draw("part", 1), 0);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    // The same check on the path that draws: the tolerance fits again, and the draw answers 1 with
    // no shader left active.
    pub().noGLContext = 1;
    gTolerance = 1.0;
    EXPECT_EQ(diVBOBrepEdge_Draw("part", 1), 1);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    pub().noGLContext = 0;
    pub().dynSection.state()->enabled = 0;
}

int hiliteOn() { return 1; }
_Dcolor* hiliteGreen(_Dcolor* c)
{
    *c = {0, 255, 0};
    return c;
}

TEST_F(EdgeSets, HighlightDrawsEveryGroupInTheHighlightColour)
{
    ASSERT_EQ(diVBOBrepEdge_Create("part", 1), 0);
    polyline(DwireAt{0, {255, 0, 0}, 0, 1}, 2, 10);
    polyline(DwireAt{0, {0, 0, 255}, 0, 1}, 2, -10);
    ASSERT_EQ(diVBOBrepEdge_LoadData("part", 1), 0);
    TgDspPtrs.hiliteActive = hiliteOn;
    TgDspPtrs.hiliteColor = hiliteGreen;
    diDrawSetupWire();
    EXPECT_EQ(diVBOBrepEdge_Draw("part", 1), 1);
    // The groups were stored in red and blue; neither may show, so the highlight has to replace
    // the colour of both groups and not just the first.
    EXPECT_TRUE(pixelsOf(255, 0, 0).empty());
    EXPECT_TRUE(pixelsOf(0, 0, 255).empty());
    // Both strips, at least three pixels wide.
    EXPECT_GE(pixelsOf(0, 255, 0).size(), size_t(2 * 3 * 10));
}

TEST_F(EdgeSets, ShadedEdgesGroupByLookAndFlagAndBrepDeleteRemovesAllThree)
{
    ASSERT_EQ(diVBOBrepShEdge_Create("part", 1), 0);
    const float pos[] = {-40, 0, 0, 40, 0, 0, 0, 40, 0};
    const int32_t idx[] = {0, 1, 2};
    _DtriEdge e{};
    e.head = DwireAt{0, {255, 255, 0}, 0, 1};
    e.count = 3;
    e.indices = idx;
    e.positions = pos;
    ASSERT_EQ(diVBOBrepShEdge_Add("part", 1, 0, &e), 0);
    // Both strips therefore share one multi-draw, starting at 0 and 3, unlike plain edges, where
    // the flag opens a new group.
    e.head.flags = 1;  // the flag byte does not split
    ASSERT_EQ(diVBOBrepShEdge_Add("part", 1, 0, &e), 0);
    // A negative index makes Add refuse the whole strip, and the two firsts below show that
    // nothing of it was stored.
    const int32_t bad[] = {0, -1, 2};
    e.indices = bad;
    EXPECT_EQ(diVBOBrepShEdge_Add("part", 1, 0, &e), 1);
    ASSERT_EQ(diVBOBrepShEdge_LoadData("part", 1), 0);
    diDrawSetupWire();
    EXPECT_EQ(diVBOBrepShEdge_Draw("part", 1), 1);
    ASSERT_EQ(gDraws.size(), 1u);
    EXPECT_EQ(gDraws[0].firsts, (std::vector<int>{0, 3}));
    EXPECT_FALSE(pixelsOf(255, 255, 0).empty());

    auto f = squareFace(-10, -10, 10, 10);
    // The face is added before Create is called, whereas the edge sets are created first and
    // filled afterwards.
    diVBOBrepFace_Add(nullptr, 0, 0, 0, "", f->record());
    ASSERT_EQ(diVBOBrepFace_Create("part", 1), 0);
    ASSERT_EQ(diVBOBrepEdge_Create("part", 1), 0);
    // One call with the shared name and id has to remove the face, edge and shaded-edge sets
    // together.
    diVBOBrep_Delete("part", 1);
    EXPECT_EQ(diVBOBrepEdge_Check("part", 1), 0);
    EXPECT_EQ(diVBOBrepShEdge_Check("part", 1), 0);
    EXPECT_EQ(diVBOBrepFace_Draw("part", 1), 0);
}

}  // namespace
