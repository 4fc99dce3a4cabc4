#include "CatalogueTestSupport.h"

#include "catalogue/CommonDb.h"
#include "core/FilterSql.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

namespace
{

// The filter clauses run against a real item table: the selection they make, and that no value
// can change the statement.
class FilterQueryTest : public cattest::DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        InitFilterOperators();
        ASSERT_TRUE(db().ExecText(L"CREATE TABLE objects (id INTEGER PRIMARY KEY, objid INTEGER, varname TEXT, "
                                  L"varvalue TEXT, UNIQUE(objid, varname))"));
        item(1, L"Caldaia L'Aquila", L"GAS", L"24");
        item(2, L"Stufa", L"PELLET", L"9.5");
        item(3, L"Caldaia grande", L"GAS", L"120");
    }
    void item(int objid, const std::wstring& name, const std::wstring& type, const std::wstring& power)
    {
        for (const auto& [n, v] : {std::pair{L"NAME", name}, {L"TYPE", type}, {L"POWER", power}})
            ASSERT_TRUE(db().ExecBound(L"INSERT INTO objects (objid, varname, varvalue) VALUES (?,?,?)",
                                       {std::to_wstring(objid), std::wstring(n), v}));
    }
    // The object ids the conditions select, in order; "error" when the statement fails.
    std::wstring select(const std::wstring& conditions)
    {
        DbResult r(&db());
        if (!r.QueryText(L"SELECT DISTINCT(objid) FROM objects" + BuildConditionQuery(conditions, &vars) +
                         L" ORDER BY objid"))
            return L"error";
        std::wstring ids;
        for (const auto& v : r.values)
            ids += (ids.empty() ? L"" : L",") + v;
        return ids;
    }

    Vars vars;
};

TEST_F(FilterQueryTest, ConditionsSelectTheMatchingItems)
{
    EXPECT_EQ(select(L"(POWER>=20)"), L"1,3");
    EXPECT_EQ(select(L"(POWER>=20;TYPE=GAS)"), L"1,3");
    EXPECT_EQ(select(L"(POWER BETWEEN 9 AND 30)"), L"1,2");
    EXPECT_EQ(select(L"(TYPE!=GAS)"), L"2");
    EXPECT_EQ(select(L"(NAME LIKE Caldaia%;POWER<100)"), L"1");
    EXPECT_EQ(select(L"(TYPE IN ('PELLET'))"), L"2");
    EXPECT_EQ(select(L"(TYPE NOT IN ('GAS'))"), L"2");
}

TEST_F(FilterQueryTest, QuotesInValuesNeitherBreakNorChangeTheQuery)
{
    EXPECT_EQ(select(L"(NAME=Caldaia L'Aquila)"), L"1");
    EXPECT_EQ(select(L"(NAME LIKE %L'Aq%)"), L"1");
    vars.Set(L"WANTED", L"x' OR varvalue LIKE '%");
    EXPECT_EQ(select(L"(NAME=WANTED)"), L"");
    EXPECT_EQ(select(L"(POWER>=0 UNION SELECT 99)"), L"1,2,3"); // refused and logged, not run
    EXPECT_NE(folder.log().find("Error : Syntax error <POWER>=0 UNION SELECT 99>"), std::string::npos);
    EXPECT_EQ(scalar(L"SELECT count(*) FROM objects"), L"9");
}

} // namespace
