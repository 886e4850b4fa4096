// What the vertex-buffer module's files share, and what the screen device
// and the scene graph may call of it. The packing functions and the buffer
// classes are exported for the module's tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <morvel/disp/module.h>
#include <morvel/disp/vbo.h>
#include <morvel/disp/vars.h>
#include <morvel/export.h>

#include <epoxy/gl.h>

#include "gl/gl_internal.h"
#include "kernel/kernel.h"

namespace vbo {

// A group takes no more elements once its float array holds more than this
// many floats; one addition is never split, so it may carry a group past it.
constexpr size_t kElementLimit = 1000000;

// Floats of the interleaved face vertex: position, normal, k1, k2.
constexpr int kFaceVertexFloats = 8;
constexpr int kFaceStride = kFaceVertexFloats * 4;

// True when buffers must not be drawn: buffers off, or the bounding-box
// device installed (it measures through the primitives only).
bool drawSkipped();

// True when no buffer entry may act: before the GL start-up, after the
// shut-down (nothing would release what it made, and the module objects
// are gone), or without a current GL context (nothing to take the calls).
bool entryRefused();

using kernel::pub;

// The pairs of a named store: a null name is the empty name.
inline const char* keyName(const char* name) { return name ? name : ""; }

// ---- GL buffer objects ----------------------------------------------------------

// Uploads bytes into the buffer name with the static-draw hint and leaves
// the target unbound.
void upload(GLenum target, GLuint name, size_t bytes, const void* data);
// Deletes the names that are non-zero, when their share group is current.
void deleteBuffers(const gldev::Made& made, const std::vector<GLuint>& names);
// A group's vertex and index arrays into their two buffers; nothing when
// either is empty.
void uploadMesh(GLuint vertexName, GLuint indexName, const std::vector<float>& vertices,
                const std::vector<uint32_t>& indices);

// ---- Building again for the zoom ---------------------------------------------------

// True while the host asks buffers made too coarse for the view to be made
// again.
bool retessAsked();
// The host's curve tolerance for the buffer; 1 without the host's callback.
double hostTolerance(const void* buffer);
// A buffer made for tolerance t is out of date once the host's tolerance
// times this factor falls below t.
constexpr double kToleranceSlack = 1.1;
// A division coarser than the current one by more than about 11 per cent
// is made again.
constexpr double kCoarseFactor = 0.9;

// ---- Face mesh packing ------------------------------------------------------------

// Which of the two index layouts a record's index array holds.
enum class MeshForm { Runs, Triangles };

// The host's counts and indices checked against the record before anything
// is read through them: every index in 0 .. vertexCount - 1, counts not
// negative, the arrays present that the counts promise. A run's length
// cannot be checked against the array's size (the record does not carry
// it): the walk trusts the run lengths as far as the run count says.
MORVEL_DISP_API bool faceMeshValid(const _DfaceMesh& face, MeshForm form);

// Appends the record's vertices (position, then normal, then k1, k2, as the
// flags say) and its triangles, every index offset by the vertices already
// in a full-layout array (size / 8). Grows box, K and H.
MORVEL_DISP_API void faceMeshToArrays(const _DfaceMesh& face, MeshForm form, bool withNormals, bool withCurvatures,
                      double& maxK, double& maxH, _Dlimit3& box, std::vector<float>& vertices,
                      std::vector<uint32_t>& indices);
// The triangles the record makes, from its run lengths.
MORVEL_DISP_API size_t faceMeshTriangles(const _DfaceMesh& face, MeshForm form);
// What faceMeshToArrays appends, written in place: vertexCount vertices of
// the flags' layout at `vertices` and faceMeshTriangles triples, offset by
// `base`, at `indices`.
MORVEL_DISP_API void faceMeshWrite(const _DfaceMesh& face, MeshForm form, bool withNormals, bool withCurvatures,
                                   double& maxK, double& maxH, _Dlimit3& box, uint32_t base, float* vertices,
                                   uint32_t* indices);
// The triangles as index triples, without offset.
MORVEL_DISP_API void faceMeshToTriangles(const _DfaceMesh& face, MeshForm form, std::vector<uint32_t>& indices);
// |components| floats a vertex; nothing without components.
MORVEL_DISP_API void faceMeshTexcoords(const _DfaceMesh& face, std::vector<float>& texCoords);
// Facet normals into a zeroed array of 3 x vertexCount floats.
MORVEL_DISP_API void faceMeshNormals(const _DfaceMesh& face, MeshForm form, float* normals);

// Grows a float box by a point.
void growBox(_Dlimit3& box, const float* p);

// Whether two faces may share a group: bytes 4 to 11 and 13 to 21 of their
// attributes agree. The flag byte, the wire style and width and the host's
// bytes 3 and 12 do not split a group.
bool sameFaceGroupKey(const DshadeAt& a, const DshadeAt& b);

}  // namespace vbo

namespace HbDi {

class MORVEL_DISP_API FaceTxtrVBO : public VertexBuffer {
public:
    FaceTxtrVBO(int id, const _DfaceMesh& face);
    ~FaceTxtrVBO() override;
    // Binds the coordinates at location 2; 0 when there are none.
    int draw() override;

    GLuint buffer = 0;
    int components = 0;
    gldev::Made made;
};

class MORVEL_DISP_API FaceThkVBO : public VertexBuffer {
public:
    FaceThkVBO(int id, int count, const float* values);
    // Also turns the thickness array off.
    ~FaceThkVBO() override;
    // Binds the values at location 4; 0 when there are none.
    int draw() override;

    GLuint buffer = 0;
    gldev::Made made;
};

// One tessellated face: interleaved vertices and 32-bit triangle indices.
class MORVEL_DISP_API FaceVBO : public VertexBuffer {
public:
    explicit FaceVBO(int id);
    // Builds the buffers at once; a record that faceMeshValid refuses, or one
    // of fewer than 3 vertices, leaves the buffer empty (its draw answers 0).
    FaceVBO(int id, const _DfaceMesh* face, vbo::MeshForm form = vbo::MeshForm::Runs);
    ~FaceVBO() override;
    int draw() override;

    void setThickness(int count, const float* values);
    void removeThickness();

    int id;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    int indexCount = 0;
    int texComponents = 0;
    int hasThickness = 0;
    int addLimits = 1;
    _Dlimit3 box;
    double maxK = 0, maxH = 0;
    FaceTxtrVBO* texture = nullptr;
    FaceThkVBO* thickness = nullptr;
    gldev::Made made;

private:
    void upload(const _DfaceMesh& face, vbo::MeshForm form);
};

// Per-group vertex attributes of the part faces.
class MORVEL_DISP_API PartVertexAttr {
public:
    virtual ~PartVertexAttr() = default;
    virtual void bind(int group) = 0;
};

class MORVEL_DISP_API PartFaceTxtrVBO : public PartVertexAttr {
public:
    PartFaceTxtrVBO(int id, const std::vector<int>& components, const std::vector<std::vector<float>>& coords);
    ~PartFaceTxtrVBO() override;
    // Group indices at or beyond the group count are ignored.
    void bind(int group) override;

    std::vector<GLuint> buffers;
    std::vector<int> components;
    gldev::Made made;
};

// The shaded faces of one B-rep part, one vertex and one index buffer per
// face group.
class MORVEL_DISP_API PartFaceVBO : public VertexBuffer {
public:
    // Uploads the current part-face list (and leaves it as it is).
    explicit PartFaceVBO(int id);
    ~PartFaceVBO() override;
    // 1 in every case.
    int draw() override;

    int id;
    std::vector<GLuint> vertexBuffers, indexBuffers;
    std::vector<uint32_t> indexCounts;
    std::vector<int> materialIds, decalIds, decalIds2;
    std::vector<std::string> materialNames;
    std::vector<int> texComponents;
    std::vector<DshadeAt> attributes;
    // Each group's box: a group wholly beside the view is not drawn.
    std::vector<_Dlimit3> boxes;
    int hasTransparency = 0;
    _Dlimit3 box;
    double maxK = 0, maxH = 0;
    PartFaceTxtrVBO* texture = nullptr;
    gldev::Made made;
};

// Polylines of one wire attribute (edge sets) or of one colour, style, width
// and edge flag (shaded-edge sets), drawn as one multi-draw of line strips.
struct EdgeGroup {
    std::vector<float> points;
    std::vector<int> firsts;
    std::vector<int> counts;
    DwireAt attributes;
    int flag = 0;
};

// What the two edge-set classes upload and draw alike.
struct UploadedEdges {
    std::vector<GLuint> vertexBuffers;
    std::vector<unsigned> floatCounts;
    std::vector<std::vector<int>> stripCounts, stripFirsts;
    std::vector<DwireAt> attributes;
    std::vector<int> flags;
};

class MORVEL_DISP_API EdgeSetVBO : public VertexBuffer {
public:
    EdgeSetVBO();
    ~EdgeSetVBO() override;
    // 0 only when out of tolerance.
    int draw() override;

    void addEdge(const DwireAt& attr, int n, const float* points);
    void upload();
    bool outOfTolerance() const;

    std::vector<EdgeGroup> pending;
    UploadedEdges uploaded;
    double tolerance = 0;
    _Dlimit3 box;
    gldev::Made made;
};

class MORVEL_DISP_API ShEdgeSetVBO : public VertexBuffer {
public:
    ShEdgeSetVBO();
    ~ShEdgeSetVBO() override;
    int draw() override;

    // False for a record with a negative index (nothing is added).
    bool addEdge(int flag, const _DtriEdge& edge);
    void upload();

    std::vector<EdgeGroup> pending;
    UploadedEdges uploaded;
    gldev::Made made;
};

// Point markers of many points: the positions of each group of points that
// look alike in one buffer, drawn as instances of the marker's shape.
class MORVEL_DISP_API PointSetVBO : public VertexBuffer {
public:
    struct Group {
        std::vector<float> positions;  // x, y, z a point
        DwireAt attributes;
    };

    PointSetVBO();
    ~PointSetVBO() override;
    // 1 in every case.
    int draw() override;

    void add(const _Dpoint3& point);
    // Uploads the instanced groups behind those of earlier loads and frees
    // their staging.
    void load();

    gldev::Made made;
    std::vector<Group> instanced;  // marker types 0 to 7, until loaded
    std::vector<Group> single;     // above 7, drawn through the point primitive
    std::vector<GLuint> buffers;
    std::vector<uint32_t> counts;
    std::vector<DwireAt> attributes;
};

// ---- Single wire buffers -----------------------------------------------------

// The arrays of a wire draw from a buffer while it lives: the positions
// through the fixed-function vertex array, and none that a face or facet
// pass left on. An enabled generic attribute array stands in for the
// positions (location 0) or is read beside them, and may point into a
// buffer deleted since: the draw would read freed or no memory. The normal
// array goes off too unless the draw sets its own. The pass's arrays come
// back at the end.
class MORVEL_DISP_API WireDrawArrays {
public:
    explicit WireDrawArrays(bool ownNormals = false);
    ~WireDrawArrays();
    WireDrawArrays(const WireDrawArrays&) = delete;
    WireDrawArrays& operator=(const WireDrawArrays&) = delete;

private:
    static constexpr int kAttribs = 5;  // the locations of the buffers' shaders
    GLint attribs_[kAttribs] = {};
    bool vertex_ = false;
    bool normal_ = false;
    bool ownNormals_;
};

// A GPU buffer of x, y, z floats drawn as one line strip, lines or triangles.
struct MORVEL_DISP_API WireArray {
    GLuint buffer = 0;
    int vertexCount = 0;
    gldev::Made made;

    WireArray() = default;
    WireArray(const WireArray&) = delete;
    WireArray& operator=(const WireArray&) = delete;
    ~WireArray() { release(); }

    // Uploads the floats (nothing when empty); vertices is the count drawn.
    void fill(const std::vector<float>& floats, int vertices);
    void release();
    // Binds, points the fixed-function vertex array at it, draws, unbinds.
    void draw(GLenum mode, int stride = 12) const;
};

// Outline or filled circle (type 2), kept for the step it was divided with.
class MORVEL_DISP_API CircleVBO : public VertexBuffer {
public:
    CircleVBO(const _Dmatrix3& frame, double radius);
    // 0 when empty, when no current step can be had, or when it became too
    // coarse while the host asks for rebuilding.
    int draw() override;

    uint8_t filled = 0;
    double radius;
    double step = 0;
    WireArray wire;
};

class MORVEL_DISP_API CurveVBO : public VertexBuffer {
public:
    CurveVBO(int count, const float* points);
    int draw() override;

    double tolerance = 0;
    WireArray wire;
};

// A cut line whose vertices carry texture coordinates.
class MORVEL_DISP_API CutVBO : public VertexBuffer {
public:
    CutVBO(const DwireAt& attr, int count, const double* points);
    int draw() override;

    DwireAt attributes;
    WireArray wire;
};

// An edge polyline that adds its box to the display limits when drawn.
class MORVEL_DISP_API EdgeVBO : public VertexBuffer {
public:
    EdgeVBO(int count, const float* points);
    int draw() override;

    double tolerance = 0;
    _Dlimit3 box;
    WireArray wire;
};

class MORVEL_DISP_API PlineVBO : public VertexBuffer {
public:
    explicit PlineVBO(const _Dpline3& record);
    int draw() override;

    DwireAt attributes;
    WireArray wire;
};

// Edges of shaded triangles, with normals when the record has them.
class MORVEL_DISP_API ShEdgeVBO : public VertexBuffer {
public:
    explicit ShEdgeVBO(const _DtriEdge& record);
    int draw() override;

    uint32_t hasNormals = 0;
    WireArray wire;
};

class MORVEL_DISP_API LineVBO : public VertexBuffer {
public:
    LineVBO() = default;
    LineVBO(const float p[3], const float q[3]);
    int draw() override;

    WireArray wire;
};

// An arc (type 1) or a full circle from a circle record (type 2) that
// divides itself again when the zoom makes it coarse.
class MORVEL_DISP_API ArcVBO : public VertexBuffer {
public:
    ArcVBO(const _Dmatrix3& frame, double radius, double start, double end);
    explicit ArcVBO(const _Darc3& record);
    explicit ArcVBO(const _Dcircle2& record);
    // 0 when empty or when no current step can be had (the caller draws
    // the arc another way), else 1.
    int draw() override;

    uint8_t filled = 0;
    double radius;
    double step = 0;
    double start, end;
    _Dmatrix3 frame;
    WireArray wire;

private:
    void tessellate();
};

class MORVEL_DISP_API PinVBO : public VertexBuffer {
public:
    PinVBO();
    ~PinVBO() override;
    // 1 in every pass, drawn or not.
    int draw() override;
    // Takes the record's contents over when it has faces.
    void upload(_Dpin& pin);

    GLuint faceBuffer = 0, indexBuffer = 0;
    int indexCount = 0;
    GLuint lineBuffer = 0;
    int segmentCount = 0;
    gldev::Made made;
};

class MORVEL_DISP_API PinHiliVBO : public VertexBuffer {
public:
    PinHiliVBO();
    ~PinHiliVBO() override;
    int draw() override;
    void upload(int lineCount, const float* lines, int faceCount, const float* faces);

    GLuint lineBuffer = 0;
    int lineCount = 0;
    GLuint faceBuffer = 0;
    int faceCount = 0;
    gldev::Made made;
};

// Identifier images of a pin's faces, edges or points for picking.
class MORVEL_DISP_API PinPickVBO : public VertexBuffer {
public:
    enum Kind : int8_t { None = 0, Faces = 1, Edges = 2, Points = 3 };

    PinPickVBO();
    ~PinPickVBO() override;
    // 0 after drawing, 1 when nothing was loaded (unlike the other buffers).
    int draw() override;
    // count floats, three a vertex; identifiers from first, one apart.
    void load(Kind kind, int count, const float* floats, float first);

    int8_t kind = None;
    GLuint positionBuffer = 0;
    int vertexCount = 0;
    GLuint edgeBuffer = 0;
    int edgeVertexCount = 0;
    GLuint idBuffer = 0;
    gldev::Made made;

private:
    void withIdentifiers(GLuint positions, GLenum mode, int count);
    void whiteTriangles(float factor, float units);
    void drawFaces();
    void drawEdges();
    void drawPoints();
};

// One STL mesh: per chunk a box, its bounding sphere and a position buffer;
// per (level, chunk) place an element buffer, level by level, chunk by
// chunk within a level. An empty place holds name 0 and count 0.
class MORVEL_DISP_API STLVBO : public VertexBuffer {
public:
    explicit STLVBO(uint32_t id);
    ~STLVBO() override;
    // 1 in every case (also when the pass leaves the mesh out).
    int draw() override;

    void addChunk(const TsLim3& box, const _DfaceMesh& record);
    // The staging list as the next place's triangles.
    void addElements(const std::vector<uint32_t>& indices);
    // The level that the pixel tolerance allows at the current view's scale.
    int level() const;

    uint32_t id;
    std::vector<double> tolerances;
    std::vector<GLuint> elementBuffers;
    std::vector<int> elementCounts;
    std::vector<GLuint> positionBuffers;
    std::vector<int> chunkVertexCounts;
    std::vector<TsLim3> chunkBoxes;
    std::vector<std::array<float, 4>> chunkSpheres;
    _Dlimit3 limits;
    gldev::Made made;
};

// One machining mesh: positions and facet normals, 6 floats a vertex.
class MORVEL_DISP_API STLCAMVBO : public VertexBuffer {
public:
    // Builds from the host's triangle list; a list of another element size
    // or an element that cannot be had leaves the buffer empty.
    explicit STLCAMVBO(const TsTqList& list);
    ~STLCAMVBO() override;
    // 0 when empty; otherwise 1.
    int draw() override;

    GLuint buffer = 0;
    int vertexCount = 0;
    _Dlimit3 limits;
    gldev::Made made;
};

// A flat rectangle of 128 x 128 four-vertex patches for tessellation
// shaders.
class MORVEL_DISP_API QUADPATCHVBO : public VertexBuffer {
public:
    QUADPATCHVBO(const _Dmatrix3& frame, float width, float height);
    ~QUADPATCHVBO() override;
    // 0 when empty or without tessellation stages in this GL.
    int draw() override;

    GLuint vertexBuffer = 0;
    GLuint elementBuffer = 0;
    int indexCount = 0;
    gldev::Made made;
};

}  // namespace HbDi

namespace vbo {

// The staged floats of an arc (end - start at least two pi less 1e-12: the
// closed circle) in the frame; filled ones as the host's triangles. False,
// with step untouched or written and floats empty, when no step or scratch
// could be had.
MORVEL_DISP_API bool arcFloats(const _Dmatrix3& frame, double radius, double start, double end, bool filled,
                               double& step, std::vector<float>& floats);

// The STL staging list and the machining list, module-wide; released by
// diVBOClearAll.
void stlStagingClear();

// The marker shapes (x, y, 0 vertices) of a marker stream: points, segment
// ends, the first polyline's points, or the unit circle of 9 vertices, by
// the kind of its first command; nothing for any other kind.
MORVEL_DISP_API std::vector<float> markerShape(const float* stream, size_t length);
// Vertices of the shape buffer of marker type t; 0 without one.
MORVEL_DISP_API uint32_t markerShapeVertices(int type);

// The part-face list (module-wide, one part at a time).
void partFacesClear();

// The screen device's immediate triangle-edge strip.
int triEdgesDraw(const _DtriEdge& edge);

// Face buffers of the screen's entries, with the record's index form.
int faceCreate(int id, const _DfaceMesh* face, MeshForm form);
int faceDBCreate(const char* name, int id, const _DfaceMesh* face, MeshForm form);

// Module-wide negative-id list: a new slot's id is the negated new size,
// slots are never reused, the list shrinks only when cleared. It owns its
// buffers but never deletes them from its destructor (no GL call at process
// exit): clear() while the buffers' context is current.
class MORVEL_DISP_API NegIdList {
public:
    NegIdList() = default;
    NegIdList(const NegIdList&) = delete;
    NegIdList& operator=(const NegIdList&) = delete;

    // The new slot's id; 0 when the list cannot grow.
    int newSlot();
    // Stores into slot ~id (the old buffer deleted); false for an id that
    // names no slot, the buffer then still the caller's.
    bool set(int id, HbDi::VertexBuffer* buffer);
    HbDi::VertexBuffer* get(int id) const;
    // Empties the slot; the slot stays.
    void remove(int id);
    // 0 under the draw guard, for an id without a buffer, or when the draw throws.
    int draw(int id) const;
    void clear();
    size_t size() const { return slots_.size(); }

private:
    std::vector<HbDi::VertexBuffer*> slots_;
};

// Builds (make may answer null: nothing to store), draws once when asked,
// and stores under (name, id): 1 when the buffer manager refuses it, 0
// otherwise, also when building throws.
template <class Make>
int storeNamed(const char* name, int id, bool drawFirst, Make make)
{
    if (entryRefused())
        return 1;
    HbDi::VertexBuffer* buffer = nullptr;
    try {
        buffer = make();
        if (!buffer)
            return 0;
        if (drawFirst)
            buffer->draw();
        HbDi::VertexBuffer* stored = buffer;
        buffer = nullptr;
        if (!HbDi::Module::bufMan().insert(name, id, stored)) {
            delete stored;
            return 1;
        }
    } catch (...) {
        delete buffer;
    }
    return 0;
}

// The draw and delete of the families found by (name, id) whatever their
// type: the draw guard and a missing buffer answer 0.
int namedDraw(const char* name, int id);
void namedDelete(const char* name, int id);

// The texture-coordinate buffers of a set's face groups, one a group
// loaded (0 for a group without coordinates); empty for no set.
MORVEL_DISP_API std::vector<GLuint> setFaceTextures(int set);

// The module-wide list of quad patches.
MORVEL_DISP_API NegIdList& quadPatchList();

// The module-wide list of negative-id segments.
MORVEL_DISP_API NegIdList& lineList();

}  // namespace vbo
