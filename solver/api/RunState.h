#pragma once
// What the library knows about the case in progress, kept between its calls: the objects of the
// project export, their joints and graph, the object lists by kind and the floor layout. Static,
// unprotected: the library is called from one thread only and its calls never overlap.

#include "core/Vars.h"
#include "solver/api/BucketMap.h"
#include "solver/api/JointGraph.h"

#include <vector>

namespace dravix
{

using VarsMap = BucketMap<Vars>;

// Key 0 the project's variables, any other key an object's id.
VarsMap& ObjectMap();
// The object ids in the order in which the export lists them.
std::vector<int>& ObjectIds();
std::vector<typeJoint>& Joints();
JointGraph& TheJointGraph();

// The variable set of key id in ObjectMap, or null when the key is missing.
Vars* ObjectVars(int id);

// Object lists by kind (in ObjectMap's iteration order) and the floor layout built by SetSolutore.
struct FloorLayout {
    std::vector<int> listBoiler, listCdf, listCdfCoax, listCdfAir, listChimney, listChimneyShaft, listColl, listFuel,
        listAmb, listBase, listTerm;
    int countCamCxB = 0, countCamCxC = 0, countBalCxC = 0, countCamCcrB = 0;

    int floors = 0;
    int GenPerFloor = 0;
    std::vector<int> FloorChimney; // per floor (0 the lowest): chimney segment id
    std::vector<int> FloorShaft;   // per floor: objectID of the shaft, 0 when none
    std::vector<std::vector<int>> FloorBoilers, FloorFlues, FloorAirPipes, FloorCollectors; // [floor][slot]
    int TerminalId = 0;
    int BaseId = 0;
    int BuildingId = 0;
    // 1 only while the tables describe the project now loaded (set by a successful SetSolutore,
    // cleared by SetXmlTree and by a refused SetSolutore).
    int valid = 0;
};
FloorLayout& Layout();

// Empties ObjectMap, ObjectIds and Joints (the start of every case).
void ClearProject();

} // namespace dravix
