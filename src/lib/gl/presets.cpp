// Draw-pass presets and the stencil presets of section caps. Each preset
// sets everything its pass needs that an earlier pass may have changed;
// nothing is saved or restored.
#include <morvel/disp/presets.h>

#include <cstddef>

#include <epoxy/gl.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/sections.h>
#include <morvel/disp/shader_switch.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include "kernel/kernel.h"

namespace {

using kernel::pub;

// Tells the drawing code which pass is running. Each preset that starts a pass ends with this
// call, so the record matches the GL state just set.
void setPass(uint8_t drawClass, uint8_t hidden, int32_t pass, uint8_t passFlag)
{
    YkDispPubVars& p = pub();
    p.drawHidden = hidden;
    p.drawClass = drawClass;
    p.drawPass = pass;
    p.drawPassFlag = passFlag;
}

// The level table may not be filled yet, so a missing entry is skipped, here and in the two vertex
// set-up helpers.
void lighting(int on)
{
    if (TgDspUtil.lighting)
        TgDspUtil.lighting(on);
}

void vertexSetupFace()
{
    if (TgDspSetup.vertexSetupFace)
        TgDspSetup.vertexSetupFace();
}

void vertexSetupWire()
{
    if (TgDspSetup.vertexSetupWire)
        TgDspSetup.vertexSetupWire();
}

// GL's culling and pub().cullEnabled are changed together here and in cullOff, so drawing code can
// read the flag instead of asking GL.
void cullOn(int face)
{
    YkGLCullFace(1);
    YkGLCullFunc(face);
    pub().cullEnabled = 1;
}

void cullOff()
{
    pub().cullEnabled = 0;
    YkGLCullFace(0);
}

// Positive values push filled faces away from the viewer, so that edges and facets at the same
// depth win the later GL_LEQUAL test instead of flickering.
void offset(float factor, float units)
{
    YkGLPolygonOffsetFill(1);
    YkGLPolygonOffset(factor, units);
}

void transBlend()
{
    YkGLBlend(1);
    YkGLBlendFuncTrans();
}

// Depth mask, depth function, offset and blending are left open, and the calling preset has to set
// them. It culls back faces, so a preset that wants other culling must say so afterwards.
void faceBase()
{
    lighting(1);
    cullOn(GL_BACK);
    YkGLPolygonMode(GL_FILL);
    YkGLColorMask(1, 1, 1, 1);
    vertexSetupFace();
    YkGLDepthTest(1);
}

// Line smoothing, blending and the pass record are left to the caller. The wire vertex set-up made
// here can be replaced by a later call, as the silhouette presets do.
void wireBase(int depthMask, int depthFunc)
{
    YkGLDepthTest(1);
    YkGLDepthMask(depthMask);
    YkGLDepthFunc(depthFunc);
    YkGLPolygonOffsetFill(0);
    lighting(0);
    YkGLColorMask(1, 1, 1, 1);
    diShaderOff();
    vertexSetupWire();
}

// Smoothed lines need blending; without smoothing the visible wire passes
// draw opaque.
void smoothLines()
{
    if (TgAntiAliasLevel == 1) {
        YkGLLineSmooth(1);
        transBlend();
    } else {
        YkGLLineSmooth(0);
        YkGLBlend(0);
    }
}

// Hidden and see-through wires fade through their alpha.
void hiddenBlend()
{
    YkGLLineSmooth(TgAntiAliasLevel == 1 ? 1 : 0);
    transBlend();
}

// Silhouettes come from the geometry shader when there is one, drawn from
// the face buffers.
void silhouetteVertexSetup()
{
    if (TgGeomShdrEnable)
        vertexSetupFace();
    else
        vertexSetupWire();
}

// The back pass culls front faces and writes no depth; the front pass culls back faces and writes
// it. Run in that order, the far side is blended first and does not block the near side.
void faceTrans(int depthMask, int cullFace)
{
    faceBase();
    YkGLDepthMask(depthMask);
    YkGLDepthFunc(GL_LEQUAL);
    offset(1, 1);
    offset(0.5f, 1);
    transBlend();
    cullOn(cullFace);
    setPass(kClassFaces, 0, kPassFaceTrans, 1);
}

// Lighting and the depth test switch are not touched, so the state left by the preceding set-up
// applies. With the depth test off, neither the depth function nor the depth mask would have an
// effect.
void faceAllNoBase(int depthFunc)
{
    YkGLPolygonMode(GL_FILL);
    YkGLColorMask(1, 1, 1, 1);
    vertexSetupFace();
    YkGLDepthMask(1);
    YkGLDepthFunc(depthFunc);
    offset(1, 1);
    YkGLBlend(0);
    cullOff();
    setPass(kClassFaces, 0, kPassFaceAll, 1);
}

void facetsOpaque(int32_t pass)
{
    faceBase();
    YkGLDepthMask(1);
    YkGLDepthFunc(GL_LEQUAL);
    YkGLPolygonOffsetFill(0);
    YkGLBlend(0);
    setPass(kClassFacets, 0, pass, 0);
}

// GL_GREATER lets through only what lies behind depth already drawn, so the faces must come first.
// With 0.4 stored, a facet at 0.6 is blended in, and the 0.4 stays because depth writing is off.
void facetsThruFace(int32_t pass)
{
    faceBase();
    YkGLDepthMask(0);
    YkGLDepthFunc(GL_GREATER);
    YkGLPolygonOffsetFill(0);
    transBlend();
    setPass(kClassFacets, 0, pass, 0);
}

void visibleWire(int32_t pass)
{
    wireBase(1, GL_LEQUAL);
    smoothLines();
    setPass(kClassWires, 0, pass, 0);
}

// The hidden flag changes only the pass record; the GL state is the same for hidden and
// see-through wires.
void wireThruFace(uint8_t hidden, int32_t pass)
{
    wireBase(0, GL_GREATER);
    hiddenBlend();
    setPass(kClassWires, hidden, pass, 0);
}

}  // namespace

void diDrawSetupFaceOpaque()
{
    faceBase();
    YkGLDepthMask(1);
    YkGLDepthFunc(GL_LEQUAL);
    offset(1, 1);
    YkGLBlend(0);
    setPass(kClassFaces, 0, kPassFaceOpaque, 0);
}

void diDrawSetupFaceTransBack() { faceTrans(0, GL_FRONT); }
void diDrawSetupFaceTransFront() { faceTrans(1, GL_BACK); }

void diDrawSetupFaceAll()
{
    faceBase();
    YkGLDepthMask(1);
    YkGLDepthFunc(GL_LEQUAL);
    offset(1, 1);
    YkGLBlend(0);
    // Has to follow faceBase, which turns culling on.
    cullOff();
    setPass(kClassFaces, 0, kPassFaceAll, 1);
}

// GL_GEQUAL keeps the farthest surface, so the depth buffer must start from a near value such as
// 0; with the usual clear to 1 hardly anything would pass.
void diDrawSetupFaceBackAll() { faceAllNoBase(GL_GEQUAL); }
void diDrawSetupFaceFrontAll() { faceAllNoBase(GL_LEQUAL); }

void diDrawSetupFaceFacetEdges()
{
    wireBase(1, GL_LEQUAL);
    smoothLines();
    cullOff();
    // Without a geometry shader the face triangles themselves are drawn as lines.
    if (TgGeomShdrEnable) {
        // Replaces the wire set-up from wireBase: the geometry shader takes whole triangles and
        // they are drawn filled.
        vertexSetupFace();
        YkGLPolygonMode(GL_FILL);
    } else {
        vertexSetupWire();
        YkGLPolygonMode(GL_LINE);
    }
    setPass(kClassFaces, 0, kPassFaceFacetEdges, 0);
}

void diDrawSetupFacetsOpaque() { facetsOpaque(kPassFacetsOpaque); }
void diDrawSetupFacetsThruFace() { facetsThruFace(kPassFacetsThruFace); }

// No offset is used, so facets keep their true depth. The pass is recorded as the transparent face
// pass but with the facet class.
void diDrawSetupFacetsTransFront()
{
    faceBase();
    YkGLDepthMask(1);
    YkGLDepthFunc(GL_LEQUAL);
    YkGLPolygonOffsetFill(0);
    transBlend();
    YkGLCullFunc(GL_BACK);
    setPass(kClassFacets, 0, kPassFaceTrans, 1);
}

void diDrawSetupFacetsTransBack()
{
    faceBase();
    // Back facets leave the depth buffer alone, so the front facets drawn after them still pass
    // the depth test.
    YkGLDepthMask(0);
    YkGLDepthFunc(GL_LEQUAL);
    YkGLPolygonOffsetFill(0);
    transBlend();
    cullOn(GL_FRONT);
    setPass(kClassFacets, 0, kPassFaceTrans, 1);
}

void diDrawSetupGUIFacets() { facetsOpaque(kPassGuiFacets); }
void diDrawSetupGUIFacetsThruFace() { facetsThruFace(kPassGuiFacetsThruFace); }
void diDrawSetupGUIWire() { visibleWire(kPassGuiWire); }
void diDrawSetupGUIWireThruFace() { wireThruFace(0, kPassGuiWireThruFace); }

// Fills only the depth buffer, since colour writing is off. The larger offset leaves room for
// wires on the surface: they pass GL_LEQUAL later, while wires behind it fail and can be drawn
// with GL_GREATER.
void diDrawSetupHiddenSetup()
{
    YkGLDepthTest(1);
    YkGLDepthMask(1);
    YkGLDepthFunc(GL_LEQUAL);
    offset(3, 1);
    lighting(0);
    YkGLBlend(0);
    cullOff();
    YkGLPolygonMode(GL_FILL);
    YkGLColorMask(0, 0, 0, 0);
    diShaderOff();
    vertexSetupFace();
    setPass(kClassFaces, 0, kPassHiddenSetup, 0);
}

void diDrawSetupFaceSilhouettes()
{
    wireBase(1, GL_LEQUAL);
    smoothLines();
    cullOff();
    // Must come after wireBase, which would otherwise put the wire set-up back over the face
    // buffers.
    silhouetteVertexSetup();
    setPass(kClassFaces, 0, kPassSilhouettes, 0);
}

void diDrawSetupFaceSilhouettesHidden()
{
    wireBase(0, GL_GREATER);
    hiddenBlend();
    silhouetteVertexSetup();
    setPass(kClassFaces, 1, kPassSilhouettesHidden, 0);
}

void diDrawSetupWire() { visibleWire(kPassWire); }
void diDrawSetupWireHidden() { wireThruFace(1, kPassWireHidden); }
void diDrawSetupWireThruFace() { wireThruFace(0, kPassWireThruFace); }

// An identifier must arrive in the pixel unchanged, so shading, lighting, smoothing and blending
// are all off. Dithering stays off afterwards, because no other preset here sets it.
void diDrawSetupColorPickFace()
{
    diShaderOff();
    lighting(0);
    cullOn(GL_BACK);
    YkGLPolygonMode(GL_FILL);
    YkGLColorMask(1, 1, 1, 1);
    YkGLPolygonOffsetFill(0);
    YkGLLineSmooth(0);
    YkGLBlend(0);
    // Identifiers are colours: nothing may blend or dither them.
    YkGLDither(0);
    YkGLDepthTest(1);
    YkGLDepthMask(1);
    YkGLDepthFunc(GL_LEQUAL);
    setPass(kClassFaces, 0, kPassFaceOpaque, 0);
}

void diDrawSetupCullBack() { cullOn(GL_BACK); }
void diDrawSetupCullFront() { cullOn(GL_FRONT); }
void diDrawSetupCullNone() { cullOff(); }
// Switches only GL's culling; the culled side and pub().cullEnabled stay as they were.
void diDrawSetupCullFace(int on) { YkGLCullFace(on ? 1 : 0); }

void diDrawSetupEdgeLight()
{
    lighting(1);
    YkGLClientStateNormal(1);
}

// ---- Stencil presets ----------------------------------------------------------

void diStencilMode(int mode)
{
    switch (mode) {
    // Writes the mask: with the depth test off and GL_ALWAYS, each covered pixel gets stencil
    // value 1, while colour stays untouched.
    case 1:
        YkGLColorMask(0, 0, 0, 0);
        YkGLDepthTest(0);
        diSectStart();
        YkGLStencilTest(1);
        YkGLStencilFunc(GL_ALWAYS, 1, 0xFF);
        YkGLStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
        break;
    // Mode 2 draws only inside the mask, where the stencil is 1, and -2 only outside it, where it
    // is 0. Nothing is written to the stencil, so one mask serves several draws.
    case 2:
    case -2:
        YkGLColorMask(1, 1, 1, 1);
        YkGLDepthTest(1);
        YkGLStencilTest(1);
        YkGLStencilFunc(GL_EQUAL, mode == 2 ? 1 : 0, 0xFF);
        YkGLStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        break;
    // Any other mode, 0 included, ends stencilling.
    default:
        diStencilEnd();
        break;
    }
}

// Only the test is switched off; the mask itself stays in the stencil buffer.
void diStencilEnd()
{
    YkGLColorMask(1, 1, 1, 1);
    YkGLDepthTest(1);
    YkGLStencilTest(0);
}

namespace {

// The circle record of primTable.circle3: the wire attribute in its eight
// reserved bytes, the frame whose xy plane holds the circle, the radius.
struct StencilCircle {
    DwireAt at;
    _Dmatrix3 frame;
    double radius;
};
// The frame has to start at byte 8 and the radius at byte 112. A change to either type then stops
// the build instead of shifting the record.
static_assert(offsetof(StencilCircle, frame) == 8 && offsetof(StencilCircle, radius) == 112);

constexpr int kStencilCircleColor = 16;

}  // namespace

// Marks the disc in the stencil and leaves mode 2 in force, even when the circle could not be
// drawn. The caller draws the clipped content next and then ends the stencil.
void diStencilDrawCir(double radius, const double centre[2])
{
    diStencilMode(1);
    YkDispPubVars& p = pub();
    if (centre && p.curView && p.primTable.circle3) {
        StencilCircle circle{};
        circle.at = DwireAt{0, TgColorEnv.palette[kStencilCircleColor], 0, 1};
        // Moving the centre makes a flagged identity a translation: the flag
        // would let the circle code skip the move, so it is written out.
        circle.frame = p.curView->frame.flag ? TgIdentMat : p.curView->frame;
        circle.frame.flag = 0;
        // Only x and y are replaced; the rotation and the z offset remain those of the view frame.
        circle.frame.m[0][3] = centre[0];
        circle.frame.m[1][3] = centre[1];
        circle.radius = radius;
        p.primTable.circle3(0, &circle);
    }
    diStencilMode(2);
}
