// What a depth cover counts as certainly covered and what it hides: pixel centres inside triangles
// by the margin, none lost along a side two triangles share, the nearest of overlapping triangles,
// the depth of a sloped triangle at each centre, and rectangles hidden only where every pixel they
// meet is covered nearer. Pixel centres are (i + 0.5, j + 0.5); the squares and slopes are laid out
// so that the covered pixels can be counted by hand.

#include "view3d/model/DepthCover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Triangle {
    double x[3], y[3], z[3];
    unsigned shared = 0;
};

// The square [left, right] x [bottom, top] at depth z as two counter-clockwise triangles joined
// along its diagonal from the lower-left to the upper-right corner, which both share unless told.
std::vector<Triangle> square(double left, double bottom, double right, double top, double z, bool shareDiagonal = true)
{
    // Lower-right triangle: (left, bottom), (right, bottom), (right, top); its side 2 (top to
    // lower-left) is the diagonal. Upper-left: (left, bottom), (right, top), (left, top); side 0.
    return {{{left, right, right}, {bottom, bottom, top}, {z, z, z}, shareDiagonal ? 4u : 0u},
            {{left, right, left}, {bottom, top, top}, {z, z, z}, shareDiagonal ? 1u : 0u}};
}

DepthCover coverOf(const std::vector<Triangle>& triangles, int width = 64, int height = 48)
{
    DepthCover cover;
    cover.Reset(0, 0, width, height);
    for (const Triangle& t : triangles)
        cover.Add(t.x, t.y, t.z, t.shared);
    return cover;
}

TEST(DepthCover, CountsThePixelsWhoseCentresLieInsideNoneLostAlongASharedDiagonal)
{
    // The square from (4, 4) to (20, 20): centres 4.5 .. 19.5 each way, 16 x 16 pixels; its diagonal
    // runs through the centres (i + 0.5, i + 0.5), which only the sharing counts.
    EXPECT_EQ(coverOf(square(4, 4, 20, 20, 0.5)).Covered(), 256u);
    EXPECT_EQ(coverOf(square(4, 4, 20, 20, 0.5, false)).Covered(), 256u - 16u);
    // Sides through a row and a column of centres (x = 4.5 and y = 4.5): those centres lie on an
    // outer side, not inside it by the margin.
    EXPECT_EQ(coverOf(square(4.5, 4.5, 20, 20, 0.5)).Covered(), 15u * 15u);
    // Just past them by more than the margin: counted again.
    EXPECT_EQ(coverOf(square(4.45, 4.45, 20, 20, 0.5)).Covered(), 16u * 16u);
    // Either winding covers the same.
    Triangle clockwise = square(4, 4, 20, 20, 0.5).front();
    std::swap(clockwise.x[1], clockwise.x[2]);
    std::swap(clockwise.y[1], clockwise.y[2]);
    clockwise.shared = 0;
    Triangle counter = square(4, 4, 20, 20, 0.5).front();
    counter.shared = 0;
    EXPECT_EQ(coverOf({clockwise}).Covered(), coverOf({counter}).Covered());
    // Only the viewport's pixels: a square reaching past its right edge, and one whose corners lie
    // farther out than any whole number of pixels.
    EXPECT_EQ(coverOf(square(56, 0, 80, 8, 0.5)).Covered(), 8u * 8u);
    EXPECT_EQ(coverOf(square(-1e12, -1e12, 1e12, 1e12, 0.5)).Covered(), 64u * 48u);
}

TEST(DepthCover, HidesARectangleOnlyWhereEveryPixelItMeetsIsCoveredNearer)
{
    // A square at depth 0.5 over (4, 4) .. (36, 36), and in front of its right half another at 0.2.
    std::vector<Triangle> triangles = square(4, 4, 36, 36, 0.5);
    for (const Triangle& t : square(20, 4, 36, 36, 0.2))
        triangles.push_back(t);
    const DepthCover cover = coverOf(triangles);
    const double margin = DepthCover::kDepthMargin;
    struct Case {
        const char* what;
        double x0, y0, x1, y1, depth;
        bool hidden;
    };
    const std::vector<Case> cases = {
        {"inside, behind", 6, 6, 30, 30, 0.6, true},
        {"inside, in front", 6, 6, 30, 30, 0.4, false},
        {"inside, at the same depth", 6, 6, 30, 30, 0.5, false},
        {"inside, behind by less than the margin", 6, 6, 30, 30, 0.5 + margin / 2, false},
        {"inside, behind by more than the margin", 6, 6, 30, 30, 0.5 + 2 * margin, true},
        {"in the right half, between the squares", 22, 6, 30, 30, 0.4, true},
        {"across both halves, between the squares", 16, 6, 30, 30, 0.4, false},
        {"the square's pixels exactly", 4, 4, 35.9, 35.9, 0.6, true},
        {"one pixel past its right side", 6, 6, 36.1, 30, 0.6, false},
        {"one pixel below it", 6, 3.9, 30, 30, 0.6, false},
        {"a single pixel in its middle", 20.2, 20.2, 20.8, 20.8, 0.6, true},
        {"outside the viewport", -2, 6, 30, 30, 0.6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cover.Hides(c.x0, c.y0, c.x1, c.y1, c.depth), c.hidden) << c.what;
}

TEST(DepthCover, TakesASlopedTrianglesDepthAtEachPixelCentre)
{
    // A square whose depth grows by 0.01 per pixel to the right: at the centre of column i it is
    // 0.1 + 0.01 (i + 0.5 - 4).
    const double dz = 0.01;
    auto at = [dz](double x) { return 0.1 + dz * (x - 4); };
    const Triangle lower{{4, 36, 36}, {4, 4, 36}, {at(4), at(36), at(36)}, 4u};
    const Triangle upper{{4, 36, 4}, {4, 36, 36}, {at(4), at(36), at(4)}, 1u};
    const DepthCover cover = coverOf({lower, upper});
    const double margin = DepthCover::kDepthMargin;
    for (int column : {4, 11, 20, 35}) {
        SCOPED_TRACE(column);
        const double centre = at(column + 0.5);
        EXPECT_TRUE(cover.Hides(column + 0.1, 10.1, column + 0.9, 10.9, centre + 2 * margin));
        EXPECT_FALSE(cover.Hides(column + 0.1, 10.1, column + 0.9, 10.9, centre + margin / 2));
    }
    // A rectangle across columns is hidden only behind its farthest column.
    EXPECT_TRUE(cover.Hides(8.1, 10.1, 15.9, 10.9, at(15.5) + 2 * margin));
    EXPECT_FALSE(cover.Hides(8.1, 10.1, 15.9, 10.9, at(14.5) + 2 * margin));
}

TEST(DepthCover, HidesALineOnlyWhereEveryPixelItCouldReachIsCoveredNearer)
{
    // The square (4, 4) .. (36, 36) at depth 0.5; lines reaching two pixels to each side.
    const DepthCover cover = coverOf(square(4, 4, 36, 36, 0.5));
    struct Case {
        const char* what;
        double a[3], b[3];
        bool hidden;
    };
    const std::vector<Case> cases = {
        {"across the middle, behind", {8, 20, 0.7}, {32, 20, 0.7}, true},
        {"along a diagonal, behind", {8, 8, 0.7}, {31, 31, 0.6}, true},
        {"one end nearer than the square", {8, 20, 0.7}, {32, 20, 0.4}, false},
        {"two pixels from the right side", {8, 20, 0.7}, {34, 20, 0.7}, false},
        {"three pixels from the right side", {8, 20, 0.7}, {32.9, 20, 0.7}, true},
        {"down the left side", {4, 8, 0.7}, {4, 30, 0.7}, false},
        {"a point in the middle", {20, 20, 0.9}, {20, 20, 0.9}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cover.HidesLine(c.a, c.b, 2), c.hidden) << c.what;
}

TEST(DepthCover, APartMadeAgainAfterATriangleWentIsTheCoverMadeWholeWithoutIt)
{
    // A far sloped square under a near one that goes, and a small one that stays; the part of the
    // cover the near square reached is cleared and made again from the triangles that reach into
    // it, within rectangles that start and end inside rows of the sloped square, cross the
    // viewport's edge, or cover it all: the same depths at every pixel as the cover made whole of
    // the triangles that stay.
    const double dz = 0.0123456789 / 7;
    auto at = [dz](double x) { return 0.3 + dz * (x - 2); };
    const Triangle farLower{{2, 50, 50}, {2, 2, 40}, {at(2), at(50), at(50)}, 4u};
    const Triangle farUpper{{2, 50, 2}, {2, 40, 40}, {at(2), at(50), at(2)}, 1u};
    const std::vector<Triangle> nearSquare = square(10.3, 8.7, 30.6, 28.2, 0.1);
    const std::vector<Triangle> small = square(40, 30, 44, 34, 0.05);
    std::vector<Triangle> stay{farLower, farUpper};
    stay.insert(stay.end(), small.begin(), small.end());
    std::vector<Triangle> before = stay;
    before.insert(before.end(), nearSquare.begin(), nearSquare.end());
    const DepthCover whole = coverOf(stay);
    struct Part {
        const char* what;
        int firstColumn, lastColumn, firstRow, lastRow;
    };
    const Part parts[] = {
        {"the near square's pixels", 9, 31, 7, 29},
        {"starting inside the far square's rows", 17, 33, 12, 20},
        {"across the viewport's edges", -5, 70, -3, 10},
        {"the whole viewport", 0, 63, 0, 47},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.what);
        DepthCover cover = coverOf(before);
        // Before: the near square hides what lies at the far square's depth in its middle.
        EXPECT_TRUE(cover.Hides(19.1, 17.1, 19.9, 17.9, 0.2));
        cover.Clear(part.firstRow, part.lastRow, part.firstColumn, part.lastColumn);
        for (const Triangle& t : stay)
            cover.AddWithin(CoverTriangle::Of(t.x, t.y, t.z, t.shared), part.firstRow, part.lastRow, part.firstColumn,
                            part.lastColumn);
        if (part.firstColumn <= 19 && part.lastColumn >= 19 && part.firstRow <= 17 && part.lastRow >= 17) {
            // The far square's depth at the centre (19.5, 17.5) stands there again.
            EXPECT_FALSE(cover.Hides(19.1, 17.1, 19.9, 17.9, 0.2));
            EXPECT_TRUE(cover.Hides(19.1, 17.1, 19.9, 17.9, at(19.5) + 2 * DepthCover::kDepthMargin));
        }
        if (part.lastRow < 28) {
            // Outside the part the near square's depths stay: those rows are not the whole cover's.
            EXPECT_FALSE(cover == whole);
            continue;
        }
        EXPECT_TRUE(cover == whole);
        EXPECT_EQ(cover.Covered(), whole.Covered());
    }
}

// A cover made in bands of rows of its own (as threads make it, each band taking every triangle)
// is the cover made whole, wherever a band starts or ends: inside a triangle's rows, on the first or
// the last row of a square of 8 x 4 pixels in rows 10 to 13 (32 pixels, over a far sloped
// triangle), or past the viewport's edges.
TEST(DepthCover, ACoverMadeInBandsOfRowsIsTheCoverMadeWhole)
{
    std::vector<Triangle> triangles = square(8, 10, 16, 14, 0.2);
    triangles.push_back(Triangle{{3, 60, 20}, {2, 9, 40}, {0.6, 0.7, 0.9}, 0u});
    const DepthCover whole = coverOf(triangles);
    const DepthCover squareAlone = coverOf({triangles[0], triangles[1]});
    ASSERT_EQ(squareAlone.Covered(), 32u);
    std::vector<CoverTriangle> prepared;
    for (const Triangle& t : triangles)
        prepared.push_back(CoverTriangle::Of(t.x, t.y, t.z, t.shared));
    struct Bands {
        const char* what;
        std::vector<int> firstRows; // each band runs to the row before the next one's first
        int lastRow;
    };
    const Bands cases[] = {
        {"one band", {0}, 47},
        {"a band ending on the square's first row", {0, 11}, 47},
        {"a band starting on the square's first row", {0, 10}, 47},
        {"a band ending on the square's last row", {0, 14}, 47},
        {"a band starting on the square's last row", {0, 13}, 47},
        {"bands of single rows across the square", {0, 10, 11, 12, 13, 14}, 47},
        {"bands past the viewport's edges", {-5, 12, 30}, 60},
    };
    for (const Bands& bands : cases) {
        SCOPED_TRACE(bands.what);
        DepthCover cover;
        cover.Reset(0, 0, 64, 48);
        for (size_t k = 0; k < bands.firstRows.size(); ++k) {
            const int last = k + 1 < bands.firstRows.size() ? bands.firstRows[k + 1] - 1 : bands.lastRow;
            cover.AddRows(prepared, bands.firstRows[k], last);
        }
        EXPECT_TRUE(cover == whole);
        EXPECT_EQ(cover.Covered(), whole.Covered());
    }
}

// A cover is made again for each frame in the memory of the one before: after a Reset nothing of
// what the frame before covered is left, whether the viewport kept its size, shrank or grew, and
// the cover is the one a new cover of the same triangles is.
TEST(DepthCover, AReusedCoverKeepsNothingOfTheFrameBefore)
{
    struct Size {
        int width, height;
    };
    for (const Size next : {Size{64, 48}, Size{40, 30}, Size{96, 72}}) {
        SCOPED_TRACE(std::to_string(next.width) + "x" + std::to_string(next.height));
        DepthCover cover;
        cover.Reset(0, 0, 64, 48);
        for (const Triangle& t : square(0, 0, 64, 48, 0.2))
            cover.Add(t.x, t.y, t.z, t.shared);
        ASSERT_EQ(cover.Covered(), 64u * 48u);
        ASSERT_TRUE(cover.Hides(0, 0, 63.9, 47.9, 0.5));

        cover.Reset(0, 0, next.width, next.height);
        EXPECT_EQ(cover.Covered(), 0u);
        EXPECT_FALSE(cover.Hides(20, 20, 30, 25, 0.99));
        // A square of 8 x 4 pixels in rows 10 to 13: the rows below and above it hold nothing.
        const std::vector<Triangle> small = square(8, 10, 16, 14, 0.4);
        for (const Triangle& t : small)
            cover.Add(t.x, t.y, t.z, t.shared);
        EXPECT_EQ(cover.Covered(), 32u);
        EXPECT_TRUE(cover.Hides(8, 10, 15.9, 13.9, 0.5));
        EXPECT_FALSE(cover.Hides(8, 9, 15.9, 13.9, 0.5));
        EXPECT_FALSE(cover.Hides(8, 10, 15.9, 14.1, 0.5));
        EXPECT_TRUE(cover == coverOf(small, next.width, next.height));
        // Clearing rows nothing reached, and the square's own, leaves the cover of nothing.
        cover.Clear(0, next.height - 1, 0, next.width - 1);
        EXPECT_EQ(cover.Covered(), 0u);
        EXPECT_TRUE(cover == coverOf({}, next.width, next.height));
    }
}

TEST(DepthCover, AnEmptyCoverHidesNothing)
{
    DepthCover cover;
    cover.Reset(100, 50, 32, 32);
    EXPECT_EQ(cover.Covered(), 0u);
    EXPECT_FALSE(cover.Hides(110, 60, 120, 70, 0.99));
    // Its window offset counts: the same square in window coordinates.
    const std::vector<Triangle> shifted = square(100, 50, 132, 82, 0.3);
    for (const Triangle& t : shifted)
        cover.Add(t.x, t.y, t.z, t.shared);
    EXPECT_EQ(cover.Covered(), 32u * 32u);
    EXPECT_TRUE(cover.Hides(100, 50, 131.9, 81.9, 0.5));
    EXPECT_FALSE(cover.Hides(99.5, 50, 131.9, 81.9, 0.5));
}

} // namespace
