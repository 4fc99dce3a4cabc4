#include "view3d/model/EdgeSight.h"

#include "document/model/Model.h"

#include <algorithm>
#include <cmath>

void PlanesTurnedAway(const Model& m, bool perspective, const Vec3& eye, const Vec3& back, std::vector<char>& away)
{
    // A plane seen at an angle whose sine is below this is not taken as turned away.
    constexpr double kEdgeOn = 1e-3;
    away.assign(m.planes.size(), 0);
    // In perspective the plane's value at the eye is the eye's distance from it times the length
    // of its normal; the sine of the angle it is seen at is that distance over the distance to the
    // face, which is at most the distance to the farthest corner of the model's box.
    double farthest = 0;
    if (perspective)
        for (int k = 0; k < 8; ++k) {
            const Vec3 corner(k & 1 ? m.bboxMax.x : m.bboxMin.x, k & 2 ? m.bboxMax.y : m.bboxMin.y,
                              k & 4 ? m.bboxMax.z : m.bboxMin.z);
            farthest = std::max(farthest, Length(corner - eye));
        }
    const double backLength = Length(back);
    for (size_t p = 0; p < m.planes.size(); ++p) {
        const Plane& q = m.planes[p];
        const double length = std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c);
        if (!(length > 0))
            continue;
        if (perspective)
            away[p] = q.a * eye.x + q.b * eye.y + q.c * eye.z + q.d < -kEdgeOn * farthest * length;
        else
            away[p] = q.a * back.x + q.b * back.y + q.c * back.z < -kEdgeOn * length * backLength;
    }
}
