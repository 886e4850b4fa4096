// The buffer module's frame: switches, standard-shape ids, the draw guard,
// the negative-id lists and the module functions.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/level.h>

#include "vbo/vbo_internal.h"
#include "gl/gl_internal.h"

#include <cmath>
#include <cstring>

// Keeps the module's switches and standard-shape ids, and supplies the upload, delete and grouping
// helpers the buffer classes share. The negative-id lists own their buffers: an id is turned into
// a slot by ~id, and drawing passes a common guard first. Start-up numbers the standard shapes and
// then creates the point buffers. The full shut-down empties the machining and staging lists
// whatever the buffer switch says, and goes on to the other stores only while buffers are on.
int32_t TgVBOPartDisp = 1;
double TgVBOPartEdgeTolFac = 0.5;

int32_t TgVBOID_Arrow_Standard = 0;
int32_t TgVBOID_Arrow_DE = 0;
int32_t TgVBOID_ArcArrow_DE = 0;
int32_t TgVBOID_ArcArrow_DE_NoArrowHead = 0;
int32_t TgVBOID_ArcArrow_Standard = 0;
int32_t TgVBOID_ArrowHead_Standard = 0;
int32_t TgVBOID_ArcArea_DE = 0;
int32_t TgVBOID_CAMTool = 0;
int32_t TgVBOID_Block_Standard = 0;
int32_t TgVBOID_Cube_Standard = 0;
int32_t TgVBOID_Line_Standard = 0;
int32_t TgVBOID_Pyramid_Standard = 0;
int32_t TgVBOID_Quad_Standard = 0;
int32_t TgVBOID_Sphere_Standard = 0;

namespace {

constexpr int kBoundingBoxDevice = 5;

// In slot order: id -n names resource slot n - 1.
int32_t* const kStandardShapeIds[] = {
    &TgVBOID_Arrow_Standard,    &TgVBOID_Arrow_DE,           &TgVBOID_ArcArrow_DE,
    &TgVBOID_ArcArrow_DE_NoArrowHead, &TgVBOID_ArcArrow_Standard, &TgVBOID_ArrowHead_Standard,
    &TgVBOID_ArcArea_DE,        &TgVBOID_CAMTool,            &TgVBOID_Block_Standard,
    &TgVBOID_Cube_Standard,     &TgVBOID_Line_Standard,      &TgVBOID_Pyramid_Standard,
    &TgVBOID_Quad_Standard,     &TgVBOID_Sphere_Standard,
};

// The cleared curvature maxima are the float -1e12 widened.
const double kClearedMaximum = double(-1e12f);

}  // namespace

namespace vbo {

bool drawSkipped() { return !TgVBODisp || pub().devMode == kBoundingBoxDevice; }

// The order matters: the context is asked about only once the device is known to be running.
bool entryRefused() { return !gldev::running() || !gldev::contextCurrent(); }

void upload(GLenum target, GLuint name, size_t bytes, const void* data)
{
    // Replaces the buffer's whole contents. The target ends up bound to 0, so a caller that had
    // its own buffer bound there must bind it again.
    glBindBuffer(target, name);
    glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
}

void deleteBuffers(const gldev::Made& made, const std::vector<GLuint>& names)
{
    std::vector<GLuint> live;
    // Zero stands for a buffer that was never generated. With no other names left, the owner
    // record is not even asked.
    for (GLuint n : names)
        if (n) live.push_back(n);
    if (!live.empty() && made.releasable("vertex buffers"))
        glDeleteBuffers(GLsizei(live.size()), live.data());
}

bool retessAsked() { return TgDspPtrs.retessFlag && *TgDspPtrs.retessFlag != 0; }

double hostTolerance(const void* buffer)
{
    return TgDspPtrs.curveTolerance ? TgDspPtrs.curveTolerance(buffer) : 1.0;
}

void uploadMesh(GLuint vertexName, GLuint indexName, const std::vector<float>& vertices,
                const std::vector<uint32_t>& indices)
{
    if (vertices.empty() || indices.empty())
        return;
    upload(GL_ARRAY_BUFFER, vertexName, vertices.size() * sizeof(float), vertices.data());
    upload(GL_ELEMENT_ARRAY_BUFFER, indexName, indices.size() * sizeof(uint32_t), indices.data());
}

bool sameFaceGroupKey(const DshadeAt& a, const DshadeAt& b)
{
    // The offsets depend on the byte layout of DshadeAt: 4 + 8 stops before byte 12, and 13 + 9
    // ends with byte 21. Moving a member there changes which faces share a group.
    const auto* pa = reinterpret_cast<const uint8_t*>(&a);
    const auto* pb = reinterpret_cast<const uint8_t*>(&b);
    return std::memcmp(pa + 4, pb + 4, 8) == 0 && std::memcmp(pa + 13, pb + 13, 9) == 0;
}

void growBox(_Dlimit3& box, const float* p)
{
    // fmin and fmax pass over a NaN operand, so a NaN coordinate leaves that bound as it was.
    box.xmin = std::fmin(box.xmin, p[0]);
    box.xmax = std::fmax(box.xmax, p[0]);
    box.ymin = std::fmin(box.ymin, p[1]);
    box.ymax = std::fmax(box.ymax, p[1]);
    box.zmin = std::fmin(box.zmin, p[2]);
    box.zmax = std::fmax(box.zmax, p[2]);
}

int NegIdList::newSlot()
{
    // Keeps the size within int, so that it can be negated into an id.
    if (slots_.size() >= size_t(INT32_MAX))
        return 0;
    slots_.push_back(nullptr);
    // Taken after the push: the first slot gets -1, the second -2, and ~id leads back to 0 and 1.
    return -int(slots_.size());
}

bool NegIdList::set(int id, HbDi::VertexBuffer* buffer)
{
    if (id >= 0 || size_t(~id) >= slots_.size())
        return false;
    // The slot takes the new pointer before the old buffer is destroyed. Storing the pointer
    // already held deletes nothing, which would otherwise leave the slot dangling. A null buffer
    // just empties the slot.
    HbDi::VertexBuffer* old = slots_[~id];
    slots_[~id] = buffer;
    if (old != buffer)
        delete old;
    return true;
}

HbDi::VertexBuffer* NegIdList::get(int id) const
{
    return id < 0 && size_t(~id) < slots_.size() ? slots_[~id] : nullptr;
}

void NegIdList::remove(int id)
{
    // With buffers switched off the slot keeps its buffer; a later remove with them on, a
    // replacement or clear() releases it.
    if (id >= 0 || size_t(~id) >= slots_.size() || !TgVBODisp)
        return;
    // The slot lets go before the buffer is destroyed, so it never holds a
    // pointer to a dead object, whatever the destructor does.
    HbDi::VertexBuffer* old = slots_[~id];
    slots_[~id] = nullptr;
    delete old;
}

int NegIdList::draw(int id) const
{
    if (id >= 0 || drawSkipped())
        return 0;
    HbDi::VertexBuffer* buffer = get(id);
    if (!buffer)
        return 0;
    // An exception from a buffer's draw ends here and counts as not drawn.
    try {
        return buffer->draw();
    } catch (...) {
        return 0;
    }
}

void NegIdList::clear()
{
    // The list is already empty while the destructors run, so none of them can reach a dying
    // buffer through it. Numbering starts again at -1, so ids from before the clear must not be
    // used. Unlike remove(), this does not look at the buffer switch.
    std::vector<HbDi::VertexBuffer*> slots;
    slots.swap(slots_);
    for (HbDi::VertexBuffer* b : slots)
        delete b;
}

}  // namespace vbo

void diVBOInit()
{
    if (!TgVBODisp)
        return;
    diVBOUIInit();
    diPointBuffersCreate();
}

void diVBOUIInit()
{
    if (!TgVBODisp)
        return;
    // Follows the table's order: the first shape gets -1 and the fourteenth and last -14.
    // Reordering the table changes which resource slot each id names.
    int id = -1;
    for (int32_t* shape : kStandardShapeIds)
        *shape = id--;
}

void diVBOClear()
{
    // Without a context the buffers still go (their names are left to their
    // context); after the shut-down there are none.
    if (!TgVBODisp || !gldev::running())
        return;
    try {
        YkDispPubVars& v = vbo::pub();
        v.dispLimitsExtra[0] = kClearedMaximum;
        v.dispLimitsExtra[2] = kClearedMaximum;
        vbo::partFacesClear();
        HbDi::Module::bufMan().clear();
        v.shadowDirty = 1;
        // Reached only when all the clearing before it succeeded; after a throw the switch keeps
        // its value.
        TgVBOPartDisp = 1;
    } catch (...) {
    }
}

void diVBOClearFile(const char* name)
{
    if (!TgVBODisp || !gldev::running())
        return;
    try {
        // The part-face list holds one part at a time and is not keyed by name, so it is emptied
        // whichever name is given.
        vbo::partFacesClear();
        HbDi::Module::bufMan().clear(vbo::keyName(name));
    } catch (...) {
    }
}

void diVBOClearAll()
{
    // The machining list and the STL staging list are filled at any level.
    diVBOSTLCAM_Clear();
    vbo::stlStagingClear();
    if (!TgVBODisp)
        return;
    diPointBuffersDelete();
    diVBOLine_Clear();
    // Comes last and has its own guard: once the device has stopped it does nothing, while the
    // steps above have still run.
    diVBOClear();
}

void diVBOClearEcho() {}

int diVBOPrint() { return 0; }
