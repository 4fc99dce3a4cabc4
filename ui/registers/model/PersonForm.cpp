#include "ui/registers/model/PersonForm.h"

#include "catalogue/Towns.h"
#include "core/Log.h"
#include "gridforms/model/GridForm.h"
#include "ui/registers/model/HeaderForms.h"

#include <algorithm>

namespace registersui
{

const PlaceCellIds& PersonPlaceCells()
{
    static const PlaceCellIds ids{L"statoAnag", L"provAnag", L"locAnag"};
    return ids;
}

std::wstring PersonTypeList()
{
    std::wstring list;
    for (int id = 891; id <= 896; ++id)
        list += GetLanguageString(id) + L"\n";
    return list;
}

void ShowPersonForm(CGridWnd& form, const PersonData& person, CommonDb& db)
{
    QuietFill quiet(form);
    form.SelectChoice(L"typeAnag", std::max(0, person.type - 1), PersonTypeList());
    std::wstring states;
    GetStates(db, states);
    form.SelectChoice(PersonPlaceCells().state, 0, states);
    // Setting a cell by name leaves it as it is for an empty value, so the fields are written to
    // the cells themselves: an empty field empties its cell. The state keeps the first state
    // chosen above when the person has none.
    FillPersonCells(person, [&](const std::wstring& id, const std::wstring& value) {
        GridCell* cell = form.FindCell(id);
        if (!cell || (value.empty() && id == PersonPlaceCells().state))
            return;
        form.CellSetValue(*cell, value);
    });
    FillPlaceLists(form, PersonPlaceCells(), db);
}

} // namespace registersui
