/*
 * Checks the printer queries and the fitting of the active view to a print size against printers
 * that exist as configuration entries. A test writes entries such as Tq.Printer1 and
 * Tq.Printer1.Papers, sets the plot settings in the global TgPlotParam, calls a query and compares
 * the answer code and the outputs. In the query tests 0 means answered and 1 means the request
 * could not be met in full. Configuration, plot settings and environment variables are shared by
 * the whole process, so the PrinterQueries fixture resets the first two before a test and clears
 * the configuration again after it. The PrintView tests run on the library's default window
 * instead and have to tidy up any configuration themselves.
 */
#include <morvel/core.h>
#include <morvel/disp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gl/library_test.h"

namespace fs = std::filesystem;

namespace {

// Texts passed to recordMessage since SetUp last emptied it; while it is empty, a query has run
// without telling the user anything.
std::vector<std::string> shown;

int recordMessage(const char* text, int)
{
    shown.push_back(text);
    return 0;
}

// Writes the entry that makes printer n exist. Numbers start at 1, while list slots start at 0, so
// printer n is expected in slot n - 1.
void configure(int n, const std::string& name)
{
    TqConfigSet(("Tq.Printer" + std::to_string(n)).c_str(), name.c_str());
}

// Sets one property of printer n, so set(1, "Port", ...) writes Tq.Printer1.Port. The printer
// itself comes from configure.
void set(int n, const char* field, const char* value)
{
    TqConfigSet(("Tq.Printer" + std::to_string(n) + "." + field).c_str(), value);
}

// The configured printers are the only ones: no CUPS server is reachable.
class PrinterQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("CUPS_SERVER", "/nonexistent/morvel-test/cups.sock", 1);
        // Entries left by an earlier test would otherwise show up as additional printers.
        TqConfigClearAll();
        TgPlotParam = {};
        shown.clear();
        TgDspPtrs.showMessage = recordMessage;
    }
    void TearDown() override
    {
        TqConfigClearAll();
        // The hook is a global pointer, so it is taken out here to keep messages of later tests
        // away from recordMessage.
        TgDspPtrs.showMessage = nullptr;
    }

    // Filled with 'x' so that a slot the query cleared can be told from one it never touched.
    std::vector<char> list_ = std::vector<char>(size_t(kPrinterListSlots) * kPrinterNameChars, 'x');
    const char* slot(int i) const { return list_.data() + size_t(i) * kPrinterNameChars; }
};

TEST_F(PrinterQueries, WithoutDefaultTheFirstPrinterIsAnsweredQuietly)
{
    configure(1, "Office");
    configure(2, "Plotter");
    char name[kPrinterNameChars] = "stale";
    int colour = 0, size = 0;
    ASSERT_EQ(diPrinterDefaultGet(name, &colour, &size), 0);
    EXPECT_STREQ(name, "Office");
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(size, 1);
    EXPECT_TRUE(shown.empty());

    // A configured default wins over the first printer: Office is still number 1, yet Plotter is
    // answered.
    TqConfigSet("Tq.PrinterDefault", "Plotter");
    ASSERT_EQ(diPrinterDefaultGet(name, &colour, &size), 0);
    EXPECT_STREQ(name, "Plotter");
}

TEST_F(PrinterQueries, NoPrinterAtAllAnswersOneWithAnEmptyName)
{
    char name[kPrinterNameChars] = "stale";
    int colour = 0, size = 0;
    EXPECT_EQ(diPrinterDefaultGet(name, &colour, &size), 1);
    EXPECT_STREQ(name, "");
    // Starts at -1 so that the expected 0 proves the count is written even when the answer is 1.
    int count = -1;
    EXPECT_EQ(diPrinterListGet(&count, list_.data()), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(slot(0)[0], '\0'); // cleared all the same
}

TEST_F(PrinterQueries, ListHoldsAtMost254AndUnnamedEntriesCount)
{
    // More printers than the list can take: P1 to P254 land in slots 0 to 253, and the last two
    // slots must come back empty.
    for (int n = 1; n <= 300; ++n)
        configure(n, "P" + std::to_string(n));
    // A name that cannot be held is an entry without a name.
    configure(2, std::string(300, 'n'));
    int count = 0;
    ASSERT_EQ(diPrinterListGet(&count, list_.data()), 0);
    EXPECT_EQ(count, kPrinterListFilled);
    EXPECT_STREQ(slot(0), "P1");
    EXPECT_STREQ(slot(1), "");
    EXPECT_STREQ(slot(2), "P3");
    EXPECT_STREQ(slot(253), "P254");
    EXPECT_STREQ(slot(254), "");
    EXPECT_STREQ(slot(255), "");
}

TEST_F(PrinterQueries, InfoCopiesPortAndDriver)
{
    configure(1, "Office");
    set(1, "Port", "usb://laser");
    set(1, "Status", "8");
    configure(2, "Bare");
    char* port = nullptr;
    char* driver = nullptr;
    unsigned status = 99;
    ASSERT_EQ(diPrinterInfoGet("Office", &port, &driver, &status), 0);
    EXPECT_STREQ(port, "usb://laser");
    EXPECT_EQ(driver, nullptr); // none configured
    EXPECT_EQ(status, 8u);
    // The port text belongs to the caller, so it is freed before the same pointer receives the
    // next printer's answer.
    TqMemFree(reinterpret_cast<void**>(&port));
    EXPECT_EQ(diPrinterInfoGet("Bare", &port, &driver, &status), 0);
    EXPECT_EQ(port, nullptr);
    // An unknown name is answered with 1, unlike a known printer that merely has no port or
    // driver.
    EXPECT_EQ(diPrinterInfoGet("Nobody", &port, &driver, &status), 1);
}

TEST_F(PrinterQueries, PaperSizeTurnsWithTheOrientation)
{
    configure(1, "Office");
    set(1, "Papers", "1, 9");
    struct Case {
        int orientation;
        double height, width;
    };
    // The index 1 picks the second entry of "1, 9", a sheet of 210 by 297 mm. Orientation 1 gives
    // it upright; 2 and the unset 0 both give it with height and width exchanged.
    for (const Case& c : {Case{1, 297, 210}, Case{2, 210, 297}, Case{0, 210, 297}}) {
        TgPlotParam.orientation = c.orientation;
        double h = 0, w = 0;
        ASSERT_EQ(diPrinterPaperSizeGet("Office", nullptr, 1, &h, &w), 0);
        EXPECT_DOUBLE_EQ(h, c.height) << c.orientation;
        EXPECT_DOUBLE_EQ(w, c.width) << c.orientation;
    }
    double h = -1, w = -1;
    // Two papers are configured, so 2 is the first index past the end. A refused index leaves the
    // height as it was.
    EXPECT_EQ(diPrinterPaperSizeGet("Office", nullptr, 2, &h, &w), 1);
    EXPECT_EQ(diPrinterPaperSizeGet("Office", nullptr, -1, &h, &w), 1);
    EXPECT_EQ(h, -1);
}

TEST_F(PrinterQueries, CapabilityListsComeFromTheAllocator)
{
    configure(1, "Office");
    set(1, "Papers", "9, 8");
    set(1, "Bins", "");
    int count = 0;
    char* names = nullptr;
    ASSERT_EQ(diPrinterSizeNamesGet("Office", nullptr, &count, &names), 0);
    ASSERT_EQ(count, 2);
    // The names lie in one block at a fixed stride of kPlPaperNameSize, so the second name starts
    // one stride in.
    EXPECT_STREQ(names + kPlPaperNameSize, "A3");
    TqMemFree(reinterpret_cast<void**>(&names));
    uint16_t* trays = nullptr;
    // Starts at 5 so that the 0 below shows the count is reset when there are no trays.
    count = 5;
    EXPECT_EQ(diPrinterTrayGet("Office", nullptr, &count, &trays), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(trays, nullptr);
}

TEST_F(PrinterQueries, PreviewSizeOfUserSizeAsksNoPrinter)
{
    TgPlotParam.userSizeOn = 1;
    TgPlotParam.userWidth = 100.7;
    TgPlotParam.userHeight = 50.2;
    int rect[4] = {-1, -1, -1, -1};
    ASSERT_EQ(diPrinterPreviewSizeGet(rect), 0);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 0);
    // Fractions are cut off, not rounded: 100.7 gives 100, where rounding would give 101.
    EXPECT_EQ(rect[2], 100);
    EXPECT_EQ(rect[3], 50);

    TgPlotParam.userSizeOn = 0;
    EXPECT_EQ(diPrinterPreviewSizeGet(rect), 1); // no plot printer
    configure(1, "Office");
    TqStrCpy(TgPlotParam.plotPrinterName, "Office", sizeof TgPlotParam.plotPrinterName);
    TgPlotParam.paperIndex = 0; // A4 of the standard set
    TgPlotParam.orientation = 1;
    ASSERT_EQ(diPrinterPreviewSizeGet(rect), 0);
    EXPECT_EQ(rect[2], 210);
    EXPECT_EQ(rect[3], 297);
}

TEST_F(PrinterQueries, DeviceModeTakesThePlotSettings)
{
    configure(1, "Office");
    set(1, "Papers", "9, 8");
    set(1, "Bins", "1, 2");
    configure(2, "NoTrays");
    set(2, "Bins", "");
    // Both indexes count from 0 into the configured lists: paper 1 of "9, 8" is the 8, A3, and
    // tray 1 of "1, 2" is the 2, the lower bin.
    TgPlotParam.paperIndex = 1;
    TgPlotParam.trayIndex = 1;
    TgPlotParam.orientation = 2;
    TgPlotParam.copies = 0x10003; // the low 16 bits
    TgPlotParam.monochrome = 1;
    PlDevMode* mode = nullptr;
    ASSERT_EQ(diPrinterDevGet(nullptr, 0, "Office", &mode), 0);
    EXPECT_EQ(mode->dmPaperSize, PL_PAPER_A3);
    EXPECT_EQ(mode->dmDefaultSource, PL_BIN_LOWER);
    EXPECT_EQ(mode->dmOrientation, 2);
    EXPECT_EQ(mode->dmCopies, 3);
    EXPECT_EQ(mode->dmColor, 1);
    TqMemFree(reinterpret_cast<void**>(&mode));

    // A printer without trays answers 1 with a complete mode.
    ASSERT_EQ(diPrinterDevGet(nullptr, 0, "NoTrays", &mode), 1);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->dmOrientation, 2);
    TqMemFree(reinterpret_cast<void**>(&mode));
}

TEST_F(PrinterQueries, ConfirmedDeviceModeIsKeptForItsPrinter)
{
    configure(1, "Office");
    set(1, "Resolution", "300");
    configure(2, "Other");
    PlDevMode* mode = nullptr;
    // The second argument 1 confirms the mode, which stores it for Office; the calls with 0 below
    // only ask.
    ASSERT_EQ(diPrinterDevGet(nullptr, 1, "Office", &mode), 0);
    EXPECT_EQ(mode->dmPrintQuality, 300);
    TqMemFree(reinterpret_cast<void**>(&mode));

    // The printer changes behind the cache: the confirmed mode is what the
    // next call starts from.
    set(1, "Resolution", "1200");
    ASSERT_EQ(diPrinterDevGet(nullptr, 0, "Office", &mode), 0);
    EXPECT_EQ(mode->dmPrintQuality, 300);
    TqMemFree(reinterpret_cast<void**>(&mode));
    // Another printer does not get it.
    ASSERT_EQ(diPrinterDevGet(nullptr, 0, "Other", &mode), 0);
    EXPECT_EQ(mode->dmPrintQuality, 600);
    TqMemFree(reinterpret_cast<void**>(&mode));
}

TEST_F(PrinterQueries, PhysicalPageAndMarginsOfThePlotPrinter)
{
    configure(1, "Office");
    set(1, "Margins", "5, 4, 6, 7");
    TqStrCpy(TgPlotParam.plotPrinterName, "Office", sizeof TgPlotParam.plotPrinterName);
    TgPlotParam.orientation = 1;
    TgPlotParam.paperIndex = 0;
    TgPlotParam.paperWidth = 210;
    TgPlotParam.paperHeight = 297;
    unsigned ph = 0, pw = 0;
    ASSERT_EQ(diPrinterSizeGetPixel(&ph, &pw), 0);
    // At 600 dots per inch, 210 / 25.4 * 600 is 4960.6 and 297 / 25.4 * 600 is 7015.7, each
    // rounded to the nearest pixel. The height is the first argument, the width the second.
    EXPECT_EQ(pw, 4961u);
    EXPECT_EQ(ph, 7016u);
    float hmm = 0, wmm = 0;
    ASSERT_EQ(diPrinterSizeGetMM(&hmm, &wmm), 0);
    EXPECT_NEAR(wmm, 210, 0.05);
    EXPECT_NEAR(hmm, 297, 0.05);
    double top = 0, bottom = 0, left = 0, right = 0;
    ASSERT_EQ(diPrinterPaperMarginGet(0, &top, &bottom, &left, &right), 0);
    EXPECT_NEAR(left, 5, 0.1);
    EXPECT_NEAR(top, 4, 0.1);
    EXPECT_NEAR(right, 6, 0.6); // whole millimetres of the printable size
    EXPECT_NEAR(bottom, 7, 0.6);

    TqStrCpy(TgPlotParam.plotPrinterName, "Nobody", sizeof TgPlotParam.plotPrinterName);
    EXPECT_EQ(diPrinterSizeGetPixel(&ph, &pw), 1);
}

TEST_F(PrinterQueries, ServerAndShareOfASharedPrinter)
{
    configure(1, "Local");
    configure(2, "Shared");
    set(2, "Server", "printhost");
    set(2, "Share", "laser-3");
    // The share buffer holds four characters and the terminator, so "laser-3" has to be cut.
    char server[64] = "x", share[5] = "x";
    // The name is given in lower case on purpose: printers are found without regard to case.
    ASSERT_EQ(diPrinterServerInfoGet("shared", server, sizeof server, share, sizeof share), 0);
    EXPECT_STREQ(server, "printhost");
    EXPECT_STREQ(share, "lase"); // cut to its size
    // A local printer is a success too, and both texts are emptied rather than left from the call
    // before.
    ASSERT_EQ(diPrinterServerInfoGet("Local", server, sizeof server, share, sizeof share), 0);
    EXPECT_STREQ(server, "");
    EXPECT_STREQ(share, "");
}

TEST_F(PrinterQueries, MeasurementIsAskedOnce)
{
    setenv("LC_ALL", "en_US.UTF-8", 1);
    char text[8];
    ASSERT_EQ(diPrinterLocaleUnitsGet(text, sizeof text), 0);
    EXPECT_STREQ(text, "inch");
    // The first answer is kept for the process, so the change of locale has no effect. For the
    // same reason this test needs to be the first to ask.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    ASSERT_EQ(diPrinterLocaleUnitsGet(text, sizeof text), 0);
    EXPECT_STREQ(text, "inch");
    char tiny[3];
    // "inch" needs five bytes with its terminator, so three are refused.
    EXPECT_EQ(diPrinterLocaleUnitsGet(tiny, sizeof tiny), 1);
    unsetenv("LC_ALL");
}

TEST_F(PrinterQueries, DefaultIsStoredAndItsFailureAnswered)
{
    // Points the settings store at a folder below the working directory, so the user's own
    // settings stay untouched.
    const fs::path config = fs::current_path() / "config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_EQ(diPrinterDefaultSet("Office", "1", "A4"), 0);
    std::ifstream in(config / "morvel" / "registry" / "Software" / TgCompanyId / "Printer.values");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("Name=Office"), std::string::npos);
    EXPECT_NE(all.find("Size=A4"), std::string::npos);
    EXPECT_NE(all.find("Color=1"), std::string::npos);

    // A file where the store's folder should be: no write can succeed.
    const fs::path blocked = fs::current_path() / "blocked";
    std::ofstream(blocked.string()) << "not a folder";
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    EXPECT_EQ(diPrinterDefaultSet("Office", "1", "A4"), 1);
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(PrinterQueries, StampIsDrawnTurnedAtBothEdges)
{
    configure(1, "Office");
    HDC dc = PlDcCreatePrinter("WINSPOOL", "Office", nullptr);
    ASSERT_NE(dc, nullptr);
    const int rect[4] = {100, 50, 900, 650};
    ASSERT_EQ(diDrawStamp(dc, "DRAFT", rect), 0);
    ASSERT_EQ(diDrawStamp(dc, "COPY", nullptr), 0);
    EXPECT_EQ(diDrawStamp(dc, nullptr, rect), 1);
    PlDcText t[5];
    // Two texts for each of the two stamps; the call without a text adds none. The array has room
    // for a fifth, so an extra one would be noticed.
    ASSERT_EQ(PlDcTextRecords(dc, t, 5), 4);
    EXPECT_EQ(t[0].x, 100);
    // Halfway down the rectangle, (50 + 650) / 2 = 350, at its left edge. The escapement counts
    // tenths of a degree, so 900 is a quarter turn and the right edge has the opposite one.
    EXPECT_EQ(t[0].y, 350);
    EXPECT_EQ(t[0].escapement, 900);
    EXPECT_STREQ(t[0].text, "DRAFT");
    EXPECT_EQ(t[1].x, 900);
    EXPECT_EQ(t[1].y, 350);
    EXPECT_EQ(t[1].escapement, -900);
    EXPECT_EQ(t[1].align, PL_TA_CENTER);
    // Without a rectangle the whole page of 4961 by 7016 pixels takes its place.
    EXPECT_EQ(t[2].x, 0);
    EXPECT_EQ(t[2].y, 7016 / 2);
    EXPECT_EQ(t[3].x, 4961);
    PlDcMapping map;
    ASSERT_EQ(PlDcGetMapping(dc, &map), 0);
    EXPECT_EQ(map.mode, PL_MM_TEXT);
    PlDcDelete(dc);
}

// The active view fitted to a print size, on the library's default window.
class PrintView : public morvel::test::LibraryTest {};

TEST_F(PrintView, WiderWindowKeepsTheWorldWidth)
{
    DspWin& win = *pub().dspWin;
    DspView& view = win.views[win.active];
    ASSERT_EQ(view.devWidth, 400);
    ASSERT_EQ(view.devHeight, 400);
    // Copied before the setup call, because view is a reference into the window and its scales
    // change there.
    const float sx0 = view.xScale, sy0 = view.yScale;
    ASSERT_EQ(diPrintActiveViewSetup(800, 600), 0);
    EXPECT_EQ(win.width, 800);
    EXPECT_EQ(win.height, 600);
    EXPECT_EQ(view.visible, 1);
    // The width grew more: the world width stays, and since 600 / 800 is
    // not above 1 the extent is the world height of the new aspect.
    const double ey = (600.0 / 800.0) * 400.0 / sy0;
    EXPECT_NEAR(view.extent, ey, 1e-3);
    // With ey = 300 / sy0 the scale becomes 600 / ey = 2 * sy0. The window is also twice as wide,
    // 800 instead of 400, so the same world width still fits.
    EXPECT_NEAR(view.yScale, 600.0 / ey, 1e-4);
    EXPECT_NEAR(view.xScale, view.yScale / win.pixelAspect, 1e-4);
    EXPECT_NEAR(800 / view.xScale, 400 / sx0, 1e-2);
}

TEST_F(PrintView, ScaleOnASquareWindowUsesThePageHeight)
{
    // This fixture does not shut out a CUPS server or clear the configuration, so the test does
    // both itself.
    setenv("CUPS_SERVER", "/nonexistent/morvel-test/cups.sock", 1);
    configure(1, "Office");
    TqStrCpy(TgPlotParam.plotPrinterName, "Office", sizeof TgPlotParam.plotPrinterName);
    TgPlotParam.paperIndex = 0;
    TgPlotParam.orientation = 1;
    const DspWin& win = *pub().dspWin;
    // The case under test depends on a square window.
    ASSERT_EQ(win.width, win.height);
    float hp = 0, wp = 0;
    ASSERT_EQ(diPrinterSizeGetMM(&hp, &wp), 0);
    // dx < dy for a portrait page: the width follows the height.
    const float extent = win.views[win.active].extent;
    // Millimetres of paper per world unit, taken from the page height of about 297 and not from
    // the width of 210.
    EXPECT_NEAR(diPrintScaleFromActView(), hp / extent, 1e-5);
    TqConfigClearAll();
}

}  // namespace
