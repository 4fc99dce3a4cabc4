// The totals a quote states: each row's discount and discounted amount, the rows' sum and the three
// cascade discounts, as the quote window makes them and every document repeats them. Expected
// totals are worked out by hand on each row.

#include "QuoteTestSupport.h"

#include "reports/quote/QuoteTotals.h"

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

} // namespace
