// Splitting texts into UTF-16 lines.
#include <morvel/core.h>
#include <morvel/disp/text.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the lines into strings and frees the array before returning. The lines are read only
// after a result of 0, but the free runs on failure too, with whatever count and pointer the call
// left.
std::vector<std::u16string> split(const char* text, int* result)
{
    int count = -1;
    char16_t** lines = nullptr;
    *result = drStringToUTF16(text, &count, &lines);
    std::vector<std::u16string> out;
    for (int i = 0; *result == 0 && i < count; ++i)
        out.emplace_back(lines[i]);
    drFreeUTF16Lines(count, lines);
    return out;
}

TEST(TextLines, LineFeedsSplitAndEmptyLinesAreDropped)
{
    struct Case {
        const char* text;
        int result;
        std::vector<std::u16string> lines;
    };
    // A text of line feeds alone succeeds with no lines, while an empty or null text fails. In the
    // last case the four-byte character becomes a surrogate pair, so its line is three UTF-16
    // units long.
    const Case cases[] = {
        {"a\n\nb", 0, {u"a", u"b"}},
        {"\n\n", 0, {}},
        {"", 1, {}},
        {nullptr, 1, {}},
        {"\xE4\xB8\xAD\n\xF0\x9D\x94\xB8x\n", 0, {u"\u4E2D", u"\U0001D538x"}},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(split(c.text, &result), c.lines) << (c.text ? c.text : "(null)");
        EXPECT_EQ(result, c.result);
    }
}

TEST(TextLines, ArrayGrowsPastItsFirstTenLines)
{
    std::string text;
    for (int i = 0; i < 25; ++i)
        text += std::to_string(i) + "\n";
    int result = -1;
    const auto lines = split(text.c_str(), &result);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[24], u"24");
}

}  // namespace
