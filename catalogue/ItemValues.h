#pragma once
// What a catalogue item brings to an item of a design: its properties under the keys the program
// reads them by (its design keys), and the two ways they meet the values an item already holds.
//
// The catalogue keeps every property name in upper case (its import writes the workbook's column
// titles so: "PROJ_TEMP", "TEMPACS", "FRAZIONEF"). The pages, the calculations and the project files
// read an item's values by its design keys, some in lower or mixed case ("proj_temp", "tempACS",
// "frazioneF", as the workbooks write them), and one page reads a key in another case than the rest
// (a flue building's page reads its outside design temperature as "PROJ_TEMP"). DesignKey gives the
// one spelling per page kind; a name it does not know keeps the catalogue's spelling (which every
// reader of such a name reads, in any case). Whatever makes an item from a catalogue item (a drop
// from the catalogue tree, a model chosen on a page or in the placement list, a project that holds
// only an item's catalogue reference, a calculation completing an item) goes through
// DesignValues, so no reader has to know how the catalogue spells a name.

#include "core/Vars.h"

#include <string>

// The design key of the catalogue property name for an item of the page kind (its SOLAR_WIZ_CALC;
// "" when it has none): the spelling that kind's page and the calculations read; name itself when
// the program reads it as the catalogue spells it.
std::wstring DesignKey(const std::wstring& kind, const std::wstring& name);

// The catalogue item's properties under the design keys of its own page kind (its SOLAR_WIZ_CALC),
// in its order. Entries whose name is empty are left out.
Vars DesignValues(const Vars& catalogueItem);

// Whether key belongs to a building's place rather than to its model: its state, province and town,
// and the figures of the town's row in the towns table (the outside design temperature, the
// altitude, the position, the climatic zone ...), compared without regard to case.
bool IsPlaceKey(const std::wstring& key);

// Whether key is a value a designer gives the item of a model, which a catalogue item holds at most
// as the value an item starts with: a duct's lengths and rise, its offset and the counts of its
// fittings, a collector field's tilt, azimuth and counts, and a building's place (IsPlaceKey).
// Another model chosen keeps it where the item holds it (TakeModelValues).
bool IsDesignChoice(const std::wstring& key);

// An item made from its catalogue item, or a calculation completing an item: every design value
// the item lacks (no entry of that name in any case) is taken from designValues, appended in their
// order; the values the item holds stay as they are, an empty one included (it is the designer's,
// refused where a number is read). Returns how many were taken.
int TakeLackingValues(Vars& own, const Vars& designValues);

// Another model chosen for an item: every value the model defines replaces the item's under its
// design key (another spelling of the same name goes); the values the model does not define stay (a
// collector's tilt, azimuth and count, a pipe's lengths). With keepChoices the item keeps its
// design choices (IsDesignChoice) where it holds them, not empty, rather than take the catalogue
// item's starting values: its place whole where it names a town of its own. With
// oldModel (the design values of the model the item was of), what that model defined and the new
// one does not goes with the old model (a mixture's name when water is chosen).
void TakeModelValues(Vars& own, const Vars& designValues, bool keepChoices, const Vars* oldModel = nullptr);
