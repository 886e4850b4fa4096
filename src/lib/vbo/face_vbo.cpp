// Face buffers: one tessellated face in an interleaved vertex buffer and a
// 32-bit index buffer, with optional texture and thickness buffers. Negative
// ids live in the context group's resource slots, named ones in its buffer
// manager.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/utilities.h>
#include <morvel/gl.h>

#include "vbo/vbo_internal.h"
#include "gl/gl_internal.h"

#include <cstdlib>

namespace {

constexpr int kWireDisplay = 2;
constexpr int kAnalysisDisplay = 6;
constexpr int kAnalysisThickness = 9;
// Bit 3 of the record's flag byte: the face never grows the display limits.
constexpr uint8_t kFlagNoLimits = 0x08;

// The two passes that draw outlines rather than shaded faces. They need the geometry shader, so
// both the shared refusal below and the shader choice in FaceVBO::draw() test for them.
bool silhouettePass(int pass) { return pass == kPassSilhouettes || pass == kPassSilhouettesHidden; }

// The analysis kinds whose value is stored beside position and normal in the interleaved vertex
// buffer. Thickness is separate, since it has a buffer of its own.
bool curvatureAnalysis(int kind) { return kind == 1 || kind == 3 || kind == 4; }

// The refusals every face-buffer draw shares before it looks for a buffer.
bool faceDrawRefused()
{
    if (vbo::drawSkipped())
        return true;
    const YkDispPubVars& v = vbo::pub();
    // In wire display no face is drawn at all. The silhouette passes are refused only while
    // geometry shaders are off.
    return v.displayMode == kWireDisplay || (!TgGeomShdrEnable && silhouettePass(v.drawPass));
}

// Null when no context is current, which the callers treat as having no slots at all.
HbDi::Resource* currentResource()
{
    HbDi::Context* c = HbDi::Context::currentContext();
    return c ? c->resource() : nullptr;
}

HbDi::FaceVBO* asFace(HbDi::VertexBuffer* b)
{
    // A slot or a name can hold other kinds of buffer, so the type tag is checked before the cast.
    // A null or a foreign buffer gives null.
    return b && b->type() == HbDi::VertexBuffer::Face ? static_cast<HbDi::FaceVBO*>(b) : nullptr;
}

}  // namespace

namespace HbDi {

FaceTxtrVBO::FaceTxtrVBO(int, const _DfaceMesh& face)
{
    // Only the size of the component count matters here, not its sign: -2 and 2 both mean two
    // floats a vertex.
    components = std::abs(int(face.texComponents));
    std::vector<float> coords;
    vbo::faceMeshTexcoords(face, coords);
    if (coords.empty())
        return;
    glGenBuffers(1, &buffer);
    vbo::upload(GL_ARRAY_BUFFER, buffer, coords.size() * sizeof(float), coords.data());
}

FaceTxtrVBO::~FaceTxtrVBO()
{
    // The name is deleted only when releasable() agrees, otherwise it is left alone.
    if (buffer && made.releasable("vertex buffers"))
        glDeleteBuffers(1, &buffer);
}

int FaceTxtrVBO::draw()
{
    if (!buffer)
        return 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The coordinates are tightly packed, so two components give a stride of 8 bytes. The pointer
    // takes the buffer bound at this moment, so the bind must come first and the unbind may follow
    // at once.
    TgDspSetup.vertexAtText(4 * components, components);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

FaceThkVBO::FaceThkVBO(int, int count, const float* values)
{
    if (count < 1 || !values)
        return;
    glGenBuffers(1, &buffer);
    vbo::upload(GL_ARRAY_BUFFER, buffer, size_t(count) * sizeof(float), values);
}

FaceThkVBO::~FaceThkVBO()
{
    if (buffer && made.releasable("vertex buffers"))
        glDeleteBuffers(1, &buffer);
    // Stands outside the condition, so the thickness array is switched off even when there was no
    // buffer or its name could not be released. A later draw must not read an array whose buffer
    // is gone.
    YkGLAttribThickness(0);
}

int FaceThkVBO::draw()
{
    if (!buffer)
        return 0;
    constexpr GLuint kThicknessLocation = 4;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    YkGLAttribCurvature(0);
    YkGLAttribTexture(0);
    YkGLAttribThickness(1);
    // One float a vertex, 4 bytes apart. The face's index buffer addresses this array too, so
    // value k belongs to vertex k of the vertex buffer.
    glVertexAttribPointer(kThicknessLocation, 1, GL_FLOAT, GL_FALSE, 4, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

// The mesh constructor delegates here first, so the type and the initialised box are in place even
// when it returns early or uploads nothing.
FaceVBO::FaceVBO(int id_) : id(id_)
{
    setType(Face);
    diDispLimitsInit(&box);
}

FaceVBO::FaceVBO(int id_, const _DfaceMesh* face, vbo::MeshForm form) : FaceVBO(id_)
{
    if (!face)
        return;
    // The flag is turned round: a record with bit 0x08 set gives addLimits 0, and draw() then
    // leaves the display limits alone.
    addLimits = (face->attributes.flags & kFlagNoLimits) ? 0 : 1;
    upload(*face, form);
}

FaceVBO::~FaceVBO()
{
    if (vertexBuffer && made.releasable("vertex buffers")) {
        // upload() makes both names in one call, so a vertex buffer implies an index buffer and
        // one test covers the pair.
        const GLuint names[2] = {vertexBuffer, indexBuffer};
        glDeleteBuffers(2, names);
    }
    delete texture;
    delete thickness;
}

void FaceVBO::upload(const _DfaceMesh& face, vbo::MeshForm form)
{
    // Fewer than three vertices make no triangle. Such a mesh, or an invalid one, leaves the
    // buffer empty, and draw() answers 0 for it.
    if (face.vertexCount < 3 || !vbo::faceMeshValid(face, form))
        return;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    vertices.reserve(size_t(face.vertexCount) * vbo::kFaceVertexFloats);
    // The box, maxK and maxH go in along with the two arrays, because draw() reports these three
    // to the display limits without looking at the mesh again.
    vbo::faceMeshToArrays(face, form, true, true, maxK, maxH, box, vertices, indices);
    texComponents = std::abs(int(face.texComponents));
    indexCount = int(indices.size());
    if (vertices.empty() || indices.empty())
        return;
    GLuint names[2];
    glGenBuffers(2, names);
    vertexBuffer = names[0];
    indexBuffer = names[1];
    vbo::uploadMesh(vertexBuffer, indexBuffer, vertices, indices);
    if (face.texComponents != 0)
        texture = new FaceTxtrVBO(id, face);
}

// Answers 0 only for an empty buffer. A face held back by the transparency check still counts as
// handled and gives 1.
int FaceVBO::draw()
{
    if (indexCount == 0)
        return 0;
    YkDispPubVars& v = vbo::pub();
    // Faces in context slots have negative ids, so they never add to the limits; named faces do
    // from id 1 up. This stands before the transparency check so that a face skipped in this pass
    // is still counted.
    if (id >= 1 && addLimits)
        diDispLimitAdd(&box, maxK, maxH);
    if (diDrawTransCheck(v.transOn))
        return 1;
    // A shader already active is kept. Creating a face also draws it without the shared refusals,
    // so a silhouette pass can arrive here with geometry shaders off, and then no shader is turned
    // on.
    if (TgDspShdrActiveId == 0) {
        if (!silhouettePass(v.drawPass))
            diShaderOn(kShdrFace);
        else if (TgGeomShdrEnable)
            diShaderOn(kShdrSilhouette);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    TgDspSetup.vertexAtVert(vbo::kFaceStride);
    TgDspSetup.vertexAtNorm(vbo::kFaceStride);
    // Analysis display takes precedence over texture: kinds 1, 3 and 4 read the curvature in this
    // same buffer, and kind 9 binds the thickness buffer if one was set.
    if (v.displayMode == kAnalysisDisplay) {
        const int kind = v.analysisVars.TgAnalzTyp;
        if (curvatureAnalysis(kind))
            TgDspSetup.vertexAtCurv(vbo::kFaceStride);
        else if (kind == kAnalysisThickness && hasThickness && thickness)
            thickness->draw();
    } else if (texComponents && texture) {
        texture->draw();
    } else {
        // A plain face switches off the optional arrays, which an earlier draw may have left
        // pointing at its own buffer.
        TgDspSetup.vertexAtOff();
    }
    // The texture and thickness draws unbind the array buffer; the vertex
    // pointers keep their buffer all the same.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // With an index buffer bound, the null pointer means byte offset 0 in it.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

void FaceVBO::setThickness(int count, const float* values)
{
    // The old values go first, so a count of 0 or null values simply removes the thickness.
    removeThickness();
    if (count >= 1 && values) {
        thickness = new FaceThkVBO(id, count, values);
        hasThickness = 1;
    }
}

void FaceVBO::removeThickness()
{
    hasThickness = 0;
    FaceThkVBO* old = thickness;
    // The member is cleared before the delete, so it never points at a freed object.
    thickness = nullptr;
    delete old;
}

}  // namespace HbDi

namespace vbo {

// Answers 1 for a refused entry or a wrong record and 0 otherwise, also when the call was ignored
// or an exception was caught. Ids count down from -1, and ~id turns them into slots: -1 is slot 0,
// -3 is slot 2.
int faceCreate(int id, const _DfaceMesh* face, MeshForm form)
{
    try {
        if (entryRefused())
            return 1;
        if (id >= 0 || !face)
            return 0;
        // A record that is wrong is refused before a small one is dropped:
        // a negative vertex count is not "fewer than three".
        if (face->vertexCount < 3)
            return faceMeshValid(*face, form) ? 0 : 1;
        HbDi::Resource* res = currentResource();
        if (!res)
            return 0;
        // An occupied slot is drawn as it stands and the new record is ignored. To change a face,
        // the caller deletes it first.
        if (HbDi::VertexBuffer* held = res->get(~id)) {
            held->draw();
            return 0;
        }
        if (!faceMeshValid(*face, form))
            return 1;
        auto* buffer = new HbDi::FaceVBO(id, face, form);
        // Stored before the first draw, so an exception from the draw leaves the buffer in its
        // slot.
        res->set(~id, buffer);
        buffer->draw();
    } catch (...) {
    }
    return 0;
}

int faceDBCreate(const char* name, int id, const _DfaceMesh* face, MeshForm form)
{
    HbDi::FaceVBO* buffer = nullptr;
    try {
        if (entryRefused())
            return 1;
        if (!face)
            return 0;
        if (!faceMeshValid(*face, form))
            return 1;
        if (face->vertexCount < 3)
            return 0;
        buffer = new HbDi::FaceVBO(id, face, form);
        buffer->draw();
        // Here the draw comes before the store. A refused insert leaves ownership with this
        // function, which deletes the buffer and answers 1.
        if (!HbDi::Module::bufMan().insert(keyName(name), id, buffer)) {
            delete buffer;
            return 1;
        }
    } catch (...) {
        // Not stored: the buffer is still ours.
        if (buffer && HbDi::Module::bufMan().find(keyName(name), id, HbDi::VertexBuffer::Face) != buffer)
            delete buffer;
    }
    return 0;
}

}  // namespace vbo

int diVBOFace_Create(int id, const _DfaceMesh* face) { return vbo::faceCreate(id, face, vbo::MeshForm::Runs); }

int diVBOFace_Draw(int id)
{
    if (vbo::entryRefused() || faceDrawRefused() || id >= 0)
        return 0;
    HbDi::Resource* res = currentResource();
    HbDi::VertexBuffer* buffer = res ? res->get(~id) : nullptr;
    return buffer ? buffer->draw() : 0;
}

void diVBOFace_Delete(int id)
{
    // Kept until a context can take its names.
    if (vbo::entryRefused())
        return;
    HbDi::Resource* res = currentResource();
    // Storing null is the deletion: it empties the slot for a later create.
    if (id < 0 && res)
        res->set(~id, nullptr);
}

int diVBOFace_Limits(int id, _Dlimit3* out)
{
    try {
        HbDi::Resource* res = currentResource();
        if (id >= 0 || !res || !out)
            return 0;
        // A slot holding another kind of buffer is answered like an empty one, and out stays
        // untouched.
        HbDi::FaceVBO* face = asFace(res->get(~id));
        if (!face)
            return 0;
        *out = face->box;
        return 1;
    } catch (...) {
        return 0;
    }
}

int diVBOFaceDB_Create(const char* name, int id, const _DfaceMesh* face)
{
    return vbo::faceDBCreate(name, id, face, vbo::MeshForm::Runs);
}

int diVBOFaceDB_Draw(const char* name, int id)
{
    if (vbo::entryRefused() || faceDrawRefused())
        return 0;
    HbDi::VertexBuffer* buffer = HbDi::Module::bufMan().find(vbo::keyName(name), id, HbDi::VertexBuffer::Undefine);
    return buffer ? buffer->draw() : 0;
}

void diVBOFaceDB_Delete(const char* name, int id)
{
    if (vbo::entryRefused())
        return;
    HbDi::Module::bufMan().erase(vbo::keyName(name), id, HbDi::VertexBuffer::Undefine);
}

void diVBOFaceDB_Add_VtxAtThk(const char* name, int id, int count, const float* values)
{
    if (vbo::entryRefused())
        return;
    try {
        // A missing name or a buffer that is not a face is passed over silently. Otherwise the
        // values replace those set before.
        if (HbDi::FaceVBO* face =
                asFace(HbDi::Module::bufMan().find(vbo::keyName(name), id, HbDi::VertexBuffer::Undefine)))
            face->setThickness(count, values);
    } catch (...) {
    }
}

void diVBOFaceDB_Remove_VtxAtThk(const char* name, int id)
{
    if (vbo::entryRefused())
        return;
    try {
        if (HbDi::FaceVBO* face =
                asFace(HbDi::Module::bufMan().find(vbo::keyName(name), id, HbDi::VertexBuffer::Undefine)))
            face->removeThickness();
    } catch (...) {
    }
}
