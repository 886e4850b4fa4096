// The software pick, bounding-box and all-hit devices, driven through their
// device entries as the projected primitives drive them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/zoom.h>

#include "errlog.h"
#include "kernel/soft_devices.h"

namespace {

// Host layout of a hierarchical polyline.
struct Node {
    float size;
    uint32_t firstChild;
    int32_t refPoint;
    int32_t point;
};
constexpr uint32_t kLeaf = 0xFFFFFFFFu;

// Object point whose device point on the initial view (400 x 400, scale 2,
// centre 200, 200) is (dx, dy).
std::vector<float> objectAt(std::initializer_list<std::pair<float, float>> device) {
    std::vector<float> pts;
    for (auto [dx, dy] : device)
        for (float c : {(dx - 200) / 2, (200 - dy) / 2, 0.0f, 0.0f}) pts.push_back(c);
    return pts;
}

struct SoftDevice : ::testing::Test {
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    void SetUp() override {
        ASSERT_NE(pub.dspWin, nullptr);
        ASSERT_EQ(pub.curView->xScale, 2.0f);
        diViewSetPipe();
    }
    void select(int id) { ASSERT_EQ(diSetDspDev(id), 0); }
};

// Pick area (100, 200) x (100, 200), centre (150, 150).
struct PickDevice : SoftDevice {
    void SetUp() override {
        SoftDevice::SetUp();
        select(DISP_DEV_PICK);
        const float a[2] = {100, 100}, b[2] = {200, 200};
        diSetPickArea(a, b);
    }
};

// One primitive as the device sees it, and pickResult in modes 0 to 4.
struct ModeCase {
    const char* what;
    int (*run)(DispDevTable& t);
    int result[5];
};

int thirdSegmentEnters(DispDevTable& t) {
    const float xy[] = {0, 0, 50, 0, 50, 50, 150, 150};
    return t.polyline(4, xy);
}
int pointsAllInside(DispDevTable& t) {
    const float xy[] = {150, 150, 160, 160, 170, 170};
    return t.points(3, xy);
}
int pointsSecondOutside(DispDevTable& t) {
    const float xy[] = {150, 150, 300, 300, 160, 160};
    return t.points(3, xy);
}
int lineInside(DispDevTable& t) {
    const float p[2] = {120, 120}, q[2] = {180, 180};
    return t.line(p, q);
}
int lineCrossing(DispDevTable& t) {
    const float p[2] = {50, 150}, q[2] = {150, 150};
    return t.line(p, q);
}
int polygonEncloses(DispDevTable& t) {
    const int counts[] = {4};
    const float xy[] = {0, 0, 300, 0, 300, 300, 0, 300};
    return t.polygon(1, counts, 4, xy);
}
int triangleEncloses(DispDevTable& t) {
    const float xy[] = {-1000, -1000, 1000, 500, -1000, 2000};
    return t.triangles(4, 3, xy);
}
int triangleRightOfArea(DispDevTable& t) {
    const float xy[] = {300, 120, 400, 160, 300, 200};
    return t.triangles(4, 3, xy);
}
// Only the edge from the third vertex back to the first passes the area,
// and the pick centre lies outside the triangle.
int triangleClosingEdge(DispDevTable& t) {
    const float xy[] = {120, 250, -300, 100, 120, -50};
    return t.triangles(4, 3, xy);
}
int rectangleInside(DispDevTable& t) {
    const float corner[2] = {180, 180};
    return t.textureQuad(nullptr, 0, 1.0f, 0, corner, -50, -50);
}
// The hierarchical form of thirdSegmentEnters: pickResult names nodes.
int hierThirdEnters(DispDevTable& t) {
    static const std::vector<float> pts = objectAt({{0, 0}, {50, 0}, {50, 50}, {150, 150}});
    static const Node nodes[] = {{1, 1, 0, 3}, {1, kLeaf, 0, 1}, {1, kLeaf, 0, 2}, {1, kLeaf, 0, 3}};
    return t.hierPline3(0.0, 3, nullptr, nullptr, nodes, pts.data());
}

TEST_F(PickDevice, ResultOfEachPrimitiveInEachMode) {
    const ModeCase cases[] = {
        //                                    touch inside outside crossing not-inside
        {"polyline, third segment enters", thirdSegmentEnters, {3, 0, 0, 3, 1}},
        // Points flag the opposite condition in modes 1 and 2.
        {"points all inside", pointsAllInside, {1, 0, 1, 0, 0}},
        {"points, second outside", pointsSecondOutside, {1, 1, 1, 2, 2}},
        {"line inside", lineInside, {1, 1, 0, 0, 0}},
        {"line crossing", lineCrossing, {1, 0, 0, 1, 1}},
        {"polygon around the area", polygonEncloses, {1, 0, 1, 1, 1}},
        {"triangle around the area", triangleEncloses, {1, 0, 1, 1, 1}},
        {"triangle right of the area", triangleRightOfArea, {0, 0, 1, 0, 1}},
        {"triangle touched by its closing edge", triangleClosingEdge, {3, 0, 0, 3, 1}},
        {"rectangle of negative size inside", rectangleInside, {1, 1, 0, 0, 0}},
        {"hierarchical, third node enters", hierThirdEnters, {3, -1, -1, 3, 1}},
    };
    for (const ModeCase& c : cases) {
        for (int mode = 0; mode < 5; ++mode) {
            pub.pickMode = mode;
            pub.pickResult = 99;
            const int stop = c.run(pub.devTable);
            EXPECT_EQ(pub.pickResult, c.result[mode]) << c.what << ", mode " << mode;
            // Only the modes that select by touching stop the primitive.
            const bool hit = c.result[mode] > 0 && mode != DI_PICK_INSIDE && mode != DI_PICK_OUTSIDE;
            EXPECT_EQ(stop, hit ? 1 : 0) << c.what << ", mode " << mode;
        }
    }
}

TEST_F(PickDevice, CountersOfSimpleTestsAndPolygonEdges) {
    pub.pickTested = pub.pickFlagged = 0;
    pub.pickMode = DI_PICK_TOUCH;
    lineInside(pub.devTable);
    triangleRightOfArea(pub.devTable);  // one triangle, one polyline test, no hit
    EXPECT_EQ(pub.pickTested, 2);
    EXPECT_EQ(pub.pickFlagged, 1);

    // Inside mode counts every edge tested and every edge that satisfied it.
    pub.pickTested = pub.pickFlagged = 0;
    pub.pickMode = DI_PICK_INSIDE;
    const int counts[] = {3};
    const float xy[] = {120, 120, 180, 120, 500, 500};  // the second edge leaves the area
    EXPECT_EQ(pub.devTable.polygon(1, counts, 3, xy), 0);
    EXPECT_EQ(pub.pickResult, 0);
    EXPECT_EQ(pub.pickTested, 2);
    EXPECT_EQ(pub.pickFlagged, 1);
}

// A chain of nested nodes, each the only child of the one before.
std::vector<Node> chain(int levels) {
    std::vector<Node> nodes;
    for (int i = 0; i < levels; ++i) nodes.push_back({1, static_cast<uint32_t>(i + 1), 0, 1});
    nodes.back().firstChild = kLeaf;
    return nodes;
}

TEST_F(PickDevice, NestingIsBoundedAndCyclesEndTheWalk) {
    const std::vector<float> pts = objectAt({{0, 150}, {300, 150}});
    pub.pickMode = DI_PICK_TOUCH;
    {
        morvel::test::ErrLogCapture log;
        const std::vector<Node> ok = chain(25);
        EXPECT_EQ(pub.devTable.hierPline3(0.0, 1, nullptr, nullptr, ok.data(), pts.data()), 1);
        EXPECT_EQ(pub.pickResult, 24);
        EXPECT_FALSE(log.has(TqToolsErrID(), TQ_TOOLS_NESTED_TOO_DEEP));
    }
    struct Bad {
        const char* what;
        std::vector<Node> nodes;
    } bad[] = {
        {"30 levels", chain(30)},
        {"a child link back to the root", {{1, 1, 0, 1}, {1, 0, 0, 1}}},
    };
    for (const Bad& b : bad) {
        morvel::test::ErrLogCapture log;
        EXPECT_EQ(pub.devTable.hierPline3(0.0, 1, nullptr, nullptr, b.nodes.data(), pts.data()), 0)
            << b.what;
        EXPECT_EQ(pub.pickResult, -1) << b.what;
        EXPECT_TRUE(log.has(TqToolsErrID(), TQ_TOOLS_NESTED_TOO_DEEP)) << b.what;
    }
    // A negative point index stops the walk before anything is read.
    const Node negative[] = {{1, kLeaf, 0, -5}};
    EXPECT_EQ(pub.devTable.hierPline3(0.0, 1, nullptr, nullptr, negative, pts.data()), 0);
    EXPECT_EQ(pub.pickResult, -1);
}

TEST_F(PickDevice, SmallNodesAreNotRefined) {
    // The root's size is below the limit: only its own point counts, and the
    // segment to it misses the area although its children would touch it.
    const std::vector<float> pts = objectAt({{0, 0}, {0, 300}, {150, 150}});
    const Node nodes[] = {{0.5f, 1, 0, 1}, {1, kLeaf, 0, 2}};
    pub.pickMode = DI_PICK_TOUCH;
    EXPECT_EQ(pub.devTable.hierPline3(1.0, 1, nullptr, nullptr, nodes, pts.data()), 0);
    EXPECT_EQ(pub.pickResult, -1);
    EXPECT_EQ(pub.devTable.hierPline3(0.5, 1, nullptr, nullptr, nodes, pts.data()), 1);
    EXPECT_EQ(pub.pickResult, 1);
}

struct BoxDevice : SoftDevice {
    float* ext = pub.devExtents;
    void SetUp() override {
        SoftDevice::SetUp();
        select(DISP_DEV_BBOX);
        const DwireAt plain = {0, {0, 0, 0}, 0, 1};
        pub.devTable.setAttributes(&plain);
        diZoomAllInit();
    }
    void expectExtents(float x0, float x1, float y0, float y1) {
        EXPECT_EQ(ext[0], x0);
        EXPECT_EQ(ext[1], x1);
        EXPECT_EQ(ext[2], y0);
        EXPECT_EQ(ext[3], y1);
    }
};

TEST_F(BoxDevice, PrimitivesGrowTheExtents) {
    const float xy[] = {10, 20, 30, 5};
    EXPECT_EQ(pub.devTable.points(2, xy), 0);
    expectExtents(10, 30, 5, 20);
    const float p[2] = {40, 8}, q[2] = {12, 60};
    EXPECT_EQ(pub.devTable.line(p, q), 0);
    expectExtents(10, 40, 5, 60);
    // A rectangle of negative width reaches out to its far corner.
    const float corner[2] = {15, 30};
    EXPECT_EQ(pub.devTable.textureQuad(nullptr, 0, 1, 0, corner, -20, 5), 1);
    expectExtents(-5, 40, 5, 60);
    // Polygons and text measure nothing.
    const int counts[] = {2};
    const float far[] = {-500, -500, 900, 900};
    EXPECT_EQ(pub.devTable.polygon(1, counts, 2, far), 0);
    EXPECT_EQ(pub.devTable.text(far, "x"), 0);
    expectExtents(-5, 40, 5, 60);
    // The hierarchical polyline's reference point and walked points count.
    const std::vector<float> pts = objectAt({{100, 100}, {300, 120}, {150, 250}});
    const Node nodes[] = {{1, 1, 0, 0}, {1, kLeaf, 0, 1}, {1, kLeaf, 0, 2}};
    EXPECT_EQ(pub.devTable.hierPline3(0.0, 2, nullptr, nullptr, nodes, pts.data()), 0);
    expectExtents(-5, 300, 5, 250);
}

TEST_F(BoxDevice, AttributeBit3HoldsMeasuringUntilAPlainAttribute) {
    const DwireAt skip = {8, {0, 0, 0}, 0, 1}, plain = {1, {0, 0, 0}, 0, 1};
    const float xy[] = {10, 20};
    pub.devTable.setAttributes(&skip);
    pub.devTable.points(1, xy);
    const float p[2] = {1, 1}, q[2] = {2, 2};
    pub.devTable.line(p, q);
    expectExtents(1e12f, -1e12f, 1e12f, -1e12f);
    pub.devTable.setAttributes(&plain);
    pub.devTable.points(1, xy);
    expectExtents(10, 10, 20, 20);
}

TEST_F(BoxDevice, CoordinatesBeyondTheLimitAreRefused) {
    morvel::test::ErrLogCapture log;
    const float xy[] = {5, 5, 2e12f, 7};
    pub.devTable.points(2, xy);
    expectExtents(5, 5, 5, 7);
    EXPECT_TRUE(log.has(TqDispErrID(), 197));
}

// A run of points grows the extents exactly as the point-by-point rule
// would: NaN never becomes an edge, zero keeps its sign, and each
// coordinate beyond the limit is refused and logged once, wherever it lies.
TEST_F(BoxDevice, ARunGrowsAsPointByPointWould) {
    const float nan = std::nanf("");
    const std::vector<std::vector<float>> runs = {
        {5, 5, 30, -2, 7, 40},
        {nan, 3, 6, nan, -0.0f, 0.0f},
        {5, 5, 2e12f, 7, -4, -3e12f, 8, 9},
        {-2e12f, 2e12f, 1, 1, nan, -2e12f},
    };
    for (const std::vector<float>& xy : runs) {
        diZoomAllInit();
        float expected[4] = {ext[0], ext[1], ext[2], ext[3]};
        int refused = 0;
        for (size_t i = 0; i + 1 < xy.size(); i += 2) refused += kernel::growExtents(expected, xy[i], xy[i + 1]);
        morvel::test::ErrLogCapture log;
        pub.devTable.points(int(xy.size() / 2), xy.data());
        EXPECT_EQ(std::memcmp(ext, expected, sizeof expected), 0)
            << ext[0] << " " << ext[1] << " " << ext[2] << " " << ext[3];
        EXPECT_EQ(log.count(), refused);
        if (refused > 0) {
            EXPECT_TRUE(log.has(TqDispErrID(), 197));
        }
    }
}

TEST_F(BoxDevice, CyclicTreeIsMeasuredToTheCycleAndEnds) {
    morvel::test::ErrLogCapture log;
    const std::vector<float> pts = objectAt({{100, 100}, {300, 300}});
    const Node cycle[] = {{1, 1, 0, 1}, {1, 0, 0, 1}};
    EXPECT_EQ(pub.devTable.hierPline3(0.0, 1, nullptr, nullptr, cycle, pts.data()), 0);
    EXPECT_TRUE(log.has(TqToolsErrID(), TQ_TOOLS_NESTED_TOO_DEEP));
    expectExtents(100, 100, 100, 100);
}

// 50 layers of two nodes, each node with both nodes of the next layer as
// its children; layer L has size 50 - L and ends at point L, device point
// (100 + 4 L, 150).
struct SharedLayers {
    std::vector<Node> nodes;
    std::vector<float> points;
    SharedLayers() {
        for (int layer = 0; layer < 50; ++layer) {
            const uint32_t next = layer + 1 < 50 ? uint32_t(2 * (layer + 1)) : kLeaf;
            for (int k = 0; k < 2; ++k) nodes.push_back({float(50 - layer), next, 0, layer});
            const float dx = 100.0f + 4.0f * float(layer);
            const std::vector<float> p = objectAt({{dx, 150}});
            points.insert(points.end(), p.begin(), p.end());
        }
    }
};

// Shared children are walked once per walk and a cycle ends the walk, on
// both software devices: every case finishes at once.
TEST_F(SoftDevice, HierarchicalWalksVisitEachNodeOnce) {
    const SharedLayers layers;
    const Node cycle[2] = {{1, 0, 0, 1}, {1, 0, 0, 1}};  // each lists both
    float* ext = pub.devExtents;

    select(DISP_DEV_BBOX);
    const DwireAt plain = {0, {0, 0, 0}, 0, 1};
    pub.devTable.setAttributes(&plain);
    diZoomAllInit();
    // Down to layer 24 (size 26): from point 0 to point 24.
    EXPECT_EQ(pub.devTable.hierPline3(26.5, 2, nullptr, nullptr, layers.nodes.data(), layers.points.data()), 0);
    EXPECT_EQ(ext[0], 100);
    EXPECT_EQ(ext[1], 196);
    // Without a size limit: a cycle, and a record deeper than the walk goes.
    for (const Node* nodes : {&cycle[0], layers.nodes.data()}) {
        morvel::test::ErrLogCapture log;
        pub.devTable.hierPline3(0.0, 2, nullptr, nullptr, nodes, layers.points.data());
        EXPECT_TRUE(log.has(TqToolsErrID(), TQ_TOOLS_NESTED_TOO_DEEP));
        EXPECT_EQ(log.count(), 1);
    }

    select(DISP_DEV_PICK);
    const float a[2] = {190, 140}, b[2] = {200, 160};  // around point 24 only
    diSetPickArea(a, b);
    pub.pickMode = DI_PICK_TOUCH;
    EXPECT_EQ(pub.devTable.hierPline3(26.5, 2, nullptr, nullptr, layers.nodes.data(), layers.points.data()), 1);
    EXPECT_EQ(pub.pickResult, 48);
    morvel::test::ErrLogCapture log;
    EXPECT_EQ(pub.devTable.hierPline3(0.0, 2, nullptr, nullptr, cycle, layers.points.data()), 0);
    EXPECT_EQ(pub.devTable.hierPline3(0.0, 2, nullptr, nullptr, layers.nodes.data(), layers.points.data()), 0);
    EXPECT_EQ(log.count(), 2);  // each walk ends at its first fault
}

// A root over 600 leaves and, last, a node back to the root (a cycle).
// Leaf 550 lies beyond the extent limit and leaf 580 inside the pick area
// (100, 200) x (100, 200); the others run along y 300. The leaves span
// more than one run of the devices' loops, the two marked ones in the run
// that is still open when the walk meets the cycle.
struct LongRecord {
    std::vector<Node> nodes{{1, 1, 0, 0}};
    std::vector<float> points;
    LongRecord() {
        for (int i = 0; i <= 600; ++i) {
            const float dx = i == 580 ? 150.0f : 20.0f + 0.5f * float(i);
            const std::vector<float> p = objectAt({{dx, 300}});
            points.insert(points.end(), p.begin(), p.end());
        }
        points[4 * 580 + 1] = 25;  // device y 150
        points[4 * 550] = 1e13f;
        for (int i = 1; i <= 600; ++i) nodes.push_back({1, kLeaf, 0, i});
        nodes.push_back({1, 0, 0, 0});
    }
    static constexpr int kBranching = 601;
};

// The devices judge the leaves in runs: the hit at leaf 580 still stops the
// pick before the cycle is reached, and the box device logs the refused
// coordinate of leaf 550 before the cycle, after measuring every leaf.
TEST_F(SoftDevice, HierarchicalRunsKeepTheOrderOfHitsAndFaults) {
    const LongRecord r;
    select(DISP_DEV_PICK);
    const float a[2] = {100, 100}, b[2] = {200, 200};
    diSetPickArea(a, b);
    pub.pickMode = DI_PICK_TOUCH;
    {
        morvel::test::ErrLogCapture log;
        EXPECT_EQ(pub.devTable.hierPline3(0.0, r.kBranching, nullptr, nullptr, r.nodes.data(), r.points.data()), 1);
        EXPECT_EQ(pub.pickResult, 580);
        EXPECT_EQ(log.count(), 0);
    }

    select(DISP_DEV_BBOX);
    const DwireAt plain = {0, {0, 0, 0}, 0, 1};
    pub.devTable.setAttributes(&plain);
    diZoomAllInit();
    morvel::test::ErrLogCapture log;
    EXPECT_EQ(pub.devTable.hierPline3(0.0, r.kBranching, nullptr, nullptr, r.nodes.data(), r.points.data()), 0);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].number, 197);
    EXPECT_EQ(entries[1].number, TQ_TOOLS_NESTED_TOO_DEEP);
    const float* ext = pub.devExtents;
    EXPECT_EQ(ext[0], 20);
    EXPECT_EQ(ext[1], 320);  // leaf 600; leaf 550 refused
    EXPECT_EQ(ext[2], 150);
    EXPECT_EQ(ext[3], 300);
}

TEST_F(SoftDevice, AllHitStopsEveryPrimitiveAtOnce) {
    select(DISP_DEV_ALL_HIT);
    const float p[2] = {-1000, -1000}, q[2] = {-999, -999};
    EXPECT_EQ(pub.devTable.line(p, q), 1);
    EXPECT_EQ(pub.devTable.points(1, p), 1);
}

}  // namespace
