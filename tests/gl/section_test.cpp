// The dynamic section on screen: clip-plane equations, plane questions,
// stencil and capping-pass set-ups, outlines, hit test and clipped points.

#include <morvel/core.h>
#include <morvel/disp/maths.h>
#include <morvel/disp/prim.h>
#include <morvel/disp/sections.h>

#include "gl/gl_device_test.h"
#include "gl/screen_test.h"
#include "kernel/kernel.h"

#include <cmath>
#include <vector>

namespace {

using morvel::test::GlDeviceTest;
using morvel::test::ScreenTest;

constexpr double kPi = 3.14159265358979323846;

// Both helpers hand out references into one shared object, so a setter called through current() is
// seen at once by the di* functions and by checks made through pub().
YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }
DynSection& current() { return pub().dynSection; }

// ---- Clip planes and plane questions ------------------------------------------

TEST(SectionClipPlanes, NewSectionPlaneZeroKeepsWhatLiesBelowIt)
{
    // With the equation (0, 0, -1, 100), a point is kept while a*x + b*y + c*z + d is at least 0:
    // z = 50 gives 50 and stays, z = 150 gives -50 and goes.
    current().setEnabled(1);
    diClipPln(1);
    const _Dplanef& p = pub().clipPlanes[0];
    EXPECT_FLOAT_EQ(p.a, 0);
    EXPECT_FLOAT_EQ(p.b, 0);
    EXPECT_FLOAT_EQ(p.c, -1);
    EXPECT_FLOAT_EQ(p.d, 100);
    EXPECT_GE(p.c * 50 + p.d, 0);
    EXPECT_LT(p.c * 150 + p.d, 0);
    EXPECT_EQ(pub().clipPlaneOn[0], 1);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(pub().clipPlaneOn[i], 0);
    // isClipped must agree with the equation handed to the clip planes. A point exactly on the
    // plane gives 0 and counts as kept.
    EXPECT_EQ(current().isClipped({0, 0, 50}), 0);
    EXPECT_EQ(current().isClipped({0, 0, 100}), 0);  // on the plane
    EXPECT_EQ(current().isClipped({0, 0, 150}), 1);
}

TEST(SectionClipPlanes, OffWritesNoEquation)
{
    // The nines are markers: switching off has to clear all six flags but leave the stored
    // equation as it was, so a flag must be checked before its equation is used.
    pub().clipPlanes[2] = _Dplanef{9, 9, 9, 9};
    pub().clipPlaneOn[2] = 1;
    diClipPln(0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pub().clipPlaneOn[i], 0);
    EXPECT_FLOAT_EQ(pub().clipPlanes[2].a, 9);
}

TEST(SectionClipPlanes, FlagsByMode)
{
    struct Case {
        int mode, active, actClip;
        bool free[3];
        int flags[6];
    };
    // Box planes i and i + 3 are opposite, so mode 2 with plane 4 active switches on 1 and 4. In
    // mode 4, with TgActClipPln at 1, that plane gets flag 1 although its own switch is off, and
    // the free planes that are on get 2. With TgActClipPln at -1, the free planes that are on get
    // 1 instead.
    const Case cases[] = {
        {2, 4, -1, {}, {0, 1, 0, 0, 1, 0}},
        {1, 0, -1, {}, {1, 1, 1, 1, 1, 1}},
        {3, 0, -1, {}, {0, 0, 0, 0, 0, 0}},
        {7, 0, -1, {}, {0, 0, 0, 0, 0, 0}},  // a mode with no planes
        {4, 0, 1, {true, false, true}, {2, 1, 2, 0, 0, 0}},
        {4, 0, -1, {true, false, true}, {1, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DynSection& s = current();
        s.setMode(c.mode);
        s.setActivePlane(c.active);
        for (int k = 0; k < 3; ++k)
            s.setPlane2IsOn(k, c.free[k]);
        TgActClipPln = c.actClip;
        diClipPln(1);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(pub().clipPlaneOn[i], c.flags[i]) << "mode " << c.mode << " plane " << i;
    }
    // TgActClipPln is a global outside the section object, so it is put back to -1, which selects
    // no free plane.
    TgActClipPln = -1;
}

TEST(SectionClipPlanes, PlaneIdsAxesAndSizes)
{
    struct Case {
        int mode, k, result, plane;
    };
    // k counts the planes a mode offers: one in mode 0, six in mode 1, a pair in modes 2 and 3.
    // Past the end the result is 1 and the plane is -1.
    const Case cases[] = {{0, 0, 0, 0}, {0, 1, 1, -1}, {1, 5, 0, 5}, {1, 6, 1, -1},
                          {2, 1, 0, 3}, {2, 2, 1, -1}, {3, 0, 0, 0}, {3, 1, 0, 3}};
    for (const Case& c : cases) {
        current().setMode(c.mode);
        // 99 is no valid answer, so the check also proves that a failing call still writes its
        // output.
        int plane = 99;
        EXPECT_EQ(diSectPlaneId(c.k, &plane), c.result) << c.mode << "/" << c.k;
        EXPECT_EQ(plane, c.plane) << c.mode << "/" << c.k;
    }
    current().setActivePlane(4);
    // The back plane is the other one of the pair three apart, here 4 - 3 = 1.
    EXPECT_EQ(diSectBackPlane(), 1);

    // An unknown letter must leave the output alone, which the sevens show.
    double out[3] = {7, 7, 7};
    diSectGetAxFrmMat('q', 0, out);
    EXPECT_EQ(out[0], 7);
    diSectGetAxFrmMat('o', 1, out);
    EXPECT_NEAR(out[1], 100, 1e-9);
    diSectGetAxFrmMat('z', 5, out);
    EXPECT_NEAR(out[0], -1, 1e-9);

    float x[2] = {0, 0}, y[2] = {0, 0};
    EXPECT_EQ(diSectGetPlaneSize(1, x, y), 0);
    EXPECT_FLOAT_EQ(x[0], 100);  // -o5
    EXPECT_FLOAT_EQ(y[1], -100);  // o3
    // Index 6 is past the last plane, yet the call still returns 0. Only the untouched 3 shows
    // that nothing was written, so the return value can't be used as a range check.
    x[0] = 3;
    EXPECT_EQ(diSectGetPlaneSize(6, x, y), 0);
    EXPECT_FLOAT_EQ(x[0], 3);
}

TEST(SectionClipPlanes, InitPlanesFitsTheHostsModelBox)
{
    // The box is given as min and max per axis, so its centre is (0, 20, 6). Each plane is set one
    // unit outside the box: plane 0 at 7 - 6 + 1 = 2, plane 4 at -(20 + 1) = -21.
    TgDspPtrs.modelBox = [](TsLim3* box) { *box = TsLim3{-10, 10, 0, 40, 5, 7}; };
    diSectInitPlanes();
    DynSection& s = current();
    EXPECT_DOUBLE_EQ(s.boundingBox().ymax, 40);
    EXPECT_NEAR(s.basePlaneOrigin().y, 20, 1e-12);
    EXPECT_NEAR(s.planeOffset(0), 2, 1e-12);  // zmax 7 is 1 above the centre 6
    EXPECT_NEAR(s.planeOffset(4), -21, 1e-12);
    const _Dpt3d o = s.basePlaneOrigin();
    EXPECT_NEAR(s.plane(0).m[2][3] - o.z, 2, 1e-12);
    EXPECT_NEAR(s.plane(0).m[1][3], 20, 1e-12);
    TgDspPtrs.modelBox = nullptr;
}

TEST(SectionClipPlanes, FreePlanesCutOnlyWhereAllOfThemCut)
{
    DynSection& s = current();
    s.setEnabled(1);
    s.setMode(4);
    // With no free plane on, "all of them cut" would hold trivially, so this case has to give 0
    // explicitly.
    EXPECT_EQ(s.isClipped({0, 0, 1}), 0);  // no plane on
    s.setBasePlane2(0, TgIdentMat);
    s.updatePlane2(0);
    s.setPlane2IsOn(0, true);
    // The direction flag picks the side that is cut: false here removes z < 0, while true on the
    // second plane removes x > 0.
    s.setPlane2Dir(0, false);
    EXPECT_EQ(s.isClipped({0, 0, 1}), 0);
    EXPECT_EQ(s.isClipped({0, 0, -1}), 1);
    _Dmatrix3 side = TgIdentMat;
    side.flag = 0;
    diRotMat(0, 1, 0, kPi / 2, &side);  // normal +x
    s.setBasePlane2(1, side);
    s.updatePlane2(1);
    s.setPlane2IsOn(1, true);
    s.setPlane2Dir(1, true);
    // (1, 0, -1) lies on the cut side of both planes and goes. (-1, 0, -1) is cut by the first
    // plane only and stays.
    EXPECT_EQ(s.isClipped({1, 0, -1}), 1);
    EXPECT_EQ(s.isClipped({-1, 0, -1}), 0);
    s.setMode(3);
    EXPECT_EQ(s.isClipped({0, 0, 500}), 0);
    s.setEnabled(0);
    s.setMode(0);
    EXPECT_EQ(s.isClipped({0, 0, 500}), 0);
}

TEST(SectionClipPlanes, ProfileSwitch)
{
    DynSection& s = current();
    s.setEnabled(1);
    s.setMode(3);
    diProfSectEnable();
    // Enabling is not enough: with both counts at 0 the profile section stays inactive.
    pub().profSectCount1 = 0;
    pub().profSectCount2 = 0;
    EXPECT_EQ(diProfSectActive(), 0);
    pub().profSectCount1 = 1;
    pub().profSectCount2 = 2;
    EXPECT_EQ(diProfSectActive(), 1);
    // Disabling must also reset this texture entry, so a nonzero value is planted first.
    pub().rteTextures[7] = 5;
    diProfSectDisable();
    EXPECT_EQ(diProfSectActive(), 0);
    EXPECT_EQ(pub().rteTextures[7], 0);
}

// ---- Stencil set-ups on real GL ---------------------------------------------------

TEST_F(GlDeviceTest, SectionStencilSetUpsLeaveTheStateTheirRowsName)
{
    diClipSetBuff(0);
    EXPECT_EQ(pub().sectStencilMode, 3);
    diClipSetBuff(4);
    EXPECT_EQ(pub().sectStencilMode, 4);
    EXPECT_FALSE(glOn(GL_STENCIL_TEST));

    struct Case {
        void (*setUp)(int);
        int mode;
        GLboolean colour;
        GLenum func;
        int ref;
        GLenum fail, zfail, zpass;
    };
    // In the first three rows, back faces add 1 and front faces take 1 away, whether or not the
    // depth test passes. An uncut pixel ends at 1 - 1 = 0; where the front face is clipped away 1
    // remains, and mode 3 draws just there. GL_LESS compares the reference with the stored value,
    // so mode 5 draws where the stencil is 2 or more. Mode 5 must stay the last diClipSetBuff row,
    // because the check after the loop expects it.
    const Case cases[] = {
        {diClipSetBuff, 1, GL_FALSE, GL_ALWAYS, 1, GL_KEEP, GL_INCR, GL_INCR},
        {diClipSetBuff, 2, GL_FALSE, GL_ALWAYS, 1, GL_KEEP, GL_DECR, GL_DECR},
        {diClipSetBuff, 3, GL_TRUE, GL_EQUAL, 1, GL_KEEP, GL_KEEP, GL_KEEP},
        {diClipSetBuff, 5, GL_TRUE, GL_LESS, 1, GL_KEEP, GL_KEEP, GL_KEEP},
        {diClipSetBuff2, 1, GL_FALSE, GL_ALWAYS, 1, GL_KEEP, GL_INVERT, GL_INVERT},
        {diClipSetBuff2, 3, GL_TRUE, GL_EQUAL, 254, GL_KEEP, GL_ZERO, GL_ZERO},
        {diClipSetBuff3, 1, GL_FALSE, GL_ALWAYS, 1, GL_KEEP, GL_KEEP, GL_INCR},
        {diClipSetBuff3, 2, GL_FALSE, GL_ALWAYS, 1, GL_KEEP, GL_ZERO, GL_ZERO},
        {diClipSetBuff3, 3, GL_TRUE, GL_NOTEQUAL, 0, GL_KEEP, GL_KEEP, GL_KEEP},
    };
    // The rows run one after another on the same GL state, so each set-up must overwrite whatever
    // the row before left behind.
    for (const Case& c : cases) {
        c.setUp(c.mode);
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_EQ(mask[0], c.colour) << c.mode;
        EXPECT_TRUE(glOn(GL_STENCIL_TEST));
        EXPECT_EQ(GLenum(glInt(GL_STENCIL_FUNC)), c.func) << c.mode;
        EXPECT_EQ(glInt(GL_STENCIL_REF), c.ref) << c.mode;
        EXPECT_EQ(GLenum(glInt(GL_STENCIL_FAIL)), c.fail);
        EXPECT_EQ(GLenum(glInt(GL_STENCIL_PASS_DEPTH_FAIL)), c.zfail) << c.mode;
        EXPECT_EQ(GLenum(glInt(GL_STENCIL_PASS_DEPTH_PASS)), c.zpass) << c.mode;
    }
    // The variants leave the stored mode alone.
    EXPECT_EQ(pub().sectStencilMode, 5);
}

// ---- Outlines and hit test in a view ----------------------------------------------

std::vector<_Dpline3> gOutlines;
// Runs parallel to gOutlines, with x, y, z for each point. The record holds only a pointer, so the
// coordinates are copied during the call.
std::vector<std::vector<float>> gOutlinePoints;

// Takes the place of the pline3 entry in the primitive table, so outlines are recorded and nothing
// is drawn. Returning 0 reports success.
int recordOutline(int, void* record)
{
    const auto* r = static_cast<const _Dpline3*>(record);
    gOutlines.push_back(*r);
    const auto* p = static_cast<const float*>(r->points);
    gOutlinePoints.emplace_back(p, p + 3 * r->count);
    return 0;
}

// Sets up a screen with a section box of -30..30 around the origin and an unrotated base plane.
// Outlines lie one unit outside the box, so the tests expect edges at 31.
class SectionView : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so this one must stop by
        // itself.
        if (HasFatalFailure())
            return;
        gOutlines.clear();
        gOutlinePoints.clear();
        DynSection& s = current();
        s.setBoundingBox(TsLim3{-30, 30, -30, 30, -30, 30});
        _Dmatrix3 base = TgIdentMat;
        base.flag = 0;
        s.setBasePlane(base);
    }
};

TEST_F(SectionView, OutlinesAreClosedFivePointPolylinesInTheirColours)
{
    pub().primTable.pline3 = recordOutline;
    DynSection& s = current();
    s.setMode(1);
    s.drawClipPlanes();
    ASSERT_EQ(gOutlines.size(), 6u);
    for (size_t i = 0; i < gOutlines.size(); ++i) {
        const _Dpline3& o = gOutlines[i];
        EXPECT_EQ(o.count, 5);
        EXPECT_EQ(o.precision, 1);
        EXPECT_EQ(o.head.width, 2);
        EXPECT_EQ(o.head.color.g, TgColorEnv.palette[14].g);
        // Five points make 15 floats. The fifth starts at index 12 and must repeat the first to
        // close the outline.
        const std::vector<float>& p = gOutlinePoints[i];
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(p[k], p[12 + k]);
    }
    // Plane 0 lies at z = 31 spanning the box's x and y one unit outside it.
    EXPECT_FLOAT_EQ(gOutlinePoints[0][2], 31);
    EXPECT_FLOAT_EQ(std::fabs(gOutlinePoints[0][0]), 31);

    // In the form the active plane is drawn last in the highlight colour, and
    // a pre-highlight on the active plane draws it once.
    TqConfigSet("Tq.HighLight", "2");
    // The two settings are palette indices given as text, checked below as palette[2] and
    // palette[5].
    TqConfigSet("Tq.Pre-Highlight", "5");
    s.setInForm(1);
    s.setActivePlane(2);
    s.state()->preHighlight = 2;
    gOutlines.clear();
    s.drawClipPlanes();
    ASSERT_EQ(gOutlines.size(), 6u);
    EXPECT_EQ(gOutlines.back().head.color.r, TgColorEnv.palette[2].r);
    EXPECT_EQ(gOutlines.back().head.color.g, TgColorEnv.palette[2].g);
    // A pre-highlight on another plane is drawn after the active one. The count stays at six, so
    // neither plane is drawn a second time in its plain colour.
    s.state()->preHighlight = 4;
    gOutlines.clear();
    s.drawClipPlanes();
    ASSERT_EQ(gOutlines.size(), 6u);
    EXPECT_EQ(gOutlines[5].head.color.b, TgColorEnv.palette[5].b);
    EXPECT_EQ(gOutlines[5].head.color.g, TgColorEnv.palette[5].g);

    gOutlines.clear();
    s.setMode(3);
    s.drawClipPlanes();
    EXPECT_TRUE(gOutlines.empty());
    // Mode 3 offers no plane to hit, and a miss also clears the pre-highlight left at 4 above.
    EXPECT_EQ(s.hitTest(64, 64), -1);
    EXPECT_EQ(s.state()->preHighlight, -1);
}

TEST_F(SectionView, OutlinesReachTheScreen)
{
    DynSection& s = current();
    s.setMode(0);
    s.setActivePlane(0);
    diDrawSetupWire();
    s.drawClipPlanes();
    // Plane 0's rectangle spans -31..31 around the centre, one unit a pixel.
    const auto px = readPixel(64 + 31, 64);
    EXPECT_EQ(px[1], TgColorEnv.palette[14].g);
    EXPECT_TRUE(isBackground(64, 64));
}

TEST_F(SectionView, BoxHitTestSkipsPlanesThatFaceAway)
{
    DynSection& s = current();
    s.setMode(1);
    // hitTest returns the plane and also stores it as the pre-highlight, so the next drawing shows
    // it.
    EXPECT_EQ(s.hitTest(64, 64), 0);
    // Turned over, plane 0 faces away; the cursor lies over both it and plane 3.
    _Dmatrix3 base = TgIdentMat;
    base.flag = 0;
    diRotMat(1, 0, 0, kPi, &base);
    s.setBasePlane(base);
    EXPECT_EQ(s.hitTest(64, 64), 3);
    EXPECT_EQ(s.state()->preHighlight, 3);
    // (2, 2) is 62 pixels from the centre on both axes, well outside the 31-pixel half width of
    // the outline.
    EXPECT_EQ(s.hitTest(2, 2), -1);
    EXPECT_EQ(s.state()->preHighlight, -1);
}

TEST_F(SectionView, FreePlaneHitTestTakesTheNearestLaterOnTies)
{
    DynSection& s = current();
    s.setMode(4);
    struct Case {
        double z[3];
        int answer;
    };
    // The highest plane does not win: of 30, 5 and 20 the answer is the one at 5. In 8, 9, 8
    // planes 0 and 2 tie, and the later index is taken.
    const Case cases[] = {{{30, 5, 20}, 1}, {{5, -5, 30}, 1}, {{8, 9, 8}, 2}, {{3, 4, 9}, 0}};
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            _Dmatrix3 base = TgIdentMat;
            base.m[2][3] = c.z[k];
            s.setBasePlane2(k, base);
            s.updatePlane2(k);
            s.setPlane2IsOn(k, true);
        }
        EXPECT_EQ(s.hitTest(64, 64), c.answer) << c.z[0] << " " << c.z[1] << " " << c.z[2];
        EXPECT_EQ(s.pickPlane2(), c.answer);
    }
    // Plane 0 won the last case at z = 3. Once it and plane 2 are off only plane 1 can be hit, so
    // planes that are off take no part.
    s.setPlane2IsOn(0, false);
    s.setPlane2IsOn(2, false);
    EXPECT_EQ(s.hitTest(64, 64), 1);
    s.setPlane2IsOn(1, false);
    EXPECT_EQ(s.hitTest(64, 64), -1);
}

}  // namespace

namespace {

TEST_F(SectionView, CappingPassSetUpsSwitchOnlyFacingPlanesAndCullAsTheyName)
{
    DynSection& s = current();
    s.setEnabled(1);
    s.setMode(1);
    // Pass 1 culls front faces so that only back faces count up in the stencil; pass 2 culls back
    // faces so that front faces count down. Swapping the two would break the count that the cap
    // relies on.
    diSectSetup(1);
    EXPECT_EQ(pub().sectStencilMode, 1);
    // Seen from above plane 0 faces the viewer and plane 3 away (the sides
    // stand edge-on, where rounding decides).
    EXPECT_EQ(pub().clipPlaneOn[0], 1);
    EXPECT_EQ(pub().clipPlaneOn[3], 0);
    EXPECT_EQ(glBackFaces, 1);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint culled = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &culled);
    EXPECT_EQ(culled, GL_FRONT);
    diSectSetup(2);
    glGetIntegerv(GL_CULL_FACE_MODE, &culled);
    EXPECT_EQ(culled, GL_BACK);
    EXPECT_EQ(glBackFaces, 0);

    pub().sectCapOpacity = 50;
    // Turns the stencil test on and colour writes off, so the checks after diSectSetup(3) prove
    // that it restores both for the final drawing, along with all six planes and no culling.
    diClipSetBuff(1);
    diSectSetup(3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pub().clipPlaneOn[i], 1) << i;
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_TRUE);

    // Free planes: while every plane is capped the facing set is empty.
    s.setMode(4);
    s.setPlane2IsOn(0, true);
    TgActClipPln = -1;
    diSectSetup(4);
    EXPECT_EQ(pub().clipPlaneOn[0], 0);
    // Naming plane 0 as the one being capped brings it into the facing set. Its own switch was
    // already on and was not enough.
    TgActClipPln = 0;
    diSectSetup(4);
    EXPECT_EQ(pub().clipPlaneOn[0], 1);
    TgActClipPln = -1;

    EXPECT_EQ(diSectMatIsFrwd(0), 1);
    EXPECT_EQ(diSectMatIsFrwd(3), 0);
}

}  // namespace
