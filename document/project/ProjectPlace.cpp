#include "document/project/ProjectPlace.h"

#include "catalogue/ClimateKeys.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Towns.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/texts/TownIsNotIn.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/ProjectHeader.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"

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

bool ApplyProjectPlace(TovraDoc& doc, const SolarObject* skip)
{
    const AddressData& place = doc.info.edificio.place;
    Vars row;
    if (place.town.empty() || !loadRow(place, row)) {
        WriteLog(L"The project's town \"{}\" is not in the towns table: its buildings keep their own place",
                 place.town);
        return false;
    }
    const std::wstring state = row.Get(keys::kState, place.state);
    const std::wstring country = row.Get(keys::kCountry, place.country);
    const std::wstring town = row.Get(keys::kTown, place.town);
    for (const auto& sub : doc.subProjects) {
        if (!sub)
            continue;
        if (const int at = sub->projectVars.IndexOfNoCase(L"TOWN"); at >= 0)
            sub->projectVars.values[size_t(at)] = town;
        for (SolarObject* item : sub->items) {
            if (!item || item == skip || !IsPlacedBuilding(*item))
                continue;
            Vars& vars = item->varsDbObj;
            const Vars before(vars);
            const bool upper = pageKind(*item) == L"Pyrx_Building";
            const std::pair<const wchar_t*, const std::wstring*> names[] = {
                {upper ? L"STATE" : keys::kState, &state},
                {upper ? L"COUNTRY" : keys::kCountry, &country},
                {upper ? L"TOWN" : keys::kTown, &town}};
            for (const auto& [name, value] : names) {
                if (const int at = vars.IndexOfNoCase(name); at >= 0)
                    vars.values[size_t(at)] = *value;
                else
                    vars.Set(name, *value);
            }
            // The town's own figures, where the building holds them (a flue building's altitude
            // and outside temperatures; a solar building's climate is worked out from its town
            // before each calculation).
            for (size_t i = 0; i < row.names.size(); ++i) {
                const std::wstring& column = row.names[i];
                if (EqualsNoCase(column, keys::kState) || EqualsNoCase(column, keys::kCountry) ||
                    EqualsNoCase(column, keys::kTown) || EqualsNoCase(column, L"region"))
                    continue;
                if (const int at = vars.IndexOfNoCase(column); at >= 0)
                    vars.values[size_t(at)] = row.values[i];
            }
            // The building's data changed: the results, the quote and the drawing made from them
            // are out of date, as after a change on its page.
            if (vars.names != before.names || vars.values != before.values) {
                sub->dataChanged = 1;
                NoteDesignEdit(*sub, DesignEdit::ValuesChanged);
            }
        }
    }
    return true;
}
