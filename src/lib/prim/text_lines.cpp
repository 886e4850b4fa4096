// Splitting the library's texts into UTF-16 lines for the GL text.
#include <morvel/core.h>
#include <morvel/disp/text.h>

#include <cstring>

// Cuts the converted text at line feeds and at the terminator and copies each piece into its own
// block. Empty lines are dropped: two line feeds in a row make one break, and a text of a single
// line feed succeeds with a count of 0. On success the caller owns the array and its lines, to be
// released with drFreeUTF16Lines; after a failed conversion or allocation the outputs stay 0 and
// null.
int drStringToUTF16(const char* text, int* count, char16_t*** lines)
{
    if (!count || !lines)
        return 1;
    *count = 0;
    *lines = nullptr;
    char16_t* wide = nullptr;
    const int units = TqMultiByteToWideChar(text, TqStrByteLen(text), &wide);
    // The converted terminator is counted: an empty text gives 1 unit.
    if (units <= 1) {
        void* block = wide;
        TqMemFree(&block);
        return 1;
    }
    int capacity = 10;
    int n = 0;
    void* array = nullptr;
    int error = TqMemAlloc(sizeof(char16_t*) * size_t(capacity), &array);
    for (int start = 0, i = 0; error == 0 && i < units; ++i) {
        if (wide[i] != u'\n' && wide[i] != 0)
            continue;
        const int length = i - start;
        if (length > 0) {
            if (n == capacity) {
                capacity *= 2;
                error = TqMemResize(sizeof(char16_t*) * size_t(capacity), &array);
                if (error)
                    break;
            }
            void* line = nullptr;
            error = TqMemAlloc(sizeof(char16_t) * size_t(length + 1), &line);
            if (error)
                break;
            std::memcpy(line, wide + start, sizeof(char16_t) * size_t(length));
            static_cast<char16_t**>(array)[n++] = static_cast<char16_t*>(line);
        }
        if (wide[i] == 0)
            break;
        start = i + 1;
    }
    void* block = wide;
    TqMemFree(&block);
    if (error) {
        // n counts only the lines already stored, so a failure part way through hands over exactly
        // those.
        drFreeUTF16Lines(n, static_cast<char16_t**>(array));
        return error;
    }
    *count = n;
    *lines = static_cast<char16_t**>(array);
    return 0;
}
