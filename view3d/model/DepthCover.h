#pragma once
// DepthCover: what the opaque triangles of a viewport's frame certainly cover, pixel by pixel, and
// at what depth, so that what lies behind them at every pixel it could reach can be left out of the
// frame without changing a pixel. The GL keeps at each pixel the nearest depth drawn there and draws
// a fragment only where it is not behind it; a thing all of whose fragments fall behind an opaque
// triangle drawn at the same pixels (before or after it) shows nowhere, and the depths left are the
// same without it.
//
// Pixel centres are what the GL samples: a triangle covers the pixels whose centre lies inside it,
// those on a side it shares with another triangle drawn (the same two corners, bit for bit) going to
// one of the two. The cover counts a pixel only where that is certain: its centre inside the
// triangle by kSideMargin past each side the triangle does not share (more than the GL's rounding
// of where the corners fall), and on or inside a shared side. Its depth there is the triangle's
// plane at the centre; a thing is hidden only where it lies farther than that by kDepthMargin (more
// than the rounding of the GL's depths). Pixels outside the viewport are never covered (what is
// drawn near its edge may reach a pixel or two past it).

#include <cstddef>
#include <memory>
#include <vector>

// A triangle for the cover, made ready once (CoverTriangle::Of) for adding row by row: the rows of
// pixel centres it may cover, per side the bound it sets on a row's centres (x = slope y + offset,
// on the left or the right), and its depth's plane over the window.
struct CoverTriangle {
    int firstRow = 0, lastRow = -1; // none
    double slope[3] = {0, 0, 0}, offset[3] = {0, 0, 0};
    signed char side[3] = {0, 0, 0};    // -1 a left bound, +1 a right one, 0 none (bounds the rows)
    double zAt = 0, dzdx = 0, dzdy = 0; // depth at the window's origin and its slopes

    // The triangle with corners at window points (x[k], y[k]) (pixels, y up, the viewport's
    // offset included) and window depth z[k], either winding; sharedSides bit k set when its side
    // from corner k to corner k + 1 (mod 3) is a side of another triangle drawn in the same frame.
    static CoverTriangle Of(const double x[3], const double y[3], const double z[3], unsigned sharedSides);
};

class DepthCover
{
  public:
    // How far inside a side the GL's pixel centres certainly lie, in pixels.
    static constexpr double kSideMargin = 1.0 / 64;
    // How much farther than the cover's depth a thing must lie to be hidden, in window depth (0 at
    // the near plane, 1 at the far plane): 256 steps of a 24-bit depth buffer.
    static constexpr double kDepthMargin = 256.0 / 16777216.0;

    // An empty cover of the viewport whose lower-left pixel is (x, y) in the window, width x height
    // pixels.
    void Reset(int x, int y, int width, int height);
    // A triangle the GL draws opaque, depth-tested and writing its depths: corners at window points
    // (x[k], y[k]) (pixels, y up, the viewport's offset included) with window depth z[k];
    // sharedSides bit k set when its side from corner k to corner k + 1 (mod 3) is a side of another
    // triangle drawn in the same frame. Either winding.
    void Add(const double x[3], const double y[3], const double z[3], unsigned sharedSides);
    // The triangles' pixels in the window rows firstRow to lastRow only (both included). Threads may
    // add over rows of their own at once, between a Reset and the first Hides after it.
    void AddRows(const std::vector<CoverTriangle>& triangles, int firstRow, int lastRow);
    void AddRows(const CoverTriangle& triangle, int firstRow, int lastRow);
    // The triangle's pixels in the window columns firstColumn to lastColumn and rows firstRow to
    // lastRow only (all included), each given the same depth as AddRows gives it: a part of the
    // cover made again after Clear gives the pixels the values the whole cover made at once has.
    void AddWithin(const CoverTriangle& triangle, int firstRow, int lastRow, int firstColumn, int lastColumn);
    // No pixel of the window columns firstColumn to lastColumn and rows firstRow to lastRow (all
    // included) covered any more, as before any triangle was added.
    void Clear(int firstRow, int lastRow, int firstColumn, int lastColumn);
    // The window rows of the viewport: y to y + height - 1.
    int FirstRow() const { return m_y; }
    int LastRow() const { return m_y + m_height - 1; }
    // Works out what Hides looks at first, once the triangles are in: after it, threads may ask
    // Hides and HidesLine at once. Without it the first Hides does it.
    void Finish() const;
    // True when at every pixel that meets the window rectangle [x0, x1] x [y0, y1] (pixels, y up) a
    // triangle covers it nearer than depth by more than kDepthMargin: nothing drawn inside that
    // rectangle at depth or farther shows. False for a rectangle that reaches outside the viewport.
    bool Hides(double x0, double y0, double x1, double y1, double depth) const;
    // True when a line from window point a to window point b (x, y in pixels, y up; z the window
    // depth) is hidden wherever it could reach a pixel: every pixel within reach pixels of it is
    // covered nearer than its nearer end (Hides over the line in pieces a few pixels long).
    bool HidesLine(const double a[3], const double b[3], double reach) const;
    // The pixels covered so far.
    size_t Covered() const;
    // The same viewport with the same depth at every pixel.
    bool operator==(const DepthCover& o) const;

  private:
    static constexpr int kTile = 8; // the side of the tiles whose farthest depth is kept
    // The depths of a row of the viewport (row counted from its bottom), filled as nothing covered
    // when first written after a Reset: rows no triangle reaches are never written (nor, in a new
    // cover, given memory by the system).
    float* writableRow(int row);
    // The depths of a row, null while no triangle has reached it since the Reset (nothing covered).
    const float* readRow(int row) const
    {
        return m_rowWritten[static_cast<size_t>(row)] ? m_depth.get() + static_cast<size_t>(row) * static_cast<size_t>(m_width)
                                                      : nullptr;
    }
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    // Per pixel, row by row from the bottom: nearest covering depth, or 2; only the rows marked in
    // m_rowWritten hold values.
    std::unique_ptr<float[]> m_depth;
    size_t m_depthCapacity = 0;
    std::vector<unsigned char> m_rowWritten; // per row of the viewport (threads write rows of their own)
    mutable std::vector<float> m_tileFarthest;
    mutable bool m_tilesKnown = false;
};
