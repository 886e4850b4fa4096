// The sample part of the example host: a block with rounded corners, a
// filleted top edge and a counterbored through bore, as a host's modeller
// would hand it over: each B-rep face tessellated into triangle strips with
// per-vertex normals, each edge a polyline.
#pragma once

#include <morvel/disp.h>

#include <array>
#include <string>
#include <vector>

namespace demo {

struct Face {
    std::string name;
    std::vector<float> positions, normals;  // three a vertex
    // The principal curvatures at each vertex, two a vertex: positive where
    // the face bends away from its normal (convex), negative where toward.
    std::vector<float> curvatures;
    std::vector<int32_t> runs;              // strips: length, then its indices
    int32_t runCount = 0;
    std::vector<std::array<int32_t, 3>> triangles;  // the same triangles, for the host's own tests
    _DfaceMesh mesh{};                              // points into the arrays above
};

struct Edge {
    std::vector<float> points;  // three a point
    _Dpline3 record{};
};

struct Part {
    std::vector<Face> faces;
    std::vector<Edge> edges;
    float boxMin[3], boxMax[3];
    size_t triangleCount() const;
};

// The part with its records filled in the given colours; the vectors must
// not be resized afterwards, since the records point into them.
void buildPart(Part& part, _Dcolor faceColor, _Dcolor edgeColor);

}  // namespace demo
