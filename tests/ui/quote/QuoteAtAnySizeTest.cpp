// Quotes of any size add up to the cent in every place the client or the designer reads them: the
// quote window's grid and total, both printed offers (OfferDX, OfferSX), both sheets (every row,
// the groups) and the quote file "-OFFER.json". Each quote is worked out by hand on its rows; each
// document is written through the window's own route and read back, and every total it prints is
// checked against the hand figure and against the figures it prints above it. In Italian, as the
// program ships: discounts typed with the decimal comma, amounts printed "1.381.767,60".
//
// Single precision, which the quote used to sum in, holds 139,767.60 as 139,767.59375 (printed
// 139.767,59), 199,999.99 as 199,999.984375 and, above 1,048,576, only eighths of a euro.

#include "LanguageTexts.h"
#include "SheetReader.h"
#include "TestSupport.h"
#include "reports/RtfTestSupport.h"

#include "core/Globals.h"
#include "core/Strings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/batch/OfferResultFile.h"
#include "ui/quote/model/QuoteModel.h"
#include "ui/quote/model/QuoteOutputs.h"
#include "ui/quote/model/ShellOpen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace quoteui;

namespace quote_at_any_size_test
{

namespace fs = std::filesystem;

// An amount as printed ("-1.381.767,60", "+3.058,72") or as a number cell or the file holds it
// ("139767.6"), in cents, read digit by digit: the decimals follow the last ',' where there is one
// (the Italian form), else the last '.'.
std::int64_t Cents(const std::string& text)
{
    size_t point = text.rfind(',');
    if (point == std::string::npos)
        point = text.rfind('.');
    std::int64_t value = 0;
    int decimals = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            if (point != std::string::npos && i > point)
                ++decimals;
        }
    for (; decimals < 2; ++decimals)
        value *= 10;
    return text.find('-') != std::string::npos ? -value : value;
}

// A sheet's number cell in cents: the double it holds (written with up to 17 digits, which read
// back as the same double), to the nearest cent, as the sheet shows it with two decimals.
std::int64_t CellCents(const std::string& text)
{
    return std::llround(std::stod(text) * 100.0);
}

struct RowByHand {
    const wchar_t* code;
    const wchar_t* level;
    const wchar_t* qty;
    const wchar_t* price;
    const wchar_t* typedDiscount; // typed into the row's discount cell ("" when none)
    const char* amount;           // the row's amount after its discount, by hand
    const char* discount;         // the row's discount as the offer prints it
};

struct SizeCase {
    const char* name;
    std::vector<RowByHand> rows;
    std::array<const wchar_t*, 3> cascade; // typed into "Sconto 1 %", "Sconto 2 %", "Sconto 3 %"
    const char* rowsTotal;
    // The cascade's lines as the offers print them: the label and what it takes off (or adds).
    std::vector<std::pair<std::string, std::string>> lines;
    const char* total;     // the price agreed
    const char* listTotal; // the quote file's total: the rows' quantities x prices, no discount
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The solar plant of 200 collectors, by hand: 200 x 690.00 = 138,000.00; the store 1,190.00; the
// pump group 420.00 and 4 x 39.40 = 157.60 of fluid: 139,767.60.
std::vector<RowByHand> plant(const wchar_t* collectors, const char* collectorsAmount, const wchar_t* storeDiscount,
                             const char* storeAmount, const char* storeShown)
{
    return {{L"FN-SOLISF20", L"01 Collettori", collectors, L"690.00", L"", collectorsAmount, ""},
            {L"FN-BOLL300", L"02 Accumulo", L"1.000000", L"1190", storeDiscount, storeAmount, storeShown},
            {L"FN-GRUPPO", L"03 Circuito", L"1", L"420", L"", "420,00", ""},
            {L"FN-GLICOLE", L"03 Circuito", L"4", L"39.40", L"", "157,60", ""}};
}

const SizeCase kCases[] = {
    // 12.5 % of 139,767.60 is 17,470.95 (an eighth): 122,296.65.
    {"TwoHundredCollectorsLessTwelveAndAHalf",
     plant(L"200.000000", "138.000,00", L"", "1.190,00", ""),
     {L"12,5", L"0", L"0"},
     "139.767,60",
     {{"Sconto 1 % 12,5", "-17.470,95"}},
     "122.296,65",
     "139.767,60"},
    // 2,000 collectors: 1,380,000.00 + 1,767.60 = 1,381,767.60; 12.5 % of it is 172,720.95:
    // 1,209,046.65.
    {"AboveAMillionLessTwelveAndAHalf",
     plant(L"2000.000000", "1.380.000,00", L"", "1.190,00", ""),
     {L"12,5", L"0", L"0"},
     "1.381.767,60",
     {{"Sconto 1 % 12,5", "-172.720,95"}},
     "1.209.046,65",
     "1.381.767,60"},
    // Surcharges typed as negative discounts: the store 5 % dearer, 1,190.00 x 1.05 = 1,249.50, so
    // the rows are 139,827.10; less 12.5 % (17,478.3875, taken as 17,478.39): 122,348.71; then 2.5 %
    // more (3,058.71775, added as 3,058.72): 125,407.43.
    {"SurchargesOnARowAndOnTheTotal",
     plant(L"200.000000", "138.000,00", L"-5", "1.249,50", "maggiorazione 5,0"),
     {L"12,5", L"-2,5", L"0"},
     "139.827,10",
     {{"Sconto 1 % 12,5", "-17.478,39"}, {"Sconto 2 % maggiorazione 2,5", "+3.058,72"}},
     "125.407,43",
     "139.767,60"},
    // A maker's price of 199,999.99 billed to the cent, beside a part of 1,000.00 10 % off: 900.00.
    {"MakersPriceToTheCent",
     {{L"FN-AUREA99", L"01 Generatori", L"1", L"199999.99", L"", "199.999,99", ""},
      {L"FN-KIT", L"01 Generatori", L"1", L"1000", L"10", "900,00", "10,0"}},
     {L"0", L"0", L"0"},
     "200.899,99",
     {},
     "200.899,99",
     "200.999,99"},
    // Generated quantities: 12.35 m of pipe at 17.90 = 221.065, billed 221.07; 16,777,217 clips
    // (one more than single precision holds) at 0.01 = 167,772.17; 1234.5678 m of cable at 10.00 =
    // 12,345.678, billed 12,345.68: 180,338.92; 10 % off (18,033.892, taken as 18,033.89):
    // 162,305.03.
    {"LengthsAndCountsAsGenerated",
     {{L"FN-TUBO", L"04 Tubazioni", L"12.350000", L"17.90", L"", "221,07", ""},
      {L"FN-CLIP", L"04 Tubazioni", L"16777217.000000", L"0.01", L"", "167.772,17", ""},
      {L"FN-CAVO", L"05 Regolazione", L"1234.567800", L"10", L"", "12.345,68", ""}},
     {L"10", L"0", L"0"},
     "180.338,92",
     {{"Sconto 1 % 10,0", "-18.033,89"}},
     "162.305,03",
     "180.338,92"},
    // 99 x 1,000,000.00 + 999,999.99 = 99,999,999.99.
    {"NinetyNineMillionToTheCent",
     {{L"FN-CENTRALE", L"01 Generatori", L"99.000000", L"1000000", L"", "99.000.000,00", ""},
      {L"FN-CENTRALE-B", L"02 Ausiliari", L"1", L"999999.99", L"", "999.999,99", ""}},
     {L"0", L"0", L"0"},
     "99.999.999,99",
     {},
     "99.999.999,99",
     "99.999.999,99"},
};

class QuoteAtAnySize : public ::testing::TestWithParam<SizeCase>
{
  protected:
    void SetUp() override
    {
        m_savedLanguage = LanguageCode();
        m_savedBatch = BatchMode;
        BatchMode = true;
        LanguageCode() = L"ITA";
        fs::create_directories(app.path() / "Data");
        fs::copy(fs::path(TOVRA_SOURCE_DIR) / "Data/Relaz_Offer", app.path() / "Data/Relaz_Offer",
                 fs::copy_options::recursive);
        doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, L"solar", L"3d", L"Solare", L"Solare"));
        sub = doc.subProjects.back().get();
        doc.info.code = L"IMP-1";
        doc.filePath = app.folder() + L"Impianto.tovra";
        CurrentDoc() = &doc;
        SetShellOpenHook([](const ShellOpenRequest&) { return true; });
    }
    void TearDown() override
    {
        SetShellOpenHook(nullptr);
        CurrentDoc() = nullptr;
        LanguageCode() = m_savedLanguage;
        BatchMode = m_savedBatch;
    }

    testsupport::TempAppFolder app;
    TovraDoc doc;
    SolarDoc* sub = nullptr;

  private:
    std::wstring m_savedLanguage;
    bool m_savedBatch = false;
};

TEST_P(QuoteAtAnySize, AddsUpToTheCentInTheWindowEveryOfferEverySheetAndTheQuoteFile)
{
    const testsupport::ShippedLanguageTexts italian;
    const SizeCase& c = GetParam();
    for (const RowByHand& r : c.rows) {
        Vars row;
        row.Set(L"CODE", r.code);
        row.Set(L"DESC", std::wstring(L"Parte ") + r.code);
        row.Set(L"LEVEL1", r.level);
        row.Set(L"UM", L"pz");
        row.Set(L"QTY", r.qty);
        row.Set(L"PRICE", r.price);
        row.Set(L"ORIGIN_PREV", L"AUTO");
        sub->quoteRows.Add(row);
    }
    const std::int64_t rowsTotal = Cents(c.rowsTotal), total = Cents(c.total);

    // The window: each discount typed, each row's amount and the totals as worked by hand.
    QuoteModel model(*sub);
    model.Fill(false);
    for (int g = 0; g < static_cast<int>(model.Groups().size()); ++g)
        model.ToggleGroup(g);
    for (int r = 1; r <= model.GridRowCount(); ++r) {
        Vars* row = model.FindRowVars(r);
        if (!row)
            continue;
        for (const RowByHand& byHand : c.rows)
            if (row->Get(L"CODE", L"") == byHand.code && *byHand.typedDiscount) {
                ASSERT_EQ(model.EditItemCell(r, L"DISCOUNT", byHand.typedDiscount), EditResult::Stored)
                    << WideToUtf8(model.Refusal());
            }
    }
    const QuoteTotals totals = model.UpdateTotals({c.cascade[0], c.cascade[1], c.cascade[2]});
    EXPECT_EQ(totals.refusal, L"");
    EXPECT_TRUE(totals.billable);
    EXPECT_EQ(totals.listTotal, rowsTotal);
    EXPECT_EQ(totals.total, total);
    EXPECT_EQ(Cents(WideToUtf8(sub->projectVars.Get(L"TP_LIST", L""))), rowsTotal);
    EXPECT_EQ(Cents(WideToUtf8(sub->projectVars.Get(L"TOTAL", L""))), total);
    std::int64_t gridSum = 0;
    for (int r = 1; r <= model.GridRowCount(); ++r)
        if (Vars* row = model.FindRowVars(r)) {
            const std::string amount = WideToUtf8(model.Rows()[static_cast<size_t>(r - 1)].cells[kColAmount]);
            gridSum += Cents(amount);
            for (const RowByHand& byHand : c.rows)
                if (row->Get(L"CODE", L"") == byHand.code) {
                    EXPECT_EQ(Cents(amount), Cents(byHand.amount)) << WideToUtf8(byHand.code);
                }
        }
    EXPECT_EQ(gridSum, rowsTotal) << "the grid's rows do not add up to its total";

    // Both offers: every row's amount and discount, the cascade's lines and the total, each the sum
    // of what the offer prints above it.
    for (const char* layout : {"OfferDX", "OfferSX"}) {
        SCOPED_TRACE(layout);
        std::wstring path, error;
        ASSERT_TRUE(GenerateOffer(model, Utf8ToWide(layout), nullptr, &path, &error)) << WideToUtf8(error);
        const rtftest::RtfDocument offer = rtftest::ParseRtf(testsupport::TempAppFolder::read(WideToUtf8(path)));
        ASSERT_TRUE(offer.ok) << offer.error;
        std::int64_t printedRows = 0;
        size_t rowsFound = 0;
        std::map<std::string, std::string> lines; // the cascade table: label -> amount
        for (const std::vector<std::string>& cells : offer.tableRows) {
            std::vector<std::string> trimmed;
            for (std::string cell : cells) {
                while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\n'))
                    cell.pop_back();
                while (!cell.empty() && cell.front() == ' ')
                    cell.erase(0, 1);
                trimmed.push_back(cell);
            }
            if (trimmed.size() == 2)
                lines[trimmed[0]] = trimmed[1];
            if (trimmed.size() != 6)
                continue;
            for (const RowByHand& byHand : c.rows)
                if (trimmed[0] == WideToUtf8(byHand.code)) {
                    ++rowsFound;
                    printedRows += Cents(trimmed[5]);
                    EXPECT_EQ(trimmed[5], byHand.amount) << trimmed[0];
                    EXPECT_EQ(trimmed[4], byHand.discount) << trimmed[0];
                }
        }
        EXPECT_EQ(rowsFound, c.rows.size()) << offer.text;
        EXPECT_EQ(printedRows, rowsTotal) << "the offer's rows do not add up to its total\n" << offer.text;
        if (c.lines.empty()) {
            EXPECT_TRUE(lines.empty()) << offer.text;
        } else {
            EXPECT_EQ(lines["Totale"], c.rowsTotal) << offer.text;
            std::int64_t running = Cents(lines["Totale"]);
            for (const auto& [label, amount] : c.lines) {
                EXPECT_EQ(lines[label], amount) << label << "\n" << offer.text;
                running += Cents(lines[label]);
            }
            EXPECT_EQ(lines["Totale dopo gli sconti"], c.total) << offer.text;
            EXPECT_EQ(running, Cents(lines["Totale dopo gli sconti"])) << "the lines do not add up\n" << offer.text;
        }
        EXPECT_NE(offer.text.find(std::string("Totale offerta (IVA esclusa) [\x80]: ") + c.total), std::string::npos)
            << offer.text;
    }

    // Both sheets: the rows' amounts add up to the total, the discounts' amounts to the total after
    // them, each number cell holding the figure to the cent; the discount column wide enough for a
    // surcharge at its widest, "maggiorazione 100,0" (19 characters).
    for (const bool groupsOnly : {false, true}) {
        SCOPED_TRACE(groupsOnly ? "group sheet" : "sheet");
        std::wstring path, error;
        ASSERT_EQ(ExportQuoteSheet(model, groupsOnly, &path, &error), static_cast<int>(c.rows.size()))
            << WideToUtf8(error);
        const testsupport::Sheet sheet = testsupport::ReadSheet(WideToUtf8(path));
        ASSERT_TRUE(sheet.ok) << sheet.error;
        std::int64_t printedRows = 0;
        std::map<std::string, std::int64_t> byLabel; // the totals block: G label -> I amount
        std::map<std::string, std::string> percentByLabel;
        for (int r = 4; r < 200; ++r) {
            const std::string n = std::to_string(r);
            const testsupport::SheetCell* code = sheet.at("A" + n);
            const testsupport::SheetCell* amount = sheet.at("I" + n);
            const testsupport::SheetCell* label = sheet.at("G" + n);
            if (label && !label->number && amount && amount->number) {
                byLabel[label->text] = CellCents(amount->text);
                if (const testsupport::SheetCell* percent = sheet.at("H" + n))
                    percentByLabel[label->text] = percent->text;
                continue;
            }
            if (!code || !amount)
                continue;
            // The item rows in the full sheet, the group rows in the group sheet.
            bool isItem = false;
            for (const RowByHand& byHand : c.rows)
                isItem = isItem || code->text == WideToUtf8(byHand.code);
            if (isItem != groupsOnly) {
                ASSERT_TRUE(amount->number) << "I" << n;
                printedRows += CellCents(amount->text);
            }
        }
        EXPECT_EQ(printedRows, rowsTotal) << "the sheet's rows do not add up to its total";
        EXPECT_EQ(byLabel["Totale"], rowsTotal);
        const std::int64_t after = byLabel["Sconto 1 %"] + byLabel["Sconto 2 %"] + byLabel["Sconto 3 %"];
        EXPECT_EQ(byLabel["Totale"] + after, byLabel["Totale dopo gli sconti"]) << "the lines do not add up";
        EXPECT_EQ(byLabel["Totale dopo gli sconti"], total);
        for (const auto& [label, amount] : c.lines) {
            const std::string field = label.substr(0, std::string("Sconto 1 %").size());
            EXPECT_EQ(byLabel[field], Cents(amount)) << field;
            if (label.find("maggiorazione") != std::string::npos) {
                EXPECT_EQ(percentByLabel[field], label.substr(field.size() + 1)) << field;
            }
        }
        EXPECT_GE(sheet.columnWidths.count(8) ? sheet.columnWidths.at(8) : 0.0, 19.0)
            << "the discount column cuts a surcharge";
    }

    // The quote file: each row's quantity x price, and their sum to the cent.
    const nlohmann::json file = nlohmann::json::parse(batch::OfferResultJson(*sub, doc.filePath), nullptr, false);
    ASSERT_TRUE(file.is_object());
    std::int64_t fileRows = 0;
    ASSERT_EQ(file["rows"].size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const nlohmann::json& row = file["rows"][i];
        fileRows += Cents(row["amount"].dump());
        // The unit price as the price list gives it.
        EXPECT_EQ(Cents(row["unitPrice"].dump()), Cents(WideToUtf8(c.rows[i].price))) << WideToUtf8(c.rows[i].code);
    }
    EXPECT_EQ(Cents(file["total"].dump()), Cents(c.listTotal));
    EXPECT_EQ(fileRows, Cents(c.listTotal)) << "the file's rows do not add up to its total";
}

// Each generated quantity shown as the figure it is, the same in every place: the window's grid,
// both offers (in Italian, "1.234,5678"), both sheets (the number cell and the decimals it is shown
// with) and the quote file.
TEST_F(QuoteAtAnySize, QuantitiesAreShownWholeEverywhere)
{
    const testsupport::ShippedLanguageTexts italian;
    struct Shown {
        const wchar_t* code;
        const wchar_t* stored;
        const wchar_t* grid;    // the window's cell
        const char* printed;    // the offers' cell
        const char* cellFormat; // the sheet's format of the cell
        double value;           // the sheet's number cell and the quote file's number
    };
    const Shown shown[] = {
        {L"FN-TUBO", L"12.350000", L"12.35", "12,35", "#,##0.00", 12.35},
        {L"FN-CLIP", L"16777217.000000", L"16777217", "16.777.217", "#,##0", 16777217.0},
        {L"FN-CAVO", L"1234.567800", L"1234.5678", "1.234,5678", "#,##0.0000", 1234.5678},
    };
    for (const Shown& q : shown) {
        Vars row;
        row.Set(L"CODE", q.code);
        row.Set(L"DESC", std::wstring(L"Parte ") + q.code);
        row.Set(L"LEVEL1", L"04 Tubazioni");
        row.Set(L"UM", L"m");
        row.Set(L"QTY", q.stored);
        row.Set(L"PRICE", L"1");
        row.Set(L"ORIGIN_PREV", L"AUTO");
        sub->quoteRows.Add(row);
    }
    QuoteModel model(*sub);
    model.Fill(false);
    model.ToggleGroup(0);
    size_t inGrid = 0;
    for (int r = 1; r <= model.GridRowCount(); ++r)
        if (Vars* row = model.FindRowVars(r))
            for (const Shown& q : shown)
                if (row->Get(L"CODE", L"") == q.code) {
                    ++inGrid;
                    EXPECT_EQ(model.Rows()[static_cast<size_t>(r - 1)].cells[kColQty], q.grid);
                }
    EXPECT_EQ(inGrid, std::size(shown));
    model.UpdateTotals({L"0", L"0", L"0"});

    for (const char* layout : {"OfferDX", "OfferSX"}) {
        SCOPED_TRACE(layout);
        std::wstring path, error;
        ASSERT_TRUE(GenerateOffer(model, Utf8ToWide(layout), nullptr, &path, &error)) << WideToUtf8(error);
        const rtftest::RtfDocument offer = rtftest::ParseRtf(testsupport::TempAppFolder::read(WideToUtf8(path)));
        ASSERT_TRUE(offer.ok) << offer.error;
        size_t found = 0;
        for (const std::vector<std::string>& cells : offer.tableRows)
            for (const Shown& q : shown)
                if (cells.size() == 6 && cells[0].find(WideToUtf8(q.code)) == 0) {
                    ++found;
                    // The quantity, then its unit.
                    EXPECT_EQ(cells[2].rfind(std::string(q.printed) + " m", 0), 0u) << cells[2];
                }
        EXPECT_EQ(found, std::size(shown)) << offer.text;
    }

    {
        std::wstring path;
        ASSERT_EQ(ExportQuoteSheet(model, false, &path), static_cast<int>(std::size(shown)));
        const testsupport::Sheet sheet = testsupport::ReadSheet(WideToUtf8(path));
        ASSERT_TRUE(sheet.ok) << sheet.error;
        size_t found = 0;
        for (int r = 4; r < 20; ++r)
            if (const testsupport::SheetCell* code = sheet.at("A" + std::to_string(r)))
                for (const Shown& q : shown)
                    if (code->text == WideToUtf8(q.code)) {
                        ++found;
                        const testsupport::SheetCell* qty = sheet.at("E" + std::to_string(r));
                        ASSERT_TRUE(qty && qty->number) << "E" << r;
                        EXPECT_EQ(std::stod(qty->text), q.value) << qty->text;
                        EXPECT_EQ(qty->format, q.cellFormat) << code->text;
                    }
        EXPECT_EQ(found, std::size(shown));
    }

    const nlohmann::json file = nlohmann::json::parse(batch::OfferResultJson(*sub, doc.filePath), nullptr, false);
    ASSERT_TRUE(file.is_object());
    ASSERT_EQ(file["rows"].size(), std::size(shown));
    for (size_t i = 0; i < std::size(shown); ++i)
        EXPECT_EQ(file["rows"][i]["quantity"].get<double>(), shown[i].value) << i;
}

INSTANTIATE_TEST_SUITE_P(Quotes, QuoteAtAnySize, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

} // namespace quote_at_any_size_test
