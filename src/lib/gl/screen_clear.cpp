// The screen device's clears and background (plain colour, gradient quad or
// the user's image placed by its mode), and the matrix switches that give
// OpenGL a projection in window pixels or in view pixels for text.
#include <morvel/disp/screen.h>

#include <morvel/disp/config.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/level.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/presets.h>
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

screen::QuadRecord backgroundQuad()
{
    screen::QuadRecord q{};
    q.at.flags = kFlagNoBoxCheck;
    q.at.width = 1;
    return q;
}

struct Placement {
    float x, y;
    double width, height;
};

Placement bgImagePlace(int imageWidth, int imageHeight)
{
    const YkDispPubVars& p = pub();
    const DspView& v = *p.curView;
    Placement out{0, 0, 0, 0};
    switch (TgBkgdImage.mode) {
    case kBkgdTile:
    case kBkgdStretch:
        out.width = v.devWidth;
        out.height = v.devHeight;
        return out;
    case kBkgdCentre:
        out.width = imageWidth;
        out.height = imageHeight;
        break;
    case kBkgdFixedWidth:
        out.width = v.xScale * TgBkgdImage.size;
        // An image without width keeps a zero height rather than dividing by 0.
        out.height = imageWidth > 0 ? imageHeight * out.width / imageWidth : 0;
        break;
    case kBkgdFixedHeight:
        out.height = v.yScale * TgBkgdImage.size;
        out.width = imageHeight > 0 ? imageWidth * out.height / imageHeight : 0;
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
    return out;
}

void bgImageDraw(const char* name)
{
    int iw = 0, ih = 0;
    const bool sized = diImageSize(name, &iw, &ih) == 0 && iw > 0 && ih > 0;
    screen::QuadRecord q = backgroundQuad();
    const Placement at = bgImagePlace(sized ? iw : 0, sized ? ih : 0);
    q.x = at.x;
    q.y = at.y;
    q.width = at.width;
    q.height = at.height;
    if (TgBkgdImage.mode == kBkgdTile) {
        q.repeat = 1;
        q.repeatX = sized ? q.width / iw : 1.0;
        q.repeatY = sized ? q.height / ih : 1.0;
    }
    q.image = name;
    q.opacity = 1.0f;
    pub().primTable.textureQuad2(&q);
}

void gradientDraw()
{
    YkDispPubVars& p = pub();
    screen::QuadRecord q = backgroundQuad();
    q.width = p.curView->devWidth;
    q.height = p.curView->devHeight;
    // A tiled render lays one gradient across the whole image.
    if (p.osrTiling) {
        q.x = float(-(p.osrTileColumn * p.osrTileWidth));
        q.y = float(-(p.osrTileRow * p.osrTileHeight));
        q.width = p.osrFullWidth;
        q.height = p.osrFullHeight;
    }
    q.opacity = 1.0f;
    screen::quadShaderOn(kShaderQuad2Gradient);
    p.quadShaderHeld = 1;
    p.primTable.textureQuad2(&q);
    p.quadShaderHeld = 0;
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
