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
    const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (pixels > m_depthCapacity) {
        // Not filled: each row is filled when a triangle first reaches it.
        m_depth.reset(new float[pixels]);
        m_depthCapacity = pixels;
    }
    m_rowWritten.assign(static_cast<size_t>(m_height), 0);
    m_tilesKnown = false;
}

float* DepthCover::writableRow(int row)
{
    float* depth = m_depth.get() + static_cast<size_t>(row) * static_cast<size_t>(m_width);
    unsigned char& written = m_rowWritten[static_cast<size_t>(row)];
    if (!written) {
        std::fill(depth, depth + m_width, kNothing);
        written = 1;
    }
    return depth;
}

bool DepthCover::operator==(const DepthCover& o) const
{
    if (m_x != o.m_x || m_y != o.m_y || m_width != o.m_width || m_height != o.m_height)
        return false;
    for (int row = 0; row < m_height; ++row) {
        const float* a = readRow(row);
        const float* b = o.readRow(row);
        for (int column = 0; column < m_width; ++column)
            if ((a ? a[column] : kNothing) != (b ? b[column] : kNothing))
                return false;
    }
    return true;
}

CoverTriangle CoverTriangle::Of(const double xs[3], const double ys[3], const double zs[3], unsigned sharedSides)
{
    CoverTriangle t;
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
        return t;
    // Rows and columns are worked out in doubles and kept within reach of an int before they become
    // whole numbers (a corner far outside the viewport may lie beyond any int).
    auto whole = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    double low = std::ceil(std::min({y[0], y[1], y[2]}) - 0.5), high = std::floor(std::max({y[0], y[1], y[2]}) - 0.5);
    // Inside side k (from corner k to k + 1) a point p has a non-negative cross product of the side
    // and p less the corner, by the margin measured square to the side when the side is not shared:
    // ex (py - yk) - ey (px - xk) >= need, which bounds the centres' x on one side of each row.
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        const double ex = x[n] - x[k], ey = y[n] - y[k];
        const double need = shared[k] ? 0.0 : DepthCover::kSideMargin * std::sqrt(ex * ex + ey * ey);
        if (ey != 0) {
            // ey px <= ex py + (ey xk - ex yk - need).
            t.slope[k] = ex / ey;
            t.offset[k] = (ey * x[k] - ex * y[k] - need) / ey;
            t.side[k] = ey > 0 ? 1 : -1;
        } else if (ex > 0) {
            low = std::max(low, std::ceil(y[k] + need / ex - 0.5)); // py >= yk + need / ex
        } else if (ex < 0) {
            high = std::min(high, std::floor(y[k] + need / ex - 0.5)); // py <= yk + need / ex
        }
    }
    t.firstRow = whole(low);
    t.lastRow = whole(high);
    // The depth's plane over the window: z = z0 + dzdx (px - x0) + dzdy (py - y0).
    t.dzdx = ((z[1] - z[0]) * (y[2] - y[0]) - (z[2] - z[0]) * (y[1] - y[0])) / area;
    t.dzdy = ((x[1] - x[0]) * (z[2] - z[0]) - (x[2] - x[0]) * (z[1] - z[0])) / area;
    t.zAt = z[0] - t.dzdx * x[0] - t.dzdy * y[0];
    return t;
}

void DepthCover::Add(const double xs[3], const double ys[3], const double zs[3], unsigned sharedSides)
{
    m_tilesKnown = false;
    AddRows(CoverTriangle::Of(xs, ys, zs, sharedSides), m_y, m_y + m_height - 1);
}

void DepthCover::AddRows(const std::vector<CoverTriangle>& triangles, int firstRow, int lastRow)
{
    for (const CoverTriangle& t : triangles)
        if (t.firstRow <= lastRow && t.lastRow >= firstRow)
            AddRows(t, firstRow, lastRow);
}

void DepthCover::AddRows(const CoverTriangle& t, int rowsFrom, int rowsTo)
{
    AddWithin(t, rowsFrom, rowsTo, m_x, m_x + m_width - 1);
}

void DepthCover::Clear(int rowsFrom, int rowsTo, int columnsFrom, int columnsTo)
{
    const int first = std::max(rowsFrom, m_y), last = std::min(rowsTo, m_y + m_height - 1);
    const int from = std::max(columnsFrom, m_x), to = std::min(columnsTo, m_x + m_width - 1);
    if (from > to)
        return;
    m_tilesKnown = false;
    for (int row = first; row <= last; ++row) {
        if (!readRow(row - m_y))
            continue; // nothing covered there
        float* depth = writableRow(row - m_y);
        std::fill(depth + (from - m_x), depth + (to - m_x) + 1, kNothing);
    }
}

void DepthCover::AddWithin(const CoverTriangle& t, int rowsFrom, int rowsTo, int columnsFrom, int columnsTo)
{
    const int lastColumn = std::min(m_x + m_width - 1, columnsTo);
    const int first = std::max({t.firstRow, rowsFrom, m_y}), last = std::min({t.lastRow, rowsTo, m_y + m_height - 1});
    // The sides that bound a row's centres on the left and on the right, in their order.
    int lefts[3], rights[3], leftCount = 0, rightCount = 0;
    for (int k = 0; k < 3; ++k) {
        if (t.side[k] > 0)
            rights[rightCount++] = k;
        else if (t.side[k] < 0)
            lefts[leftCount++] = k;
    }
    for (int row = first; row <= last; ++row) {
        const double py = row + 0.5;
        double left = -1e9, right = 1e9;
        for (int i = 0; i < rightCount; ++i)
            right = std::min(right, t.slope[rights[i]] * py + t.offset[rights[i]]);
        for (int i = 0; i < leftCount; ++i)
            left = std::max(left, t.slope[lefts[i]] * py + t.offset[lefts[i]]);
        const int from = std::max(m_x, static_cast<int>(std::ceil(std::max(left, -1e9) - 0.5)));
        const int to = std::min(lastColumn, static_cast<int>(std::floor(std::min(right, 1e9) - 0.5)));
        if (from > to)
            continue;
        float* depth = writableRow(row - m_y);
        // The plane at each centre, kept as a float no nearer than it (float rounding moves a depth
        // below 1 by less than a ten-millionth; kDepthMargin is far more). The depth steps along
        // the row from the triangle's first centre in the viewport whichever columns are asked
        // for, so that every part of a row takes the same values.
        double z = t.zAt + t.dzdy * py + t.dzdx * (from + 0.5);
        for (int column = from; column < columnsFrom && column <= to; ++column)
            z += t.dzdx;
        for (int column = std::max(from, columnsFrom); column <= to; ++column, z += t.dzdx) {
            const float kept = static_cast<float>(z + 1e-7);
            float& d = depth[column - m_x];
            if (kept < d)
                d = kept;
        }
    }
}

void DepthCover::Finish() const
{
    // The farthest depth of each tile.
    const int across = (m_width + kTile - 1) / kTile, up = (m_height + kTile - 1) / kTile;
    m_tileFarthest.assign(static_cast<size_t>(across) * static_cast<size_t>(up), 0);
    for (int row = 0; row < m_height; ++row) {
        const float* depth = readRow(row);
        float* tiles = m_tileFarthest.data() + static_cast<size_t>(row / kTile) * static_cast<size_t>(across);
        if (!depth) {
            // A row nothing covers: its tiles are uncovered.
            std::fill(tiles, tiles + across, kNothing);
            continue;
        }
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
        Finish();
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
                const float* d = readRow(row);
                if (!d) {
                    // Nothing covers the row: every pixel of it is as far as kNothing.
                    if (!(kNothing < limit))
                        return false;
                    continue;
                }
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
    size_t covered = 0;
    for (int row = 0; row < m_height; ++row)
        if (const float* depth = readRow(row))
            covered += static_cast<size_t>(std::count_if(depth, depth + m_width, [](float d) { return d < kNothing; }));
    return covered;
}
