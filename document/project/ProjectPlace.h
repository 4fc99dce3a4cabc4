#pragma once
// The project's place: where the project wizard's building page says the building stands (the
// header's edificio.place). It is entered once: it is the place of every building the project's
// sub-projects calculate (the items whose wizard page is a building page), with the climate of its
// town from the towns table, and the calculation wizard's building page, where the designer may
// choose another town, changes it for the whole project.

#include <string>

struct AddressData;
class Vars;
class SolarObject;
class TovraDoc;

// Whether two places name the same state, province and town (address, zip code and region aside;
// letter case aside, as the towns table compares them).
bool SamePlace(const AddressData& a, const AddressData& b);

// Whether item is a building whose place and climate a building page sets (page kinds "Building",
// "Building_heating", "Pyrx_Building").
bool IsPlacedBuilding(const SolarObject& item);

// Gives every building of doc's sub-projects (but skip, which may be null) the project's place:
// state, province and town, each under the name the item already spells it with (a flue building
// "STATE", "COUNTRY", "TOWN", the others "state", "country", "town"), and every value of the town's
// row in the towns table that the item holds (altitude, outside temperatures, coordinates ...); a
// sub-project that keeps a TOWN of its own gets the town too; a heated building's design power
// follows its new design temperature (WorkOutHeatedBuildingPower). A place without a state is looked for
// in every state. False, and nothing changed, when the place names no town or the towns table holds
// none of that name: the buildings keep the place whose climate they hold, and the calculation
// report says that the climate comes from another town than the project's.
bool ApplyProjectPlace(TovraDoc& doc, const SolarObject* skip = nullptr);

// A building just made from the catalogue (dropped from the catalogue tree) stands where the project
// stands: it takes the project's place as ApplyProjectPlace gives it to every building, and a heated
// building's design power follows the design temperature of that town (WorkOutHeatedBuildingPower).
// False, the building keeping the place its catalogue item gives it, when item is no building or
// the project's place names no town of the towns table.
bool GiveBuildingTheProjectPlace(TovraDoc& doc, SolarObject& item);

// A heated building's design heating power from what it loses at the design temperatures, as its
// page works it out: POW_HEAT = UG x SUP_DISP_EDIFICIO x (TEMP_EDIFICIO - proj_temp) (W, with
// W/(m2 K), m2 and K), written "%g" where the building holds its power (in any case) or appended.
// False, nothing written, when one of the four is missing or no number, or the power is not above 0.
bool WorkOutHeatedBuildingPower(Vars& building);

// The town's row of the towns table: in state, else (no state given) in the first state that has a
// town of that name. False, row unchanged, when the table holds none.
bool FindTownRow(const std::wstring& state, const std::wstring& town, Vars& row);

// The sentence that refuses to calculate a building (its variables as the calculation reads them)
// whose town the towns table lacks: its climate is no town's the building names (a page that typed
// it left the previous town's). In the program's language, naming the town (and its state). False
// when the town is in the table, when no town is named, or when the building's climate is typed by
// hand ("manual" "true"): then the climate used is the one the building holds.
bool UnknownTownRefusal(const Vars& building, std::wstring& sentence);
