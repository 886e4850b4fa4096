// Vector and matrix maths: identity-flag rules, products that write over an
// operand, comparisons of opposite sense, transforms, distances, the 2D pick
// tests, the zero-length alert and projections through a view.
#include <morvel/disp/maths.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <morvel/disp/globals.h>
#include <morvel/disp/vars.h>
#include <morvel/disp/views.h>
#include "support/errlog.h"

namespace {

// Checks matrix, vector, 2D and projection maths against cases small enough to work by hand. A
// _Dmatrix3 holds a rotation in columns 0 to 2, a translation in column 3 and a flag that marks it
// as the identity. Products and the inverse go by the flag, whereas point and direction transforms
// go by the numbers, so several tests use a flagged matrix with other numbers to show which one
// decides. The projection tests at the end work on the current environment's views and rely on
// their initial settings.
constexpr double kPi = 3.14159265358979323846;
constexpr int kAlertViewIndex = 102;
constexpr int kAlertZeroVector = 152;

// The flag defaults to 0, so even identity numbers are treated as an ordinary matrix unless the
// caller passes 1.
_Dmatrix3 mat(const double (&rows)[12], uint8_t flag = 0) {
    _Dmatrix3 m{};
    m.flag = flag;
    // rows is a reference to an array, so sizeof gives the full 12 doubles and not the size of a
    // pointer.
    std::memcpy(m.m, rows, sizeof rows);
    return m;
}

const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
// Quarter turn about z, then a move by (1, 2, 3).
const double kTurnZ[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
// A general rigid frame: a turn about (1, 1, 1) by 1 radian with an offset.
_Dmatrix3 oblique() {
    _Dmatrix3 m = mat(kIdentity);
    // diRotMat does not normalise its axis, so the components are scaled to unit length here;
    // otherwise the frame would not be rigid.
    const double s = 1.0 / std::sqrt(3.0);
    diRotMat(s, s, s, 1.0, &m);
    // The offset is set after the turn because diRotMat turns the translation as well.
    m.m[0][3] = -4;
    m.m[1][3] = 0.5;
    m.m[2][3] = 7;
    return m;
}

// Compares the flags as well as the numbers. A tolerance of 0 demands exact equality, which suits
// results that should be plain copies.
void expectMatNear(const _Dmatrix3& got, const _Dmatrix3& want, double tol = 1e-12) {
    EXPECT_EQ(got.flag, want.flag);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tol) << "row " << r << " col " << c;
}

// ---- Matrices ---------------------------------------------------------------

TEST(MathsMatrix, ProductFollowsIdentityFlags) {
    const _Dmatrix3 ident = mat(kIdentity, 1);
    // A flagged matrix whose numbers are not the identity shows whether the
    // numbers or the flag decided.
    const _Dmatrix3 liar = mat(kTurnZ, 1);
    const _Dmatrix3 turn = mat(kTurnZ);
    const _Dmatrix3 plainIdent = mat(kIdentity);
    struct Case {
        const char* name;
        _Dmatrix3 a, b, want;
    } cases[] = {
        {"flagged a copies b", ident, turn, turn},
        {"flagged a copies b's flag", liar, ident, ident},
        {"flagged b copies a", turn, liar, turn},
        {"unflagged identities stay unflagged", plainIdent, plainIdent, plainIdent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with numbers and a flag of its own, so that a result left partly unwritten shows
        // up.
        _Dmatrix3 out = mat(kTurnZ, 1);
        EXPECT_EQ(diMultMat(&c.a, &c.b, &out), 0);
        expectMatNear(out, c.want, 0);
    }
}

// With b moving by (1, 0, 0), a turns that into (0, 1, 0) and adds its own (1, 2, 3), which gives
// a translation of (1, 3, 3). Multiplied the other way round it would be (2, 2, 3).
TEST(MathsMatrix, ProductAppliesRightOperandFirst) {
    const _Dmatrix3 a = mat(kTurnZ);
    const _Dmatrix3 b = mat({1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0});
    _Dmatrix3 c{};
    diMultMat(&a, &b, &c);
    // t_c = R_a * (1, 0, 0) + t_a.
    expectMatNear(c, mat({0, -1, 0, 1, 1, 0, 0, 3, 0, 0, 1, 3}));

    // Against point transforms: (a * b) p = a (b p).
    float viaProduct[3] = {0.5f, -2, 3}, viaSteps[3] = {0.5f, -2, 3};
    // Both ways take (0.5, -2, 3) to (3, 3.5, 6): b first gives (1.5, -2, 3), then a turns and
    // moves it.
    diXformPt3(&c, viaProduct);
    diXformPt3(&b, viaSteps);
    diXformPt3(&a, viaSteps);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(viaProduct[i], viaSteps[i]);
}

// The result may be one of the operands, or both. Writing elements straight into it would spoil
// numbers still to be read, and the oblique frame has no zeros in its rotation that could hide
// this.
TEST(MathsMatrix, ProductIntoAnOperandMatchesProductIntoThirdMatrix) {
    const _Dmatrix3 a = oblique(), b = mat(kTurnZ);
    _Dmatrix3 ab{}, aa{};
    diMultMat(&a, &b, &ab);
    diMultMat(&a, &a, &aa);

    _Dmatrix3 intoA = a;
    diMultMat(&intoA, &b, &intoA);
    expectMatNear(intoA, ab);

    _Dmatrix3 intoB = b;
    diMultMat(&a, &intoB, &intoB);
    expectMatNear(intoB, ab);

    _Dmatrix3 square = a;
    diMultMat(&square, &square, &square);
    expectMatNear(square, aa);

    // Flag short-cuts onto themselves.
    _Dmatrix3 self = mat(kIdentity, 1);
    diMultMat(&self, &self, &self);
    expectMatNear(self, mat(kIdentity, 1), 0);
}

TEST(MathsMatrix, RigidInverseUndoesTheMatrix) {
    const _Dmatrix3 m = oblique();
    _Dmatrix3 inv{};
    diInvMat(&m, &inv);
    // The inverse of an unflagged matrix is unflagged, and so is the product below, although its
    // numbers come out as the identity.
    EXPECT_EQ(inv.flag, 0);
    _Dmatrix3 prod{};
    diMultMat(&inv, &m, &prod);
    expectMatNear(prod, mat(kIdentity), 1e-12);

    _Dmatrix3 inPlace = m;
    // Source and result are the same matrix, so the translation must be worked out before the
    // rotation it depends on is overwritten.
    diInvMat(&inPlace, &inPlace);
    expectMatNear(inPlace, inv);

    // A flagged matrix is copied, numbers and flag, not inverted.
    const _Dmatrix3 liar = mat(kTurnZ, 1);
    diInvMat(&liar, &inv);
    expectMatNear(inv, liar, 0);
}

TEST(MathsMatrix, ScaleAndMoveInOwnFrame) {
    _Dmatrix3 m = mat(kTurnZ, 1);
    // The factor reaches the nine rotation numbers only. The flag stays 1, so a product with this
    // matrix would still treat it as the identity.
    EXPECT_EQ(diScaleMat(&m, 2.0), 0);
    // Rotation scaled, translation and flag left.
    expectMatNear(m, mat({0, -2, 0, 1, 2, 0, 0, 2, 0, 0, 2, 3}, 1), 0);

    m = mat(kTurnZ, 1);
    // Moves along the matrix's own columns, not the world axes: (1, 2, 3) + (0, 3, 0) + (-1, 0, 0)
    // = (0, 5, 3). Unlike scaling, it clears the flag.
    EXPECT_EQ(diMoveMat(&m, 3.0, 1.0), 0);
    // Column 0 is +y, column 1 is -x: t + 3 (0, 1, 0) + 1 (-1, 0, 0).
    expectMatNear(m, mat({0, -1, 0, 0, 1, 0, 0, 5, 0, 0, 1, 3}), 0);
}

TEST(MathsMatrix, RotationTurnsTranslationAndKeepsAxisLength) {
    _Dmatrix3 m = mat({1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 5}, 1);
    // The turn is applied from the left, so the translation (1, 0, 5) swings round to (0, 1, 5),
    // and the flag is cleared. The small tolerance is there because the cosine of kPi / 2 is not
    // exactly 0.
    EXPECT_EQ(diRotMat(0, 0, 1, kPi / 2, &m), 0);
    expectMatNear(m, mat({0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 5}), 1e-15);

    // The axis is used as given: (0, 0, 2) gives z s = 2 off the diagonal and
    // z^2 v + c = 4 on it.
    m = mat(kIdentity);
    diRotMat(0, 0, 2, kPi / 2, &m);
    EXPECT_NEAR(m.m[0][1], -2, 1e-15);
    EXPECT_NEAR(m.m[1][0], 2, 1e-15);
    EXPECT_NEAR(m.m[2][2], 4, 1e-15);
}

TEST(MathsMatrix, NormaliseColumns) {
    // Column 0 is (3, 4, 0) with length 5, hence 0.6 and 0.8. Column 1 has length 1e-13 and would
    // blow up rounding noise if it were divided.
    _Dmatrix3 m = mat({3, 0, 0, 9, 4, 0, 0, 9, 0, 1e-13, 2, 9});
    EXPECT_EQ(diNrmlMat(&m), 0);
    // Column 1 is below the tolerance and is kept; translation untouched.
    expectMatNear(m, mat({0.6, 0, 0, 9, 0.8, 0, 0, 9, 0, 1e-13, 1, 9}), 1e-15);

    _Dmatrix3 flagged = mat({3, 0, 0, 0, 4, 1, 0, 0, 0, 0, 2, 0}, 1);
    const _Dmatrix3 before = flagged;
    // The flag alone stops the work: these columns are not of unit length, yet they stay as they
    // are.
    diNrmlMat(&flagged);
    expectMatNear(flagged, before, 0);
}

// diMatCmp and diMatCmpRot return 0 for a match, diMatrixEqual returns 1. The first two accept two
// flagged matrices without looking at the numbers, while diMatrixEqual wants both flags and
// numbers to agree, so the same pair can pass one and fail the other.
TEST(MathsMatrix, ComparisonsAndTheirOppositeSenses) {
    const _Dmatrix3 ident = mat(kIdentity, 1);
    const _Dmatrix3 liar = mat(kTurnZ, 1);
    const _Dmatrix3 turn = mat(kTurnZ);
    _Dmatrix3 moved = turn;
    // A change of 1e-6 lies above the comparison tolerance, and the 1e-13 used below lies under
    // it.
    moved.m[2][3] += 1e-6;
    _Dmatrix3 nudged = turn;
    nudged.m[0][0] += 1e-13;
    _Dmatrix3 turned = turn;
    turned.m[1][1] += 1e-6;
    struct Case {
        const char* name;
        _Dmatrix3 a, b;
        int cmp, cmpRot, equal;
    } cases[] = {
        {"both flagged, numbers differ", ident, liar, 0, 0, 0},
        {"both flagged, same numbers", ident, ident, 0, 0, 1},
        {"flags differ, same numbers", liar, turn, 0, 0, 0},
        {"translation differs", turn, moved, 1, 0, 0},
        {"rotation differs", turn, turned, 1, 1, 0},
        {"within tolerance", turn, nudged, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diMatCmp(&c.a, &c.b), c.cmp);
        EXPECT_EQ(diMatCmpRot(&c.a, &c.b), c.cmpRot);
        EXPECT_EQ(diMatrixEqual(&c.a, &c.b), c.equal);
    }
}

// Indices 1 to 3 give the columns and 4 to 6 the same columns negated. 0 and -1 are not refused
// but act like 6.
TEST(MathsMatrix, AxisByIndex) {
    const _Dmatrix3 m = mat({1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30});
    struct Case {
        int k;
        double dir[3];
    } cases[] = {
        {1, {1, 4, 7}},    {2, {2, 5, 8}},    {3, {3, 6, 9}},   {4, {-1, -4, -7}},
        {5, {-2, -5, -8}}, {6, {-3, -6, -9}}, {0, {-3, -6, -9}}, {-1, {-3, -6, -9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        double origin[3], dir[3];
        diXformGetAxis(&m, c.k, origin, dir);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(origin[i], 10.0 * (i + 1));
            EXPECT_EQ(dir[i], c.dir[i]);
        }
    }
}

// ---- Transforms ---------------------------------------------------------------

TEST(MathsTransform, PointsDirectionsAndRecordsIgnoreTheFlag) {
    // Flagged but not the identity: transforms apply the numbers regardless.
    const _Dmatrix3 m = mat({0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30}, 1);

    // The turn takes (1, 2, 3) to (-2, 1, 3), and the offset (10, 20, 30) makes it (8, 21, 33).
    float p3[3] = {1, 2, 3};
    EXPECT_EQ(diXformPt3(&m, p3), 0);
    EXPECT_FLOAT_EQ(p3[0], 8);
    EXPECT_FLOAT_EQ(p3[1], 21);
    EXPECT_FLOAT_EQ(p3[2], 33);

    float p2[2] = {1, 2};
    EXPECT_EQ(diXformPt2(&m, p2), 0);
    EXPECT_FLOAT_EQ(p2[0], 8);
    EXPECT_FLOAT_EQ(p2[1], 21);

    double d[3] = {1, 2, 3};
    // Directions skip the translation, so the same input stops at (-2, 1, 3).
    diXformDir(&m, d);
    EXPECT_DOUBLE_EQ(d[0], -2);
    EXPECT_DOUBLE_EQ(d[1], 1);
    EXPECT_DOUBLE_EQ(d[2], 3);

    // Vectors turn with the rotation only; the point moves.
    float pv[6] = {1, 0, 0, 1, 0, 0};
    // The record is a point followed by a direction: the same (1, 0, 0) becomes (10, 21, 30) as
    // the first and (0, 1, 0) as the second.
    EXPECT_EQ(diXformPnt(&m, pv), 0);
    const float wantPv[6] = {10, 21, 30, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(pv[i], wantPv[i]) << i;

    // A point followed by two vectors. The last one has length 2 and keeps it, since the transform
    // does not normalise.
    float vtx[9] = {0, 0, 0, 1, 0, 0, 0, 0, 2};
    EXPECT_EQ(diXformVtx(&m, vtx), 0);
    const float wantVtx[9] = {10, 20, 30, 0, 1, 0, 0, 0, 2};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(vtx[i], wantVtx[i]) << i;
}

// ---- Vectors and distances ------------------------------------------------------

TEST(MathsVector, NormaliseLeavesShortVectors) {
    double v[3] = {3, 0, 4};
    EXPECT_EQ(diV3Normalize(v), 0);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[2], 0.8);
    double tiny[3] = {1e-13, 0, 0};
    // Returns 1 and leaves the vector alone, so a caller that ignores the result goes on with a
    // vector that is not of unit length.
    EXPECT_EQ(diV3Normalize(tiny), 1);
    EXPECT_EQ(tiny[0], 1e-13);

    float f[3] = {0, -2, 0};
    EXPECT_EQ(diV3NormalizeF(f), 0);
    EXPECT_FLOAT_EQ(f[1], -1);
    float zero[3] = {0, 0, 0};
    EXPECT_EQ(diV3NormalizeF(zero), 1);
    EXPECT_EQ(zero[0], 0.0f);
}

TEST(MathsVector, MagnitudeAndDirection) {
    // One capture spans the three forms, since no successful call may raise the alert.
    morvel::test::ErrLogCapture log;
    const float a[3] = {1, 1, 1}, b[3] = {4, 5, 1};
    float len = 0, dir[3];
    // The direction runs from the first point to the second: (3, 4, 0) over 5.
    EXPECT_EQ(diMag3(a, b, &len, dir), 0);
    EXPECT_FLOAT_EQ(len, 5);
    EXPECT_FLOAT_EQ(dir[0], 0.6f);
    EXPECT_FLOAT_EQ(dir[1], 0.8f);
    EXPECT_FLOAT_EQ(dir[2], 0);

    const double ad[3] = {0, 0, 0}, bd[3] = {0, -2, 0};
    double lend = 0, dird[3];
    EXPECT_EQ(diMag3d(ad, bd, &lend, dird), 0);
    EXPECT_DOUBLE_EQ(lend, 2);
    EXPECT_DOUBLE_EQ(dird[1], -1);

    const float a2[2] = {0, 0}, b2[2] = {-3, 4};
    float dir2[2];
    EXPECT_EQ(diMag2(a2, b2, &len, dir2), 0);
    EXPECT_FLOAT_EQ(len, 5);
    EXPECT_FLOAT_EQ(dir2[0], -0.6f);

    EXPECT_FALSE(log.has(TqDispErrID(), kAlertZeroVector));
}

TEST(MathsVector, ZeroLengthGivesSquaredLengthAndRawDifference) {
    {
        // Each block has a capture of its own, so an alert from one form cannot satisfy or spoil
        // the check of the next.
        morvel::test::ErrLogCapture log;
        const float a[3] = {1, 1, 1}, b[3] = {1, 1 + 5e-7f, 1};
        float len = -1, dir[3];
        EXPECT_EQ(diMag3(a, b, &len, dir), 1);
        EXPECT_TRUE(log.has(TqDispErrID(), kAlertZeroVector));
        // 1 + 5e-7f is rounded to the nearest float, about 4.77e-7 above 1, so the expected
        // difference is taken from the stored values and not from the literal.
        const double d = static_cast<double>(b[1]) - a[1];
        EXPECT_FLOAT_EQ(len, static_cast<float>(d * d));
        EXPECT_FLOAT_EQ(dir[1], static_cast<float>(d));
    }
    {
        morvel::test::ErrLogCapture log;
        const double a[3] = {2, 2, 2};
        // The 9s show that the direction is overwritten with the zero difference.
        double len = -1, dir[3] = {9, 9, 9};
        EXPECT_EQ(diMag3d(a, a, &len, dir), 1);
        EXPECT_TRUE(log.has(TqDispErrID(), kAlertZeroVector));
        EXPECT_EQ(len, 0);
        EXPECT_EQ(dir[0], 0);
    }
    {
        // The 2D form fails the same way but logs nothing.
        morvel::test::ErrLogCapture log;
        const float a[2] = {3, 3};
        float len = -1, dir[2];
        EXPECT_EQ(diMag2(a, a, &len, dir), 1);
        EXPECT_EQ(len, 0);
        EXPECT_FALSE(log.has(TqDispErrID(), kAlertZeroVector));
    }
}

TEST(MathsVector, DistancesAndTheirEstimates) {
    struct Case {
        float a[3], b[3];
        double exact, approx;
    } cases[] = {
        {{0, 0, 0}, {3, 4, 0}, 5, 4 + 0.34375 * 3},
        {{1, 1, 1}, {0, 3, -2}, std::sqrt(14.0), 3 + 0.34375 * 2 + 0.25 * 1},
        {{-5, 0, 0}, {-5, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exact);
        const double ad[3] = {c.a[0], c.a[1], c.a[2]}, bd[3] = {c.b[0], c.b[1], c.b[2]};
        EXPECT_DOUBLE_EQ(diDist2Pt3d(ad, bd), c.exact);
        EXPECT_FLOAT_EQ(static_cast<float>(diDist2Pt3f(c.a, c.b)), static_cast<float>(c.exact));
        EXPECT_DOUBLE_EQ(diApproxDist(c.a, c.b), c.approx);
    }
    EXPECT_DOUBLE_EQ(diApproxDist(cases[0].a, cases[0].b), 5.03125);

    const float a2[2] = {1, 1}, b2[2] = {-1, 6};
    // In 2D the smaller difference takes the 0.34375: 5 + 0.6875 = 5.6875, where the exact
    // distance is about 5.385.
    EXPECT_DOUBLE_EQ(diApproxDist2d(a2, b2), 5 + 0.34375 * 2);
}

// ---- 2D tests -----------------------------------------------------------------

TEST(Maths2d, FootOfPointOnLine) {
    // The parameter is the share of the way from a to b and is not held to 0 to 1. For (4, 2) on
    // the line to (2, 2) it is 12 / 8 = 1.5, with the foot at (3, 3). Coincident ends have no
    // direction, so the foot is a and the parameter 0, still with return value 0.
    struct Case {
        const char* name;
        float a[2], b[2], p[2];
        float foot[2], param;
    } cases[] = {
        {"between the ends", {0, 0}, {4, 0}, {1, 3}, {1, 0}, 0.25f},
        {"beyond b", {0, 0}, {2, 2}, {4, 2}, {3, 3}, 1.5f},
        {"before a", {1, 0}, {1, 2}, {5, -2}, {1, -2}, -1.0f},
        {"coincident ends", {2, 3}, {2, 3}, {7, 7}, {2, 3}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float foot[2] = {-99, -99}, param = -99;
        EXPECT_EQ(diPntOnLine(c.a, c.b, c.p, foot, &param), 0);
        EXPECT_FLOAT_EQ(foot[0], c.foot[0]);
        EXPECT_FLOAT_EQ(foot[1], c.foot[1]);
        EXPECT_FLOAT_EQ(param, c.param);
    }
}

TEST(Maths2d, DistanceFromInfiniteLine) {
    // With coincident ends the distance to that single point is used: (3, 4) away gives 5.
    struct Case {
        const char* name;
        float a[2], b[2], p[2];
        float dist;
    } cases[] = {
        {"above a horizontal line", {0, 0}, {1, 0}, {5, 3}, 3},
        {"beside the extension", {0, 0}, {1, 1}, {-2, 0}, static_cast<float>(std::sqrt(2.0))},
        {"coincident ends", {1, 1}, {1, 1}, {4, 5}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float d = -1;
        EXPECT_EQ(diDistPtLn(c.a, c.b, c.p, &d), 0);
        EXPECT_FLOAT_EQ(d, c.dist);
    }
}

// The ratio is a share of the way from a to b, and it may lie outside 0 to 1: -1 goes one full
// length back past a, from x = 1 to -1.
TEST(MathsVector, PointByRatio) {
    const float a[3] = {1, 2, 3}, b[3] = {3, 2, 3};
    float out[3];
    EXPECT_EQ(diPntByRatio(a, b, 0.25, out), 0);
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_FLOAT_EQ(out[1], 2);
    EXPECT_EQ(diPntByRatio(a, b, -1.0, out), 0);
    EXPECT_FLOAT_EQ(out[0], -1);

    // Written over the first point.
    float inPlace[3] = {1, 2, 3};
    diPntByRatio(inPlace, b, 2.0, inPlace);
    EXPECT_FLOAT_EQ(inPlace[0], 5);
    EXPECT_FLOAT_EQ(inPlace[2], 3);

    morvel::test::ErrLogCapture log;
    float same[3] = {9, 9, 9};
    // Coincident points raise the zero-length alert, yet the call returns 0 and hands back the
    // first point.
    EXPECT_EQ(diPntByRatio(a, a, 0.5, same), 0);
    EXPECT_TRUE(log.has(TqDispErrID(), kAlertZeroVector));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(same[i], a[i]);
}

TEST(Maths2d, RotateAboutCentre) {
    const float centre[2] = {1, 1};
    const float src[4] = {2, 1, 1, 3};
    float dst[4];
    // The 2 counts points, not floats. (2, 1) lies (1, 0) from the centre and turns to (0, 1),
    // which gives (1, 2).
    EXPECT_EQ(diRotAboutPt(kPi / 2, centre, 2, src, dst), 0);
    const float want[4] = {1, 2, -1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(dst[i], want[i], 1e-6) << i;

    // In place: each pair must be read whole before it is written.
    float pts[4] = {2, 1, 1, 3};
    diRotAboutPt(kPi / 2, centre, 2, pts, pts);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(pts[i], want[i], 1e-6) << i;
}

// Tests whether a ray from p toward +x meets the segment; the order of the ends does not matter.
// The slanted segment crosses y = 0 at x = 1, so it counts from x = 0 but not from x = 1.5.
TEST(Maths2d, HorizontalRayCrossing) {
    struct Case {
        const char* name;
        float p[2], a[2], b[2];
        int hit;
    } cases[] = {
        {"vertical segment to the right", {0, 0}, {2, -1}, {2, 1}, 1},
        {"ends given top first", {0, 0}, {2, 1}, {2, -1}, 1},
        {"vertical segment to the left", {3, 0}, {2, -1}, {2, 1}, 0},
        {"point within tolerance left of the segment", {1.9f, 0}, {2, -1}, {2, 1}, 0},
        {"point above the segment", {0, 2}, {2, -1}, {2, 1}, 0},
        {"point below the segment", {0, -2}, {2, -1}, {2, 1}, 0},
        {"slanted segment to the right", {0, 0}, {0, -1}, {2, 1}, 1},
        {"slanted segment crossed to the left", {1.5f, 0}, {0, -1}, {2, 1}, 0},
        {"horizontal segment through the point", {-1, 1}, {0, 1}, {5, 1}, 0},
        // Would count by its slope, but is flatter than eps.
        {"flatter than eps", {-1, -0.13f}, {0, 0.04f}, {5, 0}, 0},
        {"steeper than eps", {-1, -0.13f}, {0, 0.06f}, {5, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0.15 is the touching distance: a point at 1.9 is only 0.1 left of the segment and does
        // not count. 0.05 is the height difference below which a segment is taken as horizontal,
        // so 0.04 is skipped and 0.06 is tested.
        EXPECT_EQ(diHzIsect(c.p, c.a, c.b, 0.15, 0.05), c.hit);
    }
}

}  // namespace

// ---- Projection through a view ----------------------------------------------------
// On the initial view (identity frame, 400 x 400, 2 pixels a unit) device
// (300, 100) lies over world (50, 50, 0).

TEST(MathsProjection, OntoPlaneAlongParallelSightLine) {
    // Results are measured from the plane's own origin along its columns 0 and 1. World (50, 50,
    // -10) on the plane with origin (5, 0, -10) therefore reads (45, 50).
    const float dev[2] = {300, 100};
    const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    struct Case {
        const char* name;
        _Dmatrix3 plane;
        float want[2];
    } cases[] = {
        {"parallel to the view plane", mat({1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, -10}), {45, 50}},
        // Tilted 45 degrees about x: the line meets it at z = 50.
        {"tilted", mat({1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0}), {50, static_cast<float>(50 * c + 50 * s)}},
        {"containing the sight line", mat({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}), {0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float out[2] = {-99, -99};
        // A plane that contains the sight line gives (0, 0) with return value 0 as well, so the
        // return value does not tell it from a real hit.
        EXPECT_EQ(diProjPntPln(dev, &k.plane, 0, out), 0);
        EXPECT_NEAR(out[0], k.want[0], 1e-4);
        EXPECT_NEAR(out[1], k.want[1], 1e-4);
    }
}

TEST(MathsProjection, ThroughAnotherPerspectiveViewAndBack) {
    // View 1 in perspective with eye 400; view 0 stays active.
    DspView v{};
    // Starts from view 1's own settings, so only the projection changes.
    ASSERT_EQ(diInqVuDef(1, &v), 0);
    v.perspective = 1;
    ASSERT_EQ(diSetVuParam(1, &v), 0);
    ASSERT_EQ(YkDispPubVars::get(nullptr).dspWin->active, 0);

    // The sight line from (50, 50, 0) toward the eye (0, 0, 400) meets
    // z = -100 at (62.5, 62.5).
    const float dev[2] = {300, 100};
    const _Dmatrix3 plane = mat({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -100});
    float out[2];
    // The plane lies 500 from the eye and z = 0 lies 400 from it, so 50 grows by 500 / 400 to
    // 62.5.
    EXPECT_EQ(diProjPntPln(dev, &plane, 1, out), 0);
    EXPECT_NEAR(out[0], 62.5, 1e-3);
    EXPECT_NEAR(out[1], 62.5, 1e-3);

    const YkDispPubVars& pub = YkDispPubVars::get(nullptr);
    // The active index and the current view pointer must agree, so both are checked after working
    // through another view.
    EXPECT_EQ(pub.dspWin->active, 0);
    EXPECT_EQ(pub.curView, &pub.dspWin->views[0]);

    // The same point through the parallel view 0.
    EXPECT_EQ(diProjPntPln(dev, &plane, 0, out), 0);
    EXPECT_NEAR(out[0], 50, 1e-4);
}

// Of the two crossings the one nearer the viewer, with the larger z, is returned. Device x 210
// lies over world x 5, right through the centre at z = -20, so radius 13 gives -7 and not -33. A
// miss returns 1 and sets the point to zero.
TEST(MathsProjection, OntoSphereNearSideOrMiss) {
    struct Case {
        const char* name;
        float dev[2], centre[3], radius;
        int rc;
        double want[3];
    } cases[] = {
        {"through the centre", {200, 200}, {0, 0, 0}, 10, 0, {0, 0, 10}},
        {"near side of a far sphere", {210, 200}, {5, 0, -20}, 13, 0, {5, 0, -7}},
        {"missed", {300, 100}, {0, 0, 0}, 10, 1, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double out[3] = {-99, -99, -99};
        EXPECT_EQ(diProjPntSph(k.dev, k.centre, k.radius, 0, out), k.rc);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], k.want[i], 1e-4) << i;
    }
}

TEST(MathsProjection, ViewIndexOutOfRangeRefused) {
    const float dev[2] = {300, 100}, centre[3] = {50, 50, 0};
    const _Dmatrix3 plane = mat(kIdentity);
    // The two indices lie just outside the valid range of 0 to 11.
    for (int view : {-1, 12}) {
        SCOPED_TRACE(view);
        morvel::test::ErrLogCapture log;
        float pln[2] = {-99, -99};
        double sph[3] = {-99, -99, -99};
        EXPECT_EQ(diProjPntPln(dev, &plane, view, pln), 1);
        EXPECT_EQ(diProjPntSph(dev, centre, 10, view, sph), 1);
        EXPECT_TRUE(log.has(TqDispErrID(), kAlertViewIndex));
        // A refused call still writes its output: the -99 is replaced by 0, so a caller does not
        // read stale numbers.
        EXPECT_EQ(pln[0], 0);
        EXPECT_EQ(pln[1], 0);
        EXPECT_EQ(sph[2], 0);
        EXPECT_EQ(YkDispPubVars::get(nullptr).dspWin->active, 0);
    }
}
