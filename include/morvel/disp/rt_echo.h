// Render-texture echo: echo geometry drawn into two chains (base and tool)
// of six float targets per environment. Each layer samples the one before
// it ("ykuMap") and blending keeps the per-texel maximum, so layer i holds
// the i-th surface counted from the back. The targets' texture names are
// published in rteTextures (six base, then six tool) for the shaders.
#pragma once

#include <cstdint>
#include <morvel/export.h>

// Set: the echo may be used where the GL implementation allows it.
extern MORVEL_DISP_API int32_t TgRTEEnable;

// 1 with frame buffers, display level 22 or more, 13 or more fragment
// texture units and TgRTEEnable set; decided on the first call.
MORVEL_DISP_API int diRTEchoAvail();
// 1 while the current environment freezes its limits, shows shaded faces,
// has no host echo active and no dynamic section enabled.
MORVEL_DISP_API int diRTEchoActive();
// Deletes the tool and then the base targets of the current environment.
MORVEL_DISP_API void diRTEchoDel();

// A chain: Start binds layer 0, Next(i) (i 0 to 4) ends layer i and binds
// layer i + 1, End(i) (i 0 to 5) ends layer i and restores the GL state
// Start changed. Start makes the targets at the window's size (again after
// a resize). Each returns 0, or 1 for an index outside its range or a chain
// without targets (nothing is changed then).
MORVEL_DISP_API int diRTEBaseSaveStart();
MORVEL_DISP_API int diRTEToolSaveStart();
MORVEL_DISP_API int diRTEBaseSaveNext(int layer);
MORVEL_DISP_API int diRTEToolSaveNext(int layer);
MORVEL_DISP_API int diRTEBaseSaveEnd(int layer);
MORVEL_DISP_API int diRTEToolSaveEnd(int layer);
