#pragma once
// Which result-grid layout files a sub-project gets, the variable sets the simulation and plant
// layouts are bound to (with the error and warning list those modules add to the project
// results), and the titles of the result tabs.

#include "calc/veltar/VeltarDriver.h"
#include "core/Vars.h"

#include <string>
#include <vector>

class SolarDoc;

namespace results
{

// True for a type key that is a plain name (no separator, drive or ".."): only such a key is made
// into a file or folder name.
bool IsPlainTypeKey(const std::wstring& typeKey);

// The result-grid layouts of a sub-project of type typeKey under dataFolder ("<program>/Data/"),
// from the results layout L its discipline's record gives the type: "Gui/<L>.xml" when it exists;
// else "Gui/<L>_<n>.xml" for n = 0, 1, ... while they exist (for a discipline whose layout goes by
// side, the files 0 and 1 are kept only for the calculation types that have that side); else
// "Gui/CalcResultGrid.xml" when it exists (also for a type no record claims). Full paths; none for
// a type key that is not a plain name.
std::vector<std::wstring> ChooseResultLayouts(const std::wstring& dataFolder, const std::wstring& typeKey,
                                              const std::wstring& calcType);

// The report models a results window offers for a sub-project of type typeKey, from the template
// sets found in the shared report folder: the set of the sub-project's own kind (the report set
// its discipline's record gives the type: "Fumi" for "pyr-x", "Zindo" for "zin-do" ...) and any
// set of no known kind; the sets of the other kinds are left out, since their
// reports would be written from results they do not hold. Order kept.
std::vector<std::wstring> ReportModelsOfKind(const std::wstring& typeKey, const std::vector<std::wstring>& folders);

// The variable sets of the layouts filled per object (a discipline's resultSetsPerObject: the
// simulations and equation plants): set 0 a copy of the project results of case 0, then one set
// per placed object with "OUTPUT_" or "GRAPHCALC_" results in case 0. For every object set added,
// the type's single layout file (when it exists) is appended to layouts once more. Writes the "LISTERRWAR_" entries for values whose status is
// "ERR" or "WAR" into the project results of case 0.
std::vector<Vars> BuildResultSets(SolarDoc& sub, const std::wstring& dataFolder, std::vector<std::wstring>& layouts);

// The title of a result tab: the layout's "text"; for module bit 128 the set's "NAME" (with
// " (objectID)") when it has one; a repeated layout's "%d" replaced by its position (as text, the
// title is never used as a format); an empty title becomes the window's caption text 922.
std::wstring ResultTabTitle(const std::wstring& layoutText, const Vars* set, bool repeated, int position);

} // namespace results
