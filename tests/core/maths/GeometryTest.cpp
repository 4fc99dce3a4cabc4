/*
 * Checks vector, matrix, quaternion, plane and grid maths with GoogleTest, mostly against results
 * worked out by hand. Table-driven suites pair a small case struct with a fixture and one test
 * body, while plain tests cover failure paths, aliasing and composition order. The expectations
 * fix the conventions callers depend on: points are row vectors, row 3 of a matrix holds the
 * translation, angles passed to rotations are in degrees, and positive turns are right-handed. The
 * helpers at the top compare within a tolerance and apply a transform or quaternion, so the test
 * bodies stay short.
 */
#include "core/maths/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr double kTol = 1e-9;
// Rotations use a single-precision pi/180, so angles land within about 1e-7 of the exact value.
constexpr double kRotTol = 1e-6;

// Compares component by component, so the tolerance bounds the error on each axis and not the
// distance between the two points.
void ExpectVecNear(const Vec3& got, const Vec3& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// A tolerance of 0 is allowed and demands equal elements. The row and column are printed on
// failure because the loop would otherwise hide which element differed.
void ExpectMatNear(const Matrice& got, const Matrice& want, double tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], tol) << "element [" << r << "][" << c << "]";
}

// Drops the resulting w without dividing by it, which suits affine matrices, where w passes
// through unchanged. The default w of 1 makes p a point that translation moves.
Vec3 Apply(const Matrice& m, const Vec3& p, double w = 1.0)
{
    const Vec4 r = m.Transform(Vec4(p.x, p.y, p.z, w));
    return {r.x, r.y, r.z};
}

// v rotated by the unit quaternion q (q v q*).
Vec3 RotateByQuaternion(const Vec4& q, const Vec3& v)
{
    const Vec3 u(q.x, q.y, q.z);
    // With t = 2(u x v), the product q v q* reduces to v + w t + u x t. This shortcut holds only
    // for a unit quaternion; any other length would give a wrong vector.
    const Vec3 t = Cross(u, v) * 2.0;
    return v + t * q.w + Cross(u, t);
}

// A rotation with a translation, used where any general rigid matrix will do.
Matrice SomeRigidMatrix()
{
    // The axis has unit length, since 0.36 + 0.64 = 1, so the result is a pure rotation.
    Matrice m = Matrice::RotationAxis(37, 0.6, 0.0, 0.8);
    m.PreMultiply(Matrice::RotationX(-20));
    // The translation is applied before the rotations already in m, so row 3 ends up holding the
    // rotated offset and not the literal (1.5, -2, 3.25).
    m.Translate(1.5, -2.0, 3.25);
    return m;
}

// ---- Normalize ------------------------------------------------------------------------------

struct NormalizeCase {
    // Becomes the test name suffix. GoogleTest needs these to be unique within a suite and made of
    // letters, digits or underscores.
    const char* name;
    Vec3 in;
    Vec3 want;
    bool exact; // the snapped result must be bit-exact
};

class NormalizeTest : public ::testing::TestWithParam<NormalizeCase>
{
};

TEST_P(NormalizeTest, SnapsNearlyAxisAlignedDirections)
{
    const auto& c = GetParam();
    Vec3 v = c.in;
    v.Normalize();
    if (c.exact)
        EXPECT_EQ(v, c.want);
    else
        ExpectVecNear(v, c.want, kTol);
}

// The squares add up to 0.99999041, not 1, so scaling moves 0.5 by about 2.4e-6. That is far above
// kTol, so a Normalize that skipped this nearly unit vector would fail.
const double kInvLen = 1.0 / std::sqrt(0.25 + 0.25 + 0.7071 * 0.7071);

// Snapping depends on direction, not on input length: (0.1, -0.2, 50) scales to a z of about
// 0.99999 and becomes exactly (0, 0, 1), while (3, 4, 0) only scales to (0.6, 0.8, 0). The zero
// vector must come back as zero, not as NaN from a division by its length.
INSTANTIATE_TEST_SUITE_P(
    Geometry, NormalizeTest,
    ::testing::ValuesIn(std::vector<NormalizeCase>{
        {"NearXSnapsToX", {0.9995, 0.0316, 0}, {1, 0, 0}, true},
        {"DiagonalIsPlainlyNormalized", {0.5, 0.5, 0.7071}, {0.5 * kInvLen, 0.5 * kInvLen, 0.7071 * kInvLen}, false},
        {"NearMinusYSnapsToMinusY", {-0.02, -0.9999, 0.01}, {0, -1, 0}, true},
        {"LongVectorNearZSnaps", {0.1, -0.2, 50}, {0, 0, 1}, true},
        {"NotNearAnyAxisOnlyScales", {3, 4, 0}, {0.6, 0.8, 0}, false},
        {"ZeroVectorStaysZero", {0, 0, 0}, {0, 0, 0}, true},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- rotations --------------------------------------------------------------------------------

struct RotationCase {
    const char* name;
    Matrice rotation;
    Vec3 from;
    Vec3 to;
};

class RotationTest : public ::testing::TestWithParam<RotationCase>
{
};

TEST_P(RotationTest, TurnsRightHandedForRowVectors)
{
    const auto& c = GetParam();
    ExpectVecNear(Apply(c.rotation, c.from), c.to, kRotTol);
}

// Set takes the images of the X, Y and Z axes and then of the origin. In the last case (1, 2, 3)
// gives 1*(0, 1, 0) + 2*(-1, 0, 0) + 3*(0, 0, 1) + (10, 20, 30) = (8, 21, 33). The 120 degree turn
// about the diagonal carries X to Y, which a wrong sign in the off-diagonal terms would break.
INSTANTIATE_TEST_SUITE_P(
    Geometry, RotationTest,
    ::testing::ValuesIn(std::vector<RotationCase>{
        {"XTakesYToZ", Matrice::RotationX(90), {0, 1, 0}, {0, 0, 1}},
        {"YTakesZToX", Matrice::RotationY(90), {0, 0, 1}, {1, 0, 0}},
        {"ZTakesXToY", Matrice::RotationZ(90), {1, 0, 0}, {0, 1, 0}},
        {"AxisZMatchesRotationZ", Matrice::RotationAxis(90, 0, 0, 1), {1, 0, 0}, {0, 1, 0}},
        {"AxisXMatchesRotationX", Matrice::RotationAxis(90, 1, 0, 0), {0, 1, 0}, {0, 0, 1}},
        {"AxisDiagonalCyclesAxes",
         Matrice::RotationAxis(120, 1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)),
         {1, 0, 0},
         {0, 1, 0}},
        {"TranslationMovesPoint", Matrice::Translation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
        {"TranslationVMovesPoint", Matrice::TranslationV({-1, 0, 5}), {1, 1, 1}, {0, 1, 6}},
        {"SetMapsAxesAndOrigin", Matrice::Set(0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30), {1, 2, 3}, {8, 21, 33}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Compares with == and no tolerance, because zero steps must not let rounding build up in a matrix
// that is updated repeatedly.
TEST(Matrice, TranslateAndRotateXByZeroLeaveMatrixBitForBit)
{
    const Matrice original = SomeRigidMatrix();
    Matrice m = original;
    m.Translate(0, 0, 0);
    m.RotateX(0);
    EXPECT_EQ(m, original);
    EXPECT_TRUE(Matrice::TranslationXYZ(1, 2, 3) == Matrice::Translation(1, 2, 3));
}

TEST(Matrice, ProductAppliesSecondArgumentFirst)
{
    // The rotation takes (1, 0, 0) to (0, 1, 0), then the translation gives (1, 1, 0). The
    // opposite order would give (0, 2, 0), so the point tells the two apart.
    const Matrice c = Matrice::Product(Matrice::Translation(1, 0, 0), Matrice::RotationZ(90));
    const Vec4 p = c.Transform(Vec4(1, 0, 0, 1));
    EXPECT_NEAR(p.x, 1, kRotTol);
    EXPECT_NEAR(p.y, 1, kRotTol);
    EXPECT_NEAR(p.z, 0, kRotTol);
    EXPECT_NEAR(p.w, 1, kTol);

    // PreMultiply, Translate and RotateX apply the new transform before the existing one.
    Matrice m = Matrice::Translation(0, 0, 5);
    // (0, 1, 0) is first turned to (0, 0, 1) and then lifted to z = 6. Had the turn come last, the
    // result would be (0, -5, 1).
    m.RotateX(90);
    ExpectVecNear(Apply(m, {0, 1, 0}), {0, 0, 6}, kRotTol);
    m.Translate(1, 0, 0);
    ExpectVecNear(Apply(m, {0, 1, 0}), {1, 0, 6}, kRotTol);
}

TEST(Matrice, TransformLetsWTakePart)
{
    const Matrice t = Matrice::Translation(1, 2, 3);
    const Vec4 dir = t.Transform(Vec4(1, 1, 1, 0)); // a direction is not moved
    EXPECT_EQ(dir, Vec4(1, 1, 1, 0));
    // Each coordinate gains w times the offset: 1 + 2*1, 1 + 2*2 and 1 + 2*3. The result keeps w =
    // 2 and is not divided by it.
    const Vec4 p = t.Transform(Vec4(1, 1, 1, 2)); // w = 2 moves twice
    EXPECT_EQ(p, Vec4(3, 5, 7, 2));
}

TEST(Matrice, ScaleTranslationYChangesOnlyTranslationY)
{
    Matrice m = SomeRigidMatrix();
    Matrice want = m;
    // Row 3, column 1 is the y translation; comparing whole matrices also catches a change to any
    // other element.
    want.m[3][1] *= 2.5;
    m.ScaleTranslationY(2.5);
    EXPECT_EQ(m, want);
}

// ---- inverses --------------------------------------------------------------------------------

TEST(Matrice, InverseExchangesRowsWhenDiagonalIsZero)
{
    // Maps (x, y, z) to (y + 2, x + 3, z + 4). Undoing it subtracts first and then swaps, so the
    // inverse's offset is (-3, -2, -4), with the first two exchanged.
    const Matrice m = Matrice::Set(0, 1, 0, 1, 0, 0, 0, 0, 1, 2, 3, 4);
    // Guards the premise of the test: with a zero first pivot, elimination has to exchange rows
    // before it can divide.
    ASSERT_EQ(m.m[0][0], 0.0);
    Matrice inv;
    ASSERT_TRUE(m.Inverse(inv));
    ExpectMatNear(inv, Matrice::Set(0, 1, 0, 1, 0, 0, 0, 0, 1, -3, -2, -4), kTol);
}

TEST(Matrice, InverseTimesMatrixIsIdentity)
{
    Matrice m = SomeRigidMatrix();
    m.m[0][0] *= 2.0; // not rigid any more: only the general inverse applies
    m.m[2][1] += 0.5;
    Matrice inv;
    ASSERT_TRUE(m.Inverse(inv));
    // Both orders are checked, so the inverse must work whether it is applied before or after m.
    ExpectMatNear(Matrice::Product(m, inv), Matrice(), 1e-12);
    ExpectMatNear(Matrice::Product(inv, m), Matrice(), 1e-12);
}

TEST(Matrice, InverseOfSingularMatrixReportsFailure)
{
    Matrice flat = Matrice::Set(1, 0, 0, 0, 1, 0, 0, 0, 0, 5, 5, 5); // Z axis collapsed
    // Filled with a recognisable value so the test can tell that a failed Inverse overwrites its
    // output with the identity and does not leave it alone.
    Matrice result = Matrice::Translation(9, 9, 9);
    EXPECT_FALSE(flat.Inverse(result));
    EXPECT_EQ(result, Matrice());
    // No row is zero here, but the second is twice the first, so the missing pivot appears only
    // after elimination: 4 - 2*2 = 0.
    Matrice twice = Matrice::Set(1, 2, 0, 2, 4, 0, 0, 0, 1, 0, 0, 0);
    result = Matrice::Translation(9, 9, 9);
    EXPECT_FALSE(twice.Inverse(result));
    EXPECT_EQ(result, Matrice());
}

TEST(SolveLinear4, SingularMatrixLeavesSolutionUnwritten)
{
    // Row 1 is twice row 0, and the right-hand sides 1 and 2 agree with that. The system therefore
    // has many solutions, yet it must still be reported as singular with a return of 1.
    double a[4][4] = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double* rows[4] = {a[0], a[1], a[2], a[3]};
    double rhs[4] = {1, 2, 3, 4};
    // The sentinel -7 shows whether partial results were written before the failure was noticed.
    double x[4] = {-7, -7, -7, -7};
    EXPECT_EQ(SolveLinear4(rows, rhs, x), 1);
    for (double v : x)
        EXPECT_EQ(v, -7);
}

TEST(SolveLinear4, SolvesSystemNeedingRowExchange)
{
    // Both the first and third diagonal entries are zero, so one exchange at the start is not
    // enough. The rows read x1 = 5, 2*x0 = 6, 3*x3 = 9 and 4*x2 + x3 = 11.
    double a[4][4] = {{0, 1, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 3}, {0, 0, 4, 1}};
    double* rows[4] = {a[0], a[1], a[2], a[3]};
    double rhs[4] = {5, 6, 9, 11}; // x = (3, 5, 2, 3)
    double x[4];
    // ASSERT stops the test on failure, since x has no initial values and a failed solve leaves it
    // unwritten.
    ASSERT_EQ(SolveLinear4(rows, rhs, x), 0);
    EXPECT_NEAR(x[0], 3, kTol);
    EXPECT_NEAR(x[1], 5, kTol);
    EXPECT_NEAR(x[2], 2, kTol);
    EXPECT_NEAR(x[3], 3, kTol);
}

TEST(Matrice, InverseRigidUndoesRigidMatrixInPlaceToo)
{
    const Matrice m = SomeRigidMatrix();
    ExpectMatNear(Matrice::Product(m, m.InverseRigid()), Matrice(), 1e-12);
    Matrice same = m;
    // Source and destination are the same object, so results must not be written over elements
    // still to be read. The next check has tolerance 0: in-place and returned inverses must agree
    // exactly.
    Matrice::InvertRigid(same, same);
    ExpectMatNear(same, m.InverseRigid(), 0);
    Matrice general;
    ASSERT_TRUE(m.Inverse(general));
    ExpectMatNear(same, general, 1e-12);
}

TEST(Matrice, GetRotationDropsScaleAndTranslation)
{
    Matrice m = Matrice::RotationZ(30);
    // Each of the first two rows is scaled as a whole, giving lengths 2 and 3. GetRotation has to
    // bring each row back to unit length separately; one common factor would not do.
    for (int c = 0; c < 3; ++c) {
        m.m[0][c] *= 2;
        m.m[1][c] *= 3;
    }
    m.m[3][0] = 7;
    ExpectMatNear(m.GetRotation(), Matrice::RotationZ(30), 1e-12);
}

// ---- quaternions -------------------------------------------------------------------------------

struct QuaternionCase {
    const char* name;
    Matrice rotation;
};

class QuaternionRoundTrip : public ::testing::TestWithParam<QuaternionCase>
{
};

TEST_P(QuaternionRoundTrip, FromQuaternionGivesBackRotation)
{
    const Matrice& m = GetParam().rotation;
    // Compares matrices and not quaternions, because q and -q describe the same rotation.
    ExpectMatNear(Matrice::FromQuaternion(m.ToQuaternion()), m, 1e-9);
}

// At a half turn w is about 0, so x, y and z cannot be found by dividing by it. The three half
// turns make each diagonal element the largest in turn; the 170 degree case has a trace of about
// -0.97 with all off-diagonal terms in play.
INSTANTIATE_TEST_SUITE_P(Geometry, QuaternionRoundTrip,
                         ::testing::ValuesIn(std::vector<QuaternionCase>{
                             {"Identity", Matrice()},
                             {"SmallTurnPositiveTrace", Matrice::RotationAxis(40, 0.6, 0, 0.8)},
                             {"HalfTurnAboutXLargestM00", Matrice::RotationX(180)},
                             {"HalfTurnAboutYLargestM11", Matrice::RotationY(180)},
                             {"HalfTurnAboutZLargestM22", Matrice::RotationZ(180)},
                             {"LargeTurnAboutDiagonal", Matrice::RotationAxis(170, 0.48, 0.6, 0.64)},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Also used by the perpendicular tests, where a is the input direction and b the expected
// perpendicular.
struct FromToCase {
    const char* name;
    Vec3 a;
    Vec3 b;
};

class QuaternionFromToTest : public ::testing::TestWithParam<FromToCase>
{
};

TEST_P(QuaternionFromToTest, TurnsAOntoB)
{
    const auto& c = GetParam();
    const Vec4 q = QuaternionFromTo(c.a, c.b);
    // Checked first because RotateByQuaternion is valid only for unit length.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-12);
    ExpectVecNear(RotateByQuaternion(q, c.a), c.b, 1e-6);
}

// For opposite directions the cross product is zero and gives no axis, so another perpendicular
// axis has to be found. The oblique pair tests this away from the coordinate axes.
INSTANTIATE_TEST_SUITE_P(Geometry, QuaternionFromToTest,
                         ::testing::ValuesIn(std::vector<FromToCase>{
                             {"SameDirectionIsIdentity", {0, 0, 1}, {0, 0, 1}},
                             {"QuarterTurnXToY", {1, 0, 0}, {0, 1, 0}},
                             {"OppositeAlongX", {1, 0, 0}, {-1, 0, 0}},
                             {"OppositeAlongZ", {0, 0, 1}, {0, 0, -1}},
                             {"OppositeOblique", {0.48, 0.6, 0.64}, {-0.48, -0.6, -0.64}},
                             {"ObliqueToAxis", {0.6, 0.8, 0}, {0, 0, 1}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuaternionFromTo, OppositeDirectionsGiveHalfTurnNotIdentity)
{
    // Equal and opposite directions both have a zero cross product; only the dot product, 1 or -1,
    // separates the identity from the half turn.
    const Vec4 q = QuaternionFromTo({0, 1, 0}, {0, -1, 0});
    EXPECT_NEAR(q.w, 0.0, 1e-12); // cos(180/2)
    EXPECT_NEAR(q.y, 0.0, 1e-12); // axis perpendicular to the direction
    EXPECT_FALSE(q == Vec4(0, 0, 0, 1));
    EXPECT_EQ(QuaternionFromTo({0, 1, 0}, {0, 1, 0}), Vec4(0, 0, 0, 1));
}

// ---- planes, perpendiculars, angles, grid --------------------------------------------------------

TEST(Plane, FromPointsFollowsRightHandRule)
{
    // The normal is (1, 0, 0) x (0, 1, 0) = (0, 0, 1). With a*x + b*y + c*z + d = 0 on the plane,
    // z = 2 gives d = -2. Listing the points in reverse flips the sign of both.
    const Plane p = Plane::FromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    EXPECT_EQ(p.a, 0);
    EXPECT_EQ(p.b, 0);
    EXPECT_EQ(p.c, 1);
    EXPECT_EQ(p.d, -2);
    const Plane q = Plane::FromPoints({0, 1, 2}, {1, 0, 2}, {0, 0, 2});
    EXPECT_EQ(q.c, -1);
    EXPECT_EQ(q.d, 2);
    // The raw cross product is (1, 1, 1), so the expected 1/sqrt(3) shows that the normal is
    // scaled to unit length, and d along with it.
    const Plane tilted = Plane::FromPoints({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const double k = 1 / std::sqrt(3.0);
    EXPECT_NEAR(tilted.a, k, kTol);
    EXPECT_NEAR(tilted.b, k, kTol);
    EXPECT_NEAR(tilted.c, k, kTol);
    EXPECT_NEAR(tilted.d, -k, kTol);
}

class PerpendicularTest : public ::testing::TestWithParam<FromToCase>
{
};

TEST_P(PerpendicularTest, GivesUnitVectorAtRightAngles)
{
    // A local copy, read again after the call to see whether PerpendicularVector altered its
    // argument.
    Vec3 d = GetParam().a;
    const Vec3 p = PerpendicularVector(d);
    ExpectVecNear(d, GetParam().a, 1e-12); // a unit direction is unchanged
    EXPECT_NEAR(Dot(p, d), 0.0, 1e-12);
    EXPECT_NEAR(Length(p), 1.0, 1e-12);
    ExpectVecNear(p, GetParam().b, 1e-9);
}

// The result starts from the axis where the direction has its smallest component, and ties go to
// the earlier axis: along X, the y and z components are both 0 and Y is chosen.
INSTANTIATE_TEST_SUITE_P(Geometry, PerpendicularTest,
                         ::testing::ValuesIn(std::vector<FromToCase>{
                             {"AlongXPicksY", {1, 0, 0}, {0, 1, 0}},
                             {"AlongYPicksX", {0, 1, 0}, {1, 0, 0}},
                             {"AlongZPicksX", {0, 0, 1}, {1, 0, 0}},
                             {"SmallestComponentZ", {0.6, 0.8, 0}, {0, 0, 1}},
                             {"SmallestComponentX", {0, 0.6, 0.8}, {1, 0, 0}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct AngleCase {
    const char* name;
    Vec3 v;
    double want;
};

class AngleFromXAxisTest : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P(AngleFromXAxisTest, MeasuresCounterClockwiseInRadians)
{
    EXPECT_NEAR(AngleFromXAxis(GetParam().v), GetParam().want, 1e-6);
}

// Results run from 0 up to 2 pi, not from -pi to pi: (1, -1, 0) gives 2 pi - pi/4 = 7 pi/4. Zero
// and near-zero vectors have no usable direction and give 0.
INSTANTIATE_TEST_SUITE_P(Geometry, AngleFromXAxisTest,
                         ::testing::ValuesIn(std::vector<AngleCase>{
                             {"AlongX", {2, 0, 0}, 0},
                             {"AlongY", {0, 3, 0}, M_PI / 2},
                             {"AlongMinusX", {-1, 0, 0}, M_PI},
                             {"AlongMinusY", {0, -1, 0}, 3 * M_PI / 2},
                             {"FourthQuadrant", {1, -1, 0}, 7 * M_PI / 4},
                             {"TinyVectorIsZero", {0.0000001, 0, 0}, 0},
                             {"ZCountsInLength", {0, 1, 1}, M_PI / 2},
                             {"ZeroVector", {0, 0, 0}, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Halves go towards positive infinity, not away from zero: with step 0.5, -0.25 is -0.5 steps and
// becomes 0, while 0.25 becomes 0.5. A step of 0 must leave the vector untouched, as dividing by
// it has no meaning.
TEST(SnapToGrid, RoundsHalvesUpAndIgnoresZeroStep)
{
    Vec3 v(0.74, -0.26, 1.25);
    SnapToGrid(0.5, v);
    EXPECT_EQ(v, Vec3(0.5, -0.5, 1.5));
    Vec3 w(-0.25, 0.25, 7.1);
    SnapToGrid(0.5, w);
    EXPECT_EQ(w, Vec3(0, 0.5, 7.0));
    Vec3 u(0.123, -4.56, 7.89);
    SnapToGrid(0.0, u);
    EXPECT_EQ(u, Vec3(0.123, -4.56, 7.89));
}

// Each bracket is a column, so the translation stored in row 3 shows up as the last number of the
// first three brackets.
TEST(Matrice, ToTextListsColumnsWithTranslationLast)
{
    EXPECT_EQ(Matrice::Translation(5, 6, 7).ToText(),
              L"[1.000000,0.000000,0.000000,5.000000], [0.000000,1.000000,0.000000,6.000000], "
              L"[0.000000,0.000000,1.000000,7.000000], [0.000000,0.000000,0.000000,1.000000]");
}

// Minimum and maximum are taken per component, so the result can mix both inputs: (1, -2, 3) and
// (0, 5, 3) give a maximum of (1, 5, 3).
TEST(Vec, MinMaxAndScaleY)
{
    EXPECT_EQ(Vec3Max({1, -2, 3}, {0, 5, 3}), Vec3(1, 5, 3));
    EXPECT_EQ(Vec3Min({1, -2, 3}, {0, 5, 3}), Vec3(0, -2, 3));
    Vec4 v(1, 2, 3, 4);
    v.ScaleY(-2);
    EXPECT_EQ(v, Vec4(1, -4, 3, 4));
}

} // namespace
