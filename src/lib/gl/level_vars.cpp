/*
 * Defines the shared display-level settings with the values they hold before a level has been
 * decided.
 */
#include <morvel/disp/level.h>

int32_t TgDisplayLevel = 0;
int32_t TgDisplayLevelConfig = 0;
int32_t TgGraphicCardType = 3;
int32_t TgOldIntelCard = 0;
int32_t TgGLTextureType = 0x0DE1;
int32_t TgGLRectTexture = 0;
int32_t TgAntiAliasSamples = 0;
int32_t TgVBODisp = 1;
uint8_t TgGeomShdrEnable = 0;
uint8_t TgInstArraysEnable = 0;
uint8_t TgFrameBufferEnable = 0;
