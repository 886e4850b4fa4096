// Facet, triangle and strip primitives of both display spaces against the
// recording device.
#include "prim_test.h"

#include <morvel/disp/pick.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/vbo.h>

namespace prim_test {
namespace {

using Facets = PrimTest;

// Vertex i sits at x = i (model), so a device x names the vertex.
std::vector<float> line_of_vertices(int n)
{
    std::vector<float> p;
    // The y alternates between 0 and 1 so that no three successive vertices lie on one line:
    // vertices 0, 1 and 2 are (0,0), (1,1) and (2,0).
    for (int i = 0; i < n; ++i)
        p.insert(p.end(), {float(i), float(i % 2), 0.0f});
    return p;
}

// Turns captured device pairs back into vertex numbers. Only the x of each pair is read, and the
// expected projection is x = 200 + 2i: a device x of 206 gives 3.5, cut to 3. The added half
// rounds away small projection errors.
std::vector<int> vertexOrder(const std::vector<float>& pairs)
{
    std::vector<int> out;
    for (size_t k = 0; k < pairs.size(); k += 2)
        out.push_back(int((pairs[k] - 200.0f) / 2.0f + 0.5f));
    return out;
}

// The record keeps pointers into the caller's vectors, so both must outlive it. The count is of
// triangles or of runs, whichever the indices hold. Normals and colours stay null, and a test that
// needs them sets them afterwards.
_DfaceMesh mesh(const std::vector<float>& positions, const std::vector<int32_t>& indices, int count)
{
    _DfaceMesh m{};
    m.precision = 1;
    m.count = count;
    m.vertexCount = int32_t(positions.size() / 3);
    m.indices = indices.data();
    m.positions = positions.data();
    m.attributes.flags = 0x08;  // no box check
    return m;
}

TEST_F(Facets, StripOutlinesCoverEveryEdgeInOneRun)
{
    const auto pos = line_of_vertices(6);
    // A run is its length followed by that many indices, and a negative length marks a fan: strips
    // of 3, 4 and 5 vertices here, with a fan of 3 in second place.
    const std::vector<int32_t> runs = {3, 0, 1, 2, -3, 0, 1, 2, 4, 0, 1, 2, 3, 5, 0, 1, 2, 3, 4};
    _DfaceMesh m = mesh(pos, runs, 4);
    pub().displayMode = 1;
    EXPECT_EQ(drTriStrip3(nullptr, 0, &m), 0);
    ASSERT_EQ(captured().polylines.size(), 3u);  // the fan is skipped
    EXPECT_EQ(vertexOrder(captured().polylines[0]), (std::vector<int>{1, 0, 2, 1}));
    // Five edges for two triangles, 1-0, 0-2, 2-3, 3-1 and 1-2, each drawn once. The path goes out
    // over the even vertices, back over the odd ones, then zigzags between them; a strip of n
    // vertices has 2n - 3 edges.
    EXPECT_EQ(vertexOrder(captured().polylines[1]), (std::vector<int>{1, 0, 2, 3, 1, 2}));
    EXPECT_EQ(vertexOrder(captured().polylines[2]), (std::vector<int>{1, 0, 2, 4, 3, 1, 2, 3}));
}

TEST_F(Facets, AHitOnATriangleSetReportsTheEdgeAndLeavesTheTriangle)
{
    // Ten triangles (t, t+1, t+2) need 12 vertices, the last one being 9, 10, 11.
    const auto pos = line_of_vertices(12);
    std::vector<int32_t> idx;
    for (int t = 0; t < 10; ++t)
        idx.insert(idx.end(), {t, t + 1, t + 2});
    _DfaceMesh m = mesh(pos, idx, 10);
    pub().displayMode = 1;
    captured().hitPolyline = 7;
    captured().hitSegment = 2;  // the second edge
    pub().pickMode = DI_PICK_TOUCH;
    EXPECT_EQ(drTriSet3(nullptr, 0, &m), 3);
    EXPECT_EQ(pub().pickResult, 7);
    // Each triangle is one polyline and they count from 0, so a hit on number 7 ends the walk
    // after eight.
    EXPECT_EQ(captured().polylines.size(), 8u);

    // Modes 1 and 2 go on, and keep the last triangle hit.
    captured() = Captured{};
    captured().hitPolyline = 4;
    captured().hitSegment = 1;
    pub().pickMode = DI_PICK_INSIDE;
    EXPECT_EQ(drTriSet3(nullptr, 0, &m), 0);
    // All ten are still visited although number 4 was hit, and the answer is 0, so the hit shows
    // only in pickResult.
    EXPECT_EQ(captured().polylines.size(), 10u);
    EXPECT_EQ(pub().pickResult, 4);
}

TEST_F(Facets, DisplayModesDecideWhatTheProjectedEntriesDraw)
{
    const auto pos = line_of_vertices(3);
    const std::vector<int32_t> tri = {0, 1, 2};
    _DfaceMesh m = mesh(pos, tri, 1);
    // Three vertices of six floats, each a position followed by its normal (0, 0, 1).
    float facet[18] = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
    _DfacetSet3 fs{};
    fs.head.flags = 0x08;
    fs.count = 1;
    fs.facets = facet;
    // Modes 4 and 5 are where the two entries differ: the mesh is still outlined, the facet set is
    // not.
    struct Case {
        int mode;
        bool facets, mesh;
    } cases[] = {{0, false, false}, {1, true, true}, {2, true, true}, {3, false, false},
                 {4, false, true},  {5, false, true}, {6, true, true}};
    for (const Case& c : cases) {
        pub().displayMode = c.mode;
        rec_->clear();
        drFacetSet3(&fs);
        EXPECT_EQ(rec_->count("polyline"), c.facets ? 1 : 0) << c.mode;
        EXPECT_EQ(rec_->count("setAttributes"), 1) << c.mode;  // sent before the mode test
        rec_->clear();
        drTriSet3(nullptr, 0, &m);
        EXPECT_EQ(rec_->count("polyline"), c.mesh ? 1 : 0) << c.mode;
    }
}

// Host meshes that name vertices they do not have reach no device entry on
// any road that reads a mesh: projected (pick, zoom-all) and three-
// dimensional, wires and faces.
TEST_F(Facets, MeshRecordsNamingMissingVerticesAreReadByNoRoad)
{
    const auto pos = line_of_vertices(3);
    struct Case {
        const char* what;
        bool runs;
        std::vector<int32_t> indices;
        int count;
        // Replaces the count that mesh() derives, so a record can misstate its size while the
        // positions still hold three vertices.
        int vertexCount;
    } cases[] = {
        {"triangle index one past the vertices", false, {0, 1, 3}, 1, 3},
        {"negative triangle index", false, {0, -1, 2}, 1, 3},
        {"negative vertex count", false, {0, 1, 2}, 1, -1},
        {"triangle indices but no vertices", false, {0, 0, 0}, 1, 0},
        {"strip index one past the vertices", true, {3, 0, 1, 3}, 1, 3},
        {"negative strip index", true, {3, 0, -7, 2}, 1, 3},
        {"run length INT_MIN", true, {INT32_MIN, 0, 1, 2}, 1, 3},
        {"fan index far beyond", true, {-3, 0, 1, 1 << 30}, 1, 3},
    };
    // Pairs an entry with the display mode that leads it to one kind of drawing. The flag says
    // whether the entry reads runs or plain index triples.
    struct Road {
        const char* what;
        int displayMode;
        int (*entry)(const char*, int, void*);
        bool runs;
    } roads[] = {
        {"projected set", 1, drTriSet3, false},     {"projected strips", 1, drTriStrip3, true},
        {"3D set, faces", 1, doTriSet3, false},     {"3D strips, faces", 1, doTriStrip3, true},
        {"3D set, wires", 2, doTriSet3, false},     {"3D strips, wires", 2, doTriStrip3, true},
        {"3D set, edges", 5, doTriSet3, false},     {"3D strips, edges", 5, doTriStrip3, true},
    };
    // Normals for all three vertices, so that a missing normal array cannot be what keeps the face
    // roads from drawing.
    std::vector<float> normals(9, 1.0f);
    for (const Road& road : roads) {
        for (const Case& c : cases) {
            // Indices of one layout mean nothing to an entry of the other. Four cases on four
            // roads for each layout give 32 combinations.
            if (c.runs != road.runs)
                continue;
            _DfaceMesh m = mesh(pos, c.indices, c.count);
            m.vertexCount = c.vertexCount;
            m.normals = normals.data();
            pub().displayMode = road.displayMode;
            rec_->clear();
            // A refused record answers 0, so the answer alone does not show the refusal; the
            // recorder's counts below do.
            EXPECT_EQ(road.entry(nullptr, 0, &m), 0) << road.what << ": " << c.what;
            for (const char* e : {"polyline", "pline3", "stripOutlines", "triSet", "triStrips", "silhouettes"})
                EXPECT_EQ(rec_->count(e), 0) << road.what << ": " << c.what << " reached " << e;
        }
    }
}

TEST_F(Facets, ScreenQuadsOnThePickDeviceAreRectanglesCountedFromTheBottom)
{
    // Static because the device entry is a plain function pointer, which a lambda with captures
    // cannot become.
    static std::vector<std::vector<double>> quads;
    quads.clear();
    pub().curDevice = DISP_DEV_PICK;
    pub().devTable.textureQuad = [](const char*, int, float, int, const float* c, double w, double h) {
        quads.push_back({c[0], c[1], w, h});
        return 0;
    };
    _DtextureQuad2 q{};
    q.origin[0] = 50, q.origin[1] = 30;
    q.width = 20, q.height = 10;
    drTextureQuad2(&q);
    q.rotation = 90;
    drTextureQuad2(&q);
    const double h = view().devHeight;
    ASSERT_EQ(quads.size(), 2u);
    // The origin's y is flipped to h - 30, and the height turns negative to match the flipped
    // axis.
    EXPECT_EQ(quads[0], (std::vector<double>{50, h - 30, 20, -10}));
    // At 90 degrees the corner moves left by the quad's height, 50 - 10 = 40, while the extents
    // passed on stay 20 and -10.
    EXPECT_EQ(quads[1], (std::vector<double>{40, h - 30, 20, -10}));
}

// ---- Three-dimensional adapters ----------------------------------------------------

using Adapters = PrimTest;

// The number of the hook call that answers 1. Calls count from 1, so -1 lets a draw run to its
// end.
int gEscapeAfter = -1;
int gEscapeCalls = 0;
int escapeHook()
{
    ++gEscapeCalls;
    return gEscapeCalls == gEscapeAfter ? 1 : 0;
}

TEST_F(Adapters, FacetsReachTheScreenInBatchesWithTheEscapeTestBetween)
{
    std::vector<float> facets(120 * 18, 0.0f);
    _DfacetSet3 fs{};
    fs.head.flags = 0x08;
    fs.count = 120;
    fs.facets = facets.data();
    // The hook is a global and is put back at the end of the test. The checks between are EXPECTs,
    // which go on after a failure, so the restore is still reached.
    auto* savedEsc = TqEscCheck;
    TqEscCheck = escapeHook;
    gEscapeCalls = 0;
    gEscapeAfter = -1;
    pub().displayMode = 1;
    pub().drawPassFlag = 1;  // does not stop the adapters
    EXPECT_EQ(doFacetSet3(&fs), 0);
    EXPECT_EQ(captured().facetBatches, (std::vector<int>{50, 50, 20}));
    // One test after each batch, the last one included.
    EXPECT_EQ(gEscapeCalls, 3);

    captured() = Captured{};
    gEscapeCalls = 0;
    gEscapeAfter = 1;
    EXPECT_EQ(doFacetSet3(&fs), 0);
    // The first hook call comes after 50 facets and stops the rest; the adapter still answers 0.
    EXPECT_EQ(captured().facetBatches, std::vector<int>{50});

    // Mode 4 draws with a fresh depth buffer and the depth test on, and
    // turns the test off after.
    captured() = Captured{};
    // The call counter need not be reset here, since it only grows and cannot reach -1.
    gEscapeAfter = -1;
    pub().displayMode = 4;
    EXPECT_EQ(doFacetSet3(&fs), 0);
    EXPECT_EQ(captured().depthTestDuringFacets, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    TqEscCheck = savedEsc;
}

TEST_F(Adapters, DisplayModesChooseTheDeviceEntry)
{
    const auto pos = line_of_vertices(4);
    const std::vector<int32_t> idx = {0, 1, 2, 1, 2, 3};
    std::vector<float> normals(12, 1.0f);
    _DfaceMesh m = mesh(pos, idx, 2);
    m.normals = normals.data();
    float facet[18] = {};
    _DfacetSet3 fs{};
    fs.head.flags = 0x08;
    fs.count = 1;
    fs.facets = facet;
    struct Case {
        int mode;
        std::vector<std::string> facetCalls, triCalls;
    } cases[] = {
        {1, {"setFaceAttributes", "facets"}, {"setFaceAttributes", "triSet"}},
        {2, {"setAttributes", "pline3"}, {"setAttributes", "pline3", "pline3"}},
        {3, {}, {}},
        {5, {}, {"silhouettes"}},
    };
    for (const Case& c : cases) {
        pub().displayMode = c.mode;
        rec_->clear();
        doFacetSet3(&fs);
        EXPECT_EQ(rec_->calls(), c.facetCalls) << c.mode;
        rec_->clear();
        doTriSet3(nullptr, 0, &m);
        EXPECT_EQ(rec_->calls(), c.triCalls) << c.mode;
    }
}

TEST_F(Adapters, AWireOutlineThatStopsTheDeviceStopsTheSet)
{
    const auto pos = line_of_vertices(5);
    const std::vector<int32_t> idx = {0, 1, 2, 1, 2, 3, 2, 3, 4};
    _DfaceMesh m = mesh(pos, idx, 3);
    static int calls;
    calls = 0;
    pub().devTable.pline3 = [](int, void*) { return ++calls == 2 ? 1 : 0; };
    pub().displayMode = 2;
    // The device's own answer comes back, and the third triangle is never sent.
    EXPECT_EQ(doTriSet3(nullptr, 0, &m), 1);
    EXPECT_EQ(calls, 2);
}

TEST_F(Adapters, HiddenPassesAndMarkersAndSizes)
{
    const auto pos = line_of_vertices(3);
    const std::vector<int32_t> runs = {3, 0, 1, 2};
    _DfaceMesh m = mesh(pos, runs, 1);
    // Stays set for the rest of this test: the hidden pass drops the faces of mode 1 but lets the
    // outlines of mode 2 through.
    pub().drawHidden = 1;
    pub().displayMode = 1;
    doTriStrip3(nullptr, 0, &m);
    EXPECT_EQ(rec_->count("triStrips"), 0);
    pub().displayMode = 2;
    doTriStrip3(nullptr, 0, &m);
    EXPECT_EQ(rec_->count("stripOutlines"), 1);

    static int cubeId;
    cubeId = -1;
    pub().primTable.cube = [](int id, void*) {
        cubeId = id;
        // An answer no other path here gives, so a 7 from doMarker3 shows that style 5 passes on
        // the cube entry's result.
        return 7;
    };
    _Dmarker3 marker{};
    marker.head.style = 4;
    EXPECT_EQ(doMarker3(&marker), 0);
    marker.head.style = 5;
    EXPECT_EQ(doMarker3(&marker), 7);
    EXPECT_EQ(cubeId, TgVBOID_Cube_Standard);

    const float normal = diArrowSize();
    EXPECT_FLOAT_EQ(normal, view().extent * 0.06f);
    // Scaled by the ratio of the side that the tiled set-up scales by.
    pub().osrTiled = 1;
    pub().osrFullWidth = 4000;
    pub().osrTileWidth = 1000;
    pub().osrFullHeight = 2000;
    pub().osrTileHeight = 1000;
    // The ratios are 4000/1000 = 4 across and 2000/1000 = 2 down; the larger one scales. Below
    // they are 1 and 3, and the height decides.
    EXPECT_FLOAT_EQ(diArrowSize(), 4 * normal);
    pub().osrFullWidth = 1000;
    pub().osrFullHeight = 3000;
    EXPECT_FLOAT_EQ(diArrowSize(), 3 * normal);
    pub().osrTileWidth = 0;  // no tile width: no scaling, no division by zero
    EXPECT_FLOAT_EQ(diArrowSize(), normal);
    pub().osrTiled = 0;
}

TEST_F(Adapters, PerVertexColoursAreTestedAsOpaque)
{
    const auto pos = line_of_vertices(3);
    const std::vector<int32_t> tri = {0, 1, 2};
    std::vector<float> colours(9, 0.5f);
    _DfaceMesh m = mesh(pos, tri, 1);
    m.attributes.transparency = 80;
    pub().displayMode = 1;
    diDrawSetupFaceOpaque();  // the opaque pass leaves transparent items out
    doTriSet3(nullptr, 0, &m);
    EXPECT_EQ(rec_->count("triSet"), 0);
    // The only change to the record. With colours per vertex the transparency of 80 no longer
    // keeps it out of the opaque pass.
    m.colors = colours.data();
    doTriSet3(nullptr, 0, &m);
    EXPECT_EQ(rec_->count("triSet"), 1);
}

}  // namespace
}  // namespace prim_test
