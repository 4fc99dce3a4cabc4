/*
 * Turns the project export tree into the run state: variable sets by object id, the list of ids,
 * the joints, and the graph built from them. SetXmlTreeImpl drives the work: it clears the old
 * project, empties the graph, loads the tree and builds the graph again. An object's position in
 * the id list is its vertex number, so a joint can be resolved only after both of its objects have
 * been read. Project children are handled in document order, which means a joint met ahead of its
 * objects is refused. A bad object or joint is logged and skipped while loading goes on.
 */
#include "solver/api/ExportReader.h"

#include "core/Xml.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/RunState.h"
#include "solver/api/Utilities.h"
#include "solver/api/VarsAccess.h"
#include "solver/api/XmlRead.h"

#include <algorithm>
#include <utility>

namespace dravix
{

namespace
{

// Position of id in ObjectIds, which is also its vertex number in the joint graph, or -1 when it
// was not loaded. For a duplicate id the first position counts, as it does in
// JointGraph::Distance, so both mean the same vertex.
int positionOf(int id)
{
    const auto& ids = ObjectIds();
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

// Stores the set read into scratch under id as ObjectMap().Set does; a new id takes scratch's
// entries over instead of a copy of them (scratch is emptied before every read).
void storeRead(int id, Vars& scratch)
{
    if (ObjectMap().Contains(id)) {
        ObjectMap().Set(id, scratch);
        return;
    }
    // Moving leaves scratch in an unspecified state, so a caller must assign it a fresh Vars
    // before it reads into it again, as both callers do.
    Vars& stored = ObjectMap()[id];
    stored.names = std::move(scratch.names);
    stored.values = std::move(scratch.values);
}

// Reads one object. Without an id or a varsDbObj element it is dropped before anything is stored,
// so it takes no vertex and a joint naming it is refused later. A missing object or vars element
// costs only the design variables and a warning.
void loadObject(const XmlNode* node, Vars& scratch, int& countObjs)
{
    std::wstring idText;
    if (!xml::ReadAttribute(node, L"id", idText)) {
        LogLine(L"\tERROR (SetXmlTree) : Load Ojb, ID not found");
        return;
    }
    const int id = LeadingInt(idText);
    const XmlNode* dbVars = xml::FindChild(node, L"varsDbObj");
    if (!dbVars) {
        LogLine(L"\tERROR (SetXmlTree) : Load Ojb Vars, <varsDbObj> not found");
        return;
    }
    scratch = Vars();
    vars::ReadXml(scratch, dbVars, L"");
    // The order of these appends fixes the vertex numbers, so ids must not be sorted or removed
    // between here and the building of the graph.
    ObjectIds().push_back(id);
    ++countObjs;

    // The object's set is stored once, with its design variables when it has them.
    const XmlNode* object = xml::FindChild(node, L"object");
    const XmlNode* designVars = object ? xml::FindChild(object, L"vars") : nullptr;
    if (!object)
        LogLine(L"\tWARNING (SetXmlTree) : Load Ojb Vars, <object> not found");
    else if (!designVars)
        LogLine(L"\tWARNING (SetXmlTree) : Load Ojb Vars, <vars> not found");
    else
        vars::ReadXml(scratch, designVars, L"0_");
    storeRead(id, scratch);
}

// "id,node" into its two numbers (leading-digit rule each).
void splitObjectRef(const std::wstring& text, int& id, int& node)
{
    // "12,3" gives id 12 and node 3. Without a comma both numbers would come from the whole text,
    // because npos + 1 wraps to 0, so the caller checks for the comma first.
    const size_t comma = text.find(L',');
    id = LeadingInt(text.substr(0, comma));
    node = LeadingInt(text.substr(comma + 1));
}

// Checks one joint and appends it to Joints() only when every check has passed; on false the list
// is unchanged. The order of the two objects matters, since the graph edge runs from object1 to
// object2.
bool loadJoint(const XmlNode* node)
{
    std::wstring ref1, ref2;
    if (!xml::ReadAttribute(node, L"object1", ref1)) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, object1 not found");
        return false;
    }
    if (!xml::ReadAttribute(node, L"object2", ref2)) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, object2 not found");
        return false;
    }
    if (ref1.empty() || ref2.empty()) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, objectX empty");
        return false;
    }
    if (ref1.find(L',') == std::wstring::npos || ref2.find(L',') == std::wstring::npos) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, objectX syntax error");
        return false;
    }
    int id1 = 0, node1 = 0, id2 = 0, node2 = 0;
    splitObjectRef(ref1, id1, node1);
    splitObjectRef(ref2, id2, node2);
    // Id 0 is the key of the project's own variable set, so it cannot name a joined object.
    if (id1 == 0 || node1 == 0 || id2 == 0 || node2 == 0) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, objectX value error");
        return false;
    }
    // Node numbers count from 1; a negative one would index before the start of the sex list.
    if (node1 < 1 || node2 < 1) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, objectX node < 1 ({} / {})", ref1, ref2);
        return false;
    }
    const int vertex1 = positionOf(id1);
    const int vertex2 = positionOf(id2);
    if (vertex1 < 0 || vertex2 < 0) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, objectID not found solarObjs list");
        return false;
    }
    const Vars* vars1 = ObjectVars(id1);
    const Vars* vars2 = ObjectVars(id2);
    if (!vars1 || !vars2) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, objectID not found VarsMap");
        return false;
    }
    const std::wstring sexText1 = vars::Peek(*vars1, L"0_SOLAR_CONNECTIONS_SEX");
    const std::wstring sexText2 = vars::Peek(*vars2, L"0_SOLAR_CONNECTIONS_SEX");
    const std::wstring group1 = vars::Peek(*vars1, L"0_GROUP");
    const std::wstring group2 = vars::Peek(*vars2, L"0_GROUP");
    std::vector<std::wstring> sexes1, sexes2;
    if (!ParseVector(sexes1, sexText1, L"") || sexes1.empty()) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, CONNECTIONS_SEX-P not found");
        return false;
    }
    if (!ParseVector(sexes2, sexText2, L"") || sexes2.empty()) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, CONNECTIONS_SEX-F not found");
        return false;
    }
    // Node n uses entry n - 1: with a list of two entries node 2 reads the last one and node 3 is
    // refused. Both bounds must be checked before the lists are indexed below.
    if (node1 > static_cast<int>(sexes1.size())) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, CONNECTIONS_SEX-P not found n\u00B0node:{}", node1);
        return false;
    }
    if (node2 > static_cast<int>(sexes2.size())) {
        LogLine(L"\tERROR (SetXmlTree) : Load Joint, CONNECTIONS_SEX-F not found n\u00B0node:{}", node2);
        return false;
    }
    const std::wstring& sex1 = sexes1[node1 - 1];
    const std::wstring& sex2 = sexes2[node2 - 1];
    if (sex1 != L"F" || sex2 != L"M") {
        // Only female-to-male joints give the direction of the flue gas; any other pair is left
        // out of the graph, and the user must be able to see why.
        LogLine(L"\tWARNING (SetXmlTree) : Load Joint, joint {} ({}) - {} ({}) not oriented F-M: not used",
                ref1, sex1, ref2, sex2);
        return false;
    }
    typeJoint joint;
    joint.object1 = id1;
    joint.node1 = node1;
    joint.object2 = id2;
    joint.node2 = node2;
    joint.vertex1 = vertex1;
    joint.vertex2 = vertex2;
    // The weight makes a step between chimney segments far longer than any other. A boiler joined
    // through one flue is at 1 + 1 = 2 from its own segment and at 102 from the next one along the
    // flow, so the nearest segment is the one on its floor.
    joint.weight = (group1 == L"PYRX_CHIMNEY" && group2 == L"PYRX_CHIMNEY") ? 100 : 1;
    Joints().push_back(joint);
    return true;
}

} // namespace

int LoadXmlTree(const XmlTree* tree)
{
    LogLine(L"START - LoadXmlTree ...");
    const XmlNode* root = tree->root;
    if (!root || xml::GetName(root) != L"Export_Dravix_100") {
        LogLine(L"\tERROR (SetXmlTree) : rootName != Export_Dravix_100");
        return 0;
    }
    const XmlNode* project = xml::FirstChildElement(root);
    if (!project || xml::GetName(project) != L"project") {
        LogLine(L"\tERROR (SetXmlTree) : prjNode");
        return 0;
    }
    int countPrjVars = 0, countObjs = 0, countJoints = 0;
    Vars scratch;
    for (const XmlNode* child = xml::FirstChildElement(project); child; child = xml::NextElement(child)) {
        const std::wstring name = xml::GetName(child);
        if (name == L"vars") {
            // A fresh set for every read, so that no entry of the set read before is carried over.
            scratch = Vars();
            vars::ReadXml(scratch, child, L"");
            storeRead(0, scratch);
            ++countPrjVars;
        } else if (name == L"solarobjects") {
            for (const XmlNode* object = xml::FirstChildElement(child); object; object = xml::NextElement(object))
                if (xml::GetName(object) == L"solarobject")
                    loadObject(object, scratch, countObjs);
        } else if (name == L"joints") {
            for (const XmlNode* joint = xml::FirstChildElement(child); joint; joint = xml::NextElement(joint))
                if (xml::GetName(joint) == L"joint" && loadJoint(joint))
                    ++countJoints;
        }
    }
    LogLine(L"\tSetXmlTree   : Load successful ---------------------------");
    LogLine(L"\tcountPrjVars : {}", countPrjVars);
    LogLine(L"\tcountObjs    : {}", countObjs);
    LogLine(L"\tcountJoints  : {}", countJoints);
    LogLine(L"FINISH - LoadXmlTree ...");
    return 1;
}

// Also used on the emptied lists, where it leaves a graph without vertices.
int AllocGraph()
{
    TheJointGraph().Build(ObjectIds(), Joints());
    return 1;
}

// The destination comes first. Edges have a direction, so swapping the arguments usually changes
// the answer to -1, no path.
int GraphDistance(int toId, int fromId)
{
    return TheJointGraph().Distance(toId, fromId);
}

int SetXmlTreeImpl(const XmlTree* tree)
{
    LogLine(L"START - SetXmlTree ...");
    // Tested before ClearProject, so a null tree leaves the loaded project and its graph as they
    // were.
    if (!tree) {
        LogLine(L"ERROR (SetXmlTree) : pXmlTree NULL");
        return 0;
    }
    ClearProject();
    // A failed load must not leave the previous case's graph behind.
    AllocGraph();
    // LoadXmlTree answers 0 only before it has stored anything, so after this failure the project
    // is empty rather than half loaded.
    if (!LoadXmlTree(tree)) {
        LogLine(L"ERROR (SetXmlTree) : LoadXmlTree Failure");
        return 0;
    }
    if (!AllocGraph()) {
        LogLine(L"ERROR (SetXmlTree) : AllocGraph Failure");
        return 0;
    }
    LogLine(L"FINISH - SetXmlTree ...");
    return 1;
}

} // namespace dravix
