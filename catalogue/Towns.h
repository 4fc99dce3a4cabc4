#pragma once
// Towns of the catalogue (table `towns`): their import from the workbook "DbTowns.xml", the lists
// of the town pickers (state -> country -> town), the loading of one town or one weather station
// into a Vars, two catalogue checks, and the conversion of value lists from display units into
// internal units.
//
// Lists are returned as one text with every entry followed by "\n", in the order of the query
// (alphabetical); every list operation empties its out text first and returns false when its
// query fails. States, countries and towns are sent to SQLite as bound values.

#include "catalogue/CommonDb.h"
#include "core/ListText.h"
#include "core/Vars.h"

#include <string>

// The statements that create `towns` and its index (state, town).
extern const wchar_t* const kCreateTownsTable;
extern const wchar_t* const kCreateTownsIndex;

// Fills `towns` from the first sheet of the workbook at path: the sheet's titles name the columns
// (any case; each must be a column of `towns`), every data row is one town, its cells stored as
// texts. Stops at the first row that cannot be inserted (a repeated state and town, a missing
// state) with a log line; the towns inserted before it stay. False also when the workbook cannot
// be read (message 87), has no sheet or names an unknown column.
bool ImportTowns(CommonDb& db, const std::wstring& path);

// Every column of the town (state, town) set into vars under the column's name (existing names
// overwritten, new ones appended). False, vars unchanged, unless exactly one town is found.
bool LoadTown(CommonDb& db, Vars& vars, const std::wstring& state, const std::wstring& town);
// The same for a weather station of `solar_climaticdata`.
bool LoadClimaticStation(CommonDb& db, Vars& vars, const std::wstring& state, const std::wstring& town);

// Distinct states of the towns.
bool GetStates(CommonDb& db, std::wstring& out);
// Distinct countries of a state; empty without a query when the state is empty.
bool GetCountries(CommonDb& db, const std::wstring& state, std::wstring& out);
// Towns of a state and country; empty without a query when either is empty.
bool GetTowns(CommonDb& db, const std::wstring& state, std::wstring& out, const std::wstring& country);
// Towns of a state; every town when the state is empty.
bool GetTownsOfState(CommonDb& db, const std::wstring& state, std::wstring& out);
// Weather stations of a state; empty without a query when the state is empty.
bool GetClimaticTowns(CommonDb& db, const std::wstring& state, std::wstring& out);

// Appends "<name>\t(<count>)" to names for every NAME value used by more than one item of the item
// table. True when names is then not empty; false also for a table that is not an item table or a
// failing query.
bool CheckDuplicateNames(CommonDb& db, const std::wstring& table, StringArray& names);
// True when some building element (GROUP and SOLAR_TYPE "ELEMENTS") has a 3-D model name
// (SOLAR_M3D longer than four characters).
bool CheckElementModels(CommonDb& db);

// Converts a value or a list of values from display units into internal units:
// internal = (value - bias) / scale of the unit. units is one unit name or a list of names
// ("m;kg" or "m,kg"), applied cyclically to the values of a list. A value text in parentheses
// keeps them and its separators; "" gives "" and true. False (out incomplete) for an unknown unit
// (logged), a unit of scale 0, a list that opens but does not close, an empty item ("()" or
// "(,1)") or no unit name. Converted values are written with "%g" when that keeps their value,
// else with as many digits as the value needs.
bool ConvertToInternalUnits(std::wstring& out, const std::wstring& value, const std::wstring& units);
// One value converted with ConvertToInternalUnits; 0 when the conversion fails.
float ConvertToInternalFloat(const std::wstring& value, const std::wstring& unit);
