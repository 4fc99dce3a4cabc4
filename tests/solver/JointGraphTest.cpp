#include "solver/api/JointGraph.h"

#include <gtest/gtest.h>

namespace
{

using dravix::JointGraph;
using dravix::typeJoint;

typeJoint J(int v1, int v2, int weight)
{
    return typeJoint{0, 0, 0, 0, v1, v2, weight};
}

struct DistanceCase {
    const char* name;
    std::vector<int> ids;
    std::vector<typeJoint> joints;
    int to, from, expected;
};

class GraphDistances : public ::testing::TestWithParam<DistanceCase>
{
};

TEST_P(GraphDistances, ShortestDirectedPath)
{
    JointGraph graph;
    graph.Build(GetParam().ids, GetParam().joints);
    EXPECT_EQ(graph.Distance(GetParam().to, GetParam().from), GetParam().expected);
}

// Ids: boiler 10, pipe 11, segments 12 (lowest), 15, 16 (highest).
const std::vector<int> kIds = {10, 11, 12, 15, 16};
const std::vector<typeJoint> kStack = {J(0, 1, 1), J(1, 2, 1), J(2, 3, 100), J(3, 4, 100)};

const DistanceCase kDistances[] = {
    {"NoJointsUnreachable", kIds, {}, 12, 10, -1},
    {"NoJointsSelfIsZero", kIds, {}, 10, 10, 0},
    {"BoilerToItsSegment", kIds, kStack, 12, 10, 2},
    {"SegmentBackToBoilerUnreachable", kIds, kStack, 10, 12, -1},
    {"LowestToHighestSegment", kIds, kStack, 16, 12, 200},
    {"BoilerToHighestSegment", kIds, kStack, 16, 10, 202},
    {"UnknownIdAnswersMinusOne", kIds, kStack, 99, 10, -1},
    {"ShorterOfTwoPaths", {1, 2, 3}, {J(0, 2, 100), J(0, 1, 1), J(1, 2, 1)}, 3, 1, 2},
    // A repeated id stands for its first vertex; the second has no edges.
    {"DuplicateIdUsesFirstVertex", {1, 2, 1}, {J(0, 1, 1)}, 2, 1, 1},
    {"JointOutsideTheListIsIgnored", {1, 2}, {J(0, 5, 1), J(0, 1, 1)}, 2, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, GraphDistances, ::testing::ValuesIn(kDistances),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JointGraph, RebuildReplacesThePreviousGraph)
{
    JointGraph graph;
    graph.Build({1, 2}, {J(0, 1, 1)});
    EXPECT_EQ(graph.Distance(2, 1), 1);
    graph.Build({1, 2}, {});
    EXPECT_EQ(graph.Distance(2, 1), -1);
}

} // namespace
