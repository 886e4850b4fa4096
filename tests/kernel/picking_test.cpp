// Picking: the pick pass, the pick region, the region tests and the box
// checks.
#include <gtest/gtest.h>

#include <cmath>

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/disp/config.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/zoom.h>

#include "errlog.h"
#include "recording_tables.h"

namespace {

// Fixture for tests that work on the one shared display state. Each test starts with the pipeline
// rebuilt and a pick area of 100..200 in both directions, so the expected codes below are worked
// out against that square unless a test sets its own area or logs a polygon.
struct Picking : ::testing::Test {
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, which would otherwise dereference
        // the missing window.
        ASSERT_NE(pub.dspWin, nullptr);
        diViewSetPipe();
        setArea(100, 100, 200, 200);
    }
    // The logged polygon outlives a test and takes precedence over the rectangle, so it has to be
    // cleared or the next test's region checks would run against the old fence.
    void TearDown() override { diPickPolyLog(DI_PICKPOLY_CLEAR, nullptr); }
    static void setArea(float x0, float y0, float x1, float y1) {
        const float a[2] = {x0, y0}, b[2] = {x1, y1};
        diSetPickArea(a, b);
    }
    // The ASSERT leaves just this helper, not the calling test; a refused point marks the test as
    // failed but the body goes on.
    static void addPoint(float x, float y) {
        const float p[2] = {x, y};
        ASSERT_EQ(diPickPolyLog(DI_PICKPOLY_ADD, p), 0);
    }
    // Hands back the status, because some tests expect the close to be accepted and others expect
    // it to be refused.
    static int closePolygon() {
        const float p[2] = {0, 0};
        return diPickPolyLog(DI_PICKPOLY_CLOSE, p);
    }
};

TEST_F(Picking, AreaFromCornersInAnyOrderAndAroundACentre) {
    setArea(10, 50, 30, 20);
    // pickArea is ordered min x, max x, min y, max y. The corners (10, 50) and (30, 20) have y
    // descending, so the call must sort each axis on its own to reach 10, 30, 20, 50.
    EXPECT_EQ(pub.pickArea[0], 10);
    EXPECT_EQ(pub.pickArea[1], 30);
    EXPECT_EQ(pub.pickArea[2], 20);
    EXPECT_EQ(pub.pickArea[3], 50);
    // The border belongs to the area: x = 30 equals the maximum and still counts, 30.01 does not.
    const float border[2] = {30, 35}, beyond[2] = {30.01f, 35};
    EXPECT_EQ(diTestPoint(border), 1);
    EXPECT_EQ(diTestPoint(beyond), 0);

    ASSERT_EQ(pub.curView->extent, 200.0f);
    // The aperture is a fraction of the view extent and gives the half width of the area: 0.0215 x
    // 200 = 4.3, so a centre of (50, 60) gives 45.7..54.3 across and 55.7..64.3 down. The extent
    // is asserted first because these numbers depend on it.
    ASSERT_EQ(diSetPickAper(0.0215), 0);
    const float c[2] = {50, 60};
    diSetPickCenter(c);
    EXPECT_FLOAT_EQ(pub.pickArea[0], 50 - 4.3f);
    EXPECT_FLOAT_EQ(pub.pickArea[1], 50 + 4.3f);
    EXPECT_FLOAT_EQ(pub.pickArea[2], 60 - 4.3f);
    EXPECT_FLOAT_EQ(pub.pickArea[3], 60 + 4.3f);
}

TEST_F(Picking, MissingPointsLeaveTheAreaAsItWas) {
    setArea(10, 20, 30, 40);
    const float p[2] = {50, 60};
    EXPECT_EQ(diSetPickArea(nullptr, p), 1);
    EXPECT_EQ(diSetPickArea(p, nullptr), 1);
    EXPECT_EQ(diSetPickArea(nullptr, nullptr), 1);
    EXPECT_EQ(diSetPickCenter(nullptr), 1);
    // The view pointer is shared state, so it is put back straight after the call. The check in
    // between is an EXPECT and not an ASSERT, so a failure cannot leave the pointer null for later
    // tests.
    DspView* const view = pub.curView;
    pub.curView = nullptr;
    EXPECT_EQ(diSetPickCenter(p), 1);
    pub.curView = view;
    // The corners (10, 20) and (30, 40) in pickArea order; any of the refused calls writing even
    // one side would show here.
    const float expected[4] = {10, 30, 20, 40};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pub.pickArea[i], expected[i]) << i;
}

TEST_F(Picking, ApertureBounds) {
    morvel::test::ErrLogCapture log;
    EXPECT_EQ(diSetPickAper(0.001), 0);
    EXPECT_EQ(diSetPickAper(1000), 0);
    // Just under the accepted 0.001. The refusal logs alert 134 and keeps the last accepted value,
    // which is why 1000 is still found below.
    EXPECT_EQ(diSetPickAper(0.0009), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), 134));
    EXPECT_EQ(TgPickAperature, 1000.0f);
}

TEST_F(Picking, SegmentAndRectangleCodes) {
    struct Seg {
        float x0, y0, x1, y1;
        // Sums of x and y explain the diagonal rows. From (50, 160) to (160, 50) the sum is 210,
        // above the 200 of the corner (100, 100), so the line cuts the area. From (50, 120) to
        // (120, 50) it is 170, so the line stays outside although its bounding box overlaps the
        // area; comparing boxes alone would get this row wrong.
        int code;
    } segs[] = {
        {120, 120, 180, 190, DI_TEST_INSIDE},
        {50, 110, 90, 190, DI_TEST_APART},       // both left of the area
        {150, 150, 300, 150, DI_TEST_CROSSING},   // one end inside
        {-100, 150, 100 + 100 + 100, 150, DI_TEST_CROSSING},  // flat, through the middle
        {50, 160, 160, 50, DI_TEST_CROSSING},     // corner to corner through the area
        {50, 120, 120, 50, DI_TEST_APART},        // passes the corner outside
        {100, 100, 100, 100, DI_TEST_INSIDE},     // a point on the corner
    };
    for (const Seg& s : segs) {
        const float p[2] = {s.x0, s.y0}, q[2] = {s.x1, s.y1};
        EXPECT_EQ(diTestLine(p, q), s.code) << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
    }

    struct Rect {
        float x, y;
        double w, h;
        // code is the answer of diTestRect and code2 that of diTestRect2. They differ just in the
        // row 50..250, which contains the whole area: the first reports a crossing, the second
        // tells enclosure apart. A negative size extends the other way, so 170 with -50 covers
        // 120..170.
        int code, code2;
    } rects[] = {
        {120, 120, 50, 50, DI_TEST_INSIDE, DI_TEST_INSIDE},
        {170, 170, -50, -50, DI_TEST_INSIDE, DI_TEST_INSIDE},  // the same from the other corner
        {150, 150, 100, 10, DI_TEST_CROSSING, DI_TEST_CROSSING},
        {201, 120, 10, 10, DI_TEST_APART, DI_TEST_APART},
        {50, 50, 200, 200, DI_TEST_CROSSING, DI_TEST_ENCLOSES},
        {100, 100, 100, 100, DI_TEST_INSIDE, DI_TEST_INSIDE},  // the area itself
    };
    for (const Rect& r : rects) {
        const float c[2] = {r.x, r.y};
        EXPECT_EQ(diTestRect(c, r.w, r.h), r.code) << r.x << "," << r.y;
        EXPECT_EQ(diTestRect2(c, r.w, r.h), r.code2) << r.x << "," << r.y;
    }
}

TEST_F(Picking, PolygonIsLimitedTo64PointsAndClosesToThreeOrMore) {
    for (int i = 0; i < 64; ++i) addPoint(static_cast<float>(i), static_cast<float>(i % 2));
    const float p[2] = {1, 1};
    // The 65th point is refused with 1 and the log keeps its 64 points. diPickPolyIsActive returns
    // the number of points, not a plain yes or no.
    EXPECT_EQ(diPickPolyLog(DI_PICKPOLY_ADD, p), 1);
    EXPECT_EQ(diPickPolyIsActive(), 64);

    diPickPolyLog(DI_PICKPOLY_CLEAR, p);
    EXPECT_EQ(diPickPolyIsActive(), 0);
    addPoint(0, 0);
    addPoint(10, 0);
    addPoint(10, 10);
    addPoint(0.5f, 0.5f);  // within a pixel of the first: dropped
    // Four points were logged, but the last lies about 0.7 pixels from the first and is dropped,
    // leaving 3, the fewest that a close accepts.
    EXPECT_EQ(closePolygon(), 0);
    EXPECT_EQ(diPickPolyIsActive(), 3);

    diPickPolyLog(DI_PICKPOLY_CLEAR, p);
    addPoint(0, 0);
    addPoint(10, 0);
    // Two points cannot form a fence. The failed close also empties the log, so no half-built
    // polygon stays active.
    EXPECT_EQ(closePolygon(), 1);
    EXPECT_EQ(diPickPolyIsActive(), 0);
}

TEST_F(Picking, TestsAgainstAPolygon) {
    // A triangle fence far from the pick rectangle: the rectangle no longer counts.
    addPoint(300, 300);
    addPoint(400, 300);
    addPoint(300, 400);
    ASSERT_EQ(closePolygon(), 0);
    // The slanted side of the triangle is x + y = 700. The point (320, 320) sums to 640 and is in;
    // (390, 390) sums to 780 and is out although it lies within the triangle's bounding box.
    const float in[2] = {320, 320}, out[2] = {390, 390}, inRect[2] = {150, 150};
    EXPECT_EQ(diTestPoint(in), 1);
    EXPECT_EQ(diTestPoint(out), 0);
    EXPECT_EQ(diTestPoint(inRect), 0);

    struct Seg {
        float x0, y0, x1, y1;
        // The crossing row leaves through the slanted side at x = 380, since 380 + 320 = 700.
        int code;
    } segs[] = {
        {310, 310, 330, 320, DI_TEST_INSIDE},
        {320, 320, 500, 320, DI_TEST_CROSSING},
        {500, 500, 600, 500, DI_TEST_APART},
        // One end on a vertex: the other end decides.
        {300, 300, 320, 320, DI_TEST_INSIDE},
        {300, 300, 250, 250, DI_TEST_APART},
    };
    for (const Seg& s : segs) {
        const float p[2] = {s.x0, s.y0}, q[2] = {s.x1, s.y1};
        EXPECT_EQ(diTestLine(p, q), s.code) << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
    }
    // The small rectangle reaches (320, 320), still under the slanted side. The surrounding one
    // covers 250..550 and has no corner in the fence, so testing its corners alone would miss the
    // overlap.
    const float small[2] = {310, 310}, around[2] = {250, 250}, apart[2] = {500, 500};
    EXPECT_EQ(diTestRect(small, 10, 10), DI_TEST_INSIDE);
    EXPECT_EQ(diTestRect(around, 300, 300), DI_TEST_CROSSING);  // the fence lies inside it
    EXPECT_EQ(diTestRect(apart, 10, 10), DI_TEST_APART);
    EXPECT_EQ(diTestRect2(around, 300, 300), DI_TEST_CROSSING);  // no enclosing case with a fence
}

TEST_F(Picking, PolygonCountsWhileItIsBeingLogged) {
    // A first fence elsewhere leaves its box behind.
    addPoint(0, 0);
    addPoint(10, 0);
    addPoint(0, 10);
    ASSERT_EQ(closePolygon(), 0);
    diPickPolyLog(DI_PICKPOLY_CLEAR, nullptr);
    addPoint(300, 300);
    addPoint(400, 300);
    addPoint(300, 400);
    // No close has been made for the second fence. If the box of the first, 0..10, were still used
    // for quick rejection, this point would be refused before the polygon was looked at.
    const float in[2] = {320, 320};
    EXPECT_EQ(diTestPoint(in), 1);
}

TEST_F(Picking, PolygonIsDrawnAsAClosedOutline) {
    morvel::test::RecordingTables rec;
    pub.flushOn = 0;
    diPickPolyDraw();
    // With no points logged, not even the attributes are sent.
    EXPECT_TRUE(rec.calls().empty());
    addPoint(10, 10);
    addPoint(50, 10);
    addPoint(30, 40);
    diPickPolyDraw();
    // Three points give three lines, the last one joining the third point to the first, although
    // the polygon was never closed.
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"setAttributes", "line", "line", "line"}));
}

TEST_F(Picking, PassCallsTheHostWithViewArgumentAndData) {
    morvel::test::RecordingTables rec;
    // The callback must convert to a plain function pointer, so the lambda cannot capture; statics
    // carry what it saw back to the test.
    static int seenView = -1, seenArg = -1;
    static void* seenData = nullptr;
    static std::vector<std::string> before;
    int data = 0;
    auto pick = [](int view, int arg, void* d) {
        seenView = view;
        seenArg = arg;
        seenData = d;
        // Copied during the callback, so the list holds what the device was told before the host
        // drew and nothing from after it.
        before = morvel::test::recordingTables()->calls();
        return 7;
    };
    using PickFn = int (*)(int, int, void*);
    // The static_cast turns the lambda into a function pointer, which reinterpret_cast cannot do
    // on a closure. The argument 42 and the data address are stored with the function and must
    // come back unchanged in the call.
    ASSERT_EQ(diSetAppFuncPtr(1, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(static_cast<PickFn>(pick))), 42, &data), 0);
    // Dirties the modelling matrix so that the identity flag checked below can only come from the
    // pass itself.
    pub.modelMat.flag = 0;
    pub.modelMat.m[0][3] = 5;
    EXPECT_EQ(diPickActVu(), 7);
    EXPECT_EQ(seenView, pub.dspWin->active);
    EXPECT_EQ(seenArg, 42);
    EXPECT_EQ(seenData, &data);
    // The modelling matrix is the identity and the device has its matrix
    // and pipe before the host draws.
    EXPECT_EQ(pub.modelMat.flag, 1);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0], "setMatrix");
    EXPECT_EQ(before[1], "setPipe");
    EXPECT_EQ(pub.drawMode, 1);
}

TEST_F(Picking, BoxCheckByDevice) {
    // On the initial view a model box of +-50 lies well inside the window.
    const float lo[3] = {-50, -50, -50}, hi[3] = {50, 50, 50};
    // At 2 pixels a unit with the origin at pixel 200, x = -100 falls on pixel 0. Touching the
    // window edge is enough to lose the -1 answer for a box wholly inside.
    const float edgeLo[3] = {-100, -10, 0}, edgeHi[3] = {10, 10, 0};  // touches x = 0
    const float farLo[3] = {500, 500, 0}, farHi[3] = {600, 600, 0};
    pub.devMode = DISP_DEV_SCREEN;
    EXPECT_EQ(diBoxCheck(lo, hi), -1);
    EXPECT_EQ(diBoxCheck(edgeLo, edgeHi), 0);
    EXPECT_EQ(diBoxCheck(farLo, farHi), 1);

    ASSERT_EQ(diSetDspDev(DISP_DEV_PICK), 0);
    // With the inside mode a box far from the pick area is still not rejected. The touch mode
    // rejects it with 1, while the box of +-50 covers pixels 100..300, overlaps the pick area and
    // gives 0.
    pub.pickMode = DI_PICK_INSIDE;
    EXPECT_EQ(diBoxCheck(farLo, farHi), 0);
    pub.pickMode = DI_PICK_TOUCH;
    EXPECT_EQ(diBoxCheck(farLo, farHi), 1);
    EXPECT_EQ(diBoxCheck(lo, hi), 0);

    ASSERT_EQ(diSetDspDev(DISP_DEV_ALL_HIT), 0);
    EXPECT_EQ(diBoxCheck(farLo, farHi), 0);

    ASSERT_EQ(diSetDspDev(DISP_DEV_BBOX), 0);
    // Resets the measured extents first; the check on this device then grows them. The model box
    // of +-50 becomes pixels 100..300 in both directions.
    diZoomAllInit();
    EXPECT_EQ(diBoxCheck(lo, hi), 0);
    EXPECT_EQ(pub.devExtents[0], 100);
    EXPECT_EQ(pub.devExtents[1], 300);
    EXPECT_EQ(pub.devExtents[2], 100);
    EXPECT_EQ(pub.devExtents[3], 300);
    // Had this box been measured, the extents would have grown to 20..380.
    const float lo2[2] = {-90, -90}, hi2[2] = {90, 90};
    EXPECT_EQ(diBox2Check(lo2, hi2), 0);  // the flat check does not measure
    EXPECT_EQ(pub.devExtents[0], 100);

    morvel::test::ErrLogCapture log;
    const float hugeLo[3] = {1e12f, -1e12f, 0}, hugeHi[3] = {1e12f, -1e12f, 0};
    EXPECT_EQ(diBoxCheck(hugeLo, hugeHi), 0);
    int alerts = 0;
    // Adds 1 for each entry with number 197, so other logged alerts do not disturb the count.
    for (const auto& e : log.entries()) alerts += e.number == 197;
    EXPECT_EQ(alerts, 1);  // two sides refused, one alert
    EXPECT_EQ(pub.devExtents[1], 300);
    EXPECT_EQ(pub.devExtents[3], 300);
}

}  // namespace
