// The screen device's attribute entries: wire attributes (colour, line
// stipple and width, point size, normal / background / XOR drawing) and
// face attributes (the face state of the public block and the fixed-function
// materials).
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// Drawing modes of diDrawModeSet and the public block's drawMode.
enum TeDrawMode : int32_t {
    kDrawNormal = 1,
    kDrawBackground = 2,  // draws in the background colour: erases
    kDrawXor = 3,
};

// The colour last chosen by screenSetAttributes; the wire entries put it
// back after drawing with colours of their own.
extern MORVEL_DISP_API _Dcolor screenColor;

// devTable.setAttributes of the screen. Always 0; a null record is ignored.
MORVEL_DISP_API int screenSetAttributes(const DwireAt* at);
// devTable.setFaceAttributes of the screen: fills the face state of the
// public block and hands it to TgDspUtil.setAtFace. Always 0; a null record
// is ignored.
MORVEL_DISP_API int diSetAt_Face(const DshadeAt* at);
MORVEL_DISP_API void diDrawModeSet(int mode);
// TgDspUtil.setAtFace at display level 15: the face state as GL materials.
MORVEL_DISP_API void ddSetAt_Face();
