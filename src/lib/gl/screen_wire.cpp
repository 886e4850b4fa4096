// The screen device's wire entries: points, lines, polylines, triangles,
// convex polygons, echo lines, hierarchical polylines and the screen-space
// quads, drawn in immediate mode under the matrices of the pipe entries.
// Device points are mapped back to object space first, except while a pixel
// mapping is pushed, when integer pixels are used as they stand.
#include <morvel/disp/screen.h>

#include <morvel/core.h>
#include <morvel/disp/attributes.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/level.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/utilities.h>
#include <morvel/disp/vars.h>
#include <morvel/gl.h>

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "gl/screen_internal.h"
#include "kernel/hier_walk.h"
#include "kernel/kernel.h"
#include <morvel/disp/vbo.h>

namespace {

constexpr int kAlertBadPolygon = 198;
constexpr int kFormatFloat = 1;

using kernel::pub;

// Keeps face culling off for the lifetime of a fill and gives the previous
// state back, whichever way the entry leaves.
class CullingOff {
public:
    // YkGLCullFace returns the state it replaces, which the destructor hands back.
    CullingOff() : previous_(YkGLCullFace(0)) {}
    ~CullingOff() { YkGLCullFace(previous_); }
    // A copy would restore the state a second time, possibly while another fill still needs
    // culling off.
    CullingOff(const CullingOff&) = delete;
    CullingOff& operator=(const CullingOff&) = delete;

private:
    int previous_;
};

// Maps a device point to object space, so that the matrices in force bring it back to its place on
// the screen.
void rdevVertex(const float* p)
{
    float o[3];
    diRdevToObj(p, o);
    glVertex3fv(o);
}

// Takes x and y as they stand and puts them in the plane z = 0. This and rdevVertex are what tells
// the device entries from their plane counterparts, which share the code below.
void planeVertex(const float* p) { glVertex3f(p[0], p[1], 0.0f); }

// Fills one convex loop of n points (x, y floats) through the host's
// triangulation. 0 drawn, 1 refused.
int fillConvexLoop(int n, const float* xy, void (*vertex)(const float*))
{
    // Three points can't form a concave loop, so they skip classification and triangulation; a
    // strip of three vertices is one triangle.
    if (n == 3) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < 3; ++i)
            vertex(xy + 2 * i);
        glEnd();
        return 0;
    }
    const int cls = diClassifyPolygon2(n, xy);
    // Either winding will do, because the caller has turned culling off.
    if (cls != DI_POLY_CONVEX_POSITIVE && cls != DI_POLY_CONVEX_NEGATIVE) {
        TqErrLogNum(TqDispErrID(), kAlertBadPolygon, "", 0);
        return 1;
    }
    // The triangulation wants x, y, z doubles, so the loop is widened with z = 0. This copy serves
    // only to find the triangles.
    std::vector<double> list(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        list[3 * i] = xy[2 * i];
        list[3 * i + 1] = xy[2 * i + 1];
        list[3 * i + 2] = 0.0;
    }
    // Indices lead back to the caller's floats, so index 2 draws xy[4] and xy[5] through the
    // chosen vertex function.
    return screen::drawTriangulated(list.data(), n, [&](int k) { vertex(xy + 2 * k); });
}

int polygonEntry(int loops, const int* loopCounts, const float* xy, void (*vertex)(const float*))
{
    // Stands before the checks, so both the refusals and the fill leave through its destructor.
    CullingOff cull;
    // Just one loop is accepted: a polygon with holes or several parts is logged and refused with
    // 1.
    if (loops != 1 || !loopCounts || !xy) {
        TqErrLogNum(TqDispErrID(), kAlertBadPolygon, "", 0);
        return 1;
    }
    return fillConvexLoop(loopCounts[0], xy, vertex);
}

// glMode goes to GL unchanged and decides how the points are joined. No points is no error: the
// entry returns 0 before touching GL.
int primitiveEntry(int glMode, int count, const float* xy, void (*vertex)(const float*))
{
    if (count <= 0 || !xy)
        return 0;
    CullingOff cull;
    glBegin(GLenum(glMode));
    for (int i = 0; i < count; ++i)
        vertex(xy + 2 * i);
    glEnd();
    return 0;
}

}  // namespace

int screen::drawTriangulated(const double* points, int count, const std::function<void(int)>& vertex)
{
    int* indices = nullptr;
    int indexCount = 0;
    // Without a triangulation callback nothing can be filled, and the caller gets 1 as for a bad
    // index.
    if (!TgDspPtrs.triangulate)
        return 1;
    TgDspPtrs.triangulate(points, count, &indices, &indexCount);
    if (!indices)
        return 0;
    // The indices come from the host: every one is checked before any is used.
    int result = 0;
    // Checking first keeps a bad index from leaving a half-drawn polygon or reading outside the
    // caller's points. With count 4, the indices 0 to 3 pass and 4 refuses the whole list.
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= count)
            result = 1;
    if (result == 0 && indexCount >= 3) {
        glBegin(GL_TRIANGLES);
        // Takes whole triples only: 7 indices give two triangles and the last is ignored.
        for (int i = 0; i + 2 < indexCount; i += 3)
            for (int k = 0; k < 3; ++k)
                vertex(indices[i + k]);
        glEnd();
    }
    void* block = indices;
    // The index block belongs to this function once returned, and is released on the refused path
    // too. TqMemFree takes the address of a void pointer, hence the local copy.
    TqMemFree(&block);
    return result;
}

// Points go out in the plane z = 0, without the mapping screenLine gives its ends.
int screenPoints(int count, const float* xy)
{
    if (count <= 0 || !xy)
        return 0;
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i)
        planeVertex(xy + 2 * i);
    glEnd();
    return 0;
}

int screenLine(const float* p, const float* q)
{
    if (!p || !q)
        return 0;
    glBegin(GL_LINES);
    rdevVertex(p);
    rdevVertex(q);
    glEnd();
    return 0;
}

// One strip through all points in order; a closed outline needs its first point repeated at the
// end.
int screenPolyline(int count, const float* xy)
{
    if (count <= 0 || !xy)
        return 0;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i)
        rdevVertex(xy + 2 * i);
    glEnd();
    return 0;
}

int screenTriangles(int glMode, int count, const float* xy)
{
    return primitiveEntry(glMode, count, xy, rdevVertex);
}

int screenPolygon(int loops, const int* loopCounts, int, const float* xy)
{
    return polygonEntry(loops, loopCounts, xy, rdevVertex);
}

int screenPoly2(int loops, const int* loopCounts, int, const float* xy)
{
    return polygonEntry(loops, loopCounts, xy, planeVertex);
}

int screenPrim2(int glMode, int count, const float* xy) { return primitiveEntry(glMode, count, xy, planeVertex); }

int screenEchoLine(const int* p, const int* q)
{
    if (!p || !q)
        return 0;
    // Read once, so both ends are treated alike: as pixels under a mapping, else taken from device
    // to object space.
    const bool pixels = YkDispPriVars::get(nullptr).pixelMapDepth != 0;
    glBegin(GL_LINES);
    for (const int* d : {p, q}) {
        if (pixels) {
            glVertex3f(float(d[0]), float(d[1]), 0.0f);
        } else {
            float o[3];
            diDevToObj(d, o);
            glVertex3fv(o);
        }
    }
    glEnd();
    return 0;
}

int screenEchoPolyline(int count, const int* xy)
{
    if (count <= 0 || !xy)
        return 0;
    const bool pixels = YkDispPriVars::get(nullptr).pixelMapDepth != 0;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i) {
        const int* d = xy + 2 * i;
        if (pixels) {
            glVertex3i(d[0], d[1], 0);
        } else {
            double o[3];
            // Uses the double precision conversion, where screenEchoLine uses the float one.
            diDevToObjDP(d, o);
            glVertex3dv(o);
        }
    }
    glEnd();
    return 0;
}

int screenPoints3(int count, const float* xyz, const float* colors)
{
    if (count <= 0 || !xyz)
        return 0;
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i) {
        if (colors) {
            const float* c = colors + 3 * i;
            // A colour is sent only when it differs from the one before: red, red, blue makes two
            // calls, at points 0 and 2. The test for i == 0 comes first because point 0 has no
            // predecessor to compare with.
            if (i == 0 || std::memcmp(c, c - 3, 3 * sizeof(float)) != 0)
                YkGLColor(int(c[0]), int(c[1]), int(c[2]));
        }
        glVertex3fv(xyz + 3 * i);
    }
    glEnd();
    // The points' own colours have replaced the current one, so it is set again for what is drawn
    // next.
    if (colors)
        YkGLColor(int(screenColor.r), int(screenColor.g), int(screenColor.b));
    return 0;
}

int screenLine2(int, const float* p, const float* q)
{
    if (!p || !q)
        return 0;
    glBegin(GL_LINES);
    planeVertex(p);
    planeVertex(q);
    glEnd();
    return 0;
}

int screenLine3(int, const float* p, const float* q)
{
    if (!p || !q)
        return 0;
    glBegin(GL_LINES);
    glVertex3fv(p);
    glVertex3fv(q);
    glEnd();
    return 0;
}

// A format of 1 reads the points as float pairs and any other value as double pairs, so a wrong
// format misreads the memory. The last two arguments are ignored.
int screenPline2(int format, int count, const void* points, const void*, const void*)
{
    if (count <= 0 || !points)
        return 0;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i) {
        if (format == kFormatFloat) {
            const float* p = static_cast<const float*>(points) + 2 * i;
            glVertex3f(p[0], p[1], 0.0f);
        } else {
            const double* p = static_cast<const double*>(points) + 2 * i;
            glVertex3d(p[0], p[1], 0.0);
        }
    }
    glEnd();
    return 0;
}

int screenPline3(int id, void* record)
{
    if (!record)
        return 0;
    // With buffers in use and an id of at least 1, the record goes to diVBOPline_Create and no
    // strip is drawn here. Other calls draw at once.
    if (TgVBODisp && id >= 1) {
        diVBOPline_Create(nullptr, id, static_cast<const _Dpline3*>(record));
        return 0;
    }
    screen::drawPline3Strip(*static_cast<const _Dpline3*>(record));
    return 0;
}

void screen::drawPline3Strip(const _Dpline3& rec)
{
    if (rec.count <= 0 || !rec.points)
        return;
    const bool floats = rec.precision == kFormatFloat;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < rec.count; ++i) {
        // The index is widened before the multiplication, so 3 * i can't overflow an int on very
        // long polylines.
        if (floats)
            glVertex3fv(static_cast<const float*>(rec.points) + 3 * size_t(i));
        else
            glVertex3dv(static_cast<const double*>(rec.points) + 3 * size_t(i));
    }
    glEnd();
}

// Draws a hierarchical polyline as one strip: the start point of the first node, then the end
// point of each node the walk visits. Three visited nodes give four vertices. Tolerance and
// branching are left to kernel::hierWalk.
int screenHierPline3(double tolerance, int branching, const float*, const float*, const void* nodes,
                     const void* points)
{
    if (!nodes || !points)
        return 1;
    const auto* node = static_cast<const DspHierNode*>(nodes);
    const auto* point = static_cast<const DspHierPoint*>(points);
    const int start = node[0].startPoint;
    // Faults leave their node out and the rest is drawn.
    glBegin(GL_LINE_STRIP);
    // A negative start leaves out only the first vertex. Passing &point[..].x as three floats
    // relies on x, y and z lying side by side in DspHierPoint.
    if (start >= 0)
        glVertex3fv(&point[start].x);
    const kernel::HierWalkResult walked =
        kernel::hierWalk(node, branching, tolerance, kernel::HierFault::SkipsNode, [point](int, int end) {
            glVertex3fv(&point[end].x);
            return false;
        });
    glEnd();
    // Returns 1 if the start or an index met in the walk was bad, even though the remaining nodes
    // were drawn.
    return start < 0 || walked.badIndex ? 1 : 0;
}

int screenTextureQuad(const char* image, int, float opacity, int, const float* corner, double width,
                      double height)
{
    if (!corner)
        return 0;
    // Value initialisation zeroes the fields not set below. The integer arguments are unused.
    _DtextureQuad2 quad{};
    quad.imageName = image;
    quad.opacity = opacity;
    quad.width = width;
    // Callers pass the height negated (y grows downward in device space).
    quad.height = -height;
    quad.origin[0] = corner[0];
    quad.origin[1] = corner[1];
    return doTextureQuad2(&quad);
}

int screenColorRect(const void* colorRecord, double r0, double r1, double r2, double r3, int shadow)
{
    YkDispPubVars& p = pub();
    if (TgDisplayLevel < 20 || p.devMode == DISP_DEV_BBOX || !colorRecord || !p.dspWin)
        return 0;
    const auto* rec = static_cast<const uint8_t*>(colorRecord);
    _Dcolor corners[4];
    // A 1 in the second byte means four separate colours, at bytes 5, 8, 11 and 14; otherwise the
    // one colour at byte 2 fills all corners.
    for (int k = 0; k < 4; ++k)
        std::memcpy(&corners[k], rec[1] == 1 ? rec + 5 + 3 * k : rec + 2, sizeof(_Dcolor));

    // With the depth test off, drawing order decides what is on top, so the shadow must come
    // before the gradient.
    YkGLDepthTest(0);
    const float height = float(p.dspWin->height);
    float d0[2], d1[2];
    // The shadow is shifted by 3 in both directions: r0 = 10, r1 = 110, r2 = 20, r3 = 80 gives
    // corners (13, 17) and (113, 77). Both corners move alike, so the size found from them serves
    // the gradient quad too.
    const float s0[3] = {float(r0 + 3), float(r2 - 3), 0.0f};
    const float s1[3] = {float(r1 + 3), float(r3 - 3), 0.0f};
    diObjToDev(s0, d0);
    diObjToDev(s1, d1);
    _DtextureQuad2 quad{};
    quad.head.width = 1;
    quad.origin[0] = d0[0];
    // Turns y over, from growing downward to growing upward: in a window 600 high, 500 becomes
    // 100.
    quad.origin[1] = height - d0[1];
    quad.opacity = 1.0f;
    quad.width = d1[0] - d0[0];
    quad.height = d0[1] - d1[1];
    if (shadow)
        p.primTable.textureQuad2(&quad);

    float d[2];
    // Only the origin changes for the second quad, which goes to the unshifted corner and keeps
    // width, height and opacity.
    const float w[3] = {float(r0), float(r2), 0.0f};
    diWldToRdev(w, d);
    quad.origin[0] = d[0];
    quad.origin[1] = height - d[1];
    screen::quadShaderOn(kShaderQuad2Gradient);
    screen::quadShaderCorners(corners[3], corners[2], corners[0], corners[1]);
    // Raised for this one draw, after the shader and its corner colours are set, and dropped
    // before the shader is switched off.
    p.quadShaderHeld = 1;
    p.primTable.textureQuad2(&quad);
    p.quadShaderHeld = 0;
    // The gradient program must not stay in use for what is drawn next.
    diShdrOff();
    YkGLDepthTest(1);
    return 0;
}
