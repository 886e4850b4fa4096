// The buffer module's frame: standard-shape ids and set-up tables by level,
// the draw guard, the negative-id list, type-0 lookups and the clears.
#include "module/counted_buffer.h"
#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

namespace {

using namespace morvel::test;

// The order matters: entry i is expected to hold the id -(i + 1), from -1 for the first to -14 for
// the last, so a new shape has to be inserted where its id falls.
int32_t* const kIds[] = {
    &TgVBOID_Arrow_Standard, &TgVBOID_Arrow_DE, &TgVBOID_ArcArrow_DE, &TgVBOID_ArcArrow_DE_NoArrowHead,
    &TgVBOID_ArcArrow_Standard, &TgVBOID_ArrowHead_Standard, &TgVBOID_ArcArea_DE, &TgVBOID_CAMTool,
    &TgVBOID_Block_Standard, &TgVBOID_Cube_Standard, &TgVBOID_Line_Standard, &TgVBOID_Pyramid_Standard,
    &TgVBOID_Quad_Standard, &TgVBOID_Sphere_Standard,
};

// Hands the test parameter to the fixture as the display level, so the whole start-up runs once
// per level.
class BufferLevels : public VboTest, public ::testing::WithParamInterface<int> {
protected:
    int level() const override { return GetParam(); }
};

// Every family's draw, with something stored for it where the level lets.
TEST_P(BufferLevels, IdsSetUpsAndDrawsFollowTheLevel)
{
    // Of the two levels tested, only 32 has buffers; at 20 the ids stay 0 and the set-up entry is
    // the NULL variant.
    const bool buffers = GetParam() == 32;
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(*kIds[i], buffers ? -(i + 1) : 0) << i;
    EXPECT_EQ(TgDspSetup.vertexAtCurv, buffers ? diVertexAtCurv_GL_30 : diVertexAtCurv_NULL);

    auto f = squareFace(-10, -10, 10, 10);
    diVBOFace_Create(-3, f->record());
    diVBOFaceDB_Create("doc", 2, f->record());
    // The two part families are filled in opposite order: faces are collected first and Create
    // then gathers them under the name, while an edge set is created first, then added to and
    // loaded.
    diVBOBrepFace_Add(nullptr, 0, 0, 0, "", f->record());
    diVBOBrepFace_Create("doc", 1);
    diVBOBrepEdge_Create("doc", 1);
    const float pts[] = {0, 0, 0, 1, 1, 0};
    const DwireAt at{};
    diVBOBrepEdge_Add("doc", 1, &at, 2, pts);
    diVBOBrepEdge_LoadData("doc", 1);
    diDrawSetupFaceOpaque();
    const int expected = buffers ? 1 : 0;
    EXPECT_EQ(diVBOFace_Draw(-3), expected);
    EXPECT_EQ(diVBOFaceDB_Draw("doc", 2), expected);
    EXPECT_EQ(diVBOBrepFace_Draw("doc", 1), expected);
    EXPECT_EQ(diVBOBrepEdge_Draw("doc", 1), expected);
    // The bounding-box device measures through the primitives only.
    pub().devMode = 5;
    EXPECT_EQ(diVBOFace_Draw(-3), 0);
    EXPECT_EQ(diVBOFaceDB_Draw("doc", 2), 0);
    EXPECT_EQ(diVBOBrepFace_Draw("doc", 1), 0);
    EXPECT_EQ(diVBOBrepEdge_Draw("doc", 1), 0);
    pub().devMode = 0;
}

INSTANTIATE_TEST_SUITE_P(Levels, BufferLevels, ::testing::Values(20, 32));

TEST(NegativeIdList, IdsAreNegatedSizesAndSlotsAreNeverReused)
{
    // The switch is global and this test has no fixture, so it is put back to 0 at the end.
    TgVBODisp = 1;
    int destroyed = 0;
    vbo::NegIdList list;
    EXPECT_EQ(list.newSlot(), -1);
    EXPECT_EQ(list.newSlot(), -2);
    EXPECT_EQ(list.newSlot(), -3);
    // The list takes ownership of what it stores: remove() and clear() destroy the buffers, which
    // the counter records.
    for (int id : {-1, -2, -3})
        ASSERT_TRUE(list.set(id, new CountedBuffer(HbDi::VertexBuffer::Line, &destroyed)));
    EXPECT_FALSE(list.set(-4, nullptr));
    list.remove(-2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(list.get(-2), nullptr);
    EXPECT_EQ(list.draw(-2), 0);
    EXPECT_EQ(list.draw(-1), 1);
    EXPECT_EQ(list.draw(5), 0);
    // The removed slot stays in the list as an empty one, so the size is still 3 and the next id
    // is -4, not -2. Only clear() starts again at -1.
    EXPECT_EQ(list.newSlot(), -4);
    list.clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(list.newSlot(), -1);
    TgVBODisp = 0;
}

TEST_F(VboTest, TypeZeroLookupTakesTheFirstBufferAndDeleteTakesThemAll)
{
    auto f = squareFace(-10, -10, 10, 10);
    // The edge set has to be created before the face, because the lookup takes whichever was
    // stored first under the name and id.
    ASSERT_EQ(diVBOBrepEdge_Create("doc", 4), 0);
    ASSERT_EQ(diVBOFaceDB_Create("doc", 4, f->record()), 0);
    // The empty edge set stored first answers the face family's draw.
    diDrawSetupFaceOpaque();
    clearView();
    // The answer is 1 although nothing is lit: the face would cover the middle pixel, but the edge
    // set was found instead.
    EXPECT_EQ(diVBOFaceDB_Draw("doc", 4), 1);
    EXPECT_TRUE(isBackground(64, 64));
    diVBOFaceDB_Delete("doc", 4);
    EXPECT_EQ(diVBOBrepEdge_Check("doc", 4), 0);
    EXPECT_EQ(HbDi::Module::bufMan().find("doc", 4, HbDi::VertexBuffer::Face), nullptr);
}

TEST_F(VboTest, ClearEmptiesTheStoresOnlyWhileBuffersAreOn)
{
    auto f = squareFace(-10, -10, 10, 10);
    ASSERT_EQ(diVBOFaceDB_Create("doc", 1, f->record()), 0);
    // With the switch off, the clear must leave both the stored face and TgVBOPartDisp as they
    // are.
    TgVBODisp = 0;
    TgVBOPartDisp = 0;
    diVBOClear();
    EXPECT_EQ(TgVBOPartDisp, 0);
    EXPECT_NE(HbDi::Module::bufMan().find("doc", 1, HbDi::VertexBuffer::Face), nullptr);
    TgVBODisp = 1;
    // Zeroed so that the 1 read below can only come from the clear.
    pub().shadowDirty = 0;
    diVBOClear();
    EXPECT_EQ(TgVBOPartDisp, 1);
    EXPECT_EQ(pub().shadowDirty, 1);
    // The limit is a float widened to double; 1e12 is not exact in float, so comparing with the
    // double literal would fail.
    EXPECT_EQ(pub().dispLimitsExtra[0], double(-1e12f));
    EXPECT_EQ(HbDi::Module::bufMan().find("doc", 1, HbDi::VertexBuffer::Face), nullptr);
    EXPECT_EQ(diVBOPrint(), 0);
}

}  // namespace
