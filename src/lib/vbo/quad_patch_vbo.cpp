// Quad patches: a flat grid of four-vertex patches that the host's
// tessellation shaders displace or shade.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/level.h>

#include "vbo/vbo_internal.h"

namespace {

// At 128 cells a side the grid has 129 * 129 = 16641 vertices and 128 * 128 * 4 = 65536 indices,
// or 16384 patches.
constexpr int kCells = 128;
constexpr int kSide = kCells + 1;

// Tessellation is core from OpenGL 4.0, which epoxy reports as 40; an older context needs the ARB
// extension.
bool tessellationStages() { return epoxy_gl_version() >= 40 || epoxy_has_gl_extension("GL_ARB_tessellation_shader"); }

}  // namespace

namespace vbo {

NegIdList& quadPatchList()
{
    static NegIdList list;
    return list;
}

}  // namespace vbo

namespace HbDi {

QUADPATCHVBO::QUADPATCHVBO(const _Dmatrix3& frame, float width, float height)
{
    // Only the translation column of the frame is read, so the grid lies parallel to the XY plane
    // at z0, with normal +Z.
    const double x0 = frame.m[0][3], y0 = frame.m[1][3], z0 = frame.m[2][3];
    std::vector<float> vertices;
    vertices.reserve(size_t(kSide) * kSide * vbo::kFaceVertexFloats);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            // i and j run to kCells inclusive, so u and v reach exactly 1 and the last column
            // lands on x0 + width.
            const double u = double(i) / kCells, v = double(j) / kCells;
            vertices.insert(vertices.end(), {float(x0 + width * u), float(y0 + height * v), float(z0), 0.0f, 0.0f,
                                             1.0f, float(u), float(v)});
        }
    std::vector<uint32_t> indices;
    indices.reserve(size_t(kCells) * kCells * 4);
    // Corners go round the cell, not row by row: cell (0, 0) gives 0, 1, 130, 129. Shaders that
    // read the patch corners depend on this order.
    for (uint32_t j = 0; j < uint32_t(kCells); ++j)
        for (uint32_t i = 0; i < uint32_t(kCells); ++i)
            indices.insert(indices.end(), {j * kSide + i, j * kSide + i + 1, (j + 1) * kSide + i + 1,
                                           (j + 1) * kSide + i});
    GLuint names[2];
    glGenBuffers(2, names);
    vertexBuffer = names[0];
    elementBuffer = names[1];
    vbo::uploadMesh(vertexBuffer, elementBuffer, vertices, indices);
    indexCount = int(indices.size());
}

QUADPATCHVBO::~QUADPATCHVBO() { vbo::deleteBuffers(made, {vertexBuffer, elementBuffer}); }

int QUADPATCHVBO::draw()
{
    // Without tessellation stages GL_PATCHES cannot be drawn, so the call reports 0 before it
    // touches any GL state.
    if (indexCount == 0 || !tessellationStages())
        return 0;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    TgDspSetup.vertexAtVert(vbo::kFaceStride);
    TgDspSetup.vertexAtNorm(vbo::kFaceStride);
    TgDspSetup.vertexAtCurv(vbo::kFaceStride);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // GL starts with three vertices per patch; the index list is built in fours, so the size is
    // set before the draw.
    glPatchParameteri(GL_PATCH_VERTICES, 4);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
    glDrawElements(GL_PATCHES, indexCount, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

}  // namespace HbDi

int diVBOQuadPatch_Idx() { return vbo::quadPatchList().newSlot(); }

int diVBOQuadPatch_Create(int id, unsigned, const _Dmatrix3* frame, float width, float height)
{
    vbo::NegIdList& list = vbo::quadPatchList();
    // Ids are negative and ~id is the index: -1 gives 0, -2 gives 1. An id beyond the slots handed
    // out is turned down here.
    if (id >= 0 || size_t(~id) >= list.size() || !frame || vbo::entryRefused())
        return 0;
    try {
        // The slot is set to null first, so a constructor that throws does not leave the earlier
        // patches under this id.
        list.set(id, nullptr);
        HbDi::QUADPATCHVBO* patches = new HbDi::QUADPATCHVBO(*frame, width, height);
        // When the list does not take the object, it is still owned here and has to be deleted.
        if (!list.set(id, patches))
            delete patches;
    } catch (...) {
    }
    return 0;
}

void diVBOQuadPatch_Delete(int id)
{
    if (!vbo::entryRefused())
        vbo::quadPatchList().remove(id);
}

int diVBOQuadPatch_Draw(int id)
{
    if (vbo::entryRefused())
        return 0;
    return vbo::quadPatchList().draw(id);
}

void diVBOQuadPatch_Clear()
{
    if (!vbo::entryRefused())
        vbo::quadPatchList().clear();
}
