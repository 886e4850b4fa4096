// B-rep edge sets and shaded-edge sets: polylines grouped by wire
// attributes, one vertex buffer a group, drawn with one multi-draw of line
// strips a group.
#include <morvel/disp/callbacks.h>
#include <morvel/disp/config.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/gldev.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/redraw.h>
#include <morvel/disp/utilities.h>

#include "kernel/kernel.h"
#include "vbo/vbo_internal.h"

#include <cstring>

namespace {

// Collects polylines into pending groups of equal appearance, uploads each group to its own vertex
// buffer, and draws the groups in order. The exported calls follow the path create, add, load,
// draw: what was added becomes visible only after the load moves it from pending to uploaded.
// Plain edge sets also carry a bounding box and a tolerance, so a draw can refuse when they are
// too coarse. Shaded-edge sets carry a flag per group that helps choose their colours.
constexpr int kQueryShadedEdges = 3;
constexpr uint8_t kHiliteMinWidth = 3;

// Emptied by the first polyline of a set with nothing pending, grown by
// every point, taken over by the set at upload: one part's edges at a time.
_Dlimit3 gEdgeLimits = {1e12f, -1e12f, 1e12f, -1e12f, 1e12f, -1e12f};

using kernel::hostInt;

bool sectionOn(const YkDispPubVars& v)
{
    // A missing state counts as no section.
    const DynSectionState* s = v.dynSection.state();
    return s && s->enabled;
}

bool hiliteActive() { return TgDspPtrs.hiliteActive && TgDspPtrs.hiliteActive() != 0; }

// The palette is read at 0 to 31 only; an index such as -1 or 40 falls back to entry 0.
_Dcolor paletteColor(int index) { return TgColorEnv.palette[index >= 0 && index < 32 ? index : 0]; }

// The highlight attribute: the first group's, in the highlight colour,
// style 0, at least 3 wide.
void sendHilite(const DwireAt& first)
{
    // A copy, so the group's stored attributes survive for draws without highlight.
    DwireAt at = first;
    _Dcolor c{0, 0, 0};
    // The colour stays black if the host offers no highlight colour.
    if (TgDspPtrs.hiliteColor)
        TgDspPtrs.hiliteColor(&c);
    at.color = c;
    at.style = 0;
    // Raises thin lines only: width 1 becomes 3, width 5 stays 5.
    if (at.width < kHiliteMinWidth)
        at.width = kHiliteMinWidth;
    YkDispPubVars& v = vbo::pub();
    if (v.devTable.setAttributes)
        v.devTable.setAttributes(&at);
}

void drawGroup(const HbDi::UploadedEdges& u, size_t i)
{
    glBindBuffer(GL_ARRAY_BUFFER, u.vertexBuffers[i]);
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
    // Firsts and counts are parallel arrays, one entry per polyline, so one call draws the group
    // without joining its strips.
    if (multiDrawArraysFn)
        multiDrawArraysFn(GL_LINE_STRIP, u.stripFirsts[i].data(), u.stripCounts[i].data(),
                          int(u.stripCounts[i].size()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Names for every pending group in one call; a group's points go up only
// when it holds any.
void uploadGroups(std::vector<HbDi::EdgeGroup>& pending, HbDi::UploadedEdges& u, bool withFlags)
{
    // Also keeps data() of an empty vector away from glGenBuffers.
    if (pending.empty())
        return;
    std::vector<GLuint> names(pending.size());
    glGenBuffers(GLsizei(names.size()), names.data());
    for (size_t i = 0; i < pending.size(); ++i) {
        HbDi::EdgeGroup& g = pending[i];
        // The uploaded arrays run in parallel: entry i of each describes the same group, so they
        // must grow together.
        u.vertexBuffers.push_back(names[i]);
        u.stripCounts.push_back(g.counts);
        u.stripFirsts.push_back(g.firsts);
        u.floatCounts.push_back(unsigned(g.points.size()));
        u.attributes.push_back(g.attributes);
        if (withFlags)
            u.flags.push_back(g.flag);
        // An empty group still keeps its buffer name, which holds the indices in step.
        if (!g.points.empty())
            vbo::upload(GL_ARRAY_BUFFER, names[i], g.points.size() * sizeof(float), g.points.data());
    }
    // Added data now lives in the buffers; emptying the list stops a second load from uploading it
    // again.
    pending.clear();
}

// The first pending group under the element limit that matches, else a new one.
template <class Match>
HbDi::EdgeGroup& groupFor(std::vector<HbDi::EdgeGroup>& pending, const DwireAt& attr, int flag, Match match)
{
    // The limit is tested before the new polyline is appended, so a group may pass it by that one
    // polyline; the next one then opens a new group, even with the same attributes.
    for (HbDi::EdgeGroup& g : pending)
        if (g.points.size() <= vbo::kElementLimit && match(g))
            return g;
    pending.emplace_back();
    // The new group takes the caller's attributes, which later polylines are matched against.
    pending.back().attributes = attr;
    pending.back().flag = flag;
    return pending.back();
}

template <class Set>
Set* findSet(const char* name, int id, HbDi::VertexBuffer::Type type)
{
    // A refused entry looks to the callers like a set that does not exist.
    if (vbo::entryRefused())
        return nullptr;
    // The cast relies on the lookup by type: Set must be the class whose constructor sets that
    // type.
    return static_cast<Set*>(HbDi::Module::bufMan().find(vbo::keyName(name), id, type));
}

template <class Set>
int createSet(const char* name, int id)
{
    return vbo::storeNamed(vbo::keyName(name), id, false, [] { return new Set; });
}

}  // namespace

namespace HbDi {

EdgeSetVBO::EdgeSetVBO()
{
    setType(EdgeSet);
    diDispLimitsInit(&box);
    // Without the host's callback a tolerance of 1.0 is assumed.
    const double host = TgDspPtrs.curveTolerance ? TgDspPtrs.curveTolerance(this) : 1.0;
    tolerance = host * TgVBOPartEdgeTolFac;
}

EdgeSetVBO::~EdgeSetVBO() { vbo::deleteBuffers(made, uploaded.vertexBuffers); }

bool EdgeSetVBO::outOfTolerance() const
{
    // A larger stored tolerance means a coarser set. The slack keeps small differences from
    // causing a rebuild, and nothing counts as outdated unless retessellation is asked for.
    return tolerance > vbo::hostTolerance(this) * vbo::kToleranceSlack && vbo::retessAsked();
}

void EdgeSetVBO::addEdge(const DwireAt& attr, int n, const float* points)
{
    // Such a polyline is dropped silently, since a strip needs two points.
    if (n < 2 || !points)
        return;
    // Tested before groupFor, which may add the first group and would hide that a new batch is
    // starting.
    if (pending.empty())
        diDispLimitsInit(&gEdgeLimits);
    EdgeGroup& g = groupFor(pending, attr, 0, [&](const EdgeGroup& e) {
        // Compares every byte of the attributes, flags included, unlike the shaded edges below.
        return std::memcmp(&e.attributes, &attr, sizeof attr) == 0;
    });
    // Counted in vertices, not floats. A polyline of 4 points followed by one of 3 gives firsts 0,
    // 4 and counts 4, 3.
    g.firsts.push_back(int(g.points.size() / 3));
    g.counts.push_back(n);
    g.points.insert(g.points.end(), points, points + 3 * size_t(n));
    for (int k = 0; k < n; ++k)
        vbo::growBox(gEdgeLimits, points + 3 * size_t(k));
}

void EdgeSetVBO::upload()
{
    if (pending.empty())
        return;
    // Taken before the pending list is emptied, because the next polyline added after that resets
    // the shared limits.
    box = gEdgeLimits;
    uploadGroups(pending, uploaded, false);
}

int EdgeSetVBO::draw()
{
    // Nothing uploaded counts as drawn, so the result is 1 and not 0.
    if (uploaded.vertexBuffers.empty())
        return 1;
    YkDispPubVars& v = vbo::pub();
    const bool section = sectionOn(v);
    if (section)
        diShaderOn(kShdrEdge);
    // Every exit after this point leaves the edge shader off again.
    auto finish = [&](int result) {
        if (section)
            diShaderOff();
        return result;
    };
    if (v.noGLContext)
        return finish(1);
    // Comes before the tolerance test, so even a set that is about to be refused counts towards
    // the display limits.
    diDispLimitAdd(&box, 0, 0);
    if (outOfTolerance())
        return finish(0);
    const bool hilite = hiliteActive();
    // Sent once before the loop; with highlight on no group sends its own attributes, so the
    // highlight holds for the whole set.
    if (hilite)
        sendHilite(uploaded.attributes.front());
    for (size_t i = 0; i < uploaded.vertexBuffers.size(); ++i) {
        if (!hilite && !v.keepWireAttr && v.devTable.setAttributes) {
            // The override colour goes into a copy and so lasts for this draw only.
            DwireAt at = uploaded.attributes[i];
            if (hostInt(TgDspPtrs.faceOverrideOn) && TgDspPtrs.faceOverride)
                at.color = TgDspPtrs.faceOverride->frontColor;
            v.devTable.setAttributes(&at);
        }
        drawGroup(uploaded, i);
    }
    return finish(1);
}

ShEdgeSetVBO::ShEdgeSetVBO() { setType(ShEdgeSet); }

ShEdgeSetVBO::~ShEdgeSetVBO() { vbo::deleteBuffers(made, uploaded.vertexBuffers); }

bool ShEdgeSetVBO::addEdge(int flag, const _DtriEdge& edge)
{
    // Too short to draw, but not an error: the edge is skipped and reported as accepted.
    if (edge.count < 2 || !edge.positions)
        return true;
    if (!edge.indices)
        return false;
    // All indices are checked before a group is chosen, so a refused edge leaves neither a new
    // group nor a partial strip behind.
    for (int k = 0; k < edge.count; ++k)
        if (edge.indices[k] < 0)
            return false;
    // Colour, style and width; the flag byte does not split a group.
    auto sameLook = [&](const DwireAt& a) {
        return std::memcmp(&a.color, &edge.head.color, 5) == 0;
    };
    // The flag is part of the match because draw picks the colours by it, one decision per group.
    EdgeGroup& g = groupFor(pending, edge.head, flag,
                            [&](const EdgeGroup& e) { return e.flag == flag && sameLook(e.attributes); });
    const auto* p = static_cast<const float*>(edge.positions);
    g.firsts.push_back(int(g.points.size() / 3));
    g.counts.push_back(edge.count);
    for (int k = 0; k < edge.count; ++k) {
        // The strip is written out through the indices, so the group needs no index buffer.
        // Indices 5, 2 copy the floats from 15 to 17, then those from 6 to 8.
        const float* q = p + 3 * size_t(edge.indices[k]);
        g.points.insert(g.points.end(), q, q + 3);
    }
    return true;
}

void ShEdgeSetVBO::upload() { uploadGroups(pending, uploaded, true); }

int ShEdgeSetVBO::draw()
{
    YkDispPubVars& v = vbo::pub();
    if (uploaded.vertexBuffers.empty() || v.noGLContext)
        return 1;
    // Either the host's query or the global switch is enough to show the edges.
    const bool wanted = TgDspPtrs.query && TgDspPtrs.query(kQueryShadedEdges) != 0;
    if (!wanted && !TgShadeEdgeDisp)
        return 1;
    const bool hilite = hiliteActive();
    if (hilite)
        sendHilite(uploaded.attributes.front());
    if (sectionOn(v))
        diShaderOn(kShdrEdge);
    const bool overrideOn = hostInt(TgDspPtrs.faceOverrideOn) && TgDspPtrs.faceOverride;
    const bool fastEcho = v.fastEcho[0] && !v.fastEcho[4];
    for (size_t i = 0; i < uploaded.vertexBuffers.size(); ++i) {
        if (!hilite && !v.keepWireAttr && v.devTable.setAttributes) {
            // The first matching case wins: fast echo, then the host's shaded-edge settings for
            // flagged groups, then the global edge colour, then the face override. If none
            // matches, the group keeps its stored look.
            DwireAt at = uploaded.attributes[i];
            if (fastEcho) {
                if (TgDspPtrs.faceOverride)
                    at.color = TgDspPtrs.faceOverride->frontColor;
                at.width = TgEdgeThickness;
            } else if (uploaded.flags[i] && hostInt(TgDspPtrs.shEdgeUseColor)) {
                at.color = paletteColor(hostInt(TgDspPtrs.shEdgeColorIndex));
                // Only the low byte fits the attribute, so a host value of 258 arrives as 2.
                at.style = uint8_t(hostInt(TgDspPtrs.shEdgeStyle) & 0xff);
                at.width = uint8_t(hostInt(TgDspPtrs.shEdgeWidth) & 0xff);
            } else if (TgShEdgColor) {
                // A nonzero global colour switches this case on, yet an active face override still
                // decides the colour itself.
                at.color = overrideOn ? TgDspPtrs.faceOverride->frontColor : paletteColor(TgShEdgColor);
                at.width = TgEdgeThickness;
            } else if (overrideOn) {
                at.color = TgDspPtrs.faceOverride->frontColor;
                at.width = TgEdgeThickness;
            }
            v.devTable.setAttributes(&at);
        }
        drawGroup(uploaded, i);
    }
    // Needs no test for the section, since diShaderOff returns at once when no program is active.
    diShaderOff();
    return 1;
}

}  // namespace HbDi

int diVBOBrepEdge_Create(const char* name, int id) { return createSet<HbDi::EdgeSetVBO>(name, id); }

int diVBOBrepEdge_Add(const char* name, int id, const DwireAt* attr, int n, const float* points)
{
    auto* set = findSet<HbDi::EdgeSetVBO>(name, id, HbDi::VertexBuffer::EdgeSet);
    if (!set)
        return 1;
    // Missing attributes are passed over without an error; only an unknown set answers 1.
    if (attr)
        set->addEdge(*attr, n, points);
    return 0;
}

int diVBOBrepEdge_LoadData(const char* name, int id)
{
    auto* set = findSet<HbDi::EdgeSetVBO>(name, id, HbDi::VertexBuffer::EdgeSet);
    if (!set)
        return 1;
    set->upload();
    return 0;
}

int diVBOBrepEdge_Draw(const char* name, int id)
{
    // A skipped draw gives the same 0 as a missing set.
    if (vbo::drawSkipped())
        return 0;
    auto* set = findSet<HbDi::EdgeSetVBO>(name, id, HbDi::VertexBuffer::EdgeSet);
    return set ? set->draw() : 0;
}

int diVBOBrepEdge_OutOfTolerance(const char* name, int id)
{
    auto* set = findSet<HbDi::EdgeSetVBO>(name, id, HbDi::VertexBuffer::EdgeSet);
    // An unknown set is reported as 0, like one that is fine enough.
    return set && set->outOfTolerance() ? 1 : 0;
}

int diVBOBrepEdge_Check(const char* name, int id)
{
    return findSet<HbDi::EdgeSetVBO>(name, id, HbDi::VertexBuffer::EdgeSet) ? 1 : 0;
}

void diVBOBrepEdge_Delete(const char* name, int id)
{
    if (vbo::entryRefused())
        return;
    HbDi::Module::bufMan().erase(vbo::keyName(name), id, HbDi::VertexBuffer::EdgeSet);
}

int diVBOBrepShEdge_Create(const char* name, int id) { return createSet<HbDi::ShEdgeSetVBO>(name, id); }

int diVBOBrepShEdge_Add(const char* name, int id, int flag, const _DtriEdge* edge)
{
    auto* set = findSet<HbDi::ShEdgeSetVBO>(name, id, HbDi::VertexBuffer::ShEdgeSet);
    if (!set)
        return 1;
    // A null edge adds nothing and counts as success, whereas an edge with bad indices gives 1.
    if (edge && !set->addEdge(flag, *edge))
        return 1;
    return 0;
}

int diVBOBrepShEdge_LoadData(const char* name, int id)
{
    try {
        auto* set = findSet<HbDi::ShEdgeSetVBO>(name, id, HbDi::VertexBuffer::ShEdgeSet);
        if (!set)
            return 1;
        set->upload();
    } catch (...) {
    }
    return 0;
}

int diVBOBrepShEdge_Draw(const char* name, int id)
{
    if (vbo::drawSkipped())
        return 0;
    auto* set = findSet<HbDi::ShEdgeSetVBO>(name, id, HbDi::VertexBuffer::ShEdgeSet);
    return set ? set->draw() : 0;
}

int diVBOBrepShEdge_Check(const char* name, int id)
{
    return findSet<HbDi::ShEdgeSetVBO>(name, id, HbDi::VertexBuffer::ShEdgeSet) ? 1 : 0;
}

void diVBOBrepShEdge_Delete(const char* name, int id)
{
    if (vbo::entryRefused())
        return;
    HbDi::Module::bufMan().erase(vbo::keyName(name), id, HbDi::VertexBuffer::ShEdgeSet);
}

void diVBOBrep_Delete(const char* name, int id)
{
    // Edges, faces and shaded edges are stored under separate types, so one name and id can hold
    // all three and each needs its own delete.
    diVBOBrepEdge_Delete(name, id);
    diVBOBrepFace_Delete(name, id);
    diVBOBrepShEdge_Delete(name, id);
}
