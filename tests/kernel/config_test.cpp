/*
 * Checks how TqDispCfgInit turns configured text into the Tg globals, along with the background
 * record calls and the pick aperture setter. A typical test stores keys with TqConfigSet, runs the
 * reader and then compares the globals, so a key has to be stored before the read that should see
 * it. The parameterised suite takes one key at a time; the tests after it cover keys that depend
 * on each other, values that are already in place, and failures that show up as a return value or
 * a logged number. Everything meets in process-wide state, which the two fixtures set up through
 * diDspPtrsInit before each test.
 */
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "errlog.h"
#include "prim/prim.h"

namespace {

struct KeyCase {
    const char* key;
    const char* value;  // null: the key is absent
    // A getter that returns double lets globals of different types, and single elements of
    // TgVisualEnv, share one table. Double also holds INT_MAX exactly, which one case expects.
    double (*setting)();
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// The null check is needed because streaming a null char pointer is undefined.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.key << " = " << (c.value ? c.value : "(absent)"); }

double pickAperture() { return TgPickAperature; }
double dynSensitivity() { return TgDynSensitivity; }
double timeout() { return TgDmotionTimeout; }
double edgeThickness() { return TgEdgeThickness; }
double displayLevelCap() { return TgDisplayLevelConfig; }
double hiddenStyle() { return TgDispHiddenStyle; }
double hiddenFade() { return TgDispHiddenFade; }
double antiAlias() { return TgAntiAliasLevel; }
double zoomAtCursor() { return TgZoomAtCursor; }
double hilightMode() { return TgHilightMode; }
double wireQuality() { return TgWireImgQuality; }
double pixelLighting() { return TgVisualEnv[2]; }
double materialDisplay() { return TgVisualEnv[1]; }
double targetScope() { return TgCdOutOfTargetScope; }
double degradeTime() { return TgDispDegradeTime; }
double toggleTrans() { return TgToggleTransVal; }

class ConfigKey : public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override { diDspPtrsInit(); }
};

TEST_P(ConfigKey, ReadsIntoItsSetting)
{
    const KeyCase& c = GetParam();
    // With a null value nothing is stored, so the expected number of such a case is the default
    // the reader itself supplies.
    if (c.value) {
        ASSERT_EQ(TqConfigSet(c.key, c.value), 0);
    }
    ASSERT_EQ(TqDispCfgInit(0), 0);
    // Both sides are narrowed to float before comparing. A setting held as float would not equal
    // the double literal 0.0215 exactly.
    EXPECT_FLOAT_EQ(c.setting(), c.expected);
}

// Bad input is handled per key, so each case pins one choice. Some numbers clamp to the nearer
// end: a timeout of 3 becomes 10 and 5000 becomes 2000. Others fall back: edge thickness 7 gives
// 1, not the nearest allowed value, and the unknown word "huge" gives the same 0.0215 as an absent
// key. Text that is not a number counts too: "nan" ends as 0 and "bad" as 80.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigKey,
    ::testing::Values(
        KeyCase{"Tq.AperSize", nullptr, pickAperture, 0.0215},
        KeyCase{"Tq.AperSize", "small", pickAperture, 0.0025},
        KeyCase{"Tq.AperSize", "Medium", pickAperture, 0.01},
        KeyCase{"Tq.AperSize", "huge", pickAperture, 0.0215},
        KeyCase{"Tq.DynSensitivity", "9", dynSensitivity, 4.0},
        KeyCase{"Tq.DynSensitivity", "0.01", dynSensitivity, 0.1},
        KeyCase{"Tq.DynSensitivity", "nan", dynSensitivity, 0.0},
        KeyCase{"Tq.Timeout", nullptr, timeout, 200},
        KeyCase{"Tq.Timeout", "3", timeout, 10},
        KeyCase{"Tq.Timeout", "5000", timeout, 2000},
        KeyCase{"Tq.EdgeThickness", "7", edgeThickness, 1},
        KeyCase{"Tq.EdgeThickness", "4", edgeThickness, 4},
        KeyCase{"Tq.DisplayLevel", "1", displayLevelCap, 15},
        KeyCase{"Tq.DisplayLevel", "3", displayLevelCap, 32},
        KeyCase{"Tq.DisplayLevel", "4", displayLevelCap, 0},
        // Configured 1-based, an index into the 16 line styles.
        KeyCase{"Tq.HiddLineStyle", "3", hiddenStyle, 2},
        KeyCase{"Tq.HiddLineStyle", "40", hiddenStyle, 15},
        KeyCase{"Tq.HiddLineStyle", "0", hiddenStyle, 0},
        KeyCase{"Tq.HiddLineFade", "37.9", hiddenFade, 37},
        KeyCase{"Tq.HiddLineFade", "1e300", hiddenFade, INT_MAX},
        KeyCase{"Tq.AntiAliasLevel", "2", antiAlias, 1},
        KeyCase{"Tq.ZoomPoint", nullptr, zoomAtCursor, 1},
        KeyCase{"Tq.ZoomPoint", "center", zoomAtCursor, 0},
        KeyCase{"Tq.HilightMode", "edge", hilightMode, 2},
        KeyCase{"Tq.HilightMode", "sparkle", hilightMode, 0},
        KeyCase{"Tq.WireImgQuality", "11", wireQuality, 10},
        KeyCase{"Tq.WireImgQuality", "-2", wireQuality, 0},
        KeyCase{"Tq.VisPixelLighting", "3", pixelLighting, 2},
        KeyCase{"Tq.VisMaterialDisp", "no", materialDisplay, 0},
        KeyCase{"Tq.MarkOutOfTargetScope", "off", targetScope, 0},
        KeyCase{"Tq.DegradeTime", "0.5", degradeTime, 0.5},
        KeyCase{"Tq.TransDefVal", "bad", toggleTrans, 80}));

class Config : public ::testing::Test {
protected:
    void SetUp() override { diDspPtrsInit(); }
};

TEST_F(Config, SwitchesWithPresetsFallBackWhenTheKeyIsGone)
{
    TqConfigSet("Tq.AnimateView", "yes");
    TqConfigSet("Tq.CnsTransIcon", "no");
    TqConfigSet("Tq.EdgeThickness", "3");
    ASSERT_EQ(TqDispCfgInit(0), 0);
    ASSERT_EQ(TgDspAnimateView, 1);
    ASSERT_EQ(TgDispTransIcon, 0);
    ASSERT_EQ(TgEdgeThickness, 3);

    // The globals still hold 1, 0 and 3 from the first read. The second read must therefore write
    // 0, 1 and 1 itself; a reader that merely skipped absent keys would leave the old values
    // standing.
    TqConfigClearAll();
    ASSERT_EQ(TqDispCfgInit(0), 0);
    EXPECT_EQ(TgDspAnimateView, 0);
    EXPECT_EQ(TgDispTransIcon, 1);
    EXPECT_EQ(TgEdgeThickness, 1);
}

TEST_F(Config, EdgeColourOnlyWhenAskedFor)
{
    TqConfigSet("Tq.EdgeColor", "red");
    ASSERT_EQ(TqDispCfgInit(0), 0);
    EXPECT_EQ(TgShEdgColor, 0);
    TqConfigSet("Tq.UseEdgeColor", "yes");
    ASSERT_EQ(TqDispCfgInit(0), 0);
    EXPECT_EQ(TgShEdgColor, 2);
    // The previous read left 2 in the global, so an unknown colour name has to reset it to 0 and
    // not just be ignored.
    TqConfigSet("Tq.EdgeColor", "no such colour");
    ASSERT_EQ(TqDispCfgInit(0), 0);
    EXPECT_EQ(TgShEdgColor, 0);
}

TEST_F(Config, DisplayLevelSetByTheHostIsKept)
{
    // On its own the key value 3 gives 32, as in the table above. A level that is already set
    // before the read wins over the key.
    TgDisplayLevelConfig = 20;
    TqConfigSet("Tq.DisplayLevel", "3");
    ASSERT_EQ(TqDispCfgInit(0), 0);
    EXPECT_EQ(TgDisplayLevelConfig, 20);
}

TEST_F(Config, UnknownSheetFileIsLoggedAndTheDefaultStays)
{
    morvel::test::ErrLogCapture log;
    TqConfigSet("Tq.PaperSizes", "NO_SUCH_SHEETS");
    // This key is read after the sheet file, so finding 50 in its global proves that the reader
    // went on past the logged error and did not stop there.
    TqConfigSet("Tq.TransDefVal", "50");
    EXPECT_EQ(TqDispCfgInit(0), 0);
    EXPECT_TRUE(log.has(TqDispErrID(), 178));
    EXPECT_EQ(TgToggleTransVal, 50);
}

TEST_F(Config, SheetFileThatCannotBeLoadedStopsTheReading)
{
    // The supp folder is created but no sheet file is put into it, so the load fails. Unlike an
    // unknown sheet name, this makes the reader return 1.
    std::filesystem::create_directories("empty/supp");
    setenv("MORVEL_HOME", (std::filesystem::current_path() / "empty").c_str(), 1);
    TqConfigSet("Tq.WireImgQuality", "5");
    TqConfigSet("Tq.TransDefVal", "50");
    EXPECT_EQ(TqDispCfgInit(0), 1);
    EXPECT_EQ(TgWireImgQuality, 5);   // read before the sheet file
    EXPECT_EQ(TgToggleTransVal, 80);  // after it: not read
}

// A found path longer than the sheet-file name holds is never cut (a cut
// path names another file): it counts as not found and the name stays.
TEST_F(Config, SheetPathTooLongForTheNameIsNotCut)
{
    const std::filesystem::path home = std::filesystem::current_path() / std::string(120, 'h');
    std::filesystem::create_directories(home / "supp");
    // The sheet file really exists under the long path, so only the length of the path can make
    // the lookup fail.
    std::filesystem::copy_file(std::filesystem::path(MORVEL_TEST_DATA_DIR) / "supp" / "DEF_SHEET",
                               home / "supp" / "DEF_SHEET");
    for (const char* catalogue : {"Disp.ALERT", "Disp.MSG"})
        std::filesystem::copy_file(std::filesystem::path(MORVEL_TEST_DATA_DIR) / "supp" / catalogue,
                                   home / "supp" / catalogue);
    setenv("MORVEL_HOME", home.c_str(), 1);
    morvel::test::ErrLogCapture log;
    TqConfigSet("Tq.PaperSizes", "DEF_SHEET");
    EXPECT_EQ(TqDispCfgInit(0), 0);
    EXPECT_TRUE(log.has(TqDispErrID(), 178));
    EXPECT_STREQ(prim::sheetFileName(), "DEF_SHEET");
}

TEST_F(Config, BackgroundKeysOnlyWhenAsked)
{
    TqConfigSet("Tq.GfxBkgdColor", "10, 20, 30");
    TqConfigSet("Tq.GradientBkgd", "yes");
    TqConfigSet("Tq.BkgdImageMode", "tile");
    // An argument of 0 leaves the background keys unread: red stays 55 although 10 is configured.
    // The same keys take effect in the second call, which passes 1.
    ASSERT_EQ(TqDispCfgInit(0), 0);
    EXPECT_EQ(TgEnvDsp.background.r, 55);
    EXPECT_EQ(TgEnvDsp.gradient, 0);

    ASSERT_EQ(TqDispCfgInit(1), 0);
    EXPECT_EQ(TgEnvDsp.background.r, 10);
    EXPECT_EQ(TgEnvDsp.background.b, 30);
    EXPECT_EQ(TgEnvDsp.gradient, 1);
    EXPECT_EQ(TgBkgdImage.mode, 2);
    // Setting a mode does not switch the image on.
    EXPECT_EQ(TgBkgdImage.on, 0);
}

TEST_F(Config, BackgroundImageThatIsNowhereIsDropped)
{
    morvel::test::ErrLogCapture log;
    TqConfigSet("Tq.BkgdImageName", "no_such_picture.png");
    TqDispBgInit(1);
    EXPECT_TRUE(log.has(TqDispErrID(), 202));
    // A failed lookup empties the name but leaves the switch on, so code that draws the image
    // cannot go by the switch alone.
    EXPECT_EQ(TgBkgdImage.on, 1);
    EXPECT_STREQ(TgBkgdImage.name, "");

    TqConfigSet("Tq.BkgdImageOn", "no");
    TqDispBgInit(1);
    EXPECT_EQ(TgBkgdImage.on, 0);
    EXPECT_STREQ(TgBkgdImage.name, "no_such_picture.png");  // off: not looked for
}

TEST_F(Config, BackgroundRecordRoundTrip)
{
    TsDispBkgd in{};
    in.valid = 1;
    in.flags = 1;  // gradient, no image
    in.background = {1, 2, 3};
    in.cornerNW = {9, 8, 7};
    in.imageMode = 3;
    in.imageSize = 2.5;
    // With every byte filled, the copy has to give up the last character for a terminator. The
    // strlen check below expects exactly one character less than the array holds, and would run
    // past the array without that terminator.
    std::memset(in.imageName, 'a', sizeof in.imageName);  // not terminated
    TqDispBgSet(&in);

    TsDispBkgd out{};
    TqDispBgGet(&out);
    EXPECT_EQ(out.valid, 1);
    EXPECT_EQ(out.flags, 1);
    EXPECT_EQ(out.background.b, 3);
    EXPECT_EQ(out.cornerNW.r, 9);
    EXPECT_EQ(out.imageMode, 3);
    EXPECT_EQ(out.imageSize, 2.5);
    EXPECT_EQ(std::strlen(out.imageName), sizeof out.imageName - 1);

    // valid is 0 in this record, so the set call must ignore it as a whole: red stays 1 and does
    // not become 200.
    TsDispBkgd ignored{};
    ignored.background = {200, 200, 200};
    TqDispBgSet(&ignored);
    TqDispBgGet(&out);
    EXPECT_EQ(out.background.r, 1);
}

TEST(PickAperture, AcceptsBothEndsAndRefusesOutside)
{
    morvel::test::ErrLogCapture log;
    EXPECT_EQ(diSetPickAper(0.001), 0);
    EXPECT_EQ(diSetPickAper(1000), 0);
    EXPECT_FLOAT_EQ(TgPickAperature, 1000.0f);
    // Just below the lower end of 0.001. The refused call returns 1, logs 134 and must keep the
    // 1000 stored by the accepted call before it.
    EXPECT_EQ(diSetPickAper(0.0009), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), 134));
    EXPECT_FLOAT_EQ(TgPickAperature, 1000.0f);
}

}  // namespace
