// The dynamic section on screen: the clip-plane equations of its planes,
// the stencil set-ups of the capping passes that the host runs, plane
// questions, the hatched caps and the profile section's switch. Everything
// works on the current environment's section and public block.
#pragma once

#include <cstdint>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// The free plane the host is capping now; -1 means all of them.
extern MORVEL_DISP_API int32_t TgActClipPln;

// Clip plane i from box plane i (free plane i in mode 4); a point stays on
// the side behind the outward normal (free planes: as plane2Dir says).
MORVEL_DISP_API void diClipPlnEqUpd(int i);
// Every clip plane off; with on non-zero the planes of the mode back on.
MORVEL_DISP_API void diClipPln(int on);
// Set-up of one capping pass (1 to 4); the mode is kept in sectStencilMode.
MORVEL_DISP_API void diSectSetup(int mode);
// Clears the stencil buffer to 0 and leaves it writable (mask 255).
MORVEL_DISP_API void diSectStart();
// Stencil and mask set-ups: 0 draw normally, 1 count up, 2 count down, 3
// draw where the count is 1, 5 where it exceeds 1.
MORVEL_DISP_API void diClipSetBuff(int mode);
// The inverting variant: 1, 2 invert, 3 draw where 254.
MORVEL_DISP_API void diClipSetBuff2(int mode);
// The counting variant: 1 count depth passes, 2 clear, 3 draw where not 0.
MORVEL_DISP_API void diClipSetBuff3(int mode);
// The k-th plane of the section's mode: 0 with *plane its index, 1 (index
// -1) when the mode has no such plane.
MORVEL_DISP_API int diSectPlaneId(int k, int* plane);
// The active plane's opposite.
MORVEL_DISP_API int diSectBackPlane();
// 1 when box plane i faces the viewer, else 0.
MORVEL_DISP_API int diSectMatIsFrwd(int i);
// 'x', 'y', 'z': that axis of box plane i; 'o': its origin; other letters
// write nothing.
MORVEL_DISP_API void diSectGetAxFrmMat(char axis, int i, double out[3]);
// Box plane i's rectangle from the offsets; 0 (an index outside 0 to 5
// writes nothing).
MORVEL_DISP_API int diSectGetPlaneSize(int i, float x[2], float y[2]);
// Fits the section to the host's model box.
MORVEL_DISP_API void diSectInitPlanes();

// One hatched cap per facing plane of the section, in model space; angle
// turns the hatch (degrees), box is the model box the caps span.
MORVEL_DISP_API void diSectCap(int angle, const TsLim3* box);
// One hatched quad over the whole drawing area for the profile section.
MORVEL_DISP_API void diProfSectCap();
// Kept for the host; does nothing.
MORVEL_DISP_API void diSectCapOrg();

MORVEL_DISP_API int diProfSectActive();
MORVEL_DISP_API void diProfSectEnable();
// Forgets the render-texture echo's textures (without deleting them) and
// switches the profile section off.
MORVEL_DISP_API void diProfSectDisable();
