// A designer agrees a price: in the quote window, with input events only, a discount is typed (the
// cascade discounts of the solar plant, a group discount on the equation plant, a row discount on
// the flue assembly's appliance, a surcharge typed as a negative discount), the window's total is
// checked by hand, and the documents the client receives are printed from the window's buttons:
// both offer layouts and the spreadsheets. Each states the discount and the total after it, to the
// cent the window's, at any size: a quote above a million euros with cents adds up in each.

#include "SheetReader.h"
#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "reports/RtfTestSupport.h"
#include "ui/frame/MainFrame.h"
#include "ui/quote/QuoteDialog.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace guitest;
namespace fs = std::filesystem;

namespace offer_discounts_scenario
{

double Number(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    t.Replace(",", ".");
    return std::atof(t.utf8_string().c_str());
}

// An amount as an Italian offer prints it: "2.717,19".
std::string Italian(double amount)
{
    char plain[32];
    std::snprintf(plain, sizeof plain, "%.2f", amount);
    std::string text = plain;
    text.replace(text.find('.'), 1, ",");
    for (int at = static_cast<int>(text.find(',')) - 3; at > 0; at -= 3)
        text.insert(static_cast<size_t>(at), ".");
    return text;
}

class OfferDiscounts : public ShippedProgram
{
  protected:
    SolarDoc* OpenSample(const std::string& name)
    {
        TovraDoc* doc = OpenFromStartDialog(name);
        if (!doc || doc->subProjects.empty())
            return nullptr;
        Step("the sample " + name + " open");
        return doc->subProjects.front().get();
    }

    void CalculateAndApply()
    {
        CalculateFromPanel(
            Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
            [](results::ResultsDialog& dialog) { Click(dialog.OkButton()); });
        Step("the case applied");
    }

    // The grid row showing the part code (its group opened first when it is closed); -1 when none.
    static int RowOf(wxGrid* grid, const std::string& code)
    {
        int group = -1;
        for (int r = 0; r < grid->GetNumberRows(); ++r) {
            if (QuoteRowColumns(grid, r) > 1) {
                group = r;
                continue;
            }
            if (grid->GetCellValue(r, quoteui::kColCode).utf8_string() != code)
                continue;
            if (!grid->IsRowShown(r) && group >= 0) {
                EXPECT_TRUE(ClickGridCell(grid, group, quoteui::kColDesc));
                EXPECT_TRUE(Pump([&] { return grid->IsRowShown(r); }, 3000)) << "the group did not open";
            }
            return r;
        }
        return -1;
    }

    // The group row above the part code's row; -1 when none.
    static int GroupOf(wxGrid* grid, const std::string& code)
    {
        int group = -1;
        for (int r = 0; r < grid->GetNumberRows(); ++r) {
            if (QuoteRowColumns(grid, r) > 1)
                group = r;
            else if (grid->GetCellValue(r, quoteui::kColCode).utf8_string() == code)
                return group;
        }
        return -1;
    }

    // In the quote window: the discount typed by discount(), the window's total checked against
    // the hand total, then both offers and the spreadsheet printed from their buttons and read.
    void DiscountAndPrint(int design, const std::function<void(quoteui::QuoteDialog&)>& discount, double listTotal,
                          double handTotal, const std::vector<std::string>& discountLines)
    {
        QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, design, design != 0,
                       [&](quoteui::QuoteDialog& dialog) {
                           auto* totalField = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1075));
                           ASSERT_NE(totalField, nullptr);
                           EXPECT_NEAR(Number(totalField->GetValue()), listTotal, 0.005)
                               << "the quote before the discount";
                           // The offer as it stood before the discount, for the comparison below.
                           before = Print(dialog, quoteui::ID_QUOTE_OFFER);
                           discount(dialog);
                           EXPECT_TRUE(Pump([&] { return std::fabs(Number(totalField->GetValue()) - handTotal) < 0.005; },
                                            3000))
                               << "the window's total " << totalField->GetValue().utf8_string() << ", by hand "
                               << handTotal;
                           PumpFor(200);
                           Step("the discount typed");
                           offers.push_back(Print(dialog, quoteui::ID_QUOTE_OFFER));
                           offers.push_back(Print(dialog, quoteui::ID_QUOTE_OFFER_SX));
                           sheetPath = PrintFile(dialog, quoteui::ID_QUOTE_HTML);
                           Step("the offers and the sheet printed");
                           Click(FindById(&dialog, quoteui::ID_QUOTE_CLOSE));
                       });
        ASSERT_EQ(offers.size(), 2u);
        const std::string total = Italian(handTotal);
        for (const std::string& text : offers) {
            EXPECT_NE(text.find("Totale offerta (IVA esclusa) [\x80]: " + total), std::string::npos)
                << "the offer's total is not the window's " << total << "\n"
                << text;
            for (const std::string& line : discountLines)
                EXPECT_NE(text.find(line), std::string::npos) << "the offer does not state " << line << "\n" << text;
        }
        // The offer before the discount billed the list total and no discount.
        EXPECT_NE(before.find("Totale offerta (IVA esclusa) [\x80]: " + Italian(listTotal)), std::string::npos)
            << before;
        EXPECT_EQ(before.find("Sconto 1 %"), std::string::npos) << before;
        EXPECT_EQ(before.find("Totale dopo gli sconti"), std::string::npos) << before;
        // The sheet: the total after the discounts under its label, whole, as the window's.
        const testsupport::Sheet sheet = testsupport::ReadSheet(sheetPath);
        ASSERT_TRUE(sheet.ok) << sheet.error;
        std::string totalRow;
        for (const auto& [ref, cell] : sheet.cells)
            if (cell.text == "Totale dopo gli sconti")
                totalRow = ref.substr(1);
        ASSERT_FALSE(totalRow.empty()) << "no total after the discounts in the sheet";
        const testsupport::SheetCell* cell = sheet.at("I" + totalRow);
        ASSERT_TRUE(cell && cell->number);
        EXPECT_NEAR(std::atof(cell->text.c_str()), handTotal, 0.005);
    }

    // The document a button writes, opened by the desktop (recorded), read as text.
    std::string Print(quoteui::QuoteDialog& dialog, int button)
    {
        const std::string path = PrintFile(dialog, button);
        const rtftest::RtfDocument offer = rtftest::ParseRtf(ReadFileText(path));
        EXPECT_TRUE(offer.ok) << offer.error;
        return offer.text;
    }
    // A document printed is kept beside the pictures of the run (TOVRA_KEEP_SHOTS), for a person
    // to open as the client would.
    static void Keep(const std::string& path)
    {
        const char* folder = std::getenv("TOVRA_KEEP_SHOTS");
        if (!folder || !*folder || path.empty())
            return;
        const fs::path dir = fs::path(folder) / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                                                 "." + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::error_code ec;
        fs::create_directories(dir, ec);
        fs::copy_file(path, dir / fs::path(path).filename(), fs::copy_options::overwrite_existing, ec);
    }
    std::string PrintFile(quoteui::QuoteDialog& dialog, int button)
    {
        auto* control = dynamic_cast<wxButton*>(dialog.FindWindow(button));
        EXPECT_NE(control, nullptr);
        if (!control)
            return "";
        const size_t count = shell.files.size();
        EXPECT_TRUE(Click(control));
        EXPECT_TRUE(Pump([&] { return shell.files.size() > count; }, 60000)) << "nothing was written";
        const std::string written = shell.files.size() > count ? shell.files.back() : std::string();
        Keep(written);
        return written;
    }

    ShellOpens shell;
    std::string before;
    std::vector<std::string> offers;
    std::string sheetPath;
};

} // namespace offer_discounts_scenario

using namespace offer_discounts_scenario;

// The solar sample's quote (3,178.00, its parts summed by hand in the plant offers' scenario) with
// the cascade discounts 10 % and 5 % typed into their fields: 3178.00 - 317.80 = 2860.20, then
// 2860.20 - 143.01 = 2717.19.
TEST_F(OfferDiscounts, CascadeDiscountsOfTheSolarPlant)
{
    ASSERT_NE(OpenSample("SolarPlantFull.tovra"), nullptr);
    CalculateAndApply();
    DiscountAndPrint(
        0,
        [](quoteui::QuoteDialog& dialog) {
            ASSERT_TRUE(TypeInto(dialog.DiscountField(0), "10"));
            ASSERT_TRUE(TypeInto(dialog.DiscountField(1), "5"));
        },
        3178.00, 2717.19,
        {"Totale\t3.178,00", "Sconto 1 % 10,0\t-317,80", "Sconto 2 % 5,0\t-143,01", "Totale dopo gli sconti\t2.717,19"});
}

// The equation plant's quote (11,580.00) with 5 % typed on the group of its solar parts: the field
// of 2 collectors (2 x 820.00), the tank (1,190.00) and the pump group (420.00), 3,250.00 by hand;
// 5 % of it is 162.50, so 11,417.50. Each of those rows states its 5 % in the offer.
TEST_F(OfferDiscounts, GroupDiscountOfTheEquationPlant)
{
    ASSERT_NE(OpenSample("EquationPlant.tovra"), nullptr);
    CalculateAndApply();
    DiscountAndPrint(
        0,
        [](quoteui::QuoteDialog& dialog) {
            wxGrid* grid = dialog.Grid();
            const int group = GroupOf(grid, "FN-SOLISF25");
            ASSERT_GE(group, 0) << "the collectors are in no group";
            EXPECT_NEAR(Number(grid->GetCellValue(group, quoteui::kColListAmount)), 2 * 820.0 + 1190.0 + 420.0, 0.005)
                << "the group holds other parts than the hand sum";
            ASSERT_TRUE(EditGridCell(grid, group, quoteui::kColDiscount, "5"));
        },
        11580.00, 11580.00 - 0.05 * (2 * 820.0 + 1190.0 + 420.0),
        {"FN-SOLISF25", "5,0\t1.558,00", "5,0\t1.130,50", "5,0\t399,00"});
}

// The flue assembly's quote (2,422.30) with 10 % typed on the appliance's row (1,850.00):
// 1850.00 x 0.9 = 1665.00, so 2,237.30.
TEST_F(OfferDiscounts, RowDiscountOfTheFlueAssembly)
{
    ASSERT_NE(OpenSample("FlueAssembly.tovra"), nullptr);
    CalculateAndApply();
    DiscountAndPrint(
        wxID_NO,
        [](quoteui::QuoteDialog& dialog) {
            wxGrid* grid = dialog.Grid();
            const int row = RowOf(grid, "FN-AUREA24B");
            ASSERT_GE(row, 0) << "the appliance is not billed";
            ASSERT_TRUE(EditGridCell(grid, row, quoteui::kColDiscount, "10"));
        },
        2422.30, 2237.30, {"FN-AUREA24B", "10,0\t1.665,00"});
}

// Discounts typed with two decimals are shown as they are billed and printed with both. On the
// equation plant's quote (11,580.00): "12,55" on the heat pump's row (6,350.00 less 796.925, taken
// as 796.93: 5,553.07), "4,25" on the group of the solar parts (1,640.00 less 69.70 = 1,570.30,
// 1,190.00 less 50.575 (50.58) = 1,139.42, 420.00 less 17.85 = 402.15: 3,111.87 of 3,250.00) and
// "7,77" in "Sconto 2 %": the rows come to 11,580.00 - 796.93 - 138.13 = 10,644.94, less 7.77 %
// (827.111838, taken as 827.11) = 9,817.83. The grid shows 12.55 and 4.25, the field keeps 7,77,
// the offers print 12,55, 4,25 and 7,77 beside the amounts they bill, the sheet's discount cell
// holds 12.55 with two decimals.
TEST_F(OfferDiscounts, DiscountsWithTwoDecimalsAreShownAndPrintedAsBilled)
{
    SolarDoc* sub = OpenSample("EquationPlant.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateAndApply();
    DiscountAndPrint(
        0,
        [](quoteui::QuoteDialog& dialog) {
            wxGrid* grid = dialog.Grid();
            const int pump = RowOf(grid, "FN-AEROS6");
            ASSERT_GE(pump, 0) << "the heat pump is not billed";
            ASSERT_TRUE(EditGridCell(grid, pump, quoteui::kColDiscount, "12,55"));
            ASSERT_TRUE(Pump([&] { return grid->GetCellValue(pump, quoteui::kColAmount) == "5553.07"; }, 3000))
                << grid->GetCellValue(pump, quoteui::kColAmount).utf8_string();
            EXPECT_EQ(grid->GetCellValue(pump, quoteui::kColDiscount).utf8_string(), "12.55");
            Step("12,55 on the heat pump");
            const int group = GroupOf(grid, "FN-SOLISF25");
            ASSERT_GE(group, 0) << "the collectors are in no group";
            ASSERT_TRUE(EditGridCell(grid, group, quoteui::kColDiscount, "4,25"));
            ASSERT_TRUE(Pump([&] { return grid->GetCellValue(group, quoteui::kColAmount) == "3111.87"; }, 3000))
                << grid->GetCellValue(group, quoteui::kColAmount).utf8_string();
            EXPECT_EQ(grid->GetCellValue(group, quoteui::kColDiscount).utf8_string(), "4.25");
            const int collectors = RowOf(grid, "FN-SOLISF25");
            ASSERT_GE(collectors, 0);
            EXPECT_EQ(grid->GetCellValue(collectors, quoteui::kColDiscount).utf8_string(), "4.25");
            Step("4,25 on the solar parts");
            ASSERT_TRUE(TypeInto(dialog.DiscountField(1), "7,77"));
            ASSERT_TRUE(Pump([&] { return dialog.TotalField()->GetValue() == "9817.83"; }, 3000))
                << dialog.TotalField()->GetValue().utf8_string();
            EXPECT_EQ(dialog.DiscountField(1)->GetValue().utf8_string(), "7,77");
            EXPECT_FALSE(dialog.RefusalText()->IsShown()) << dialog.RefusalText()->GetLabelText().utf8_string();
        },
        11580.00, 9817.83,
        {"12,55\t5.553,07", "4,25\t1.570,30", "4,25\t1.139,42", "4,25\t402,15", "Totale\t10.644,94",
         "Sconto 2 % 7,77\t-827,11", "Totale dopo gli sconti\t9.817,83"});
    const testsupport::Sheet sheet = testsupport::ReadSheet(sheetPath);
    ASSERT_TRUE(sheet.ok) << sheet.error;
    bool found = false;
    for (const auto& [ref, cell] : sheet.cells)
        if (ref[0] == 'A' && cell.text == "FN-AEROS6") {
            const testsupport::SheetCell* discount = sheet.at("H" + ref.substr(1));
            ASSERT_TRUE(discount && discount->number);
            EXPECT_EQ(std::stod(discount->text), 12.55);
            EXPECT_EQ(discount->format, "0.00");
            found = true;
        }
    EXPECT_TRUE(found) << "the heat pump is not in the sheet";
    EXPECT_EQ(sub->projectVars.Get(L"DISC2", L""), L"7.77");
}

// What a designer types is read as meant or refused where it is typed, naming the field, and
// nothing refused is billed. On the equation plant's quote (11,580.00): "150" in "Sconto 1 %" is
// refused (the quote stays at 11,580.00, the 15 % on the way never billed); "12,5", the Italian
// way, is 12.5 %; -10 on the group of the solar parts (3,250.00) is a surcharge of 10 %: the
// collectors 1,640.00 x 1.1 = 1,804.00, the store 1,309.00 and the pump group 462.00, so the rows
// come to 11,580.00 + 325.00 = 11,905.00; less 12.5 % (1,488.125, taken as 1,488.13): 10,416.87.
// The offers bill 10,416.87, state the 12,5 % and each raised row as "maggiorazione 10,0", and
// nothing of the refused text.
TEST_F(OfferDiscounts, TypedDiscountsAreReadAsMeantOrRefusedNamingTheField)
{
    SolarDoc* sub = OpenSample("EquationPlant.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateAndApply();
    DiscountAndPrint(
        0,
        [](quoteui::QuoteDialog& dialog) {
            auto* totalField = dialog.TotalField();
            wxStaticText* refusal = dialog.RefusalText();
            ASSERT_TRUE(TypeInto(dialog.DiscountField(0), "150"));
            ASSERT_TRUE(Pump([&] { return refusal->IsShownOnScreen(); }, 3000)) << "150 % was taken";
            EXPECT_EQ(refusal->GetLabelText().utf8_string(), "Sconto 1 %: uno sconto va da -100 % (una maggiorazione) "
                                                             "a 100 %, non 150 %; il preventivo resta a 0,0 %.");
            EXPECT_NEAR(Number(totalField->GetValue()), 11580.00, 0.005) << "a refused discount was billed";
            Step("150 % refused");
            ASSERT_TRUE(TypeInto(dialog.DiscountField(0), "12,5"));
            ASSERT_TRUE(Pump([&] { return !refusal->IsShown(); }, 3000)) << refusal->GetLabelText().utf8_string();
            wxGrid* grid = dialog.Grid();
            const int group = GroupOf(grid, "FN-SOLISF25");
            ASSERT_GE(group, 0) << "the collectors are in no group";
            ASSERT_TRUE(EditGridCell(grid, group, quoteui::kColDiscount, "-10"));
            ASSERT_TRUE(Pump([&] { return Number(grid->GetCellValue(group, quoteui::kColAmount)) > 3575.0 - 0.005; },
                             3000))
                << "the surcharge on the group was not billed";
            EXPECT_FALSE(refusal->IsShown()) << refusal->GetLabelText().utf8_string();
            EXPECT_NEAR(Number(grid->GetCellValue(group, quoteui::kColAmount)), 3575.00, 0.005);
            EXPECT_NEAR(Number(grid->GetCellValue(group, quoteui::kColDiscount)), -10.0, 1e-9);
            Step("-10 % on a group billed as a surcharge");
        },
        11580.00, 10416.87,
        {"Sconto 1 % 12,5\t-1.488,13", "Totale\t11.905,00", "Totale dopo gli sconti\t10.416,87",
         "maggiorazione 10,0\t1.804,00", "maggiorazione 10,0\t1.309,00", "maggiorazione 10,0\t462,00"});
    for (const std::string& text : offers)
        EXPECT_EQ(text.find("\t-10,0\t"), std::string::npos) << text;

    // "Annulla" keeps what was typed: each edit is written into the project at once. The quote
    // opened again shows the 12,5 % kept; 4 % typed into "Sconto 2 %" and the window cancelled
    // leave the project at 10,416.87 less 4 % (416.6748, taken as 416.67) = 10,000.20.
    QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, 0, false,
                   [](quoteui::QuoteDialog& dialog) {
                       EXPECT_NEAR(Number(dialog.DiscountField(0)->GetValue()), 12.5, 1e-9);
                       EXPECT_TRUE(TypeInto(dialog.DiscountField(1), "4"));
                       EXPECT_TRUE(Pump(
                           [&] { return std::fabs(Number(dialog.TotalField()->GetValue()) - 10000.20) < 0.005; }, 3000))
                           << dialog.TotalField()->GetValue().utf8_string();
                       Step("4 % typed, then Annulla");
                       Click(FindById(&dialog, wxID_CANCEL));
                   });
    EXPECT_EQ(sub->projectVars.Get(L"DISC1", L""), L"12.5");
    EXPECT_EQ(sub->projectVars.Get(L"DISC2", L""), L"4.0");
    EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), L"10000.20");
}

// A project file whose "Sconto 1 %" holds 150 (edited by hand, or written by another program)
// opens as it is: the quote window says in red which field is outside its range and what it holds,
// and "Preventivo" writes no offer: the window says the file was not written, and why. Nothing is
// handed to the desktop and no offer file appears beside the project.
TEST_F(OfferDiscounts, AStoredDiscountOutsideItsRangeIsNamedAndNoOfferIsWritten)
{
    const fs::path project = Project("SolarPlantFull.tovra");
    const std::string saved = ReadFileText(project);
    const std::string edited =
        std::regex_replace(saved, std::regex(R"((<project [^>]*>\s*<vars>))"), "$1<DISC1>150</DISC1>");
    ASSERT_NE(edited, saved);
    std::ofstream(project, std::ios::binary) << edited;
    const auto offersBeside = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(project.parent_path()))
            if (entry.path().extension() == ".rtf")
                names.push_back(entry.path().filename().string());
        return names;
    };
    const fs::path offer = Project("SolarPlantFull_OfferDX.rtf");
    ASSERT_FALSE(fs::exists(offer));
    const std::vector<std::string> before = offersBeside();

    ASSERT_NE(OpenSample("SolarPlantFull.tovra"), nullptr);
    CalculateAndApply();
    const std::string sentence = "Sconto 1 %: uno sconto va da -100 % (una maggiorazione) a 100 %, non 150 %";
    SeenDialog notWritten;
    size_t handedOver = 0;
    QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, 0, false,
                   [&](quoteui::QuoteDialog& dialog) {
                       wxStaticText* refusal = dialog.RefusalText();
                       ASSERT_TRUE(Pump([&] { return refusal->IsShownOnScreen(); }, 3000))
                           << "the stored 150 % is not named";
                       EXPECT_EQ(refusal->GetLabelText().utf8_string(), sentence);
                       EXPECT_EQ(refusal->GetForegroundColour(), *wxRED);
                       EXPECT_EQ(dialog.DiscountField(0)->GetValue().utf8_string(), "150");
                       Step("the stored 150 % named");
                       auto* print = dynamic_cast<wxButton*>(dialog.FindWindow(quoteui::ID_QUOTE_OFFER));
                       ASSERT_NE(print, nullptr);
                       EXPECT_EQ(print->GetLabelText().utf8_string(), "Preventivo");
                       handedOver = shell.files.size();
                       notWritten = WhenMessageBoxShows(wxString::FromUTF8("Il file non è stato scritto"), wxID_OK,
                                                        [](const wxRect&) { Step("the offer not written"); });
                       ASSERT_TRUE(Click(print));
                       ASSERT_TRUE(Pump([&] { return notWritten->ended; }, 60000))
                           << "nothing said that the offer was not written";
                       // Without a window manager the closed box leaves the main window above the
                       // quote window; a window manager keeps the modal window on top: raised as it
                       // would be.
                       dialog.Raise();
                       PumpFor(200);
                       Step("back in the quote");
                       Click(FindById(&dialog, quoteui::ID_QUOTE_CLOSE));
                   });
    ASSERT_TRUE(notWritten);
    EXPECT_EQ(notWritten->message.utf8_string(), "Il file non è stato scritto: " + sentence);
    EXPECT_EQ(shell.files.size(), handedOver) << shell.files.back();
    EXPECT_FALSE(fs::exists(offer));
    EXPECT_EQ(offersBeside(), before);
}

namespace offer_discounts_scenario
{

// An amount as printed ("1.381.805,60", "-172.725,70", "+7,60") or as a cell holds it ("159.6"), in
// cents, read digit by digit: the decimals follow the last ',' where there is one, else the last '.'.
long long Cents(const std::string& text)
{
    size_t point = text.rfind(',');
    if (point == std::string::npos)
        point = text.rfind('.');
    long long value = 0;
    int decimals = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            if (point != std::string::npos && i > point)
                ++decimals;
        }
    for (; decimals < 2; ++decimals)
        value *= 10;
    for (; decimals > 2; --decimals)
        value = (value + 5) / 10;
    return text.find('-') != std::string::npos ? -value : value;
}

// A sheet's number cell in cents, as the sheet shows it with two decimals.
long long CellCents(const std::string& text)
{
    return std::llround(std::stod(text) * 100.0);
}

// The cells of an offer's table rows, trimmed.
std::vector<std::vector<std::string>> OfferTable(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    const rtftest::RtfDocument offer = rtftest::ParseRtf(ReadFileText(path));
    EXPECT_TRUE(offer.ok) << offer.error;
    for (const std::vector<std::string>& cells : offer.tableRows) {
        std::vector<std::string> trimmed;
        for (std::string cell : cells) {
            while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\n'))
                cell.pop_back();
            while (!cell.empty() && cell.front() == ' ')
                cell.erase(0, 1);
            trimmed.push_back(cell);
        }
        rows.push_back(trimmed);
    }
    return rows;
}

} // namespace offer_discounts_scenario

// A quote above a million euros, with cents, made in the window with input events only: the solar
// sample's quote (2 collectors at 690.00, the store 1,190.00, the pump group 420.00, 16 m of DN 16
// pipe at 9.50 = 152.00, 3 m of DN 20 at 12.00 = 36.00: 3,178.00) with 2000 collectors typed into
// their quantity (1,380,000.00), a surcharge typed as "-5" on the DN 16 pipe (152.00 x 1.05 =
// 159.60) and "12,5" typed into "Sconto 1 %". By hand: the rows are 1,380,000.00 + 1,190.00 +
// 420.00 + 159.60 + 36.00 = 1,381,805.60; 12.5 % of them is 172,725.70; the price agreed is
// 1,209,079.90. Single precision holds neither 1,381,805.60 nor 1,209,079.90 (it steps by 1/8
// there). The window's total, both offers and both sheets are read back: each total is the hand
// figure and the sum of the figures printed above it, and the surcharge is billed and printed as
// "maggiorazione 5,0".
TEST_F(OfferDiscounts, AQuoteAboveAMillionWithCentsAddsUpToTheCentEverywhere)
{
    ASSERT_NE(OpenSample("SolarPlantFull.tovra"), nullptr);
    CalculateAndApply();
    const long long rowsTotal = 138180560, taken = 17272570, total = 120907990;
    std::vector<std::string> offerPaths, sheetPaths;
    long long gridRows = 0;
    QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, 0, false,
                   [&](quoteui::QuoteDialog& dialog) {
                       wxTextCtrl* totalField = dialog.TotalField();
                       EXPECT_EQ(Cents(totalField->GetValue().utf8_string()), 317800) << "the sample's quote";
                       wxGrid* grid = dialog.Grid();
                       const int collectors = RowOf(grid, "FN-SOLISF20");
                       ASSERT_GE(collectors, 0) << "the collectors are not billed";
                       ASSERT_TRUE(EditGridCell(grid, collectors, quoteui::kColQty, "2000"));
                       ASSERT_TRUE(Pump([&] { return Cents(grid->GetCellValue(collectors, quoteui::kColAmount)
                                                               .utf8_string()) == 138000000; },
                                        3000))
                           << grid->GetCellValue(collectors, quoteui::kColAmount).utf8_string();
                       Step("2000 collectors");
                       const int pipe = RowOf(grid, "FN-TS-016");
                       ASSERT_GE(pipe, 0) << "the DN 16 pipe is not billed";
                       ASSERT_TRUE(EditGridCell(grid, pipe, quoteui::kColDiscount, "-5"));
                       ASSERT_TRUE(Pump([&] { return Cents(grid->GetCellValue(pipe, quoteui::kColAmount)
                                                               .utf8_string()) == 15960; },
                                        3000))
                           << grid->GetCellValue(pipe, quoteui::kColAmount).utf8_string();
                       EXPECT_FALSE(dialog.RefusalText()->IsShown())
                           << dialog.RefusalText()->GetLabelText().utf8_string();
                       Step("a surcharge of 5 % on the pipe");
                       ASSERT_TRUE(TypeInto(dialog.DiscountField(0), "12,5"));
                       EXPECT_TRUE(Pump([&] { return Cents(totalField->GetValue().utf8_string()) == total; }, 3000))
                           << "the window's total " << totalField->GetValue().utf8_string();
                       EXPECT_FALSE(dialog.RefusalText()->IsShown())
                           << dialog.RefusalText()->GetLabelText().utf8_string();
                       PumpFor(200);
                       Step("12,5 % typed: the window's total");
                       // The window's rows add up to its list total.
                       for (int r = 0; r < grid->GetNumberRows(); ++r)
                           if (QuoteRowColumns(grid, r) == 1)
                               gridRows += Cents(grid->GetCellValue(r, quoteui::kColAmount).utf8_string());
                       offerPaths.push_back(PrintFile(dialog, quoteui::ID_QUOTE_OFFER));
                       offerPaths.push_back(PrintFile(dialog, quoteui::ID_QUOTE_OFFER_SX));
                       sheetPaths.push_back(PrintFile(dialog, quoteui::ID_QUOTE_HTML));
                       sheetPaths.push_back(PrintFile(dialog, quoteui::ID_QUOTE_HTML_GROUPS));
                       Step("the offers and the sheets printed");
                       Click(FindById(&dialog, quoteui::ID_QUOTE_CLOSE));
                   });
    EXPECT_EQ(gridRows, rowsTotal) << "the window's rows do not add up to the hand total";
    ASSERT_EQ(offerPaths.size(), 2u);
    for (const std::string& path : offerPaths) {
        SCOPED_TRACE(path);
        long long printedRows = 0;
        std::map<std::string, std::string> lines;
        bool surcharge = false;
        for (const std::vector<std::string>& cells : OfferTable(path)) {
            if (cells.size() == 2)
                lines[cells[0]] = cells[1];
            if (cells.size() != 6 || cells[0].rfind("FN-", 0) != 0)
                continue;
            printedRows += Cents(cells[5]);
            if (cells[0] == "FN-SOLISF20") {
                EXPECT_EQ(cells[2], "2.000 pz");
                EXPECT_EQ(cells[5], "1.380.000,00");
            }
            if (cells[0] == "FN-TS-016") {
                surcharge = true;
                EXPECT_EQ(cells[4], "maggiorazione 5,0");
                EXPECT_EQ(cells[5], "159,60");
            }
        }
        EXPECT_TRUE(surcharge) << "the pipe's surcharge is not printed";
        EXPECT_EQ(printedRows, rowsTotal) << "the offer's rows do not add up";
        EXPECT_EQ(lines["Totale"], "1.381.805,60");
        EXPECT_EQ(lines["Sconto 1 % 12,5"], "-172.725,70");
        EXPECT_EQ(lines["Totale dopo gli sconti"], "1.209.079,90");
        EXPECT_EQ(Cents(lines["Totale"]) + Cents(lines["Sconto 1 % 12,5"]), Cents(lines["Totale dopo gli sconti"]));
        const rtftest::RtfDocument offer = rtftest::ParseRtf(ReadFileText(path));
        EXPECT_NE(offer.text.find("Totale offerta (IVA esclusa) [\x80]: 1.209.079,90"), std::string::npos) << offer.text;
    }
    ASSERT_EQ(sheetPaths.size(), 2u);
    for (size_t k = 0; k < sheetPaths.size(); ++k) {
        SCOPED_TRACE(sheetPaths[k]);
        const bool groupsOnly = k == 1;
        const testsupport::Sheet sheet = testsupport::ReadSheet(sheetPaths[k]);
        ASSERT_TRUE(sheet.ok) << sheet.error;
        long long printedRows = 0;
        std::map<std::string, long long> byLabel;
        bool surcharge = false;
        for (int r = 4; r < 100; ++r) {
            const std::string n = std::to_string(r);
            const testsupport::SheetCell* code = sheet.at("A" + n);
            const testsupport::SheetCell* label = sheet.at("G" + n);
            const testsupport::SheetCell* amount = sheet.at("I" + n);
            if (!amount || !amount->number)
                continue;
            if (label && !label->number) {
                byLabel[label->text] = CellCents(amount->text);
                continue;
            }
            if (!code)
                continue;
            const bool item = code->text.rfind("FN-", 0) == 0;
            if (item != groupsOnly)
                printedRows += CellCents(amount->text);
            if (code->text == "FN-TS-016") {
                surcharge = true;
                const testsupport::SheetCell* discount = sheet.at("H" + n);
                ASSERT_NE(discount, nullptr);
                EXPECT_EQ(discount->text, "maggiorazione 5,0");
            }
        }
        EXPECT_EQ(surcharge, !groupsOnly);
        EXPECT_EQ(printedRows, rowsTotal) << "the sheet's rows do not add up";
        EXPECT_EQ(byLabel["Totale"], rowsTotal);
        EXPECT_EQ(byLabel["Sconto 1 %"], -taken);
        EXPECT_EQ(byLabel["Totale dopo gli sconti"], total);
        EXPECT_EQ(byLabel["Totale"] + byLabel["Sconto 1 %"] + byLabel["Sconto 2 %"] + byLabel["Sconto 3 %"],
                  byLabel["Totale dopo gli sconti"]);
    }
}
