#include "catalogue/ItemValues.h"

#include "core/Strings.h"

#include <cwctype>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace
{

// A design key and the page kind it is spelt so for ("" for every kind).
struct Spelling {
    const wchar_t* kind;
    const wchar_t* key;
};

// The design keys the program reads in a spelling that is not the catalogue's upper case. Those of
// one page kind come first: a flue building's page reads its outside design temperature, altitude
// and air temperature in upper case, every other reader in the workbooks' lower case.
constexpr Spelling kSpellings[] = {
    {L"Pyrx_Building", L"PROJ_TEMP"},
    {L"Pyrx_Building", L"SEA_LEVEL"},
    {L"Pyrx_Building", L"AIR_TEMPERATURE"},
    // A building's place and the figures of its town.
    {L"", L"state"},
    {L"", L"country"},
    {L"", L"town"},
    {L"", L"proj_temp"},
    {L"", L"sea_level"},
    {L"", L"air_temperature"},
    // Hot-water loads: temperatures, units, target and the month's volumes.
    {L"", L"tempACS"},
    {L"", L"tempAfredda"},
    {L"", L"numerounita"},
    {L"", L"numPersone"},
    {L"", L"frazioneF"},
    {L"", L"gennaio"},
    {L"", L"febbraio"},
    {L"", L"marzo"},
    {L"", L"aprile"},
    {L"", L"maggio"},
    {L"", L"giugno"},
    {L"", L"luglio"},
    {L"", L"agosto"},
    {L"", L"settembre"},
    {L"", L"ottobre"},
    {L"", L"novembre"},
    {L"", L"dicembre"},
    {L"", L"annuale"},
    // Heating loads.
    {L"", L"tempMandata"},
    {L"", L"ggRisc1"},
    {L"", L"ggRisc2"},
    {L"", L"ggRisc3"},
    {L"", L"ggRisc4"},
    {L"", L"ggRisc5"},
    {L"", L"ggRisc6"},
    {L"", L"ggRisc7"},
    {L"", L"ggRisc8"},
    {L"", L"ggRisc9"},
    {L"", L"ggRisc10"},
    {L"", L"ggRisc11"},
    {L"", L"ggRisc12"},
    // Solar collectors: the field's count and orientation.
    {L"", L"numColl1"},
    {L"", L"inclinazColl1"},
    {L"", L"supAngAzim1"},
    {L"", L"supOrientamento1"},
    // Boiler cascades.
    {L"", L"filterFamy"},
    {L"", L"filterType"},
    {L"", L"nmaxGen"},
    {L"", L"tollGen"},
    // Air ducts, their rooms and stores' coils.
    {L"", L"tipo_calcolo"},
    {L"", L"H_ambiente"},
    {L"", L"L_ambiente"},
    {L"", L"L_canale"},
    {L"", L"dist_min_pareti"},
    {L"", L"dist_par_ab"},
    {L"", L"fasce_simmetriche"},
    {L"", L"h_min_suolo"},
    {L"", L"h_suolo_ab"},
    {L"", L"n_fasce"},
    {L"", L"vel_Max_fori"},
    {L"", L"S_Hin"},
    {L"", L"S_Hout"},
    {L"", L"iPiano"},
};

// The names of a building's place: the columns of the towns table and the town's climate.
constexpr const wchar_t* kPlaceKeys[] = {L"state",     L"region",          L"country",    L"town",       L"latitude",
                                         L"longitude", L"air_temperature", L"proj_temp",  L"sea_level",  L"ca",
                                         L"gradi_g",   L"dt_risc_calc",    L"load_month", L"load_hours", L"Tn_med",
                                         L"Tn_estr",   L"Tx_med",          L"Tx_estr",    L"Tmed",       L"Radiaz",
                                         L"UR_min",    L"UR_max",          L"V_med"};

// The design choices beside the place: a duct's geometry and fittings, a collector field's.
constexpr const wchar_t* kDesignChoices[] = {
    L"ALTEZZA",   L"SVILUPPO",     L"SPOST",         L"ALTEZZA_HI",  L"SVILUPPO1",       L"SVILUPPO2",
    L"SVILUPPO3", L"ENABLE_SPOST", L"QTYELEM_C0",    L"QTYELEM_C1",  L"QTYELEM_C2",      L"QTYELEM_C3",
    L"numColl1",  L"MAXNUMCOLL",   L"inclinazColl1", L"supAngAzim1", L"supOrientamento1"};

bool sameLetters(const std::wstring& name, const wchar_t* key)
{
    size_t k = 0;
    for (; k < name.size() && key[k]; ++k)
        if (std::towupper(name[k]) != std::towupper(key[k]))
            return false;
    return k == name.size() && !key[k];
}

std::wstring folded(const std::wstring& name)
{
    std::wstring out(name);
    for (wchar_t& ch : out)
        ch = static_cast<wchar_t>(std::towupper(ch));
    return out;
}

} // namespace

std::wstring DesignKey(const std::wstring& kind, const std::wstring& name)
{
    const wchar_t* general = nullptr;
    for (const Spelling& s : kSpellings) {
        if (!sameLetters(name, s.key))
            continue;
        if (s.kind[0] == L'\0') {
            if (!general)
                general = s.key;
        } else if (kind == s.kind) {
            return s.key;
        }
    }
    return general ? std::wstring(general) : name;
}

Vars DesignValues(const Vars& catalogueItem)
{
    const std::wstring* kindValue = catalogueItem.FindNoCase(L"SOLAR_WIZ_CALC");
    const std::wstring kind = kindValue ? *kindValue : std::wstring();
    Vars out;
    out.names.reserve(catalogueItem.names.size());
    out.values.reserve(catalogueItem.names.size());
    std::unordered_map<std::wstring, size_t> at;
    for (size_t i = 0; i < catalogueItem.names.size(); ++i) {
        const std::wstring& name = catalogueItem.names[i];
        if (name.empty())
            continue;
        const std::wstring key = DesignKey(kind, name);
        // One entry per key: a later spelling of the same name gives its value to the first.
        const auto [found, added] = at.emplace(folded(key), out.names.size());
        if (!added) {
            out.values[found->second] = catalogueItem.values[i];
            continue;
        }
        out.names.push_back(key);
        out.values.push_back(catalogueItem.values[i]);
    }
    return out;
}

bool IsPlaceKey(const std::wstring& key)
{
    for (const wchar_t* place : kPlaceKeys)
        if (sameLetters(key, place))
            return true;
    return false;
}

bool IsDesignChoice(const std::wstring& key)
{
    if (IsPlaceKey(key))
        return true;
    for (const wchar_t* choice : kDesignChoices)
        if (sameLetters(key, choice))
            return true;
    return false;
}

int TakeLackingValues(Vars& own, const Vars& designValues)
{
    std::unordered_map<std::wstring, size_t> held;
    for (size_t i = 0; i < own.names.size(); ++i)
        held.emplace(folded(own.names[i]), i);
    int taken = 0;
    for (size_t i = 0; i < designValues.names.size(); ++i) {
        const std::wstring& name = designValues.names[i];
        if (name.empty() || !held.emplace(folded(name), own.names.size()).second)
            continue;
        own.names.push_back(name);
        own.values.push_back(designValues.values[i]);
        ++taken;
    }
    return taken;
}

void TakeModelValues(Vars& own, const Vars& designValues, bool keepChoices, const Vars* oldModel)
{
    // The item keeps its place when it names a town of its own, and every other design choice it
    // holds.
    const std::wstring* town = own.FindNoCase(L"town");
    const bool placed = keepChoices && town && !Trim(*town).empty();
    const auto kept = [&](const std::wstring& key) {
        if (!keepChoices || !IsDesignChoice(key))
            return false;
        if (IsPlaceKey(key))
            return placed;
        const std::wstring* held = own.FindNoCase(key);
        return held && !Trim(*held).empty();
    };
    // Every entry of the item by its name in any case: the first (the one every reader finds)
    // takes the model's value and the key's spelling, the other spellings go.
    std::unordered_map<std::wstring, std::vector<size_t>> at;
    for (size_t i = 0; i < own.names.size(); ++i)
        at[folded(own.names[i])].push_back(i);
    std::vector<bool> dropped(own.names.size(), false);
    bool anyDropped = false;
    for (size_t i = 0; i < designValues.names.size(); ++i) {
        const std::wstring& key = designValues.names[i];
        if (key.empty() || kept(key))
            continue;
        std::vector<size_t>& entries = at[folded(key)];
        if (entries.empty()) {
            entries.push_back(own.names.size());
            own.names.push_back(key);
            own.values.push_back(designValues.values[i]);
            dropped.push_back(false);
            continue;
        }
        own.names[entries.front()] = key;
        own.values[entries.front()] = designValues.values[i];
        for (size_t k = 1; k < entries.size(); ++k)
            dropped[entries[k]] = anyDropped = true;
        entries.resize(1);
    }
    // What only the old model defined goes with it.
    if (oldModel) {
        std::unordered_map<std::wstring, bool> defined;
        for (const std::wstring& name : designValues.names)
            defined.emplace(folded(name), true);
        for (const std::wstring& name : oldModel->names) {
            const std::wstring key = folded(name);
            if (name.empty() || defined.count(key) || kept(name))
                continue;
            const auto entries = at.find(key);
            if (entries == at.end())
                continue;
            for (size_t k : entries->second)
                if (k < dropped.size())
                    dropped[k] = anyDropped = true;
        }
    }
    if (!anyDropped)
        return;
    size_t left = 0;
    for (size_t i = 0; i < own.names.size(); ++i) {
        if (dropped[i])
            continue;
        if (left != i) {
            own.names[left] = std::move(own.names[i]);
            own.values[left] = std::move(own.values[i]);
        }
        ++left;
    }
    own.names.resize(left);
    own.values.resize(left);
}
