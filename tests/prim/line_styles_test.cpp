// The line-style file: stipples registered with the screen device, plot
// dash strings, and the records it refuses.
#include <gtest/gtest.h>

#include <morvel/disp/definitions.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/vars.h>

#include "errlog.h"
#include "gl/library_test.h"
#include "prim/prim.h"

#include <cstring>
#include <string>

namespace {

using morvel::test::ErrLogCapture;

class LineStyles : public morvel::test::LibraryTest {
protected:
    static int load(const std::string& text) { return prim::loadLstyleBytes(text.data(), text.size()); }
    static const char* plot(int i) { return pub().plotLineStyles[i]; }
};

TEST_F(LineStyles, TheShippedFileDefinesEveryStyleAndItsPlotString)
{
    // The start-up read "DEF_STYLE": style 1 is factor 2, runs 4 and 4.
    EXPECT_EQ(LnStippleFactor[1], 2);
    EXPECT_EQ(LnStipplePtrn[1], 0x0F0F);
    EXPECT_EQ(LnStipplePtrn[0], 0xFFFF);
    for (int i = 1; i < 16; ++i)
        EXPECT_NE(plot(i)[0], '\0') << i;
    EXPECT_STREQ(plot(1), "8.000,4.000,4.000");
}

TEST_F(LineStyles, StippleAndPlotRecordsFillTheirSlots)
{
    ErrLogCapture log;
    ASSERT_EQ(load("dash,3,2,4,4; P_dash,3,10,6,4; odd,4,1,1,1,1,1,1,1,1,1,1,1,1,1,2,2;"), 0);
    EXPECT_EQ(LnStippleFactor[3], 2);
    EXPECT_EQ(LnStipplePtrn[3], 0x0F0F);
    EXPECT_EQ(std::memcmp(pub().lineStyles[3], "\x02\x04\x04", 4), 0);
    EXPECT_STREQ(plot(3), "10.000,6.000,4.000");
    // Fifteen numbers (the factor and fourteen runs) with a valid sum.
    EXPECT_EQ(LnStippleFactor[4], 1);
    EXPECT_EQ(log.count(), 0);
    // Every other style was reset to solid, every other string emptied.
    EXPECT_EQ(LnStipplePtrn[1], 0xFFFF);
    EXPECT_STREQ(plot(1), "");
    // A last record without its ';' is reported; the ones before stay.
    EXPECT_EQ(load("a,3,2,4,4; b,4,1,1"), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 124));
    EXPECT_EQ(LnStippleFactor[3], 2);
}

TEST_F(LineStyles, FactorsAbove127StayPositive)
{
    // The fuzz target's input: a factor of 200 repeats each bit 200 times.
    ASSERT_EQ(load("DASH,1,200,4,4;\nP_DASH,1,6,4,2;\nP_DOT,2,2.5,0.5,2;"), 0);
    EXPECT_EQ(LnStippleFactor[1], 200);
    EXPECT_EQ(LnStipplePtrn[1], 0x0F0F);
    ASSERT_EQ(load("max,2,255,16;"), 0);
    EXPECT_EQ(LnStippleFactor[2], 255);
}

TEST_F(LineStyles, SixteenNumbersFitTheLargerPatternAndSeventeenAreRefused)
{
    ErrLogCapture log;
    // The factor, fourteen runs of 1 and one of 2: sum 16.
    std::string sixteen = "s,5,1";
    for (int i = 0; i < 14; ++i)
        sixteen += ",1";
    sixteen += ",2";
    EXPECT_EQ(load(sixteen + ";"), 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(pub().lineStyles[5])), 16u);
    EXPECT_EQ(LnStipplePtrn[5], 0xD555);
    EXPECT_EQ(load(sixteen + ",0;"), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 143));
}

struct BadRecord {
    const char* name;
    const char* text;
    int alert;
};

void PrintTo(const BadRecord& b, std::ostream* os) { *os << b.name; }

class LineStyleRefusals : public LineStyles, public ::testing::WithParamInterface<BadRecord> {};

// Each refused record ends the load; the record before it stays, the one
// after it is not read.
TEST_P(LineStyleRefusals, RefusedRecordsLogTheirAlertAndEndTheLoad)
{
    const BadRecord& b = GetParam();
    ErrLogCapture log;
    const std::string text = std::string("first,2,1,1,1; ") + b.text + " after,6,2,1,1;";
    EXPECT_EQ(load(text), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", b.alert)) << b.text;
    EXPECT_EQ(LnStipplePtrn[2], 0x5555);  // kept
    EXPECT_EQ(LnStippleFactor[6], 1);     // not read
}

const BadRecord kRefused[] = {
    {"RunsOfSeven", "a,3,1,4,3;", 191},
    {"NegativeRunSum", "a,3,1,-4;", 191},
    // 252 read as a signed byte is -4: 4 + 4 + 252 would sum to 4.
    {"RunByteOf252", "a,3,1,4,4,252;", 191},
    {"IndexSixteen", "a,16,1,1;", 142},
    {"PlotIndexSixteen", "P_a,16,1,1;", 142},
    {"NoSecondComma", "a,3;", 124},
    {"PlotNoSecondComma", "P_a,3;", 124},
    {"DashesShortOfThePeriod", "P_a,3,10,6,3;", 193},
    {"NanPeriod", "P_a,3,nan,1;", 193},
    {"PlotStringOf128", "P_a,3,1e120,1e120;", 192},
};

INSTANTIATE_TEST_SUITE_P(Records, LineStyleRefusals, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineStyles, PlotStringsThatWouldReach128CharactersAreRefused)
{
    // 1e120 prints as 121 digits and ".000": 125 characters; with ",0.000"
    // the string would reach 131.
    EXPECT_EQ(load("P_a,3,1e120;"), 1);  // no dashes: the sum differs
    ErrLogCapture log;
    EXPECT_EQ(load("P_a,3,1e119,1e119;"), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 192));
    EXPECT_EQ(load("P_a,3,1e50,1e50;"), 0);
    EXPECT_EQ(std::strlen(plot(3)), 2 * (51 + 4) + 1);
}

TEST_F(LineStyles, AMissingFileChangesNothing)
{
    ErrLogCapture log;
    char name[128] = "NO_SUCH_STYLE";
    EXPECT_EQ(diLoadLstyle(name), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 140));
    EXPECT_EQ(LnStippleFactor[1], 2);
    EXPECT_STREQ(plot(1), "8.000,4.000,4.000");
    EXPECT_EQ(diSetLstyleDef(-1, "\x01\x01"), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 142));
}

}  // namespace
