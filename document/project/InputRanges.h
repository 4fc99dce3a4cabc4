#pragma once
// The physical range of the numbers a calculation reads from a project. A value outside its range
// (a flue-gas temperature of nan or -500 K, a negative appliance size, a mass flow of 1e308) would
// be calculated into results that look like results; it is an input error instead, found before
// the calculation starts.

#include "core/PhysicalRanges.h"
#include "document/project/CaseMaps.h"

#include <functional>
#include <string>
#include <vector>

class SolarDoc;

// What reads the values: a calculation, which takes a value of its own for some left empty (a solar
// plant's collector count: it sizes the field), or a quote or a report, which read the values as
// they stand: a count or a size that a calculation would have sized and that is still empty has
// nothing to bill or to print, and is refused.
enum class InputUse { Calculation, Reading };

// The first value of the sub-project (its project variables, then each placed item's variables in
// order) that is a number outside what a single-precision calculation can hold (nan, inf, beyond
// 3.4e38), or outside the physical range of its name and item kind (core/PhysicalRanges.h:
// temperatures where the correlations hold, a chimney's height and a duct's section above 0, an
// appliance's output and flue-gas flow above 0, a fuel's calorific value above 0, fractions from 0
// to 1, an air duct's length, a solar circuit's glycol share, a cascade's units ...), or that is
// not one number alone ("3,5", "3abc", "0x3"), or whose item holds a pair of values out of their
// order (core/PhysicalRanges.h, FindPhysicalOrderFault), or that is empty or blank where the
// calculation reads a number (core/PhysicalRanges.h, IsReadAsNumber: "" is no 0) and takes nothing
// else for it (FindInputDefaults), or the units of a boiler cascade's chosen model (NUMGEN of an
// item its calculation added, which the quote bills) outside 1 to what the cascade leaves for it:
// its NMAXGEN (as its calculation takes it: 1 to 10, else 4) for all of its models together. Not
// Found() when every value is in range. A value empty or blank is kept in value as the file holds
// it ("", " ").
InputRangeFault FindInputRangeFault(const SolarDoc& sub, InputUse use = InputUse::Calculation);
// The same as one English sentence naming the object, the key and the value ("input error: item
// \"AUREA 24 B\" (id 1): TEMP_FUMI_MAX = -500 is outside ..."), as the log and an unattended run
// say it; "" when every value is in range. An empty or blank value is quoted as it stands
// ("numColl1 = \" \" is empty").
std::wstring InputRangeText(const InputRangeFault& fault);
std::wstring FindInputRangeError(const SolarDoc& sub, InputUse use = InputUse::Calculation);

// A value left empty that the calculation takes something else for: a solar plant's collector count
// (numColl1: the calculation sizes the field), a boiler cascade's power (webPowerTOT: the project's
// webPowerACS + webPowerRIS, which a run works out from its hot-water load and its building). A
// quote or a report (InputUse::Reading) takes nothing for them: the collector count, which it bills
// and prints, is refused empty; the cascade's power, which it does not read, passes unsaid. Two
// empty values
// are a choice, neither refused nor listed: a generator's cooling efficiency (EER_MAX: its curve
// gives it) and the pressure of an air-handling unit (DP_RISC, DP_RAFF: read, and refused empty by
// the duct calculation, only of a second unit the duct is balanced against).
struct InputDefault {
    bool ofProject = false;
    std::wstring itemName;
    int itemId = 0;
    std::wstring key;
    std::wstring taken; // what is taken, in English: "the calculation sizes the collector field"
};
// The values of the sub-project left empty that the calculation takes something else for, in the
// order FindInputRangeFault walks them (a calculation's: only a calculation takes them).
std::vector<InputDefault> FindInputDefaults(const SolarDoc& sub);
// One of them as an English sentence for the log and an unattended run: "item \"X\" (id 3): numColl1
// is empty, so the calculation sizes the collector field".
std::wstring InputDefaultText(const InputDefault& taken);

// The first stored result of a case (its map: the project's entry, key 0, then each item's in the
// sub-project's order) that a report reads as a number (readsNumber(key of the entry, name) true)
// and that is no number as the calculation's inputs are read (core/PhysicalRanges.h,
// FindNumberFault): empty or blank, not one number alone ("3,5", "0x3"), or none a calculation
// holds (nan, 1e39). Not Found() when every such value is a number. The value is kept as the file
// holds it.
InputRangeFault FindStoredNumberFault(const SolarDoc& sub, const CaseMap& results,
                                      const std::function<bool(int key, const std::wstring& name)>& readsNumber);
// The first stored result of a case (in the same order) whose fault faultOf gives: faultOf(key of
// the entry, name, value as stored, the whole entry), None for a value that is as it should be. The
// value is kept as the file holds it.
using StoredFaultOf =
    std::function<PhysicalFault(int key, const std::wstring& name, const std::wstring& value, const Vars& entry)>;
InputRangeFault FindStoredResultFault(const SolarDoc& sub, const CaseMap& results, const StoredFaultOf& faultOf);
// The same as one English sentence quoting the value as it stands: "stored result: the results of
// item \"SOLIS F20\" (id 1): plAc = \"\" is empty: a number is required"; "" when none.
std::wstring StoredNumberText(const InputRangeFault& fault);
