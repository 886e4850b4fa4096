/*
 * Reads the window's size afresh from the display variables, giving 0 without a window.
 */
#include "output/image_size.h"

#include <morvel/disp/vars.h>

int diOSRSavedWidth()
{
    const DspWin* win = YkDispPubVars::get(nullptr).dspWin;
    return win ? win->width : 0;
}

int diOSRSavedHeight()
{
    const DspWin* win = YkDispPubVars::get(nullptr).dspWin;
    return win ? win->height : 0;
}
