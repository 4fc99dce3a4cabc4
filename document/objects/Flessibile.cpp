#include "document/objects/Flessibile.h"

#include "core/Globals.h"
#include "core/Settings.h"
#include "document/model/Model.h"
#include "document/objects/ObjectScene.h"

#include <BulletCollision/CollisionShapes/btConvexPointCloudShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <stdexcept>

namespace
{

constexpr double kPi = 3.14159265358979323846;

Vec3 normalized(Vec3 v)
{
    v.Normalize();
    return v;
}

// The cosine and sine of the ring directions j * 45 degrees, j = 0 .. kTubeSides - 1, worked out
// once: every ring of every tube uses the same eight.
struct RingAngles {
    double cosine[kTubeSides];
    double sine[kTubeSides];
};

const RingAngles& ringAngles()
{
    static const RingAngles angles = [] {
        RingAngles a{};
        for (int j = 0; j < kTubeSides; ++j) {
            const double theta = j * kPi / 4;
            a.cosine[j] = std::cos(theta);
            a.sine[j] = std::sin(theta);
        }
        return a;
    }();
    return angles;
}

// Matrix of a translation to p.
Matrice at(const Vec3& p)
{
    return Matrice::Translation(p.x, p.y, p.z);
}

// rotation part of frame, then the rotation turning from onto frame's axis (as the quaternion
// helper gives it), then the translation to position.
Matrice turnedFrame(const Matrice& frame, const Vec3& from, const Vec3& position)
{
    const Vec4 q = QuaternionFromTo(from, FrameAxis(frame));
    return ThenM(ThenM(frame.GetRotation(), Matrice::FromQuaternion(q)), at(position));
}

void checkEnds(const Flessibile* pipe)
{
    if (pipe->connections.size() < 2)
        throw std::out_of_range("Flessibile: the pipe needs two connection points");
    if (pipe->points.size() < 2)
        throw std::out_of_range("Flessibile: the pipe needs two control points");
}

} // namespace

int& FlexPassVisits()
{
    static int visits = 0;
    return visits;
}

std::vector<int> BSplineKnots(int n)
{
    std::vector<int> knots(static_cast<size_t>(std::max(n + 4, 0)));
    for (int i = 0; i < n + 4; ++i)
        knots[i] = i <= 2 ? 0 : (i <= n ? i - 2 : n - 1);
    return knots;
}

float BSplineBasis(int i, int k, const std::vector<int>& knots, float t)
{
    if (k == 1)
        return (knots[i] <= t && t < knots[i + 1]) ? 1.0f : 0.0f;
    float value = 0.0f;
    const int d1 = knots[i + k - 1] - knots[i];
    if (d1 != 0)
        value += (t - knots[i]) / static_cast<float>(d1) * BSplineBasis(i, k - 1, knots, t);
    const int d2 = knots[i + k] - knots[i + 1];
    if (d2 != 0)
        value += (knots[i + k] - t) / static_cast<float>(d2) * BSplineBasis(i + 1, k - 1, knots, t);
    return value;
}

Vec3 BSplinePoint(const std::vector<Vec3>& ctrl, const std::vector<int>& knots, int n, float t)
{
    Vec3 c;
    for (int i = 0; i <= n; ++i)
        c = c + ctrl[i] * BSplineBasis(i, 3, knots, t);
    return c;
}

std::vector<Vec3> BSplineSample(int n, const std::vector<Vec3>& ctrl, int m)
{
    std::vector<Vec3> out(static_cast<size_t>(std::max(m, 1)));
    if (n < 1) {
        // A single control point is a point, not a curve.
        for (Vec3& p : out)
            p = ctrl[0];
        return out;
    }
    if (n == 1) {
        // With two control points every knot is 0 and every basis value vanishes, which would
        // collapse the pipe onto its frame's origin: the curve through two points is their segment.
        for (int j = 0; j + 1 < m; ++j)
            out[j] = ctrl[0] + (ctrl[1] - ctrl[0]) * (static_cast<double>(j) / (m - 1));
        out[out.size() - 1] = ctrl[1];
        return out;
    }
    const std::vector<int> knots = BSplineKnots(n);
    const float step = m > 1 ? static_cast<float>(n - 1) / static_cast<float>(m - 1) : 0.0f;
    float t = 0.0f;
    for (int j = 0; j + 1 < m; ++j) {
        out[j] = BSplinePoint(ctrl, knots, n, t);
        t += step;
    }
    out[out.size() - 1] = ctrl[n];
    return out;
}

Flessibile::Flessibile() : Object(kGeometryFlexible) {}

Flessibile::~Flessibile()
{
    unregisterCollision();
}

bool Flessibile::BuildMesh()
{
    if (points.empty())
        return false;
    const Connection& c0 = connections.at(0);
    const Connection& c1 = connections.at(1);
    const std::wstring corrugatedText = vars.GetText(L"CORRUGATED");
    const bool corrugated = corrugatedText == L"1";
    outerDiameter = static_cast<float>(std::wcstod(vars.GetText(L"EXT_DIAMETER").c_str(), nullptr) * 1000.0);
    const double r = outerDiameter * 0.001 * 0.5;
    const double ri = std::wcstol(corrugatedText.c_str(), nullptr, 10) != 0 ? r * 0.5 : r;
    double red = 1, green = 1, blue = 1;
    if (std::swscanf(vars.GetText(L"COLOR").c_str(), L"(%lf,%lf,%lf)", &red, &green, &blue) != 3)
        red = green = blue = 1;
    colour = Vec4(red, green, blue, 1);

    model->bboxMin = Vec3(9999, 9999, 9999);
    model->bboxMax = Vec3(-9999, -9999, -9999);
    for (const Vec3& p : points) {
        model->bboxMin = Vec3Min(model->bboxMin, p);
        model->bboxMax = Vec3Max(model->bboxMax, p);
    }
    const int n = static_cast<int>(points.size()) - 1;
    const int m = static_cast<int>(points.size()) * (corrugated ? 32 : 4);
    centreline = BSplineSample(n, points, m);

    model->vertices.clear();
    model->normals.clear();
    model->vertexIndices.clear();
    model->normalIndices.clear();
    model->normalPerVertex = false;
    model->faceCount = 0;
    // The end directions as they are now: a later change of the ends builds the mesh again.
    const Vec3 axis0 = FrameAxis(c0.local);
    const Vec3 axis1 = FrameAxis(c1.local);
    if (BatchMode || (scene && scene->tubesWait))
        model->deferredFaces = [this, axis0, axis1, r, ri](Model& into) { makeTube(into, axis0, axis1, r, ri); };
    else {
        model->deferredFaces = nullptr;
        makeTube(*model, axis0, axis1, r, ri);
    }
    dropCollisionShape();
    return true;
}

void Flessibile::makeTube(Model& into, const Vec3& axis0, const Vec3& axis1, double r, double ri) const
{
    const int m = static_cast<int>(centreline.size());
    const auto ringPoints = static_cast<size_t>(m * kTubeSides);
    into.vertices.reserve(ringPoints);
    into.normals.reserve(ringPoints);
    into.vertexIndices.reserve(ringPoints * 6); // two triangles per side between two rings
    const RingAngles& ring = ringAngles();
    Vec3 u, v, tangent, previous;
    for (int k = 0; k < m; ++k) {
        if (k == 0) {
            tangent = axis0;
            Vec3 d = tangent;
            const Vec3 q = PerpendicularVector(d);
            u = normalized(Cross(q, tangent));
            v = normalized(Cross(tangent, u));
        } else {
            tangent = k == m - 1 ? axis1 : normalized(centreline[k + 1] - centreline[k - 1]);
            const double dot = Dot(previous, tangent);
            const double angle = dot > 1 ? 0.0 : (dot < -1 ? kPi : std::acos(dot));
            if (std::fabs(angle) > 0.01) {
                const Vec3 axis = normalized(Cross(previous, tangent));
                v = TransformDirection(Matrice::RotationAxis(angle * 180.0 / kPi, axis.x, axis.y, axis.z), v);
                u = normalized(Cross(v, tangent));
                v = normalized(Cross(tangent, u));
            }
        }
        previous = tangent;
        const double rho = k % 2 == 0 ? ri : r;
        for (int j = 0; j < kTubeSides; ++j) {
            const Vec3 dir = u * ring.cosine[j] + v * ring.sine[j];
            into.normals.push_back(dir);
            into.vertices.push_back(centreline[k] + dir * rho);
        }
        if (k > 0) {
            const int ring = k * kTubeSides, prev = (k - 1) * kTubeSides;
            for (int j = 0; j < kTubeSides; ++j) {
                const int j1 = (j + 1) % kTubeSides;
                into.AddTriangle(ring + j, prev + j, ring + j1);
                into.AddTriangle(ring + j1, prev + j, prev + j1);
            }
        }
    }
    // Each ring point's normal is its direction from the centreline: the same index for both.
    into.normalPerVertex = true;
}

void Flessibile::dropCollisionShape()
{
    if (scene && collisionObject && collisionObject->getBroadphaseHandle() && scene->collisionWorld)
        scene->collisionWorld->removeCollisionObject(collisionObject.get());
    if (collisionObject)
        collisionObject->setCollisionShape(nullptr);
    m_shape.reset();
    m_segments.reset();
    m_segmentCount = 0;
    m_hullPoints.clear();
    m_shapeStale = true;
}

void Flessibile::buildCollisionShape()
{
    // One convex hull per tube segment (two neighbouring rings): a bent pipe is not convex as a
    // whole, so a single hull would report collisions inside its bend.
    model->LoadGeometry();
    const int rings = static_cast<int>(model->vertices.size()) / kTubeSides;
    const int segments = std::max(rings - 1, 0);
    // The compound holds room for every segment and the segments lie in one block: a design's
    // pipes make their hulls together at its first collision test.
    m_shape = std::make_unique<btCompoundShape>(false, segments);
    m_segments.reset(segments > 0 ? new btConvexPointCloudShape[static_cast<size_t>(segments)] : nullptr);
    m_segmentCount = segments;
    m_hullPoints.clear();
    m_hullPoints.reserve(static_cast<size_t>(rings * kTubeSides));
    for (int i = 0; i < rings * kTubeSides; ++i) {
        const Vec3& p = model->vertices[static_cast<size_t>(i)];
        m_hullPoints.emplace_back(static_cast<btScalar>(p.x * kCollisionScale),
                                  static_cast<btScalar>(p.y * kCollisionScale),
                                  static_cast<btScalar>(p.z * kCollisionScale));
    }
    for (int k = 1; k < rings; ++k) {
        // Rings k - 1 and k: the hull is implicit in their points, which it reads where they lie.
        btConvexPointCloudShape& hull = m_segments[static_cast<size_t>(k - 1)];
        hull.setPoints(&m_hullPoints[static_cast<size_t>((k - 1) * kTubeSides)], 2 * kTubeSides, false,
                       btVector3(1, 1, 1));
        hull.recalcLocalAabb();
        hull.setMargin(0.001f);
        btTransform identity;
        identity.setIdentity();
        m_shape->addChildShape(identity, &hull);
    }
    m_shape->recalculateLocalAabb();
}

btCollisionShape* Flessibile::CollisionShape()
{
    // Made when first asked for after the mesh changed: only a view that shows collisions asks,
    // so loading or calculating a design with many pipes builds no hull.
    if (m_shapeStale) {
        buildCollisionShape();
        m_shapeStale = false;
    }
    if (!m_shape || m_segmentCount == 0)
        return nullptr;
    return m_shape.get();
}

void Flessibile::Reshape(int mode)
{
    if (mode < -1 || mode > 1)
        return;
    reframe(mode);
    BuildMesh();
}

void Flessibile::reframe(int mode)
{
    checkEnds(this);
    Connection& c0 = connections[0];
    Connection& c1 = connections[1];
    const size_t n = points.size() - 1;
    const Vec3 w0 = TransformPoint(world, points[0]);
    const Vec3 w1 = TransformPoint(world, points[1]);
    const Vec3 wn1 = TransformPoint(world, points[n - 1]);
    const Vec3 wn = TransformPoint(world, points[n]);
    const Vec3 a = normalized(w1 - w0);
    const Vec3 b = normalized(wn - wn1);
    auto endOnly = [&] {
        c1.world = turnedFrame(c1.world, b, wn);
        c1.local = ThenM(c1.world, inverseWorld);
        c1.localInverse = c1.local.InverseRigid();
    };
    if (mode == 1) {
        endOnly();
        return;
    }
    const Vec4 q0 = QuaternionFromTo(a, FrameAxis(c0.world));
    if (q0.w == 1.0 && Dot(points[0], points[0]) < 0.001) {
        endOnly();
        return;
    }
    c0.world = turnedFrame(c0.world, a, w0);
    c1.world = turnedFrame(c1.world, b, wn);
    const Matrice oldWorld = world;
    world = c0.world;
    inverseWorld = world.InverseRigid();
    c0.local = Matrice();
    c0.localInverse = Matrice();
    c1.local = ThenM(c1.world, inverseWorld);
    c1.localInverse = c1.local.InverseRigid();
    const Matrice carry = ThenM(oldWorld, inverseWorld);
    for (Vec3& p : points)
        p = TransformPoint(carry, p);
}

void Flessibile::PointsChanged(int index)
{
    const int count = static_cast<int>(points.size());
    if (index == -1)
        Reshape(-1);
    else if (index <= 1)
        Reshape(0);
    else if (index >= count - 2)
        Reshape(1);
    else
        BuildMesh();
    beginPass();
    UpdatePoseFromJoints();
    refreshScene();
}

void Flessibile::AttachEnd(Flessibile* pipe, int end, const Matrice& target)
{
    if (!pipe || (end != 0 && end != 1))
        return;
    checkEnds(pipe);
    auto& P = pipe->points;
    const size_t n = P.size() - 1;
    Connection& c0 = pipe->connections[0];
    Connection& c1 = pipe->connections[1];
    const Vec3 targetPos = FramePosition(target);
    const Vec3 targetAxis = FrameAxis(target);
    if (end == 0) {
        const double length = Length(P[1] - P[0]);
        if (c1.joint) {
            // The far end keeps its place in the world.
            const Matrice oldWorld = pipe->world;
            P[n - 1] = TransformPoint(oldWorld, P[n - 1]);
            P[n] = TransformPoint(oldWorld, P[n]);
            c1.local = ThenM(c1.local, oldWorld);
            pipe->world = target;
            pipe->inverseWorld = target.InverseRigid();
            P[n - 1] = TransformPoint(pipe->inverseWorld, P[n - 1]);
            P[n] = TransformPoint(pipe->inverseWorld, P[n]);
            c1.local = ThenM(c1.local, pipe->inverseWorld);
            c1.localInverse = c1.local.InverseRigid();
        } else {
            pipe->world = target;
            pipe->inverseWorld = target.InverseRigid();
        }
        P[0] = TransformPoint(pipe->inverseWorld, targetPos);
        P[1] = P[0] + TransformDirection(pipe->inverseWorld, targetAxis) * length;
        c0.local = Matrice();
        c0.localInverse = Matrice();
        c0.world = target;
    } else {
        const double length = Length(P[n] - P[n - 1]);
        if (!c0.joint) {
            // The whole pipe moves so that its end frame lands on the target.
            pipe->world = ThenM(c1.local.InverseRigid(), target);
            pipe->inverseWorld = pipe->world.InverseRigid();
            c0.local = Matrice();
            c0.localInverse = Matrice();
            c0.world = pipe->world;
        }
        P[n] = TransformPoint(pipe->inverseWorld, targetPos);
        P[n - 1] = P[n] - TransformDirection(pipe->inverseWorld, targetAxis) * length;
        c1.local = ThenM(target, pipe->inverseWorld);
        c1.localInverse = c1.local.InverseRigid();
        c1.world = target;
    }
    pipe->beginPass();
    pipe->BuildMesh();
    pipe->UpdatePoseFromJoints();
}

void Flessibile::MovePoint(Flessibile* pipe, int index, const Vec3& target)
{
    if (!pipe)
        return;
    checkEnds(pipe);
    auto& P = pipe->points;
    const int n = static_cast<int>(P.size()) - 1;
    if (index < 0 || index > n)
        throw std::out_of_range("Flessibile::MovePoint: no such control point");
    const Connection& c0 = pipe->connections[0];
    const Connection& c1 = pipe->connections[1];
    if ((index == 0 && c0.joint) || (index == n && c1.joint))
        return;
    if (index == 1 && c0.joint) {
        const Vec3 a = normalized(FrameAxis(c0.local));
        const double d = std::max(Dot(target - P[0], a), 0.1);
        P[1] = P[0] + a * d;
    } else if (index == n - 1 && c1.joint) {
        const Vec3 a = -normalized(FrameAxis(c1.local));
        const double d = std::max(Dot(target - P[n], a), 0.1);
        P[n - 1] = P[n] + a * d;
    } else {
        P[index] = target;
    }
    pipe->PointsChanged(index);
}

Object::PoseStep Flessibile::poseStep(int, std::vector<Object*>& follow)
{
    if (!scene)
        return PoseStep::Failed;
    if (stamp == scene->version) {
        if (FlexPassVisits() == 2)
            return PoseStep::Done;
        ++FlexPassVisits();
    } else {
        stamp = scene->version;
        FlexPassVisits() = 1;
        passOrder = static_cast<uint32_t>(scene->passCounter++);
    }
    checkEnds(this);
    Connection& c0 = connections[0];
    Connection& c1 = connections[1];
    const size_t n = points.size() - 1;
    bool startMoved = false, endMoved = false;
    if (c0.IsStampCurrent()) {
        const double length = Length(points[1] - points[0]);
        points[0] = TransformPoint(inverseWorld, FramePosition(c0.world));
        points[1] = points[0] + TransformDirection(inverseWorld, FrameAxis(c0.world)) * length;
        startMoved = true;
    }
    if (c1.IsStampCurrent()) {
        const double length = Length(points[n - 1] - points[n]);
        points[n] = TransformPoint(inverseWorld, FramePosition(c1.world));
        points[n - 1] = points[n] - TransformDirection(inverseWorld, FrameAxis(c1.world)) * length;
        reframe(1); // the reshape below builds the tube
        endMoved = true;
    }
    if (startMoved) {
        Reshape(0);
        return PoseStep::Done;
    }
    if (endMoved) {
        Reshape(1);
        return PoseStep::Done;
    }
    inverseWorld = world.InverseRigid();
    Object* partners[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        Connection& c = connections[i];
        if (c.IsStampCurrent())
            continue;
        c.stamp = scene->version;
        c.world = ThenM(c.local, world);
        if (Connection* p = c.GetPartner()) {
            if (p->scene)
                p->stamp = p->scene->version;
            p->world = ThenM(c.GetJointMatrix(), c.world);
            partners[i] = p->owner;
        }
    }
    for (Object* o : partners)
        if (o)
            follow.push_back(o);
    return PoseStep::Done;
}

DrawStyle Flessibile::GetDrawStyle() const
{
    // A colliding pipe shows the collision colour like every other object; at rest, its own colour.
    DrawStyle style;
    if (!sharedDrawStyle(style, L"coloreElementoSelezionato", true)) {
        style.drawCase = DrawCase::Defined;
        style.colour = colour;
    }
    return style;
}
