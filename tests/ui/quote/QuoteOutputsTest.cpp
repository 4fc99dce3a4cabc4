// The quote's sheets, offers and template folders, written into a temporary program folder; the
// opener is recorded, never started.

#include "SheetReader.h"
#include "TestSupport.h"
#include "LanguageTexts.h"

#include "core/Globals.h"
#include "core/Strings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/quote/model/QuoteModel.h"
#include "ui/quote/model/QuoteOutputs.h"
#include "ui/quote/model/ShellOpen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <string>
#include <vector>

using namespace quoteui;

namespace
{

Vars Row(const std::wstring& code, const std::wstring& level, const std::wstring& price)
{
    Vars row;
    row.Set(L"CODE", code);
    row.Set(L"DESC", L"<" + code + L"> & co");
    row.Set(L"LEVEL1", level);
    row.Set(L"QTY", L"1");
    row.Set(L"PRICE", price);
    return row;
}

class QuoteOutputsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Flue", L"Flue"));
        sub = doc.subProjects.back().get();
        SetShellOpenHook([this](const ShellOpenRequest& r) {
            opened.push_back(r);
            return true;
        });
    }
    void TearDown() override { SetShellOpenHook(nullptr); }

    testsupport::TempAppFolder app;
    TovraDoc doc;
    SolarDoc* sub = nullptr;
    std::vector<ShellOpenRequest> opened;
};

// The quote as a sheet beside the saved project, named after it: the column heads, the groups with
// their rows, every quantity, price and amount a number cell, the totals under the rows; the
// group sheet keeps the group rows and the totals only.
TEST_F(QuoteOutputsTest, SheetsBesideTheProjectHoldNumbersAsNumbers)
{
    LanguageStrings().assign(25000, std::wstring());
    LanguageStrings()[149] = L"Code";
    LanguageStrings()[152] = L"Description";
    LanguageStrings()[361] = L"Qty";
    LanguageStrings()[375] = L"Price";
    LanguageStrings()[1662] = L"Total";
    LanguageStrings()[1664] = L"Discount 1 %";
    LanguageStrings()[1663] = L"Discount 2 %";
    LanguageStrings()[1665] = L"Discount 3 %";
    LanguageStrings()[24512] = L"Total after the discounts";
    const std::filesystem::path projects = app.path() / "work" / "jobs";
    std::filesystem::create_directories(projects);
    doc.filePath = Utf8ToWide((projects / "Flue.tovra").string());
    doc.info.code = L"FN-7";
    sub->quoteRows.Add(Row(L"A1", L"A", L"10"));
    Vars second = Row(L"A2", L"A", L"20.5");
    second.Set(L"QTY", L"3");
    sub->quoteRows.Add(second);
    sub->quoteRows.Add(Row(L"B1", L"B", L"30"));
    QuoteModel model(*sub);
    model.Fill(false);
    // 10 + 61.50 + 30 = 101.50, less 10 % = 91.35, less 0 and 0.
    model.UpdateTotals({L"10", L"0", L"0"});

    std::wstring path, error;
    EXPECT_EQ(ExportQuoteSheet(model, false, &path, &error), 3);
    EXPECT_EQ(error, L"");
    EXPECT_EQ(path, Utf8ToWide((projects / "Flue_Offer.xlsx").string()));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path, path);
    EXPECT_FALSE(std::filesystem::exists(app.path() / "Flue_Offer.xlsx"));
    const testsupport::Sheet whole = testsupport::ReadSheet(WideToUtf8(path));
    ASSERT_TRUE(whole.ok) << whole.error;
    auto text = [](const testsupport::Sheet& s, const std::string& ref) {
        const testsupport::SheetCell* c = s.at(ref);
        return c ? c->text : std::string("(none)");
    };
    auto number = [](const testsupport::Sheet& s, const std::string& ref) {
        const testsupport::SheetCell* c = s.at(ref);
        EXPECT_TRUE(c && c->number) << ref << " is not a number cell";
        return c && c->number ? std::stod(c->text) : -1.0;
    };
    EXPECT_EQ(text(whole, "A1"), "FN-7");
    // Heads in row 3: code, manufacturer, description, unit, quantity, price ...
    EXPECT_EQ(text(whole, "A3"), "Code");
    EXPECT_EQ(text(whole, "C3"), "Description");
    EXPECT_EQ(text(whole, "E3"), "Qty");
    EXPECT_EQ(text(whole, "F3"), "Price");
    // Group A (row 4) with its rows, group B (row 7) with its row.
    EXPECT_EQ(text(whole, "A4"), "A");
    EXPECT_NEAR(number(whole, "I4"), 71.5, 1e-9);
    EXPECT_EQ(text(whole, "A5"), "A1");
    EXPECT_EQ(text(whole, "C5"), "<A1> & co");
    EXPECT_EQ(text(whole, "A6"), "A2");
    EXPECT_NEAR(number(whole, "E6"), 3, 1e-9);
    EXPECT_NEAR(number(whole, "F6"), 20.5, 1e-9);
    EXPECT_NEAR(number(whole, "G6"), 61.5, 1e-9);
    EXPECT_NEAR(number(whole, "H6"), 0, 1e-9);
    EXPECT_NEAR(number(whole, "I6"), 61.5, 1e-9);
    EXPECT_EQ(text(whole, "A7"), "B");
    EXPECT_EQ(text(whole, "A8"), "B1");
    // The totals after an empty row: the sum, the three discounts with their percent and what each
    // takes off (10 % of 101.50 is 10.15), the total after them: 101.50 - 10.15 = 91.35.
    struct TotalLine {
        const char* label;
        double percent; // -1: none
        double amount;
    };
    const TotalLine totals[] = {{"Total", -1, 101.5},
                                {"Discount 1 %", 10, -10.15},
                                {"Discount 2 %", 0, 0},
                                {"Discount 3 %", 0, 0},
                                {"Total after the discounts", -1, 91.35}};
    for (size_t i = 0; i < std::size(totals); ++i) {
        const std::string row = std::to_string(10 + i);
        EXPECT_EQ(text(whole, "G" + row), totals[i].label);
        if (totals[i].percent >= 0)
            EXPECT_NEAR(number(whole, "H" + row), totals[i].percent, 1e-9) << totals[i].label;
        else
            EXPECT_EQ(whole.at("H" + row), nullptr) << totals[i].label;
        EXPECT_NEAR(number(whole, "I" + row), totals[i].amount, 1e-9) << totals[i].label;
    }

    // Printed as the window shows it: every column on one page across (landscape, as many pages
    // down as needed), the column heads on every page, and the totals' labels right-aligned, so a
    // label wider than its cell ("Total after the discounts") is shown whole over the empty cells
    // to its left.
    {
        std::ifstream in(WideToUtf8(path), std::ios::binary);
        const std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        const auto entries = testsupport::sheetdetail::unzip(zip, why);
        ASSERT_TRUE(entries) << why;
        const std::string& xml = entries->at("xl/worksheets/sheet1.xml");
        EXPECT_NE(xml.find("<pageSetUpPr fitToPage=\"1\"/>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("fitToHeight=\"0\""), std::string::npos) << xml;
        EXPECT_NE(xml.find("orientation=\"landscape\""), std::string::npos) << xml;
        EXPECT_NE(entries->at("xl/workbook.xml").find("_xlnm.Print_Titles"), std::string::npos);
        EXPECT_NE(entries->at("xl/styles.xml").find("horizontal=\"right\""), std::string::npos);
    }

    EXPECT_EQ(ExportQuoteSheet(model, true, &path), 3);
    EXPECT_EQ(path, Utf8ToWide((projects / "Flue_Offer_groups.xlsx").string()));
    const testsupport::Sheet groups = testsupport::ReadSheet(WideToUtf8(path));
    ASSERT_TRUE(groups.ok) << groups.error;
    EXPECT_EQ(text(groups, "A4"), "A");
    EXPECT_EQ(text(groups, "A5"), "B");
    EXPECT_NEAR(number(groups, "I5"), 30, 1e-9);
    EXPECT_EQ(groups.at("A6"), nullptr);
    EXPECT_EQ(text(groups, "G11"), "Total after the discounts");
    LanguageStrings().clear();
}

// A project never saved has no folder: its outputs go to the user's documents, named after the
// document's title, and never into the program's folder.
// A price the price list raises (VARIAZ 10 on a row of 100: billed 110) is a surcharge in the
// sheet as in the printed offers: the row's and its group's discount cells say "maggiorazione",
// never a negative "Sconto %"; a discount stays a number cell.
TEST_F(QuoteOutputsTest, SheetPrintsARaisedPriceAsASurcharge)
{
    const testsupport::ShippedLanguageTexts italian;
    const std::filesystem::path projects = app.path() / "jobs";
    std::filesystem::create_directories(projects);
    doc.filePath = Utf8ToWide((projects / "Flue.tovra").string());
    Vars raised = Row(L"A1", L"A", L"100");
    raised.Set(L"VARIAZ", L"10");
    sub->quoteRows.Add(raised);
    sub->quoteRows.Add(Row(L"A2", L"A", L"100"));
    Vars discounted = Row(L"B1", L"B", L"40");
    discounted.Set(L"DISCOUNT", L"25");
    sub->quoteRows.Add(discounted);
    QuoteModel model(*sub);
    model.Fill(false);
    model.UpdateTotals({L"0", L"0", L"0"});
    std::wstring path;
    ASSERT_EQ(ExportQuoteSheet(model, false, &path), 3);
    const testsupport::Sheet sheet = testsupport::ReadSheet(WideToUtf8(path));
    ASSERT_TRUE(sheet.ok) << sheet.error;
    auto cell = [&](const std::string& ref) {
        const testsupport::SheetCell* c = sheet.at(ref);
        return c ? std::make_pair(c->number, c->text) : std::make_pair(false, std::string("(none)"));
    };
    // Group A (row 4): 200 listed, 110 + 100 = 210 billed, 5 % more; its row A1 (row 5) 10 % more.
    EXPECT_EQ(cell("H4"), std::make_pair(false, std::string("maggiorazione 5,0")));
    EXPECT_EQ(cell("H5"), std::make_pair(false, std::string("maggiorazione 10,0")));
    EXPECT_EQ(cell("I5").second, "110");
    EXPECT_EQ(cell("H6").first, true);
    EXPECT_EQ(std::stod(cell("H6").second), 0.0);
    // Group B's row B1 (row 8): 25 % off 40, a number cell.
    EXPECT_EQ(cell("H8").first, true);
    EXPECT_EQ(std::stod(cell("H8").second), 25.0);
    EXPECT_EQ(std::stod(cell("I8").second), 30.0);
}

TEST_F(QuoteOutputsTest, AnUnsavedProjectsSheetGoesToTheUsersDocuments)
{
    const std::filesystem::path home = app.path() / "home";
    std::filesystem::create_directories(home / "Documents");
    testsupport::ScopedEnv homeVar("HOME", home.string());
    testsupport::ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    sub->quoteRows.Add(Row(L"A1", L"A", L"10"));
    QuoteModel model(*sub);
    std::wstring path;
    EXPECT_EQ(ExportQuoteSheet(model, false, &path), 1);
    EXPECT_EQ(std::filesystem::path(WideToUtf8(path)).parent_path(), home / "Documents");
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8(path)));
    for (const auto& entry : std::filesystem::directory_iterator(app.path()))
        EXPECT_NE(entry.path().extension(), ".xlsx") << entry.path();
}

TEST_F(QuoteOutputsTest, EmptyQuoteWritesNothing)
{
    doc.filePath = app.folder() + L"Flue.tovra";
    QuoteModel model(*sub);
    model.Fill(false);
    EXPECT_EQ(ExportQuoteSheet(model, false), 0);
    EXPECT_FALSE(std::filesystem::exists(app.path() / "Flue_Offer.xlsx"));
    EXPECT_TRUE(opened.empty());
}

TEST_F(QuoteOutputsTest, TemplateMenuLeavesOutDisabledAndTheLeftHandOffer)
{
    for (const char* name : {"OfferSX", "Disabled", "Alpha", "Beta"})
        std::filesystem::create_directories(app.path() / "Data/Relaz_Offer" / name);
    app.write("Data/Relaz_Offer/readme.txt", "x");
    const std::vector<std::wstring> folders = ListTemplateFolders();
    EXPECT_EQ(folders, (std::vector<std::wstring>{L"Alpha", L"Beta", L"OfferSX"}));
    const std::vector<TemplateMenuItem> menu = TemplateMenu(folders);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].command, 28928);
    EXPECT_EQ(menu[0].folder, L"Alpha");
    EXPECT_EQ(menu[1].command, 28929);
}

TEST_F(QuoteOutputsTest, OfferNameNeverLeavesTheTemplateFolder)
{
    sub->quoteRows.Add(Row(L"A1", L"A", L"10"));
    QuoteModel model(*sub);
    for (const wchar_t* name : {L"../x", L"a/b", L"..", L""})
        EXPECT_FALSE(GenerateOffer(model, name, nullptr)) << WideToUtf8(name);
    EXPECT_TRUE(opened.empty());
}

} // namespace

// While the quote holds a discount outside -100 to 100 %, or a row whose quantity or price is not a
// number as the project file writes one (a project file edited by hand), neither sheet nor any
// offer is written or opened: each command says the field's sentence instead.
TEST_F(QuoteOutputsTest, NoOutputWhileAStoredFigureCannotBeBilled)
{
    const testsupport::ShippedLanguageTexts italian;
    const std::filesystem::path projects = app.path() / "jobs";
    std::filesystem::create_directories(projects);
    doc.filePath = Utf8ToWide((projects / "Flue.tovra").string());
    struct Case {
        const char* name;
        const wchar_t* rowDiscount;
        const wchar_t* field; // DISC1..3
        const wchar_t* value;
        const wchar_t* sentence;
        const wchar_t* qty = L"1";
        const wchar_t* price = L"10";
    };
    const Case cases[] = {
        {"CascadeAbove", L"0", L"DISC1", L"150",
         L"Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %"},
        {"CascadeBelowMinusHundred", L"0", L"DISC3", L"-100.5",
         L"Sconto 3 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non -100.5 %"},
        {"Row", L"100.5", L"DISC2", L"0",
         L"Sconto % della riga «A1»: uno sconto va da -100 % (una maggiorazione) a 100 %, non 100.5 %"},
        {"RowBelowMinusHundred", L"-101", L"DISC2", L"0",
         L"Sconto % della riga «A1»: uno sconto va da -100 % (una maggiorazione) a 100 %, non -101 %"},
        {"QuantityWithADecimalComma", L"0", L"DISC1", L"0",
         L"Quantità (QTY) della riga «A1»: «2,5» non è un numero come lo scrive il file del progetto, con il punto "
         L"prima dei decimali (2.5)",
         L"2,5"},
        {"PriceInItalianForm", L"0", L"DISC1", L"0",
         L"Prezzo (PRICE) della riga «A1»: «1.190,50» non è un numero come lo scrive il file del progetto, con il "
         L"punto prima dei decimali (2.5)",
         L"1", L"1.190,50"},
    };
    const std::vector<std::pair<const char*, std::function<std::wstring(QuoteModel&)>>> commands = {
        {"Sheet",
         [](QuoteModel& model) {
             std::wstring path, error;
             EXPECT_EQ(ExportQuoteSheet(model, false, &path, &error), 1);
             EXPECT_EQ(path, L"");
             return error;
         }},
        {"GroupSheet",
         [](QuoteModel& model) {
             std::wstring path, error;
             EXPECT_EQ(ExportQuoteSheet(model, true, &path, &error), 1);
             EXPECT_EQ(path, L"");
             return error;
         }},
        {"Offer",
         [](QuoteModel& model) {
             std::wstring path, error;
             EXPECT_FALSE(GenerateOffer(model, L"OfferDX", nullptr, &path, &error));
             EXPECT_EQ(path, L"");
             return error;
         }},
    };
    for (const Case& c : cases)
        for (const auto& [command, run] : commands) {
            SCOPED_TRACE(std::string(c.name) + " " + command);
            sub->quoteRows.clear();
            Vars row = Row(L"A1", L"A", c.price);
            row.Set(L"QTY", c.qty);
            row.Set(L"DISCOUNT", c.rowDiscount);
            sub->quoteRows.Add(row);
            sub->projectVars.Set(L"DISC1", L"0.0");
            sub->projectVars.Set(L"DISC2", L"0.0");
            sub->projectVars.Set(L"DISC3", L"0.0");
            sub->projectVars.Set(c.field, c.value);
            QuoteModel model(*sub);
            model.Fill(false);
            EXPECT_EQ(run(model), c.sentence);
            EXPECT_TRUE(std::filesystem::is_empty(projects));
            EXPECT_TRUE(opened.empty());
        }
}

// One opener for the whole program: the start page's links and the manual's address go to the
// desktop as they are; a file is opened only when it exists.
TEST_F(QuoteOutputsTest, AddressesOpenAsTheyAreAndOnlyExistingFiles)
{
    const struct {
        std::wstring target;
        bool opens;
    } cases[] = {
        {L"https://example.org/manual.html", true},
        {L"mailto:support@example.org", true},
        {L"/nonexistent/Projects/Offer.rtf", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(ShellOpen({c.target, L"", true}), c.opens) << WideToUtf8(c.target);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << WideToUtf8(c.target);
    }
}
