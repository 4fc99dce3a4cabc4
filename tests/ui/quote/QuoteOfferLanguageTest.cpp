// The offer the quote window prints (its offer button's route: the grid refilled, the print rows
// rebuilt, the layout's templates written and opened), in each language of the program: the
// layout's templates of that language, amounts and quantities with the language's separators, and
// the price list's texts in the language where the price list has them. The shipped layouts are
// copied into a temporary program folder; the report is read back with a full RTF reader.

#include "TestSupport.h"
#include "reports/RtfTestSupport.h"

#include "core/Globals.h"
#include "core/Strings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/quote/model/QuoteOutputs.h"
#include "ui/quote/model/ShellOpen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quoteui;

namespace
{

namespace fs = std::filesystem;

struct OfferLanguage {
    const char* name;
    const wchar_t* code;      // the program's language code
    const wchar_t* point;     // language texts 26048 and 26049 as the shipped language table gives them
    const wchar_t* thousands;
    // The rows as the offer prints them: code, description, quantity and unit, price, discount, amount.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> headings; // the row table's heading cells
    std::string total;                 // the closing line with the offer's total
    std::vector<std::string> foreign;  // words of the other language that must not appear
};

void PrintTo(const OfferLanguage& language, std::ostream* out)
{
    *out << language.name;
}

// Four rows priced by hand: 2 x 12 = 24; 1.5 x 1234.5 = 1851.75; 1000 x 0.5 = 500; 3 x 10 = 30;
// together 2405.75. The pipe has no English text at all: its Italian one is printed; the element
// has no English description in the price list but an English name (NAME.ENG of its design
// object): English names it by that.
const OfferLanguage kLanguages[] = {
    {"Italian",
     L"ITA",
     L",",
     L".",
     {{"A1", "Collettore piano", "2 pz", "12,00", "", "24,00"},
      {"B2", "Tubo inox", "1,5 m", "1.234,50", "", "1.851,75"},
      {"C3", "Fascetta", "1.000 pz", "0,50", "", "500,00"},
      {"D4", "Elemento lineare", "3 pz", "10,00", "", "30,00"}},
     {"Codice", "Descrizione", "Q.t\xe0", "Prezzo \x80", "Sconto %", "Totale \x80"},
     "Totale offerta (IVA esclusa) [\x80]: 2.405,75",
     {"Offer ", "Code", "Description", "Amount", "Flat plate", "Wall bracket", "Straight"}},
    {"English",
     L"ENG",
     L".",
     L",",
     {{"A1", "Flat plate collector", "2 pz", "12.00", "", "24.00"},
      {"B2", "Tubo inox", "1.5 m", "1,234.50", "", "1,851.75"},
      {"C3", "Wall bracket", "1,000 pz", "0.50", "", "500.00"},
      {"D4", "Straight length", "3 pz", "10.00", "", "30.00"}},
     {"Code", "Description", "Qty", "Price \x80", "Discount %", "Amount \x80"},
     "Offer total (VAT excluded) [\x80]: 2,405.75",
     {"Offerta", "Codice", "Descrizione", "Totale", "Cliente", "Progettista", "Condizioni", "Note:",
      "Collettore piano", "Fascetta", "Elemento"}},
};

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

// The offer of one layout printed through the quote window's route: its table rows with their cells
// trimmed (the heading row first) and its text.
struct Printed {
    std::vector<std::vector<std::string>> rows;
    std::string text;
};

class QuoteOfferLanguageTest : public ::testing::TestWithParam<OfferLanguage>
{
  protected:
    void SetUp() override
    {
        m_savedStrings = LanguageStrings();
        m_savedLanguage = LanguageCode();
        m_savedBatch = BatchMode;
        BatchMode = true; // a missing template is logged, never shown
        LanguageCode() = GetParam().code;
        LanguageStrings().assign(26100, std::wstring());
        LanguageStrings()[26048] = GetParam().point;
        LanguageStrings()[26049] = GetParam().thousands;
        fs::create_directories(app.path() / "Data");
        fs::copy(fs::path(TOVRA_SOURCE_DIR) / "Data/Relaz_Offer", app.path() / "Data/Relaz_Offer",
                 fs::copy_options::recursive);
        doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Flue", L"Flue"));
        sub = doc.subProjects.back().get();
        doc.info.code = L"FN-7";
        doc.filePath = app.folder() + L"Flue.tovra";
        CurrentDoc() = &doc;
        sub->quoteRows.Add(row(L"A1", L"Collettore piano", L"Flat plate collector", L"pz", L"2.000000", L"12"));
        sub->quoteRows.Add(row(L"B2", L"Tubo inox", L"", L"m", L"1.5", L"1234.5"));
        sub->quoteRows.Add(row(L"C3", L"Fascetta", L"Wall bracket", L"pz", L"1000", L"0.5"));
        Vars element = row(L"D4", L"Elemento lineare", L"", L"pz", L"3", L"10");
        element.Set(L"NAME", L"Elemento lineare 1 m");
        element.Set(L"NAME.ENG", L"Straight length");
        sub->quoteRows.Add(element);
        SetShellOpenHook([this](const ShellOpenRequest& r) {
            opened.push_back(r);
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpenHook(nullptr);
        CurrentDoc() = nullptr;
        LanguageStrings() = m_savedStrings;
        LanguageCode() = m_savedLanguage;
        BatchMode = m_savedBatch;
    }
    static Vars row(const wchar_t* code, const wchar_t* desc, const wchar_t* english, const wchar_t* unit,
                    const wchar_t* qty, const wchar_t* price)
    {
        Vars v;
        v.Set(L"CODE", code);
        v.Set(L"DESC", desc);
        if (*english)
            v.Set(L"DESC.ENG", english);
        v.Set(L"UM", unit);
        v.Set(L"LEVEL1", L"01 Camini");
        v.Set(L"QTY", qty);
        v.Set(L"PRICE", price);
        return v;
    }

    Printed printOffer(const char* layout)
    {
        Printed out;
        QuoteModel model(*sub);
        std::wstring path;
        EXPECT_TRUE(GenerateOffer(model, Utf8ToWide(layout), nullptr, &path));
        // Beside the project, named after it.
        EXPECT_EQ(path, app.folder() + L"Flue_" + Utf8ToWide(layout) + L".rtf");
        EXPECT_TRUE(!opened.empty() && opened.back().path == path);
        const rtftest::RtfDocument report =
            rtftest::ParseRtf(testsupport::TempAppFolder::read(app.path() / ("Flue_" + std::string(layout) + ".rtf")));
        EXPECT_TRUE(report.ok) << report.error;
        for (const auto& cells : report.tableRows) {
            std::vector<std::string> clean;
            for (const std::string& cell : cells)
                clean.push_back(trimmed(cell));
            out.rows.push_back(clean);
        }
        out.text = report.text;
        EXPECT_EQ(out.text.find("%$"), std::string::npos);
        return out;
    }

    testsupport::TempAppFolder app;
    TovraDoc doc;
    SolarDoc* sub = nullptr;
    std::vector<ShellOpenRequest> opened;

  private:
    std::vector<std::wstring> m_savedStrings;
    std::wstring m_savedLanguage;
    bool m_savedBatch = false;
};

const char* const kLayouts[] = {"OfferDX", "OfferSX", "Offer"};

// Every layout is written from its templates of the program's language: the headings and the
// closing in that language, none of the other's words.
TEST_P(QuoteOfferLanguageTest, EveryLayoutIsWrittenFromTheLanguagesTemplates)
{
    const OfferLanguage& language = GetParam();
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        const Printed offer = printOffer(layout);
        ASSERT_EQ(offer.rows.size(), 1 + language.rows.size()) << offer.text;
        EXPECT_EQ(offer.rows[0], language.headings);
        const std::string label = language.total.substr(0, language.total.find(':') + 1);
        EXPECT_NE(offer.text.find(label), std::string::npos) << offer.text;
        EXPECT_NE(offer.text.find("FN-7"), std::string::npos);
        for (const std::string& word : language.foreign)
            EXPECT_EQ(offer.text.find(word), std::string::npos) << word << "\n" << offer.text;
    }
}

// Quantities, prices, amounts and the total with the language's decimal and thousands separators;
// whole quantities without decimals.
TEST_P(QuoteOfferLanguageTest, FiguresUseTheLanguagesSeparators)
{
    const OfferLanguage& language = GetParam();
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        const Printed offer = printOffer(layout);
        ASSERT_EQ(offer.rows.size(), 1 + language.rows.size()) << offer.text;
        for (size_t i = 0; i < language.rows.size(); ++i) {
            const std::vector<std::string>& expected = language.rows[i];
            const std::vector<std::string>& row = offer.rows[i + 1];
            ASSERT_EQ(row.size(), expected.size()) << offer.text;
            EXPECT_EQ(row[0], expected[0]);
            EXPECT_EQ(row[2], expected[2]) << "quantity";
            EXPECT_EQ(row[3], expected[3]) << "price";
            EXPECT_EQ(row[4], expected[4]) << "discount";
            EXPECT_EQ(row[5], expected[5]) << "amount";
        }
        EXPECT_NE(offer.text.find(language.total), std::string::npos) << offer.text;
    }
    // The quote keeps its own figures: only the printed copy is in the language's form.
    EXPECT_EQ(sub->quoteRows[1].GetText(L"PRICE"), L"1234.5");
    EXPECT_EQ(sub->quoteRows[1].GetText(L"QTY"), L"1.5");
}

// The rows describe the items in the language: the price list's DESC.ENG, else the item's English
// name, else its Italian text; the quote keeps its Italian texts.
TEST_P(QuoteOfferLanguageTest, RowsDescribeTheItemsInTheLanguage)
{
    const OfferLanguage& language = GetParam();
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        const Printed offer = printOffer(layout);
        ASSERT_EQ(offer.rows.size(), 1 + language.rows.size()) << offer.text;
        for (size_t i = 0; i < language.rows.size(); ++i) {
            ASSERT_GE(offer.rows[i + 1].size(), 2u);
            EXPECT_EQ(offer.rows[i + 1][1], language.rows[i][1]);
        }
    }
    EXPECT_EQ(sub->quoteRows[0].GetText(L"DESC"), L"Collettore piano");
    EXPECT_EQ(sub->quoteRows[3].GetText(L"DESC"), L"Elemento lineare");
}

// A row discount of 10 % on the collectors and a cascade discount of 5 %, in the language's words
// and separators. By hand: 24.00 less 10 % = 21.60; rows 21.60 + 1851.75 + 500 + 30 = 2403.35;
// less 5 % (120.17) = 2283.18, the offer's total.
TEST_P(QuoteOfferLanguageTest, DiscountsInTheLanguagesWordsAndFigures)
{
    const bool english = std::wstring(GetParam().code) == L"ENG";
    LanguageStrings()[1662] = english ? L"Total" : L"Totale";
    LanguageStrings()[1664] = english ? L"Discount 1 %" : L"Sconto 1 %";
    LanguageStrings()[24512] = english ? L"Total after the discounts" : L"Totale dopo gli sconti";
    sub->quoteRows[0].Set(L"DISCOUNT", L"10");
    sub->projectVars.Set(L"DISC1", L"5.0");
    const std::vector<std::string> lines =
        english ? std::vector<std::string>{"Total\t2,403.35", "Discount 1 % 5.0\t-120.17",
                                           "Total after the discounts\t2,283.18",
                                           "Offer total (VAT excluded) [\x80]: 2,283.18"}
                : std::vector<std::string>{"Totale\t2.403,35", "Sconto 1 % 5,0\t-120,17",
                                           "Totale dopo gli sconti\t2.283,18",
                                           "Totale offerta (IVA esclusa) [\x80]: 2.283,18"};
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        const Printed offer = printOffer(layout);
        ASSERT_GE(offer.rows.size(), 2u) << offer.text;
        const std::vector<std::string>& first = offer.rows[1];
        ASSERT_EQ(first.size(), 6u) << offer.text;
        EXPECT_EQ(first[4], english ? "10.0" : "10,0");
        EXPECT_EQ(first[5], english ? "21.60" : "21,60");
        for (const std::string& line : lines)
            EXPECT_NE(offer.text.find(line), std::string::npos) << line << "\n" << offer.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, QuoteOfferLanguageTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<OfferLanguage>& info) { return info.param.name; });

} // namespace
