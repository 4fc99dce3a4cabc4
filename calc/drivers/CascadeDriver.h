#pragma once
// The boiler-cascade selection of a Tarq sub-project: every combination of boiler models of one
// catalogue family (each with a number of units) whose total nominal power lies within the
// tolerance of the required power becomes one calculation case.

#include <string>
#include <vector>

class SolarDoc;
struct RunContext;

// Selects the cascades from context's catalogue and stores one case per solution (see the .cpp for
// the steps). The boiler
// item's entry of case h carries LIST_NAME/LIST_QTY, the first model's variables, CASC<k>_<name>
// per model and the TOT_ totals; each model gets a generated entry (a new id, newElemQuery set).
// Placed items whose catalogue set carries a non-empty newElemQuery (left by an earlier selection)
// are removed from the sub-project.
//
// False (nothing touched) without a BOILER_TARQ and a SATELLITI_TARQ item, or with a required power
// of 0. True otherwise, also when no solution was found (zero cases, logged as a warning).
bool CalcoloTarq(SolarDoc* sub, const RunContext& context);

// Registers the boiler cascades' discipline: type "tar-q", selected by "/cg", priced by "/pg" (the
// windows start nothing for it).
void RegisterCascadeDriver();

// The list forms of a solution: ("A","B") for names and (2,1) for counts.
std::wstring FormatNameList(const std::vector<std::wstring>& names);
std::wstring FormatCountList(const std::vector<int>& counts);
