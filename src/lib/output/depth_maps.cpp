// Depth renders for the host's machining and hidden-line computations: the
// top-view height grid of machining meshes, the hidden-line passes into
// cached capture targets whose depth textures the shaders sample, and the
// view-depth target with the view data published for the shaders.
#include <morvel/disp/osr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <epoxy/gl.h>
#include <morvel/core.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/exception.h>
#include <morvel/disp/fbo.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/glmodes.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/plot_settings.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/rt.h>
#include <morvel/disp/shader_matrices.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/vbo.h>
#include <morvel/disp/views.h>
#include <morvel/disp/zoom.h>
#include <morvel/gl.h>

#include "output/osr_internal.h"

namespace {

// The clear value of the height tiles, which marks the cells of the grid where no mesh was drawn.
constexpr float kNoHeight = -1e10f;
constexpr int kViewDepthSide = 1024;
constexpr int kTopView = 2;
constexpr uint8_t kPlainQuad = 8;  // flags bit 3
// Keeps a limit that is a multiple of the step, but for rounding, from being moved a whole cell
// further.
constexpr double kSnapSlack = 1e-8;
// Takes back most of the factor 4 from diSetVuBndBox: 4 / 3.9 leaves the extent about 2.6 percent
// larger than the fit.
constexpr double kViewDepthShrink = 3.9;

// Kept between renders and released by diOSRTargetsDel while the context
// is current; never by a static destructor.
YK::OSR::RTTopDepth* gTopTarget = nullptr;
YK::OSR::RTTopDepth* gViewDepthTarget = nullptr;
YK::OSR::glCapture* gViewFaceTarget = nullptr;
YK::OSR::glCapture* gModelFaceTarget = nullptr;
YK::OSR::glCapture* gTestTarget = nullptr;
// The size of the last view-face pass. The model-face and test passes take no size of their own
// and use this one, so the view-face pass has to come first.
int gHLWidth = 0, gHLHeight = 0;
// Depth texture of the model-face target, which the test pass samples. It belongs to that target
// and must be zeroed when the target goes.
uint32_t gModelFaceDepth = 0;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

using osr::depthFlags;

// Leaves the pointer null, which is how the passes see that they must make the target again.
template <typename T>
void drop(T*& target)
{
    delete target;
    target = nullptr;
}

// The three targets have one common size and go together. The published ids are zeroed with them,
// as they name textures that are deleted here.
void dropHiddenLineTargets()
{
    drop(gViewFaceTarget);
    drop(gModelFaceTarget);
    drop(gTestTarget);
    gModelFaceDepth = 0;
    pub().hlViewDepthBuffer = 0;
    pub().hlFaceDepthMap = 0;
}

// The active view alone on the whole window, turned to the top view.
void activeTopView()
{
    YkDispPubVars& p = pub();
    const int active = p.dspWin->active;
    p.curView->visible = 0;
    diSetVuPort(active, 0, 0, 1, 1);
    p.curView->visible = 1;
    diSetStdVu(active, kTopView, 0);
}

// A whole-number multiple of step at or just outside the limit.
bool snap(double lo, double hi, double step, float& snappedLo, int& cells)
{
    // Truncation goes towards zero, so the shift by 1 moves the limit outwards. For -12 to 12 with
    // step 5 the quotients -2.4 and 2.4 become -3.4 and 3.4, then -3 and 3: the grid starts at -15
    // and has 6 cells. A lower limit of -10 gives -2.99999999 and stays at -2, that is -10.
    const double i0 = std::trunc(lo / step + kSnapSlack - 1.0), i1 = std::trunc(hi / step - kSnapSlack + 1.0);
    // Tested while still in double, because converting a value outside the range of int is
    // undefined.
    if (!std::isfinite(i0) || !std::isfinite(i1) || i1 - i0 < 1 || i1 - i0 > 2147483647.0)
        return false;
    snappedLo = float(i0 * step);
    cells = int(i1 - i0);
    return true;
}

// The model-face and object-test passes: one screen quad under a shader
// into the pass's target, in the top view.
int hiddenLineQuadPass(YK::OSR::glCapture*& target, bool testPass)
{
    if (!diFBOAvail())
        return 1;
    // The reference is to one of the kept globals, so a target made here is used again by later
    // calls. If it cannot be made, the pass ends before any view or GL state has been changed.
    if (!target) {
        try {
            target = new YK::OSR::glCapture(uint32_t(gHLWidth), uint32_t(gHLHeight), 0);
        } catch (const TQ::TqException&) {
            return 1;
        }
    }
    // Only the model-face pass records its depth texture; the test pass reads it below, and finds
    // 0 there if no model-face pass has run since the targets were dropped.
    if (!testPass)
        gModelFaceDepth = target->depthId();
    YkDispPubVars& p = pub();
    diOSRInit();
    depthFlags(1);
    diOSRViewSetup(0, gHLWidth, gHLHeight);
    activeTopView();
    target->startRender();
    // Quads draw only in the facets class, as the screen's own do.
    diDrawSetupFacetsOpaque();
    // The quad's shader writes the depth it carries: GL writes depth only
    // while the test is on, so the test is on and always passes.
    const int depthTest = YkGLDepthTest(1);
    // These setters hand back the previous setting, which is put back after the pass.
    const int depthFunc = YkGLDepthFunc(GL_ALWAYS);
    const int depthMask = YkGLDepthMask(1);
    YkGLClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    _DtextureQuad2 quad{};
    quad.head.flags = kPlainQuad;
    quad.head.width = 1;
    quad.opacity = 1.0f;
    // Read after the view set-up, so that the quad has the size of the off-screen view and not of
    // the window.
    quad.width = p.curView->devWidth;
    quad.height = p.curView->devHeight;
    const uint32_t depthMap = p.depthTextureId;
    if (testPass) {
        // Lent before the switch-on, which is when the shader reads it.
        p.depthTextureId = gModelFaceDepth;
        diShaderOn(kShdrDepth);
    } else {
        diShdrOn(kShdrQuad2HLMod);
    }
    p.quadShaderHeld = 1;
    p.primTable.textureQuad2(&quad);
    p.quadShaderHeld = 0;
    // The shared id was only lent to the shader; it goes back to the value the rest of the drawing
    // uses.
    p.depthTextureId = depthMap;

    target->endRender();
    depthFlags(0);
    YkGLDepthMask(depthMask);
    YkGLDepthFunc(depthFunc);
    YkGLDepthTest(depthTest);
    diOSRReset();
    return 0;
}

}  // namespace

// Prepares the off-screen view for a height grid: full window, top view, fitted to the box. The
// tile sizes are written first, so they are returned even when there is no view or box to set up.
// By then the off-screen state and the depth flags are already on, and diOSRTopGridCleanup has
// them to undo in that case too.
void diOSRTopGridSetup(int columns, int rows, const _Dlimit3* box, int* tileWidth, int* tileHeight,
                       int* tileColumns, int* tileRows)
{
    YkDispPubVars& p = pub();
    int tw = columns, th = rows, tc = 1, tr = 1;
    diOSRTilingSize(columns, rows, &tw, &th, &tc, &tr);
    if (tileWidth) *tileWidth = tw;
    if (tileHeight) *tileHeight = th;
    if (tileColumns) *tileColumns = tc;
    if (tileRows) *tileRows = tr;
    diOSRInit2();
    diOSRInit();
    depthFlags(1);
    if (!p.dspWin || !p.curView || !box || rows < 1)
        return;
    const int active = p.dspWin->active;
    // The view gets the proportions of the whole grid at the height of one tile: 300 columns and
    // 100 rows with a tile height of 50 give 150 by 50. The check for rows below 1 above keeps the
    // division valid.
    diOSRViewSetup(active, std::max(1, int(float(columns) / float(rows) * float(th))), th);
    activeTopView();
    diSetVuBndBox(0, 0, box->xmin, box->ymin, box->zmin, box->xmax, box->ymax, box->zmax);
    // The clip planes lie evenly about 0 at the larger absolute z: a box from -5 to 20 gets planes
    // at 20 and -20.
    const float reach = std::max(std::fabs(box->zmax), std::fabs(box->zmin));
    diClipPlanesSet(active, reach, -reach);
    // Cancels the factor 4 that diSetVuBndBox put on the extent, so the box fits the view closely.
    diSetVuExt(p.curView->extent * 0.25);
    // The top view is the reference of the tile set-ups.
    diOSRInit();
}

void diOSRTopGridCleanup()
{
    diShaderOff();
    depthFlags(0);
    const _Dcolor& bg = TgColorEnv.background;
    // The tiles were cleared with a height as the colour, so the background colour has to be set
    // again.
    YkGLClearColor(bg.r, bg.g, bg.b, static_cast<unsigned char>(255));
    diOSRReset2();
}

// Builds a grid of top-view heights over the given meshes, one float per cell of the given step.
// The merged limits are snapped to the step, the grid is rendered tile by tile with heights as
// colours, and each tile is read back and copied to its place. On 0 the caller gets *grid, a block
// from TqMemAlloc. Each return of 1 leaves *grid untouched, though the box, sizes and origin may
// have been written already.
int diOSRVBO2TopDepth(double step, int count, const int* ids, int* columns, int* rows, double origin[3],
                      _Dlimit3* box, float** grid)
{
    YkDispPubVars& p = pub();
    if (!diFBOAvail() || count < 1 || !ids || !columns || !rows || !origin || !box || !grid || !p.dspWin ||
        !p.curView)
        return 1;
    // A step of 0 (or none at all) would divide by zero in the snapping.
    if (!std::isfinite(step) || step <= 0)
        return 1;
    _Dlimit3 limits;
    diDispLimitsInit(&limits);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        _Dlimit3 one;
        // A mesh without limits is left out of the box; the call fails only if none of the meshes
        // has any.
        if (diVBOSTLCAM_Limits(ids[i], &one)) {
            diMergeLimits(&limits, &limits, &one);
            any = true;
        }
    }
    if (!any)
        return 1;
    int nx = 0, ny = 0;
    if (!snap(limits.xmin, limits.xmax, step, limits.xmin, nx) || !snap(limits.ymin, limits.ymax, step, limits.ymin, ny))
        return 1;
    // Worked out again from the snapped minimum, so the box is a whole number of cells: -15 with 6
    // cells of 5 ends at 15.
    limits.xmax = float(double(nx) * step + limits.xmin);
    limits.ymax = float(double(ny) * step + limits.ymin);
    p.topDepthBox = limits;
    *box = limits;
    *columns = nx;
    *rows = ny;
    origin[0] = limits.xmin;
    origin[1] = limits.ymin;
    origin[2] = limits.zmin;

    int tw = 0, th = 0, tc = 1, tr = 1;
    diOSRTilingSize(nx, ny, &tw, &th, &tc, &tr);
    // Sizes in 64 bits, refused past what one block may hold.
    const uint64_t gridBytes = osr::blockBytes(nx, ny, 4), tileBytes = osr::blockBytes(tw, th, 4);
    // A size of 0 is the refusal from blockBytes, so nothing has been allocated yet at this point.
    if (gridBytes == 0 || tileBytes == 0)
        return 1;
    void* gridBlock = nullptr;
    void* tile = nullptr;
    if (TqMemAlloc(size_t(gridBytes), &gridBlock) != 0)
        return 1;
    if (TqMemAlloc(size_t(tileBytes), &tile) != 0) {
        // The grid block has not been handed to the caller yet, so it must be freed here.
        TqMemFree(&gridBlock);
        return 1;
    }
    *grid = static_cast<float*>(gridBlock);

    diOSRTopGridSetup(nx, ny, &limits, &tw, &th, &tc, &tr);
    // The target is kept for the next call and made again only when the tile size differs. The
    // published ids are zeroed before the new one is made, so they do not name deleted objects if
    // that throws.
    if (!gTopTarget || gTopTarget->width() != uint32_t(tw) || gTopTarget->height() != uint32_t(th)) {
        drop(gTopTarget);
        p.topDepthMap = 0;
        p.topDepthFbo = 0;
        gTopTarget = new YK::OSR::RTTopDepth(uint32_t(tw), uint32_t(th));
        p.topDepthMap = gTopTarget->colorId();
        p.topDepthFbo = gTopTarget->fboId();
    }
    DspWin& win = *p.dspWin;
    const int active = win.active;
    // A copy, not a reference: the set-up of each tile starts from the view and window size of the
    // whole grid, and without the reset in the loop it would build on the tile before.
    const DspView top = win.views[active];
    const int winWidth = win.width, winHeight = win.height;
    gTopTarget->startRender();
    diDrawSetupFaceAll();
    YkGLPolygonOffsetFill(0);
    diDrawSetupCullNone();
    diShaderOn(kShdrZHeight);
    for (int r = 0; r < tr; ++r)
        for (int c = 0; c < tc; ++c) {
            win.width = winWidth;
            win.height = winHeight;
            win.views[active] = top;
            p.osrTileColumn = c;
            p.osrTileRow = r;
            diOSRViewSetup(active, tw, th, c, r, nx, ny);
            YkGLClearColor(kNoHeight, kNoHeight, kNoHeight, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (int i = 0; i < count; ++i)
                diVBOSTLCAM_Draw(ids[i]);
            // Read back before the next tile clears the same target; the tile block is reused as
            // well, so its contents must be copied into the grid at once.
            gTopTarget->pixels(static_cast<float*>(tile), size_t(tw) * size_t(th));
            diOSRTilingBuffer2View(nx, ny, tw, th, c, r, tile, *grid);
        }
    // Later drawing must not take itself for part of a tile.
    p.osrTileColumn = 0;
    p.osrTileRow = 0;
    gTopTarget->endRender();
    diOSRTopGridCleanup();
    TqMemFree(&tile);
    return 0;
}

// The first of the hidden-line passes: draws the active view with the given frame into a target
// whose depth texture is published for the shaders. Its size is also the size of the two passes
// that follow.
int diOSRHLViewFaceDepth(int width, int height, const _Dmatrix3* frame)
{
    YkDispPubVars& p = pub();
    if (!diFBOAvail() || !frame || !p.dspWin || !p.curView)
        return 1;
    // A new size makes all three targets useless, not just this one, so they are dropped together
    // and made again when their pass runs.
    if (gViewFaceTarget && (width != gHLWidth || height != gHLHeight))
        dropHiddenLineTargets();
    if (!gViewFaceTarget) {
        try {
            gViewFaceTarget = new YK::OSR::glCapture(uint32_t(width), uint32_t(height), 0);
        } catch (const TQ::TqException&) {
            return 1;
        }
        // The depth is a texture: the hidden-line shaders sample it.
        p.hlViewDepthBuffer = gViewFaceTarget->depthId();
        p.hlFaceDepthMap = gViewFaceTarget->depthId();
    }
    gHLWidth = width;
    gHLHeight = height;
    diOSRInit();
    depthFlags(1);
    diOSRViewSetup(0, width, height);
    p.dspWin->views[p.dspWin->active].frame = *frame;
    // The frame was written straight into the view, so the view set-up has to be run before the
    // draw uses it.
    DspSetVu();
    gViewFaceTarget->startRender();
    const int depthTest = YkGLDepthTest(1);
    glZState = kZStateDepthTest;
    diDrawActVuNoDblBuff();
    gViewFaceTarget->endRender();
    depthFlags(0);
    YkGLDepthTest(depthTest);
    diOSRReset();
    return 0;
}

int diOSRHLModFaceDepth()
{
    if (!pub().dspWin || !pub().curView)
        return 1;
    return hiddenLineQuadPass(gModelFaceTarget, false);
}

// Samples the depth texture of the model-face pass, so diOSRHLModFaceDepth has to run before it.
int diOSRHLTestObj()
{
    if (!pub().dspWin || !pub().curView)
        return 1;
    return hiddenLineQuadPass(gTestTarget, true);
}

// Sets up a square view of the display limits with the given frame and publishes its box,
// projection and matrices for the shaders. The first parameter is not used. The target has a fixed
// size and is made once, so its published id holds until diOSRTargetsDel.
int diOSRViewDepth(int, const _Dmatrix3* frame)
{
    YkDispPubVars& p = pub();
    if (!diFBOAvail() || !frame || !p.dspWin || !p.curView)
        return 1;
    if (!gViewDepthTarget) {
        gViewDepthTarget = new YK::OSR::RTTopDepth(kViewDepthSide, kViewDepthSide);
        p.viewDepthMap = gViewDepthTarget->colorId();
    }
    diOSRInit();
    diOSRViewSetup(0, kViewDepthSide, kViewDepthSide);
    DspView& active = p.dspWin->views[p.dspWin->active];
    active.frame = *frame;
    DspSetVu();
    const _Dlimit3& lim = p.dispLimits;
    diSetVuBndBox(0, 0, lim.xmin, lim.ymin, lim.zmin, lim.xmax, lim.ymax, lim.zmax);
    diSetVuExt(p.curView->extent / kViewDepthShrink);

    const DspView& v = *p.curView;
    // The extent covers the full side of the square view, so 200 gives -100 to 100 in both
    // directions.
    const float half = v.extent / 2;
    const float ortho[6] = {-half, half, -half, half, v.back, v.front};
    std::copy(ortho, ortho + 6, p.viewDepthOrtho);
    p.viewDepthBox = _Dlimit3{-half, half, -half, half, v.back, v.front};
    diShdrMat_ProjModelView(p.viewDepthProjModelView);
    p.viewDepthBack = active.back;
    p.viewDepthFront = active.front;
    // viewMat is indexed by row and column with three rows, while the published array goes column
    // by column with four. So m[1][3], the y shift, lands in element 13, and the added last row is
    // 0, 0, 0, 1.
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 3; ++row)
            p.viewDepthModelView[col * 4 + row] = float(p.viewMat.m[row][col]);
        p.viewDepthModelView[col * 4 + 3] = col == 3 ? 1.0f : 0.0f;
    }

    gViewDepthTarget->startRender();
    diDrawSetupFaceAll();
    YkGLPolygonOffsetFill(0);
    diDrawSetupCullNone();
    YkGLDepthTest(1);
    YkGLDepthMask(1);
    YkGLDepthFunc(GL_LEQUAL);
    // The height shader's target holds heights as colours, so it is cleared to a height too: the z
    // of the box's minimum corner as seen in the view's frame.
    double corner[3] = {lim.xmin, lim.ymin, lim.zmin};
    diWldToLocDP(&active.frame, corner);
    const float z = float(corner[2]);
    YkGLClearColor(z, z, z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    diShaderOn(kShdrZHeight);
    gViewDepthTarget->endRender();
    YkGLClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    diOSRReset();
    return 0;
}

namespace osr {

// The three switches stand for one state and have to change together. A pass sets them before
// drawing and must clear them at its end, or ordinary drawing would go on as a depth pass.
void depthFlags(int on)
{
    YkDispPubVars& p = pub();
    p.depthPassOn = uint8_t(on);
    TgPrintNoBackground = on;
    p.depthDrawing = on;
}

// Passes 0, 1 and 2 are view face, model face and test. The answer is 0 for any other number and
// for a pass that has no target yet.
uint32_t hiddenLineDepth(int pass)
{
    const YK::OSR::glCapture* targets[3] = {gViewFaceTarget, gModelFaceTarget, gTestTarget};
    return pass >= 0 && pass < 3 && targets[pass] ? targets[pass]->depthId() : 0;
}

}  // namespace osr

int diOSRSurfOffset() { return 0; }

int diOSRToolPathRest(double, const _Dlimit3*, const TsTqList*, int*, int*, float**) { return 0; }

// Deletes the kept targets and zeroes the ids published from them, so that nothing samples a
// deleted texture. Later passes make their targets again. The size is reset here because
// dropHiddenLineTargets leaves it.
void diOSRTargetsDel()
{
    YkDispPubVars& p = pub();
    osr::releaseCaptures();
    dropHiddenLineTargets();
    drop(gTopTarget);
    drop(gViewDepthTarget);
    p.topDepthMap = 0;
    p.topDepthFbo = 0;
    p.viewDepthMap = 0;
    gHLWidth = gHLHeight = 0;
}
