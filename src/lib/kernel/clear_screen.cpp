// Clearing the whole window with the colour environment's background.
#include <morvel/disp/clear_screen.h>
#include <morvel/disp/echo.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/vars.h>

int diClearScreen(int useImage)
{
    // The host's echoes come down before the clear wipes them and go up again
    // over the cleared window.
    diEchoOff();
    YkDispPubVars::get(nullptr).devTable.clear(int(int8_t(TgColorEnv.gradient)), TgColorEnv.background,
                                               &TgColorEnv.cornerSW, useImage);
    diEchoResume();
    return 0;
}
