/*
 * Keeps the library's state in function-local statics, each built on first use and handed out by
 * reference, so changes made through one call are seen by the next.
 */
#include "solver/api/RunState.h"

namespace dravix
{

VarsMap& ObjectMap()
{
    static VarsMap map;
    return map;
}

std::vector<int>& ObjectIds()
{
    static std::vector<int> ids;
    return ids;
}

std::vector<typeJoint>& Joints()
{
    static std::vector<typeJoint> joints;
    return joints;
}

JointGraph& TheJointGraph()
{
    static JointGraph graph;
    return graph;
}

Vars* ObjectVars(int id)
{
    return ObjectMap().Find(id);
}

FloorLayout& Layout()
{
    static FloorLayout layout;
    return layout;
}

void ClearProject()
{
    ObjectMap().Clear();
    ObjectIds().clear();
    Joints().clear();
    // Only the flag is reset: the layout's tables and the joint graph keep their old content here.
    Layout().valid = 0;
}

} // namespace dravix
