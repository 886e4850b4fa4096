/*
 * Reads the screen's pixel size, size in millimetres and dpi, and checks which source supplies
 * them. A running X server outranks the configuration keys, which outrank the built-in defaults.
 * The DISPLAY variable therefore has to be set or removed before the metrics are read. Debug
 * output, switched by its own environment variable, is checked at the end.
 */
#include <morvel/core.h>
#include <morvel/platform.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Metrics {
    int width, height, widthMM, heightMM, dpi;
};

Metrics screen()
{
    Metrics m{};
    PlScreenSize(&m.width, &m.height);
    PlScreenSizeMM(&m.widthMM, &m.heightMM);
    m.dpi = PlScreenDpi();
    return m;
}

// Without an X server the configuration, then the defaults, answer.
class ScreenWithoutX : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("DISPLAY"); }
};

// A null string leaves its key alone, so the defaults are expected only where the key has no value
// yet.
struct ConfigCase {
    const char* width;
    const char* height;
    const char* dpi;
    // Millimetres follow from pixels * 25.4 / dpi, rounded to nearest: 1080 at 96 dpi is 285.75
    // and gives 286, and 2560 at 144 dpi is 451.6 and gives 452. A result below 1 is raised to 1.
    Metrics expected;
};

class ScreenFromConfig : public ScreenWithoutX, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ScreenFromConfig, Metrics)
{
    const ConfigCase c = GetParam();
    if (c.width)
        TqConfigSet("Tq.ScreenWidth", c.width);
    if (c.height)
        TqConfigSet("Tq.ScreenHeight", c.height);
    if (c.dpi)
        TqConfigSet("Tq.ScreenDpi", c.dpi);
    const Metrics m = screen();
    EXPECT_EQ(m.width, c.expected.width);
    EXPECT_EQ(m.height, c.expected.height);
    EXPECT_EQ(m.widthMM, c.expected.widthMM);
    EXPECT_EQ(m.heightMM, c.expected.heightMM);
    EXPECT_EQ(m.dpi, c.expected.dpi);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScreenFromConfig,
    ::testing::Values(ConfigCase{nullptr, nullptr, nullptr, {1920, 1080, 508, 286, 96}},
                      ConfigCase{"2560", "1440", "144", {2560, 1440, 452, 254, 144}},
                      ConfigCase{"1000", nullptr, nullptr, {1000, 1080, 265, 286, 96}},
                      // Nonsense values fall back rather than dividing by 0.
                      ConfigCase{"0", "-4", "0", {1920, 1080, 508, 286, 96}},
                      // A one-pixel screen at a huge dpi still has a size in mm.
                      ConfigCase{"1", "1", "100000", {1, 1, 1, 1, 100000}}));

TEST_F(ScreenWithoutX, UnreachableServerFallsBack)
{
    // The variable is set but no server is expected under this number, so it is the failed
    // connection, not a missing name, that must lead to the defaults.
    setenv("DISPLAY", ":9999", 1);
    const Metrics m = screen();
    EXPECT_EQ(m.width, 1920);
    EXPECT_EQ(m.dpi, 96);
}

TEST(Screen, FromTheX11ScreenWhenThereIsOne)
{
    if (!std::getenv("DISPLAY"))
        GTEST_FAIL() << "DISPLAY is not set: the window tests need an X server (scripts/test starts Xvfb)";
    // A width no server here would report: if it came back, the configuration would have won over
    // the X screen.
    TqConfigSet("Tq.ScreenWidth", "777");
    const Metrics m = screen();
    // scripts/test starts Xvfb at 1280 x 1024.
    EXPECT_NE(m.width, 777);
    EXPECT_GT(m.width, 0);
    EXPECT_GT(m.height, 0);
    EXPECT_GT(m.widthMM, 0);
    EXPECT_GT(m.heightMM, 0);
    EXPECT_GT(m.dpi, 0);
}

TEST(DebugOut, OnlyWhenMorvelDebugIsSet)
{
    unsetenv("MORVEL_DEBUG");
    ::testing::internal::CaptureStderr();
    PlDebugOut("quiet\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Set after a call that stayed silent in the same process, so the variable has to be looked up
    // again and not remembered from the first call.
    setenv("MORVEL_DEBUG", "1", 1);
    ::testing::internal::CaptureStderr();
    PlDebugOut("heard\n");
    // A null text is accepted and adds nothing, as the captured output below shows.
    PlDebugOut(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "heard\n");
}

} // namespace
