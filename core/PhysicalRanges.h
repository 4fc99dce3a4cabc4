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
// range (a length from 0.01 m to 500 m)"; "is not a number: ..." for a value of a name with a
// range that is not one number alone ("3,5", "3abc": the calculations would read 3); for a number
// no single-precision calculation can hold, whatever its name, "is not a number", "is infinite" or
// "is larger than 3.4e38, the largest number the calculation can hold". Counts are whole numbers.
// A fuel's FRACTION is a list of components with their shares in per cent, each from 0 to 100
// and all together no more than 100. group is the item's GROUP (PYRX_CHIMNEY, PYRX_BOILER,
// TUBAZIONE, FLEX ...; "" for the project's own variables); names are compared without regard to
// case, as the calculations look them up. Every discipline's ranges are here: flue systems,
// boiler cascades, air ducts, solar and equation plants.
std::wstring CheckPhysicalValue(const std::wstring& name, const std::wstring& value, const std::wstring& group,
                                const ItemValueLookup& item);

// The order of an item's pairs of values, which physics gives (the flue gas at the lowest load no
// hotter than at the highest, an inner diameter no larger than the outer, a lower calorific value
// no higher than the higher, the cold water below the hot ...): "" when every pair is in order or
// a value of it is missing or no number (its own range says so), else "<low> = <value> is above
// <high> = <value> (why)". item gives the item's values; group its GROUP.
std::wstring CheckPhysicalOrder(const std::wstring& group, const ItemValueLookup& item);
