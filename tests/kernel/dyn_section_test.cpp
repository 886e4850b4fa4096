// The dynamic section's state and plane geometry: start planes, refits,
// offsets, slabs, plane matrices, flips, free planes, save and restore.

#include <morvel/disp/globals.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/vars.h>

#include <gtest/gtest.h>

#include "kernel/kernel.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }
DynSection& current() { return pub().dynSection; }

// Columns 0 to 2 of a plane matrix are its axes, column 2 being the normal, and column 3 is its
// origin.
void expectColumn(const _Dmatrix3& m, int k, double x, double y, double z)
{
    EXPECT_NEAR(m.m[0][k], x, 1e-9);
    EXPECT_NEAR(m.m[1][k], y, 1e-9);
    EXPECT_NEAR(m.m[2][k], z, 1e-9);
}

// Compares the numbers only; the flags may differ.
void expectSameMatrix(const _Dmatrix3& a, const _Dmatrix3& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-9) << r << "," << c;
}

TEST(DynSectionGeometry, NewSectionPlacesTheBoxPlanesOutsideTheStartBox)
{
    DynSection s;
    const _Dmatrix3 p0 = s.plane(0);
    EXPECT_EQ(p0.flag, 0);
    expectColumn(p0, 2, 0, 0, 1);
    expectColumn(p0, 3, 0, 0, 100);
    const float* r = s.state()->planes[0].rect;
    EXPECT_FLOAT_EQ(r[0], 100);
    EXPECT_FLOAT_EQ(r[1], -100);
    EXPECT_FLOAT_EQ(r[2], 100);
    EXPECT_FLOAT_EQ(r[3], -100);
    const _Dmatrix3 p4 = s.plane(4);
    expectColumn(p4, 2, 0, -1, 0);
    expectColumn(p4, 3, 0, -100, 0);
    // Every normal points out of the box: the origin lies along it.
    for (int i = 0; i < 6; ++i) {
        const _Dmatrix3 m = s.plane(i);
        // The dot product of normal and origin is the distance along the normal. A normal pointing
        // into the box would give -100 here.
        const double along = m.m[0][2] * m.m[0][3] + m.m[1][2] * m.m[1][3] + m.m[2][2] * m.m[2][3];
        EXPECT_NEAR(along, 100, 1e-9) << "plane " << i;
    }
    const _Dpt3d c = s.planeCentrePoint(2);
    EXPECT_NEAR(c.x, 100, 1e-9);
    EXPECT_NEAR(c.y, 0, 1e-9);
    EXPECT_NEAR(c.z, 0, 1e-9);
    EXPECT_EQ(s.planeCount(), 1);
}

TEST(DynSectionGeometry, BasePlaneFitsOneUnitOutsideTheBox)
{
    DynSection s;
    s.setBoundingBox(TsLim3{0, 10, 0, 20, 0, 30});
    _Dmatrix3 base = TgIdentMat;
    base.flag = 0;
    s.setBasePlane(base);
    // Planes 0 to 2 lie beyond the upper limits of z, y and x (30 + 1, 20 + 1, 10 + 1) and planes
    // 3 to 5 beyond the lower ones (0 - 1). An offset is a coordinate on the positive axis, so it
    // is negative for the last three although their normals point outwards.
    const double expected[6] = {31, 21, 11, -1, -1, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(s.planeOffset(i), expected[i]) << i;
    expectColumn(s.plane(5), 3, -1, 0, 0);
}

TEST(DynSectionGeometry, OffsetsSlabsAndPlaneMatrices)
{
    DynSection s;
    // An unchanged offset does not recompute: a planted origin survives.
    s.state()->planes[0].matrix.m[0][3] = 7;
    s.setPlaneOffset(0, 100);
    EXPECT_EQ(s.plane(0).m[0][3], 7);
    s.setPlaneOffset(0, 50);
    expectColumn(s.plane(0), 3, 0, 0, 50);

    DynSection slab;
    // Planes i and i + 3 face each other. The thickness moves the one opposite the active plane:
    // with plane 0 active at 100, plane 3 goes to 100 - 5 = 95. With plane 3 active at -100, plane
    // 0 goes to -95.
    slab.setSliceThickness(5);
    EXPECT_DOUBLE_EQ(slab.planeOffset(3), 95);
    EXPECT_DOUBLE_EQ(slab.sliceThickness(), 5);
    DynSection slab3;
    slab3.setActivePlane(3);
    slab3.setSliceThickness(5);
    EXPECT_DOUBLE_EQ(slab3.planeOffset(0), -95);

    DynSection m;
    // Handing a plane its own matrix must change nothing. The moved copy below then shifts this
    // plane alone from 100 to 110, while plane 5 opposite stays at -100.
    m.setPlaneMatrix(2, m.plane(2));
    EXPECT_DOUBLE_EQ(m.planeOffset(2), 100);
    _Dmatrix3 moved = m.plane(2);
    moved.m[0][3] += 10;  // along its normal, +x
    m.setPlaneMatrix(2, moved);
    EXPECT_NEAR(m.planeOffset(2), 110, 1e-9);
    expectColumn(m.plane(2), 3, 110, 0, 0);
    expectColumn(m.plane(5), 3, -100, 0, 0);
}

TEST(DynSectionGeometry, PlaneMatrixWithANewRotationTurnsTheWholeBox)
{
    for (int i = 0; i < 6; ++i) {
        DynSection s;
        _Dmatrix3 turned = s.plane(i);
        const double o[3] = {turned.m[0][3], turned.m[1][3], turned.m[2][3]};
        // The origin is taken out while the two rotations build up and is put back afterwards, so
        // the plane turns about its own origin and not about the world's.
        for (auto& row : turned.m)
            row[3] = 0;
        diRotMat(0, 0, 1, 0.3, &turned);
        diRotMat(1, 0, 0, 0.2, &turned);
        for (int r = 0; r < 3; ++r)
            turned.m[r][3] = o[r];
        s.setPlaneMatrix(i, turned);
        // The plane lands exactly where it was asked to be, the box with it.
        expectSameMatrix(s.plane(i), turned);
        EXPECT_NEAR(s.planeOffset(i), i < 3 ? 100 : -100, 1e-9);
    }
}

TEST(DynSectionGeometry, FlipTurnsTheBoxAndTwiceGivesItBack)
{
    DynSection s;
    _Dmatrix3 before[6];
    for (int i = 0; i < 6; ++i)
        before[i] = s.plane(i);
    // A flip reverses the normal of plane 0, but its origin stays at z = 100.
    s.flip();
    expectColumn(s.plane(0), 2, 0, 0, -1);
    expectColumn(s.plane(0), 3, 0, 0, 100);
    s.flip();
    for (int i = 0; i < 6; ++i)
        expectSameMatrix(s.plane(i), before[i]);
}

TEST(DynSectionGeometry, CurveColourFreePlanesResetSaveAndRestore)
{
    DynSection s;
    const _Dcolor start = s.curveColor();
    // The indices 20 and -1 are refused and leave the colour as it was; 2 is accepted and copies
    // the palette entry.
    s.setCurveColor(20);
    EXPECT_EQ(s.curveColor().b, start.b);
    s.setCurveColor(-1);
    EXPECT_EQ(s.curveColor().b, start.b);
    s.setCurveColor(2);
    EXPECT_EQ(s.curveColor().r, TgColorEnv.palette[2].r);
    EXPECT_EQ(s.curveColor().g, TgColorEnv.palette[2].g);

    s.setPlane2IsOn(1, true);
    s.setActivePlane2(1);
    // Switching off the free plane that is active also clears the active index to -1, so it cannot
    // point at a plane that is off.
    s.setPlane2IsOn(1, false);
    EXPECT_EQ(s.activePlane2(), -1);

    // A restore before any save keeps the section as it is.
    s.setMode(1);
    s.setEnabled(1);
    s.restore();
    EXPECT_EQ(s.mode(), 1);
    EXPECT_EQ(s.worldMatrix().flag, 1);
    // The saved state is not tied to the section that saved it: a fresh section restores the mode,
    // the enabled state and the plane names of this one.
    s.save();
    DynSection other;
    other.restore();
    EXPECT_EQ(other.mode(), 1);
    EXPECT_EQ(other.isEnabled(), 1);
    EXPECT_EQ(other.state()->planes[3].name, s.state()->planes[3].name);

    s.setPlaneOffset(1, 3);
    s.setPlane2Offset(0, 4);
    // Reset puts the offsets back to their start values but keeps the mode.
    s.reset();
    EXPECT_DOUBLE_EQ(s.planeOffset(1), 100);
    EXPECT_DOUBLE_EQ(s.plane2Offset(0), 0);
    EXPECT_EQ(s.mode(), 1);
    // Indices outside the planes read as zero and change nothing.
    EXPECT_DOUBLE_EQ(s.planeOffset(6), 0);
    s.setPlaneOffset(-1, 5);
    s.setPlane2IsOn(3, true);
    EXPECT_FALSE(s.plane2IsOn(3));
}

TEST(DynSectionGeometry, FreePlaneUpdateMovesAlongItsNormalAndFitsTheBox)
{
    // Works on the shared section and not on a local one, because the clip planes checked at the
    // end live beside it in the same public variables.
    DynSection& s = current();
    s.setMode(4);
    _Dmatrix3 base = TgIdentMat;
    base.m[2][3] = 10;
    s.setBasePlane2(0, base);
    s.setPlane2Offset(0, 5);
    // Moves the plane from its base along the normal, 10 + 5 = 15. The base still carries the set
    // flag of TgIdentMat, but the result must have it cleared because it holds an offset.
    s.updatePlane2(0);
    expectColumn(s.plane2(0), 3, 0, 0, 15);
    EXPECT_EQ(s.plane2(0).flag, 0);
    const float* r = s.state()->planes2[0].rect;
    EXPECT_FLOAT_EQ(r[0], 101);
    EXPECT_FLOAT_EQ(r[1], -101);
    // Its clip plane follows: with plane2Dir set it keeps the side behind the normal.
    EXPECT_FLOAT_EQ(pub().clipPlanes[0].c, -1);
    // With c = -1 and d = 15 the expression -z + 15 is zero on the plane at z = 15 and positive
    // below it.
    EXPECT_FLOAT_EQ(pub().clipPlanes[0].d, 15);
}

}  // namespace
