// The screen device's facet, triangle-set, strip, strip-outline, silhouette
// and triangle-edge entries. At the buffer levels the triangle records go to
// the face buffers, which upload them once; otherwise, and for records the
// buffers do not take, they are drawn in immediate mode.
#include <morvel/core.h>
#include <morvel/disp/entity_shaders.h>
#include <morvel/disp/geometry.h>
#include <morvel/disp/level.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/screen_facets.h>
#include <morvel/disp/shader_uniforms.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/vbo.h>
#include <morvel/gl.h>

#include "kernel/kernel.h"
#include "vbo/vbo_internal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Six floats a vertex (position, normal), three vertices a facet.
constexpr int kFacetFloats = 18;
// Indices a batch of a triangle list; the host's interruption request is
// tested between batches.
constexpr int kBatchIndices = 144;
// A record whose precision (or format argument) equals this holds float arrays; the code reads
// every other value as double.
constexpr uint8_t kFloatFormat = 1;

using kernel::pub;

bool silhouettePass(int pass) { return pass == kPassSilhouettes || pass == kPassSilhouettesHidden; }

// The vertex arrays of a face record in either number format.
struct Arrays {
    // Chosen once from precision; it decides how the untyped pointers below are cast, so it must
    // match the record's real element type.
    bool floats;
    const void* positions;
    const void* normals;
    const void* colors;
    // The magnitude is the stride in floats per vertex and the sign picks the treatment: 2 sends
    // both coordinates as stored, -2 sends their absolute values.
    int texComponents;
    const float* texCoords;

    // Copies pointers, not data, so an Arrays object must not outlive the record's arrays.
    explicit Arrays(const _DfaceMesh& f)
        : floats(f.precision == kFloatFormat),
          positions(f.positions),
          normals(f.normals),
          colors(f.colors),
          texComponents(f.texComponents),
          texCoords(f.texCoords)
    {
    }

    // Widens float positions to double, so that flatNormal computes in one format for both kinds
    // of record.
    void point(int i, double out[3]) const
    {
        for (int k = 0; k < 3; ++k)
            out[k] = floats ? double(static_cast<const float*>(positions)[3 * size_t(i) + k])
                            : static_cast<const double*>(positions)[3 * size_t(i) + k];
    }
    // Texture coordinates count for float records alone; a double record that has them falls
    // through to its colours or normals.
    bool textured() const { return floats && texComponents != 0 && texCoords; }
    // A negative component count other than -1 and -2 draws nothing.
    bool drawable() const { return !(floats && texCoords && texComponents < -2); }
    // Flat normals stand in when a vertex carries neither colour nor normal.
    bool flat() const { return !textured() && !normals && !colors; }

    // Sends one vertex with its attributes. Texture coordinates win over colours, so a record with
    // both is drawn without its colours. Must run between glBegin and glEnd.
    void vertex(int i) const
    {
        const size_t v = size_t(i);
        if (textured()) {
            const int c = std::abs(texComponents);
            const float* t = texCoords + v * c;
            if (texComponents > 0) {
                if (c == 1)
                    glTexCoord1fv(t);
                else
                    glTexCoord2fv(t);
            } else if (c == 1) {
                // A negative count asks for magnitudes: a stored -0.25 is sent as 0.25.
                glTexCoord1d(std::fabs(double(t[0])));
            } else {
                glTexCoord2d(std::fabs(double(t[0])), std::fabs(double(t[1])));
            }
        } else if (colors) {
            float rgb[3];
            for (int k = 0; k < 3; ++k)
                rgb[k] = floats ? static_cast<const float*>(colors)[3 * v + k]
                                : float(static_cast<const double*>(colors)[3 * v + k]);
            YkGLColor(rgb[0], rgb[1], rgb[2]);
        }
        // glVertex captures the current normal, colour and texture coordinate, so it has to come
        // last. Without normals the current one stays in force, which is how a normal from
        // flatNormal reaches the vertices after it.
        if (floats) {
            if (normals) glNormal3fv(static_cast<const float*>(normals) + 3 * v);
            glVertex3fv(static_cast<const float*>(positions) + 3 * v);
        } else {
            if (normals) glNormal3dv(static_cast<const double*>(normals) + 3 * v);
            glVertex3dv(static_cast<const double*>(positions) + 3 * v);
        }
    }

    // The normal of (a, b, c), sent only when it is not degenerate.
    void flatNormal(int a, int b, int c) const
    {
        // The cross product of the edges from a to b and from a to c, so the corner order decides
        // which way it points: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). For a degenerate triangle
        // nothing is sent and the previous normal stays current.
        double pa[3], pb[3], pc[3];
        point(a, pa);
        point(b, pb);
        point(c, pc);
        const double u[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
        const double w[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        if (diV3Normalize(n) == 0)
            glNormal3d(n[0], n[1], n[2]);
    }
};

// Draws a triangle list in one glBegin block. An interruption ends it early, but what was sent up
// to then is still drawn and the result is still 0.
int triListDraw(const _DfaceMesh& face)
{
    const Arrays a(face);
    const int total = 3 * face.count;
    glBegin(GL_TRIANGLES);
    if (a.drawable()) {
        // A batch is 144 indices, or 48 whole triangles, so no boundary splits one. With 100
        // triangles the batches start at 0, 144 and 288, and the last holds 12 indices.
        for (int start = 0; start < total; start += kBatchIndices) {
            const int end = std::min(total, start + kBatchIndices);
            for (int i = start; i < end; i += 3) {
                const int32_t* t = face.indices + i;
                if (a.flat())
                    a.flatNormal(t[0], t[1], t[2]);
                for (int k = 0; k < 3; ++k)
                    a.vertex(t[k]);
            }
            if (TqEscCheck)
                TqEscCheck();
            // Leaves the batch loop rather than the function, so that the glEnd below still closes
            // the block.
            if (TgEscapeFlag)
                break;
        }
    }
    glEnd();
    return 0;
}

// Draws index runs laid end to end, each a signed length followed by that many vertex indices:
// positive for a strip, negative for a fan. face.count is the number of runs, not of triangles.
int triRunsDraw(const _DfaceMesh& face)
{
    const Arrays a(face);
    if (!a.drawable())
        return 0;
    size_t pos = 0;
    for (int r = 0; r < face.count; ++r) {
        const int n = face.indices[pos];
        const int m = std::abs(n);
        const int32_t* v = face.indices + pos + 1;
        // Steps over the length and its indices. For 4,0,1,2,3,-3,0,2,4 the runs start at 0 and 5,
        // and pos ends at 9.
        pos += 1 + size_t(m);
        glBegin(n > 0 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN);
        // (pa, pb) is the edge the next vertex closes a triangle with.
        int pa = m > 0 ? v[0] : 0, pb = m > 1 ? v[1] : 0;
        // Says which end of the edge the next strip vertex replaces. Alternating keeps the
        // winding, and so the side the normal faces: the triangles are (v0,v1,v2), (v2,v1,v3),
        // (v2,v3,v4).
        bool replaceA = true;
        for (int j = 0; j < m; ++j) {
            // The first triangle's normal goes out before vertex 0 and also serves vertices 1 and
            // 2. From vertex 3 on each vertex completes a new triangle and gets that one's normal.
            // Runs under three vertices have no triangle to take a normal from.
            if (a.flat() && m >= 3 && (j == 0 || j >= 3)) {
                const int next = j == 0 ? v[2] : v[j];
                a.flatNormal(pa, pb, next);
            }
            a.vertex(v[j]);
            if (j >= 2 && a.flat()) {
                // A fan keeps its hub in pa and moves pb alone: (v0,v1,v2), then (v0,v2,v3).
                if (n < 0)
                    pb = v[j];
                else if (replaceA)
                    pa = v[j], replaceA = false;
                else
                    pb = v[j], replaceA = true;
            }
        }
        glEnd();
    }
    return 0;
}

// The faces themselves from their positions, while a draw runs.
void positionsOnly(int form, const _DfaceMesh& face)
{
    // Reads the positions as floats whatever the record says; cpuSilhouettes checks the precision
    // before it calls this.
    const float* p = static_cast<const float*>(static_cast<const void*>(face.positions));
    if (form == 0) {
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i < 3 * size_t(face.count); ++i)
            glVertex3fv(p + 3 * size_t(face.indices[i]));
        glEnd();
        return;
    }
    // The same run walk as in triRunsDraw, but without normals, colours or texture coordinates.
    size_t pos = 0;
    for (int r = 0; r < face.count; ++r) {
        const int n = face.indices[pos];
        const int m = std::abs(n);
        glBegin(n > 0 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN);
        for (int j = 1; j <= m; ++j)
            glVertex3fv(p + 3 * size_t(face.indices[pos + j]));
        glEnd();
        pos += 1 + size_t(m);
    }
}

// Silhouette work buffers: they persist between calls and only grow.
struct SilhouetteWork {
    // One magnitude and one class per vertex; both arrays share vertexCapacity.
    float* magnitudes = nullptr;
    uint8_t* classes = nullptr;
    int vertexCapacity = 0;
    // Three floats a point and two consecutive points a segment, the layout silhouetteChain
    // expects.
    float* segments = nullptr;
    int segmentCapacity = 0;  // in points
    int segmentPoints = 0;
};
SilhouetteWork gSil;

// Makes room for vertexCount entries in both per-vertex arrays. Returns 1 when memory runs out.
int growVertexWork(int vertexCount)
{
    if (vertexCount <= gSil.vertexCapacity)
        return 0;
    void* mags = gSil.magnitudes;
    if (TqMemResize(sizeof(float) * size_t(vertexCount), &mags) != 0)
        return 1;
    // Stored at once, before the second resize can fail, so that gSil keeps the pointer the resize
    // handed back.
    gSil.magnitudes = static_cast<float*>(mags);
    void* cls = gSil.classes;
    if (TqMemResize(size_t(vertexCount), &cls) != 0)
        return 1;
    gSil.classes = static_cast<uint8_t*>(cls);
    // Raised after both arrays have grown. If the second resize fails, the old capacity still
    // holds for both and the next call tries again.
    gSil.vertexCapacity = vertexCount;
    return 0;
}

// Draws the polylines of silhouetteChain and takes ownership of them: each block and then the
// array of pointers is freed here, so the caller must not use them afterwards.
void drawPolylines(const float* points, int count, int** polylines)
{
    for (int i = 0; i < count; ++i) {
        const int* line = polylines[i];
        glBegin(GL_LINE_STRIP);
        // Element 0 is the length, so the point indices run from 1 up to and including line[0].
        for (int k = 1; k <= line[0]; ++k)
            glVertex3fv(points + 3 * size_t(line[k]));
        glEnd();
        void* block = polylines[i];
        TqMemFree(&block);
    }
    void* array = polylines;
    TqMemFree(&array);
}

// Finds a mesh's silhouette edges on the CPU, joins them into polylines and draws those. A form of
// 0 means a triangle list, otherwise index runs.
int cpuSilhouettes(int form, const _DfaceMesh& face)
{
    const bool floats = face.precision == kFloatFormat;
    // While a draw is running the faces are drawn in place of the silhouette search; a double
    // record then draws nothing.
    if (pub().drawRunning == 1) {
        if (floats)
            positionsOnly(form, face);
        return 0;
    }
    if (growVertexWork(face.vertexCount) != 0)
        return 1;
    // Reserves one segment per triangle: 100 triangles need 200 points, which is 600 floats. Runs
    // reserve nothing here, since their count does not tell the number of triangles.
    if (form == 0 && 2 * face.count > gSil.segmentCapacity) {
        void* seg = gSil.segments;
        if (TqMemResize(sizeof(float) * 6 * size_t(face.count), &seg) != 0)
            return 1;
        gSil.segments = static_cast<float*>(seg);
        gSil.segmentCapacity = 2 * face.count;
    }
    // Cleared before the early return below, so that no count from an earlier mesh remains.
    gSil.segmentPoints = 0;
    // Classifying needs the vertex normals.
    if (!floats || !face.normals)
        return 0;
    const float* positions = face.positions;
    diSilVtxClass(face.vertexCount, face.normals, gSil.magnitudes, gSil.classes);
    // The segment array and its capacity go by address, so the call can replace them; read
    // gSil.segments again afterwards rather than a copy taken earlier.
    if (diSilFindEdge(form == 0 ? 0 : 1, face.count, face.indices, face.vertexCount, positions,
                      gSil.magnitudes, gSil.classes, &gSil.segmentPoints, &gSil.segmentCapacity,
                      &gSil.segments) != 0)
        return 1;
    if (gSil.segmentPoints <= 0)
        return 0;
    int count = 0;
    int** polylines = nullptr;
    if (silhouetteChain(gSil.segmentPoints, gSil.segments, &count, &polylines) != 0)
        return 1;
    drawPolylines(gSil.segments, count, polylines);
    return 0;
}

// The buffer calls of the triangle entries: named buffers for ids above 0,
// the context's slots for negative ids.
void toBuffers(const char* name, int id, const _DfaceMesh& face, vbo::MeshForm form)
{
    // A negative id first tries to draw what its slot holds, and the record is handed over when
    // that returns 0. An id of 0 has no buffer, and the callers keep it out.
    if (id > 0) {
        vbo::faceDBCreate(name, id, &face, form);
    } else if (diVBOFace_Draw(id) == 0) {
        vbo::faceCreate(id, &face, form);
    }
}

// Records are checked before any index is followed.
bool acceptable(const _DfaceMesh* face, vbo::MeshForm form)
{
    // Checks the record against the form it will be walked in, because the same indices mean
    // different things as a list and as runs.
    return face && vbo::faceMeshValid(*face, form);
}

}  // namespace

// Draws separate triangles from interleaved floats, position first and normal second in memory,
// though GL must get the normal first.
int screenFacets(int count, const float* facets)
{
    if (count <= 0 || !facets)
        return 0;
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < count * 3; ++i) {
        // i / 3 picks the facet and i % 3 its corner: i = 4 is corner 1 of facet 1, at offset 18 +
        // 6 = 24.
        const float* v = facets + (i / 3) * kFacetFloats + (i % 3) * 6;
        glNormal3f(v[3], v[4], v[5]);
        glVertex3f(v[0], v[1], v[2]);
    }
    glEnd();
    return 0;
}

// The face buffers are handed the triangle-list form explicitly, so a
// triangle set is never walked as index runs.
int screenTriSet(const char* name, int id, void* record)
{
    auto* face = static_cast<const _DfaceMesh*>(record);
    if (!acceptable(face, vbo::MeshForm::Triangles))
        return 1;
    // A set without normals stays in immediate mode, where triListDraw can work out flat ones.
    if (TgVBODisp && id != 0 && face->normals) {
        toBuffers(name, id, *face, vbo::MeshForm::Triangles);
        return 0;
    }
    return triListDraw(*face);
}

int screenTriStrips(const char* name, int id, void* record)
{
    auto* face = static_cast<const _DfaceMesh*>(record);
    if (!acceptable(face, vbo::MeshForm::Runs))
        return 1;
    // Unlike triangle sets, runs go to the buffers with or without normals.
    if (TgVBODisp && id != 0) {
        toBuffers(name, id, *face, vbo::MeshForm::Runs);
        return 0;
    }
    return triRunsDraw(*face);
}

// Draws each edge of a run's triangles in a single line strip. The sign of the length is dropped,
// so a negative run is outlined as a strip too.
int screenStripOutlines(int format, int runs, const int* runArray, const void* positions)
{
    if (silhouettePass(pub().drawPass) || runs <= 0 || !runArray || !positions)
        return 0;
    auto vertex = [&](int index) {
        if (format == kFloatFormat)
            glVertex3fv(static_cast<const float*>(positions) + 3 * size_t(index));
        else
            glVertex3dv(static_cast<const double*>(positions) + 3 * size_t(index));
    };
    size_t pos = 0;
    for (int r = 0; r < runs; ++r) {
        const int n = runArray[pos];
        // The magnitude of INT32_MIN does not fit an int, so std::abs could not give a length.
        if (n == INT32_MIN)
            return 1;
        const int c = std::abs(n);
        const int* v = runArray + pos + 1;
        pos += 1 + size_t(c);
        // Checked before glBegin, so that this return leaves no block open. Runs before the bad
        // one have already been drawn.
        for (int k = 0; k < c; ++k)
            if (v[k] < 0)
                return 1;
        if (c < 2)
            continue;
        // Along the border (1, the even places up, the odd places down),
        // then the inner diagonals 2 .. c - 2.
        glBegin(GL_LINE_STRIP);
        // For c = 5 the order is 1,0,2,4,3,1,2,3: seven lines for the seven edges of three
        // triangles, none drawn twice.
        vertex(v[1]);
        for (int k = 0; k < c; k += 2)
            vertex(v[k]);
        // Starts at the highest odd place, which is c - 1 for an even c and c - 2 for an odd one:
        // 5 for c = 6, 3 for c = 5.
        for (int k = (c - 1) % 2 == 1 ? c - 1 : c - 2; k >= 1; k -= 2)
            vertex(v[k]);
        for (int k = 2; k <= c - 2; ++k)
            vertex(v[k]);
        glEnd();
    }
    return 0;
}

int screenSilhouettes(int id, int indexForm, void* record)
{
    auto* face = static_cast<const _DfaceMesh*>(record);
    const vbo::MeshForm form = indexForm == 0 ? vbo::MeshForm::Triangles : vbo::MeshForm::Runs;
    if (!acceptable(face, form))
        return 1;
    // In a silhouette pass with geometry shaders off, the record goes to the CPU search even when
    // buffers are in use.
    const bool noGeometry = !TgGeomShdrEnable && silhouettePass(pub().drawPass);
    if (!noGeometry && TgVBODisp && id != 0 && face->normals) {
        toBuffers(nullptr, id, *face, form);
        return 0;
    }
    // The result is dropped: a silhouette that could not be worked out is left undrawn and the
    // entry still returns 0.
    cpuSilhouettes(indexForm == 0 ? 0 : 1, *face);
    return 0;
}

// Draws one edge as a line strip in immediate mode. An empty edge is no error and returns 0; a
// negative index refuses the whole edge before any GL state changes.
int vbo::triEdgesDraw(const _DtriEdge& edge)
{
    if (edge.count < 1 || !edge.indices || !edge.positions)
        return 0;
    for (int k = 0; k < edge.count; ++k)
        if (edge.indices[k] < 0)
            return 1;
    YkDispPubVars& v = pub();
    const DynSectionState* s = v.dynSection.state();
    const bool section = s && s->enabled;
    // The shader and its uniform are set before glBegin and switched off after glEnd, since GL
    // allows no program change inside the block.
    if (section) {
        diShaderOn(kShdrEdge);
        diShdrSetUniform("ykuDspSectClpdMode", v.dynSectClippedMode);
    }
    const bool floats = edge.precision == kFloatFormat;
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < edge.count; ++k) {
        // reverse walks the same points from the far end: with count 4 the places read are 3, 2,
        // 1, 0.
        const size_t i = size_t(edge.indices[edge.reverse ? edge.count - 1 - k : k]);
        if (floats) {
            if (edge.normals) glNormal3fv(static_cast<const float*>(edge.normals) + 3 * i);
            glVertex3fv(static_cast<const float*>(edge.positions) + 3 * i);
        } else {
            if (edge.normals) glNormal3dv(static_cast<const double*>(edge.normals) + 3 * i);
            glVertex3dv(static_cast<const double*>(edge.positions) + 3 * i);
        }
    }
    glEnd();
    if (section)
        diShaderOff();
    return 0;
}

int screenTriEdges(int id, void* record)
{
    auto* edge = static_cast<const _DtriEdge*>(record);
    if (!edge)
        return 1;
    // Negative ids are drawn directly here, unlike in the face entries, which use slots for them.
    if (TgVBODisp && id >= 1) {
        diVBOShEdge_Create("", id, edge);
        return 0;
    }
    return vbo::triEdgesDraw(*edge);
}

void glDrawFree()
{
    void* p = gSil.magnitudes;
    TqMemFree(&p);
    p = gSil.classes;
    TqMemFree(&p);
    p = gSil.segments;
    TqMemFree(&p);
    // Resets the capacities along with the pointers. Otherwise the next silhouette would find
    // enough capacity, skip the allocation and write through freed memory.
    gSil = SilhouetteWork{};
}

// ---- Silhouette chaining ------------------------------------------------------

namespace {

// One end point of a segment. Points 2k and 2k + 1 form segment k, so index / 2 names the segment
// and partner is its other end: index 6 has partner 7 in segment 3.
struct ChainRecord {
    int index;
    int partner;
    float key;
};

// Joins loose segments whose ends nearly meet. Sorting the points by key puts coincident ends
// close together, so a continuation is sought among sorted neighbours instead of all points.
struct Chainer {
    int P;
    const float* pts;
    std::vector<ChainRecord> recs;  // sorted by key
    std::vector<int> sortedPos;     // point index -> sorted position
    std::vector<char> visited;      // by segment
    // The largest gap, on each axis separately, across which two ends still count as joined.
    float t;

    const float* at(int point) const { return pts + 3 * size_t(point); }
    bool within(int a, int b) const
    {
        for (int k = 0; k < 3; ++k)
            if (std::fabs(at(a)[k] - at(b)[k]) > t) return false;
        return true;
    }
    // Used to rank two candidates, not to accept one; within decides that.
    float l1(int a, int b) const
    {
        return std::fabs(at(a)[0] - at(b)[0]) + std::fabs(at(a)[1] - at(b)[1]) + std::fabs(at(a)[2] - at(b)[2]);
    }
    // c and s are sorted positions, not point indices. A segment already in a line is refused,
    // which also rules out c's own partner, because its segment is marked before the walk begins.
    bool usable(int c, int s) const { return !visited[recs[s].index / 2] && within(recs[c].index, recs[s].index); }

    // Appends the continuation points from sorted position c on.
    void walk(int c, std::vector<int>& list)
    {
        for (;;) {
            int found = -1;
            if (c >= 1 && c < P - 1) {
                const int lo = c - 1, hi = c + 1;
                // Tries the nearer of the two sorted neighbours first. If that one is unusable,
                // the window search below still considers the other.
                const int pick = l1(recs[lo].index, recs[c].index) < l1(recs[hi].index, recs[c].index) ? lo : hi;
                if (usable(c, pick)) found = pick;
            }
            if (found < 0) {
                // Different points can share a key, so the true continuation may lie several
                // places away. As the keys are sorted, each scan can stop at the first one outside
                // the window: with t = 0.25 that is a difference above 2.5.
                const float window = 10 * t;
                for (int s = c + 1; s < P && std::fabs(recs[s].key - recs[c].key) <= window; ++s)
                    if (usable(c, s)) { found = s; break; }
                if (found < 0)
                    for (int s = c - 1; s >= 0 && std::fabs(recs[s].key - recs[c].key) <= window; --s)
                        if (usable(c, s)) { found = s; break; }
            }
            if (found < 0) {
                // The walk stores the near end of each segment it joins, so the last far end is
                // still owed. An empty list means nothing was joined, and the starting point is
                // already in the caller's other list.
                if (!list.empty()) list.push_back(recs[c].index);
                return;
            }
            list.push_back(recs[found].index);
            visited[recs[found].index / 2] = 1;
            // Crosses the joined segment to its far end and carries on from there. Marking it
            // visited above is what ends the walk on a closed loop.
            c = sortedPos[recs[found].partner];
        }
    }
};

}  // namespace

// Turns point pairs into polylines, each a block holding its length and then its point indices.
// The caller owns the blocks and the array and frees them with TqMemFree. On failure it returns
// the allocator's code and leaves both outputs empty.
int silhouetteChain(int pointCount, const float* points, int* polylineCount, int*** polylines)
{
    if (polylineCount) *polylineCount = 0;
    if (polylines) *polylines = nullptr;
    if (!polylineCount || !polylines || pointCount < 2 || !points)
        return 0;
    // Segments are whole pairs: an odd last point has no partner.
    const int P = pointCount & ~1;
    Chainer ch{P, points, {}, {}, {}, 0.0f};
    ch.recs.resize(size_t(P));
    for (int i = 0; i < P; ++i) {
        const float* p = points + 3 * size_t(i);
        // i ^ 1 flips the last bit, which pairs 0 with 1 and 2 with 3. Coincident points get equal
        // keys, but equal keys do not prove that points coincide.
        ch.recs[i] = {i, i ^ 1, 1.2753527f * p[0] + 7.4623837f * p[1] + 4.328724f * p[2]};
    }
    std::sort(ch.recs.begin(), ch.recs.end(), [](const ChainRecord& a, const ChainRecord& b) { return a.key < b.key; });
    // The inverse of the sort, needed to get from a partner's point index back to its place in
    // recs.
    ch.sortedPos.resize(size_t(P));
    for (int s = 0; s < P; ++s)
        ch.sortedPos[ch.recs[s].index] = s;
    ch.visited.assign(size_t(P / 2), 0);
    const DspView* view = pub().curView;
    // An xScale of 4 gives a tolerance of 0.25. Without a usable view it is 0, and only ends with
    // identical coordinates join.
    ch.t = view && view->xScale > 0 ? 1.0f / view->xScale : 0.0f;

    std::vector<std::vector<int>> lines;
    for (int s = 0; s < P; ++s) {
        const ChainRecord r = ch.recs[s];
        if (ch.visited[r.index / 2]) continue;
        // Starts with the partner and grows from the other end. Take segments 0-1 and 2-3 with 1
        // touching 2, starting at point 0: a becomes 1,0 and b becomes 2,3.
        std::vector<int> a{r.partner};
        ch.visited[r.index / 2] = 1;
        ch.walk(s, a);
        std::vector<int> b;
        ch.walk(ch.sortedPos[r.partner], b);
        std::vector<int> line(b.rbegin(), b.rend());
        line.insert(line.end(), a.begin(), a.end());
        lines.push_back(std::move(line));
    }

    void* array = nullptr;
    // At least one segment exists here, so lines is not empty and the size is above zero.
    if (int rc = TqMemAlloc(sizeof(int*) * lines.size(), &array)) return rc;
    int** out = static_cast<int**>(array);
    for (size_t i = 0; i < lines.size(); ++i) {
        void* block = nullptr;
        if (int rc = TqMemAlloc(sizeof(int) * (lines[i].size() + 1), &block)) {
            // Frees the i blocks already made and then the array, so that a failed call leaves
            // nothing for the caller to release.
            for (size_t k = 0; k < i; ++k) {
                void* done = out[k];
                TqMemFree(&done);
            }
            TqMemFree(&array);
            return rc;
        }
        int* line = static_cast<int*>(block);
        line[0] = int(lines[i].size());
        std::copy(lines[i].begin(), lines[i].end(), line + 1);
        out[i] = line;
    }
    *polylineCount = int(lines.size());
    *polylines = out;
    return 0;
}
