// The drop shadow: a soft dark image of the model seen from above, laid as
// a textured quad on a plane a little below the model. The host renders it
// with diDShadowSave outside its draw (the image is made again only once
// diVBOClear marks it stale) and draws it with diDShadowDraw in a facets
// pass. Both need frame-buffer objects and the drop-shadow switch
// (TgVisualEnv byte 13).
#pragma once

#include <morvel/export.h>

// Renders, blurs and uploads a new image when one is needed: 0 when nothing
// was needed or all went well, the core allocator's result when a pixel
// buffer cannot be had (then nothing has changed and the next save tries
// again). While it renders, shadowRendering of the public block is 1: the
// host draws its model then, typically with the ShadowSave shader.
MORVEL_DISP_API int diDShadowSave();
// Draws the shadow quad when the image is ready and the eye is above the
// shadow plane; the host's modelling matrices, shader and depth and blend
// states are as they were afterwards. 0.
MORVEL_DISP_API int diDShadowDraw();
// Deletes the shadow target when there is one; the next save makes a new
// one for the drawing area then.
MORVEL_DISP_API void diDShadowBufferDel();
// Makes the shadow target when it is missing: a sixth of the drawing area
// on each side, rounded up to powers of two.
MORVEL_DISP_API void dShadowTargetInit();
