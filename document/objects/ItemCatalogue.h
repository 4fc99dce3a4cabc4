#pragma once
// The catalogue values of a placed item, under the keys the program reads them by
// (catalogue/ItemValues.h): what an item dropped from the catalogue tree holds of its own, what a
// calculation takes for the values an item lacks.

#include "core/Vars.h"

class CommonDb;
class SolarObject;

// The values of the catalogue item the item's design object was made from (its variables as the
// scene's factory read them), under design keys; empty without a design object.
Vars PlacedCatalogueValues(const SolarObject& item);

// The item's catalogue item under design keys: the one of its own MANUFACTURER and NAME when it
// names one (read from the catalogue: the design object's variables may hold what the item's
// placing gave it, and another model's when one was chosen on its page), else, while it names
// none, the one its design object was made from. Empty for an item whose model the calculation chooses (a reserved
// NAME) and for a NAME the catalogue lacks. Nothing is added to the item.
Vars ItemCatalogueValues(CommonDb& db, const SolarObject& item);
// The same for the item holding own in place of its own values (a page's values before they are
// stored).
Vars ItemCatalogueValues(CommonDb& db, const Vars& own, const SolarObject& item);

// An item made from its catalogue item (dropped from the catalogue tree): its own values take what
// they lack of PlacedCatalogueValues, its own stay. Returns how many were taken.
int GiveItemItsCatalogueValues(SolarObject& item);
