/*
 * Checks the module log, the module's start and exit, the fallback buffer manager and the
 * exception type. The log writes to ./log.txt, and the tests read it back through readLog while
 * the log is still open, so each message has to reach the file at once. The tests share that path
 * and the static pointers of Module, so they cannot run side by side in one folder, and a test
 * that calls diModInit ends with diModExit.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <morvel/disp/exception.h>
#include <morvel/disp/module.h>

namespace {

std::string readLog()
{
    std::ifstream file("./log.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ModuleLog, StartsTheFileAndKeepsLevelsTwoAndAbove)
{
    {
        std::ofstream old("./log.txt");
        old << "left over\n";
    }
    HbDi::ModuleLog log;
    EXPECT_EQ(readLog(), "Log start:\n");

    log.debug("debug %d", 0);
    // Level 1 and debug are dropped, while warn and error reach the file just as print does at
    // level 2.
    log.print(1, "level %d", 1);
    log.warn("warn %s", "two");
    log.print(2, "level %d", 2);
    log.error("error %d", 3);
    EXPECT_EQ(readLog(), "Log start:\nwarn two\nlevel 2\nerror 3\n");
}

TEST(ModuleLog, CutsALongMessageTo2047Characters)
{
    HbDi::ModuleLog log;
    const std::string longText(3000, 'x');
    log.error("%s", longText.c_str());
    EXPECT_EQ(readLog(), "Log start:\n" + std::string(2047, 'x') + "\n");
}

TEST(ModuleLog, InitTwiceKeepsTheLogAndExitTwiceIsHarmless)
{
    diModExit();  // nothing made yet
    EXPECT_EQ(diModInit(), 1);
    ASSERT_NE(HbDi::Module::_moduleLog, nullptr);
    ASSERT_NE(HbDi::Module::_bufferManager, nullptr);
    HbDi::ModuleLog* log = HbDi::Module::_moduleLog;
    HbDi::BufferManager* manager = HbDi::Module::_bufferManager;
    log->warn("kept");

    // The second start has to keep the existing objects: a fresh log would empty the file and lose
    // the line written above.
    EXPECT_EQ(diModInit(), 1);
    EXPECT_EQ(HbDi::Module::_moduleLog, log);
    EXPECT_EQ(HbDi::Module::_bufferManager, manager);
    EXPECT_EQ(readLog(), "Log start:\nkept\n");

    diModExit();
    EXPECT_EQ(HbDi::Module::_moduleLog, nullptr);
    EXPECT_EQ(HbDi::Module::_bufferManager, nullptr);
    diModExit();
}

TEST(ModuleLog, BufManWithoutContextWarnsAndFallsBack)
{
    ASSERT_EQ(diModInit(), 1);
    ASSERT_EQ(HbDi::Context::currentContext(), nullptr);
    EXPECT_EQ(&HbDi::Module::bufMan(), HbDi::Module::_bufferManager);
    EXPECT_EQ(readLog(), "Log start:\ncurrent context is null\n");

    HbDi::Context context;
    // With a context current, its own manager is returned instead of the module's.
    context.makeCurrent();
    EXPECT_EQ(&HbDi::Module::bufMan(), context.resource()->bufferManager());
    diModExit();
}

TEST(TqException, CarriesMessageLineAndFile)
{
    try {
        TQ_THROW("Unknown shader type");
        FAIL() << "nothing thrown";
    } catch (const TQ::TqException& e) {
        EXPECT_STREQ(e.what(), "Unknown shader type");
        EXPECT_GT(e.line, 0);
        EXPECT_NE(e.file.find("module_log_test"), std::string::npos);
        TQ::TqException copy(e);
        EXPECT_STREQ(copy.what(), "Unknown shader type");
        EXPECT_EQ(copy.line, e.line);
        EXPECT_EQ(copy.file, e.file);
    }
    // A null message is replaced by a fixed text, so what() still gives a string.
    const TQ::TqException empty(nullptr, 101, "glsl_program.cpp");
    EXPECT_STREQ(empty.what(), "Unknown exception");
    // Caught as the standard base too.
    const std::exception& base = empty;
    EXPECT_STREQ(base.what(), "Unknown exception");
}

}  // namespace
