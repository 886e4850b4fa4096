// Single wire buffers of the host's polylines, shaded-triangle edges,
// segments and arcs, and the arc division that the circle buffers share.
#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/geometry.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/rt_echo.h>
#include <morvel/gl.h>

#include "kernel/kernel.h"
#include "vbo/vbo_internal.h"

#include <cmath>
#include <new>

namespace {

constexpr double kFullTurn = 6.283185307179586;
// A sweep that falls short of a full turn by no more than this is still a closed circle, so
// rounding in the angles does not turn it into an arc.
constexpr double kFullTurnSlack = 1e-12;
constexpr int kProfileSection = 3;
constexpr uint8_t kFlagAttributesCurrent = 0x01;
constexpr uint8_t kFloatPrecision = 1;

using vbo::kCoarseFactor;
using vbo::retessAsked;

// The host's triangles over the n points, each index checked against n;
// false when the host gave none (or an index outside the points).
bool hostTriangles(const std::vector<double>& points, int n, std::vector<int>& out)
{
    if (!TgDspPtrs.triangulate)
        return false;
    int* indices = nullptr;
    int count = 0;
    TgDspPtrs.triangulate(points.data(), n, &indices, &count);
    // Three indices make a triangle, so a count of 7 is refused as a whole rather than cut to 6.
    bool ok = indices && count > 0 && count % 3 == 0;
    // Stops at the first index outside the points, so a single bad one rejects the whole answer
    // and nothing is copied to out.
    for (int k = 0; ok && k < count; ++k)
        ok = indices[k] >= 0 && indices[k] < n;
    if (ok)
        out.assign(indices, indices + count);
    // The index array comes from the host but is freed here, whether or not it was usable. The
    // copy into out must therefore be made before this.
    void* p = indices;
    TqMemFree(&p);
    return ok;
}

void sendAttributes(const DwireAt& at)
{
    YkDispPubVars& v = vbo::pub();
    // The attributes are sent only when the record does not mark them as current already and the
    // device has a function for them.
    if (!(at.flags & kFlagAttributesCurrent) && v.devTable.setAttributes)
        v.devTable.setAttributes(&at);
}

// The record's point k as floats, whatever its precision says.
void recordPoint(const void* points, uint8_t precision, size_t k, float out[3])
{
    // Only the value 1 means floats; any other precision is read as doubles. Point k starts at
    // element 3k, so point 2 starts at element 6.
    if (precision == kFloatPrecision) {
        const float* p = static_cast<const float*>(points) + 3 * k;
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    } else {
        const double* p = static_cast<const double*>(points) + 3 * k;
        out[0] = float(p[0]), out[1] = float(p[1]), out[2] = float(p[2]);
    }
}

bool edgeShaderWanted(const YkDispPubVars& v)
{
    const DynSectionState* s = v.dynSection.state();
    // The edge shader is needed while the echo is active, or when a section state exists that is
    // either enabled or in profile mode.
    return diRTEchoActive() || (s && (s->mode == kProfileSection || s->enabled));
}

}  // namespace

namespace vbo {

// The shared draw of the named line, edge and arc buffers. It answers 0 when drawing is skipped,
// the entry is refused or the name is not found, and otherwise what the buffer's own draw()
// answers.
int namedDraw(const char* name, int id)
{
    if (drawSkipped() || entryRefused())
        return 0;
    HbDi::VertexBuffer* buffer = HbDi::Module::bufMan().find(name, id, HbDi::VertexBuffer::Undefine);
    return buffer ? buffer->draw() : 0;
}

void namedDelete(const char* name, int id)
{
    if (entryRefused())
        return;
    HbDi::Module::bufMan().erase(name, id, HbDi::VertexBuffer::Undefine);
}

// Fills floats with three coordinates a vertex: a strip in order for an outline, separate
// triangles when filled. False means there was no usable step or no room for the points. A filled
// arc that the host cannot triangulate gives true with empty floats, so callers must look at the
// size too.
bool arcFloats(const _Dmatrix3& frame, double radius, double start, double end, bool filled, double& step,
               std::vector<float>& floats)
{
    floats.clear();
    // Written as !(step > 0) so that a NaN is refused along with zero and negative steps, before
    // the division below.
    if (diCalcArcDiv(radius, &step) != 0 || !(step > 0) || !std::isfinite(step))
        return false;
    std::vector<float> scratch;
    try {
        // The step is in degrees. Room is made for a full turn plus ten spare points, two floats
        // each: a step of 10 gives 46 points and 92 floats, enough for any shorter arc as well.
        scratch.resize(2 * (10 + size_t(360.0 / step)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const double centre[2] = {0, 0};
    int n = 0;
    if (end - start >= kFullTurn - kFullTurnSlack)
        diCir2DivPnts(centre, radius, step, &n, scratch.data());
    else
        diArc2DivPnts(centre, radius, start, end, step, &n, scratch.data());
    // The points were computed in the plane round the origin. Each gets z = 0 and is then placed
    // by the frame.
    std::vector<float> placed(3 * size_t(n));
    for (int k = 0; k < n; ++k) {
        float* p = &placed[3 * size_t(k)];
        p[0] = scratch[2 * size_t(k)], p[1] = scratch[2 * size_t(k) + 1], p[2] = 0;
        diXformPt3(&frame, p);
    }
    if (!filled) {
        floats = std::move(placed);
        return true;
    }
    std::vector<int> triangles;
    // The host takes doubles, hence the converted copy. Its indices are expanded into whole
    // vertices, since these buffers are drawn without an index buffer: four points in two
    // triangles become 6 vertices and 18 floats.
    if (hostTriangles(std::vector<double>(placed.begin(), placed.end()), n, triangles)) {
        floats.reserve(3 * triangles.size());
        for (int k : triangles)
            floats.insert(floats.end(), &placed[3 * size_t(k)], &placed[3 * size_t(k)] + 3);
    }
    return true;
}

NegIdList& lineList()
{
    // Made on first use and shared by all the diVBOLine functions that work with negative ids.
    static NegIdList list;
    return list;
}

}  // namespace vbo

namespace HbDi {

void WireArray::fill(const std::vector<float>& floats, int vertices)
{
    // Comes first because it also zeroes vertexCount, and because it must judge the old buffer by
    // the old state of made, before retake() renews that for the new one.
    release();
    vertexCount = vertices;
    if (floats.empty())
        return;
    made.retake();
    glGenBuffers(1, &buffer);
    vbo::upload(GL_ARRAY_BUFFER, buffer, floats.size() * sizeof(float), floats.data());
}

void WireArray::release()
{
    if (buffer && made.releasable("vertex buffers"))
        glDeleteBuffers(1, &buffer);
    // Both fields are cleared even when the name could not be deleted, so the object is empty
    // either way and can be filled again.
    buffer = 0;
    vertexCount = 0;
}

// Keeps the array state found on entry and switches to plain vertex arrays for as long as the
// object lives. The generic attributes must be read before they are turned off below.
WireDrawArrays::WireDrawArrays(bool ownNormals) : ownNormals_(ownNormals)
{
    for (int i = 0; i < kAttribs; ++i)
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribs_[i]);
    vertex_ = glIsEnabled(GL_VERTEX_ARRAY) == GL_TRUE;
    normal_ = glIsEnabled(GL_NORMAL_ARRAY) == GL_TRUE;
    YkGLAttribVertex(0);
    YkGLAttribNormal(0);
    YkGLAttribTexture(0);
    YkGLAttribCurvature(0);
    YkGLAttribThickness(0);
    YkGLClientStateVertex(1);
    // A caller with its own normals turns the normal array on itself, once its pointer is set.
    if (!ownNormals_)
        YkGLClientStateNormal(0);
}

WireDrawArrays::~WireDrawArrays()
{
    // The indices follow the attribute locations read in the constructor: 0 vertex, 1 normal, 2
    // texture, 3 curvature, 4 thickness. A change of location has to be made in both places.
    YkGLAttribVertex(attribs_[0]);
    YkGLAttribNormal(attribs_[1]);
    YkGLAttribTexture(attribs_[2]);
    YkGLAttribCurvature(attribs_[3]);
    YkGLAttribThickness(attribs_[4]);
    YkGLClientStateVertex(vertex_);
    YkGLClientStateNormal(normal_);
}

void WireArray::draw(GLenum mode, int stride) const
{
    // Declared first so that the state is put back when the function ends, after the draw and the
    // unbind.
    const WireDrawArrays arrays;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    glDrawArrays(mode, 0, vertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

PlineVBO::PlineVBO(const _Dpline3& record) : attributes(record.head)
{
    // A strip needs two points. Without them the wire stays empty and draw() answers 0.
    if (record.count < 2 || !record.points)
        return;
    std::vector<float> floats(3 * size_t(record.count));
    for (size_t k = 0; k < size_t(record.count); ++k)
        recordPoint(record.points, record.precision, k, &floats[3 * k]);
    wire.fill(floats, record.count);
}

int PlineVBO::draw()
{
    if (wire.vertexCount == 0)
        return 0;
    sendAttributes(attributes);
    wire.draw(GL_LINE_STRIP);
    return 1;
}

// Copies the indexed points out in strip order, so the edge is drawn without an index buffer. With
// reverse set and four indices they are taken as 3, 2, 1, 0. The indices are used unchecked here,
// so diVBOShEdge_Create must refuse null and negative ones first.
ShEdgeVBO::ShEdgeVBO(const _DtriEdge& record)
{
    setType(ShEdge);
    std::vector<float> floats;
    const size_t n = size_t(record.count);
    floats.reserve(n * (record.normals ? 6 : 3));
    for (size_t i = 0; i < n; ++i) {
        // The strip runs as the screen draws it.
        const size_t k = size_t(record.indices[record.reverse ? n - 1 - i : i]);
        float p[3];
        recordPoint(record.positions, record.precision, k, p);
        floats.insert(floats.end(), p, p + 3);
        if (record.normals) {
            recordPoint(record.normals, record.precision, k, p);
            floats.insert(floats.end(), p, p + 3);
            hasNormals = 1;
        }
    }
    wire.fill(floats, record.count);
}

int ShEdgeVBO::draw()
{
    if (wire.vertexCount == 0)
        return 0;
    if (edgeShaderWanted(vbo::pub()))
        diShaderOn(kShdrEdge);
    // The stride is the layout of the buffer: six floats with normals, three without. It stays 24
    // when the normals are stored but not used for this draw.
    const int stride = hasNormals ? 24 : 12;
    // Stored normals are left out in shaded-edge display and while the host highlights.
    const bool normals = hasNormals && !TgShadeEdgeDisp && !(TgDspPtrs.hiliteActive && TgDspPtrs.hiliteActive());
    {
        // The normal array is on for this draw when the buffer has normals,
        // so that the pointer set here is the one read, and afterwards as
        // the pass had it.
        const WireDrawArrays arrays(normals);
        glBindBuffer(GL_ARRAY_BUFFER, wire.buffer);
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        if (normals) {
            // The normal follows the three position floats of the same vertex, 12 bytes in.
            glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(uintptr_t(12)));
            YkGLClientStateNormal(1);
        }
        glDrawArrays(GL_LINE_STRIP, 0, wire.vertexCount);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // Runs whether or not the edge shader was turned on above.
    diShaderOff();
    return 1;
}

LineVBO::LineVBO(const float p[3], const float q[3])
{
    wire.fill({p[0], p[1], p[2], q[0], q[1], q[2]}, 2);
}

int LineVBO::draw()
{
    if (wire.vertexCount == 0)
        return 0;
    wire.draw(GL_LINES);
    return 1;
}

ArcVBO::ArcVBO(const _Dmatrix3& frame_, double radius_, double start_, double end_)
    : radius(radius_), start(start_), end(end_), frame(frame_)
{
    setType(Arc);
    tessellate();
}

ArcVBO::ArcVBO(const _Darc3& record) : ArcVBO(record.placement, record.radius, record.start, record.end) {}

ArcVBO::ArcVBO(const _Dcircle2& record) : radius(record.radius), start(0), end(kFullTurn), frame(TgIdentMat)
{
    setType(Circle);
    filled = record.fill ? 1 : 0;
    frame.flag = 0;
    // The centre becomes the translation of an identity frame. With centre (5, 2) and radius 1,
    // the circle's point (1, 0) lands on (6, 2).
    frame.m[0][3] = record.cx;
    frame.m[1][3] = record.cy;
    frame.m[2][3] = 0;
    tessellate();
}

void ArcVBO::tessellate()
{
    std::vector<float> floats;
    // Released before the new points are computed, so a failed division leaves an empty wire
    // instead of the old shape.
    wire.release();
    if (vbo::arcFloats(frame, radius, start, end, filled != 0, step, floats))
        wire.fill(floats, int(floats.size() / 3));
}

int ArcVBO::draw()
{
    if (wire.vertexCount == 0)
        return 0;
    // The division that this radius would get now, to be compared with the step the buffer was
    // built with. The arc is rebuilt only if that step has become too coarse and a rebuild is
    // asked for.
    double current = 0;
    if (diCalcArcDiv(radius, &current) != 0)
        return 1;
    // The arc rebuilds itself and never asks the host to: a failed rebuild
    // leaves it empty, which its next draw answers.
    if (step * kCoarseFactor > current && retessAsked()) {
        tessellate();
        if (wire.vertexCount == 0)
            return 1;
    }
    // The mode has to match what arcFloats() produced: separate triangles when filled, one strip
    // otherwise.
    wire.draw(filled ? GL_TRIANGLES : GL_LINE_STRIP);
    return 1;
}

}  // namespace HbDi

int diVBOPline_Create(const char* name, int id, const _Dpline3* record)
{
    return vbo::storeNamed(name, id, true, [&]() -> HbDi::VertexBuffer* {
        return record ? new HbDi::PlineVBO(*record) : nullptr;
    });
}

int diVBOPline_Draw(const char* name, int id) { return vbo::namedDraw(name, id); }

void diVBOPline_Delete(const char* name, int id) { vbo::namedDelete(name, id); }

int diVBOShEdge_Create(const char* name, int id, const _DtriEdge* edge)
{
    // An edge too short to draw is no error and gives 0, unless the entry itself is refused.
    // Tested before the indices, so such an edge may come without any.
    if (!edge || edge->count < 2 || !edge->positions)
        return vbo::entryRefused() ? 1 : 0;
    if (!edge->indices)
        return 1;
    // The constructor casts each index to size_t, where a negative one would become a huge offset.
    for (int k = 0; k < edge->count; ++k)
        if (edge->indices[k] < 0)
            return 1;
    return vbo::storeNamed(name, id, true, [&]() -> HbDi::VertexBuffer* { return new HbDi::ShEdgeVBO(*edge); });
}

int diVBOShEdge_Draw(const char* name, int id) { return vbo::namedDraw(name, id); }

void diVBOShEdge_Delete(const char* name, int id) { vbo::namedDelete(name, id); }

int diVBOLineDB_Create(const char* name, int id, const float p[3], const float q[3])
{
    return vbo::storeNamed(name, id, true,
                      [&]() -> HbDi::VertexBuffer* { return p && q ? new HbDi::LineVBO(p, q) : nullptr; });
}

int diVBOLineDB_Draw(const char* name, int id) { return vbo::namedDraw(name, id); }

void diVBOLineDB_Delete(const char* name, int id) { vbo::namedDelete(name, id); }

int diVBOArc_Create(const char* name, int id, const _Dmatrix3* frame, double radius, double start, double end)
{
    return vbo::storeNamed(name, id, false, [&]() -> HbDi::VertexBuffer* {
        return frame ? new HbDi::ArcVBO(*frame, radius, start, end) : nullptr;
    });
}

int diVBOArc_Draw(const char* name, int id) { return vbo::namedDraw(name, id); }

void diVBOArc_Delete(const char* name, int id) { vbo::namedDelete(name, id); }

int diVBOLine_Idx() { return vbo::lineList().newSlot(); }

int diVBOLine_Create(int id, const float p[3], const float q[3])
{
    // Only an id whose slot already exists is accepted. The sign is tested first, so ~id is never
    // negative when it is compared: with two slots, -1 and -2 pass and -3 is ignored.
    if (id >= 0 || !p || !q || size_t(~id) >= vbo::lineList().size() || vbo::entryRefused())
        return 0;
    HbDi::LineVBO* line = nullptr;
    try {
        // The old line goes before the new one is made, so a failure leaves the slot empty.
        vbo::lineList().set(id, nullptr);
        line = new HbDi::LineVBO(p, q);
        vbo::lineList().set(id, line);
        line->draw();
    } catch (...) {
        // If the list does not hold the line, it is still ours to delete. If only the draw failed,
        // the list has it and keeps it.
        if (vbo::lineList().get(id) != line)
            delete line;
    }
    return 0;
}

int diVBOLine_CreateEmpty(int id)
{
    if (id >= 0 || size_t(~id) >= vbo::lineList().size() || vbo::entryRefused())
        return 0;
    try {
        // Takes the slot with a line without points, replacing what was there. Its draw() answers
        // 0 until a create fills the slot.
        vbo::lineList().set(id, new HbDi::LineVBO);
    } catch (...) {
    }
    return 0;
}

int diVBOLine_Draw(int id)
{
    if (vbo::entryRefused())
        return 0;
    return vbo::lineList().draw(id);
}

void diVBOLine_Delete(int id)
{
    if (!vbo::entryRefused())
        vbo::lineList().remove(id);
}

void diVBOLine_Clear()
{
    if (!vbo::entryRefused())
        vbo::lineList().clear();
}
