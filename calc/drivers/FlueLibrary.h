#pragma once
// The four calls of the calculation library that the flue driver makes for every case, behind a
// small interface so that the driver can be run against the real library or a stand-in.

#include "document/project/CaseMaps.h"

#include <string>

class Vars;
struct XmlTree;

class FlueCalcLibrary
{
  public:
    virtual ~FlueCalcLibrary() = default;
    // Each answers 1 on success and 0 on failure, as the library's exports do.
    virtual int SetXmlTree(XmlTree* tree) = 0;
    virtual int SetSolutore() = 0;
    virtual int AllocSolver(const std::wstring& yesText) = 0;
    virtual int ExecuteSolver(Vars* results, CaseMap* objectResults) = 0;
    // Marks the start of one call; FailureReason then gives what the library reported since.
    virtual void BeginCall() {}
    // The library's own reason for a failure of the call begun last (its error lines, joined by
    // "; "); "" when it reported none.
    virtual std::wstring FailureReason() { return std::wstring(); }
};

// The real library libDravix.so. Its failure reasons are the "\tERROR" lines the library wrote to
// its log (LibraryLogPath: "<log title>_Export_Dravix_100.txt" in the side-files folder, else beside
// the running program or in appFolder's run folder) during the call.
FlueCalcLibrary& DravixFlueLibrary(const std::wstring& appFolder);

// The library the flue driver uses when another is installed (tests, a stand-in); null (the
// default) means DravixFlueLibrary().
FlueCalcLibrary*& CurrentFlueLibrary();
