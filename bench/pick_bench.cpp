// Throughput of the pick and bounding-box devices and of zoom to everything
// over a drawing of a million segments, against a plain loop that only
// transforms the same points to device pixels. Each benchmark reports
// segments per second and the process's peak resident memory so far (run
// one filter at a time for per-benchmark peaks).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <morvel/disp.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/startup.h>
#include <morvel/disp/zoom.h>
#include <morvel/platform.h>

namespace {

constexpr int kSegments = 1000000;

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

void report(benchmark::State& state) {
    state.counters["segments/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSegments, benchmark::Counter::kIsRate);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peakRSS_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void selectDevice(int id) {
    diSetDspDev(id);
    diViewSetPipe();
}

void BM_Baseline_Transform(benchmark::State& state) {
    Drawing& d = drawing();
    selectDevice(DISP_DEV_SCREEN);
    for (auto _ : state) {
        transformAll(d.object, d.device);
        benchmark::DoNotOptimize(d.device.data());
    }
    report(state);
}

// The pick area lies in a corner that no segment reaches, so that every
// segment is tested (touch mode stops at the first hit).
void pickSetUp() {
    selectDevice(DISP_DEV_PICK);
    const float a[2] = {395, 395}, b[2] = {399, 399};
    diSetPickArea(a, b);
    YkDispPubVars::get(nullptr).pickMode = DI_PICK_TOUCH;
}

void BM_PickDevice_Polyline(benchmark::State& state) {
    Drawing& d = drawing();
    selectDevice(DISP_DEV_SCREEN);
    transformAll(d.object, d.device);
    pickSetUp();
    DispDevTable& t = YkDispPubVars::get(nullptr).devTable;
    for (auto _ : state) benchmark::DoNotOptimize(t.polyline(kSegments + 1, d.device.data()));
    report(state);
}

void BM_PickDevice_HierPline(benchmark::State& state) {
    Drawing& d = drawing();
    pickSetUp();
    DispDevTable& t = YkDispPubVars::get(nullptr).devTable;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            t.hierPline3(0.0, kSegments, nullptr, nullptr, d.tree.data(), d.object.data()));
    report(state);
}

void BM_BoxDevice_Polyline(benchmark::State& state) {
    Drawing& d = drawing();
    selectDevice(DISP_DEV_SCREEN);
    transformAll(d.object, d.device);
    selectDevice(DISP_DEV_BBOX);
    DispDevTable& t = YkDispPubVars::get(nullptr).devTable;
    for (auto _ : state) {
        diZoomAllInit();
        benchmark::DoNotOptimize(t.polyline(kSegments + 1, d.device.data()));
    }
    report(state);
}

void BM_BoxDevice_HierPline(benchmark::State& state) {
    Drawing& d = drawing();
    selectDevice(DISP_DEV_BBOX);
    DispDevTable& t = YkDispPubVars::get(nullptr).devTable;
    for (auto _ : state) {
        diZoomAllInit();
        benchmark::DoNotOptimize(
            t.hierPline3(0.0, kSegments, nullptr, nullptr, d.tree.data(), d.object.data()));
    }
    report(state);
}

// The host's draw callback hands the whole drawing to the device, which
// projects it itself.
int drawTheDrawing(int) {
    Drawing& d = drawing();
    return YkDispPubVars::get(nullptr).devTable.hierPline3(0.0, kSegments, nullptr, nullptr,
                                                           d.tree.data(), d.object.data());
}

void BM_ZoomAll(benchmark::State& state) {
    drawing();
    selectDevice(DISP_DEV_SCREEN);
    diSetAppFuncPtr(0, reinterpret_cast<DispAppFunc>(drawTheDrawing), 0, nullptr);
    const DspView start = *YkDispPubVars::get(nullptr).curView;
    for (auto _ : state) {
        state.PauseTiming();
        *YkDispPubVars::get(nullptr).curView = start;
        state.ResumeTiming();
        benchmark::DoNotOptimize(diZoomAll(0));
    }
    report(state);
}

BENCHMARK(BM_Baseline_Transform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickDevice_Polyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickDevice_HierPline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxDevice_Polyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxDevice_HierPline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomAll)->Unit(benchmark::kMillisecond);

}  // namespace

// The library is started in a headless context, as a host starts it, so
// that zoom to everything runs its real redraw.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    HDC dc = PlDcCreatePbuffer(64, 64);
    HGLRC rc = dc ? PlGlCreateContext(dc, nullptr) : nullptr;
    if (!rc || PlGlMakeCurrent(dc, rc) != 0 || TqDispInit(0, &dc) != 0) {
        std::fprintf(stderr, "pick_bench: no GL context or start-up failed: %s\n", PlLastError());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TqDispExit();
    PlGlMakeCurrent(nullptr, nullptr);
    PlGlDeleteContext(rc);
    PlDcDelete(dc);
    return 0;
}
