#include "host.h"

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/platform.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

namespace demo {

namespace {

constexpr const char* kDocument = "demo";
constexpr const char* kPartName = "part";
constexpr int kPartId = 1;       // every face but the highlighted one, and the edges
constexpr int kHiliteId = 2;     // the highlighted face
constexpr int kHiddenStyle = 7;  // "HIDDEN" of the shipped line styles (supp/DEF_STYLE)
// Display modes of the public block.
constexpr int kShadedMode = 1;
constexpr int kHiddenLineMode = 4;
// Edges of the hidden-line style stand out from the background.
constexpr _Dcolor kLineColor{225, 230, 240};
constexpr _Dcolor kHighlightColor{255, 90, 0};

// The library calls its callbacks with no host pointer: one host draws at a time.
Host* gHost = nullptr;

// An isometric view from the front, right and above: view z toward the
// eye, view y the projection of world z.
_Dmatrix3 isometricFrame()
{
    const double s = 1 / std::sqrt(3.0);
    const double z[3] = {s, -s, s};
    double y[3] = {-z[2] * z[0], -z[2] * z[1], 1 - z[2] * z[2]};
    const double ly = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
    for (double& c : y)
        c /= ly;
    const double x[3] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]};
    _Dmatrix3 frame{};
    frame.flag = 0;
    for (int i = 0; i < 3; ++i) {
        frame.m[i][0] = x[i];
        frame.m[i][1] = y[i];
        frame.m[i][2] = z[i];
        frame.m[i][3] = 0;
    }
    return frame;
}

bool folderExists(const std::filesystem::path& p)
{
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

}  // namespace

bool Host::setStyle(Style style, std::string& error)
{
    const bool recolour = style != style_ && uploaded_;
    style_ = style;
    if (!started_)
        return true;
    // The display mode decides, among other things, whether the screen
    // device sends the lights again with each view's pipe.
    YkDispPubVars::get(nullptr).displayMode = style == Style::Shaded ? kShadedMode : kHiddenLineMode;
    // The edges' colour follows the style, and the buffers hold it.
    return !recolour || upload(error);
}

_Dcolor Host::edgeColor(const Edge& e) const
{
    return style_ == Style::HiddenLine ? kLineColor : e.record.head.color;
}

bool Host::start(int width, int height, int levelCap, std::string& error)
{
    stop();
    const std::filesystem::path home = TqAppHome();
    // The repository's data/ holds the shader sources, not the level
    // folders the build writes from them.
    bool complete = folderExists(home / "supp");
    for (const char* level : {"GL20", "GL21", "GL32"})
        complete = complete && folderExists(home / "shaders" / level);
    if (!complete) {
        error = "no data folder: " + home.string() +
                " lacks supp/ or shaders/GL20, GL21, GL32 (build the project, or point MORVEL_HOME at"
                " <build>/data or an installed share/morvel)";
        return false;
    }

    // Failures from here on leave what was made to stop().
    dc_ = PlDcCreatePbuffer(width, height);
    if (!dc_) {
        error = std::string("no pbuffer: ") + PlLastError();
        return false;
    }
    rc_ = PlGlCreateContext(dc_, nullptr);
    if (!rc_ || PlGlMakeCurrent(dc_, rc_) != 0) {
        error = std::string("no GL context: ") + PlLastError();
        return false;
    }

    // The host's configuration (its keys count styles from 1): hidden lines
    // dashed.
    TqConfigSet("Tq.HiddLineStyle", std::to_string(kHiddenStyle + 1).c_str());
    TgDisplayLevelConfig = levelCap;
    if (TqDispInit(0, &dc_) != 0) {
        error = "the display library did not start";
        return false;
    }
    started_ = true;
    gHost = this;
    if (levelCap != 0 && TgDisplayLevel != levelCap) {
        error = "display level " + std::to_string(levelCap) + " asked, " + std::to_string(TgDisplayLevel) + " given";
        return false;
    }

    context_ = std::make_unique<HbDi::Context>();
    context_->makeCurrent();
    diEnvCreate(kDocument);
    diEnvMakeCurrent(kDocument);
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (!pub.dspWin) {
        error = "the document environment has no window record";
        return false;
    }
    pub.dspWin->width = width;
    pub.dspWin->height = height;
    if (diInitVu(0, 100.0) != 0 || diSetVuVis(0, 1) != 0) {
        error = "the view was not set up";
        return false;
    }
    diSetVu(0);
    if (!setStyle(style_, error))
        return false;
    const _Dmatrix3 frame = isometricFrame();
    diSetVuMat(&frame);
    diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(drawCallback)), 0, nullptr);
    diSetAppFuncPtr(1, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(pickCallback)), 0, this);
    // The section fits itself to the box the host answers.
    TgDspPtrs.modelBox = modelBoxCallback;
    // Picked faces show in the host's own highlight colour.
    TgDspPtrs.hiliteColor = hiliteColorCallback;

    if (!upload(error))
        return false;
    // Zoom-all measures the drawing with the bounding-box device through the
    // draw callback; the repaint comes later.
    diZoomAll(0);
    return true;
}

void Host::stop()
{
    overlay = nullptr;
    model = nullptr;
    if (!started_ && !dc_)
        return;
    if (started_) {
        if (uploaded_) {
            diVBOBrep_Delete(kPartName, kPartId);
            diVBOBrep_Delete(kPartName, kHiliteId);
            uploaded_ = false;
        }
        diEnvMakeCurrent(nullptr);
        diEnvDelete(kDocument);
        // Buffers and programs go while the GL context is current.
        TqDispExit();
        context_.reset();
        started_ = false;
    }
    PlGlMakeCurrent(nullptr, nullptr);
    if (rc_)
        PlGlDeleteContext(rc_);
    if (dc_)
        PlDcDelete(dc_);
    rc_ = nullptr;
    dc_ = nullptr;
    highlight_ = -1;
    materialId_ = 0;
    materialName_.clear();
    style_ = Style::Shaded;
    if (gHost == this)
        gHost = nullptr;
}

// The part goes to the library's part-face and edge buffers where the level
// has buffers; otherwise every repaint hands the records over again.
bool Host::upload(std::string& error)
{
    if (!TgVBODisp)
        return true;
    if (uploaded_) {
        diVBOBrep_Delete(kPartName, kPartId);
        diVBOBrep_Delete(kPartName, kHiliteId);
        uploaded_ = false;
    }
    for (int id : {kPartId, kHiliteId}) {
        bool any = false;
        for (size_t i = 0; i < part_.faces.size(); ++i) {
            if ((int(i) == highlight_) != (id == kHiliteId))
                continue;
            if (diVBOBrepFace_Add(nullptr, materialId_, 0, 0, materialName_.c_str(), &part_.faces[i].mesh) != 0) {
                error = "the face \"" + part_.faces[i].name + "\" was refused";
                return false;
            }
            any = true;
        }
        if (any && diVBOBrepFace_Create(kPartName, id) != 0) {
            error = "the part-face buffer was not stored";
            return false;
        }
    }
    if (diVBOBrepEdge_Create(kPartName, kPartId) != 0) {
        error = "the edge set was not stored";
        return false;
    }
    for (const Edge& e : part_.edges) {
        DwireAt at = e.record.head;
        at.color = edgeColor(e);
        if (diVBOBrepEdge_Add(kPartName, kPartId, &at, e.record.count, e.points.data()) != 0) {
            error = "an edge was refused";
            return false;
        }
    }
    if (diVBOBrepEdge_LoadData(kPartName, kPartId) != 0) {
        error = "the edges were not uploaded";
        return false;
    }
    uploaded_ = true;
    return true;
}

bool Host::setHighlight(int face, std::string& error)
{
    highlight_ = face;
    return upload(error);
}

bool Host::setMaterial(int id, const std::string& name, std::string& error)
{
    materialId_ = id;
    materialName_ = name;
    return upload(error);
}

// A buffer draw answers 0 when the item must go another way: no buffers at
// this level, or the bounding-box device measuring for zoom-all. Then the
// records go through the primitive table, as they do for the pick device.
// The buffers hold what the screen draws; a plot device takes the records.
void Host::drawFaces(int partId) const
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (plotting())
        return;  // a vector plot shows the part's edges
    if (uploaded_ && pub.curDevice == DISP_DEV_SCREEN && diVBOBrepFace_Draw(kPartName, partId) != 0)
        return;
    for (size_t i = 0; i < part_.faces.size(); ++i)
        if ((int(i) == highlight_) == (partId == kHiliteId))
            pub.primTable.triStrip3(kPartName, 0, const_cast<_DfaceMesh*>(&part_.faces[i].mesh));
}

void Host::drawFaces() const
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    drawFaces(kPartId);
    if (highlight_ >= 0) {
        pub.hostHilite = 1;
        drawFaces(kHiliteId);
        pub.hostHilite = 0;
    }
}

TsLim3 Host::modelBox() const
{
    return TsLim3{part_.boxMin[0], part_.boxMax[0], part_.boxMin[1], part_.boxMax[1], part_.boxMin[2],
                  part_.boxMax[2]};
}

_Dcolor* Host::hiliteColorCallback(_Dcolor* color)
{
    if (color)
        *color = kHighlightColor;
    return color;
}

void Host::modelBoxCallback(TsLim3* box)
{
    if (gHost && box)
        *box = gHost->modelBox();
}

bool Host::plotting()
{
    const int device = YkDispPubVars::get(nullptr).curDevice;
    return device == DISP_DEV_EPS || device == DISP_DEV_HPGL || device == DISP_DEV_EMF;
}

void Host::drawEdges() const
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    if (uploaded_ && pub.curDevice == DISP_DEV_SCREEN && diVBOBrepEdge_Draw(kPartName, kPartId) != 0)
        return;
    for (const Edge& e : part_.edges) {
        _Dpline3 record = e.record;
        record.head.color = edgeColor(e);
        pub.primTable.pline3(0, &record);
    }
}

// The library hands the draw callback the active view alone; in a layout
// of several views the host draws each visible one in its viewport, then
// its border. Measuring devices get the one view they measure.
int Host::drawCallback(int)
{
    Host* h = gHost;
    if (!h)
        return 0;
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    const DspWin* win = pub.dspWin;
    if (!win || win->visibleCount <= 1 || pub.curDevice != DISP_DEV_SCREEN) {
        h->drawView();
        return 0;
    }
    const int active = win->active;
    const std::vector<int> views(win->visibleIds, win->visibleIds + std::min(win->visibleCount, 12));
    for (int view : views) {
        diSetVu(view);
        h->drawView();
        diDrawVuBorder(view, pub.drawMode);
    }
    diSetVu(active);
    return 0;
}

void Host::drawView() const
{
    diClearActVu();
    if (model) {
        model();
    } else if (style_ == Style::Shaded) {
        diDrawSetupFaceOpaque();
        drawFaces();
        diDrawSetupWire();
        drawEdges();
    } else {
        // Faces fill the depth buffer only; edges behind them are drawn in
        // the hidden-line style, then the visible ones over them.
        diDrawSetupHiddenSetup();
        drawFaces(kPartId);
        if (highlight_ >= 0)
            drawFaces(kHiliteId);
        diDrawSetupWireHidden();
        drawEdges();
        diDrawSetupWire();
        drawEdges();
    }
    if (overlay) {
        diDrawSetupWire();
        overlay();
    }
    diShaderOff();
}

// The pick pass: each face through the primitive table, which hands its
// triangles to the pick device; a face it reports joins the hits.
int Host::pickCallback(int, int, void* data)
{
    auto* h = static_cast<Host*>(data);
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    for (size_t i = 0; i < h->part_.faces.size(); ++i) {
        pub.pickResult = 0;
        pub.primTable.triStrip3(kPartName, 0, const_cast<_DfaceMesh*>(&h->part_.faces[i].mesh));
        if (pub.pickResult != 0)
            h->pickHits_.push_back(int(i));
    }
    return 0;
}

// How far toward the eye the face lies on the line through `world` along
// the view direction: the largest parameter of the triangles it crosses.
double Host::depthAt(int face, const float world[3], const float towardEye[3]) const
{
    const Face& f = part_.faces[size_t(face)];
    const auto corner = [&f](int32_t i, double out[3]) {
        for (int k = 0; k < 3; ++k)
            out[k] = f.positions[3 * size_t(i) + k];
    };
    const auto cross = [](const double u[3], const double v[3], double out[3]) {
        out[0] = u[1] * v[2] - u[2] * v[1];
        out[1] = u[2] * v[0] - u[0] * v[2];
        out[2] = u[0] * v[1] - u[1] * v[0];
    };
    const auto dot = [](const double u[3], const double v[3]) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const double d[3] = {towardEye[0], towardEye[1], towardEye[2]};
    double best = -1e30;
    for (const auto& t : f.triangles) {
        double a[3], b[3], c[3];
        corner(t[0], a);
        corner(t[1], b);
        corner(t[2], c);
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        double p[3], q[3];
        cross(d, e2, p);
        const double det = dot(e1, p);
        if (std::fabs(det) < 1e-12)
            continue;
        const double s[3] = {world[0] - a[0], world[1] - a[1], world[2] - a[2]};
        const double u = dot(s, p) / det;
        if (u < 0 || u > 1)
            continue;
        cross(s, e1, q);
        const double v = dot(d, q) / det;
        if (v < 0 || u + v > 1)
            continue;
        best = std::max(best, dot(e2, q) / det);
    }
    return best;
}

int Host::pick(float x, float y, std::vector<int>* hits)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    pickHits_.clear();
    const float centre[2] = {x, y};
    diSetDspDev(DISP_DEV_PICK);
    diSetPickCenter(centre);
    pub.pickMode = DI_PICK_TOUCH;
    diPickActVu();
    diSetDspDev(DISP_DEV_SCREEN);
    if (hits)
        *hits = pickHits_;

    // The pick device sees the drawing flat; of the faces it reports, the
    // one nearest the eye at the pixel is the one the user sees.
    float world[3];
    diRdevToWld(centre, world);
    const _Dmatrix3& frame = pub.curView->frame;
    const float towardEye[3] = {float(frame.m[0][2]), float(frame.m[1][2]), float(frame.m[2][2])};
    int best = -1;
    double bestDepth = -1e30;
    for (int face : pickHits_) {
        const double d = depthAt(face, world, towardEye);
        if (d > bestDepth) {
            bestDepth = d;
            best = face;
        }
    }
    return best;
}

void Host::pixelOf(const float world[3], float pixel[2]) const { diWldToRdev(world, pixel); }

bool Host::repaint(Image& image, std::string& error)
{
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    const int width = pub.dspWin->width, height = pub.dspWin->height;
    const auto begin = std::chrono::steady_clock::now();
    diDrawEachVu(0, 1);
    glFinish();
    frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    image.width = width;
    image.height = height;
    image.rgba.assign(size_t(width) * height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // The pbuffer's alpha means nothing to a picture: opaque everywhere.
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " in the repaint";
        return false;
    }
    return true;
}

}  // namespace demo
