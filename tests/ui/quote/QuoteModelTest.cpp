// The quote dialog's model: groups and grid rows, amounts, edits, totals and the row commands,
// against hand-worked quotes.

#include "TestSupport.h"
#include "LanguageTexts.h"

#include "core/Globals.h"
#include "core/Strings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/quote/QuoteRegeneration.h"
#include "ui/quote/model/QuoteModel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace quoteui;

namespace
{

Vars Row(const std::wstring& code, const std::wstring& level, const std::wstring& qty, const std::wstring& price)
{
    Vars row;
    row.Set(L"CODE", code);
    row.Set(L"NAME", code);
    row.Set(L"LEVEL1", level);
    row.Set(L"QTY", qty);
    row.Set(L"PRICE", price);
    row.Set(L"ORIGIN_PREV", L"AUTO");
    return row;
}

class QuoteModelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Flue", L"Flue"));
        sub = doc.subProjects.back().get();
        LanguageStrings().assign(24000, std::wstring());
        LanguageStrings()[1662] = L"Total";
        LanguageStrings()[23000] = L"Rows without a price";
    }
    void TearDown() override { LanguageStrings().clear(); }

    std::vector<std::wstring> Codes()
    {
        std::vector<std::wstring> out;
        for (Vars& row : sub->quoteRows)
            out.push_back(row.Get(L"CODE", L""));
        return out;
    }

    testsupport::TempAppFolder app;
    TovraDoc doc;
    SolarDoc* sub = nullptr;
};

TEST_F(QuoteModelTest, GroupRowStandsBeforeFirstRowOfItsGroupAndHidesWhatFollows)
{
    sub->quoteRows.Add(Row(L"A1", L"A", L"2", L"10"));
    sub->quoteRows.Add(Row(L"X", L"", L"1", L"5"));
    sub->quoteRows.Add(Row(L"A2", L"A", L"1", L"30"));
    QuoteModel model(*sub);
    model.Fill(false);
    ASSERT_EQ(model.GridRowCount(), 4);
    EXPECT_TRUE(model.Rows()[0].isGroup);
    EXPECT_EQ(model.Rows()[0].cells[kColCode], L"A");
    EXPECT_EQ(model.Rows()[1].cells[kColCode], L"A1");
    EXPECT_EQ(model.Rows()[2].cells[kColCode], L"X");
    EXPECT_EQ(model.Rows()[3].cells[kColCode], L"A2");
    // 2 x 10 + 1 x 30: X has no group.
    ASSERT_EQ(model.Groups().size(), 1u);
    EXPECT_EQ(model.Groups()[0].listTotal, 5000); // in cents
    EXPECT_EQ(model.Rows()[0].cells[kColListAmount], L"50.00");
    for (int r = 2; r <= 4; ++r)
        EXPECT_FALSE(model.IsRowShown(r)) << r;
    EXPECT_TRUE(model.IsRowShown(1));
    ASSERT_TRUE(model.ToggleGroup(0));
    for (int r = 2; r <= 4; ++r)
        EXPECT_TRUE(model.IsRowShown(r)) << r;
    ASSERT_TRUE(model.ToggleGroup(0));
    EXPECT_FALSE(model.IsRowShown(2));
    EXPECT_FALSE(model.ToggleGroup(1));
    EXPECT_EQ(model.FindRowVars(1), nullptr);
    EXPECT_EQ(model.FindRowVars(5), nullptr);
    EXPECT_EQ(model.FindRowVars(4), &sub->quoteRows[2]);
    EXPECT_EQ(sub->quoteRows[2].Get(L"PREV_INDEX_ROW", L""), L"4");
}

// Filling the grid brings the quote up to date, with or without rows and whatever the keep flag.
TEST_F(QuoteModelTest, FillingClearsTheOutOfDateFlag)
{
    QuoteModel model(*sub);
    for (bool withRow : {false, true})
        for (bool keep : {false, true}) {
            if (withRow && sub->quoteRows.empty())
                sub->quoteRows.Add(Row(L"A1", L"A", L"1", L"1"));
            sub->quoteOutdated = 1;
            model.Fill(keep);
            EXPECT_EQ(sub->quoteOutdated, 0) << "rows " << withRow << " keep " << keep;
        }
}

TEST_F(QuoteModelTest, OpenGroupsSurviveOnlyAKeepingFill)
{
    sub->quoteRows.Add(Row(L"A1", L"A", L"1", L"1"));
    sub->quoteRows.Add(Row(L"B1", L"B", L"1", L"1"));
    sub->quoteRows.Add(Row(L"C1", L"C", L"1", L"1"));
    QuoteModel model(*sub);
    model.Fill(false);
    for (int g = 0; g < 3; ++g)
        model.ToggleGroup(g);
    model.Fill(true);
    for (const QuoteGroup& g : model.Groups())
        EXPECT_TRUE(g.open) << WideToUtf8(g.name);
    model.DeleteRows({2});
    model.Fill(false);
    ASSERT_EQ(model.Groups().size(), 2u);
    for (const QuoteGroup& g : model.Groups())
        EXPECT_FALSE(g.open) << WideToUtf8(g.name);
}

TEST_F(QuoteModelTest, PriceChangeOverridesDiscountUntilTheCellIsEdited)
{
    Vars row = Row(L"V", L"", L"2", L"50");
    row.Set(L"VARIAZ", L"10");
    row.Set(L"DISCOUNT", L"5");
    sub->quoteRows.Add(row);
    QuoteModel model(*sub);
    model.Fill(false);
    // TPRICE = 2 x 50 = 100; a price change of +10 % gives 110.
    EXPECT_EQ(model.Rows()[0].cells[kColDiscount], L"-10.0");
    EXPECT_EQ(sub->quoteRows[0].Get(L"TPRICE", L""), L"100.00");
    EXPECT_EQ(sub->quoteRows[0].Get(L"TPRICE_VAR", L""), L"110.00");
    EXPECT_EQ(model.EditItemCell(1, L"DISCOUNT", L"7"), EditResult::Stored);
    EXPECT_EQ(sub->quoteRows[0].Get(L"TPRICE_VAR", L""), L"93.00");
    EXPECT_EQ(model.Rows()[0].cells[kColAmount], L"93.00");
    EXPECT_TRUE(doc.IsModified());
    model.Fill(false);
    EXPECT_EQ(model.Rows()[0].cells[kColDiscount], L"-10.0");
}

// A discount the project file holds outside -100 to 100 % is named when the window fills its grid
// (text 32763 with the row's field, text 32766); a raised price of the price list, and a negative
// discount down to -100 % (a surcharge), are no such discount.
TEST_F(QuoteModelTest, StoredDiscountOutsideTheRangeIsNamedAtFilling)
{
    LanguageStrings().resize(32767);
    LanguageStrings()[279] = L"Sconto";
    LanguageStrings()[32763] = L"%s: uno sconto va da -100 %% (una maggiorazione) a 100 %%, non %s %%";
    LanguageStrings()[32766] = L"%s della riga «%s»";
    Vars raised = Row(L"V", L"", L"2", L"50");
    raised.Set(L"VARIAZ", L"10");
    raised.Set(L"DISCOUNT", L"-150");
    sub->quoteRows.Add(raised);
    Vars surcharged = Row(L"S", L"", L"1", L"30");
    surcharged.Set(L"DISCOUNT", L"-100");
    sub->quoteRows.Add(surcharged);
    QuoteModel model(*sub);
    model.Fill(false);
    EXPECT_EQ(model.Refusal(), L"");
    Vars row = Row(L"W", L"", L"1", L"40");
    row.Set(L"DISCOUNT", L"150");
    sub->quoteRows.Add(row);
    model.Fill(false);
    EXPECT_EQ(model.Refusal(),
              L"Sconto della riga «W»: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %");
}

// A discount the project file holds outside -100 to 100 % stays named under the grid until its own
// field is corrected, whatever valid edit comes between; meanwhile the total is no figure to bill.
// Totals by hand: rows 3 x 50 (after the edit of its quantity) and 1 x 40.
TEST_F(QuoteModelTest, StoredDiscountStaysNamedUntilItsFieldIsCorrected)
{
    const testsupport::ShippedLanguageTexts italian;
    struct Case {
        const char* name;
        const wchar_t* rowDiscount; // of row W
        const wchar_t* disc1;
        const wchar_t* named;
        // The correction: W's discount cell or, when null, the "Sconto 1 %" field.
        const wchar_t* rowCorrection;
        const wchar_t* fieldCorrection;
        const wchar_t* total;
    };
    const Case cases[] = {
        {"RowAbove", L"150", L"0.0",
         L"Sconto % della riga «W»: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %", L"10", L"0",
         L"186.00"}, // 150 + 40 x 0.9
        {"RowBelowMinusHundred", L"-150", L"0.0",
         L"Sconto % della riga «W»: uno sconto va da -100 % (una maggiorazione) a 100 %, non -150 %", L"25", L"0",
         L"180.00"}, // 150 + 40 x 0.75
        {"CascadeAbove", L"0", L"150", L"Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %",
         nullptr, L"15", L"161.50"}, // 190 x 0.85
        {"CascadeBelowMinusHundred", L"0", L"-110",
         L"Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non -110 %", nullptr, L"-50",
         L"285.00"}, // 190 x 1.5, corrected to a surcharge of 50 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sub->quoteRows.clear();
        sub->quoteRows.Add(Row(L"V", L"", L"2", L"50"));
        Vars w = Row(L"W", L"", L"1", L"40");
        w.Set(L"DISCOUNT", c.rowDiscount);
        sub->quoteRows.Add(w);
        sub->projectVars.Set(L"DISC1", c.disc1);
        QuoteModel model(*sub);
        model.Fill(false);
        const std::array<std::wstring, 3> stored = model.StoredDiscounts();
        QuoteTotals totals = model.UpdateTotals(stored);
        EXPECT_FALSE(totals.billable);
        // Said once, and never as a discount the quote keeps.
        EXPECT_EQ(model.ShownRefusal(totals.refusal), c.named);
        // A valid edit of another cell: its own refusal is gone, the stored discount still named.
        EXPECT_EQ(model.EditItemCell(1, L"QTY", L"3"), EditResult::Stored);
        EXPECT_EQ(model.Refusal(), L"");
        EXPECT_EQ(model.StoredRefusal(), c.named);
        EXPECT_EQ(model.ShownRefusal(model.UpdateTotals(stored).refusal), c.named);
        // Corrected in its own field: nothing named, the quote billed again.
        std::array<std::wstring, 3> texts = stored;
        if (c.rowCorrection) {
            EXPECT_EQ(model.EditItemCell(2, L"DISCOUNT", c.rowCorrection), EditResult::Stored);
        }
        texts[0] = c.fieldCorrection;
        totals = model.UpdateTotals(texts);
        EXPECT_TRUE(totals.billable);
        EXPECT_EQ(model.StoredRefusal(), L"");
        EXPECT_EQ(model.ShownRefusal(totals.refusal), L"");
        EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), c.total);
    }
}

TEST_F(QuoteModelTest, QuantityDecimalsComeFromTheQuantity)
{
    struct Case {
        const wchar_t* qty;
        const wchar_t* ndec;
        const wchar_t* shown;
    };
    const Case cases[] = {{L"2.5", L"1", L"2.5"}, {L"3", L"0", L"3"}, {L"0.125", L"3", L"0.125"}};
    for (const Case& c : cases) {
        sub->quoteRows.clear();
        sub->quoteRows.Add(Row(L"Q", L"", c.qty, L"1"));
        QuoteModel model(*sub);
        model.Fill(false);
        EXPECT_EQ(sub->quoteRows[0].Get(L"QTY_NDEC", L""), c.ndec) << WideToUtf8(c.qty);
        EXPECT_EQ(sub->quoteRows[0].Get(L"QTY", L""), c.shown) << WideToUtf8(c.qty);
        EXPECT_EQ(model.Rows()[0].cells[kColQty], c.shown);
    }
}

TEST_F(QuoteModelTest, CascadeDiscountsAndRefusedTexts)
{
    sub->quoteRows.Add(Row(L"T", L"", L"1", L"1000"));
    QuoteModel model(*sub);
    model.Fill(false);
    // 1000 - 10 % = 900; 900 - 10 % = 810; 810 - 10 % = 729.
    QuoteTotals totals = model.UpdateTotals({L"10", L"10", L"10"});
    EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), L"729.00");
    EXPECT_EQ(sub->projectVars.Get(L"TP_LIST", L""), L"1000.00");
    EXPECT_EQ(sub->projectVars.Get(L"DISC1", L""), L"10.0");
    EXPECT_FALSE(totals.refused[0] || totals.refused[1] || totals.refused[2]);
    EXPECT_TRUE(doc.IsModified());

    // Texts that are not numbers with '.' decimals (this language table gives no separators) are
    // refused; the quote keeps the discount the edit began with.
    struct Case {
        const wchar_t* text;
        bool refused;
        const wchar_t* stored;
    };
    const Case cases[] = {{L"10,5", true, L"10.0"},  {L"abc", true, L"10.0"}, {L"12x", true, L"10.0"},
                          {L"10.5", false, L"10.5"}, {L"", false, L"0.0"},    {L" 20 ", false, L"20.0"}};
    for (const Case& c : cases) {
        sub->projectVars.Set(L"DISC1", L"10.0");
        model.BeginDiscountEdit(0);
        totals = model.UpdateTotals({c.text, L"0", L"0"});
        EXPECT_EQ(totals.refused[0], c.refused) << WideToUtf8(c.text);
        EXPECT_EQ(sub->projectVars.Get(L"DISC1", L""), c.stored) << WideToUtf8(c.text);
    }
    // 1000 - 20 % = 800.
    EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), L"800.00");
}

// A cascade discount is billed with two decimals at most; the field shows, when the quote opens,
// the figure it bills: a file written with one decimal as it stands ("7.8"), one edited by hand
// with three ("12.555") rounded as it is billed (12.56 %). By hand: 1000.00 less 7.8 % = 922.00;
// less 12.56 % (115.8032, taken as 115.80) = 806.20.
TEST_F(QuoteModelTest, StoredCascadeDiscountsShowWhatTheyBill)
{
    sub->quoteRows.Add(Row(L"T", L"", L"1", L"1000"));
    sub->projectVars.Set(L"DISC1", L"7.8");
    sub->projectVars.Set(L"DISC2", L"12.555");
    QuoteModel model(*sub);
    model.Fill(false);
    const std::array<std::wstring, 3> fields = model.StoredDiscounts();
    EXPECT_EQ(fields[0], L"7.8");
    EXPECT_EQ(fields[1], L"12.56");
    EXPECT_EQ(fields[2], L"0.0");
    const QuoteTotals totals = model.UpdateTotals(fields);
    EXPECT_EQ(totals.total, 80620); // in cents
    EXPECT_EQ(sub->projectVars.Get(L"DISC2", L""), L"12.56");
}

TEST_F(QuoteModelTest, BillOfMaterialsLinesOnlyAboveOne)
{
    sub->quoteRows.Add(Row(L"T", L"", L"1", L"1002"));
    QuoteModel model(*sub);
    model.Fill(false);
    sub->projectVars.Set(L"OFFERTOT_DIBA", L"1000");
    QuoteTotals totals = model.UpdateTotals({L"0", L"0", L"0"});
    // (1002 - 1000) / 1000 x 100 = 0.2 %.
    EXPECT_NE(totals.text.find(L"DiBa"), std::wstring::npos);
    EXPECT_EQ(sub->projectVars.Get(L"OFFERDIFF_DIBA_PERC", L""), L"0.2");
    EXPECT_EQ(sub->projectVars.Get(L"OFFERDIFF_DIBA", L""), L"2.00");

    sub->quoteRows[0].Set(L"PRICE", L"1000.50");
    model.Fill(false);
    totals = model.UpdateTotals({L"0", L"0", L"0"});
    EXPECT_EQ(totals.text.find(L"DiBa"), std::wstring::npos);
}

TEST_F(QuoteModelTest, CellEditsRecomputeAmountsAndRefuseNonNumbers)
{
    sub->quoteRows.Add(Row(L"P", L"", L"2", L"10"));
    QuoteModel model(*sub);
    model.Fill(false);
    EXPECT_EQ(model.EditItemCell(1, L"QTY", L"abc"), EditResult::Refused);
    EXPECT_EQ(model.EditItemCell(1, L"PRICE", L"1,2,3"), EditResult::Refused);
    EXPECT_EQ(sub->quoteRows[0].Get(L"QTY", L""), L"2");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(model.EditItemCell(1, L"QTY", L""), EditResult::Ignored);
    EXPECT_EQ(model.EditItemCell(9, L"QTY", L"4"), EditResult::Ignored);

    // 3 x 12.5 = 37.50, less 10 % = 33.75; the price typed with the decimal comma of the program's
    // language.
    LanguageStrings().resize(26050);
    LanguageStrings()[26048] = L",";
    EXPECT_EQ(model.EditItemCell(1, L"PRICE", L"12,5"), EditResult::Stored);
    LanguageStrings()[26048].clear();
    EXPECT_EQ(sub->quoteRows[0].Get(L"PRICE", L""), L"12.5");
    EXPECT_EQ(model.EditItemCell(1, L"QTY", L"3"), EditResult::Stored);
    EXPECT_EQ(model.EditItemCell(1, L"DISCOUNT", L"10"), EditResult::Stored);
    EXPECT_EQ(sub->quoteRows[0].Get(L"TPRICE", L""), L"37.50");
    EXPECT_EQ(sub->quoteRows[0].Get(L"TPRICE_VAR", L""), L"33.75");
    EXPECT_EQ(model.Rows()[0].cells[kColListAmount], L"37.50");
    EXPECT_TRUE(doc.IsModified());
}

// A typed quantity is kept with its decimals, whatever the row showed before: the amounts, the
// group, the total and the next filling all follow the typed quantity.
TEST_F(QuoteModelTest, TypedQuantityKeepsItsDecimals)
{
    struct Case {
        const char* what;
        const wchar_t* qty;   // the row's quantity before the edit
        const wchar_t* price;
        const wchar_t* typed;
        const wchar_t* separator; // the decimal separator of the program's language
        const wchar_t* stored;    // QTY (and the cell) after the edit
        const wchar_t* ndec;
        const wchar_t* amount; // TPRICE = quantity x price, worked by hand
    };
    const Case cases[] = {
        // 2.5 x 12.40 = 31.00 (not 2 x 12.40 = 24.80).
        {"half over a whole number", L"2", L"12.40", L"2.5", L".", L"2.5", L"1", L"31.00"},
        // 0.125 x 8 = 1.00.
        {"three decimals over a whole number", L"2", L"8", L"0.125", L".", L"0.125", L"3", L"1.00"},
        // 2.5 x 12.40 = 31.00, typed with the comma of the program's language.
        {"user's decimal comma", L"2", L"12.40", L"2,5", L",", L"2.5", L"1", L"31.00"},
        // The row showed two decimals: 3 x 10 = 30.00, still shown with two.
        {"whole number over two decimals", L"1.25", L"10", L"3", L".", L"3.00", L"2", L"30.00"},
        // 1.75 over 0.5: two decimals now; 1.75 x 4 = 7.00.
        {"more decimals than before", L"0.5", L"4", L"1.75", L".", L"1.75", L"2", L"7.00"},
        // 0.00002 x 50000 = 1.00 (a quantity whose short form has an exponent).
        {"tiny quantity", L"1", L"50000", L"0.00002", L".", L"0.00002", L"5", L"1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sub->quoteRows.clear();
        sub->quoteRows.Add(Row(L"P", L"G", c.qty, c.price));
        QuoteModel model(*sub);
        model.Fill(false);
        ASSERT_EQ(model.FindRowVars(2), &sub->quoteRows[0]); // grid row 1 is the group G
        LanguageStrings().resize(26050);
        LanguageStrings()[26048] = c.separator;
        ASSERT_EQ(model.EditItemCell(2, L"QTY", c.typed), EditResult::Stored);
        LanguageStrings()[26048].clear();
        EXPECT_EQ(sub->quoteRows[0].Get(L"QTY", L""), c.stored);
        EXPECT_EQ(sub->quoteRows[0].Get(L"QTY_NDEC", L""), c.ndec);
        EXPECT_EQ(model.Rows()[1].cells[kColQty], c.stored);
        EXPECT_EQ(sub->quoteRows[0].Get(L"TPRICE", L""), c.amount);
        EXPECT_EQ(model.Rows()[1].cells[kColListAmount], c.amount);
        EXPECT_EQ(model.Rows()[0].cells[kColListAmount], c.amount); // the group G
        model.UpdateTotals({L"0", L"0", L"0"});
        EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), c.amount);
        // Filled again (the dialog reopened): still the typed quantity and its amount.
        model.Fill(true);
        EXPECT_EQ(model.Rows()[1].cells[kColQty], c.stored);
        EXPECT_EQ(sub->quoteRows[0].Get(L"TPRICE", L""), c.amount);
    }
}

TEST_F(QuoteModelTest, GroupDiscountReachesEveryRowOfTheGroup)
{
    sub->quoteRows.Add(Row(L"A1", L"A", L"1", L"100"));
    sub->quoteRows.Add(Row(L"B1", L"B", L"1", L"100"));
    sub->quoteRows.Add(Row(L"A2", L"A", L"1", L"100"));
    QuoteModel model(*sub);
    model.Fill(false);
    std::vector<int> changed;
    EXPECT_EQ(model.EditGroupDiscount(0, L"x", &changed), EditResult::Refused);
    EXPECT_EQ(model.EditGroupDiscount(0, L"15", &changed), EditResult::Stored);
    EXPECT_EQ(sub->quoteRows[0].Get(L"DISCOUNT", L""), L"15");
    EXPECT_EQ(sub->quoteRows[2].Get(L"DISCOUNT", L""), L"15");
    EXPECT_EQ(sub->quoteRows[1].GetFloat(L"DISCOUNT", 0.0f), 0.0f);
    EXPECT_EQ(changed.size(), 2u);
    // Refilled: A = 200 list, 170 after 15 %.
    model.Fill(false);
    EXPECT_EQ(model.Groups()[0].discountedTotal, 17000); // in cents
    EXPECT_EQ(model.Rows()[0].cells[kColDiscount], L"15.0");
    EXPECT_EQ(model.Rows()[0].headerColour, kColourDiscount);
}

// The group rows and the total follow each edit at once, not only at the next filling.
TEST_F(QuoteModelTest, GroupTotalsAndTotalFollowEveryEdit)
{
    sub->quoteRows.Add(Row(L"A1", L"A", L"1", L"100"));
    sub->quoteRows.Add(Row(L"B1", L"B", L"2", L"50"));
    sub->quoteRows.Add(Row(L"A2", L"A", L"1", L"40"));
    QuoteModel model(*sub);
    model.Fill(false);
    // Grid: A, A1, B, B1, A2 (rows keep their order; a group row stands before its first row).
    const int groupA = model.GroupGridRow(0);
    const int groupB = model.GroupGridRow(1);
    ASSERT_GT(groupA, 0);
    ASSERT_GT(groupB, 0);
    int rowA1 = 0, rowB1 = 0, rowA2 = 0;
    for (int r = 1; r <= model.GridRowCount(); ++r)
        if (Vars* row = model.FindRowVars(r)) {
            const std::wstring code = row->Get(L"CODE", L"");
            (code == L"A1" ? rowA1 : code == L"B1" ? rowB1 : rowA2) = r;
        }
    struct Edit {
        const char* what;
        int row;          // grid row edited, 0 for the discount of group A
        const wchar_t* field;
        const wchar_t* value;
        const wchar_t* listA; // group A: list total, discount, discounted total
        const wchar_t* discountA;
        const wchar_t* amountA;
        const wchar_t* amountB;
        const wchar_t* total; // the quote total, no cascade discount
    };
    // Hand sums: A = 100 + 40 = 140, B = 2 x 50 = 100, total 240.
    const Edit edits[] = {
        // A2 quantity 1 -> 3: A = 100 + 120 = 220; total 320.
        {"quantity of A2", rowA2, L"QTY", L"3", L"220.00", L"0.0", L"220.00", L"100.00", L"320.00"},
        // A1 discount 10 %: A = 90 + 120 = 210 of 220 (4.55 %); total 310.
        {"discount of A1", rowA1, L"DISCOUNT", L"10", L"220.00", L"4.55", L"210.00", L"100.00", L"310.00"},
        // Group A discount 20 %: A = 80 + 96 = 176; total 276.
        {"discount of group A", 0, L"", L"20", L"220.00", L"20.0", L"176.00", L"100.00", L"276.00"},
        // B1 price 50 -> 30: B = 60; total 236.
        {"price of B1", rowB1, L"PRICE", L"30", L"220.00", L"20.0", L"176.00", L"60.00", L"236.00"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        if (e.row == 0)
            ASSERT_EQ(model.EditGroupDiscount(0, e.value), EditResult::Stored);
        else
            ASSERT_EQ(model.EditItemCell(e.row, e.field, e.value), EditResult::Stored);
        const QuoteGridRow& a = model.Rows()[static_cast<size_t>(groupA - 1)];
        const QuoteGridRow& b = model.Rows()[static_cast<size_t>(groupB - 1)];
        EXPECT_EQ(a.cells[kColListAmount], e.listA);
        EXPECT_EQ(a.cells[kColDiscount], e.discountA);
        EXPECT_EQ(a.cells[kColAmount], e.amountA);
        EXPECT_EQ(b.cells[kColAmount], e.amountB);
        model.UpdateTotals({L"0", L"0", L"0"});
        EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), e.total);
    }
    // The group discount reached its rows' amounts: A1 100 less 20 % = 80, shown in its row.
    EXPECT_EQ(model.Rows()[static_cast<size_t>(rowA1 - 1)].cells[kColAmount], L"80.00");
    EXPECT_EQ(sub->quoteRows[0].Get(L"TPRICE_VAR", L""), L"80.00");
}

TEST_F(QuoteModelTest, InsertedRowJoinsItsGroupOrOpensOneInOrder)
{
    struct Case {
        std::vector<std::wstring> levels;
        std::wstring level;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {{L"A", L"A", L"C"}, L"B", {L"A", L"A", L"B", L"C"}},
        {{L"A", L"B", L"A"}, L"B", {L"A", L"B", L"B", L"A"}},
        {{L"A", L"C"}, L"", {L"A", L"C", L""}},
        {{L"A", L"C"}, L"D", {L"A", L"C", L"D"}},
    };
    for (const Case& c : cases) {
        sub->quoteRows.clear();
        for (const std::wstring& level : c.levels)
            sub->quoteRows.Add(Row(L"old", level, L"1", L"1"));
        QuoteModel model(*sub);
        model.InsertOfferRow(Row(L"new", c.level, L"1", L"1"));
        std::vector<std::wstring> levels;
        for (Vars& row : sub->quoteRows)
            levels.push_back(row.Get(L"LEVEL1", L""));
        EXPECT_EQ(levels, c.expected) << WideToUtf8(c.level);
    }
    // "A, B, new, A": the new row stands at index 2.
    sub->quoteRows.clear();
    for (const wchar_t* level : {L"A", L"B", L"A"})
        sub->quoteRows.Add(Row(L"old", level, L"1", L"1"));
    QuoteModel model(*sub);
    model.InsertOfferRow(Row(L"new", L"B", L"1", L"1"));
    EXPECT_EQ(sub->quoteRows[2].Get(L"CODE", L""), L"new");
}

TEST_F(QuoteModelTest, ReplacementRemovesTheSelectedRowsNotWhatInsertionsShifted)
{
    sub->quoteRows.Add(Row(L"A1", L"A", L"1", L"1"));
    sub->quoteRows.Add(Row(L"A2", L"A", L"1", L"1"));
    sub->quoteRows.Add(Row(L"B1", L"B", L"1", L"1"));
    sub->quoteRows.Add(Row(L"B2", L"B", L"1", L"1"));
    QuoteModel model(*sub);
    model.Fill(false);
    // Grid: 1 A, 2 A1, 3 A2, 4 B, 5 B1, 6 B2. Replace A2 and B1 by three items.
    const VarsArray replaced = model.BeginReplace({3, 5, 4});
    ASSERT_EQ(replaced.size(), 2u);
    for (const wchar_t* code : {L"N1", L"N2", L"N3"}) {
        Vars item = Row(code, L"A", L"1", L"1");
        item.Set(L"ORIGIN_PREV", L"MANUAL");
        model.InsertOfferRow(item);
    }
    EXPECT_EQ(model.EndReplace(true), 2);
    EXPECT_EQ(Codes(), (std::vector<std::wstring>{L"A1", L"N1", L"N2", L"N3", L"B2"}));
    for (Vars& row : sub->quoteRows)
        EXPECT_FALSE(row.Contains(L"_REPLACE_"));

    // A cancelled replacement leaves every row and no mark.
    model.Fill(false);
    model.BeginReplace({2});
    EXPECT_EQ(model.EndReplace(false), 0);
    EXPECT_EQ(sub->quoteRows.size(), 5u);
    for (Vars& row : sub->quoteRows)
        EXPECT_FALSE(row.Contains(L"_REPLACE_"));
}

TEST_F(QuoteModelTest, DeletingGroupRowsOnlyRemovesNothing)
{
    sub->quoteRows.Add(Row(L"A1", L"A", L"1", L"1"));
    sub->quoteRows.Add(Row(L"B1", L"B", L"1", L"1"));
    QuoteModel model(*sub);
    model.Fill(false);
    EXPECT_EQ(model.DeleteRows({1, 3, 99}), 0);
    EXPECT_EQ(sub->quoteRows.size(), 2u);
    EXPECT_EQ(model.DeleteRows({2, 4}), 2);
    EXPECT_TRUE(sub->quoteRows.empty());
}

TEST_F(QuoteModelTest, SpecialPiecesNotesAndDiscountsSurviveRegeneration)
{
    sub->quoteRows.Add(Row(L"E1", L"A", L"1", L"10"));
    sub->quoteRows.Add(Row(L"E2", L"A", L"1", L"20"));
    sub->quoteRows.Add(Row(L"E3", L"B", L"1", L"30"));
    Vars manual = Row(L"M", L"B", L"1", L"5");
    manual.Set(L"ORIGIN_PREV", L"MANUAL");
    sub->quoteRows.Add(manual);
    QuoteModel model(*sub);
    model.Fill(false);
    // Grid: 1 A, 2 E1, 3 E2, 4 B, 5 E3, 6 M.
    ASSERT_TRUE(model.SetSpecialPiece(2, true));
    EXPECT_EQ(sub->quoteRows[0].Get(L"CODE", L""), L"PEZZO_SPECIALE");
    EXPECT_EQ(sub->quoteRows[0].Get(L"MODIFY_ROW", L""), L"SPECIAL");
    EXPECT_EQ(model.EditItemCell(2, L"DESC", L"Made to measure"), EditResult::Stored);
    ASSERT_TRUE(model.SetNote(3, L"check on site"));
    EXPECT_EQ(model.Rows()[2].cells[0], L"!");
    ASSERT_TRUE(model.SetNote(5, L""));
    EXPECT_EQ(model.EditItemCell(5, L"DISCOUNT", L"12"), EditResult::Stored);
    EXPECT_FALSE(model.SetSpecialPiece(1, true));

    // The generation replaces every row but the manual ones with the rows of the design.
    const bool ok = RegenerateKeepingEdits(*sub, [](SolarDoc& s, bool& completed) {
        VarsArray rows;
        rows.Add(Row(L"E1", L"A", L"2", L"10"));
        rows.Add(Row(L"E2", L"A", L"1", L"20"));
        rows.Add(Row(L"E3", L"B", L"1", L"30"));
        rows.Add(Row(L"E4", L"B", L"1", L"40"));
        for (Vars& row : s.quoteRows)
            if (row.Get(L"ORIGIN_PREV", L"") == L"MANUAL")
                rows.Add(row);
        s.quoteRows = rows;
        completed = true;
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Codes(), (std::vector<std::wstring>{L"PEZZO_SPECIALE", L"E2", L"E3", L"E4", L"M"}));
    EXPECT_EQ(sub->quoteRows[0].Get(L"DESC", L""), L"Made to measure");
    EXPECT_EQ(sub->quoteRows[1].Get(L"PREV_NOTE", L""), L"check on site");
    EXPECT_EQ(sub->quoteRows[2].Get(L"DISCOUNT", L""), L"12");
    EXPECT_EQ(sub->quoteRows[3].Get(L"DISCOUNT", L""), L"");

    // An incomplete run keeps the rows as they were: nothing is added twice.
    RegenerateKeepingEdits(*sub, [](SolarDoc&, bool& completed) {
        completed = false;
        return false;
    });
    EXPECT_EQ(sub->quoteRows.size(), 5u);
}

// A row modified in the window whose item the design no longer holds (swapped for another model)
// is not billed after the regeneration, and the caller learns which part went.
TEST_F(QuoteModelTest, ARegenerationBillsNoModifiedRowWhoseItemLeftTheDesign)
{
    sub->quoteRows.Add(Row(L"B24", L"A", L"1", L"1850"));
    sub->quoteRows.Add(Row(L"P", L"B", L"2", L"36.40"));
    QuoteModel model(*sub);
    model.Fill(false);
    // Grid: 1 A, 2 B24, 3 B, 4 P.
    ASSERT_TRUE(model.SetSpecialPiece(2, false));
    EXPECT_EQ(model.EditItemCell(2, L"PRICE", L"1850.50"), EditResult::Stored);
    quote::CarriedEdits carried;
    RegenerateKeepingEdits(
        *sub,
        [](SolarDoc& s, bool& completed) {
            s.quoteRows.clear();
            s.quoteRows.Add(Row(L"B35", L"A", L"1", L"2300"));
            s.quoteRows.Add(Row(L"P", L"B", L"2", L"36.40"));
            completed = true;
            return true;
        },
        &carried);
    EXPECT_EQ(Codes(), (std::vector<std::wstring>{L"B35", L"P"}));
    EXPECT_EQ(carried.dropped, std::vector<std::wstring>{L"B24"});
    model.Fill(false);
    // 2300 + 2 x 36.40, in cents.
    EXPECT_EQ(model.UpdateTotals({L"0", L"0", L"0"}).total, 237280);
}

TEST_F(QuoteModelTest, RowsWithoutPriceArePricedZeroWithAWarning)
{
    sub->quoteRows.Add(Row(L"K", L"", L"2", L"10"));
    Vars unknown = Row(L"U", L"", L"3", L"");
    unknown.Remove(L"PRICE");
    sub->quoteRows.Add(unknown);
    // A price the price list gives that is no number: the pricing marks the row unpriced.
    Vars marked = Row(L"W", L"", L"1", L"12abc");
    marked.Set(L"UNPRICED", L"1");
    sub->quoteRows.Add(marked);
    QuoteModel model(*sub);
    model.Fill(false);
    EXPECT_EQ(model.UnknownPriceCount(), 2);
    EXPECT_TRUE(model.Rows()[1].unknownPrice);
    EXPECT_EQ(model.Rows()[1].cells[kColPrice], L"0.00");
    EXPECT_EQ(model.Rows()[2].cells[kColListAmount], L"0.00");
    const QuoteTotals totals = model.UpdateTotals({L"0", L"0", L"0"});
    EXPECT_EQ(totals.listTotal, 2000); // in cents
    EXPECT_NE(totals.text.find(L"Rows without a price\t2"), std::wstring::npos);
}

// The window names what the quote could not price or count, every part by name: a part the price
// list does not price (marked by the pricing, and still priced 0 after an offer table wrote its 0
// into the row) and a part whose quantity the quote could not compute, with why; a part priced by
// hand later is priced.
TEST_F(QuoteModelTest, NamesThePartsWithoutAPriceOrAQuantity)
{
    LanguageStrings().resize(31100);
    LanguageStrings()[31000] = L"Senza prezzo: %s";
    LanguageStrings()[31001] = L"Senza quantità: %s";
    sub->quoteRows.Add(Row(L"FN-AEROS6", L"", L"1", L"6350"));
    Vars unpriced = Row(L"INTEGRA 28", L"", L"1", L"0.00"); // as the offer table leaves it
    unpriced.Set(L"NAME", L"INTEGRA 28");
    unpriced.Set(L"UNPRICED", L"1");
    sub->quoteRows.Add(unpriced);
    Vars uncounted = Row(L"FN-TS-020", L"", L"0", L"12");
    uncounted.Set(L"NAME", L"Tubo DN 20");
    uncounted.Set(L"QTY_ERROR", L"Tubo DN 20 non ha il valore LENGHT");
    sub->quoteRows.Add(uncounted);
    QuoteModel model(*sub);
    model.Fill(false);
    EXPECT_EQ(model.UnknownPriceCount(), 1);
    EXPECT_FALSE(model.Rows()[0].unknownPrice);
    EXPECT_TRUE(model.Rows()[1].unknownPrice);
    EXPECT_TRUE(model.Rows()[2].quantityFailed);
    EXPECT_FALSE(model.Rows()[1].quantityFailed);
    EXPECT_EQ(model.FindingsText(), L"Senza quantità: Tubo DN 20 (FN-TS-020): Tubo DN 20 non ha il valore LENGHT\n"
                                    L"Senza prezzo: INTEGRA 28");
    // A price typed for it: the part is priced.
    ASSERT_EQ(model.EditItemCell(2, L"PRICE", L"2100"), EditResult::Stored);
    model.Fill(false);
    EXPECT_EQ(model.UnknownPriceCount(), 0);
    EXPECT_EQ(model.FindingsText(), L"Senza quantità: Tubo DN 20 (FN-TS-020): Tubo DN 20 non ha il valore LENGHT");
}

// A saved row's quantity and price are read as the project file writes numbers ('.' before the
// decimals): "2,5" and "1.190,50" are no figures to bill, not a quantity of 2 and a part without a
// price. The window shows them as they stand, bills the row nothing, names the row and its field
// (text 31051) until the figure is corrected and keeps the row's texts; typed again in its cell, the
// quantity is read as the user types it. By hand: 2.5 m at 12.00 = 30.00; 2.5 x 1,190.50 =
// 2,976.25.
TEST_F(QuoteModelTest, SavedRowFiguresAreReadAsTheFileWritesThem)
{
    const testsupport::ShippedLanguageTexts italian;
    sub->quoteRows.Add(Row(L"FN-A300", L"", L"2,5", L"1190.50"));
    sub->quoteRows.Add(Row(L"FN-GRUPPO", L"", L"1", L"1.190,50"));
    sub->quoteRows.Add(Row(L"FN-TUBO", L"", L"2.5", L"12"));
    QuoteModel model(*sub);
    model.Fill(false);
    ASSERT_EQ(model.GridRowCount(), 3);
    EXPECT_EQ(model.Rows()[0].cells[kColQty], L"2,5");
    EXPECT_TRUE(model.Rows()[0].quantityRefused);
    EXPECT_EQ(model.Rows()[0].cells[kColListAmount], L"0.00");
    EXPECT_EQ(model.Rows()[1].cells[kColPrice], L"1.190,50");
    EXPECT_TRUE(model.Rows()[1].priceRefused);
    EXPECT_FALSE(model.Rows()[1].unknownPrice);
    EXPECT_EQ(model.UnknownPriceCount(), 0);
    EXPECT_EQ(model.FindingsText(), L"");
    EXPECT_EQ(model.Rows()[2].cells[kColListAmount], L"30.00");
    EXPECT_FALSE(model.Rows()[2].quantityRefused || model.Rows()[2].priceRefused);
    EXPECT_EQ(sub->quoteRows[0].Get(L"QTY", L""), L"2,5");
    EXPECT_EQ(sub->quoteRows[1].Get(L"PRICE", L""), L"1.190,50");
    const std::wstring quantity = L"Quantità (QTY) della riga «FN-A300»: «2,5» non è un numero come lo scrive il file "
                                  L"del progetto, con il punto prima dei decimali (2.5)";
    EXPECT_EQ(model.Refusal(), quantity);
    EXPECT_EQ(model.StoredRefusal(), quantity);
    EXPECT_FALSE(model.UpdateTotals({L"0", L"0", L"0"}).billable);
    ASSERT_EQ(model.EditItemCell(1, L"QTY", L"2,5"), EditResult::Stored) << WideToUtf8(model.Refusal());
    EXPECT_EQ(sub->quoteRows[0].Get(L"QTY", L""), L"2.5");
    EXPECT_EQ(model.Rows()[0].cells[kColListAmount], L"2976.25");
    EXPECT_EQ(model.StoredRefusal(), L"Prezzo (PRICE) della riga «FN-GRUPPO»: «1.190,50» non è un numero come lo "
                                     L"scrive il file del progetto, con il punto prima dei decimali (2.5)");
    // The price written as the file writes it: nothing is named, the quote is billed.
    sub->quoteRows[1].Set(L"PRICE", L"1190.50");
    model.Fill(false);
    EXPECT_EQ(model.StoredRefusal(), L"");
    EXPECT_TRUE(model.UpdateTotals({L"0", L"0", L"0"}).billable);
}

// A group whose rows the price list raises (10 % on one of two rows of 100: 210 for 200) prints
// as a surcharge of 5 %, in the program's language, within its highlight.
TEST_F(QuoteModelTest, PrintRowOfARaisedGroupIsASurcharge)
{
    const testsupport::ShippedLanguageTexts italian;
    Vars raised = Row(L"A1", L"A", L"1", L"100");
    raised.Set(L"VARIAZ", L"10");
    sub->quoteRows.Add(raised);
    sub->quoteRows.Add(Row(L"A2", L"A", L"1", L"100"));
    QuoteModel model(*sub);
    model.Fill(false);
    model.BuildPrintRows();
    ASSERT_EQ(sub->quoteRows2.size(), 1u);
    EXPECT_EQ(sub->quoteRows2[0].Get(L"DISCOUNT", L""), L"{\\highlight7 maggiorazione 5,0}");
    EXPECT_EQ(sub->quoteRows2[0].Get(L"TPRICE_VAR", L""), L"210.00");
}

// A print row states its group's discount as the offer's rows do, in the program's language and
// with both decimals (12,55 % of 200: 25.10 off, 174.90 billed).
TEST_F(QuoteModelTest, PrintRowsStateTheGroupsDiscountAsTheOfferDoes)
{
    const testsupport::ShippedLanguageTexts italian;
    for (const wchar_t* code : {L"A1", L"A2"}) {
        sub->quoteRows.Add(Row(code, L"A", L"1", L"100"));
        sub->quoteRows.back().Set(L"DISCOUNT", L"12.55");
    }
    QuoteModel model(*sub);
    model.Fill(false);
    model.BuildPrintRows();
    ASSERT_EQ(sub->quoteRows2.size(), 1u);
    EXPECT_EQ(sub->quoteRows2[0].Get(L"DISCOUNT", L""), L"{\\highlight7 12,55}");
    EXPECT_EQ(sub->quoteRows2[0].Get(L"VARIAZ", L""), L"{\\highlight7 -12,55}");
    EXPECT_EQ(sub->quoteRows2[0].Get(L"TPRICE_VAR", L""), L"174.90");
}

TEST_F(QuoteModelTest, PrintRowsCloseTheirHighlightGroups)
{
    Vars plant = Row(L"P1", L"Pl{ant}", L"1", L"100");
    plant.Set(L"ORIGIN_SUB_PREV", L"PLANT");
    sub->quoteRows.Add(plant);
    sub->quoteRows.Add(Row(L"A1", L"A", L"1", L"100"));
    sub->quoteRows.back().Set(L"DISCOUNT", L"10");
    QuoteModel model(*sub);
    model.Fill(false);
    model.BuildPrintRows();
    ASSERT_EQ(sub->quoteRows2.size(), 2u);
    EXPECT_EQ(sub->quoteRows2[0].Get(L"DESC", L""), L"{\\highlight3 Pl\\{ant\\}}");
    EXPECT_EQ(sub->quoteRows2[0].Get(L"DISCOUNT", L""), L"0.0");
    EXPECT_EQ(sub->quoteRows2[1].Get(L"DISCOUNT", L""), L"{\\highlight7 10.0}");
    EXPECT_EQ(sub->quoteRows2[1].Get(L"VARIAZ", L""), L"{\\highlight7 -10.0}");
    EXPECT_EQ(sub->quoteRows2[1].Get(L"TPRICE_VAR", L""), L"90.00");
    EXPECT_EQ(sub->quoteRows2[1].Get(L"PRICE", L""), L"100.00");
}

// The price list names its groups and units in Italian and, where it has them, in English
// (LEVEL1.ENG, UM.ENG): the grid and the printed groups speak the program's language, a row
// without the English text keeps the Italian one, and the rows keep grouping by LEVEL1.
struct LanguageCase {
    const wchar_t* language;
    const wchar_t* groupShown;
    const wchar_t* unitShown;
    const wchar_t* untranslatedUnit;
};

class QuoteLanguageTest : public QuoteModelTest, public ::testing::WithParamInterface<LanguageCase>
{
  protected:
    void TearDown() override
    {
        LanguageCode() = m_saved;
        QuoteModelTest::TearDown();
    }
    std::wstring m_saved = LanguageCode();
};

TEST_P(QuoteLanguageTest, GroupsAndUnitsInTheProgramsLanguage)
{
    LanguageCode() = GetParam().language;
    Vars boiler = Row(L"B1", L"01 Generatori", L"1", L"100");
    boiler.Set(L"LEVEL1.ENG", L"01 Generators");
    boiler.Set(L"UM", L"pz");
    boiler.Set(L"UM.ENG", L"pcs");
    Vars pipe = Row(L"P1", L"01 Generatori", L"2", L"10");
    pipe.Set(L"UM", L"m");
    pipe.Set(L"UM.ENG", L""); // an empty translation counts as none
    sub->quoteRows.Add(boiler);
    sub->quoteRows.Add(pipe);
    QuoteModel model(*sub);
    model.Fill(false);
    ASSERT_EQ(model.GridRowCount(), 3);
    ASSERT_EQ(model.Groups().size(), 1u);
    EXPECT_EQ(model.Groups()[0].name, L"01 Generatori");
    EXPECT_EQ(model.Rows()[0].cells[kColCode], GetParam().groupShown);
    EXPECT_EQ(model.Rows()[0].cells[kColListAmount], L"120.00");
    EXPECT_EQ(model.Rows()[1].cells[kColUm], GetParam().unitShown);
    EXPECT_EQ(model.Rows()[2].cells[kColUm], GetParam().untranslatedUnit);
    model.BuildPrintRows();
    ASSERT_EQ(sub->quoteRows2.size(), 1u);
    EXPECT_EQ(sub->quoteRows2[0].Get(L"DESC", L""), GetParam().groupShown);
    // Showing the group in English writes nothing into the rows.
    EXPECT_EQ(sub->quoteRows[0].Get(L"LEVEL1", L""), L"01 Generatori");
    EXPECT_EQ(sub->quoteRows[0].Get(L"UM", L""), L"pz");
}

INSTANTIATE_TEST_SUITE_P(Languages, QuoteLanguageTest,
                         ::testing::Values(LanguageCase{L"ITA", L"01 Generatori", L"pz", L"m"},
                                           LanguageCase{L"ENG", L"01 Generators", L"pcs", L"m"}),
                         [](const auto& info) { return WideToUtf8(info.param.language); });

// What a person types into the quote window, in the program's language: the texts of the language
// table the window speaks (its separators, labels and refusals, as Data/DbLanguages.xml holds them).
struct TypedLanguage {
    const wchar_t* decimal;
    const wchar_t* thousands;
    std::vector<std::pair<int, const wchar_t*>> texts;
};
const TypedLanguage kItalianTexts{
    L",",
    L".",
    {{279, L"Sconto %"},
     {361, L"Quantità"},
     {375, L"Prezzo"},
     {1662, L"Totale"},
     {1664, L"Sconto 1 %"},
     {1663, L"Sconto 2 %"},
     {1665, L"Sconto 3 %"},
     {32760, L"%s: «%s» non è un numero, che si scrive come %s"},
     {32761, L"%s: «%s» può voler dire migliaia o decimali: scrivere %s per le migliaia, %s per i decimali"},
     {32762, L"%s: «%s» è un numero troppo grande"},
     {32763, L"%s: uno sconto va da -100 %% (una maggiorazione) a 100 %%, non %s %%"},
     {32764, L"%s; il preventivo resta a %s %%."},
     {32765, L"%s del gruppo «%s»"},
     {32766, L"%s della riga «%s»"},
     {31050, L"%s: uno sconto ha al più due decimali, non %s %%"}}};
const TypedLanguage kEnglishTexts{L".",
                                  L",",
                                  {{279, L"Discount %"},
                                   {361, L"Quantity"},
                                   {375, L"Price"},
                                   {1662, L"Total"},
                                   {1664, L"Discount 1 %"},
                                   {1663, L"Discount 2 %"},
                                   {1665, L"Discount 3 %"},
                                   {32760, L"%s: «%s» is not a number, which is written as %s"},
                                   {32762, L"%s: «%s» is a number too large"},
                                   {32763, L"%s: a discount is from -100 %% (a surcharge) to 100 %%, not %s %%"},
                                   {32764, L"%s; the quote keeps %s %%."},
                                   {32765, L"%s of the group «%s»"},
                                   {32766, L"%s of the row «%s»"},
                                   {31050, L"%s: a discount has at most two decimals, not %s %%"}}};

// Where a text is typed: a cascade discount field, the discount of the group, or a cell of the row.
enum class Typed { Cascade1, GroupDiscount, RowDiscount, Quantity, Price };

struct TypedRow {
    const char* name;
    const TypedLanguage* language;
    Typed where;
    const wchar_t* text;
    bool stored;
    const wchar_t* total;   // TOTAL after it, by hand (the row: 2 x 500.00 = 1000.00)
    const wchar_t* refusal; // the sentence shown, exactly ("" when stored)
};

const TypedRow kTypedRows[] = {
    // 1000.00 less 12.5 % = 875.00.
    {"ItalianCommaInACascadeField", &kItalianTexts, Typed::Cascade1, L"12,5", true, L"875.00", L""},
    {"EnglishPointInACascadeField", &kEnglishTexts, Typed::Cascade1, L"12.5", true, L"875.00", L""},
    // The whole price off: 0.00.
    {"AllOfThePriceOff", &kItalianTexts, Typed::Cascade1, L"100", true, L"0.00", L""},
    // Refused: the quote keeps the 0 % it had, 1000.00.
    {"MoreThanTheWholePriceOff", &kItalianTexts, Typed::Cascade1, L"150", false, L"1000.00",
     L"Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %; il preventivo resta a 0,0 %."},
    // A negative discount is a surcharge: 1000.00 + 5 % = 1050.00; -100 % doubles it, 2000.00.
    {"NegativeDiscountIsASurcharge", &kItalianTexts, Typed::Cascade1, L"-5", true, L"1050.00", L""},
    {"SurchargeWithADecimalComma", &kItalianTexts, Typed::Cascade1, L"-2,5", true, L"1025.00", L""},
    {"SurchargeDoublingThePrice", &kItalianTexts, Typed::Cascade1, L"-100", true, L"2000.00", L""},
    // Two decimals are billed as typed: 1000.00 less 7.77 % = 922.30; a third is refused rather than
    // billed as a figure nobody typed.
    {"TwoDecimalsInACascadeField", &kItalianTexts, Typed::Cascade1, L"7,77", true, L"922.30", L""},
    {"ThreeDecimalsInACascadeField", &kItalianTexts, Typed::Cascade1, L"7,777", false, L"1000.00",
     L"Sconto 1 %: uno sconto ha al più due decimali, non 7,777 %; il preventivo resta a 0,0 %."},
    {"MoreThanDoublingIsRefused", &kItalianTexts, Typed::Cascade1, L"-100,5", false, L"1000.00",
     L"Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non -100,5 %; il preventivo resta a 0,0 %."},
    {"ItalianCommaInEnglish", &kEnglishTexts, Typed::Cascade1, L"12,5", false, L"1000.00",
     L"Discount 1 %: «12,5» is not a number, which is written as 12.5; the quote keeps 0.0 %."},
    {"AmbiguousPointInItalian", &kItalianTexts, Typed::Cascade1, L"12.500", false, L"1000.00",
     L"Sconto 1 %: «12.500» può voler dire migliaia o decimali: scrivere 12500 per le migliaia, 12,500 per i "
     L"decimali; il preventivo resta a 0,0 %."},
    // The group's rows 12.5 % off: 875.00.
    {"ItalianCommaInAGroupDiscount", &kItalianTexts, Typed::GroupDiscount, L"12,5", true, L"875.00", L""},
    // The group's rows 10 % dearer: 1100.00.
    {"SurchargeOnAGroup", &kItalianTexts, Typed::GroupDiscount, L"-10", true, L"1100.00", L""},
    {"GroupSurchargeBeyondDoubling", &kItalianTexts, Typed::GroupDiscount, L"-150", false, L"1000.00",
     L"Sconto % del gruppo «Caldaie»: uno sconto va da -100 % (una maggiorazione) a 100 %, non -150 %"},
    {"RowDiscountOverTheWholePrice", &kEnglishTexts, Typed::RowDiscount, L"150", false, L"1000.00",
     L"Discount % of the row «B1»: a discount is from -100 % (a surcharge) to 100 %, not 150 %"},
    // The row 5 % dearer: 1050.00.
    {"SurchargeOnARow", &kItalianTexts, Typed::RowDiscount, L"-5", true, L"1050.00", L""},
    // 1000.00 less 12.55 % (125.50): 874.50; 0.04 % off the group (0.40): 999.60; 2.25 % more on
    // the row (22.50): 1022.50.
    {"TwoDecimalsOnARow", &kItalianTexts, Typed::RowDiscount, L"12,55", true, L"874.50", L""},
    {"TwoDecimalsOnAGroup", &kItalianTexts, Typed::GroupDiscount, L"0,04", true, L"999.60", L""},
    {"TwoDecimalSurchargeOnARow", &kItalianTexts, Typed::RowDiscount, L"-2,25", true, L"1022.50", L""},
    {"ThreeDecimalsOnARow", &kEnglishTexts, Typed::RowDiscount, L"12.555", false, L"1000.00",
     L"Discount % of the row «B1»: a discount has at most two decimals, not 12.555 %"},
    // 2.5 x 500 = 1250.00.
    {"ItalianCommaInAQuantity", &kItalianTexts, Typed::Quantity, L"2,5", true, L"1250.00", L""},
    {"QuantityCutAtItsLetter", &kItalianTexts, Typed::Quantity, L"3x", false, L"1000.00",
     L"Quantità della riga «B1»: «3x» non è un numero, che si scrive come 12,5"},
    // 2 x 1850.50 = 3701.00.
    {"ItalianGroupedPrice", &kItalianTexts, Typed::Price, L"1.850,50", true, L"3701.00", L""},
    {"EnglishGroupedPrice", &kEnglishTexts, Typed::Price, L"1,850.50", true, L"3701.00", L""},
    // A maker's price to the cent: 2 x 199,999.99 = 399,999.98 (399,999.97 in single precision).
    {"MakersPriceToTheCent", &kItalianTexts, Typed::Price, L"199.999,99", true, L"399999.98", L""},
    // 2,000,000 pieces at 500.00: 1,000,000,000.00, exact.
    {"QuantityOfMillions", &kItalianTexts, Typed::Quantity, L"2.000.000", true, L"1000000000.00", L""},
    // A price past every plant's, whose amount no figure holds: refused, nothing billed.
    {"PricePastEveryAmount", &kEnglishTexts, Typed::Price, L"1e30", false, L"1000.00",
     L"Price of the row «B1»: «1e30» is not a number, which is written as 12.5"},
    {"AmountPastEveryFigure", &kEnglishTexts, Typed::Price, L"10,000,000,000,000", false, L"1000.00",
     L"Price of the row «B1»: «10,000,000,000,000» is a number too large"},
    {"AmbiguousPrice", &kItalianTexts, Typed::Price, L"1.850", false, L"1000.00",
     L"Prezzo della riga «B1»: «1.850» può voler dire migliaia o decimali: scrivere 1850 per le migliaia, 1,850 "
     L"per i decimali"},
};

class TypedNumbersTest : public QuoteModelTest, public ::testing::WithParamInterface<TypedRow>
{
  protected:
    void SetUp() override
    {
        QuoteModelTest::SetUp();
        LanguageStrings().assign(32800, std::wstring());
        const TypedLanguage& language = *GetParam().language;
        LanguageStrings()[26048] = language.decimal;
        LanguageStrings()[26049] = language.thousands;
        for (const auto& [id, text] : language.texts)
            LanguageStrings()[static_cast<size_t>(id)] = text;
    }
};

TEST_P(TypedNumbersTest, ReadInTheProgramsLanguageOrRefusedNamingTheField)
{
    const TypedRow& row = GetParam();
    Vars boiler = Row(L"B1", L"Caldaie", L"2", L"500");
    sub->quoteRows.Add(boiler);
    sub->projectVars.Set(L"DISC1", L"0.0");
    QuoteModel model(*sub);
    model.Fill(false);
    ASSERT_EQ(model.GridRowCount(), 2); // the group, then the row
    std::array<std::wstring, 3> cascade = {L"0", L"0", L"0"};
    std::wstring refusal;
    bool stored = false;
    switch (row.where) {
    case Typed::Cascade1: {
        model.BeginDiscountEdit(0);
        cascade[0] = row.text;
        const QuoteTotals totals = model.UpdateTotals(cascade);
        stored = !totals.refused[0];
        refusal = totals.refusal;
        break;
    }
    case Typed::GroupDiscount:
        stored = model.EditGroupDiscount(0, row.text) == EditResult::Stored;
        refusal = model.Refusal();
        break;
    default: {
        const wchar_t* field = row.where == Typed::RowDiscount ? L"DISCOUNT"
                               : row.where == Typed::Quantity  ? L"QTY"
                                                               : L"PRICE";
        stored = model.EditItemCell(2, field, row.text) == EditResult::Stored;
        refusal = model.Refusal();
    }
    }
    EXPECT_EQ(stored, row.stored);
    EXPECT_EQ(refusal, row.refusal);
    if (row.where != Typed::Cascade1)
        model.UpdateTotals(cascade);
    EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), row.total);
    if (!row.stored) {
        // Nothing of the refused text reached the quote.
        EXPECT_EQ(sub->projectVars.Get(L"DISC1", L""), L"0.0");
        EXPECT_EQ(sub->quoteRows[0].GetFloat(L"DISCOUNT", 0.0f), 0.0f);
        EXPECT_EQ(sub->quoteRows[0].Get(L"QTY", L""), L"2");
        EXPECT_EQ(sub->quoteRows[0].Get(L"PRICE", L""), L"500");
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedNumbersTest, ::testing::ValuesIn(kTypedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Typed key by key into a cascade field, "150" passes through "15": the refused whole leaves the
// quote with what the field held before the edit began (5 %), not with the 15 % on the way; a
// stored edit afterwards takes the refusal back, and a text typed over it begins a new edit.
TEST_F(QuoteModelTest, ARefusedFieldKeepsTheDiscountItHadBeforeTheEdit)
{
    LanguageStrings().assign(32800, std::wstring());
    LanguageStrings()[26048] = L",";
    LanguageStrings()[26049] = L".";
    LanguageStrings()[1664] = L"Sconto 1 %";
    LanguageStrings()[32763] = L"%s: uno sconto va da -100 %% (una maggiorazione) a 100 %%, non %s %%";
    LanguageStrings()[32764] = L"%s; il preventivo resta a %s %%.";
    sub->quoteRows.Add(Row(L"T", L"", L"1", L"1000"));
    sub->projectVars.Set(L"DISC1", L"5.0");
    QuoteModel model(*sub);
    model.Fill(false);
    model.StoredDiscounts();
    model.BeginDiscountEdit(0);
    struct Key {
        const wchar_t* field; // the field's text after the key
        bool refused;
        const wchar_t* disc1;
        const wchar_t* total; // 1000 less DISC1, by hand
    };
    const Key keys[] = {
        {L"", false, L"0.0", L"1000.00"},  {L"1", false, L"1.0", L"990.00"},   {L"15", false, L"15.0", L"850.00"},
        {L"150", true, L"5.0", L"950.00"}, {L"15", false, L"15.0", L"850.00"}, {L"12,5", false, L"12.5", L"875.00"},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(WideToUtf8(key.field));
        const QuoteTotals totals = model.UpdateTotals({key.field, L"", L""});
        EXPECT_EQ(totals.refused[0], key.refused);
        EXPECT_EQ(totals.refusal.empty(), !key.refused);
        EXPECT_EQ(sub->projectVars.Get(L"DISC1", L""), key.disc1);
        EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), key.total);
    }
    // "12,5" selected and typed over with "150": the quote stays at 12.5 %, 875.00.
    EXPECT_EQ(model.UpdateTotals({L"150", L"", L""}).refusal,
              L"Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %; il preventivo resta a "
              L"12,5 %.");
    EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), L"875.00");
}

} // namespace
