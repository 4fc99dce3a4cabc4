/*
 * Checks the extraction of contour segments from a grid of values, and the mapping of a number to
 * a colour. A single cell is run through all sixteen above/below patterns of its corners, then a 3
 * x 3 grid fixes the order in which cells are visited and shows that new segments go behind those
 * already in the output vector. Grids without a cell succeed with no output, while counts that do
 * not fit the arrays return 0. The colour table is independent of the grid tests.
 */
#include "core/maths/IsoLines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

// One cell: A = (0,0) at y 0, z 0; B = (0,1) at z 2; C = (1,1) at y 4, z 2; D = (1,0) at y 4, z 0.
// Edge midpoints: AB (0, 1), BC (2, 2), CD (4, 1), AD (2, 0) as (y, z).
const std::vector<std::vector<Vec3>> kCell = {{{0, 0, 0}, {0, 0, 2}}, {{0, 4, 0}, {0, 4, 2}}};

// The plane in which the cells lie; x is 0 throughout these grids and is checked separately.
struct YZ {
    double y, z;
};
const YZ kAB{0, 1}, kBC{2, 2}, kCD{4, 1}, kAD{2, 0};

// `corners` is a sum of bits, so 6 means B and C are at or above the level. An empty `want` means
// that the cell must yield no segment.
struct CellCase {
    const char* name;
    int corners; // 1 = A, 2 = B, 4 = C, 8 = D at or above the level
    std::optional<std::pair<YZ, YZ>> want;
};

class IsoCellTest : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(IsoCellTest, CaseGivesSegmentBetweenEdgeMidpoints)
{
    const auto& c = GetParam();
    // Low corners are set to 4, one below the level. Linear interpolation between 4 and 5 would
    // put the crossing on the high corner, so the expected midpoints show that points are not
    // interpolated.
    const float level = 5.0f;
    // Corners at the level itself count as above it.
    auto v = [&](int bit) { return (c.corners & bit) ? level : level - 1.0f; };
    // Indexed like the grid, row first: the second row holds D and then C, hence bit 8 comes
    // before bit 4.
    const std::vector<std::vector<float>> values = {{v(1), v(2)}, {v(8), v(4)}};
    std::vector<IsoSegment> out;
    ASSERT_EQ(ExtractIsoLines(kCell, values, 2, 2, level, out), 1);
    // Must return here, since the checks below read the optional's content.
    if (!c.want) {
        EXPECT_TRUE(out.empty());
        return;
    }
    ASSERT_EQ(out.size(), 1u);
    // Exact comparison is fine because the midpoints of these small whole coordinates have no
    // rounding error. Start and end are checked separately, so the direction of the segment
    // matters too.
    EXPECT_EQ(out[0].start.y, c.want->first.y);
    EXPECT_EQ(out[0].start.z, c.want->first.z);
    EXPECT_EQ(out[0].end.y, c.want->second.y);
    EXPECT_EQ(out[0].end.z, c.want->second.z);
    EXPECT_EQ(out[0].start.x, 0.0);
    EXPECT_EQ(out[0].end.x, 0.0);
}

// Complementary patterns expect the same segment in the same direction, for example 1 and 14 both
// run from AD to AB, so the direction does not tell which side is higher. The two saddles, 5 and
// 10, expect nothing, as do 0 and 15.
INSTANTIATE_TEST_SUITE_P(Maths, IsoCellTest,
                         ::testing::ValuesIn(std::vector<CellCase>{
                             {"Case0None", 0, std::nullopt},
                             {"Case1A", 1, {{kAD, kAB}}},
                             {"Case2B", 2, {{kAB, kBC}}},
                             {"Case3AB", 3, {{kAD, kBC}}},
                             {"Case4C", 4, {{kBC, kCD}}},
                             {"Case5SaddleAC", 5, std::nullopt},
                             {"Case6BC", 6, {{kAB, kCD}}},
                             {"Case7ABC", 7, {{kAD, kCD}}},
                             {"Case8D", 8, {{kAD, kCD}}},
                             {"Case9AD", 9, {{kAB, kCD}}},
                             {"Case10SaddleBD", 10, std::nullopt},
                             {"Case11ABD", 11, {{kBC, kCD}}},
                             {"Case12CD", 12, {{kAD, kBC}}},
                             {"Case13ACD", 13, {{kAB, kBC}}},
                             {"Case14BCD", 14, {{kAD, kAB}}},
                             {"Case15All", 15, std::nullopt},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractIsoLines, WalksCellsRowByRowAndOnlyAppends)
{
    // 3 x 3 nodes, y = 10 * row, z = 100 * column; a peak in the middle node.
    std::vector<std::vector<Vec3>> grid(3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            grid[i].push_back({0, 10.0 * i, 100.0 * j});
    // Each of the four cells has the peak as one corner, so together the segments close a diamond
    // around it. Its points stay at midpoints although the level 5 is not halfway between 0 and 9.
    const std::vector<std::vector<float>> values = {{0, 0, 0}, {0, 9, 0}, {0, 0, 0}};
    std::vector<IsoSegment> out(1); // something the caller already holds
    ASSERT_EQ(ExtractIsoLines(grid, values, 3, 3, 5.0f, out), 1);
    ASSERT_EQ(out.size(), 5u);
    // Cell (0,0): only C -> BC to CD; cell (0,1): only D -> AD to CD; cell (1,0): only B; cell (1,1): only A.
    const YZ want[4][2] = {{{5, 100}, {10, 50}}, {{5, 100}, {10, 150}}, {{10, 50}, {15, 100}}, {{15, 100}, {10, 150}}};
    // Index 0 is the element the caller already held, so the new segments start at 1.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out[k + 1].start.y, want[k][0].y);
        EXPECT_EQ(out[k + 1].start.z, want[k][0].z);
        EXPECT_EQ(out[k + 1].end.y, want[k][1].y);
        EXPECT_EQ(out[k + 1].end.z, want[k][1].z);
    }
}

// A single row or column has nodes but no cell. Both sets of values cross the level 5, so the
// empty output comes from the shape and not from the values.
TEST(ExtractIsoLines, DegenerateGridsGiveNothing)
{
    const std::vector<std::vector<Vec3>> row = {{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}};
    const std::vector<std::vector<float>> rowValues = {{1, 9, 1}};
    std::vector<IsoSegment> out;
    EXPECT_EQ(ExtractIsoLines(row, rowValues, 1, 3, 5.0f, out), 1);
    const std::vector<std::vector<Vec3>> column = {{{0, 0, 0}}, {{0, 1, 0}}};
    const std::vector<std::vector<float>> columnValues = {{1}, {9}};
    EXPECT_EQ(ExtractIsoLines(column, columnValues, 2, 1, 5.0f, out), 1);
    EXPECT_TRUE(out.empty());
    // Counts larger than the arrays are refused instead of read past.
    EXPECT_EQ(ExtractIsoLines(column, columnValues, 2, 2, 5.0f, out), 0);
    // The grid has two rows but three are claimed; the call above claims a second column that is
    // missing.
    EXPECT_EQ(ExtractIsoLines(kCell, {{1, 9}, {1, 9}}, 3, 2, 5.0f, out), 0);
    EXPECT_TRUE(out.empty());
}

// The colour is carried in a Vec3 with x as red, y as green and z as blue.
struct ColorCase {
    const char* name;
    float t;
    Vec3 want;
};

// Each band is 0.25 wide and changes one channel by 4 per unit of t: at 0.125 green is 4 * 0.125 =
// 0.5, and at 0.375 blue is 1 - 4 * 0.125 = 0.5. Above 1 the result stays red, but below 0 the
// first band simply continues, so -0.25 gives a green of -1 and a caller that needs a valid colour
// must limit t itself.
class ValueToColorTest : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(ValueToColorTest, FourBandsFromBlueToRed)
{
    const Vec3 c = ValueToColor(GetParam().t);
    EXPECT_NEAR(c.x, GetParam().want.x, 1e-6);
    EXPECT_NEAR(c.y, GetParam().want.y, 1e-6);
    EXPECT_NEAR(c.z, GetParam().want.z, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Maths, ValueToColorTest,
                         ::testing::ValuesIn(std::vector<ColorCase>{
                             {"ZeroBlue", 0.0f, {0, 0, 1}},
                             {"QuarterCyan", 0.25f, {0, 1, 1}},
                             {"HalfGreen", 0.5f, {0, 1, 0}},
                             {"ThreeQuartersYellow", 0.75f, {1, 1, 0}},
                             {"OneRed", 1.0f, {1, 0, 0}},
                             {"AboveOneRed", 1.2f, {1, 0, 0}},
                             {"BlueToCyanBand", 0.125f, {0, 0.5, 1}},
                             {"CyanToGreenBand", 0.375f, {0, 1, 0.5}},
                             {"GreenToYellowBand", 0.625f, {0.5, 1, 0}},
                             {"YellowToRedBand", 0.875f, {1, 0.5, 0}},
                             {"BelowZeroGreenNegative", -0.25f, {0, -1, 1}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
