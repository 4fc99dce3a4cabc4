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

// The value of the first name equal without regard to case; "" when none (the set is not changed).
std::wstring peek(const Vars& vars, const wchar_t* name)
{
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring& n = vars.names[i];
        size_t k = 0;
        while (k < n.size() && name[k] && std::towupper(n[k]) == std::towupper(name[k]))
            ++k;
        if (k == n.size() && !name[k])
            return vars.values[i];
    }
    return std::wstring();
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
        // The item's own value of a name, else its catalogue value (the calculation reads them so;
        // an item just placed holds its values in its own set only).
        const ItemValueLookup lookup = [item](const wchar_t* name) {
            if (item->object) {
                const std::wstring own = peek(item->object->vars, name);
                if (!own.empty())
                    return own;
            }
            return peek(item->varsDbObj, name);
        };
        const std::wstring group = lookup(L"GROUP");
        const std::wstring object =
            fmt::format(L"item \"{}\" (id {})", lookup(L"NAME").c_str(), static_cast<int>(item->id));
        error = checkVars(item->varsDbObj, object, group, lookup);
        if (error.empty() && item->object)
            error = checkVars(item->object->vars, object, group, lookup);
    }
    return error;
}
