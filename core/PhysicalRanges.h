#pragma once
// The physical range of the numbers the calculations read, in one table: the check of a project
// before a run (document/project/InputRanges.h) and the check of a value typed into a window's cell
// (gridforms) both read it, so a value the windows accept is one a run accepts.
//
// A value outside its range (a chimney 3 m below ground, a flue gas at 1 K, a calorific value of
// -50, no flue-gas flow) would be calculated into results that look like results, some of them a
// "passed" verdict; it is an input error instead, found before any calculation.

#include <functional>
#include <string>

// The variable's value of the item being checked (its own set first, then its catalogue set); ""
// when the item has no such variable. Null: no item (the project's own variables).
using ItemValueLookup = std::function<std::wstring(const wchar_t* name)>;

// The text of one value against its range: "" when it passes (an empty value, a value in range, a
// name without range), else what is wrong, ready to follow "<name> = <value> ": "is outside its
// range (a length above 0 m)", or "is not a finite number (...)" for a number no single-precision
// calculation can hold (nan, inf, beyond 3.4e38), whatever its name. group is the item's GROUP
// (PYRX_CHIMNEY, PYRX_BOILER ...; "" for the project's own variables); names are compared without
// regard to case, as the calculations look them up.
std::wstring CheckPhysicalValue(const std::wstring& name, const std::wstring& value, const std::wstring& group,
                                const ItemValueLookup& item);
