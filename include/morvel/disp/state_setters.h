// The host's small handles on the display state: colours of the colour
// environment, the highlight type, a nested wire-attribute override, colours
// for legends and axis directions, the fast-echo face colouring, events
// passed on to the host, boxes and screen inquiries.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

MORVEL_DISP_API int diSetEntColor(_Dcolor color);
MORVEL_DISP_API int diSetBgColor(_Dcolor color);
MORVEL_DISP_API int diSetHiColor(_Dcolor color);
MORVEL_DISP_API int diSetLoColor(_Dcolor color);
// The second border colour marks the active view.
MORVEL_DISP_API int diSetBorderColor(_Dcolor border, _Dcolor activeBorder);
MORVEL_DISP_API int diInqColor(TsColorEnv* out);
// 0 to 15; any other type logs alert 110 and answers 1.
MORVEL_DISP_API int diSetHitype(int type);
// TgInqRetTol, and in *digits (may be null) the decimal digits it needs: 5
// for 1e-5. A tolerance of 0 or none a number needs no digits.
MORVEL_DISP_API double diGetInqRetTol(int* digits);

// With an attribute: pushes the override (only the outermost push records
// the attribute and its kind: 0 whole, 1 colour, 2 line style, 3 width);
// with null: pops. Answers the depth after.
MORVEL_DISP_API int diOrWireAt(const DwireAt* at, int kind);
// out := at with the override of the recorded kind applied; answers out.
MORVEL_DISP_API DwireAt* diOrGetWireAt(DwireAt* out, const DwireAt* at);

// Colour along red, orange, yellow, green, cyan, blue, violet for v in 0..1.
MORVEL_DISP_API _Dcolor* diRainbowColor(_Dcolor* out, double v);
// Palette index and colour of an axis direction: red x, green y, blue z,
// against the frame's axes when one is given; brown for any other.
MORVEL_DISP_API int diDirColor(const double dir[3], const _Dmatrix3* frame, int* index, _Dcolor* color);
MORVEL_DISP_API int diFastEchoSetFaceAt(DshadeAt* at);

MORVEL_DISP_API int diStrEvt(void* a, void* b, void* c);
// Key 16 (shift) during point input posts "PntShiftClicked" (b non-zero) or
// "PntShiftPress"; 1 when no point input is active.
MORVEL_DISP_API int diKeyEvt(void* a, long long b, int key, void* d);
MORVEL_DISP_API int diTravExit(void* a, void* b, int id);
// Toggles the blanked-entity view and says which is shown.
MORVEL_DISP_API int diRevVis();

// The twelve edges of the axis-aligned box, on the screen only.
MORVEL_DISP_API int diBoxDraw(const float p0[3], const float p1[3]);
// Boxes of n points (three floats each) or n facets (18 floats each: three
// vertices of position and normal); 1e12 and -1e12 when n is below 1.
MORVEL_DISP_API int diGetBbox(int n, const float* points, float min[3], float max[3]);
MORVEL_DISP_API int diGetBbox2(int n, const float* points, float min[2], float max[2]);
MORVEL_DISP_API int diGetFctBbox(int n, const float* facets, float min[3], float max[3]);

// Advance of the text in the system font at TgDefaultFontSize.
MORVEL_DISP_API double diGetScreenSymbTextWidth(const char* text);
MORVEL_DISP_API int diDeviceScreenDPI();
MORVEL_DISP_API float diDeviceScreenPixelRatio();
MORVEL_DISP_API int diPauseSec(int seconds);
