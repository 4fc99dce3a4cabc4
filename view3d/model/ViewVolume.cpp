#include "view3d/model/ViewVolume.h"

ViewVolume::ViewVolume(const Matrice& worldToClip, double marginX, double marginY)
    : m_toClip(worldToClip), m_growX(1 + (marginX > 0 ? marginX : 0)), m_growY(1 + (marginY > 0 ? marginY : 0))
{
}

ViewVolume ViewVolume::Of(const GlViewport& v, double marginPixels)
{
    return ViewVolume(Matrice::Product(v.projection, v.view), v.width > 0 ? 2 * marginPixels / v.width : 0,
                      v.height > 0 ? 2 * marginPixels / v.height : 0);
}

ViewVolume ViewVolume::Of(const GlViewport& v, double marginPixels, const Matrice& before)
{
    // before first, then the view, then the projection.
    return ViewVolume(Matrice::Product(Matrice::Product(v.projection, v.view), before),
                      v.width > 0 ? 2 * marginPixels / v.width : 0, v.height > 0 ? 2 * marginPixels / v.height : 0);
}

bool ViewVolume::Excludes(const Vec3& a, const Vec3& b) const
{
    // Corners outside each plane: x < -gx w, x > gx w, y < -gy w, y > gy w, z < -w, z > w.
    int outside[6] = {};
    const Matrice& t = m_toClip;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y, corner & 4 ? b.z : a.z};
        double c[4];
        for (int j = 0; j < 4; ++j)
            c[j] = p[0] * t.m[0][j] + p[1] * t.m[1][j] + p[2] * t.m[2][j] + t.m[3][j];
        const double wx = m_growX * c[3], wy = m_growY * c[3];
        outside[0] += c[0] < -wx;
        outside[1] += c[0] > wx;
        outside[2] += c[1] < -wy;
        outside[3] += c[1] > wy;
        outside[4] += c[2] < -c[3];
        outside[5] += c[2] > c[3];
    }
    for (int plane : outside)
        if (plane == 8)
            return true;
    return false;
}
