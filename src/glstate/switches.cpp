// Enable and disable switches: the plain capabilities, the indexed ones
// (clip planes, lights, texture enables per unit) and the vertex arrays.
#include "cache.h"

#include <morvel/gl.h>

#include <cstddef>

namespace morvel::glstate {
namespace {

// The order is shared, entry by entry, with kCapEnum, and the values index Switches::caps too. A
// new capability goes before CapCount and at the same place in both lists, or setCap would cache
// one switch and flip another.
enum Cap : std::size_t {
    DepthTest, Blend, CullFace, ScissorTest, Lighting, PolygonOffsetFill, PolygonOffsetLine,
    PolygonOffsetPoint, LineSmooth, Multisample, Dither, ColorLogicOp, StencilTest, LineStipple,
    Normalize, RescaleNormal, CapCount
};

constexpr GLenum kCapEnum[CapCount] = {
    GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST, GL_LIGHTING, GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT, GL_LINE_SMOOTH, GL_MULTISAMPLE, GL_DITHER,
    GL_COLOR_LOGIC_OP, GL_STENCIL_TEST, GL_LINE_STIPPLE, GL_NORMALIZE, GL_RESCALE_NORMAL,
};

// Texture enables of one unit. The targets come first, in kTextureTarget order.
enum TexCap : std::size_t { Tex1D, Tex2D, Tex3D, TexRect, TexCube, TexGenS, TexGenT, TexCapCount };

// YkGLTextureType searches the entries up to TexCube by GL value, so a new target belongs before
// TexGenS in both lists.
constexpr GLenum kTexCapEnum[TexCapCount] = {
    GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_RECTANGLE, GL_TEXTURE_CUBE_MAP,
    GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
};

constexpr int kClipPlanes = 6;
constexpr int kLights = 8;
// Units with fixed-function texture enables that the cache can hold; drivers
// report 8 or fewer, so more is never needed.
constexpr int kTextureUnitSlots = 32;
constexpr int kAttribArrays = 5;

enum ClientArray : std::size_t { VertexArray, NormalArray, ClientArrayCount };
constexpr GLenum kClientArrayEnum[ClientArrayCount] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY};

// What the cache believes GL has switched on or off. Texture enables are kept per unit because GL
// keeps them per unit; the other switches have one slot each.
struct Switches {
    Slot<bool> caps[CapCount];
    Slot<bool> clipPlanes[kClipPlanes];
    Slot<bool> lights[kLights];
    Slot<bool> textures[kTextureUnitSlots][TexCapCount];
    Slot<bool> attribArrays[kAttribArrays];
    Slot<bool> clientArrays[ClientArrayCount];
    Slot<bool> twoSided;
};
Switches g_switches;

// Any non-zero on counts as on. The result is the one setEnable gives: 1, 0 or -1.
int setCap(Cap cap, int on, bool wantPrevious)
{
    return setEnable(g_switches.caps[cap], kCapEnum[cap], on != 0, wantPrevious);
}

// The enable slots of the active unit, or null where the unit has no
// fixed-function texturing (GL would raise GL_INVALID_OPERATION there).
Slot<bool>* activeUnitTextures()
{
    int unit = activeTextureUnit();
    int units = maxFixedTextureUnits();
    // The clamp keeps the index inside textures. With 48 units reported and unit 40 active, units
    // becomes 32 and the answer is null.
    if (units > kTextureUnitSlots)
        units = kTextureUnitSlots;
    if (unit < 0 || unit >= units)
        return nullptr;
    return g_switches.textures[unit];
}

int setTexture(TexCap cap, int on, bool wantPrevious)
{
    Slot<bool>* slots = activeUnitTextures();
    // Neither the cache nor GL is touched here, and -1 reads the same as an unknown previous
    // state.
    if (!slots)
        return -1;
    return setEnable(slots[cap], kTexCapEnum[cap], on != 0, wantPrevious);
}

// The index is not checked: it must be below kAttribArrays, as the 0 to 4 passed by the YkGLAttrib
// setters are.
void setAttribArray(GLuint index, int on)
{
    if (update(g_switches.attribArrays[index], on != 0)) {
        if (on)
            issue(glEnableVertexAttribArray, index);
        else
            issue(glDisableVertexAttribArray, index);
    }
}

void setClientArray(ClientArray array, int on)
{
    if (update(g_switches.clientArrays[array], on != 0))
        issue(on ? glEnableClientState : glDisableClientState, kClientArrayEnum[array]);
}

}  // namespace

// Sets one switch and returns its earlier state: 1 for on, 0 for off, -1 when the slot was unknown
// and the caller did not ask. Asking about an unknown slot costs a glIsEnabled, so setters that
// return nothing pass false.
int setEnable(Slot<bool>& slot, GLenum cap, bool on, bool wantPrevious)
{
    int previous = -1;
    // The earlier value has to be taken before update is given the new one.
    if (slot.known) {
        previous = slot.value ? 1 : 0;
    } else if (wantPrevious) {
        // GL holds the truth; once read it is as good as a cached value.
        slot.value = issue(glIsEnabled, cap) == GL_TRUE;
        // Example: the slot is unknown, GL has blending on and the caller wants it off. The slot
        // becomes known as on, glDisable follows and 1 is returned.
        slot.known = true;
        previous = slot.value ? 1 : 0;
    }
    if (update(slot, on))
        issue(on ? glEnable : glDisable, cap);
    return previous;
}

// Replaces the whole record in one assignment, the slots of every texture unit included, and makes
// no GL call.
void forgetSwitches() { g_switches = Switches{}; }

}  // namespace morvel::glstate

using namespace morvel::glstate;

int YkGLDepthTest(int on) { return setCap(DepthTest, on, true); }
int YkGLBlend(int on) { return setCap(Blend, on, true); }
int YkGLCullFace(int on) { return setCap(CullFace, on, true); }
int YkGLScissorTest(int on) { return setCap(ScissorTest, on, true); }
int YkGLLighting(int on) { return setCap(Lighting, on, true); }
int YkGLTexture2D(int on) { return setTexture(Tex2D, on, true); }

void YkGLPolygonOffsetFill(int on) { setCap(PolygonOffsetFill, on, false); }
void YkGLPolygonOffsetLine(int on) { setCap(PolygonOffsetLine, on, false); }
void YkGLPolygonOffsetPoint(int on) { setCap(PolygonOffsetPoint, on, false); }
void YkGLLineSmooth(int on) { setCap(LineSmooth, on, false); }
void YkGLMutliSample(int on) { setCap(Multisample, on, false); }
void YkGLDither(int on) { setCap(Dither, on, false); }
void YkGLColorLogicOp(int on) { setCap(ColorLogicOp, on, false); }
void YkGLStencilTest(int on) { setCap(StencilTest, on, false); }
void YkGLLineStipple(int on) { setCap(LineStipple, on, false); }
void YkGLNormalize(int on) { setCap(Normalize, on, false); }
void YkGLRescaleNormal(int on) { setCap(RescaleNormal, on, false); }

void YkGLLightModel2Side(int on)
{
    // Two-sided lighting is a light model parameter, not a glEnable capability, so it cannot go
    // through setEnable.
    if (update(g_switches.twoSided, on != 0))
        issue(glLightModeli, GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
}

void YkGLClipPlane(int index, int on)
{
    if (index < 0 || index >= kClipPlanes)
        return;
    // GL numbers its clip planes consecutively, so index 2 gives GL_CLIP_PLANE2. Lights work the
    // same way.
    setEnable(g_switches.clipPlanes[index], GL_CLIP_PLANE0 + index, on != 0, false);
}

void YkGLLight(int index, int on)
{
    if (index < 0 || index >= kLights)
        return;
    setEnable(g_switches.lights[index], GL_LIGHT0 + index, on != 0, false);
}

void YkGLTexture1D(int on) { setTexture(Tex1D, on, false); }
void YkGLTextureGenS(int on) { setTexture(TexGenS, on, false); }
void YkGLTextureGenT(int on) { setTexture(TexGenT, on, false); }

// Takes a GL texture target. Other values, GL_TEXTURE_GEN_S among them, match nothing in the
// searched range and are ignored.
void YkGLTextureType(int type, int on)
{
    for (std::size_t cap = Tex1D; cap <= TexCube; ++cap) {
        if (kTexCapEnum[cap] == static_cast<GLenum>(type)) {
            setTexture(static_cast<TexCap>(cap), on, false);
            return;
        }
    }
}

// These indices are the attribute locations that GLSLProgram::prepare binds, from 0 for
// ykaPosition to 4 for ykaThickness. Change both places together.
void YkGLAttribVertex(int on) { setAttribArray(0, on); }
void YkGLAttribNormal(int on) { setAttribArray(1, on); }
void YkGLAttribTexture(int on) { setAttribArray(2, on); }
void YkGLAttribCurvature(int on) { setAttribArray(3, on); }
void YkGLAttribThickness(int on) { setAttribArray(4, on); }

void YkGLClientStateVertex(int on) { setClientArray(VertexArray, on); }
void YkGLClientStateNormal(int on) { setClientArray(NormalArray, on); }
