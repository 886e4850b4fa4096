// The retained scene graph: ids and their reuse, the walk's order, the
// refusal of unknown ids, transforms that pop only what they pushed, and
// nodes drawn on real GL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <morvel/disp/module.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/scene.h>

#include "gl/screen_test.h"
#include "vbo/vbo_internal.h"

namespace {

using HbDi::SceneManager;
using HbDi::SceneNode;

// One log for all Named nodes, so that the order between nodes shows. It outlives each walk and
// each test, so it is cleared before a walk whose calls are compared.
std::vector<std::string> gCalls;

// Writes each callback with the node's name to gCalls and answers true to it.
class Named : public SceneNode {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    bool enter(HbDi::RenderContext*) override { return log("enter"); }
    bool draw(HbDi::RenderContext*) override { return log("draw"); }
    bool leave(HbDi::RenderContext*) override { return log("leave"); }

private:
    bool log(const char* what)
    {
        gCalls.push_back(std::string(what) + " " + name_);
        return true;
    }
    std::string name_;
};

const DwireAt kRed{0, {255, 0, 0}, 0, 1};

TEST(SceneGraph, IdsStartAtTwoAndFreedOnesComeBackLastFirst)
{
    SceneManager g;
    EXPECT_EQ(g.addNode(nullptr, new SceneNode), 2u);
    EXPECT_EQ(g.addNode(nullptr, new SceneNode), 3u);
    EXPECT_EQ(g.addNode(nullptr, new SceneNode), 4u);
    g.removeNode(g.node(3));
    EXPECT_EQ(g.node(3), nullptr);
    EXPECT_EQ(g.addNode(nullptr, new SceneNode), 3u);
    // The one freed id has been used up, so numbering goes on after the highest id given so far.
    EXPECT_EQ(g.addNode(nullptr, new SceneNode), 5u);
    EXPECT_EQ(g.root()->children.size(), 4u);

    // A subtree: its children are freed first, the node itself last, so it
    // comes back first.
    const uint32_t parent = g.addNode(nullptr, new SceneNode);
    g.addNode(g.node(int(parent)), new SceneNode);
    g.addNode(g.node(int(parent)), new SceneNode);
    EXPECT_EQ(parent, 6u);
    g.removeNode(g.node(6));
    EXPECT_EQ(g.node(7), nullptr);
    // The ids 7, 8 and 6 were freed in that order and are taken back from the end: 6, 8, 7.
    EXPECT_EQ(g.addNode(nullptr, new SceneNode), 6u);
    EXPECT_EQ(g.addNode(nullptr, new SceneNode), 8u);
    EXPECT_EQ(g.addNode(nullptr, new SceneNode), 7u);
    EXPECT_EQ(g.node(0), nullptr);
    EXPECT_EQ(g.node(99), nullptr);
}

TEST(SceneGraph, EveryNodeIsDrawnAndLeftAfterItsChildren)
{
    SceneManager g;
    SceneNode* a = new Named("A");
    g.addNode(nullptr, a);
    g.addNode(a, new Named("A1"));
    const uint32_t b = g.addNode(nullptr, new Named("B"));
    gCalls.clear();
    g.render(nullptr);
    // The root is not a Named node and so leaves no entry. A node's own draw comes after its
    // children have been left, so A1 is complete before A is drawn.
    const std::vector<std::string> want = {"enter A", "enter A1", "draw A1", "leave A1", "draw A",
                                           "leave A", "enter B",  "draw B",  "leave B"};
    EXPECT_EQ(gCalls, want);

    gCalls.clear();
    g.render(g.node(int(b)));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter B", "draw B", "leave B"}));

    // A second walk visits the same nodes again.
    gCalls.clear();
    g.render(nullptr);
    EXPECT_EQ(gCalls, want);
}

class SceneOnScreen : public morvel::test::ScreenTest {
protected:
    static SceneManager& graph() { return HbDi::Module::sceneMan(); }
};

TEST_F(SceneOnScreen, TheModuleOwnsTheGraphFromStartUpToShutDown)
{
    EXPECT_NE(HbDi::Module::_sceneManager, nullptr);
    // 2 is the first id handed out, so the graph holds only its root when the test begins.
    EXPECT_EQ(diAddWireAt(0, &kRed), 2);
    shutDown();
    EXPECT_EQ(HbDi::Module::_sceneManager, nullptr);
}

TEST_F(SceneOnScreen, UnknownIdsRemoveNothingAndTheRootEmptiesTheGraph)
{
    const int a = diAddWireAt(0, &kRed);
    const int b = diAddWireAt(a, &kRed);
    const int c = diAddWireAt(0, &kRed);
    ASSERT_EQ(graph().root()->children.size(), 2u);
    ASSERT_EQ(diRemoveNode(c), 1);
    // diRemoveNode gives 1 for an unknown id just as for a real one, so only the survival of a and
    // b shows that nothing was removed. c is in the list because its node has just gone.
    for (int stale : {0, c, 99, -3}) {
        EXPECT_EQ(diRemoveNode(stale), 1);
        EXPECT_NE(graph().node(a), nullptr) << stale;
        EXPECT_NE(graph().node(b), nullptr) << stale;
    }
    // A parent that is no node puts the new node under the root.
    EXPECT_EQ(diAddWireAt(77, &kRed), c);
    EXPECT_EQ(graph().root()->children.size(), 2u);
    // Id 1 is the root: its children go, but the root itself stays and can take new nodes.
    EXPECT_EQ(diRemoveNode(1), 1);
    EXPECT_TRUE(graph().root()->children.empty());
    EXPECT_NE(graph().node(1), nullptr);
    // Null data makes no node, and the 0 returned is an id that no node has.
    EXPECT_EQ(diAddWireAt(0, nullptr), 0);
    EXPECT_EQ(diAddTransform(0, nullptr), 0);
}

TEST_F(SceneOnScreen, ALineUnderATransformLandsAtTheTransformedPixels)
{
    _Dmatrix3 shift = TgIdentMat;
    // The flag copied from the identity matrix is cleared because the matrix is about to hold a
    // shift. The last check of this test expects a nonzero flag again once the transform has been
    // popped.
    shift.flag = 0;
    // The fourth column holds the shift. The view's middle is at pixel 64, 64, so the line from x
    // -10 to 10 lands at 74 to 94, around row 94.
    shift.m[0][3] = 20;
    shift.m[1][3] = 30;
    const int t = diAddTransform(0, &shift);
    // The blue in the line's own data has no effect: the line takes the attribute that is current
    // when it is drawn.
    const _Dline3 line{{0, {0, 0, 255}, 0, 1}, {-10, 0.5f, 0}, {10, 0.5f, 0}};
    diAddLine3(t, &line);
    diAddWireAt(t, &kRed);  // a later sibling: it sets what follows the line
    DwireAt green{0, {0, 255, 0}, 0, 1};
    pub().devTable.setAttributes(&green);
    ASSERT_EQ(diRenderNode(0), 1);
    glFinish();
    // Green, the attribute current before the graph, at x 10..30, y 30.
    const auto lit = pixelsOf(0, 255, 0);
    ASSERT_FALSE(lit.empty());
    for (const auto& [x, y] : lit) {
        // Half the line's length is 10, and one more pixel is allowed for its ends.
        EXPECT_NEAR(x, 64 + 20, 11);
        EXPECT_NEAR(y, 64 + 30, 1);
    }
    EXPECT_TRUE(pixelsOf(0, 0, 255).empty());
    EXPECT_TRUE(pixelsOf(255, 0, 0).empty());
    EXPECT_EQ(pub().matDepth, 0);
    EXPECT_NE(pub().modelMat.flag, 0);
}

TEST_F(SceneOnScreen, ATransformThatCouldNotPushDoesNotPop)
{
    // Fill the stack to one below full, then hang two transforms in a chain:
    // the second's push is refused.
    _Dmatrix3 m = TgIdentMat;
    m.flag = 0;
    for (int i = 0; i < 19; ++i)
        ASSERT_EQ(diMatPush(&m), 0);
    const int depth = pub().matDepth;
    const int outer = diAddTransform(0, &m);
    // The outer transform takes the last free place and the inner one finds none. Were the inner
    // one to pop all the same, the outer's pop would remove a matrix pushed by the loop, and the
    // depth would end one below where it began.
    diAddTransform(outer, &m);
    diRenderNode(0);
    EXPECT_EQ(pub().matDepth, depth);
    while (pub().matDepth > 0)
        diMatPop();
}

class SceneBuffers : public morvel::test::WithRenderingContext<morvel::test::ScreenTest> {
protected:
    int level() const override { return 32; }
};

TEST_F(SceneBuffers, ATriangleSetNodeDrawsAndFreesItsBuffers)
{
    const float positions[9] = {-30, -30, 0, 30, -30, 0, 0, 30, 0};
    const float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    // The first number is the strip's length and the vertex indices follow it.
    const int32_t indices[4] = {3, 0, 1, 2};  // one strip of three
    _DfaceMesh face{};
    face.precision = 1;
    face.count = 1;
    face.vertexCount = 3;
    face.indices = indices;
    face.positions = positions;
    face.normals = normals;
    const int id = diAddTriSet(0, &face);
    // An unknown id would give a null node, which the cast passes on, so the check below covers
    // both a missing node and one of another type.
    auto* node = dynamic_cast<HbDi::TriSet*>(HbDi::Module::sceneMan().node(id));
    ASSERT_NE(node, nullptr);
    // The name is copied now because the node and its buffer record cannot be read after the
    // removal.
    const GLuint vertices = node->buffer()->vertexBuffer;
    ASSERT_NE(vertices, 0u);
    EXPECT_TRUE(glIsBuffer(vertices));
    EXPECT_TRUE(node->draw(nullptr));

    diRemoveNode(id);
    EXPECT_FALSE(glIsBuffer(vertices));
    EXPECT_GL_CLEAN();
}

}  // namespace
