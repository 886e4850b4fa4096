// Single wire curves of the host: circles divided for the zoom they were
// made at, curve polylines, cut lines with texture coordinates and edge
// polylines that grow the display limits. Each knows the tolerance it was
// built for, so that its draw can ask the host to build it again.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/utilities.h>

#include "vbo/vbo_internal.h"

namespace {

// Builds one vertex buffer per wire curve and draws it as a strip, or as triangles for a filled
// circle. The exported functions hand a factory to the named store and later draw or delete by
// name and id. Where a draw finds its curve empty or too coarse for the current view it returns 0
// instead of drawing. Circles compare angular steps, while curves and edges compare tolerances;
// cut lines have no such test.
constexpr uint8_t kFlagAttributesCurrent = 0x01;
constexpr int kCutStride = 20;

using vbo::hostTolerance;
using vbo::kCoarseFactor;
using vbo::kToleranceSlack;
using vbo::retessAsked;

}  // namespace

namespace HbDi {

CircleVBO::CircleVBO(const _Dmatrix3& frame, double radius_) : radius(radius_)
{
    setType(Circle);
    std::vector<float> floats;
    // If no arc can be made the wire is never filled, and draw then answers 0 for the empty
    // buffer.
    if (vbo::arcFloats(frame, radius, 0, 6.283185307179586, filled != 0, step, floats))
        wire.fill(floats, int(floats.size() / 3));
}

int CircleVBO::draw()
{
    if (wire.vertexCount == 0)
        return 0;
    double current = 0;
    // No step for the view: no way of drawing the circle would fare better,
    // and a rebuild would find none either.
    if (diCalcArcDiv(radius, &current) != 0)
        return 1;
    // The buffer keeps no frame: the host builds a coarse circle again.
    if (step * kCoarseFactor > current && retessAsked())
        return 0;
    // A filled circle holds separate triangles, an open one a single strip around the full turn.
    wire.draw(filled ? GL_TRIANGLES : GL_LINE_STRIP);
    return 1;
}

CurveVBO::CurveVBO(int count, const float* points)
{
    setType(Curve);
    // Remembered at build time; draw compares it with the host's tolerance of that moment.
    tolerance = hostTolerance(this);
    wire.fill(std::vector<float>(points, points + 3 * size_t(count)), count);
}

int CurveVBO::draw()
{
    if (wire.vertexCount == 0)
        return 0;
    // Both conditions are needed: a coarse curve is still drawn as it is while no retessellation
    // is asked for.
    if (retessAsked() && tolerance > hostTolerance(this) * kToleranceSlack)
        return 0;
    wire.draw(GL_LINE_STRIP);
    return 1;
}

CutVBO::CutVBO(const DwireAt& attr, int count, const double* points) : attributes(attr)
{
    setType(Cut);
    // Five values a point, position then texture coordinates, narrowed from double to float. That
    // gives 5 * 4 = 20 bytes, the stride used when drawing.
    wire.fill(std::vector<float>(points, points + 5 * size_t(count)), count);
}

int CutVBO::draw()
{
    if (wire.vertexCount == 0)
        return 0;
    YkDispPubVars& v = vbo::pub();
    // The stored attributes are sent unless their flag bit says they are already current.
    if (!(attributes.flags & kFlagAttributesCurrent) && v.devTable.setAttributes)
        v.devTable.setAttributes(&attributes);
    const WireDrawArrays arrays;
    glBindBuffer(GL_ARRAY_BUFFER, wire.buffer);
    glVertexPointer(3, GL_FLOAT, kCutStride, nullptr);
    // Texture coordinates start 12 bytes in, after three position floats. With a buffer bound, the
    // pointer argument is an offset into it.
    glTexCoordPointer(2, GL_FLOAT, kCutStride, reinterpret_cast<const void*>(uintptr_t(12)));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawArrays(GL_LINE_STRIP, 0, wire.vertexCount);
    // Client state outlives the draw, so later position-only draws would otherwise read texture
    // coordinates too.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

EdgeVBO::EdgeVBO(int count, const float* points)
{
    setType(Edge);
    // The factor scales the stored side only; draw compares it with the unscaled host tolerance.
    tolerance = hostTolerance(this) * TgVBOPartEdgeTolFac;
    diDispLimitsInit(&box);
    for (int k = 0; k < count; ++k)
        vbo::growBox(box, points + 3 * size_t(k));
    wire.fill(std::vector<float>(points, points + 3 * size_t(count)), count);
}

int EdgeVBO::draw()
{
    if (wire.vertexCount == 0)
        return 0;
    const double current = hostTolerance(this);
    if (tolerance > current * kToleranceSlack && retessAsked())
        return 0;
    // Reached only when the edge is really drawn, so one sent back for rebuilding does not grow
    // the limits.
    diDispLimitAdd(&box, 0, 0);
    wire.draw(GL_LINE_STRIP);
    return 1;
}

}  // namespace HbDi

int diVBOCircle_Create(const char* name, int id, const _Dmatrix3* frame, double radius)
{
    // A null frame makes the factory return null, leaving the store without an object to keep.
    return vbo::storeNamed(name, id, false, [&]() -> HbDi::VertexBuffer* {
        return frame ? new HbDi::CircleVBO(*frame, radius) : nullptr;
    });
}

int diVBOCircle_Draw(const char* name, int id) { return vbo::namedDraw(name, id); }

void diVBOCircle_Delete(const char* name, int id) { vbo::namedDelete(name, id); }

int diVBOCurve_Create(const char* name, int id, int count, const float* points)
{
    return vbo::storeNamed(name, id, true, [&]() -> HbDi::VertexBuffer* {
        // A strip needs two points; the arguments are checked here because the constructor reads
        // the points unconditionally.
        return count >= 2 && points ? new HbDi::CurveVBO(count, points) : nullptr;
    });
}

int diVBOCurve_Draw(const char* name, int id) { return vbo::namedDraw(name, id); }

void diVBOCurve_Delete(const char* name, int id) { vbo::namedDelete(name, id); }

int diVBOCut_Create(const char* name, int id, const DwireAt* attr, int count, const double* points)
{
    return vbo::storeNamed(name, id, true, [&]() -> HbDi::VertexBuffer* {
        // The attributes are dereferenced for the constructor, so they must be present as well.
        return count >= 2 && points && attr ? new HbDi::CutVBO(*attr, count, points) : nullptr;
    });
}

int diVBOCut_Draw(const char* name, int id) { return vbo::namedDraw(name, id); }

void diVBOCut_Delete(const char* name, int id) { vbo::namedDelete(name, id); }

int diVBOEdge_Create(const char* name, int id, int count, const float* points)
{
    return vbo::storeNamed(name, id, true, [&]() -> HbDi::VertexBuffer* {
        return count >= 2 && points ? new HbDi::EdgeVBO(count, points) : nullptr;
    });
}

int diVBOEdge_Draw(const char* name, int id) { return vbo::namedDraw(name, id); }

void diVBOEdge_Delete(const char* name, int id) { vbo::namedDelete(name, id); }
