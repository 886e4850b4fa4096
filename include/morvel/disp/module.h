// The rendering module: its log, the vertex-buffer base class, the
// per-context resources and the registry of named buffers.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <morvel/export.h>

namespace HbDi {

// Diagnostics of the module's own classes. Every message goes to the debugger
// output; messages of level 2 and above are also appended to "./log.txt",
// relative to the working directory at the time of each message.
class MORVEL_DISP_API ModuleLog {
public:
    // Empties "./log.txt" and begins it with "Log start:\n".
    ModuleLog();

    void print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));  // level 3
    void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));   // level 2
    void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));  // level 0

    static constexpr int kBufferSize = 2048;

private:
    void vprint(int level, const char* format, va_list args);

    // Longer messages are cut to kBufferSize - 1 characters.
    char buffer_[kBufferSize];
};

// Base of every GPU buffer kept in the registries below. The holder owns the
// buffer and deletes it through the virtual destructor, which releases the GL
// objects: the owning GL context must be current then.
class MORVEL_DISP_API VertexBuffer {
public:
    enum Type : int32_t {
        Undefine = 0, Arc, Circle, Curve, Cut, Edge, EdgeSet, Face, Line,
        PartFace, Pin, Set, ShEdge, ShEdgeSet, Stl
    };

    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = default;
    VertexBuffer& operator=(const VertexBuffer&) = default;
    virtual ~VertexBuffer();

    // 1 when the buffer was drawn or handled, 0 when the caller must draw the
    // item another way or rebuild the buffer.
    virtual int draw() = 0;

    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }

    // The name the debug dump prints; "Undefine" for a value outside 1 to 14.
    static const char* typeName(int32_t type);

private:
    Type type_ = Undefine;
};

// Named buffers: (name, id) selects a list holding at most one buffer of each
// type. A name keeps its index once registered, until clear().
class MORVEL_DISP_API BufferManager {
public:
    BufferManager() = default;
    BufferManager(const BufferManager&) = delete;
    BufferManager& operator=(const BufferManager&) = delete;
    ~BufferManager();

    // Takes ownership of buffer when it answers true; a buffer of the same
    // type under (name, id) is deleted and replaced. On false the caller still
    // owns the buffer, except for one the manager holds already under another
    // (name, id), which stays where it is. Needs a current Context.
    bool insert(const char* name, int id, VertexBuffer* buffer);
    // Deletes the buffers of type under (name, id), of every type for
    // Undefine. True also when nothing is registered there.
    bool erase(const char* name, int id, VertexBuffer::Type type);
    // Undefine answers the first buffer of the list.
    VertexBuffer* find(const char* name, int id, VertexBuffer::Type type) const;
    // Every buffer of exactly this type under the name, over all its ids.
    std::vector<VertexBuffer*> findAll(const char* name, VertexBuffer::Type type) const;
    // Deletes the name's buffers; the name stays registered.
    void clear(const char* name);
    // Deletes every buffer and forgets every name.
    void clear();
    // Writes every name, id and buffer to the module log at debug level.
    void dump() const;

private:
    using IdTable = std::unordered_map<int, std::vector<VertexBuffer*>>;
    void destroy(VertexBuffer* buffer);

    std::unordered_map<std::string, int> nameTable_;
    std::vector<IdTable> idTables_;
    // Every buffer held, so that one pointer never gets two owners.
    std::unordered_set<const VertexBuffer*> held_;
};

// What a context group shares: numbered buffer slots (0 to 13 exist from the
// start; face buffer id -n lives in slot n - 1) and one buffer manager.
class MORVEL_DISP_API Resource {
public:
    Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    ~Resource();

    // Stores buffer, deleting the one it replaces; storing the pointer the
    // slot holds already changes nothing.
    void set(int slot, VertexBuffer* buffer);
    // Null for an empty or absent slot.
    VertexBuffer* get(int slot) const;
    BufferManager* bufferManager() const { return bufferManager_; }

    static constexpr int kInitialSlots = 14;

private:
    std::map<int, VertexBuffer*> slots_;
    BufferManager* bufferManager_;
};

class Context;
class MaterialManager;  // <morvel/disp/materials.h>
class SceneManager;     // <morvel/disp/scene.h>

// Contexts that share GL objects, and the resource they share.
class MORVEL_DISP_API ContextGroup {
public:
    ContextGroup();
    ContextGroup(const ContextGroup&) = delete;
    ContextGroup& operator=(const ContextGroup&) = delete;
    // Deletes the resource with every buffer in it.
    ~ContextGroup();

    // Joining twice changes nothing.
    void join(Context* context);
    // Answers whether the group is empty afterwards.
    bool leave(Context* context);

    std::vector<Context*> members;
    Resource* resource;
};

// One per GL context of the host. The host calls makeCurrent whenever it makes
// the GL context current; no GL call is made here.
class MORVEL_DISP_API Context {
public:
    // share: the context this one shares GL objects with, or null.
    explicit Context(Context* share = nullptr);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    // The last context of a group deletes the group's buffers: keep its GL
    // context current meanwhile.
    ~Context();

    void makeCurrent();
    bool isSharing() const;
    Resource* resource() const;
    static Context* currentContext();

    // The context made current last; null when none.
    static Context* gsCurrentContext;

private:
    ContextGroup* group_;
};

// Static root of the module's long-lived objects, from diModInit to diModExit.
class MORVEL_DISP_API Module {
public:
    Module() = delete;

    // Makes each object that does not exist yet; always true.
    static bool init();
    static void release();

    // Both make their object when init has not run yet.
    static ModuleLog& log();
    // The current context's buffer manager, else the module-wide one (into
    // which insert stores nothing).
    static BufferManager& bufMan();
    // The material prototypes and the scene graph; each made when init has
    // not run yet.
    static MaterialManager& matMan();
    static SceneManager& sceneMan();

    static ModuleLog* _moduleLog;
    static BufferManager* _bufferManager;
    static MaterialManager* _materialManager;
    static SceneManager* _sceneManager;
};

}  // namespace HbDi

// 1 once the module objects exist (this start-up step answers 1 for success).
MORVEL_DISP_API int diModInit();
MORVEL_DISP_API void diModExit();
