/*
 * Converts between UTF-8, UTF-16 and single code points. Both string functions read their input
 * through decodeUtf8, advance by the byte count it reports, and hand back a block from TqMemAlloc
 * that the caller must release. Malformed input does not stop a conversion; it turns into
 * replacement characters.
 */
#include <morvel/core.h>

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one code point at p (n bytes left, n >= 1) and gives the bytes it
// took. Overlong forms, surrogates and values above U+10FFFF are invalid;
// an invalid or truncated sequence takes one byte and gives U+FFFD.
uint32_t decodeUtf8(const unsigned char* p, size_t n, size_t* used)
{
    *used = 1;
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return b0;
    size_t len;
    // min is the smallest code point that needs this length. The bytes C0 80 decode to 0, below
    // 0x80, and are refused as overlong.
    uint32_t cp, min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2; cp = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3; cp = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4; cp = b0 & 0x07; min = 0x10000;
    } else {
        return kReplacement;
    }
    if (len > n)
        return kReplacement;
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    *used = len;
    return cp;
}

// Does no checking of its own and relies on decodeUtf8 for valid code points. U+20AC becomes E2 82
// AC.
void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// A negative byte count means text is null-terminated, and the returned count then includes the
// terminator. Returns 0 on failure or for zero bytes, leaving out untouched.
int TqMultiByteToWideChar(const char* text, int bytes, char16_t** out)
{
    if (!text || !out || bytes == 0)
        return 0;
    const size_t n = bytes < 0 ? std::strlen(text) + 1 : static_cast<size_t>(bytes);
    // No UTF-8 sequence gives more UTF-16 units than it has bytes.
    void* block = nullptr;
    if (TqMemAlloc((n + 1) * sizeof(char16_t), &block) != 0)
        return 0;
    char16_t* units = static_cast<char16_t*>(block);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0, count = 0;
    while (i < n) {
        size_t used;
        const uint32_t cp = decodeUtf8(p + i, n - i, &used);
        i += used;
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits give D83D, the lower ten DE00.
            units[count++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units[count++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units[count++] = static_cast<char16_t>(cp);
        }
        // A null ends the conversion even when bytes reaches further; it has already been counted.
        if (cp == 0)
            break;
    }
    // This extra terminator is outside the count; the n + 1 in the allocation keeps room for it.
    units[count] = 0;
    *out = units;
    return static_cast<int>(count);
}

// Makes a valid UTF-8 copy, in which well-formed text stays the same byte for byte. The copy can
// be longer than name, since one bad byte becomes the three bytes EF BF BD.
int TqStrToUTF8(const char* name, char** copy)
{
    if (!name || !copy)
        return 1;
    const size_t n = std::strlen(name);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    std::string text;
    text.reserve(n);
    for (size_t i = 0; i < n;) {
        size_t used;
        appendUtf8(text, decodeUtf8(p + i, n - i, &used));
        i += used;
    }
    void* block = nullptr;
    if (TqMemAlloc(text.size() + 1, &block) != 0)
        return 1;
    std::memcpy(block, text.c_str(), text.size() + 1);
    *copy = static_cast<char*>(block);
    return 0;
}

// Returns 1 when both units were used, so the caller must skip next. D83D with DE00 gives 0x1F600;
// an unpaired surrogate passes through as its own value with result 0.
int TqSurrogateToUTF32(char16_t unit, char16_t next, uint32_t* codePoint)
{
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF;
    const uint32_t cp = pair ? 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (next - 0xDC00)
                             : static_cast<uint32_t>(unit);
    if (codePoint)
        *codePoint = cp;
    return pair ? 1 : 0;
}
