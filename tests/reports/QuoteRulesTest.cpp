// The textual switches of quote rules and the code selection.

#include "reports/quote/QuoteRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct SwitchCase {
    const char* name;
    std::wstring text;
    bool expected;
};

std::string switchName(const ::testing::TestParamInfo<SwitchCase>& info)
{
    return info.param.name;
}

class RuleDisabledTest : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(RuleDisabledTest, OnlyTheExactFalseWordsDisable)
{
    EXPECT_EQ(quote::IsRuleDisabled(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EnablePrev, RuleDisabledTest,
                         ::testing::ValuesIn(std::vector<SwitchCase>{
                             {"OffWithBlanks", L"  off ", true},
                             {"ItalianUpper", L"FALSO", true},
                             {"Zero", L"0", true},
                             {"CapitalisedFalseEnables", L"False", false},
                             {"NoEnables", L"No", false},
                             {"EmptyEnables", L"", false},
                             {"TrueEnables", L"true", false},
                         }),
                         switchName);

class SumCalculationTest : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(SumCalculationTest, SumAnywhereInAnyCase)
{
    EXPECT_EQ(quote::IsSumCalculation(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CalculationType, SumCalculationTest,
                         ::testing::ValuesIn(std::vector<SwitchCase>{
                             {"LowerCaseSum", L"sum", true},
                             {"InsideAWord", L" Summary ", true},
                             {"TotalIsLast", L"TOTAL", false},
                             {"Empty", L"", false},
                         }),
                         switchName);

TEST(QuoteRuleTest, SelectionListsMatterOnlyWhenBothAreListsOfDifferentLength)
{
    quote::QuoteRule rule;
    rule.fatherSelectVar = L"(a,b)";
    rule.sonSelectVar = L"(a)";
    EXPECT_TRUE(rule.SelectionListsDiffer());
    rule.sonSelectVar = L"a";
    EXPECT_FALSE(rule.SelectionListsDiffer());
    rule.sonSelectVar = L"(x;y)";
    EXPECT_FALSE(rule.SelectionListsDiffer());
}

TEST(QuoteRuleTest, QuantityOnlyNeedsTheProjectAndNothingElse)
{
    Vars vars;
    vars.Set(L"F_GROUP", L"PROJECT");
    vars.Set(L"QTY_VAR", L"3");
    EXPECT_TRUE(quote::QuoteRule::FromVars(vars).IsQuantityOnly());
    vars.Set(L"F_SOLAR_TYPE", L"X");
    EXPECT_FALSE(quote::QuoteRule::FromVars(vars).IsQuantityOnly());
}

TEST(QuoteRowsTest, OnlyExactManualSurvives)
{
    VarsArray rows(4);
    rows[0].Set(L"ORIGIN_PREV", L"MANUAL");
    rows[0].Set(L"NAME", L"kept");
    rows[1].Set(L"ORIGIN_PREV", L"Manual");
    rows[2].Set(L"ORIGIN_PREV", L"AUTO");
    rows[3].Set(L"ORIGIN_PREV", L"MANUAL");
    rows[3].Set(L"NAME", L"kept too");
    const VarsArray manual = quote::TakeManualRows(rows);
    ASSERT_EQ(manual.size(), 2u);
    EXPECT_EQ(quote::ValueOf(manual[0], L"NAME"), L"kept");
    EXPECT_EQ(quote::ValueOf(manual[1], L"NAME"), L"kept too");
}

struct CodeCase {
    const char* name;
    std::vector<double> amounts; // in candidate order
    double requirement;
    std::vector<double> chosen; // amounts of the chosen pieces, in order
};

std::string codeName(const ::testing::TestParamInfo<CodeCase>& info)
{
    return info.param.name;
}

class CodeSelectionTest : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(CodeSelectionTest, ChoosesFewLargePieces)
{
    const CodeCase& c = GetParam();
    double smallest = 0;
    const std::vector<size_t> ordered = quote::OrderCodeCandidates(c.amounts, &smallest);
    std::vector<double> orderedAmounts;
    for (size_t i : ordered)
        orderedAmounts.push_back(c.amounts[i]);
    std::vector<double> chosen;
    for (size_t p : quote::ChooseCodePieces(c.requirement, orderedAmounts, smallest))
        chosen.push_back(orderedAmounts[p]);
    EXPECT_EQ(chosen, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Fill, CodeSelectionTest,
                         ::testing::ValuesIn(std::vector<CodeCase>{
                             {"TwoSizesTwelveTakesSmallThreeTimes", {10, 4}, 12, {4, 4, 4}},
                             {"TwoSizesFifteenTakesLargeTwice", {10, 4}, 15, {10, 10}},
                             {"TwoSizesThreeTakesSmallOnce", {10, 4}, 3, {4}},
                             {"ThreeSizesTwelveTakesLargeAndSmall", {10, 6, 4}, 12, {10, 4}},
                             {"OrderDoesNotMatterForTheChoice", {4, 10, 6}, 12, {10, 4}},
                             {"PiecesWithoutAmountAreDropped", {0, 5, -1}, 7, {5, 5}},
                             {"NothingForNoRequirement", {10, 4}, 0, {}},
                             // A requirement equal to one piece's amount is met by that piece
                             // alone, never by a larger one or by several smaller ones.
                             {"RequirementEqualToTheSmallerPieceTakesIt", {3, 2}, 2, {2}},
                             {"RequirementEqualToTheLargerPieceTakesIt", {10, 4}, 10, {10}},
                             {"RequirementEqualToTheMiddlePieceTakesIt", {10, 6, 4}, 6, {6}},
                             {"RequirementEqualToTheSmallestOfThreeTakesIt", {10, 6, 4}, 4, {4}},
                         }),
                         codeName);

TEST(CodeSelectionTest, SmallestPieceIgnoresHugeAndEmptyAmounts)
{
    double smallest = 0;
    const std::vector<size_t> ordered = quote::OrderCodeCandidates({20000, 6, 0, 6, 3}, &smallest);
    EXPECT_DOUBLE_EQ(smallest, 3);
    EXPECT_EQ(ordered, (std::vector<size_t>{0, 1, 3, 4})); // ties keep the earlier candidate first
}

TEST(CodeSelectionTest, ARequirementOfTooManyPiecesIsBounded)
{
    const std::vector<size_t> chosen = quote::ChooseCodePieces(1e6, {1.0}, 1.0);
    EXPECT_EQ(chosen.size(), quote::kMaxCodePieces);
}

} // namespace
