/*
 * Exercises the memory functions, the two-dimensional arrays and the growing list built for
 * fixed-size elements. The allocating and freeing calls take the address of the caller's pointer:
 * they fill it on success, leave it alone on failure and set it to null on release. The list test
 * runs one list through appending, a gap, refused indices, conversion to an array, reset and
 * deletion, so each step relies on the count left by the one before.
 */
#include <morvel/core.h>

#include "support/errlog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(Memory, AllocResizeFree)
{
    void* p = nullptr;
    ASSERT_EQ(TqMemAlloc(16, &p), 0);
    ASSERT_NE(p, nullptr);
    // New memory has to arrive zeroed.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(p)[i], 0);
    std::memcpy(p, "0123456789abcdef", 16);
    ASSERT_EQ(TqMemResize(4096, &p), 0);
    EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);

    void* const before = p;
    // Half the address range plus one byte cannot be had. The old block must stay valid and owned
    // by p, or its content would be lost.
    EXPECT_NE(TqMemResize(SIZE_MAX / 2 + 1, &p), 0);
    EXPECT_EQ(p, before) << "failure leaves the pointer";
    EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
    EXPECT_NE(TqMemAlloc(SIZE_MAX / 2 + 1, &p), 0);
    EXPECT_EQ(p, before);

    TqMemFree(&p);
    EXPECT_EQ(p, nullptr);
    // The first call set p to null, so this one has nothing left to release.
    TqMemFree(&p); // twice is harmless
    ASSERT_EQ(TqMemResize(8, &p), 0); // from null
    TqMemFree(&p);
    ASSERT_EQ(TqMemAlloc(0, &p), 0);
    // A block of size 0 still has an address and still has to be freed.
    EXPECT_NE(p, nullptr);
    TqMemFree(&p);
}

TEST(Memory, CopyIsBoundedByTheDestination)
{
    char dst[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(TqMemCpy(dst, sizeof dst, "abcd", 4), 0);
    EXPECT_EQ(std::memcmp(dst, "abcd", 4), 0);
    // A copy that is too long is refused whole, not cut to four bytes.
    EXPECT_NE(TqMemCpy(dst, sizeof dst, "12345", 5), 0);
    EXPECT_EQ(std::memcmp(dst, "abcd", 4), 0);
    char overlap[] = "abcdef";
    // The ranges overlap by four bytes; copying forward byte by byte would smear the first letter
    // into "aaaaaa".
    EXPECT_EQ(TqMemCpy(overlap + 1, 5, overlap, 5), 0);
    EXPECT_STREQ(overlap, "aabcde");
    TqMemZero(dst, sizeof dst);
    EXPECT_EQ(dst[3], 0);
}

TEST(Memory, TwoDimensionalArrays)
{
    void** rows = nullptr;
    // The arguments are element size, rows and columns.
    ASSERT_EQ(Tq2DArrAlloc(1, 3, 5, &rows), 0);
    auto grey = reinterpret_cast<unsigned char**>(rows);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(grey[y][x], 0);
            grey[y][x] = static_cast<unsigned char>(y * 5 + x);
        }
    // Rows lie end to end without padding, so the last element is 2*5 + 4 = 14.
    EXPECT_EQ(grey[1] - grey[0], 5);
    EXPECT_EQ(grey[2][4], 14);
    Tq2DArrFree(&rows);
    EXPECT_EQ(rows, nullptr);

    void** doubles = nullptr;
    ASSERT_EQ(Tq2DArrAlloc(sizeof(double), 2, 2, &doubles), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(doubles[0]) % alignof(double), 0u);
    Tq2DArrFree(&doubles);

    void** none = nullptr;
    EXPECT_NE(Tq2DArrAlloc(1, 0, 5, &none), 0);
    // The product is 2^90, beyond a 64-bit size; unchecked it would wrap to a small number.
    EXPECT_NE(Tq2DArrAlloc(1 << 30, 1 << 30, 1 << 30, &none), 0) << "size overflow";
    EXPECT_EQ(none, nullptr);
}

struct Rec {
    int id;
    double v[2];
};

TEST(Lists, GrowKeepContentAndZeroFillGaps)
{
    TsTqList* list = nullptr;
    ASSERT_EQ(TqListMk(sizeof(Rec), 2, &list), 0);
    EXPECT_EQ(list->elemSize, static_cast<int>(sizeof(Rec)));
    EXPECT_EQ(list->count, 0);
    for (int i = 0; i < 100; ++i) {
        Rec r{i, {i * 0.5, -i * 1.0}};
        // Setting at index count appends.
        ASSERT_EQ(TqListSet(list, list->count, &r), 0);
    }
    EXPECT_EQ(list->count, 100);
    for (int i = 0; i < 100; ++i) {
        Rec r{};
        ASSERT_EQ(TqListGet(list, i, &r), 0);
        EXPECT_EQ(r.id, i);
        EXPECT_EQ(r.v[0], i * 0.5);
    }
    Rec far{7, {1, 2}};
    // Writing at 150 with 100 elements makes the count 151 and leaves 100 to 149 as zeros; 120 is
    // read below as one of them.
    ASSERT_EQ(TqListSet(list, 150, &far), 0);
    EXPECT_EQ(list->count, 151);
    void* ptr = nullptr;
    ASSERT_EQ(TqListGetPtr(list, 120, &ptr), 0);
    EXPECT_EQ(static_cast<Rec*>(ptr)->id, 0);
    EXPECT_EQ(static_cast<Rec*>(ptr)->v[1], 0.0);
    ASSERT_EQ(TqListGetPtr(list, 150, &ptr), 0);
    EXPECT_EQ(static_cast<Rec*>(ptr)->id, 7);

    Rec out{-1, {}};
    // Valid indices run from 0 to count - 1, and a refused read leaves out as it was.
    EXPECT_NE(TqListGet(list, 151, &out), 0);
    EXPECT_NE(TqListGet(list, -1, &out), 0);
    EXPECT_NE(TqListSet(list, -1, &out), 0);
    EXPECT_EQ(out.id, -1);

    void* array = nullptr;
    int count = 0;
    // The array belongs to the caller, who releases it with TqMemFree; the list stays usable.
    ASSERT_EQ(TqListCnvrtArr(list, &array, &count), 0);
    EXPECT_EQ(count, 151);
    EXPECT_EQ(static_cast<Rec*>(array)[99].id, 99);
    TqMemFree(&array);

    EXPECT_EQ(TqListReset(list), 0);
    EXPECT_EQ(list->count, 0);
    EXPECT_NE(TqListGet(list, 0, &out), 0);
    EXPECT_EQ(TqListDel(&list), 0);
    EXPECT_EQ(list, nullptr);
}

TEST(Lists, RefusedShapesAndSizeError)
{
    TsTqList* list = nullptr;
    EXPECT_NE(TqListMk(0, 4, &list), 0);
    EXPECT_NE(TqListMk(4, -1, &list), 0);
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(TqListMk(1, 0, &list), 0);
    char byte = 1;
    // This index would need a count of 2147483648, one more than an int holds.
    EXPECT_NE(TqListSet(list, INT32_MAX, &byte), 0) << "a count beyond the int header";
    EXPECT_EQ(list->count, 0);
    TqListDel(&list);

    // The capture has to exist before the call whose message it looks for.
    morvel::test::ErrLogCapture log;
    EXPECT_NE(TqListSizeError(), 0);
    EXPECT_TRUE(log.has("Tools.ALERT", TQ_TOOLS_LIST_SIZE));
}

} // namespace
