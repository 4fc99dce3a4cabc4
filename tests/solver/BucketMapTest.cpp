#include "solver/api/BucketMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct OrderCase {
    const char* name;
    std::vector<int> inserted;
    std::vector<int> expectedOrder;
};

class BucketMapOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(BucketMapOrder, IteratesBucketsAscendingNewestFirst)
{
    BucketMap<int> map;
    for (int key : GetParam().inserted)
        map.Set(key, key * 10);
    EXPECT_EQ(map.Keys(), GetParam().expectedOrder);
    EXPECT_EQ(map.Count(), static_cast<int>(GetParam().expectedOrder.size()));
}

const OrderCase kOrderCases[] = {
    {"KeysBelow16ShareBucket0InReverseInsertion", {1, 2, 3, 10, 11, 12, 13}, {13, 12, 11, 10, 3, 2, 1}},
    // 16 and 31 fall in bucket 1, 32 in bucket 2, 272 = 17 * 16 wraps back into bucket 0.
    {"BucketsVisitedInAscendingOrder", {32, 16, 1, 272, 31}, {272, 1, 31, 16, 32}},
    {"ReplacingKeepsThePlace", {5, 6, 5, 7}, {7, 6, 5}},
    {"NegativeKeysHashAsUnsigned", {-1, 0}, {0, -1}}, // 0xFFFFFFFF >> 4 = 268435455, bucket 15
};

INSTANTIATE_TEST_SUITE_P(Cases, BucketMapOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BucketMap, BucketOfFollowsShiftAndModulo)
{
    EXPECT_EQ(BucketMap<int>::BucketOf(15), 0);
    EXPECT_EQ(BucketMap<int>::BucketOf(16), 1);
    EXPECT_EQ(BucketMap<int>::BucketOf(16 * 17), 0);
    EXPECT_EQ(BucketMap<int>::BucketOf(-1), static_cast<int>((0xFFFFFFFFu >> 4) % 17));
}

TEST(BucketMap, ReplaceUpdatesValueAndRemoveForgetsKey)
{
    BucketMap<std::string> map;
    map.Set(3, "a");
    map.Set(4, "b");
    map.Set(3, "c");
    ASSERT_NE(map.Find(3), nullptr);
    EXPECT_EQ(*map.Find(3), "c");
    EXPECT_EQ(map.Count(), 2);
    EXPECT_TRUE(map.Remove(3));
    EXPECT_FALSE(map.Remove(3));
    EXPECT_EQ(map.Find(3), nullptr);
    EXPECT_EQ(map.Keys(), std::vector<int>{4});
    map.Clear();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_TRUE(map.Keys().empty());
}

TEST(BucketMap, PointersStayValidWhileOtherKeysAreAdded)
{
    BucketMap<std::string> map;
    std::string* first = &map.Set(1, "one");
    for (int k = 2; k < 200; ++k)
        map.Set(k, "x");
    EXPECT_EQ(first, map.Find(1));
    EXPECT_EQ(*first, "one");
}

} // namespace
