// Depth renders on real GL: the top-view height grid of machining meshes in
// one target and in tiles, the hidden-line passes' depth textures and the
// view-depth target.
#include <morvel/disp/globals.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/osr.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/shader_switch.h>
#include <morvel/disp/vbo.h>

#include "output/osr_internal.h"
#include "vbo/vbo_test.h"

#include <cstring>
#include <vector>

namespace {

using namespace morvel::test;

// Receives the results of diOSRVBO2TopDepth and frees the cells that the call allocates. It must
// not be copied, since both copies would free the same array.
struct Grid {
    float* cells = nullptr;
    int columns = 0, rows = 0;
    double origin[3] = {};
    _Dlimit3 box{};
    ~Grid() { TqMemFree(reinterpret_cast<void**>(&cells)); }
    // Cells are stored row by row: in a grid of 12 columns, cell (2, 3) is number 3 * 12 + 2 = 38.
    float at(int i, int j) const { return cells[size_t(j) * size_t(columns) + size_t(i)]; }
};

// A flat square of two triangles at height z.
TsTqList* flatSquare(double x0, double y0, double x1, double y1, double z)
{
    // The two triangles share the diagonal from (x1, y0) to (x0, y1), and both run
    // counter-clockwise seen from above, in keeping with the normal 0, 0, 1.
    const TsStlCamTriangle tris[2] = {{{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {0, 0, 1}},
                                      {{x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {0, 0, 1}}};
    // The list belongs to the caller; meshId deletes it.
    TsTqList* list = nullptr;
    TqListMk(sizeof(TsStlCamTriangle), 0, &list);
    for (const TsStlCamTriangle& t : tris)
        TqListSet(list, list->count, &t);
    return list;
}

// The host's draw: the left half of the view (x below 0) as a face at z 0.
int drawLeftHalf(int)
{
    YkDispPubVars& p = YkDispPubVars::get(nullptr);
    p.devTable.clearRect(0, 0, 0, _Dcolor{0, 0, 0}, nullptr);
    glColor3ub(200, 200, 200);
    glBegin(GL_QUADS);
    // The quad reaches 200 units out so that it fills the left half of the view up to the border.
    glVertex3f(-200, -200, 0);
    glVertex3f(0, -200, 0);
    glVertex3f(0, 200, 0);
    glVertex3f(-200, 200, 0);
    glEnd();
    return 0;
}

std::vector<float> depthOf(uint32_t texture, int side)
{
    // -1 lies outside the depth range 0 to 1, so a pixel that was not read cannot pass for a
    // depth.
    std::vector<float> d(size_t(side) * side, -1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return d;
}

class DepthMaps : public VboTest {
protected:
    // Deletes the list as soon as the mesh is created, so the mesh is later drawn without it.
    int meshId(TsTqList* list)
    {
        const int id = diVBOSTLCAM_Idx();
        diVBOSTLCAM_Create(id, list);
        TqListDel(&list);
        return id;
    }
};

TEST_F(DepthMaps, FlatMeshFillsItsCellsAndLeavesTheOthersEmpty)
{
    const int id = meshId(flatSquare(10.3, 0.2, 20.7, 5.8, 5));
    const DspWin before = *pub().dspWin;
    Grid g;
    ASSERT_EQ(diOSRVBO2TopDepth(1.0, 1, &id, &g.columns, &g.rows, g.origin, &g.box, &g.cells), 0);
    // Widened to whole cells, x from 10.3 to 20.7 covers 10 to 21, which is eleven cells, and y
    // from 0.2 to 5.8 covers six. The grid has twelve columns and so starts one cell further left,
    // at 9.
    EXPECT_EQ(g.columns, 12);
    EXPECT_EQ(g.rows, 6);
    EXPECT_EQ(g.box.xmin, 9.0f);
    EXPECT_EQ(g.box.xmax, 21.0f);
    EXPECT_EQ(g.origin[0], 9.0);
    EXPECT_EQ(g.origin[2], 5.0);
    // Cell i has its centre at x = 9.5 + i: column 0 lies left of the mesh.
    for (int j = 0; j < g.rows; ++j) {
        // -1e10 marks a cell that no surface covers.
        EXPECT_EQ(g.at(0, j), -1e10f) << j;
        for (int i = 1; i < g.columns; ++i)
            EXPECT_NEAR(g.at(i, j), 5.0f, 1e-3) << i << "," << j;
    }
    // The render uses the window, the depth flags and the print switches for itself, so each has
    // to be back at its former value afterwards.
    EXPECT_EQ(std::memcmp(pub().dspWin, &before, sizeof before), 0);
    EXPECT_EQ(pub().depthPassOn, 0);
    EXPECT_EQ(pub().depthDrawing, 0);
    EXPECT_EQ(TgPrintNoBackground, 0);
    EXPECT_EQ(TgEscapeDisable, 0);
    EXPECT_NE(pub().topDepthMap, 0u);
    EXPECT_GL_CLEAN();
}

TEST_F(DepthMaps, TiledGridEqualsTheOneTargetGrid)
{
    // The squares overlap from x 3.2 to 6.6 and y 2.2 to 5.8, where the second lies higher, at 4
    // over 2.
    const int ids[2] = {meshId(flatSquare(0.4, 0.4, 6.6, 9.6, 2)), meshId(flatSquare(3.2, 2.2, 9.8, 5.8, 4))};
    Grid whole, tiled;
    ASSERT_EQ(diOSRVBO2TopDepth(0.5, 2, ids, &whole.columns, &whole.rows, whole.origin, &whole.box, &whole.cells), 0);
    // The meshes span some 20 cells each way at a step of 0.5, so a limit of 8 forces several
    // tiles.
    TqConfigSet("Tq.OSRMaxTextureSize", "8");
    // The limit is kept between calls, so the new setting counts only after the kept value is
    // dropped.
    osr::forgetTileLimit();
    ASSERT_EQ(diOSRTilingIsNeed(whole.columns, whole.rows), 1);
    ASSERT_EQ(diOSRVBO2TopDepth(0.5, 2, ids, &tiled.columns, &tiled.rows, tiled.origin, &tiled.box, &tiled.cells), 0);
    ASSERT_EQ(tiled.columns, whole.columns);
    ASSERT_EQ(tiled.rows, whole.rows);
    int higher = 0;
    for (int j = 0; j < whole.rows; ++j)
        for (int i = 0; i < whole.columns; ++i) {
            EXPECT_NEAR(tiled.at(i, j), whole.at(i, j), 1e-3) << i << "," << j;
            // The heights are 2 and 4, so a value above 3 belongs to the upper square.
            higher += whole.at(i, j) > 3;
        }
    // The topmost surface wins where the squares overlap.
    EXPECT_GT(higher, 0);
    EXPECT_GL_CLEAN();
}

TEST_F(DepthMaps, GridRefusesWhatItCannotSnap)
{
    const int id = meshId(flatSquare(-3.2, 0, -1.1, 1, 1));
    Grid g;
    EXPECT_EQ(diOSRVBO2TopDepth(0.0, 1, &id, &g.columns, &g.rows, g.origin, &g.box, &g.cells), 1);
    EXPECT_EQ(g.cells, nullptr);
    // An id without a mesh has no extent to lay a grid over.
    const int none = diVBOSTLCAM_Idx();
    EXPECT_EQ(diOSRVBO2TopDepth(0.5, 1, &none, &g.columns, &g.rows, g.origin, &g.box, &g.cells), 1);
    // A width of 2.1 at this step would need about 2.1 billion columns. The refusal has to come
    // before any cells are allocated.
    EXPECT_EQ(diOSRVBO2TopDepth(1e-9, 1, &id, &g.columns, &g.rows, g.origin, &g.box, &g.cells), 1);
    EXPECT_EQ(g.cells, nullptr);
    ASSERT_EQ(diOSRVBO2TopDepth(0.5, 1, &id, &g.columns, &g.rows, g.origin, &g.box, &g.cells), 0);
    // From -3.2 to -1.1 whole cells cover -3.5 to -1, which is five. The sixth column is added on
    // the right here, so the box ends at -0.5.
    EXPECT_EQ(g.box.xmin, -3.5f);
    EXPECT_EQ(g.columns, 6);
    EXPECT_EQ(g.box.xmax, -0.5f);
}

TEST_F(DepthMaps, HiddenLinePassesPublishDepthTextures)
{
    _Dmatrix3 frame = TgIdentMat;
    // Before any view-face pass the size is 0 x 0: no target can be made.
    expectGlErrors(true);
    EXPECT_EQ(diOSRHLModFaceDepth(), 1);
    expectGlErrors(false);
    // Takes the error of the expected failure out of GL, so that the check at the end judges only
    // what follows.
    glGetError();
    ASSERT_EQ(diOSRHLViewFaceDepth(32, 24, &frame), 0);
    const uint32_t name = pub().hlFaceDepthMap;
    EXPECT_NE(name, 0u);
    EXPECT_EQ(pub().hlViewDepthBuffer, name);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_FALSE(glIsRenderbuffer(name));
    EXPECT_EQ(glZState, kZStateDepthTest);

    // Any value that the passes would not set themselves will do: it has to be unchanged after
    // both.
    pub().depthTextureId = 77;
    EXPECT_EQ(diOSRHLModFaceDepth(), 0);
    EXPECT_EQ(diOSRHLTestObj(), 0);
    EXPECT_EQ(pub().depthTextureId, 77u);
    EXPECT_EQ(pub().depthPassOn, 0);
    diShaderOff();

    // Another size drops the targets and makes new ones.
    ASSERT_EQ(diOSRHLViewFaceDepth(16, 16, &frame), 0);
    EXPECT_TRUE(glIsTexture(pub().hlFaceDepthMap));
    GLint w = 0;
    glBindTexture(GL_TEXTURE_2D, pub().hlFaceDepthMap);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(w, 16);
    EXPECT_GL_CLEAN();
}

TEST_F(DepthMaps, ModelFacePassLaysTheViewFaceDepthIntoItsTarget)
{
    pub().eventTable.draw = drawLeftHalf;
    _Dmatrix3 frame = TgIdentMat;
    ASSERT_EQ(diOSRHLViewFaceDepth(64, 64, &frame), 0);
    const std::vector<float> view = depthOf(osr::hiddenLineDepth(0), 64);
    // Row 32 is the middle of the picture. Column 10 lies on the face, and column 54 lies in the
    // empty half, which keeps the far value 1.
    EXPECT_LT(view[32 * 64 + 10], 1.0f);
    EXPECT_EQ(view[32 * 64 + 54], 1.0f);
    // This pass takes its size from the view-face pass, so that one has to run first.
    ASSERT_EQ(diOSRHLModFaceDepth(), 0);
    diShaderOff();
    const std::vector<float> model = depthOf(osr::hiddenLineDepth(1), 64);
    // Two columns on the face and two beside it, so the empty half is compared as well.
    for (int x : {5, 20, 40, 60})
        EXPECT_NEAR(model[32 * 64 + x], view[32 * 64 + x], 1e-4) << x;
    EXPECT_GL_CLEAN();
}

TEST_F(DepthMaps, ViewDepthHoldsTheClearValueAndPublishesTheView)
{
    pub().dispLimits = _Dlimit3{-10, 10, -5, 5, -3, 2};
    _Dmatrix3 frame = TgIdentMat;
    ASSERT_EQ(diOSRViewDepth(0, &frame), 0);
    diShaderOff();
    const uint32_t map = pub().viewDepthMap;
    ASSERT_TRUE(glIsTexture(map));
    std::vector<float> red(1024 * 1024, 0);
    glBindTexture(GL_TEXTURE_2D, map);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, red.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The clear value is the lowest z of the limits set above.
    EXPECT_EQ(red.front(), -3.0f);
    EXPECT_EQ(red[1024 * 512 + 300], -3.0f);
    const float* o = pub().viewDepthOrtho;
    EXPECT_FLOAT_EQ(o[0], -o[1]);
    EXPECT_FLOAT_EQ(pub().viewDepthBox.xmax, o[1]);
    // In GL's column order, entries 3 and 15 belong to the bottom row, which holds 0 and 1 at
    // these places in a view without perspective.
    EXPECT_EQ(pub().viewDepthModelView[15], 1.0f);
    EXPECT_EQ(pub().viewDepthModelView[3], 0.0f);
    // The target is 1024 pixels wide, so the window's own width has to be put back.
    EXPECT_EQ(pub().dspWin->width, width());
    EXPECT_EQ(diOSRSurfOffset(), 0);
    EXPECT_GL_CLEAN();
}

}  // namespace
