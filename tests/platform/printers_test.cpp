/*
 * Drives the printer queries from configuration keys and checks lists, defaults, paper and bin
 * capabilities, device modes and printer contexts. The fixture clears the keys before and after a
 * test because the configuration is shared by the whole process. A test sets numbered entries,
 * asks by index or name, and may pass the returned mode on to PlDcCreatePrinter. Display contexts
 * and the locale's unit of measurement are checked under the same fixture.
 */
#include <morvel/core.h>
#include <morvel/platform.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A configured list, and a CUPS server that cannot be reached, so that the
// printers are the test's own wherever it runs.
class Printers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The final 1 replaces a value already in the environment, so a print server on the
        // machine cannot add printers to the counts below.
        setenv("CUPS_SERVER", "/nonexistent/morvel-test/cups.sock", 1);
        TqConfigClearAll();
    }
    void TearDown() override { TqConfigClearAll(); }

    // Entries are numbered from 1 while PlPrinterGet counts from 0, so configure(2, "Plotter")
    // sets Tq.Printer2 and is read at index 1.
    static void configure(int n, const std::string& name)
    {
        TqConfigSet(("Tq.Printer" + std::to_string(n)).c_str(), name.c_str());
    }
    // Sets one property of an entry: set(1, "Port", "lpt1:") writes the key Tq.Printer1.Port.
    static void set(int n, const char* field, const char* value)
    {
        TqConfigSet(("Tq.Printer" + std::to_string(n) + "." + field).c_str(), value);
    }
};

TEST_F(Printers, ConfiguredListGivesNamesPortsAndDefault)
{
    configure(1, "Office");
    set(1, "Port", "lpt1:");
    set(1, "Driver", "Laser 5");
    set(1, "Status", "512");
    configure(2, "Plotter");
    configure(4, "Unreachable"); // after the gap: not listed
    TqConfigSet("Tq.PrinterDefault", "Plotter");

    ASSERT_EQ(PlPrinterCount(), 2);
    PlPrinterInfo info{};
    ASSERT_EQ(PlPrinterGet(0, &info), 0);
    EXPECT_STREQ(info.name, "Office");
    EXPECT_STREQ(info.port, "lpt1:");
    EXPECT_STREQ(info.driver, "Laser 5");
    EXPECT_EQ(info.status, 512u);
    // No Resolution key is set for this printer, so 600 is the default.
    EXPECT_EQ(info.resolution, 600);
    EXPECT_NE(PlPrinterGet(2, &info), 0);
    EXPECT_NE(PlPrinterFind("Unreachable", &info), 0);

    char name[64];
    int length = -1;
    ASSERT_EQ(PlPrinterDefault(name, sizeof name, &length), 0);
    EXPECT_STREQ(name, "Plotter");
    // The length leaves out the terminating zero, so "Plotter" needs a buffer of 8.
    EXPECT_EQ(length, 7);
    // Too small a buffer is a failure that tells the length needed.
    char small[4];
    EXPECT_EQ(PlPrinterDefault(small, sizeof small, &length), 1);
    // The name is not cut to fit: a caller sees an empty string, and can retry with length + 1
    // bytes.
    EXPECT_STREQ(small, "");
    EXPECT_EQ(length, 7);
    // A default that names no listed printer is none.
    TqConfigSet("Tq.PrinterDefault", "Elsewhere");
    // Having no default is an answer and not a failure: the call returns 0 and the length is 0.
    ASSERT_EQ(PlPrinterDefault(name, sizeof name, &length), 0);
    EXPECT_EQ(length, 0);
}

// The list is kept between queries: every change of the configuration
// shows in the next answer, over a list of ten thousand.
TEST_F(Printers, KeptListFollowsEveryChangeOfTheConfiguration)
{
    // The entries run from 1 without a gap, so the whole count is listed and index 9999 is P10000.
    constexpr int kCount = 10000;
    for (int n = 1; n <= kCount; ++n)
        configure(n, "P" + std::to_string(n));
    ASSERT_EQ(PlPrinterCount(), kCount);
    PlPrinterInfo info{};
    ASSERT_EQ(PlPrinterGet(kCount - 1, &info), 0);
    EXPECT_STREQ(info.name, "P10000");
    EXPECT_EQ(info.resolution, 600);

    set(kCount, "Resolution", "300");
    ASSERT_EQ(PlPrinterFind("P10000", &info), 0);
    EXPECT_EQ(info.resolution, 300) << "a changed key";
    configure(kCount + 1, "Added");
    EXPECT_EQ(PlPrinterCount(), kCount + 1) << "an added printer";
    ASSERT_EQ(PlPrinterFind("Added", &info), 0);
    // The old name must stop matching as well as the new one appear, so a lookup by name cannot
    // keep answering from an earlier list.
    configure(2, "Renamed");
    EXPECT_NE(PlPrinterFind("P2", &info), 0) << "a renamed printer";
    ASSERT_EQ(PlPrinterGet(1, &info), 0);
    EXPECT_STREQ(info.name, "Renamed");
    // Entries 5001 to 10001 are still configured, but the list stops at the first missing number,
    // which leaves 1 to 4999.
    TqConfigClear("Tq.Printer5000");
    EXPECT_EQ(PlPrinterCount(), 4999) << "a gap ends the list";
    // Takes the first paper code before Papers is set, or 0 if there is none. Comparing it with
    // the later code proves that the answer changed and was not Letter from the start.
    const uint16_t before = [] {
        uint16_t codes[16] = {};
        return PlPrinterCapabilities("P3", PL_DC_PAPERS, codes, 16) > 0 ? codes[0] : uint16_t(0);
    }();
    set(3, "Papers", "1");
    uint16_t codes[16] = {};
    ASSERT_EQ(PlPrinterCapabilities("P3", PL_DC_PAPERS, codes, 16), 1);
    EXPECT_EQ(codes[0], PL_PAPER_LETTER);
    EXPECT_NE(before, codes[0]);
    TqConfigClearAll();
    EXPECT_EQ(PlPrinterCount(), 0) << "no list, no server";
}

TEST_F(Printers, NameTooLongForItsFieldIsLeftEmpty)
{
    // A name of exactly kPlPrinterNameSize characters leaves no room for the terminating zero. The
    // printer still counts and can be read by index, but its name is empty and not shortened.
    configure(1, std::string(kPlPrinterNameSize, 'n'));
    ASSERT_EQ(PlPrinterCount(), 1);
    PlPrinterInfo info{};
    ASSERT_EQ(PlPrinterGet(0, &info), 0);
    EXPECT_STREQ(info.name, "");
}

TEST_F(Printers, WithoutListOrServerThereAreNone)
{
    EXPECT_EQ(PlPrinterCount(), 0);
    char name[64] = "x";
    int length = -1;
    EXPECT_EQ(PlPrinterDefault(name, sizeof name, &length), 0);
    EXPECT_EQ(length, 0);
    PlDevMode m{};
    // A negative result keeps an unknown printer apart from PL_IDOK and from the size that a call
    // without an output buffer returns.
    EXPECT_LT(PlPrinterDocumentProperties(nullptr, "Any", &m, nullptr, PL_DM_OUT_BUFFER), 0);
    EXPECT_EQ(PlDcCreatePrinter("WINSPOOL", "Any", nullptr), nullptr);
}

TEST_F(Printers, PapersAndBinsFollowTheConfiguration)
{
    configure(1, "Office");
    set(1, "Papers", "9, 1, 999, 8");
    set(1, "Bins", "1 2");
    configure(2, "Plain");
    configure(3, "NoBins");
    set(3, "Bins", "");

    // Papers come back in the configured order, here with the unknown 999 left out: 9, 1, 8 are
    // A4, Letter and A3.
    uint16_t codes[8] = {};
    ASSERT_EQ(PlPrinterCapabilities("Office", PL_DC_PAPERS, codes, 8), 3); // 999 is no paper
    EXPECT_EQ(codes[0], PL_PAPER_A4);
    EXPECT_EQ(codes[1], PL_PAPER_LETTER);
    EXPECT_EQ(codes[2], PL_PAPER_A3);
    // Each paper takes two numbers, width and then height in tenths of a millimetre, so three
    // papers need six: A4 is 2100 by 2970.
    int32_t sizes[6] = {};
    ASSERT_EQ(PlPrinterCapabilities("Office", PL_DC_PAPERSIZE, sizes, 3), 3);
    EXPECT_EQ(sizes[0], 2100);
    EXPECT_EQ(sizes[1], 2970);
    char names[3][kPlPaperNameSize];
    ASSERT_EQ(PlPrinterCapabilities("Office", PL_DC_PAPERNAMES, names, 3), 3);
    EXPECT_STREQ(names[1], "Letter");
    // The capacity bounds what is written, not what is answered.
    uint16_t one[2] = {0, 0xbeef};
    EXPECT_EQ(PlPrinterCapabilities("Office", PL_DC_PAPERS, one, 1), 3);
    EXPECT_EQ(one[1], 0xbeef);

    ASSERT_EQ(PlPrinterCapabilities("Office", PL_DC_BINS, codes, 8), 2);
    EXPECT_EQ(codes[1], PL_BIN_LOWER);
    char bins[2][kPlBinNameSize];
    ASSERT_EQ(PlPrinterCapabilities("Office", PL_DC_BINNAMES, bins, 2), 2);
    EXPECT_STREQ(bins[0], "Upper");

    // A null output with capacity 0 asks only for the count, which lets a caller size its buffer
    // first.
    EXPECT_GT(PlPrinterCapabilities("Plain", PL_DC_PAPERS, nullptr, 0), 5);
    EXPECT_EQ(PlPrinterCapabilities("Plain", PL_DC_BINS, codes, 8), 1);
    EXPECT_EQ(codes[0], PL_BIN_AUTO);
    // An empty Bins key means no bins, while a missing one, as for Plain, gives the single
    // automatic bin.
    EXPECT_EQ(PlPrinterCapabilities("NoBins", PL_DC_BINS, codes, 8), 0);
    EXPECT_EQ(PlPrinterCapabilities("Nobody", PL_DC_PAPERS, codes, 8), -1);
}

TEST_F(Printers, PromptedDeviceModeComesBackUnchanged)
{
    configure(1, "Office");
    set(1, "Resolution", "300");
    // With no flags the call returns the size of the mode structure, which is positive, so a
    // caller must not read that as PL_IDOK.
    ASSERT_EQ(PlPrinterDocumentProperties(nullptr, "Office", nullptr, nullptr, 0), int(sizeof(PlDevMode)));
    PlDevMode m{};
    ASSERT_EQ(PlPrinterDocumentProperties(nullptr, "Office", &m, nullptr, PL_DM_OUT_BUFFER), PL_IDOK);
    EXPECT_EQ(m.dmPaperSize, PL_PAPER_A4);
    EXPECT_EQ(m.dmPrintQuality, 300);
    m.dmPaperSize = PL_PAPER_A3;
    m.dmOrientation = 2;
    m.dmCopies = 3;
    PlDevMode out{};
    // The changed mode goes in with the prompt flag, and the same values must come out with
    // PL_IDOK. A call that refilled the output from the printer's defaults would bring back A4
    // here.
    ASSERT_EQ(PlPrinterDocumentProperties(nullptr, "Office", &out, &m,
                                          PL_DM_IN_BUFFER | PL_DM_IN_PROMPT | PL_DM_OUT_BUFFER),
              PL_IDOK);
    EXPECT_EQ(out.dmPaperSize, PL_PAPER_A3);
    EXPECT_EQ(out.dmOrientation, 2);
    EXPECT_EQ(out.dmCopies, 3);
}

TEST_F(Printers, PrinterContextHasThePageOfItsMode)
{
    configure(1, "Office");
    set(1, "Margins", "5, 4, 5, 6");
    PlDevMode m{};
    ASSERT_EQ(PlPrinterDocumentProperties(nullptr, "Office", &m, nullptr, PL_DM_OUT_BUFFER), PL_IDOK);
    HDC dc = PlDcCreatePrinter("WINSPOOL", "Office", &m);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(PlDcKindOf(dc), PL_DC_PRINTER);
    EXPECT_EQ(PlDcCaps(dc, PL_LOGPIXELSX), 600);
    // Each length is rounded to the nearest dot: 210 / 25.4 * 600 = 4960.6 gives 4961, and the 4
    // mm margin, 94.5 before rounding, is 94.49 and gives 94.
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALWIDTH), 4961);  // 210 mm at 600 dpi
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALHEIGHT), 7016); // 297 mm
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALOFFSETX), 118); // 5 mm
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALOFFSETY), 94);  // 4 mm
    // The printable width is taken from the rounded parts, 4725 dots. Converting the 200 mm
    // directly would give 4724, so the order of rounding matters.
    EXPECT_EQ(PlDcCaps(dc, PL_HORZRES), 4961 - 118 - 118);
    EXPECT_EQ(PlDcCaps(dc, PL_HORZSIZE), 200);
    // The page height less the top and bottom margins, 297 - 4 - 6 = 287, which shows that the
    // fourth margin is the bottom one.
    EXPECT_EQ(PlDcCaps(dc, PL_VERTSIZE), 287);

    // Landscape turns the page; the mapping saves and restores by level.
    m.dmOrientation = 2;
    HDC wide = PlDcCreatePrinter("WINSPOOL", "Office", &m);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(PlDcCaps(wide, PL_PHYSICALWIDTH), 7016);
    // Returns the level of the saved state, counted from 1. The changes that follow are undone by
    // the restore below.
    EXPECT_EQ(PlDcSave(wide), 1);
    ASSERT_EQ(PlDcSetMapMode(wide, PL_MM_ISOTROPIC), 0);
    ASSERT_EQ(PlDcSetWindowExt(wide, 10, 20), 0);
    EXPECT_NE(PlDcSetViewportExt(wide, 0, 20), 0);
    PlDcMapping map;
    ASSERT_EQ(PlDcGetMapping(wide, &map), 0);
    EXPECT_EQ(map.mode, PL_MM_ISOTROPIC);
    EXPECT_EQ(map.windowExtY, 20);
    // -1 names the latest saved state. Restoring uses it up, so a second restore has nothing to go
    // back to and fails.
    ASSERT_EQ(PlDcRestore(wide, -1), 0);
    ASSERT_EQ(PlDcGetMapping(wide, &map), 0);
    EXPECT_EQ(map.mode, PL_MM_TEXT);
    EXPECT_NE(PlDcRestore(wide, -1), 0); // nothing saved any more
    EXPECT_EQ(PlDcDelete(wide), 0);
    EXPECT_EQ(PlDcDelete(dc), 0);
}

TEST_F(Printers, DisplayContextHasTheScreensFacts)
{
    HDC dc = PlDcCreatePrinter("DISPLAY", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    int w = 0, h = 0;
    PlScreenSize(&w, &h);
    EXPECT_EQ(PlDcCaps(dc, PL_HORZRES), w);
    EXPECT_GT(PlDcCaps(dc, PL_HORZSIZE), 0);
    // A screen has no sheet of paper, so the physical page size is 0 while the resolution and the
    // size in millimetres are filled.
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALWIDTH), 0);
    PlDcDelete(dc);
}

TEST_F(Printers, LocaleMeasurementFromTheEnvironment)
{
    struct Case {
        const char* lcAll;
        int inches;
    };
    // Whether or not the locale is installed here, its territory tells.
    const Case cases[] = {{"en_US.UTF-8", 1}, {"de_DE.UTF-8", 0}, {"C", 0}, {"en_GB", 0}};
    // LC_ALL outranks the other locale variables, so the result does not depend on the machine's
    // own settings. The cases cover a name with no territory, C, and one with no character set,
    // en_GB.
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        EXPECT_EQ(PlLocaleMeasuresInches(), c.inches) << c.lcAll;
    }
    unsetenv("LC_ALL");
}

} // namespace
