/*
 * Shows triangle strips through Open CASCADE in an X window and reads the drawn pixels back. The
 * constructor links display connection, driver, viewer, view and window, and the window brings the
 * GL context that later calls share. Strips become triangulated faces, then a displayed shape
 * whose handle is kept in the state. Adding a part or moving the camera draws nothing by itself,
 * so a redraw must come before the frame is read.
 */
#include "occt_viewer.h"

#include <AIS_InteractiveContext.hxx>
#include <AIS_Shape.hxx>
#include <Aspect_DisplayConnection.hxx>
#include <BRep_Builder.hxx>
#include <Graphic3d_Camera.hxx>
#include <OpenGl_ArbFBO.hxx>
#include <OpenGl_Context.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <Poly_Triangulation.hxx>
#include <Prs3d_Drawer.hxx>
#include <Quantity_Color.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>
#include <Xw_Window.hxx>

// After the viewer's headers, which bring the system's GL header first.
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>

namespace bench::occt {

// The width and height are the constructor's and are not updated later; readFrame sizes its buffer
// by them.
struct Viewer::State {
    int width = 0, height = 0;
    Handle(Aspect_DisplayConnection) connection;
    Handle(OpenGl_GraphicDriver) driver;
    Handle(V3d_Viewer) viewer;
    Handle(V3d_View) view;
    Handle(AIS_InteractiveContext) context;
    Handle(Xw_Window) window;
    std::vector<Handle(AIS_Shape)> shapes;

    const Handle(OpenGl_Context)& gl() const { return driver->GetSharedContext(); }
};

namespace {

// Does not return, so a constructor that completes has passed each of its checks.
[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "occt viewer: %s\n", why);
    std::exit(1);
}

// The strip's triangles with the winding alternating along it, as the
// plain road packs them.
TopoDS_Face faceOf(const FaceStrip& f)
{
    // The run starts with its index count and the indices follow: 5 indices give 3 triangles,
    // while a count of 2 or less gives none.
    const int runLength = f.run[0];
    const int triangles = runLength > 2 ? runLength - 2 : 0;
    // The two flags ask for no texture coordinates but for a normal at each node.
    Handle(Poly_Triangulation) t = new Poly_Triangulation(f.vertexCount, triangles, Standard_False, Standard_True);
    for (int v = 0; v < f.vertexCount; ++v) {
        const float* p = f.positions + 3 * v;
        const float* n = f.normals + 3 * v;
        t->SetNode(v + 1, gp_Pnt(p[0], p[1], p[2]));
        t->SetNormal(v + 1, gp_Vec3f(n[0], n[1], n[2]));
    }
    const int32_t* s = f.run + 1;
    for (int k = 0; k < triangles; ++k) {
        // The strip counts vertices from 0, the triangulation from 1. Indices 0, 1, 2, 3 give (1,
        // 2, 3), then (3, 2, 4) with the first two swapped, so both face the same way.
        const int a = s[k] + 1, b = s[k + 1] + 1, c = s[k + 2] + 1;
        t->SetTriangle(k + 1, k % 2 == 0 ? Poly_Triangle(a, b, c) : Poly_Triangle(b, a, c));
    }
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face);
    // The face has no surface, only these triangles.
    builder.UpdateFace(face, t);
    return face;
}

}  // namespace

Viewer::Viewer(int width, int height, const float background[3]) : s_(std::make_unique<State>())
{
    if (!std::getenv("DISPLAY"))
        fail("no DISPLAY: run under an X server (Xvfb)");
    s_->width = width;
    s_->height = height;
    s_->connection = new Aspect_DisplayConnection();
    if (!s_->connection->GetDisplayAspect())
        fail("the X display did not open");
    // False puts off the default context, so the options below are set before the window creates
    // one.
    s_->driver = new OpenGl_GraphicDriver(s_->connection, Standard_False);
    // Frames stay in the back buffer, read from there; no presentation.
    s_->driver->ChangeOptions().buffersNoSwap = Standard_True;
    s_->driver->ChangeOptions().swapInterval = 0;
    s_->viewer = new V3d_Viewer(s_->driver);
    s_->viewer->SetDefaultLights();
    s_->viewer->SetLightOn();
    s_->context = new AIS_InteractiveContext(s_->viewer);
    s_->view = s_->viewer->CreateView();
    // Changes to the view wait for an explicit redraw.
    s_->view->SetImmediateUpdate(Standard_False);
    s_->window = new Xw_Window(s_->connection, "bench", 0, 0, width, height);
    s_->view->SetWindow(s_->window);
    s_->window->Map();
    s_->view->SetShadingModel(Graphic3d_TypeOfShadingModel_Gouraud);
    s_->view->SetBackgroundColor(Quantity_Color(background[0], background[1], background[2], Quantity_TOC_sRGB));
    s_->view->MustBeResized();
    // The view's window context is the driver's first, and so the one
    // every later call uses.
    if (s_->gl().IsNull())
        fail("no GL context for the window");
}

// Removing the parts also redraws, so it must happen while the view still exists.
Viewer::~Viewer()
{
    removeAll();
    s_->view->Remove();
    release();
}

// With a span of 300, an 800 by 600 window shows 300 units of height and 400 of width.
void Viewer::frameTop(double x, double y, double span)
{
    s_->view->SetProj(V3d_Zpos);
    const Handle(Graphic3d_Camera)& camera = s_->view->Camera();
    camera->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
    camera->SetCenter(gp_Pnt(x, y, 0));
    // The camera's scale is the height of the view, or its width when the
    // frame is taller than wide.
    camera->SetScale(span);
    // Fits the depth range to the parts displayed at this moment.
    s_->view->AutoZFit();
}

// All the faces given become one part; a count of 0 still adds an empty compound, which parts()
// counts.
void Viewer::addPart(const FaceStrip* faces, size_t count)
{
    TopoDS_Shape shape;
    if (count == 1) {
        shape = faceOf(faces[0]);
    } else {
        BRep_Builder builder;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        for (size_t i = 0; i < count; ++i)
            builder.Add(compound, faceOf(faces[i]));
        shape = compound;
    }
    Handle(AIS_Shape) part = new AIS_Shape(shape);
    // The triangles are the part: the viewer must not mesh it again.
    part->Attributes()->SetAutoTriangulation(Standard_False);
    part->SetMaterial(Graphic3d_NameOfMaterial_Plastified);
    part->SetColor(Quantity_Color(70 / 255.0, 130 / 255.0, 200 / 255.0, Quantity_TOC_sRGB));
    // The -1 activates no selection mode, and false leaves the drawing to redraw().
    s_->context->Display(part, AIS_Shaded, -1, Standard_False);
    s_->shapes.push_back(part);
}

void Viewer::removeAll()
{
    s_->context->RemoveAll(Standard_False);
    s_->shapes.clear();
    redraw();
}

size_t Viewer::parts() const { return s_->shapes.size(); }

void Viewer::redraw()
{
    // Marks the view's content as stale, so that the next call draws it anew.
    s_->view->Invalidate();
    s_->view->Redraw();
    // Waits until the drawing is complete, so a clock stopped after this call includes it.
    s_->gl()->core11fwd->glFinish();
}

// Four bytes a pixel, bottom row first: 800 by 600 gives 1,920,000 bytes.
std::vector<uint8_t> Viewer::readFrame()
{
    const Handle(OpenGl_Context)& gl = s_->gl();
    gl->MakeCurrent();
    // GL_BACK names a buffer of the window's own frame buffer, so that one must be bound for
    // reading first.
    if (gl->arbFBO)
        gl->arbFBO->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<uint8_t> px(size_t(s_->width) * size_t(s_->height) * 4);
    gl->SetReadBuffer(GL_BACK);
    gl->core11fwd->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->core11fwd->glReadPixels(0, 0, s_->width, s_->height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Detaches whatever GLX context is current in this thread; with none current it does nothing.
void Viewer::release()
{
    if (Display* x = glXGetCurrentDisplay())
        glXMakeCurrent(x, None, nullptr);
}

std::string Viewer::renderer()
{
    const Handle(OpenGl_Context)& gl = s_->gl();
    // The string can be queried only with a context current, which release() may have undone.
    gl->MakeCurrent();
    const GLubyte* r = gl->core11fwd->glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "";
}

}  // namespace bench::occt
