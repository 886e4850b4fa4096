// What no plot device lets through: numbers that are not finite, settings
// that no device unit can hold, and label text that would act as commands.
#include <morvel/core.h>
#include <morvel/disp.h>

#include <gtest/gtest.h>

#include "support/errlog.h"
#include "support/file_checks.h"
#include "support/plot_params.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <sys/wait.h>

#include "gl/library_test.h"

namespace {

constexpr int kAlertNonFinite = 230;
constexpr int kAlertSettings = 231;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

int run(const std::string& cmd)
{
    const int r = std::system((cmd + " >tool.log 2>&1").c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// A4 with a dash pattern for every style and a plotter unit.
TsPlotParam plotSettings()
{
    TsPlotParam s = morvel::test::a4PlotParams();
    s.plotterUnit = 0.025;
    s.outputKind = 2;
    for (int i = 1; i < 16; ++i)
        TqStrCpy(s.lineTypes[i], "4,2,1", sizeof s.lineTypes[i]);
    return s;
}

class PlotHostile : public morvel::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (HasFatalFailure())
            return;
        diSetVu(0);
        DspSetVu();
        TgPlotParam = plotSettings();
        TgPlotArea = {0, 210, 0, 297};
    }

    static void draw(int device, const std::function<void(DispDevTable&)>& entries)
    {
        ASSERT_EQ(diSetDspDev(device), 0);
        entries(pub().devTable);
        diSetDspDev(DISP_DEV_SCREEN);
    }
};

struct Device {
    const char* name;
    int number;
    int (*open)(const char*, const TsPlotParam*);
    int (*close)();
};
const Device kFileDevices[] = {{"PostScript", DISP_DEV_EPS, d_eps_open, d_eps_close},
                               {"HP-GL", DISP_DEV_HPGL, d_hpgl_open, d_hpgl_close}};

// A NaN or infinite coordinate leaves its piece out (answer 1, alert 230);
// the file holds only finite numbers and the rest of the drawing.
TEST_F(PlotHostile, NonFiniteCoordinatesAreLeftOutOfTheFile)
{
    for (int clip = 0; clip < 2; ++clip)
        for (const Device& d : kFileDevices) {
            TgPlotParam.marginSwitch2 = clip;
            const std::string path = std::string("nan.") + d.name;
            ASSERT_EQ(d.open(path.c_str(), &TgPlotParam), 0) << d.name;
            morvel::test::ErrLogCapture log;
            draw(d.number, [](DispDevTable& t) {
                const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
                const float a[2] = {10, 10}, b[2] = {100, 100}, bad[2] = {nan, 20}, far[2] = {30, inf};
                EXPECT_EQ(t.line(a, bad), 1);
                EXPECT_EQ(t.line(far, b), 1);
                const float xy[] = {10, 10, nan, nan, 50, 50, 60, 60};
                EXPECT_EQ(t.polyline(4, xy), 1);
                EXPECT_EQ(t.points(4, xy), 1);
                const int counts[] = {4};
                EXPECT_EQ(t.polygon(1, counts, 4, xy), 1);
                EXPECT_EQ(t.text(bad, "X"), 1);
                EXPECT_EQ(t.line(a, b), 0);
            });
            EXPECT_TRUE(log.has("Disp.ALERT", kAlertNonFinite)) << d.name;
            ASSERT_EQ(d.close(), 0) << d.name;
            const std::string file = morvel::test::fileText(path);
            for (const char* word : {"nan", "inf", "NAN", "INF"})
                EXPECT_EQ(file.find(word), std::string::npos) << d.name << " " << word;
        }
    // Ghostscript reads the PostScript file to its end.
    EXPECT_EQ(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox nan.PostScript"), 0) << morvel::test::fileText("tool.log");
    EXPECT_EQ(morvel::test::fileText("tool.log").find("Error"), std::string::npos) << morvel::test::fileText("tool.log");
}

// Settings that are not finite, or a paper no device unit can hold, are
// refused at the open (answer 1, alert 231) and nothing stays open.
TEST_F(PlotHostile, HostileSettingsAreRefusedAtTheOpen)
{
    const std::function<void(TsPlotParam&)> hostile[] = {
        [](TsPlotParam& s) { s.paperWidth = kNaN; },
        [](TsPlotParam& s) { s.paperHeight = kInf; },
        [](TsPlotParam& s) { s.userSizeOn = 1, s.userWidth = -kInf, s.userHeight = 100; },
        [](TsPlotParam& s) { s.unitScale = kNaN; },
        [](TsPlotParam& s) { s.penWidths[3] = kInf; },
        [](TsPlotParam& s) { s.arcStep = kNaN; },
        [](TsPlotParam& s) { s.plotterUnit = kNaN; },
        [](TsPlotParam& s) { s.paperWidth = 1e300; },
        [](TsPlotParam& s) { s.plotterUnit = 1e-300; },
    };
    int index = 0;
    for (const auto& spoil : hostile) {
        for (const Device& d : kFileDevices) {
            TsPlotParam s = plotSettings();
            spoil(s);
            // A paper of 1e300 mm fits PostScript no better than HP-GL; a
            // tiny plotter unit is HP-GL's alone.
            if (index == 8 && d.number == DISP_DEV_EPS)
                continue;
            morvel::test::ErrLogCapture log;
            pub().printArcStep = 2.5f;
            EXPECT_EQ(d.open("hostile.plot", &s), 1) << d.name << " case " << index;
            EXPECT_TRUE(log.has("Disp.ALERT", kAlertSettings)) << d.name << " case " << index;
            EXPECT_FLOAT_EQ(pub().printArcStep, 2.5f) << d.name << " case " << index;
            EXPECT_EQ(d.close(), 1) << d.name << " case " << index;
        }
        if (index < 6) {
            TsPlotParam s = plotSettings();
            spoil(s);
            morvel::test::ErrLogCapture log;
            EXPECT_EQ(d_emf_open("hostile.emf", &s), 1) << "metafile case " << index;
            EXPECT_TRUE(log.has("Disp.ALERT", kAlertSettings)) << "metafile case " << index;
            EXPECT_EQ(d_emf_close(), 1);
        }
        ++index;
    }
    // The printer context reads the plot settings themselves.
    TgPlotParam.paperWidth = kNaN;
    int frame[4], page[4];
    double ppm = 0;
    morvel::test::ErrLogCapture log;
    EXPECT_EQ(diPlotPrtDCOpen("DEFAULT", frame, page, &ppm), nullptr);
    EXPECT_TRUE(log.has("Disp.ALERT", kAlertSettings));
}

// A label is data: the terminator and other control bytes in its text are
// left out, so what follows them stays text. hp2xx draws the label alone.
TEST_F(PlotHostile, HpglLabelTextCannotRunAsCommands)
{
    ASSERT_EQ(d_hpgl_open("label.hpgl", &TgPlotParam), 0);
    draw(DISP_DEV_HPGL, [](DispDevTable& t) {
        const float p[2] = {10, 20};
        EXPECT_EQ(t.text(p, "A\x03SP0;PU0,0PD40000,0;\x1b.\x7f"), 0);
    });
    ASSERT_EQ(d_hpgl_close(), 0);
    const std::string file = morvel::test::fileText("label.hpgl");
    EXPECT_NE(file.find("LBASP0;PU0,0PD40000,0;.\x03"), std::string::npos) << file;
    // Past the label's own terminator the file holds the close alone.
    const size_t label = file.find("LBA");
    ASSERT_NE(label, std::string::npos);
    EXPECT_EQ(file.substr(file.find('\x03', label) + 1), "PUSP0;");
    EXPECT_EQ(run("hp2xx -m pbm -d 100 -f label.pbm label.hpgl"), 0) << morvel::test::fileText("tool.log");
}

}  // namespace
