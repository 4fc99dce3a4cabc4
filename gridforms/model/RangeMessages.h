#pragma once
// What a window says of a value the physical ranges refuse (core/PhysicalRanges.h), in the
// program's language, naming where the designer sees the value: the page of the calculation's
// pages and the row of that page, as the windows show them; an item no page shows by its name and
// the value's key; the sub-project's own data as such.

#include "core/PhysicalRanges.h"

#include <string>

// A page of the calculation's pages (a form definition file) as far as the message needs it: its
// title text and, for a key, the label of the row its cell stands on (the nearest static cell to
// the left of the key's cell on its first row), both in the program's language; "" where the page
// has none. False when the file cannot be read.
bool ReadPageRowLabel(const std::wstring& pagePath, const std::wstring& key, std::wstring& pageTitle,
                      std::wstring& rowLabel);

// The one sentence of a refused value for a window: "Pagina «Camino : Canna X», riga «Altezza»: il
// valore -3 m è fuori dal suo intervallo: da 0.01 a 500 m." The item's page is read from
// Data/Gui/DlgObjType/<page>.xml under the program folder; without it the item's name and the key.
// "" when the fault holds nothing.
std::wstring InputRangeMessage(const InputRangeFault& fault);
