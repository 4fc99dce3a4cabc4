#include "view3d/model/ViewController.h"

#include "core/SettingKeys.h"
#include "core/Settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

// ---------------------------------------------------------------- history

ViewHistory::ViewHistory() : m_entries(kCapacity) {}

void ViewHistory::Push(const ViewState& state)
{
    if (m_count == 0) {
        m_oldest = 0;
        m_current = 0;
        m_count = 1;
        m_entries[0] = state;
        return;
    }
    // Offset of the current entry from the oldest; later entries are dropped.
    int offset = (m_current - m_oldest + kCapacity) % kCapacity;
    m_count = offset + 1;
    if (m_count == kCapacity) {
        m_oldest = (m_oldest + 1) % kCapacity;
        --m_count;
    }
    m_current = (m_current + 1) % kCapacity;
    ++m_count;
    m_entries[m_current] = state;
}

bool ViewHistory::Back()
{
    if (m_count == 0 || m_current == m_oldest)
        return false;
    m_current = (m_current - 1 + kCapacity) % kCapacity;
    return true;
}

bool ViewHistory::Forward()
{
    if (m_count == 0)
        return false;
    const int newest = (m_oldest + m_count - 1) % kCapacity;
    if (m_current == newest)
        return false;
    m_current = (m_current + 1) % kCapacity;
    return true;
}

void ViewHistory::Clear()
{
    m_count = 0;
    m_current = -1;
    m_oldest = 0;
}

// ---------------------------------------------------------------- controller

ViewController::ViewController()
{
    for (int i = 0; i < 4; ++i)
        viewports[i].index = i;
    maximised = GetVarInt(ConfigVars(), L"fullscreenView", 0);
    if (maximised < -1 || maximised > 3)
        maximised = -1;
}

void ViewController::InitCameras()
{
    GlViewport& v0 = viewports[0];
    v0.kind = ViewFront, v0.pitch = 0, v0.yaw = 0;
    v0.SetRotation(0, 0, 0);
    GlViewport& v1 = viewports[1];
    v1.kind = ViewSideRight, v1.pitch = 0, v1.yaw = 90;
    v1.SetRotation(0, 90, 0);
    GlViewport& v2 = viewports[2];
    v2.kind = ViewBottom, v2.pitch = -90, v2.yaw = 0;
    v2.SetRotation(-90, 0, 0);
    viewports[3].SetStandardView(ViewTrimetric);
    activeIndex = -1;
}

bool ViewController::Resize(int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return false;
    width = cx + (cx % 2);
    height = cy + (cy % 2);
    if (flat)
        maximised = 0;
    if (maximised != -1) {
        viewports[maximised].SetRect(height, width, 0, 0);
        return true;
    }
    const int w = width / 2, h = height / 2;
    viewports[0].SetRect(h, w, 0, h);
    viewports[1].SetRect(h, w, w, h);
    viewports[2].SetRect(h, w, 0, 0);
    viewports[3].SetRect(h, w, w, 0);
    return true;
}

std::vector<int> ViewController::Shown() const
{
    if (maximised != -1)
        return {maximised};
    return {0, 1, 2, 3};
}

int ViewController::ViewportAt(double x, double y) const
{
    if (maximised != -1)
        return maximised;
    for (int i = 0; i < 4; ++i) {
        const GlViewport& v = viewports[i];
        if (x >= v.x && x <= v.x + v.width && y >= v.y && y <= v.y + v.height)
            return i;
    }
    return -1;
}

bool ViewController::SetActiveAt(double x, double y)
{
    const int i = ViewportAt(x, y);
    const bool changed = i != activeIndex;
    activeIndex = i;
    return changed;
}

std::vector<int> ViewController::ZoomTargets() const
{
    if (activeIndex < 0)
        return {};
    if (activeIndex < 3)
        return {0, 1, 2};
    return {activeIndex};
}

void ViewController::Zoom(double step)
{
    for (int i : ZoomTargets())
        viewports[i].Zoom(step);
}

ZoomFit ViewController::FitBox(const Vec3& mn, const Vec3& mx)
{
    ZoomFit fit;
    double z = 0;
    for (int i = 0; i < 3; ++i) {
        GlViewport& v = viewports[i];
        Vec3 lo, hi;
        v.TransformBox(mn, mx, lo, hi);
        z = std::max(z, (hi.y - lo.y) / 2);
        z = std::max(z, (hi.x - lo.x) / 2 / (v.aspect > 0 ? v.aspect : 1));
        const Vec3 centre = (lo + hi) * 0.5;
        const Vec4 w = v.camera.Transform(Vec4(centre.x, centre.y, centre.z, 1));
        fit.eyes[i] = Vec3(w.x, w.y, w.z);
    }
    fit.zoom = std::max(z, 0.1);

    // The perspective camera backs off from the box centre until every corner is in its field.
    GlViewport& p = viewports[3];
    const Vec3 oldEye = p.eye;
    const Vec3 centre = (mn + mx) * 0.5;
    p.SetEye(centre);
    const double t = std::tan(22.5 * kPi / 180.0);
    double c = -std::numeric_limits<double>::max();
    for (int k = 0; k < 8; ++k) {
        const Vec4 e = p.view.Transform(Vec4((k & 1) ? mx.x : mn.x, (k & 2) ? mx.y : mn.y, (k & 4) ? mx.z : mn.z, 1));
        c = std::max(c, e.z + 0.01 + std::max(std::fabs(e.x), std::fabs(e.y)) / t);
    }
    const Vec3 back(p.camera.m[2][0], p.camera.m[2][1], p.camera.m[2][2]);
    fit.eyes[3] = p.eye + back * c;
    p.SetEye(oldEye);
    return fit;
}

ZoomFit ViewController::CurrentFit() const
{
    ZoomFit f;
    f.zoom = viewports[0].zoom;
    for (int i = 0; i < 4; ++i)
        f.eyes[i] = viewports[i].eye;
    return f;
}

ZoomFit ViewController::Blend(const ZoomFit& a, const ZoomFit& b, double t) const
{
    ZoomFit f;
    f.zoom = a.zoom + t * (b.zoom - a.zoom);
    for (int i = 0; i < 4; ++i)
        f.eyes[i] = a.eyes[i] + (b.eyes[i] - a.eyes[i]) * t;
    return f;
}

void ViewController::ApplyFit(const ZoomFit& fit)
{
    for (int i = 0; i < 3; ++i) {
        viewports[i].zoom = static_cast<float>(std::max(fit.zoom, 0.1));
        viewports[i].SetProjection();
    }
    for (int i = 0; i < 4; ++i)
        viewports[i].SetEye(fit.eyes[i]);
}

Vec3 ViewController::ScreenToWorldDelta(int i, double dx, double dy) const
{
    if (activeIndex < 0 || i < 0 || i > 3)
        return {};
    const GlViewport& a = viewports[activeIndex];
    const double w = a.width > 0 ? a.width : 1, h = a.height > 0 ? a.height : 1;
    const double sx = viewports[i].zoom * 2 * a.aspect / w * dx;
    const double sy = viewports[i].zoom * 2 / h * dy;
    switch (i) {
    case 0:
        return {sx, sy, 0};
    case 1:
        return {0, sy, sx};
    default:
        return {sx, 0, -sy};
    }
}

void ViewController::Pan(double dx, double dy)
{
    if (activeIndex < 0)
        return;
    if (activeIndex == 3) {
        const double s = PositiveSetting(keys::kSpeedMovimento, 0.01f);
        viewports[3].Translate(s * dx, s * dy, 0);
        return;
    }
    const Vec3 d = ScreenToWorldDelta(activeIndex, dx, dy);
    viewports[0].Translate(d.x, d.y, 0);
    viewports[1].Translate(d.z, d.y, 0);
    viewports[2].Translate(d.x, -d.z, 0);
}

void ViewController::OrbitPerspective(double dyaw, double dpitch)
{
    GlViewport& p = viewports[3];
    p.pitch = static_cast<float>(std::clamp(p.pitch + dpitch, -90.0, 90.0));
    p.yaw = static_cast<float>(p.yaw + dyaw);
    Matrice m = Matrice::Translation(-p.eye.x, -p.eye.y, -p.eye.z);
    m = Matrice::Product(Matrice::RotationY(p.yaw), m);
    m = Matrice::Product(Matrice::RotationX(p.pitch), m);
    p.view = m;
    p.UpdateDerived();
}

bool ViewController::UnprojectPoint(Vec3& out, double x, double y) const
{
    if (activeIndex < 0)
        return false;
    const GlViewport& v = viewports[activeIndex];
    if (activeIndex == 3) {
        out = Vec3();
        return true;
    }
    const int hw = v.width / 2, hh = v.height / 2;
    if (hw == 0 || hh == 0)
        return false;
    const double ny = (y - (v.y + hh)) / hh;
    const double nx = (x - (v.x + hw)) * v.aspect / hw;
    const Vec3 ax(v.camera.m[0][0], v.camera.m[0][1], v.camera.m[0][2]);
    const Vec3 ay(v.camera.m[1][0], v.camera.m[1][1], v.camera.m[1][2]);
    const Vec3 w = v.eye + (ax * nx + ay * ny) * v.zoom;
    switch (activeIndex) {
    case 0:
        out.x = w.x, out.y = w.y;
        break;
    case 1:
        out.y = w.y, out.z = w.z;
        break;
    default:
        out.x = w.x, out.z = w.z;
        break;
    }
    return true;
}

void ViewController::SetSceneBounds(const Vec3& mn, const Vec3& mx)
{
    for (GlViewport& v : viewports)
        v.SetSceneBounds(mn, mx);
}

void ViewController::PushView()
{
    ViewState s;
    s.zoom = viewports[0].zoom;
    s.pitch = viewports[3].pitch;
    s.yaw = viewports[3].yaw;
    for (int i = 0; i < 4; ++i)
        s.cameras[i] = viewports[i].camera;
    history.Push(s);
}

bool ViewController::PrevView()
{
    if (!history.Back())
        return false;
    restore(history.Current());
    return true;
}

bool ViewController::NextView()
{
    if (!history.Forward())
        return false;
    restore(history.Current());
    return true;
}

void ViewController::restore(const ViewState& s)
{
    viewports[3].pitch = s.pitch;
    viewports[3].yaw = s.yaw;
    for (int i = 0; i < 4; ++i) {
        GlViewport& v = viewports[i];
        v.zoom = s.zoom;
        v.camera = s.cameras[i];
        v.view = s.cameras[i].InverseRigid();
        v.UpdateDerived();
        v.SetProjection();
    }
}

// ---------------------------------------------------------------- helpers

float PositiveSetting(const wchar_t* key, float defaultValue)
{
    const float v = ConfigVars().GetFloat(key, defaultValue);
    return std::isfinite(v) && v > 0 ? v : defaultValue;
}

GridLines ComputeGrid(const GlViewport& vp, double s, int maxLines)
{
    GridLines g;
    if (!(s > 0) || !std::isfinite(s))
        s = 0.1;
    g.xAxis = Vec3(vp.camera.m[0][0], vp.camera.m[0][1], vp.camera.m[0][2]);
    g.yAxis = Vec3(vp.camera.m[1][0], vp.camera.m[1][1], vp.camera.m[1][2]);
    const double uc = Dot(g.xAxis, vp.eye), vc = Dot(g.yAxis, vp.eye);
    const double h = vp.zoom, w = vp.zoom * vp.aspect;
    const double nx = 2 * w / s, ny = 2 * h / s;
    const double vw = vp.width > 0 ? vp.width : 1, vh = vp.height > 0 ? vp.height : 1;
    const double kk = std::min(8 * nx / vw, 8 * ny / vh);
    long long k = kk > 0 && kk < 1e15 ? static_cast<long long>(kk) : 0;
    long long m = 1;
    while (m <= k)
        m *= 2;
    double T = s * static_cast<double>(m);
    auto N = [&](double a) { return std::floor(a / T + 0.5) * T; };
    for (;;) {
        g.uMin = N(uc - w - T), g.uMax = N(uc + w + T);
        g.vMin = N(vc - h - T), g.vMax = N(vc + h + T);
        const double lines = std::max((g.uMax - g.uMin) / T, (g.vMax - g.vMin) / T) + 1;
        if (lines <= maxLines)
            break;
        T *= 2;
    }
    g.step = T;
    g.count = static_cast<int>(std::llround((g.uMax - g.uMin) / T) + 1 + std::llround((g.vMax - g.vMin) / T) + 1);
    return g;
}

std::vector<unsigned> NearestFirst(const unsigned* buffer, int size, int hits, bool& overflow)
{
    std::vector<unsigned> names;
    overflow = hits < 0;
    if (hits <= 0 || !buffer)
        return names;
    int pos = 0;
    size_t nearest = 0;
    unsigned best = 0;
    for (int h = 0; h < hits; ++h) {
        if (pos + 3 > size) {
            overflow = true;
            break;
        }
        const unsigned count = buffer[pos];
        const unsigned zmin = buffer[pos + 1];
        if (count > static_cast<unsigned>(size - pos - 3)) {
            overflow = true;
            break;
        }
        if (count > 0) {
            // The name stack holds one name per drawn item: the innermost one names it.
            if (names.empty() || zmin < best) {
                best = zmin;
                nearest = names.size();
            }
            names.push_back(buffer[pos + 3 + count - 1]);
        }
        pos += 3 + static_cast<int>(count);
    }
    if (nearest != 0)
        std::swap(names[0], names[nearest]);
    return names;
}

Vec4 DisplayColour(const Vec4& c)
{
    if (c.x > 1 || c.y > 1 || c.z > 1)
        return {c.x / 255.0, c.y / 255.0, c.z / 255.0, c.w > 1 ? c.w / 255.0 : c.w};
    return c;
}
