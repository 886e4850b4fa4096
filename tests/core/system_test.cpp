/*
 * Checks the escape hooks, the clock functions and the registry, which is kept in text files. The
 * first two groups work on process-wide state, so each test puts back the flags or the clock it
 * changed. The registry tests give each test its own configuration folder, write through
 * TqRegistrySet and read the resulting file directly.
 */
#include <morvel/core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(Escape, DefaultHooksReportTheFlagUnlessDisabled)
{
    TqEscStart();
    EXPECT_EQ(TqEscCheck(), 0);
    TgEscapeFlag = 1;
    EXPECT_NE(TqEscCheck(), 0);
    // Disabling hides the flag without clearing it, so both are reset below.
    TgEscapeDisable = 1;
    EXPECT_EQ(TqEscCheck(), 0);
    TgEscapeDisable = 0;
    TgEscapeFlag = 0;
    EXPECT_EQ(TqEscCnt(), 0);
    TqEscEnd();
}

double gFake = 0;
// The time under test is a global that this function returns, so a test moves the clock by
// assigning gFake.
double fakeClock() { return gFake; }

TEST(Time, EveryTimeFunctionReadsTheReplaceableClock)
{
    // A quarter has an exact binary form, so the comparisons need no tolerance.
    gFake = 1700000000.25;
    TqTimeSetClock(fakeClock);
    EXPECT_EQ(TqTime(), 1700000000.25);
    TsTimeVal tv{};
    ASSERT_EQ(TqGetTimeOfDay(&tv), 0);
    EXPECT_EQ(tv.tv_sec, 1700000000);
    EXPECT_EQ(tv.tv_usec, 250000);

    // 0.9999999 s is 999999.9 microseconds, which rounds to 1000000. That has to carry into the
    // seconds, because tv_usec must stay below a million.
    gFake = 41.9999999;  // rounds up to the next whole second
    ASSERT_EQ(TqGetTimeOfDay(&tv), 0);
    EXPECT_EQ(tv.tv_sec, 42);
    EXPECT_EQ(tv.tv_usec, 0);

    gFake = 100;
    TqTimeTstBeg();
    EXPECT_EQ(TqTimeWallBeg(), 100);
    gFake = 102.5;
    EXPECT_DOUBLE_EQ(TqTimeTstEnd(), 2.5);

    // Null brings back the system clock; without this, later calls would still read gFake.
    TqTimeSetClock(nullptr);
    const double real = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(TqTime(), real, 5.0);
}

TEST(Time, UsleepSleepsAtLeastThatLong)
{
    // The steady clock is not moved by time adjustments. Only a lower bound is tested, as a sleep
    // may run longer.
    const auto start = std::chrono::steady_clock::now();
    Usleep(20000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(20000));
}

std::map<std::string, std::string> readValues(const fs::path& file)
{
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The split is at the first '=', so "Name=Plotter = big" keeps the second one in the
        // value. Escapes are left as they stand in the file.
        const size_t eq = line.find('=');
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder named after the test keeps one test's values out of another's, which the checks
        // for absent files rely on.
        config = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // Each backslash in the key becomes a folder level, and the last part names the .values
        // file.
        key = std::string("Software\\") + TgCompanyId + "\\Printer";
        file = config / "morvel" / "registry" / "Software" / TgCompanyId / "Printer.values";
    }
    fs::path config, file;
    std::string key;
};

TEST_F(Registry, ValuesRoundTripThroughTheFile)
{
    // An empty id would put an empty part into the key, and such keys are refused.
    ASSERT_GT(std::strlen(TgCompanyId), 0u);
    ASSERT_EQ(TqRegistrySet(0, key.c_str(), "Name", "Office Laser"), 0);
    ASSERT_EQ(TqRegistrySet(0, key.c_str(), "Size", "A4"), 0);
    ASSERT_EQ(TqRegistrySet(0, key.c_str(), "Color", "line1\nline2\\x"), 0);
    // Setting a name again replaces its value.
    ASSERT_EQ(TqRegistrySet(0, key.c_str(), "Name", "Plotter = big"), 0);
    auto values = readValues(file);
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(values["Name"], "Plotter = big");
    EXPECT_EQ(values["Size"], "A4");
    // An unescaped line break would split the entry into two lines of the file.
    EXPECT_EQ(values["Color"], "line1\\nline2\\\\x") << "line breaks and backslashes escaped";
    // Nothing but the values file is left in the folder (no temporary files).
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(Registry, KeysAndNamesThatCouldEscapeAreRefused)
{
    // Refused are parts that are empty, "." or "..", and parts with a line break.
    const char* badKeys[] = {"Software\\..\\..\\evil", "..", "Software\\\\Printer", "", "Software\\.\\x",
                             "\\Software", "Software\\", "Soft\nware"};
    for (const char* k : badKeys)
        EXPECT_NE(TqRegistrySet(0, k, "Name", "v"), 0) << k;
    EXPECT_NE(TqRegistrySet(0, nullptr, "Name", "v"), 0);
    EXPECT_NE(TqRegistrySet(1, key.c_str(), "Name", "v"), 0);
    // An '=' in a name would move the point where the line is split.
    EXPECT_NE(TqRegistrySet(0, key.c_str(), "A=B", "v"), 0);
    EXPECT_NE(TqRegistrySet(0, key.c_str(), "", "v"), 0);
    EXPECT_NE(TqRegistrySet(0, key.c_str(), "Na\nme", "v"), 0);
    EXPECT_NE(TqRegistrySet(0, key.c_str(), "Name", nullptr), 0);
    EXPECT_FALSE(fs::exists(config / "evil"));
    EXPECT_FALSE(fs::exists(config / "morvel" / "evil"));
    // A refused call must not leave even an empty file behind.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Registry, FallsBackToHomeConfig)
{
    // Without XDG_CONFIG_HOME the files go below .config in HOME; SetUp sets the variable again
    // for the next test.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", fs::current_path().c_str(), 1);
    ASSERT_EQ(TqRegistrySet(0, "Software\\Test", "Name", "v"), 0);
    EXPECT_EQ(readValues(fs::current_path() / ".config" / "morvel" / "registry" / "Software" / "Test.values")["Name"], "v");
}

} // namespace
