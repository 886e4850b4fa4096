/*
 * Null-tolerant C string helpers for callers with fixed-size buffers. The copying and formatting
 * functions return 0 on success and 1 on bad arguments, failure or truncation. TqStrCat finishes
 * through TqStrCpy, so both cut and terminate alike, while the trimming functions build a
 * std::string first and copy it back with its terminator.
 */
#include "core_internal.h"

#include <morvel/core.h>

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>

int TqStrCpy(char* dest, const char* src, int size)
{
    if (!dest || size < 1)
        return 1;
    if (!src)
        src = "";
    const size_t limit = static_cast<size_t>(size) - 1;
    const size_t len = std::strlen(src);
    const size_t n = len < limit ? len : limit;
    // With size 4 and "hello", limit is 3: "hel" is stored and the result is 1. memmove lets src
    // overlap dest.
    std::memmove(dest, src, n);
    dest[n] = '\0';
    return len > limit ? 1 : 0;
}

int TqStrCat(char* dest, const char* src, int size)
{
    if (!dest || size < 1)
        return 1;
    const size_t have = strnlen(dest, static_cast<size_t>(size));
    if (have >= static_cast<size_t>(size)) {
        // The destination was not terminated within its size.
        dest[size - 1] = '\0';
        return 1;
    }
    // With size 8 and 5 characters present, 3 bytes remain: two characters and the terminator.
    return TqStrCpy(dest + have, src, size - static_cast<int>(have));
}

int TqSprintf(char* buffer, int size, const char* format, ...)
{
    if (!buffer || size < 1 || !format)
        return 1;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
    va_end(args);
    if (n < 0) {
        buffer[0] = '\0';
        return 1;
    }
    // vsnprintf returns the length the whole text needs without its terminator, so n equal to size
    // already means a lost character.
    return n >= size ? 1 : 0;
}

int TqFprintf(FILE* file, const char* format, ...)
{
    if (!file || !format)
        return 1;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(file, format, args);
    va_end(args);
    // The stream's error flag is sticky, so an earlier failed write also gives 1 here.
    return (n < 0 || std::ferror(file)) ? 1 : 0;
}

int TqStrSame(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

int TqStrIsBlank(const char* text)
{
    if (!text)
        return 1;
    for (; *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return 0;
    return 1;
}

int TqStrByteLen(const char* text)
{
    return text ? static_cast<int>(std::strlen(text) + 1) : 0;
}

char* TqStrClean(char* text)
{
    if (!text)
        return text;
    const std::string clean = morvel::core::trim(text);
    std::memmove(text, clean.c_str(), clean.size() + 1);
    return text;
}

// Fields count from 0: index 1 of "a, b,c" gives "b". An empty field succeeds; too few commas or
// more than 255 characters fail and leave field untouched.
int TqStrParse256(const char* text, int index, char field[256])
{
    if (!text || !field || index < 0)
        return 1;
    const char* start = text;
    for (int i = 0; i < index; ++i) {
        start = std::strchr(start, ',');
        if (!start)
            return 1;
        ++start;
    }
    const char* end = std::strchr(start, ',');
    const std::string value = morvel::core::trim(end ? std::string(start, end) : std::string(start));
    if (value.size() > 255)
        return 1;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return 0;
}

int TqStrcmp(const char* a, const char* b)
{
    // Null sorts before any string, even an empty one, and two nulls are equal.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return std::strcmp(a, b);
}

const char* TqStrchr(const char* text, int c)
{
    return text ? std::strchr(text, c) : nullptr;
}

char* TqStrchr(char* text, int c)
{
    return text ? std::strchr(text, c) : nullptr;
}
