#pragma once
// What a calculation refuses in one item's values before it starts: one set of rules for the
// unattended run, the windows' calculation and the item's page (which checks the values it would
// store with them, on Avanti and Fine), so a page never takes what the run refuses.
//
// A building must say where it stands (its town, one of the towns table) and a heated building must
// give the figures of its design point (heated area, inside and outside design temperatures, design
// heating power); a hot-water load its hot and cold water temperatures; a solar collector its tilt
// and azimuth, and in an equation plant the number of its collectors; an equation plant's store its
// volume. The values are the item's as the calculation reads them (CalculationValues: its own, and
// what it lacks of its catalogue item).

#include "core/Vars.h"

#include <string>

class CommonDb;
class SolarDoc;
class SolarObject;

struct ItemRefusal {
    std::wstring key;      // the design key refused: the row of the item's page that gives it
    std::wstring sentence; // for the designer, in the program's language, naming the item and the row
    std::wstring logged;   // for the log: the key and the value as the item holds it
    bool Found() const { return !key.empty(); }
};

// The first of the rules above that values (an item's, as the calculation reads them) break, in a
// sub-project of type typeKey; not Found() when it breaks none.
ItemRefusal FindItemRefusal(const std::wstring& typeKey, const Vars& values);

// An item's values as a calculation reads them: its own, with what it lacks of its catalogue item
// (document/objects/ItemCatalogue.h) under design keys.
Vars CalculationValues(CommonDb& db, const SolarObject& item);

// An item about to be placed from the catalogue, values its catalogue item's under design keys
// (ItemCatalogue.h, PlacedCatalogueValues): refused when a figure its catalogue item gives is outside
// the program's ranges (core/PhysicalRanges.h) or when it lacks a figure its kind is calculated with
// (a heated building's area, temperatures and power; a hot-water load's temperatures), the
// sentence naming the item, the key and, for a value outside its range, the value and why. Values
// a designer gives on the item's page (a town, a tilt, a count) are no catalogue figures and are
// not asked for here.
ItemRefusal FindPlacementRefusal(const Vars& values);

// The first item of the sub-project, in its order, whose values the calculation refuses; refused
// (when given) receives it, null when none.
ItemRefusal FindCalculationRefusal(CommonDb& db, const SolarDoc& sub, const SolarObject** refused = nullptr);
