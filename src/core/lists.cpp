/*
 * Implements growable arrays of equal-sized elements, copied in and out as raw bytes. Writing past
 * the end grows the storage through reserve, while reading there fails. The list owns its storage,
 * and deleting it frees first that block and then the list itself.
 */
#include <morvel/core.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Makes room for at least want elements, doubling so that appends stay
// cheap. Refuses sizes whose byte count would not fit.
int reserve(TsTqList* list, int64_t want)
{
    if (want <= list->capacity)
        return 0;
    if (want > std::numeric_limits<int32_t>::max())
        return 1;
    int64_t cap = list->capacity > 0 ? list->capacity : 8;
    // From a capacity of 8, a want of 20 goes through 16 to 32.
    while (cap < want)
        cap *= 2;
    // Doubling may pass the 32-bit limit although want is within it; then exactly want is taken.
    if (cap > std::numeric_limits<int32_t>::max())
        cap = want;
    const uint64_t bytes = static_cast<uint64_t>(cap) * static_cast<uint64_t>(list->elemSize);
    // Dividing back exposes a product that wrapped; the second test matters where size_t is
    // narrower than 64 bits.
    if (bytes / static_cast<uint64_t>(list->elemSize) != static_cast<uint64_t>(cap) ||
        bytes > std::numeric_limits<size_t>::max())
        return 1;
    void* block = list->data;
    if (TqMemResize(static_cast<size_t>(bytes), &block) != 0)
        return 1;
    list->data = static_cast<unsigned char*>(block);
    list->capacity = static_cast<int32_t>(cap);
    return 0;
}

// The elemSize test also keeps reserve from dividing by zero.
bool valid(const TsTqList* list) { return list && list->elemSize > 0 && list->count >= 0; }

unsigned char* at(const TsTqList* list, int index)
{
    return list->data + static_cast<size_t>(index) * static_cast<size_t>(list->elemSize);
}

} // namespace

int TqListMk(int elemSize, int capacity, TsTqList** list)
{
    if (!list || elemSize < 1 || capacity < 0)
        return 1;
    void* block = nullptr;
    if (TqMemAlloc(sizeof(TsTqList), &block) != 0)
        return 1;
    TsTqList* made = static_cast<TsTqList*>(block);
    // Only elemSize is set here, so TqMemAlloc has to hand out zeroed memory for the count,
    // capacity and data to start empty.
    made->elemSize = elemSize;
    if (capacity > 0 && reserve(made, capacity) != 0) {
        TqMemFree(&block);
        return 1;
    }
    *list = made;
    return 0;
}

// Setting index 6 in a list of 3 zeroes the gap at 3 to 5 and makes the count 7.
int TqListSet(TsTqList* list, int index, const void* element)
{
    if (!valid(list) || !element || index < 0)
        return 1;
    if (index >= list->count) {
        if (reserve(list, static_cast<int64_t>(index) + 1) != 0)
            return 1;
        // Elements between the old end and index read as zero.
        std::memset(at(list, list->count), 0,
                    static_cast<size_t>(index + 1 - list->count) * static_cast<size_t>(list->elemSize));
        list->count = index + 1;
    }
    std::memmove(at(list, index), element, static_cast<size_t>(list->elemSize));
    return 0;
}

int TqListGet(const TsTqList* list, int index, void* element)
{
    if (!valid(list) || !element || index < 0 || index >= list->count)
        return 1;
    std::memmove(element, at(list, index), static_cast<size_t>(list->elemSize));
    return 0;
}

// The pointer leads into the list's own storage, so it must be fetched again after a set that
// grows the list.
int TqListGetPtr(const TsTqList* list, int index, void** element)
{
    if (!valid(list) || !element || index < 0 || index >= list->count)
        return 1;
    *element = at(list, index);
    return 0;
}

// The caller's pointer is nulled, so a second call finds nothing to free and still returns 0.
int TqListDel(TsTqList** list)
{
    if (!list)
        return 1;
    if (*list) {
        void* data = (*list)->data;
        TqMemFree(&data);
        void* block = *list;
        TqMemFree(&block);
        *list = nullptr;
    }
    return 0;
}

// Keeps the storage for reuse. Old elements do not show through later, since growing the count
// zeroes what it takes in.
int TqListReset(TsTqList* list)
{
    if (!valid(list))
        return 1;
    list->count = 0;
    return 0;
}

int TqListCnvrtArr(const TsTqList* list, void** array, int* count)
{
    if (!valid(list) || !array || !count)
        return 1;
    const size_t bytes = static_cast<size_t>(list->count) * static_cast<size_t>(list->elemSize);
    void* block = nullptr;
    if (TqMemAlloc(bytes, &block) != 0)
        return 1;
    // An empty list may have no storage, and memcpy must not be given a null pointer even for 0
    // bytes.
    if (bytes)
        std::memcpy(block, list->data, bytes);
    *array = block;
    *count = list->count;
    return 0;
}

int TqListSizeError()
{
    TqErrLogNum(TqToolsErrID(), TQ_TOOLS_LIST_SIZE, "", 0);
    return TQ_TOOLS_LIST_SIZE;
}
