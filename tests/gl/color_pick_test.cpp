// Colour-ID picking on real GL (ids drawn into a layer and read back) and
// selection names from a real GL_SELECT pass.

#include <morvel/core.h>
#include <morvel/disp/color_pick.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/rt.h>

#include "gl/screen_test.h"

#include <climits>
#include <vector>

namespace {

using morvel::test::ScreenTest;

// Quads are drawn into an off-screen layer in colours that stand for ids, and the ids are read
// back from a rectangle or by nearness to a point; other tests read names and depths from GL's
// selection buffer. A layer is started, each shape is preceded by diColorPickSetID, and the layer
// is ended before a query, which is refused while the draw is open. The helpers start(), quad()
// and picked() wrap these steps, and TearDown gives the layers up before the base fixture goes.
// One test uses LayerManager directly to check which object owns a layer set.
class ColorPick : public ScreenTest {
protected:
    void TearDown() override
    {
        diColorPickBufferDel();
        ScreenTest::TearDown();
    }

    // Window pixels, one unit a pixel from the lower left, for the ids.
    static void pixelProjection()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 128, 0, 128, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The assertion returns from this helper alone: when the id is refused nothing is drawn, but
    // the calling test runs on.
    static void quad(int layer, uint32_t id, float x0, float y0, float x1, float y1, float z = 0)
    {
        ASSERT_EQ(diColorPickSetID(layer, id), 0);
        glBegin(GL_QUADS);
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
        glEnd();
    }

    // Leaves the layer open, so the test must call diColorPickEnd before it reads ids. Culling is
    // off so that a quad counts whichever way it is wound, and the projection is set last so that
    // it is the one in force.
    void start()
    {
        ASSERT_EQ(diColorPickStart(0), 0);
        diDrawSetupColorPickFace();
        YkGLCullFace(0);
        pixelProjection();
    }

    // The id block belongs to the caller, so it is copied and then released. TqMemFree takes the
    // address of a void pointer, hence the extra variable. A count of 0, or one left at -1, gives
    // an empty vector.
    static std::vector<uint32_t> picked(int x, int y, int w, int h, bool closest = false)
    {
        int count = -1;
        uint32_t* ids = nullptr;
        const int r = closest ? diColorPickInqClosestPickedIDs(x, y, w, h, 0, &count, &ids)
                              : diColorPickInqPickedIDs(x, y, w, h, 0, &count, &ids);
        EXPECT_EQ(r, 0);
        EXPECT_NE(ids, nullptr);  // handed out even when empty
        std::vector<uint32_t> out(ids, ids + (count > 0 ? count : 0));
        void* block = ids;
        TqMemFree(&block);
        return out;
    }
};

TEST_F(ColorPick, IdsReadBackFromDrawnQuadsWithRunsCollapsed)
{
    uint8_t rgb[3];
    // The low byte of an id goes to red, the next to green and the third to blue: 258 = 2 + 1 *
    // 256 gives 2, 1, 0.
    ASSERT_EQ(diColorPickGetColor(258, rgb), 0);
    EXPECT_EQ(rgb[0], 2);
    EXPECT_EQ(rgb[1], 1);
    EXPECT_EQ(rgb[2], 0);
    EXPECT_EQ(diColorPickGetColor(1, nullptr), 1);

    start();
    quad(0, 5, 10, 0, 12, 128);
    quad(0, 7, 12, 0, 13, 128);
    quad(0, 5, 13, 0, 15, 128);
    quad(0, 0x123456, 40, 40, 50, 50);
    // Inside the draw the layer cannot be read.
    int count = 0;
    uint32_t* ids = nullptr;
    EXPECT_EQ(diColorPickInqPickedIDs(12, 64, 6, 1, 0, &count, &ids), 1);
    ASSERT_EQ(diColorPickEnd(), 0);

    // The point is the centre of the rectangle, so six pixels around 12 cross the columns 5 5, 7,
    // 5 5. Neighbours with the same id collapse into one entry, but an id that comes back after
    // another is listed again, and background adds nothing.
    EXPECT_EQ(picked(12, 64, 6, 1), (std::vector<uint32_t>{5, 7, 5}));
    EXPECT_EQ(picked(45, 45, 2, 2), (std::vector<uint32_t>{0x123456}));
    EXPECT_TRUE(picked(100, 100, 8, 8).empty());
    // The window itself was not drawn into.
    EXPECT_TRUE(isBackground(45, 45));

    // Refused in turn: a point one past the last column (127), a layer that was not started, and
    // no place to put the ids.
    EXPECT_EQ(diColorPickInqPickedIDs(128, 5, 2, 2, 0, &count, &ids), 1);
    EXPECT_EQ(diColorPickInqPickedIDs(5, 5, 2, 2, 1, &count, &ids), 1);
    EXPECT_EQ(diColorPickInqPickedIDs(5, 5, 2, 2, 0, &count, nullptr), 1);
    EXPECT_EQ(diColorPickSetID(1, 3), 1);
}

TEST_F(ColorPick, ClosestIdScansRowsOfARingBeforeItsColumns)
{
    start();
    quad(0, 9, 62, 64, 63, 65);  // (x - 2, y) for (64, 64)
    quad(0, 4, 64, 66, 65, 67);  // (x, y + 2)
    quad(0, 11, 120, 10, 128, 20);
    diColorPickEnd();
    // Both ids lie two pixels from (64, 64), so the order within the ring decides: the row above
    // is looked at before the column at the left, and 4 wins over 9.
    EXPECT_EQ(picked(64, 64, 10, 10, true), (std::vector<uint32_t>{4}));
    // The point itself is ring 0, so an area of no size still finds the id under it.
    EXPECT_EQ(picked(62, 64, 0, 0, true), (std::vector<uint32_t>{9}));
    EXPECT_TRUE(picked(64, 64, 2, 2, true).empty());
    // A point far outside the layer walks only the rings that meet it.
    EXPECT_EQ(picked(1000000000, 15, INT_MAX, 10, true), (std::vector<uint32_t>{11}));
    // Only the number of ids is checked: the walk must end, without overflow, at one of the three
    // quads.
    EXPECT_EQ(picked(-1000000000, -1000000000, INT_MAX, INT_MAX, true).size(), 1u);
}

TEST_F(ColorPick, LayersAreRebuiltAfterAResize)
{
    ASSERT_EQ(diColorPickStart(0), 0);
    diColorPickEnd();
    int w = 0, h = 0;
    ASSERT_EQ(diColorPickGetCurLayerRect(0, &w, &h), 0);
    EXPECT_EQ(w, 128);
    // Only the recorded window size changes. The next start has to notice that and build the layer
    // anew at 64 by 32.
    pub().dspWin->width = 64;
    pub().dspWin->height = 32;
    ASSERT_EQ(diColorPickStart(0), 0);
    diColorPickEnd();
    ASSERT_EQ(diColorPickGetCurLayerRect(0, &w, nullptr), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(YkDispPriVars::get(nullptr).layerManager.getLayerHeight(), 32);
    EXPECT_EQ(diColorPickGetCurLayerRect(1, &w, &h), 1);
    EXPECT_EQ(diColorPickFreeAllLayers(), 0);
    EXPECT_EQ(YkDispPriVars::get(nullptr).layerManager.getLayerCount(), 0);
    EXPECT_EQ(diColorPickMakeCurLayer(0), 1);
}

TEST_F(ColorPick, LayerManagersNeverShareASet)
{
    // The manager's methods return 1 for success and 0 for failure, the reverse of the diColorPick
    // functions.
    LayerManager a, b;
    ASSERT_EQ(b.Initialize(2, 16, 8), 1);
    YK::OSR::RenderLayerSet* set = b.layerSet;
    ASSERT_EQ(a.Initialize(1, 4, 4), 1);
    a = b;  // a gives up its own set and takes none
    EXPECT_EQ(a.layerSet, nullptr);
    EXPECT_EQ(b.layerSet, set);
    // A move hands the set over and leaves null behind, so just one of the two managers is left to
    // free it.
    a = std::move(b);
    EXPECT_EQ(a.layerSet, set);
    EXPECT_EQ(b.layerSet, nullptr);
    EXPECT_EQ(a.getLayerCount(), 2);
    EXPECT_EQ(a.getLayerWidth(), 16);
    std::vector<uint8_t> small(10);
    // Sixteen by eight is 128 pixels, far more than ten bytes hold, so the read is refused instead
    // of running past the buffer.
    EXPECT_EQ(a.GetPixels(0, small.data(), small.size()), 0);
    EXPECT_EQ(a.AttachLayer(2), 0);
    EXPECT_EQ(a.AttachLayer(1), 1);
    EXPECT_EQ(a.DetachLayer(), 1);
    EXPECT_EQ(b.DetachLayer(), 0);
    // A count of zero fails, and the set held until then is given up as well.
    EXPECT_EQ(a.Initialize(0, 4, 4), 0);
    EXPECT_EQ(a.layerSet, nullptr);
}

TEST(SelectionNames, ParsedByMinimumDepthWithTheBuffersBounds)
{
    // Three hits: one at or above 2^31, two equal ones below it.
    const uint32_t buffer[] = {1, 0x80000000u, 0x90000000u, 1,  //
                               2, 100, 200, 9, 2,                //
                               1, 100, 300, 3,                   //
                               0, 50, 60};
    uint32_t names[4] = {0, 0, 0, 0};
    int count = -1;
    // Four hits give two names. The hit without names is dropped, of the two at depth 100 the
    // later one, 3, stays, and 0x80000000 comes last only because depths are compared as unsigned.
    ASSERT_EQ(diGetPickIDs(buffer, 16, 4, names, 4, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names[0], 3u);
    EXPECT_EQ(names[1], 1u);

    EXPECT_EQ(diGetPickIDs(buffer, 16, -1, names, 4, &count), 1);  // overflowed
    EXPECT_EQ(count, 0);
    EXPECT_EQ(diGetPickIDs(buffer, 16, 4, names, 1, &count), 1);   // no room
    // Seven words hold the first record of four but cut off the second, which needs five.
    EXPECT_EQ(diGetPickIDs(buffer, 7, 2, names, 4, &count), 1);    // runs past
    EXPECT_EQ(diGetPickIDs(buffer, 16, 5, names, 4, &count), 1);
    EXPECT_EQ(diGetPickIDs(nullptr, 16, 1, names, 4, &count), 1);
}

TEST_F(ColorPick, SelectionPassGivesTheNamesInDepthOrder)
{
    std::vector<GLuint> select(64);
    glSelectBuffer(GLsizei(select.size()), select.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 128, 0, 128, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The name stack is empty after glInitNames, so one entry is pushed first; diReplacePickID
    // then renames it for each quad.
    diPushPickID(0);
    const struct {
        GLuint name;
        float z;
    } quads[] = {{21, 1}, {22, 5}, {23, -3}};  // z toward the viewer is nearer
    for (const auto& q : quads) {
        diReplacePickID(q.name);
        glBegin(GL_QUADS);
        glVertex3f(10, 10, q.z);
        glVertex3f(20, 10, q.z);
        glVertex3f(20, 20, q.z);
        glVertex3f(10, 20, q.z);
        glEnd();
    }
    diPopPickID();
    // GL reports the number of hits on leaving selection mode, so this has to come before the
    // buffer is read.
    const int hits = diRestoreSelEnv();
    ASSERT_EQ(hits, 3);
    uint32_t names[3];
    int count = 0;
    ASSERT_EQ(diGetPickIDs(select.data(), int(select.size()), hits, names, 3, &count), 0);
    ASSERT_EQ(count, 3);
    // The quads were drawn as 21, 22, 23, so this order can come only from their depths: z of 5, 1
    // and -3.
    EXPECT_EQ(names[0], 22u);
    EXPECT_EQ(names[1], 21u);
    EXPECT_EQ(names[2], 23u);

    // Too small a selection buffer overflows: -1, refused.
    std::vector<GLuint> tiny(2);
    // One hit with one name takes four words: the name count, two depths and the name.
    glSelectBuffer(GLsizei(tiny.size()), tiny.data());
    glRenderMode(GL_SELECT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glInitNames();
    diPushPickID(7);
    glBegin(GL_QUADS);
    glVertex3f(10, 10, 0);
    glVertex3f(20, 10, 0);
    glVertex3f(20, 20, 0);
    glVertex3f(10, 20, 0);
    glEnd();
    const int overflow = diRestoreSelEnv();
    EXPECT_EQ(overflow, -1);
    EXPECT_EQ(diGetPickIDs(tiny.data(), 2, overflow, names, 3, &count), 1);
}

}  // namespace
