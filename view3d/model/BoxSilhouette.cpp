#include "view3d/model/BoxSilhouette.h"

#include <algorithm>
#include <cmath>

BoxSilhouette SilhouetteOf(const std::array<Vec3, 8>& screen, double same)
{
    // The corners by screen position, bottom to top, then left to right; of images that coincide,
    // the nearest first, and only it kept.
    std::array<int, 8> order{};
    for (int k = 0; k < 8; ++k)
        order[static_cast<size_t>(k)] = k;
    std::sort(order.begin(), order.end(), [&screen](int a, int b) {
        const Vec3 &p = screen[static_cast<size_t>(a)], &q = screen[static_cast<size_t>(b)];
        if (p.y != q.y)
            return p.y < q.y;
        if (p.x != q.x)
            return p.x < q.x;
        return p.z < q.z;
    });
    std::array<int, 8> kept{};
    int n = 0;
    for (int k : order) {
        const Vec3& p = screen[static_cast<size_t>(k)];
        bool merged = false;
        for (int j = 0; j < n && !merged; ++j) {
            const Vec3& q = screen[static_cast<size_t>(kept[static_cast<size_t>(j)])];
            if (std::fabs(p.x - q.x) <= same && std::fabs(p.y - q.y) <= same) {
                merged = true;
                if (p.z < q.z)
                    kept[static_cast<size_t>(j)] = k;
            }
        }
        if (!merged)
            kept[static_cast<size_t>(n++)] = k;
    }
    BoxSilhouette s;
    if (n <= 2) {
        s.count = n;
        std::copy(kept.begin(), kept.begin() + n, s.corners.begin());
        return s;
    }
    // Gift wrapping from the lowest (leftmost) image: each next turn is the image all others lie
    // to the left of, the farthest on a straight line.
    auto at = [&screen](int k) -> const Vec3& { return screen[static_cast<size_t>(k)]; };
    const int start = kept[0];
    int current = start;
    do {
        s.corners[static_cast<size_t>(s.count++)] = current;
        int next = -1;
        for (int j = 0; j < n; ++j) {
            const int candidate = kept[static_cast<size_t>(j)];
            if (candidate == current)
                continue;
            if (next < 0) {
                next = candidate;
                continue;
            }
            const Vec3 &o = at(current), &a = at(next), &b = at(candidate);
            const double cross = (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
            const double da = (a.x - o.x) * (a.x - o.x) + (a.y - o.y) * (a.y - o.y);
            const double db = (b.x - o.x) * (b.x - o.x) + (b.y - o.y) * (b.y - o.y);
            // b to the right of o -> a: b turns less; on the line: the farther.
            if (cross < 0 || (cross == 0 && db > da))
                next = candidate;
        }
        current = next;
    } while (current != start && current >= 0 && s.count < n);
    return s;
}
