// The totals a quote states: each row's discount and discounted amount, the rows' sum and the three
// cascade discounts, as the quote window makes them and every document repeats them. Expected
// totals are worked out by hand on each row.

#include "QuoteTestSupport.h"

#include "reports/quote/QuoteTotals.h"

#include "core/Globals.h"

#include <string>
#include <vector>

namespace
{

using quotetest::Item;
using quotetest::MakeVars;

struct TotalsCase {
    const char* name;
    std::vector<Item> rows;
    Item project; // DISC1..3
    double rows_total;
    std::vector<double> after; // the total after each discount
    double total;
};

void PrintTo(const TotalsCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuoteTotalsTest : public ::testing::TestWithParam<TotalsCase>
{
};

TEST_P(QuoteTotalsTest, AreTheHandTotals)
{
    const TotalsCase& c = GetParam();
    VarsArray rows;
    for (const Item& item : c.rows)
        rows.Add(MakeVars(item));
    const quote::CascadeTotals totals = quote::QuoteTotalsOf(rows, MakeVars(c.project));
    EXPECT_NEAR(totals.rows, c.rows_total, 0.001);
    for (size_t i = 0; i < c.after.size(); ++i)
        EXPECT_NEAR(totals.after[i], c.after[i], 0.001) << "after discount " << i + 1;
    EXPECT_NEAR(totals.total, c.total, 0.001);
    EXPECT_EQ(totals.Discounted(), !c.project.empty());
}

const TotalsCase kTotals[] = {
    // The solar sample's quote (3,178.00) with 10 % and 5 %: 3178.00 - 317.80 = 2860.20,
    // 2860.20 - 143.01 = 2717.19.
    {"SolarSampleWithTenAndFivePercent",
     {{{L"TPRICE", L"3178.00"}, {L"TPRICE_VAR", L"3178.00"}}},
     {{L"DISC1", L"10.0"}, {L"DISC2", L"5.0"}},
     3178.00,
     {2860.20, 2717.19, 2717.19},
     2717.19},
    // A row discount of 10 % on the flue sample's appliance (1,850.00) besides its other parts
    // (572.30): 1850 x 0.9 = 1665.00, + 572.30 = 2237.30 (2,422.30 without it). The rows carry no
    // discounted amount yet: it follows from quantity, price and discount.
    {"RowDiscountOnTheAppliance",
     {{{L"QTY", L"1"}, {L"PRICE", L"1850"}, {L"DISCOUNT", L"10"}}, {{L"QTY", L"2"}, {L"PRICE", L"286.15"}}},
     {},
     2237.30,
     {2237.30, 2237.30, 2237.30},
     2237.30},
    // A price change (VARIAZ) of +10 % overrides the row's discount of 5 %: 100 x 1.1 = 110.00.
    {"PriceChangeOverridesTheDiscount",
     {{{L"QTY", L"4"}, {L"PRICE", L"25"}, {L"VARIAZ", L"10"}, {L"DISCOUNT", L"5"}}},
     {},
     110.00,
     {110.00, 110.00, 110.00},
     110.00},
    // Three discounts of 10 % on 1000: 900, 810, 729.
    {"ThreeCascadeDiscountsOfTenPercent",
     {{{L"TPRICE_VAR", L"1000.00"}}},
     {{L"DISC1", L"10"}, {L"DISC2", L"10"}, {L"DISC3", L"10"}},
     1000.00,
     {900.00, 810.00, 729.00},
     729.00},
    // The amount the window stored is taken as it stands (a group discount of 5 % on 200.00 gave
    // 190.00), not worked out again from the row's fields.
    {"StoredDiscountedAmountIsTaken",
     {{{L"TPRICE", L"200.00"}, {L"DISCOUNT", L"50"}, {L"TPRICE_VAR", L"190.00"}}, {{L"TPRICE_VAR", L"10.00"}}},
     {},
     200.00,
     {200.00, 200.00, 200.00},
     200.00},
    // The second discount applies to what the first left: 10.5 % is kept to one decimal as the
    // window stores it: 500 x (1 - 0.105) = 447.50; then 20 %: 358.00.
    {"DiscountsApplyInTurn",
     {{{L"TPRICE_VAR", L"500.00"}}},
     {{L"DISC1", L"10.54"}, {L"DISC2", L"20"}},
     500.00,
     {447.50, 358.00, 358.00},
     358.00},
};

INSTANTIATE_TEST_SUITE_P(Quotes, QuoteTotalsTest, ::testing::ValuesIn(kTotals),
                         [](const ::testing::TestParamInfo<TotalsCase>& info) { return std::string(info.param.name); });

// A discount the project file holds outside 0 to 100 % is refused naming its field as the window
// names it, the rows first and then the cascade; a row whose price list raised its price (VARIAZ)
// bills that surcharge, and its DISCOUNT is not read. The texts are the Italian ones of the
// language table, installed by hand.
TEST(StoredDiscounts, OutsideTheRangeAreRefusedNamingTheField)
{
    struct Case {
        const char* name;
        std::vector<Item> rows;
        Item project;
        const wchar_t* refusal;
    };
    const Case cases[] = {
        {"WithinTheRange", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"100"}}, {{L"CODE", L"A-2"}, {L"DISCOUNT", L"0"}}},
         {{L"DISC1", L"12.5"}, {L"DISC2", L"0.0"}, {L"DISC3", L"100.0"}}, L""},
        {"Missing", {{{L"CODE", L"A-1"}}}, {}, L""},
        {"RowAbove", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"10"}}, {{L"CODE", L"A-2"}, {L"DISCOUNT", L"150"}}},
         {{L"DISC1", L"200"}}, L"Sconto della riga «A-2»: uno sconto va da 0 a 100 %, non 150 %"},
        {"RowNegative", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"-10"}}}, {},
         L"Sconto della riga «A-1»: uno sconto va da 0 a 100 %, non -10 %"},
        {"RowJustAbove", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"100.01"}}}, {},
         L"Sconto della riga «A-1»: uno sconto va da 0 a 100 %, non 100.01 %"},
        {"RowRaisedByThePriceList", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"-10"}, {L"VARIAZ", L"10"}}}, {}, L""},
        {"CascadeFirst", {}, {{L"DISC1", L"150.0"}}, L"Sconto 1 %: uno sconto va da 0 a 100 %, non 150.0 %"},
        {"CascadeThird", {}, {{L"DISC1", L"5.0"}, {L"DISC3", L"-0.5"}},
         L"Sconto 3 %: uno sconto va da 0 a 100 %, non -0.5 %"},
        {"CascadeNotANumber", {}, {{L"DISC2", L"nan"}}, L"Sconto 2 %: uno sconto va da 0 a 100 %, non nan %"},
    };
    const std::vector<std::wstring> texts = LanguageStrings();
    LanguageStrings().resize(std::max<size_t>(texts.size(), 32767));
    LanguageStrings()[279] = L"Sconto";
    LanguageStrings()[1663] = L"Sconto 2 %";
    LanguageStrings()[1664] = L"Sconto 1 %";
    LanguageStrings()[1665] = L"Sconto 3 %";
    LanguageStrings()[32763] = L"%s: uno sconto va da 0 a 100 %%, non %s %%";
    LanguageStrings()[32766] = L"%s della riga «%s»";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VarsArray rows;
        for (const Item& item : c.rows)
            rows.push_back(MakeVars(item));
        EXPECT_EQ(quote::StoredDiscountRefusal(rows, MakeVars(c.project)), c.refusal);
    }
    LanguageStrings() = texts;
}

} // namespace
