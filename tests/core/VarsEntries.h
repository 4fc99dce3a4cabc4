#pragma once
// A set's entries as (name, value) pairs, for the tests of the named-value sets.

#include "core/Vars.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace varstest
{

using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

// A set holding exactly these entries, in order (empty names included).
inline Vars MakeVars(const Entries& entries)
{
    Vars vars;
    for (const auto& [name, value] : entries) {
        vars.names.push_back(name);
        vars.values.push_back(value);
    }
    return vars;
}

inline Entries EntriesOf(const Vars& vars)
{
    Entries entries;
    EXPECT_EQ(vars.names.size(), vars.values.size());
    for (size_t i = 0; i < vars.names.size(); ++i)
        entries.emplace_back(vars.names[i], vars.values[i]);
    return entries;
}

} // namespace varstest
