#include "document/project/InputRanges.h"

#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "core/SubProjectTypes.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <fmt/xchar.h>

namespace
{

// The value of the first name equal without regard to case; false when none (the set is not
// changed).
bool peek(const Vars& vars, const wchar_t* name, std::wstring& value)
{
    // Names of another length are never equal: only those of the same are compared letter by
    // letter (an item's look-ups during its check walk its tens of names each time).
    const size_t length = std::wcslen(name);
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring& n = vars.names[i];
        if (n.size() != length)
            continue;
        size_t k = 0;
        while (k < n.size() && name[k] && std::towupper(n[k]) == std::towupper(name[k]))
            ++k;
        if (k == n.size() && !name[k]) {
            value = vars.values[i];
            return true;
        }
    }
    return false;
}

// The first fault of one set of variables; not Found() when none.
InputRangeFault checkVars(const Vars& vars, const std::wstring& group, const ItemValueLookup& item)
{
    InputRangeFault out;
    for (size_t i = 0; i < vars.names.size(); ++i) {
        out.fault = FindPhysicalFault(vars.names[i], vars.values[i], group, item);
        if (out.fault.Found()) {
            out.key = vars.names[i];
            out.value = Trim(vars.values[i]);
            return out;
        }
    }
    return out;
}

// The item's name as the windows show it: in the program's language where the item has such a
// name, else its name, from its own set, its catalogue set or the name it was chosen by (an item
// just placed may hold an empty NAME of its own).
std::wstring itemName(const SolarObject& item, const ItemValueLookup& lookup)
{
    std::wstring value;
    const std::wstring localName = L"NAME." + LanguageCode();
    for (const std::wstring& key : {localName, std::wstring(L"NAME")}) {
        if (peek(item.varsDbObj, key.c_str(), value) && !Trim(value).empty())
            return Trim(value);
        if (item.object && peek(item.object->vars, key.c_str(), value) && !Trim(value).empty())
            return Trim(value);
    }
    return !Trim(item.name_select).empty() ? Trim(item.name_select) : Trim(lookup(L"NAME"));
}

// The look-up of an item's values as the calculation reads them: its entry is the design object's
// set with the item's catalogue set over it (BuildItemEntry), so a name the catalogue set holds is
// read from it, any other from the design object (an item just placed holds its values there).
ItemValueLookup itemLookup(const SolarObject* item)
{
    return [item](const wchar_t* name) {
        std::wstring value;
        if (!peek(item->varsDbObj, name, value) && item->object)
            peek(item->object->vars, name, value);
        return value;
    };
}

bool blank(const std::wstring& value)
{
    return value.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

bool groupHolds(const std::wstring& group, const wchar_t* kind)
{
    return ToUpper(group).find(kind) != std::wstring::npos;
}

// An empty value the calculation reads as a choice of its own rather than as 0, and reads only
// where the choice applies: an air-handling unit's pressure (DP_RISC, DP_RAFF), read only of a second
// unit a duct is balanced against, which the duct calculation refuses without it naming it; a
// generator's cooling efficiency (EER_MAX), whose absence lets its curve give it; a hot-water
// load's energy of each month in kWh (kwhmese1 to 12), which the run works out from the load's
// demand when the first month's is left empty (the preparation writes them blank itself), but reads
// as typed, each month's, once the first is typed. None is refused nor said.
bool emptyValueIsAChoice(const std::wstring& group, const std::wstring& name, const ItemValueLookup& lookup)
{
    if (groupHolds(group, L"UTA") && (EqualsNoCase(name, L"DP_RISC") || EqualsNoCase(name, L"DP_RAFF")))
        return true;
    if (groupHolds(group, L"LOAD_ACS") && name.size() > 7 && EqualsNoCase(name.substr(0, 7), L"kwhmese") &&
        name.find_first_not_of(L"0123456789", 7) == std::wstring::npos)
        return lookup && blank(lookup(L"kwhmese1"));
    return (groupHolds(group, L"HEATPUMP") || groupHolds(group, L"HEATER")) && EqualsNoCase(name, L"EER_MAX");
}

// What the calculation takes for an empty value of name, of an item of group (or of the
// sub-project's own variables, group ""), in English; "" when it takes nothing, and the value is
// refused. sized: the value is a count or a size the calculation works out, which a quote bills and
// a report prints as the calculation gave it.
std::wstring emptyValueTaken(const SolarDoc& sub, const std::wstring& group, const std::wstring& name, bool& sized)
{
    sized = false;
    // A solar plant's collectors left without a count: the calculation sizes the field.
    if (groupHolds(group, L"SOLARCOLL") && EqualsNoCase(name, L"numColl1") && sub.typeKey == subtype::kSolar) {
        sized = true;
        return L"the calculation sizes the collector field";
    }
    if (groupHolds(group, L"BOILER_TARQ")) {
        // The cascade's own power, else the project's two requirements together, which the
        // preparation of a run works out from its hot-water load (LOAD_ACS) and its building's
        // heating need (BUILDING): without either, nothing is asked of the cascade.
        if (EqualsNoCase(name, L"webPowerTOT")) {
            for (const SolarObject* item : sub.items) {
                if (!item)
                    continue;
                const std::wstring itemGroup = itemLookup(item)(L"GROUP");
                if (EqualsNoCase(itemGroup, L"LOAD_ACS") || EqualsNoCase(itemGroup, L"BUILDING"))
                    return L"the cascade is chosen for the requirements the project's loads give (webPowerACS + "
                           L"webPowerRIS)";
            }
            return std::wstring();
        }
    }
    return std::wstring();
}

// Each name of vars whose value is empty or blank where the calculation reads a number: each(index,
// what the calculation takes for it, "" when nothing, whether it is a value the calculation sizes)
// until each gives false. shadow: a set read before vars (the item's own over its design object's),
// whose names are not vars' to give.
template <typename Each>
void forEachEmptyNumber(const SolarDoc& sub, const Vars& vars, const Vars* shadow, const std::wstring& group,
                        const ItemValueLookup& lookup, Each each)
{
    for (size_t i = 0; i < vars.names.size(); ++i) {
        if (!blank(vars.values[i]))
            continue;
        std::wstring shadowed;
        if (shadow && peek(*shadow, vars.names[i].c_str(), shadowed))
            continue;
        if (!IsReadAsNumber(vars.names[i], group, lookup) || emptyValueIsAChoice(group, vars.names[i], lookup))
            continue;
        bool sized = false;
        const std::wstring taken = emptyValueTaken(sub, group, vars.names[i], sized);
        if (!each(i, taken, sized))
            return;
    }
}

// The first value of vars left empty where a number is read and nothing is taken for it: by a
// calculation, what it takes for it; by a quote or a report, a count or a size the calculation
// would size (they have nothing to bill or print for it). The value is kept as it stands.
InputRangeFault checkEmpty(const SolarDoc& sub, const Vars& vars, const Vars* shadow, const std::wstring& group,
                           const ItemValueLookup& lookup, InputUse use)
{
    InputRangeFault out;
    forEachEmptyNumber(sub, vars, shadow, group, lookup, [&](size_t i, const std::wstring& taken, bool sized) {
        if (!taken.empty() && !(use == InputUse::Reading && sized))
            return true;
        out.key = vars.names[i];
        out.value = vars.values[i];
        out.fault = EmptyNumberFault();
        return false;
    });
    return out;
}

// The most units a boiler cascade may have, as its calculation takes them: the cascade item's
// nmaxGen when it is a whole number from 1 to 10, else 4.
int cascadeMostUnits(const ItemValueLookup& cascade)
{
    double most = 0;
    if (ReadNumberText(Trim(cascade(L"nmaxGen")), most) && most >= 1 && most <= 10 && most == std::floor(most))
        return static_cast<int>(most);
    return 4;
}

// The chosen cascade of a boiler cascade's case, as its quote bills it: each model the calculation
// added to the case (an item with a newElemQuery) bills its NUMGEN units, which the calculation
// chose from 1 to the cascade's nmaxGen for all of its models together. The first model whose units
// are not a whole number from 1 to what the cascade leaves for it (its nmaxGen less the units of the
// models before it) is the fault; a value its own range refuses is left to that range. Not Found()
// without a cascade item (GROUP BOILER_TARQ on its design object) or without models.
InputRangeFault cascadeUnitsFault(const SolarDoc& sub)
{
    InputRangeFault out;
    const SolarObject* cascade = nullptr;
    for (const SolarObject* item : sub.items)
        if (item && item->object && EqualsNoCase(item->object->vars.GetText(L"GROUP"), L"BOILER_TARQ")) {
            cascade = item;
            break;
        }
    if (!cascade)
        return out;
    const int most = cascadeMostUnits(itemLookup(cascade));
    int before = 0;
    for (const SolarObject* item : sub.items) {
        if (!item || item == cascade)
            continue;
        const ItemValueLookup lookup = itemLookup(item);
        if (blank(lookup(L"newElemQuery")))
            continue;
        const std::wstring text = Trim(lookup(L"NUMGEN"));
        double units = 0;
        if (!ReadNumberText(text, units) || units != std::floor(units))
            continue; // refused by NUMGEN's own range
        const int left = most - before;
        if (units < 1 || units > left) {
            out.fault.kind = PhysicalFault::Kind::Outside;
            out.fault.lowest = 1;
            out.fault.highest = std::max(left, 1);
            out.fault.whole = true;
            out.fault.text =
                before == 0
                    ? fmt::format(L"is outside its range (a whole number from 1 to {}, the cascade's NMAXGEN)", most)
                    : fmt::format(L"is outside its range (a whole number from 1 to {}: the cascade takes at most "
                                  L"NMAXGEN = {} units and its models before it take {})",
                                  std::max(left, 1), most, before);
            out.key = L"NUMGEN";
            out.value = text;
            out.itemName = itemName(*item, lookup);
            out.itemId = static_cast<int>(item->id);
            out.page = Trim(lookup(L"SOLAR_WIZ_CALC"));
            return out;
        }
        before += static_cast<int>(units);
    }
    return out;
}

} // namespace

InputRangeFault FindInputRangeFault(const SolarDoc& sub, InputUse use)
{
    InputRangeFault found = checkVars(sub.projectVars, L"", nullptr);
    if (!found.Found())
        found = checkEmpty(sub, sub.projectVars, nullptr, L"", nullptr, use);
    if (found.Found()) {
        found.ofProject = true;
        return found;
    }
    for (const SolarObject* item : sub.items) {
        if (!item)
            continue;
        const ItemValueLookup lookup = itemLookup(item);
        const std::wstring group = lookup(L"GROUP");
        found = checkVars(item->varsDbObj, group, lookup);
        if (!found.Found() && item->object)
            found = checkVars(item->object->vars, group, lookup);
        if (!found.Found())
            found = checkEmpty(sub, item->varsDbObj, nullptr, group, lookup, use);
        if (!found.Found() && item->object)
            found = checkEmpty(sub, item->object->vars, &item->varsDbObj, group, lookup, use);
        if (!found.Found())
            found.fault = FindPhysicalOrderFault(group, lookup);
        if (found.Found()) {
            found.itemName = itemName(*item, lookup);
            found.itemId = static_cast<int>(item->id);
            found.page = Trim(lookup(L"SOLAR_WIZ_CALC"));
            return found;
        }
    }
    return cascadeUnitsFault(sub);
}

std::wstring InputRangeText(const InputRangeFault& fault)
{
    if (!fault.Found())
        return std::wstring();
    const std::wstring object = fault.ofProject ? std::wstring(L"the project's data")
                                                : fmt::format(L"item \"{}\" (id {})", fault.itemName, fault.itemId);
    if (fault.fault.kind == PhysicalFault::Kind::Order)
        return L"input error: " + object + L": " + fault.fault.text;
    if (fault.fault.kind == PhysicalFault::Kind::Empty)
        return L"input error: " + object + L": " + fault.key + L" = \"" + fault.value + L"\" " + fault.fault.text;
    return L"input error: " + object + L": " + fault.key + L" = " + fault.value + L" " + fault.fault.text;
}

std::wstring FindInputRangeError(const SolarDoc& sub, InputUse use)
{
    return InputRangeText(FindInputRangeFault(sub, use));
}

std::vector<InputDefault> FindInputDefaults(const SolarDoc& sub)
{
    std::vector<InputDefault> out;
    auto collect = [&out](const SolarObject* item, const Vars& vars, const std::wstring& itemName) {
        return [&out, item, &vars, itemName](size_t i, const std::wstring& taken, bool) {
            if (!taken.empty())
                out.push_back({item == nullptr, itemName, item ? static_cast<int>(item->id) : 0, vars.names[i], taken});
            return true;
        };
    };
    forEachEmptyNumber(sub, sub.projectVars, nullptr, L"", nullptr, collect(nullptr, sub.projectVars, L""));
    for (const SolarObject* item : sub.items) {
        if (!item)
            continue;
        const ItemValueLookup lookup = itemLookup(item);
        const std::wstring group = lookup(L"GROUP");
        const std::wstring name = itemName(*item, lookup);
        forEachEmptyNumber(sub, item->varsDbObj, nullptr, group, lookup, collect(item, item->varsDbObj, name));
        if (item->object)
            forEachEmptyNumber(sub, item->object->vars, &item->varsDbObj, group, lookup,
                               collect(item, item->object->vars, name));
    }
    return out;
}

std::wstring InputDefaultText(const InputDefault& taken)
{
    const std::wstring object = taken.ofProject ? std::wstring(L"the project's data")
                                                : fmt::format(L"item \"{}\" (id {})", taken.itemName, taken.itemId);
    return object + L": " + taken.key + L" is empty, so " + taken.taken;
}

InputRangeFault FindStoredResultFault(const SolarDoc& sub, const CaseMap& results, const StoredFaultOf& faultOf)
{
    auto check = [&faultOf](int key, const Vars& vars) {
        InputRangeFault out;
        for (size_t i = 0; i < vars.names.size(); ++i) {
            out.fault = faultOf(key, vars.names[i], vars.values[i], vars);
            if (out.fault.Found()) {
                out.key = vars.names[i];
                out.value = vars.values[i];
                return out;
            }
        }
        return out;
    };
    InputRangeFault found;
    if (const Vars* project = results.Find(0))
        found = check(0, *project);
    if (found.Found()) {
        found.ofProject = true;
        return found;
    }
    for (const SolarObject* item : sub.items) {
        if (!item || item->id == 0)
            continue;
        const Vars* entry = results.Find(static_cast<int>(item->id));
        if (!entry)
            continue;
        found = check(static_cast<int>(item->id), *entry);
        if (found.Found()) {
            const ItemValueLookup lookup = itemLookup(item);
            found.itemName = itemName(*item, lookup);
            found.itemId = static_cast<int>(item->id);
            return found;
        }
    }
    return found;
}

InputRangeFault FindStoredNumberFault(const SolarDoc& sub, const CaseMap& results,
                                      const std::function<bool(int key, const std::wstring& name)>& readsNumber)
{
    return FindStoredResultFault(
        sub, results, [&readsNumber](int key, const std::wstring& name, const std::wstring& value, const Vars&) {
            return readsNumber(key, name) ? FindNumberFault(value) : PhysicalFault{};
        });
}

std::wstring StoredNumberText(const InputRangeFault& fault)
{
    if (!fault.Found())
        return std::wstring();
    const std::wstring object = fault.ofProject ? std::wstring(L"the case's own results")
                                                : fmt::format(L"the results of item \"{}\" (id {})", fault.itemName,
                                                              fault.itemId);
    // The text as the file holds it, quoted, whatever is wrong with it.
    return L"stored result: " + object + L": " + fault.key + L" = \"" + fault.value + L"\" " + fault.fault.text;
}
