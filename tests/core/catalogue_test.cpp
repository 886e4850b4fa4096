/*
 * Exercises the message catalogues and the error log through the library's C calls. Loading a
 * catalogue by name yields a handle; handle and number together select a text, and logging a
 * number puts an entry in the history and a line in the file set under Tq.ErrorLog. Some tests use
 * the catalogues that come with the library, while those on OwnHome write their own first and then
 * load them. Handles, history and configuration outlast a single call, so later steps in a test
 * build on earlier ones.
 */
#include <morvel/core.h>

#include "support/errlog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, so a missing log shows up as a failed search
// for its lines.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A home of the test's own, with catalogues written by the test.
class OwnHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = fs::current_path() / "home";
        fs::create_directories(home / "supp");
        // Catalogue names are looked up in the supp folder below MORVEL_HOME, so it must point
        // here before a test loads its files.
        setenv("MORVEL_HOME", home.c_str(), 1);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load. An existing file is overwritten, which the reload test relies on.
    void write(const std::string& name, const std::string& text) { std::ofstream(home / "supp" / name) << text; }
    fs::path home;
};

TEST(Catalogue, NumberedAlertReachesTheHistory)
{
    // The capture is set up before anything is logged, so that the count covers just this test's
    // entries.
    morvel::test::ErrLogCapture log;
    int handle = 0;
    ASSERT_EQ(TqErrLoadFile("Disp.ALERT", &handle), 0);
    EXPECT_GT(handle, 0);
    EXPECT_EQ(TqErrLogNum(handle, 102, "", 0), 0);
    ASSERT_EQ(log.count(), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 102));
    EXPECT_TRUE(log.has(handle, 102));
    EXPECT_FALSE(log.has("Disp.ALERT", 103));
    EXPECT_STREQ(TqErrCatalogName(handle), "Disp.ALERT");
}

TEST(Catalogue, EveryModuleCatalogueLoads)
{
    const char* names[] = {"Disp.ALERT", "Disp.MSG", "Gl.ALERT",  "Gl.MSG",   "Glw.ALERT", "Glw.MSG",
                           "Emf.ALERT",  "Emf.MSG",  "Eps.ALERT", "Eps.MSG",  "Hpgl.ALERT", "Hpgl.MSG",
                           "Img.ALERT",  "Img.MSG",  "Pcl.ALERT", "Pcl.MSG",  "Tools.ALERT"};
    for (const char* name : names) {
        int handle = 0;
        EXPECT_EQ(TqMsgLoadFile(name, &handle), 0) << name;
        EXPECT_STREQ(TqErrCatalogName(handle), name);
    }
}

// The numbers the libraries log or show must all have a text.
TEST(Catalogue, TextsForTheNumbersInUse)
{
    struct {
        const char* catalogue;
        std::vector<int> numbers;
    } uses[] = {
        {"Disp.ALERT", {102, 103, 105, 106, 107, 110, 113, 122, 123, 124, 125, 128, 129, 134, 136, 140, 142,
                        143, 150, 152, 160, 172, 173, 174, 178, 179, 182, 191, 192, 193, 194, 197, 198, 200,
                        201, 202}},
        {"Disp.MSG", {7, 8, 9, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 25}},
        {"Img.MSG", {7, 8}},
        {"Tools.ALERT", {TQ_TOOLS_SYSTEM_ERROR, TQ_TOOLS_CATALOGUE_MISSING, TQ_TOOLS_LIST_SIZE,
                         TQ_TOOLS_NESTED_TOO_DEEP, 199}},
    };
    for (const auto& use : uses) {
        int handle = 0;
        ASSERT_EQ(TqMsgLoadFile(use.catalogue, &handle), 0);
        // TqMsg answers an empty text for a number it doesn't know, so a non-empty one proves that
        // the catalogue has the entry. A number newly used by a library belongs in the table
        // above.
        for (int n : use.numbers)
            EXPECT_STRNE(TqMsg(handle, n), "") << use.catalogue << " " << n;
    }
    EXPECT_STREQ(TqMsg(TqToolsErrID(), 71), "Hierarchical polyline nested too deep");
}

TEST(Catalogue, UnknownHandlesAnswerEmptyTexts)
{
    // The answer is an empty string and not null, for zero, negative and unissued handles alike,
    // so callers can print it without a check.
    EXPECT_STREQ(TqMsg(0, 102), "");
    EXPECT_STREQ(TqMsg(-5, 1), "");
    EXPECT_STREQ(TqMsg(12345, 1), "");
    EXPECT_STREQ(TqErrCatalogName(12345), "");
    int handle = 0;
    ASSERT_EQ(TqMsgLoadFile("Disp.MSG", &handle), 0);
    EXPECT_STREQ(TqMsg(handle, 9999), "");

    morvel::test::ErrLogCapture log;
    // The nonzero result tells the caller that the handle names no catalogue, but the entry still
    // goes into the history.
    EXPECT_NE(TqErrLogNum(12345, 7, "", 0), 0);
    EXPECT_EQ(log.count(), 1); // still kept, never dropped
}

TEST_F(OwnHome, MissingCatalogueFailsAndIsLogged)
{
    morvel::test::ErrLogCapture log;
    // An odd start value shows that a failed load leaves the handle as it was.
    int handle = -7;
    EXPECT_NE(TqErrLoadFile("Nope.ALERT", &handle), 0);
    EXPECT_EQ(handle, -7);
    // The failed load logs its own alert, under the tools catalogue and not under the missing
    // name.
    EXPECT_TRUE(log.has("Tools.ALERT", TQ_TOOLS_CATALOGUE_MISSING));
}

TEST_F(OwnHome, NamesThatLeaveTheSupportFolderAreRefused)
{
    write("Ok.MSG", "1 fine\n");
    // Both files really exist, so the refusals below come from the form of the name and not from a
    // missing file. Even the absolute path of a file inside the support folder is refused.
    std::ofstream(home / "Outside.MSG") << "1 outside\n";
    int handle = -7;
    EXPECT_NE(TqMsgLoadFile("../Outside.MSG", &handle), 0);
    EXPECT_NE(TqMsgLoadFile((home / "supp" / "Ok.MSG").c_str(), &handle), 0);
    EXPECT_NE(TqMsgLoadFile("..", &handle), 0);
    EXPECT_NE(TqMsgLoadFile("", &handle), 0);
    EXPECT_NE(TqMsgLoadFile(nullptr, &handle), 0);
    EXPECT_EQ(handle, -7);
}

TEST_F(OwnHome, FileSyntaxAndReload)
{
    // A line is a number, blanks and a text. Blanks and a carriage return at the ends are trimmed
    // while inner blanks stay. A bare 6, a 7 run into letters and a line starting with a word give
    // no text, and of the two lines for 9 the later wins.
    write("Test.MSG", "# comment\n"
                      "\n"
                      "  5   Five with   inner spaces  \r\n"
                      "6\n"
                      "7x not a number\n"
                      "abc 8\n"
                      "-3 negative\n"
                      "9 first\n"
                      "9 second\n");
    int handle = 0;
    ASSERT_EQ(TqMsgLoadFile("Test.MSG", &handle), 0);
    EXPECT_STREQ(TqMsg(handle, 5), "Five with   inner spaces");
    EXPECT_STREQ(TqMsg(handle, 6), "");
    EXPECT_STREQ(TqMsg(handle, 7), "");
    EXPECT_STREQ(TqMsg(handle, 8), "");
    EXPECT_STREQ(TqMsg(handle, 9), "second");

    write("Test.MSG", "5 changed\n");
    int again = 0;
    ASSERT_EQ(TqMsgLoadFile("Test.MSG", &again), 0);
    // Loading a name again keeps its handle and replaces the whole content: 5 has the new text and
    // 9 is gone.
    EXPECT_EQ(again, handle);
    EXPECT_STREQ(TqMsg(handle, 5), "changed");
    EXPECT_STREQ(TqMsg(handle, 9), "");

    EXPECT_EQ(TqMsgFree(), 0);
    // Freeing drops the texts but not the registration, so the handle still knows its catalogue's
    // name.
    EXPECT_STREQ(TqMsg(handle, 5), "");
    EXPECT_STREQ(TqErrCatalogName(handle), "Test.MSG");
}

// Found by fuzzing the catalogue reader: an entry holding a NUL byte read
// back cut short there. Such lines are no text and are skipped.
TEST_F(OwnHome, EntriesHoldingANulByteAreSkipped)
{
    const char text[] = "1 text\0cut\n2 fine\n3 first\n3 second\0\n";
    // write() takes an explicit length because streaming the array would stop at the first NUL.
    // The 1 subtracted leaves out the literal's own terminator.
    std::ofstream(home / "supp" / "Nul.MSG", std::ios::binary).write(text, sizeof text - 1);
    int handle = 0;
    ASSERT_EQ(TqMsgLoadFile("Nul.MSG", &handle), 0);
    EXPECT_STREQ(TqMsg(handle, 1), "");
    EXPECT_STREQ(TqMsg(handle, 2), "fine");
    // The later line for 3 holds a NUL and is skipped, so it doesn't replace the earlier one.
    EXPECT_STREQ(TqMsg(handle, 3), "first");
}

TEST_F(OwnHome, LogLinesGoToTheConfiguredFileAndTextsAreNeverFormats)
{
    write("Test.ALERT", "40 Something failed\n");
    int handle = 0;
    ASSERT_EQ(TqErrLoadFile("Test.ALERT", &handle), 0);
    const std::string logPath = (fs::current_path() / "errors.log").string();
    TqConfigSet("Tq.ErrorLog", logPath.c_str());

    morvel::test::ErrLogCapture log;
    // The extra text of TqErrLogNum is copied as it stands, so its percent signs must reach the
    // file unchanged. TqErrLogFmt does expand its format, but not percent signs inside an
    // argument.
    TqErrLogNum(handle, 40, "%s%n%x", 0);
    TqErrLogFmt(handle, 40, "file %s line %d", 0, "a.txt", 12);
    // The catalogue has no text for 41, so the line holds only the formatted part after the
    // number.
    TqErrLogFmt(handle, 41, "%s", 0, "100% sure");
    // Set directly before the call, since other library calls may change errno and TqErrLogSys
    // turns it into the reason text.
    errno = ENOENT;
    TqErrLogSys("/no/such/file", "", 0);
    TqErrLogMsg(199, 1, "", 0, "bad header");
    // Counts the entries not yet displayed: five calls were logged above, and a second call finds
    // nothing new.
    EXPECT_EQ(TqErrDisplay(), 5);
    EXPECT_EQ(TqErrDisplay(), 0);

    const std::string text = readAll(logPath);
    EXPECT_NE(text.find("Test.ALERT 40: Something failed: %s%n%x\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Test.ALERT 40: Something failed: file a.txt line 12\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Test.ALERT 41: 100% sure\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/no/such/file: No such file or directory"), std::string::npos) << text;
    EXPECT_NE(text.find("Tools.ALERT 199:"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: bad header"), std::string::npos) << text;

    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 5u);
    // Entries run from oldest to newest, so index 2 is the third call.
    EXPECT_EQ(entries[2].number, 41);
    EXPECT_EQ(entries[3].catalogue, "Tools.ALERT");
    EXPECT_EQ(entries[3].number, TQ_TOOLS_SYSTEM_ERROR);
    EXPECT_EQ(entries[4].number, 199);

    int h = 0, n = 0;
    // Five entries have the indices 0 to 4, so 5 is the first one refused.
    EXPECT_NE(TqErrHistoryGet(5, &h, &n), 0);
    EXPECT_NE(TqErrHistoryGet(-1, &h, &n), 0);
    TqErrHistoryClear();
    EXPECT_EQ(TqErrHistoryCount(), 0);
}

// The history keeps the newest entries only, however many are logged.
TEST(Catalogue, HistoryKeepsTheNewestEntries)
{
    TqConfigSet("Tq.ErrorLog", "history.log");  // not thousands of lines on stderr
    morvel::test::ErrLogCapture log;
    const int logged = TQ_ERR_HISTORY_KEPT + 1000;
    // Handle -1 names no catalogue, yet the entries are kept. The loop counter serves as the
    // number, so each entry tells when it was logged. The first 1000, numbered 0 to 999, are
    // pushed out, and index 0 then holds 1000.
    for (int i = 0; i < logged; ++i)
        TqErrLogNum(-1, i, "", 0);
    ASSERT_EQ(TqErrHistoryCount(), TQ_ERR_HISTORY_KEPT);
    int h = 0, n = 0;
    ASSERT_EQ(TqErrHistoryGet(0, &h, &n), 0);
    EXPECT_EQ(n, 1000);  // the oldest kept
    ASSERT_EQ(TqErrHistoryGet(TQ_ERR_HISTORY_KEPT - 1, &h, &n), 0);
    EXPECT_EQ(n, logged - 1);
    // Removes the setting so that it can't redirect the log of code that runs later in this
    // process.
    TqConfigClear("Tq.ErrorLog");
}

} // namespace
