// Completion of a quote: design rows, merges, pricing, packs, ordering, level replacement.

#include "ProgramContext.h"
#include "QuoteTestSupport.h"

#include "document/objects/Object.h"
#include "reports/quote/QuoteCompletion.h"
#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteRules.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using quotetest::Item;
using quotetest::MakeVars;
using quotetest::QuoteText;

// Keeps the order of the items, one row for each, because the tests below address rows by index
// and check how merging and ordering move them.
VarsArray Rows(const std::vector<Item>& items)
{
    VarsArray rows;
    for (const Item& item : items)
        rows.Add(MakeVars(item));
    return rows;
}

// "LEVEL1/ID" per row joined with ';'.
std::wstring OrderText(const VarsArray& rows)
{
    // The separator is added once some text exists, so the result starts with no stray ';'. A row
    // without an ID shows as "A/", which keeps a missing value visible in the expected text.
    std::wstring text;
    for (const Vars& row : rows)
        text += (text.empty() ? L"" : L";") + quote::ValueOf(row, L"LEVEL1") + L"/" + quote::ValueOf(row, L"ID");
    return text;
}

// Input row and expected result of one pack case. Quantities are compared as text, so the expected
// form matters as much as the figure: "10" and "10.000000" would be different results.
struct PackCase {
    const char* name;
    Item row;
    std::wstring qty;
    // Expected QTY_PACK after the call, since ApplyPacks may correct the pack size as well as the
    // quantity.
    std::wstring pack;
};

// GoogleTest builds the test name from this text, so it must be unique within the suite and hold
// letters, digits or underscores, without spaces.
std::string packName(const ::testing::TestParamInfo<PackCase>& info)
{
    return info.param.name;
}

// Needs no catalogue: the pack step works on the variables of the rows alone, without a database
// behind it.
class PackTest : public ::testing::TestWithParam<PackCase>
{
};

TEST_P(PackTest, QuantityRaisedToWholePacks)
{
    // ApplyPacks changes the rows in place, so the case is first copied into a local array and the
    // shared parameter stays as it was.
    VarsArray rows = Rows({GetParam().row});
    quote::ApplyPacks(rows);
    EXPECT_EQ(quote::ValueOf(rows[0], L"QTY"), GetParam().qty);
    EXPECT_EQ(quote::ValueOf(rows[0], L"QTY_PACK"), GetParam().pack);
}

// The quantity is divided by the pack size, rounded up to whole packs and multiplied back: 7 / 5 =
// 1.4 gives 2 packs, so 10, and 16777217 / 4 = 4194304.25 gives 4194305 packs, so 16777220. A
// rounded quantity is written in short form, so an exact 20.000000 becomes "20". A zero quantity
// and a row without a pack size keep their text untouched, six decimals included. A pack of -1 is
// replaced by 1 in the row itself, and 2.5 then becomes 3.
INSTANTIATE_TEST_SUITE_P(Packs, PackTest,
                         ::testing::ValuesIn(std::vector<PackCase>{
                             {"SevenInPacksOfFive", {{L"QTY", L"7.000000"}, {L"QTY_PACK", L"5"}}, L"10", L"5"},
                             {"ZeroStaysZero", {{L"QTY", L"0.000000"}, {L"QTY_PACK", L"5"}}, L"0.000000", L"5"},
                             {"NegativePackBecomesOne", {{L"QTY", L"2.5"}, {L"QTY_PACK", L"-1"}}, L"3", L"1"},
                             {"NoPackKeepsTheQuantity", {{L"QTY", L"2.5"}}, L"2.5", L""},
                             {"ExactPacksAreKept", {{L"QTY", L"20.000000"}, {L"QTY_PACK", L"10"}}, L"20", L"10"},
                             // Every piece of a count beyond single precision (16,777,216).
                             {"MillionsInPacksOfOneKeepEveryPiece",
                              {{L"QTY", L"16777217.000000"}, {L"QTY_PACK", L"1"}}, L"16777217", L"1"},
                             {"MillionsRaisedToTheNextPackOfFour",
                              {{L"QTY", L"16777217.000000"}, {L"QTY_PACK", L"4"}}, L"16777220", L"4"},
                             // 12.341 m in lengths of 5 cm: 247 lengths, 12.35 m.
                             {"ALengthInPacksOfFiveCentimetres",
                              {{L"QTY", L"12.341000"}, {L"QTY_PACK", L"0.05"}}, L"12.35", L"0.05"},
                         }),
                         packName);

// One ordering case: rows are given in the order they are inserted, which differs from the order
// the quote must end up in.
struct OrderCase {
    const char* name;
    std::vector<Item> rows; // in the order made
    std::wstring expected;  // OrderText of the quote
};

// Same naming rule as for the pack cases: the text becomes part of the test name.
std::string orderName(const ::testing::TestParamInfo<OrderCase>& info)
{
    return info.param.name;
}

class OrderTest : public ::testing::TestWithParam<OrderCase>
{
};

// Builds the quote by repeated insertion, the way InsertOrdered is meant to be used: it places one
// row into an array that is already in order, so the array has to start empty or sorted.
TEST_P(OrderTest, RowsOrderedByGroupThenId)
{
    VarsArray quoteRows;
    for (const Vars& row : Rows(GetParam().rows))
        quote::InsertOrdered(quoteRows, row);
    EXPECT_EQ(OrderText(quoteRows), GetParam().expected);
}

// LEVEL1 is compared by character code, so an empty group comes first and "Z" precedes "b". Within
// a group the ID is compared as an unsigned number: -1 wraps to the largest value and lands after
// 7. A row without an ID goes ahead of ID 3 even when it is inserted last.
INSTANTIATE_TEST_SUITE_P(
    Ordering, OrderTest,
    ::testing::ValuesIn(std::vector<OrderCase>{
        {"GroupThenId",
         {{{L"LEVEL1", L"B"}, {L"ID", L"5"}}, {{L"LEVEL1", L"A"}, {L"ID", L"9"}}, {{L"LEVEL1", L"A"}, {L"ID", L"2"}}},
         L"A/2;A/9;B/5"},
        {"LowerCaseAfterUpperCase",
         {{{L"LEVEL1", L"b"}, {L"ID", L"1"}}, {{L"LEVEL1", L"Z"}, {L"ID", L"1"}}, {{L"LEVEL1", L""}, {L"ID", L"1"}}},
         L"/1;Z/1;b/1"},
        {"IdsAreUnsigned", {{{L"LEVEL1", L"A"}, {L"ID", L"-1"}}, {{L"LEVEL1", L"A"}, {L"ID", L"7"}}}, L"A/7;A/-1"},
        {"EqualRowsKeepTheirOrder",
         {{{L"LEVEL1", L"A"}, {L"ID", L"3"}, {L"NAME", L"x"}},
          {{L"LEVEL1", L"A"}, {L"ID", L"3"}, {L"NAME", L"y"}},
          {{L"LEVEL1", L"A"}}},
         L"A/;A/3;A/3"},
    }),
    orderName);

// Rows 0, 2 and 4 share both keys and add up to 2 + 1 + 0.5 = 3.5. Row 3 has the same name but
// another maker, so it must remain separate, and Q keeps its place between the two P rows.
TEST(MergeTest, SameNameAndMakerBecomeOneRowWithSixDecimals)
{
    VarsArray rows =
        Rows({{{L"NAME", L"P"}, {L"MANUFACTURER", L"M"}, {L"QTY", L"2.000000"}, {L"ORIGIN_PREV", L"AUTO"}},
              {{L"NAME", L"Q"}, {L"MANUFACTURER", L"M"}, {L"QTY", L"1"}},
              {{L"NAME", L"P"}, {L"MANUFACTURER", L"M"}, {L"QTY", L"1"}, {L"ORIGIN_PREV", L"AUTO_CONFDRAW"}},
              {{L"NAME", L"P"}, {L"MANUFACTURER", L"N"}, {L"QTY", L"1"}},
              {{L"NAME", L"P"}, {L"MANUFACTURER", L"M"}, {L"QTY", L"0.5"}, {L"QTY_ERROR", L"bad"}}});
    // The listed variables form the key, and all of them must match for two rows to join. The
    // array shrinks in place, with the sum held by the first row of its key.
    quote::MergeRows(rows, {L"NAME", L"MANUFACTURER"});
    // An assertion that stops the test, because the checks below index up to rows[2].
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(quote::ValueOf(rows[0], L"QTY"), L"3.500000");
    // The first row's origin wins: AUTO is kept although a row marked AUTO_CONFDRAW was added to
    // it.
    EXPECT_EQ(quote::ValueOf(rows[0], L"ORIGIN_PREV"), L"AUTO");
    EXPECT_EQ(quote::ValueOf(rows[0], L"QTY_ERROR"), L"bad"); // a failed part stays visible
    EXPECT_EQ(quote::ValueOf(rows[1], L"NAME"), L"Q");
    EXPECT_EQ(quote::ValueOf(rows[2], L"MANUFACTURER"), L"N");
}

// Lengths keep their centimetres and counts every piece when rows are joined: single precision
// gave 1234.570068 and 16,777,216.
TEST(MergeTest, LengthsAndLargeCountsAddUpExactly)
{
    // Pipe and Clip rows alternate, so the merge has to find partners that are not neighbours. The
    // sums are 1234.56 + 0.01 = 1234.57 and 16777216 + 1 = 16777217, the first whole number that a
    // float cannot hold.
    VarsArray rows = Rows({{{L"NAME", L"Pipe"}, {L"MANUFACTURER", L"M"}, {L"QTY", L"1234.560000"}},
                           {{L"NAME", L"Clip"}, {L"MANUFACTURER", L"M"}, {L"QTY", L"16777216.000000"}},
                           {{L"NAME", L"Pipe"}, {L"MANUFACTURER", L"M"}, {L"QTY", L"0.010000"}},
                           {{L"NAME", L"Clip"}, {L"MANUFACTURER", L"M"}, {L"QTY", L"1"}}});
    quote::MergeRows(rows, {L"NAME", L"MANUFACTURER"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(quote::ValueOf(rows[0], L"QTY"), L"1234.570000");
    EXPECT_EQ(quote::ValueOf(rows[1], L"QTY"), L"16777217.000000");
}

// Adds nothing to the shared catalogue fixture. Its own name groups the tests that need a price
// list and the database behind it.
class PricingTest : public quotetest::QuoteCatalogueTest
{
};

// Row 0 is looked up by its NAME_DBCATALOG, "Kit", and takes the name, code and price of that item
// in place of its own "Clip". Rows 1 and 2 find no item and receive fallback values built from
// their own names.
TEST_F(PricingTest, PriceListItemsAndFallbacks)
{
    // The last argument puts the item in the price list. Items added without it are the objects
    // that rules pick as sons.
    AddItem({{L"NAME", L"Kit"},
             {L"CODE", L"K-1"},
             {L"DESC", L"Kit desc"},
             {L"PRICE", L"12.5"},
             {L"LEVEL1", L"02"},
             {L"QTY_PACK", L"4"}},
            L"catalog");
    AddItem({{L"NAME", L"Other maker kit"}, {L"MANUFACTURER", L"Else"}, {L"CODE", L"E-1"}}, L"catalog");
    VarsArray rows = Rows({{{L"NAME", L"Clip"}, {L"MANUFACTURER", L"Maker"}, {L"NAME_DBCATALOG", L"Kit"}},
                           {{L"NAME", L"Pipe 3\"\" long"}, {L"MANUFACTURER", L"Maker"}},
                           {{L"NAME", L"Other maker kit"}, {L"MANUFACTURER", L"Maker"}}});
    // Starts from another table on purpose, so that the check after the call shows PriceRows
    // itself leaving "objects" selected, which code reading the database next can rely on.
    TheCommonDb().currentTable = L"elements";
    quote::PriceRows(TheCommonDb(), rows);
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");
    EXPECT_EQ(quote::ValueOf(rows[0], L"NAME"), L"Kit");
    EXPECT_EQ(quote::ValueOf(rows[0], L"CODE"), L"K-1");
    EXPECT_EQ(quote::ValueOf(rows[0], L"PRICE"), L"12.5");
    EXPECT_EQ(quote::ValueOf(rows[0], L"ID"), L"1");
    // Without a price list item the code is the row's name exactly as it stands, while the
    // description turns the doubled quote into a single one. The pack size falls back to 1, so the
    // quantity of such a row is later raised to a whole number.
    EXPECT_EQ(quote::ValueOf(rows[1], L"CODE"), L"Pipe 3\"\" long");
    EXPECT_EQ(quote::ValueOf(rows[1], L"DESC"), L"Pipe 3\" long");
    EXPECT_EQ(quote::ValueOf(rows[1], L"QTY_PACK"), L"1");
    EXPECT_EQ(quote::ValueOf(rows[2], L"CODE"), L"Other maker kit"); // the maker must match
}

// The two parts have different names and meet under code C, so no merge by name before pricing
// could join them. The rule gives 1 for each, and the joined row shows 2 under the name of the
// first.
TEST_F(PricingTest, RowsThatPriceToTheSameArticleAreMerged)
{
    AddItem({{L"NAME", L"A"}, {L"CODE", L"C"}, {L"LEVEL1", L"01"}}, L"catalog");
    AddItem({{L"NAME", L"B"}, {L"CODE", L"C"}, {L"LEVEL1", L"01"}}, L"catalog");
    // The rule names no son group, so the placed boilers themselves become the rows.
    AddRule({{L"NAME", L"r"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"1"}});
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    Place(sub, {{L"NAME", L"A"}, {L"GROUP", L"BOILER"}});
    Place(sub, {{L"NAME", L"B"}, {L"GROUP", L"BOILER"}});
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN"));
    EXPECT_EQ(QuoteText(sub.quoteRows), L"A:2.000000"); // merged after pricing, pack-free
}

// Rows from the rules and rows from the design meet in one quote. The design's two pipes join the
// rule's pipe, while the boiler exists in the design alone.
TEST_F(PricingTest, DesignElementsBecomeRowsButDimensionLinesNever)
{
    // A pack size of 1 in the price list is what turns the summed 2.5 pipes into 3. LEVEL1 puts
    // the boiler, 01, ahead of the pipe, 02.
    AddItem({{L"NAME", L"Pipe"}, {L"CODE", L"P-1"}, {L"LEVEL1", L"02"}, {L"QTY_PACK", L"1"}}, L"catalog");
    AddItem({{L"NAME", L"Boiler"}, {L"CODE", L"B-1"}, {L"LEVEL1", L"01"}, {L"QTY_PACK", L"1"}}, L"catalog");
    AddRule({{L"NAME", L"r"}, {L"F_GROUP", L"PIPE"}, {L"QTY_VAR", L"0.5"}});
    std::vector<std::unique_ptr<Object>> objects; // outlive the sub-projects
    SolarDoc design(nullptr, L"pyr-x", L"2d", L"#1524", L"Test");
    for (const Item& vars : std::vector<Item>{{{L"NAME", L"Pipe"}, {L"MANUFACTURER", L"Maker"}},
                                              {{L"NAME", L"Dim"}, {L"MANUFACTURER", L"Maker"}, {L"OBJ_TYPE", L"QUOTE"}},
                                              {{L"NAME", L"Pipe"}, {L"MANUFACTURER", L"Maker"}},
                                              {{L"NAME", L"Boiler"}, {L"MANUFACTURER", L"Maker"}}}) {
        // The placed item itself carries no variables. What the quote reads of a design element
        // comes from the Object linked to it.
        SolarObject* item = Place(design, {});
        objects.push_back(std::make_unique<Object>());
        objects.back()->vars = MakeVars(vars);
        // A plain pointer into the vector. It stays valid while the vector grows, because growing
        // moves the unique_ptrs and not the Objects they own.
        item->object = objects.back().get();
    }
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    Place(sub, {{L"NAME", L"Pipe"}, {L"GROUP", L"PIPE"}});
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), &design, L"OFFER_DESIGN"));
    // 0.5 from the rule and 1 + 1 from the design, raised to whole packs.
    EXPECT_EQ(QuoteText(sub.quoteRows), L"Boiler:1;Pipe:3");
    // The rule's row comes first in the merge and passes on its AUTO. The boiler has no rule row
    // to join, so it shows the mark of a row made from the design.
    EXPECT_EQ(quote::ValueOf(sub.quoteRows[1], L"ORIGIN_PREV"), L"AUTO");
    EXPECT_EQ(quote::ValueOf(sub.quoteRows[0], L"ORIGIN_PREV"), L"AUTO_CONFDRAW");
    EXPECT_FALSE(objects[0]->vars.Contains(L"OBJ_TYPE")); // design variables are read, never added to
    // The Objects belong to the vector, so the items are unlinked from them before the design is
    // destroyed.
    for (SolarObject* item : design.items)
        item->object = nullptr;
}

// With no design passed in, the run looks for one among the sub-projects of the current document.
// Of the two found there, the elements of #1524 are quoted and those of #1523 are left out.
TEST_F(PricingTest, DesignSubProjectsOfTheCurrentDocument)
{
    TovraDoc doc;
    // CurrentDoc() is global state that the run reads. It is pointed at a local here and must be
    // cleared before that local goes out of scope, or later tests would find a dangling pointer.
    CurrentDoc() = &doc;
    std::vector<std::unique_ptr<Object>> objects;
    auto addDesign = [&](const std::wstring& name, const std::wstring& element) {
        // The document owns the sub-project, and the sub-project points back to it as its parent.
        doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, L"pyr-x", L"2d", name, L"Test"));
        SolarObject* item = Place(*doc.subProjects.back(), {});
        objects.push_back(std::make_unique<Object>());
        objects.back()->vars = MakeVars({{L"NAME", element}, {L"MANUFACTURER", L"Maker"}});
        item->object = objects.back().get();
    };
    addDesign(L"#1523", L"Old design");
    addDesign(L"#1524", L"New design");
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN"));
    EXPECT_EQ(QuoteText(sub.quoteRows), L"New design:1");
    // The vector is declared after doc and is therefore destroyed before it. Without this loop the
    // items would hold dangling pointers while the document is torn down.
    for (auto& design : doc.subProjects)
        for (SolarObject* item : design->items)
            item->object = nullptr;
    CurrentDoc() = nullptr;
}

// A design laid out from the project's chimney replaces it in the quote: the chimney's own row and
// the brackets its rule counts by its height leave, the design's elements come in, the boiler that
// no design shows stays. The rules still compute their values: a later rule that reads the
// chimney rule's value finds it.
struct DrawnCase {
    const char* name;
    std::wstring drawnFrom;  // DRAWN_FROM of the design
    std::wstring drawnItems; // DRAWN_ITEMS of the design
    std::wstring parent;     // the design's parent name (the project it belongs to)
    bool elements;           // the design holds its elements (else only a dimension line)
    // QuoteText of the sub-project after the run. Nothing in these cases is in the price list, so
    // rows have no group and stay in the order in which they were made.
    std::wstring expected;
};

// Takes its parameter through WithParamInterface because the catalogue fixture already derives
// from the GoogleTest base class, which TestWithParam would bring in a second time.
class DrawnItemsTest : public quotetest::QuoteCatalogueTest, public ::testing::WithParamInterface<DrawnCase>
{
};

TEST_P(DrawnItemsTest, ADesignReplacesTheItemsItWasDrawnFrom)
{
    const DrawnCase& c = GetParam();
    AddItem({{L"NAME", L"Bracket"}, {L"GROUP", L"ACC"}, {L"SPACING", L"1.5"}});
    AddRule({{L"NAME", L"boilers"}, {L"F_GROUP", L"BOILER"}, {L"QTY_VAR", L"1"}});
    AddRule({{L"NAME", L"chimneys"}, {L"F_GROUP", L"CHIMNEY"}, {L"QTY_VAR", L"1"}});
    // F_ reads a variable of the father and S_ one of the son, so a chimney of height 3 with a
    // spacing of 1.5 needs 3 / 1.5 = 2 brackets.
    AddRule({{L"NAME", L"brackets"}, {L"F_GROUP", L"CHIMNEY"}, {L"S_GROUP", L"ACC"}, {L"QTY_VAR", L"F_H/S_SPACING"}});
    // A project-wide row priced by the chimney rule's value: 1 chimney, so 1 "Survey".
    AddRule({{L"NAME", L"survey"}, {L"F_GROUP", L"PROJECT"}, {L"S_GROUP", L"SERVICE"}, {L"QTY_VAR", L"@chimneys@"}});
    AddItem({{L"NAME", L"Survey"}, {L"GROUP", L"SERVICE"}});

    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Flue");
    // The order of placing matters: it gives the ids that DRAWN_ITEMS refers to.
    Place(sub, {{L"NAME", L"Boiler"}, {L"GROUP", L"BOILER"}});                   // id 1
    Place(sub, {{L"NAME", L"Chimney"}, {L"GROUP", L"CHIMNEY"}, {L"H", L"3"}});   // id 2
    std::vector<std::unique_ptr<Object>> objects;
    SolarDoc design(nullptr, L"pyr-x", L"2d", L"#1524", c.parent);
    // Starts with a dimension line alone, which yields no quote row. A design holding nothing else
    // must not remove the chimney, or the quote would lose it with nothing in its place.
    std::vector<Item> drawn{{{L"NAME", L"Dim"}, {L"OBJ_TYPE", L"QUOTE"}}};
    if (c.elements)
        drawn = {{{L"NAME", L"Length 1 m"}}, {{L"NAME", L"Length 1 m"}}, {{L"NAME", L"Tee"}}};
    // Taken by value, so the maker can be appended without changing the list being walked.
    for (Item vars : drawn) {
        vars.emplace_back(L"MANUFACTURER", L"Maker");
        SolarObject* item = Place(design, {});
        objects.push_back(std::make_unique<Object>());
        objects.back()->vars = MakeVars(vars);
        item->object = objects.back().get();
    }
    // The link between the design and its source lives in the design's own project variables: the
    // name of the sub-project and the ids of the items it replaces.
    design.projectVars.Set(L"DRAWN_FROM", c.drawnFrom);
    design.projectVars.Set(L"DRAWN_ITEMS", c.drawnItems);

    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), &design, L"OFFER_DESIGN")) << log();
    EXPECT_EQ(QuoteText(sub.quoteRows), c.expected);
    for (SolarObject* item : design.items)
        item->object = nullptr;
}

// In the first case the chimney and its 2 brackets leave, yet Survey stays at 1 because the
// chimney rule still yields its value. The second list, "(7, 2,1)", also removes the boiler with
// id 1; the blank is tolerated and id 7, which matches no item, has no effect. In the other cases
// the source name, the parent or the elements do not fit, and the chimney with its brackets is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Designs, DrawnItemsTest,
    ::testing::ValuesIn(std::vector<DrawnCase>{
        // 3 m of chimney with a bracket every 1.5 m: 2 brackets, unless the design replaces it.
        {"TheChimneyAndItsBracketsLeaveForTheElements", L"Home", L"(2)", L"Flue", true,
         L"Boiler:1;Survey:1;Length 1 m:2;Tee:1"},
        {"ADesignOfThisProjectNamesItsItemsInAnyOrder", L"Home", L"(7, 2,1)", L"", true,
         L"Survey:1;Length 1 m:2;Tee:1"},
        {"ADesignDrawnFromAnotherSubProjectReplacesNothing", L"Other", L"(2)", L"Flue", true,
         L"Boiler:1;Chimney:1;Bracket:2;Survey:1;Length 1 m:2;Tee:1"},
        {"ADesignOfAnotherProjectReplacesNothing", L"Home", L"(2)", L"Other flue", true,
         L"Boiler:1;Chimney:1;Bracket:2;Survey:1;Length 1 m:2;Tee:1"},
        {"ADesignWithoutElementsReplacesNothing", L"Home", L"(2)", L"Flue", false,
         L"Boiler:1;Chimney:1;Bracket:2;Survey:1"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The rows of group P give way to the component. Its row x has no group and takes P; y joins the
// end of the first run of Q rows, ahead of r and not after the later q3; z has a group the quote
// lacks and goes to the end.
TEST(SpliceTest, ComponentRowsReplaceTheirGroupAndTheComponentKeepsItsRows)
{
    VarsArray quoteRows = Rows({{{L"NAME", L"a"}, {L"LEVEL1", L"A"}},
                                {{L"NAME", L"p1"}, {L"LEVEL1", L"P"}},
                                {{L"NAME", L"p2"}, {L"LEVEL1", L"P"}},
                                {{L"NAME", L"q1"}, {L"LEVEL1", L"Q"}},
                                {{L"NAME", L"q2"}, {L"LEVEL1", L"Q"}},
                                {{L"NAME", L"r"}, {L"LEVEL1", L"R"}},
                                {{L"NAME", L"q3"}, {L"LEVEL1", L"Q"}}});
    VarsArray component =
        Rows({{{L"NAME", L"x"}}, {{L"NAME", L"y"}, {L"LEVEL1", L"Q"}}, {{L"NAME", L"z"}, {L"LEVEL1", L"Z"}}});
    // Maps a group to the quote that replaces it. A null entry such as U means there is nothing to
    // splice and is skipped.
    std::map<std::wstring, void*> map{{L"P", &component}, {L"U", nullptr}};
    quote::SpliceLevelReplacements(quoteRows, map);
    std::wstring names;
    for (const Vars& row : quoteRows)
        names += quote::ValueOf(row, L"NAME") + L"/" + quote::ValueOf(row, L"LEVEL1") + L" ";
    EXPECT_EQ(names, L"a/A x/P q1/Q q2/Q y/Q r/R q3/Q z/Z ");
    // A used entry is set to null, so the same component cannot be spliced in a second time.
    EXPECT_EQ(map[L"P"], nullptr);
    // The component's own quote is whole and unchanged.
    ASSERT_EQ(component.size(), 3u);
    // The group P was written to a copy of the row: in the component, x still has none.
    EXPECT_EQ(quote::ValueOf(component[0], L"LEVEL1"), L"");
    EXPECT_EQ(quote::ValueOf(component[1], L"NAME"), L"y");
}

// The rule lets the project itself become a row, which the price list puts in group P. That is the
// group whose rows the component replaces.
TEST_F(PricingTest, PlantGenerationSplicesItsComponentOnce)
{
    AddItem({{L"NAME", L"Plant kit"}, {L"CODE", L"PK"}, {L"LEVEL1", L"P"}}, L"catalog");
    AddRule({{L"NAME", L"r"}, {L"F_GROUP", L"PROJECT"}, {L"F_SOLAR_TYPE", L"X"}, {L"QTY_VAR", L"1"}});
    SolarDoc sub(nullptr, L"plant", L"3d", L"Home", L"Test");
    sub.projectVars.Set(L"NAME", L"Plant kit");
    VarsArray component = Rows({{{L"NAME", L"x"}, {L"QTY", L"2"}}});
    // The map holds a plain pointer and the component stays owned by this test. The first run sets
    // the entry to null.
    sub.quoteObjects[L"P"] = &component;
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN"));
    EXPECT_EQ(QuoteText(sub.quoteRows), L"x:2");
    EXPECT_EQ(sub.quoteObjects[L"P"], nullptr);
    // The second run finds no component left for P, so the plant's own row remains in the quote.
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN"));
    EXPECT_EQ(QuoteText(sub.quoteRows), L"Plant kit:1.000000"); // no pack size in the list
    EXPECT_EQ(component.size(), 1u);
}

} // namespace
