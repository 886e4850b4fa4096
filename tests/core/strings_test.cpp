/*
 * Checks the bounded string functions, the field parser and the conversions between UTF-8, UTF-16
 * and code points. Most cases sit in tables of input and expected result, and the loop below each
 * table runs them. Bounded writes keep what fits, terminate it and report the cut by a non-zero
 * return, while the parser refuses a field that does not fit and leaves the output alone. Text
 * returned in new memory is released by the caller with TqMemFree.
 */
#include <morvel/core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Strings, BoundedCopyAndAppendKeepSizeMinusOne)
{
    // The size counts the terminator: "ab" plus "cde" in 5 bytes keeps "abcd", drops the e and
    // returns 1. A null source counts as empty text and is no error.
    struct {
        const char* start;
        const char* src;
        int size;
        bool append;
        const char* result;
        int rc;
    } cases[] = {
        {"", "abc", 4, false, "abc", 0},     {"", "abcd", 4, false, "abc", 1},
        {"", "", 1, false, "", 0},           {"", "x", 1, false, "", 1},
        {"", nullptr, 4, false, "", 0},      {"ab", "cd", 5, true, "abcd", 0},
        {"ab", "cde", 5, true, "abcd", 1},   {"abcd", "e", 5, true, "abcd", 1},
    };
    for (const auto& c : cases) {
        char buf[16];
        // The filler makes a write beyond the stated size visible; buf is larger than any size in
        // the table.
        std::memset(buf, '#', sizeof buf);
        std::strcpy(buf, c.start);
        const int rc = c.append ? TqStrCat(buf, c.src, c.size) : TqStrCpy(buf, c.src, c.size);
        EXPECT_EQ(rc, c.rc) << c.start << "+" << (c.src ? c.src : "null");
        EXPECT_STREQ(buf, c.result);
        EXPECT_EQ(buf[c.size], '#') << "wrote past the size"; // nothing beyond the buffer's size
    }
    char buf[4] = "abc";
    // With size 0 there is no room even for a terminator, so nothing may be written.
    EXPECT_NE(TqStrCpy(buf, "x", 0), 0);
    EXPECT_NE(TqStrCpy(nullptr, "x", 4), 0);
    EXPECT_STREQ(buf, "abc");

    char unterminated[4] = {'a', 'b', 'c', 'd'};
    // There is no end to append at within 4 bytes, so the call fails, but it turns the last byte
    // into a terminator.
    EXPECT_NE(TqStrCat(unterminated, "e", 4), 0);
    EXPECT_EQ(unterminated[3], '\0');
}

TEST(Strings, SprintfTerminatesAndReportsCuts)
{
    char buf[6];
    EXPECT_EQ(TqSprintf(buf, sizeof buf, "GL%d", 32), 0);
    EXPECT_STREQ(buf, "GL32");
    // Six bytes hold five characters and the terminator, hence "toolo".
    EXPECT_NE(TqSprintf(buf, sizeof buf, "%s", "toolong"), 0);
    EXPECT_STREQ(buf, "toolo");
}

TEST(Strings, FprintfReportsFailedWrites)
{
    EXPECT_NE(TqFprintf(nullptr, "x"), 0);
    FILE* ok = std::fopen("out.txt", "w");
    ASSERT_TRUE(ok);
    // Success is 0, not the character count that fprintf gives.
    EXPECT_EQ(TqFprintf(ok, "%.2lf", 1.5), 0);
    std::fclose(ok);

    FILE* full = std::fopen("/dev/full", "w");
    // GTEST_FAIL returns from the test, so the lines below never see a null stream.
    if (!full)
        GTEST_FAIL() << "no /dev/full to write a full disk to";
    std::setvbuf(full, nullptr, _IONBF, 0); // so that the write itself fails
    EXPECT_NE(TqFprintf(full, "%d\n", 12345), 0);
    std::fclose(full);
}

TEST(Strings, Predicates)
{
    EXPECT_TRUE(TqStrSame("a", "a"));
    EXPECT_FALSE(TqStrSame("a", "A"));
    EXPECT_FALSE(TqStrSame("a", nullptr));
    // Two nulls count as equal, a null and a text do not.
    EXPECT_TRUE(TqStrSame(nullptr, nullptr));
    EXPECT_TRUE(TqStrIsBlank(nullptr));
    EXPECT_TRUE(TqStrIsBlank(" \t\n"));
    EXPECT_FALSE(TqStrIsBlank(" x "));
    // The count includes the terminator, which tells empty text (1) from null (0).
    EXPECT_EQ(TqStrByteLen(""), 1);
    EXPECT_EQ(TqStrByteLen("abc"), 4);
    EXPECT_EQ(TqStrByteLen(nullptr), 0);
    // Null sorts before any text.
    EXPECT_LT(TqStrcmp(nullptr, "a"), 0);
    EXPECT_EQ(TqStrcmp(nullptr, nullptr), 0);
    EXPECT_EQ(TqStrcmp("b", "b"), 0);
    EXPECT_EQ(TqStrchr(static_cast<const char*>(nullptr), '.'), nullptr);
    const char* name = "a.b.bmp";
    EXPECT_EQ(TqStrchr(name, '.'), name + 1);
}

TEST(Strings, CleanAndParseFields)
{
    char text[] = "  \tname \n";
    EXPECT_STREQ(TqStrClean(text), "name");

    char field[256];
    // Fields are numbered from 0 and lose the blanks around them.
    EXPECT_EQ(TqStrParse256("small, medium ,large", 1, field), 0);
    EXPECT_STREQ(field, "medium");
    // An empty field is a success; asking for a field past the last one is a failure.
    EXPECT_EQ(TqStrParse256("a,,b", 1, field), 0);
    EXPECT_STREQ(field, "");
    std::strcpy(field, "keep");
    EXPECT_NE(TqStrParse256("a,b", 2, field), 0);
    EXPECT_STREQ(field, "keep");
    // 300 characters exceed the 256-byte field, and the result is refused, not cut.
    const std::string longField(300, 'x');
    EXPECT_NE(TqStrParse256(longField.c_str(), 0, field), 0);
    EXPECT_STREQ(field, "keep");
}

// Converts text and returns the units as a vector for comparison. It also checks that a zero
// follows the counted units, then releases the converter's memory.
std::vector<char16_t> wide(const char* text, int bytes, int* count)
{
    char16_t* out = nullptr;
    *count = TqMultiByteToWideChar(text, bytes, &out);
    std::vector<char16_t> units;
    if (out) {
        units.assign(out, out + *count);
        EXPECT_EQ(out[*count], 0) << "always terminated";
        // TqMemFree takes the address of a void pointer, so the typed pointer is copied first.
        void* p = out;
        TqMemFree(&p);
    }
    return units;
}

TEST(Unicode, Utf8ToUtf16)
{
    // A count of -1 takes the text with its terminator. For U+1F600, subtracting 0x10000 leaves
    // 0xF600: its upper ten bits give 0xD800 + 0x3D = 0xD83D, its lower ten 0xDC00 + 0x200 =
    // 0xDE00. In invalid input each bad byte becomes one U+FFFD, so an encoded surrogate gives
    // three.
    struct {
        const char* text;
        int bytes;
        std::vector<char16_t> units;
    } cases[] = {
        {"Ab", 2, {u'A', u'b'}},
        {"Ab", -1, {u'A', u'b', 0}},                          // whole text with its terminator
        {"Ab", 3, {u'A', u'b', 0}},                           // TqStrByteLen's count
        {"\xC3\xA9", 2, {0x00E9}},                            // 2 bytes
        {"\xE2\x82\xAC", 3, {0x20AC}},                        // 3 bytes
        {"\xF0\x9F\x98\x80", 4, {0xD83D, 0xDE00}},            // 4 bytes: a surrogate pair
        {"a\0b", 3, {u'a', 0}},                               // a counted 0 ends the text
        {"\x80", 1, {0xFFFD}},                                // lone continuation byte
        {"\xC0\x80", 2, {0xFFFD, 0xFFFD}},                    // overlong
        {"\xED\xA0\x80", 3, {0xFFFD, 0xFFFD, 0xFFFD}},        // encoded surrogate
        {"\xF4\x90\x80\x80", 4, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // above U+10FFFF
        {"\xE2\x82", 2, {0xFFFD, 0xFFFD}},                    // cut at the end of the count
        {"\xE2\x82\xACx", 2, {0xFFFD, 0xFFFD}},               // the count cuts a sequence
    };
    for (const auto& c : cases) {
        int count = 0;
        const auto units = wide(c.text, c.bytes, &count);
        EXPECT_EQ(count, static_cast<int>(c.units.size())) << c.text;
        EXPECT_EQ(units, c.units) << c.text;
    }
    // A marker address that is never followed; it shows that out is left alone when there is
    // nothing to convert.
    char16_t* out = reinterpret_cast<char16_t*>(0x1);
    EXPECT_EQ(TqMultiByteToWideChar(nullptr, 3, &out), 0);
    EXPECT_EQ(TqMultiByteToWideChar("x", 0, &out), 0);
    EXPECT_EQ(out, reinterpret_cast<char16_t*>(0x1));
}

TEST(Unicode, SurrogatesToCodePoints)
{
    // Only a high surrogate followed by a low one forms a pair: 0xDBFF and 0xDFFF give 0x10000 +
    // 0xFFC00 + 0x3FF = 0x10FFFF. Otherwise the first unit comes back unchanged and the result is
    // 0.
    struct {
        char16_t unit, next;
        int pair;
        uint32_t cp;
    } cases[] = {
        {0xD83D, 0xDE00, 1, 0x1F600}, {0xDBFF, 0xDFFF, 1, 0x10FFFF}, {u'A', u'B', 0, u'A'},
        {0xD83D, u'A', 0, 0xD83D},    {0xDE00, 0xD83D, 0, 0xDE00},   {0xD83D, 0, 0, 0xD83D},
    };
    for (const auto& c : cases) {
        uint32_t cp = 0xDEADBEEF;
        EXPECT_EQ(TqSurrogateToUTF32(c.unit, c.next, &cp), c.pair);
        EXPECT_EQ(cp, c.cp);
    }
}

TEST(Unicode, ToUtf8ReplacesInvalidBytes)
{
    char* copy = nullptr;
    // The byte 0xFF cannot occur in UTF-8 and becomes the three bytes of U+FFFD, so the copy can
    // be longer than its source.
    ASSERT_EQ(TqStrToUTF8("ok \xC3\xA9 \xFF!", &copy), 0);
    EXPECT_STREQ(copy, "ok \xC3\xA9 \xEF\xBF\xBD!");
    void* p = copy;
    TqMemFree(&p);
    EXPECT_NE(TqStrToUTF8(nullptr, &copy), 0);
}

} // namespace
