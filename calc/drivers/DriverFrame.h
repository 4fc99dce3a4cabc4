#pragma once
// What every calculation driver shares: the entry of a placed item in a case map, the preparation
// of one case, the common log lines and failure message, and the windows' start of a driver.

#include "calc/drivers/Discipline.h"
#include "core/Vars.h"
#include "document/project/CaseMaps.h"
#include "document/project/Hooks.h"

#include <cstdint>
#include <string>

class SolarDoc;
struct RunContext;
class SolarObject;

// The entry of a placed item for a calculation case: the design object's variables, the item's
// catalogue variables set over them (an entry of the same name in another case takes the item's
// name and value: catalogue/ItemValues.h, TakeModelValues), then "query", "name_select", "bDefined" ("1" or
// "0", the design object's defined flag) and "objectID" ("%i" of the id). Entries with an empty
// name are dropped. An item without a design object gives its catalogue variables and the four.
Vars BuildItemEntry(const SolarObject& item);

// A copy of the sub-project's project variables without entries of empty name.
Vars BuildProjectEntry(const SolarDoc& sub);

// The case a sub-project keeps in its own items, as a case document of a run or a project a case
// was applied to holds it once read back, in the form of a run's result map: each placed item's
// catalogue variables (where the run wrote, or Applica merged, the item's entry of the case) under
// its non-zero id and the project entry (BuildProjectEntry) under key 0. The design object's
// variables are left out: read back, they hold the catalogue item's own values under names of
// another case ("FRAZIONEF"), which a reader that ignores case would take for the design's. A judge
// and a report read the map as they read the run's map of the case.
CaseMap DocumentCaseMap(const SolarDoc& sub);

// Sizes the input and the result case-map arrays of the sub-project to cases (input first).
void SizeCaseArrays(SolarDoc& sub, int cases);

// Empties the input and result maps of case k (0 <= k < size), stores the project entry under key
// 0 of the input map and, when withItems, the entry of every placed item with a non-zero id under
// that id, in item order. std::out_of_range for a case outside the arrays.
void PrepareCase(SolarDoc& sub, int k, bool withItems = true);

// Logs module + " : Errore nel pre-caricamento dati per il calcolo", followed by ", " + reason when
// a reason is given. module is the driver's word: Pyrx, Tarq, Veltar, Sim, Equation.
void LogPreloadFailure(const std::wstring& module, const std::wstring& reason = std::wstring());

// Why the last calculation refused its sub-project before making any case, as the designer reads
// it: one sentence in the program's language, without paths ("" when it did not refuse, or said
// nothing for the designer). RunCalculation empties it before the driver runs.
const std::wstring& LastRefusal();
// Forgets the last refusal, before a driver runs (RunCalculation does it itself).
void ClearRefusal();
// A driver's refusal: logged as LogPreloadFailure(module, reason) logs it, message kept as
// LastRefusal().
void RefuseCalculation(const std::wstring& module, const std::wstring& reason, const std::wstring& message);

// The three log lines around the export and run of one case: Start() logs
// "START - SALVATAGGIO FILE XML per export-SOLVER" and takes the tick count; Stop() logs
// "timer : %d [msec]" with the milliseconds since Start(), then
// "STOP - SALVATAGGIO FILE XML per export-SOLVER".
class ExportTimer
{
  public:
    void Start();
    void Stop();

  private:
    uint32_t m_start = 0;
};

// Registers the disciplines of the calc folder (one call per discipline, listed in
// DriverRegistration.cpp). Called once at start-up; calling it again changes nothing.
void RegisterCalcDrivers();

// The windows' start of a calculation (results window, calculation wizard), the same path as an
// unattended run of the sub-project: its data are prepared as the unattended run prepares them
// (SolarDoc::PreparaDatiBatch, with the solar wizard's template flag), then the driver of the
// discipline of its type runs. Types of a discipline that calculates only unattended (the cascade
// selection), types no discipline claims (the solar pre-sizing "solar-v", unknown ones) and
// disciplines without a driver give false without touching the sub-project. The driver reads what
// context holds (the catalogue, the program folder, the settings).
bool RunCalculation(SolarDoc* sub, const RunContext& context);
