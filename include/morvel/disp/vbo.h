// Vertex buffers: the host's faces and edges uploaded once to GPU buffer
// objects and drawn from them in every pass of every repaint.
//
// Results: _Create 0, or 1 when the buffer manager refuses the buffer or the
// record is refused; _Add and _LoadData 1 when (name, id) holds no buffer of
// the family; _Draw 0 when the caller must draw the item another way (or
// build it again), else 1; _Check 1 when the buffer exists.
//
// Stores: named buffers live in the current context group's buffer manager
// under (name, id); face buffers of negative ids in the context group's
// resource slot ~id. Every draw answers 0 while TgVBODisp is clear or the
// bounding-box device is installed, so measuring goes through the primitives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <morvel/core.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/types.h>
#include <morvel/export.h>

// The host's record of one tessellated face. In run form `indices` holds
// `count` runs, each a signed length n followed by |n| vertex indices
// (n > 0 a strip, n < 0 a fan with its centre first); in triangle-set form
// (the triangle-set primitive) it holds 3 x `count` indices. The buffers
// read the arrays as floats whatever `precision` says.
struct _DfaceMesh {
    DshadeAt attributes;
    uint8_t precision;     // 1 floats, else doubles (primitive and device paths)
    int8_t texComponents;  // sign ignored; 0 none
    int32_t count;
    int32_t vertexCount;
    const int32_t* indices;
    float boxMin[3];
    float boxMax[3];
    const float* positions;    // three a vertex
    const float* normals;      // three a vertex, or null
    const void* colors;        // three a vertex 0..1, or null (immediate path only)
    const float* texCoords;    // |texComponents| a vertex
    const float* curvatures;   // k1, k2 a vertex, or null
};
static_assert(sizeof(_DfaceMesh) == 104 && offsetof(_DfaceMesh, precision) == 22 &&
              offsetof(_DfaceMesh, count) == 24 && offsetof(_DfaceMesh, indices) == 32 &&
              offsetof(_DfaceMesh, boxMin) == 40 && offsetof(_DfaceMesh, positions) == 64 &&
              offsetof(_DfaceMesh, colors) == 80 && offsetof(_DfaceMesh, curvatures) == 96);

// The host's record of the edges of shaded triangles: one line strip through
// the indexed points in index order (reversed by the screen when `reverse`
// is set). The two bytes after the head are the screen device's; the
// buffers read floats.
struct _DtriEdge {
    DwireAt head;
    uint8_t precision;  // 1 floats, else doubles (screen device only)
    uint8_t reverse;
    int32_t count;      // number of indices
    const int32_t* indices;
    float boxMin[3];
    float boxMax[3];
    const void* positions;  // three a vertex
    const void* normals;    // three a vertex, or null
};
static_assert(sizeof(_DtriEdge) == 64 && offsetof(_DtriEdge, precision) == 6 &&
              offsetof(_DtriEdge, reverse) == 7 && offsetof(_DtriEdge, count) == 8 &&
              offsetof(_DtriEdge, indices) == 16 && offsetof(_DtriEdge, boxMin) == 24 &&
              offsetof(_DtriEdge, positions) == 48 && offsetof(_DtriEdge, normals) == 56);

// ---- Switches and standard shapes -----------------------------------------------

// Part-face buffers are usable; cleared when collecting a face fails, set
// again by diVBOClear.
extern MORVEL_DISP_API int32_t TgVBOPartDisp;
// Factor on the host's tolerance that an edge set stores.
extern MORVEL_DISP_API double TgVBOPartEdgeTolFac;
// Back faces of part faces take the front colour when set, else this colour.
extern MORVEL_DISP_API int32_t TgVUseFrontColor;
extern MORVEL_DISP_API _Dcolor TgVBackColor;

// Resource-slot ids of the standard shapes; 0 (no buffer) until diVBOUIInit
// runs at a buffer level.
extern MORVEL_DISP_API int32_t TgVBOID_Arrow_Standard;
extern MORVEL_DISP_API int32_t TgVBOID_Arrow_DE;
extern MORVEL_DISP_API int32_t TgVBOID_ArcArrow_DE;
extern MORVEL_DISP_API int32_t TgVBOID_ArcArrow_DE_NoArrowHead;
extern MORVEL_DISP_API int32_t TgVBOID_ArcArrow_Standard;
extern MORVEL_DISP_API int32_t TgVBOID_ArrowHead_Standard;
extern MORVEL_DISP_API int32_t TgVBOID_ArcArea_DE;
extern MORVEL_DISP_API int32_t TgVBOID_CAMTool;
extern MORVEL_DISP_API int32_t TgVBOID_Block_Standard;
extern MORVEL_DISP_API int32_t TgVBOID_Cube_Standard;
extern MORVEL_DISP_API int32_t TgVBOID_Line_Standard;
extern MORVEL_DISP_API int32_t TgVBOID_Pyramid_Standard;
extern MORVEL_DISP_API int32_t TgVBOID_Quad_Standard;
extern MORVEL_DISP_API int32_t TgVBOID_Sphere_Standard;

// ---- Module functions ---------------------------------------------------------

// After the level decision: the standard-shape ids at the buffer levels.
MORVEL_DISP_API void diVBOInit();
MORVEL_DISP_API void diVBOUIInit();
// Empties the part-face list and the current buffer manager; the drop shadow
// is made again and TgVBOPartDisp set. Needs the buffers' GL context current.
MORVEL_DISP_API void diVBOClear();
MORVEL_DISP_API void diVBOClearFile(const char* name);
// Shut-down: every buffer of the module, while the context is current.
MORVEL_DISP_API void diVBOClearAll();
MORVEL_DISP_API void diVBOClearEcho();
MORVEL_DISP_API int diVBOPrint();

// ---- Point markers ------------------------------------------------------------
// The nineteen marker shapes from the marker table, once at the buffer
// start-up; later marker files do not change them. 0.
MORVEL_DISP_API int diPointBuffersCreate();
// Deletes the shapes (their vertex counts stay). 0.
MORVEL_DISP_API int diPointBuffersDelete();
// One point record drawn as an instanced marker (types above 7 through the
// point primitive): 1 without drawing when buffers or instanced arrays are
// off, so that the caller draws the point another way; else 0.
MORVEL_DISP_API int diVBOPoint_Draw(const _Dpoint3* record);

// ---- Face buffers ---------------------------------------------------------------

// Negative ids, resource slot ~id of the current context group. An occupied
// slot is drawn and never rebuilt. 0, or 1 for a record whose runs or
// indices do not fit its vertex count.
MORVEL_DISP_API int diVBOFace_Create(int id, const _DfaceMesh* face);
MORVEL_DISP_API int diVBOFace_Draw(int id);
MORVEL_DISP_API void diVBOFace_Delete(int id);
// 1 after copying the slot's box into out.
MORVEL_DISP_API int diVBOFace_Limits(int id, _Dlimit3* out);

// Named face buffers: built, drawn once and stored, replacing a face buffer
// under (name, id).
MORVEL_DISP_API int diVBOFaceDB_Create(const char* name, int id, const _DfaceMesh* face);
// Draws the first buffer under (name, id), whatever its family.
MORVEL_DISP_API int diVBOFaceDB_Draw(const char* name, int id);
// Every buffer under (name, id).
MORVEL_DISP_API void diVBOFaceDB_Delete(const char* name, int id);
// Per-vertex thickness of the thickness analysis; count below 1 or null
// values remove it.
MORVEL_DISP_API void diVBOFaceDB_Add_VtxAtThk(const char* name, int id, int count, const float* values);
MORVEL_DISP_API void diVBOFaceDB_Remove_VtxAtThk(const char* name, int id);

// ---- B-rep part faces -------------------------------------------------------------

// Collects one face of the part being built into the module-wide part-face
// list; the first argument is not read. 0, or 1 for a refused record.
MORVEL_DISP_API int diVBOBrepFace_Add(void* unused, int materialId, int decalId, int decalId2,
                                      const char* materialName, const _DfaceMesh* face);
// Uploads the collected faces under (name, id) and empties the list; 1 when
// nothing was collected or the buffer manager refuses the buffer.
MORVEL_DISP_API int diVBOBrepFace_Create(const char* name, int id);
MORVEL_DISP_API int diVBOBrepFace_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOBrepFace_Delete(const char* name, int id);
MORVEL_DISP_API void diVBOBrepFace_Clear();
MORVEL_DISP_API void diVBOBrepFace_ClearActive();

// ---- B-rep edges ----------------------------------------------------------------

// An empty edge set; it keeps TgDspPtrs.curveTolerance x TgVBOPartEdgeTolFac.
MORVEL_DISP_API int diVBOBrepEdge_Create(const char* name, int id);
// A polyline of n points (x, y, z floats); fewer than 2 points are dropped.
MORVEL_DISP_API int diVBOBrepEdge_Add(const char* name, int id, const DwireAt* attr, int n,
                                      const float* points);
MORVEL_DISP_API int diVBOBrepEdge_LoadData(const char* name, int id);
// 0 also when the host asks for finer edges than the set was made for.
MORVEL_DISP_API int diVBOBrepEdge_Draw(const char* name, int id);
MORVEL_DISP_API int diVBOBrepEdge_OutOfTolerance(const char* name, int id);
MORVEL_DISP_API int diVBOBrepEdge_Check(const char* name, int id);
MORVEL_DISP_API void diVBOBrepEdge_Delete(const char* name, int id);

MORVEL_DISP_API int diVBOBrepShEdge_Create(const char* name, int id);
// 0, or 1 without a set or for a record with a negative index. The record
// carries no vertex count: its positions must hold every indexed vertex.
MORVEL_DISP_API int diVBOBrepShEdge_Add(const char* name, int id, int flag, const _DtriEdge* edge);
MORVEL_DISP_API int diVBOBrepShEdge_LoadData(const char* name, int id);
MORVEL_DISP_API int diVBOBrepShEdge_Draw(const char* name, int id);
MORVEL_DISP_API int diVBOBrepShEdge_Check(const char* name, int id);
MORVEL_DISP_API void diVBOBrepShEdge_Delete(const char* name, int id);

// The part's edges, faces (and the part-face list) and shaded edges.
MORVEL_DISP_API void diVBOBrep_Delete(const char* name, int id);

// ---- Curves, circles, cuts and edges -------------------------------------------
// Named buffers found by (name, id) whatever their family: an id holds one
// buffer of these families and of the lines and arcs below. Create answers
// 1 when the buffer manager refuses the buffer (a null name), else 0;
// curves, cuts and edges of fewer than 2 points store nothing. The draws
// answer 0 when the curve became too coarse for the view while the host's
// retessellation byte is set: the host deletes it and builds it again.

// An outline circle in the frame's x-y plane about its origin.
MORVEL_DISP_API int diVBOCircle_Create(const char* name, int id, const _Dmatrix3* frame, double radius);
MORVEL_DISP_API int diVBOCircle_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOCircle_Delete(const char* name, int id);
// count points of three floats.
MORVEL_DISP_API int diVBOCurve_Create(const char* name, int id, int count, const float* points);
MORVEL_DISP_API int diVBOCurve_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOCurve_Delete(const char* name, int id);
// count points of five doubles: x, y, z, u, v.
MORVEL_DISP_API int diVBOCut_Create(const char* name, int id, const DwireAt* attr, int count,
                                    const double* points);
MORVEL_DISP_API int diVBOCut_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOCut_Delete(const char* name, int id);
// Its box joins the display limits whenever it is drawn.
MORVEL_DISP_API int diVBOEdge_Create(const char* name, int id, int count, const float* points);
MORVEL_DISP_API int diVBOEdge_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOEdge_Delete(const char* name, int id);

// ---- Polylines, shaded edges, segments and arcs -----------------------------------
// The same Create, Draw and Delete pattern. Polylines, shaded edges and
// named segments are drawn once when created; arcs divide themselves again
// in the draw when the view makes them coarse.

// The screen's 3D polyline entry hands its polylines over with a null name:
// drawn once, refused, answer 1.
MORVEL_DISP_API int diVBOPline_Create(const char* name, int id, const _Dpline3* record);
MORVEL_DISP_API int diVBOPline_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOPline_Delete(const char* name, int id);
// The screen's triangle-edge entry hands its records over under "". Its
// colour, style and width are those current when it is drawn.
MORVEL_DISP_API int diVBOShEdge_Create(const char* name, int id, const _DtriEdge* edge);
MORVEL_DISP_API int diVBOShEdge_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOShEdge_Delete(const char* name, int id);
MORVEL_DISP_API int diVBOLineDB_Create(const char* name, int id, const float p[3], const float q[3]);
MORVEL_DISP_API int diVBOLineDB_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOLineDB_Delete(const char* name, int id);
// Angles in radians, counter-clockwise, in the frame's x-y plane.
MORVEL_DISP_API int diVBOArc_Create(const char* name, int id, const _Dmatrix3* frame, double radius,
                                    double start, double end);
MORVEL_DISP_API int diVBOArc_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOArc_Delete(const char* name, int id);

// Segments of the module-wide list: ids -1, -2, ... from diVBOLine_Idx
// (0 when the list cannot grow), valid until diVBOLine_Clear. Create and
// CreateEmpty answer 0 and do nothing for an id that names no slot.
MORVEL_DISP_API int diVBOLine_Idx();
MORVEL_DISP_API int diVBOLine_Create(int id, const float p[3], const float q[3]);
MORVEL_DISP_API int diVBOLine_CreateEmpty(int id);
MORVEL_DISP_API int diVBOLine_Draw(int id);
MORVEL_DISP_API void diVBOLine_Delete(int id);
MORVEL_DISP_API void diVBOLine_Clear();

// ---- Pins --------------------------------------------------------------------

// The host's pin: shaded triangles with normals and line segments. A stored
// pin takes the contents over: after its upload the three vectors are empty.
struct _Dpin {
    std::vector<float> faceVertices;    // x, y, z, nx, ny, nz a vertex
    std::vector<uint32_t> faceIndices;  // three a triangle
    std::vector<float> lineVertices;    // x, y, z a segment end
};

// Each pin buffer draws only in its own passes: faces in face pass 1 (and,
// in the analysis display, in the facet passes but 3 and 4), lines in wire
// pass 15 of the wire display. 0; 1 while buffers are off, when the buffer
// manager refuses the pin or for indices past the face vertices (the
// record then stays as it was).
MORVEL_DISP_API int diVBOPinList_Create(const char* name, int id, _Dpin& pin);
MORVEL_DISP_API int diVBOPinList_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOPinList_Delete(const char* name, int id);
// The name's highlight, kept under id 1: line floats (three a vertex) and
// face floats (six a vertex, unindexed triangles); the host keeps its arrays.
MORVEL_DISP_API int diVBOPinHili_Create(const char* name, int lineCount, const float* lines, int faceCount,
                                        const float* faces);
// 1 without drawing while the bounding-box device is installed.
MORVEL_DISP_API int diVBOPinHili_Draw(const char* name);
MORVEL_DISP_API void diVBOPinHili_Delete(const char* name);
// Faces drawn from a buffer that lives only during the call; the first
// argument is not read.
MORVEL_DISP_API int diVBOPinPreHili_Draw(const void* unused, int faceCount, const float* faces);

// ---- Pin picks -----------------------------------------------------------------
// Identifier images of a pin: every face triangle, triangle edge or vertex
// is drawn with its own identifier, first, first + 1, ..., which the pick
// shader writes exactly as the colour r + 256 g + 65536 b. The buffers live
// by pick id until diVBOPinPickList_Clear. The loads take count floats,
// three a vertex, three vertices a triangle; they answer 1 while buffers are
// off, and 1 with nothing changed (alert 210) when an identifier would not
// be a whole number in 0 to 16777215, or (alert 211) when an edge load does
// not hold whole triangles; else 0.
MORVEL_DISP_API int diVBOPinPickList_LoadFrontFaceData(int pickId, int count, const float* floats, float first);
MORVEL_DISP_API int diVBOPinPickList_LoadFrontEdgeData(int pickId, int count, const float* floats, float first);
MORVEL_DISP_API int diVBOPinPickList_LoadFrontPntData(int pickId, int count, const float* floats, float first);
// 0 after drawing; 1 under the draw guard or for an id without a loaded buffer.
MORVEL_DISP_API int diVBOPinPickList_Draw(int pickId);
MORVEL_DISP_API void diVBOPinPickList_Clear();

// ---- STL meshes -----------------------------------------------------------------

// A large triangle mesh under (name, id), in chunks with their own boxes and
// positions, each chunk's triangles given at several levels of detail. The
// host builds it in this order: Create; AddVertex once per chunk;
// AddTolerance once per level; then for each level and, within it, each
// chunk, the chunk's triangles (AddTriangle) and one AddElements. The draw
// takes the level that the pixel tolerance allows at the view's scale and
// skips the chunks outside the view.

// An empty mesh (replacing an STL mesh there); only the record's vertex
// count is read: below 3 nothing is made (0). 1 when the buffer manager
// refuses it.
MORVEL_DISP_API int diVBOSTL_Create(const char* name, int id, const _DfaceMesh* record);
// One chunk: its box and its vertices (float positions). 0.
MORVEL_DISP_API int diVBOSTL_AddVertex(const char* name, int id, const TsLim3* chunkBox, const _DfaceMesh* record);
// The tolerance of the next level. 0.
MORVEL_DISP_API int diVBOSTL_AddTolerance(const char* name, int id, double tolerance);
// Three indices into the chunk's vertices, onto the module's staging list. 0.
MORVEL_DISP_API int diVBOSTL_AddTriangle(uint32_t i0, uint32_t i1, uint32_t i2);
// The staging list becomes the triangles of the next (level, chunk) and is
// emptied; a record of fewer than 3 vertices adds nothing. Triangles that
// are missing or index past their chunk's vertices leave their place empty
// (drawn as nothing), so that the places after them keep their meaning. 0.
MORVEL_DISP_API int diVBOSTL_AddElements(const char* name, int id, const _DfaceMesh* record);
// 1 drawn; 0 under the draw guard or without an STL mesh there.
MORVEL_DISP_API int diVBOSTL_Draw(const char* name, int id);
MORVEL_DISP_API void diVBOSTL_Delete(const char* name, int id);

// ---- Machining meshes -----------------------------------------------------------------

// One triangle of the host's machining lists (a core list of 96-byte
// elements); the normal is the facet's, for all three vertices.
struct TsStlCamTriangle {
    double p0[3], p1[3], p2[3];
    double normal[3];
};
static_assert(sizeof(TsStlCamTriangle) == 96);

// Slots of the module-wide machining list, by negative id (slot ~id).
MORVEL_DISP_API int diVBOSTLCAM_Idx();
// Builds the slot's buffer from a list of TsStlCamTriangle, replacing the
// one there; nothing for a non-negative id, a null or empty list or a slot
// not yet made. A list of another element size stores an empty buffer. 0.
MORVEL_DISP_API int diVBOSTLCAM_Create(int id, const TsTqList* list);
MORVEL_DISP_API void diVBOSTLCAM_Delete(int id);
// The buffer's draw (positions and normals as triangles, no pass test); 0
// under the draw guard, for a non-negative id or an empty slot.
MORVEL_DISP_API int diVBOSTLCAM_Draw(int id);
// 1 after copying the slot's box into box; 0 without a buffer there.
MORVEL_DISP_API int diVBOSTLCAM_Limits(int id, _Dlimit3* box);
// Every slot's buffer; the shut-down calls it while the context is current.
MORVEL_DISP_API void diVBOSTLCAM_Clear();

// ---- Composite sets ---------------------------------------------------------------
// Every kind of item of one host object under one set id (from 1; freed ids
// are reused, the most recent first). New, adds in any order, LoadData,
// then Draw in every pass: lines, edges, shaded edges, cuts, arcs, points
// and triangle lists draw in wire pass 15 (and 17 with the wire-through-
// face flag), faces in face passes 1, 3 and 13, images in the facet
// passes. Arcs, circles and triangle lists are uploaded when added, the
// rest by LoadData; adds after a load go up with the next load. The adds
// answer 1 for an id that names no set (and those that upload, without a
// current GL context), else 0.
MORVEL_DISP_API int diVBOSet_New();
MORVEL_DISP_API int diVBOSet_AddLine3(int set, const _Dline3* record);
MORVEL_DISP_API int diVBOSet_AddLine2(int set, const _Dline2* record);
// count points of five doubles: x, y, z, u, v; the group takes the colour
// of its first cut line.
MORVEL_DISP_API int diVBOSet_AddCut(int set, const DwireAt* attr, int count, const double* points);
MORVEL_DISP_API int diVBOSet_AddArc3(int set, const _Darc3* record);
MORVEL_DISP_API int diVBOSet_AddCircle(int set, const _Dcircle2* record);
// Drawn only for the modes 4, 5 and 6 (triangles, strips, fans).
MORVEL_DISP_API int diVBOSet_AddTriag(int set, const _Dtriag2* record);
MORVEL_DISP_API int diVBOSet_AddPoint3(int set, const _Dpoint3* record);
MORVEL_DISP_API int diVBOSet_AddFace(int set, int id1, int id2, int id3, const _DfaceMesh* face);
MORVEL_DISP_API int diVBOSet_AddShEdge(int set, int flag, const _DtriEdge* edges);
MORVEL_DISP_API int diVBOSet_AddEdge(int set, const DwireAt* attr, int count, const float* points);
// The set keeps its own copy of the record and of its image name: the host
// keeps (and frees) its own.
MORVEL_DISP_API int diVBOSet_AddImage(int set, const _DtextureQuad3* record);
MORVEL_DISP_API void diVBOSet_LoadData(int set);
// 1 drawn or nothing to draw in this pass; 0 under the draw guard, for a
// bad id, or when a member asks to be drawn another way.
MORVEL_DISP_API int diVBOSet_Draw(int set);
MORVEL_DISP_API void diVBOSet_Delete(int set);
MORVEL_DISP_API void diVBOSet_WireTruFace(int set, int flag);

// ---- Quad patches ---------------------------------------------------------------
// A rectangle of 128 x 128 patches of four vertices (position, normal +z,
// texture coordinates in the curvature slot), drawn as GL_PATCHES for the
// host's tessellation shaders, in slots of a module-wide list by negative
// id (-1, -2, ... from diVBOQuadPatch_Idx, 0 when the list cannot grow).

MORVEL_DISP_API int diVBOQuadPatch_Idx();
// Replaces the slot's rectangle: its corner at the frame's translation (the
// rotation is not applied), width along x, height along y. sizeHint is not
// needed: the grid has a fixed size. 0; nothing for an id that names no slot.
MORVEL_DISP_API int diVBOQuadPatch_Create(int id, unsigned sizeHint, const _Dmatrix3* frame, float width,
                                          float height);
MORVEL_DISP_API void diVBOQuadPatch_Delete(int id);
// 0 under the draw guard, for an empty slot or when the GL has no
// tessellation stages; else 1. The bound 2D texture is filtered linearly.
MORVEL_DISP_API int diVBOQuadPatch_Draw(int id);
MORVEL_DISP_API void diVBOQuadPatch_Clear();
