/*
 * Tests the configuration store: lines of key and value come from a file or from code, and typed
 * getters read them. Most calls answer 0 for success, and a getter that fails leaves its outputs
 * as they were. The store is shared by the whole process, so the Config fixture empties it before
 * each test. The two first-use tests do without that fixture and set MORVEL_CONFIG before their
 * first getter, because that first call is what reads the named file.
 */
#include <morvel/core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

void writeFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(path) << text;
}

class Config : public ::testing::Test {
protected:
    void SetUp() override { TqConfigClearAll(); }
};

TEST_F(Config, OptionIndexFromFile)
{
    writeFile("morvel.cfg", "# display settings\n"
                            "Tq.AperSize = medium   # trailing comment\n"
                            "   Tq.ZoomPoint=Cursor\n"
                            "not a key line\n"
                            "Tq.WindowRepair = standard\n"
                            "Tq.WindowRepair = dblBuffer\n");
    ASSERT_EQ(TqConfigLoadFile("morvel.cfg"), 0);
    // The answer is the 1-based place of the value in the list, so medium gives 2. That leaves 0
    // for a value not in the list and for an absent key.
    EXPECT_EQ(TqConfigOpt("Tq.AperSize", "small,medium,large"), 2);
    // The blank after the comma in the list is not part of the word.
    EXPECT_EQ(TqConfigOpt("Tq.ZoomPoint", "center, cursor"), 2); // words compare without case
    EXPECT_EQ(TqConfigOpt("Tq.WindowRepair", "drawBkgd,standard,quickFill,dblBuffer"), 4); // last line wins
    EXPECT_EQ(TqConfigOpt("Tq.AperSize", "tiny,huge"), 0);
    EXPECT_EQ(TqConfigOpt("Tq.Absent", "small,medium,large"), 0);
    EXPECT_EQ(TqConfigOpt("tq.apersize", "small,medium,large"), 0); // keys are case-sensitive
}

TEST_F(Config, LoadFileReplacesContentAndFailureKeepsIt)
{
    TqConfigSet("Tq.Old", "1");
    writeFile("a.cfg", "Tq.New = 2\n");
    ASSERT_EQ(TqConfigLoadFile("a.cfg"), 0);
    int v = -1;
    // A load replaces the store and doesn't merge into it, so the key set from code is gone.
    EXPECT_NE(TqConfigInt("Tq.Old", &v), 0);
    // The failed load must leave the store alone; Tq.New from the file before is still readable
    // below.
    EXPECT_NE(TqConfigLoadFile("missing.cfg"), 0);
    EXPECT_EQ(TqConfigInt("Tq.New", &v), 0);
    EXPECT_EQ(v, 2);
}

// Only a regular file of sane size is a configuration file: a device, a
// pipe without a writer, a folder or a huge file is refused at once, and
// the store is kept.
TEST_F(Config, GenerationMovesWithEveryChangeOnly)
{
    writeFile("generation.cfg", "Tq.A = 1\n");
    // The file is written but not yet loaded, so the two reads below look for an absent key. Even
    // so they must not move the counter.
    uint64_t g = TqConfigGeneration();
    int v = 0;
    TqConfigInt("Tq.A", &v);
    char text[8];
    TqConfigString("Tq.A", sizeof text, text);
    EXPECT_EQ(TqConfigGeneration(), g) << "reads change nothing";
    // The lambda holds g by reference and moves it forward, so each call checks only the step
    // since the last one. It asks for a larger value, not for exactly one more.
    const auto moves = [&g](const char* what) {
        const uint64_t now = TqConfigGeneration();
        EXPECT_GT(now, g) << what;
        g = now;
    };
    ASSERT_EQ(TqConfigLoadFile("generation.cfg"), 0);
    moves("load");
    ASSERT_EQ(TqConfigSet("Tq.B", "2"), 0);
    moves("set");
    ASSERT_EQ(TqConfigClear("Tq.B"), 0);
    moves("clear");
    TqConfigClearAll();
    moves("clear all");
    EXPECT_NE(TqConfigLoadFile("no such file.cfg"), 0);
    EXPECT_EQ(TqConfigGeneration(), g) << "a failed load keeps the content";
    // A line break in a value is refused, since the file format keeps one entry per line.
    EXPECT_NE(TqConfigSet("Tq.C", "a\nb"), 0);
    EXPECT_EQ(TqConfigGeneration(), g) << "a refused set keeps the content";
}

TEST_F(Config, LoadFileRefusesWhatIsNoConfigurationFile)
{
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that simply
    // opened it would hang this test.
    ASSERT_EQ(mkfifo("pipe.cfg", 0600), 0);
    ASSERT_EQ(mkdir("folder.cfg", 0700), 0);
    writeFile("huge.cfg", "Tq.Huge = 1\n" + std::string((1 << 20) + 1, '#'));
    // The two sizes enclose a bound of 1 MiB, 1048576 bytes. This file has 13 + 1048512 = 1048525
    // bytes and loads; huge.cfg has 12 + 1048577 = 1048589 and is refused. The filler is one long
    // comment line.
    writeFile("large.cfg", "Tq.Large = 1\n" + std::string((1 << 20) - 64, '#'));
    for (const char* path : {"/dev/zero", "/dev/urandom", "pipe.cfg", "folder.cfg", "huge.cfg"}) {
        // Set again for each path, so that one wrongly accepted file can't spoil the check for the
        // next.
        TqConfigSet("Tq.Kept", "1");
        EXPECT_EQ(TqConfigLoadFile(path), 1) << path;
        int v = 0;
        EXPECT_EQ(TqConfigInt("Tq.Kept", &v), 0) << path;
    }
    EXPECT_EQ(TqConfigLoadFile("large.cfg"), 0);  // just under the bound
    int v = 0;
    EXPECT_EQ(TqConfigInt("Tq.Large", &v), 0);
}

TEST(ConfigFirstUse, ReadsTheFileThatMorvelConfigNames)
{
    writeFile("named.cfg", "Tq.Timeout = 300\n");
    // Must come before the first getter, which is the call that reads the file.
    setenv("MORVEL_CONFIG", "named.cfg", 1);
    int v = 0;
    EXPECT_EQ(TqConfigInt("Tq.Timeout", &v), 0);
    EXPECT_EQ(v, 300);
}

TEST(ConfigFirstUse, MissingFileIsAnEmptyStore)
{
    setenv("MORVEL_CONFIG", "does-not-exist.cfg", 1);
    double d = 7;
    // The missing file itself raises no error; the key is simply absent, d keeps its 7, and
    // setting values from code works as usual.
    EXPECT_NE(TqConfigVal("Tq.DegradeTime", &d), 0);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(TqConfigSet("Tq.DegradeTime", "0.5"), 0);
    EXPECT_EQ(TqConfigVal("Tq.DegradeTime", &d), 0);
    EXPECT_EQ(d, 0.5);
}

// One row per value: what each typed getter makes of it.
struct GetterCase {
    // Each flag says whether that getter accepts the value; the number beside it counts only when
    // the flag is true.
    const char* value;
    bool numberOk;
    double number;
    bool intOk;
    int integer;
    bool yesNoOk;
    int yesNo;
};

TEST_F(Config, TypedGettersTakeWellFormedValuesOnly)
{
    // The getters judge a value independently. "1" is a number, an integer and a yes, while 0.25
    // is a number only. 99999999999 doesn't fit an int and is refused there, not cut down, and
    // trailing letters or "nan" fail for all three.
    const GetterCase cases[] = {
        {"42", true, 42, true, 42, false, 0},
        {"-3", true, -3, true, -3, false, 0},
        {"0.25", true, 0.25, false, 0, false, 0},
        {"1e-5", true, 1e-5, false, 0, false, 0},
        {"1", true, 1, true, 1, true, 1},
        {"0", true, 0, true, 0, true, 0},
        {"Yes", false, 0, false, 0, true, 1},
        {"off", false, 0, false, 0, true, 0},
        {"12abc", false, 0, false, 0, false, 0},
        {"99999999999", true, 99999999999.0, false, 0, false, 0},
        {"nan", false, 0, false, 0, false, 0},
        {"", false, 0, false, 0, false, 0},
    };
    for (const GetterCase& c : cases) {
        ASSERT_EQ(TqConfigSet("Tq.Key", c.value), 0);
        // These start values occur in no row, so an output written in spite of a failure would be
        // noticed.
        double d = -99.5;
        int i = -99, yn = -99;
        EXPECT_EQ(TqConfigVal("Tq.Key", &d) == 0, c.numberOk) << c.value;
        EXPECT_EQ(d, c.numberOk ? c.number : -99.5) << c.value;
        EXPECT_EQ(TqConfigInt("Tq.Key", &i) == 0, c.intOk) << c.value;
        EXPECT_EQ(i, c.intOk ? c.integer : -99) << c.value;
        EXPECT_EQ(TqConfigYesOrNo("Tq.Key", &yn) == 0, c.yesNoOk) << c.value;
        EXPECT_EQ(yn, c.yesNoOk ? c.yesNo : -99) << c.value;
        // TqConfigYes has no way to report an error: a no, a malformed value and an absent key all
        // give 0.
        EXPECT_EQ(TqConfigYes("Tq.Key") != 0, c.yesNoOk && c.yesNo == 1) << c.value;
    }
}

TEST_F(Config, AbsentKeyLeavesEveryOutputUntouched)
{
    double d = 1.5;
    int i = 4, r = 1, g = 2, b = 3;
    char s[8] = "keep";
    EXPECT_NE(TqConfigVal("Tq.None", &d), 0);
    EXPECT_NE(TqConfigInt("Tq.None", &i), 0);
    EXPECT_NE(TqConfigYesOrNo("Tq.None", &i), 0);
    EXPECT_NE(TqConfigString("Tq.None", sizeof s, s), 0);
    EXPECT_NE(TqConfigRGB("Tq.None", &r, &g, &b), 0);
    EXPECT_EQ(TqConfigYes("Tq.None"), 0);
    // -1 marks the absence because 0 is a real palette index, black.
    EXPECT_EQ(TqConfigColor("Tq.None"), -1);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(i, 4);
    // Packing the three into one number checks them together: 1, 2 and 3 give 0x010203.
    EXPECT_EQ((r << 16) | (g << 8) | b, 0x010203);
    EXPECT_STREQ(s, "keep");
}

TEST_F(Config, StringMustFitWhole)
{
    TqConfigSet("Tq.PaperSizes", "MY_SHEETS");
    // MY_SHEETS has 9 characters and needs 10 bytes with its terminator. One byte less is a
    // failure that leaves the buffer alone, not a shortened copy.
    char small[9] = "DEF";
    EXPECT_NE(TqConfigString("Tq.PaperSizes", sizeof small, small), 0);
    EXPECT_STREQ(small, "DEF");
    char big[10];
    EXPECT_EQ(TqConfigString("Tq.PaperSizes", sizeof big, big), 0);
    EXPECT_STREQ(big, "MY_SHEETS");
}

// Found by fuzzing the file reader: a NUL byte inside a line made every
// getter see the value cut short there, so "12\0x" read as 12 and a name
// named another file. Such lines are no text and are ignored.
TEST_F(Config, LinesHoldingANulByteAreIgnored)
{
    const char text[] = "Tq.Name = sky.png\0.bmp\nTq.Count = 12\0x\nTq.Kept = 3\nTq.Both = 1\nTq.Both = 2\0\n";
    // The explicit length writes the NUL bytes inside the text too, and the 1 subtracted drops
    // only the literal's own terminator.
    std::ofstream("nul.cfg", std::ios::binary).write(text, sizeof text - 1);
    ASSERT_EQ(TqConfigLoadFile("nul.cfg"), 0);
    char name[64];
    int v = -1;
    EXPECT_NE(TqConfigString("Tq.Name", sizeof name, name), 0);
    EXPECT_NE(TqConfigInt("Tq.Count", &v), 0);
    ASSERT_EQ(TqConfigInt("Tq.Both", &v), 0);
    EXPECT_EQ(v, 1);  // the later line held a NUL and did not count
    ASSERT_EQ(TqConfigInt("Tq.Kept", &v), 0);
    EXPECT_EQ(v, 3);
}

TEST_F(Config, RgbForms)
{
    struct {
        const char* value;
        bool ok;
        int rgb;
    } cases[] = {
        {"55, 19, 119", true, 0x371377}, {"0 255 0", true, 0x00FF00}, {"1,2,3", true, 0x010203},
        {"256, 0, 0", false, 0},         {"-1, 0, 0", false, 0},       {"1, 2", false, 0},
        {"1, 2, 3, 4", false, 0},        {"red", false, 0},            {"1,,2,3", false, 0},
    };
    for (const auto& c : cases) {
        TqConfigSet("Tq.GfxBkgdColor", c.value);
        int r = -1, g = -1, b = -1;
        EXPECT_EQ(TqConfigRGB("Tq.GfxBkgdColor", &r, &g, &b) == 0, c.ok) << c.value;
        // For a bad value even red must stay at -1. "1, 2" starts with a valid part, so the
        // outputs may be written only once the whole value has been accepted.
        if (c.ok)
            EXPECT_EQ((r << 16) | (g << 8) | b, c.rgb) << c.value;
        else
            EXPECT_EQ(r, -1) << c.value;
    }
}

TEST_F(Config, ColorNamesPaletteEntries)
{
    struct {
        const char* value;
        int index;
    } cases[] = {{"8", 8}, {"31", 31}, {"32", -1}, {"-1", -1}, {"Yellow", 17},
                 {"white", 15}, {"black", 0}, {"chartreuse", -1}, {"2.5", -1}};
    for (const auto& c : cases) {
        TqConfigSet("Tq.HighLight", c.value);
        EXPECT_EQ(TqConfigColor("Tq.HighLight"), c.index) << c.value;
    }
}

TEST_F(Config, SetAndClearFromCode)
{
    // Refused are an empty key, a key with a blank inside, a value with a line break and a null
    // value. None of them creates an entry.
    EXPECT_NE(TqConfigSet("", "1"), 0);
    EXPECT_NE(TqConfigSet("Tq.Two Words", "1"), 0);
    EXPECT_NE(TqConfigSet("Tq.Key", "line\nbreak"), 0);
    EXPECT_NE(TqConfigSet("Tq.Key", nullptr), 0);
    EXPECT_EQ(TqConfigSet("Tq.Key", "  padded  "), 0);
    char s[16];
    ASSERT_EQ(TqConfigString("Tq.Key", sizeof s, s), 0);
    // Outer blanks are trimmed from a value set in code, just as they are from one read from a
    // file.
    EXPECT_STREQ(s, "padded");
    EXPECT_EQ(TqConfigClear("Tq.Key"), 0);
    // The first clear removed the key, so clearing it again reports a failure.
    EXPECT_NE(TqConfigClear("Tq.Key"), 0);
    EXPECT_NE(TqConfigString("Tq.Key", sizeof s, s), 0);
}

} // namespace
