// Installed fonts through fontconfig: face bytes, TrueType families,
// coverage and the message font; the local display device.
#include <morvel/core.h>
#include <morvel/platform.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(PlatformFonts, NamedFaceGivesItsFileAndUnknownNamesASubstitute)
{
    for (const char* family : {"DejaVu Sans", "No Such Face"}) {
        void* bytes = nullptr;
        int count = 0;
        ASSERT_EQ(PlFontFileBytes(family, &bytes, &count), 0) << family;
        ASSERT_NE(bytes, nullptr);
        EXPECT_GT(count, 1000);
        TqMemFree(&bytes);
    }
}

// The two faces of one TrueType collection (scripts/deps installs it): each
// comes as a font file of its own that FreeType opens as that face alone.
TEST(PlatformFonts, FaceOfACollectionComesAsItsOwnFontFile)
{
    FT_Library ft = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    for (const char* family : {"WenQuanYi Micro Hei", "WenQuanYi Micro Hei Mono"}) {
        void* bytes = nullptr;
        int count = 0;
        ASSERT_EQ(PlFontFileBytes(family, &bytes, &count), 0) << family;
        ASSERT_NE(bytes, nullptr);
        const auto* b = static_cast<const unsigned char*>(bytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), std::string("\0\1\0\0", 4)) << family;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(ft, b, count, 0, &face), 0) << family;
        EXPECT_EQ(face->num_faces, 1);
        EXPECT_STREQ(face->family_name, family);
        EXPECT_NE(FT_Get_Char_Index(face, 0x4E2D), 0u) << family;
        FT_Done_Face(face);
        TqMemFree(&bytes);
    }
    FT_Done_FreeType(ft);
}

// A collection of one face with one 5-byte table, then broken one field at a
// time: each broken form is refused with nothing handed out.
TEST(PlatformFonts, CollectionFaceIsCutOnlyFromWhatTheCollectionHolds)
{
    const auto be32 = [](std::vector<unsigned char>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    std::vector<unsigned char> ttc(12 + 4 + 12 + 16 + 5);
    std::memcpy(ttc.data(), "ttcf", 4);
    be32(ttc, 4, 0x00010000);
    be32(ttc, 8, 1);        // one face
    be32(ttc, 12, 16);      // its offset table
    be32(ttc, 16, 0x00010000);
    ttc[21] = 1;            // one table
    std::memcpy(&ttc[28], "name", 4);
    be32(ttc, 36, 44);      // at the end of the records
    be32(ttc, 40, 5);
    std::memcpy(&ttc[44], "hello", 5);

    void* bytes = nullptr;
    int count = 0;
    ASSERT_EQ(PlFontCollectionFace(ttc.data(), int(ttc.size()), 0, &bytes, &count), 0);
    ASSERT_EQ(count, 12 + 16 + 8);  // the table padded to four bytes
    const auto* out = static_cast<const unsigned char*>(bytes);
    // The face's offset table, its record's tag, checksum and length as they
    // were, the offset the new file's.
    EXPECT_EQ(std::memcmp(out, ttc.data() + 16, 20), 0);
    EXPECT_EQ(std::memcmp(out + 24, ttc.data() + 40, 4), 0);
    EXPECT_EQ(out[23], 28) << "the table's new offset";
    EXPECT_EQ(std::memcmp(out + 28, "hello\0\0\0", 8), 0);
    TqMemFree(&bytes);

    struct Broken {
        const char* what;
        size_t at;
        uint32_t value;
        int index;
    };
    for (const Broken& b : {Broken{"face beyond the count", 8, 1, 1}, Broken{"no faces", 8, 0, 0},
                            Broken{"offset table beyond the end", 12, 40, 0},
                            Broken{"table beyond the end", 36, 46, 0}, Broken{"length beyond the end", 40, 6, 0},
                            Broken{"not a collection", 0, 0x00010000, 0}}) {
        std::vector<unsigned char> copy = ttc;
        be32(copy, b.at, b.value);
        bytes = reinterpret_cast<void*>(1);
        count = 7;
        EXPECT_NE(PlFontCollectionFace(copy.data(), int(copy.size()), b.index, &bytes, &count), 0) << b.what;
        EXPECT_EQ(bytes, nullptr) << b.what;
        EXPECT_EQ(count, 0) << b.what;
    }
    EXPECT_NE(PlFontCollectionFace(ttc.data(), 11, 0, &bytes, &count), 0) << "shorter than a header";
}

TEST(PlatformFonts, FamiliesAreTheTrueTypeFaces)
{
    std::set<std::string> families;
    ASSERT_EQ(PlFontFamilies([](const char* f, void* user) { static_cast<std::set<std::string>*>(user)->insert(f); },
                             &families),
              0);
    EXPECT_EQ(families.count("DejaVu Sans"), 1u);
    EXPECT_EQ(families.count("Droid Sans Fallback"), 1u);
}

TEST(PlatformFonts, CoverageMarksTheFacesCodePointsOnly)
{
    std::vector<unsigned char> sans(65536), cjk(65536);
    ASSERT_EQ(PlFontCoverage("DejaVu Sans", sans.data(), int(sans.size())), 0);
    ASSERT_EQ(PlFontCoverage("Droid Sans Fallback", cjk.data(), int(cjk.size())), 0);
    EXPECT_EQ(sans['A'], 1);
    EXPECT_EQ(sans[0x4E2D], 0);
    EXPECT_EQ(cjk[0x4E2D], 1);
    // A family no installed face carries has no coverage at all.
    std::vector<unsigned char> none(65536);
    EXPECT_NE(PlFontCoverage("No Such Face", none.data(), int(none.size())), 0);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0);
    // A short table is filled only as far as it reaches.
    unsigned char small[66] = {};
    ASSERT_EQ(PlFontCoverage("DejaVu Sans", small, 65), 0);
    EXPECT_EQ(small[64], 1);
    EXPECT_EQ(small[65], 0);
}

TEST(PlatformFonts, MessageFontIsAnInstalledFaceAtNinePoints)
{
    char family[64] = {};
    int height = 0, ascent = 0;
    ASSERT_EQ(PlMessageFont(family, sizeof family, &height, &ascent), 0);
    EXPECT_STRNE(family, "");
    EXPECT_EQ(height, int(9.0 * PlScreenDpi() / 72 + 0.5));
    EXPECT_GT(ascent, height / 2);
    EXPECT_LE(ascent, height + 2);
}

TEST(PlatformDisplays, TheLocalDisplayIsListedAndNotRemote)
{
    int remote = 1;
    ASSERT_EQ(PlDisplayDevice(0, &remote), 1);
    EXPECT_EQ(remote, 0);
    EXPECT_EQ(PlDisplayDevice(1, &remote), 0);
}

}  // namespace
