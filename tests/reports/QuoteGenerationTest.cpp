// The rule engine on small fixture catalogues: fathers, sons, conditions, passes, code selection,
// rule values, failed formulas, manual rows and failures.

#include "ProgramContext.h"
#include "QuoteTestSupport.h"

#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteRules.h"

#include <string>
#include <vector>

namespace
{

using quotetest::Item;
using quotetest::QuoteText;

// One complete run of the engine as data: what the catalogue holds, what is placed in the project,
// and the quote that must come out.
struct GenerationCase {
    const char* name;
    std::vector<Item> sons;   // catalogue objects (son items) of the maker
    std::vector<Item> rules;  // rules of OFFER_DESIGN, in objid order after the sons
    std::vector<Item> placed; // placed items (varsDbObj)
    Item project;             // project variables
    std::wstring expected;    // the quote as QuoteText
    // False as soon as one formula fails, even though the run goes on to the end and delivers a
    // quote.
    bool ok;                  // the result of the run
};

// GoogleTest puts this into the test name, so the names in the table must be unique and free of
// spaces.
std::string caseName(const ::testing::TestParamInfo<GenerationCase>& info)
{
    return info.param.name;
}

// The catalogue fixture already brings the GoogleTest base class, so the parameter comes in
// through the separate interface class.
class GenerationTableTest : public quotetest::QuoteCatalogueTest, public ::testing::WithParamInterface<GenerationCase>
{
};

// Fills the catalogue first, then the sub-project, then runs once. The log is attached to the
// checks because a rejected formula is explained there and not in the quote text.
TEST_P(GenerationTableTest, QuoteFromRules)
{
    const GenerationCase& c = GetParam();
    // Sons go in before rules, which gives rules the higher objids. Rules are worked through in
    // objid order, so their order in the table decides which values a later rule can read.
    for (const Item& son : c.sons)
        AddItem(son);
    for (const Item& rule : c.rules)
        AddRule(rule);
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    for (const Item& item : c.placed)
        Place(sub, item);
    for (const auto& [name, value] : c.project)
        sub.projectVars.Set(name, value);

    // Filled by the run through the pointer passed as the last argument, which other calls leave
    // out.
    quote::QuoteRunReport report;
    EXPECT_EQ(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report), c.ok) << log();
    // Checked for the failing cases too: a formula that fails spoils its own row or test, and does
    // not stop the run.
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(QuoteText(sub.quoteRows), c.expected) << log();
    // The run selects tables on the shared database object and has to leave "objects" selected.
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");
}

// POWER gives the two boilers different quantities, F_POWER/10 = 2 and 3.5, so a row made from the
// wrong father would show.
const Item kBoiler1{{L"NAME", L"B1"}, {L"GROUP", L"BOILER"}, {L"POWER", L"20"}};
const Item kBoiler2{{L"NAME", L"B2"}, {L"GROUP", L"BOILER"}, {L"POWER", L"35"}};

// A rule named "r" over the boilers as fathers and the ACC items as sons, then the entries of rest.
Item accRule(Item rest)
{
    // Starts with the three entries that the son cases share, so each case spells out just the
    // condition, selection and quantity it is about.
    Item rule{{L"NAME", L"r"}, {L"F_GROUP", L"BOILER"}, {L"S_GROUP", L"ACC"}};
    rule.insert(rule.end(), rest.begin(), rest.end());
    return rule;
}

// A son of the group accRule selects, with one free variable for the case at hand. Naming that
// variable differently from one son to the next is how the cases make a value missing.
Item son(const std::wstring& name, const std::wstring& var, const std::wstring& value)
{
    return {{L"NAME", name}, {L"GROUP", L"ACC"}, {L"SOLAR_TYPE", L"CLIP"}, {var, value}};
}

// Conditions are cut to whole numbers: 0.9 counts as false, -2 as true. dispPanels "(2,3)" runs a
// pass for each value; S1 with MIN 1 passes both, S2 with MIN 2.5 just the second. With sum, A
// yields 1 + 2 + 3 = 6, so B gives 6 * 2 = 12; without it the last value, 3, remains, and a rule
// reading its own value before it has one gets 0. A need of 12 is met by 3 pieces of 4, a need of
// 15 by 2 pieces of 10.
INSTANTIATE_TEST_SUITE_P(
    Rules, GenerationTableTest,
    ::testing::ValuesIn(std::vector<GenerationCase>{
        {"WithoutSonsEachFatherIsItsSubject",
         {},
         {{{L"NAME", L"r"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"F_POWER/10"}}},
         {kBoiler1, kBoiler2},
         {},
         L"B1:2;B2:4", // 2 and 3.5, raised to whole packs of 1
         true},
        {"ConditionIsTruncatedTowardZero",
         {son(L"S09", L"K", L"0.9"), son(L"Sm2", L"K", L"-2"), son(L"S0", L"K", L"0")},
         {accRule({{L"CONDITION_SELECT", L"S_K"}, {L"QTY_VAR", L"1"}})},
         {kBoiler1},
         {},
         L"Sm2:1",
         true},
        {"DispPanelsPassesMergeIntoOneRow",
         {son(L"S1", L"MIN", L"1"), son(L"S2", L"MIN", L"2.5")},
         {accRule({{L"CONDITION_SELECT", L"F_dispPanels > S_MIN && F_indexDispPanels >= 1"}, {L"QTY_VAR", L"1"}})},
         {{{L"NAME", L"B1"}, {L"GROUP", L"BOILER"}, {L"dispPanels", L"(2,3)"}}},
         {},
         L"S1:2;S2:1",
         true},
        {"SumValueFeedsALaterRuleAndADisabledRuleStillCounts",
         {son(L"S1", L"Q", L"1"), son(L"S2", L"Q", L"2"), son(L"S3", L"Q", L"3")},
         {{{L"NAME", L"A"},
           {L"F_GROUP", L"BOILER"},
           {L"S_GROUP", L"ACC"},
           {L"QTY_VAR", L"S_Q"},
           {L"CALCULATION_TYPE", L"sum"},
           {L"ENABLE_PREV", L" off "}},
          {{L"NAME", L"B"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"@A@*2"}}},
         {kBoiler1},
         {},
         L"B1:12",
         true},
        {"LastValueWithoutSum",
         {son(L"S1", L"Q", L"1"), son(L"S2", L"Q", L"2"), son(L"S3", L"Q", L"3")},
         {{{L"NAME", L"A"},
           {L"F_GROUP", L"BOILER"},
           {L"S_GROUP", L"ACC"},
           {L"QTY_VAR", L"S_Q"},
           {L"ENABLE_PREV", L"FALSE"}},
          {{L"NAME", L"B"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"@A@+@B@"}}},
         {kBoiler1},
         {},
         L"B1:3",
         true},
        {"QuantityOnlyRuleMakesNoRow",
         {},
         {{{L"NAME", L"Q"}, {L"F_GROUP", L"PROJECT"}, {L"QTY_VAR", L"F_FLOORS+4"}},
          {{L"NAME", L"R"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"@Q@+1"}}},
         {kBoiler1},
         {{L"FLOORS", L"3"}},
         L"B1:8",
         true},
        {"ProjectIsTheLastFather",
         {},
         {{{L"NAME", L"r"}, {L"F_GROUP", L"PROJECT"}, {L"F_SOLAR_TYPE", L"X"}, {L"QTY_VAR", L"1"}}},
         {{{L"NAME", L"I1"}, {L"GROUP", L"PROJECT"}, {L"SOLAR_TYPE", L"X"}},
          {{L"NAME", L"I2"}, {L"GROUP", L"PROJECT"}, {L"SOLAR_TYPE", L"X"}},
          {{L"NAME", L"I3"}, {L"GROUP", L"PROJECT"}, {L"SOLAR_TYPE", L"Y"}}},
         {{L"NAME", L"Prj"}},
         L"I1:1;I2:1;Prj:1",
         true},
        {"FailedQuantityMarksItsRowAndBorrowsNothing",
         {son(L"S1", L"Q", L"5"), son(L"S2", L"OTHER", L"1"), son(L"S3", L"Q", L"2")},
         {accRule({{L"QTY_VAR", L"S_Q"}})},
         {kBoiler1},
         {},
         L"S1:5;S2:0.000000!;S3:2", // a zero quantity is not raised to a pack
         false},
        {"SonVariablesDoNotReachTheNextSon",
         {son(L"S1", L"X", L"1"), son(L"S2", L"OTHER", L"1")},
         {accRule({{L"CONDITION_SELECT", L"S_X==1"}, {L"QTY_VAR", L"1"}})},
         {kBoiler1},
         {},
         L"S1:1", // S2 has no X: its test fails (logged) instead of reading S1's X
         false},
        {"CodeSelectionFifteenTakesTheLargePieceTwice",
         {son(L"P4", L"CAP", L"4"), son(L"P10", L"CAP", L"10")},
         {accRule({{L"F_CODE_SELECT_VAR", L"REQ"}, {L"S_CODE_SELECT_VAR", L"CAP"}, {L"QTY_VAR", L"1"}})},
         {{{L"NAME", L"B1"}, {L"GROUP", L"BOILER"}, {L"REQ", L"15"}}},
         {},
         L"P10:2",
         true},
        {"CodeSelectionTwelveTakesTheSmallPieceThrice",
         {son(L"P4", L"CAP", L"4"), son(L"P10", L"CAP", L"10")},
         {accRule({{L"F_CODE_SELECT_VAR", L"REQ"}, {L"S_CODE_SELECT_VAR", L"CAP"}, {L"QTY_VAR", L"1"}})},
         {{{L"NAME", L"B1"}, {L"GROUP", L"BOILER"}, {L"REQ", L"12"}}},
         {},
         L"P4:3",
         true},
        {"CodeSelectionPassPerDispPanelsValue",
         {son(L"P4", L"CAP", L"4"), son(L"P10", L"CAP", L"10")},
         {accRule({{L"F_CODE_SELECT_VAR", L"dispPanels*5+indexDispPanels*0"},
                   {L"S_CODE_SELECT_VAR", L"CAP"},
                   {L"QTY_VAR", L"1"}})},
         {{{L"NAME", L"B1"}, {L"GROUP", L"BOILER"}, {L"dispPanels", L"(2,3)"}}},
         {},
         L"P10:3", // 10: one piece of 10; 15: two pieces of 10
         true},
        {"QuotedSolarTypeListSelectsTheSon",
         {{{L"NAME", L"S1"}, {L"GROUP", L"ACC"}, {L"SOLAR_TYPE", L"(\"A\",\"B\")"}},
          {{L"NAME", L"S2"}, {L"GROUP", L"ACC"}, {L"SOLAR_TYPE", L"A"}},
          {{L"NAME", L"S3"}, {L"GROUP", L"ACC"}, {L"SOLAR_TYPE", L"AB"}},
          {{L"NAME", L"S4"}, {L"GROUP", L"OTHER"}, {L"SOLAR_TYPE", L"A"}}},
         {accRule({{L"S_SOLAR_TYPE", L"A"}, {L"QTY_VAR", L"1"}})},
         {kBoiler1},
         {},
         L"S1:1;S2:1",
         true},
        {"ApostropheAndWildcardsInSolarTypeAreLiteral",
         {{{L"NAME", L"S1"}, {L"GROUP", L"ACC"}, {L"SOLAR_TYPE", L"O'K%"}},
          {{L"NAME", L"S2"}, {L"GROUP", L"ACC"}, {L"SOLAR_TYPE", L"O'Kay"}}},
         {accRule({{L"S_SOLAR_TYPE", L"O'K%"}, {L"QTY_VAR", L"1"}})},
         {kBoiler1},
         {},
         L"S1:1",
         true},
        {"SelectionListsOfDifferentLengthYieldNothing",
         {son(L"S1", L"Q", L"1")},
         {accRule({{L"F_SELECT_VAR", L"(a,b)"}, {L"S_SELECT_VAR", L"(a)"}, {L"QTY_VAR", L"1"}})},
         {kBoiler1},
         {},
         L"",
         true},
        {"SelectionListWithoutParenthesesIsIgnored",
         {son(L"S1", L"Q", L"1")},
         {accRule({{L"F_SELECT_VAR", L"(a,b)"}, {L"S_SELECT_VAR", L"a"}, {L"QTY_VAR", L"1"}})},
         {kBoiler1},
         {},
         L"S1:1",
         true},
        {"EmptyFatherGroupHasNoFather",
         {},
         {{{L"NAME", L"r"}, {L"F_GROUP", L""}, {L"F_MANUFACTURER", L"Maker"}, {L"QTY_VAR", L"1"}}},
         {kBoiler1},
         {},
         L"",
         true},
        {"FatherOfAnotherMakerIsNoFather",
         {},
         {{{L"NAME", L"r"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"1"}}},
         {{{L"NAME", L"B9"}, {L"GROUP", L"BOILER"}, {L"MANUFACTURER", L"Other"}}},
         {},
         L"",
         true},
        {"QuotedTextComparesWithATextVariable",
         {{{L"NAME", L"S1"}, {L"GROUP", L"ACC"}, {L"FUEL", L"GAS"}},
          {{L"NAME", L"S2"}, {L"GROUP", L"ACC"}, {L"FUEL", L"OIL"}}},
         {accRule({{L"CONDITION_SELECT", L"S_FUEL==\"GAS\""}, {L"QTY_VAR", L"1"}})},
         {kBoiler1},
         {},
         L"S1:1",
         true},
        {"NoRulesGiveAnEmptyQuote", {}, {}, {kBoiler1}, {}, L"", true},
    }),
    caseName);

// Serves the runs that do not fit the table: repeated runs, prepared quotes, reports, and a
// database that fails.
class GenerationTest : public quotetest::QuoteCatalogueTest
{
};

// Generated rows are rebuilt on each run, while manual ones are carried over in their order and
// with their quantity text unchanged.
TEST_F(GenerationTest, ManualRowsStayAfterTheGeneratedOnesAndRegenerationIsStable)
{
    AddRule({{L"NAME", L"r"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"1"}});
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    Place(sub, kBoiler1);
    Vars manual1, stale, manual2;
    manual1.Set(L"NAME", L"M1");
    manual1.Set(L"QTY", L"2");
    manual1.Set(L"ORIGIN_PREV", L"MANUAL");
    stale.Set(L"NAME", L"old");
    // The mark is matched exactly, including case. "Manual" is not "MANUAL", so this row counts as
    // a leftover of an earlier run and disappears.
    stale.Set(L"ORIGIN_PREV", L"Manual");
    manual2.Set(L"NAME", L"M2");
    manual2.Set(L"QTY", L"1");
    manual2.Set(L"ORIGIN_PREV", L"MANUAL");
    sub.quoteRows.Add(manual1);
    sub.quoteRows.Add(stale);
    sub.quoteRows.Add(manual2);

    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN"));
    EXPECT_EQ(QuoteText(sub.quoteRows), L"B1:1;M1:2;M2:1");
    // A copy and not a reference, because the next run rewrites sub.quoteRows.
    const VarsArray first = sub.quoteRows;
    // The second run starts from the result of the first. If generated rows were not removed
    // beforehand, B1 would appear twice or with a quantity of 2.
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN"));
    ASSERT_EQ(sub.quoteRows.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Names and values are compared as whole lists, so the order of the variables inside a row
        // has to be the same after each run as well.
        EXPECT_EQ(sub.quoteRows[i].names, first[i].names);
        EXPECT_EQ(sub.quoteRows[i].values, first[i].values);
    }
}

// A quantity is the figure its formula gives, to the last piece and the last centimetre: single
// precision held 1234.56 m as 1234.560059 and 16,777,217 pieces as 16,777,216, and a rule's value
// reached later formulas with six digits ("1.67772e+07").
TEST_F(GenerationTest, QuantitiesAreTheFiguresTheFormulasGive)
{
    // Priced by the price list without packs, so the quantities stay as generated.
    AddItem({{L"NAME", L"Tubo"}, {L"CODE", L"T-1"}, {L"LEVEL1", L"01"}}, L"catalog");
    // LEVEL1 runs from 01 to 03, which fixes the order of the three rows in the expected text.
    AddItem({{L"NAME", L"Clip"}, {L"CODE", L"C-1"}, {L"LEVEL1", L"02"}}, L"catalog");
    AddItem({{L"NAME", L"Staffa"}, {L"CODE", L"S-1"}, {L"LEVEL1", L"03"}}, L"catalog");
    AddRule({{L"NAME", L"length"}, {L"F_GROUP", L"PIPE"}, {L"QTY_VAR", L"F_LEN"}});
    AddRule({{L"NAME", L"clips"}, {L"F_GROUP", L"CLIPS"}, {L"QTY_VAR", L"F_N"}});
    // A project rule without a son group or solar type makes no row. It exists for its value,
    // which the next rule reads as @base@.
    AddRule({{L"NAME", L"base"}, {L"F_GROUP", L"PROJECT"}, {L"QTY_VAR", L"F_BRACKETS"}});
    // Must come after the rule named base, since a value can be read once its rule has run. Passed
    // on with six digits, 16777216 would arrive as 16777200 and the result would be 16777201.
    AddRule({{L"NAME", L"brackets"}, {L"F_GROUP", L"BRACKET"}, {L"QTY_VAR", L"@base@+1"}});
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    Place(sub, {{L"NAME", L"Tubo"}, {L"GROUP", L"PIPE"}, {L"LEN", L"1234.56"}});
    Place(sub, {{L"NAME", L"Clip"}, {L"GROUP", L"CLIPS"}, {L"N", L"16777217"}});
    Place(sub, {{L"NAME", L"Staffa"}, {L"GROUP", L"BRACKET"}});
    // Set on the project and read as F_BRACKETS, because the project is the father of the base
    // rule.
    sub.projectVars.Set(L"BRACKETS", L"16777216");
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN")) << log();
    // 16,777,216 + 1 = 16,777,217 brackets.
    EXPECT_EQ(QuoteText(sub.quoteRows), L"Tubo:1234.560000;Clip:16777217.000000;Staffa:16777217.000000") << log();
}

// The run writes variables into the project before it evaluates the rules. The rule takes its
// quantity from one of them, so a quantity of 1 shows that it was set in time.
TEST_F(GenerationTest, ProjectVariablesOfTheRun)
{
    AddRule(
        {{L"NAME", L"r"}, {L"F_GROUP", L"PROJECT"}, {L"F_SOLAR_TYPE", L"X"}, {L"QTY_VAR", L"F_OFFER_PLANT_ENABLE"}});
    // The type "plant" is what this test is about: after the run, OFFER_PLANT_ENABLE is 1 for this
    // sub-project.
    SolarDoc sub(nullptr, L"plant", L"3d", L"Home", L"Test");
    sub.projectVars.Set(L"NAME", L"Plant");
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN"));
    EXPECT_EQ(sub.projectVars.Get(L"OFFER_PLANT_ENABLE", L""), L"1");
    // Written by the run itself. With this group the project matches F_GROUP PROJECT and can be a
    // father like a placed item.
    EXPECT_EQ(sub.projectVars.Get(L"GROUP", L""), L"PROJECT");
    EXPECT_EQ(sub.projectVars.Get(L"OFFERTOT_DIBA", L""), L"0.00");
    EXPECT_EQ(QuoteText(sub.quoteRows), L"Plant:1");
}

// The run works with names and values derived from the father's variables, and none of that may be
// written back to the placed item.
TEST_F(GenerationTest, FatherVariablesAreNotChangedByTheRun)
{
    AddItem(son(L"S1", L"Q", L"1"));
    // Reads dispPanels, which the item does not have, so a value supplied for the passes would
    // show up in varsDbObj if it were stored there.
    AddRule(accRule({{L"CONDITION_SELECT", L"F_dispPanels >= 0"}, {L"QTY_VAR", L"1"}}));
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    // The blanks around POWER are deliberate: a run that trimmed names in place would be caught by
    // the comparison of the names.
    SolarObject* item =
        Place(sub, {{L"NAME", L"B1"}, {L"GROUP", L"BOILER"}, {L"SOLAR_TYPE", L"B"}, {L" POWER ", L"3"}});
    // Copied before the run, since a reference would follow the changes the test is looking for.
    const Vars before = item->varsDbObj;
    quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN");
    EXPECT_EQ(item->varsDbObj.names, before.names);
    EXPECT_EQ(item->varsDbObj.values, before.values);
    EXPECT_EQ(item->quoteParser, nullptr); // no parser outlives the run
}

// The log line carries the rule name, the step that failed and the formula text, so a catalogue
// author can find the faulty rule from the log alone.
TEST_F(GenerationTest, FormulaErrorsAreLoggedWithTheRuleName)
{
    AddItem(son(L"S1", L"Q", L"1"));
    // Written out instead of using accRule, because the name "broken" has to appear in the log.
    // The formula "S_Q +* 2" cannot be parsed, although S_Q itself has a value.
    AddRule({{L"NAME", L"broken"}, {L"F_GROUP", L"BOILER"}, {L"S_GROUP", L"ACC"}, {L"QTY_VAR", L"S_Q +* 2"}});
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    Place(sub, kBoiler1);
    quote::QuoteRunReport report;
    EXPECT_FALSE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report));
    // A run that returns false has still completed; the two results answer different questions.
    // False together with completed means that the quote was made but some formula in it failed.
    EXPECT_TRUE(report.completed);
    // One boiler and one son make one row, so there is one failure to count.
    EXPECT_EQ(report.failedRows, 1);
    EXPECT_NE(log().find("ERROR(broken) - Parser - SolarDoc::GeneraPreventivo-qtyExpression(S_Q +* 2) : "),
              std::string::npos)
        << log();
    // The part is kept although its quantity is unknown, and QTY_ERROR on the row records the
    // reason.
    ASSERT_EQ(sub.quoteRows.size(), 1u);
    EXPECT_FALSE(quote::ValueOf(sub.quoteRows[0], L"QTY_ERROR").empty());
}

// ---- what the user is told of the quote made -------------------------------------------------------

// A quantity formula that reads a value its part does not have (a pipe without its length, a field
// whose count the calculation never set): the part is listed at 0, never dropped, and named with the
// value and the rule, the father's or the son's as the formula reads it. Any other fault of the
// formula gives the parser's own words.
struct FailedQuantity {
    const char* name;
    // The single rule of the case; the placed pipes that act as its fathers are the same for all
    // the cases.
    Item rule;
    // May be empty, in which case the pipes themselves are the rows.
    std::vector<Item> sons;
    std::wstring expected;       // QuoteText
    std::wstring why;            // QTY_ERROR, as the language text says it ("" for the parser's words)
    size_t failures;             // parts named in failedQuantities
};

// GoogleTest finds this overload through the type's namespace and prints the case name, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const FailedQuantity& c, std::ostream* os)
{
    *os << c.name;
}

class FailedQuantityTest : public quotetest::QuoteCatalogueTest, public ::testing::WithParamInterface<FailedQuantity>
{
  protected:
    // The base set-up runs first, since this override replaces it and the catalogue would
    // otherwise not be prepared.
    void SetUp() override
    {
        QuoteCatalogueTest::SetUp();
        // The table must be long enough before entry 31002 can be assigned; writing past the end
        // of the container would be undefined behaviour.
        LanguageStrings().resize(31100);
        // The three placeholders are filled in this order: the part, the missing value, the rule.
        // The expected texts of the cases depend on that order.
        LanguageStrings()[31002] = L"%s non ha il valore %s che la regola \"%s\" legge";
    }
};

// The same two pipes are used for each case: DN 16 has a LENGHT of 16 and DN 20 has none. One part
// can therefore succeed next to one that fails under the same rule.
TEST_P(FailedQuantityTest, ListsThePartAtZeroSayingWhy)
{
    const FailedQuantity& c = GetParam();
    for (const Item& s : c.sons)
        AddItem(s);
    AddRule(c.rule);
    SolarDoc sub(nullptr, L"solar", L"3d", L"Home", L"Test");
    Place(sub, {{L"NAME", L"Tubo DN 16"}, {L"GROUP", L"BOILER"}, {L"LENGHT", L"16"}});
    Place(sub, {{L"NAME", L"Tubo DN 20"}, {L"GROUP", L"BOILER"}});
    quote::QuoteRunReport report;
    // Each case contains at least one formula that fails, so the result is false while the report
    // still says completed.
    EXPECT_FALSE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report));
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(QuoteText(sub.quoteRows), c.expected) << log();
    // Ends up at the last failing row, which is the one compared with the last entry of the
    // report. The pointer stays valid because the quote is not changed after the run.
    const Vars* failed = nullptr;
    for (const Vars& row : sub.quoteRows)
        if (!quote::ValueOf(row, L"QTY_ERROR").empty())
            failed = &row;
    ASSERT_NE(failed, nullptr);
    if (!c.why.empty()) {
        EXPECT_EQ(quote::ValueOf(*failed, L"QTY_ERROR"), c.why);
    }
    // Stops the test when the count is wrong, because back() on an empty list is undefined.
    ASSERT_EQ(report.failedQuantities.size(), c.failures);
    // The report lists failures in the order of the rows and uses the same label and the same
    // words as the row, so the user reads one text in both places.
    EXPECT_EQ(report.failedQuantities.back(), quote::PartLabel(*failed) + L": " + quote::ValueOf(*failed, L"QTY_ERROR"));
}

// In the first case DN 16 takes its own 16 while DN 20 is listed at 0. In the second, 16 > 10
// admits the clip for DN 16, and the missing S_STEP then fails the quantity; for DN 20 the
// condition itself cannot be evaluated, which makes no row and is not counted as a failed
// quantity. In the third the formula fails for both pipes, hence 2 failures.
INSTANTIATE_TEST_SUITE_P(
    Formulas, FailedQuantityTest,
    ::testing::ValuesIn(std::vector<FailedQuantity>{
        {"FatherWithoutItsLength",
         {{L"NAME", L"Regola tubi"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"F_LENGHT"}},
         {},
         L"Tubo DN 16:16;Tubo DN 20:0.000000!",
         L"Tubo DN 20 non ha il valore LENGHT che la regola \"Regola tubi\" legge", 1},
        {"SonWithoutItsAmount",
         {{L"NAME", L"Regola clip"}, {L"F_GROUP", L"BOILER"}, {L"S_GROUP", L"ACC"},
          {L"CONDITION_SELECT", L"F_LENGHT > 10"}, {L"QTY_VAR", L"F_LENGHT / S_STEP"}},
         {son(L"Clip", L"WIDTH", L"2")},
         L"Clip:0.000000!",
         L"Clip non ha il valore STEP che la regola \"Regola clip\" legge", 1},
        {"FormulaThatDoesNotParse",
         {{L"NAME", L"Regola rotta"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"2 +* F_LENGHT"}},
         {},
         L"Tubo DN 16:0.000000!;Tubo DN 20:0.000000!",
         L"", 2},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// A part the price list does not price (no item of its name, or an item without a price) is listed
// priced 0 and named; it stays unpriced when an offer table writes its 0, until a price is typed.
TEST_F(GenerationTest, APartWithoutAPriceIsListedAndNamed)
{
    AddRule({{L"NAME", L"r"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"1"}});
    // The one part with a price. B3 below is in the price list with a code but no PRICE, and B2 is
    // not in it at all, so both ways of being unpriced are covered.
    AddItem({{L"NAME", L"B1"}, {L"CODE", L"K-B1"}, {L"PRICE", L"1200"}, {L"LEVEL1", L"01"}}, L"catalog");
    AddItem({{L"NAME", L"B3"}, {L"CODE", L"K-B3"}, {L"LEVEL1", L"01"}}, L"catalog");
    SolarDoc sub(nullptr, L"equation", L"3d", L"Home", L"Test");
    for (const wchar_t* name : {L"B1", L"B2", L"B3"})
        Place(sub, {{L"NAME", name}, {L"GROUP", L"BOILER"}});
    quote::QuoteRunReport report;
    // Missing prices do not make the run fail: the result is true, and the parts concerned are
    // named in a list of their own.
    EXPECT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report)) << log();
    ASSERT_EQ(sub.quoteRows.size(), 3u) << WideToUtf8(QuoteText(sub.quoteRows));
    // The label adds the code in brackets where it differs from the name. B2 has no price list
    // code and is shown by its name alone.
    EXPECT_EQ(report.unpriced, (std::vector<std::wstring>{L"B2", L"B3 (K-B3)"}));
    EXPECT_TRUE(report.failedQuantities.empty());
    std::vector<bool> unpriced;
    for (const Vars& row : sub.quoteRows)
        unpriced.push_back(quote::IsUnpriced(row));
    // Ordered by LEVEL1: the unpriced B2 has none and comes first (its pack of 1 writes its 1 short).
    EXPECT_EQ(QuoteText(sub.quoteRows), L"B2:1;B1:1.000000;B3:1.000000");
    // In the order of the rows, not of placing: B2, B1, B3.
    EXPECT_EQ(unpriced, (std::vector<bool>{true, false, true}));
    // A reference into the quote, so the two changes below act on the row itself.
    Vars& b3 = sub.quoteRows[2];
    b3.Set(L"PRICE", L"0.00"); // as an offer table leaves it
    EXPECT_TRUE(quote::IsUnpriced(b3));
    // Typing a price above zero is what ends the unpriced state, with no new run needed.
    b3.Set(L"PRICE", L"15");
    EXPECT_FALSE(quote::IsUnpriced(b3));
}

// A run that cannot read the catalogue must leave the existing rows alone, because there is
// nothing to put in their place.
TEST_F(GenerationTest, WithoutCatalogueTheRunFailsAndKeepsTheQuote)
{
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    Vars row;
    row.Set(L"NAME", L"old");
    // An AUTO row is one that a successful run would remove. Finding it afterwards shows that old
    // rows are not cleared before the catalogue has been reached.
    row.Set(L"ORIGIN_PREV", L"AUTO");
    sub.quoteRows.Add(row);
    TheCommonDb().Close();
    quote::QuoteRunReport report;
    EXPECT_FALSE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report));
    // Here completed is false as well, which tells this failure apart from a finished quote with
    // faulty formulas. The error text gives the reason.
    EXPECT_FALSE(report.completed);
    EXPECT_FALSE(report.error.empty());
    // The row has no QTY, so nothing follows the colon.
    EXPECT_EQ(QuoteText(sub.quoteRows), L"old:");
}

// The connection is open this time and the failure comes from the query for the rules, a later
// point than in the test before. The old quote must survive that too.
TEST_F(GenerationTest, AFailingRuleQueryKeepsTheQuote)
{
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    Vars row;
    row.Set(L"NAME", L"old");
    sub.quoteRows.Add(row);
    // Without its table the query fails, while the database object itself remains usable.
    ASSERT_TRUE(TheCommonDb().ExecText(L"DROP TABLE objects"));
    quote::QuoteRunReport report;
    EXPECT_FALSE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report));
    EXPECT_FALSE(report.completed);
    EXPECT_EQ(QuoteText(sub.quoteRows), L"old:");
    // The selected table has to be right after a failed run too, since the database object is
    // shared with other code.
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");
}

} // namespace
