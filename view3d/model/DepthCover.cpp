#include "view3d/model/DepthCover.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float kNothing = 2; // beyond the far plane: no triangle covers the pixel
} // namespace

void DepthCover::Reset(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_depth.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), kNothing);
    m_tilesKnown = false;
}

void DepthCover::Add(const double xs[3], const double ys[3], const double zs[3], unsigned sharedSides)
{
    if (m_width == 0 || m_height == 0)
        return;
    double x[3] = {xs[0], xs[1], xs[2]}, y[3] = {ys[0], ys[1], ys[2]}, z[3] = {zs[0], zs[1], zs[2]};
    bool shared[3] = {(sharedSides & 1) != 0, (sharedSides & 2) != 0, (sharedSides & 4) != 0};
    double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (area < 0) {
        // Counter-clockwise: corners 1 and 2 change places, and with them the sides 0-1 and 2-0.
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
        std::swap(z[1], z[2]);
        std::swap(shared[0], shared[2]);
        area = -area;
    }
    if (!(area > 0))
        return;
    m_tilesKnown = false;
    // Inside side k (from corner k to k + 1) a point p has a non-negative cross product of the side
    // and p less the corner; by the margin when the side is not shared, measured square to it.
    double ex[3], ey[3], need[3];
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        ex[k] = x[n] - x[k];
        ey[k] = y[n] - y[k];
        need[k] = shared[k] ? 0.0 : kSideMargin * std::sqrt(ex[k] * ex[k] + ey[k] * ey[k]);
    }
    // The depth's plane over the window: z = z0 + dzdx (px - x0) + dzdy (py - y0).
    const double dzdx = ((z[1] - z[0]) * (y[2] - y[0]) - (z[2] - z[0]) * (y[1] - y[0])) / area;
    const double dzdy = ((x[1] - x[0]) * (z[2] - z[0]) - (x[2] - x[0]) * (z[1] - z[0])) / area;
    const double zLeast = std::min({z[0], z[1], z[2]}), zMost = std::max({z[0], z[1], z[2]});
    const int firstRow = std::max(m_y, static_cast<int>(std::ceil(std::min({y[0], y[1], y[2]}) - 0.5)));
    const int lastRow = std::min(m_y + m_height - 1, static_cast<int>(std::floor(std::max({y[0], y[1], y[2]}) - 0.5)));
    for (int row = firstRow; row <= lastRow; ++row) {
        const double py = row + 0.5;
        // Each side bounds the centres' x from one side: ex (py - yk) - ey (px - xk) >= need.
        double left = -1e300, right = 1e300;
        bool empty = false;
        for (int k = 0; k < 3 && !empty; ++k) {
            const double rest = ex[k] * (py - y[k]) + ey[k] * x[k] - need[k]; // ey px <= rest
            if (ey[k] > 0)
                right = std::min(right, rest / ey[k]);
            else if (ey[k] < 0)
                left = std::max(left, rest / ey[k]);
            else
                empty = rest < 0;
        }
        if (empty)
            continue;
        const int first = std::max(m_x, static_cast<int>(std::ceil(left - 0.5)));
        const int last = std::min(m_x + m_width - 1, static_cast<int>(std::floor(right - 0.5)));
        if (first > last)
            continue;
        float* depth = m_depth.data() + static_cast<size_t>(row - m_y) * static_cast<size_t>(m_width);
        for (int column = first; column <= last; ++column) {
            const double at = std::clamp(z[0] + dzdx * (column + 0.5 - x[0]) + dzdy * (py - y[0]), zLeast, zMost);
            // Kept as a float no nearer than the plane.
            float kept = static_cast<float>(at);
            if (kept < at)
                kept = std::nextafter(kept, kNothing);
            float& d = depth[column - m_x];
            d = std::min(d, kept);
        }
    }
}

void DepthCover::tileDepths() const
{
    const int across = (m_width + kTile - 1) / kTile, up = (m_height + kTile - 1) / kTile;
    m_tileFarthest.assign(static_cast<size_t>(across) * static_cast<size_t>(up), 0);
    for (int row = 0; row < m_height; ++row) {
        const float* depth = m_depth.data() + static_cast<size_t>(row) * static_cast<size_t>(m_width);
        float* tiles = m_tileFarthest.data() + static_cast<size_t>(row / kTile) * static_cast<size_t>(across);
        for (int column = 0; column < m_width; ++column) {
            float& t = tiles[column / kTile];
            t = std::max(t, depth[column]);
        }
    }
    m_tilesKnown = true;
}

bool DepthCover::Hides(double x0, double y0, double x1, double y1, double depth) const
{
    if (!(x0 <= x1 && y0 <= y1) || m_width == 0 || m_height == 0)
        return false;
    // The pixels the rectangle meets, in the cover's own columns and rows.
    const double firstColumn = std::floor(x0) - m_x, lastColumn = std::floor(x1) - m_x;
    const double firstRow = std::floor(y0) - m_y, lastRow = std::floor(y1) - m_y;
    if (firstColumn < 0 || firstRow < 0 || lastColumn >= m_width || lastRow >= m_height)
        return false;
    const double limit = depth - kDepthMargin;
    if (!(limit > 0))
        return false;
    if (!m_tilesKnown)
        tileDepths();
    const int c0 = static_cast<int>(firstColumn), c1 = static_cast<int>(lastColumn);
    const int r0 = static_cast<int>(firstRow), r1 = static_cast<int>(lastRow);
    const int across = (m_width + kTile - 1) / kTile;
    for (int ty = r0 / kTile; ty <= r1 / kTile; ++ty)
        for (int tx = c0 / kTile; tx <= c1 / kTile; ++tx) {
            if (m_tileFarthest[static_cast<size_t>(ty) * static_cast<size_t>(across) + static_cast<size_t>(tx)] < limit)
                continue; // every pixel of the tile is nearer
            const int rowFrom = std::max(r0, ty * kTile), rowTo = std::min(r1, ty * kTile + kTile - 1);
            const int columnFrom = std::max(c0, tx * kTile), columnTo = std::min(c1, tx * kTile + kTile - 1);
            for (int row = rowFrom; row <= rowTo; ++row) {
                const float* d = m_depth.data() + static_cast<size_t>(row) * static_cast<size_t>(m_width);
                for (int column = columnFrom; column <= columnTo; ++column)
                    if (!(d[column] < limit))
                        return false;
            }
        }
    return true;
}

bool DepthCover::HidesLine(const double a[3], const double b[3], double reach) const
{
    // A line's depth runs from one end to the other across the window: no point of it is nearer
    // than its nearer end.
    const double depth = std::min(a[2], b[2]);
    constexpr double kPiece = 4; // pixels
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::hypot(b[0] - a[0], b[1] - a[1]) / kPiece)));
    for (int k = 0; k < pieces; ++k) {
        const double s = static_cast<double>(k) / pieces, t = static_cast<double>(k + 1) / pieces;
        const double x0 = a[0] + s * (b[0] - a[0]), x1 = a[0] + t * (b[0] - a[0]);
        const double y0 = a[1] + s * (b[1] - a[1]), y1 = a[1] + t * (b[1] - a[1]);
        if (!Hides(std::min(x0, x1) - reach, std::min(y0, y1) - reach, std::max(x0, x1) + reach,
                   std::max(y0, y1) + reach, depth))
            return false;
    }
    return true;
}

size_t DepthCover::Covered() const
{
    return static_cast<size_t>(std::count_if(m_depth.begin(), m_depth.end(), [](float d) { return d < kNothing; }));
}
