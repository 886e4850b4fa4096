// Fixture of the buffer tests: the library started at a display level in
// the test's own context, one rendering-module context current, view 0
// one unit a pixel with the origin at the window centre. Beside it small
// host records: a square face, a part of such faces.
#pragma once

#include <morvel/disp/module.h>
#include <morvel/disp/presets.h>
#include <morvel/disp/vbo.h>

#include "gl/screen_test.h"

#include <memory>
#include <vector>

namespace morvel::test {

// A host face record with its arrays beside it.
struct HostFace {
    std::vector<float> positions, normals, texCoords, curvatures;
    std::vector<int32_t> indices;
    _DfaceMesh rec{};

    HostFace() = default;
    HostFace(const HostFace&) = delete;
    HostFace& operator=(const HostFace&) = delete;

    // Points the record at the arrays (after they change size).
    _DfaceMesh* record()
    {
        rec.precision = 1;
        rec.vertexCount = int32_t(positions.size() / 3);
        rec.indices = indices.empty() ? nullptr : indices.data();
        rec.positions = positions.empty() ? nullptr : positions.data();
        rec.normals = normals.empty() ? nullptr : normals.data();
        rec.texCoords = texCoords.empty() ? nullptr : texCoords.data();
        rec.curvatures = curvatures.empty() ? nullptr : curvatures.data();
        return &rec;
    }
};

// The square x0..x1, y0..y1 at height z facing +z, as one strip of four.
inline std::unique_ptr<HostFace> squareFace(float x0, float y0, float x1, float y1, float z = 0,
                                            _Dcolor color = {200, 40, 40})
{
    auto f = std::make_unique<HostFace>();
    f->positions = {x0, y0, z, x1, y0, z, x0, y1, z, x1, y1, z};
    f->normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    f->indices = {4, 0, 1, 2, 3};
    f->rec.count = 1;
    f->rec.attributes.frontColor = color;
    f->rec.attributes.backColor = color;
    f->rec.attributes.diffusePct = 80;
    f->rec.attributes.host7 = 20;
    f->rec.attributes.host12 = 15;
    f->record();
    return f;
}

class VboTest : public WithRenderingContext<ScreenTest> {
protected:
    int level() const override { return 32; }

    // The view's background and an empty depth buffer, so that a shape can
    // be drawn again where it was.
    void clearAll()
    {
        clearView();
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Primitives that the call sends down the pipeline.
    template <class Draw>
    static GLuint primitives(Draw draw)
    {
        GLuint query = 0, n = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        draw();
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &n);
        glDeleteQueries(1, &query);
        return n;
    }
};

}  // namespace morvel::test
