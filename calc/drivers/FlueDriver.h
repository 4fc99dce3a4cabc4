#pragma once
// The flue calculation driver: a Pyrx or Zindo sub-project calculated by the calculation library,
// one case per chimney model when the chimney is a generic catalogue item.

#include <string>

class FlueCalcLibrary;
class SolarDoc;
struct RunContext;
class Vars;

// Inner cross-section of a catalogue element in m2: DIAM_INT² × π/4 when DIAM_INT > 0, else
// A_INT × B_INT when both > 0, else DIAM_H² × π/4 when DIAM_H > 0 and AREA_INT = 0, else AREA_INT
// when > 0, else 0. Reads DIAM_INT, A_INT, B_INT, RADIUS_INT, DIAM_H and AREA_INT with Get, so each
// missing name is added to vars with "0.000000".
float SectionArea(Vars& vars);

// True when name is an XML element name (libxml2's rule); the export leaves the others out.
bool IsXmlElementName(const std::wstring& name);

// Calculates every case of the sub-project (see the .cpp for the steps): prepares all case maps,
// sizes generic connection pipes and collectors from the catalogue, replaces a generic chimney by
// each model of its manufacturer (one case per model), then per case writes the export file
// ExchangeFolder() + log title + "ExportPrj_Pyrx-<k>.xml", runs SetXmlTree, SetSolutore, AllocSolver and
// ExecuteSolver and stores the results in the case's result map.
//
// True when every case ran and every library call succeeded. False when a required item is missing
// (building, boiler, chimney; nothing touched; the log line names every needed object the project
// lacks: generator, chimney, building, fuel, base, terminal), a generic pipe or collector cannot be sized (cases
// prepared, none run), an export file cannot be written (earlier cases keep their results), or a
// library call failed for a case: that case stops at the failed call, its results carry the
// library's reason in CALC_DRIVER_ERROR (followed by the needed objects the project lacks, in
// parentheses), and the following cases still run.
//
// Driver messages of a case (a generic item for which no model is large enough) are logged and
// stored, one per line, in CALC_DRIVER_WARNINGS of the case's result key 0.
//
// The catalogue the generic items are sized from, the setting "Pyrx-tollCdfColl" and the program
// folder (where the library's log may be) come from context.
bool CalcoloPyrx(SolarDoc* sub, const RunContext& context);
// The same through the given library.
bool CalcoloPyrx(SolarDoc* sub, const RunContext& context, FlueCalcLibrary& library);

// Registers the flue systems' discipline: both flue types ("pyr-x", "zin-do"), calculated by "/cc", priced by "/pc".
void RegisterFlueDriver();
