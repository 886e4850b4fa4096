#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/env.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/output_modules.h>
#include <morvel/disp/shader.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/vars.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "errlog.h"
#include "gl/library_test.h"
#include "kernel/startup_internal.h"

namespace fs = std::filesystem;

namespace {

// An application home in the working directory: the real supp/ with one
// file taken out. Set before the first core call that reads the home.
void useHomeWithout(const char* missing)
{
    fs::path home = fs::current_path() / "home";
    fs::create_directories(home);
    fs::copy(fs::path(MORVEL_TEST_DATA_DIR) / "supp", home / "supp", fs::copy_options::recursive);
    // A file the home does not have yet is as good as removed.
    if (missing)
        fs::remove(home / "supp" / missing);
    setenv("MORVEL_HOME", home.c_str(), 1);
}

// Start-up in the fixture's context, which stays current for the shut-down
// as a host's does.
class StartUp : public morvel::test::LibraryTest {
protected:
    bool startsInSetUp() const override { return false; }
};

TEST_F(StartUp, StartsWithTheHomeInPlace)
{
    morvel::test::ErrLogCapture log;
    ASSERT_EQ(init(), 0);
    EXPECT_GT(TqDispErrID(), 0);
    EXPECT_GT(TqDispMsgID(), 0);
    EXPECT_GT(TqGlErrID(), 0);
    EXPECT_GE(TqImgErrID(), 0);

    // The default environment holds the screen in the 3D space, and the
    // host tables their defaults.
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    EXPECT_EQ(pub.curDevice, DISP_DEV_SCREEN);
    EXPECT_EQ(pub.devMode, DISP_DEV_SCREEN);
    EXPECT_EQ(pub.primSpace, DISP_SPACE_3D);
    EXPECT_EQ(pub.primTable.facetSet3, doFacetSet3);
    ASSERT_NE(TgDspPtrs.useDefaultSheet, nullptr);
    EXPECT_FALSE(log.has("Disp.ALERT", 178));
}

// The configured colours become current at start-up, and again whenever
// the background is set.
TEST_F(StartUp, ConfiguredColoursBecomeCurrent)
{
    TqConfigSet("Tq.GfxBkgdColor", "10, 20, 30");
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(TgColorEnv.background.r, 10);
    EXPECT_EQ(TgColorEnv.background.g, 20);
    EXPECT_EQ(TgColorEnv.background.b, 30);

    TsDispBkgd bg{};
    TqDispBgGet(&bg);
    bg.valid = 1;
    bg.background = _Dcolor{40, 50, 60};
    TqDispBgSet(&bg);
    EXPECT_EQ(TgColorEnv.background.r, 40);
    EXPECT_EQ(TgColorEnv.background.b, 60);
}

TEST_F(StartUp, DocumentsCopyTheScreenTablesOfTheStartUp)
{
    ASSERT_EQ(init(), 0);
    const DispDevTable screen = YkDispPubVars::get(nullptr).devTable;
    diEnvCreate("Part1");
    diEnvMakeCurrent("Part1");
    YkDispPubVars& doc = YkDispPubVars::get(nullptr);
    EXPECT_EQ(std::memcmp(&doc.devTable, &screen, sizeof screen), 0);
    EXPECT_EQ(doc.primTable.line3, doLine3);
    diEnvMakeCurrent(nullptr);
    diEnvDelete("Part1");
}

struct MissingFile {
    const char* name;
    int result;
};

// No context at all: the start-up works in a temporary one, and the
// shut-down finds none current.
class StartUpWithout : public ::testing::TestWithParam<MissingFile> {
protected:
    void TearDown() override
    {
        if (started_) {
            EXPECT_EQ(TqDispExit(), 0);
            EXPECT_EQ(TgNoiseId, 0u);
        }
    }
    bool started_ = false;
};

// Catalogues and the sheet file are needed; markers and line styles are not.
TEST_P(StartUpWithout, EndsAsTheMissingFileDecides)
{
    useHomeWithout(GetParam().name);
    const int r = TqDispInit(0, nullptr);
    started_ = r == 0;
    EXPECT_EQ(r, GetParam().result);
}

std::string fileName(const ::testing::TestParamInfo<MissingFile>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, StartUpWithout,
                         ::testing::Values(MissingFile{"Disp.ALERT", 1}, MissingFile{"Disp.MSG", 1},
                                           MissingFile{"Eps.MSG", 1}, MissingFile{"Img.ALERT", 1},
                                           MissingFile{"Gl.MSG", 1}, MissingFile{"Glw.ALERT", 1},
                                           MissingFile{"DEF_SHEET", 1}, MissingFile{"DEF_MARKER", 0},
                                           MissingFile{"DEF_STYLE", 0}),
                         fileName);

TEST(StartUpFails, MissingSheetFileIsLoggedAndTheScreenIsNotSelected)
{
    useHomeWithout("DEF_SHEET");
    morvel::test::ErrLogCapture log;
    EXPECT_EQ(TqDispInit(0, nullptr), 1);
    EXPECT_TRUE(log.has("Disp.ALERT", 178));
    EXPECT_EQ(YkDispPubVars::get(nullptr).curDevice, -1);
}

TEST(StartUpFails, MissingHpglAlertLeavesTheLaterModulesUnstarted)
{
    useHomeWithout("Hpgl.ALERT");
    EXPECT_EQ(TqDispInit(0, nullptr), 1);
    EXPECT_GT(TqDispErrID(), 0);  // loaded before the modules
    EXPECT_EQ(TqImgErrID(), -1);
    EXPECT_EQ(TqGlErrID(), 0);
    EXPECT_EQ(TgDspPtrs.query, nullptr);  // the display globals were not reached
    EXPECT_EQ(YkDispPubVars::get(nullptr).curDevice, -1);
}

// TQGL_STOP must not hold a start-up whose input is no terminal: here an
// open pipe that never delivers. The alarm ends the process if it hangs.
TEST_F(StartUp, StopRequestWithoutTerminalDoesNotWait)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_GE(dup2(fds[0], STDIN_FILENO), 0);
    setenv("TQGL_STOP", "1", 1);
    alarm(20);
    EXPECT_EQ(init(), 0);
    alarm(0);
    unsetenv("TQGL_STOP");
}

std::vector<std::string> exitCalls;
int exitOk(const char* name)
{
    exitCalls.push_back(name);
    return 0;
}
int imgOk() { return exitOk("Img"); }
int emfOk() { return exitOk("Emf"); }
int emfFails()
{
    exitOk("Emf");
    return 1;
}
int pclOk() { return exitOk("Pcl"); }
int epsOk() { return exitOk("Eps"); }
int hpglOk() { return exitOk("Hpgl"); }

class ShutDown : public StartUp {
protected:
    void SetUp() override
    {
        StartUp::SetUp();
        ASSERT_EQ(init(), 0);
        size_t count = 0;
        exits = kernel::outputModuleExits(&count);
        ASSERT_EQ(count, 5u);
        int (*recorders[5])() = {imgOk, emfOk, pclOk, epsOk, hpglOk};
        for (size_t i = 0; i < count; ++i) {
            saved[i] = exits[i].exit;
            exits[i].exit = recorders[i];
        }
        exitCalls.clear();
    }
    void TearDown() override
    {
        for (size_t i = 0; i < 5; ++i)
            exits[i].exit = saved[i];
        StartUp::TearDown();
    }
    kernel::ModuleExit* exits = nullptr;
    int (*saved[5])() = {};
};

TEST_F(ShutDown, EndsTheModulesInReverseOrder)
{
    EXPECT_EQ(shutDown(), 0);
    EXPECT_EQ(exitCalls, (std::vector<std::string>{"Img", "Emf", "Pcl", "Eps", "Hpgl"}));
}

TEST_F(ShutDown, StopsAtTheFirstModuleThatFails)
{
    exits[1].exit = emfFails;
    EXPECT_EQ(shutDown(), 1);
    EXPECT_EQ(exitCalls, (std::vector<std::string>{"Img", "Emf"}));
}

TEST_F(StartUp, StartsAgainAfterShutDown)
{
    ASSERT_EQ(init(), 0);
    ASSERT_EQ(shutDown(), 0);
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(shutDown(), 0);
}

// A host whose context is no longer current at the shut-down: nothing goes
// through GL, the memory is freed all the same, and the library starts
// again once a context is current.
TEST_F(StartUp, ShutDownWithoutACurrentContextEndsAndForgetsTheGlObjects)
{
    ASSERT_EQ(init(), 0);
    ASSERT_GE(TgDisplayLevel, 20);
    diShaderOn(kShdrFace);
    ASSERT_FALSE(TgShdrPrograms.empty());
    ASSERT_NE(TgDspShdrActiveId, 0u);
    ASSERT_NE(TgNoiseId, 0u);

    ASSERT_EQ(PlGlMakeCurrent(nullptr, nullptr), 0);
    ASSERT_EQ(PlGlCurrentContext(), nullptr);
    EXPECT_EQ(shutDown(), 0);
    EXPECT_TRUE(TgShdrPrograms.empty());
    EXPECT_EQ(DspShdrActive, nullptr);
    EXPECT_EQ(TgDspShdrActiveId, 0u);
    EXPECT_EQ(TgNoiseId, 0u);
    EXPECT_EQ(TgGLVendor, nullptr);

    ASSERT_EQ(PlGlMakeCurrent(dc_, rc_), 0);
    EXPECT_EQ(init(), 0);
    EXPECT_NE(TgNoiseId, 0u);
}

TEST_F(StartUp, GlobalRepeatRestoresStartValuesNotConfiguredOnes)
{
    TqConfigSet("Tq.VisMaterialDisp", "no");
    TqConfigSet("Tq.VisDropShadowDisp", "yes");
    ASSERT_EQ(init(), 0);
    ASSERT_EQ(TgVisualEnv[1], 0);
    ASSERT_EQ(TgVisualEnv[13], 1);
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    pub.repeatCleared = 5;
    pub.repeatTrailing[2] = 7;

    EXPECT_EQ(TqDispGlobalRepeat(), 0);
    EXPECT_EQ(TgVisualEnv[1], 1);
    EXPECT_EQ(TgVisualEnv[13], 0);
    EXPECT_EQ(TgVisualEnv[16], 2);
    int32_t at24 = 0;
    std::memcpy(&at24, &TgVisualEnv[24], sizeof at24);
    EXPECT_EQ(at24, 1);
    EXPECT_EQ(TgVisualDbgEnv[11], 1);
    EXPECT_EQ(pub.repeatCleared, 0);
    EXPECT_EQ(pub.repeatTrailing[2], 0);
}

}  // namespace
