// Uniform setters that write into the program in use (DspShdrActive). Each
// does nothing below display level 20 or while no program is in use.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// "ykuColor": the bytes / 255, or the floats as they stand.
MORVEL_DISP_API void diShdrSetColor(const _Dcolor& color);
MORVEL_DISP_API void diShdrSetColor(const _Dcolorf& color);
