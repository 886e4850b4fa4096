// Screen-device GL state beside the GL-state library's cache: the z-buffer
// state machine, hidden and transparent modes, the alternate clip planes,
// the registered line stipples, the one-line state switches and the
// brackets that the host and the redraw drivers put around echo, shading,
// drawing, painting and updates.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// Registered stipple pattern of line style 0-15 (diRegLstyleDef).
extern MORVEL_DISP_API uint16_t LnStipplePtrn[16];
// Repeat factor of line style 0-15, beside LnStipplePtrn.
extern MORVEL_DISP_API int32_t LnStippleFactor[16];
// Blending is held on by a transparent or hidden mode, so that pixel
// copies switch it off and back on.
extern MORVEL_DISP_API uint8_t glTransBlendOn;

// glZState bits. Depth testing is on exactly when all three are set.
enum : uint8_t {
    kZStateOn = 1,          // the z-buffer is switched on (diZbufferSet)
    kZStateNotSuspended = 2, // no pixel operation holds it off
    kZStateNotTmpOff = 4,    // diTmpZbufferOff does not hold it off
    kZStateDepthTest = kZStateOn | kZStateNotSuspended | kZStateNotTmpOff,
};

// Copies a colour environment into TgColorEnv; a null record is ignored.
MORVEL_DISP_API void diColorInit(const TsColorEnv* colorEnv);
// Display space by device slot: the screen (first slot) draws in 3D.
MORVEL_DISP_API void diInqDevSpace(int spaces[7]);

MORVEL_DISP_API void diHiddenModeSet(int on);
MORVEL_DISP_API void diTransModeSet(int on);

// Z-buffer: mode 0 off, 3 on without clearing, any other on and cleared.
MORVEL_DISP_API void diZbufferClr();
MORVEL_DISP_API void diZbufferSet(int mode);
MORVEL_DISP_API void diTmpZbufferOn();
MORVEL_DISP_API void diTmpZbufferOff();

// Previous states are returned so that the caller can hand them back.
MORVEL_DISP_API int diLightingSet(int on);
MORVEL_DISP_API int diDepthMaskIsOn();
MORVEL_DISP_API int diDepthMask(int state);

// which: 0 back, 2 front and back, 3 none, any other front (front and back
// under the window-repair mode "dblBuffer").
MORVEL_DISP_API int diDrawBufferSet(int which);
// 3 none, 0 back, 1 any other draw buffer.
MORVEL_DISP_API int diDrawBufferGet(int* which);

MORVEL_DISP_API int diFBOEchoStatus();
MORVEL_DISP_API int diAltBufferEnabled();

// index 0-5; a null plane switches the plane off. 1 for an index outside
// 0-5, nothing changed.
MORVEL_DISP_API int diAltClipPlaneSet(int index, const _Dplanef* plane);
// Switches the planes that are set off or on again; their flags stay.
MORVEL_DISP_API void diAltClipPlaneTmp(int on);

MORVEL_DISP_API void diBackFacesSet(uint8_t on);
MORVEL_DISP_API uint8_t diBackFacesGet();

MORVEL_DISP_API void diMultiSample(int on);
// 2 flat, any other smooth.
MORVEL_DISP_API void diShadeModel(int model);
MORVEL_DISP_API void diInitHLHS();
MORVEL_DISP_API void diExitHLHS();
MORVEL_DISP_API void diNormalize(int on);
// 1 when the frame buffer has 8 or more stencil bits.
MORVEL_DISP_API int diStencilCheck();

// definition: the repeat factor, then the lengths of alternating drawn and
// blank runs, zero-terminated. 0, or 1 with alert 160 (index outside 0-15),
// 143 (18 characters or more) or 191 (runs not summing to 1, 2, 4, 8, 16).
MORVEL_DISP_API int diRegLstyleDef(int index, const char* definition);

// ---- Brackets (all answer 0) --------------------------------------------------
MORVEL_DISP_API int diEnterEcho();
MORVEL_DISP_API int diLeaveEcho();
MORVEL_DISP_API int diEnterShade();
MORVEL_DISP_API int diLeaveShade();
MORVEL_DISP_API int diEnterDraw();
MORVEL_DISP_API int diLeaveDraw();
MORVEL_DISP_API int diEnterPaint(int x, int y, int width, int height);
MORVEL_DISP_API int diLeavePaint(int x, int y, int width, int height);
MORVEL_DISP_API int diEnterUpdate(int x, int y, int width, int height);
MORVEL_DISP_API int diLeaveUpdate(int x, int y, int width, int height);

// ---- For the screen device's pixel copies and clears ----------------------------
// Before a pixel copy: suspends depth testing, ends XOR drawing, drops the
// transparency blend, optionally dithering, and the alternate clip planes.
MORVEL_DISP_API void pixelOpBegin(int ditherOff);
MORVEL_DISP_API void pixelOpEnd();
// Before a background clear: ends XOR drawing; with restoreDepth also lifts
// the suspension of depth testing that XOR drawing made.
MORVEL_DISP_API void xorModeEnd(int restoreDepth);
// Switches depth testing back on when only a pixel operation or XOR drawing
// held it off (glZState 5 to 7, 1 to 3).
MORVEL_DISP_API void zStateResume();
// The reverse: glZState 7 to 5 (depth test off), 3 to 1.
MORVEL_DISP_API void zStateSuspend();

// GL_FRONT, or GL_FRONT_AND_BACK under that window-repair mode.
MORVEL_DISP_API int frontDrawBuffer();
