// Life cycle of the output modules: the HP-GL, PostScript, raster-plot,
// metafile and image-export modules. Each init loads its module's alert and
// message catalogues ("Hpgl.ALERT" and "Hpgl.MSG", ...) through the core
// library and then runs the module's set-up hook with its two arguments;
// 0 when the module started, 1 when it did not. The exits return 0.
// The start-up calls the inits with (0, 0) in the order Hpgl, Eps, Pcl,
// Emf, Img, and the shut-down the exits in the reverse order.
#pragma once

#include <cstdint>
#include <morvel/export.h>

MORVEL_DISP_API int TqHpglInit(int arg, intptr_t data);
MORVEL_DISP_API int TqHpglExit();
MORVEL_DISP_API int TqEpsInit(int arg, intptr_t data);
MORVEL_DISP_API int TqEpsExit();
MORVEL_DISP_API int TqPclInit(int arg, intptr_t data);
MORVEL_DISP_API int TqPclExit();
MORVEL_DISP_API int TqEmfInit(int arg, intptr_t data);
MORVEL_DISP_API int TqEmfExit();
MORVEL_DISP_API int TqImgInit(int arg, intptr_t data);
// Also shows and frees the core's pending messages (TqErrDisplay, TqMsgFree).
MORVEL_DISP_API int TqImgExit();
// Image export's set-up hook; does nothing with its arguments, returns 0.
MORVEL_DISP_API int TqImgGlobal(int arg, intptr_t data);
// Catalogue ids of "Img.MSG" and "Img.ALERT"; -1 until TqImgInit loaded them.
MORVEL_DISP_API int TqImgMsgID();
MORVEL_DISP_API int TqImgErrID();
