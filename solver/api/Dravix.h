#pragma once
// The calculation library libDravix.so: its whole programming interface.
//
// Calling order: InitSolver once when the program starts (with the title of the program's log);
// then for every calculation case SetXmlTree, SetSolutore, AllocSolver, ExecuteSolver;
// CalcolaPortataTemperatura and CalcolaCO2 at any other time. The library keeps the case in
// progress in static state between the calls; it is not re-entrant and must be called from one
// thread. Every call answers 1 on success and 0 on failure, with the reason in the library log;
// no exception leaves the library. Everything passed stays the caller's: the tree is read only
// during SetXmlTree and the result containers are written only during ExecuteSolver.

#include "solver/api/BucketMap.h"

#include <string>

class Vars;
struct XmlTree;

#define DRAVIX_API __attribute__((visibility("default")))

namespace Drvx_AP
{

// Object id to that object's variable set, key 0 the project's; iterated in bucket order.
using VarsMap = BucketMap<Vars>;

class DRAVIX_API CDravix_AP
{
  public:
    CDravix_AP() = delete;

    // Keeps pathPrefix for every file name of the library, opens the library log
    // "<HostFolder><pathPrefix>_Export_Dravix_100.txt" (else the bare name; without either the
    // library works without a log) and builds the message and quantity tables. Answers 1.
    static int InitSolver(const std::wstring& pathPrefix);
    // Reads the project export (root "Export_Dravix_100") into the library's objects and joints
    // and builds the joint graph; forgets the previous project.
    static int SetXmlTree(XmlTree* tree);
    // Sorts the objects by kind, checks them and lays the system out in floors.
    static int SetSolutore();
    // Reads the calculation input; yesText is the word the project's VERIFICA_TEMP must equal.
    static int AllocSolver(const std::wstring& yesText);
    // Calculates every load case and writes verdicts into results and per-object results into
    // objectResults.
    static int ExecuteSolver(Vars* results, VarsMap* objectResults);
    // Flue-gas flow and temperature figures for the calculation wizard.
    static int CalcolaPortataTemperatura(float efficiency, float power, float losses, float co2, Vars* fuel,
                                         Vars* output);
    // The CO2 fraction of the fuel's flue gas at the given O2 fraction.
    static int CalcolaCO2(float o2, Vars* fuel, Vars* output);
};

} // namespace Drvx_AP
