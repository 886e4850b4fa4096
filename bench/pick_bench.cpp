// The pick and bounding-box devices and zoom to everything over a drawing
// of a million segments, against plain loops in the same run: one that
// projects the same segments to device pixels and tests them against the
// same aperture (the pick devices' baseline), and one that projects them and
// grows a box (the bounding-box devices' baseline). Medians of alternating
// rounds; the peak resident memory of the whole run.
//
//   pick_bench [--segments N] [--rounds R]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <vector>

#include <morvel/disp.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/zoom.h>
#include <morvel/platform.h>

#include "bench_display.h"
#include "bench_support.h"

namespace {

int kSegments = 1000000;
// The pbuffer, large enough for the window the boxes are drawn in.
constexpr int kFrame = 1024;

struct Node {
    float size;
    uint32_t firstChild;
    int32_t refPoint;
    int32_t point;
};

// A zigzag of kSegments segments inside the initial view, in object
// coordinates (four floats a point) and as the device points a projected
// primitive would hand over.
struct Drawing {
    std::vector<float> object;
    std::vector<float> device;
    std::vector<Node> tree;  // a root whose leaves are the polyline's points

    Drawing() {
        kSegments = kSegments > 0 ? kSegments : 1;
        const int n = kSegments + 1;
        object.resize(4 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            object[4 * i] = -90.0f + 180.0f * static_cast<float>(i) / n;
            object[4 * i + 1] = (i & 1) ? 60.0f : -60.0f;
            object[4 * i + 2] = 0.0f;
        }
        tree.resize(static_cast<size_t>(n));
        tree[0] = {1.0f, 1, 0, 0};
        for (int i = 1; i < n; ++i) tree[i] = {1.0f, 0xFFFFFFFFu, 0, i};
    }
};

Drawing& drawing() {
    static Drawing d;
    return d;
}

// What the transform costs alone: viewMat, then the device mapping.
void transformAll(const std::vector<float>& object, std::vector<float>& device) {
    const YkDispPubVars& v = YkDispPubVars::get(nullptr);
    const auto& m = v.viewMat.m;
    const DspView& vw = *v.curView;
    const size_t n = object.size() / 4;
    device.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const double x = object[4 * i], y = object[4 * i + 1], z = object[4 * i + 2];
        const double vx = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
        const double vy = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
        device[2 * i] = static_cast<float>(vw.xScale * vx + vw.centreX);
        device[2 * i + 1] = static_cast<float>(vw.centreY - vw.yScale * vy);
    }
}

void selectDevice(int id) {
    diSetDspDev(id);
    diViewSetPipe();
}

// The pick area lies in a corner that no segment reaches, so that every
// segment is tested (touch mode stops at the first hit).
void pickSetUp() {
    selectDevice(DISP_DEV_PICK);
    const float a[2] = {395, 395}, b[2] = {399, 399};
    diSetPickArea(a, b);
    YkDispPubVars::get(nullptr).pickMode = DI_PICK_TOUCH;
}

// What a hand-written loop does: project each point with the view matrix
// and the device mapping, and reject the segment against the aperture by
// the end points' outcodes, clipping when they leave it undecided.
int outcode(double x, double y, const float a[4]) {
    return (x < a[0] ? 1 : x > a[1] ? 2 : 0) | (y < a[2] ? 4 : y > a[3] ? 8 : 0);
}

bool segmentTouches(double x0, double y0, double x1, double y1, const float a[4]) {
    const int c0 = outcode(x0, y0, a), c1 = outcode(x1, y1, a);
    if (c0 & c1) return false;
    if (c0 == 0 || c1 == 0) return true;
    const double dx = x1 - x0, dy = y1 - y0;
    if (dx != 0) {
        for (double x : {double(a[0]), double(a[1])}) {
            const double y = y0 + (x - x0) * dy / dx;
            if (y >= a[2] && y <= a[3]) return true;
        }
    }
    if (dy != 0) {
        for (double y : {double(a[2]), double(a[3])}) {
            const double x = x0 + (y - y0) * dx / dy;
            if (x >= a[0] && x <= a[1]) return true;
        }
    }
    return false;
}

struct Projector {
    const YkDispPubVars& v = YkDispPubVars::get(nullptr);
    const double (&m)[3][4] = v.viewMat.m;
    const DspView& vw = *v.curView;
    void operator()(const float* p, double& x, double& y) const {
        const double vx = m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + m[0][3];
        const double vy = m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + m[1][3];
        x = vw.xScale * vx + vw.centreX;
        y = vw.centreY - vw.yScale * vy;
    }
};

int plainProjectAndTest(const std::vector<float>& object) {
    const Projector project;
    const float* area = YkDispPubVars::get(nullptr).pickArea;
    const size_t n = object.size() / 4;
    double px, py;
    project(&object[0], px, py);
    for (size_t i = 1; i < n; ++i) {
        double x, y;
        project(&object[4 * i], x, y);
        if (segmentTouches(px, py, x, y, area)) return int(i);
        px = x;
        py = y;
    }
    return 0;
}

// The same loop over a tree: what a host's own walk of the hierarchical
// record does, without any guard against cycles or repeated nodes.
struct PlainTreeTest {
    const Node* nodes;
    int branching;
    const float* points;
    const float* area;
    Projector project;
    double px = 0, py = 0;
    int walk(int index) {
        const Node& n = nodes[index];
        if (n.firstChild != 0xFFFFFFFFu && !(n.size < 0.0f)) {
            for (int c = 0; c < branching; ++c)
                if (int hit = walk(int(n.firstChild) + c)) return hit;
            return 0;
        }
        double x, y;
        project(points + 4 * size_t(n.point), x, y);
        const bool touches = segmentTouches(px, py, x, y, area);
        px = x;
        py = y;
        return touches ? index : 0;
    }
};

int plainWalkProjectAndTest(const Drawing& d) {
    PlainTreeTest t{d.tree.data(), kSegments, d.object.data(), YkDispPubVars::get(nullptr).pickArea, {}};
    t.project(&d.object[4 * size_t(d.tree[0].refPoint)], t.px, t.py);
    return t.walk(0);
}

void plainProjectAndBox(const std::vector<float>& object, float box[4]) {
    const Projector project;
    const size_t n = object.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        double x, y;
        project(&object[4 * i], x, y);
        const float fx = float(x), fy = float(y);
        box[0] = std::min(box[0], fx);
        box[1] = std::max(box[1], fx);
        box[2] = std::min(box[2], fy);
        box[3] = std::max(box[3], fy);
    }
}

// A plain min/max loop over the device points the box device is handed.
void plainBox(const std::vector<float>& device, float box[4]) {
    const size_t n = device.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const float x = device[2 * i], y = device[2 * i + 1];
        box[0] = std::min(box[0], x);
        box[1] = std::max(box[1], x);
        box[2] = std::min(box[2], y);
        box[3] = std::max(box[3], y);
    }
}

// A host's own walk of the tree, projecting each point and growing a box.
struct PlainTreeBox {
    const Node* nodes;
    int branching;
    const float* points;
    Projector project;
    float box[4] = {1e30f, -1e30f, 1e30f, -1e30f};
    void grow(const float* p) {
        double x, y;
        project(p, x, y);
        const float fx = float(x), fy = float(y);
        box[0] = std::min(box[0], fx);
        box[1] = std::max(box[1], fx);
        box[2] = std::min(box[2], fy);
        box[3] = std::max(box[3], fy);
    }
    void walk(int index) {
        const Node& n = nodes[index];
        if (n.firstChild != 0xFFFFFFFFu && !(n.size < 0.0f)) {
            for (int c = 0; c < branching; ++c) walk(int(n.firstChild) + c);
            return;
        }
        grow(points + 4 * size_t(n.point));
    }
};

void plainWalkProjectAndBox(const Drawing& d, float box[4]) {
    PlainTreeBox t{d.tree.data(), kSegments, d.object.data(), {}};
    t.grow(&d.object[4 * size_t(d.tree[0].refPoint)]);
    t.walk(0);
    std::copy(t.box, t.box + 4, box);
}

// The share of the window a box covers, drawn as one filled rectangle in
// the frame buffer (device y runs down, GL rows up).
double boxCoverage(const float box[4]) {
    const DspWin& w = *YkDispPubVars::get(nullptr).dspWin;
    const uint8_t background[3] = {0, 0, 0};
    bench::PlainGlState state;
    glViewport(0, 0, w.width, w.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const int x0 = std::max(0, int(std::floor(box[0]))), x1 = std::min(w.width, int(std::ceil(box[1])) + 1);
    const int y0 = std::max(0, w.height - int(std::ceil(box[3])) - 1);
    const int y1 = std::min(w.height, w.height - int(std::floor(box[2])));
    if (x1 > x0 && y1 > y0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    return bench::coverage(0, 0, w.width, w.height, background);
}

struct BoxCheck {
    double library = 0, plain = 0;
};

// Before anything is timed: the box each road measures covers the same
// share of the window as its plain baseline's (and the edges agree within
// a pixel), and the pick roads answer as the plain tests do.
BoxCheck checkBoxes(const char* what, const float library[4], const float plain[4]) {
    BoxCheck c{boxCoverage(library), boxCoverage(plain)};
    bench::requireSameCoverage(what, c.library, c.plain);
    for (int i = 0; i < 4; ++i)
        if (std::fabs(library[i] - plain[i]) > 1.0f) {
            std::fprintf(stderr, "%s: edge %d is %.3f on the device and %.3f in the plain loop\n", what, i,
                         double(library[i]), double(plain[i]));
            std::exit(1);
        }
    return c;
}

void requireSameHit(const char* what, bool library, bool plain) {
    if (library == plain) return;
    std::fprintf(stderr, "%s: the device %s and the plain test %s; nothing is reported\n", what,
                 library ? "hit" : "missed", plain ? "hit" : "missed");
    std::exit(1);
}

// The host's draw callback hands the whole drawing to the device, which
// projects it itself.
int drawTheDrawing(int) {
    Drawing& d = drawing();
    return YkDispPubVars::get(nullptr).devTable.hierPline3(0.0, kSegments, nullptr, nullptr,
                                                           d.tree.data(), d.object.data());
}

template <class Fn>
std::function<double()> timed(Fn fn) {
    return [fn] {
        const double t0 = bench::nowMs();
        fn();
        return bench::nowMs() - t0;
    };
}

volatile int gSink = 0;

void run(int rounds) {
    Drawing& d = drawing();
    selectDevice(DISP_DEV_SCREEN);
    transformAll(d.object, d.device);
    DispDevTable& t = YkDispPubVars::get(nullptr).devTable;
    const DspView start = *YkDispPubVars::get(nullptr).curView;
    diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(reinterpret_cast<void (*)()>(drawTheDrawing)), 0, nullptr);
    const YkDispPubVars& v = YkDispPubVars::get(nullptr);

    // The pictures first: what each road finds against its baseline.
    pickSetUp();
    const int plainHit = plainProjectAndTest(d.object);
    // In touch mode an entry answers 1 when it hits.
    pickSetUp();
    requireSameHit("pick device, polyline", t.polyline(kSegments + 1, d.device.data()) == 1, plainHit != 0);
    pickSetUp();
    requireSameHit("pick device, hierarchical polyline",
                   t.hierPline3(0.0, kSegments, nullptr, nullptr, d.tree.data(), d.object.data()) == 1,
                   plainWalkProjectAndTest(d) != 0);
    float plainFlat[4] = {1e30f, -1e30f, 1e30f, -1e30f}, plainTree[4], plainProjected[4] = {1e30f, -1e30f, 1e30f, -1e30f};
    plainBox(d.device, plainFlat);
    plainWalkProjectAndBox(d, plainTree);
    plainProjectAndBox(d.object, plainProjected);
    selectDevice(DISP_DEV_BBOX);
    diZoomAllInit();
    t.polyline(kSegments + 1, d.device.data());
    const float flat[4] = {v.devExtents[0], v.devExtents[1], v.devExtents[2], v.devExtents[3]};
    diZoomAllInit();
    t.hierPline3(0.0, kSegments, nullptr, nullptr, d.tree.data(), d.object.data());
    const float tree[4] = {v.devExtents[0], v.devExtents[1], v.devExtents[2], v.devExtents[3]};
    selectDevice(DISP_DEV_SCREEN);
    const BoxCheck flatCover = checkBoxes("box device, polyline", flat, plainFlat);
    const BoxCheck treeCover = checkBoxes("box device, hierarchical polyline", tree, plainTree);
    const BoxCheck projectedCover = checkBoxes("plain project-and-box", plainProjected, plainFlat);

    const auto times = bench::alternate(rounds, {
        timed([&] { pickSetUp(); gSink = plainProjectAndTest(d.object); }),
        timed([&] { pickSetUp(); gSink = t.polyline(kSegments + 1, d.device.data()); }),
        timed([&] {
            pickSetUp();
            gSink = t.hierPline3(0.0, kSegments, nullptr, nullptr, d.tree.data(), d.object.data());
        }),
        timed([&] { pickSetUp(); gSink = plainWalkProjectAndTest(d); }),
        timed([&] {
            selectDevice(DISP_DEV_BBOX);
            float box[4] = {1e30f, -1e30f, 1e30f, -1e30f};
            plainProjectAndBox(d.object, box);
            gSink = int(box[1]);
        }),
        timed([&] {
            selectDevice(DISP_DEV_BBOX);
            diZoomAllInit();
            gSink = t.polyline(kSegments + 1, d.device.data());
        }),
        timed([&] {
            selectDevice(DISP_DEV_BBOX);
            diZoomAllInit();
            gSink = t.hierPline3(0.0, kSegments, nullptr, nullptr, d.tree.data(), d.object.data());
        }),
        timed([&] {
            selectDevice(DISP_DEV_SCREEN);
            *YkDispPubVars::get(nullptr).curView = start;
            gSink = diZoomAll(0);
        }),
        timed([&] {
            selectDevice(DISP_DEV_BBOX);
            float box[4] = {1e30f, -1e30f, 1e30f, -1e30f};
            plainBox(d.device, box);
            gSink = int(box[1]);
        }),
        timed([&] {
            selectDevice(DISP_DEV_BBOX);
            float box[4];
            plainWalkProjectAndBox(d, box);
            gSink = int(box[1]);
        }),
    });
    selectDevice(DISP_DEV_SCREEN);
    *YkDispPubVars::get(nullptr).curView = start;
    const double pick = times[0], walk = times[3], box = times[4], flatBox = times[8], treeBox = times[9];
    std::printf("\n## Picking and measuring %d segments (median of %d alternating rounds)\n\n", kSegments, rounds);
    std::printf("Each road's answer was checked against its baseline's first: the pick roads miss as the plain "
                "tests do; each box covers the share of the window given (library / plain).\n\n");
    std::printf("| road | ms | ÷ its baseline | box coverage library / plain |\n|---|---|---|---|\n");
    std::printf("| plain project-and-test loop | %.2f | 1.00 | |\n", pick);
    std::printf("| pick device, polyline (device points) | %.2f | %.2f | |\n", times[1], bench::ratio(times[1], pick));
    std::printf("| pick device, hierarchical polyline | %.2f | %.2f | |\n", times[2], bench::ratio(times[2], pick));
    std::printf("| plain walk of the tree, project and test | %.2f | %.2f | |\n", walk, bench::ratio(walk, pick));
    std::printf("| plain min/max loop over the device points | %.2f | 1.00 | |\n", flatBox);
    std::printf("| box device, polyline (device points) | %.2f | %.2f | %.2f %% / %.2f %% |\n", times[5],
                bench::ratio(times[5], flatBox), 100 * flatCover.library, 100 * flatCover.plain);
    std::printf("| plain walk of the tree, project and box | %.2f | 1.00 | |\n", treeBox);
    std::printf("| box device, hierarchical polyline | %.2f | %.2f | %.2f %% / %.2f %% |\n", times[6],
                bench::ratio(times[6], treeBox), 100 * treeCover.library, 100 * treeCover.plain);
    std::printf("| plain project-and-box loop | %.2f | %.2f of the min/max loop | %.2f %% / %.2f %% |\n", box,
                bench::ratio(box, flatBox), 100 * projectedCover.library, 100 * projectedCover.plain);
    std::printf("| zoom to everything (hierarchical) | %.2f | %.2f of the tree box | |\n", times[7],
                bench::ratio(times[7], treeBox));
    std::printf("\nPick device, hierarchical ÷ the plain walk of the same tree: %.2f\n", bench::ratio(times[2], walk));
    std::printf("\nPeak resident memory of the run: %.1f MB\n", bench::peakMb());
}

}  // namespace

// The library is started in a headless context, as a host starts it, so
// that zoom to everything runs its real redraw.
int main(int argc, char** argv) {
    kSegments = int(bench::option(argc, argv, "segments", kSegments));
    const int rounds = int(bench::option(argc, argv, "rounds", 9));
    const bench::Headless headless = bench::startHeadless("pick_bench", kFrame, kFrame);
    run(rounds);
    bench::stopHeadless(headless);
    return 0;
}
