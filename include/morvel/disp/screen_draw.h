// The host's convenience calls for interactive graphics: each builds one
// primitive record from plain arguments and hands it to the current
// primitive table, so it draws on any device and is picked like any
// primitive; texts in screen space through the GL text.
//
// Three forms of the arrow-head, line, marker and cube calls: without a
// colour the attributes already current are used (head flag bit 0); with a
// colour that colour; with a DwireAt that attribute as it stands. Points and
// directions are doubles and go into the records as floats.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// The head alone, its apex at the point, the direction pointing back from
// the apex; size in multiples of sizeFactor.
MORVEL_DISP_API int diDrawArrowHead(float size, const _Dpt3d* point, const _Dpt3d* direction);
MORVEL_DISP_API int diDrawArrowHead(_Dcolor color, float size, const _Dpt3d* point, const _Dpt3d* direction);
MORVEL_DISP_API int diDrawArrowHead(const DwireAt& at, float size, const _Dpt3d* point, const _Dpt3d* direction);
// The two ints of the bare and DwireAt forms are not used.
MORVEL_DISP_API int diDrawLine(int a, int b, const _Dpt3d* p1, const _Dpt3d* p2);
MORVEL_DISP_API int diDrawLine(_Dcolor color, int width, int style, const _Dpt3d* p1, const _Dpt3d* p2);
MORVEL_DISP_API int diDrawLine(const DwireAt& at, int a, int b, const _Dpt3d* p1, const _Dpt3d* p2);
// A marker solid (type 3 sphere, 5 cube, 6 pyramid) at the point, its z
// axis along zDir and x axis along xDir when given (either may be null).
// The DwireAt form takes the type from its style byte.
MORVEL_DISP_API int diDrawMarker(float size, int type, const _Dpt3d* point, const _Dpt3d* zDir, const _Dpt3d* xDir);
MORVEL_DISP_API int diDrawMarker(_Dcolor color, float size, int type, const _Dpt3d* point, const _Dpt3d* zDir,
                                 const _Dpt3d* xDir);
MORVEL_DISP_API int diDrawMarker(const DwireAt& at, float size, int type, const _Dpt3d* point, const _Dpt3d* zDir,
                                 const _Dpt3d* xDir);
MORVEL_DISP_API int diDrawMarkerCube(float size, const _Dpt3d* point);
MORVEL_DISP_API int diDrawMarkerCube(_Dcolor color, float size, const _Dpt3d* point);
MORVEL_DISP_API int diDrawMarkerSphere(_Dcolor color, float size, const _Dpt3d* point);
// A point marker of the type (0 plain) and size.
MORVEL_DISP_API int diDrawPoint(_Dcolor color, int size, int type, const _Dpt3d* point);
// The image "ICON%03d.png" of the support folder, 36 pixels square, beside
// the point.
MORVEL_DISP_API int diDrawIcon(int number, const _Dpt3d* point);
// The text framed on a background of colourB, centred on the point, in
// front, written in colourA.
MORVEL_DISP_API int diDrawTextBox(const _Dpt3d* point, const char* text, _Dcolor colorA, _Dcolor colorB);

// Text at a model point: align 0 from the point, 1 centred on it, above 1
// ending at it. On the pick device a point marker of type 16 stands for it.
MORVEL_DISP_API int diDrawText(const _Dpt3f* position, const char* text, const char* font, int size, int align);
// diDrawText in the system pixel font at TgDefaultFontSize.
MORVEL_DISP_API int diDrawSysText(const float position[3], int align, const char* text);
// Text in the system font; on the pick device the text's box is tested.
MORVEL_DISP_API int diDrawScreenSymbText(const float position[3], int align, const char* text);
// Text at a device point (x, y) and depth z, in palette colour `colorIndex`
// (the host's highlight colour while it reports a highlighted item).
MORVEL_DISP_API int diDrawCns2Text(const _Dpt3f* position, const char* text, const char* font, int size,
                                   uint8_t colorIndex);
