// The software pick device (id 1). While it is selected, the projected
// primitives hand it device points instead of drawing, and each entry
// judges its primitive against the pick region in the current pick mode.
// A decided test writes pickResult; in the modes that select by touching
// the entry then answers 1, which stops the primitive so that it reports
// the hit to the host's pick callback.
#include <morvel/core.h>
#include <morvel/disp/conversions.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/pick.h>
#include <morvel/disp/vars.h>

#include "devices.h"
#include "kernel.h"
#include "segment_test.h"
#include "soft_devices.h"

namespace kernel {

namespace {

// The ray test of the polygon and triangle centres.
constexpr double kRayTol = 0.15;
constexpr double kRayFlat = 0.05;

using kernel::pub;

bool modeReportsOnly(int mode) { return mode == DI_PICK_INSIDE || mode == DI_PICK_OUTSIDE; }

// Common ending of the point, line, polyline and rectangle tests. In the
// inside and outside modes nothing stops: the host reads pickResult and the
// counters after the primitive.
int finish(YkDispPubVars& v) {
    ++v.pickTested;
    if (v.pickResult != 0) ++v.pickFlagged;
    return v.pickResult != 0 && !modeReportsOnly(v.pickMode) ? 1 : 0;
}

// What a segment or rectangle test result t means in each mode.
bool segmentHit(int mode, int t) {
    switch (mode) {
    case DI_PICK_TOUCH: return t != DI_TEST_APART;
    case DI_PICK_INSIDE: return t == DI_TEST_INSIDE;
    case DI_PICK_OUTSIDE: return t == DI_TEST_APART;
    case DI_PICK_CROSSING: return t == DI_TEST_CROSSING;
    case DI_PICK_NOT_INSIDE: return t != DI_TEST_INSIDE;
    default: return false;
    }
}

// pickResult of an open polyline of n points; no counting.
int polylineResult(int mode, int n, const float* xy) {
    const kernel::SegmentTest testLine(pub());
    if (mode == DI_PICK_TOUCH || mode == DI_PICK_NOT_INSIDE) {
        for (int k = 1; k < n; ++k) {
            const int t = testLine(xy + 2 * (k - 1), xy + 2 * k);
            if (mode == DI_PICK_TOUCH ? t != DI_TEST_APART : t != DI_TEST_INSIDE) return k;
        }
        return 0;
    }
    if (mode != DI_PICK_INSIDE && mode != DI_PICK_OUTSIDE && mode != DI_PICK_CROSSING) return 0;
    // A single point counts as wholly outside.
    int last = DI_TEST_APART;
    for (int k = 1; k < n; ++k) {
        last = testLine(xy + 2 * (k - 1), xy + 2 * k);
        if (last == DI_TEST_CROSSING) return mode == DI_PICK_CROSSING ? k : 0;
    }
    if (mode == DI_PICK_INSIDE && last == DI_TEST_INSIDE) return 1;
    if (mode == DI_PICK_OUTSIDE && last == DI_TEST_APART) return 1;
    return 0;
}

void pickCentre(const YkDispPubVars& v, float c[2]) {
    c[0] = (v.pickArea[0] + v.pickArea[1]) / 2;
    c[1] = (v.pickArea[2] + v.pickArea[3]) / 2;
}

// The triangles of a GL triangle list, strip or fan, as vertex indices.
template <typename Visit>
bool forEachTriangle(int glMode, int n, Visit&& visit) {
    constexpr int kTriangles = 4, kStrip = 5, kFan = 6;
    if (glMode == kTriangles) {
        for (int i = 0; 3 * i + 2 < n; ++i)
            if (visit(3 * i, 3 * i + 1, 3 * i + 2)) return true;
    } else if (glMode == kStrip) {
        for (int k = 3; k <= n; ++k)
            if (visit(k - 3, k - 2, k - 1)) return true;
    } else if (glMode == kFan) {
        for (int k = 3; k <= n; ++k)
            if (visit(0, k - 2, k - 1)) return true;
    }
    return false;
}

}  // namespace

int pickPoints(int count, const float* xy) {
    YkDispPubVars& v = pub();
    v.pickResult = 0;
    const int mode = v.pickMode;
    if (mode == DI_PICK_CROSSING) {
        if (count >= 2) {
            const int first = diTestPoint(xy);
            for (int i = 1; i < count; ++i) {
                if (diTestPoint(xy + 2 * i) != first) {
                    v.pickResult = i + 1;
                    break;
                }
            }
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const int in = diTestPoint(xy + 2 * i);
            // Modes 1 and 2 flag the opposite of what the segment tests flag:
            // a point outside (inside mode) or inside (outside mode).
            if ((mode == DI_PICK_TOUCH && in) || (mode == DI_PICK_NOT_INSIDE && !in)) {
                v.pickResult = i + 1;
                break;
            }
            if ((mode == DI_PICK_INSIDE && !in) || (mode == DI_PICK_OUTSIDE && in)) {
                v.pickResult = 1;
                break;
            }
        }
    }
    return finish(v);
}

int pickLine(const float* p, const float* q) {
    YkDispPubVars& v = pub();
    v.pickResult = segmentHit(v.pickMode, diTestLine(p, q)) ? 1 : 0;
    return finish(v);
}

int pickPolyline(int count, const float* xy) {
    YkDispPubVars& v = pub();
    v.pickResult = polylineResult(v.pickMode, count, xy);
    return finish(v);
}

int pickTextureQuad(const char*, int, float, int, const float* corner, double width,
                    double height) {
    YkDispPubVars& v = pub();
    v.pickResult = segmentHit(v.pickMode, diTestRect(corner, width, height)) ? 1 : 0;
    return finish(v);
}

int pickPolygon(int loops, const int* loopCounts, int, const float* xy) {
    YkDispPubVars& v = pub();
    v.pickResult = 0;
    const int mode = v.pickMode;
    const auto loopSize = [loopCounts](int l) { return loopCounts[l] > 0 ? loopCounts[l] : 0; };

    if (modeReportsOnly(mode)) {
        const int want = mode == DI_PICK_INSIDE ? DI_TEST_INSIDE : DI_TEST_APART;
        const float* loop = xy;
        for (int l = 0; l < loops; ++l) {
            const int n = loopSize(l);
            for (int e = 0; e < n; ++e) {
                ++v.pickTested;
                if (diTestLine(loop + 2 * e, loop + 2 * ((e + 1) % n)) != want) return 0;
                ++v.pickFlagged;
            }
            loop += 2 * n;
        }
        v.pickResult = 1;
        return 0;
    }

    const float* loop = xy;
    for (int l = 0; l < loops; ++l) {
        const int n = loopSize(l);
        if (pickPolyline(n, loop)) return 1;
        loop += 2 * n;
    }
    // No edge touched the region: the set may still enclose it. Odd ray
    // crossings from the pick centre, closing edges included, say it does.
    float c[2];
    pickCentre(v, c);
    int crossings = 0;
    loop = xy;
    for (int l = 0; l < loops; ++l) {
        const int n = loopSize(l);
        for (int e = 0; e < n; ++e)
            crossings += diHzIsect(c, loop + 2 * e, loop + 2 * ((e + 1) % n), kRayTol, kRayFlat);
        loop += 2 * n;
    }
    v.pickResult = (crossings & 1) ? 1 : 0;
    return v.pickResult;
}

int pickTriangles(int glMode, int count, const float* xy) {
    YkDispPubVars& v = pub();
    v.pickResult = 0;
    // Each triangle goes through the polyline test closed, so that a region
    // touched only by the edge from the third vertex back to the first is
    // seen as well.
    const bool hit = forEachTriangle(glMode, count, [xy](int a, int b, int c) {
        const float closed[8] = {xy[2 * a], xy[2 * a + 1], xy[2 * b], xy[2 * b + 1],
                                 xy[2 * c], xy[2 * c + 1], xy[2 * a], xy[2 * a + 1]};
        return pickPolyline(4, closed) != 0;
    });
    if (hit) return 1;
    if (modeReportsOnly(v.pickMode)) return 0;

    float centre[2];
    pickCentre(v, centre);
    const bool encloses = forEachTriangle(glMode, count, [xy, &centre](int a, int b, int c) {
        const float* pa = xy + 2 * a;
        const float* pb = xy + 2 * b;
        const float* pc = xy + 2 * c;
        const int n = diHzIsect(centre, pa, pb, kRayTol, kRayFlat) +
                      diHzIsect(centre, pb, pc, kRayTol, kRayFlat) +
                      diHzIsect(centre, pc, pa, kRayTol, kRayFlat);
        return (n & 1) != 0;
    });
    if (!encloses) return 0;
    v.pickResult = 1;
    return 1;
}

int pickHierPline3(double sizeLimit, int branching, const float*, const float*,
                   const void* nodesArg, const void* pointsArg) {
    YkDispPubVars& v = pub();
    v.pickResult = -1;
    const int mode = v.pickMode;
    const auto* nodes = static_cast<const DspHierNode*>(nodesArg);
    const auto* points = static_cast<const float*>(pointsArg);

    if (nodes && points && nodes[0].startPoint >= 0) {
        const DeviceProjection project(v);
        const SegmentTest testLine(v);
        float prev[2];
        project(points + kHierPointFloats * static_cast<size_t>(nodes[0].startPoint), prev);
        int state = -1;
        // True when segment (prev, p) of leaf `index` decides the pick.
        const auto decides = [&](int index, const float p[2]) {
            const int t = testLine(prev, p);
            if (mode == DI_PICK_TOUCH || mode == DI_PICK_NOT_INSIDE) {
                if (mode == DI_PICK_TOUCH ? t != DI_TEST_APART : t != DI_TEST_INSIDE) {
                    v.pickResult = index;
                    return true;
                }
            } else if (mode == DI_PICK_INSIDE || mode == DI_PICK_OUTSIDE || mode == DI_PICK_CROSSING) {
                bool decided = t == DI_TEST_CROSSING;
                if (!decided) {
                    if (state == -1) state = t;
                    else decided = t != state;
                }
                if (decided) {
                    if (mode == DI_PICK_CROSSING) v.pickResult = index;
                    return true;
                }
            }
            prev[0] = p[0];
            prev[1] = p[1];
            return false;
        };
        // A run is projected whole, then judged segment by segment.
        auto judge = [&](const HierLeaf* run, int count) {
            float device[2 * kHierRunLeaves];
            project.run(points, kHierPointFloats, run, count, device);
            for (int i = 0; i < count; ++i)
                if (decides(run[i].node, device + 2 * i)) return true;
            return false;
        };
        HierLeafRuns<decltype(judge)> leaves(judge);
        const bool stopped = hierWalk(nodes, branching, sizeLimit, HierFault::EndsWalk, leaves).stopped;
        if (!stopped) {
            if ((mode == DI_PICK_INSIDE && state == DI_TEST_INSIDE) ||
                (mode == DI_PICK_OUTSIDE && state == DI_TEST_APART))
                v.pickResult = 1;
        }
    }

    ++v.pickTested;
    if (v.pickResult != 0 && v.pickResult != -1) ++v.pickFlagged;
    return v.pickResult == -1 || modeReportsOnly(mode) ? 0 : 1;
}

void pickDeviceEntries(DispDevTable& t) {
    t.points = pickPoints;
    t.line = pickLine;
    t.polyline = pickPolyline;
    t.triangles = pickTriangles;
    t.polygon = pickPolygon;
    t.hierPline3 = pickHierPline3;
    t.textureQuad = pickTextureQuad;
}

}  // namespace kernel
