// Entity shaders: the 34 shader types the library and the host turn on by
// number, their switches and the cut-highlight settings the cut shader reads.
#pragma once

#include <cstdint>
#include <morvel/disp/shader_switch.h>
#include <morvel/disp/types.h>
#include <morvel/export.h>

enum TeShaderType : int32_t {
    kShdrArrow = 0,
    kShdrCut = 1,
    kShdrDepth = 2,
    kShdrDepthPeel = 3,
    kShdrDepthPeelInit = 4,
    kShdrEdge = 5,
    kShdrFace = 6,
    kShdrFaceHilight = 7,
    kShdrFacePreHilight = 8,
    kShdrMarker = 9,
    kShdrShadowSave = 10,
    kShdrShadowDrop = 11,
    kShdrSilhouette = 12,
    kShdrFacetEdges = 13,
    kShdrFacetNormals = 14,
    kShdrFacetColorNormal = 15,
    kShdrPoints = 16,
    kShdrQuad3 = 17,
    kShdrQuad3Texture = 18,
    kShdrQuad2 = 19,
    kShdrQuad2Gradient = 20,
    kShdrQuad2HLMod = 21,
    kShdrQuad2Texture = 22,
    kShdrWireScreen = 23,
    kShdrSTL = 24,
    kShdrZHeight = 25,
    kShdrCmVerQuadPatch = 26,
    kShdrCmSurfOffset = 27,
    kShdrCmVerStock = 28,
    kShdrCmVerZHeight = 29,
    kShdrRTEchoOpen = 30,
    kShdrPinPick = 31,
    kShdrUndercut = 32,
    kShdrUndercutDepth = 33,
    kShdrTypeCount = 34,
};

// Cut highlight: the switch and the colour the cut shader receives.
extern MORVEL_DISP_API int32_t TgCutHighLight;
extern MORVEL_DISP_API _Dcolor TgCutHiLightColor;

// Turns the entity shader of type on (display level 20 and up), then
// refreshes the model-view, projection and render-texture echo uniforms of
// the program in use. An unknown type leaves the program in use as it was.
// The matrices, the echo and the section group go to every program, also to
// one that links no stage of theirs; what a class queues besides reaches a
// stage of its program.
MORVEL_DISP_API void diShaderOn(TeShaderType type);
MORVEL_DISP_API void diShdrOn(TeShaderType type);
// Turns the shader on, then sets one matrix uniform as diShdrSetMat(matrix,
// mode) does; no other matrix or echo uniform is refreshed.
MORVEL_DISP_API void diShdrOn(TeShaderType type, const _Dmatrix3& matrix, int mode);
// Turns the program in use off; no GL call below display level 20.
MORVEL_DISP_API void diShdrOff();
// Deletes every entity shader object; the programs stay cached.
MORVEL_DISP_API void diShdrDelAll();
// Deletes the lighting stages and the light tables; programs built later
// take the lights as they are then.
MORVEL_DISP_API void diShdrDelAllLight();
