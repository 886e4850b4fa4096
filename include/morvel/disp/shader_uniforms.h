// Uniform setters that write into the program in use (DspShdrActive). Each
// does nothing below display level 20 or while no program is in use; the
// face-attribute setters store their value in the face state first in every
// case. Null pointers and names are refused.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// "ykuColor": the bytes / 255, or the floats as they stand.
MORVEL_DISP_API void diShdrSetColor(const _Dcolor& color);
MORVEL_DISP_API void diShdrSetColor(const _Dcolorf& color);
// The four corner colours of a gradient quad.
MORVEL_DISP_API void diShdrSetColorCorners(const _Dcolor* topLeft, const _Dcolor* topRight,
                                           const _Dcolor* bottomLeft, const _Dcolor* bottomRight);
// "ykuAlignColor" in a faces pass while the host draws no highlight.
MORVEL_DISP_API void diShdrSetAlign();
// The host's highlight mode and colour, and the colour map on unit 13 when
// showTexture is not 0; not in a wires pass. Without the host's colour entry
// the face colour stands for it. "ykuMode", the host's own shader mode, is
// for the host's programs: the library's highlight programs do not read it.
MORVEL_DISP_API void diShdrSetHilite(int showTexture);
MORVEL_DISP_API void diShdrSetTextureScale(float u, float v);
// Only in a wires pass.
MORVEL_DISP_API void diShdrSetCutColorFlag(int flag);
MORVEL_DISP_API void diShdrSetUniform(const char* name, int value);
MORVEL_DISP_API void diShdrSetUniform(const char* name, float value);
// Face attributes: stored in the face state, then sent. Percentages are
// divided by 100 as floats, unclamped.
MORVEL_DISP_API void diShdrSetAt_FaceColorFront(int percent, const _Dcolor& color);
MORVEL_DISP_API void diShdrSetAt_FaceColorSpecular(int percent, const _Dcolor& color);
MORVEL_DISP_API void diShdrSetAt_FaceColorBack(const _Dcolor& color);
MORVEL_DISP_API void diShdrSetAt_FaceEmission(int percent);
MORVEL_DISP_API void diShdrSetAt_FaceShininess(int shininess);
MORVEL_DISP_API void diShdrSetAt_FaceTransparency(int percent);
// The dynamic section and section planes.
MORVEL_DISP_API void diShdrSetClipPlanes();
// The render-texture echo's depth maps and switches; leaves unit 0 active.
MORVEL_DISP_API void diShdrSetRTEcho();
