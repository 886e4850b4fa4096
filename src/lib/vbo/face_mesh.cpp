// Packing of the host's face records into the GPU form: interleaved
// vertices, 32-bit triangle indices and a separate texture array.
#include <morvel/disp/maths.h>

#include "vbo/vbo_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace vbo {
namespace {

// Calls fn(a, b, c, newest, first) for every triangle in order. In run form
// `newest` is the vertex the triangle adds to its strip or fan and `first`
// marks a run's first triangle; a triangle list makes every triangle first.
template <class Fn>
void forEachTriangle(const _DfaceMesh& face, MeshForm form, Fn&& fn)
{
    const int32_t* idx = face.indices;
    if (form == MeshForm::Triangles) {
        for (int t = 0; t < face.count; ++t) {
            // Widened before the multiplications, so large offsets are computed in size_t.
            const int32_t* v = idx + 3 * size_t(t);
            fn(v[0], v[1], v[2], v[2], true);
        }
        return;
    }
    size_t pos = 0;
    for (int r = 0; r < face.count; ++r) {
        // Each run starts with its length: positive for a strip, negative for a fan. The array 4,
        // 0, 1, 2, 3, -4, 4, 5, 6, 7 gives the strip triangles (0, 1, 2) and (2, 1, 3), then the
        // fan triangles (4, 5, 6) and (4, 6, 7).
        const int n = idx[pos];
        const int m = std::abs(n);
        const int32_t* v = idx + pos + 1;
        if (n > 0) {
            for (int k = 0; k + 2 < m; ++k) {
                // Every second strip triangle swaps its first two corners; without that its
                // winding, and with it the facet normal, would flip.
                if (k % 2 == 0)
                    fn(v[k], v[k + 1], v[k + 2], v[k + 2], k == 0);
                else
                    fn(v[k + 1], v[k], v[k + 2], v[k + 2], false);
            }
        } else {
            // All fan triangles share the first vertex.
            for (int k = 1; k + 1 < m; ++k)
                fn(v[0], v[k], v[k + 1], v[k + 1], k == 1);
        }
        // Steps over the length entry and its vertices, also for runs too short to make a
        // triangle.
        pos += 1 + size_t(m);
    }
}

// The triangles the walk below will make, from the run lengths alone.
size_t triangleCount(const _DfaceMesh& face, MeshForm form)
{
    if (form == MeshForm::Triangles)
        return size_t(face.count);
    size_t triangles = 0, pos = 0;
    for (int r = 0; r < face.count; ++r) {
        const size_t m = size_t(std::abs(face.indices[pos]));
        // The test also guards the unsigned subtraction, which would wrap for runs of 0 or 1
        // vertices.
        if (m > 2)
            triangles += m - 2;
        pos += 1 + m;
    }
    return triangles;
}

// Grows the array by count elements and answers where they begin. Capacity
// at least doubles when it must grow, so that a group filled by many small
// faces is copied a bounded number of times rather than once a face.
template <class T>
T* appendSpace(std::vector<T>& array, size_t count)
{
    const size_t size = array.size();
    // With capacity 100 and size 90, adding 20 reserves 200; adding 300 reserves the 390 needed.
    if (size + count > array.capacity())
        array.reserve(std::max(size + count, 2 * array.capacity()));
    array.resize(size + count);
    return array.data() + size;
}

bool indexFits(int32_t i, int vertexCount) { return i >= 0 && i < vertexCount; }

}  // namespace

bool faceMeshValid(const _DfaceMesh& face, MeshForm form)
{
    // The other functions here read positions and indices without checks, so a face has to pass
    // this test first.
    if (face.count < 0 || face.vertexCount < 0)
        return false;
    if (face.vertexCount > 0 && !face.positions)
        return false;
    if (face.texComponents != 0 && face.vertexCount > 0 && !face.texCoords)
        return false;
    // A face without triangles or runs is valid even if it has no index array.
    if (face.count == 0)
        return true;
    if (!face.indices)
        return false;
    if (form == MeshForm::Triangles) {
        // Keeps three indices per triangle within int range; the largest count accepted is
        // 715827882.
        if (face.count > INT_MAX / 3)
            return false;
        for (size_t i = 0; i < 3 * size_t(face.count); ++i)
            if (!indexFits(face.indices[i], face.vertexCount))
                return false;
        return true;
    }
    size_t pos = 0;
    for (int r = 0; r < face.count; ++r) {
        const int n = face.indices[pos];
        // This value has no positive counterpart in int, so std::abs could not be applied to it.
        if (n == INT_MIN)
            return false;
        const int m = std::abs(n);
        // Starts at 1 because entry 0 of the run is its length, not a vertex.
        for (int k = 1; k <= m; ++k)
            if (!indexFits(face.indices[pos + k], face.vertexCount))
                return false;
        pos += 1 + size_t(m);
    }
    return true;
}

void faceMeshNormals(const _DfaceMesh& face, MeshForm form, float* normals)
{
    const float* p = face.positions;
    forEachTriangle(face, form, [&](int a, int b, int c, int newest, bool first) {
        const float* pa = p + 3 * size_t(a);
        const float* pb = p + 3 * size_t(b);
        const float* pc = p + 3 * size_t(c);
        const float u[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
        const float w[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
        // The cross product of two triangle sides. Corners (0, 0, 0), (1, 0, 0) and (0, 1, 0) give
        // (0, 0, 1), so counterclockwise triangles face the viewer.
        float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        diV3NormalizeF(n);
        auto write = [&](int v) {
            for (int k = 0; k < 3; ++k) normals[3 * size_t(v) + k] = n[k];
        };
        // Within a run each later triangle sets only its new vertex, so the earlier ones keep
        // their normals. In the strip 0, 1, 2, 3 the first triangle sets 0 to 2 and the second
        // only 3. A vertex used again by another run or list triangle takes the last normal
        // written.
        if (first) {
            write(a);
            write(b);
            write(c);
        } else {
            write(newest);
        }
    });
}

size_t faceMeshTriangles(const _DfaceMesh& face, MeshForm form) { return triangleCount(face, form); }

void faceMeshWrite(const _DfaceMesh& face, MeshForm form, bool withNormals, bool withCurvatures, double& maxK,
                   double& maxH, _Dlimit3& box, uint32_t base, float* out, uint32_t* tri)
{
    const size_t n = size_t(face.vertexCount);
    std::vector<float> facetNormals;
    const float* normals = face.normals;
    if (withNormals && !normals) {
        // Zeroed because vertices that no triangle uses get no normal from the walk.
        facetNormals.assign(3 * n, 0.0f);
        faceMeshNormals(face, form, facetNormals.data());
        normals = facetNormals.data();
    }
    // Grown as a local copy and written back after the loop; limits passed in from earlier faces
    // are kept.
    _Dlimit3 b = box;
    for (size_t v = 0; v < n; ++v) {
        const float* p = face.positions + 3 * v;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        // Comparisons rather than fmin: a NaN coordinate leaves the box as it is.
        if (p[0] < b.xmin) b.xmin = p[0];
        if (p[0] > b.xmax) b.xmax = p[0];
        if (p[1] < b.ymin) b.ymin = p[1];
        if (p[1] > b.ymax) b.ymax = p[1];
        if (p[2] < b.zmin) b.zmin = p[2];
        if (p[2] > b.zmax) b.zmax = p[2];
        out += 3;
        if (withNormals) {
            const float* q = normals + 3 * v;
            out[0] = q[0];
            out[1] = q[1];
            out[2] = q[2];
            out += 3;
        }
        // Without curvature data zeros are written, so every vertex keeps the same stride within
        // the array.
        if (withCurvatures) {
            float k1 = 0, k2 = 0;
            if (face.curvatures) {
                k1 = face.curvatures[2 * v];
                k2 = face.curvatures[2 * v + 1];
                // The maxima are of the absolute product and the absolute mean: 0.5 and -0.2 give
                // 0.1 and 0.15. They only grow, so a caller can carry them across faces.
                const double k = std::fabs(double(k1 * k2));
                const double h = std::fabs(double(k1 + k2) * 0.5);
                if (k > maxK) maxK = k;
                if (h > maxH) maxH = h;
            }
            out[0] = k1;
            out[1] = k2;
            out += 2;
        }
    }
    box = b;
    // The base moves the face's own indices to where its vertices begin in the shared array: with
    // base 100, triangle (0, 1, 2) becomes (100, 101, 102).
    forEachTriangle(face, form, [&](int a, int b2, int c, int, bool) {
        tri[0] = base + uint32_t(a);
        tri[1] = base + uint32_t(b2);
        tri[2] = base + uint32_t(c);
        tri += 3;
    });
}

void faceMeshToArrays(const _DfaceMesh& face, MeshForm form, bool withNormals, bool withCurvatures,
                      double& maxK, double& maxH, _Dlimit3& box, std::vector<float>& vertices,
                      std::vector<uint32_t>& indices)
{
    const uint32_t base = uint32_t(vertices.size() / kFaceVertexFloats);
    // Must match what faceMeshWrite emits: 3 floats for the position alone, 6 with normals, 5 with
    // curvatures, 8 with both.
    const size_t stride = 3 + (withNormals ? 3 : 0) + (withCurvatures ? 2 : 0);
    float* out = appendSpace(vertices, size_t(face.vertexCount) * stride);
    // Growing this array cannot invalidate the vertex pointer above, which points into a different
    // vector. The count must equal the number of triangles the walk writes.
    uint32_t* tri = appendSpace(indices, 3 * triangleCount(face, form));
    faceMeshWrite(face, form, withNormals, withCurvatures, maxK, maxH, box, base, out, tri);
}

void faceMeshToTriangles(const _DfaceMesh& face, MeshForm form, std::vector<uint32_t>& indices)
{
    // No base is added: these indices stay relative to the face's own vertices.
    forEachTriangle(face, form, [&](int a, int b, int c, int, bool) {
        indices.push_back(uint32_t(a));
        indices.push_back(uint32_t(b));
        indices.push_back(uint32_t(c));
    });
}

void faceMeshTexcoords(const _DfaceMesh& face, std::vector<float>& texCoords)
{
    // The sign is ignored here; only the magnitude says how many floats each vertex has.
    const int components = std::abs(int(face.texComponents));
    if (components == 0 || !face.texCoords)
        return;
    const size_t floats = size_t(face.vertexCount) * size_t(components);
    texCoords.insert(texCoords.end(), face.texCoords, face.texCoords + floats);
}

}  // namespace vbo
