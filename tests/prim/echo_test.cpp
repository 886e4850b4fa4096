// The echo overlay: its list of host echoes against the recording device,
// and the aperture box and cross-hair drawn on real GL.
#include "prim_test.h"

#include <morvel/disp/clear_screen.h>
#include <morvel/disp/config.h>
#include <morvel/disp/echo.h>

#include "gl/screen_test.h"

namespace prim_test {
namespace {

using EchoList = PrimTest;

int gErased = 0, gRedrawn = 0;
int erase()
{
    ++gErased;
    return 0;
}
int redraw()
{
    ++gRedrawn;
    return 0;
}

TEST_F(EchoList, SlotsFillInOrderAndAFullListIsRefused)
{
    morvel::test::ErrLogCapture log;
    int slot = 9;
    for (int want = 0; want < 3; ++want) {
        ASSERT_EQ(diEchoLog(erase, redraw, &slot), 0);
        EXPECT_EQ(slot, want);
    }
    EXPECT_EQ(diEchoLog(erase, redraw, &slot), 1);
    EXPECT_EQ(slot, -1);
    EXPECT_TRUE(log.has("Disp.ALERT", 173));
    ASSERT_EQ(diEchoRm(1), 0);
    ASSERT_EQ(diEchoLog(erase, redraw, &slot), 0);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(diEchoLog(nullptr, redraw, &slot), 1);  // would leave the slot looking free

    log.clear();
    for (int bad : {3, 7, -1}) {
        EXPECT_EQ(diEchoRm(bad), 1) << bad;
        EXPECT_EQ(diEchoEnd(bad), 1) << bad;
    }
    EXPECT_EQ(log.count(), 6);
    EXPECT_TRUE(log.has("Disp.ALERT", 174));
}

morvel::test::RecordingTables* gEchoLog = nullptr;
int eraseLogged()
{
    gEchoLog->record("echo.erase");
    return 0;
}
int redrawLogged()
{
    gEchoLog->record("echo.redraw");
    return 0;
}

TEST_F(EchoList, ClearingTheScreenTakesTheEchoesDownAndPutsThemBack)
{
    gEchoLog = rec_.get();
    int slot = -1;
    ASSERT_EQ(diEchoLog(eraseLogged, redrawLogged, &slot), 0);
    rec_->clear();
    ASSERT_EQ(diClearScreen(0), 0);
    EXPECT_EQ(rec_->calls(), (std::vector<std::string>{"echo.erase", "clear", "echo.redraw"}));

    // Inside an outer suspension the clear neither erases nor redraws.
    diEchoOff();
    rec_->clear();
    ASSERT_EQ(diClearScreen(0), 0);
    EXPECT_EQ(rec_->calls(), (std::vector<std::string>{"clear"}));
    diEchoResume();
    EXPECT_EQ(rec_->count("echo.redraw"), 1);
    gEchoLog = nullptr;
}

TEST_F(EchoList, SuspensionsNestAndDisablingStopsThem)
{
    int slot = -1;
    ASSERT_EQ(diEchoLog(erase, redraw, &slot), 0);
    gErased = gRedrawn = 0;
    diEchoOff();
    diEchoOff();
    diEchoResume();
    EXPECT_EQ(gErased, 1);
    EXPECT_EQ(gRedrawn, 0);
    diEchoResume();
    EXPECT_EQ(gRedrawn, 1);

    // Not while another device is installed; diEchoEnd works on any device.
    pub().devMode = DISP_DEV_PICK;
    diEchoOff();
    EXPECT_EQ(gErased, 1);
    EXPECT_EQ(diEchoEnd(slot), 0);
    EXPECT_EQ(gErased, 2);
    pub().devMode = DISP_DEV_SCREEN;

    diEchoDisable();
    diEchoOff();
    EXPECT_EQ(diEchoEnd(7), 0);
    EXPECT_EQ(gErased, 2);
    diEchoEnable();
}

TEST_F(EchoList, RubberRectanglesAndBorders)
{
    const float a[2] = {30.7f, 10.2f}, b[2] = {5.9f, 40.5f};
    ASSERT_EQ(diRect(a, b), 0);
    ASSERT_EQ(diRect(b, a), 0);
    ASSERT_EQ(captured().echoPolylines.size(), 2u);
    EXPECT_EQ(captured().echoPolylines[0], captured().echoPolylines[1]);
    EXPECT_EQ(captured().echoPolylines[0], (std::vector<int>{5, 10, 30, 10, 30, 40, 5, 40, 5, 10}));
    const float c[2] = {5.2f, 60.0f};
    ASSERT_EQ(diRect(b, c), 0);  // equal x: one vertical line
    EXPECT_EQ(captured().echoPolylines[2], (std::vector<int>{5, 40, 5, 60}));
    rec_->clear();
    ASSERT_EQ(diRect(a, a), 0);
    EXPECT_EQ(rec_->count("echoPolyline"), 0);

    EXPECT_EQ(diBorder(6, 2, a), 1);
    EXPECT_EQ(diBorder(1, 4, a), 1);
    EXPECT_EQ(diBorder(1, 2, nullptr), 1);
    rec_->clear();
    EXPECT_EQ(diBorder(3, 2, a), 0);
    EXPECT_EQ(rec_->count("echoLine"), 1);
}

// ---- On real GL ----------------------------------------------------------------------

class EchoOnScreen : public morvel::test::ScreenTest {};

TEST_F(EchoOnScreen, ApertureAndCrossHairSitAtThePickCentre)
{
    diEchoSetAttrib(DwireAt{0, {255, 255, 0}, 0, 1});
    TgPickAperature = 0.125f;  // half size 0.5 x 0.125 x 128 = 8 pixels
    const float centre[2] = {40.0f, 50.0f};
    ASSERT_EQ(diAper(centre), 0);
    glFinish();
    // Device y runs down from the top; GL rows up from the bottom.
    const int top = height() - 1;
    // A line on a whole pixel coordinate may light the pixel on either side
    // of it; the horizontal ones here land on their row.
    auto yellow = [&](int x, int yDown) {
        for (int dx : {0, -1}) {
            const auto p = readPixel(x + dx, top - yDown);
            if (p[0] == 255 && p[1] == 255 && p[2] == 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(yellow(32, 50));  // left side
    EXPECT_TRUE(yellow(48, 50));  // right side
    EXPECT_TRUE(yellow(40, 42));  // top side
    EXPECT_FALSE(yellow(40, 50));  // the centre stays clear
    EXPECT_EQ(pub().echoPolygon[0][0], 32);
    EXPECT_EQ(pub().echoPolygon[2][1], 58);

    clearView();
    ASSERT_EQ(diCrossExpt(centre), 0);
    glFinish();
    EXPECT_TRUE(yellow(5, 50));
    EXPECT_TRUE(yellow(120, 50));
    EXPECT_TRUE(yellow(40, 5));
    EXPECT_TRUE(yellow(40, 120));
    EXPECT_FALSE(yellow(20, 20));
    EXPECT_GL_CLEAN();
}

}  // namespace
}  // namespace prim_test
