/*
 * Builds, combines and inverts 4x4 matrices for row vectors, converts rotations to and from
 * quaternions, and supplies the vector helpers they rest on. The matrix builders start from the
 * identity and overwrite what their transform needs. Translate and RotateX go through PreMultiply
 * to Product, so the newest step acts first on a point. Inverse solves one linear system per
 * column with SolveLinear4, while InverseRigid relies on a transpose. Plane::FromPoints,
 * PerpendicularVector and QuaternionFromTo normalize with Vec3::Normalize and so take over its
 * axis snapping.
 */
#include "core/maths/Geometry.h"

#include "core/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/xchar.h>

namespace
{

// pi/180 and the other angle constants are single-precision values; the rotations the program has
// always produced depend on them, so they are kept exactly.
constexpr double kDegToRad = 0.017453292f;
constexpr double kAxisSnap = 0.999f;
// Cosine of about 0.81 degrees: QuaternionFromTo treats a smaller turn as no turn.
constexpr double kSameDirection = 0.9999f;
constexpr double kPiF = 3.1415927f;
constexpr double kTwoPiF = 6.2831855f;
// An absolute limit, not scaled to the size of the matrix entries.
constexpr double kPivotMin = 1e-12;

// Expects unit length, where at most one component can reach the threshold: (0.9995, 0.03, 0)
// becomes (1, 0, 0).
void snapAxis(Vec3& v)
{
    double* c[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i) {
        if (*c[i] >= kAxisSnap || *c[i] <= -kAxisSnap) {
            // The sign must be read before the components are cleared.
            const double sign = *c[i] > 0 ? 1.0 : -1.0;
            *c[0] = *c[1] = *c[2] = 0.0;
            *c[i] = sign;
            return;
        }
    }
}

} // namespace

double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const Vec3& v)
{
    return std::sqrt(Dot(v, v));
}

void Vec3::Normalize()
{
    const double len = Length(*this);
    // A zero vector has no direction; dividing would fill it with NaN that spreads into every frame
    // built from it.
    if (!(len > 0.0) || !std::isfinite(len))
        return;
    const double inv = 1.0 / len;
    x *= inv;
    y *= inv;
    z *= inv;
    // Must follow the scaling, because the snap threshold is meant for unit length.
    snapAxis(*this);
}

Vec3 Vec3Max(const Vec3& a, const Vec3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vec3 Vec3Min(const Vec3& a, const Vec3& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Plane Plane::FromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2)
{
    Vec3 n = Cross(p1 - p0, p2 - p0);
    n.Normalize();
    // Taking d after the snap keeps p2 on the plane even when n was turned slightly; p0 and p1 may
    // then lie a little off it.
    return {n.x, n.y, n.z, -Dot(n, p2)};
}

Matrice::Matrice()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

bool Matrice::operator==(const Matrice& o) const
{
    // Compares bits, not values: 0.0 and -0.0 count as different, and NaNs with identical bits as
    // equal.
    return std::memcmp(m, o.m, sizeof m) == 0;
}

Matrice Matrice::Translation(double x, double y, double z)
{
    Matrice r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrice Matrice::TranslationV(const Vec3& v)
{
    return Translation(v.x, v.y, v.z);
}

Matrice Matrice::TranslationXYZ(double x, double y, double z)
{
    return Translation(x, y, z);
}

Matrice Matrice::Set(double xx, double xy, double xz, double yx, double yy, double yz, double zx, double zy, double zz,
                     double ox, double oy, double oz)
{
    Matrice r;
    const double v[4][3] = {{xx, xy, xz}, {yx, yy, yz}, {zx, zy, zz}, {ox, oy, oz}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = v[i][j];
    return r;
}

// Row 1 is the image of the Y axis, so 90 degrees takes (0, 1, 0) to (0, 0, 1), apart from a
// residue of about 1e-8 left by the single-precision kDegToRad.
Matrice Matrice::RotationX(double angle)
{
    const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
    Matrice r;
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Matrice Matrice::RotationY(double angle)
{
    const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
    Matrice r;
    r.m[0][0] = c;
    // The minus sits above the diagonal here, unlike in the X and Z rotations, because a positive
    // turn about Y carries Z towards X.
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrice Matrice::RotationZ(double angle)
{
    const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
    Matrice r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// Rodrigues' formula, transposed for row vectors; the axis (1, 0, 0) reduces it to RotationX. An
// axis that is not of unit length would bring scale into the result.
Matrice Matrice::RotationAxis(double angle, double x, double y, double z)
{
    const double c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad), t = 1.0 - c;
    Matrice r;
    r.m[0][0] = t * x * x + c;
    r.m[0][1] = t * x * y + s * z;
    r.m[0][2] = t * x * z - s * y;
    r.m[1][0] = t * x * y - s * z;
    r.m[1][1] = t * y * y + c;
    r.m[1][2] = t * y * z + s * x;
    r.m[2][0] = t * x * z + s * y;
    r.m[2][1] = t * y * z - s * x;
    r.m[2][2] = t * z * z + c;
    return r;
}

// The w terms have the opposite sign to the s terms of RotationAxis: (0, 0, 0.7071, 0.7071) gives
// m[0][1] = -1, where RotationZ(90) has +1. ToQuaternion uses the same signs, so the two must
// change together.
Matrice Matrice::FromQuaternion(const Vec4& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    Matrice r;
    r.m[0][0] = 1 - 2 * y * y - 2 * z * z;
    r.m[0][1] = 2 * x * y - 2 * z * w;
    r.m[0][2] = 2 * x * z + 2 * y * w;
    r.m[1][0] = 2 * x * y + 2 * z * w;
    r.m[1][1] = 1 - 2 * x * x - 2 * z * z;
    r.m[1][2] = 2 * y * z - 2 * x * w;
    r.m[2][0] = 2 * x * z - 2 * y * w;
    r.m[2][1] = 2 * y * z + 2 * x * w;
    r.m[2][2] = 1 - 2 * x * x - 2 * y * y;
    return r;
}

// The second argument is the left factor. The sum is built in a local matrix, so PreMultiply can
// assign the result over one of its operands.
Matrice Matrice::Product(const Matrice& a, const Matrice& b)
{
    Matrice r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += b.m[i][k] * a.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

void Matrice::PreMultiply(const Matrice& other)
{
    *this = Product(*this, other);
}

// The shift runs along the axes already in the matrix: after RotationZ(90), Translate(1, 0, 0)
// moves the origin to (0, 1, 0).
void Matrice::Translate(double x, double y, double z)
{
    if (x == 0.0 && y == 0.0 && z == 0.0)
        return;
    PreMultiply(Translation(x, y, z));
}

void Matrice::RotateX(double angle)
{
    if (angle == 0.0)
        return;
    PreMultiply(RotationX(angle));
}

void Matrice::ScaleTranslationY(double f)
{
    m[3][1] *= f;
}

// There is no division by w. With w = 0 the translation row drops out, which suits directions.
Vec4 Matrice::Transform(const Vec4& v) const
{
    const double in[4] = {v.x, v.y, v.z, v.w};
    double out[4];
    for (int i = 0; i < 4; ++i) {
        double sum = 0;
        for (int j = 0; j < 4; ++j)
            sum += in[j] * m[j][i];
        out[i] = sum;
    }
    return {out[0], out[1], out[2], out[3]};
}

// For orthonormal axes the transpose is the inverse rotation, and the new translation is the old
// one, negated and expressed along those axes.
Matrice Matrice::InverseRigid() const
{
    Matrice r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[j][i];
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -(m[3][0] * m[j][0] + m[3][1] * m[j][1] + m[3][2] * m[j][2]);
    return r;
}

void Matrice::InvertRigid(const Matrice& source, Matrice& destination)
{
    destination = source.InverseRigid();
}

bool Matrice::Inverse(Matrice& result) const
{
    Matrice inv;
    for (int i = 0; i < 4; ++i) {
        double work[4][4];
        // SolveLinear4 destroys its input, so each column of the inverse needs a fresh copy of m.
        std::memcpy(work, m, sizeof work);
        double* rows[4] = {work[0], work[1], work[2], work[3]};
        double rhs[4] = {0, 0, 0, 0};
        rhs[i] = 1.0;
        double s[4];
        // A singular column leaves s unwritten; returning a half-filled matrix would hand garbage to
        // the caller, so the failure is reported instead.
        if (SolveLinear4(rows, rhs, s) != 0) {
            result = Matrice();
            return false;
        }
        for (int r = 0; r < 4; ++r)
            inv.m[r][i] = s[r];
    }
    result = inv;
    return true;
}

// Removes scale from each axis separately, so (0, 2, 0) becomes (0, 1, 0); axes that are not
// perpendicular stay so.
Matrice Matrice::GetRotation() const
{
    Matrice r;
    for (int i = 0; i < 3; ++i) {
        const double len = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = len > 0.0 ? m[i][j] / len : m[i][j];
        r.m[i][3] = m[i][3];
    }
    return r;
}

// Expects a rotation without scale, where trace + 1 equals 4w^2 and s is therefore 2w.
Vec4 Matrice::ToQuaternion() const
{
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0);
        return {(m[2][1] - m[1][2]) * 0.5 / s, (m[0][2] - m[2][0]) * 0.5 / s, (m[1][0] - m[0][1]) * 0.5 / s, s / 2};
    }
    // Here w may be near zero, so the largest diagonal element picks the component to divide by.
    // For diag(1, -1, -1), i = 0 and s = 2, giving (1, 0, 0, 0).
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const double s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0);
    double q[3];
    q[i] = s / 2;
    q[j] = (m[i][j] + m[j][i]) * 0.5 / s;
    q[k] = (m[k][i] + m[i][k]) * 0.5 / s;
    return {q[0], q[1], q[2], (m[k][j] - m[j][k]) * 0.5 / s};
}

std::wstring Matrice::ToText() const
{
    std::wstring text;
    for (int j = 0; j < 4; ++j) {
        if (j > 0)
            text += L", ";
        text += fmt::format(L"[{:2f},{:2f},{:2f},{:2f}]", m[0][j], m[1][j], m[2][j], m[3][j]);
    }
    return text;
}

Vec3 PerpendicularVector(Vec3& d)
{
    const double lenSq = Dot(d, d);
    if (!(lenSq > 0.0))
        return {1, 0, 0};
    d = d * (1.0 / lenSq);
    // Starting from the axis on which d is smallest keeps e well away from parallel to d, so the
    // remainder r cannot nearly vanish. On a tie the earlier axis stays.
    Vec3 e(1, 0, 0);
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    double smallest = ax;
    if (ay < ax) {
        e = {0, 1, 0};
        smallest = ay;
    }
    if (az < smallest)
        e = {0, 0, 1};
    const Vec3& dp = d; // d already divided by its squared length
    Vec3 r = e - dp * Dot(dp, e);
    r.Normalize();
    return r;
}

double AngleFromXAxis(const Vec3& v)
{
    const double len = Length(v);
    if (len <= 1e-6)
        return 0.0;
    const double c = v.x / len;
    double angle;
    // Rounding can push c just past 1 or -1, where acos would return NaN.
    if (c >= 1.0)
        angle = 0.0;
    else if (c < -1.0)
        angle = kPiF;
    else
        angle = std::acos(c);
    // acos covers only half a turn, and the sign of y selects the other half: (0, -2, 0) gives
    // 2*pi - pi/2, about 4.712.
    if (v.y < 0)
        angle = kTwoPiF - angle;
    return angle;
}

Vec4 QuaternionFromTo(const Vec3& a, const Vec3& b)
{
    // Keeps rounding errors out of acos below.
    const double dot = std::clamp(Dot(a, b), -1.0, 1.0);
    if (dot >= kSameDirection)
        return {0, 0, 0, 1};
    if (dot <= -kSameDirection) {
        // Opposite directions: a x b vanishes, so any axis perpendicular to a serves; the turn is
        // half a revolution (sin 90 = 1, cos 90 = 0). The identity here would leave the frame reversed.
        Vec3 d = a;
        const Vec3 axis = PerpendicularVector(d);
        return {axis.x, axis.y, axis.z, 0.0};
    }
    Vec3 axis = Cross(a, b);
    // The cross product has length sin(angle) and must be brought to 1 before it is scaled by
    // sin(half). X onto Y gives (0, 0, 0.7071, 0.7071).
    axis.Normalize();
    const double half = std::acos(dot) / 2;
    const double s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void SnapToGrid(double step, Vec3& v)
{
    if (step == 0.0)
        return;
    // With step 0.5, 1.3 becomes 1.5 and -1.25 becomes -1.0.
    v.x = step * std::floor(v.x / step + 0.5);
    v.y = step * std::floor(v.y / step + 0.5);
    v.z = step * std::floor(v.z / step + 0.5);
}

int SolveLinear4(double* a[4], double rhs[4], double x[4])
{
    for (int c = 0; c < 4; ++c) {
        if (std::fabs(a[c][c]) < kPivotMin) {
            int j = c + 1;
            while (j < 4 && std::fabs(a[j][c]) < kPivotMin)
                ++j;
            if (j == 4)
                return 1;
            // Only the row pointers are exchanged, not the stored numbers, and rhs must follow to
            // keep each equation whole.
            std::swap(a[c], a[j]);
            std::swap(rhs[c], rhs[j]);
        }
        for (int k = c + 1; k < 4; ++k) {
            const double f = a[k][c] / a[c][c];
            for (int mm = c; mm < 4; ++mm)
                a[k][mm] -= f * a[c][mm];
            rhs[k] -= f * rhs[c];
        }
    }
    // Back substitution runs from the last unknown upwards, since each row needs the ones after
    // it. The pivot test has already covered a[3][3].
    double s[4];
    s[3] = rhs[3] / a[3][3];
    for (int j = 2; j >= 0; --j) {
        double sum = rhs[j];
        for (int mm = j + 1; mm < 4; ++mm)
            sum -= a[j][mm] * s[mm];
        s[j] = sum / a[j][j];
    }
    for (int i = 0; i < 4; ++i)
        x[i] = s[i];
    return 0;
}
