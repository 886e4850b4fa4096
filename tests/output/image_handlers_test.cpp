// The image library's errors and warnings reach the core error log with the
// texts the forwarders build; reasonless reports become display alerts
// (checked by handle: the display catalogue is loaded by start-up).
#include <morvel/core.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/image_handlers.h>

#include <magick/MagickCore.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "support/errlog.h"

namespace {

// Entry of the "Tools.ALERT" catalogue under which reports that carry a reason are logged.
constexpr int kImageLogEntry = 199;

class ImageHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(TqConfigSet("Tq.ErrorLog", "./errors.log"), 0);
    }

    static std::string logText()
    {
        TqErrDisplay();  // flushes the log file
        std::ifstream in("./errors.log");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

TEST_F(ImageHandlers, ErrorCarriesReasonDescriptionAndSystemText)
{
    morvel::test::ErrLogCapture log;
    // Set directly before the call, because the handler adds the system's text for the current
    // errno and another call in between could change it.
    errno = ENOENT;
    imageErrorHandler(425, "unable to open image", "part.png");
    EXPECT_TRUE(log.has("Tools.ALERT", kImageLogEntry));
    std::string text = logText();
    EXPECT_NE(text.find("unable to open image (part.png) [No such file or directory]"), std::string::npos) << text;
}

TEST_F(ImageHandlers, OptionErrorAndWarningLeaveTheSystemTextOut)
{
    // errno is set here as well, so a missing bracket shows that the handler left the system text
    // out by choice, not for want of an error.
    errno = ENOENT;
    imageErrorHandler(410, "unrecognized option", nullptr);
    imageWarningHandler(300, "profile ignored", "icc");
    std::string text = logText();
    EXPECT_NE(text.find("unrecognized option"), std::string::npos) << text;
    EXPECT_EQ(text.find("unrecognized option ["), std::string::npos) << text;
    EXPECT_NE(text.find("warning: profile ignored (icc)"), std::string::npos) << text;
    EXPECT_EQ(text.find("(icc) ["), std::string::npos) << text;
}

TEST_F(ImageHandlers, LongTextsAreCutToTheMessageBuffer)
{
    std::string reason(600, 'r');
    std::string description(600, 'd');
    imageErrorHandler(425, reason.c_str(), description.c_str());
    std::string text = logText();
    // The two searches together fix the cut at exactly 255 characters: a run of 255 is there, a
    // run of 256 is not.
    EXPECT_NE(text.find(std::string(255, 'r')), std::string::npos);
    EXPECT_EQ(text.find(std::string(256, 'r')), std::string::npos);
    // This searches the whole log for a single letter, so any other text in the log that contains
    // a "d" would fail it too.
    EXPECT_EQ(text.find('d'), std::string::npos) << "the description starts past the buffer";
}

TEST_F(ImageHandlers, ReasonlessReportsBecomeDisplayAlerts)
{
    // The reports must appear as entries 197 and 198 of the display catalogue, with nothing under
    // the entry used for reports with a reason.
    morvel::test::ErrLogCapture log;
    imageErrorHandler(425, nullptr, "ignored");
    imageWarningHandler(300, nullptr, nullptr);
    EXPECT_TRUE(log.has(TqDispErrID(), 197));
    EXPECT_TRUE(log.has(TqDispErrID(), 198));
    EXPECT_FALSE(log.has("Tools.ALERT", kImageLogEntry));
}

TEST_F(ImageHandlers, InstalledForwardersReceiveTheImageLibrarysExceptions)
{
    MagickCoreGenesis(nullptr, MagickFalse);
    diImageHandlersInstall();
    morvel::test::ErrLogCapture log;
    ExceptionInfo* exception = AcquireExceptionInfo();
    // CatchException passes what is stored to the installed handler for its severity and then
    // clears it. The count of two below therefore also shows that the second call does not report
    // the first exception again.
    ThrowMagickException(exception, GetMagickModule(), FileOpenError, "unable to open", "`%s'", "x.png");
    CatchException(exception);
    ThrowMagickException(exception, GetMagickModule(), CoderWarning, "odd chunk", "`%s'", "y.png");
    CatchException(exception);
    DestroyExceptionInfo(exception);
    MagickCoreTerminus();
    ASSERT_EQ(log.count(), 2);
    std::string text = logText();
    // Here the tag and the formatted argument arrive joined by a blank, without the parentheses
    // that a separate description gets in the direct calls above.
    EXPECT_NE(text.find("error: unable to open `x.png'"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: odd chunk `y.png'"), std::string::npos) << text;
}

} // namespace
