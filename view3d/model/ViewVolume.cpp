#include "view3d/model/ViewVolume.h"

#include <algorithm>
#include <cmath>
#include <limits>

ViewVolume::ViewVolume(const Matrice& worldToClip, double marginX, double marginY)
    : m_toClip(worldToClip), m_growX(1 + (marginX > 0 ? marginX : 0)), m_growY(1 + (marginY > 0 ? marginY : 0))
{
}

ViewVolume ViewVolume::Of(const GlViewport& v, double marginPixels)
{
    return ofViewport(v, marginPixels, Matrice::Product(v.projection, v.view));
}

ViewVolume ViewVolume::Of(const GlViewport& v, double marginPixels, const Matrice& before)
{
    // before first, then the view, then the projection.
    return ofViewport(v, marginPixels, Matrice::Product(Matrice::Product(v.projection, v.view), before));
}

ViewVolume ViewVolume::ofViewport(const GlViewport& v, double marginPixels, const Matrice& toClip)
{
    ViewVolume volume(toClip, v.width > 0 ? 2 * marginPixels / v.width : 0,
                      v.height > 0 ? 2 * marginPixels / v.height : 0);
    volume.m_halfWidthPixels = v.width > 0 ? v.width / 2.0 : 0;
    volume.m_halfHeightPixels = v.height > 0 ? v.height / 2.0 : 0;
    volume.m_middleX = v.x + volume.m_halfWidthPixels;
    volume.m_middleY = v.y + volume.m_halfHeightPixels;
    return volume;
}

void ViewVolume::clipCorner(const Vec3& a, const Vec3& b, int corner, double c[4]) const
{
    const double p[3] = {corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y, corner & 4 ? b.z : a.z};
    const Matrice& t = m_toClip;
    for (int j = 0; j < 4; ++j)
        c[j] = p[0] * t.m[0][j] + p[1] * t.m[1][j] + p[2] * t.m[2][j] + t.m[3][j];
}

double ViewVolume::PixelSpan(const Vec3& a, const Vec3& b) const
{
    return Sight(a, b).span;
}

bool ViewVolume::Excludes(const Vec3& a, const Vec3& b) const
{
    return Sight(a, b).excluded;
}

double ViewVolume::PixelsMoved(const Vec3& a, const Vec3& b, double distance) const
{
    return Sight(a, b).Moved(distance);
}

ViewVolume::BoxSight ViewVolume::Sight(const Vec3& a, const Vec3& b) const
{
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    BoxSight sight;
    sight.m_volume = this;
    // Corners outside each plane: x < -gx w, x > gx w, y < -gy w, y > gy w, z < -w, z > w.
    int outside[6] = {};
    double left = 0, right = 0, bottom = 0, top = 0;
    for (int corner = 0; corner < 8; ++corner) {
        double c[4];
        clipCorner(a, b, corner, c);
        const double wx = m_growX * c[3], wy = m_growY * c[3];
        outside[0] += c[0] < -wx;
        outside[1] += c[0] > wx;
        outside[2] += c[1] < -wy;
        outside[3] += c[1] > wy;
        outside[4] += c[2] < -c[3];
        outside[5] += c[2] > c[3];
        sight.m_wLeast = corner ? std::min(sight.m_wLeast, c[3]) : c[3];
        sight.m_xMost = std::max(sight.m_xMost, std::fabs(c[0]));
        sight.m_yMost = std::max(sight.m_yMost, std::fabs(c[1]));
        if (!(c[3] > 0)) {
            sight.m_inFront = false;
            continue;
        }
        const double x = c[0] / c[3] * m_halfWidthPixels, y = c[1] / c[3] * m_halfHeightPixels;
        const double depth = (c[2] / c[3] + 1) / 2;
        left = corner ? std::min(left, x) : x;
        right = corner ? std::max(right, x) : x;
        bottom = corner ? std::min(bottom, y) : y;
        top = corner ? std::max(top, y) : y;
        sight.nearest = corner ? std::min(sight.nearest, depth) : depth;
    }
    sight.left = m_middleX + left;
    sight.right = m_middleX + right;
    sight.bottom = m_middleY + bottom;
    sight.top = m_middleY + top;
    for (int plane : outside)
        sight.excluded = sight.excluded || plane == 8;
    sight.withinDepth = outside[4] == 0 && outside[5] == 0;
    sight.span = !sight.m_inFront || m_halfWidthPixels <= 0 || m_halfHeightPixels <= 0
                     ? unbounded
                     : std::max(right - left, top - bottom);
    return sight;
}

double ViewVolume::BoxSight::Moved(double distance) const
{
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    const ViewVolume& v = *m_volume;
    if (v.m_halfWidthPixels <= 0 || v.m_halfHeightPixels <= 0)
        return unbounded;
    if (!(distance > 0))
        return 0;
    const Matrice& t = v.m_toClip;
    // Column j of the matrix: how clip coordinate j changes with the point (x, y, z).
    auto length = [&t](int j) {
        return std::sqrt(t.m[0][j] * t.m[0][j] + t.m[1][j] * t.m[1][j] + t.m[2][j] * t.m[2][j]);
    };
    auto sum = [&t](int j) { return std::fabs(t.m[0][j]) + std::fabs(t.m[1][j]) + std::fabs(t.m[2][j]); };
    const double wx = v.m_halfWidthPixels, hy = v.m_halfHeightPixels;
    if (t.m[0][3] == 0 && t.m[1][3] == 0 && t.m[2][3] == 0) {
        // w is the same everywhere: the screen moves by the point's move times a fixed 2 x 3 map,
        // whose largest stretch is the root of the larger eigenvalue of its 2 x 2 square.
        const double w = std::fabs(t.m[3][3]);
        if (!(w > 0))
            return unbounded;
        double xx = 0, xy = 0, yy = 0;
        for (int i = 0; i < 3; ++i) {
            const double mx = t.m[i][0] * wx / w, my = t.m[i][1] * hy / w;
            xx += mx * mx;
            xy += mx * my;
            yy += my * my;
        }
        const double half = (xx - yy) / 2;
        return std::sqrt((xx + yy) / 2 + std::sqrt(half * half + xy * xy)) * distance;
    }
    // Perspective: the screen x is wx cx / w, so its change is at most
    // wx (|column x| + |cx / w| |column w|) distance / w along the move, which stays inside the box
    // grown by distance on every side. There w and |cx| are bounded from the box's corners (linear
    // in the point) and how far the corners go.
    const double wLeast = m_wLeast - distance * sum(3);
    if (!(wLeast > 0))
        return unbounded;
    const double xMost = m_xMost + distance * sum(0);
    const double yMost = m_yMost + distance * sum(1);
    const double movedX = wx * (length(0) + xMost / wLeast * length(3)) * distance / wLeast;
    const double movedY = hy * (length(1) + yMost / wLeast * length(3)) * distance / wLeast;
    return std::sqrt(movedX * movedX + movedY * movedY);
}

bool MissesPixelCentres(const double x[3], const double y[3], double margin)
{
    const double left = std::min({x[0], x[1], x[2]}) - margin, right = std::max({x[0], x[1], x[2]}) + margin;
    const double bottom = std::min({y[0], y[1], y[2]}) - margin, top = std::max({y[0], y[1], y[2]}) + margin;
    // The centres from left to right are those of the whole i from ceil(left - 0.5) to
    // floor(right - 0.5); none when that range is empty, across or up.
    return std::floor(right - 0.5) < std::ceil(left - 0.5) || std::floor(top - 0.5) < std::ceil(bottom - 0.5);
}
