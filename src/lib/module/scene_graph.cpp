// The retained scene graph and the nodes the host builds it from.
#include <morvel/disp/scene.h>

#include <algorithm>

#include <morvel/disp/module.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/vars.h>

#include "vbo/vbo_internal.h"

namespace {

// The line's head says the device has its attributes already, so that the
// ones set before it apply.
constexpr uint8_t kAttributesCurrent = 0x01;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

}  // namespace

namespace HbDi {

bool SceneNode::enter(RenderContext*) { return true; }
bool SceneNode::draw(RenderContext*) { return true; }
bool SceneNode::leave(RenderContext*) { return true; }

// The depth before and after shows whether the push took effect. A push that left the stack as it
// was must not be answered by a pop in leave, which would take off an outer node's matrix.
bool Transform::enter(RenderContext*)
{
    const int depth = pub().matDepth;
    diMatPush(&matrix_);
    pushed_ = pub().matDepth > depth;
    return true;
}

bool Transform::leave(RenderContext*)
{
    if (pushed_)
        diMatPop();
    pushed_ = false;
    return true;
}

// Nothing is put back in leave, so the attributes go on applying to what is drawn after this node,
// until another node sets its own.
bool WireAt::draw(RenderContext*)
{
    if (DispDevTable& t = pub().devTable; t.setAttributes)
        t.setAttributes(&at_);
    return true;
}

bool Line::draw(RenderContext*)
{
    line_.head.flags = kAttributesCurrent;
    if (DispPrimTable& t = pub().primTable; t.line3)
        t.line3(0, &line_);
    return true;
}

TriSet::TriSet(const _DfaceMesh* face) : face_(new FaceVBO(0, face)) {}

TriSet::~TriSet() { delete face_; }

// The mesh's draw reports success as 1; any other value becomes false.
bool TriSet::draw(RenderContext*) { return face_->draw() == 1; }

// The root takes index 0 and id 1. An id is the index plus 1, which leaves 0 free to mean that no
// node was made.
SceneManager::SceneManager() : renderContext_(new RenderContext), root_(new SceneNode)
{
    nodes_.push_back(root_);
    root_->id = 1;
}

SceneManager::~SceneManager()
{
    // Deletes from the flat list and not through the children, so each node goes once. Slots of
    // removed nodes are null, which delete accepts.
    for (SceneNode* n : nodes_)
        delete n;
    delete renderContext_;
}

// Hangs the node under the parent, or under the root when there is none, and takes ownership of
// it. The id freed last is used first: after node 3 is removed, index 2 is waiting and the next
// node becomes 3 again. A kept id can therefore come to mean another node.
uint32_t SceneManager::addNode(SceneNode* parent, SceneNode* node)
{
    SceneNode* p = parent ? parent : root_;
    p->children.push_back(node);
    node->parent = p;
    if (freeIds_.empty()) {
        nodes_.push_back(node);
        node->id = uint32_t(nodes_.size());
    } else {
        const uint32_t index = freeIds_.back();
        freeIds_.pop_back();
        nodes_[index] = node;
        node->id = index + 1;
    }
    return node->id;
}

// Null for an id out of range and also for a removed node whose id has not been reused.
SceneNode* SceneManager::node(int id) const
{
    if (id < 1 || size_t(id) > nodes_.size())
        return nullptr;
    return nodes_[size_t(id) - 1];
}

// Frees the children before the node itself. The parent's list is not touched, since during the
// recursion the caller is still looping over it; removeNode takes out the one entry that matters.
// The root loses its children but is itself kept.
void SceneManager::free(SceneNode* n)
{
    for (SceneNode* child : n->children)
        free(child);
    n->children.clear();
    if (n == root_)
        return;
    const uint32_t index = n->id - 1;
    nodes_[index] = nullptr;
    freeIds_.push_back(index);
    delete n;
}

void SceneManager::removeNode(SceneNode* n)
{
    if (!n)
        n = root_;
    // Read before the free, after which n may be deleted. From then on n serves only as a value to
    // compare with.
    SceneNode* parent = n->parent;
    free(n);
    if (n == root_ || !parent)
        return;
    auto& siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), n);
    if (at != siblings.end())
        siblings.erase(at);
}

// Walks the tree depth first with its own stack. A node is entered before its children, but drawn
// and left after them: for a transform with one line the order is enter transform, enter line,
// draw line, leave line, draw transform, leave transform. So a matrix pushed in enter applies to
// the whole subtree. The results of the three calls are not looked at.
bool SceneManager::render(SceneNode* start)
{
    SceneNode* n = start ? start : root_;
    std::vector<SceneNode*> stack{n};
    n->childCursor = -1;
    n->enter(renderContext_);
    while (!stack.empty()) {
        SceneNode* t = stack.back();
        if (size_t(t->childCursor + 1) < t->children.size()) {
            SceneNode* c = t->children[size_t(++t->childCursor)];
            // Reset on each visit, because the cursor still stands at the last child from an
            // earlier render.
            c->childCursor = -1;
            stack.push_back(c);
            c->enter(renderContext_);
        } else {
            t->draw(renderContext_);
            t->leave(renderContext_);
            stack.pop_back();
        }
    }
    return true;
}

}  // namespace HbDi

namespace {

// A parent id that names no node gives null, so the new node is placed under the root.
int added(int parent, HbDi::SceneNode* node)
{
    HbDi::SceneManager& graph = HbDi::Module::sceneMan();
    return int(graph.addNode(graph.node(parent), node));
}

}  // namespace

int diAddWireAt(int parent, const DwireAt* attributes)
{
    return attributes ? added(parent, new HbDi::WireAt(*attributes)) : 0;
}

int diAddTransform(int parent, const _Dmatrix3* matrix)
{
    return matrix ? added(parent, new HbDi::Transform(*matrix)) : 0;
}

int diAddLine3(int parent, const void* lineRecord)
{
    return lineRecord ? added(parent, new HbDi::Line(*static_cast<const _Dline3*>(lineRecord))) : 0;
}

int diAddTriSet(int parent, const _DfaceMesh* face)
{
    return face ? added(parent, new HbDi::TriSet(face)) : 0;
}

int diRemoveNode(int id)
{
    HbDi::SceneManager& graph = HbDi::Module::sceneMan();
    // Only a node that exists is removed: a stale or mistyped id must not
    // empty the whole graph.
    if (HbDi::SceneNode* n = graph.node(id))
        graph.removeNode(n);
    return 1;
}

// An id that names no node renders the whole graph, since render takes null as the root;
// diRemoveNode does nothing for such an id.
int diRenderNode(int id)
{
    HbDi::SceneManager& graph = HbDi::Module::sceneMan();
    graph.render(graph.node(id));
    return 1;
}
