/*
 * Lets several contexts use one set of resources through a common group. The group owns a
 * Resource, which holds buffers by slot and a buffer manager; each context only points to its
 * group. The group lives as long as it has members, and the last context to leave deletes it with
 * all its buffers.
 */
#include <morvel/disp/module.h>

#include <algorithm>

namespace HbDi {

VertexBuffer::~VertexBuffer() = default;

// The names are indexed by the type's value, so their order must follow the enumeration; values
// outside 1 to Stl give "Undefine".
const char* VertexBuffer::typeName(int32_t type)
{
    static constexpr const char* kNames[] = {
        "Undefine", "Arc", "Circle", "Curve", "Cut", "Edge", "EdgeSet", "Face",
        "Line", "PartFace", "Pin", "Set", "ShEdge", "ShEdgeSet", "Stl"};
    return type >= 1 && type <= Stl ? kNames[type] : kNames[0];
}

Resource::Resource() : bufferManager_(new BufferManager)
{
    for (int slot = 0; slot < kInitialSlots; ++slot)
        slots_.emplace(slot, nullptr);
}

Resource::~Resource()
{
    for (auto& [slot, buffer] : slots_)
        delete buffer;
    delete bufferManager_;
}

// Takes ownership of the buffer and deletes the slot's previous one. Setting the same pointer
// again must return early, or the stored buffer would be deleted and kept.
void Resource::set(int slot, VertexBuffer* buffer)
{
    VertexBuffer*& stored = slots_[slot];
    if (stored == buffer)
        return;
    delete stored;
    stored = buffer;
}

VertexBuffer* Resource::get(int slot) const
{
    auto it = slots_.find(slot);
    return it == slots_.end() ? nullptr : it->second;
}

ContextGroup::ContextGroup() : resource(new Resource) {}

ContextGroup::~ContextGroup()
{
    delete resource;
}

void ContextGroup::join(Context* context)
{
    if (std::find(members.begin(), members.end(), context) == members.end())
        members.push_back(context);
}

// Answers whether the group is now empty, in which case the caller has to delete it.
bool ContextGroup::leave(Context* context)
{
    members.erase(std::remove(members.begin(), members.end(), context), members.end());
    return members.empty();
}

Context* Context::gsCurrentContext = nullptr;

Context::Context(Context* share)
{
    if (share && share->group_) {
        group_ = share->group_;
        group_->join(this);
    } else {
        group_ = new ContextGroup;
        group_->join(this);
        // A context to share with that has no group yet joins the new one.
        if (share) {
            share->group_ = group_;
            group_->join(share);
        }
    }
}

Context::~Context()
{
    if (gsCurrentContext == this)
        gsCurrentContext = nullptr;
    if (group_ && group_->leave(this))
        delete group_;
}

void Context::makeCurrent()
{
    gsCurrentContext = this;
}

bool Context::isSharing() const
{
    return group_ && group_->members.size() > 1;
}

Resource* Context::resource() const
{
    return group_ ? group_->resource : nullptr;
}

Context* Context::currentContext()
{
    return gsCurrentContext;
}

}  // namespace HbDi
