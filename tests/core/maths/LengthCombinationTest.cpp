/*
 * Checks the search for counts of given unit sizes whose total length matches a target. Each
 * result is a vector with one count per size, and the tests compare the complete list, so both the
 * set of accepted vectors and their order are fixed. Accepted input returns 1 and replaces the old
 * results, even when nothing is found; refused input returns 0 and leaves them alone. A last test
 * runs a search space too large to walk naively.
 */
#include "core/maths/LengthCombination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// `tolerance` is a fraction of the target, so 3 with 0.1 accepts lengths from 2.7 to 3.3.
// `maxCount` limits the units of all sizes together, and `minRatio` is the bound that the smallest
// used size divided by the largest must exceed.
struct CombinationCase {
    const char* name;
    float target;
    float tolerance;
    float minRatio;
    int maxCount;
    std::vector<float> sizes;
    std::vector<LengthCounts> want;
};

// The count of the first size changes fastest and that of the last slowest, which is why {0, 3, 0}
// comes before {1, 1, 1} and {0, 0, 2}. Unusable sizes keep their place with a count of 0, so
// positions still match `sizes`. The ratio test is strict: one size alone has ratio 1, which
// passes 0.99 but not 1.0.
class FindLengthCombinationTest : public ::testing::TestWithParam<CombinationCase>
{
};

TEST_P(FindLengthCombinationTest, AcceptsExactlyTheseVectorsInOrder)
{
    const auto& c = GetParam();
    std::vector<LengthCounts> result;
    ASSERT_EQ(FindLengthCombination(c.target, c.tolerance, c.minRatio, c.maxCount, c.sizes, result), 1);
    EXPECT_EQ(result, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Maths, FindLengthCombinationTest,
    ::testing::ValuesIn(std::vector<CombinationCase>{
        // sizes 1 and 2, target 3 +/- 10 %: (2,1) is too long, (3,1) too many units.
        {"WorkedExample", 3, 0.1f, 0.3f, 3, {1, 2}, {{3, 0}, {1, 1}}},
        // 0.8 + 10 % is below the smallest size 1: the search runs around 1 itself.
        {"TargetBelowSmallestSizeUsesSmallest", 0.8f, 0.3f, 0.3f, 3, {1, 2}, {{1, 0}}},
        {"SizeZeroNeverUsed", 2, 0, 0.3f, 4, {0, 1, 2}, {{0, 2, 0}, {0, 0, 1}}},
        {"NegativeSizeNeverUsed", 2, 0, 0.3f, 4, {-1, 2}, {{0, 1}}},
        // 1 / 4 = 0.25 is not above 0.3, so mixing sizes 1 and 4 is refused.
        {"RatioTestExcludesDistantSizes", 5, 0, 0.3f, 5, {1, 4}, {{5, 0}}},
        {"RatioOneAcceptsNothing", 2, 0, 1.0f, 4, {1, 2}, {}},
        {"SingleSizeHasRatioOne", 3, 0.05f, 0.99f, 4, {1, 2}, {{3, 0}}},
        {"ThreeSizesEnumerationOrder", 6, 0, 0.3f, 3, {1, 2, 3}, {{0, 3, 0}, {1, 1, 1}, {0, 0, 2}}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Has no ratio field because the refusal test passes 0.3 for every row.
struct RefusalCase {
    const char* name;
    float target;
    float tolerance;
    int maxCount;
    std::vector<float> sizes;
};

// TargetBeyondAllUnits is refused because three units of the largest size reach only 6, short of
// 10 even with 10 percent off.
class FindLengthCombinationRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(FindLengthCombinationRefusal, ReturnsZeroAndLeavesResult)
{
    const auto& c = GetParam();
    // A recognisable old result, to show that a refused call neither clears nor extends the list.
    std::vector<LengthCounts> result{{7, 7}};
    EXPECT_EQ(FindLengthCombination(c.target, c.tolerance, 0.3f, c.maxCount, c.sizes, result), 0);
    EXPECT_EQ(result, (std::vector<LengthCounts>{{7, 7}}));
}

INSTANTIATE_TEST_SUITE_P(Maths, FindLengthCombinationRefusal,
                         ::testing::ValuesIn(std::vector<RefusalCase>{
                             {"ZeroTarget", 0, 0.1f, 3, {1, 2}},
                             {"NegativeTolerance", 3, -0.1f, 3, {1, 2}},
                             {"NoSizes", 3, 0.1f, 3, {}},
                             {"ZeroMaxCount", 3, 0.1f, 0, {1, 2}},
                             {"NegativeMaxCount", 3, 0.1f, -2, {1, 2}},
                             {"TargetBeyondAllUnits", 10, 0.1f, 3, {1, 2}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindLengthCombination, SecondCallReplacesFirstResults)
{
    std::vector<LengthCounts> result;
    ASSERT_EQ(FindLengthCombination(3, 0.1f, 0.3f, 3, {1, 2}, result), 1);
    ASSERT_EQ(result.size(), 2u);
    // With at most two units and no tolerance only 2 + 2 reaches 4, so either of the two earlier
    // vectors left behind would show up.
    ASSERT_EQ(FindLengthCombination(4, 0, 0.3f, 2, {1, 2}, result), 1);
    EXPECT_EQ(result, (std::vector<LengthCounts>{{0, 2}}));
}

TEST(FindLengthCombination, SkipKeepsLargeSearchesComplete)
{
    // Ten sizes with a maximum of ten units: 11^10 vectors without the skip. Every accepted vector must
    // still be found: here those of exactly two units summing to 20 (pairs i + j = 20 of sizes 10..19
    // with ratio above 0.3 -> (10,10) only, since sizes start at 10).
    std::vector<float> sizes;
    for (int i = 10; i < 20; ++i)
        sizes.push_back(static_cast<float>(i));
    std::vector<LengthCounts> result;
    ASSERT_EQ(FindLengthCombination(20, 0, 0.3f, 10, sizes, result), 1);
    // One count for each of the ten sizes; index 0 stands for size 10.
    LengthCounts two(10, 0);
    two[0] = 2;
    EXPECT_EQ(result, std::vector<LengthCounts>{two});
}

} // namespace
