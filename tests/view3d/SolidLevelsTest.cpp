// Coarser levels of a solid by vertex clustering, on flat grids of squares whose levels are worked
// out by hand: which cells the vertices fall into (the far side of the box belongs to the last
// cell), which triangles survive, how far the vertices move, which levels are kept, and which level
// a drawing takes for a bound.

#include "view3d/model/SolidLevels.h"

#include "document/model/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// A grid of n x n squares over x, y in 0..1 at height z, two triangles per square, vertex (i, j)
// at (i / n, j / n); added to m after what it holds, all in material 0.
void addGrid(Model& m, int n, double z)
{
    const int first = static_cast<int>(m.vertices.size());
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.vertices.push_back(Vec3(static_cast<double>(i) / n, static_cast<double>(j) / n, z));
    auto at = [&](int i, int j) { return first + j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            m.faceMaterials.push_back(0);
            m.faceMaterials.push_back(0);
        }
}

struct LevelRow {
    int across; // cells of the side / across
    size_t triangles;
    double error;
};

struct GridCase {
    const char* what;
    int layers;                   // grids of 8 x 8 squares, 0.01 apart in height
    int steps;                    // levels per halving of the cells
    std::vector<LevelRow> levels; // finest first
};

// Cells of 1/4 over 8 squares: vertices 0-1, 2-3, 4-5 and 6-8 share a cell each way, so only the
// squares from vertex 1 to 2, 3 to 4 and 5 to 6 keep three distinct corners: 3 x 3 squares, 18
// triangles. The farthest move is in the last cell (6/8..8/8 around 7/8): 1/8 each way, sqrt(2)/8
// over the plane. Cells of 1/2: 0-3 and 4-8, one square left (2 triangles), the farthest move 2/8
// each way (4/8..8/8 around 6/8). Cells of 1/8 merge only vertices 7 and 8: 7 x 7 squares (98
// triangles), not below three quarters of 128; finer cells merge nothing in the plane.
// With two levels per halving the cells are 1/64, 1/45, 1/32, 1/23, 1/16, 1/11, 1/8, then 1/6:
// vertex i in cell floor(3i / 4), so 0-1, 4-5 and 7-8 share one, 5 x 5 squares are left (50
// triangles) and each shared cell moves its two vertices 1/16 each way; 1/4 as above; 1/3: 0-2, 3-5
// and 6-8, 2 x 2 squares (8 triangles), moves of 1/8 each way; 1/2 as above.
const GridCase gridCases[] = {
    {"one grid", 1, 1, {{4, 18, std::sqrt(2.0) / 8}, {2, 2, std::sqrt(2.0) / 4}}},
    // A second grid 0.01 above the first: cells of 1/64 and more hold both layers (their heights
    // go to the middle, 0.005 away), so the repeats vanish: 128 of 256 triangles at 1/64, the same
    // count (not kept) at 1/32, 1/16 and 1/8 (98); then as one grid, the height's move added.
    {"two grids 0.01 apart",
     2,
     1,
     {{64, 128, 0.005}, {4, 18, std::sqrt(2.0 / 64 + 0.005 * 0.005)}, {2, 2, std::sqrt(2.0 / 16 + 0.005 * 0.005)}}},
    {"one grid, two levels per halving",
     1,
     2,
     {{6, 50, std::sqrt(2.0) / 16}, {4, 18, std::sqrt(2.0) / 8}, {3, 8, std::sqrt(2.0) / 8}, {2, 2, std::sqrt(2.0) / 4}}},
};

TEST(SolidLevels, AGridOfSquaresKeepsTheLevelsThatSaveTriangles)
{
    for (const GridCase& c : gridCases) {
        Model m;
        for (int layer = 0; layer < c.layers; ++layer)
            addGrid(m, 8, 0.01 * layer);
        const std::vector<SolidLevel> levels = MakeSolidLevels(m, 6, 0.75, c.steps);
        ASSERT_EQ(levels.size(), c.levels.size()) << c.what;
        for (size_t i = 0; i < levels.size(); ++i) {
            const LevelRow& want = c.levels[i];
            EXPECT_DOUBLE_EQ(levels[i].cell, 1.0 / want.across) << c.what << " level " << i;
            EXPECT_EQ(levels[i].triangles.size(), want.triangles) << c.what << " level " << i;
            EXPECT_NEAR(levels[i].error, want.error, 1e-12) << c.what << " level " << i;
            // No vertex farther from its point than the level says, and never past half a cell's
            // diagonal.
            EXPECT_LE(levels[i].error, levels[i].cell * std::sqrt(3.0) / 2 + 1e-12) << c.what;
            for (size_t v = 0; v < m.vertices.size(); ++v) {
                const Vec3 d = m.vertices[v] - levels[i].points[static_cast<size_t>(levels[i].pointOf[v])];
                EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), levels[i].error + 1e-12) << c.what;
            }
        }
    }
}

TEST(SolidLevels, KeptTrianglesKeepTheirOrderAndTurn)
{
    Model m;
    addGrid(m, 8, 0);
    const std::vector<SolidLevel> levels = MakeSolidLevels(m, 6, 0.75, 1);
    ASSERT_EQ(levels.size(), 2u);
    // At cells of 1/2 the one square left runs from vertex (3, 3) to (4, 4): triangles 2 * (3 * 8 + 3)
    // and the next, in that order, turning as before (counter-clockwise seen from +z).
    const SolidLevel& coarse = levels[1];
    ASSERT_EQ(coarse.triangles.size(), 2u);
    EXPECT_EQ(coarse.triangles[0], 54u);
    EXPECT_EQ(coarse.triangles[1], 55u);
    for (size_t k : coarse.triangles) {
        const Vec3& a = coarse.points[static_cast<size_t>(coarse.pointOf[static_cast<size_t>(m.vertexIndices[3 * k])])];
        const Vec3& b =
            coarse.points[static_cast<size_t>(coarse.pointOf[static_cast<size_t>(m.vertexIndices[3 * k + 1])])];
        const Vec3& c =
            coarse.points[static_cast<size_t>(coarse.pointOf[static_cast<size_t>(m.vertexIndices[3 * k + 2])])];
        EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0) << "triangle " << k;
    }
}

TEST(SolidLevels, EdgesBecomeSegmentsBetweenTheirPointsOnce)
{
    Model m;
    addGrid(m, 8, 0);
    // Along the bottom row: vertex 0 to 1 (one cell at 1/2), 3 to 4 (two cells), 4 to 3 (the same
    // segment), 2 to 5 (the same two cells), and 5 to 8 (one cell).
    const int ends[5][2] = {{0, 1}, {3, 4}, {4, 3}, {2, 5}, {5, 8}};
    for (const auto& e : ends) {
        Edge edge;
        edge.end1 = e[0];
        edge.end2 = e[1];
        m.edges.push_back(edge);
    }
    const std::vector<SolidLevel> levels = MakeSolidLevels(m, 6, 0.75, 1);
    ASSERT_EQ(levels.size(), 2u);
    const SolidLevel& coarse = levels[1];
    ASSERT_EQ(coarse.segmentOf.size(), 5u);
    EXPECT_EQ(coarse.segmentOf[0], -1);
    EXPECT_GE(coarse.segmentOf[1], 0);
    EXPECT_EQ(coarse.segmentOf[2], coarse.segmentOf[1]);
    EXPECT_EQ(coarse.segmentOf[3], coarse.segmentOf[1]);
    EXPECT_EQ(coarse.segmentOf[4], -1);
    EXPECT_EQ(coarse.segments.size(), 1u);
    // At cells of 1/4 (vertices 2-3, 4-5 and 6-8 share one), 3 to 4 and 2 to 5 still join the
    // same two cells, and 5 to 8 joins two: two segments.
    const SolidLevel& finer = levels[0];
    EXPECT_EQ(finer.segmentOf[0], -1);
    EXPECT_EQ(finer.segmentOf[3], finer.segmentOf[1]);
    EXPECT_GE(finer.segmentOf[4], 0);
    EXPECT_NE(finer.segmentOf[4], finer.segmentOf[1]);
    EXPECT_EQ(finer.segments.size(), 2u);
}

TEST(SolidLevels, NoLevelsWhereNothingIsSavedOrAnIndexIsWrong)
{
    // A box of twelve triangles: its corners lie in distinct cells at every level.
    Model box;
    for (int k = 0; k < 8; ++k)
        box.vertices.push_back(Vec3(k & 1, (k >> 1) & 1, (k >> 2) & 1));
    const int faces[6][4] = {{4, 5, 7, 6}, {1, 0, 2, 3}, {5, 1, 3, 7}, {0, 4, 6, 2}, {6, 7, 3, 2}, {0, 1, 5, 4}};
    for (const auto& q : faces) {
        box.AddTriangle(q[0], q[1], q[2]);
        box.AddTriangle(q[0], q[2], q[3]);
    }
    EXPECT_TRUE(MakeSolidLevels(box).empty()) << "a box";
    Model wrong;
    addGrid(wrong, 8, 0);
    wrong.vertexIndices[7] = static_cast<int>(wrong.vertices.size());
    EXPECT_TRUE(MakeSolidLevels(wrong).empty()) << "a vertex index past the vertices";
    Model empty;
    EXPECT_TRUE(MakeSolidLevels(empty).empty()) << "no triangles";
}

TEST(SolidLevels, ADrawingTakesTheCoarsestLevelWithinItsBound)
{
    std::vector<SolidLevel> levels(3);
    levels[0].error = 0.01;
    levels[1].error = 0.05;
    levels[2].error = 0.2;
    struct Row {
        double scale, bound;
        int level;
    };
    const Row rows[] = {
        {1, 0.5, 2}, {1, 0.2, 2}, {1, 0.1, 1}, {10, 0.5, 1}, {10, 0.2, 0}, {100, 0.5, -1}, {0, 0.5, 2}, {2.5, 0.5, 2},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SolidLevel::Coarsest(levels, r.scale, r.bound), r.level) << r.scale << " " << r.bound;
    EXPECT_EQ(SolidLevel::Coarsest({}, 1, 0.5), -1);
}

} // namespace
