// Machining meshes: the host's triangle lists of stock and tool shapes in
// one buffer of positions and facet normals each, held in the module-wide
// list of negative ids, drawn as plain triangles and measured by the
// top-view height grids.
#include <cstring>

#include <morvel/core.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/utilities.h>

#include "vbo/vbo_internal.h"

namespace {

// Copies a host triangle list into one interleaved vertex buffer and keeps the resulting mesh in a
// module-wide list under a negative id. A caller first takes an id, then builds a mesh into that
// slot, and afterwards draws it, asks for its box or empties the slot through the same id.
// Building again under an id replaces its mesh. The list owns the meshes, and clearing it ends
// every id handed out.
constexpr int kFloatsPerVertex = 6;
constexpr int kStride = kFloatsPerVertex * 4;
constexpr double kNoCurvature = -1e12;

vbo::NegIdList gMachiningMeshes;

}  // namespace

namespace HbDi {

STLCAMVBO::STLCAMVBO(const TsTqList& list)
{
    diDispLimitsInit(&limits);
    std::vector<float> floats;
    const int count = list.count;
    if (count < 1)
        return;
    // Kept only once every element was read: a failed build is empty.
    _Dlimit3 box = limits;
    // Each triangle takes 3 x 6 = 18 floats, so a list of 2 triangles reserves 36.
    floats.reserve(size_t(count) * 3 * kFloatsPerVertex);
    for (int i = 0; i < count; ++i) {
        void* element = nullptr;
        if (list.elemSize != int(sizeof(TsStlCamTriangle))) {
            TqListSizeError();
            return;
        }
        if (TqListGetPtr(&list, i, &element) != 0 || !element)
            return;
        // Copied out rather than read through a cast, so the element's address needs no particular
        // alignment.
        TsStlCamTriangle t;
        std::memcpy(&t, element, sizeof t);
        // The one facet normal is repeated at all three corners, which shades the triangle flat.
        // The box grows by the narrowed floats, so it bounds what is drawn.
        for (const double* p : {t.p0, t.p1, t.p2}) {
            const float v[kFloatsPerVertex] = {float(p[0]),        float(p[1]),        float(p[2]),
                                               float(t.normal[0]), float(t.normal[1]), float(t.normal[2])};
            floats.insert(floats.end(), v, v + kFloatsPerVertex);
            vbo::growBox(box, v);
        }
    }
    limits = box;
    glGenBuffers(1, &buffer);
    vbo::upload(GL_ARRAY_BUFFER, buffer, floats.size() * sizeof(float), floats.data());
    vertexCount = int(floats.size() / kFloatsPerVertex);
}

STLCAMVBO::~STLCAMVBO() { vbo::deleteBuffers(made, {buffer}); }

int STLCAMVBO::draw()
{
    if (vertexCount == 0)
        return 0;
    diDispLimitAdd(&limits, kNoCurvature, kNoCurvature);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    TgDspSetup.vertexAtVert(kStride);
    TgDspSetup.vertexAtNorm(kStride);
    TgDspSetup.vertexAtOff();
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

}  // namespace HbDi

int diVBOSTLCAM_Idx() { return gMachiningMeshes.newSlot(); }

int diVBOSTLCAM_Create(int id, const TsTqList* list)
{
    // ~id turns an id into its slot: -1 gives 0 and -3 gives 2. An id that was never handed out is
    // refused here, before anything is built.
    if (id >= 0 || !list || list->count < 1 || size_t(~id) >= gMachiningMeshes.size())
        return 0;
    try {
        // Emptied first, so the old mesh is gone even if the new build throws. A build that stops
        // early without throwing is still stored: it draws nothing, and its box keeps the initial
        // limits.
        gMachiningMeshes.set(id, nullptr);
        auto* mesh = new HbDi::STLCAMVBO(*list);
        // A refused buffer stays the caller's, hence the delete.
        if (!gMachiningMeshes.set(id, mesh))
            delete mesh;
    } catch (...) {
    }
    return 0;
}

void diVBOSTLCAM_Delete(int id)
{
    if (id < 0)
        gMachiningMeshes.remove(id);
}

int diVBOSTLCAM_Draw(int id) { return gMachiningMeshes.draw(id); }

int diVBOSTLCAM_Limits(int id, _Dlimit3* box)
{
    try {
        // The cast also gives null for an empty slot or an unknown id, so both answer 0 and leave
        // the caller's box untouched.
        const auto* mesh = dynamic_cast<const HbDi::STLCAMVBO*>(gMachiningMeshes.get(id));
        if (!mesh || !box)
            return 0;
        *box = mesh->limits;
        return 1;
    } catch (...) {
        return 0;
    }
}

void diVBOSTLCAM_Clear() { gMachiningMeshes.clear(); }
