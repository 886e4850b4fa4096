// Process-wide exported settings of the display kernel and the catalogue
// handles of the display module.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// Handles of the "Disp.ALERT" and "Disp.MSG" catalogues; 0 before start-up.
MORVEL_DISP_API int TqDispErrID();
MORVEL_DISP_API int TqDispMsgID();

// The identity, flag set: the source of every identity the library writes.
extern MORVEL_DISP_API _Dmatrix3 TgIdentMat;

// The current colour environment. It holds the built-in colours from load,
// so records made before start-up (lights, section planes) are not black.
extern MORVEL_DISP_API TsColorEnv TgColorEnv;
