// Section clip planes and the stencil set-ups of the capping passes. The
// equations go into the public block, where the shaders' clip uniforms read
// them; the set-ups leave the GL state that each table row names.
#include <morvel/disp/sections.h>

#include <morvel/disp/callbacks.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/shader_uniforms.h>
#include <morvel/disp/vars.h>

#include <epoxy/gl.h>
#include <morvel/gl.h>

#include "gl/section_internal.h"
#include "kernel/kernel.h"

// Turns the section's planes into clip equations with on flags, and sets culling, write masks and
// stencil tests for the passes that find and fill the cut areas. diSectSetup picks the planes and
// the faces to draw, while the diClipSetBuff family picks how a pass writes or tests the stencil.
// Both diSectSetup and diClipSetBuff record their mode in sectStencilMode, from which the cap code
// chooses its colour. TgActClipPln names the one mode 4 plane being worked on, or is below 0 for
// none, and changes which planes get switched on. The facing tests at the end serve the clip
// planes, the caps and the hit test alike.
int32_t TgActClipPln = -1;

namespace {

using kernel::pub;

constexpr int kFreePlaneMode = 4;
constexpr int kOverlapMode = 5;

DynSectionState& current() { return *pub().dynSection.state(); }

void planeEquation(int i, const _Dmatrix3& plane, double sign)
{
    YkDispPubVars& v = pub();
    _Dmatrix3 m;
    diMultMat(&current().worldMatrix, &plane, &m);
    // A flagged product is the identity whatever its numbers say.
    const _Dmatrix3& w = m.flag ? TgIdentMat : m;
    const double n[3] = {w.m[0][2], w.m[1][2], w.m[2][2]};
    const double o[3] = {w.m[0][3], w.m[1][3], w.m[2][3]};
    // The equation's value at a point p is sign x (p - o) . n. With n = (0,0,1), o = (0,0,5) and
    // sign -1 it is (0,0,-1,5), which gives 3 at z = 2 and -3 at z = 8.
    v.clipPlanes[i] = _Dplanef{float(sign * n[0]), float(sign * n[1]), float(sign * n[2]),
                               float(-sign * (o[0] * n[0] + o[1] * n[1] + o[2] * n[2]))};
}

void planeOn(int i, int flag)
{
    // The equation is refreshed before the flag goes up, so a plane switched on here never carries
    // numbers from an earlier position.
    diClipPlnEqUpd(i);
    pub().clipPlaneOn[i] = flag;
}

// The planes of diClipPln; facingOnly leaves out the box planes that face
// away and, in mode 4, every plane while all of them are capped.
void clipPlanes(bool facingOnly)
{
    YkDispPubVars& v = pub();
    for (int32_t& on : v.clipPlaneOn)
        on = 0;
    const DynSectionState& s = current();
    if (s.mode == kFreePlaneMode) {
        if (TgActClipPln < 0) {
            if (facingOnly)
                return;
            for (int k = 0; k < 3; ++k)
                if (s.plane2On[k])
                    planeOn(k, 1);
            return;
        }
        // The active plane gets 1 even if its plane2On is clear, and the others that are on get 2.
        // With plane 1 active and all three on, the flags are 2, 1, 2.
        for (int k = 0; k < 3; ++k) {
            if (k == TgActClipPln)
                planeOn(k, 1);
            else if (s.plane2On[k])
                planeOn(k, 2);
        }
        return;
    }
    // A mode without box planes, such as the profile's, gives 0 here and ends with all flags
    // cleared.
    const int count = section::boxPlaneCount(s.mode);
    for (int k = 0; k < count; ++k) {
        int plane = -1;
        if (diSectPlaneId(k, &plane) != 0)
            break;
        if (!facingOnly || diSectMatIsFrwd(plane) == 1)
            planeOn(plane, 1);
    }
}

void sectFrontClipPlanes()
{
    clipPlanes(true);
    // This comes after the flags and equations are settled, since those are what it has to pass
    // on.
    diShdrSetClipPlanes();
}

void masks(int on)
{
    YkGLColorMask(on, on, on, on);
    YkGLDepthMask(on);
}

void stencil(unsigned func, int ref, unsigned sfail, unsigned dfail, unsigned dpass)
{
    YkGLStencilTest(1);
    YkGLStencilFunc(func, ref, 255);
    // The operations run in GL's order: stencil test failed, depth test failed, both passed. Under
    // GL_ALWAYS the first is never used.
    YkGLStencilOp(sfail, dfail, dpass);
}

}  // namespace

void diClipPlnEqUpd(int i)
{
    const DynSectionState& s = current();
    if (s.mode == kFreePlaneMode) {
        if (i < 0 || i >= 3)
            return;
        // The sign is opposite to the one in isClipped, because the equation is positive on the
        // kept side: with plane2Dir set, the side the normal points to is cut.
        planeEquation(i, s.planes2[i].matrix, s.plane2Dir[i] ? -1.0 : 1.0);
        return;
    }
    if (i < 0 || i >= 6)
        return;
    planeEquation(i, s.planes[i].matrix, -1.0);
}

void diClipPln(int on)
{
    YkDispPubVars& v = pub();
    if (!on) {
        // Only the flags are cleared; the equations keep their last values.
        for (int32_t& flag : v.clipPlaneOn)
            flag = 0;
        return;
    }
    clipPlanes(false);
}

void diSectSetup(int mode)
{
    YkDispPubVars& v = pub();
    // Stored even for a mode the switch does not handle: 5 changes no GL state here, yet it makes
    // the caps take the overlap colour.
    v.sectStencilMode = mode;
    switch (mode) {
    case 1:
    case 4:
        sectFrontClipPlanes();
        // With front faces culled only back faces are drawn; mode 2 is the mirror case and draws
        // only front faces.
        glBackFaces = 1;
        YkGLCullFace(1);
        YkGLCullFunc(GL_FRONT);
        break;
    case 2:
        sectFrontClipPlanes();
        glBackFaces = 0;
        YkGLCullFace(1);
        YkGLCullFunc(GL_BACK);
        break;
    case 3:
        diClipPln(1);
        // A cap that is not opaque lets the inside of the solids show through, so back faces must
        // be drawn too. At 100 the cull state stays as the previous set-up left it.
        if (v.sectCapOpacity < 100) {
            glBackFaces = 1;
            YkGLCullFace(0);
        }
        // The counting passes close the colour and depth masks, so they are opened again before
        // normal drawing.
        masks(1);
        YkGLStencilTest(0);
        break;
    default:
        break;
    }
}

void diSectStart()
{
    glClearStencil(0);
    // glClear obeys the stencil write mask, so all eight bits must be writable first or old counts
    // would survive.
    YkGLStencilMask(255);
    YkGLStencilFunc(GL_ALWAYS, 0, 255);
    YkGLStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glClear(GL_STENCIL_BUFFER_BIT);
}

void diClipSetBuff(int mode)
{
    YkDispPubVars& v = pub();
    // Mode 0 is recorded as 3, the value that diSectSetup stores for ordinary drawing.
    v.sectStencilMode = mode == 0 ? 3 : mode;
    switch (mode) {
    case 1:
        masks(0);
        // Mode 1 adds and mode 2 subtracts one per fragment, whether or not the depth test passes,
        // so hidden faces count too. A pixel with two added and one taken away ends at 1. GL_DECR
        // stops at 0, so the adding pass must come first: subtracting from 0 and then adding would
        // leave 1 instead of 0.
        stencil(GL_ALWAYS, 1, GL_KEEP, GL_INCR, GL_INCR);
        break;
    case 2:
        masks(0);
        stencil(GL_ALWAYS, 1, GL_KEEP, GL_DECR, GL_DECR);
        break;
    case 3:
        masks(1);
        stencil(GL_EQUAL, 1, GL_KEEP, GL_KEEP, GL_KEEP);
        break;
    case kOverlapMode:
        masks(1);
        // GL_LESS passes where the reference is below the stored value, so 1 < 2 lets through
        // pixels with a count of 2 or more, which mode 3 leaves out.
        stencil(GL_LESS, 1, GL_KEEP, GL_KEEP, GL_KEEP);
        break;
    default:
        masks(1);
        YkGLStencilTest(0);
        break;
    }
}

void diClipSetBuff2(int mode)
{
    switch (mode) {
    case 1:
    case 2:
        masks(0);
        // Each fragment flips all bits, so an even number cancels out: 0 becomes 255 and then 0
        // again.
        stencil(GL_ALWAYS, 1, GL_KEEP, GL_INVERT, GL_INVERT);
        break;
    case 3:
        masks(1);
        // A pixel that passes is set to 0, so a second fragment there fails the test and the pixel
        // is filled once.
        stencil(GL_EQUAL, 254, GL_KEEP, GL_ZERO, GL_ZERO);
        break;
    default:
        break;
    }
}

void diClipSetBuff3(int mode)
{
    switch (mode) {
    case 1:
        masks(0);
        // Unlike in diClipSetBuff, only fragments that also pass the depth test are counted, so
        // hidden ones leave the value alone.
        stencil(GL_ALWAYS, 1, GL_KEEP, GL_KEEP, GL_INCR);
        break;
    case 2:
        masks(0);
        stencil(GL_ALWAYS, 1, GL_KEEP, GL_ZERO, GL_ZERO);
        break;
    case 3:
        masks(1);
        stencil(GL_NOTEQUAL, 0, GL_KEEP, GL_KEEP, GL_KEEP);
        break;
    default:
        break;
    }
}

int diSectPlaneId(int k, int* plane) { return section::planeId(current(), k, plane); }

int diSectBackPlane()
{
    const int a = current().activePlane;
    // The same pairing as in section::planeId: 1 gives 4 and 5 gives 2.
    return a < 3 ? a + 3 : a - 3;
}

int diSectMatIsFrwd(int i)
{
    if (i < 0 || i >= 6)
        return 0;
    _Dmatrix3 m;
    section::planeInModel(current().worldMatrix, current().planes[i].matrix, &m);
    return section::facesViewer(m, 1.0) ? 1 : 0;
}

void diSectGetAxFrmMat(char axis, int i, double out[3])
{
    if (i < 0 || i >= 6 || !out)
        return;
    int column = -1;
    switch (axis) {
    case 'x': column = 0; break;
    case 'y': column = 1; break;
    case 'z': column = 2; break;
    case 'o': column = 3; break;
    default: return;
    }
    // This is the stored frame, without worldMatrix; 'o' reads the origin from the fourth column.
    // A bad index or axis letter leaves out untouched.
    const _Dmatrix3& m = current().planes[i].matrix;
    for (int r = 0; r < 3; ++r)
        out[r] = m.m[r][column];
}

int diSectGetPlaneSize(int i, float x[2], float y[2])
{
    if (i < 0 || i >= 6 || !x || !y)
        return 0;
    float rect[4];
    // The hit test builds its rectangle from the same offsets, so the cap and the area that can be
    // picked agree.
    dynSectionPlaneRect(current().planeOffsets, i, rect);
    x[0] = rect[0], x[1] = rect[1];
    y[0] = rect[2], y[1] = rect[3];
    return 0;
}

void diSectInitPlanes()
{
    TsLim3 box{};
    if (TgDspPtrs.modelBox)
        TgDspPtrs.modelBox(&box);
    YkDispPubVars& v = pub();
    v.dynSection.setBoundingBox(box);
    _Dmatrix3 base = TgIdentMat;
    // The flag must be cleared, because a flagged matrix counts as the identity and the centre set
    // below would be ignored. For xmin 2 and xmax 10 the x origin becomes 6.
    base.flag = 0;
    base.m[0][3] = (box.xmin + box.xmax) / 2;
    base.m[1][3] = (box.ymin + box.ymax) / 2;
    base.m[2][3] = (box.zmin + box.zmax) / 2;
    v.dynSection.setBasePlane(base);
}

void section::planeInModel(const _Dmatrix3& world, const _Dmatrix3& plane, _Dmatrix3* out)
{
    const YkDispPubVars& v = pub();
    _Dmatrix3 inverse, a;
    diInvMat(&v.modelMat, &inverse);
    diMultMat(&inverse, &world, &a);
    diMultMat(&a, &plane, out);
    // Callers read the entries directly without looking at the flag, so a flagged result gets the
    // identity's real numbers.
    if (out->flag)
        *out = TgIdentMat;
}

namespace {

double towardViewer(const _Dmatrix3& m)
{
    const YkDispPubVars& v = pub();
    return m.m[0][2] * v.viewMat.m[2][0] + m.m[1][2] * v.viewMat.m[2][1] + m.m[2][2] * v.viewMat.m[2][2];
}

}  // namespace

// A plane seen exactly edge-on gives 0 and is neither facing nor facing away: the facing-only clip
// set leaves it out, while diSectCap does not skip it.
bool section::facesViewer(const _Dmatrix3& m, double sign) { return sign * towardViewer(m) > 0; }
bool section::facesAway(const _Dmatrix3& m, double sign) { return sign * towardViewer(m) < 0; }
