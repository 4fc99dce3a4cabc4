#pragma once
// Reading one duct element (chimney segment, secondary or air duct, connecting pipe, collector)
// from its object's variables into a DuctRecord.

#include "core/Vars.h"
#include "solver/inputs/Records.h"

#include <string>

namespace dravix
{

// Junction class of an angle text in degrees: with m = min(a, 180 - a), 3 when m > 45, 2 when
// m > 30, 1 when m > 0, else 0 (also for an empty text or one that is not a number).
int JunctionAngleClass(const std::wstring& angle);

// "CIRC" 1, "RECT" 2, "GENERIC" 3, anything else 0; exact comparison.
int ShapeCode(const std::wstring& shape);

// Fills record from vars: lengths (m), exposure (percent), junction class, local loss sum, wall
// resistance (m2K/W), inner and outer section, roughness, pressure limit (Pa, capped by
// pressureCap when the cap is above 0) and temperature limit (K, 0 read as 973.15); then the
// shaft walls in input mode (shaft may be null). Every name read is prefix + name, except
// CONF_POSIZIONE. A missing variable reads 0 (or empty), is added to vars and logs
// "\tWARNING <kind> <NAME> not found iPiano/iGen:<position>". Answers 1, or 0 when the shaft
// holds more walls than the wall model (logged as an ERROR).
int ReadDuct(Vars& vars, DuctRecord& record, float pressureCap, const std::wstring& kind, const std::wstring& position,
             Vars* shaft, const std::wstring& prefix);

// The copy of vars in which every variable "SEC_" + name (prefix compared exactly) sets name.
Vars WithSecondaryNames(const Vars& vars);

} // namespace dravix
