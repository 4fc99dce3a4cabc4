#include "document/objects/Quota.h"

#include "core/Settings.h"
#include "core/Strings.h"
#include "document/model/Model.h"
#include "document/objects/ObjectScene.h"

#include <cmath>
#include <cwchar>
#include <fmt/xchar.h>
#include <stdexcept>

namespace
{

Matrice translationOf(const Matrice& m)
{
    return Matrice::Translation(m.m[3][0], m.m[3][1], m.m[3][2]);
}

double settingNumber(const wchar_t* key)
{
    return std::wcstod(ConfigVars().Get(key, L"0").c_str(), nullptr);
}

} // namespace

Quota::Quota() : Object(kGeometryQuote) {}

Vec3 Quota::toView(const Vec3& p) const
{
    return TransformPoint(viewport.view, p);
}

Vec3 Quota::fromView(const Vec3& p) const
{
    // q x Vi x Tn: back to world, then the translation of inverseWorld (world is a translation).
    return TransformPoint(ThenM(viewport.viewInverse, translationOf(inverseWorld)), p);
}

double Quota::SnappedOffset() const
{
    const double step = settingNumber(L"snapQuotaRaggio") / 1000.0;
    // A step of 0 (the setting's default) would divide by zero and give no geometry at all.
    if (!(step > 0))
        return offset;
    return std::floor(offset / step) * step;
}

void Quota::ComputeFromEnds()
{
    if (connections.size() < 2)
        throw std::out_of_range("Quota: a dimension line needs two connection points");
    const Vec3 a = toView(FramePosition(connections[0].world));
    const Vec3 b = toView(FramePosition(connections[1].world));
    const double dx = points[2].x - points[1].x;
    const double dy = points[2].y - points[1].y;
    const double off = SnappedOffset();
    const double z = std::max(a.z + off, b.z + off);
    const Vec3 a1(a.x, a.y, z), b1(b.x, b.y, z);
    Vec3 a2, b2;
    if (ix == 1 && iy != 1) {
        a2 = Vec3(a.x, a.y + dy, z);
        b2 = Vec3(b.x, a.y + dy, z);
    } else {
        a2 = Vec3(a.x + dx, a.y, z);
        b2 = Vec3(a.x + dx, b.y, z);
    }
    points[0] = fromView(a);
    points[1] = fromView(a1);
    points[2] = fromView(a2);
    points[3] = fromView(b2);
    points[4] = fromView(b1);
    points[5] = fromView(b);
    BuildDisplayList();
}

bool Quota::SnapPoint(float x, float y, float z)
{
    if (connections.size() < 2)
        throw std::out_of_range("Quota: a dimension line needs two connection points");
    const Vec3 p = toView(Vec3(x, y, z));
    const Vec3 a = toView(FramePosition(connections[0].world));
    const Vec3 b = toView(FramePosition(connections[1].world));
    const double off = SnappedOffset();
    settingNumber(L"snapQuotaAngolo");
    ix = iy = iz = 1;
    if (p.x < a.x && p.x < b.x)
        ix = 0;
    else if (p.x > a.x && p.x > b.x)
        ix = 2;
    if (p.y < a.y && p.y < b.y)
        iy = 0;
    else if (p.y > a.y && p.y > b.y)
        iy = 2;
    const double depth = std::max(a.z, b.z) + off;
    Vec3 p2, p3;
    if (ix == 1 && iy != 1) {
        p2 = Vec3(a.x, p.y, depth);
        p3 = Vec3(b.x, p.y, depth);
    } else {
        p2 = Vec3(p.x, a.y, depth);
        p3 = Vec3(p.x, b.y, depth);
    }
    points[1] = fromView(Vec3(a.x, a.y, depth));
    points[2] = fromView(p2);
    points[3] = fromView(p3);
    points[4] = fromView(Vec3(b.x, b.y, depth));
    BuildDisplayList();
    return true;
}

bool Quota::RecomputeFromEnds(int mode)
{
    if (mode < -1 || mode > 1)
        return true;
    ComputeFromEnds();
    return true;
}

Object::PoseStep Quota::poseStep(int, std::vector<Object*>&)
{
    if (!scene)
        return PoseStep::Failed;
    if (stamp != scene->version)
        stamp = scene->version;
    const bool first = connections.size() > 0 && connections[0].IsStampCurrent();
    const bool second = connections.size() > 1 && connections[1].IsStampCurrent();
    if (first)
        ComputeFromEnds();
    if (second)
        RecomputeFromEnds(1);
    return PoseStep::Done;
}

bool Quota::AttachEnd(int end, const Matrice& target)
{
    if (connections.size() < 2)
        throw std::out_of_range("Quota: a dimension line needs two connection points");
    if (end != 0 && end != 1)
        return true;
    Connection& c0 = connections[0];
    Connection& c1 = connections[1];
    const Matrice t = translationOf(target);
    if (end == 0) {
        if (c1.joint) {
            const Matrice k = ThenM(translationOf(c1.local), translationOf(world));
            world = t;
            inverseWorld = world.InverseRigid();
            c1.local = ThenM(k, inverseWorld);
            c1.localInverse = c1.local.InverseRigid();
        } else {
            world = t;
            inverseWorld = world.InverseRigid();
        }
        c0.local = Matrice();
        c0.localInverse = Matrice();
        c0.world = t;
    } else {
        if (c0.joint) {
            c1.world = t;
            c1.local = ThenM(c1.world, translationOf(inverseWorld));
        } else {
            const Matrice k = ThenM(translationOf(c1.local.InverseRigid()), t);
            world = k;
            inverseWorld = world.InverseRigid();
            c0.world = world;
            c0.local = Matrice();
            c0.localInverse = Matrice();
            c1.world = t;
            c1.local = ThenM(c1.world, inverseWorld);
        }
        c1.localInverse = c1.local.InverseRigid();
    }
    beginPass();
    UpdatePoseFromJoints();
    return BuildDisplayList();
}

bool Quota::BuildDisplayList()
{
    // The drawing data; the 3-D view compiles it into the model's display list.
    model->vertices.assign(points.begin(), points.end());
    model->vertices.push_back(points[2] + (points[3] - points[2]) * 0.1);
    model->vertices.push_back(points[3] + (points[2] - points[3]) * 0.1);
    model->lineIndices = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 2, 6, 3, 7};
    return true;
}

std::wstring Quota::LabelText() const
{
    return fmt::format(L"{:.3f}", Length(points[2] - points[3]));
}

bool Quota::SaveJoints(XmlNode*)
{
    return true;
}

DrawStyle Quota::GetDrawStyle() const
{
    // A dimension line never shows a collision.
    DrawStyle style;
    if (!sharedDrawStyle(style, L"coloreElementoSelezionato", false))
        style.drawCase = DrawCase::Defined;
    return style;
}
