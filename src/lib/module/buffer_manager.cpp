/*
 * Keeps vertex buffers under a name and an id, with one buffer of each type per pair, and owns
 * what it keeps. A name leads to an index in nameTable_, the index to a table in idTables_, and
 * the id there to a list of buffers. The set held_ has every buffer in those lists, so that none
 * gets a second place and is deleted twice. Inserting needs a current context; finding and erasing
 * do not. The indexes are positions, so single tables are emptied but not removed until everything
 * is cleared.
 */
#include <morvel/disp/module.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace HbDi {

BufferManager::~BufferManager()
{
    clear();
}

// Deletes the buffer but leaves its pointer in the list, so the caller must overwrite or remove
// that entry at once. Leaving held_ first matters too: a later buffer may get the same address and
// would be refused as held.
void BufferManager::destroy(VertexBuffer* buffer)
{
    held_.erase(buffer);
    delete buffer;
}

// Ownership passes to the manager only when the answer is true; after false the caller still has
// the buffer. Inserting a buffer again at its own place changes nothing and succeeds.
bool BufferManager::insert(const char* name, int id, VertexBuffer* buffer)
{
    if (!name) {
        Module::log().error("vbo insert : the name can not be empty");
        return false;
    }
    if (!Context::currentContext()) {
        Module::log().error("vbo insert : current context is null");
        return false;
    }
    if (!buffer) {
        Module::log().error("vbo insert : the buffer is null");
        return false;
    }

    auto named = nameTable_.find(name);
    if (named != nameTable_.end()) {
        const IdTable& table = idTables_[named->second];
        auto entry = table.find(id);
        if (entry != table.end() &&
            std::find(entry->second.begin(), entry->second.end(), buffer) != entry->second.end())
            return true;  // stored right here already
    }
    // Held under another name or id: a second owner would delete it twice.
    if (held_.count(buffer)) {
        Module::log().error("vbo insert : the buffer is held already");
        return false;
    }

    if (named == nameTable_.end()) {
        idTables_.push_back(IdTable{{id, {buffer}}});
        // The table is appended first, so its index is the new size minus 1: the third name gets
        // index 2.
        nameTable_.emplace(name, static_cast<int>(idTables_.size() - 1));
        held_.insert(buffer);
        return true;
    }
    std::vector<VertexBuffer*>& list = idTables_[named->second][id];
    // Taken by reference, so a buffer of the same type is replaced in its position and the order
    // of the list stays.
    for (VertexBuffer*& held : list) {
        if (held->type() == buffer->type()) {
            destroy(held);
            held = buffer;
            held_.insert(buffer);
            return true;
        }
    }
    list.push_back(buffer);
    held_.insert(buffer);
    return true;
}

// Undefine as the type erases all buffers of the id. A name or id that is not there counts as
// success; only a null name fails.
bool BufferManager::erase(const char* name, int id, VertexBuffer::Type type)
{
    if (!name) {
        Module::log().error("vbo erase : the name can not be empty");
        return false;
    }
    auto named = nameTable_.find(name);
    if (named == nameTable_.end())
        return true;
    IdTable& table = idTables_[named->second];
    auto entry = table.find(id);
    if (entry == table.end())
        return true;

    std::vector<VertexBuffer*>& list = entry->second;
    // The predicate deletes each match while remove_if moves the kept pointers forward. What is
    // left behind the kept ones is cut off without being followed.
    auto kept = std::remove_if(list.begin(), list.end(), [this, type](VertexBuffer* buffer) {
        if (type != VertexBuffer::Undefine && buffer->type() != type)
            return false;
        destroy(buffer);
        return true;
    });
    list.erase(kept, list.end());
    if (list.empty())
        table.erase(entry);
    return true;
}

// The manager still owns the buffer it returns, which lives until it is replaced, erased or
// cleared. With Undefine the first buffer in the list is returned, whatever its type.
VertexBuffer* BufferManager::find(const char* name, int id, VertexBuffer::Type type) const
{
    if (!name) {
        Module::log().error("vbo find : the name can not be empty");
        return nullptr;
    }
    auto named = nameTable_.find(name);
    if (named == nameTable_.end())
        return nullptr;
    const IdTable& table = idTables_[named->second];
    auto entry = table.find(id);
    if (entry == table.end() || entry->second.empty())
        return nullptr;
    if (type == VertexBuffer::Undefine)
        return entry->second.front();
    for (VertexBuffer* buffer : entry->second)
        if (buffer->type() == type)
            return buffer;
    return nullptr;
}

std::vector<VertexBuffer*> BufferManager::findAll(const char* name, VertexBuffer::Type type) const
{
    std::vector<VertexBuffer*> found;
    if (!name) {
        Module::log().error("vbo findAll : the name can not be empty");
        return found;
    }
    auto named = nameTable_.find(name);
    if (named == nameTable_.end())
        return found;
    // Undefine matches only buffers of type Undefine here, unlike find.
    for (const auto& [id, list] : idTables_[named->second])
        for (VertexBuffer* buffer : list)
            if (buffer->type() == type)
                found.push_back(buffer);
    return found;
}

// The name stays with an empty table: removing the table would shift the indexes of the names
// after it.
void BufferManager::clear(const char* name)
{
    if (!name) {
        Module::log().error("vbo clear : the name can not be empty");
        return;
    }
    auto named = nameTable_.find(name);
    if (named == nameTable_.end())
        return;
    IdTable& table = idTables_[named->second];
    for (auto& [id, list] : table)
        for (VertexBuffer* buffer : list)
            destroy(buffer);
    table.clear();
}

void BufferManager::clear()
{
    // Clearing by name leaves nameTable_ itself unchanged, so the loop over it stays valid. Both
    // tables are then dropped together, as the indexes in one mean nothing without the other.
    for (const auto& [name, index] : nameTable_)
        clear(name.c_str());
    nameTable_.clear();
    idTables_.clear();
}

void BufferManager::dump() const
{
    // Turns the name-to-index map round, so that the tables are listed in index order with their
    // names.
    std::vector<const std::string*> names(idTables_.size(), nullptr);
    for (const auto& [name, index] : nameTable_)
        names[index] = &name;
    for (size_t index = 0; index < idTables_.size(); ++index) {
        Module::log().debug("%s(%d)", names[index] ? names[index]->c_str() : "", static_cast<int>(index));
        for (const auto& [id, list] : idTables_[index]) {
            std::string line;
            char item[64];
            for (const VertexBuffer* buffer : list) {
                std::snprintf(item, sizeof item, " %p(%s)", static_cast<const void*>(buffer),
                              VertexBuffer::typeName(buffer->type()));
                line += item;
            }
            Module::log().debug("%8d  %s", id, line.c_str());
        }
    }
}

}  // namespace HbDi
