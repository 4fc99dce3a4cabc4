#include "core/Formula.h"

#include "core/Globals.h"
#include "core/Strings.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fmt/xchar.h>
#include <map>

namespace
{

double evaluate(const std::wstring& formula)
{
    FormulaParser parser;
    parser.SetFormula(ReplaceQuotedNames(formula));
    return parser.Eval();
}

struct EvalCase {
    const char* name;
    std::wstring formula;
    double expected;
};

class FormulaEvalTest : public ::testing::TestWithParam<EvalCase>
{
};

TEST_P(FormulaEvalTest, Evaluates)
{
    EXPECT_NEAR(evaluate(GetParam().formula), GetParam().expected, 1e-9) << WideToUtf8(GetParam().formula);
}

INSTANTIATE_TEST_SUITE_P(Functions, FormulaEvalTest,
                         ::testing::ValuesIn(std::vector<EvalCase>{
                             {"SinOfHalfPi", L"sin(_pi/2)", 1.0},
                             {"CosOfZero", L"cos(0)", 1.0},
                             {"TanOfQuarterPi", L"tan(_pi/4)", 1.0},
                             {"Asin", L"asin(1)", M_PI / 2},
                             {"Acos", L"acos(0)", M_PI / 2},
                             {"Atan", L"atan(1)", M_PI / 4},
                             {"Sinh", L"sinh(1)", std::sinh(1.0)},
                             {"Cosh", L"cosh(1)", std::cosh(1.0)},
                             {"Tanh", L"tanh(1)", std::tanh(1.0)},
                             {"AsinhByLogFormula", L"asinh(1)", std::log(1 + std::sqrt(2.0))},
                             {"AcoshByLogFormula", L"acosh(2)", std::log(2 + std::sqrt(3.0))},
                             {"AtanhByLogFormula", L"atanh(0.5)", 0.5 * std::log(3.0)},
                             {"Log2", L"log2(8)", 3.0},
                             {"Log10", L"log10(1000)", 3.0},
                             {"LogIsBaseTen", L"log(100)", 2.0},
                             {"LnOfE", L"ln(_e)", 1.0},
                             {"Exp", L"exp(2)", std::exp(2.0)},
                             {"Sqrt", L"sqrt(16)", 4.0},
                             {"SignNegative", L"sign(-4)", -1.0},
                             {"SignOfZeroIsZero", L"sign(0)", 0.0},
                             {"RintHalfUp", L"rint(2.5)", 3.0},
                             {"RintNegativeHalfUp", L"rint(-2.5)", -2.0},
                             {"Floor", L"floor(-1.5)", -2.0},
                             {"Ceil", L"ceil(1.2)", 2.0},
                             {"RdivTruncatesBoth", L"rdiv(7.9, 2)", 1.0},
                             {"RdivSignOfDividend", L"rdiv(-7, 2)", -1.0},
                             {"RdivBeyondIntRange", L"rdiv(1e12+5, 10)", 5.0},
                             {"Abs", L"abs(-3)", 3.0},
                             {"IfZeroTakesThird", L"if(0, 1, 2)", 2.0},
                             {"IfNonZeroTakesSecond", L"if(-3, 1, 2)", 1.0},
                             {"Sum", L"sum(1, 2, 3.5)", 6.5},
                             {"Avg", L"avg(1, 2, 3)", 2.0},
                             {"Min", L"min(3, -1, 2)", -1.0},
                             {"Max", L"max(3, -1, 2)", 3.0},
                             {"NotZero", L"not(0)", 1.0},
                             {"NotTiny", L"not(1e-13)", 1.0},
                             {"NotNegative", L"not(-1)", 1.0},
                             {"NotHalf", L"not(0.5)", 0.0},
                             {"UpperCaseNames", L"SQRT(4) + RINT(0.5) + MAX(1, 2) + IF(1, 1, 0) + LOG(10)", 7.0},
                             {"AndUpperCase", L"1 AND 0", 0.0},
                             {"OrUpperCase", L"0 OR 2", 1.0},
                             {"XorUpperCase", L"1 XOR 1", 0.0},
                             {"LogicBindsLooserThanComparison", L"2 < 3 AND 4 >= 4", 1.0},
                             {"Comparisons", L"(1 <= 1) + (1 != 2) + (2 == 2) + (3 > 2)", 4.0},
                             {"PrefixMinusBelowPower", L"-2^2", -4.0},
                             {"NumberWithExponent", L"1.5e2 + 2E-1", 150.2},
                             {"Constants", L"_pi - 3.141592653589793 + _e - 2.718281828459045", 0.0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    std::wstring formula;
    std::string message; // part of the parser's message; empty: any message
};

class FormulaErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(FormulaErrorTest, RaisesParserError)
{
    try {
        evaluate(GetParam().formula);
        FAIL() << "no error for " << WideToUtf8(GetParam().formula);
    } catch (const mu::ParserError& e) {
        EXPECT_NE(e.GetMsg().find(GetParam().message), std::string::npos) << e.GetMsg();
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, FormulaErrorTest,
                         ::testing::ValuesIn(std::vector<ErrorCase>{
                             {"LowerCaseAndIsNoOperator", L"1 and 0", ""},
                             {"LowerCaseOrIsNoOperator", L"1 or 0", ""},
                             {"RdivByZero", L"rdiv(5, 0.5)", "division by zero in function rdiv."},
                             {"RdivByZeroUpperCase", L"RDIV(5, 0)", "division by zero in function rdiv."},
                             {"SumWithoutArguments", L"sum()", ""},
                             {"UnknownVariable", L"POWER * 2", ""},
                             {"UnclosedParenthesis", L"(1 + 2", ""},
                             {"PrefixPlusIsNotAnOperator", L"+1", ""},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaParser, SyntaxErrorCarriesPositionAndTokenIntoTheLogLine)
{
    FormulaParser parser;
    parser.SetFormula(L"1 + * 2");
    try {
        parser.Eval();
        FAIL();
    } catch (const mu::ParserError& e) {
        EXPECT_EQ(e.GetPos(), 4);
        EXPECT_EQ(e.GetToken(), "*");
        const std::wstring line = FormatParserError(L"SolarDoc::ModificaQueryName", L"1 + * 2", e);
        EXPECT_EQ(line, L"ERROR - Parser - SolarDoc::ModificaQueryName (1 + * 2) : " +
                            FormulaParser::FromParserText(e.GetMsg()) + L" (pos:4, token:*)");
    }
}

TEST(NameIds, QuotedTextsBecomeStableIds)
{
    const float pellet = GetNameId(L"PELLET_TEST");
    const std::wstring idText = fmt::format(L"{:f}", static_cast<double>(pellet));
    // At the very start, twice in one formula, and again in a second formula.
    EXPECT_EQ(ReplaceQuotedNames(L"\"PELLET_TEST\" == FUEL"), idText + L" == FUEL");
    EXPECT_EQ(ReplaceQuotedNames(L"if(A == \"PELLET_TEST\", \"PELLET_TEST\", 0)"),
              L"if(A == " + idText + L", " + idText + L", 0)");
    EXPECT_EQ(GetNameId(L"PELLET_TEST"), pellet);
    EXPECT_EQ(GetNameFromId(pellet + 0.7), L"PELLET_TEST");
    EXPECT_EQ(GetNameFromId(0.0), L"");
    EXPECT_EQ(GetNameFromId(-1.0), L"");
    EXPECT_EQ(GetNameFromId(1e9), L"");

    // A new text gets the next id. The ids live as long as the process: the text carries the next
    // id itself, so that it is new also when the test runs again in the same process.
    const int next = NextNameId();
    const std::wstring unseen = fmt::format(L"never seen before {}", next);
    EXPECT_EQ(ReplaceQuotedNames(L"X == \"" + unseen + L"\""), fmt::format(L"X == {:f}", static_cast<double>(next)));
    EXPECT_EQ(NextNameId(), next + 1);
    EXPECT_EQ(GetNameFromId(next), unseen);

    EXPECT_EQ(ReplaceQuotedNames(L"A + 1"), L"A + 1");
}

TEST(NameIds, DoubledQuotesAndEmptyTextsFollowTheRules)
{
    // A doubled quote becomes one quote first: ""X"" is then the quoted X.
    const std::wstring x = fmt::format(L"{:f}", static_cast<double>(GetNameId(L"DOUBLED_X")));
    EXPECT_EQ(ReplaceQuotedNames(L"\"\"DOUBLED_X\"\" + 1"), x + L" + 1");
    // An empty quoted text is skipped; what is outside quotes is untouched.
    EXPECT_EQ(ReplaceQuotedNames(L"\"\" + 1"), L"\" + 1");
}

TEST(NameIds, ReservedNames)
{
    auto savedStrings = LanguageStrings();
    LanguageStrings().assign(881, std::wstring());
    LanguageStrings()[880] = L"Risultato";
    ReservedNames()[L"CELL_1"] = 1;
    ReservedNames()[L"CELL_0"] = 0;
    EXPECT_TRUE(IsReservedName(L"CELL_1"));
    EXPECT_FALSE(IsReservedName(L"cell_1"));
    EXPECT_FALSE(IsReservedName(L"CELL_0"));
    EXPECT_TRUE(IsReservedName(L"Risultato"));
    EXPECT_FALSE(IsReservedName(L"Other"));
    ReservedNames().erase(L"CELL_1");
    ReservedNames().erase(L"CELL_0");
    LanguageStrings() = savedStrings;
}

TEST(DefineParserConstants, TextValuesCompareThroughIds)
{
    Vars vars;
    vars.Set(L"TYPE", L"CONDENSING_TEST");
    vars.Set(L" POWER ", L"24.5");
    vars.Set(L"EMPTY", L"");
    vars.Set(L"1ABC", L"1");
    vars.Set(L"A-B", L"1");
    vars.Set(L"CAF\u00c8", L"1");
    vars.Set(L"   ", L"7");
    FormulaParser parser;
    DefineParserConstants(vars, parser);
    EXPECT_EQ(vars.names[1], L"POWER"); // trimmed in the set itself

    parser.SetFormula(ReplaceQuotedNames(L"TYPE == \"CONDENSING_TEST\""));
    EXPECT_EQ(parser.Eval(), 1.0);
    parser.SetFormula(ReplaceQuotedNames(L"TYPE == \"OTHER_TEST\""));
    EXPECT_EQ(parser.Eval(), 0.0);
    parser.SetFormula(L"POWER * 2 + EMPTY");
    EXPECT_NEAR(parser.Eval(), 49.0, 1e-12);

    const auto constants = parser.GetConst();
    EXPECT_EQ(constants.count("1ABC"), 0u);
    EXPECT_EQ(constants.count("A-B"), 0u);
    EXPECT_EQ(constants.size(), 2u + 3u); // _pi, _e and the three valid names
}

TEST(DefineParserConstants, PrefixAndRedefinition)
{
    Vars first;
    first.Set(L"L", L"2");
    Vars second;
    second.Set(L"L", L"3");
    FormulaParser parser;
    DefineParserConstants(first, parser, L"P_");
    DefineParserConstants(second, parser, L"P_"); // replaces the earlier constant
    parser.SetFormula(L"P_L");
    EXPECT_EQ(parser.Eval(), 3.0);
}

TEST(SumVector, AddsOverTheObjectsOfTheCaseOnly)
{
    const std::wstring formula = ReplaceQuotedNames(L"sumvector(\"POWER_TEST\")");
    EXPECT_EQ(evaluate(formula), 0.0); // outside a simulation run

    std::map<int, Vars> caseMap;
    caseMap[0].Set(L"POWER_TEST", L"1000"); // the project's own set is left out
    caseMap[1].Set(L"POWER_TEST", L"10.5");
    caseMap[2].Set(L"OTHER", L"7");
    caseMap[3].Set(L"POWER_TEST", L"4");
    caseMap[4].Set(L"power_test", L"100"); // names match exactly
    SumVectorMap = [&](const CaseMapVisitor& visit) {
        for (const auto& [key, vars] : caseMap)
            visit(key, vars);
    };
    EXPECT_NEAR(evaluate(formula), 14.5, 1e-12);
    EXPECT_EQ(evaluate(L"sumvector(0)"), 0.0); // no name has id 0
    // The same parser sees the map of the case being evaluated, not the first one.
    FormulaParser parser;
    parser.SetFormula(formula);
    EXPECT_NEAR(parser.Eval(), 14.5, 1e-12);
    caseMap[3].Set(L"POWER_TEST", L"5");
    EXPECT_NEAR(parser.Eval(), 15.5, 1e-12);
    SumVectorMap = nullptr;
    EXPECT_EQ(evaluate(formula), 0.0);
}

} // namespace
