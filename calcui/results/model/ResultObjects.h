#pragma once
// The placed objects and their results as the result fills and the case notes look them up: by a
// design-object variable (GROUP, SOLAR_TYPE), read without adding a name anywhere.

#include "calcui/results/model/ResultVars.h"
#include "core/ItemKeys.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <vector>

namespace results
{

// Placed objects whose design-object variable name equals value, in placing order.
inline std::vector<SolarObject*> ObjectsWhere(const SolarDoc* doc, const wchar_t* name, const wchar_t* value)
{
    std::vector<SolarObject*> out;
    if (!doc)
        return out;
    for (SolarObject* item : doc->items)
        if (item && item->object && ReadText(&item->object->vars.Read(), name) == value)
            out.push_back(item);
    return out;
}

inline int CountWhere(const SolarDoc* doc, const wchar_t* name, const wchar_t* value)
{
    return static_cast<int>(ObjectsWhere(doc, name, value).size());
}

// The result set of an object in case c (null when it has none).
inline const Vars* ResultOf(SolarDoc* doc, int c, const SolarObject* item)
{
    if (!doc || !item || c < 0 || size_t(c) >= doc->resultMaps.size())
        return nullptr;
    return doc->resultMaps[size_t(c)].Find(item->id);
}

// The result set of the first object of a GROUP in case c.
inline const Vars* FirstResultOfGroup(SolarDoc* doc, int c, const wchar_t* group)
{
    const std::vector<SolarObject*> items = ObjectsWhere(doc, keys::kGroup, group);
    return items.empty() ? nullptr : ResultOf(doc, c, items.front());
}

// The calculation inputs of the first object of a GROUP in case c (empty when there are none).
inline Vars FirstInputOfGroup(SolarDoc* doc, int c, const wchar_t* group)
{
    if (!doc || c < 0 || size_t(c) >= doc->inputMaps.size())
        return Vars();
    return doc->GetResultObjectVarsSolar(c, group, 0);
}

// What a solar plant is made of, counted the way its result fills need it.
struct SolarCounts {
    int dhw = 0, pools = 0, heating = 0, heatedBuildings = 0, heatPumps = 0, boilers = 0;
    int collectors = 0, collectorsWithTank = 0, tanks = 0;
};

inline SolarCounts CountSolar(const SolarDoc* doc)
{
    SolarCounts n;
    n.dhw = CountWhere(doc, keys::kGroup, L"LOAD_ACS");
    n.pools = CountWhere(doc, keys::kGroup, L"PISCINA");
    n.heating = CountWhere(doc, keys::kGroup, L"LOAD_RAT") + CountWhere(doc, keys::kGroup, L"LOAD_RBT");
    const std::vector<SolarObject*> buildings = ObjectsWhere(doc, keys::kSolarType, L"BUILDING_HEATING");
    n.heatedBuildings = static_cast<int>(buildings.size());
    if (!buildings.empty() && ReadText(&buildings.front()->varsDbObj, keys::kEnableCalcSolar) == L"FALSE")
        n.heatedBuildings = 0;
    n.heatPumps = CountWhere(doc, keys::kGroup, L"HEATPUMP");
    n.boilers = CountWhere(doc, keys::kGroup, L"BOILER");
    n.collectors = CountWhere(doc, keys::kSolarType, L"SOLARCOLL");
    n.collectorsWithTank = CountWhere(doc, keys::kSolarType, L"SOLARCOLL_TNK");
    n.tanks = CountWhere(doc, keys::kGroup, L"TANK");
    return n;
}

} // namespace results
