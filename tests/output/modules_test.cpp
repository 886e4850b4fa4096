#include <morvel/core.h>
#include <morvel/disp/output_modules.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Module {
    const char* name;
    int (*init)(int, intptr_t);
    int (*exit)();
};

// In start-up order.
const Module kModules[] = {
    {"Hpgl", TqHpglInit, TqHpglExit}, {"Eps", TqEpsInit, TqEpsExit},
    {"Pcl", TqPclInit, TqPclExit},    {"Emf", TqEmfInit, TqEmfExit},
    {"Img", TqImgInit, TqImgExit},
};

// An application home of our own in the test's working directory, a copy of
// the real one, so that catalogue files can be taken away.
class OutputModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home the test run was given, before any test pointed it here.
        static const char* const shipped = std::getenv("MORVEL_HOME");
        ASSERT_NE(shipped, nullptr);
        static const std::string source = shipped;
        home_ = fs::absolute("home");
        fs::remove_all(home_);
        fs::create_directories(home_);
        fs::copy(fs::path(source) / "supp", home_ / "supp", fs::copy_options::recursive);
        ASSERT_EQ(setenv("MORVEL_HOME", home_.c_str(), 1), 0);
    }

    void removeCatalogue(const std::string& file)
    {
        ASSERT_TRUE(fs::remove(home_ / "supp" / file)) << file;
    }

    fs::path home_;
};

TEST_F(OutputModules, EveryModuleStartsAndEndsWithTheShippedCatalogues)
{
    for (const Module& m : kModules)
        EXPECT_EQ(m.init(0, 0), 0) << m.name;
    for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it) {
        EXPECT_EQ(it->exit(), 0) << it->name;
        EXPECT_EQ(it->exit(), 0) << it->name << " ended twice";
    }
}

TEST_F(OutputModules, InitArgumentsDoNotChangeTheResult)
{
    for (const Module& m : kModules)
        EXPECT_EQ(m.init(-7, static_cast<intptr_t>(0x5a5a5a5a)), 0) << m.name;
    EXPECT_EQ(TqImgGlobal(3, -1), 0);
}

// Each module must load its own pair and fail on either of them.
class MissingCatalogue : public OutputModules,
                         public ::testing::WithParamInterface<std::tuple<int, const char*>> {
};

TEST_P(MissingCatalogue, MakesTheModuleInitFail)
{
    const Module& m = kModules[std::get<0>(GetParam())];
    removeCatalogue(std::string(m.name) + std::get<1>(GetParam()));
    EXPECT_EQ(m.init(0, 0), 1);
    // The other modules are untouched by it.
    for (const Module& other : kModules) {
        if (&other != &m) {
            EXPECT_EQ(other.init(0, 0), 0) << other.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachModule, MissingCatalogue,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Values(".ALERT", ".MSG")),
                         [](const auto& info) {
                             return std::string(kModules[std::get<0>(info.param)].name) +
                                    (std::string(std::get<1>(info.param)) == ".MSG" ? "Msg" : "Alert");
                         });

TEST_F(OutputModules, ImageExportIdsFollowItsCatalogues)
{
    EXPECT_EQ(TqImgErrID(), -1);
    EXPECT_EQ(TqImgMsgID(), -1);
    ASSERT_EQ(TqImgInit(0, 0), 0);
    EXPECT_NE(TqImgErrID(), -1);
    EXPECT_NE(TqImgMsgID(), -1);
    EXPECT_NE(TqImgErrID(), TqImgMsgID());
    const int err = TqImgErrID(), msg = TqImgMsgID();
    EXPECT_EQ(TqImgExit(), 0);
    EXPECT_EQ(TqImgErrID(), err);
    EXPECT_EQ(TqImgMsgID(), msg);
}

TEST_F(OutputModules, MissingImageMessagesKeepTheAlertCatalogueLoaded)
{
    removeCatalogue("Img.MSG");
    EXPECT_EQ(TqImgInit(0, 0), 1);
    EXPECT_NE(TqImgErrID(), -1);
    EXPECT_EQ(TqImgMsgID(), -1);
}

TEST_F(OutputModules, MissingHpglAlertsLeaveTheMessagesUntried)
{
    removeCatalogue("Hpgl.ALERT");
    removeCatalogue("Hpgl.MSG");
    const int before = TqErrHistoryCount();
    EXPECT_EQ(TqHpglInit(0, 0), 1);
    // The core logs each catalogue it could not load: one, not two.
    int missing = 0;
    for (int i = before; i < TqErrHistoryCount(); ++i) {
        int handle = 0, number = 0;
        ASSERT_EQ(TqErrHistoryGet(i, &handle, &number), 0);
        if (handle == TqToolsErrID() && number == TQ_TOOLS_CATALOGUE_MISSING)
            ++missing;
    }
    EXPECT_EQ(missing, 1);
}

// Start-up and shut-down run many times in a long host session; the
// sanitizer build fails this test on a leak.
TEST_F(OutputModules, RepeatedStartAndEndDoNotLeak)
{
    for (int round = 0; round < 25; ++round) {
        for (const Module& m : kModules)
            ASSERT_EQ(m.init(0, 0), 0) << m.name << " round " << round;
        for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it)
            ASSERT_EQ(it->exit(), 0) << it->name << " round " << round;
    }
}

} // namespace
