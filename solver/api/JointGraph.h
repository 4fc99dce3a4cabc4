#pragma once
// The joints of a flue system as a directed weighted graph, and path lengths over it.

#include <memory>
#include <vector>

namespace dravix
{

// One kept joint, oriented from the object whose connection is female to the object whose
// connection is male (the way the flue gas flows).
struct typeJoint {
    int object1 = 0;
    int node1 = 0;
    int object2 = 0;
    int node2 = 0;
    int vertex1 = 0; // index of object1 in the object id list
    int vertex2 = 0; // index of object2 in the object id list
    int weight = 1;  // 1, or 100 between two chimney segments
};

// Vertex i stands for ids[i]; one edge per joint from vertex1 to vertex2 with the joint's weight.
class JointGraph
{
  public:
    JointGraph();
    ~JointGraph();
    JointGraph(const JointGraph&) = delete;
    JointGraph& operator=(const JointGraph&) = delete;

    // Replaces the graph. Joints whose vertices lie outside the id list are left out.
    void Build(const std::vector<int>& ids, const std::vector<typeJoint>& joints);
    // Length of the shortest directed path from the first vertex of fromId to the first vertex of
    // toId (Dijkstra over the weights); 0 from an object to itself; -1 when either id is unknown
    // or toId cannot be reached. Computed afresh on every call.
    int Distance(int toId, int fromId) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace dravix
