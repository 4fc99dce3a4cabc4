#pragma once
// The physical range of the numbers a calculation reads from a project. A value outside its range
// (a flue-gas temperature of nan or -500 K, a negative appliance size, a mass flow of 1e308) would
// be calculated into results that look like results; it is an input error instead, found before
// the calculation starts.

#include "core/PhysicalRanges.h"

#include <string>
#include <vector>

class SolarDoc;


// The first value of the sub-project (its project variables, then each placed item's variables in
// order) that is a number outside what a single-precision calculation can hold (nan, inf, beyond
// 3.4e38), or outside the physical range of its name and item kind (core/PhysicalRanges.h:
// temperatures where the correlations hold, a chimney's height and a duct's section above 0, an
// appliance's output and flue-gas flow above 0, a fuel's calorific value above 0, fractions from 0
// to 1, an air duct's length, a solar circuit's glycol share, a cascade's units ...), or that is
// not one number alone ("3,5", "3abc", "0x3"), or whose item holds a pair of values out of their
// order (core/PhysicalRanges.h, FindPhysicalOrderFault), or that is empty or blank where the
// calculation reads a number (core/PhysicalRanges.h, IsReadAsNumber: "" is no 0) and takes nothing
// else for it (FindInputDefaults). Not Found() when every value is in range.
InputRangeFault FindInputRangeFault(const SolarDoc& sub);
// The same as one English sentence naming the object, the key and the value ("input error: item
// \"AUREA 24 B\" (id 1): TEMP_FUMI_MAX = -500 is outside ..."), as the log and an unattended run
// say it; "" when every value is in range.
std::wstring InputRangeText(const InputRangeFault& fault);
std::wstring FindInputRangeError(const SolarDoc& sub);

// A value left empty that the calculation takes something else for: a solar plant's collector count
// (numColl1: the calculation sizes the field), a boiler cascade's power (webPowerTOT: the project's
// webPowerACS + webPowerRIS, which a run works out from its hot-water load and its building). Two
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
// order FindInputRangeFault walks them.
std::vector<InputDefault> FindInputDefaults(const SolarDoc& sub);
// One of them as an English sentence for the log and an unattended run: "item \"X\" (id 3): numColl1
// is empty, so the calculation sizes the collector field".
std::wstring InputDefaultText(const InputDefault& taken);
