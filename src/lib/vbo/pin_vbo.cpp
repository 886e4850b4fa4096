// Pins: a body of lit triangles and a set of segments uploaded once from
// the host's record, a simpler highlight buffer under id 1 of a name, and
// the pre-highlight drawn from a buffer that lives for one call. Each tests
// the pass itself, so that the host may call it in every pass.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/level.h>
#include <morvel/disp/presets.h>
#include <morvel/gl.h>

#include "vbo/vbo_internal.h"

namespace {

// Six floats of four bytes each, which is why the float counts below are divided by 6 to get
// vertices.
constexpr int kPinStride = 24;  // position and normal
constexpr int kAnalysisDisplay = 6;
constexpr int kWireDisplay = 2;
constexpr int kBoundingBoxDevice = 5;
constexpr int kHiliteId = 1;

bool facePass(const YkDispPubVars& v) { return v.drawClass == kClassFaces && v.drawPass == kPassFaceOpaque; }

bool wirePass(const YkDispPubVars& v) { return v.drawClass == kClassWires && v.drawPass == kPassWire; }

// The count is in floats, neither bytes nor vertices. The caller owns the returned name and has to
// delete it.
GLuint uploadFloats(const float* data, size_t count)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    vbo::upload(GL_ARRAY_BUFFER, name, count * sizeof(float), data);
    return name;
}

// Unindexed or indexed lit triangles of six floats a vertex, pushed back by
// the offset so that the pin's edges and the host's wires stay in front.
template <class Draw>
void drawLitTriangles(GLuint buffer, float units, Draw draw)
{
    YkGLPolygonOffsetFill(1);
    YkGLPolygonOffset(0.5f, units);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    TgDspSetup.vertexAtVert(kPinStride);
    TgDspSetup.vertexAtNorm(kPinStride);
    TgDspSetup.vertexAtOff();
    // The callback issues only the draw call and runs while the vertex buffer is bound and the
    // fill offset is on. Afterwards the offset is switched off, not put back to what it was
    // before.
    draw();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    YkGLPolygonOffsetFill(0);
}

void drawLines(GLuint buffer, int vertices)
{
    // glVertexPointer takes its data from the buffer bound at the time of the call, with nullptr
    // meaning offset 0, so the bind has to come first. The 12 is three packed floats.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
    glDrawArrays(GL_LINES, 0, vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// A host count with its array: nothing for a negative count or no array.
size_t hostCount(int count, const float* data) { return count > 0 && data ? size_t(count) : 0; }

}  // namespace

namespace HbDi {

// The type set here is what the draw and delete entries pass to the manager to find a pin. The
// highlight buffer sets none and is looked up as Undefine.
PinVBO::PinVBO() { setType(Pin); }

PinVBO::~PinVBO()
{
    vbo::deleteBuffers(made, {faceBuffer, indexBuffer, lineBuffer});
}

// Consumes the record: its three arrays are empty after a successful upload. A pin without face
// vertices or indices uploads nothing, its segments included, and keeps its arrays.
void PinVBO::upload(_Dpin& pin)
{
    if (pin.faceVertices.empty() || pin.faceIndices.empty())
        return;
    made.retake();
    indexCount = int(pin.faceIndices.size());
    GLuint names[2];
    glGenBuffers(2, names);
    faceBuffer = names[0];
    indexBuffer = names[1];
    vbo::uploadMesh(faceBuffer, indexBuffer, pin.faceVertices, pin.faceIndices);
    // A segment is two ends of three floats, so 12 floats make 2 segments, which draw() turns back
    // into 4 line vertices.
    segmentCount = int(pin.lineVertices.size() / 6);
    lineBuffer = uploadFloats(pin.lineVertices.data(), pin.lineVertices.size());
    // Swapping with an empty temporary gives the memory back at once, whereas clear() would keep
    // the capacity.
    std::vector<float>().swap(pin.faceVertices);
    std::vector<uint32_t>().swap(pin.faceIndices);
    std::vector<float>().swap(pin.lineVertices);
}

// Returns 1 whether or not the current pass matched, so the result says that the pin was handled,
// not that something was drawn.
int PinVBO::draw()
{
    const YkDispPubVars& v = vbo::pub();
    // In display mode 6 the body is also drawn with the facet class, except in the kPassFaceAll
    // pass and pass 4.
    const bool analysisFacets = v.displayMode == kAnalysisDisplay && v.drawClass == kClassFacets &&
                                v.drawPass != kPassFaceAll && v.drawPass != 4;
    if (indexCount > 0 && (facePass(v) || analysisFacets)) {
        YkGLAttribVertex(1);
        YkGLAttribNormal(1);
        drawLitTriangles(faceBuffer, 2.0f, [&] {
            // With an element buffer bound, the nullptr given to glDrawElements is an offset into
            // it, so the bind must stay ahead of the draw.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        });
    }
    if (segmentCount > 0 && wirePass(v) && v.displayMode == kWireDisplay)
        drawLines(lineBuffer, 2 * segmentCount);
    return 1;
}

PinHiliVBO::PinHiliVBO() = default;

PinHiliVBO::~PinHiliVBO() { vbo::deleteBuffers(made, {lineBuffer, faceBuffer}); }

// Both counts are in floats. The old buffers are deleted before new names are stored, so a second
// upload does not leak them.
void PinHiliVBO::upload(int lineCount_, const float* lines, int faceCount_, const float* faces)
{
    made.retake();
    const size_t nl = hostCount(lineCount_, lines), nf = hostCount(faceCount_, faces);
    vbo::deleteBuffers(made, {lineBuffer, faceBuffer});
    lineCount = int(nl);
    lineBuffer = uploadFloats(lines, nl);
    faceCount = int(nf);
    faceBuffer = uploadFloats(faces, nf);
}

int PinHiliVBO::draw()
{
    const YkDispPubVars& v = vbo::pub();
    // Six floats are one vertex, so 54 floats give 9 vertices, or 3 triangles. Fewer than six skip
    // the draw.
    if (facePass(v) && faceCount >= 6)
        drawLitTriangles(faceBuffer, 1.0f, [&] { glDrawArrays(GL_TRIANGLES, 0, faceCount / 6); });
    if (wirePass(v) && lineCount >= 3)
        drawLines(lineBuffer, lineCount / 3);
    return 1;
}

}  // namespace HbDi

int diVBOPinList_Create(const char* name, int id, _Dpin& pin)
{
    if (!TgVBODisp || vbo::entryRefused())
        return 1;
    // An index past the vertices would send the draw outside the buffer.
    const size_t vertices = pin.faceVertices.size() / 6;
    // Checked before anything is allocated, so a refused pin keeps its arrays. With 18 floats
    // there are 3 vertices, and index 3 is already refused.
    for (uint32_t k : pin.faceIndices)
        if (k >= vertices)
            return 1;
    HbDi::PinVBO* buffer = nullptr;
    try {
        buffer = new HbDi::PinVBO;
        // Ownership leaves the local pointer before the insert. If upload() throws later, the
        // manager still holds the entry and the handler deletes only null; a refused insert is
        // deleted by hand.
        HbDi::PinVBO* stored = buffer;
        buffer = nullptr;
        if (!HbDi::Module::bufMan().insert(name, id, stored)) {
            delete stored;
            return 1;
        }
        // Uploading after the insert means that a refused name makes no GL buffers and leaves the
        // record full.
        stored->upload(pin);
    } catch (...) {
        delete buffer;
        return 1;
    }
    return 0;
}

// Gives 0 when drawing is skipped, the pin is not found or something throws, otherwise the result
// of the pin's own draw.
int diVBOPinList_Draw(const char* name, int id)
{
    if (vbo::drawSkipped() || vbo::entryRefused())
        return 0;
    try {
        HbDi::VertexBuffer* pin = HbDi::Module::bufMan().find(name, id, HbDi::VertexBuffer::Pin);
        return pin ? pin->draw() : 0;
    } catch (...) {
        return 0;
    }
}

void diVBOPinList_Delete(const char* name, int id)
{
    if (!vbo::entryRefused())
        HbDi::Module::bufMan().erase(name, id, HbDi::VertexBuffer::Pin);
}

int diVBOPinHili_Create(const char* name, int lineCount, const float* lines, int faceCount, const float* faces)
{
    if (!TgVBODisp || vbo::entryRefused())
        return 1;
    HbDi::PinHiliVBO* buffer = nullptr;
    try {
        buffer = new HbDi::PinHiliVBO;
        HbDi::PinHiliVBO* stored = buffer;
        buffer = nullptr;
        if (!HbDi::Module::bufMan().insert(name, kHiliteId, stored)) {
            delete stored;
            return 1;
        }
        stored->upload(lineCount, lines, faceCount, faces);
    } catch (...) {
        delete buffer;
        return 1;
    }
    return 0;
}

int diVBOPinHili_Draw(const char* name)
{
    // This device mode reports 1 without drawing, and is tested ahead of the conditions that give
    // 0.
    if (vbo::pub().devMode == kBoundingBoxDevice)
        return 1;
    if (!TgVBODisp || vbo::entryRefused())
        return 0;
    try {
        HbDi::VertexBuffer* hili = HbDi::Module::bufMan().find(name, kHiliteId, HbDi::VertexBuffer::Undefine);
        return hili ? hili->draw() : 0;
    } catch (...) {
        return 0;
    }
}

void diVBOPinHili_Delete(const char* name)
{
    if (!vbo::entryRefused())
        HbDi::Module::bufMan().erase(name, kHiliteId, HbDi::VertexBuffer::Undefine);
}

int diVBOPinPreHili_Draw(const void*, int faceCount, const float* faces)
{
    if (vbo::drawSkipped() || vbo::entryRefused())
        return 0;
    try {
        // A local object, so its destructor releases the buffers on return and also when the
        // upload or the draw throws.
        HbDi::PinHiliVBO once;
        once.upload(0, nullptr, faceCount, faces);
        return once.draw();
    } catch (...) {
        return 0;
    }
}
