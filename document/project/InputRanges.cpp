#include "document/project/InputRanges.h"

#include "core/Globals.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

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

} // namespace

InputRangeFault FindInputRangeFault(const SolarDoc& sub)
{
    InputRangeFault found = checkVars(sub.projectVars, L"", nullptr);
    if (found.Found()) {
        found.ofProject = true;
        return found;
    }
    for (const SolarObject* item : sub.items) {
        if (!item)
            continue;
        // The value the calculation reads: its entry is the design object's set with the item's
        // catalogue set over it (BuildItemEntry), so a name the catalogue set holds is read from
        // it, any other from the design object (an item just placed holds its values there).
        const ItemValueLookup lookup = [item](const wchar_t* name) {
            std::wstring value;
            if (!peek(item->varsDbObj, name, value) && item->object)
                peek(item->object->vars, name, value);
            return value;
        };
        const std::wstring group = lookup(L"GROUP");
        found = checkVars(item->varsDbObj, group, lookup);
        if (!found.Found() && item->object)
            found = checkVars(item->object->vars, group, lookup);
        if (!found.Found())
            found.fault = FindPhysicalOrderFault(group, lookup);
        if (found.Found()) {
            found.itemName = itemName(*item, lookup);
            found.itemId = static_cast<int>(item->id);
            found.page = Trim(lookup(L"SOLAR_WIZ_CALC"));
            return found;
        }
    }
    return found;
}

std::wstring InputRangeText(const InputRangeFault& fault)
{
    if (!fault.Found())
        return std::wstring();
    const std::wstring object = fault.ofProject ? std::wstring(L"the project's data")
                                                : fmt::format(L"item \"{}\" (id {})", fault.itemName, fault.itemId);
    if (fault.fault.kind == PhysicalFault::Kind::Order)
        return L"input error: " + object + L": " + fault.fault.text;
    return L"input error: " + object + L": " + fault.key + L" = " + fault.value + L" " + fault.fault.text;
}

std::wstring FindInputRangeError(const SolarDoc& sub)
{
    return InputRangeText(FindInputRangeFault(sub));
}
