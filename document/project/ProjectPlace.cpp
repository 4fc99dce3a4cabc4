#include "document/project/ProjectPlace.h"

#include "catalogue/ClimateKeys.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Towns.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/texts/TownIsNotIn.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/ProjectHeader.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"

#include <cmath>
#include <string>

namespace
{

std::wstring pageKind(const SolarObject& item)
{
    const Vars* sets[] = {item.object ? &item.object->vars.Read() : nullptr, &item.varsDbObj};
    for (const Vars* vars : sets)
        if (vars)
            if (const int at = vars->IndexOfNoCase(keys::kSolarWizCalc); at >= 0 && !vars->values[size_t(at)].empty())
                return vars->values[size_t(at)];
    return std::wstring();
}

bool loadRow(const AddressData& place, Vars& row)
{
    return FindTownRow(place.state, place.town, row);
}

// A variable's value whatever the case of its name ("town", "TOWN"), without adding it.
std::wstring valueNoCase(const Vars& vars, const wchar_t* name)
{
    const int at = vars.IndexOfNoCase(name);
    return at < 0 ? std::wstring() : vars.values[static_cast<size_t>(at)];
}

} // namespace

bool FindTownRow(const std::wstring& state, const std::wstring& town, Vars& row)
{
    CommonDb& db = TheCommonDb();
    if (!state.empty())
        return LoadTown(db, row, state, town);
    std::wstring states;
    if (!GetStates(db, states))
        return false;
    for (size_t at = 0; at < states.size();) {
        size_t end = states.find(L'\n', at);
        if (end == std::wstring::npos)
            end = states.size();
        const std::wstring one = states.substr(at, end - at);
        if (!one.empty() && LoadTown(db, row, one, town))
            return true;
        at = end + 1;
    }
    return false;
}

bool UnknownTownRefusal(const Vars& building, std::wstring& sentence)
{
    const std::wstring town = Trim(valueNoCase(building, keys::kTown));
    if (town.empty() || valueNoCase(building, L"manual") == L"true")
        return false;
    const std::wstring state = Trim(valueNoCase(building, keys::kState));
    Vars row;
    if (FindTownRow(state, town, row))
        return false;
    sentence = FormatLanguageString(txt::TownIsNotIn, {state.empty() ? town : town + L" (" + state + L")"});
    return true;
}

bool SamePlace(const AddressData& a, const AddressData& b)
{
    return EqualsNoCase(a.state, b.state) && EqualsNoCase(a.country, b.country) && EqualsNoCase(a.town, b.town);
}

bool IsPlacedBuilding(const SolarObject& item)
{
    const std::wstring kind = pageKind(item);
    return kind == L"Building" || kind == L"Building_heating" || kind == L"Pyrx_Building";
}

namespace
{

// The town of place as the towns table spells it (its row), with its state and province; false
// when the place names no town or the table holds none of that name.
struct TownOfPlace {
    Vars row;
    std::wstring state, country, town;
};
bool townOf(const AddressData& place, TownOfPlace& out)
{
    if (place.town.empty() || !loadRow(place, out.row))
        return false;
    out.state = out.row.Get(keys::kState, place.state);
    out.country = out.row.Get(keys::kCountry, place.country);
    out.town = out.row.Get(keys::kTown, place.town);
    return true;
}

bool isHeatedBuilding(const SolarObject& item)
{
    const std::wstring* type = item.varsDbObj.FindNoCase(keys::kSolarType);
    if (type && !type->empty())
        return *type == L"BUILDING_HEATING";
    return pageKind(item) == L"Building_heating";
}

// Gives one building the place of the town: state, province and town under the names the item
// spells them with, and the figures of the town's row that it holds; a heated building's design
// power follows. True when a value changed.
bool placeBuilding(SolarObject& item, const TownOfPlace& place)
{
    Vars& vars = item.varsDbObj;
    const Vars before(vars);
    const bool upper = pageKind(item) == L"Pyrx_Building";
    const std::pair<const wchar_t*, const std::wstring*> names[] = {
        {upper ? L"STATE" : keys::kState, &place.state},
        {upper ? L"COUNTRY" : keys::kCountry, &place.country},
        {upper ? L"TOWN" : keys::kTown, &place.town}};
    for (const auto& [name, value] : names) {
        if (const int at = vars.IndexOfNoCase(name); at >= 0)
            vars.values[size_t(at)] = *value;
        else
            vars.Set(name, *value);
    }
    // The town's own figures, where the building holds them (a flue building's altitude and
    // outside temperatures; a solar building's climate is worked out from its town before each
    // calculation).
    const Vars& row = place.row;
    for (size_t i = 0; i < row.names.size(); ++i) {
        const std::wstring& column = row.names[i];
        if (EqualsNoCase(column, keys::kState) || EqualsNoCase(column, keys::kCountry) ||
            EqualsNoCase(column, keys::kTown) || EqualsNoCase(column, L"region"))
            continue;
        if (const int at = vars.IndexOfNoCase(column); at >= 0)
            vars.values[size_t(at)] = row.values[i];
    }
    if (isHeatedBuilding(item))
        WorkOutHeatedBuildingPower(vars);
    return vars.names != before.names || vars.values != before.values;
}

} // namespace

bool WorkOutHeatedBuildingPower(Vars& building)
{
    double u = 0, s = 0, inside = 0, outside = 0;
    auto number = [&building](const wchar_t* key, double& value) {
        const std::wstring* text = building.FindNoCase(key);
        return text && ReadNumberText(*text, value);
    };
    if (!number(keys::kUg, u) || !number(L"SUP_DISP_EDIFICIO", s) || !number(keys::kTempEdificio, inside) ||
        !number(keys::kProjTemp, outside))
        return false;
    // The page's rule, in the page's single precision: the power is what the building loses at the
    // design temperatures.
    const float power =
        (static_cast<float>(inside) - static_cast<float>(outside)) * static_cast<float>(u) * static_cast<float>(s);
    if (!(power > 0) || !std::isfinite(power))
        return false;
    const std::wstring text = FormatFloatG(power);
    if (const int at = building.IndexOfNoCase(keys::kPowHeat); at >= 0)
        building.values[size_t(at)] = text;
    else
        building.Set(keys::kPowHeat, text);
    return true;
}

bool GiveBuildingTheProjectPlace(TovraDoc& doc, SolarObject& item)
{
    if (!IsPlacedBuilding(item))
        return false;
    TownOfPlace place;
    if (!townOf(doc.info.edificio.place, place))
        return false;
    placeBuilding(item, place);
    return true;
}

bool ApplyProjectPlace(TovraDoc& doc, const SolarObject* skip)
{
    const AddressData& place = doc.info.edificio.place;
    TownOfPlace town;
    if (!townOf(place, town)) {
        WriteLog(L"The project's town \"{}\" is not in the towns table: its buildings keep their own place",
                 place.town);
        return false;
    }
    for (const auto& sub : doc.subProjects) {
        if (!sub)
            continue;
        if (const int at = sub->projectVars.IndexOfNoCase(L"TOWN"); at >= 0)
            sub->projectVars.values[size_t(at)] = town.town;
        for (SolarObject* item : sub->items) {
            if (!item || item == skip || !IsPlacedBuilding(*item))
                continue;
            // The building's data changed: the results, the quote and the drawing made from them
            // are out of date, as after a change on its page.
            if (placeBuilding(*item, town)) {
                sub->dataChanged = 1;
                NoteDesignEdit(*sub, DesignEdit::ValuesChanged);
            }
        }
    }
    return true;
}
