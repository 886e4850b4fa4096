// STL meshes: large triangle meshes in chunks, each chunk with its box and
// positions and its triangles at several levels of detail, drawn at the
// level that the host's pixel tolerance allows, chunks outside the view
// left out.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/utilities.h>
#include <morvel/gl.h>

#include "vbo/vbo_internal.h"

namespace {

constexpr int kStride = 12;  // positions only
constexpr double kNoCurvature = -1e12;
constexpr int kWireDisplay = 2;

// Triangles of the next element buffer, module-wide as the host fills them
// before it names the mesh.
std::vector<uint32_t> gStaging;

// The manager returns the base type, so the stored type is checked before the cast; a buffer of
// another kind counts as not found.
HbDi::STLVBO* findMesh(const char* name, int id, HbDi::VertexBuffer::Type type)
{
    HbDi::VertexBuffer* b = HbDi::Module::bufMan().find(vbo::keyName(name), id, type);
    return b && b->type() == HbDi::VertexBuffer::Stl ? static_cast<HbDi::STLVBO*>(b) : nullptr;
}

}  // namespace

namespace vbo {

// The swap releases the capacity too, which clear() would keep.
void stlStagingClear() { std::vector<uint32_t>().swap(gStaging); }

}  // namespace vbo

namespace HbDi {

STLVBO::STLVBO(uint32_t meshId) : id(meshId)
{
    setType(Stl);
    diDispLimitsInit(&limits);
}

STLVBO::~STLVBO()
{
    vbo::deleteBuffers(made, elementBuffers);
    vbo::deleteBuffers(made, positionBuffers);
}

// Adds one chunk's positions. Boxes, spheres, buffers and vertex counts get one entry per call and
// share an index. All chunks have to be in place before the first addElements, which works out
// places from their number.
void STLVBO::addChunk(const TsLim3& box, const _DfaceMesh& record)
{
    // Every chunk takes its place, a chunk that cannot be packed an empty
    // one: boxes, buffers and the host's chunk order stay in step.
    GLuint name = 0;
    int vertices = 0;
    if (vbo::faceMeshValid(record, vbo::MeshForm::Runs)) {
        std::vector<float> positions;
        // These indices only show that the mesh has triangles; the ones drawn come through
        // addElements.
        std::vector<uint32_t> indices;
        double maxK = 0, maxH = 0;
        vbo::faceMeshToArrays(record, vbo::MeshForm::Runs, false, false, maxK, maxH, limits, positions, indices);
        if (!positions.empty() && !indices.empty()) {
            glGenBuffers(1, &name);
            vbo::upload(GL_ARRAY_BUFFER, name, positions.size() * sizeof(float), positions.data());
            vertices = int(positions.size() / 3);
        }
    }
    // Drops triangles staged so far, so a chunk's triangles must be staged after its vertices are
    // added.
    gStaging.clear();
    chunkBoxes.push_back(box);
    std::array<float, 4> sphere{};
    diDispGetSphere(sphere.data(), &box);
    chunkSpheres.push_back(sphere);
    positionBuffers.push_back(name);
    chunkVertexCounts.push_back(vertices);
}

// Element buffers are stored level by level, each level holding one per chunk. With three chunks,
// the buffer at index 4 is for chunk 4 % 3 = 1 of level 1.
void STLVBO::addElements(const std::vector<uint32_t>& indices)
{
    const size_t chunks = positionBuffers.size();
    const size_t chunk = chunks ? elementBuffers.size() % chunks : 0;
    const uint32_t vertices = chunks ? uint32_t(chunkVertexCounts[chunk]) : 0;
    // One index outside the chunk's vertices rejects the whole list, since GL would read past the
    // position buffer. The list still takes its place, with name 0 and count 0, or later buffers
    // would slip to the wrong chunk.
    bool usable = !indices.empty() && indices.size() % 3 == 0 && vertices > 0;
    for (size_t i = 0; usable && i < indices.size(); ++i)
        usable = indices[i] < vertices;
    GLuint name = 0;
    if (usable) {
        glGenBuffers(1, &name);
        vbo::upload(GL_ELEMENT_ARRAY_BUFFER, name, indices.size() * sizeof(uint32_t), indices.data());
    }
    elementBuffers.push_back(name);
    elementCounts.push_back(usable ? int(indices.size()) : 0);
}

// Picks the last level whose tolerance fits the allowed model distance. At one pixel and a scale
// of 10 that is 0.1, so tolerances 0.01, 0.05, 0.2 give level 1. The loop stops at the first that
// is too large, so tolerances must be added in ascending order. Level 0 is the answer when none
// fits or there is no usable view.
int STLVBO::level() const
{
    const YkDispPubVars& v = vbo::pub();
    const double pixels = TgDspPtrs.pixelTolerance ? *TgDspPtrs.pixelTolerance : 1.0;
    if (!v.curView || v.curView->xScale <= 0)
        return 0;
    const double allowed = pixels / v.curView->xScale;
    int chosen = 0;
    for (size_t i = 0; i < tolerances.size() && tolerances[i] <= allowed; ++i)
        chosen = int(i);
    return chosen;
}

int STLVBO::draw()
{
    // The limits are reported before the transparency check, so the mesh counts towards them even
    // in a pass that does not draw it.
    diDispLimitAdd(&limits, kNoCurvature, kNoCurvature);
    YkDispPubVars& v = vbo::pub();
    if (diDrawTransCheck(v.transOn))
        return 1;
    const bool wire = v.displayMode == kWireDisplay;
    if (wire) {
        TgDspSetup.vertexSetupFace();
        YkGLPolygonMode(GL_LINE);
    }
    const size_t chunks = positionBuffers.size();
    const size_t first = size_t(level()) * chunks;
    bool drawn = false;
    for (size_t c = 0; c < chunks; ++c) {
        const size_t place = first + c;
        // There may be more tolerances than loaded levels, so the place is checked against the
        // list before it is used. Chunks without triangles or positions are passed over.
        if (place >= elementBuffers.size() || elementCounts[place] == 0 || positionBuffers[c] == 0)
            continue;
        if (diDispSkipOffScreen(chunkSpheres[c].data(), &chunkBoxes[c]))
            continue;
        glBindBuffer(GL_ARRAY_BUFFER, positionBuffers[c]);
        TgDspSetup.vertexAtVert(kStride);
        // The buffers hold positions only, so the normal array is turned off; it is turned on
        // again after the loop if a chunk was drawn.
        YkGLAttribNormal(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffers[place]);
        glDrawElements(GL_TRIANGLES, elementCounts[place], GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        drawn = true;
    }
    if (wire) {
        TgDspSetup.vertexSetupWire();
        YkGLPolygonMode(GL_FILL);
    }
    if (drawn)
        YkGLAttribNormal(1);
    return 1;
}

}  // namespace HbDi

// Creates an empty mesh; the record is only checked, not stored. Chunks, tolerances and triangles
// follow through the other entries.
int diVBOSTL_Create(const char* name, int id, const _DfaceMesh* record)
{
    if (!record || record->vertexCount < 3)
        return 0;
    try {
        auto* mesh = new HbDi::STLVBO(uint32_t(id));
        // A mesh the manager does not accept is still owned here, and 1 tells the host that it was
        // not created.
        if (!HbDi::Module::bufMan().insert(name, id, mesh)) {
            delete mesh;
            return 1;
        }
    } catch (...) {
    }
    return 0;
}

int diVBOSTL_AddVertex(const char* name, int id, const TsLim3* chunkBox, const _DfaceMesh* record)
{
    try {
        if (!chunkBox || !record || record->vertexCount < 3)
            return 0;
        if (HbDi::STLVBO* mesh = findMesh(name, id, HbDi::VertexBuffer::Undefine))
            mesh->addChunk(*chunkBox, *record);
    } catch (...) {
    }
    return 0;
}

// Tolerance n belongs to level n of the element buffers, so the order of calls counts.
int diVBOSTL_AddTolerance(const char* name, int id, double tolerance)
{
    try {
        if (HbDi::STLVBO* mesh = findMesh(name, id, HbDi::VertexBuffer::Undefine))
            mesh->tolerances.push_back(tolerance);
    } catch (...) {
    }
    return 0;
}

int diVBOSTL_AddTriangle(uint32_t i0, uint32_t i1, uint32_t i2)
{
    try {
        gStaging.insert(gStaging.end(), {i0, i1, i2});
    } catch (...) {
    }
    return 0;
}

// Turns the staged triangles into the next element buffer, called once per chunk for each level.
int diVBOSTL_AddElements(const char* name, int id, const _DfaceMesh* record)
{
    try {
        if (!record || record->vertexCount < 3)
            return 0;
        if (HbDi::STLVBO* mesh = findMesh(name, id, HbDi::VertexBuffer::Undefine)) {
            mesh->addElements(gStaging);
            // Cleared only when the mesh was found; otherwise the triangles stay staged and join
            // those of the next call.
            gStaging.clear();
        }
    } catch (...) {
    }
    return 0;
}

int diVBOSTL_Draw(const char* name, int id)
{
    if (vbo::drawSkipped())
        return 0;
    HbDi::STLVBO* mesh = findMesh(name, id, HbDi::VertexBuffer::Stl);
    return mesh ? mesh->draw() : 0;
}

void diVBOSTL_Delete(const char* name, int id) { HbDi::Module::bufMan().erase(vbo::keyName(name), id, HbDi::VertexBuffer::Stl); }
