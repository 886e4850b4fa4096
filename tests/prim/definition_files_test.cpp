// The record reader, the point-marker file and table, marker scaling and
// the point primitive drawing markers.
#include "prim_test.h"

#include <morvel/disp/definitions.h>

#include "prim/prim.h"

#include <cstring>
#include <string>

namespace prim_test {
namespace {

using morvel::test::ErrLogCapture;

std::vector<std::string> records(const std::string& text, int size, int* last)
{
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::vector<std::string> out;
    std::string buf(size_t(size), '\0');
    while ((*last = diNextLine(f, &buf[0], size)) == 0)
        out.emplace_back(buf.c_str());
    std::fclose(f);
    return out;
}

int loadMarkers(const std::string& text) { return prim::loadPmarkBytes(text.data(), text.size()); }

std::vector<float> marker(int index)
{
    const TsDpMark& m = TgDpMark[index];
    if (!m.values)
        return {};
    return std::vector<float>(m.values, m.values + m.bytes / 4);
}

// The alerts need the display catalogues: the library is started.
using RecordReader = morvel::test::LibraryTest;
using MarkerFile = morvel::test::LibraryTest;

TEST_F(RecordReader, DropsWhiteSpaceAndCommentsAndEndsRecordsAtSemicolons)
{
    int last = 0;
    // A comment ends at its line or at a ';', whose rest is the next record.
    const auto got = records("a, 1 2 ,\n 3;\n# note ; b,4;\r\n# whole line\n;c;  ", 64, &last);
    EXPECT_EQ(got, (std::vector<std::string>{"a,12,3", "b,4", "", "c"}));
    EXPECT_EQ(last, 1);
}

TEST_F(RecordReader, RecordsUpToOneLessThanTheBufferAndReportsTheRest)
{
    ErrLogCapture log;
    int last = 0;
    EXPECT_EQ(records(std::string(15, 'x') + ";", 16, &last).size(), 1u);
    EXPECT_FALSE(log.has("Disp.ALERT", 123));
    EXPECT_TRUE(records(std::string(16, 'x') + ";", 16, &last).empty());
    EXPECT_TRUE(log.has("Disp.ALERT", 123));
    // A last record without its ';' is reported, not lost in silence; a
    // last comment is no record.
    log.clear();
    EXPECT_EQ(records("a;b", 16, &last), std::vector<std::string>{"a"});
    EXPECT_TRUE(log.has("Disp.ALERT", 124));
    log.clear();
    EXPECT_EQ(records("a;# end", 16, &last), std::vector<std::string>{"a"});
    EXPECT_EQ(log.count(), 0);
}

TEST_F(MarkerFile, ReadsTheTableAndSpreadRecordsReadAsTheirWhole)
{
    ErrLogCapture log;
    const std::string packed = "MAX_REALS,16;dot,5,1,5,0,0,12;line,2,1,2,0,0,1,1;";
    const std::string spread = "MAX_REALS , 1\n6 ;\n# the dot\ndot , 5, 1, 5, 0, 0, 1 2 ;\n"
                               "line,2,\n 1,2,0,0,\t1,1;\nline,2,1,2,0,0,1,1;";
    for (const std::string& text : {packed, spread}) {
        ASSERT_EQ(loadMarkers(text), 0);
        EXPECT_EQ(marker(5), (std::vector<float>{1, 5, 0, 0, 12}));
        EXPECT_EQ(TgDpMark[5].bytes, 20u);
        EXPECT_EQ(marker(2), (std::vector<float>{1, 2, 0, 0, 1, 1}));
        EXPECT_EQ(TgDpMarkBuf.bytes, 64u);
        EXPECT_TRUE(marker(0).empty());
    }
    EXPECT_EQ(log.count(), 0);
}

struct MarkerCase {
    const char* name;
    std::string text;
    int result;
    int alert;                       // 0: none logged
    std::vector<float> marker3;      // what index 3 holds afterwards
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

const std::string kGood3 = "MAX_REALS,8;keep,3,0,9;";

const MarkerCase kMarkerCases[] = {
    {"MaxRealsBelowFour", "MAX_REALS,3;m,3,0;", 1, 124, {}},
    {"KeywordIsCaseSensitive", "max_reals,8;m,3,0;", 1, 124, {}},
    {"MaxRealsBeyondTheIntRange", "MAX_REALS,99999999999;m,3,0;", 1, 124, {}},
    {"FourValuesAtMaxRealsFour", "MAX_REALS,4;m,3,1,1,0,0;", 1, 124, {}},
    {"ThreeValuesAtMaxRealsFour", "MAX_REALS,4;m,3,0,1,1;", 0, 0, {0, 1, 1}},
    {"IndexNineteenDropsEarlierMarkers", kGood3 + "m,19,0;", 1, 125, {}},
    {"IndexMinusOne", kGood3 + "m,-1,0;", 1, 125, {}},
    {"SingleComma", kGood3 + "m,3;", 1, 124, {}},
    {"EmptyValuePartIsOneZero", "MAX_REALS,8;m,3,;", 0, 0, {0}},
    {"TrailingCommaAddsAZero", "MAX_REALS,8;m,3,0,;", 0, 0, {0, 0}},
    // A record of 4,095 characters needs no room for an appended ','.
    {"RecordOfTheWholeBufferLessOne", "MAX_REALS,8;m,3," + std::string(4091, '0') + ";", 0, 0, {0}},
    {"LaterRecordReplaces", kGood3 + "m,3,0,7;", 0, 0, {0, 7}},
    // Every marker is walked with the stream's operand counts.
    {"CommandRunningPastItsValues", kGood3 + "m,4,1,3,5,0,0;", 1, 124, {}},
    {"NegativeCommandCount", kGood3 + "m,4,-2;", 1, 124, {}},
    {"NoFirstRecord", "# nothing", 1, 122, {}},
    {"FirstRecordTooLong", "MAX_REALS," + std::string(4090, '1') + ";", 1, 122, {}},
    {"LaterRecordTooLongKeepsTheMarkersBefore", kGood3 + "m,3" + std::string(4094, '0') + ";", 1, 123, {0, 9}},
    {"LastRecordWithoutSemicolonKeepsTheMarkersBefore", kGood3 + "m,4,0", 1, 124, {0, 9}},
};

class MarkerCases : public morvel::test::LibraryTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerCases, LoadAnswersAndLogsAsTheRecordsDecide)
{
    const MarkerCase& c = GetParam();
    ErrLogCapture log;
    EXPECT_EQ(loadMarkers(c.text), c.result);
    if (c.alert)
        EXPECT_TRUE(log.has("Disp.ALERT", c.alert));
    else
        EXPECT_EQ(log.count(), 0);
    EXPECT_EQ(marker(3), c.marker3);
    diFreePmark();
}

INSTANTIATE_TEST_SUITE_P(Files, MarkerCases, ::testing::ValuesIn(kMarkerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarkerFile, AFirstRecordOfTheWholeBufferLessOneIsRead)
{
    // "MAX_REALS," and 4,085 digits of 8 make 4,095 characters: read, but
    // the number is beyond the int range.
    ErrLogCapture log;
    EXPECT_EQ(loadMarkers("MAX_REALS," + std::string(4085, '8') + ";"), 1);
    EXPECT_FALSE(log.has("Disp.ALERT", 123));
    EXPECT_TRUE(log.has("Disp.ALERT", 124));
    // A large "MAX_REALS" allocates no more than a record can fill.
    EXPECT_EQ(loadMarkers("MAX_REALS,1000000;m,3,0;"), 0);
    EXPECT_EQ(TgDpMarkBuf.bytes, 4u * 4096);
    diFreePmark();
    EXPECT_EQ(TgDpMarkBuf.values, nullptr);
    EXPECT_EQ(diFreePmark(), 0);  // a second release finds nothing
}

using Markers = PrimTest;

TEST_F(Markers, TheShippedFileDefinesAllNineteenMarkers)
{
    for (int t = 0; t < kDpMarkCount; ++t) {
        EXPECT_NE(TgDpMark[t].values, nullptr) << t;
        unsigned size = 0;
        ASSERT_EQ(prim::copiousSize(TgDpMark[t].values, TgDpMark[t].bytes / 4, &size), 0) << t;
    }
}

TEST_F(Markers, ScalingFollowsTheExtentAndTheCacheAnswersRepeatedRequests)
{
    ASSERT_EQ(loadMarkers("MAX_REALS,32;c,5,2,5,2,4,1,6,1,1,2,0.5,1.5;"), 0);
    view().extent = 200;
    ASSERT_EQ(diGetPmark(5, 3), 0);
    const std::vector<float> at25(TgDpMarkBuf.values, TgDpMarkBuf.values + 12);
    EXPECT_EQ(at25, (std::vector<float>{2, 5, 5, 10, 2.5, 6, 2.5, 2.5, 5, 0.5, 1.5, 0}));
    // Asked again at the same extent the scratch is not touched.
    TgDpMarkBuf.values[2] = -1;
    EXPECT_EQ(diGetPmark(5, 3), 0);
    EXPECT_EQ(TgDpMarkBuf.values[2], -1);
    view().extent = 100;
    ASSERT_EQ(diGetPmark(5, 3), 0);
    EXPECT_EQ(TgDpMarkBuf.values[2], 2.5f);  // centre x 2 at 1.25
    EXPECT_EQ(TgDpMarkBuf.values[9], 0.5f);  // the arc's angles stay
    EXPECT_EQ(TgDpMarkBuf.values[10], 1.5f);
}

TEST_F(Markers, FailedScalingLogsItsReasonAndLeavesNoStaleCache)
{
    ASSERT_EQ(loadMarkers("MAX_REALS,32;c,5,1,5,2,4,1;"), 0);
    ErrLogCapture log;
    EXPECT_EQ(diGetPmark(19, 0), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 125));
    EXPECT_EQ(diGetPmark(-1, 0), 1);
    EXPECT_EQ(diGetPmark(6, 0), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 129));

    ASSERT_EQ(diGetPmark(5, 0), 0);
    // A host that writes a bad count into the exported table: the failure
    // must not leave the cache claiming the scratch for marker 5.
    const float original = TgDpMark[5].values[0];
    TgDpMark[5].values[0] = 600000;
    TgDpMarkBuf.values[0] = 0;
    log.clear();
    // The cached request is answered at once; a new size copies and fails.
    EXPECT_EQ(diGetPmark(5, 1), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 136));
    TgDpMark[5].values[0] = original;
    ASSERT_EQ(diGetPmark(5, 0), 0);
    EXPECT_EQ(TgDpMarkBuf.values[0], 1.0f);
    EXPECT_EQ(TgDpMarkBuf.values[2], 2.0f * 200 * 0.005f);
}

TEST_F(Markers, PointPrimitiveDrawsTheMarkerStreamAndNothingWithoutOne)
{
    // Type 5 of the shipped file is a circle; type 0 on the screen is a plain point.
    pub().drawClass = 2;
    _Dpoint3 p{{0, {255, 0, 0}, 5, 2}, 1, 2, 3};
    EXPECT_EQ(drPoint3(&p), 0);
    EXPECT_EQ(rec_->count("circle2"), 1);
    rec_->clear();
    diFreePmark();
    EXPECT_EQ(drPoint3(&p), 0);
    EXPECT_TRUE(rec_->calls().empty());
}

}  // namespace
}  // namespace prim_test
