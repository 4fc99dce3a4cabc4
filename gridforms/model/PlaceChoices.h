#pragma once
// The place pickers of the forms: three choice cells, state -> province -> town, whose lists follow
// one another from the catalogue's towns. A user's choice of a state gives the province cell the
// provinces of that state (the first one chosen); a choice of a province gives the town cell the
// towns of the state and province (the first one chosen).
//
// A form filled from a record with its events off never runs that chain, so after filling, the
// lists are made from the values the form shows (FillPlaceLists); a person or building opened with
// "Italia" and a province then offers the provinces of Italia and the towns of that province.

#include "catalogue/CommonDb.h"

#include <string>

class CGridWnd;

// The ids of the three cells of one form.
struct PlaceCellIds {
    std::wstring state;
    std::wstring province;
    std::wstring town;
};

// Gives the province cell the provinces of the state the state cell shows and the town cell the
// towns of the state and province shown, without changing any value: a value that is not in its
// new list stays shown. A missing cell is skipped; an empty state gives empty province and town
// lists, an empty province an empty town list. No event reaches the form's owner.
void FillPlaceLists(CGridWnd& grid, const PlaceCellIds& ids, CommonDb& db);

// The chain after a user's choice in cell changedId: the state cell re-lists the provinces and
// selects the first, the province cell re-lists the towns and selects the first (no event reaches
// the owner meanwhile). False, nothing changed, for any other cell.
bool FollowPlaceChoice(CGridWnd& grid, const PlaceCellIds& ids, const std::wstring& changedId, CommonDb& db);
