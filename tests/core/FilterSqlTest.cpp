#include "core/FilterSql.h"

#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

namespace
{

const std::wstring kHead = L" INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname=";

struct SplitCase {
    const char* name;
    std::wstring text;
    std::vector<std::wstring> pieces;
    int found;
};

class SplitAtSeparatorsTest : public ::testing::TestWithParam<SplitCase>
{
  protected:
    void SetUp() override { InitFilterOperators(); }
};

TEST_P(SplitAtSeparatorsTest, SplitsAtTheLeftmostOperator)
{
    std::vector<std::wstring> out;
    EXPECT_EQ(SplitAtSeparators(GetParam().text, FilterOperators(), out, true), GetParam().found);
    EXPECT_EQ(out, GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(FilterOperators, SplitAtSeparatorsTest,
                         ::testing::ValuesIn(std::vector<SplitCase>{
                             {"GreaterOrEqualBeforeGreater", L"POWER>=20", {L"POWER", L">=", L"20"}, 1},
                             {"DoubleEqualsBeforeEquals", L"A==B", {L"A", L"==", L"B"}, 1},
                             {"WordOperatorKeepsBlanks", L"NAME LIKE 'A%'", {L"NAME", L" LIKE ", L"'A%'"}, 1},
                             {"NotLikeBeforeLike", L"NAME NOT LIKE 'A%'", {L"NAME", L" NOT LIKE ", L"'A%'"}, 1},
                             {"Between", L"X BETWEEN 1 AND 5", {L"X", L" BETWEEN ", L"1", L" AND ", L"5"}, 2},
                             {"EmptyFirstPieceDropsItsSeparator", L">5", {L"5"}, 1},
                             {"NoSeparator", L"POWER", {}, 0},
                             {"TrailingSeparator", L"A>=", {L"A", L">="}, 1},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitAtSeparators, EmptySeparatorsAndKeepFlag)
{
    std::vector<std::wstring> out = {L"kept"};
    EXPECT_EQ(SplitAtSeparators(L"a,b", {}, out, true), 0);
    EXPECT_EQ(SplitAtSeparators(L"a,b;;c", {L",", L";"}, out, false), 3);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"kept", L"a", L"b", L"c"}));
}

class BuildConditionQueryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitFilterOperators();
        ASSERT_TRUE(OpenLogFileNamed(folder.folder() + L"filter.log"));
    }
    std::string log() { return folder.read(folder.path() / "filter.log"); }

    testsupport::TempAppFolder folder;
    Vars vars;
};

struct ClauseCase {
    const char* name;
    std::wstring conditions;
    std::wstring clauses; // after each kHead
};

class ConditionClauseTest : public BuildConditionQueryTest, public ::testing::WithParamInterface<ClauseCase>
{
};

TEST_P(ConditionClauseTest, ExactClauseText)
{
    std::wstring expected;
    if (!GetParam().clauses.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t bar = GetParam().clauses.find(L'|', start);
            expected += kHead + GetParam().clauses.substr(start, bar == std::wstring::npos ? bar : bar - start);
            if (bar == std::wstring::npos)
                break;
            start = bar + 1;
        }
    }
    EXPECT_EQ(BuildConditionQuery(GetParam().conditions, &vars), expected);
}

INSTANTIATE_TEST_SUITE_P(Operators, ConditionClauseTest,
                         ::testing::ValuesIn(std::vector<ClauseCase>{
                             {"GreaterOrEqual", L"(POWER>=20)", L"'POWER' AND CAST(varvalue AS REAL) >= 20"},
                             {"Greater", L"(POWER>20)", L"'POWER' AND CAST(varvalue AS REAL) > 20"},
                             {"LessOrEqual", L"(POWER<=-2.5)", L"'POWER' AND CAST(varvalue AS REAL) <= -2.5"},
                             {"Less", L"(POWER<1e3)", L"'POWER' AND CAST(varvalue AS REAL) < 1e3"},
                             {"DoubleEqualsWrittenAsEquals", L"(TYPE==GAS)", L"'TYPE' AND varvalue = 'GAS'"},
                             {"Equals", L"(TYPE=GAS)", L"'TYPE' AND varvalue = 'GAS'"},
                             {"NotEquals", L"(TYPE!=GAS)", L"'TYPE' AND varvalue != 'GAS'"},
                             {"Like", L"(NAME LIKE A%)", L"'NAME' AND varvalue  LIKE  'A%'"},
                             {"NotLike", L"(NAME NOT LIKE A%)", L"'NAME' AND varvalue  NOT LIKE  'A%'"},
                             {"InOneText", L"(TYPE IN ('GAS'))", L"'TYPE' AND varvalue  IN ('GAS')"},
                             {"NotInNumber", L"(D NOT IN (80))", L"'D' AND varvalue  NOT IN (80)"},
                             {"Between", L"(D BETWEEN 80 AND 100)",
                              L"'D' AND (CAST(varvalue AS REAL)  BETWEEN 80 AND 100)"},
                             {"PartExample", L"(POWER>=20;TYPE=GAS)",
                              L"'POWER' AND CAST(varvalue AS REAL) >= 20|'TYPE' AND varvalue = 'GAS'"},
                             {"BlanksAroundOperatorTrimmed", L"( POWER >= 20 , TYPE = GAS )",
                              L"'POWER' AND CAST(varvalue AS REAL) >= 20|'TYPE' AND varvalue = 'GAS'"},
                             {"EmptyList", L"", L""},
                             {"NoParentheses", L"POWER>=20", L""},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildConditionQueryTest, QuotesInValuesStayInsideTheLiteral)
{
    EXPECT_EQ(BuildConditionQuery(L"(NAME=L'Aquila)", &vars), kHead + L"'NAME' AND varvalue = 'L''Aquila'");
    EXPECT_EQ(BuildConditionQuery(L"(NAME=x' UNION SELECT objid FROM objects --)", &vars),
              kHead + L"'NAME' AND varvalue = 'x'' UNION SELECT objid FROM objects --'");
    EXPECT_EQ(BuildConditionQuery(L"(O'NAME LIKE %it's%)", &vars), kHead + L"'O''NAME' AND varvalue  LIKE  '%it''s%'");
    EXPECT_EQ(BuildConditionQuery(L"(TYPE IN ('it''s'))", &vars), kHead + L"'TYPE' AND varvalue  IN ('it''s')");
    EXPECT_EQ(BuildConditionQuery(L"(TYPE IN (GAS))", &vars), kHead + L"'TYPE' AND varvalue  IN ('GAS')");
}

TEST_F(BuildConditionQueryTest, NumericOperatorsTakeOnlyNumbers)
{
    const std::wstring query =
        BuildConditionQuery(L"(POWER>=20 OR 1=1;D BETWEEN 1 AND x;TYPE IN ('A') OR 1;H<abc;L<5)", &vars);
    // The list splitter cuts at ')', so the IN condition ends there and " OR 1" stands alone.
    EXPECT_EQ(query, kHead + L"'TYPE' AND varvalue  IN ('A')" + kHead + L"'L' AND CAST(varvalue AS REAL) < 5");
    const std::string text = log();
    EXPECT_NE(text.find("Error : Syntax error <POWER>=20 OR 1=1>"), std::string::npos) << text;
    EXPECT_NE(text.find("Error : Syntax error <D BETWEEN 1 AND x>"), std::string::npos);
    EXPECT_NE(text.find("OR 1>"), std::string::npos);
    EXPECT_NE(text.find("Error : Syntax error <H<abc>"), std::string::npos);
}

TEST_F(BuildConditionQueryTest, VariableValuesReplaceTheirNames)
{
    vars.Set(L"MINPOWER", L"24");
    vars.Set(L"FUEL", L"GAS'X");
    vars.Set(L"TOP", L"300");
    EXPECT_EQ(BuildConditionQuery(L"(POWER>=MINPOWER;TYPE=FUEL;D BETWEEN MINPOWER AND TOP)", &vars),
              kHead + L"'POWER' AND CAST(varvalue AS REAL) >= 24" + kHead + L"'TYPE' AND varvalue = 'GAS''X'" + kHead +
                  L"'D' AND (CAST(varvalue AS REAL)  BETWEEN 24 AND 300)");
    // A name that is only similar is not replaced.
    EXPECT_EQ(BuildConditionQuery(L"(TYPE=fuel)", &vars), kHead + L"'TYPE' AND varvalue = 'fuel'");
    EXPECT_EQ(vars.Count(), 3);
}

TEST_F(BuildConditionQueryTest, MalformedConditionsAreLoggedAndSkipped)
{
    EXPECT_EQ(BuildConditionQuery(L"(POWER;TYPE=GAS;X BETWEEN 1;Y AND 2;A>=1>=2)", &vars),
              kHead + L"'TYPE' AND varvalue = 'GAS'");
    const std::string text = log();
    EXPECT_NE(text.find("Error : Syntax error <POWER>"), std::string::npos) << text;
    EXPECT_NE(text.find("Error : Syntax error <X BETWEEN 1>"), std::string::npos);
    EXPECT_NE(text.find("Error : Syntax error <Y AND 2>"), std::string::npos);
    EXPECT_NE(text.find("Error : Syntax error <A>=1>=2>"), std::string::npos);
}

TEST_F(BuildConditionQueryTest, EmptyPartsAddNothingSilently)
{
    EXPECT_EQ(BuildConditionQuery(L"( >=5;TYPE= )", &vars), L"");
    EXPECT_EQ(log().find("Syntax error"), std::string::npos);
    EXPECT_EQ(BuildConditionQuery(L"(TYPE=GAS)", nullptr), L"");
    // The emptiness check comes before the variable's value is taken.
    vars.Set(L"NOTHING", L"");
    EXPECT_EQ(BuildConditionQuery(L"(TYPE=NOTHING)", &vars), kHead + L"'TYPE' AND varvalue = ''");
}

} // namespace
