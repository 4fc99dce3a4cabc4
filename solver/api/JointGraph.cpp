/*
 * Holds the object ids with a directed, weighted graph of their joints and finds shortest
 * distances in it. A vertex number is a position in ids, so Build replaces both together.
 */
#include "solver/api/JointGraph.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <climits>

namespace dravix
{

namespace
{
using Graph = boost::adjacency_list<boost::listS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int>>;
}

struct JointGraph::Impl {
    std::vector<int> ids;
    // Replaced as a whole on every build: the graph is never copied.
    std::unique_ptr<Graph> graph = std::make_unique<Graph>();
};

JointGraph::JointGraph() : m_impl(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
JointGraph::~JointGraph() = default;

void JointGraph::Build(const std::vector<int>& ids, const std::vector<typeJoint>& joints)
{
    auto graph = std::make_unique<Graph>(ids.size());
    const int count = static_cast<int>(ids.size());
    for (const typeJoint& joint : joints) {
        // Skipped because add_edge on a vector-based graph would otherwise add vertices that have
        // no id.
        if (joint.vertex1 < 0 || joint.vertex1 >= count || joint.vertex2 < 0 || joint.vertex2 >= count)
            continue;
        boost::add_edge(joint.vertex1, joint.vertex2, joint.weight, *graph);
    }
    m_impl->ids = ids;
    m_impl->graph = std::move(graph);
}

// Runs Dijkstra anew on each call, which needs weights that are not negative. It gives 0 from an
// object to itself and -1 for an unknown id or when no path follows the joint directions.
int JointGraph::Distance(int toId, int fromId) const
{
    const auto& ids = m_impl->ids;
    const auto from = std::find(ids.begin(), ids.end(), fromId);
    const auto to = std::find(ids.begin(), ids.end(), toId);
    if (from == ids.end() || to == ids.end())
        return -1;
    std::vector<int> distances(boost::num_vertices(*m_impl->graph), INT_MAX);
    const auto source = static_cast<Graph::vertex_descriptor>(from - ids.begin());
    boost::dijkstra_shortest_paths(
        *m_impl->graph, source,
        boost::distance_map(
            boost::make_iterator_property_map(distances.begin(), boost::get(boost::vertex_index, *m_impl->graph)))
            .distance_inf(INT_MAX));
    const int d = distances[static_cast<size_t>(to - ids.begin())];
    return d == INT_MAX ? -1 : d;
}

} // namespace dravix
