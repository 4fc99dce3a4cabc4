// A discount with two decimals is printed as it is billed, in every place the client or the designer
// reads it: the quote window's grid, both printed offers (OfferDX, OfferSX), both sheets (every row,
// the groups) and the quote file "-OFFER.json". Row, group and cascade discounts are typed in
// Italian as a designer types them ("12,55", "0,04", "33,33", "-2,25", "7,77"); every document is
// written through the window's own route and read back, and each row and each line of the cascade
// is worked out again here from the figures the document prints (quantity x price to the cent, less
// the printed percent of it to the cent, half a cent away from zero): a discount printed with one
// decimal ("12,6" for a billed 12,55) gives another amount than the one printed beside it.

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
#include <set>
#include <string>
#include <vector>

using namespace quoteui;

namespace discounts_as_billed_test
{

namespace fs = std::filesystem;

// A figure as printed: its digits as a whole number and how many of them are decimals.
struct Figure {
    bool ok = false;
    std::int64_t mantissa = 0;
    int scale = 0;
};

// A printed number read digit by digit: decimal is the character before the decimals ("," in an
// Italian offer, "." in the window, a sheet's cell and the quote file); any other '.' or ',' groups
// thousands. "maggiorazione 2,25" (a surcharge) is -2.25.
Figure Read(const std::string& text, char decimal)
{
    Figure f;
    bool afterPoint = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            f.mantissa = f.mantissa * 10 + (c - '0');
            f.ok = true;
            if (afterPoint)
                ++f.scale;
        } else if (c == decimal) {
            afterPoint = true;
        }
    }
    if (text.find('-') != std::string::npos || text.rfind("maggiorazione", 0) == 0)
        f.mantissa = -f.mantissa;
    return f;
}

// A figure with exactly places decimals (cents: 2; a percent's hundredths: 2); fails the test when
// it has more.
std::int64_t Scaled(const Figure& f, int places)
{
    EXPECT_TRUE(f.ok);
    EXPECT_LE(f.scale, places) << "printed with more decimals than it is kept with";
    std::int64_t value = f.mantissa;
    for (int s = f.scale; s < places; ++s)
        value *= 10;
    return value;
}

// n / d rounded half away from zero.
std::int64_t Rounded(std::int64_t n, std::int64_t d)
{
    const std::int64_t q = (std::llabs(n) * 2 + d) / (2 * d);
    return n < 0 ? -q : q;
}

// quantity x price (cents), to the cent.
std::int64_t AmountOf(const Figure& quantity, std::int64_t priceCents)
{
    std::int64_t scale = 1;
    for (int s = 0; s < quantity.scale; ++s)
        scale *= 10;
    return Rounded(quantity.mantissa * priceCents, scale);
}

// amount (cents) less percent (hundredths of a percent) of it, that share taken to the cent.
std::int64_t Less(std::int64_t amount, std::int64_t percentHundredths)
{
    return amount - Rounded(amount * percentHundredths, 10000);
}

struct RowByHand {
    const wchar_t* code;
    const wchar_t* level;
    const wchar_t* qty;   // as the quote stores it
    const wchar_t* price; // as the price list gives it
    const wchar_t* typed; // typed into the row's discount cell ("" when none)
    const char* amount;   // the row's amount after its discount, by hand (Italian)
};

struct DiscountCase {
    const char* name;
    std::vector<RowByHand> rows;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> groups; // group, discount typed on it
    std::array<const wchar_t*, 3> cascade;                      // "Sconto 1 %" .. "Sconto 3 %"
    std::map<std::string, std::string> printed; // code -> the discount an offer prints beside it
    std::map<std::string, std::string> shown;   // group -> the discount its grid row shows
    const char* rowsTotal;
    const char* total;
};

void PrintTo(const DiscountCase& c, std::ostream* os)
{
    *os << c.name;
}

const DiscountCase kCases[] = {
    // The equation plant's heat pump FN-AEROS6 with 12,55 % off its row: 6,350.00 x 12.55 % =
    // 796.925, taken as 796.93: 5,553.07 (12,6 % would be 800.10). The group of its solar parts
    // with 4,25 %: 2 x 820.00 = 1,640.00 less 69.70 = 1,570.30; 1,190.00 less 50.575 (50.58) =
    // 1,139.42; 420.00 less 17.85 = 402.15. Rows 8,664.94; less 33,33 % (2,888.024502: 2,888.02)
    // = 5,776.92; less 7,77 % (448.866684: 448.87) = 5,328.05; plus 2,25 % (119.881125: 119.88) =
    // 5,447.93.
    {"EquationPlantRowGroupAndCascade",
     {{L"FN-AEROS6", L"01 Generatori", L"1", L"6350", L"12,55", "5.553,07"},
      {L"FN-SOLISF25", L"06 Solare termico", L"2.000000", L"820.00", L"", "1.570,30"},
      {L"FN-A300", L"06 Solare termico", L"1", L"1190", L"", "1.139,42"},
      {L"FN-GRUPPO", L"06 Solare termico", L"1", L"420", L"", "402,15"}},
     {{L"06 Solare termico", L"4,25"}},
     {L"33,33", L"7,77", L"-2,25"},
     {{"FN-AEROS6", "12,55"}, {"FN-SOLISF25", "4,25"}, {"FN-A300", "4,25"}, {"FN-GRUPPO", "4,25"}},
     {{"01 Generatori", "12.55"}, {"06 Solare termico", "4.25"}},
     "8.664,94",
     "5.447,93"},
    // The air duct's group discount of 0,04 %: 4,980.00 less 1.992 (1.99) = 4,978.01 (0,0 % printed
    // beside it would bill 4,980.00). 3 diffusers at 120.50 = 361.50 less 33,33 % (120.48795:
    // 120.49) = 241.01; 10 brackets at 4.35 = 43.50 plus 2,25 % (0.97875: 0.98) = 44.48. A cap and
    // a clamp at 12.00 with 0,04 % off their group: 0.0048 each, no cent, so the group shows the
    // 0,04 its rows are billed with, not the 0,00 its totals would give. Rows 5,287.50; less 7,77 %
    // (410.83875: 410.84) = 4,876.66.
    {"AirDuctSmallGroupDiscountAndRowSurcharge",
     {{L"FN-CANALE-MP", L"01 Canali", L"1", L"4980.00", L"", "4.978,01"},
      {L"FN-DIFF", L"02 Terminali", L"3", L"120.50", L"33,33", "241,01"},
      {L"FN-STAFFA", L"02 Terminali", L"10.000000", L"4.35", L"-2,25", "44,48"},
      {L"FN-TAPPO", L"03 Accessori", L"1", L"12", L"", "12,00"},
      {L"FN-FASCETTA", L"03 Accessori", L"1", L"12", L"", "12,00"}},
     {{L"01 Canali", L"0,04"}, {L"03 Accessori", L"0,04"}},
     {L"7,77", L"0", L"0"},
     {{"FN-CANALE-MP", "0,04"},
      {"FN-DIFF", "33,33"},
      {"FN-STAFFA", "maggiorazione 2,25"},
      {"FN-TAPPO", "0,04"},
      {"FN-FASCETTA", "0,04"}},
     {{"01 Canali", "0.04"}, {"03 Accessori", "0.04"}},
     "5.287,50",
     "4.876,66"},
};

class DiscountsAsBilled : public ::testing::TestWithParam<DiscountCase>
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
        doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, L"solar", L"3d", L"Impianto", L"Impianto"));
        sub = doc.subProjects.back().get();
        doc.info.code = L"IMP-2";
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

// The cascade worked out again from the printed lines: each line the share of what the one before
// left, the total the last. lines: the printed percent (text) and amount (cents) of each discount.
void ExpectCascade(std::int64_t rows, const std::vector<std::pair<std::int64_t, std::int64_t>>& lines,
                   std::int64_t printedTotal, std::int64_t handTotal)
{
    std::int64_t left = rows;
    for (const auto& [percent, amount] : lines) {
        const std::int64_t after = Less(left, percent);
        EXPECT_EQ(amount, after - left) << "the line of " << percent / 100.0 << " % is not its share";
        left = after;
    }
    EXPECT_EQ(printedTotal, left) << "the total is not what the lines leave";
    EXPECT_EQ(printedTotal, handTotal);
}

TEST_P(DiscountsAsBilled, EveryPrintedRowAndTotalIsItsPrintedFiguresToTheCent)
{
    const testsupport::ShippedLanguageTexts italian;
    const DiscountCase& c = GetParam();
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
    const std::int64_t rowsTotal = Scaled(Read(c.rowsTotal, ','), 2), total = Scaled(Read(c.total, ','), 2);
    auto handAmount = [&c](const std::string& code) {
        for (const RowByHand& r : c.rows)
            if (WideToUtf8(r.code) == code)
                return Scaled(Read(r.amount, ','), 2);
        ADD_FAILURE() << "no row " << code;
        return std::int64_t{0};
    };

    // The window: the discounts typed, each read as typed and shown as billed.
    QuoteModel model(*sub);
    model.Fill(false);
    for (int g = 0; g < static_cast<int>(model.Groups().size()); ++g) {
        model.ToggleGroup(g);
        for (const auto& [name, typed] : c.groups)
            if (model.Groups()[static_cast<size_t>(g)].name == name) {
                ASSERT_EQ(model.EditGroupDiscount(g, typed), EditResult::Stored) << WideToUtf8(model.Refusal());
            }
    }
    for (int r = 1; r <= model.GridRowCount(); ++r)
        if (Vars* row = model.FindRowVars(r))
            for (const RowByHand& byHand : c.rows)
                if (row->Get(L"CODE", L"") == byHand.code && *byHand.typed) {
                    ASSERT_EQ(model.EditItemCell(r, L"DISCOUNT", byHand.typed), EditResult::Stored)
                        << WideToUtf8(model.Refusal());
                }
    const QuoteTotals totals = model.UpdateTotals({c.cascade[0], c.cascade[1], c.cascade[2]});
    EXPECT_EQ(totals.refusal, L"");
    EXPECT_EQ(totals.listTotal, rowsTotal);
    EXPECT_EQ(totals.total, total);
    // The fields show, when the quote is opened again, what they bill.
    const std::array<std::wstring, 3> fields = model.StoredDiscounts();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Scaled(Read(WideToUtf8(fields[i]), '.'), 2), Scaled(Read(WideToUtf8(c.cascade[i]), ','), 2))
            << "Sconto " << i + 1 << " % shows " << WideToUtf8(fields[i]);
    {
        SCOPED_TRACE("window");
        std::int64_t gridRows = 0;
        std::map<std::string, std::pair<std::int64_t, std::int64_t>> groupSums; // list, after discount
        for (int r = 1; r <= model.GridRowCount(); ++r) {
            const QuoteGridRow& grid = model.Rows()[static_cast<size_t>(r - 1)];
            if (grid.isGroup)
                continue;
            const std::string code = WideToUtf8(grid.cells[kColCode]);
            SCOPED_TRACE(code);
            const std::int64_t list = AmountOf(Read(WideToUtf8(grid.cells[kColQty]), '.'),
                                               Scaled(Read(WideToUtf8(grid.cells[kColPrice]), '.'), 2));
            EXPECT_EQ(Scaled(Read(WideToUtf8(grid.cells[kColListAmount]), '.'), 2), list);
            const std::int64_t percent = Scaled(Read(WideToUtf8(grid.cells[kColDiscount]), '.'), 2);
            const std::int64_t amount = Scaled(Read(WideToUtf8(grid.cells[kColAmount]), '.'), 2);
            EXPECT_EQ(amount, Less(list, percent)) << "shown discount " << WideToUtf8(grid.cells[kColDiscount]);
            EXPECT_EQ(amount, handAmount(code));
            gridRows += amount;
            const std::string level = WideToUtf8(model.FindRowVars(r)->Get(L"LEVEL1", L""));
            groupSums[level].first += list;
            groupSums[level].second += amount;
        }
        EXPECT_EQ(gridRows, rowsTotal);
        for (const QuoteGridRow& grid : model.Rows()) {
            if (!grid.isGroup)
                continue;
            const std::string name = WideToUtf8(grid.cells[kColCode]);
            EXPECT_EQ(Scaled(Read(WideToUtf8(grid.cells[kColListAmount]), '.'), 2), groupSums[name].first) << name;
            EXPECT_EQ(Scaled(Read(WideToUtf8(grid.cells[kColAmount]), '.'), 2), groupSums[name].second) << name;
            if (c.shown.count(name)) {
                EXPECT_EQ(WideToUtf8(grid.cells[kColDiscount]), c.shown.at(name)) << name;
            }
        }
        // The total the window shows is what the three discounts its fields show leave, each on what
        // the one before left.
        std::int64_t left = totals.listTotal;
        for (const std::wstring& field : fields)
            left = Less(left, Scaled(Read(WideToUtf8(field), '.'), 2));
        EXPECT_EQ(left, totals.total);
    }

    // Both offers: every row worked out from its printed quantity, price and discount; the
    // cascade's lines each from the line above it.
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
            if (trimmed.size() != 6 || !c.printed.count(trimmed[0]))
                continue;
            SCOPED_TRACE(trimmed[0]);
            ++rowsFound;
            // Code, description, quantity and unit, price, discount, amount after it.
            const std::string quantity = trimmed[2].substr(0, trimmed[2].find(' '));
            const std::int64_t list = AmountOf(Read(quantity, ','), Scaled(Read(trimmed[3], ','), 2));
            EXPECT_EQ(trimmed[4], c.printed.at(trimmed[0]));
            const std::int64_t amount = Scaled(Read(trimmed[5], ','), 2);
            EXPECT_EQ(amount, Less(list, Scaled(Read(trimmed[4], ','), 2))) << offer.text;
            EXPECT_EQ(amount, handAmount(trimmed[0]));
            printedRows += amount;
        }
        EXPECT_EQ(rowsFound, c.rows.size()) << offer.text;
        EXPECT_EQ(printedRows, rowsTotal);
        EXPECT_EQ(lines["Totale"], c.rowsTotal) << offer.text;
        std::vector<std::pair<std::int64_t, std::int64_t>> printedLines;
        for (const auto& [label, amount] : lines) {
            if (label.rfind("Sconto ", 0) != 0)
                continue;
            // "Sconto 2 % 7,77" or "Sconto 3 % maggiorazione 2,25".
            const std::string percent = label.substr(std::string("Sconto 1 % ").size());
            printedLines.push_back({Scaled(Read(percent, ','), 2), Scaled(Read(amount, ','), 2)});
        }
        EXPECT_FALSE(printedLines.empty()) << offer.text;
        ExpectCascade(rowsTotal, printedLines, Scaled(Read(lines["Totale dopo gli sconti"], ','), 2), total);
    }

    // Both sheets: the discounts are number cells with two decimals (or a surcharge's words), each
    // row's amounts its printed quantity, price and discount, the totals block the cascade.
    std::map<std::string, std::int64_t> sheetRowAmounts;
    for (const bool groupsOnly : {false, true}) {
        SCOPED_TRACE(groupsOnly ? "group sheet" : "sheet");
        std::wstring path, error;
        ASSERT_EQ(ExportQuoteSheet(model, groupsOnly, &path, &error), static_cast<int>(c.rows.size()))
            << WideToUtf8(error);
        const testsupport::Sheet sheet = testsupport::ReadSheet(WideToUtf8(path));
        ASSERT_TRUE(sheet.ok) << sheet.error;
        std::int64_t printedRows = 0, sheetTotal = -1, sheetAfter = -1;
        std::vector<std::pair<std::int64_t, std::int64_t>> sheetLines;
        std::map<std::string, std::pair<std::int64_t, std::int64_t>> groupRows; // amount, discount
        auto percentOf = [](const testsupport::SheetCell* cell) {
            EXPECT_NE(cell, nullptr);
            if (!cell)
                return std::int64_t{0};
            if (!cell->number)
                return Scaled(Read(cell->text, ','), 2); // a surcharge's words
            EXPECT_EQ(cell->format, "0.00") << "a discount cell shows " << cell->text;
            return static_cast<std::int64_t>(std::llround(std::stod(cell->text) * 100.0));
        };
        for (int r = 4; r < 100; ++r) {
            const std::string n = std::to_string(r);
            const testsupport::SheetCell* code = sheet.at("A" + n);
            const testsupport::SheetCell* label = sheet.at("G" + n);
            const testsupport::SheetCell* amount = sheet.at("I" + n);
            if (!amount || !amount->number)
                continue;
            const std::int64_t cents = std::llround(std::stod(amount->text) * 100.0);
            if (label && !label->number) {
                if (label->text == "Totale")
                    sheetTotal = cents;
                else if (label->text == "Totale dopo gli sconti")
                    sheetAfter = cents;
                else
                    sheetLines.push_back({percentOf(sheet.at("H" + n)), cents});
                continue;
            }
            if (!code)
                continue;
            SCOPED_TRACE(code->text);
            if (!c.printed.count(code->text)) {
                // A group row: checked against its rows below; the group sheet's rows.
                groupRows[code->text] = {cents, percentOf(sheet.at("H" + n))};
                if (groupsOnly)
                    printedRows += cents;
                continue;
            }
            EXPECT_FALSE(groupsOnly) << "an item in the group sheet";
            printedRows += cents;
            const testsupport::SheetCell* qty = sheet.at("E" + n);
            const testsupport::SheetCell* price = sheet.at("F" + n);
            const testsupport::SheetCell* list = sheet.at("G" + n);
            ASSERT_TRUE(qty && price && list && qty->number && price->number && list->number);
            const std::int64_t listCents =
                AmountOf(Read(qty->text, '.'), std::llround(std::stod(price->text) * 100.0));
            EXPECT_EQ(std::llround(std::stod(list->text) * 100.0), listCents);
            const std::int64_t percent = percentOf(sheet.at("H" + n));
            EXPECT_EQ(percent, Scaled(Read(c.printed.at(code->text), ','), 2));
            EXPECT_EQ(cents, Less(listCents, percent));
            EXPECT_EQ(cents, handAmount(code->text));
            sheetRowAmounts[code->text] = cents;
        }
        // Each group row: the sum of its rows' amounts, and the discount its rows share.
        for (const auto& [name, group] : groupRows) {
            std::int64_t sum = 0;
            for (const RowByHand& byHand : c.rows)
                if (WideToUtf8(byHand.level) == name)
                    sum += sheetRowAmounts[WideToUtf8(byHand.code)];
            EXPECT_EQ(group.first, sum) << name;
            if (c.shown.count(name)) {
                EXPECT_EQ(group.second, Scaled(Read(c.shown.at(name), '.'), 2)) << name;
            }
        }
        std::set<std::string> levels;
        for (const RowByHand& byHand : c.rows)
            levels.insert(WideToUtf8(byHand.level));
        EXPECT_EQ(groupRows.size(), levels.size());
        EXPECT_EQ(printedRows, rowsTotal);
        EXPECT_EQ(sheetTotal, rowsTotal);
        ASSERT_EQ(sheetLines.size(), 3u);
        ExpectCascade(rowsTotal, sheetLines, sheetAfter, total);
    }

    // The quote file: each row's amount, discount and amount after it, the cascade and the total.
    const nlohmann::json file = nlohmann::json::parse(batch::OfferResultJson(*sub, doc.filePath), nullptr, false);
    ASSERT_TRUE(file.is_object());
    ASSERT_EQ(file["rows"].size(), c.rows.size());
    std::int64_t fileRows = 0;
    for (const nlohmann::json& row : file["rows"]) {
        const std::string code = row["code"].get<std::string>();
        SCOPED_TRACE(code);
        const std::int64_t list =
            AmountOf(Read(row["quantity"].dump(), '.'), Scaled(Read(row["unitPrice"].dump(), '.'), 2));
        EXPECT_EQ(Scaled(Read(row["amount"].dump(), '.'), 2), list);
        const std::int64_t percent = Scaled(Read(row["discount"].dump(), '.'), 2);
        EXPECT_EQ(percent, Scaled(Read(c.printed.at(code), ','), 2));
        const std::int64_t amount = Scaled(Read(row["discountedAmount"].dump(), '.'), 2);
        EXPECT_EQ(amount, Less(list, percent));
        EXPECT_EQ(amount, handAmount(code));
        fileRows += amount;
    }
    EXPECT_EQ(Scaled(Read(file["discountedTotal"].dump(), '.'), 2), fileRows);
    EXPECT_EQ(fileRows, rowsTotal);
    std::vector<std::pair<std::int64_t, std::int64_t>> fileLines;
    for (const nlohmann::json& line : file["discounts"])
        fileLines.push_back(
            {Scaled(Read(line["percent"].dump(), '.'), 2), Scaled(Read(line["amount"].dump(), '.'), 2)});
    ASSERT_EQ(fileLines.size(), 3u);
    ExpectCascade(rowsTotal, fileLines, Scaled(Read(file["totalAfterDiscounts"].dump(), '.'), 2), total);
}

INSTANTIATE_TEST_SUITE_P(Quotes, DiscountsAsBilled, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DiscountCase>& info) { return std::string(info.param.name); });

} // namespace discounts_as_billed_test
