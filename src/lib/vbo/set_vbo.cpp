// Composite sets: every kind of item of one host object under one id,
// items of equal attributes sharing a group, a buffer and a draw call; each
// kind draws only in the passes that belong to it.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/glsl.h>
#include <morvel/disp/level.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/shader_uniforms.h>
#include <morvel/disp/state_setters.h>
#include <morvel/disp/utilities.h>
#include <morvel/gl.h>

#include "kernel/kernel.h"
#include "shaders/entity_internal.h"
#include "vbo/vbo_internal.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kEdgeHighlight = 2;
constexpr int kAnalysisDisplay = 6;
constexpr int kAnalysisThickness = 9;
constexpr int kHostSubModePreHilite = 50;
constexpr int kVisualDecals = 3;
// Bytes per cut vertex: five floats, x, y, z and two texture coordinates, which therefore start at
// byte 12.
constexpr int kCutStride = 20;

using kernel::hostInt;

// Colour, style and width (bytes 1 to 5): the flag byte does not split.
bool sameLook(const DwireAt& a, const DwireAt& b) { return std::memcmp(&a.color, &b.color, 5) == 0; }

// Style and width only: cut lines of any colour share a group.
bool sameStroke(const DwireAt& a, const DwireAt& b) { return a.style == b.style && a.width == b.width; }

void sendWire(const DwireAt& at)
{
    YkDispPubVars& v = vbo::pub();
    if (v.devTable.setAttributes)
        v.devTable.setAttributes(&at);
}

void pushPoint(std::vector<float>& out, const float* p, size_t floats) { out.insert(out.end(), p, p + floats); }

}  // namespace

namespace HbDi {

// ---- Lines and cuts -------------------------------------------------------------

// Staged floats of one attribute until the load, then one buffer each.
struct StagedWires {
    // The attributes are those of the item that opened the group; later items that match add only
    // their floats.
    struct Group {
        std::vector<float> floats;
        DwireAt attributes;
    };
    std::vector<Group> staged;
    // buffers, counts and attributes run in parallel: entry i of each describes the same loaded
    // group, so they must grow together.
    std::vector<GLuint> buffers;
    std::vector<uint32_t> counts;
    std::vector<DwireAt> attributes;
    gldev::Made made;

    ~StagedWires() { vbo::deleteBuffers(made, buffers); }

    // Returns the float list to append to, opening a new group if none matches. The reference
    // holds only until the next call, since push_back may move the groups.
    template <class Match>
    std::vector<float>& groupFor(const DwireAt& at, Match match)
    {
        for (Group& g : staged)
            if (g.floats.size() <= vbo::kElementLimit && match(g.attributes, at))
                return g.floats;
        staged.push_back(Group{{}, at});
        return staged.back().floats;
    }

    // Moves the staged groups into GL buffers. floatsACount sets the unit of counts: lines pass 6
    // and count segments, cuts pass 5 and count vertices. Twelve line floats thus give a count of
    // 2. A later load appends further groups, even for attributes already loaded, because matching
    // looks at staged groups alone.
    void load(size_t floatsACount)
    {
        if (staged.empty())
            return;
        // One made goes with all the buffers to deleteBuffers, so it is retaken only while no
        // buffers are held.
        if (buffers.empty())
            made.retake();
        std::vector<GLuint> names(staged.size());
        glGenBuffers(GLsizei(names.size()), names.data());
        for (size_t i = 0; i < staged.size(); ++i) {
            const Group& g = staged[i];
            attributes.push_back(g.attributes);
            counts.push_back(uint32_t(g.floats.size() / floatsACount));
            buffers.push_back(names[i]);
            vbo::upload(GL_ARRAY_BUFFER, names[i], g.floats.size() * sizeof(float), g.floats.data());
        }
        // Swapping with an empty vector gives the memory back, which clear() would not, and keeps
        // a second load from uploading the same groups again.
        std::vector<Group>().swap(staged);
    }
};

// Separate 3D segments, six floats each. Lines wait in wires until load(); one added after the
// last load is not drawn.
class LineSetVBO : public VertexBuffer {
public:
    void add(const _Dline3& line)
    {
        std::vector<float>& f = wires.groupFor(line.head, sameLook);
        pushPoint(f, line.p1, 3);
        pushPoint(f, line.p2, 3);
    }
    void load() { wires.load(6); }
    int draw() override
    {
        YkDispPubVars& v = vbo::pub();
        const bool stencil = v.stencilMaskOn != 0;
        if (stencil)
            diStencilMode(-2);
        // While an override is in force, diOrGetWireAt works on the local copy, so the stored
        // attributes stay as added and return once the override ends.
        const bool overridden = v.wireOverride.depth > 0;
        const WireDrawArrays arrays;
        for (size_t i = 0; i < wires.buffers.size(); ++i) {
            DwireAt at = wires.attributes[i];
            if (overridden)
                diOrGetWireAt(&at, &wires.attributes[i]);
            sendWire(at);
            glBindBuffer(GL_ARRAY_BUFFER, wires.buffers[i]);
            glVertexPointer(3, GL_FLOAT, 12, nullptr);
            // counts holds segments here, and each has two end points, hence the factor 2.
            glDrawArrays(GL_LINES, 0, GLsizei(2 * wires.counts[i]));
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        if (stencil)
            diStencilEnd();
        return 1;
    }

    StagedWires wires;
};

// Cut polylines with texture coordinates. Groups match on style and width alone, so a group is
// sent with the colour of its first polyline.
class CutSetVBO : public VertexBuffer {
public:
    // Each point is five doubles. Fewer than two points make no segment and are dropped silently.
    void add(const DwireAt& at, int count, const double* points)
    {
        if (count < 2 || !points)
            return;
        std::vector<float>& f = wires.groupFor(at, sameStroke);
        // The polyline is split into separate segments for GL_LINES, inner points being written
        // twice: points 0, 1, 2 become 0, 1, 1, 2. Many polylines can then share one buffer
        // without being joined to each other.
        for (int k = 0; k + 1 < count; ++k)
            for (int end = k; end <= k + 1; ++end)
                for (int c = 0; c < 5; ++c)
                    f.push_back(float(points[5 * size_t(end) + size_t(c)]));
    }
    void load() { wires.load(5); }
    int draw() override
    {
        const WireDrawArrays arrays;
        for (size_t i = 0; i < wires.buffers.size(); ++i) {
            sendWire(wires.attributes[i]);
            glBindBuffer(GL_ARRAY_BUFFER, wires.buffers[i]);
            glVertexPointer(3, GL_FLOAT, kCutStride, nullptr);
            glTexCoordPointer(2, GL_FLOAT, kCutStride, reinterpret_cast<const void*>(uintptr_t(12)));
            // The texture coordinate array is on only around this draw; left on, a later wire draw
            // would read coordinates through this pointer.
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glDrawArrays(GL_LINES, 0, GLsizei(wires.counts[i]));
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        return 1;
    }

    StagedWires wires;
};

// ---- Arcs, circles and triangle lists -----------------------------------------------

class TriagVBO : public VertexBuffer {
public:
    // Uploads at once through wire.fill, so it needs a current GL context; the entry goes through
    // uploadTo for that reason. Points come as x, y pairs and get z = 0.
    explicit TriagVBO(const _Dtriag2& record) : mode(uint32_t(record.mode))
    {
        if (record.count <= 0 || !record.points)
            return;
        std::vector<float> floats;
        floats.reserve(3 * size_t(record.count));
        for (int k = 0; k < record.count; ++k)
            floats.insert(floats.end(), {record.points[2 * k], record.points[2 * k + 1], 0.0f});
        wire.fill(floats, record.count);
    }
    int draw() override
    {
        if (wire.vertexCount == 0)
            return 0;
        // Culling is switched off because a flat list may be seen from either side; the value
        // returned is put back after the draw.
        const int culled = YkGLCullFace(0);
        // Only triangles, strips and fans: a list of another mode is kept
        // but never drawn.
        if (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN)
            wire.draw(GLenum(mode));
        YkGLCullFace(culled);
        return 1;
    }

    WireArray wire;
    uint32_t mode;
};

// Groups of owned buffers of one look, each drawn with the cut colour.
class GroupedBuffers : public VertexBuffer {
public:
    // The set owns the buffers handed to add(). Group itself frees nothing, so groups can move
    // inside the vector without a double delete.
    ~GroupedBuffers() override
    {
        for (Group& g : groups)
            for (VertexBuffer* b : g.buffers)
                delete b;
    }
    // Takes ownership of buffer. It joins the first group of the same look, so attributes are sent
    // once for the whole group.
    void add(const DwireAt& at, VertexBuffer* buffer)
    {
        for (Group& g : groups)
            if (sameLook(g.attributes, at)) {
                g.buffers.push_back(buffer);
                return;
            }
        groups.push_back(Group{at, {buffer}});
    }
    int draw() override
    {
        for (Group& g : groups) {
            // The cut colour flag is raised and lowered for each group, so it does not stay on for
            // whatever is drawn next.
            diShdrSetCutColorFlag(1);
            sendWire(g.attributes);
            for (VertexBuffer* b : g.buffers)
                b->draw();
            diShdrSetCutColorFlag(0);
        }
        return 1;
    }

    struct Group {
        DwireAt attributes;
        std::vector<VertexBuffer*> buffers;
    };
    std::vector<Group> groups;
};

using ArcSetVBO = GroupedBuffers;
using TriagSetVBO = GroupedBuffers;

// ---- Faces ----------------------------------------------------------------------

class FaceSetVBO : public VertexBuffer {
public:
    // Faces merge into one group when their three ids, component count and attribute key agree.
    // Vertices, indices and texture coordinates of all its faces are appended here until load().
    struct Group {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
        std::vector<float> texCoords;
        int id1, id2, id3;
        int components;
        DshadeAt attributes;
    };

    ~FaceSetVBO() override
    {
        delete texture;
        vbo::deleteBuffers(made, vertexBuffers);
        vbo::deleteBuffers(made, indexBuffers);
    }

    // Adds one face to the staged groups. A face with fewer than three vertices or with an invalid
    // mesh is left out without a report.
    void add(int id1, int id2, int id3, const _DfaceMesh& face)
    {
        if (face.vertexCount < 3 || !vbo::faceMeshValid(face, vbo::MeshForm::Runs))
            return;
        // The sign is dropped, so faces with 2 and -2 components can share a group.
        const int components = std::abs(int(face.texComponents));
        Group* target = nullptr;
        for (Group& g : staged)
            if (g.vertices.size() <= vbo::kElementLimit && g.id1 == id1 && g.id2 == id2 && g.id3 == id3 &&
                g.components == components && vbo::sameFaceGroupKey(g.attributes, face.attributes)) {
                target = &g;
                break;
            }
        if (!target) {
            staged.push_back(Group{{}, {}, {}, id1, id2, id3, components, face.attributes});
            target = &staged.back();
        }
        // faceMeshToArrays needs somewhere to put curvature maxima and a box; the set keeps none
        // of them.
        double maxK = 0, maxH = 0;
        _Dlimit3 box;
        diDispLimitsInit(&box);
        vbo::faceMeshToArrays(face, vbo::MeshForm::Runs, true, true, maxK, maxH, box, target->vertices,
                              target->indices);
        vbo::faceMeshTexcoords(face, target->texCoords);
    }

    // Uploads each staged group as a vertex and an element buffer and appends to the parallel
    // lists that draw() walks by index. Texture coordinates go into one PartFaceTxtrVBO that
    // covers all loads.
    void load()
    {
        if (staged.empty())
            return;
        if (vertexBuffers.empty())
            made.retake();
        // Two names per group: with three groups there are six names, and group 1 takes names 2
        // and 3.
        std::vector<GLuint> names(2 * staged.size());
        glGenBuffers(GLsizei(names.size()), names.data());
        std::vector<int> components;
        std::vector<std::vector<float>> coords;
        for (size_t i = 0; i < staged.size(); ++i) {
            Group& g = staged[i];
            vertexBuffers.push_back(names[2 * i]);
            indexBuffers.push_back(names[2 * i + 1]);
            indexCounts.push_back(uint32_t(g.indices.size()));
            componentCounts.push_back(g.components);
            attributes.push_back(g.attributes);
            vbo::uploadMesh(names[2 * i], names[2 * i + 1], g.vertices, g.indices);
            components.push_back(g.components);
            coords.push_back(std::move(g.texCoords));
        }
        // The texture lists grow with the groups, so that a group of a later
        // load binds its own coordinates.
        auto* added = new PartFaceTxtrVBO(-1, components, coords);
        if (!texture) {
            texture = added;
        } else {
            // Entry i of the texture lists has to belong to group i. After a load of two groups
            // and one of three, entry 4 is the third group of the second load.
            texture->buffers.insert(texture->buffers.end(), added->buffers.begin(), added->buffers.end());
            texture->components.insert(texture->components.end(), components.begin(), components.end());
            // Both lists are brought to the number of groups, with 0 for a group that has no
            // entry, so bind(i) finds a place for each group.
            texture->buffers.resize(vertexBuffers.size(), 0);
            texture->components.resize(vertexBuffers.size(), 0);
            // The names now belong to texture; the list is emptied first so that deleting added
            // does not take them along.
            added->buffers.clear();
            delete added;
        }
        std::vector<Group>().swap(staged);
    }

    // For each group in turn: settle the attributes, skip the group if its transparency does not
    // suit this pass, send attributes or highlight, then bind and draw. The order matters, as a
    // skipped group must not change shader or buffer state.
    int draw() override
    {
        YkDispPubVars& v = vbo::pub();
        const bool overrideOn = hostInt(TgDspPtrs.faceOverrideOn) && TgDspPtrs.faceOverride;
        bool bound = false;
        for (size_t i = 0; i < vertexBuffers.size(); ++i) {
            // A copy, so the host's face override changes this draw only and not the stored
            // attributes.
            DshadeAt at = attributes[i];
            if (overrideOn) {
                // The override replaces either the whole attribute record or just its
                // transparency; the transparency check below sees the result in both cases.
                if (v.faceOverrideWhole)
                    at = *TgDspPtrs.faceOverride;
                else
                    at.transparency = TgDspPtrs.faceOverride->transparency;
            }
            if (diDrawTransCheck(at.transparency))
                continue;
            if (v.hostHilite) {
                // In the thickness analysis a highlighted set gives up with 0, which SetVBO::draw
                // hands on to its caller.
                if (v.displayMode == kAnalysisDisplay && v.analysisVars.TgAnalzTyp == kAnalysisThickness)
                    return 0;
                DshadeAt hilite;
                // The highlight starts from the stored attributes, not from the overridden copy,
                // and brings a transparency of its own, so the pass check is made a second time.
                diHiliteColorFace(&hilite, &attributes[i]);
                if (diDrawTransCheck(hilite.transparency))
                    continue;
                if (v.devTable.setFaceAttributes)
                    v.devTable.setFaceAttributes(&hilite);
                if (v.drawPass == kPassSilhouettes || v.drawPass == kPassSilhouettesHidden) {
                    // White serves when the host has no highlight colour callback.
                    _Dcolor c{255, 255, 255};
                    if (TgDspPtrs.hiliteColor)
                        TgDspPtrs.hiliteColor(&c);
                    diShdrSetColor(c);
                } else {
                    diShaderOn(hostInt(TgDspPtrs.hostSubMode) == kHostSubModePreHilite ? kShdrFacePreHilight
                                                                                        : kShdrFaceHilight);
                }
                diShdrSetHilite(0);
            } else if (v.devTable.setFaceAttributes) {
                v.devTable.setFaceAttributes(&at);
            }
            // The highlight branch or the attribute call may already have turned a shader on; the
            // face shader is the fallback when none is active.
            if (TgDspShdrActiveId == 0)
                faceShaderOnForBuffers();
            if (v.drawPass == kPassFaceOpaque) {
                // Back faces of two-sided or transparent faces can be seen, so culling is turned
                // off for them. It is set for each group, since neighbours in the list may differ.
                if (at.twoSided || at.transparency)
                    diDrawSetupCullNone();
                else
                    diDrawSetupCullBack();
            }
            glBindBuffer(GL_ARRAY_BUFFER, vertexBuffers[i]);
            TgDspSetup.vertexAtVert(vbo::kFaceStride);
            TgDspSetup.vertexAtNorm(vbo::kFaceStride);
            // Coordinates are bound only if the group has components and decals are switched on.
            // Otherwise the array is turned off, or the group would read the coordinates of the
            // one before it.
            if (componentCounts[i] && TgVisualEnv[kVisualDecals] && texture)
                texture->bind(int(i));
            else
                TgDspSetup.vertexAtOff();
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffers[i]);
            glDrawElements(GL_TRIANGLES, GLsizei(indexCounts[i]), GL_UNSIGNED_INT, nullptr);
            bound = true;
        }
        if (bound) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        return 1;
    }

    std::vector<Group> staged;
    std::vector<GLuint> vertexBuffers, indexBuffers;
    std::vector<uint32_t> indexCounts;
    std::vector<int> componentCounts;
    std::vector<DshadeAt> attributes;
    PartFaceTxtrVBO* texture = nullptr;
    gldev::Made made;
};

// ---- Images ---------------------------------------------------------------------

class ImageSetVBO : public VertexBuffer {
public:
    // The set keeps a name of its own: the host's may be shared, static or
    // released after the add.
    void add(const _DtextureQuad3& quad)
    {
        // The copied record still holds the host's name pointer, which must not be followed after
        // the add; draw() replaces it.
        images.push_back(quad);
        names.emplace_back(quad.imageName ? quad.imageName : "");
        // Tells a null name from an empty one, which look the same once stored as a string.
        hasName.push_back(quad.imageName != nullptr);
    }
    int draw() override
    {
        for (size_t i = 0; i < images.size(); ++i) {
            _DtextureQuad3 quad = images[i];
            // The pointer is taken at draw time because names may move its strings when it grows.
            quad.imageName = hasName[i] ? names[i].c_str() : nullptr;
            // The first image that reports nonzero ends the loop, and those after it are not
            // drawn.
            if (doTextureQuad3(&quad) != 0)
                return 0;
        }
        return 1;
    }

    std::vector<_DtextureQuad3> images;
    std::vector<std::string> names;
    std::vector<bool> hasName;
};

// ---- The set ----------------------------------------------------------------------

class SetVBO : public VertexBuffer {
public:
    // Picks the members by draw class and pass. A pass in which the set has nothing to draw
    // returns 1, as if drawn; 0 comes only from a member that gave up.
    int draw() override
    {
        const YkDispPubVars& v = vbo::pub();
        if (v.drawClass == kClassWires && (v.drawPass == kPassWire || (v.drawPass == kPassWireThruFace && wireTruFace))) {
            // Members are drawn in this order and the first to return 0 stops the rest.
            for (VertexBuffer* member : std::initializer_list<VertexBuffer*>{&line, &edge, &shEdge, &cut, &arc,
                                                                             &point, &triag})
                if (member->draw() == 0)
                    return 0;
            return 1;
        }
        if (v.drawClass == kClassFaces &&
            (v.drawPass == kPassFaceOpaque || v.drawPass == kPassFaceAll || v.drawPass == kPassSilhouettes)) {
            // In edge highlight mode the faces stay out of the highlight, except in the silhouette
            // pass, which is drawn from the faces.
            if (v.hostHilite && TgHilightMode == kEdgeHighlight && v.drawPass != kPassSilhouettes)
                return 1;
            return face.draw() == 0 ? 0 : 1;
        }
        if (v.drawClass == kClassFacets)
            return image.draw();
        return 1;
    }

    // Uploads what the adds have staged. Arcs and triangle lists are missing here because their
    // constructors upload, and images because they are drawn from their records.
    void load()
    {
        line.load();
        face.load();
        edge.upload();
        shEdge.upload();
        cut.load();
        point.load();
    }

    // Made in the order line, face, edge, shaded edge, cut, arc, point,
    // triangle, image and destroyed in the same order.
    LineSetVBO line;
    FaceSetVBO face;
    EdgeSetVBO edge;
    ShEdgeSetVBO shEdge;
    CutSetVBO cut;
    ArcSetVBO arc;
    PointSetVBO point;
    TriagSetVBO triag;
    ImageSetVBO image;
    // Nonzero lets the wires draw in the wire-through-face pass as well as in the normal wire
    // pass.
    int32_t wireTruFace = 0;
};

}  // namespace HbDi

namespace {

// Set id k at index k - 1; the most recently freed id is reused first.
// Never destroyed at exit: a set's GL objects go with diVBOSet_Delete.
struct SetRegistry {
    // A null entry marks a freed id. Entries are not removed, so the ids of the other sets stay
    // valid.
    std::vector<HbDi::SetVBO*> sets;
    std::vector<int32_t> freeIds;
};

SetRegistry& registry()
{
    static auto* r = new SetRegistry;
    return *r;
}

// Returns null for zero, negative, too large and freed ids, so the entries can take any id from
// the host.
HbDi::SetVBO* setOf(int id)
{
    SetRegistry& r = registry();
    return id >= 1 && size_t(id) <= r.sets.size() ? r.sets[size_t(id) - 1] : nullptr;
}

// Returns 1 only for an unknown id. A null record adds nothing but still gives 0, as each callback
// tests its record itself.
template <class Add>
int addTo(int id, Add add)
{
    HbDi::SetVBO* set = setOf(id);
    if (!set)
        return 1;
    add(*set);
    return 0;
}

// Arcs, circles and triangle lists go up when added: without a current GL
// context they are refused.
template <class Add>
int uploadTo(int id, Add add)
{
    // The set is looked up first, so the context is checked only for an id that exists; an unknown
    // id gets its 1 from addTo.
    if (setOf(id) && vbo::entryRefused())
        return 1;
    return addTo(id, add);
}

}  // namespace

namespace vbo {

// Returns a copy of the texture coordinate buffer names. It is empty until a load has created the
// texture object.
std::vector<GLuint> setFaceTextures(int id)
{
    HbDi::SetVBO* set = setOf(id);
    if (!set || !set->face.texture)
        return {};
    return set->face.texture->buffers;
}

}  // namespace vbo

// Ids start at 1. With sets 1, 2 and 3, deleting 2 and then 1 makes the next two calls return 1
// and then 2.
int diVBOSet_New()
{
    SetRegistry& r = registry();
    auto* set = new HbDi::SetVBO;
    if (r.freeIds.empty()) {
        r.sets.push_back(set);
        return int(r.sets.size());
    }
    const int id = r.freeIds.back();
    r.freeIds.pop_back();
    r.sets[size_t(id) - 1] = set;
    return id;
}

void diVBOSet_Delete(int id)
{
    HbDi::SetVBO* set = setOf(id);
    if (!set)
        return;
    // The slot is emptied so that a second delete of the same id returns early; otherwise the id
    // would enter freeIds twice and two sets would share it.
    registry().sets[size_t(id) - 1] = nullptr;
    delete set;
    registry().freeIds.push_back(id);
}

void diVBOSet_WireTruFace(int id, int flag)
{
    if (HbDi::SetVBO* set = setOf(id))
        set->wireTruFace = flag;
}

// Needed after the adds and before the draw for lines, faces, edges, cuts and points. If GL entry
// is refused, the staged data stays and a later call can load it.
void diVBOSet_LoadData(int id)
{
    HbDi::SetVBO* set = setOf(id);
    if (set && !vbo::entryRefused())
        set->load();
}

int diVBOSet_Draw(int id)
{
    if (vbo::drawSkipped() || vbo::entryRefused())
        return 0;
    HbDi::SetVBO* set = setOf(id);
    return set ? set->draw() : 0;
}

int diVBOSet_AddLine3(int id, const _Dline3* record)
{
    return addTo(id, [&](HbDi::SetVBO& s) {
        if (record)
            s.line.add(*record);
    });
}

int diVBOSet_AddLine2(int id, const _Dline2* record)
{
    return addTo(id, [&](HbDi::SetVBO& s) {
        // A 2D line becomes a 3D line at z = 0 and so shares groups with 3D lines of the same
        // look.
        if (record)
            s.line.add(_Dline3{record->head, {record->x1, record->y1, 0}, {record->x2, record->y2, 0}});
    });
}

int diVBOSet_AddCut(int id, const DwireAt* attr, int count, const double* points)
{
    return addTo(id, [&](HbDi::SetVBO& s) {
        if (attr)
            s.cut.add(*attr, count, points);
    });
}

// The buffer is built during the call, so no load is needed, but a current context is: refusal
// returns 1, like an unknown id.
int diVBOSet_AddArc3(int id, const _Darc3* record)
{
    return uploadTo(id, [&](HbDi::SetVBO& s) {
        if (record)
            s.arc.add(record->head, new HbDi::ArcVBO(*record));
    });
}

int diVBOSet_AddCircle(int id, const _Dcircle2* record)
{
    return uploadTo(id, [&](HbDi::SetVBO& s) {
        // Circles become ArcVBO objects too and share the groups of arcs with the same look.
        if (record)
            s.arc.add(record->head, new HbDi::ArcVBO(*record));
    });
}

int diVBOSet_AddTriag(int id, const _Dtriag2* record)
{
    return uploadTo(id, [&](HbDi::SetVBO& s) {
        if (record)
            s.triag.add(record->head, new HbDi::TriagVBO(*record));
    });
}

int diVBOSet_AddPoint3(int id, const _Dpoint3* record)
{
    return addTo(id, [&](HbDi::SetVBO& s) {
        if (record)
            s.point.add(*record);
    });
}

int diVBOSet_AddFace(int id, int id1, int id2, int id3, const _DfaceMesh* face)
{
    return addTo(id, [&](HbDi::SetVBO& s) {
        // An exception ends here and the entry still returns 0, so the host gets no sign that the
        // face was not added.
        try {
            if (face)
                s.face.add(id1, id2, id3, *face);
        } catch (...) {
        }
    });
}

int diVBOSet_AddShEdge(int id, int flag, const _DtriEdge* edges)
{
    return addTo(id, [&](HbDi::SetVBO& s) {
        if (edges)
            s.shEdge.addEdge(flag, *edges);
    });
}

int diVBOSet_AddEdge(int id, const DwireAt* attr, int count, const float* points)
{
    return addTo(id, [&](HbDi::SetVBO& s) {
        if (attr)
            s.edge.addEdge(*attr, count, points);
    });
}

int diVBOSet_AddImage(int id, const _DtextureQuad3* record)
{
    return addTo(id, [&](HbDi::SetVBO& s) {
        if (record)
            s.image.add(*record);
    });
}
