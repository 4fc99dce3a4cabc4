#pragma once
// The person form ("Data/Gui/PersonDlg.xml") as the person dialog and the persons register window
// show a person: its type list, its state -> province -> town chain and its text cells.

#include "catalogue/CommonDb.h"
#include "document/project/Persons.h"
#include "gridforms/model/PlaceChoices.h"

#include <string>

class CGridWnd;

namespace registersui
{

// The person form's place cells: "statoAnag", "provAnag", "locAnag".
const PlaceCellIds& PersonPlaceCells();
// The six person types (texts 891 to 896), each followed by "\n".
std::wstring PersonTypeList();

// Shows person in the form, with no event reaching the form's owner: the type cell lists the six
// types with the person's type chosen; the state cell lists the catalogue's states, the first
// chosen, then the person's state when it has one; every other cell of the person shows its field,
// an empty field as an empty cell (nothing stays of a person shown before); the province and town
// cells list the provinces of the state shown and the towns of the state and province shown.
void ShowPersonForm(CGridWnd& form, const PersonData& person, CommonDb& db);

} // namespace registersui
