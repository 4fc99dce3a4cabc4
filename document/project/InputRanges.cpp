#include "document/project/InputRanges.h"

#include "core/PhysicalRanges.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <cwctype>
#include <fmt/xchar.h>

namespace
{

// The value of the first name equal without regard to case; false when none (the set is not
// changed).
bool peek(const Vars& vars, const wchar_t* name, std::wstring& value)
{
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring& n = vars.names[i];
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

// The first fault of one set of variables; "" when none.
std::wstring checkVars(const Vars& vars, const std::wstring& object, const std::wstring& group,
                       const ItemValueLookup& item)
{
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring fault = CheckPhysicalValue(vars.names[i], vars.values[i], group, item);
        if (!fault.empty())
            return L"input error: " + object + L": " + vars.names[i] + L" = " + Trim(vars.values[i]) + L" " + fault;
    }
    return std::wstring();
}

} // namespace

std::wstring FindInputRangeError(const SolarDoc& sub)
{
    std::wstring error = checkVars(sub.projectVars, L"the project's data", L"", nullptr);
    for (const SolarObject* item : sub.items) {
        if (!error.empty())
            break;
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
        const std::wstring object =
            fmt::format(L"item \"{}\" (id {})", lookup(L"NAME").c_str(), static_cast<int>(item->id));
        error = checkVars(item->varsDbObj, object, group, lookup);
        if (error.empty() && item->object)
            error = checkVars(item->object->vars, object, group, lookup);
        if (error.empty()) {
            const std::wstring order = CheckPhysicalOrder(group, lookup);
            if (!order.empty())
                error = L"input error: " + object + L": " + order;
        }
    }
    return error;
}
