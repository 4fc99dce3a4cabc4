// The offers of the solar and the equation plant as a designer makes them in the windows, with input
// events only: the sample calculated through the wizard, its case applied with "Applica al progetto",
// the quote window opened from the project panel's "Preventivo", the offer printed. Each part of the
// plant is billed once, at the count and length the calculation used, summed here by hand from the
// applied case and the price list; the offer printed holds the same rows and total.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/SolarObject.h"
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

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

double Number(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    t.Replace(",", ".");
    return std::atof(t.utf8_string().c_str());
}

// One part as the test bills it by hand: its quantity and the price list's price.
struct Billed {
    double qty = 0, price = 0;
};

class PlantOffers : public ShippedProgram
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

    // The panel's "Calcolo": the wizard's pages with Next, then Finish; the results window's
    // "Applica al progetto" applies the case.
    void CalculateAndApply()
    {
        CalculateFromPanel(
            Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
            [](results::ResultsDialog& dialog) { Click(dialog.OkButton()); });
        Step("the case applied");
    }

    // The panel's "Preventivo": the quote window's rows (code to quantity and price as shown), its
    // total, what it says under the grid; then the offer printed with its button.
    void QuoteAndPrint()
    {
        QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, 0, false,
                       [this](quoteui::QuoteDialog& dialog) {
                           wxGrid* grid = dialog.Grid();
                           for (int r = 0; r < grid->GetNumberRows(); ++r) {
                               if (QuoteRowColumns(grid, r) > 1)
                                   continue;
                               const std::string code = grid->GetCellValue(r, quoteui::kColCode).utf8_string();
                               EXPECT_EQ(shown.count(code), 0u) << code << " billed twice";
                               shown[code] = {Number(grid->GetCellValue(r, quoteui::kColQty)),
                                              Number(grid->GetCellValue(r, quoteui::kColPrice))};
                           }
                           auto* totalField = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1075));
                           ASSERT_NE(totalField, nullptr);
                           shownTotal = Number(totalField->GetValue());
                           findings = dialog.FindingsText()->IsShown()
                                          ? dialog.FindingsText()->GetLabel().ToStdWstring()
                                          : std::wstring();
                           auto* offer = dynamic_cast<wxButton*>(dialog.FindWindow(quoteui::ID_QUOTE_OFFER));
                           ASSERT_NE(offer, nullptr);
                           const size_t before = shell.files.size();
                           ASSERT_TRUE(Click(offer));
                           ASSERT_TRUE(Pump([&] { return shell.files.size() > before; }, 60000))
                               << "no offer was written";
                           offerPath = shell.files.back();
                           Step("the offer printed");
                           Click(FindById(&dialog, quoteui::ID_QUOTE_CLOSE));
                       });
    }

    // The quote window's rows and the printed offer against the parts billed by hand.
    void ExpectBilled(const std::map<std::string, Billed>& parts, double total)
    {
        EXPECT_EQ(shown.size(), parts.size());
        for (const auto& [code, part] : parts) {
            SCOPED_TRACE(code);
            ASSERT_EQ(shown.count(code), 1u) << "not billed";
            EXPECT_DOUBLE_EQ(shown.at(code).qty, part.qty);
            EXPECT_DOUBLE_EQ(shown.at(code).price, part.price);
        }
        EXPECT_NEAR(shownTotal, total, 0.005);
        EXPECT_EQ(findings, L"") << "the window names a part it could not price or count";
        ASSERT_FALSE(offerPath.empty());
        const rtftest::RtfDocument offer = rtftest::ParseRtf(ReadFileText(offerPath));
        ASSERT_TRUE(offer.ok) << offer.error;
        for (const auto& [code, part] : parts)
            EXPECT_NE(offer.text.find(code), std::string::npos) << code << " not in the offer";
        // The total as the offer prints it: two decimals, with or without the language's separators.
        char amount[32];
        std::snprintf(amount, sizeof amount, "%.2f", total);
        std::string italian = amount;
        italian.replace(italian.find('.'), 1, ",");
        if (italian.size() > 6)
            italian.insert(italian.size() - 6, ".");
        EXPECT_TRUE(offer.text.find(amount) != std::string::npos || offer.text.find(italian) != std::string::npos)
            << amount << " not in the offer\n"
            << offer.text;
    }

    ShellOpens shell;
    std::map<std::string, Billed> shown;
    double shownTotal = 0;
    std::wstring findings;
    std::string offerPath;
};

} // namespace

// The solar sample: after the calculation the applied case holds a field of 2 collectors (numColl1)
// and the circuit's pipes keep their lengths, DN 16 16 m and DN 20 3 m. By hand from the price list:
// 2 x 690.00 + 1 x 1190.00 + 1 x 420.00 (the circuit's one pump group) + 16 x 9.50 + 3 x 12.00 =
// 3178.00.
TEST_F(PlantOffers, TheSolarPlantIsBilledAsCalculated)
{
    SolarDoc* sub = OpenSample("SolarPlantFull.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateAndApply();
    int field = 0;
    for (SolarObject* item : sub->items)
        if (item->varsDbObj.Get(L"GROUP", L"") == L"SOLARCOLL")
            field = static_cast<int>(item->varsDbObj.GetFloat(L"numColl1", 0));
    ASSERT_EQ(field, 2) << "the applied case's field";
    QuoteAndPrint();
    ExpectBilled({{"FN-SOLISF20", {2, 690}},
                  {"FN-A300S1", {1, 1190}},
                  {"FN-GS212", {1, 420}},
                  {"FN-TS-016", {16, 9.5}},
                  {"FN-TS-020", {3, 12}}},
                 2 * 690 + 1190 + 420 + 16 * 9.5 + 3 * 12);
}

// The equation plant: its heat pump and back-up boiler billed beside its field of 2 collectors and
// its tank, with the maker's pump group for a tank of a plant that places none. By hand:
// 6350.00 + 1980.00 + 2 x 820.00 + 1190.00 + 420.00 = 11580.00.
TEST_F(PlantOffers, TheEquationPlantIsBilledWithEveryPart)
{
    SolarDoc* sub = OpenSample("EquationPlant.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateAndApply();
    QuoteAndPrint();
    ExpectBilled({{"FN-AEROS6", {1, 6350}},
                  {"FN-INTEGRA24", {1, 1980}},
                  {"FN-SOLISF25", {2, 820}},
                  {"FN-A300S1", {1, 1190}},
                  {"FN-GS212", {1, 420}}},
                 6350 + 1980 + 2 * 820 + 1190 + 420);
}
