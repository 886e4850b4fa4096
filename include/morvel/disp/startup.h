// Start-up and shut-down of the display library. A host calls TqDispInit
// once after loading the library, before it installs its own callbacks and
// creates document environments, and TqDispExit before unloading it, with
// its GL context current.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>
#include <morvel/platform.h>

// holder: a record whose first field is the device context to start OpenGL
// in, or null for a temporary hidden one. 0 started, 1 a step failed (what
// had started stays started).
MORVEL_DISP_API int TqDispInit(int unused, HDC* holder);
// 0, or 1 when an output module fails to end (the modules after it are then
// left running).
MORVEL_DISP_API int TqDispExit();

// The OpenGL half of the start-up, in the holder's context or a temporary
// one; width and height are the screen's. 0, or 1 on failure.
MORVEL_DISP_API int diStartUp(HDC* holder, int width, int height);
// 0, or 1 when the GL shut-down fails.
MORVEL_DISP_API int diShutDown();

// Resets the visual switches to their start values (not to the configured
// ones) and the current environment's repeat fields. Result 0.
MORVEL_DISP_API int TqDispGlobalRepeat();

// ---- Plot and pixel state that the start-up clears --------------------------

extern MORVEL_DISP_API DspView TgPlotView;
extern MORVEL_DISP_API DspView TgPlotView2;
// A picture of four-byte pixels R, G, B, A, rows from the bottom.
struct TsDspPixelData {
    int32_t width;
    int32_t height;
    uint8_t* pixels;
};
extern MORVEL_DISP_API TsDspPixelData TgDspPixelData;
// Centre of the dynamic 3D rotation.
extern MORVEL_DISP_API _Dpt3f Tg3DRotationCenter;

// ---- The OpenGL module's catalogues -----------------------------------------

// Loads "Gl.ALERT" and "Gl.MSG", runs TqGlGlobal, then loads the GL window
// module's "Glw.ALERT" and "Glw.MSG". 0, or 1 at the first step that fails.
// There is no matching exit.
MORVEL_DISP_API int TqGlInit(int arg, int data);
// The GL module's set-up hook; does nothing and returns 0.
MORVEL_DISP_API int TqGlGlobal(int arg, int data);
// Catalogue handles of "Gl.MSG" and "Gl.ALERT"; 0 until TqGlInit loaded them.
MORVEL_DISP_API int TqGlMsgID();
MORVEL_DISP_API int TqGlErrID();
