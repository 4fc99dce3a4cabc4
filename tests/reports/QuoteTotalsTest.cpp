// The totals a quote states: each row's discount and discounted amount, the rows' sum and the three
// cascade discounts, as the quote window makes them and every document repeats them. Expected
// totals are worked out by hand on each row.

#include "QuoteTestSupport.h"

#include "reports/quote/QuoteTotals.h"

#include "core/Globals.h"
#include "core/Money.h"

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
    const wchar_t* rows_total;             // by hand, to the cent
    std::vector<const wchar_t*> after;     // the total after each discount
    std::vector<const wchar_t*> taken;     // what each discount takes off (negative: a surcharge adds)
    const wchar_t* total;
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
    EXPECT_EQ(money::CentsText(totals.rows), c.rows_total);
    for (size_t i = 0; i < c.after.size(); ++i)
        EXPECT_EQ(money::CentsText(totals.after[i]), c.after[i]) << "after discount " << i + 1;
    for (size_t i = 0; i < c.taken.size(); ++i)
        EXPECT_EQ(money::CentsText(totals.Taken(i)), c.taken[i]) << "taken by discount " << i + 1;
    EXPECT_EQ(money::CentsText(totals.total), c.total);
    EXPECT_EQ(totals.Discounted(), !c.project.empty());
    // The lines add up: the rows less what each discount takes is the total, to the cent.
    EXPECT_EQ(totals.rows - totals.Taken(0) - totals.Taken(1) - totals.Taken(2), totals.total);
}

// The solar quote of 200 collectors: 200 x 690.00 = 138,000.00, the store 1,190.00, the pump group
// 420.00 and 4 x 39.40 = 157.60 of fluid: 139,767.60. A single precision sum gives 139,767.59.
const Item kCollectors{{L"QTY", L"200.000000"}, {L"PRICE", L"690.00"}};
const Item kStore{{L"QTY", L"1.000000"}, {L"PRICE", L"1190"}};
const Item kPumpGroup{{L"QTY", L"1"}, {L"PRICE", L"420"}};
const Item kFluid{{L"QTY", L"4"}, {L"PRICE", L"39.40"}};

const TotalsCase kTotals[] = {
    // The solar sample's quote (3,178.00) with 10 % and 5 %: 3178.00 - 317.80 = 2860.20,
    // 2860.20 - 143.01 = 2717.19.
    {"SolarSampleWithTenAndFivePercent",
     {{{L"TPRICE", L"3178.00"}, {L"TPRICE_VAR", L"3178.00"}}},
     {{L"DISC1", L"10.0"}, {L"DISC2", L"5.0"}},
     L"3178.00",
     {L"2860.20", L"2717.19", L"2717.19"},
     {L"317.80", L"143.01", L"0.00"},
     L"2717.19"},
    // A row discount of 10 % on the flue sample's appliance (1,850.00) besides its other parts
    // (572.30): 1850 x 0.9 = 1665.00, + 572.30 = 2237.30 (2,422.30 without it). The rows carry no
    // discounted amount yet: it follows from quantity, price and discount.
    {"RowDiscountOnTheAppliance",
     {{{L"QTY", L"1"}, {L"PRICE", L"1850"}, {L"DISCOUNT", L"10"}}, {{L"QTY", L"2"}, {L"PRICE", L"286.15"}}},
     {},
     L"2237.30",
     {L"2237.30", L"2237.30", L"2237.30"},
     {},
     L"2237.30"},
    // A price change (VARIAZ) of +10 % overrides the row's discount of 5 %: 100 x 1.1 = 110.00.
    {"PriceChangeOverridesTheDiscount",
     {{{L"QTY", L"4"}, {L"PRICE", L"25"}, {L"VARIAZ", L"10"}, {L"DISCOUNT", L"5"}}},
     {},
     L"110.00",
     {L"110.00", L"110.00", L"110.00"},
     {},
     L"110.00"},
    // Three discounts of 10 % on 1000: 900, 810, 729.
    {"ThreeCascadeDiscountsOfTenPercent",
     {{{L"TPRICE_VAR", L"1000.00"}}},
     {{L"DISC1", L"10"}, {L"DISC2", L"10"}, {L"DISC3", L"10"}},
     L"1000.00",
     {L"900.00", L"810.00", L"729.00"},
     {L"100.00", L"90.00", L"81.00"},
     L"729.00"},
    // The amount the window stored is taken as it stands (a group discount of 5 % on 200.00 gave
    // 190.00), not worked out again from the row's fields.
    {"StoredDiscountedAmountIsTaken",
     {{{L"TPRICE", L"200.00"}, {L"DISCOUNT", L"50"}, {L"TPRICE_VAR", L"190.00"}}, {{L"TPRICE_VAR", L"10.00"}}},
     {},
     L"200.00",
     {L"200.00", L"200.00", L"200.00"},
     {},
     L"200.00"},
    // The second discount applies to what the first left: 10.54 % is kept with its two decimals as
    // the window stores it: 500 x 10.54 % = 52.70, leaving 447.30; then 20 % (89.46): 357.84.
    {"DiscountsApplyInTurn",
     {{{L"TPRICE_VAR", L"500.00"}}},
     {{L"DISC1", L"10.54"}, {L"DISC2", L"20"}},
     L"500.00",
     {L"447.30", L"357.84", L"357.84"},
     {L"52.70", L"89.46", L"0.00"},
     L"357.84"},
    // A file written with one decimal is read as it stands (7.8 % of 500.00: 39.00, leaving
    // 461.00); one edited by hand with three decimals is billed with the two every document prints:
    // 12.555 % is 12.56 %, 461.00 x 12.56 % = 57.8996, taken as 57.90 (12.555 % would take 57.88):
    // 403.10.
    {"StoredDiscountsKeepTwoDecimals",
     {{{L"TPRICE_VAR", L"500.00"}}},
     {{L"DISC1", L"7.8"}, {L"DISC2", L"12.555"}},
     L"500.00",
     {L"461.00", L"403.10", L"403.10"},
     {L"39.00", L"57.90", L"0.00"},
     L"403.10"},
    // 200 collectors: 139,767.60; 12.5 % of it is 17,470.95 (139,767.60 / 8), leaving 122,296.65.
    {"TwoHundredCollectorsWithTwelveAndAHalf",
     {kCollectors, kStore, kPumpGroup, kFluid},
     {{L"DISC1", L"12.5"}},
     L"139767.60",
     {L"122296.65", L"122296.65", L"122296.65"},
     {L"17470.95", L"0.00", L"0.00"},
     L"122296.65"},
    // 2,000 collectors: 1,380,000.00 + 1,767.60 = 1,381,767.60, above 2^20 where single precision
    // steps by 1/8; 12.5 % is 172,720.95, leaving 1,209,046.65.
    {"AboveAMillionWithTwelveAndAHalf",
     {{{L"QTY", L"2000.000000"}, {L"PRICE", L"690.00"}}, kStore, kPumpGroup, kFluid},
     {{L"DISC1", L"12.5"}},
     L"1381767.60",
     {L"1209046.65", L"1209046.65", L"1209046.65"},
     {L"172720.95", L"0.00", L"0.00"},
     L"1209046.65"},
    // A maker's price billed to the cent.
    {"MakersPriceToTheCent", {{{L"QTY", L"1"}, {L"PRICE", L"199999.99"}}}, {}, L"199999.99", {}, {}, L"199999.99"},
    // 99 x 1,000,000.00 + 999,999.99 = 99,999,999.99.
    {"NinetyNineMillionToTheCent",
     {{{L"QTY", L"99.000000"}, {L"PRICE", L"1000000"}}, {{L"QTY", L"1"}, {L"PRICE", L"999999.99"}}},
     {},
     L"99999999.99",
     {},
     {},
     L"99999999.99"},
    // A surcharge on a row (a discount of -5 %): 1000.00 x 1.05 = 1050.00; another of -100 % doubles
    // its 20.00: 40.00.
    {"RowSurcharges",
     {{{L"QTY", L"1"}, {L"PRICE", L"1000"}, {L"DISCOUNT", L"-5"}},
      {{L"QTY", L"2"}, {L"PRICE", L"10"}, {L"DISCOUNT", L"-100"}}},
     {},
     L"1090.00",
     {},
     {},
     L"1090.00"},
    // A surcharge in the cascade: 139,767.60 + 5 % (6,988.38) = 146,755.98; then 12.5 % of it,
    // 18,344.4975, takes 18,344.50 (half a cent and more rounds up): 128,411.48.
    {"CascadeSurchargeThenDiscount",
     {kCollectors, kStore, kPumpGroup, kFluid},
     {{L"DISC1", L"-5.0"}, {L"DISC2", L"12.5"}},
     L"139767.60",
     {L"146755.98", L"128411.48", L"128411.48"},
     {L"-6988.38", L"18344.50", L"0.00"},
     L"128411.48"},
};
INSTANTIATE_TEST_SUITE_P(Quotes, QuoteTotalsTest, ::testing::ValuesIn(kTotals),
                         [](const ::testing::TestParamInfo<TotalsCase>& info) { return std::string(info.param.name); });

// A discount the project file holds outside -100 to 100 % is refused naming its field as the
// window names it, the rows first and then the cascade; a negative one down to -100 % is a
// surcharge and billed; a row whose price list raised its price (VARIAZ) bills that change, and its
// DISCOUNT is not read. The texts are the Italian ones of the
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
        // A negative discount down to -100 % is a surcharge, billed.
        {"RowSurcharge", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"-10"}}}, {}, L""},
        {"RowDoubled", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"-100"}}}, {{L"DISC2", L"-100.0"}}, L""},
        {"CascadeSurcharge", {}, {{L"DISC1", L"5.0"}, {L"DISC3", L"-0.5"}}, L""},
        {"RowAbove", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"10"}}, {{L"CODE", L"A-2"}, {L"DISCOUNT", L"150"}}},
         {{L"DISC1", L"200"}},
         L"Sconto della riga «A-2»: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %"},
        {"RowJustAbove", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"100.01"}}}, {},
         L"Sconto della riga «A-1»: uno sconto va da -100 % (una maggiorazione) a 100 %, non 100.01 %"},
        {"RowBelowMinusHundred", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"-150"}}}, {},
         L"Sconto della riga «A-1»: uno sconto va da -100 % (una maggiorazione) a 100 %, non -150 %"},
        {"RowRaisedByThePriceList", {{{L"CODE", L"A-1"}, {L"DISCOUNT", L"-150"}, {L"VARIAZ", L"10"}}}, {}, L""},
        {"CascadeFirst", {}, {{L"DISC1", L"150.0"}},
         L"Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150.0 %"},
        {"CascadeThirdJustBelow", {}, {{L"DISC1", L"5.0"}, {L"DISC3", L"-100.1"}},
         L"Sconto 3 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non -100.1 %"},
        {"CascadeNotANumber", {}, {{L"DISC2", L"nan"}},
         L"Sconto 2 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non nan %"},
    };
    const std::vector<std::wstring> texts = LanguageStrings();
    LanguageStrings().resize(std::max<size_t>(texts.size(), 32767));
    LanguageStrings()[279] = L"Sconto";
    LanguageStrings()[1663] = L"Sconto 2 %";
    LanguageStrings()[1664] = L"Sconto 1 %";
    LanguageStrings()[1665] = L"Sconto 3 %";
    LanguageStrings()[32763] = L"%s: uno sconto va da -100 %% (una maggiorazione) a 100 %%, non %s %%";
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
