// Wire entries of the screen device on real GL: pixels of polylines,
// polygons and XOR drawing; feedback vertices of echo lines and
// hierarchical polylines; refusals of bad polygons and bad host indices.

#include <morvel/disp/attributes.h>
#include <morvel/disp/prim.h>

#include "errlog.h"
#include "gl/screen_test.h"

#include <new>
#include <set>

namespace {

using morvel::test::ErrLogCapture;
using morvel::test::feedback;
using morvel::test::ScreenTest;

class ScreenWireAtLevel : public morvel::test::ScreenAtLevel {};

constexpr _Dcolor kRed = {255, 0, 0};

void setWire(_Dcolor color, uint8_t width)
{
    const DwireAt at{0, color, 0, width};
    YkDispPubVars::get(nullptr).devTable.setAttributes(&at);
}

// A horizontal polyline through the whole view at device row 60.3, in
// three pieces so that the strip's inner vertices are crossed as well.
int drawRow()
{
    const float xy[] = {-20.0f, 60.3f, 40.0f, 60.3f, 90.0f, 60.3f, 150.0f, 60.3f};
    return YkDispPubVars::get(nullptr).devTable.polyline(4, xy);
}

TEST_P(ScreenWireAtLevel, RedPolylineLightsTheRowsItCrossesAndNoOthers)
{
    for (uint8_t w : {1, 3}) {
        clearView();
        setWire(kRed, w);
        ASSERT_EQ(drawRow(), 0);
        const auto red = pixelsOf(255, 0, 0);
        std::set<int> rows;
        for (const auto& p : red)
            rows.insert(p.second);
        ASSERT_EQ(int(rows.size()), int(w)) << "width " << int(w);
        EXPECT_EQ(*rows.rbegin() - *rows.begin(), w - 1);
        EXPECT_EQ(int(red.size()), width() * w);
        // Everything that is not red is still background.
        EXPECT_EQ(int(pixelsOf(10, 20, 30).size()), width() * height() - int(red.size()));
    }
}

TEST_P(ScreenWireAtLevel, XorDrawingTwiceRestoresTheBackground)
{
    diDrawModeSet(kDrawXor);
    setWire(kRed, 3);
    drawRow();
    EXPECT_FALSE(pixelsOf(10, 20, 30).size() == size_t(width() * height()));
    drawRow();
    diDrawModeSet(kDrawNormal);
    EXPECT_EQ(pixelsOf(10, 20, 30).size(), size_t(width() * height()));
}

TEST_P(ScreenWireAtLevel, ConvexQuadrilateralIsFilledThroughTheHostsTriangulation)
{
    setWire(kRed, 1);
    const float quad[] = {30, 30, 90, 30, 100, 90, 20, 90};  // device points, y down
    const int counts[] = {4};
    EXPECT_EQ(pub().devTable.polygon(1, counts, 4, quad), 0);
    EXPECT_EQ(readPixel(64, 128 - 60)[0], 255);
    EXPECT_TRUE(isBackground(5, 5));
    EXPECT_TRUE(isBackground(120, 120));
}

TEST_F(ScreenTest, PolygonsThatAreNotOneConvexLoopAreRefusedWith198AndDrawNothing)
{
    setWire(kRed, 1);
    YkGLCullFace(1);
    const float concave[] = {20, 20, 100, 20, 60, 50, 100, 100, 20, 100};
    const float quad[] = {30, 30, 90, 30, 90, 90, 30, 90};
    const int five[] = {5};
    const int twoLoops[] = {2, 2};
    struct Case {
        const char* what;
        int loops;
        const int* counts;
        const float* xy;
    } cases[] = {
        {"concave", 1, five, concave},
        {"two loops", 2, twoLoops, quad},
    };
    for (const Case& c : cases) {
        ErrLogCapture log;
        EXPECT_EQ(pub().devTable.polygon(c.loops, c.counts, 5, c.xy), 1) << c.what;
        EXPECT_TRUE(log.has("Disp.ALERT", 198)) << c.what;
        EXPECT_EQ(pixelsOf(255, 0, 0).size(), 0u) << c.what;
    }
    // Culling is off only while a polygon is handled.
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
}

int badIndexTriangulate(const double*, int count, int** indices, int* indexCount)
{
    void* block = nullptr;
    TqMemAlloc(3 * sizeof(int), &block);
    int* out = static_cast<int*>(block);
    out[0] = 0;
    out[1] = 1;
    out[2] = count;  // one past the last point
    *indices = out;
    *indexCount = 3;
    return 0;
}

TEST_F(ScreenTest, TriangulationIndicesOutsideThePointsAreRefusedUnread)
{
    TgDspPtrs.triangulate = badIndexTriangulate;
    setWire(kRed, 1);
    const float quad[] = {30, 30, 90, 30, 90, 90, 30, 90};
    const int counts[] = {4};
    EXPECT_EQ(pub().devTable.poly2(1, counts, 4, quad), 1);
    EXPECT_EQ(pixelsOf(255, 0, 0).size(), 0u);
}

// The host's polyline record is exactly its 48 bytes: placed at the end of
// a block of that size, every road that draws it on screen (the primitive
// in immediate mode and the buffered entry) must read nothing beyond it.
TEST_F(ScreenTest, PolylineRecordIsReadWithinItsOwnBytes)
{
    const float xyz[] = {-30, 0, 0, 0, 20, 0, 30, 0, 0};
    std::vector<unsigned char> block(sizeof(_Dpline3));
    auto* rec = new (block.data()) _Dpline3{};
    rec->head = DwireAt{0, kRed, 0, 1};
    rec->precision = 1;
    rec->count = 3;
    rec->points = xyz;
    const int32_t vboWas = TgVBODisp;
    for (int buffered : {0, 1}) {
        TgVBODisp = buffered;
        // A buffer is drawn through the vertex array that the wire passes
        // switch on, with the attributes the primitive made current.
        if (buffered) {
            YkGLClientStateVertex(1);
            rec->head.flags = 1;
        }
        const auto v = feedback([&] { EXPECT_EQ(pub().primTable.pline3(buffered, rec), 0); });
        ASSERT_EQ(v.size(), 4u) << "buffered " << buffered;  // two segments
        EXPECT_FLOAT_EQ(v[0].x - 64, -30.0f);
        EXPECT_FLOAT_EQ(v[1].y - 64, 20.0f);
        EXPECT_FLOAT_EQ(v[3].x - 64, 30.0f);
    }
    TgVBODisp = vboWas;
}

// Node tree: node 0 (size 10) splits into nodes 1 and 2, node 1 (size 4)
// into 3 and 4. Points run along x.
struct Tree {
    DspHierNode nodes[5] = {
        {10, 1, 0, 4}, {4, 3, 0, 2}, {4, -1, 2, 4}, {1, -1, 0, 1}, {1, -1, 1, 2},
    };
    DspHierPoint points[5] = {
        {-40, 0, 0, 0}, {-20, 10, 0, 0}, {0, 0, 0, 0}, {20, 10, 0, 0}, {40, 0, 0, 0},
    };
};

std::vector<float> hierXs(double tolerance, const Tree& t)
{
    std::vector<float> xs;
    for (const auto& v : feedback([&] {
             YkDispPubVars::get(nullptr).devTable.hierPline3(tolerance, 2, nullptr, nullptr, t.nodes, t.points);
         }))
        if (xs.empty() || xs.back() != std::round(v.x - 64))
            xs.push_back(std::round(v.x - 64));
    return xs;
}

TEST_F(ScreenTest, HierarchicalPolylineIsRefinedDownToTheTolerance)
{
    const Tree t;
    EXPECT_EQ(hierXs(20, t), (std::vector<float>{-40, 40}));  // root below tolerance
    EXPECT_EQ(hierXs(5, t), (std::vector<float>{-40, 0, 40}));
    EXPECT_EQ(hierXs(4, t), (std::vector<float>{-40, -20, 0, 40}));  // size equal: refined
}

TEST_F(ScreenTest, HierarchicalPolylineNestedPastTheLimitLogsToolsMessage71)
{
    // A chain of 30 nodes, each the only child of the one before.
    std::vector<DspHierNode> nodes(30);
    for (int i = 0; i < 30; ++i)
        nodes[i] = {1.0f, i + 1 < 30 ? i + 1 : -1, 0, 1};
    const DspHierPoint points[2] = {{0, 0, 0, 0}, {10, 0, 0, 0}};
    ErrLogCapture log;
    EXPECT_EQ(pub().devTable.hierPline3(0.0, 1, nullptr, nullptr, nodes.data(), points), 0);
    EXPECT_TRUE(log.has(TqToolsErrID(), 71));
    // The next polyline starts from depth 0 again.
    log.clear();
    const Tree t;
    pub().devTable.hierPline3(0.5, 2, nullptr, nullptr, t.nodes, t.points);
    EXPECT_FALSE(log.has(TqToolsErrID(), 71));
}

TEST_F(ScreenTest, HierarchicalIndicesThatCannotBeInTheArraysAreRefusedUnread)
{
    Tree badPoint;
    badPoint.nodes[4].endPoint = -7;
    EXPECT_EQ(pub().devTable.hierPline3(0.5, 2, nullptr, nullptr, badPoint.nodes, badPoint.points), 1);
    Tree badChild;
    badChild.nodes[0].firstChild = -3;
    EXPECT_EQ(pub().devTable.hierPline3(0.5, 2, nullptr, nullptr, badChild.nodes, badChild.points), 1);
    Tree overflow;
    overflow.nodes[1].firstChild = INT32_MAX;
    EXPECT_EQ(pub().devTable.hierPline3(0.5, 2, nullptr, nullptr, overflow.nodes, overflow.points), 1);
}

// 50 layers of two nodes, each node with both nodes of the next layer as
// its children; layer L has size 50 - L and ends at point L (x = L).
struct SharedLayers {
    std::vector<DspHierNode> nodes;
    std::vector<DspHierPoint> points;
    SharedLayers()
    {
        for (int layer = 0; layer < 50; ++layer) {
            const int32_t next = layer + 1 < 50 ? 2 * (layer + 1) : -1;
            for (int k = 0; k < 2; ++k)
                nodes.push_back({float(50 - layer), next, 0, layer});
            points.push_back({float(layer), 0, 0, 0});
        }
    }
};

// Shared children are walked once per walk, and a cycle ends at the node
// met again: both finish at once and log 71 a bounded number of times.
TEST_F(ScreenTest, HierarchicalPolylineVisitsEachNodeOncePerWalk)
{
    const SharedLayers layers;
    auto xs = [&](double tolerance) {
        std::vector<float> out;
        for (const auto& v : feedback([&] {
                 EXPECT_EQ(pub().devTable.hierPline3(tolerance, 2, nullptr, nullptr, layers.nodes.data(),
                                                     layers.points.data()),
                           0);
             }))
            if (out.empty() || out.back() != std::round(v.x - 64))
                out.push_back(std::round(v.x - 64));
        return out;
    };
    // Down to layer 24 (size 26): its two nodes end at point 24.
    EXPECT_EQ(xs(26.5), (std::vector<float>{0, 24}));
    ErrLogCapture log;
    xs(0.0);  // deeper than the walk goes
    EXPECT_TRUE(log.has(TqToolsErrID(), 71));
    EXPECT_LE(log.count(), 8);

    log.clear();
    const DspHierNode cycle[2] = {{1, 0, 0, 1}, {1, 0, 0, 1}};  // each lists both
    EXPECT_EQ(pub().devTable.hierPline3(0.0, 2, nullptr, nullptr, cycle, layers.points.data()), 0);
    EXPECT_TRUE(log.has(TqToolsErrID(), 71));
    EXPECT_LE(log.count(), 4);
}

TEST_F(ScreenTest, EchoLinesUsePixelsInsideAPixelMappingAndObjectSpaceOutside)
{
    const int p[4] = {10, 20, 50, 20};
    const int* q = p + 2;
    const auto mapped = feedback([&] {
        ddSetPixelMapping(1, 1);
        pub().devTable.echoLine(p, q);
        ddRestoreMapping();
    });
    ASSERT_EQ(mapped.size(), 2u);
    // Top origin: device row 20 is 20 rows below the top edge.
    EXPECT_FLOAT_EQ(mapped[0].x, 10.0f);
    EXPECT_FLOAT_EQ(mapped[0].y, 108.0f);
    const auto viewed = feedback([&] { pub().devTable.echoPolyline(2, p); });
    ASSERT_EQ(viewed.size(), 2u);
    EXPECT_NEAR(viewed[0].x, 10.0f, 1.0f);
    EXPECT_NEAR(viewed[0].y, 108.0f, 1.0f);
    EXPECT_EQ(YkDispPriVars::get(nullptr).pixelMapDepth, 0);
}

TEST_F(ScreenTest, PointColoursAreSentOnChangeAndTheAttributeColourComesBack)
{
    setWire(kRed, 5);
    const float xyz[] = {-30, 0, 0, 0, 0, 0, 30, 0, 0};
    const float colors[] = {0, 255, 0, 0, 255, 0, 0, 0, 255};
    glPointSize(5);
    EXPECT_EQ(pub().devTable.points3(3, xyz, colors), 0);
    EXPECT_EQ(readPixel(34, 64)[1], 255);
    EXPECT_EQ(readPixel(94, 64)[2], 255);
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[0], 1.0f);
    EXPECT_FLOAT_EQ(current[1], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, ScreenWireAtLevel, ::testing::Values(15, 32));

}  // namespace
