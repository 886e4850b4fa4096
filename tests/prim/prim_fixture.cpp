/*
 * The four entries here stand in for device routines: each logs its name with the recording tables
 * and stores its arguments in captured(), where the tests read them. SetUp starts the library,
 * selects view 0, empties the capture and creates the recorder before it overwrites the entries.
 * TearDown drops the recorder before the library is closed.
 */
#include "prim_test.h"

#include <epoxy/gl.h>
#include <morvel/disp/views.h>

namespace prim_test {
namespace {

int capPolyline(int count, const float* xy)
{
    morvel::test::recordingTables()->record("polyline");
    Captured& c = captured();
    c.polylines.emplace_back(xy, xy + 2 * std::max(count, 0));
    // With hitPolyline = 2 the third stored line answers 1 and leaves hitSegment as the pick
    // result; -1 matches no index. Polygons share this list, so they count too.
    if (int(c.polylines.size()) - 1 == c.hitPolyline) {
        YkDispPubVars::get(nullptr).pickResult = c.hitSegment;
        return 1;
    }
    return 0;
}

int capEchoPolyline(int count, const int* xy)
{
    morvel::test::recordingTables()->record("echoPolyline");
    captured().echoPolylines.emplace_back(xy, xy + 2 * std::max(count, 0));
    return 0;
}

int capPolygon(int, const int*, int total, const float* xy)
{
    morvel::test::recordingTables()->record("polygon");
    captured().polygonCounts.push_back(total);
    captured().polylines.emplace_back(xy, xy + 2 * std::max(total, 0));
    return 0;
}

int capFacets(int count, const float*)
{
    morvel::test::recordingTables()->record("facets");
    captured().facetBatches.push_back(count);
    captured().depthTestDuringFacets.push_back(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE);
    return 0;
}

}  // namespace

void PrimTest::SetUp()
{
    LibraryTest::SetUp();
    if (HasFatalFailure())
        return;
    diSetVu(0);
    DspSetVu();
    ASSERT_EQ(view().xScale, 2.0f);
    ASSERT_EQ(view().centreX, 200.0f);
    captured() = Captured{};
    rec_ = std::make_unique<morvel::test::RecordingTables>();
    DispDevTable& t = pub().devTable;
    t.polyline = capPolyline;
    t.echoPolyline = capEchoPolyline;
    t.polygon = capPolygon;
    t.facets = capFacets;
}

void PrimTest::TearDown()
{
    rec_.reset();
    LibraryTest::TearDown();
}

}  // namespace prim_test
