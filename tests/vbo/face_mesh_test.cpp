// Packing of face records: the triangles of strips and fans, index offsets,
// facet normals, curvature maxima, texture layout and the refusals of
// records whose indices do not fit, read back from the GPU where it counts.
#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

#include <climits>

namespace {

using namespace morvel::test;
using vbo::MeshForm;

// Five vertices on a line in x (positions only matter for normals).
std::unique_ptr<HostFace> fiveVertexFace(std::vector<int32_t> runs, int count)
{
    // The record is filled last, once the vectors and the count are in place, so a test that
    // changes a vector afterwards has to call record() again before it reads rec.
    auto f = std::make_unique<HostFace>();
    // x equals the vertex number, which lets a test recognise a vertex by its x; y runs 0, 1, 1,
    // 0, 1, so the points do not all lie on one line.
    for (int i = 0; i < 5; ++i)
        f->positions.insert(f->positions.end(), {float(i), float(i * i % 3), 0});
    f->normals.assign(15, 0.0f);
    f->indices = std::move(runs);
    f->rec.count = count;
    f->record();
    return f;
}

// One conversion case: runs holds each run as a signed length followed by that many indices,
// positive for a strip and negative for a fan, and count is the number of runs, not of indices.
struct TriCase {
    const char* name;
    std::vector<int32_t> runs;
    int count;
    std::vector<uint32_t> triangles;
};

TEST(FaceMeshPacking, StripsAndFansGiveGlTriangles)
{
    // Every second triangle of a strip has its first two indices swapped to keep the winding: 0 1
    // 2 3 4 gives 0 1 2, then 2 1 3 instead of 1 2 3, then 2 3 4. A fan repeats its first index in
    // each triangle. The expected lists fix the order inside a triangle too, since that order
    // decides which side is the front.
    const TriCase cases[] = {
        {"strip of 5", {5, 0, 1, 2, 3, 4}, 1, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {"fan of 5", {-5, 0, 1, 2, 3, 4}, 1, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"fan then strip", {-3, 4, 0, 1, 3, 1, 2, 3}, 2, {4, 0, 1, 1, 2, 3}},
        {"run of two makes nothing", {2, 0, 1, 3, 2, 3, 4}, 2, {2, 3, 4}},
    };
    for (const TriCase& c : cases) {
        auto f = fiveVertexFace(c.runs, c.count);
        // The conversion walks from one run length to the next, so a record that fails the check
        // ends the test here instead of being converted.
        ASSERT_TRUE(vbo::faceMeshValid(f->rec, MeshForm::Runs)) << c.name;
        std::vector<uint32_t> tris;
        vbo::faceMeshToTriangles(f->rec, MeshForm::Runs, tris);
        EXPECT_EQ(tris, c.triangles) << c.name;
    }
}

TEST(FaceMeshPacking, SecondFaceIsOffsetByTheVerticesAlreadyPacked)
{
    // Ten vertices are already packed, so the new face's indices 0, 1, 2 must come out as 10, 11,
    // 12.
    std::vector<float> vertices(10 * vbo::kFaceVertexFloats, 0.0f);
    std::vector<uint32_t> indices;
    auto f = fiveVertexFace({3, 0, 1, 2}, 1);
    double k = 0, h = 0;
    // The box starts inside out, each minimum above its maximum, so that the first vertex replaces
    // both.
    _Dlimit3 box{1e12f, -1e12f, 1e12f, -1e12f, 1e12f, -1e12f};
    vbo::faceMeshToArrays(f->rec, MeshForm::Runs, true, true, k, h, box, vertices, indices);
    EXPECT_EQ(indices, (std::vector<uint32_t>{10, 11, 12}));
    // All five vertices of the record are appended, though the triangle uses three; xmax is
    // likewise 4, from vertex 4, which no index names.
    EXPECT_EQ(vertices.size(), size_t(15 * vbo::kFaceVertexFloats));
    EXPECT_FLOAT_EQ(box.xmax, 4.0f);
}

TEST(FaceMeshPacking, CurvatureMaximaAreGaussianAndMeanMagnitudes)
{
    auto f = fiveVertexFace({3, 0, 1, 2}, 1);
    // One pair of principal curvatures per vertex. Vertex 0 gives the product -6 and the mean
    // -0.5, vertex 1 gives 0.25 and 0.5, so the maxima 6 and 0.5 come out only if magnitudes are
    // compared.
    f->curvatures = {2, -3, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0};
    f->record();
    std::vector<float> v;
    std::vector<uint32_t> i;
    double k = 0, h = 0;
    _Dlimit3 box{};
    vbo::faceMeshToArrays(f->rec, MeshForm::Runs, true, true, k, h, box, v, i);
    EXPECT_DOUBLE_EQ(k, 6.0);
    EXPECT_DOUBLE_EQ(h, 0.5);
    // k1, k2 sit at floats 6 and 7 of the vertex.
    EXPECT_FLOAT_EQ(v[6], 2.0f);
    EXPECT_FLOAT_EQ(v[7], -3.0f);
}

TEST(FaceMeshPacking, FacetNormalsFollowTheRunsAndDegenerateOnesStayZero)
{
    // Fan then strip: the strip's normals come from the word after the fan.
    auto f = std::make_unique<HostFace>();
    // The fan is a right triangle in the plane z = 0, wound to give +z. The strip's three vertices
    // coincide at (5, 5, 5), so its cross product has no length to divide by and must not turn
    // into NaN.
    f->positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    f->indices = {-3, 0, 1, 2, 3, 3, 4, 5};
    f->rec.count = 2;
    f->record();
    std::vector<float> n(18, 7.0f);
    std::fill(n.begin(), n.end(), 0.0f);
    vbo::faceMeshNormals(f->rec, MeshForm::Runs, n.data());
    for (int v = 0; v < 3; ++v)
        EXPECT_FLOAT_EQ(n[3 * v + 2], 1.0f) << v;
    for (int k = 9; k < 18; ++k)
        EXPECT_FLOAT_EQ(n[k], 0.0f) << k;
}

TEST(FaceMeshPacking, NegativeTextureComponentsCountByMagnitude)
{
    // Five vertices with two components each make the ten floats expected; the sign of the
    // component count must not reach the size.
    auto f = fiveVertexFace({3, 0, 1, 2}, 1);
    f->rec.texComponents = -2;
    f->texCoords.assign(10, 0.25f);
    f->record();
    std::vector<float> t;
    vbo::faceMeshTexcoords(f->rec, t);
    EXPECT_EQ(t.size(), 10u);
}

TEST(FaceMeshPacking, RecordsWhoseIndicesDoNotFitAreRefused)
{
    // count is the number of runs or of triangles, depending on form.
    struct Bad {
        const char* name;
        std::vector<int32_t> indices;
        int count;
        MeshForm form;
        bool valid;
    };
    // With five vertices, 4 is the highest index that fits. INT_MIN is a case of its own because
    // its magnitude does not fit in an int32_t. The sound triangle list shows that the check does
    // not simply refuse everything.
    const Bad cases[] = {
        {"index past the vertices", {3, 0, 1, 5}, 1, MeshForm::Runs, false},
        {"negative index", {-3, 0, -1, 2}, 1, MeshForm::Runs, false},
        {"run length INT_MIN", {INT_MIN, 0, 1, 2}, 1, MeshForm::Runs, false},
        {"triangle index past the vertices", {0, 1, 2, 3, 4, 9}, 2, MeshForm::Triangles, false},
        {"triangle list", {0, 1, 2, 2, 3, 4}, 2, MeshForm::Triangles, true},
        {"negative count", {3, 0, 1, 2}, -1, MeshForm::Runs, false},
    };
    for (const Bad& c : cases) {
        auto f = fiveVertexFace(c.indices, c.count);
        EXPECT_EQ(vbo::faceMeshValid(f->rec, c.form), c.valid) << c.name;
    }
    auto f = fiveVertexFace({3, 0, 1, 2}, 1);
    f->rec.positions = nullptr;
    EXPECT_FALSE(vbo::faceMeshValid(f->rec, MeshForm::Runs));
    // Filling the record again brings the positions back, so the next refusal can only come from
    // the texture coordinates.
    f->record();
    f->rec.texComponents = 2;  // promised coordinates that are not there
    EXPECT_FALSE(vbo::faceMeshValid(f->rec, MeshForm::Runs));
}

// What a face buffer holds on the GPU.
class FacePackingGl : public VboTest {
protected:
    // The size is asked of GL rather than passed in, so a buffer that is too long or too short
    // shows up in the comparison. The size of T must divide the buffer's size, and the target is
    // left unbound.
    template <class T>
    std::vector<T> readBack(GLenum target, GLuint name)
    {
        glBindBuffer(target, name);
        GLint bytes = 0;
        glGetBufferParameteriv(target, GL_BUFFER_SIZE, &bytes);
        std::vector<T> out(size_t(bytes) / sizeof(T));
        glGetBufferSubData(target, 0, bytes, out.data());
        glBindBuffer(target, 0);
        return out;
    }
};

TEST_F(FacePackingGl, InterleavedVerticesAndIndicesReadBack)
{
    auto f = fiveVertexFace({5, 0, 1, 2, 3, 4}, 1);
    f->curvatures = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    f->record();
    HbDi::FaceVBO face(1, f->record());
    ASSERT_NE(face.vertexBuffer, 0u);
    EXPECT_EQ(readBack<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, face.indexBuffer),
              (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}));
    const auto v = readBack<float>(GL_ARRAY_BUFFER, face.vertexBuffer);
    // Eight floats per vertex, three of position, three of normal and two of curvature, put vertex
    // 3 at float 24 and its curvatures at 30 and 31. The assertion guards the indexing below.
    ASSERT_EQ(v.size(), 40u);
    // Vertex 3: position (3, 0, 0), normal as given, curvatures 7, 8.
    EXPECT_FLOAT_EQ(v[24], 3.0f);
    EXPECT_FLOAT_EQ(v[30], 7.0f);
    EXPECT_FLOAT_EQ(v[31], 8.0f);
    // Both maxima come from the last vertex: 9 * 10 = 90 and (9 + 10) / 2 = 9.5.
    EXPECT_DOUBLE_EQ(face.maxK, 90.0);
    EXPECT_DOUBLE_EQ(face.maxH, 9.5);
}

TEST_F(FacePackingGl, TriangleSetRecordIsPackedAsATriangleList)
{
    // As runs, these indices would read a strip of 2 and then a run of length 3.
    auto f = fiveVertexFace({2, 0, 3, 1, 3, 4}, 2);
    HbDi::FaceVBO face(1, f->record(), MeshForm::Triangles);
    EXPECT_EQ(readBack<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, face.indexBuffer),
              (std::vector<uint32_t>{2, 0, 3, 1, 3, 4}));
}

TEST_F(FacePackingGl, RefusedRecordLeavesTheBufferEmpty)
{
    // Index 7 is past the five vertices, so the constructor must make no GL buffer, and a draw of
    // the empty object answers 0.
    auto f = fiveVertexFace({3, 0, 1, 7}, 1);
    HbDi::FaceVBO face(1, f->record());
    EXPECT_EQ(face.vertexBuffer, 0u);
    EXPECT_EQ(face.draw(), 0);
}

}  // namespace
