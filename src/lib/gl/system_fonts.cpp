// The installed TrueType faces, their bytes for FTGL and which face has a
// glyph for a character, through the platform layer's fonts.
#include <morvel/core.h>
#include <morvel/disp/text.h>
#include <morvel/platform.h>

#include "gl/gl_internal.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

int TgDefaultFontSize = 14;

namespace TQ::TTFont {

// Coverage of one face: one byte a code point up to kHighestCodePoint.
using CoverageTable = std::vector<uint8_t>;

class FontGlyphRange {
public:
    static constexpr uint32_t kHighestCodePoint = 65535;
    static constexpr size_t kRecentLookups = 5;

    virtual ~FontGlyphRange() { glyphRangeClear(); }

    virtual void glyphRangeClear()
    {
        for (auto& face : faces_)
            delete face.second;
        faces_.clear();
        recent_.clear();
        enumerated_ = false;
    }

    void enumInstalled()
    {
        if (enumerated_)
            return;
        // The flag stays clear when fontconfig cannot list: the next call tries again.
        if (PlFontFamilies(&FontGlyphRange::report, this) == 0)
            enumerated_ = true;
    }

    bool installed(const std::string& face) const { return faces_.count(face) != 0; }
    const std::map<std::string, CoverageTable*>& faces() const { return faces_; }

    // Built once per face on first need; a face that cannot be read keeps an
    // all-zero table and is never read again.
    CoverageTable* glyphTable(const std::string& face)
    {
        CoverageTable*& table = faces_[face];
        if (!table) {
            table = new CoverageTable(kHighestCodePoint + 1, 0);
            PlFontCoverage(face.c_str(), table->data(), int(table->size()));
        }
        return table;
    }

    bool hasGlyph(const std::string& face, uint32_t cp)
    {
        if (cp > kHighestCodePoint)
            return false;
        enumInstalled();
        for (auto& entry : recent_)
            if (entry.first == face)
                return (*entry.second)[cp] != 0;
        if (!installed(face))
            return false;
        CoverageTable* table = glyphTable(face);
        if (recent_.size() == kRecentLookups)
            recent_.pop_back();
        recent_.emplace_front(face, table);
        return (*table)[cp] != 0;
    }

    const std::deque<std::pair<std::string, CoverageTable*>>& recent() const { return recent_; }

private:
    static void report(const char* family, void* user)
    {
        auto* self = static_cast<FontGlyphRange*>(user);
        self->faces_.emplace(family, nullptr);
    }

    std::map<std::string, CoverageTable*> faces_;
    std::deque<std::pair<std::string, CoverageTable*>> recent_;
    bool enumerated_ = false;
};

}  // namespace TQ::TTFont

namespace {

using TQ::TTFont::FontGlyphRange;

FontGlyphRange gGlyphRange;
std::string gDefaultFaceName;

// Wide-coverage and East Asian faces first, as a reader of mixed text
// expects; only the installed ones are kept.
constexpr const char* kFallbackFaces[] = {
    "Droid Sans Fallback", "Noto Sans CJK SC", "Noto Sans CJK JP", "WenQuanYi Zen Hei",
    "DejaVu Sans",         "Liberation Sans",  "FreeSans",
};

const std::vector<std::string>& fallbackFaces()
{
    static std::vector<std::string> list;
    static bool built = false;
    if (!built) {
        gGlyphRange.enumInstalled();
        for (const char* face : kFallbackFaces)
            if (gGlyphRange.installed(face))
                list.emplace_back(face);
        built = true;
    }
    return list;
}

}  // namespace

namespace gldev {

bool systemFontToken(const char* name)
{
    return TqStrSame(name, TQ_SYSTEM_FONT) || TqStrSame(name, TQ_SYSTEM_PIX_FONT);
}

}  // namespace gldev

void systemFontData(const char* face, int* kind, int* count, void** bytes)
{
    *kind = 0;
    *count = 0;
    *bytes = nullptr;
    if (!face)
        return;
    std::string name = face;
    if (gldev::systemFontToken(face)) {
        char family[64] = {};
        int height = 0, ascent = 0;
        if (PlMessageFont(family, sizeof family, &height, &ascent) != 0)
            return;
        faceOrFirstInstalled(family, 32);
        gDefaultFaceName = family;
        if (ascent > 0)
            TgDefaultFontSize = ascent;
        name = family;
    }
    // The platform layer gives a face of a collection as a file of its own,
    // so the bytes are FTGL's to open as they stand.
    PlFontFileBytes(name.c_str(), bytes, count);
}

const char* defaultFontName() { return gDefaultFaceName.c_str(); }

bool faceHasGlyph(const char* face, uint32_t cp) { return face && gGlyphRange.hasGlyph(face, cp); }

int fontForGlyph(char* buffer, int size, uint32_t cp)
{
    if (!buffer || size < 1 || cp > FontGlyphRange::kHighestCodePoint)
        return 0;
    if (faceHasGlyph(buffer, cp))
        return 0;
    for (const std::string& face : fallbackFaces())
        if (gGlyphRange.hasGlyph(face, cp)) {
            TqStrCpy(buffer, face.c_str(), size);
            return 1;
        }
    // Faces named with a leading at sign are vertical forms of another face.
    for (const auto& face : gGlyphRange.faces())
        if (face.first[0] != '@' && (*gGlyphRange.glyphTable(face.first))[cp]) {
            TqStrCpy(buffer, face.first.c_str(), size);
            return 1;
        }
    return 0;
}

int fontFallbackCount() { return int(fallbackFaces().size()); }

const char* fontFallbackName(int index)
{
    const auto& list = fallbackFaces();
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].c_str() : nullptr;
}

int fontRecentCount() { return int(gGlyphRange.recent().size()); }

const char* fontRecentName(int index)
{
    const auto& recent = gGlyphRange.recent();
    return index >= 0 && size_t(index) < recent.size() ? recent[size_t(index)].first.c_str() : nullptr;
}

int faceOrFirstInstalled(char* name, int size)
{
    if (!name || size < 1)
        return 0;
    gGlyphRange.enumInstalled();
    const auto& faces = gGlyphRange.faces();
    if (!faces.empty() && !gGlyphRange.installed(name))
        TqStrCpy(name, faces.begin()->first.c_str(), size);
    return 0;
}
