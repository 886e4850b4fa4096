// The screen device's clears and background (plain colour, gradient quad or
// the user's image placed by its mode), and the matrix switches that give
// OpenGL a projection in window pixels or in view pixels for text.
#include <morvel/disp/screen.h>

#include <morvel/disp/config.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/level.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>

#include <cstring>

#include "gl/screen_internal.h"
#include "kernel/kernel.h"
#include "output/image_size.h"

namespace {

enum TeBkgdMode : int32_t {
    kBkgdCentre = 1,
    kBkgdTile = 2,
    kBkgdStretch = 3,
    kBkgdFixedWidth = 4,
    kBkgdFixedHeight = 5,
};

constexpr uint8_t kFlagNoBoxCheck = 1 << 3;
constexpr float kDepthClamp = 0.99999f;
constexpr int kShaderLevel = 20;

using kernel::pub;

// The last origin of ddSetPixelMapping, for origin 2.
int gLastPixelOrigin = 0;

// The one save slot of textMappingPush.
struct TextMappingSlot {
    DspView view;
    _Dmatrix3 viewMat;
} gTextSlot;

struct GlRect {
    int x, y, w, h;
};

// The current view's rectangle in GL window coordinates, as the pipe sets it.
GlRect viewRect(const DspView& v, const DspWin& win)
{
    return {int(v.devLeft), int(win.originY + win.height + win.scissorOffsetY - 1 - v.devBottom),
            int(v.devWidth), int(v.devHeight)};
}

_DtextureQuad2 backgroundQuad()
{
    _DtextureQuad2 q{};
    q.head.flags = kFlagNoBoxCheck;
    q.head.width = 1;
    return q;
}

struct Placement {
    float x, y;
    double width, height;
};

// Where the background image goes in the current view; false when its mode
// needs the image's size and that could not be read (the plain background
// stays then).
bool bgImagePlace(int imageWidth, int imageHeight, Placement& out)
{
    const YkDispPubVars& p = pub();
    const DspView& v = *p.curView;
    const bool sized = imageWidth > 0 && imageHeight > 0;
    out = Placement{0, 0, 0, 0};
    switch (TgBkgdImage.mode) {
    case kBkgdTile:
    case kBkgdStretch:
        out.width = v.devWidth;
        out.height = v.devHeight;
        return true;
    case kBkgdCentre:
        if (!sized)
            return false;
        out.width = imageWidth;
        out.height = imageHeight;
        break;
    case kBkgdFixedWidth:
        if (!sized)
            return false;
        out.width = v.xScale * TgBkgdImage.size;
        out.height = imageHeight * out.width / imageWidth;
        break;
    case kBkgdFixedHeight:
        if (!sized)
            return false;
        out.height = v.yScale * TgBkgdImage.size;
        out.width = imageWidth * out.height / imageHeight;
        break;
    default:
        break;
    }
    // An off-screen render of another size keeps the image's share of it.
    if (p.osrDrawing && p.dspWin) {
        const int savedW = diOSRSavedWidth(), savedH = diOSRSavedHeight();
        if (savedW > 0)
            out.width *= double(p.dspWin->width) / savedW;
        if (savedH > 0)
            out.height *= double(p.dspWin->height) / savedH;
    }
    out.x = float((v.devWidth - out.width) / 2);
    out.y = float((v.devHeight - out.height) / 2);
    return true;
}

void bgImageDraw(const char* name)
{
    int iw = 0, ih = 0;
    const bool sized = diImageSize(name, &iw, &ih) == 0 && iw > 0 && ih > 0;
    Placement at{};
    if (!bgImagePlace(sized ? iw : 0, sized ? ih : 0, at))
        return;
    _DtextureQuad2 q = backgroundQuad();
    q.origin[0] = at.x;
    q.origin[1] = at.y;
    q.width = at.width;
    q.height = at.height;
    if (TgBkgdImage.mode == kBkgdTile) {
        q.scaleGiven = 1;
        q.textureScale[0] = sized ? q.width / iw : 1.0;
        q.textureScale[1] = sized ? q.height / ih : 1.0;
    }
    q.imageName = name;
    q.opacity = 1.0f;
    pub().primTable.textureQuad2(&q);
}

void gradientDraw()
{
    YkDispPubVars& p = pub();
    _DtextureQuad2 q = backgroundQuad();
    q.width = p.curView->devWidth;
    q.height = p.curView->devHeight;
    // A tiled render lays one gradient across the whole image.
    if (p.osrTiling) {
        q.origin[0] = float(-(p.osrTileColumn * p.osrTileWidth));
        q.origin[1] = float(-(p.osrTileRow * p.osrTileHeight));
        q.width = p.osrFullWidth;
        q.height = p.osrFullHeight;
    }
    q.opacity = 1.0f;
    screen::quadShaderOn(kShaderQuad2Gradient);
    p.quadShaderHeld = 1;
    p.primTable.textureQuad2(&q);
    p.quadShaderHeld = 0;
    // The gradient program must not stay in use for what is drawn next.
    diShdrOff();
}

}  // namespace

int screenClearRect(int wholeWindow, int useImage, int gradient, _Dcolor color, const _Dcolor* corners)
{
    YkDispPubVars& p = pub();
    YkGLScissorTest(1);
    if (wholeWindow && p.dspWin) {
        YkGLScissor(0, 0, p.dspWin->width, p.dspWin->height);
    } else if (p.curView && p.dspWin) {
        const GlRect r = viewRect(*p.curView, *p.dspWin);
        YkGLScissor(r.x, r.y, r.w, r.h);
    }
    if (TgPrintNoBackground) {
        color = _Dcolor{255, 255, 255};
        gradient = 0;
        // The draw body saves and restores the byte around each draw.
        TgBkgdImage.on = 0;
    }
    screenClear(gradient, color, corners, useImage);
    YkGLScissorTest(0);
    return 0;
}

int screenClear(int gradient, _Dcolor color, const _Dcolor*, int useImage)
{
    xorModeEnd(0);
    YkGLClearColor(color.r, color.g, color.b, static_cast<unsigned char>(255));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    diDrawSetupFacetsOpaque();
    YkGLDepthTest(0);
    if (TgDisplayLevel >= kShaderLevel && pub().curView) {
        if (TgBkgdImage.on && useImage && TgBkgdImage.name[0] != '\0')
            bgImageDraw(TgBkgdImage.name);
        else if (gradient)
            gradientDraw();
    }
    YkGLDepthTest(1);
    return 0;
}

void ddSetPixelMapping(int push, int origin)
{
    const DspWin* win = pub().dspWin;
    if (!win)
        return;
    YkGLViewport(win->originX, win->scissorOffsetY, win->width, win->height);
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(mode);
        if (push)
            glPushMatrix();
        glLoadIdentity();
    }
    if (origin == 2)
        origin = gLastPixelOrigin;
    gLastPixelOrigin = origin;
    if (origin)
        glOrtho(win->originX, win->width, win->height, win->scissorOffsetY, -1, 1);
    else
        glOrtho(win->originX, win->width, win->scissorOffsetY, win->height, -1, 1);
    if (push)
        ++YkDispPriVars::get(nullptr).pixelMapDepth;
}

void ddRestoreMapping()
{
    YkDispPubVars& p = pub();
    YkDispPriVars& pri = YkDispPriVars::get(nullptr);
    // Only a pushing mapping saved matrices; a pop without one would
    // underflow GL's stacks.
    if (pri.pixelMapDepth <= 0)
        return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (p.curView && p.dspWin) {
        const GlRect r = viewRect(*p.curView, *p.dspWin);
        YkGLViewport(r.x, r.y, r.w, r.h);
    }
    --pri.pixelMapDepth;
}

void textMappingPush(int viewDistance, double d)
{
    YkDispPubVars& p = pub();
    DspView* v = p.curView;
    if (!v)
        return;
    gTextSlot.view = *v;
    gTextSlot.viewMat = p.viewMat;
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(mode);
        glPushMatrix();
        glLoadIdentity();
    }
    glOrtho(-v->devWidth / 2.0, v->devWidth / 2.0, -v->devHeight / 2.0, v->devHeight / 2.0, 1, -1);
    double z = d;
    if (viewDistance) {
        const double fb = double(v->front) - v->back;
        z = 2 * (v->eye - d) / fb - (double(v->back) + v->front + 2.0 * v->eye) / fb;
    }
    if (z < -1)
        z = -kDepthClamp;
    if (z > 1)
        z = kDepthClamp;
    glTranslated(0, 0, z);
    v->xScale = 1.0f;
    v->yScale = 1.0f;
    p.viewMat = TgIdentMat;
}

void textMappingPop()
{
    YkDispPubVars& p = pub();
    if (!p.curView)
        return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    *p.curView = gTextSlot.view;
    p.viewMat = gTextSlot.viewMat;
}
