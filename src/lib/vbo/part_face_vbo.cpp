// B-rep part faces: the faces of one part collected into groups by material,
// decals, texture layout and face attributes, uploaded one vertex and one
// index buffer a group, and drawn group by group in every face pass.
#include <morvel/base.h>
#include <morvel/disp/analysis.h>
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/materials.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/shader_uniforms.h>
#include <morvel/disp/utilities.h>

#include "kernel/kernel.h"
#include "shaders/entity_internal.h"
#include "vbo/vbo_internal.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int32_t TgVUseFrontColor = 0;
_Dcolor TgVBackColor = {0, 0, 0};

namespace {

// The application function that a highlighted transparent part hands its
// draw to, and the code it is called with.
constexpr int kHiliteAppFunction = 230;
constexpr int kHiliteAppCode = 2;
constexpr int kHostModeTransToggle = 9;
constexpr int kHostSubModePreHilite = 50;
constexpr int kEdgeHighlight = 2;
constexpr int kAnalysisDisplay = 6;
constexpr int kShadedEdgesDisplay = 5;
// The host mode of analysis display, beside the display mode above.
constexpr int kHostModeAnalysis = 4;
// Bytes of TgVisualEnv: material display and decal display.
constexpr int kVisualMaterials = 1;
constexpr int kVisualDecals = 3;
// The pass after kPassFaceAll, which no preset names; like it, it draws the
// faces with their attributes only.
constexpr int kPassAllFacesUnnamed = 4;
// Groups of fewer indices are drawn without asking whether they lie beside
// the view: for a small group the asking costs about what the draw would.
constexpr uint32_t kBesideViewIndices = 3 * 10000;

// An array filled face by face in blocks that never move: each face is
// written once, in place, with no copy when the array grows and no zeroing
// of what is about to be written, and uploaded block by block. The blocks
// grow with the array, so a large part takes a few dozen of them.
template <class T>
class BlockArray {
public:
    // Room for count more elements, uninitialised.
    T* append(size_t count)
    {
        if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < count) {
            const size_t capacity = std::max({count, size_, size_t(kFirstBlock)});
            blocks_.push_back({std::unique_ptr<T[]>(new T[capacity]), 0, capacity});
            held_ += capacity;
        }
        Block& b = blocks_.back();
        T* at = b.data.get() + b.size;
        b.size += count;
        size_ += count;
        return at;
    }
    size_t size() const { return size_; }
    size_t heldBytes() const { return held_ * sizeof(T); }
    // Into the buffer object bound to target.
    void upload(GLenum target) const
    {
        if (blocks_.size() == 1) {
            glBufferData(target, GLsizeiptr(size_ * sizeof(T)), blocks_[0].data.get(), GL_STATIC_DRAW);
            return;
        }
        glBufferData(target, GLsizeiptr(size_ * sizeof(T)), nullptr, GL_STATIC_DRAW);
        size_t offset = 0;
        for (const Block& b : blocks_) {
            glBufferSubData(target, GLintptr(offset), GLsizeiptr(b.size * sizeof(T)), b.data.get());
            offset += b.size * sizeof(T);
        }
    }

private:
    // A small part's faces fit in the first block.
    static constexpr size_t kFirstBlock = 4096 / sizeof(T);
    struct Block {
        std::unique_ptr<T[]> data;
        size_t size, capacity;
    };
    std::vector<Block> blocks_;
    size_t size_ = 0, held_ = 0;
};

struct FaceGroup {
    BlockArray<float> vertices;
    BlockArray<uint32_t> indices;
    std::vector<float> texCoords;
    int materialId = 0, decalId = 0, decalId2 = 0;
    int texComponents = 0;
    std::string materialName;
    DshadeAt attributes{};
    _Dlimit3 box{};
};

// The module-wide part-face list. Plain memory only: no GL object lives
// here, so its static destruction at exit is harmless.
struct PartFaceList {
    std::vector<FaceGroup> groups;
    _Dlimit3 box{};
    double maxK = 0, maxH = 0;
};

PartFaceList& partFaces()
{
    static PartFaceList list;
    return list;
}

using kernel::hostInt;

bool overrideOn() { return hostInt(TgDspPtrs.faceOverrideOn) != 0; }

bool silhouettePass(int pass) { return pass == kPassSilhouettes || pass == kPassSilhouettesHidden; }

void growBox(_Dlimit3& into, const _Dlimit3& b)
{
    into.xmin = std::min(into.xmin, b.xmin);
    into.xmax = std::max(into.xmax, b.xmax);
    into.ymin = std::min(into.ymin, b.ymin);
    into.ymax = std::max(into.ymax, b.ymax);
    into.zmin = std::min(into.zmin, b.zmin);
    into.zmax = std::max(into.zmax, b.zmax);
}

// True when the group's box lies wholly beyond one side of the view, as the
// face program places it: its triangles would all be clipped away, and a
// tiled render would light every one of their vertices in every tile for
// nothing. Only the sides are tested, never near and far (depth clamping
// keeps what lies beyond those). Any other program, outlines or a render
// mode other than drawing keep every group.
bool besideView(const _Dlimit3& b)
{
    if (b.xmin > b.xmax)
        return false;
    GLint mode[2] = {0, 0}, renderMode = 0, program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (!HbDi::isFaceProgram(uint32_t(program)))
        return false;
    glGetIntegerv(GL_POLYGON_MODE, mode);
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    if (mode[0] != GL_FILL || mode[1] != GL_FILL || renderMode != GL_RENDER)
        return false;
    const GLint at = glGetUniformLocation(GLuint(program), "ykuProjModelViewMat");
    if (at < 0)
        return false;
    float m[16];
    glGetUniformfv(GLuint(program), at, m);
    // Clip coordinates are linear in the position, so a box whose eight
    // corners are all beyond one side has every point beyond it.
    bool beyond[4] = {true, true, true, true};  // x > w, x < -w, y > w, y < -w
    for (int corner = 0; corner < 8; ++corner) {
        const double x = (corner & 1) ? b.xmax : b.xmin, y = (corner & 2) ? b.ymax : b.ymin,
                     z = (corner & 4) ? b.zmax : b.zmin;
        const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        beyond[0] = beyond[0] && cx > cw;
        beyond[1] = beyond[1] && cx < -cw;
        beyond[2] = beyond[2] && cy > cw;
        beyond[3] = beyond[3] && cy < -cw;
    }
    return beyond[0] || beyond[1] || beyond[2] || beyond[3];
}

bool sectionOn(const YkDispPubVars& v)
{
    const DynSectionState* s = v.dynSection.state();
    return s && s->enabled;
}

// Bytes the collection holds in its arrays.
size_t heldBytes(const PartFaceList& list)
{
    size_t bytes = 0;
    for (const FaceGroup& g : list.groups)
        bytes += g.vertices.heldBytes() + g.indices.heldBytes() + g.texCoords.capacity() * sizeof(float);
    return bytes;
}

// The collection of a large part is freed once its buffers hold it; the
// allocator would keep much of it for later, and the host sees that as the
// part's cost. Handing it back walks the whole heap, which costs more than
// a small part's upload: it is done only after a collection of this size.
constexpr size_t kReturnMemoryBytes = size_t(16) << 20;

void returnFreedMemory(size_t freedBytes)
{
#ifdef __GLIBC__
    if (freedBytes >= kReturnMemoryBytes)
        malloc_trim(0);
#else
    (void)freedBytes;
#endif
}

}  // namespace

namespace vbo {

void partFacesClear()
{
    PartFaceList& list = partFaces();
    list.groups.clear();
    list.groups.shrink_to_fit();
}

}  // namespace vbo

namespace HbDi {

PartFaceTxtrVBO::PartFaceTxtrVBO(int, const std::vector<int>& comps, const std::vector<std::vector<float>>& coords)
{
    if (comps.empty())
        return;
    components = comps;
    buffers.assign(comps.size(), 0);
    glGenBuffers(GLsizei(buffers.size()), buffers.data());
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i] != 0 && i < coords.size() && !coords[i].empty())
            vbo::upload(GL_ARRAY_BUFFER, buffers[i], coords[i].size() * sizeof(float), coords[i].data());
}

PartFaceTxtrVBO::~PartFaceTxtrVBO() { vbo::deleteBuffers(made, buffers); }

void PartFaceTxtrVBO::bind(int group)
{
    if (group < 0 || size_t(group) >= buffers.size() || !buffers[group])
        return;
    glBindBuffer(GL_ARRAY_BUFFER, buffers[group]);
    TgDspSetup.vertexAtText(4 * components[group], components[group]);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

PartFaceVBO::PartFaceVBO(int id_) : id(id_)
{
    setType(PartFace);
    diDispLimitsInit(&box);
    PartFaceList& list = partFaces();
    const size_t n = list.groups.size();
    if (n == 0)
        return;
    std::vector<GLuint> names(2 * n);
    glGenBuffers(GLsizei(names.size()), names.data());
    box = list.box;
    maxK = list.maxK;
    maxH = list.maxH;
    for (auto* v : {&vertexBuffers, &indexBuffers})
        v->reserve(n);
    indexCounts.reserve(n);
    for (auto* v : {&materialIds, &decalIds, &decalIds2, &texComponents})
        v->reserve(n);
    materialNames.reserve(n);
    boxes.reserve(n);
    attributes.reserve(n);
    bool textured = false;
    for (size_t i = 0; i < n; ++i) {
        FaceGroup& g = list.groups[i];
        vertexBuffers.push_back(names[2 * i]);
        indexBuffers.push_back(names[2 * i + 1]);
        indexCounts.push_back(uint32_t(g.indices.size()));
        materialIds.push_back(g.materialId);
        decalIds.push_back(g.decalId);
        decalIds2.push_back(g.decalId2);
        materialNames.push_back(std::move(g.materialName));
        texComponents.push_back(g.texComponents);
        attributes.push_back(g.attributes);
        boxes.push_back(g.box);
        if (g.attributes.transparency)
            hasTransparency = 1;
        textured = textured || g.texComponents != 0;
        if (g.vertices.size() == 0 || g.indices.size() == 0)
            continue;
        glBindBuffer(GL_ARRAY_BUFFER, names[2 * i]);
        g.vertices.upload(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[2 * i + 1]);
        g.indices.upload(GL_ELEMENT_ARRAY_BUFFER);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Most parts carry no texture coordinates: no texture buffers for them.
    if (textured) {
        std::vector<std::vector<float>> coords;
        coords.reserve(n);
        for (FaceGroup& g : list.groups)
            coords.push_back(std::move(g.texCoords));
        texture = new PartFaceTxtrVBO(id, texComponents, coords);
    }
}

PartFaceVBO::~PartFaceVBO()
{
    delete texture;
    vbo::deleteBuffers(made, vertexBuffers);
    vbo::deleteBuffers(made, indexBuffers);
}

int PartFaceVBO::draw()
{
    if (vertexBuffers.empty())
        return 1;
    YkDispPubVars& v = vbo::pub();
    v.partFacesDrawn = 1;
    if (v.noGLContext)
        return 1;
    diDispLimitAdd(&box, maxK, maxH);

    const int hostMode = hostInt(TgDspPtrs.hostMode);
    const int subMode = hostInt(TgDspPtrs.hostSubMode);
    if (v.hostHilite) {
        if ((hostMode == kHostModeTransToggle || hasTransparency) && (subMode == 2 || subMode == 3 || subMode == 20)) {
            if (auto fn = KELDARA::Morvel::Ap::Base::instance()->function(kHiliteAppFunction))
                fn(kHiliteAppCode);
            return 1;
        }
        if (TgHilightMode == kEdgeHighlight && v.drawPass != kPassSilhouettes)
            return 1;
    }
    const bool wholeOverride = overrideOn() && v.faceOverrideWhole && TgDspPtrs.faceOverride;
    if (wholeOverride && !v.hostHilite && v.displayMode != kShadedEdgesDisplay)
        HbDi::faceShaderOnForBuffers();

    // A group turned on an analysis or material shader of its own.
    bool ownShader = false;
    bool bound = false;
    for (size_t i = 0; i < vertexBuffers.size(); ++i) {
        DshadeAt attr = attributes[i];
        attr.backColor = TgVUseFrontColor ? attr.frontColor : TgVBackColor;
        if (overrideOn() && TgDspPtrs.faceOverride) {
            const uint8_t trans = TgDspPtrs.faceOverride->transparency;
            if (v.faceOverrideWhole)
                attr = *TgDspPtrs.faceOverride;
            attr.transparency = trans;
        } else if (v.specialShading && hostMode == kHostModeTransToggle) {
            attr.transparency = uint8_t(TgToggleTransVal & 0xff);
        }
        if (diDrawTransCheck(attr.transparency))
            continue;

        bool sendFace = false;
        if (v.hostHilite) {
            if (!silhouettePass(v.drawPass)) {
                diHiliteColorFace(&attr, &attributes[i]);
                if (v.devTable.setFaceAttributes)
                    v.devTable.setFaceAttributes(&attr);
                diShaderOn(subMode == kHostSubModePreHilite ? kShdrFacePreHilight : kShdrFaceHilight);
                diShdrSetHilite(0);
            }
        } else if (silhouettePass(v.drawPass)) {
            if (!(v.keepWireAttr && !overrideOn())) {
                DwireAt wire{};
                if (overrideOn() && TgDspPtrs.faceOverride)
                    wire.color = TgDspPtrs.faceOverride->frontColor;
                else if (!TgShadeEdgeDisp && !v.drawHidden && v.displayMode != kShadedEdgesDisplay)
                    wire.color = attr.frontColor;
                else
                    wire.color = TgColorEnv.palette[TgShEdgColor & 31];
                if (v.devTable.setAttributes)
                    v.devTable.setAttributes(&wire);
                diShdrSetColor(wire.color);
            }
        } else if (v.drawPass == kPassFaceAll || v.drawPass == kPassAllFacesUnnamed) {
            sendFace = true;
        } else if (v.specialShading && (hostMode == kHostModeAnalysis || v.displayMode == kAnalysisDisplay)) {
            diShdrAnalysisOn();
            ownShader = true;
            sendFace = true;
        } else if (TgVisualEnv[kVisualMaterials] && materialIds[i] > 0 && !wholeOverride) {
            diShdrMaterialOn(materialIds[i], materialNames[i].c_str());
            ownShader = true;
            if (diShdrMaterialOverrideColor(materialIds[i]) == 0 && v.devTable.setFaceAttributes)
                v.devTable.setFaceAttributes(&attr);
            if (overrideOn())
                diShdrSetAt_FaceTransparency(attr.transparency);
        } else if (const int decal = decalIds[i] > 0 ? decalIds[i] : decalIds2[i];
                   TgVisualEnv[kVisualDecals] && !wholeOverride && decal > 0) {
            diShdrMaterialOn(decal, materialNames[i].c_str());
            ownShader = true;
            sendFace = true;
        } else {
            // Back to the face shader after a group that brought its own.
            if (ownShader)
                HbDi::faceShaderOnForBuffers();
            ownShader = false;
            sendFace = true;
        }
        if (sendFace && (!v.keepFaceAttr || wholeOverride) && v.devTable.setFaceAttributes)
            v.devTable.setFaceAttributes(&attr);
        if (sectionOn(v))
            v.sectCapColor = attr.frontColor;
        if (TgDspShdrActiveId == 0)
            HbDi::faceShaderOnForBuffers();
        if (v.drawPass == kPassFaceOpaque) {
            if (attr.twoSided || attr.transparency || v.sectCapOpacity != 100 || v.forceTwoSided)
                diDrawSetupCullNone();
            else
                diDrawSetupCullBack();
        }

        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffers[i]);
        TgDspSetup.vertexAtVert(vbo::kFaceStride);
        TgDspSetup.vertexAtNorm(vbo::kFaceStride);
        if (v.displayMode == kAnalysisDisplay) {
            const int kind = v.analysisVars.TgAnalzTyp;
            if (kind == 1 || kind == 3 || kind == 4)
                TgDspSetup.vertexAtCurv(vbo::kFaceStride);
        } else if (texComponents[i] && texture) {
            texture->bind(int(i));
        } else {
            TgDspSetup.vertexAtOff();
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffers[i]);
        // The group's state is set all the same: the next group and the
        // host find what they would after its draw.
        if (indexCounts[i] < kBesideViewIndices || !besideView(boxes[i]))
            glDrawElements(GL_TRIANGLES, GLsizei(indexCounts[i]), GL_UNSIGNED_INT, nullptr);
        bound = true;
    }
    // The next group binds its own buffers: the bindings are reset once,
    // after the last group, to the state a group's draw leaves.
    if (bound) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The texture and curvature arrays a group turned on; positions
        // and normals are the face preset's, which later draws of the
        // pass rely on.
        TgDspSetup.vertexAtOff();
    }
    if (ownShader)
        HbDi::faceShaderOnForBuffers();
    return 1;
}

}  // namespace HbDi

int diVBOBrepFace_Add(void*, int materialId, int decalId, int decalId2, const char* materialName,
                      const _DfaceMesh* face)
{
    try {
        // Adding only collects the host's records. The context is asked at the
        // first face of a collection, and again by the create, not at every
        // face: each EGL query is a system call in the GL dispatch.
        if (!gldev::running() || (partFaces().groups.empty() && vbo::entryRefused()))
            return 1;
        if (!face)
            return 0;
        // A record that is wrong is refused before a small one is dropped:
        // a negative vertex count is not "fewer than three".
        if (!vbo::faceMeshValid(*face, vbo::MeshForm::Runs))
            return 1;
        if (face->vertexCount < 3)
            return 0;
        PartFaceList& list = partFaces();
        if (list.groups.empty()) {
            diDispLimitsInit(&list.box);
            list.maxK = list.maxH = 0;
        }
        const int components = std::abs(int(face->texComponents));
        FaceGroup* group = nullptr;
        for (FaceGroup& g : list.groups) {
            if (g.vertices.size() > vbo::kElementLimit)
                continue;
            if (g.materialId == materialId && g.decalId == decalId && g.decalId2 == decalId2 &&
                g.texComponents == components && vbo::sameFaceGroupKey(g.attributes, face->attributes)) {
                group = &g;
                break;
            }
        }
        if (!group) {
            list.groups.emplace_back();
            group = &list.groups.back();
            group->materialId = materialId;
            group->decalId = decalId;
            group->decalId2 = decalId2;
            group->texComponents = components;
            group->materialName = materialName ? materialName : "";
            group->attributes = face->attributes;
            diDispLimitsInit(&group->box);
        }
        const uint32_t base = uint32_t(group->vertices.size() / vbo::kFaceVertexFloats);
        float* vertices = group->vertices.append(size_t(face->vertexCount) * vbo::kFaceVertexFloats);
        uint32_t* indices = group->indices.append(3 * vbo::faceMeshTriangles(*face, vbo::MeshForm::Runs));
        vbo::faceMeshWrite(*face, vbo::MeshForm::Runs, true, true, list.maxK, list.maxH, group->box, base,
                           vertices, indices);
        growBox(list.box, group->box);
        vbo::faceMeshTexcoords(*face, group->texCoords);
    } catch (...) {
        TgVBOPartDisp = 0;
    }
    return 0;
}

int diVBOBrepFace_Create(const char* name, int id)
{
    // The store refuses without a context, as an empty collection is refused.
    if (partFaces().groups.empty())
        return 1;
    return vbo::storeNamed(vbo::keyName(name), id, true, [id] {
        auto buffer = std::make_unique<HbDi::PartFaceVBO>(id);
        // The buffers hold the collection now: it goes before the first draw,
        // so that the draw's own memory does not come on top of it.
        const size_t held = heldBytes(partFaces());
        vbo::partFacesClear();
        returnFreedMemory(held);
        return buffer.release();
    });
}

int diVBOBrepFace_Draw(const char* name, int id)
{
    if (vbo::entryRefused() || vbo::drawSkipped())
        return 0;
    HbDi::VertexBuffer* buffer = HbDi::Module::bufMan().find(vbo::keyName(name), id, HbDi::VertexBuffer::PartFace);
    return buffer ? buffer->draw() : 0;
}

void diVBOBrepFace_Delete(const char* name, int id)
{
    vbo::partFacesClear();
    if (vbo::entryRefused())
        return;
    HbDi::Module::bufMan().erase(vbo::keyName(name), id, HbDi::VertexBuffer::PartFace);
}

void diVBOBrepFace_Clear() { vbo::partFacesClear(); }

void diVBOBrepFace_ClearActive() { vbo::partFacesClear(); }
