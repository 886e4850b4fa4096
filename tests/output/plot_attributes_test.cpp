/*
 * Exercises three parts of plotting: the mapping of colour, style and width through tables, the
 * opening of a printer or display context, and the loading of a BMP as bitmap and palette. The
 * first two read their settings from the global TgPlotParam, so their fixtures clear it before and
 * after each test. The context tests also fill the configuration with one printer, which has to
 * happen before the open looks up a name. The bitmap tests use no fixture: they write their own
 * files into the working directory and pass the names to the loader.
 */
#include <morvel/core.h>
#include <morvel/disp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <string>

namespace {

class PlotAttributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing comes first because it would wipe the two entries set after it. They form a
        // chain, colour 3 to style 5 to colour 7, so a result shows which step ran before the
        // other.
        TgPlotParam = {};
        TgPlotParam.colorToStyle[3] = 5;
        TgPlotParam.styleToColor[5] = 7;
    }
    void TearDown() override { TgPlotParam = {}; }
};

struct Mapping {
    int order, plain;
    int colour, style, width; // results for colour 3, style 0, width 1
};

TEST_F(PlotAttributes, OrdersApplyTheirStepsInTurn)
{
    // The digits of an order name the steps: 1 colour, 2 style, 3 width. Styles count from 0
    // outside and from 1 in the tables, so style 0 is looked up at index 1 and a table value of 5
    // comes back as 4.
    const Mapping cases[] = {
        {123, 0, 7, 4, 1}, // the colour step gives style 5 (from 1), the style step colour 7
        {321, 0, 3, 4, 1}, // the style step reads style 1 before the colour step changed it
        {0, 0, 3, 0, 1},   // as cleared at start-up
        {124, 0, 3, 0, 1}, // no order
        {123, 1, 3, 0, 1}, // plain output
    };
    for (const Mapping& m : cases) {
        TgPlotParam.attrMapOrder = m.order;
        TgPlotParam.plainOutput = m.plain;
        int colour = 3, style = 0, width = 1;
        EXPECT_EQ(diPlotMapAttributes(&colour, &style, &width), 0);
        EXPECT_EQ(colour, m.colour) << m.order;
        EXPECT_EQ(style, m.style) << m.order;
        EXPECT_EQ(width, m.width) << m.order;
    }
}

TEST_F(PlotAttributes, OnlyEntriesAboveZeroReplace)
{
    // The width step runs first and finds only -4 and 0, so width 2 changes nothing. The colour
    // step then turns colour 3 into style 5 and width 6, and the style step turns style 5 into
    // colour 7.
    TgPlotParam.attrMapOrder = 312;
    TgPlotParam.widthToColor[2] = -4;
    TgPlotParam.widthToStyle[2] = 0;
    TgPlotParam.colorToWidth[3] = 6;
    TgPlotParam.widthToColor[6] = 9; // never read: the width step ran first
    int colour = 3, style = 0, width = 2;
    diPlotMapAttributes(&colour, &style, &width);
    EXPECT_EQ(colour, 7);
    EXPECT_EQ(style, 4);
    EXPECT_EQ(width, 6);
    // Indices beyond the tables leave the values.
    colour = 400, style = 90, width = -3;
    diPlotMapAttributes(&colour, &style, &width);
    EXPECT_EQ(colour, 400);
    EXPECT_EQ(style, 90);
    EXPECT_EQ(width, -3);
}

class PlotContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points CUPS at a socket path that is not expected to exist, so that the printers come
        // from the configuration below and not from the machine running the test.
        setenv("CUPS_SERVER", "/nonexistent/morvel-test/cups.sock", 1);
        TqConfigClearAll();
        TqConfigSet("Tq.Printer1", "Office");
        // paperIndex counts from 0 in this list: 0 is A4, 1 is A3, and 2 equals the count and
        // selects nothing.
        TqConfigSet("Tq.Printer1.Papers", "9, 8");
        TqConfigSet("Tq.Printer1.Margins", "4, 3, 4, 3");
        TgPlotParam = {};
        TgPlotParam.paperWidth = 210;
        TgPlotParam.paperHeight = 297;
    }
    void TearDown() override
    {
        TqConfigClearAll();
        TgPlotParam = {};
    }
};

TEST_F(PlotContext, A4At600DpiMapsThePaperInDevicePixels)
{
    int frame[4] = {}, page[4] = {};
    double ppm = 0;
    HDC dc = diPlotPrtDCOpen("Office", frame, page, &ppm);
    ASSERT_NE(dc, nullptr);
    // Pixels per millimetre, about 23.622. The paper's 210 x 297 mm give 4960.6 x 7015.7, rounded
    // to 4961 x 7016 pixels.
    const double px = 600 / 25.4;
    EXPECT_DOUBLE_EQ(ppm, px);
    PlDcMapping map;
    ASSERT_EQ(PlDcGetMapping(dc, &map), 0);
    EXPECT_EQ(map.mode, PL_MM_ISOTROPIC);
    // Window and viewport extents are equal, so one logical unit is one device pixel.
    EXPECT_EQ(map.windowExtX, 4961);
    EXPECT_EQ(map.windowExtY, 7016);
    EXPECT_EQ(map.viewportExtX, 4961);
    EXPECT_EQ(map.viewportExtY, 7016);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(frame[1], 0);
    // 4961 * 100 / 23.622 is 21001.6, which becomes 21002. The rounding to whole pixels is why the
    // check below allows a difference from 21000.
    EXPECT_EQ(frame[2], int(std::trunc(4961 * 100 / px + 0.5)));
    EXPECT_EQ(frame[3], int(std::trunc(7016 * 100 / px + 0.5)));
    EXPECT_NEAR(frame[2], 21000, 5); // hundredths of a millimetre
    const int ox = PlDcCaps(dc, PL_PHYSICALOFFSETX), oy = PlDcCaps(dc, PL_PHYSICALOFFSETY);
    EXPECT_EQ(ox, 94);
    // The device origin lies at the printable area, 4 mm or 94 pixels in from the paper's edge, so
    // the paper itself starts at -94 and ends at 4867.
    EXPECT_EQ(page[0], -ox);
    EXPECT_EQ(page[1], -oy);
    EXPECT_EQ(page[2], 4961 - ox);
    EXPECT_EQ(page[3], 7016 - oy);
    EXPECT_EQ(diPlotPrtDCClose(dc), 0);
    // The mapping the open saved is back before the context goes.
    EXPECT_EQ(PlDcKindOf(dc), PL_DC_NONE);
}

TEST_F(PlotContext, LandscapePaperTurnsThePrinterPage)
{
    TgPlotParam.paperWidth = 297;
    TgPlotParam.paperHeight = 210;
    TgPlotParam.paperIndex = 2; // the paper count: the driver's paper stays
    int frame[4], page[4];
    double ppm = 0;
    HDC dc = diPlotPrtDCOpen("Office", frame, page, &ppm);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALWIDTH), 7016);
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALHEIGHT), 4961);
    diPlotPrtDCClose(dc);

    TgPlotParam.paperIndex = 1; // A3 of the printer's list
    dc = diPlotPrtDCOpen("Office", frame, page, &ppm);
    ASSERT_NE(dc, nullptr);
    // 420 * 600 / 25.4 is 9921.3: the size comes from the listed paper's long side, while
    // paperWidth is still 297 and only its being above paperHeight matters.
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALWIDTH), 9921); // 420 mm across
    diPlotPrtDCClose(dc);
}

TEST_F(PlotContext, DefaultAndDisplayRoads)
{
    int frame[4], page[4];
    double ppm = 0;
    TqStrCpy(TgPlotParam.defaultDevice, "Office", sizeof TgPlotParam.defaultDevice);
    TgPlotParam.paperIndex = 1; // no lists on the DEFAULT road: A4 stays
    // The lower-case name leads to the printer in defaultDevice. A3 upright would be 7016 pixels
    // wide, so the 4961 below shows that paperIndex was not applied.
    HDC dc = diPlotPrtDCOpen("default", frame, page, &ppm);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(PlDcCaps(dc, PL_PHYSICALWIDTH), 4961);
    diPlotPrtDCClose(dc);

    TgPlotParam.pixelSizeOn = 1;
    TgPlotParam.defaultDevice[0] = '\0';
    dc = diPlotPrtDCOpen("", frame, page, &ppm);
    ASSERT_NE(dc, nullptr);
    // The cast keeps the fraction that a division of two ints would drop.
    const double sx = double(PlDcCaps(dc, PL_HORZRES)) / PlDcCaps(dc, PL_HORZSIZE);
    const double sy = double(PlDcCaps(dc, PL_VERTRES)) / PlDcCaps(dc, PL_VERTSIZE);
    EXPECT_DOUBLE_EQ(ppm, std::min(sx, sy));
    diPlotPrtDCClose(dc);
}

TEST_F(PlotContext, FailuresAnswerNull)
{
    int frame[4], page[4];
    double ppm = 0;
    EXPECT_EQ(diPlotPrtDCOpen("Nobody", frame, page, &ppm), nullptr);
    TqConfigSet("Tq.Printer1.Papers", "");
    EXPECT_EQ(diPlotPrtDCOpen("Office", frame, page, &ppm), nullptr); // no paper list
    // A name longer than the device name buffer is not cut into another.
    EXPECT_EQ(diPlotPrtDCOpen(std::string(2000, 'O').c_str(), frame, page, &ppm), nullptr);
}

}  // namespace

namespace {

// Low byte first, as BMP stores its numbers: 62 is written as 3e 00.
void put16(std::vector<uint8_t>& b, int v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, int v)
{
    put16(b, v & 0xffff);
    put16(b, (v >> 16) & 0xffff);
}

// An 8 x 2 picture of one bit a pixel, written as the format lays it out:
// colour 0 (10, 20, 30), colour 1 (200, 100, 50).
void writeOneBitBmp(const char* name)
{
    std::vector<uint8_t> b = {'B', 'M'};
    // 62 bytes precede the pixels: 14 of file header, 40 of info header and two palette entries of
    // 4. Each 8-pixel row needs one byte, padded to 4, so two rows add 8.
    put32(b, 62 + 8);
    put32(b, 0);
    put32(b, 62);
    put32(b, 40);
    put32(b, 8);
    put32(b, 2);
    put16(b, 1);
    put16(b, 1);
    put32(b, 0);
    put32(b, 8);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 2);
    put32(b, 2);
    // Palette entries are stored blue, green, red and a reserved byte.
    for (uint8_t c : {30, 20, 10, 0, 50, 100, 200, 0})
        b.push_back(c);
    // The highest bit is the leftmost pixel, so 0x0f is four pixels of colour 0 followed by four
    // of colour 1.
    for (uint8_t c : {0xaa, 0, 0, 0, 0x0f, 0, 0, 0}) // bottom row, then top row
        b.push_back(c);
    FILE* f = std::fopen(name, "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

TEST(PlotBitmap, OneBitFileGivesItsTwoColoursAndBlack)
{
    writeOneBitBmp("bits.bmp");
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    HPALETTE palette = reinterpret_cast<HPALETTE>(1);
    ASSERT_EQ(diPlotBmpLoad("bits.bmp", &bitmap, &palette, 0, 0, 0), 0);
    int w = 0, h = 0, bits = 0;
    ASSERT_EQ(PlBitmapInfo(bitmap, &w, &h, &bits), 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 2);
    EXPECT_LE(bits, 8);
    PlPaletteEntry e[256];
    // The file holds two colours, yet the palette has 256 entries, the rest black.
    ASSERT_EQ(PlPaletteEntries(palette, e, 256), 256);
    EXPECT_EQ(e[0].red, 10);
    EXPECT_EQ(e[0].blue, 30);
    EXPECT_EQ(e[1].red, 200);
    EXPECT_EQ(e[1].green, 100);
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(e[i].red + e[i].green + e[i].blue, 0) << i;
    // Rows from the top: the top row is 0000 1111.
    const uint8_t* px = PlBitmapPixels(bitmap);
    EXPECT_EQ(px[0], 10);
    // Four bytes a pixel with red first: this is the fifth pixel, the first of colour 1.
    EXPECT_EQ(px[4 * 4], 200);
    EXPECT_EQ(PlBitmapDelete(bitmap), 0);
    EXPECT_EQ(PlPaletteDelete(palette), 0);

    // Transparent: the first pixel's colour becomes the window's.
    ASSERT_EQ(diPlotBmpLoad("bits.bmp", &bitmap, &palette, 4, 1, 1), 0);
    ASSERT_EQ(PlBitmapInfo(bitmap, &w, &h, nullptr), 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 1);
    ASSERT_EQ(PlPaletteEntries(palette, e, 256), 256);
    // The plain load above gave this entry red 10.
    EXPECT_EQ(e[0].red, 255);
    PlBitmapDelete(bitmap);
    PlPaletteDelete(palette);
}

TEST(PlotBitmap, MissingOrForeignFilesLoadNothing)
{
    // Both handles start as non-null, so the checks for null pass only if the failed load clears
    // them itself.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    HPALETTE palette = reinterpret_cast<HPALETTE>(1);
    EXPECT_EQ(diPlotBmpLoad("missing.bmp", &bitmap, &palette, 0, 0, 0), 1);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(palette, nullptr);
    // The file exists but is empty, which makes this a different failure from the missing name
    // above.
    FILE* f = std::fopen("picture.png", "wb");
    std::fclose(f);
    EXPECT_EQ(diPlotBmpLoad("picture.png", &bitmap, &palette, 0, 0, 0), 1);
}

}  // namespace
