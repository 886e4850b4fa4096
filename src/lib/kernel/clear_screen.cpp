// Clearing the whole window with the colour environment's background.
#include <morvel/disp/clear_screen.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/vars.h>

int diClearScreen(int useImage)
{
    YkDispPubVars::get(nullptr).devTable.clear(int(int8_t(TgColorEnv.gradient)), TgColorEnv.background,
                                               &TgColorEnv.cornerSW, useImage);
    return 0;
}
