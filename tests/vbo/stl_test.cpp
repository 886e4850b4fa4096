// STL meshes in chunks and levels, and machining meshes in their negative-id
// list, drawn on real GL in the buffer fixture's view (one unit a pixel,
// the origin at pixel 64, 64).
#include <morvel/disp/callbacks.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/views.h>

#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

namespace {

using namespace morvel::test;

// The square x0..x1, y -10..10 as one chunk: a strip of four vertices.
std::unique_ptr<HostFace> chunk(float x0, float x1)
{
    // The vertices run lower left, lower right, upper left, upper right, numbered 0 to 3; the
    // triangle indices below rely on this order.
    return squareFace(x0, -10, x1, 10);
}

TsLim3 chunkBox(float x0, float x1) { return {x0, x1, -10, 10, 0, 0}; }

// Puts triangles on the library's one staging list, which names no mesh. The next
// diVBOSTL_AddElements call takes them and leaves the list empty. Indices count within the chunk,
// and a trailing group of fewer than three is dropped.
void triangles(std::initializer_list<uint32_t> indices)
{
    auto it = indices.begin();
    for (size_t t = 0; t + 3 <= indices.size(); t += 3, it += 3)
        diVBOSTL_AddTriangle(it[0], it[1], it[2]);
}

// Lower-left and upper-right halves of a chunk square.
constexpr std::initializer_list<uint32_t> kLowerLeft = {0, 1, 2};
// Wound counter-clockwise like the lower half, so both face +z; they meet on the diagonal from
// vertex 1 to vertex 2.
constexpr std::initializer_list<uint32_t> kUpperRight = {1, 3, 2};

// Fixture for chunked meshes. A test picks a level by changing the pixel tolerance, and the host
// faces are kept as members because they are needed again when the elements are added.
class Stl : public VboTest {
protected:
    void SetUp() override
    {
        VboTest::SetUp();
        // A failed ASSERT in the base set-up leaves only that function, so it has to be checked
        // for here.
        if (HasFatalFailure())
            return;
        // The library reads the tolerance through this pointer, so assigning the member is enough
        // to change it before a draw.
        TgDspPtrs.pixelTolerance = &pixelTolerance_;
    }

    // Chunk A at x -40..-20, chunk B at x 20..40; levels 0.1, 0.5, 2.0.
    void buildTwoChunks(const char* name)
    {
        a_ = chunk(-40, -20);
        b_ = chunk(20, 40);
        ASSERT_EQ(diVBOSTL_Create(name, 1, a_->record()), 0);
        const TsLim3 boxA = chunkBox(-40, -20), boxB = chunkBox(20, 40);
        // The order of these calls fixes the chunk order. Elements must later come level by level,
        // with the chunks in this same order within each level.
        diVBOSTL_AddVertex(name, 1, &boxA, a_->record());
        diVBOSTL_AddVertex(name, 1, &boxB, b_->record());
        // Ascending, finest first: a level's index is its place in this list.
        for (double t : {0.1, 0.5, 2.0})
            diVBOSTL_AddTolerance(name, 1, t);
    }

    // Looks the mesh up in the buffer manager, which keeps it; null when there is none by that
    // name.
    HbDi::STLVBO* mesh(const char* name)
    {
        return static_cast<HbDi::STLVBO*>(HbDi::Module::bufMan().find(name, 1, HbDi::VertexBuffer::Stl));
    }

    int drawAt(const char* name, double tolerance)
    {
        pixelTolerance_ = tolerance;
        // The depth buffer is cleared too, as a level drawn again at the same height could
        // otherwise be rejected against the one before.
        clearAll();
        diDrawSetupFaceOpaque();
        return diVBOSTL_Draw(name, 1);
    }

    // Pixels inside the halves of chunk B and inside chunk A.
    bool bLowerLeft() { return !isBackground(88, 58); }
    // Pixel (100, 70) is the point (36, 6). B's diagonal is x + y = 30, so 42 lies in the upper
    // half, while the lower probe, (24, -6), gives 18.
    bool bUpperRight() { return !isBackground(100, 70); }
    bool aDrawn() { return !isBackground(34, 64); }

    double pixelTolerance_ = 1.0;
    std::unique_ptr<HostFace> a_, b_;
};

TEST_F(Stl, LevelFollowsThePixelToleranceAtTheViewScale)
{
    buildTwoChunks("part.stl");
    HbDi::STLVBO* m = mesh("part.stl");
    ASSERT_NE(m, nullptr);
    struct Case {
        double extent;  // 128 / scale
        int level;
    };
    // One pixel is extent / 128 units: 64 gives 0.5, which just reaches level 1; 512 gives 4, past
    // the last tolerance, so level 2; 6.4 gives 0.05, finer than all of them, so level 0.
    for (const Case& c : {Case{64, 1}, Case{512, 2}, Case{6.4, 0}}) {
        diSetVuExt(c.extent);
        EXPECT_EQ(m->level(), c.level) << c.extent;
    }
    // With no tolerances at all the level must still be a usable index.
    m->tolerances.clear();
    EXPECT_EQ(m->level(), 0);
}

TEST_F(Stl, EachLevelDrawsItsOwnChunkTriangles)
{
    buildTwoChunks("part.stl");
    // Level 0: A whole, B's place left empty by an empty staging list.
    // Level 1: A whole, B's upper right half. Level 2: indices past A's
    // four vertices leave A's place empty; B's lower left half.
    triangles({0, 1, 2, 1, 3, 2});
    diVBOSTL_AddElements("part.stl", 1, a_->record());
    // Nothing was staged since A took the list, so B's entry at this level is empty.
    diVBOSTL_AddElements("part.stl", 1, b_->record());
    triangles({0, 1, 2, 1, 3, 2});
    diVBOSTL_AddElements("part.stl", 1, a_->record());
    triangles(kUpperRight);
    diVBOSTL_AddElements("part.stl", 1, b_->record());
    triangles({0, 1, 7});
    diVBOSTL_AddElements("part.stl", 1, a_->record());
    triangles(kLowerLeft);
    diVBOSTL_AddElements("part.stl", 1, b_->record());
    // Three levels of two chunks. The empty and the refused entries count too; otherwise later
    // chunks would shift to the wrong place.
    ASSERT_EQ(mesh("part.stl")->elementBuffers.size(), 6u);

    // At one unit a pixel 0.3 lies between 0.1 and 0.5, so level 0 is drawn; 1.0 below picks level
    // 1 and 5.0 level 2.
    EXPECT_EQ(drawAt("part.stl", 0.3), 1);
    EXPECT_TRUE(aDrawn());
    EXPECT_FALSE(bLowerLeft());
    EXPECT_FALSE(bUpperRight());

    EXPECT_EQ(drawAt("part.stl", 1.0), 1);
    EXPECT_TRUE(aDrawn());
    EXPECT_FALSE(bLowerLeft());
    EXPECT_TRUE(bUpperRight());

    EXPECT_EQ(drawAt("part.stl", 5.0), 1);
    EXPECT_FALSE(aDrawn());
    EXPECT_TRUE(bLowerLeft());
    EXPECT_FALSE(bUpperRight());
    EXPECT_GL_CLEAN();
}

TEST_F(Stl, AChunkThatCannotBePackedKeepsItsPlace)
{
    a_ = chunk(-40, -20);
    auto bad = chunk(-10, 10);
    bad->indices = {4, 0, 1, 2, 9};  // an index past its four vertices
    b_ = chunk(20, 40);
    ASSERT_EQ(diVBOSTL_Create("gap.stl", 1, a_->record()), 0);
    const TsLim3 boxes[3] = {chunkBox(-40, -20), chunkBox(-10, 10), chunkBox(20, 40)};
    HostFace* faces[3] = {a_.get(), bad.get(), b_.get()};
    for (int c = 0; c < 3; ++c)
        diVBOSTL_AddVertex("gap.stl", 1, &boxes[c], faces[c]->record());
    diVBOSTL_AddTolerance("gap.stl", 1, 0.1);
    // The bad chunk gets its elements as well, so that the third chunk's elements stay paired with
    // the third chunk's vertices.
    for (HostFace* f : faces) {
        triangles(kUpperRight);
        diVBOSTL_AddElements("gap.stl", 1, f->record());
    }
    HbDi::STLVBO* m = mesh("gap.stl");
    ASSERT_EQ(m->chunkBoxes.size(), m->positionBuffers.size());
    // A buffer name of 0 marks the gap, while the box list keeps its full length.
    EXPECT_EQ(m->positionBuffers[1], 0u);
    EXPECT_EQ(drawAt("gap.stl", 1.0), 1);
    EXPECT_TRUE(bUpperRight());
    EXPECT_TRUE(isBackground(64, 64));
    EXPECT_GL_CLEAN();
}

TEST_F(Stl, ChunksOutsideTheViewAreNotSent)
{
    a_ = chunk(-40, -20);
    // The view spans about -64 to 64, so this chunk is far outside it.
    b_ = chunk(1000, 1020);
    ASSERT_EQ(diVBOSTL_Create("far.stl", 1, a_->record()), 0);
    const TsLim3 boxA = chunkBox(-40, -20), boxB = chunkBox(1000, 1020);
    diVBOSTL_AddVertex("far.stl", 1, &boxA, a_->record());
    diVBOSTL_AddVertex("far.stl", 1, &boxB, b_->record());
    diVBOSTL_AddTolerance("far.stl", 1, 0.1);
    for (HostFace* f : {a_.get(), b_.get()}) {
        triangles({0, 1, 2, 1, 3, 2});
        diVBOSTL_AddElements("far.stl", 1, f->record());
    }
    GLuint query = 0;
    glGenQueries(1, &query);
    diDrawSetupFaceOpaque();
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    EXPECT_EQ(diVBOSTL_Draw("far.stl", 1), 1);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    // GL counts these primitives before clipping, so sending the far chunk would give 4 even
    // though none of it could be seen.
    EXPECT_EQ(primitives, 2u);
    EXPECT_GL_CLEAN();
}

TEST_F(Stl, WireDisplayDrawsOutlinesAndPutsFillBack)
{
    a_ = chunk(-40, -20);
    ASSERT_EQ(diVBOSTL_Create("w.stl", 1, a_->record()), 0);
    const TsLim3 boxA = chunkBox(-40, -20);
    diVBOSTL_AddVertex("w.stl", 1, &boxA, a_->record());
    diVBOSTL_AddTolerance("w.stl", 1, 0.1);
    triangles({0, 1, 2, 1, 3, 2});
    diVBOSTL_AddElements("w.stl", 1, a_->record());
    pub().displayMode = 2;
    EXPECT_EQ(drawAt("w.stl", 1.0), 1);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    // Outlines come from the polygon mode, which is GL state that outlasts the draw; left on,
    // later faces would show as outlines too.
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_TRUE(isBackground(30, 58));  // inside both triangles, off their edges
    bool edge = false;  // the left edge at x = -40, pixel 24
    // An edge on a pixel boundary may land in either neighbouring column, hence the small range.
    for (int x = 22; x <= 25; ++x)
        edge = edge || !isBackground(x, 64);
    EXPECT_TRUE(edge);
    pub().displayMode = 4;
    diVBOSTL_Delete("w.stl", 1);
    EXPECT_EQ(diVBOSTL_Draw("w.stl", 1), 0);
}

TEST_F(Stl, RefusedRecordsMakeNothing)
{
    auto small = squareFace(0, 0, 1, 1);
    small->positions.resize(6);
    small->record();
    // Two vertices are too few for a triangle. The call still answers 0, so only the lookup shows
    // that nothing was made; a null name, by contrast, answers 1.
    EXPECT_EQ(diVBOSTL_Create("s.stl", 1, small->record()), 0);
    EXPECT_EQ(HbDi::Module::bufMan().find("s.stl", 1, HbDi::VertexBuffer::Undefine), nullptr);
    a_ = chunk(-40, -20);
    EXPECT_EQ(diVBOSTL_Create(nullptr, 1, a_->record()), 1);
}

// ---- Machining meshes ------------------------------------------------------------

TsTqList* triangleList(std::initializer_list<TsStlCamTriangle> tris, int elemSize = 96)
{
    TsTqList* list = nullptr;
    TqListMk(elemSize, 0, &list);
    std::vector<unsigned char> element(size_t(elemSize), 0);
    for (const TsStlCamTriangle& t : tris) {
        // Copies no more than the element holds, and the zeroed buffer fills any rest, so one
        // helper can also build lists of a wrong element size.
        std::memcpy(element.data(), &t, std::min(sizeof t, element.size()));
        TqListSet(list, list->count, element.data());
    }
    return list;
}

constexpr TsStlCamTriangle kLower = {{-20, -20, 5}, {20, -20, 5}, {-20, 20, 5}, {0, 0, 1}};
// One corner at z = 7 sets the two-triangle list apart: its box ends at 7, that of kLower alone at
// 5.
constexpr TsStlCamTriangle kUpper = {{20, -20, 5}, {20, 20, 7}, {-20, 20, 5}, {0, 0, 1}};

TEST_F(VboTest, MachiningMeshesLiveInTheirSlots)
{
    TsTqList* list = triangleList({kLower, kUpper});
    _Dlimit3 box{};
    // Slot -1 has not been handed out yet, so nothing is stored. Create answers 0 either way; only
    // Limits tells the cases apart.
    EXPECT_EQ(diVBOSTLCAM_Create(-1, list), 0);
    EXPECT_EQ(diVBOSTLCAM_Limits(-1, &box), 0);

    ASSERT_EQ(diVBOSTLCAM_Idx(), -1);
    EXPECT_EQ(diVBOSTLCAM_Create(-1, list), 0);
    ASSERT_EQ(diVBOSTLCAM_Limits(-1, &box), 1);
    EXPECT_EQ(box.xmin, -20);
    EXPECT_EQ(box.xmax, 20);
    EXPECT_EQ(box.ymin, -20);
    EXPECT_EQ(box.ymax, 20);
    EXPECT_EQ(box.zmin, 5);
    EXPECT_EQ(box.zmax, 7);

    diDrawSetupFaceOpaque();
    // Emptied first, so that the xmax of 20 below can only come from the draw.
    diDispLimitsInit(&pub().dispLimitsDraw);
    EXPECT_EQ(diVBOSTLCAM_Draw(-1), 1);
    EXPECT_FALSE(isBackground(64, 64));
    EXPECT_FLOAT_EQ(pub().dispLimitsDraw.xmax, 20);

    // The bounding-box device measures through the primitives only.
    diDispLimitsInit(&pub().dispLimitsDraw);
    const int32_t mode = pub().devMode;
    pub().devMode = 5;
    EXPECT_EQ(diVBOSTLCAM_Draw(-1), 0);
    pub().devMode = mode;
    // Still the starting value of an empty box: the refused draw added nothing to the limits.
    EXPECT_EQ(pub().dispLimitsDraw.xmax, -1e12f);

    // A second build replaces the first; a list of another element size
    // stores an empty buffer.
    TsTqList* one = triangleList({kLower});
    diVBOSTLCAM_Create(-1, one);
    ASSERT_EQ(diVBOSTLCAM_Limits(-1, &box), 1);
    EXPECT_EQ(box.zmax, 5);
    TsTqList* wrong = triangleList({kLower}, 72);
    diVBOSTLCAM_Create(-1, wrong);
    ASSERT_EQ(diVBOSTLCAM_Limits(-1, &box), 1);
    // The slot exists but its box is still inverted, as no triangle was read; drawing it answers
    // 0.
    EXPECT_EQ(box.xmin, 1e12f);
    EXPECT_EQ(diVBOSTLCAM_Draw(-1), 0);

    diVBOSTLCAM_Delete(-1);
    EXPECT_EQ(diVBOSTLCAM_Limits(-1, &box), 0);
    // A positive id is no machining slot and is answered with 0.
    EXPECT_EQ(diVBOSTLCAM_Draw(3), 0);
    // The lists remain the caller's after Create and are freed here.
    for (TsTqList* l : {list, one, wrong})
        TqListDel(&l);
    EXPECT_GL_CLEAN();
}

}  // namespace
