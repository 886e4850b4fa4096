// Display level and capability flags. Written only by the display-level
// decision at start-up; read everywhere else to choose a drawing road.
#pragma once

#include <cstdint>
#include <morvel/export.h>

// 15 fixed-function, 20 GLSL shaders, 21 adds buffer objects and generic
// attributes, 32 adds geometry shaders, instanced arrays and frame buffers
// (11 only from a cap of 11). 0 until the decision has run.
extern MORVEL_DISP_API int32_t TgDisplayLevel;
// Cap from the configuration: a value of 1 or more caps the decided level.
extern MORVEL_DISP_API int32_t TgDisplayLevelConfig;
// 0 Intel, 1 ATI, 2 NVIDIA, 3 other.
extern MORVEL_DISP_API int32_t TgGraphicCardType;
extern MORVEL_DISP_API int32_t TgOldIntelCard;
// Texture target for images: GL_TEXTURE_2D or GL_TEXTURE_RECTANGLE_ARB.
extern MORVEL_DISP_API int32_t TgGLTextureType;
extern MORVEL_DISP_API int32_t TgGLRectTexture;
// Multisample count of the level: 0, 2 or 4.
extern MORVEL_DISP_API int32_t TgAntiAliasSamples;
extern MORVEL_DISP_API int32_t TgVBODisp;
extern MORVEL_DISP_API uint8_t TgGeomShdrEnable;
extern MORVEL_DISP_API uint8_t TgInstArraysEnable;
extern MORVEL_DISP_API uint8_t TgFrameBufferEnable;
