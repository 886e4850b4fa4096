// Fixture of the primitive tests: the library started in the test's own GL
// context (default window: 400 x 400 pixels, view 0 of extent 200, so one
// unit is two pixels and the origin sits at (200, 200)), the recording
// device table in place, and capture of the arguments of the device entries
// the primitives feed.
#pragma once

#include <gtest/gtest.h>

#include <morvel/core.h>
#include <morvel/disp.h>
#include <morvel/disp/dispatch.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/startup.h>

#include <memory>
#include <vector>

#include "errlog.h"
#include "gl/library_test.h"
#include "recording_tables.h"

namespace prim_test {

struct Captured {
    std::vector<std::vector<float>> polylines;  // float pairs
    std::vector<std::vector<int>> echoPolylines;
    std::vector<int> polygonCounts;             // total points of each polygon
    std::vector<int> facetBatches;
    std::vector<bool> depthTestDuringFacets;
    // Device result of the n-th polyline (0-based), with the pick result it
    // leaves; -1: none.
    int hitPolyline = -1;
    int hitSegment = 0;
};

inline Captured& captured()
{
    static Captured c;
    return c;
}

class PrimTest : public morvel::test::LibraryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static DspView& view() { return *pub().curView; }
    // Device pixels of a model point of the default view.
    static float devX(double x) { return float(x * 2 + 200); }
    static float devY(double y) { return float(200 - y * 2); }

    std::unique_ptr<morvel::test::RecordingTables> rec_;
};

}  // namespace prim_test
