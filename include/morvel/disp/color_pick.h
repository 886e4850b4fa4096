// Picking on the GPU: colour identifiers drawn into off-screen layers of the
// window's size and read back, and the calls around OpenGL's selection mode.
// An id is drawn as red = bits 0-7, green = bits 8-15, blue = bits 16-23;
// layers are cleared to white, 0xFFFFFF, which means nothing was drawn.
// Layer pixels are addressed as OpenGL reads them: rows from the bottom.
#pragma once

#include <cstdint>
#include <morvel/export.h>

// Layers for width x height, made anew when the size changed or fewer than
// count exist, and drawing sent to layer: 0, 1 when that layer cannot be had.
MORVEL_DISP_API int diColorPickBufferInit(int width, int height, int count, int layer);
// Destroys the layers and forgets their size.
MORVEL_DISP_API void diColorPickBufferDel();
// Destroys the layers and keeps their size. 0.
MORVEL_DISP_API int diColorPickFreeAllLayers();
// Starts a colour-pick draw into layer at the window's size, cleared to white.
MORVEL_DISP_API int diColorPickStart(int layer);
// Drawing back to the window. 0.
MORVEL_DISP_API int diColorPickEnd();
// What is drawn next carries the id, unlit: 0, 1 for a layer that does not exist.
MORVEL_DISP_API int diColorPickSetID(int layer, uint32_t id);
MORVEL_DISP_API int diColorPickGetColor(uint32_t id, uint8_t rgb[3]);
MORVEL_DISP_API int diColorPickMakeCurLayer(int layer);
MORVEL_DISP_API int diColorPickGetCurLayerRect(int layer, int* width, int* height);
// The ids in the w x h rectangle around (x, y), rows upward and each row
// left to right, runs of one id given once. *ids is a block from TqMemAlloc
// that the caller frees with TqMemFree (also when *count is 0). 1 while a
// colour-pick draw runs, for a layer or point outside the layers, or when
// memory runs out.
MORVEL_DISP_API int diColorPickInqPickedIDs(int x, int y, int w, int h, int layer, int* count, uint32_t** ids);
// The id nearest (x, y) within the w x h rectangle around it (ring by ring;
// on a ring its two rows come before its two columns): *count 1 and the id,
// or 0. (x, y) may lie outside the layer.
MORVEL_DISP_API int diColorPickInqClosestPickedIDs(int x, int y, int w, int h, int layer, int* count,
                                                   uint32_t** ids);

MORVEL_DISP_API void diPushPickID(uint32_t name);
MORVEL_DISP_API void diReplacePickID(uint32_t name);
MORVEL_DISP_API void diPopPickID();
// Pops the host's pick projection and returns to render mode: the hit
// records, or -1 when the selection buffer overflowed.
MORVEL_DISP_API int diRestoreSelEnv();
// The last name of each hit record of a selection buffer of bufferSize
// ints, one name per distinct minimum depth (a later record of the same
// depth wins), nearest first, into names of nameCapacity entries. 0; 1 for
// null pointers, a hit count below 0 (an overflowed buffer), records that
// run past the buffer, or more names than the array holds (*count 0 then).
MORVEL_DISP_API int diGetPickIDs(const uint32_t* buffer, int bufferSize, int hits, uint32_t* names,
                                 int nameCapacity, int* count);
