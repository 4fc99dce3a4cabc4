// An English-speaking designer's offer on the program as it ships, with a user's clicks and keys
// only: the program set to English, the full flue sample opened and calculated through the wizard
// (Next on every page, Finish, OK on the results), its quote made from the panel (the 3-D design
// made first), the pipe's quantity and a half quantity typed in the quote window, and the offer
// printed from its button. The offer must be an English document: English headings, the price
// list's English descriptions, and quantities and amounts written as English writes numbers.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "reports/RtfTestSupport.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/quote/QuoteDialog.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace offer_language_scenario {

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

// A number as English writes it: decimals digits after a point, a comma between thousands.
std::string english(double value, int decimals)
{
    char plain[64];
    std::snprintf(plain, sizeof plain, "%.*f", decimals, value);
    std::string text(plain);
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point), out;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += ',';
        out += whole[i];
    }
    return point == std::string::npos ? out : out + text.substr(point);
}

// The English texts of the items the flue sample's quote can hold: the price list's DESC.ENG
// (Data/Manufacturers/Fumaria Nord/DbCatalog.xml), the report's text in its own code page (the
// degree sign one byte).
const std::map<std::string, std::string> kEnglish = {
    {"FN-AUREA24B", "Condensing natural gas-fired boiler 24 kW"},
    {"FN-CSW-080", "Flue pipe single wall stainless DN 80 mm, 1 m length"},
    {"FN-TSW-080-080",
     "Top chimney module single wall stainless DN 80 mm with tee for a DN 80 mm inlet, 3 m floor module"},
    {"FN-ESW-080-AP", "Open terminal for single wall stainless chimney DN 80 mm"},
    {"FN-BSW-080", "Base with inspection and condensate drain for single wall stainless chimney DN 80 mm"},
    {"FN-FSW-080", "Adjustable wall bracket for single wall stainless DN 80 mm"},
    {"FN-ELSW-080-0250", "Straight element 0.25 m single wall stainless DN 80"},
    {"FN-ELSW-080-0500", "Straight element 0.5 m single wall stainless DN 80"},
    {"FN-ELSW-080-1000", "Straight element 1 m single wall stainless DN 80"},
    {"FN-ERSW-080", "Adjustable element 0.3-0.6 m single wall stainless DN 80"},
    {"FN-ETSW-080-080", "90\xB0 tee single wall stainless DN 80 with DN 80 inlet"},
    {"FN-EESW-080", "Open terminal single wall stainless DN 80"},
    {"FN-EBSW-080", "Base with condensate drain single wall stainless DN 80"},
};

// A row of the quote window as the user reads it.
struct ShownRow {
    std::string code, unit;
    std::string quantity; // as the window shows it ("1500")
    double price = 0;
};

} // namespace

class OfferLanguage : public ShippedProgram
{
  protected:
    // As the user's guide says: "language" set to "eng" in Data/config.xml.
    void SetEnglish()
    {
        const fs::path config = Folder() / "Data/config.xml";
        std::string text = ReadFileText(config);
        ASSERT_NE(text.find("<language>ita</language>"), std::string::npos);
        text = std::regex_replace(text, std::regex("<language>ita</language>"), "<language>eng</language>");
        std::ofstream(config) << text;
    }

    // The sample opened through the start dialog's Open; the document.
    TovraDoc* OpenSample(const std::string& name)
    {
        TovraDoc* doc = OpenFromStartDialog(name);
        if (doc)
            Step("the sample " + name + " open in English");
        return doc;
    }

    // The panel's "Calculation": the wizard's pages with Next, then Finish; the results window's OK
    // applies the case.
    void Calculate()
    {
        CalculateFromPanel(
            Frame(), "Calculation", [](WizardDialog& dialog) { NextToFinish(dialog); },
            [](results::ResultsDialog& dialog) {
                Step("the results in English");
                Click(dialog.OkButton());
            });
    }

    // In the quote window: the pipe's group opened with a click on its button, 1500 typed into the
    // pipe's quantity, the offer printed with the offer button, the window closed.
    void TypeQuantityAndPrint(quoteui::QuoteDialog& dialog)
    {
        wxGrid* grid = dialog.Grid();
        int pipe = -1, groupRow = -1;
        for (int r = 0; r < grid->GetNumberRows() && pipe < 0; ++r) {
            if (QuoteRowColumns(grid, r) > 1)
                groupRow = r;
            else if (grid->GetCellValue(r, quoteui::kColCode) == "FN-CSW-080")
                pipe = r;
        }
        ASSERT_GT(pipe, 0) << "no pipe row in the quote";
        ASSERT_GE(groupRow, 0) << "no group above the pipe";
        ASSERT_TRUE(ClickGridCell(grid, groupRow, quoteui::kColDesc));
        ASSERT_TRUE(Pump([&] { return grid->IsRowShown(pipe); }, 3000)) << "the pipe's group did not open";
        ASSERT_TRUE(EditGridCell(grid, pipe, quoteui::kColQty, "1500"));
        ASSERT_TRUE(Pump([&] { return grid->GetCellValue(pipe, quoteui::kColQty) == "1500"; }, 3000))
            << "the quantity was not taken: " << grid->GetCellValue(pipe, quoteui::kColQty).utf8_string();
        PumpFor(200);
        Step("1500 m of pipe typed");
        TypeHalfQuantity(dialog, pipe);

        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (QuoteRowColumns(grid, r) == 1)
                shown.push_back({grid->GetCellValue(r, quoteui::kColCode).utf8_string(),
                                 grid->GetCellValue(r, quoteui::kColUm).utf8_string(),
                                 grid->GetCellValue(r, quoteui::kColQty).utf8_string(),
                                 std::atof(grid->GetCellValue(r, quoteui::kColPrice).utf8_string().c_str())});

        auto* offer = dynamic_cast<wxButton*>(dialog.FindWindow(quoteui::ID_QUOTE_OFFER));
        ASSERT_NE(offer, nullptr);
        const size_t before = opened.size();
        ASSERT_TRUE(Click(offer));
        ASSERT_TRUE(Pump([&] { return opened.size() > before; }, 60000)) << "no offer was written";
        offerPath = opened.back();
        Step("the offer printed");
        Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
    }

    // 2.5 typed into the quantity of another row that held a whole number: the window keeps 2.5
    // (not the 2 of the row's former whole-number format), in the row, its amount and the total.
    void TypeHalfQuantity(quoteui::QuoteDialog& dialog, int pipe)
    {
        wxGrid* grid = dialog.Grid();
        int item = -1, groupRow = -1, itemGroup = -1;
        for (int r = 0; r < grid->GetNumberRows() && item < 0; ++r) {
            if (QuoteRowColumns(grid, r) > 1) {
                groupRow = r;
                continue;
            }
            const wxString qty = grid->GetCellValue(r, quoteui::kColQty);
            if (r != pipe && !qty.empty() && !qty.Contains(".") && std::atof(qty.utf8_string().c_str()) != 2.5) {
                item = r;
                itemGroup = groupRow;
            }
        }
        ASSERT_GT(item, 0) << "no other row with a whole quantity";
        if (!grid->IsRowShown(item)) {
            ASSERT_GE(itemGroup, 0);
            ASSERT_TRUE(ClickGridCell(grid, itemGroup, quoteui::kColDesc));
            ASSERT_TRUE(Pump([&] { return grid->IsRowShown(item); }, 3000)) << "the row's group did not open";
        }
        const double before = std::atof(dialog.TotalField()->GetValue().utf8_string().c_str());
        const double quantity = std::atof(grid->GetCellValue(item, quoteui::kColQty).utf8_string().c_str());
        const double price = std::atof(grid->GetCellValue(item, quoteui::kColPrice).utf8_string().c_str());
        const double discount = std::atof(grid->GetCellValue(item, quoteui::kColDiscount).utf8_string().c_str());
        ASSERT_GT(price, 0.0);
        ASSERT_EQ(discount, 0.0) << "the sample's rows carry no discount";
        // The cell clicked, "2" typed (the grid opens its editor with it), then ".5" and Return.
        ASSERT_TRUE(ClickGridCell(grid, item, quoteui::kColQty));
        Type("2");
        ASSERT_TRUE(Pump([&] { return grid->IsCellEditControlShown(); }, 3000)) << "no editor opened";
        Type(".5");
        Key(WXK_RETURN);
        ASSERT_TRUE(Pump([&] { return grid->GetCellValue(item, quoteui::kColQty) == "2.5"; }, 3000))
            << "the quantity shows " << grid->GetCellValue(item, quoteui::kColQty).utf8_string();
        PumpFor(200);
        Step("2.5 typed into a whole quantity");
        Vars* row = dialog.Model().FindRowVars(item + 1);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Get(L"QTY", L""), L"2.5");
        // The row's amount 2.5 x price and the total moved by (2.5 - former quantity) x price.
        char amount[64];
        std::snprintf(amount, sizeof amount, "%.2f", 2.5 * price);
        EXPECT_EQ(grid->GetCellValue(item, quoteui::kColListAmount).utf8_string(), amount);
        const double after = std::atof(dialog.TotalField()->GetValue().utf8_string().c_str());
        EXPECT_NEAR(after, before + (2.5 - quantity) * price, 0.011)
            << "total " << before << " -> " << after << " for " << quantity << " -> 2.5 at " << price;
    }

    ShellOpens shell;
    std::vector<std::string>& opened = shell.files;
    std::string offerPath;
    std::vector<ShownRow> shown; // the quote's rows as the window showed them when the offer was printed
};

TEST_F(OfferLanguage, TheQuoteWindowsOfferOfTheFlueSampleIsAnEnglishDocument)
{
    SetEnglish();
    TovraDoc* doc = OpenSample("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
    ASSERT_NE(panel, nullptr);

    Calculate();
    // The design for the quote: the 3-D design (No), made and quoted at the click that opens the
    // quote.
    ASSERT_NO_FATAL_FAILURE(QuoteFromPanel(Frame(), {"Quote", "Which design", "regenerate the quote"}, wxID_NO, true,
                                           [this](quoteui::QuoteDialog& dialog) {
                                               Step("the quote in English");
                                               TypeQuantityAndPrint(dialog);
                                           }));
    ASSERT_FALSE(offerPath.empty());
    // Beside the project, named after it; nothing in the program's folder.
    EXPECT_EQ(fs::path(offerPath), Project("FlueSystemFull.tovra").parent_path() / "FlueSystemFull_OfferDX.rtf");
    EXPECT_FALSE(fs::exists(Folder() / "OfferDX.rtf"));

    const rtftest::RtfDocument report = rtftest::ParseRtf(ReadFileText(offerPath));
    ASSERT_TRUE(report.ok) << report.error;
    std::vector<std::vector<std::string>> rows;
    for (const auto& cells : report.tableRows) {
        std::vector<std::string> clean;
        for (const std::string& cell : cells)
            clean.push_back(trimmed(cell));
        rows.push_back(clean);
    }
    // The heading row, then the quote's rows in the window's order, each cell under its heading:
    // the item's English text, the quantity and the price the window showed, no discount (none was
    // typed), the amount quantity x price by hand; the total their sum. The pipe's 1500 m: 1,500 m and 1500 x 36.40 = 54,600.00.
    ASSERT_EQ(rows.size(), 1 + shown.size()) << report.text;
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"Code", "Description", "Qty", "Price \x80", "Discount %", "Amount \x80"}));
    double total = 0;
    bool pipe = false;
    for (size_t i = 0; i < shown.size(); ++i) {
        const ShownRow& row = shown[i];
        const auto text = kEnglish.find(row.code);
        ASSERT_NE(text, kEnglish.end()) << "a row the sample's quote should not hold: " << row.code;
        const double quantity = std::atof(row.quantity.c_str());
        // Whole quantities without decimals, the 2.5 typed with its one.
        const size_t point = row.quantity.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(row.quantity.size() - point - 1);
        const double amount = quantity * row.price;
        total += amount;
        EXPECT_EQ(rows[i + 1], (std::vector<std::string>{row.code, text->second,
                                                          english(quantity, decimals) + " " + row.unit,
                                                          english(row.price, 2), "", english(amount, 2)}))
            << report.text;
        if (row.code == "FN-CSW-080") {
            pipe = true;
            EXPECT_EQ(rows[i + 1][2], "1,500 m");
            EXPECT_EQ(rows[i + 1][5], "54,600.00");
        }
    }
    EXPECT_TRUE(pipe);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const ShownRow& r) { return r.quantity == "2.5"; }), 1);
    EXPECT_NE(report.text.find("Offer total (VAT excluded) [\x80]: " + english(total, 2)), std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("Offer FN-2026-001"), std::string::npos) << report.text;
    for (const char* italian : {"Offerta", "Codice", "Descrizione", "Totale", "Cliente", "Progettista", "Installatore",
                                "Condizioni", "Note:", "Generatore", "Canale", "Fascetta", "Elemento", "parete"})
        EXPECT_EQ(report.text.find(italian), std::string::npos) << italian << "\n" << report.text;
}

}  // namespace offer_language_scenario
