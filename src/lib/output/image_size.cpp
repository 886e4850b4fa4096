#include "output/image_size.h"

#include <morvel/disp/callbacks.h>
#include <morvel/disp/vars.h>

int diImageSize(const char* name, int* width, int* height)
{
    if (!name || !width || !height)
        return 1;
    if (TgDspPtrs.isHostImage && TgDspPtrs.hostImageSize && TgDspPtrs.isHostImage(name) != 0)
        return TgDspPtrs.hostImageSize(name, height, width);
    return 1;
}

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
