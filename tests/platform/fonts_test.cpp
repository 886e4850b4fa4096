// Installed fonts through fontconfig: face bytes, TrueType families,
// coverage and the message font; the local display device.
#include <morvel/core.h>
#include <morvel/platform.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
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
