// The eight lights of an environment: set and switched by the host, stored
// in the public block and sent on through devTable.setLight; the screen's
// light entry turns a record into fixed-function GL light state.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// Index 0-7; 1 with alert 150 outside it. A null record is refused (1).
MORVEL_DISP_API int diSetLite(int index, const DspLight* light);
MORVEL_DISP_API int diSwLite(int index, int on);
// Sends every stored light to the device again.
MORVEL_DISP_API int diResetLites();
// At most one eye light stays on: the one with the lowest index.
MORVEL_DISP_API int diUpdEyeLite();
// 1 and 2: two and three eye-space directional lights; any other value:
// one eye light in light 0.
MORVEL_DISP_API int diLiteDefaultSet(int set);
// Lends (1) or takes back (0) an eye light when none is on; 1 when it did.
MORVEL_DISP_API int diEyeLiteTmp(int on);

// devTable.setLight of the screen: a light record as GL light state, from
// display level 32 on nothing (the shaders light the scene). Index 0-7;
// anything else, or a null record, is ignored. Always 0.
MORVEL_DISP_API int screenSetLight(int index, const DspLight* light);
