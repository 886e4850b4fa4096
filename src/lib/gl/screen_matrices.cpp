// The screen device's matrix and pipe entries: GL's model-view matrix holds
// the view matrix of the pipeline (with the eye as origin for perspective
// and clipped views), the projection and viewport follow the current view.
#include <morvel/disp/screen.h>

#include <morvel/disp/gldev.h>
#include <morvel/disp/level.h>
#include <morvel/disp/lights.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>

#include "kernel/devices.h"
#include "kernel/kernel.h"

double glViewMatrix[16];

namespace {

constexpr int kLightCount = 8;
constexpr uint8_t kLightAmbient = 1;
constexpr uint8_t kLightEye = 5;
// Display modes under which positioned lights follow the model-view.
constexpr int kDisplayModeShaded = 1;
constexpr int kDisplayModeShadedEdges = 6;
// Depth range of a parallel view that has no clip planes.
constexpr double kOrthoDepth = 1e6;

using kernel::pub;

struct ViewportRect {
    int x, y, w, h;
};

// The view's rectangle in GL's window coordinates (y up from the bottom).
ViewportRect viewportOf(const DspView& v, const DspWin& win)
{
    return {int(v.devLeft), int(win.originY + win.height + win.scissorOffsetY - 1 - v.devBottom),
            int(v.devWidth), int(v.devHeight)};
}

// The projection's depth rows for near plane A and far plane B, as eye
// distances of the parallel form.
void setDepthRows(double a, double b)
{
    glViewMatrix[10] = -2.0 / (a - b);
    glViewMatrix[14] = -(a + b) / (a - b);
}

}  // namespace

int screenLoadViewMatrix()
{
    YkDispPubVars& p = pub();
    if (p.glyphDrawing || !p.curView || (p.modelMat.flag && viewMatrixLoaded))
        return 0;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r)
            glViewMatrix[4 * c + r] = p.viewMat.m[r][c];
        glViewMatrix[4 * c + 3] = c == 3 ? 1.0 : 0.0;
    }
    if (p.curView->perspective || p.curView->clipOn)
        glViewMatrix[14] -= p.curView->eye;
    glLoadMatrixd(glViewMatrix);
    viewMatrixLoaded = p.modelMat.flag;
    return 0;
}

// GL's matrix stack is not used: a pop loads the restored pipeline instead.
int screenPushMatrix() { return 0; }

int screenPopMatrix() { return screenLoadViewMatrix(); }

int screenMatrixChanged()
{
    viewMatrixLoaded = 0;
    return 0;
}

int screenSetPipe()
{
    YkDispPubVars& p = pub();
    DspView* view = p.curView;
    const DspWin* win = p.dspWin;
    if (!view || !win || !view->visible)
        return 0;
    viewMatrixLoaded = 0;
    screenLoadViewMatrix();

    const ViewportRect vp = viewportOf(*view, *win);
    YkGLViewport(vp.x, vp.y, vp.w, vp.h);
    if (view->devLeft > 0 || vp.y > 0 || win->width > view->devWidth || win->height > view->devHeight) {
        YkGLScissor(vp.x, vp.y, vp.w, vp.h);
        YkGLScissorTest(1);
    } else {
        YkGLScissorTest(0);
    }

    // The extent spans the shorter side of the viewport.
    const double aspect = view->devHeight / (double(view->devWidth) * win->pixelAspect);
    double halfW, halfH;
    if (aspect > 1) {
        halfH = view->extent * aspect / 2;
        halfW = view->extent / 2.0;
    } else {
        halfH = view->extent / 2.0;
        halfW = view->extent / aspect / 2;
    }

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (view->perspective) {
        diClipPlanesCheck(view);
        glFrustum(-halfW, halfW, -halfH, halfH, view->eye - view->front, view->eye - view->back);
        glGetDoublev(GL_PROJECTION_MATRIX, glViewMatrix);
        // The extent is shown at the eye distance, wherever the near plane is.
        glViewMatrix[0] = view->eye / halfW;
        glViewMatrix[5] = view->eye / halfH;
        glLoadMatrixd(glViewMatrix);
    } else if (view->clipOn) {
        diClipPlanesCheck(view);
        for (double& e : glViewMatrix)
            e = 0;
        glViewMatrix[0] = 1 / halfW;
        glViewMatrix[5] = 1 / halfH;
        glViewMatrix[15] = 1;
        setDepthRows(double(view->eye) + view->front, double(view->eye) + view->back);
        glLoadMatrixd(glViewMatrix);
    } else {
        glOrtho(-halfW, halfW, -halfH, halfH, -kOrthoDepth, kOrthoDepth);
    }
    glMatrixMode(GL_MODELVIEW);

    // Positioned lights are fixed in the model-view in force when they are
    // sent, so they are sent again in the new one.
    if (p.displayMode == kDisplayModeShaded || p.displayMode == kDisplayModeShadedEdges) {
        for (int k = 0; k < kLightCount; ++k) {
            const DspLight& light = p.lights[k];
            if (light.on && light.type != kLightAmbient && light.type != kLightEye)
                screenSetLight(k, &light);
        }
    }
    return 0;
}

void diClipPlaneMode(int on)
{
    const DspView* view = pub().curView;
    if (!view || view->perspective)
        return;
    glMatrixMode(GL_PROJECTION);
    glGetDoublev(GL_PROJECTION_MATRIX, glViewMatrix);
    if (on)
        setDepthRows(double(view->eye) + view->front, double(view->eye) + view->back);
    else
        setDepthRows(double(view->eye) + 10.0 * view->extent, double(view->eye) - 10.0 * view->extent);
    glLoadMatrixd(glViewMatrix);
    glMatrixMode(GL_MODELVIEW);
}
