// Host records built from fuzz input for the face buffers and the primitive
// tables. The records are honest about their arrays: every array holds what
// the record's counts and links say, so that what a target finds is the
// library reading wrongly, not the harness lying. Counts, run lengths,
// indices, links, numbers, flags and heads are the input's, bad ones
// included (negative counts, indices past the vertices, INT_MIN runs,
// cycles, NaN).
#pragma once

#include <morvel/disp/prim.h>
#include <morvel/disp/screen.h>
#include <morvel/disp/vbo.h>

#include "fuzz_support.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace morvel::fuzz {

// Numbers of a record that reads floats when its precision byte is 1 and
// doubles otherwise; room for both, so that a reader taking the other form
// than the harness meant still stays inside the block.
class Numbers {
public:
    void take(Input& in, size_t count, bool floats)
    {
        store_.assign(std::max<size_t>(count, 1), 0.0);
        const std::vector<float> values = in.array<float>(count);
        for (size_t i = 0; i < values.size(); ++i) {
            if (floats)
                reinterpret_cast<float*>(store_.data())[i] = values[i];
            else
                store_[i] = values[i];
        }
    }
    const void* data() const { return store_.data(); }
    const float* floats() const { return reinterpret_cast<const float*>(store_.data()); }

private:
    std::vector<double> store_;
};

// An index the input gives: mostly one of the vertices, now and then one
// just past them, negative, or any 32-bit value.
inline int32_t takeIndex(Input& in, int vertexCount, bool wide)
{
    if (wide)
        return in.take<int32_t>();
    const uint8_t b = in.byte();
    switch (b) {
    case 255: return -1;
    case 254: return vertexCount;
    case 253: return INT32_MAX;
    default: return vertexCount > 0 ? b % vertexCount : b;
    }
}

struct MeshRecord {
    _DfaceMesh rec{};
    std::vector<int32_t> indices;
    Numbers positions, normals, colors;
    std::vector<float> texCoords, curvatures;
};

enum class Form { Runs, Triangles };

inline void takeMesh(Input& in, Form form, MeshRecord& m)
{
    static const double kNothing[4] = {};
    _DfaceMesh& r = m.rec;
    r = _DfaceMesh{};
    r.attributes = in.take<DshadeAt>();
    const uint8_t shape = in.byte();
    const bool floats = !(shape & 1);
    const bool wide = shape & 16;
    r.precision = floats ? 1 : uint8_t(shape >> 6);
    r.texComponents = int8_t(in.byte());
    int vertices = in.byte() % 40;
    if (shape & 32)
        vertices = -1 - vertices;
    r.vertexCount = vertices;
    const size_t n = size_t(std::max(vertices, 0));
    for (float& f : r.boxMin) f = in.take<float>();
    for (float& f : r.boxMax) f = in.take<float>();

    m.positions.take(in, 3 * n, floats);
    r.positions = (shape & 64) && (shape & 128) ? nullptr : m.positions.floats();
    if (shape & 2) {
        m.normals.take(in, 3 * n, floats);
        r.normals = m.normals.floats();
    }
    if (shape & 4) {
        m.colors.take(in, 3 * n, floats);
        r.colors = m.colors.data();
    }
    const size_t tex = size_t(std::abs(int(r.texComponents)));
    m.texCoords = in.array<float>(tex * n);
    m.texCoords.resize(std::max<size_t>(tex * n, 1));
    r.texCoords = r.texComponents ? m.texCoords.data() : nullptr;
    if (shape & 8) {
        m.curvatures = in.array<float>(2 * n);
        m.curvatures.resize(std::max<size_t>(2 * n, 1));
        r.curvatures = m.curvatures.data();
    }

    m.indices.clear();
    if (form == Form::Triangles) {
        r.count = in.byte() % 24;
        for (int i = 0; i < 3 * r.count; ++i)
            m.indices.push_back(takeIndex(in, vertices, wide));
    } else {
        const int runs = in.byte() % 12;
        r.count = 0;
        for (int k = 0; k < runs; ++k) {
            ++r.count;
            const int32_t given = wide ? in.take<int32_t>() : int8_t(in.byte());
            if (given == INT32_MIN) {
                // Nothing can follow a run whose length has no size.
                m.indices.push_back(given);
                break;
            }
            const int length = std::min(std::abs(given), 64);
            m.indices.push_back(given < 0 ? -length : length);
            for (int i = 0; i < length; ++i)
                m.indices.push_back(takeIndex(in, vertices, wide));
        }
    }
    m.indices.push_back(0);  // never read: keeps the block non-empty
    r.indices = m.indices.data();
    if (r.vertexCount <= 0 && !r.positions)
        r.positions = reinterpret_cast<const float*>(kNothing);
}

// Whether the record keeps the rules of its form, checked here on its own
// so that a target can hold every entry to them: counts not negative, the
// arrays there that the counts need, every index one of the vertices, no
// run of INT_MIN.
inline bool meshValid(const _DfaceMesh& r, Form form)
{
    if (r.count < 0 || r.vertexCount < 0)
        return false;
    if (r.vertexCount > 0 && (!r.positions || (r.texComponents != 0 && !r.texCoords)))
        return false;
    if (r.count > 0 && !r.indices)
        return false;
    auto fits = [&](int32_t i) { return i >= 0 && i < r.vertexCount; };
    size_t at = 0;
    for (int k = 0; k < r.count; ++k) {
        if (form == Form::Triangles) {
            if (!fits(r.indices[at]) || !fits(r.indices[at + 1]) || !fits(r.indices[at + 2]))
                return false;
            at += 3;
            continue;
        }
        const int32_t n = r.indices[at++];
        if (n == INT32_MIN)
            return false;
        for (int i = 0; i < std::abs(n); ++i)
            if (!fits(r.indices[at++]))
                return false;
    }
    return true;
}

// A count of points: mostly small, now and then negative or zero.
inline int takeCount(Input& in, int most)
{
    const uint8_t b = in.byte();
    if (b == 255)
        return -1;
    if (b == 254)
        return INT32_MIN;
    return b % (most + 1);
}

// A 2D or 3D polyline record (_Dpline2, _Dpline3) and its points.
template <typename Record, size_t Dimension> struct PlineRecord {
    Record rec{};
    Numbers points;
};
using Pline2Record = PlineRecord<_Dpline2, 2>;
using Pline3Record = PlineRecord<_Dpline3, 3>;

template <typename Record, size_t Dimension> void takePline(Input& in, PlineRecord<Record, Dimension>& p)
{
    Record& r = p.rec;
    r = Record{};
    r.head = in.take<DwireAt>();
    const uint8_t form = in.byte();
    r.precision = (form & 1) ? 1 : uint8_t(form >> 1);
    r.count = takeCount(in, 64);
    for (float& f : r.boxMin) f = in.take<float>();
    for (float& f : r.boxMax) f = in.take<float>();
    p.points.take(in, Dimension * size_t(std::max(r.count, 0)), r.precision == 1);
    r.points = p.points.data();
}

struct FacetSetRecord {
    _DfacetSet3 rec{};
    std::vector<float> facets;
};

inline void takeFacetSet(Input& in, FacetSetRecord& f)
{
    _DfacetSet3& r = f.rec;
    r = _DfacetSet3{};
    r.head = in.take<DshadeAt>();
    r.count = takeCount(in, 24);
    for (float& v : r.boxMin) v = in.take<float>();
    for (float& v : r.boxMax) v = in.take<float>();
    const size_t n = 18 * size_t(std::max(r.count, 0));
    f.facets = in.array<float>(n);
    f.facets.resize(std::max<size_t>(n, 1));
    r.facets = f.facets.data();
}

// A node tree whose links stay inside its arrays: a child run of
// `branching` nodes always fits the node array, and every point index
// names a point or is negative. Cycles and shared children are the input's.
struct HierRecord {
    _DhierPline3 rec{};
    std::vector<DspHierNode> nodes;
    std::vector<DspHierPoint> points;
};

inline void takeHier(Input& in, HierRecord& h)
{
    _DhierPline3& r = h.rec;
    r = _DhierPline3{};
    r.head = in.take<DwireAt>();
    r.tolerance = in.take<float>();
    r.count = int8_t(in.byte()) % 6;  // the branching factor
    for (float& f : r.boxMin) f = in.take<float>();
    for (float& f : r.boxMax) f = in.take<float>();
    const int nodeCount = 1 + in.byte() % 48;
    const int pointCount = 1 + in.byte() % 32;
    auto point = [&](uint8_t b) { return b == 255 ? -1 : b == 254 ? INT32_MIN : b % pointCount; };
    h.nodes.assign(size_t(nodeCount), DspHierNode{});
    for (DspHierNode& n : h.nodes) {
        n.size = in.take<float>();
        const uint8_t link = in.byte();
        const int room = nodeCount - std::max(r.count, 1);
        if (link == 255 || room < 0)
            n.firstChild = -1;
        else if (link == 254)
            n.firstChild = INT32_MIN;
        else if (link == 253 && r.count <= 0)
            n.firstChild = INT32_MAX;
        else
            n.firstChild = link % (room + 1);
        n.startPoint = point(in.byte());
        n.endPoint = point(in.byte());
    }
    h.points.assign(size_t(pointCount), DspHierPoint{});
    for (DspHierPoint& p : h.points) {
        p.x = in.take<float>();
        p.y = in.take<float>();
        p.z = in.take<float>();
    }
    r.nodes = h.nodes.data();
    r.points = h.points.data();
}

}  // namespace morvel::fuzz
