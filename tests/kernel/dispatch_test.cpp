/*
 * Checks which function pointers the installers put into the device and primitive tables. Many
 * tests fill a table with sentinel functions, call diSetDspDev or diSetDspSpace, and let written()
 * turn the result into a string that shows which entries changed. Choosing a device also chooses a
 * primitive space, so one call can rewrite both tables. All tests work on the instance from
 * YkDispPubVars::get, and installers may leave entries alone, so what a table holds afterwards
 * depends on what was installed before.
 */
#include <morvel/disp/dispatch.h>
#include <morvel/disp/globals.h>
#include <morvel/disp/tables.h>
#include <morvel/disp/vars.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "errlog.h"

namespace {

// Sentinel entries mark what an installer left alone: an entry that still
// holds its sentinel was not written.
template <typename F>
struct Sentinel;
// Matches function types that return int and deduces their parameters, so each signature gets a
// sentinel that fits without a cast. An entry with another return type meets the undefined primary
// template and fails to compile.
template <typename... A>
struct Sentinel<int(A...)> {
    static int fn(A...) { return 77; }
};

void fillSentinels(DispDevTable& t)
{
// Expands the table's own entry list, so an entry added to that list gets its sentinel without a
// change here.
#define MORVEL_SENTINEL(name, type) t.name = Sentinel<type>::fn;
    MORVEL_DEV_TABLE_ENTRIES(MORVEL_SENTINEL)
}
void fillSentinels(DispPrimTable& t)
{
    MORVEL_PRIM_TABLE_ENTRIES(MORVEL_SENTINEL)
#undef MORVEL_SENTINEL
}

// One character per entry in table order: x written, . kept.
template <typename Table>
std::string written(const Table& t)
{
    Table marks;
    fillSentinels(marks);
    // Holds only while the table consists of nothing but function pointers the size of void*; any
    // other member would shift the positions in the string.
    constexpr size_t n = sizeof(Table) / sizeof(void*);
    uintptr_t now[n], mark[n];
    // The entries have different pointer types, so they are copied into integers to be compared in
    // one loop.
    std::memcpy(now, &t, sizeof now);
    std::memcpy(mark, &marks, sizeof mark);
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += now[i] == mark[i] ? '.' : 'x';
    return s;
}

class Dispatch : public ::testing::Test {
protected:
    YkDispPubVars& pub = YkDispPubVars::get(nullptr);
};

struct DeviceCase {
    int id;
    const char* entries;  // in groups of ten: 0-9, 10-19, 20-29, 30-39, 40
};

class DeviceEntries : public Dispatch, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceEntries, InstallerWritesExactlyItsEntries)
{
    fillSentinels(pub.devTable);
    ASSERT_EQ(diSetDspDev(GetParam().id), 0);
    EXPECT_EQ(written(pub.devTable), GetParam().entries);
    EXPECT_EQ(pub.devMode, GetParam().id);
    EXPECT_EQ(pub.curDevice, GetParam().id);
}

// Adjacent literals join into one string of 41 characters; the gaps only help counting. In
// "....xx.xxx", for example, entries 0 to 3 and 6 keep what the previous device installed.
INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceEntries,
    ::testing::Values(
        DeviceCase{DISP_DEV_SCREEN, "xxxxxxxxxx" "xxxxxxxxxx" "xxxxxxxxxx" "xxxxxxxxxx" "x"},
        DeviceCase{DISP_DEV_PICK, "xxxxxxxxxx" "xxxxxxxxx." "......x..." "......x.x." "."},
        DeviceCase{DISP_DEV_ALL_HIT, "xxxxxxxxxx" "xxx.xxxxx." ".........." "......x.x." "."},
        DeviceCase{DISP_DEV_BBOX, "xxx.xxxxxx" "xxx.xxxxx." "......x..." "......x.x." "."},
        DeviceCase{DISP_DEV_HPGL, "....xx.xxx" "xxx.xxxxx." ".......x.." "......x..." "."},
        DeviceCase{DISP_DEV_EPS, "....xx.xxx" "xxx.xxxxx." ".......x.." "......x..." "."},
        DeviceCase{DISP_DEV_EMF, "....xx.xxx" "xxxxxxxxx." ".......x.." "......x..." "."}));

struct SpaceCase {
    int space;
    const char* entries;  // 0-9, 10-19, 20-29, 30-36
};

class SpaceEntries : public Dispatch, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceEntries, SpaceWritesExactlyItsPrimitives)
{
    // Selecting the space that is already current does nothing, so an impossible value is stored
    // first to force the installation.
    pub.primSpace = -1;
    fillSentinels(pub.primTable);
    EXPECT_EQ(diSetDspSpace(GetParam().space), 0);
    EXPECT_EQ(written(pub.primTable), GetParam().entries);
    EXPECT_EQ(pub.primSpace, GetParam().space);
}

// The unknown space 7 is not an error: the call returns 0 and records 7 as the current space, but
// writes no entry.
INSTANTIATE_TEST_SUITE_P(
    Spaces, SpaceEntries,
    ::testing::Values(SpaceCase{DISP_SPACE_PROJECTED, "xxxx..xxxx" "xxxxxxxxxx" "xxxxxxxxxx" "x.xx.x."},
                      SpaceCase{DISP_SPACE_3D, "xxxxxxxxxx" "xxxxxxxxxx" "xxxxxxxxxx" "xxxxx.."},
                      SpaceCase{DISP_SPACE_NULL, "xxxxxxxxxx" "xxxxxxxxxx" "xxxxxxxxxx" "xxx...."},
                      SpaceCase{7, ".........." ".........." ".........." "......."}));

TEST_F(Dispatch, SpacesInstallTheirOwnFunctions)
{
    diSetDspSpace(DISP_SPACE_3D);
    EXPECT_EQ(pub.primTable.line2, doLine2);
    EXPECT_EQ(pub.primTable.sphere, doSphere);
    EXPECT_EQ(pub.primTable.point3, drPoint3);

    // Entries the projected space does not write keep the 3D functions.
    diSetDspSpace(DISP_SPACE_PROJECTED);
    EXPECT_EQ(pub.primTable.line2, drLine2);
    EXPECT_EQ(pub.primTable.sphere, drShpere3);
    EXPECT_EQ(pub.primTable.cube, doCube);
    EXPECT_EQ(pub.primTable.marker3, doMarker3);
    EXPECT_EQ(pub.primTable.rect3, drRect3);
}

TEST_F(Dispatch, SameSpaceTouchesNothing)
{
    diSetDspSpace(DISP_SPACE_PROJECTED);
    // Plants a function to detect a second installation; it survives only if the repeated call
    // leaves the table alone.
    pub.primTable.facetSet3 = doFacetSet3;
    diSetDspSpace(DISP_SPACE_PROJECTED);
    EXPECT_EQ(pub.primTable.facetSet3, doFacetSet3);
}

TEST_F(Dispatch, PlotDevicesGetFacetSetsInThreeDimensions)
{
    for (int id : {DISP_DEV_HPGL, DISP_DEV_EPS, DISP_DEV_EMF}) {
        // Going back to the screen first keeps the entries of the previous plot device from
        // satisfying the checks for this one.
        diSetDspDev(DISP_DEV_SCREEN);
        ASSERT_EQ(diSetDspDev(id), 0);
        EXPECT_EQ(pub.primSpace, DISP_SPACE_PROJECTED) << id;
        EXPECT_EQ(pub.primTable.point3, drPoint3) << id;
        EXPECT_EQ(pub.primTable.line2, drLine2) << id;
        EXPECT_EQ(pub.primTable.facetSet3, doFacetSet3) << id;
    }
}

TEST_F(Dispatch, BoundingBoxKeepsTheScreensOtherEntriesAndScreenRestoresAll)
{
    diSetDspDev(DISP_DEV_SCREEN);
    // Copied by value, because the table itself is rewritten by the next call. The copy later
    // proves that selecting the screen again restores every byte.
    const DispDevTable screen = pub.devTable;
    ASSERT_EQ(diSetDspDev(DISP_DEV_BBOX), 0);
    EXPECT_EQ(pub.devTable.triangles, screen.triangles);
    EXPECT_EQ(pub.devTable.matrixChanged, screen.matrixChanged);
    EXPECT_EQ(pub.devTable.setMatrix, screen.setMatrix);  // the screen's own
    EXPECT_NE(pub.devTable.points, screen.points);
    EXPECT_NE(pub.devTable.setPipe, screen.setPipe);
    EXPECT_EQ(pub.primSpace, DISP_SPACE_PROJECTED);

    ASSERT_EQ(diSetDspDev(DISP_DEV_SCREEN), 0);
    EXPECT_EQ(std::memcmp(&pub.devTable, &screen, sizeof screen), 0);
    EXPECT_EQ(pub.primSpace, DISP_SPACE_3D);
}

TEST_F(Dispatch, AllHitStopsEveryPrimitiveAtItsFirstDeviceCall)
{
    diSetDspDev(DISP_DEV_ALL_HIT);
    const float p[2] = {1, 2};
    EXPECT_EQ(pub.devTable.line(p, p), 1);
    EXPECT_EQ(pub.devTable.points(1, p), 1);
    EXPECT_EQ(pub.devTable.textureQuad(nullptr, 0, 1.0f, 0, p, 1, 1), 1);
    // Setting attributes draws nothing and returns 0, so it does not count as a hit.
    EXPECT_EQ(pub.devTable.setAttributes(nullptr), 0);
}

TEST_F(Dispatch, ScreenWithoutGlContextDrawsNothing)
{
    diSetDspDev(DISP_DEV_SCREEN);
    const auto screenText3 = pub.devTable.text3;
    // The device stays the same and only the context flag changes, so selecting the screen again
    // must still replace the installed functions.
    pub.noGLContext = 1;
    fillSentinels(pub.primTable);
    ASSERT_EQ(diSetDspDev(DISP_DEV_SCREEN), 0);
    EXPECT_EQ(pub.primSpace, DISP_SPACE_NULL);
    EXPECT_EQ(written(pub.primTable), "xxxxxxxxxx" "xxxxxxxxxx" "xxxxxxxxxx" "xxx....");
    EXPECT_NE(pub.primTable.point3, drPoint3);
    // The null space's function accepts a null point and reports success, so callers need no check
    // of their own for a missing context.
    EXPECT_EQ(pub.primTable.point3(nullptr), 0);
    EXPECT_NE(pub.devTable.text3, screenText3);
    const float p[3] = {0, 0, 0};
    EXPECT_EQ(pub.devTable.text3(p, 0, "x"), 0);
    EXPECT_EQ(pub.devMode, DISP_DEV_SCREEN);
}

class RefusedDevice : public Dispatch, public ::testing::WithParamInterface<int> {};

TEST_P(RefusedDevice, LogsAndKeepsTheDeviceEntries)
{
    diSetDspDev(DISP_DEV_SCREEN);
    fillSentinels(pub.devTable);
    morvel::test::ErrLogCapture log;
    EXPECT_EQ(diSetDspDev(GetParam()), 1);
    EXPECT_TRUE(log.has(TqDispErrID(), 172));
    // The refused id is recorded as the current device even though no entry was written, so
    // curDevice alone does not tell which functions are installed.
    EXPECT_EQ(pub.curDevice, GetParam());
    EXPECT_EQ(written(pub.devTable), std::string(41, '.'));
}

INSTANTIATE_TEST_SUITE_P(Ids, RefusedDevice, ::testing::Values(4, 6, 7, -1, 10));

TEST_F(Dispatch, RefusedDeviceFourStillTakesItsSlotsSpace)
{
    pub.devSpace[4] = DISP_SPACE_PROJECTED;
    // The screen puts the 3D space in place first. The switch to the projected space can then only
    // come from slot 4, which is applied although the device itself is refused.
    diSetDspDev(DISP_DEV_SCREEN);
    EXPECT_EQ(diSetDspDev(DISP_DEV_NONE), 1);
    EXPECT_EQ(pub.primSpace, DISP_SPACE_PROJECTED);
    EXPECT_EQ(pub.primTable.line2, drLine2);
}

}  // namespace
