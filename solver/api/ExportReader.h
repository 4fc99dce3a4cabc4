#pragma once
// Reading the project export ("Export_Dravix_100") into the run state.

struct XmlTree;

namespace dravix
{

// SetXmlTree's work: empties the project, loads the tree and builds the joint graph. 1 on
// success; 0 (with an ERROR line) for a null tree, a wrong root or a missing project element.
int SetXmlTreeImpl(const XmlTree* tree);
// Reads the tree into ObjectMap, ObjectIds and Joints. 0 only when the root is not
// "Export_Dravix_100" (exact) or its first child element is not "project"; a bad object or joint
// costs only itself, with a log line.
int LoadXmlTree(const XmlTree* tree);
// Builds the joint graph from ObjectIds and Joints, replacing the previous one. Returns 1.
int AllocGraph();
// GraphDistance(toId, fromId): see JointGraph::Distance.
int GraphDistance(int toId, int fromId);

} // namespace dravix
