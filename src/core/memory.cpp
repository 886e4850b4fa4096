#include <morvel/core.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// No object may be larger than PTRDIFF_MAX; glibc refuses such requests too,
// but some allocators (the sanitizers') abort instead of answering null.
bool tooLarge(size_t size) { return size > static_cast<size_t>(PTRDIFF_MAX); }

} // namespace

int TqMemAlloc(size_t size, void** pointer)
{
    if (!pointer || tooLarge(size))
        return 1;
    // A zero-size request still gives a block of its own, so that a null
    // pointer always means "nothing allocated".
    void* block = std::calloc(size ? size : 1, 1);
    if (!block)
        return 1;
    *pointer = block;
    return 0;
}

int TqMemResize(size_t size, void** pointer)
{
    if (!pointer || tooLarge(size))
        return 1;
    void* block = std::realloc(*pointer, size ? size : 1);
    if (!block)
        return 1;
    *pointer = block;
    return 0;
}

void TqMemFree(void** pointer)
{
    if (!pointer)
        return;
    std::free(*pointer);
    *pointer = nullptr;
}

int TqMemCpy(void* dest, size_t destSize, const void* src, size_t count)
{
    if (count == 0)
        return 0;
    if (!dest || !src || count > destSize)
        return 1;
    std::memmove(dest, src, count);
    return 0;
}

void TqMemZero(void* dest, size_t size)
{
    if (dest && size)
        std::memset(dest, 0, size);
}

int Tq2DArrAlloc(int elemSize, int rows, int cols, void*** array)
{
    if (!array || elemSize < 1 || rows < 1 || cols < 1)
        return 1;
    const size_t maxBytes = std::numeric_limits<size_t>::max();
    const size_t rowBytes = static_cast<size_t>(cols) * static_cast<size_t>(elemSize);
    const size_t r = static_cast<size_t>(rows);
    // Row pointers first, then the elements on a 16-byte boundary.
    const size_t header = (r * sizeof(void*) + 15) & ~static_cast<size_t>(15);
    if (rowBytes > (maxBytes - header) / r)
        return 1;
    void* block = nullptr;
    if (TqMemAlloc(header + r * rowBytes, &block) != 0)
        return 1;
    void** rowPtrs = static_cast<void**>(block);
    unsigned char* data = static_cast<unsigned char*>(block) + header;
    for (size_t i = 0; i < r; ++i)
        rowPtrs[i] = data + i * rowBytes;
    *array = rowPtrs;
    return 0;
}

void Tq2DArrFree(void*** array)
{
    if (!array)
        return;
    void* block = *array;
    TqMemFree(&block);
    *array = nullptr;
}
