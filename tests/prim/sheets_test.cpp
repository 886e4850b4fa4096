// The sheet-size file, the sheet queries and the sheet outline drawn on the
// recording device.
#include "prim_test.h"

#include <morvel/disp/definitions.h>
#include <morvel/disp/echo.h>
#include <morvel/disp/plot_settings.h>

#include "prim/prim.h"

#include <array>
#include <cstring>
#include <string>

namespace prim_test {
namespace {

using morvel::test::ErrLogCapture;

// Feeds the text to the sheet parser as bytes with an explicit length, so the tests that build
// their own sheets need no file on disk. The result is 0 for a good text and 1 for a refused one.
int loadSheets(const std::string& text) { return prim::loadSheetBytes(text.data(), text.size()); }

// One record in the form the loader accepts: a name, width and height, then eight margins, closed
// by ';'. The margins are simply 1 to 8, so a value read back tells which field it came from.
std::string sheetRecord(const std::string& name, double w, double h)
{
    return name + "," + std::to_string(w) + "," + std::to_string(h) + ",1,2,3,4,5,6,7,8;";
}

// Reads one entry and returns its name; size and result are handed out only where the caller
// passes a pointer. The name starts as "?", so a query that writes nothing cannot pass for an
// empty name.
std::string sheetName(int index, float* w = nullptr, float* h = nullptr, int* result = nullptr)
{
    char name[16] = "?";
    float ww = 0, hh = 0;
    const int r = diInqSheet(index, name, sizeof name, &ww, &hh);
    if (w) *w = ww;
    if (h) *h = hh;
    if (result) *result = r;
    return name;
}

using Sheets = morvel::test::LibraryTest;

TEST_F(Sheets, TheShippedFileLoadsItsIsoAndAnsiSheets)
{
    int count = 0;
    diInqSheetCnt(&count);
    EXPECT_GT(count, 10);
    EXPECT_LE(count, kSheetCount);
    char name[16];
    diInqSheetPaperName(297.0f, 210.0f, name, sizeof name);
    EXPECT_STREQ(name, "A4(H)");
    // 11 x 8.5 inches at 25.4 mm each, so the table's sizes are in millimetres.
    diInqSheetPaperName(279.4f, 215.9f, name, sizeof name);
    EXPECT_STREQ(name, "A(H)");
}

TEST_F(Sheets, FiftyRecordsLoadFortyEightAndLongNamesKeepSeven)
{
    std::string text = sheetRecord("ABCDEFGHIJKL", 100, 50);
    for (int i = 1; i < 50; ++i)
        text += sheetRecord("S" + std::to_string(i), 100 + i, 50);
    ErrLogCapture log;
    EXPECT_EQ(loadSheets(text), 0);
    int count = 0;
    diInqSheetCnt(&count);
    // The table is full at 48 entries, S47 being the last one kept; S48 and S49 are dropped and
    // the load still answers 0.
    EXPECT_EQ(count, 48);
    EXPECT_EQ(sheetName(0), "ABCDEFG");
    float w = 0;
    EXPECT_EQ(sheetName(47, &w), "S47");
    EXPECT_FLOAT_EQ(w, 147.0f);
    double values[4];
    // The second argument picks the margin set: 0 gives the record's first four margins (1 to 4),
    // 1 the last four (5 to 8).
    ASSERT_EQ(diInqSheetBorderMargin(2, 0, values), 0);
    EXPECT_EQ(values[3], 4.0);
    // The lookup goes by the shortened name that was stored, not by the twelve letters in the
    // file.
    ASSERT_EQ(diInqShtBrdMrgnByName("abcdefg", 1, values), 0);  // case ignored
    EXPECT_EQ(values[0], 5.0);
    EXPECT_EQ(diInqShtBrdMrgnByName("nothing", 1, values), 1);
    // Shortened names, dropped records and an unknown name all pass without an alert.
    EXPECT_EQ(log.count(), 0);
}

TEST_F(Sheets, EmptyAndOutOfRangeEntriesAnswerTheDefaultSheet)
{
    ASSERT_EQ(loadSheets(sheetRecord("A", 10, 20) + sheetRecord("B", 10, 20)), 0);
    ErrLogCapture log;
    float w = 0, h = 0;
    int r = -1;
    // Entry 3 lies inside the table but holds no sheet: the default comes back with result 0 and
    // no alert. Index 48, one past the end, gives the same default but with result 1 and alert
    // 182.
    EXPECT_EQ(sheetName(3, &w, &h, &r), "A (H)");
    EXPECT_EQ(r, 0);
    EXPECT_FLOAT_EQ(w, 279.4f);
    EXPECT_FLOAT_EQ(h, 215.9f);
    EXPECT_EQ(log.count(), 0);
    EXPECT_EQ(sheetName(48, &w, &h, &r), "A (H)");
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 182));
    double values[4];
    EXPECT_EQ(diInqSheetBorderMargin(-1, 0, values), 1);

    // Two equal sizes answer the earlier name; an entry that is not named
    // answers nothing, even when its size matches.
    char name[16];
    diInqSheetPaperName(10, 20, name, sizeof name);
    EXPECT_STREQ(name, "A");
    diInqSheetPaperName(0, 0, name, sizeof name);
    EXPECT_STREQ(name, "Custom");
    // A later, shorter file: the old sizes stay in entries that are no longer named.
    ASSERT_EQ(loadSheets(sheetRecord("C", 30, 40)), 0);
    // Entry 0 is now C at 30 x 40, and entry 1 still holds B's 10 x 20 but no longer counts as
    // named, so the size finds no sheet.
    diInqSheetPaperName(10, 20, name, sizeof name);
    EXPECT_STREQ(name, "Custom");
}

TEST_F(Sheets, BadRecordsAndFilesFailWithTheirAlerts)
{
    ErrLogCapture log;
    // B carries nine numbers where a record needs ten: width, height and eight margins.
    EXPECT_EQ(loadSheets(sheetRecord("A", 10, 20) + "B,1,2,3,4,5,6,7,8,9;"), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 179));
    int count = 0;
    diInqSheetCnt(&count);
    EXPECT_EQ(count, 2);  // the bad entry keeps its name
    log.clear();
    EXPECT_EQ(loadSheets(sheetRecord("A", 10, 20) + "B,1,2"), 1);  // no ';' at the end
    EXPECT_TRUE(log.has("Disp.ALERT", 124));
    log.clear();
    // 301 characters stand before the ';', which is an error of its own, apart from a wrong number
    // of fields (179) or a missing end (124).
    EXPECT_EQ(loadSheets("A" + std::string(300, '1') + ";"), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 123));
    log.clear();
    EXPECT_EQ(diLoadSheetSize("NO_SUCH_SHEETS"), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 178));
    // The name is kept even though its file could not be loaded.
    EXPECT_STREQ(prim::sheetFileName(), "NO_SUCH_SHEETS");
    log.clear();
    // A name the 128-byte buffer cannot hold is refused whole.
    EXPECT_EQ(diLoadSheetSize(std::string(128, 'n').c_str()), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 178));
    // 128 letters and the closing null need 129 bytes, so nothing is copied and the name from the
    // call before stays.
    EXPECT_STREQ(prim::sheetFileName(), "NO_SUCH_SHEETS");
    EXPECT_EQ(diLoadSheetSize("DEF_SHEET"), 0);
    double scale = 0;
    EXPECT_EQ(diGetDwgScale(&scale), 0);
    EXPECT_EQ(scale, 1.0);
}

// ---- The outline ----------------------------------------------------------------------

struct TextCall {
    float x, y;
    std::string text;
};
// The device table takes plain function pointers, which cannot carry a fixture with them, so the
// recorders write to these function-level lists. They outlive a test, which is why SetUp has to
// empty them.
std::vector<TextCall>& texts()
{
    static std::vector<TextCall> t;
    return t;
}
// Each entry is one segment as x and y of its start, then x and y of its end.
std::vector<std::array<float, 4>>& lines()
{
    static std::vector<std::array<float, 4>> l;
    return l;
}
int recText(const float* p, const char* text)
{
    // The text is copied into a std::string, so the record does not depend on the caller's buffer
    // after the call.
    texts().push_back({p[0], p[1], text});
    return 0;
}
int recLine(const float* p, const float* q)
{
    lines().push_back({p[0], p[1], q[0], q[1]});
    return 0;
}

// Replaces only the text and line entries of the device; polylines still reach the recorder of
// PrimTest and are read through captured().
class SheetOutline : public PrimTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the device is touched.
        PrimTest::SetUp();
        if (HasFatalFailure())
            return;
        texts().clear();
        lines().clear();
        pub().devTable.text = recText;
        pub().devTable.line = recLine;
        // A sheet of 100 x 60 units at unit scale: 200 x 120 pixels here.
        TgPlotParam.paperWidth = 100;
        TgPlotParam.paperHeight = 60;
        TgPlotParam.unitScale = 1;
        TgPlotParam.unitFactorX = TgPlotParam.unitFactorY = 1;
    }
    static std::vector<std::string> labels()
    {
        std::vector<std::string> out;
        for (const TextCall& t : texts())
            out.push_back(t.text);
        return out;
    }
};

TEST_F(SheetOutline, WithoutMarginsOrOffsetsOnlyTheSheetAndItsLabelsAreDrawn)
{
    const float centre[2] = {200, 200};
    float sheet[4], printable[4], os[4], op[4];
    ASSERT_EQ(diInqSheetLim(centre, sheet, printable, os, op), 0);
    // The limits come as xmin, xmax, ymin, ymax in pixels. Two pixels a unit put the sides at 200
    // -/+ 100 and 200 +/- 60.
    EXPECT_EQ(sheet[0], 100);
    EXPECT_EQ(sheet[1], 300);
    EXPECT_EQ(sheet[2], 260);  // device y grows downwards
    EXPECT_EQ(sheet[3], 140);

    ASSERT_EQ(diSheet(centre), 0);
    ASSERT_EQ(captured().polylines.size(), 1u);
    // Ten floats are five x, y points, enough for the four corners and the way back to the first.
    EXPECT_EQ(captured().polylines[0].size(), 10u);
    EXPECT_TRUE(lines().empty());
    // Sides ymin, xmax, ymax, xmin, then text 11: texts 7 to 14 of "Disp.MSG".
    EXPECT_EQ(labels(), (std::vector<std::string>{"Top", "Right", "Bottom", "Left", "Sheet"}));
    EXPECT_FLOAT_EQ(texts()[0].x, 200);
    // Two pixels up from the ymin side at 260, so inside the sheet, while the xmax label stands
    // two pixels outside 300.
    EXPECT_FLOAT_EQ(texts()[0].y, 258);
    EXPECT_FLOAT_EQ(texts()[1].x, 302);
    EXPECT_FLOAT_EQ(texts()[4].x, 102);
    // The sheet text stands 12 pixels below the ymin side: 260 + 12.
    EXPECT_FLOAT_EQ(texts()[4].y, 272);
    EXPECT_EQ(rec_->count("setAttributes"), 1);
}

TEST_F(SheetOutline, MarginsAndOffsetsAddThePrintableAreaAndTheShiftedOutline)
{
    TgPlotParam.marginSwitch1 = 1;
    TgPlotParam.marginTop = TgPlotParam.marginBottom = TgPlotParam.marginLeft = TgPlotParam.marginRight = 5;
    // 10 units, so the second outline lies 20 pixels to the side.
    TgPlotParam.offsetX = 10;
    const float centre[2] = {200, 200};
    ASSERT_EQ(diSheet(centre), 0);
    EXPECT_EQ(captured().polylines.size(), 2u);
    EXPECT_EQ(lines().size(), 8u);  // four printable sides, twice
    EXPECT_EQ(labels(), (std::vector<std::string>{"Top", "Right", "Bottom", "Left", "Sheet", "Printable area",
                                                  "Offset sheet", "Offset printable area"}));
    // The ymin label stands on the printable side, 10 pixels inside.
    EXPECT_FLOAT_EQ(texts()[0].y, 248);
    EXPECT_EQ(rec_->count("setAttributes"), 2);
}

TEST_F(SheetOutline, AQuarterTurnMovesTheLabelsAndTheSheetText)
{
    TgPlotParam.rotation = 90;
    const float centre[2] = {200, 200};
    float sheet[4], printable[4], os[4], op[4];
    ASSERT_EQ(diInqSheetLim(centre, sheet, printable, os, op), 0);
    // The corners (xmin, ymin) and (xmax, ymax) turned by -90 degrees about
    // the centre: (-50, -30) goes to (-30, 50), (50, 30) to (30, -50).
    // The float turn is not exact: a pixel either way.
    EXPECT_NEAR(sheet[0], 140, 1);
    EXPECT_NEAR(sheet[1], 260, 1);
    // ymin is now the smaller pixel value: the turned corners keep their slots and are not sorted
    // again.
    EXPECT_NEAR(sheet[2], 100, 1);
    EXPECT_NEAR(sheet[3], 300, 1);
    ASSERT_EQ(diSheet(centre), 0);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Left", "Bottom", "Right", "Top", "Sheet"}));
    EXPECT_FLOAT_EQ(texts()[4].y, sheet[3] + 12);  // at the sheet's ymax value
}

TEST_F(SheetOutline, TheSheetLocationDrawsInTheGivenAttributeAndPutsTheEchoOneBack)
{
    DwireAt before{0, {1, 2, 3}, 0, 1};
    diEchoSetAttrib(before);
    TgPlotParam.sheetLocation[0] = 10;  // model units: pixel 220
    ASSERT_EQ(diShowSheetLoc(DwireAt{0, {9, 9, 9}, 0, 2}), 0);
    ASSERT_EQ(captured().polylines.size(), 1u);
    // The sheet is centred on the location: 220 less half its width of 200 pixels.
    EXPECT_FLOAT_EQ(captured().polylines[0][0], 120);
    DwireAt after{};
    diEchoGetAttrib(&after);
    // The red of the attribute set before the call, not the 9 it drew with.
    EXPECT_EQ(after.color.r, 1);
}

TEST_F(SheetOutline, ZeroUnitFactorsCountAsOne)
{
    TgPlotParam.unitFactorX = 0;
    const float centre[2] = {200, 200};
    float sheet[4], printable[4], os[4], op[4];
    ASSERT_EQ(diInqSheetLim(centre, sheet, printable, os, op), 0);
    // The same xmin as with a factor of 1.
    EXPECT_EQ(sheet[0], 100);
}

}  // namespace
}  // namespace prim_test
