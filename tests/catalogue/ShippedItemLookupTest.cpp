// The item look-ups on the shipped catalogue agree, item by item, with the plain set answer they
// stand for: the objids having every asked property, the smallest first. The look-ups read the few
// items of a name and check the other properties per item, so a wrong join would show here.

#include "TestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Strings.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

class ShippedItemLookup : public ::testing::TestWithParam<const wchar_t*>
{
  protected:
    void SetUp() override
    {
        // A copy of the built catalogue: the look-ups only read, but the test never risks the build's.
        std::filesystem::copy_file(std::filesystem::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "CommonDb.db",
                                   app.path() / "CommonDb.db");
        ASSERT_TRUE(db.Open((app.path() / "CommonDb.db").string().c_str()));
        db.currentTable = GetParam();
    }
    void TearDown() override { db.Close(); }

    // Every (objid, value) row of a property in the table.
    std::vector<std::pair<int, std::wstring>> rowsOf(const std::wstring& name)
    {
        std::vector<std::pair<int, std::wstring>> rows;
        DbResult r(&db);
        EXPECT_TRUE(r.QueryBound(L"SELECT objid, varvalue FROM " + db.currentTable +
                                     L" WHERE varname=? AND varvalue IS NOT NULL ORDER BY objid",
                                 {name}));
        for (int i = 0; i < r.rowCount; ++i)
            rows.emplace_back(std::stoi(r.values[2 * i]), r.values[2 * i + 1]);
        return rows;
    }

    // The smallest objid having every property of the pairs, as each property's item set
    // intersected; 0 when none has them all.
    int intersection(const std::vector<std::pair<std::wstring, std::wstring>>& pairs)
    {
        std::wstring sql;
        std::vector<DbValue> params;
        for (const auto& [name, value] : pairs) {
            sql += std::wstring(sql.empty() ? L"" : L" INTERSECT ") + L"SELECT objid FROM " + db.currentTable +
                   L" WHERE varname=? AND varvalue=?";
            params.emplace_back(name);
            params.emplace_back(value);
        }
        DbResult r(&db);
        EXPECT_TRUE(r.QueryBound(sql + L" ORDER BY 1", params));
        return r.rowCount > 0 ? std::stoi(r.values[0]) : 0;
    }

    testsupport::TempAppFolder app;
    CommonDb db;
};

TEST_P(ShippedItemLookup, ByMakerAndNameEveryItemIsFoundAsTheSetsIntersected)
{
    const auto makers = rowsOf(L"MANUFACTURER");
    const auto names = rowsOf(L"NAME");
    ASSERT_FALSE(names.empty());
    size_t m = 0;
    int checked = 0;
    for (const auto& [objid, name] : names) {
        while (m < makers.size() && makers[m].first < objid)
            ++m;
        if (m == makers.size() || makers[m].first != objid)
            continue;
        const std::wstring& maker = makers[m].second;
        if (maker.empty())
            continue; // an empty maker asks for the default maker's item
        const int expected = intersection({{L"MANUFACTURER", maker}, {L"NAME", name}});
        EXPECT_EQ(FindObjid(db, maker, name), expected) << WideToUtf8(maker + L" / " + name);
        // Another maker's item of that name is never taken.
        EXPECT_EQ(FindObjid(db, maker + L" (other)", name), 0) << WideToUtf8(name);
        ++checked;
    }
    if (std::wstring(GetParam()) == L"objects") {
        EXPECT_GT(checked, 100);
    }
}

TEST_P(ShippedItemLookup, ByPairsWithTheNameEveryItemLoadsAsTheSetsIntersected)
{
    const auto groups = rowsOf(L"GROUP");
    const auto types = rowsOf(L"SOLAR_TYPE");
    const auto names = rowsOf(L"NAME");
    auto valueOf = [](const std::vector<std::pair<int, std::wstring>>& rows, int objid) {
        for (const auto& [id, value] : rows)
            if (id == objid)
                return value;
        return std::wstring();
    };
    int checked = 0;
    for (const auto& [objid, name] : names) {
        const std::wstring group = valueOf(groups, objid);
        if (group.empty())
            continue;
        const std::wstring type = valueOf(types, objid);
        // The name first, last or between the other pairs: the same item.
        std::vector<std::vector<std::pair<std::wstring, std::wstring>>> asked{{{L"GROUP", group}, {L"NAME", name}}};
        if (!type.empty())
            asked.push_back({{L"NAME", name}, {L"SOLAR_TYPE", type}, {L"GROUP", group}});
        for (const auto& pairs : asked) {
            StringArray list;
            for (const auto& [n, v] : pairs)
                list.insert(list.end(), {n, v});
            const int expected = intersection(pairs);
            ASSERT_NE(expected, 0);
            Vars loaded, wanted;
            ASSERT_TRUE(LoadObjectByPairs(db, loaded, list)) << WideToUtf8(name);
            ASSERT_TRUE(LoadObjectVars(db, wanted, expected));
            EXPECT_EQ(loaded.names, wanted.names) << WideToUtf8(name);
            EXPECT_EQ(loaded.values, wanted.values) << WideToUtf8(name);
            StringArray found;
            ASSERT_TRUE(GetDistinctValues(db, found, L"NAME", list));
            EXPECT_EQ(found, StringArray{name});
        }
        // A group the item is not in finds nothing.
        Vars none;
        EXPECT_FALSE(LoadObjectByPairs(db, none, {L"GROUP", group + L" (other)", L"NAME", name})) << WideToUtf8(name);
        ++checked;
    }
    if (std::wstring(GetParam()) == L"objects") {
        EXPECT_GT(checked, 100);
    }
}

TEST_P(ShippedItemLookup, ItemsOfAGroupReadAtOnceAreTheItemsLoadedOneByOne)
{
    StringArray groups;
    ASSERT_TRUE(GetDistinctValues(db, groups, L"GROUP", {}));
    int checked = 0;
    for (const std::wstring& group : groups) {
        std::unordered_map<std::wstring, Vars> byName;
        ASSERT_TRUE(LoadObjectsByKey(db, L"GROUP", group, L"NAME", byName));
        StringArray names;
        ASSERT_TRUE(GetDistinctValues(db, names, L"NAME", {L"GROUP", group}));
        size_t named = 0;
        for (const std::wstring& name : names) {
            if (name.empty())
                continue;
            ++named;
            Vars one;
            ASSERT_TRUE(LoadObjectByPairs(db, one, {L"GROUP", group, L"NAME", name})) << WideToUtf8(name);
            const auto found = byName.find(name);
            ASSERT_NE(found, byName.end()) << WideToUtf8(group + L" / " + name);
            EXPECT_EQ(found->second.names, one.names) << WideToUtf8(name);
            EXPECT_EQ(found->second.values, one.values) << WideToUtf8(name);
            ++checked;
        }
        EXPECT_EQ(byName.size(), named) << WideToUtf8(group);
    }
    if (std::wstring(GetParam()) == L"objects") {
        EXPECT_GT(checked, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(ItemTables, ShippedItemLookup, ::testing::Values(L"objects", L"elements", L"catalog"));

} // namespace
