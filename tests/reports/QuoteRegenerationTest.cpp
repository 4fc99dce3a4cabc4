// A quote made again from the design: what it keeps of the user's edits (a row opened for
// modification, a special piece, a note, a discount) and what it bills, against quotes worked out
// by hand; and whether a change of the design's values reaches a quote made before.

#include "ProgramContext.h"
#include "QuoteTestSupport.h"

#include "core/Money.h"
#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteRegeneration.h"
#include "reports/quote/QuoteRules.h"
#include "reports/quote/QuoteTotals.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

// A generated row as the price list prices it.
Vars Row(const std::wstring& name, const std::wstring& code, const std::wstring& level, const std::wstring& qty,
         const std::wstring& price)
{
    Vars row;
    row.Set(L"NAME", name);
    row.Set(L"MANUFACTURER", L"Fumaria Nord");
    row.Set(L"QTY", qty);
    row.Set(L"ORIGIN_PREV", L"AUTO");
    row.Set(L"CODE", code);
    row.Set(L"DESC", name);
    row.Set(L"LEVEL1", level);
    row.Set(L"PRICE", price);
    return row;
}

// The row opened with "Modifica riga" and given another price, as the quote window leaves it (the
// identity of the row it came from kept beside it).
Vars HandPriced(Vars row, const std::wstring& price)
{
    row.Set(quote::kSourceKeyField, quote::GeneratedRowKey(row));
    row.Set(L"MODIFY_ROW", L"MODIFY");
    row.Set(L"PRICE", price);
    return row;
}

Vars WithNote(Vars row, const std::wstring& note)
{
    row.Set(L"PREV_NOTE", note);
    return row;
}

// The flue sample's parts but its boiler, at the price list's prices: the connecting pipe 1.5 m
// in 1 m packs, 2 x 36.40; the chimney's base element 124, tee 40.04, two 1 m pieces 2 x 36.40,
// adjustable piece 32.76, terminal 75: 72.80 + 124 + 40.04 + 72.80 + 32.76 + 75 = 417.40.
VarsArray Chimney()
{
    VarsArray rows;
    rows.Add(Row(L"CANALE 80", L"FN-CP080", L"02 Canali da fumo", L"2", L"36.40"));
    rows.Add(Row(L"BASE 80", L"FN-BA080", L"03 Camini", L"1", L"124"));
    rows.Add(Row(L"TEE 80", L"FN-TE080", L"03 Camini", L"1", L"40.04"));
    rows.Add(Row(L"ELEMENTO 80", L"FN-EL080", L"03 Camini", L"2", L"36.40"));
    rows.Add(Row(L"REGOLABILE 80", L"FN-RE080", L"03 Camini", L"1", L"32.76"));
    rows.Add(Row(L"TERMINALE 80", L"FN-TM080", L"03 Camini", L"1", L"75"));
    return rows;
}

const Vars kAurea24 = Row(L"AUREA 24 B", L"FN-AUREA24B", L"01 Generatori", L"1", L"1850");
const Vars kAurea35 = Row(L"AUREA 35 B", L"FN-AUREA35B", L"01 Generatori", L"1", L"2300");
const Vars kManual = [] {
    Vars row = Row(L"POSA", L"POSA", L"09 Posa", L"1", L"250");
    row.Set(L"ORIGIN_PREV", L"MANUAL");
    return row;
}();

VarsArray With(std::vector<Vars> first, const VarsArray& rest = Chimney())
{
    VarsArray rows;
    for (Vars& row : first)
        rows.Add(row);
    for (const Vars& row : rest)
        rows.Add(row);
    return rows;
}

// "CODE QTY PRICE" per row, joined with ';'.
std::wstring Billed(const VarsArray& rows)
{
    std::wstring text;
    for (const Vars& row : rows)
        text += (text.empty() ? L"" : L";") + quote::ValueOf(row, L"CODE") + L" " + quote::ValueOf(row, L"QTY") +
                L" " + quote::ValueOf(row, L"PRICE");
    return text;
}

struct RegenerationCase {
    const char* name;
    VarsArray before;     // the quote the user worked on
    VarsArray generated;  // the rows the design makes now (manual rows kept by the generation)
    std::wstring billed;  // the rows billed afterwards, by code, quantity and price
    const char* total;    // their total, worked out by hand
    std::vector<std::wstring> kept, dropped;
};

void PrintTo(const RegenerationCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string caseName(const ::testing::TestParamInfo<RegenerationCase>& info)
{
    return info.param.name;
}

class RegenerationTable : public ::testing::TestWithParam<RegenerationCase>
{
};

TEST_P(RegenerationTable, BillsWhatTheDesignHoldsWithTheEditsOfItsItems)
{
    const RegenerationCase& c = GetParam();
    const quote::HandEdits edits = quote::TakeHandEdits(c.before);
    VarsArray rows = c.generated;
    const quote::CarriedEdits carried = quote::PutBackHandEdits(rows, edits);
    const std::wstring chimney = L"FN-CP080 2 36.40;FN-BA080 1 124;FN-TE080 1 40.04;FN-EL080 2 36.40;"
                                 L"FN-RE080 1 32.76;FN-TM080 1 75";
    std::wstring expected = c.billed;
    const size_t at = expected.find(L"<chimney>");
    if (at != std::wstring::npos)
        expected.replace(at, 9, chimney);
    EXPECT_EQ(Billed(rows), expected);
    EXPECT_EQ(money::CentsText(quote::QuoteTotalsOf(rows, Vars()).total), Utf8ToWide(c.total));
    EXPECT_EQ(carried.kept, c.kept);
    EXPECT_EQ(carried.dropped, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    HandEdits, RegenerationTable,
    ::testing::Values(
        // The boiler priced 1850.50 by hand and still in the design: 1850.50 + 417.40.
        RegenerationCase{"KeptEdit", With({HandPriced(kAurea24, L"1850.50")}), With({kAurea24}),
                         L"FN-AUREA24B 1 1850.50;<chimney>", "2267.90", {L"AUREA 24 B (FN-AUREA24B)"}, {}},
        // Swapped for an AUREA 35 B: the new boiler at its list price, 2300 + 417.40, and the hand
        // price of the boiler that left goes with it (both billed would be 4567.90).
        RegenerationCase{"ItemSwapped", With({HandPriced(kAurea24, L"1850.50")}), With({kAurea35}),
                         L"FN-AUREA35B 1 2300;<chimney>", "2717.40", {}, {L"AUREA 24 B (FN-AUREA24B)"}},
        // Deleted from the design: only the chimney, 417.40.
        RegenerationCase{"ItemDeleted", With({HandPriced(kAurea24, L"1850.50")}), Chimney(), L"<chimney>", "417.40",
                         {}, {L"AUREA 24 B (FN-AUREA24B)"}},
        // A second boiler of the model placed: the row bills the design's two at the hand price,
        // 2 x 1850.50 + 417.40.
        RegenerationCase{"QuantityIsTheDesigns", With({HandPriced(kAurea24, L"1850.50")}),
                         With({Row(L"AUREA 24 B", L"FN-AUREA24B", L"01 Generatori", L"2", L"1850")}),
                         L"FN-AUREA24B 2 1850.50;<chimney>", "4118.40", {L"AUREA 24 B (FN-AUREA24B)"}, {}},
        // A special piece whose code the user typed over: found by the row it came from. 1999 + 417.40.
        RegenerationCase{"SpecialPieceRetyped",
                         [] {
                             Vars piece = HandPriced(kAurea24, L"1999");
                             piece.Set(L"MODIFY_ROW", L"SPECIAL");
                             piece.Set(L"CODE", L"PEZZO_SPECIALE");
                             piece.Set(L"DESC", L"Caldaia su misura");
                             return With({piece});
                         }(),
                         With({kAurea24}), L"PEZZO_SPECIALE 1 1999;<chimney>", "2416.40",
                         {L"AUREA 24 B (PEZZO_SPECIALE)"}, {}},
        // A note on a row still there stays; one on a row gone is said gone. The manual row is the
        // generation's to keep (at the end), no edit of this step: 1850 + 250 + 417.40 - 36.40 x 2.
        RegenerationCase{"NotesAndManualRows",
                         [] {
                             VarsArray before = With({WithNote(kAurea24, L"verificare lo scarico")});
                             before[1] = WithNote(before[1], L"percorso da rilevare");
                             before.Add(kManual);
                             return before;
                         }(),
                         [] {
                             VarsArray rows;
                             rows.Add(kAurea24);
                             for (size_t i = 1; i < Chimney().size(); ++i)
                                 rows.Add(Chimney()[i]);
                             rows.Add(kManual);
                             return rows;
                         }(),
                         L"FN-AUREA24B 1 1850;FN-BA080 1 124;FN-TE080 1 40.04;FN-EL080 2 36.40;FN-RE080 1 32.76;"
                         L"FN-TM080 1 75;POSA 1 250",
                         "2444.60", {L"AUREA 24 B (FN-AUREA24B)"}, {L"CANALE 80 (FN-CP080)"}},
        // Two hand-priced rows of one item (a row split by hand) and one row made again: the first
        // edit takes it, the second is not billed twice. 1700 + 417.40.
        RegenerationCase{"OneRowForOneEdit",
                         With({HandPriced(kAurea24, L"1700"), HandPriced(kAurea24, L"1800")}), With({kAurea24}),
                         L"FN-AUREA24B 1 1700;<chimney>", "2117.40", {L"AUREA 24 B (FN-AUREA24B)"},
                         {L"AUREA 24 B (FN-AUREA24B)"}}),
    caseName);

// The kept edit's row keeps what the user typed and what the window marks: its kind of
// modification, the row it came from, the note and the discount.
TEST(QuoteRegeneration, AKeptRowKeepsItsMarksAndTheDesignsOtherFields)
{
    Vars edited = HandPriced(kAurea24, L"1850.50");
    edited.Set(L"DESC", L"Caldaia con sconto di cantiere");
    edited.Set(L"PREV_NOTE", L"prezzo concordato");
    edited.Set(L"DISCOUNT", L"5");
    edited.Set(L"QTY", L"3"); // typed by hand: the design's count wins
    Vars made = kAurea24;
    made.Set(L"UM", L"pz");
    VarsArray rows;
    rows.Add(made);
    VarsArray before;
    before.Add(edited);
    quote::PutBackHandEdits(rows, quote::TakeHandEdits(before));
    const Vars& row = rows[0];
    EXPECT_EQ(quote::ValueOf(row, L"MODIFY_ROW"), L"MODIFY");
    EXPECT_EQ(quote::ValueOf(row, L"DESC"), L"Caldaia con sconto di cantiere");
    EXPECT_EQ(quote::ValueOf(row, L"PREV_NOTE"), L"prezzo concordato");
    EXPECT_EQ(quote::ValueOf(row, L"DISCOUNT"), L"5");
    EXPECT_EQ(quote::ValueOf(row, L"QTY"), L"1");
    EXPECT_EQ(quote::ValueOf(row, L"UM"), L"pz");
    EXPECT_EQ(quote::ValueOf(row, quote::kSourceKeyField), quote::GeneratedRowKey(kAurea24));
}

// What the window says, in the program's language.
TEST(QuoteRegeneration, TheWindowSaysWhatWasKeptAndWhatWent)
{
    const std::vector<std::wstring> saved = LanguageStrings();
    LanguageStrings().assign(32400, std::wstring());
    LanguageStrings()[32310] = L"Kept: %s";
    LanguageStrings()[32311] = L"Removed: %s";
    EXPECT_EQ(quote::CarriedEditsText({}), L"");
    EXPECT_EQ(quote::CarriedEditsText({{L"A (1)", L"B (2)"}, {}}), L"Kept: A (1); B (2)");
    EXPECT_EQ(quote::CarriedEditsText({{L"A (1)"}, {L"C (3)"}}), L"Kept: A (1)\nRemoved: C (3)");
    LanguageStrings() = saved;
}

// A change of the design's values made by the results (a case applied) reaches a quote made before
// only when it changes what the design bills: a collector per "COLLECTORS", the tank by its model.
class ChangedBill : public quotetest::QuoteCatalogueTest
{
  protected:
    void SetUp() override
    {
        QuoteCatalogueTest::SetUp();
        if (HasFatalFailure())
            return;
        AddRule({{L"NAME", L"collectors"}, {L"F_GROUP", L"PROJECT"}, {L"S_GROUP", L"COLLECTOR"},
                 {L"QTY_VAR", L"F_COLLECTORS"}});
        AddItem({{L"NAME", L"SC-20"}, {L"GROUP", L"COLLECTOR"}});
        AddRule({{L"NAME", L"tank"}, {L"F_GROUP", L"TANK"}, {L"QTY_VAR", L"1"}});
        sub.projectVars.Set(L"COLLECTORS", L"4");
        sub.projectVars.Set(L"GROUP", L"PROJECT");
        tank = Place(sub, {{L"NAME", L"BOLLITORE 300"}, {L"GROUP", L"TANK"}, {L"VOLUME", L"300"}});
        ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN")) << log();
        ASSERT_EQ(quotetest::QuoteText(sub.quoteRows), L"SC-20:4;BOLLITORE 300:1");
    }
    void TearDown() override
    {
        for (SolarObject* item : sub.items)
            delete item;
        sub.items.clear();
        QuoteCatalogueTest::TearDown();
    }

    // The change made between the two looks, as the results window applies a case.
    bool Marked(const std::function<void()>& change)
    {
        const std::optional<quote::DesignBill> before = quote::BillBeforeChange(sub, testsupport::ProgramContext());
        change();
        return quote::NoteChangedBill(sub, testsupport::ProgramContext(), before);
    }

    SolarDoc sub{nullptr, L"solar", L"3d", L"Home", L"Test"};
    SolarObject* tank = nullptr;
};

TEST_F(ChangedBill, AChangeOfWhatIsBilledMarksTheQuoteAndNoOtherDoes)
{
    const VarsArray quote = sub.quoteRows;
    // A value no rule reads, and the same count written again: nothing billed changed.
    EXPECT_FALSE(Marked([&] {
        tank->varsDbObj.Set(L"VOLUME", L"320");
        sub.projectVars.Set(L"COLLECTORS", L"4");
    }));
    EXPECT_EQ(sub.quoteOutdated, 0);
    // The look leaves the quote and the project's values as they were.
    EXPECT_EQ(quotetest::QuoteText(sub.quoteRows), quotetest::QuoteText(quote));
    EXPECT_EQ(sub.projectVars.Get(L"COLLECTORS", L""), L"4");

    // A count.
    EXPECT_TRUE(Marked([&] { sub.projectVars.Set(L"COLLECTORS", L"6"); }));
    EXPECT_EQ(sub.quoteOutdated, 1);
    EXPECT_EQ(quotetest::QuoteText(sub.quoteRows), quotetest::QuoteText(quote)) << "the quote itself is the user's";

    // Out of date already: nothing to compare, it stays so.
    EXPECT_FALSE(quote::BillBeforeChange(sub, testsupport::ProgramContext()).has_value());
    sub.quoteOutdated = 0;
    sub.quoteRows.clear();
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN"));
    // An item swapped for another model.
    EXPECT_TRUE(Marked([&] { tank->varsDbObj.Set(L"NAME", L"BOLLITORE 500"); }));

    // Without a quote there is nothing to mark.
    sub.quoteOutdated = 0;
    sub.quoteRows.clear();
    EXPECT_FALSE(Marked([&] { sub.projectVars.Set(L"COLLECTORS", L"8"); }));
    EXPECT_EQ(sub.quoteOutdated, 0);
}

} // namespace
