#include "gridforms/model/PlaceChoices.h"

#include "catalogue/Towns.h"
#include "gridforms/model/GridForm.h"

namespace
{

std::wstring provincesOf(CommonDb& db, const std::wstring& state)
{
    std::wstring list;
    GetCountries(db, state, list);
    return list;
}

std::wstring townsOf(CommonDb& db, const std::wstring& state, const std::wstring& province)
{
    std::wstring list;
    GetTowns(db, state, list, province);
    return list;
}

std::wstring valueOf(CGridWnd& grid, const std::wstring& id)
{
    return grid.FindCell(id) ? grid.GetValue(id) : std::wstring();
}

} // namespace

void FillPlaceLists(CGridWnd& grid, const PlaceCellIds& ids, CommonDb& db)
{
    QuietFill quiet(grid);
    const std::wstring state = valueOf(grid, ids.state);
    const std::wstring province = valueOf(grid, ids.province);
    if (GridCell* cell = grid.FindCell(ids.province))
        grid.CellSetChoiceList(*cell, provincesOf(db, state));
    if (GridCell* cell = grid.FindCell(ids.town))
        grid.CellSetChoiceList(*cell, townsOf(db, state, province));
}

bool FollowPlaceChoice(CGridWnd& grid, const PlaceCellIds& ids, const std::wstring& changedId, CommonDb& db)
{
    QuietFill quiet(grid);
    if (changedId == ids.state) {
        grid.SelectChoice(ids.province, 0, provincesOf(db, valueOf(grid, ids.state)));
        return true;
    }
    if (changedId == ids.province) {
        grid.SelectChoice(ids.town, 0, townsOf(db, valueOf(grid, ids.state), valueOf(grid, ids.province)));
        return true;
    }
    return false;
}
