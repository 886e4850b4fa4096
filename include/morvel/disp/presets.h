// Draw-pass presets: each puts the cached GL state into one pass's
// configuration and records the pass in the public block (drawClass,
// drawHidden, drawPass, drawPassFlag, cullEnabled). Stencil presets for
// section caps.
#pragma once

#include <cstdint>
#include <morvel/export.h>

// drawPass values.
enum TeDrawPass : int32_t {
    kPassFaceOpaque = 1,  // also colour picking
    kPassFaceTrans = 2,   // transparent faces or facets
    kPassFaceAll = 3,
    kPassFaceFacetEdges = 5,
    kPassFacetsOpaque = 6,
    kPassFacetsThruFace = 7,
    kPassGuiFacets = 8,
    kPassGuiFacetsThruFace = 9,
    kPassGuiWire = 10,
    kPassGuiWireThruFace = 11,
    kPassHiddenSetup = 12,
    kPassSilhouettes = 13,
    kPassSilhouettesHidden = 14,
    kPassWire = 15,
    kPassWireHidden = 16,
    kPassWireThruFace = 17,
};

// drawClass values.
enum TeDrawClass : uint8_t {
    kClassFaces = 1,
    kClassWires = 2,
    kClassFacets = 3,
};

MORVEL_DISP_API void diDrawSetupFaceOpaque();
MORVEL_DISP_API void diDrawSetupFaceTransBack();
MORVEL_DISP_API void diDrawSetupFaceTransFront();
MORVEL_DISP_API void diDrawSetupFaceAll();
MORVEL_DISP_API void diDrawSetupFaceBackAll();
MORVEL_DISP_API void diDrawSetupFaceFrontAll();
MORVEL_DISP_API void diDrawSetupFaceFacetEdges();
MORVEL_DISP_API void diDrawSetupFacetsOpaque();
MORVEL_DISP_API void diDrawSetupFacetsThruFace();
MORVEL_DISP_API void diDrawSetupFacetsTransFront();
MORVEL_DISP_API void diDrawSetupFacetsTransBack();
MORVEL_DISP_API void diDrawSetupGUIFacets();
MORVEL_DISP_API void diDrawSetupGUIFacetsThruFace();
MORVEL_DISP_API void diDrawSetupGUIWire();
MORVEL_DISP_API void diDrawSetupGUIWireThruFace();
MORVEL_DISP_API void diDrawSetupHiddenSetup();
MORVEL_DISP_API void diDrawSetupFaceSilhouettes();
MORVEL_DISP_API void diDrawSetupFaceSilhouettesHidden();
MORVEL_DISP_API void diDrawSetupWire();
MORVEL_DISP_API void diDrawSetupWireHidden();
MORVEL_DISP_API void diDrawSetupWireThruFace();
MORVEL_DISP_API void diDrawSetupColorPickFace();

MORVEL_DISP_API void diDrawSetupCullBack();
MORVEL_DISP_API void diDrawSetupCullFront();
MORVEL_DISP_API void diDrawSetupCullNone();
// Culling on or off; cullEnabled is left as it is.
MORVEL_DISP_API void diDrawSetupCullFace(int on);
MORVEL_DISP_API void diDrawSetupEdgeLight();

// 1: what is drawn marks the stencil with 1 (colour and depth off);
// 2: draw only where 1 was marked; -2: only where nothing was; any other
// value: stencil test off.
MORVEL_DISP_API void diStencilMode(int mode);
MORVEL_DISP_API void diStencilEnd();
// Marks a filled circle in the current view's plane at the centre (x, y),
// then leaves mode 2 in force.
MORVEL_DISP_API void diStencilDrawCir(double radius, const double centre[2]);
