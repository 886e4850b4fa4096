// Marker shapes from the marker table and point sets drawn as instances.
#include <morvel/core.h>
#include <morvel/disp/definitions.h>
#include <morvel/disp/level.h>

#include "vbo/vbo_internal.h"
#include "vbo/vbo_test.h"

namespace {

using namespace morvel::test;

int gPoint3Calls = 0;
int countPoint3(void*)
{
    ++gPoint3Calls;
    return 0;
}

class PointSets : public VboTest {
protected:
    // Whether the colour lights a pixel within one of (64 + x, 64 + y).
    bool litNear(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const auto p = readPixel(64 + x + dx, 64 + y + dy);
                if (p[0] == r && p[1] == g && p[2] == b)
                    return true;
            }
        return false;
    }
};

TEST(MarkerShapes, KindOfTheFirstCommandDecidesTheVertices)
{
    const float line[] = {1, 2, -1, 0, 1, 0};
    EXPECT_EQ(vbo::markerShape(line, 6), (std::vector<float>{-1, 0, 0, 1, 0, 0}));
    // A circle of any centre and radius is the unit circle of nine vertices.
    const float circle[] = {1, 5, 3, 4, 9};
    const auto c = vbo::markerShape(circle, 5);
    ASSERT_EQ(c.size(), 27u);
    EXPECT_FLOAT_EQ(c[3], float(Cos[45]));
    EXPECT_EQ(c[24], 1.0f);
    const float polyline[] = {1, 3, 3, 0, 0, 1, 0, 1, 1};
    EXPECT_EQ(vbo::markerShape(polyline, 9).size(), 9u);
    // Other kinds, empty markers and streams that end early give nothing.
    const float arc[] = {1, 6, 0, 0, 1, 0, 1};
    EXPECT_TRUE(vbo::markerShape(arc, 7).empty());
    const float none[] = {0};
    EXPECT_TRUE(vbo::markerShape(none, 1).empty());
    const float cut[] = {1, 3, 5, 0, 0};
    EXPECT_TRUE(vbo::markerShape(cut, 5).empty());
}

TEST_F(PointSets, TheStartUpMadeAShapeForEveryMarkerOfTheFile)
{
    EXPECT_EQ(vbo::markerShapeVertices(1), 4u);  // two segments
    EXPECT_EQ(vbo::markerShapeVertices(5), 9u);  // the circle
    EXPECT_EQ(vbo::markerShapeVertices(3), 5u);  // the square's polyline
    EXPECT_EQ(vbo::markerShapeVertices(10), 0u);  // a filled circle: drawn one by one
}

TEST_F(PointSets, NPointsDrawNMarkersFromOneBuffer)
{
    HbDi::PointSetVBO set;
    const _Dcolor red{255, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // Equal look, different flags: one group.
        _Dpoint3 p{{uint8_t(i), red, 1, 10}, float(i * 40 - 40), 0, 0};
        set.add(p);
    }
    set.load();
    ASSERT_EQ(set.buffers.size(), 1u);
    EXPECT_EQ(set.counts[0], 3u);
    EXPECT_TRUE(set.instanced.empty());
    diDrawSetupWire();
    EXPECT_EQ(set.draw(), 1);
    glFinish();
    // Each plus has arms of 128 x 0.005 x 6 = 3.84 pixels.
    for (int x : {-40, 0, 40})
        EXPECT_TRUE(litNear(x + 3, 0, 255, 0, 0)) << x;
    EXPECT_FALSE(litNear(20, 0, 255, 0, 0));
    GLint enabled = 1, divisor = 1;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(divisor, 0);
    EXPECT_GL_CLEAN();
}

TEST_F(PointSets, MarkersAboveSevenGoThroughThePointPrimitive)
{
    gPoint3Calls = 0;
    pub().primTable.point3 = countPoint3;
    HbDi::PointSetVBO set;
    set.add(_Dpoint3{{0, {1, 2, 3}, 8, 1}, 0, 0, 0});
    set.add(_Dpoint3{{0, {1, 2, 3}, 7, 1}, 5, 0, 0});
    set.load();
    EXPECT_EQ(set.buffers.size(), 1u);  // type 7 only
    set.draw();
    set.draw();
    EXPECT_EQ(gPoint3Calls, 2);  // type 8, once a draw
}

TEST_F(PointSets, SingleMarkerAnswersOneWithoutInstancedArrays)
{
    _Dpoint3 p{{0, {0, 255, 0}, 5, 10}, 0, 0, 0};
    diDrawSetupWire();
    EXPECT_EQ(diVBOPoint_Draw(&p), 0);
    glFinish();
    EXPECT_TRUE(litNear(int(128 * 0.005 * 6), 0, 0, 255, 0));
    clearAll();
    TgInstArraysEnable = 0;
    EXPECT_EQ(diVBOPoint_Draw(&p), 1);
    glFinish();
    EXPECT_FALSE(litNear(int(128 * 0.005 * 6), 0, 0, 255, 0));
    EXPECT_GL_CLEAN();
}

}  // namespace
