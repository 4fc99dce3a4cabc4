#pragma once
// Preparation of a loaded sub-project before an unattended run: placed items get their catalogue
// data again and the derived design data are computed (building climate and heating need, hot-water,
// pool and heating loads, the solar fluid, flue segments, connection pipes and fuel constituents),
// then the six "web" summary values are written into the project variables.
//
// SolarDoc::PreparaDatiBatch (declared in SolarDoc.h) runs the whole pass; the rules below are the
// steps it calls for one placed item, exposed so that each can be checked on its own. All of them
// read the catalogue table "objects" of the catalogue the pass is given (BatchPrepData::db); the
// pass selects that table and gives the previous one back when it ends. Numbers are written with '.' ("%g" unless stated).
//
// Guarantees beyond the plain rules: no value computed from a zero divisor or a NaN is written into
// the project (the target stays as it was or gets 0, with a "WARNING - " log line); a monthly list
// with more values than months is never read past the twelfth month; catalogue texts placed into
// query texts are quoted; a pool keeps the name and covers its user chose.

#include "core/Vars.h"

#include <string>

class CommonDb;
class SolarDoc;
class SolarObject;

// Running state of one preparation pass.
struct BatchPrepData {
    CommonDb* db = nullptr; // the catalogue the pass reads (never null while a pass runs)
    bool fromWizard = false;
    bool isPyrx = false;
    std::wstring nameAuto; // language text 880: "chosen by the calculation"
    float webPowerACS = 0;
    float webPowerRIS = 0;
    float webPowerPSC = 0;
    float webFrazACS = 0;
    float webFrazRIS = 0;
    float buildingArea = 100.0f;
    float percGlicole = 25.0f;
    std::wstring nameLiquid;
    std::wstring tFreez;
    std::wstring serieFlex;
};

// True when the project was made by the solar wizard: templateid is "vantor_sol_wiz" and
// template_reference is empty, missing or also "vantor_sol_wiz". Reads without adding variables.
bool IsBatchFromWizard(const Vars& projectVars);

// The group of a placed item from the end of its catalogue query text: the value between the last
// two apostrophes when the text (trailing blanks and ';' ignored) ends with an apostrophe, as in
// "... varvalue='TANK'". "" when the text ends otherwise or holds no opening apostrophe.
std::wstring BatchGroupFromQuery(const std::wstring& query);

// The value of name as Vars::Get reads it (ignoring case), or fallback when the item has none:
// nothing is added. A rule reads this way so that a value an item lacks is never written into it
// as a default (the fallback serves the rule's own calculation only).
std::wstring PeekText(const Vars& vars, const std::wstring& name, const std::wstring& fallback);
// The same read as a number as Vars::GetFloat reads it (the leading decimal number; fallback when
// the item has no such value).
float PeekFloat(const Vars& vars, const std::wstring& name, float fallback);
// value stored where name reads from: the entry found ignoring case keeps its own spelling (a flue
// building's "PROJ_TEMP"), a name the item lacks is appended.
void SetKeepingSpelling(Vars& vars, const std::wstring& name, const std::wstring& value);

// Set(name, value) after removing every other entry whose name equals name ignoring case: the
// catalogue stores property names in upper case ("GENNAIO"), and a value written under the rule's
// spelling ("gennaio") must be the one every case-blind reader (Vars::Get) finds.
void SetOverridingCase(Vars& vars, const std::wstring& name, const std::wstring& value);
// Object over catalogue: the catalogue item's variables with every variable of the object set over
// them by SetOverridingCase (empty values included); the result, without empty names, replaces
// vars.
void ObjectOverCatalogue(Vars& vars, const Vars& catalogue);

// The rules for one item. vars are the item's own variables (varsDbObj). Each returns true when the
// item stops (no flue refresh follows).

// Buildings ("BUILDING", "BUILDING_HEATING", "BUILDING_COOLING"): the nine monthly climate lists
// from the typed "_PRE" lists (exactly 12 values within the quantity's range) or interpolated over
// the climatic stations of the town's state; for "BUILDING_HEATING" the monthly and yearly heating
// need from POW_HEAT, TEMP_EDIFICIO and proj_temp (kelvin), worked out only when the building gives
// all three as numbers (the calculation then refuses it naming the one it lacks,
// document/project/ItemChecks.h); UG from the BUILDINGTYPE item. Stops when the building type is
// empty or not in the catalogue. Values the building lacks are read, never written, as defaults.
bool BatchBuildingRule(Vars& vars, const std::wstring& group, BatchPrepData& data);
// Hot-water load ("LOAD_ACS"): with fromWizard the load type linkCaricoACS is taken from the
// catalogue and the daily need and its efficiency chain computed (stops when the type is empty or
// unknown); then the monthly energies, the yearly sums and the web hot-water power.
bool BatchHotWaterRule(Vars& vars, BatchPrepData& data);
// Solar circuit ("CIRCUNIT"): glycol share, liquid name and freezing point for the glycol rule.
void BatchCircuitRule(Vars& vars, BatchPrepData& data);
// Glycol fluid ("GLYCOL"): properties of the circuit's glycol mixture at 293.15 K.
void BatchGlycolRule(Vars& vars, BatchPrepData& data);
// Heating load ("LOAD_RAT", "LOAD_RBT"): LOAD_MONTH from ggRisc1..12; SUP_RISC for "LOAD_RBT".
void BatchHeatingLoadRule(Vars& vars, const std::wstring& group, BatchPrepData& data);
// Pool ("PISCINA"): the monthly lists, the weekly use profile and the web pool power. NAME and
// COPERTURE are filled only when empty.
void BatchPoolRule(Vars& vars, BatchPrepData& data);

// Flue sub-projects ("pyr-x"): the refresh of one item after its rule, and the steps after the walk
// (chimney segments from the terminal segment, connection pipes, fuel constituents).
void BatchFlueRefreshObject(SolarObject& item, BatchPrepData& data);
void BatchFlueAfterWalk(SolarDoc& sub, BatchPrepData& data);
