// Face buffers in resource slots and under names: the refusals of their
// draws, occupied slots, the limits flag and refused records.
#include <morvel/disp/redraw.h>
#include <morvel/disp/utilities.h>

#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

namespace {

using namespace morvel::test;

TEST_F(VboTest, SlotFaceDrawsUntilWireDisplayAndIsNeverRebuilt)
{
    auto f = squareFace(-20, -20, 20, 20);
    diDrawSetupFaceOpaque();
    ASSERT_EQ(diVBOFace_Create(-3, f->record()), 0);
    EXPECT_EQ(diVBOFace_Draw(-3), 1);
    EXPECT_FALSE(isBackground(64, 64));

    // The occupied slot draws its old shape and ignores the new record.
    auto other = squareFace(30, 30, 60, 60);
    clearAll();
    diDrawSetupFaceOpaque();
    EXPECT_EQ(diVBOFace_Create(-3, other->record()), 0);
    EXPECT_FALSE(isBackground(64, 64));
    EXPECT_TRUE(isBackground(120, 120));
    _Dlimit3 box{};
    ASSERT_EQ(diVBOFace_Limits(-3, &box), 1);
    EXPECT_FLOAT_EQ(box.xmax, 20.0f);

    pub().displayMode = 2;
    EXPECT_EQ(diVBOFace_Draw(-3), 0);
    pub().displayMode = 4;
    EXPECT_EQ(diVBOFace_Draw(3), 0);
    diVBOFace_Delete(-3);
    EXPECT_EQ(diVBOFace_Draw(-3), 0);
    EXPECT_EQ(diVBOFace_Limits(-3, &box), 0);
}

TEST_F(VboTest, RefusedRecordsBuildNothingAndAnswerOne)
{
    auto f = squareFace(-20, -20, 20, 20);
    f->indices = {4, 0, 1, 2, 4};
    EXPECT_EQ(diVBOFace_Create(-2, f->record()), 1);
    EXPECT_EQ(diVBOFace_Draw(-2), 0);
    EXPECT_EQ(diVBOFaceDB_Create("doc", 1, f->record()), 1);
    EXPECT_EQ(diVBOFaceDB_Draw("doc", 1), 0);
}

// Found by fuzzing the face buffers: a record of fewer than three vertices
// was dropped as a small face (0) before it was checked, so a negative
// vertex count or an index past two vertices answered as if it were sound.
TEST_F(VboTest, SmallRecordsAreCheckedBeforeTheyAreDropped)
{
    auto f = squareFace(-20, -20, 20, 20);
    f->positions.resize(6);  // two vertices
    f->normals.resize(6);
    f->indices = {2, 0, 1};
    EXPECT_EQ(diVBOFace_Create(-2, f->record()), 0);  // sound, too small to draw
    EXPECT_EQ(diVBOFaceDB_Create("doc", 1, f->record()), 0);

    f->indices = {3, 0, 1, 2};  // the third vertex is not there
    EXPECT_EQ(diVBOFace_Create(-2, f->record()), 1);
    EXPECT_EQ(diVBOFaceDB_Create("doc", 1, f->record()), 1);

    f->indices = {2, 0, 1};
    f->record()->vertexCount = -1;
    EXPECT_EQ(diVBOFace_Create(-2, &f->rec), 1);
    EXPECT_EQ(diVBOFaceDB_Create("doc", 1, &f->rec), 1);
    EXPECT_EQ(diVBOFace_Draw(-2), 0);
    EXPECT_EQ(diVBOFaceDB_Draw("doc", 1), 0);
}

TEST_F(VboTest, FlagBitThreeKeepsANamedFaceOutOfTheDisplayLimits)
{
    for (uint8_t flags : {uint8_t(0), uint8_t(8)}) {
        auto f = squareFace(-20, -20, 20, 20);
        f->rec.attributes.flags = flags;
        diDispLimitsInit(&pub().dispLimitsDraw);
        ASSERT_EQ(diVBOFaceDB_Create("doc", 1, f->record()), 0);
        EXPECT_EQ(pub().dispLimitsDraw.xmax, flags ? -1e12f : 20.0f) << int(flags);
    }
}

TEST_F(VboTest, ThicknessIsAttachedOnlyToFaceBuffers)
{
    auto f = squareFace(-20, -20, 20, 20);
    ASSERT_EQ(diVBOFaceDB_Create("doc", 1, f->record()), 0);
    const float thick[4] = {1, 2, 3, 4};
    diVBOFaceDB_Add_VtxAtThk("doc", 1, 4, thick);
    auto* face = static_cast<HbDi::FaceVBO*>(HbDi::Module::bufMan().find("doc", 1, HbDi::VertexBuffer::Face));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->hasThickness, 1);
    diVBOFaceDB_Add_VtxAtThk("doc", 1, 0, thick);
    EXPECT_EQ(face->hasThickness, 0);
    EXPECT_EQ(face->thickness, nullptr);
}

}  // namespace
