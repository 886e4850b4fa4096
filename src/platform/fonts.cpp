// Installed fonts through fontconfig, metrics through FreeType, and the
// machine's display devices.
#include "platform_internal.h"

#include <morvel/core.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using morvel::platform::fail;

// A font file larger than this is no face anyone draws text with; refusing
// it keeps a broken or hostile file from taking the memory.
constexpr long kMaxFontFileBytes = 64L << 20;
constexpr double kMessageFontPoints = 9.0;
constexpr double kPointsPerInch = 72.0;

// Null when fontconfig cannot be initialised; a later call then tries again. The configuration is
// fontconfig's shared one, so callers must not destroy it.
FcConfig* config()
{
    static bool initialised = false;
    if (!initialised)
        initialised = FcInit() == FcTrue;
    return initialised ? FcConfigGetCurrent() : nullptr;
}

// Strings and character sets fetched from a pattern belong to it, so they are valid only while its
// Pattern lives.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The face fontconfig picks for a family at regular weight, upright, with
// its outline, as a text renderer asks for it.
Pattern matchFamily(const char* family)
{
    FcConfig* fc = config();
    if (!fc || !family)
        return nullptr;
    Pattern want(FcPatternCreate());
    if (!want)
        return nullptr;
    FcPatternAddString(want.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(want.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(want.get(), FC_OUTLINE, FcTrue);
    // The configuration's rules come first, then defaults for what is still unset; FcFontMatch
    // expects both to have run.
    FcConfigSubstitute(fc, want.get(), FcMatchPattern);
    FcDefaultSubstitute(want.get());
    FcResult result = FcResultNoMatch;
    // Picks the closest face, which may belong to another family when the one asked for is not
    // installed; hasFamily tells the two cases apart.
    Pattern got(FcFontMatch(fc, want.get(), &result));
    return result == FcResultMatch ? std::move(got) : nullptr;
}

// A face can carry several family names, so they are tried in turn until fontconfig has no more.
// The comparison is exact, including case.
bool hasFamily(FcPattern* face, const char* family)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (std::strcmp(reinterpret_cast<const char*>(name), family) == 0)
            return true;
    return false;
}

// On success the caller owns the block and frees it with TqMemFree; on failure the outputs are
// left untouched.
bool readFile(const char* path, void** bytes, int* count)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return fail(false, std::string("cannot open font file ") + path);
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    // Covers a failed seek or ftell, which leave -1, as well as an empty file. The upper limit
    // also lets the size fit the int count.
    if (size <= 0 || size > kMaxFontFileBytes || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return fail(false, std::string("font file of no usable size: ") + path);
    }
    void* block = nullptr;
    if (TqMemAlloc(size_t(size), &block) != 0) {
        std::fclose(f);
        return fail(false, "no memory for the font file");
    }
    const size_t got = std::fread(block, 1, size_t(size), f);
    std::fclose(f);
    // The file may have shrunk since it was measured; a partly filled block is freed, not handed
    // out.
    if (got != size_t(size)) {
        TqMemFree(&block);
        return fail(false, std::string("short read of font file ") + path);
    }
    *bytes = block;
    *count = int(size);
    return true;
}

// TrueType collections (.ttc) hold several faces over shared tables: a
// collection header with one offset table per face, each naming its tables
// by offsets into the whole file.
constexpr uint32_t kCollectionTag = 0x74746366;  // "ttcf"
constexpr size_t kCollectionHeader = 12;         // tag, version, face count
constexpr size_t kOffsetTableHeader = 12;        // version, table count, search fields
constexpr size_t kTableRecord = 16;              // tag, checksum, offset, length
constexpr uint32_t kFaceIndexMask = 0xffff;      // fontconfig's index: face, then named instance

// Font files are big-endian. The bytes are widened to unsigned before shifting, so a high first
// byte cannot overflow a signed int.
uint32_t be32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t be16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
void putBe32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
// Rounds up to a multiple of four: 5 becomes 8 and 8 stays 8.
size_t padded4(size_t n) { return (n + 3) & ~size_t(3); }

// The length test comes first so the tag can be read, and it also covers the face count that
// cutFace reads at offset 8.
bool isCollection(const void* bytes, int count)
{
    return count >= int(kCollectionHeader) && be32(static_cast<const unsigned char*>(bytes)) == kCollectionTag;
}

// The offset table and table records of the face, then each table it names,
// four-byte aligned, at offsets rewritten to the new file.
bool cutFace(const unsigned char* file, size_t size, unsigned index, void** bytes, int* count)
{
    const uint32_t faces = be32(file + 8);
    // The list of face offsets, four bytes each, must lie inside the file before the chosen one is
    // read.
    if (index >= faces || kCollectionHeader + 4 * size_t(faces) > size)
        return fail(false, "font collection does not hold the face asked for");
    const size_t at = be32(file + kCollectionHeader + 4 * size_t(index));
    // Comparing with size - at after at > size avoids a sum that could wrap; the table checks
    // below follow the same pattern.
    if (at > size || size - at < kOffsetTableHeader)
        return fail(false, "font collection's face lies beyond its end");
    const size_t tables = be16(file + at + 4);
    // A face with 10 tables has a head of 12 + 160 = 172 bytes.
    const size_t head = kOffsetTableHeader + kTableRecord * tables;
    if (size - at < head)
        return fail(false, "font collection's table records lie beyond its end");
    // The first pass checks each table and adds up the padded sizes, so nothing is allocated until
    // the whole face is known to lie inside the file.
    size_t total = head;
    for (size_t t = 0; t < tables; ++t) {
        const unsigned char* record = file + at + kOffsetTableHeader + kTableRecord * t;
        const size_t offset = be32(record + 8), length = be32(record + 12);
        if (offset > size || length > size - offset)
            return fail(false, "font collection's table lies beyond its end");
        total += padded4(length);
    }
    if (total > size_t(kMaxFontFileBytes))
        return fail(false, "font collection's face is of no usable size");
    void* block = nullptr;
    if (TqMemAlloc(total, &block) != 0)
        return fail(false, "no memory for the font face");
    auto* out = static_cast<unsigned char*>(block);
    // Zeroes the padding between tables, which the copies below do not write.
    std::memset(out, 0, total);
    // Tags, checksums and lengths are carried over as they are; the second pass changes only the
    // offsets.
    std::memcpy(out, file + at, head);
    size_t next = head;
    for (size_t t = 0; t < tables; ++t) {
        unsigned char* record = out + kOffsetTableHeader + kTableRecord * t;
        // Read from the copied record before putBe32 replaces the offset, which still refers to
        // the collection here.
        const size_t offset = be32(record + 8), length = be32(record + 12);
        std::memcpy(out + next, file + offset, length);
        putBe32(record + 8, uint32_t(next));
        // After a head of 172, a table of 54 bytes sits at 172 and the next one at 228.
        next += padded4(length);
    }
    *bytes = block;
    *count = int(total);
    return true;
}

// Ascent in whole pixels of the face at an em height of `pixels`.
int faceAscent(const char* path, int index, int pixels)
{
    // Returns 0 when any step fails, so a caller cannot tell a failure from an ascent of zero.
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0)
        return 0;
    int ascent = 0;
    FT_Face face = nullptr;
    if (FT_New_Face(ft, path, index, &face) == 0) {
        // The ascender is in 64ths of a pixel and is rounded up: 832 gives 13, 833 gives 14.
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) == 0)
            ascent = int((face->size->metrics.ascender + 63) >> 6);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);
    return ascent;
}

} // namespace

// On success the caller owns *bytes and frees it with TqMemFree. The outputs are cleared first, so
// a failed call leaves nothing to free. The closest match is accepted, even one from another
// family.
int PlFontFileBytes(const char* family, void** bytes, int* count)
{
    if (!bytes || !count)
        return 1;
    *bytes = nullptr;
    *count = 0;
    Pattern face = matchFamily(family);
    if (!face)
        return fail(1, std::string("no font matches ") + (family ? family : "(null)"));
    FcChar8* file = nullptr;
    if (FcPatternGetString(face.get(), FC_FILE, 0, &file) != FcResultMatch)
        return fail(1, "matched font has no file");
    void* whole = nullptr;
    int size = 0;
    // file points into the pattern, so face has to live until the file has been read.
    if (!readFile(reinterpret_cast<const char*>(file), &whole, &size))
        return 1;
    // A single-face file is handed over as it is, ownership included.
    if (!isCollection(whole, size)) {
        *bytes = whole;
        *count = size;
        return 0;
    }
    // A face of a collection: its own bytes, which open as a single face
    // where the whole file would open at its first face.
    int index = 0;
    // Without an index in the pattern, the 0 set above stands and the first face is cut.
    FcPatternGetInteger(face.get(), FC_INDEX, 0, &index);
    // The mask drops the named instance from the upper half: 0x10002 becomes face 2.
    const int cut = PlFontCollectionFace(whole, size, int(unsigned(index) & kFaceIndexMask), bytes, count);
    // The cut face is a separate copy, so the collection is freed whether or not cutting
    // succeeded.
    TqMemFree(&whole);
    return cut;
}

// Leaves the collection with the caller and returns a new block that the caller frees with
// TqMemFree.
int PlFontCollectionFace(const void* collection, int size, int index, void** bytes, int* count)
{
    if (!bytes || !count)
        return 1;
    *bytes = nullptr;
    *count = 0;
    // A negative index must be refused before the cast to unsigned; a negative size already fails
    // isCollection's length test.
    if (!collection || !isCollection(collection, size) || index < 0)
        return fail(1, "no font collection, or no face index");
    return cutFace(static_cast<const unsigned char*>(collection), size_t(size), unsigned(index), bytes, count) ? 0
                                                                                                              : 1;
}

// Reports the first family name of each listed TrueType entry. The name lives in the font set,
// which is destroyed before returning, so report must copy what it wants to keep.
int PlFontFamilies(void (*report)(const char* family, void* user), void* user)
{
    FcConfig* fc = config();
    if (!fc || !report)
        return 1;
    Pattern want(FcPatternCreate());
    FcPatternAddString(want.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(fc, want.get(), fields);
    FcObjectSetDestroy(fields);
    if (!set)
        return fail(1, "fontconfig lists no fonts");
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
            report(reinterpret_cast<const char*>(name), user);
    }
    FcFontSetDestroy(set);
    return 0;
}

// Sets table[cp] to 1 for the code points below size that the face covers. Other entries are left
// alone, so the caller should pass a cleared table.
int PlFontCoverage(const char* family, unsigned char* table, int size)
{
    if (!family || !table || size < 0)
        return 1;
    Pattern face = matchFamily(family);
    // A substitute is refused here, as its coverage would say nothing about the family asked for.
    if (!face || !hasFamily(face.get(), family))
        return fail(1, std::string("no installed face of ") + family);
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(face.get(), FC_CHARSET, 0, &chars) != FcResultMatch)
        return fail(1, "face without a character set");
    FcChar32 page[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    // Pages arrive in ascending order, so the first one starting at or beyond size ends the walk.
    for (FcChar32 base = FcCharSetFirstPage(chars, page, &next); base != FC_CHARSET_DONE && base < FcChar32(size);
         base = FcCharSetNextPage(chars, page, &next)) {
        for (int word = 0; word < FC_CHARSET_MAP_SIZE; ++word)
            for (int bit = 0; bit < 32; ++bit) {
                // A page is a bitmap of 32-bit words: base 0, word 2, bit 1 is code point 65.
                const FcChar32 cp = base + FcChar32(word) * 32 + FcChar32(bit);
                // The last page visited may reach past the end of table, so each code point is
                // checked as well.
                if ((page[word] >> bit) & 1u && cp < FcChar32(size))
                    table[cp] = 1;
            }
    }
    return 0;
}

// family, height and ascent may each be null when not wanted.
int PlMessageFont(char* family, int size, int* height, int* ascent)
{
    Pattern face = matchFamily("sans-serif");
    FcChar8* name = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (!face || FcPatternGetString(face.get(), FC_FAMILY, 0, &name) != FcResultMatch ||
        FcPatternGetString(face.get(), FC_FILE, 0, &file) != FcResultMatch)
        return fail(1, "no sans-serif face installed");
    FcPatternGetInteger(face.get(), FC_INDEX, 0, &index);
    // At 96 dots per inch, 9 points come to 9 * 96 / 72 = 12 pixels.
    const int pixels = int(std::lround(kMessageFontPoints * PlScreenDpi() / kPointsPerInch));
    if (family && size > 0) {
        std::strncpy(family, reinterpret_cast<const char*>(name), size_t(size) - 1);
        // strncpy writes no terminator when the name fills the space, so a long name is cut and
        // ended here.
        family[size - 1] = 0;
    }
    if (height)
        *height = pixels;
    // The font file is opened only when the ascent is wanted. If that fails, *ascent is 0 and the
    // call still succeeds.
    if (ascent)
        *ascent = faceAscent(reinterpret_cast<const char*>(file), index, pixels);
    return 0;
}

// Reports one local display at index 0. It returns 1 for that and 0 for other indices, so a caller
// counting up stops at index 1.
int PlDisplayDevice(int index, int* remote)
{
    if (index != 0)
        return 0;
    if (remote)
        *remote = 0;
    return 1;
}
