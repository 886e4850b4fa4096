// Valued state: functions, masks, rectangles, clear values, colours and
// materials, and the active texture unit.
#include "cache.h"

#include <morvel/gl.h>

#include <cmath>
#include <cstddef>

namespace morvel::glstate {
namespace {

// The comparison is exact, without tolerance. A NaN component equals nothing, so such a colour is
// sent to GL on each call.
struct Rgba {
    float r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Rect {
    int x, y, width, height;
    bool operator==(const Rect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

struct ColorMask {
    bool r, g, b, a;
    bool operator==(const ColorMask& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct PolygonOffset {
    float factor, units;
    bool operator==(const PolygonOffset& o) const { return factor == o.factor && units == o.units; }
};

struct BlendFunc {
    GLenum source, destination;
    bool operator==(const BlendFunc& o) const { return source == o.source && destination == o.destination; }
};

struct StencilFunc {
    GLenum function;
    GLint reference;
    GLuint mask;
    bool operator==(const StencilFunc& o) const
    {
        return function == o.function && reference == o.reference && mask == o.mask;
    }
};

struct StencilOp {
    GLenum fail, depthFail, pass;
    bool operator==(const StencilOp& o) const
    {
        return fail == o.fail && depthFail == o.depthFail && pass == o.pass;
    }
};

// These values index both kMaterialTarget and Settings::materials, so a new entry goes before
// MaterialCount and needs its target at the same position in the table.
enum Material : std::size_t { FrontDiffuse, FrontSpecular, FrontEmission, BackDiffuse, BackSpecular, MaterialCount };

struct MaterialTarget {
    GLenum face, parameter;
};
constexpr MaterialTarget kMaterialTarget[MaterialCount] = {
    {GL_FRONT, GL_DIFFUSE}, {GL_FRONT, GL_SPECULAR}, {GL_FRONT, GL_EMISSION},
    {GL_BACK, GL_DIFFUSE},  {GL_BACK, GL_SPECULAR},
};

// What GL was last told, or was read back as holding. Values that travel in one GL call share one
// slot, so a change in one of them resends the group. A GL call made around these setters is not
// noticed here, and a later setter could then skip a call that is needed; forgetSettings cures
// that.
struct Settings {
    Slot<bool> depthMask;
    Slot<GLenum> depthFunc;
    Slot<ColorMask> colorMask;
    Slot<GLenum> polygonMode;
    Slot<PolygonOffset> polygonOffset;
    Slot<GLenum> cullFunc;
    Slot<BlendFunc> blendFunc;
    Slot<GLenum> logicOp;
    Slot<StencilFunc> stencilFunc;
    Slot<StencilOp> stencilOp;
    Slot<GLuint> stencilMask;
    Slot<Rect> viewport;
    Slot<Rect> scissor;
    Slot<Rgba> clearColor;
    Slot<double> clearDepth;
    Slot<GLint> unpackAlignment;
    Slot<int> activeTexture;
    Slot<Rgba> color;
    Slot<Rgba> materials[MaterialCount];
    Slot<float> shininess;
};
Settings g_settings;

// The eight comparison constants are consecutive, from GL_NEVER to GL_ALWAYS, so a range test is
// enough.
bool isCompareFunction(int f) { return f >= GL_NEVER && f <= GL_ALWAYS; }

// Blend factors are scattered over several ranges of constants, hence the list.
bool isBlendFactor(int f)
{
    switch (f) {
    case GL_ZERO: case GL_ONE:
    case GL_SRC_COLOR: case GL_ONE_MINUS_SRC_COLOR: case GL_DST_COLOR: case GL_ONE_MINUS_DST_COLOR:
    case GL_SRC_ALPHA: case GL_ONE_MINUS_SRC_ALPHA: case GL_DST_ALPHA: case GL_ONE_MINUS_DST_ALPHA:
    case GL_CONSTANT_COLOR: case GL_ONE_MINUS_CONSTANT_COLOR:
    case GL_CONSTANT_ALPHA: case GL_ONE_MINUS_CONSTANT_ALPHA:
    case GL_SRC_ALPHA_SATURATE:
    case GL_SRC1_COLOR: case GL_ONE_MINUS_SRC1_COLOR: case GL_SRC1_ALPHA: case GL_ONE_MINUS_SRC1_ALPHA:
        return true;
    default:
        return false;
    }
}

bool isStencilOp(int op)
{
    switch (op) {
    case GL_KEEP: case GL_ZERO: case GL_REPLACE: case GL_INCR: case GL_DECR: case GL_INVERT:
    case GL_INCR_WRAP: case GL_DECR_WRAP:
        return true;
    default:
        return false;
    }
}

// Out-of-range components are clamped: 300 gives 1.0, -5 gives 0.0, and 51 gives 0.2.
float byteToFloat(int c)
{
    if (c < 0)
        c = 0;
    if (c > 255)
        c = 255;
    return static_cast<float>(c) / 255.0f;
}

void setColor(const Rgba& c)
{
    if (update(g_settings.color, c))
        issue(glColor4f, c.r, c.g, c.b, c.a);
}

// rgba must point to four floats; null leaves the material as it was. The values are copied into
// the slot, so later changes to the caller's array do not alter the cache.
void setMaterial(Material m, const float* rgba)
{
    if (!rgba)
        return;
    if (update(g_settings.materials[m], Rgba{rgba[0], rgba[1], rgba[2], rgba[3]}))
        issue(glMaterialfv, kMaterialTarget[m].face, kMaterialTarget[m].parameter, rgba);
}

// The slot and the GL function in send must belong together. A zero size and a negative origin are
// accepted.
void setRect(Slot<Rect>& slot, void (*send)(GLint, GLint, GLsizei, GLsizei), const Rect& r)
{
    // GL refuses a negative size with GL_INVALID_VALUE; refuse it before it gets there.
    if (r.width < 0 || r.height < 0)
        return;
    if (update(slot, r))
        issue(send, r.x, r.y, r.width, r.height);
}

}  // namespace

// Units count from 0 here, while GL answers with GL_TEXTURE0 plus the unit. The query is made just
// when neither YkGLActiveTexture nor an earlier query has filled the slot.
int activeTextureUnit()
{
    Slot<int>& slot = g_settings.activeTexture;
    if (!slot.known) {
        GLint unit = GL_TEXTURE0;
        issue(glGetIntegerv, GL_ACTIVE_TEXTURE, &unit);
        slot.value = unit - GL_TEXTURE0;
        slot.known = true;
    }
    return slot.value;
}

// Fresh slots are unknown, so the next setter call for each state goes to GL whatever its value.
// GL's own state is not changed.
void forgetSettings() { g_settings = Settings{}; }

}  // namespace morvel::glstate

using namespace morvel::glstate;

// Returns the previous mask as 0 or 1, so a caller can restore it later. That is why an unknown
// slot is first read back from GL, which most setters here do not need.
int YkGLDepthMask(int on)
{
    Slot<bool>& slot = g_settings.depthMask;
    if (!slot.known) {
        GLboolean mask = GL_TRUE;
        issue(glGetBooleanv, GL_DEPTH_WRITEMASK, &mask);
        slot.value = mask == GL_TRUE;
        slot.known = true;
    }
    // Taken before update, which overwrites the slot. After a read-back, asking for the value GL
    // already has sends nothing unless redundant calls are switched on.
    int previous = slot.value ? 1 : 0;
    if (update(slot, on != 0))
        issue(glDepthMask, on ? GL_TRUE : GL_FALSE);
    return previous;
}

// Returns the previous function for restoring, or -1 when function is no comparison; then neither
// GL nor the cache changes.
int YkGLDepthFunc(int function)
{
    if (!isCompareFunction(function))
        return -1;
    Slot<GLenum>& slot = g_settings.depthFunc;
    if (!slot.known) {
        GLint current = GL_LESS;
        issue(glGetIntegerv, GL_DEPTH_FUNC, &current);
        slot.value = static_cast<GLenum>(current);
        slot.known = true;
    }
    int previous = static_cast<int>(slot.value);
    if (update(slot, static_cast<GLenum>(function)))
        issue(glDepthFunc, static_cast<GLenum>(function));
    return previous;
}

void YkGLColorMask(int r, int g, int b, int a)
{
    // Arguments are reduced to true or false before the comparison, so 1 and 5 count as the same
    // mask.
    if (update(g_settings.colorMask, ColorMask{r != 0, g != 0, b != 0, a != 0}))
        issue(glColorMask, r ? GL_TRUE : GL_FALSE, g ? GL_TRUE : GL_FALSE, b ? GL_TRUE : GL_FALSE,
              a ? GL_TRUE : GL_FALSE);
}

// One mode serves front and back faces together, so a single slot is enough.
void YkGLPolygonMode(int mode)
{
    if (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL)
        return;
    if (update(g_settings.polygonMode, static_cast<GLenum>(mode)))
        issue(glPolygonMode, GL_FRONT_AND_BACK, static_cast<GLenum>(mode));
}

void YkGLPolygonOffset(float factor, float units)
{
    if (update(g_settings.polygonOffset, PolygonOffset{factor, units}))
        issue(glPolygonOffset, factor, units);
}

// Chooses which faces are culled; it does not switch culling on or off.
void YkGLCullFunc(int face)
{
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK)
        return;
    if (update(g_settings.cullFunc, static_cast<GLenum>(face)))
        issue(glCullFace, static_cast<GLenum>(face));
}

void YkGLBlendFunc(int source, int destination)
{
    // Checked before update, because update records the value even if GL would refuse it. The
    // cache would then claim a state that GL never took, and later calls could be skipped wrongly.
    if (!isBlendFactor(source) || !isBlendFactor(destination))
        return;
    BlendFunc f{static_cast<GLenum>(source), static_cast<GLenum>(destination)};
    if (update(g_settings.blendFunc, f))
        issue(glBlendFunc, f.source, f.destination);
}

// Ordinary transparency: a source alpha of 0.25 mixes a quarter of the new colour with three
// quarters of the stored one.
void YkGLBlendFuncTrans() { YkGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }

void YkGLLogicOp(int op)
{
    // The sixteen logic operations are consecutive, from GL_CLEAR to GL_SET.
    if (op < GL_CLEAR || op > GL_SET)
        return;
    if (update(g_settings.logicOp, static_cast<GLenum>(op)))
        issue(glLogicOp, static_cast<GLenum>(op));
}

// A changed reference alone resends function and mask too, as GL takes the three in one call.
void YkGLStencilFunc(int function, int reference, unsigned mask)
{
    if (!isCompareFunction(function))
        return;
    StencilFunc f{static_cast<GLenum>(function), reference, mask};
    if (update(g_settings.stencilFunc, f))
        issue(glStencilFunc, f.function, f.reference, f.mask);
}

void YkGLStencilOp(int fail, int depthFail, int pass)
{
    // One unknown operation rejects the whole call, so GL does not get a partial change.
    if (!isStencilOp(fail) || !isStencilOp(depthFail) || !isStencilOp(pass))
        return;
    StencilOp op{static_cast<GLenum>(fail), static_cast<GLenum>(depthFail), static_cast<GLenum>(pass)};
    if (update(g_settings.stencilOp, op))
        issue(glStencilOp, op.fail, op.depthFail, op.pass);
}

void YkGLStencilMask(unsigned mask)
{
    if (update(g_settings.stencilMask, static_cast<GLuint>(mask)))
        issue(glStencilMask, static_cast<GLuint>(mask));
}

void YkGLViewport(int x, int y, int width, int height)
{
    setRect(g_settings.viewport, glViewport, Rect{x, y, width, height});
}

void YkGLScissor(int x, int y, int width, int height)
{
    setRect(g_settings.scissor, glScissor, Rect{x, y, width, height});
}

void YkGLClearColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    // The float arguments select the overload below, so byte and float callers share one slot: 255
    // and 1.0f are the same clear value.
    YkGLClearColor(byteToFloat(r), byteToFloat(g), byteToFloat(b), byteToFloat(a));
}

void YkGLClearColor(float r, float g, float b, float a)
{
    Rgba c{r, g, b, a};
    if (update(g_settings.clearColor, c))
        issue(glClearColor, r, g, b, a);
}

void YkGLClearDepth(double depth)
{
    // Compared as given: GL clamps the depth to 0..1, so 1.5 after 1.0 is still sent although the
    // effect is the same.
    if (update(g_settings.clearDepth, depth))
        issue(glClearDepth, depth);
}

// Sets the byte boundary on which pixel rows start in uploads: with 4, a row of 9 bytes takes 12;
// with 1, rows follow each other directly.
void YkGLPixelStoreUnpack(int alignment)
{
    if (alignment != 1 && alignment != 2 && alignment != 4 && alignment != 8)
        return;
    if (update(g_settings.unpackAlignment, static_cast<GLint>(alignment)))
        issue(glPixelStorei, GL_UNPACK_ALIGNMENT, static_cast<GLint>(alignment));
}

void YkGLActiveTexture(int unit)
{
    // With a limit of 32, units 0 to 31 pass. Without a current context the limit is 0, so each
    // unit is refused and the cache stays as it was.
    if (unit < 0 || unit >= maxCombinedTextureUnits())
        return;
    if (update(g_settings.activeTexture, unit))
        issue(glActiveTexture, static_cast<GLenum>(GL_TEXTURE0 + unit));
}

// The argument type chooses the scale: YkGLColor(1, 1, 1) means 1/255 and is almost black, while
// YkGLColor(1.0f, 1.0f, 1.0f) is white. Both forms set alpha to 1, and the overloads share one
// slot through setColor.
void YkGLColor(int r, int g, int b) { setColor(Rgba{byteToFloat(r), byteToFloat(g), byteToFloat(b), 1.0f}); }
void YkGLColor(float r, float g, float b) { setColor(Rgba{r, g, b, 1.0f}); }
void YkGLColor(float r, float g, float b, float a) { setColor(Rgba{r, g, b, a}); }

// Front and back have separate slots, so setting one side leaves the other as it was.
void YkGLFrontColorDiffuse(const float* rgba) { setMaterial(FrontDiffuse, rgba); }
void YkGLFrontColorSpecular(const float* rgba) { setMaterial(FrontSpecular, rgba); }
void YkGLFrontColorEmission(const float* rgba) { setMaterial(FrontEmission, rgba); }
void YkGLBackColorDiffuse(const float* rgba) { setMaterial(BackDiffuse, rgba); }
void YkGLBackColorSpecular(const float* rgba) { setMaterial(BackSpecular, rgba); }

void YkGLShiny(float shininess)
{
    // GL_INVALID_VALUE outside 0..128 (and for NaN, which fails both tests).
    if (!(shininess >= 0.0f && shininess <= 128.0f))
        return;
    // One value covers both faces, unlike the material colours.
    if (update(g_settings.shininess, shininess))
        issue(glMaterialf, GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}
