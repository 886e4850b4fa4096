// The image export's file layouts, fitting, dither, palette, converter
// options and progress reading: everything it decides without GL.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <morvel/disp/image_export.h>

#include "output/image_export_internal.h"

namespace imgexp {

namespace {

// The pixel data starts after 54 header bytes and 4 bytes for each table entry: at 54 for Color24,
// 62 for Dither1 and 1078 for the two 8-bit kinds.
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr uint32_t kTableEntries = 256;

// Ordered-dither threshold of column x mod 8 (row) and (H - y) mod 8
// (column), values 0 to 63.
constexpr uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// Six levels a channel, 51 apart, make 216 entries, so a cube index still fits in one byte.
constexpr int kCubeLevels = 6;

// Writes the low byte first, as BMP wants, whatever the byte order of the machine; put32 builds on
// it with the low half first.
void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFFu);
    put16(b, v >> 16);
}

// Palette8 counts all 256 entries even if the image has fewer colours, so the data offset is fixed
// before the pixels are known.
uint32_t tableEntries(BmpKind kind)
{
    switch (kind) {
    case BmpKind::Dither1: return 2;
    case BmpKind::Grey8:
    case BmpKind::Palette8: return kTableEntries;
    default: return 0;
    }
}

// Rounds to the nearest of the levels 0 to 5: 25 gives 252 / 255 = 0, 26 gives 257 / 255 = 1, and
// 255 gives 5.
uint8_t cubeLevel(uint8_t c) { return uint8_t((unsigned(c) * (kCubeLevels - 1) + 127) / 255); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The leading decimal number of text[0..length): optional blanks and a
// sign, then digits; 0 when there is none. Never reads past length.
int leadingNumber(const char* text, int length)
{
    int i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long v = 0;
    // Stopping once v reaches 100000 keeps it to six digits, so a long run of digits cannot
    // overflow.
    for (; i < length && isDigit(text[i]) && v < 100000; ++i)
        v = v * 10 + (text[i] - '0');
    return int(negative ? -v : v);
}

}  // namespace

uint32_t powerOfTwo(uint32_t side)
{
    if (side < 1)
        return 1;
    // The single-precision logarithm of 2 lies slightly above the double one, so the quotient just
    // exceeds 1 and the ceiling makes it 2: side 2 gives 4. Side 1000 gives 9.97, then 10, hence
    // 1024.
    const double exponent = std::ceil(double(std::log(float(side))) / std::log(2.0));
    return exponent <= 0 ? 1u : uint32_t(1) << uint32_t(std::fmin(exponent, 31.0));
}

uint32_t bmpRowBytes(BmpKind kind, uint32_t width)
{
    // Rows are padded to a multiple of 4 bytes. A width of 5 takes 16 bytes in 24-bit colour, 4 in
    // 1-bit and 8 in the 8-bit kinds; a 1-bit row grows to 8 bytes at width 33.
    switch (kind) {
    case BmpKind::Color24: return (width * 3 + 3) & ~3u;
    case BmpKind::Dither1: return ((width + 31) / 8) & ~3u;
    default: return (width + 3) & ~3u;
    }
}

uint32_t bmpDataOffset(BmpKind kind) { return kHeaderBytes + 4 * tableEntries(kind); }

std::vector<uint8_t> bmpHeader(BmpKind kind, uint32_t width, uint32_t height)
{
    const uint32_t image = bmpRowBytes(kind, width) * height;
    const uint32_t entries = tableEntries(kind);
    const uint16_t bits = kind == BmpKind::Color24 ? 24 : kind == BmpKind::Dither1 ? 1 : 8;
    std::vector<uint8_t> b;
    b.reserve(bmpDataOffset(kind));
    b.push_back('B');
    b.push_back('M');
    put32(b, bmpDataOffset(kind) + image);
    put32(b, 0);
    put32(b, bmpDataOffset(kind));
    put32(b, kInfoHeaderBytes);
    put32(b, width);
    put32(b, height);  // positive: rows from the bottom
    put16(b, 1);
    put16(b, bits);
    put32(b, 0);
    put32(b, image);
    put32(b, 0);
    put32(b, 0);
    // Colours used: the 1-bit table counts by its bit depth.
    put32(b, entries == kTableEntries ? entries : 0);
    put32(b, entries ? kTableEntries : 0);
    for (uint32_t i = 0; i < entries; ++i) {
        // Palette8 entries are zeros that only hold the place. The grey entries have equal
        // channels, so the blue-first order of a BMP table does not show here.
        const uint8_t v = kind == BmpKind::Dither1 ? uint8_t(i ? 255 : 0) : kind == BmpKind::Grey8 ? uint8_t(i) : 0;
        b.insert(b.end(), {v, v, v, 0});
    }
    return b;
}

Placement fitArea(uint32_t W, uint32_t H, double aw, double ah)
{
    Placement p;
    // An area without extent takes the whole image, which also keeps the divisions below away from
    // zero.
    if (aw <= 0 || ah <= 0) {
        p.width = W;
        p.height = H;
        return p;
    }
    const auto byWidth = [&] {
        p.width = W;
        p.x = 0;
        p.height = uint32_t(ah / aw * W);
        p.y = uint32_t((double(H) - p.height) * 0.5 + 0.5);
    };
    const auto byHeight = [&] {
        p.width = uint32_t(aw / ah * H);
        p.height = H;
        p.y = 0;
        p.x = uint32_t((double(W) - p.width) * 0.5 + 0.5);
    };
    // The image's shorter side is filled first; if the other side then overflows, the second call
    // replaces all four fields. A square area in a 200 x 100 image gets width 100 and x = 50.
    if (W <= H) {
        byWidth();
        if (p.height > H)
            byHeight();
    } else {
        byHeight();
        if (p.width > W)
            byWidth();
    }
    return p;
}

void dither(const uint8_t* grey, uint32_t rowBytes, uint32_t width, uint32_t height, uint8_t background,
            uint8_t* bits, uint32_t bitRowBytes)
{
    // The loop only sets bits, so black pixels and the padding depend on this clearing.
    std::memset(bits, 0, size_t(bitRowBytes) * height);
    for (uint32_t y = 0; y < height; ++y) {
        // Row 0 is the bottom, so counting from height ties the pattern to the top edge: the top
        // row has d = 1 for any height.
        const uint32_t d = (height - y) % 8;
        const uint8_t* row = grey + size_t(y) * rowBytes;
        uint8_t* out = bits + size_t(y) * bitRowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t v = row[x];
            // v / 4 brings the grey to the matrix range 0 to 63. The comparison is strict, so even
            // 255 stays black at the threshold 63; the background test is what keeps a white
            // background free of such dots.
            if (v / 4 > kBayer[x % 8][d] || v == background)
                out[x / 8] |= uint8_t(0x80u >> (x % 8));
        }
    }
}

uint8_t greyOf(uint8_t r, uint8_t g, uint8_t b)
{
    // The weights add up to 1, so the rounded result stays within 0 to 255; pure red gives 76.
    return uint8_t(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
}

// The first pass numbers colours in order of appearance and gives up at the 257th distinct one;
// the second then rewrites every index for the cube. Alpha is ignored, and a count of 0 leaves
// both vectors empty.
Palette reduceToPalette(const uint8_t* rgba, size_t count)
{
    Palette p;
    p.index.resize(count);
    std::unordered_map<uint32_t, uint8_t> seen;
    bool few = true;
    for (size_t i = 0; i < count && few; ++i) {
        const uint8_t* px = rgba + i * 4;
        const uint32_t key = uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
        auto it = seen.find(key);
        if (it == seen.end()) {
            if (seen.size() == kTableEntries) {
                few = false;
                break;
            }
            // The size is taken before the insertion, so it is the new entry's position in rgb, at
            // most 255.
            it = seen.emplace(key, uint8_t(seen.size())).first;
            p.rgb.insert(p.rgb.end(), {px[0], px[1], px[2]});
        }
        p.index[i] = it->second;
    }
    if (few)
        return p;
    p.rgb.clear();
    for (int r = 0; r < kCubeLevels; ++r)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int b = 0; b < kCubeLevels; ++b)
                p.rgb.insert(p.rgb.end(), {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* px = rgba + i * 4;
        // Must match the order of the loops above, blue fastest. The pixel (255, 0, 128) has
        // levels 5, 0 and 3, so index 5 * 36 + 0 + 3 = 183, whose entry is (255, 0, 153).
        p.index[i] = uint8_t((cubeLevel(px[0]) * kCubeLevels + cubeLevel(px[1])) * kCubeLevels + cubeLevel(px[2]));
    }
    return p;
}

bool wantsPaletteBmp(uint32_t type, uint32_t colorMode)
{
    return colorMode == kImgPalette || (type == kImgGif && colorMode == kImgColor);
}

// On success the old content of options is replaced; on false it is left untouched. Only JPEG uses
// quality.
bool converterOptions(uint32_t type, uint32_t colorMode, uint32_t quality, std::vector<std::string>& options)
{
    if (colorMode > kImgGrey)
        return false;
    // The palette comes with the temporary BMP: the converter keeps a colour
    // table it is given, and its GIF writer takes one band only.
    switch (type) {
    case kImgBmp:
        if (colorMode != kImgPalette)
            return false;
        options = {"-of", "BMP"};
        return true;
    case kImgGif: options = {"-of", "GIF"}; return true;
    case kImgPng: options = {"-of", "PNG"}; return true;
    case kImgTiff: options = {"-of", "GTiff"}; return true;
    case kImgJpeg:
        options = {"-of", "JPEG"};
        // JPEG has no colour table, so indexed pixels are expanded to RGB and 1-bit ones to grey.
        if (colorMode == kImgPalette)
            options.insert(options.end(), {"-expand", "rgb"});
        else if (colorMode == kImgBlackWhite)
            options.insert(options.end(), {"-expand", "gray"});
        options.insert(options.end(), {"-co", "QUALITY=" + std::to_string(quality)});
        return true;
    default: return false;
    }
}

int progressOf(const char* chunk, int n)
{
    if (!chunk || n < 1)
        return 0;
    // A line of its own: the number after the last line feed, the chunk's
    // last byte left out.
    for (int p = n >= 2 ? n - 2 : 0; p >= 0; --p) {
        if (chunk[p] != '\n')
            continue;
        // For "\n42\n" the line feed at 0 leaves a length of 2, so 42 is read. The max covers a
        // one-byte chunk, where the length would be -1.
        const int v = leadingNumber(chunk + p + 1, std::max(0, n - p - 2));
        if (v >= 1 && v <= 100)
            return v;
        // Only the last such line feed counts; a value outside 1 to 100 there falls through to the
        // second form.
        break;
    }
    // The converter's own form "0...10...20": the last number that stands
    // complete, its end seen.
    int best = 0;
    for (int i = 0; i < n;) {
        if (!isDigit(chunk[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && isDigit(chunk[i]))
            ++i;
        // A number that ends with the chunk may go on in the next one, so it is not taken:
        // "0...10...20" gives 10.
        if (i < n && (chunk[i] == '.' || chunk[i] == ' ')) {
            const int v = leadingNumber(chunk + start, i - start);
            if (v >= 1 && v <= 100)
                best = v;
        }
    }
    return best;
}

}  // namespace imgexp
