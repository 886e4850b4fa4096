// The retained scene graph: a tree of nodes that the host builds and that
// the library draws after every model draw. Nodes are addressed by small
// integer ids; id 1 is the root, and freed ids are handed out again, the
// most recently freed first.
#pragma once

#include <cstdint>
#include <vector>

#include <morvel/disp/prim.h>
#include <morvel/disp/types.h>
#include <morvel/disp/vbo.h>
#include <morvel/export.h>

namespace HbDi {

class FaceVBO;

// Passed to every node's enter, draw and leave; it carries nothing yet.
struct RenderContext {};

// A node is entered when the walk reaches it, drawn and left once all its
// children have been drawn. The results are not read.
class MORVEL_DISP_API SceneNode {
public:
    SceneNode() = default;
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;
    virtual ~SceneNode() = default;

    virtual bool enter(RenderContext* context);
    virtual bool draw(RenderContext* context);
    virtual bool leave(RenderContext* context);

    SceneNode* parent = nullptr;
    std::vector<SceneNode*> children;  // in the order they were added
    uint32_t id = 0xFFFFFFFFu;         // until the node is added
    int32_t childCursor = -1;          // the child the walk visited last
};

// Its matrix applies to its whole subtree.
class MORVEL_DISP_API Transform : public SceneNode {
public:
    explicit Transform(const _Dmatrix3& matrix) : matrix_(matrix) {}
    bool enter(RenderContext* context) override;
    bool leave(RenderContext* context) override;

private:
    _Dmatrix3 matrix_;
    // Pops only what it pushed: a full stack refuses the push.
    bool pushed_ = false;
};

// Sets its attributes after its own children are drawn: they apply to what
// is drawn after it.
class MORVEL_DISP_API WireAt : public SceneNode {
public:
    explicit WireAt(const DwireAt& at) : at_(at) {}
    bool draw(RenderContext* context) override;

private:
    DwireAt at_;
};

// Draws with the wire attributes current when it is drawn, never with its
// own record's.
class MORVEL_DISP_API Line : public SceneNode {
public:
    explicit Line(const _Dline3& line) : line_(line) {}
    bool draw(RenderContext* context) override;

private:
    _Dline3 line_;
};

// Owns a face buffer built when the node is made (the GL context current).
class MORVEL_DISP_API TriSet : public SceneNode {
public:
    explicit TriSet(const _DfaceMesh* face);
    ~TriSet() override;
    bool draw(RenderContext* context) override;

    FaceVBO* buffer() const { return face_; }

private:
    FaceVBO* face_;
};

class MORVEL_DISP_API SceneManager {
public:
    SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    // Destroys every node; owned face buffers release their GL objects, so
    // their context must be current.
    ~SceneManager();

    // Takes ownership of node as the last child of parent (the root when
    // null) and answers its id.
    uint32_t addNode(SceneNode* parent, SceneNode* node);
    // Null for an id below 1, beyond the ids given out, or freed.
    SceneNode* node(int id) const;
    // Frees the node's subtree; the root (or null) frees the root's
    // children and keeps the root.
    void removeNode(SceneNode* node);
    // Enters, draws and leaves the subtree of start (the root when null).
    bool render(SceneNode* start);

    SceneNode* root() const { return root_; }

private:
    void free(SceneNode* node);

    std::vector<SceneNode*> nodes_;  // id n at index n - 1; freed: null
    std::vector<uint32_t> freeIds_;  // freed indices, reused last first
    RenderContext* renderContext_;
    SceneNode* root_;
};

}  // namespace HbDi

// Each adds a node under node(parent), the root when that is null (0, an id
// never given out or a freed one), and answers its id.
MORVEL_DISP_API int diAddWireAt(int parent, const DwireAt* attributes);
MORVEL_DISP_API int diAddTransform(int parent, const _Dmatrix3* matrix);
// lineRecord: a _Dline3.
MORVEL_DISP_API int diAddLine3(int parent, const void* lineRecord);
MORVEL_DISP_API int diAddTriSet(int parent, const _DfaceMesh* face);
// Removes the node and everything below it; id 1 empties the graph. An id
// of 0, one never given out or a freed one removes nothing. 1.
MORVEL_DISP_API int diRemoveNode(int id);
// diRenderNode is declared with the redraw drivers.
