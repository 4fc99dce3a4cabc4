#pragma once
// Vectors, planes and 4x4 matrices for every 3-D part of the program.
//
// Points are row vectors transformed as p' = p x M. Rows 0-2 of a Matrice hold the images of the
// X, Y and Z axes, row 3 the translation (tx, ty, tz, 1). The sixteen values in memory order are what
// glLoadMatrixd / glMultMatrixd take. Angles given to the constructors are in degrees; functions that
// return an angle return radians. All functions are pure arithmetic; none allocates or reports errors
// except Matrice::Inverse, which tells a singular matrix apart.

#include <string>

// Texture coordinates of a loaded model.
struct Vec2 {
    double x = 0;
    double y = 0;
};

// A point or a direction.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    Vec3() = default;
    Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // Divides by the length, then snaps a direction within about 2.6 degrees of an axis: the first of
    // x, y, z (in that order) whose value is >= 0.999 or <= -0.999 becomes exactly +1 or -1 and the
    // other two exactly 0. A zero (or non-finite length) vector is left unchanged.
    void Normalize();
    // y := y * f (the point times diag(1, f, 1, 1)).
    void ScaleY(double f) { y *= f; }

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double f) const { return {x * f, y * f, z * f}; }
    bool operator==(const Vec3& o) const = default;
};

double Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
double Length(const Vec3& v);

// Component-wise maximum and minimum.
Vec3 Vec3Max(const Vec3& a, const Vec3& b);
Vec3 Vec3Min(const Vec3& a, const Vec3& b);

// A homogeneous point (w = 1), an RGBA colour (0..1) or a rotation quaternion (x, y, z = vector part,
// w = scalar part).
struct Vec4 {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;

    Vec4() = default;
    Vec4(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}

    // y := y * f; x, z and w unchanged.
    void ScaleY(double f) { y *= f; }
    // True when all four components are exactly equal.
    bool operator==(const Vec4& o) const = default;
};

// a*x + b*y + c*z + d = 0 with the unit normal (a, b, c).
struct Plane {
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;

    // The plane through three points; its normal follows the right-hand rule over p0, p1, p2 and is
    // snapped like Vec3::Normalize. Collinear points give the normal (0, 0, 0).
    static Plane FromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2);
};

struct Matrice {
    double m[4][4];

    // The identity.
    Matrice();

    static Matrice Translation(double x, double y, double z);
    static Matrice TranslationV(const Vec3& v);
    static Matrice TranslationXYZ(double x, double y, double z);
    // Rows 0-2 = the X, Y and Z axes (column 3 = 0), row 3 = (origin, 1).
    static Matrice Set(double xx, double xy, double xz, double yx, double yy, double yz, double zx, double zy,
                       double zz, double ox, double oy, double oz);
    // Right-handed rotations by +angle (degrees) for row vectors.
    static Matrice RotationX(double angle);
    static Matrice RotationY(double angle);
    static Matrice RotationZ(double angle);
    // Rotation by +angle (degrees) about the axis (x, y, z), which must be a unit vector.
    static Matrice RotationAxis(double angle, double x, double y, double z);
    // Rotation matrix of the quaternion (not normalized first), translation 0.
    static Matrice FromQuaternion(const Vec4& q);

    // b x a: a point transformed by the result is transformed by b first, then by a.
    static Matrice Product(const Matrice& a, const Matrice& b);
    // this := other x this (other is applied before this).
    void PreMultiply(const Matrice& other);
    // this := Translation(x, y, z) x this; nothing when x, y and z are all exactly 0.
    void Translate(double x, double y, double z);
    // this := RotationX(angle) x this; nothing when the angle is exactly 0.
    void RotateX(double angle);
    // Multiplies the Y of the translation row by f.
    void ScaleTranslationY(double f);

    // v x M (w takes part like the other components).
    Vec4 Transform(const Vec4& v) const;
    // Inverse of a rotation-plus-translation matrix (scale and shear are not accounted for).
    Matrice InverseRigid() const;
    // destination := source.InverseRigid(); the two may be the same matrix.
    static void InvertRigid(const Matrice& source, Matrice& destination);
    // General inverse (Gaussian elimination without pivot search). Returns false for a singular
    // matrix, and result is then the identity.
    bool Inverse(Matrice& result) const;
    // Rows 0-2 (column 3 included) with each row's first three elements divided by that row's length
    // (a zero row stays zero); row 3 := (0, 0, 0, 1).
    Matrice GetRotation() const;
    // Quaternion of the upper-left 3x3 part.
    Vec4 ToQuaternion() const;
    // "[m00,m10,m20,m30], [m01,...], ..." with each group one column, "%2f" per number (for the log).
    std::wstring ToText() const;

    bool operator==(const Matrice& o) const;
};

// Unit vector perpendicular to the direction d. d is divided in place by its squared length (which
// leaves a unit vector unchanged). A zero d is left alone and gives (1, 0, 0).
Vec3 PerpendicularVector(Vec3& d);
// Angle of v from +X in radians, in [0, 2*pi): 0 for a vector of length <= 1e-6; the turn is taken
// as clockwise (2*pi - angle) when y < 0.
double AngleFromXAxis(const Vec3& v);
// Quaternion of the rotation turning the unit vector a onto the unit vector b: the identity when they
// are (nearly) equal, a half turn about an axis perpendicular to a when they are (nearly) opposite.
Vec4 QuaternionFromTo(const Vec3& a, const Vec3& b);
// Each component c := step * floor(c / step + 0.5) (halves go up). A step of 0 leaves v unchanged.
void SnapToGrid(double step, Vec3& v);
// Solves A x = rhs for a 4x4 A given as four row pointers. Eliminates in place (the rows may be
// exchanged and both the rows and rhs are changed). Returns 0 when solved, 1 when the matrix is
// singular (a pivot column below 1e-12 in every remaining row); x is then not written.
int SolveLinear4(double* rows[4], double rhs[4], double x[4]);
