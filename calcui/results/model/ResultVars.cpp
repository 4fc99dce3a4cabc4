/*
 * Reads result variables without changing the set: the typed readers go through FindValue and
 * return the caller's default when the name is missing.
 */
#include "calcui/results/model/ResultVars.h"

#include "core/ListText.h"
#include "core/Strings.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace results
{

const std::wstring* FindValue(const Vars* vars, const std::wstring& name)
{
    return vars ? vars->FindNoCase(name) : nullptr; // names compare as Vars::Get compares them
}

std::wstring ReadText(const Vars* vars, const std::wstring& name, const std::wstring& defaultValue)
{
    const std::wstring* value = FindValue(vars, name);
    return value ? *value : defaultValue;
}

float ReadFloat(const Vars* vars, const std::wstring& name, float defaultValue)
{
    const std::wstring* value = FindValue(vars, name);
    if (!value)
        return defaultValue;
    // The default stands for a missing name alone; an entry that holds no number gives 0.
    return static_cast<float>(ReadLeadingDouble(*value));
}

int ReadInt(const Vars* vars, const std::wstring& name, int defaultValue)
{
    const std::wstring* value = FindValue(vars, name);
    if (!value)
        return defaultValue;
    wchar_t* end = nullptr;
    // Parsing stops at the first character that cannot belong to a whole number: "12.7" gives 12
    // and "abc" gives 0.
    const long n = std::wcstol(value->c_str(), &end, 10);
    return static_cast<int>(n);
}

} // namespace results
