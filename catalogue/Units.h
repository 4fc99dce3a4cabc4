#pragma once
// Units of measure and unit systems.
//
// Every value inside the program is held in one internal unit per quantity; a Unit turns an
// internal value v into v * scale + bias in that unit, and a UnitSystem says, for each of the 42
// quantities, which units are offered and in which order. Both are loaded from the catalogue
// tables `units` and `unitsystems`; the first unit system loaded is the one used for display.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kQuantityCount = 42;

// Keys (column names of `unitsystems`, words of the data files) and display labels, index 0..41.
const std::array<std::wstring, kQuantityCount>& QuantityKeys();
const std::array<std::wstring, kQuantityCount>& QuantityLabels();

class Unit
{
  public:
    // The text with every number in it, read as an internal value, replaced by its value in this
    // unit written with FormatConvertedNumber. Only digits, '.', '+', '-' and a letter e/E that
    // follows a digit or '.' (an exponent) belong to a number, so letters elsewhere stay text.
    // With decimals 0 or more, each converted number is written with exactly that many decimals
    // (rounded) instead.
    std::wstring ConvertTextFromInternal(const std::wstring& text, int decimals = -1) const;
    // Internal value -> this unit.
    double FromInternal(double value) const { return value * scale + bias; }
    // Value in this unit -> internal; false (value untouched) for a unit with scale 0.
    bool ToInternal(double value, double& internal) const;
    bool Measures(int quantity) const { return quantity >= 0 && quantity < kQuantityCount && (mask >> quantity) & 1u; }

    int id = 0;
    std::wstring name;
    double scale = 0.0;
    double bias = 0.0;
    uint64_t mask = 0; // bit i: measures quantity i (bits 42..63 always 0)
};

class UnitSystem
{
  public:
    // Writes the system as a new row of `unitsystems` (replacing the row of the same name) and
    // takes its row id. False when the statement fails (id unchanged, the in-memory lists kept).
    bool Save();
    // Appends the unit to the quantity's list, then saves.
    bool AddUnit(int quantity, const Unit* unit);
    // Removes the first occurrence, then saves; nothing (false) when the unit is not listed.
    bool RemoveUnit(int quantity, const Unit* unit);
    // Moves the unit at position to position + step, then saves; nothing (false) when the target
    // is outside the list.
    bool MoveUnit(int quantity, int position, int step);

    int id = 0;
    std::wstring name;
    std::wstring icon;
    // Per quantity, the offered units in order; they point into UnitList, whose entries stay at
    // their address while units are added or removed.
    std::array<std::vector<const Unit*>, kQuantityCount> units;
};

// The loaded units and unit systems (each entry owned by its list).
std::vector<std::unique_ptr<Unit>>& UnitList();
std::vector<std::unique_ptr<UnitSystem>>& UnitSystemList();
// The unit system used for every display: the first of UnitSystemList. When no system could be
// loaded this is an empty system (every quantity without units), never null.
UnitSystem& CurrentUnitSystem();

// Empties and reloads both lists from the catalogue. Unit names in a system that name no unit are
// logged ("Impossibile trovare l'unità specificata '%s'.") and skipped. Always true.
bool InitUnits();
// As InitUnits, with the lists read from the catalogue when they are first asked for (UnitList,
// UnitSystemList, and through them CurrentUnitSystem and FindUnit) instead of now: a run that
// converts no value never reads them. What InitUnits would log is logged then.
void InitUnitsWhenUsed();
// First unit with exactly this name (case-sensitive) or this symbol (UnitSymbol), or null.
const Unit* FindUnit(const std::wstring& name);
// A unit's name as a designer writes it: the square or cube of a metre or a second in superscript
// ("m2" gives "m²", "m3/h" "m³/h", "m/s2" "m/s²"); other names as they are ("mmH2O").
std::wstring UnitSymbol(const std::wstring& name);
// Index 0..41 of the key (exact), or -1.
int FindQuantityIndex(const std::wstring& key);
// Splits a unit-name list at any run of ';' and ' '; empty pieces are skipped.
std::vector<std::wstring> SplitUnitNames(const std::wstring& list);

// The value (internal units) in every unit the current system offers for the quantity, one
// "%.*f %s" line per unit (its UnitSymbol) joined by "\n". With a reference unit the decimals of unit u are
// decimals + ceil(log10(reference.scale / u.scale)), never below 0. A quantity of 42 or more
// leaves output untouched.
void FormatInUnitSystem(unsigned quantity, int decimals, std::wstring& output, float value, const Unit* reference);
// A converted number for display: 3 decimals from 1 to 9, 2 to 99, 1 to 999, none from 1000;
// below 1 three significant digits ("%g" cut), below 0.0001 and negatives below 1 "%.3f";
// "Error!" for values that are not numbers.
std::wstring FormatConvertedNumber(float x);
// A converted number with a fixed number of decimals, rounded; "-0.0" is written "0.0".
std::wstring FormatFixedNumber(float x, int decimals);

// Deletes the system's row and removes it from UnitSystemList (the system is destroyed).
bool DeleteUnitSystem(UnitSystem* system);
