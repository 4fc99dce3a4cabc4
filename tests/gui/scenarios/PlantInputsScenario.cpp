// What a designer gives a solar or an equation plant on its pages is what it is calculated and
// judged with, done with input events on the shipped program: water typed on the solar sample's
// fluid page in Aosta is warned of as a frost risk naming both temperatures; the equation sample's
// fluid page keeps its fraction row and takes the fraction typed to the engine; a collector dragged
// from the catalogue into a new solar plant faces south at 45 degrees on its page and in the
// calculation; a town the towns table lacks, typed on the building page, is refused naming it.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>
#include <regex>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace plant_inputs_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The text a form's cell shows (its number with its unit), as the designer reads it.
std::wstring Shown(GridFormWindow* form, const std::wstring& id)
{
    const GridCell* cell = form->Form().FindCell(id);
    return cell ? form->Form().Table().Text(cell->top, cell->left) : std::wstring(L"(no cell)");
}

bool RowHidden(GridFormWindow* form, const std::wstring& id)
{
    const GridCell* cell = form->Form().FindCell(id);
    return !cell || form->Form().Table().IsRowHidden(cell->top);
}

// The value of a line "name value" of the solar solver's input.
std::string SolverLine(const std::string& input, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(input, m, std::regex("(^|\n)" + name + " ([^\n]*)")))
        return m[2];
    return "";
}

// The Expr of the constant name in an equation engine's month file ("" when none).
std::wstring EngineConstant(const fs::path& file, const std::wstring& name)
{
    XmlTree tree;
    if (!tree.Load(file.wstring()))
        return L"";
    std::wstring expr;
    for (XmlNode* e = XmlNode::FirstChild(XmlNode::FindChild(tree.root, L"Constants")); e; e = XmlNode::Next(e))
        if (XmlNode::IsElement(e) && XmlNode::GetChildText(e, L"Name") == name)
            expr = XmlNode::GetChildText(e, L"Expr");
    tree.Free();
    return expr;
}

class PlantInputs : public ShippedProgram
{
  protected:
    // Presses "Calcolo"; on the first wizard page of kind the user does onPage, then goes on to
    // Finish; results runs inside the results window (it must end it).
    void CalculateWith(const std::wstring& kind, const std::function<void(WizardDialog&)>& onPage,
                       const std::function<void(results::ResultsDialog&)>& results)
    {
        guitest::CalculateFromPanel(
            Frame(), "Calcolo",
            [kind, onPage](WizardDialog& dialog) {
                bool done = false;
                NextToFinish(dialog, [&](WizardDialog& shown) {
                    if (!done && shown.CurrentPage() && shown.CurrentPage()->Kind() == kind) {
                        done = true;
                        onPage(shown);
                    }
                    return true;
                });
                EXPECT_TRUE(done) << "no page " << WideToUtf8(kind);
            },
            results);
    }
    // The results window's Note tab, as the designer reads it.
    static std::wstring Notes(results::ResultsDialog& dialog)
    {
        if (!ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()))
            return L"(no Note tab)";
        Step("the Note tab of the case");
        return dialog.CaseMessages()->GetValue().ToStdWstring();
    }
};

} // namespace

// The solar sample's house is in Aosta, whose design outdoor temperature is -10 degC. Water typed
// on its fluid page (0 % glycol; the circulation unit keeps its own 30 %) freezes at 0 degC, ten
// degrees above it: the page names the fluid to fill as water (not glycol at 0 %), the case is
// calculated with water, and the Note tab warns of the frost risk naming both temperatures, and of
// the fluid without glycol.
TEST_F(PlantInputs, WaterTypedOnTheFluidPageInAostaIsWarnedOfFrost)
{
    TovraDoc* doc = OpenFromStartDialog("SolarPlantFull.tovra");
    ASSERT_NE(doc, nullptr);
    Step("the solar sample open");
    std::wstring notes, freezing, filled;
    CalculateWith(
        L"Liquid",
        [&](WizardDialog& dialog) {
            GridFormWindow* form = dialog.CurrentGrid();
            const wxGridCellCoords at = FormCell(form, L"PERC_GLICO");
            ASSERT_TRUE(ClickGridCell(form, at.GetRow(), at.GetCol()));
            ASSERT_TRUE(RetypeCurrentCell(form, "0"));
            ASSERT_TRUE(Pump([&] { return Shown(form, L"T_FREEZ_CALC") == L"0.0 °C"; }, 3000))
                << WideToUtf8(Shown(form, L"T_FREEZ_CALC"));
            PumpFor(200);
            freezing = Shown(form, L"T_FREEZ_CALC");
            filled = Shown(form, L"FLUID_FILLED");
            Step("0 % glycol typed: water");
        },
        [&](results::ResultsDialog& dialog) {
            notes = Notes(dialog);
            Click(FindById(&dialog, wxID_CANCEL));
        });
    EXPECT_EQ(freezing, L"0.0 °C");
    EXPECT_EQ(filled, L"Acqua");
    EXPECT_NE(notes.find(L"Rischio di gelo: la temperatura di progetto di Aosta (-10.0 °C) è sotto il punto di "
                         L"congelamento del fluido (0.0 °C)."),
              std::wstring::npos)
        << WideToUtf8(notes);
    EXPECT_NE(notes.find(L"Fluido senza glicole: rischio di gelo"), std::wstring::npos) << WideToUtf8(notes);
}

// The equation sample's fluid, propylene glycol at 30 %: its fraction row stays on its page when
// clicked, and 50 typed into it shows on the page, and reaches the engine, as the mixture's liquid
// heat capacity at 50 % and 20 degC, with tau = 273.15 / 293.15:
//   (4.47642 + 0.60863 x 0.5 - 0.71497 tau - 1.93855 x 0.5 x tau + 0.47873 tau^2) x 1000
//   = 3627.0 J/(kg K)
// (3866.6 at the sample's 30 %), while its freezing point follows the item's curve to -33.5 degC.
TEST_F(PlantInputs, TheEquationFluidPageTakesTheFractionTypedToTheEngine)
{
    TovraDoc* doc = OpenFromStartDialog("EquationPlant.tovra");
    ASSERT_NE(doc, nullptr);
    SolarDoc* sub = doc->subProjects.front().get();
    Step("the equation sample open");
    bool rowStayed = false;
    std::wstring fraction, freezing, heatCapacity;
    CalculateWith(
        L"Liquid",
        [&](WizardDialog& dialog) {
            GridFormWindow* form = dialog.CurrentGrid();
            PumpFor(200);
            Step("the equation plant's fluid page");
            EXPECT_EQ(Shown(form, L"PERC_GLICO"), L"30 %");
            const wxGridCellCoords at = FormCell(form, L"PERC_GLICO");
            ASSERT_TRUE(ClickGridCell(form, at.GetRow(), at.GetCol()));
            PumpFor(200);
            EXPECT_FALSE(RowHidden(form, L"PERC_GLICO")) << "the fraction's row went away when clicked";
            ASSERT_TRUE(RetypeCurrentCell(form, "50"));
            ASSERT_TRUE(Pump([&] { return Shown(form, L"T_FREEZ_CALC") == L"-33.5 °C"; }, 3000))
                << WideToUtf8(Shown(form, L"T_FREEZ_CALC"));
            PumpFor(200);
            Step("50 % typed");
            rowStayed = !RowHidden(form, L"PERC_GLICO");
            fraction = Shown(form, L"PERC_GLICO");
            freezing = Shown(form, L"T_FREEZ_CALC");
            heatCapacity = Shown(form, L"HEATCAP_CALC");
        },
        [&](results::ResultsDialog& dialog) { Click(FindById(&dialog, wxID_CANCEL)); });
    EXPECT_TRUE(rowStayed);
    EXPECT_EQ(fraction, L"50 %");
    EXPECT_EQ(freezing, L"-33.5 °C");
    const double tau = 273.15 / 293.15, x = 0.5;
    const double cp = (4.47642 + 0.60863 * x - 0.71497 * tau - 1.93855 * x * tau + 0.47873 * tau * tau) * 1000;
    // The page shows it to its last decimal (half a unit of it), the engine gets it.
    const std::string shownCp = WideToUtf8(heatCapacity);
    const size_t point = shownCp.find('.'), digits = shownCp.find_first_not_of("-0123456789.");
    const int decimals = point == std::string::npos
                             ? 0
                             : static_cast<int>((digits == std::string::npos ? shownCp.size() : digits) - point - 1);
    EXPECT_NEAR(std::atof(shownCp.c_str()), cp, 0.5 * std::pow(10.0, -decimals) + 1e-9)
        << "the fluid page shows " << shownCp;
    const std::wstring cpgl = EngineConstant(ExchangeFile("solarCalc_RISC_M0.xml"), L"CPGL");
    EXPECT_NEAR(std::wcstod(cpgl.c_str(), nullptr), cp, 0.5) << WideToUtf8(cpgl);
    ASSERT_FALSE(sub->resultMaps.empty());
    EXPECT_EQ(Vars(*sub->resultMaps[0].Find(0)).Get(L"CALC_DRIVER_ERROR", L""), L"");
}

// A collector dragged from the catalogue tree into a new solar plant (with a store) faces south at
// 45 degrees: its page shows it, and the solver receives twelve monthly tilts of 45 and azimuths
// of 0. Lying flat, typed on the same page, the same collectors give a hot-water fraction well
// below (more than five points).
TEST_F(PlantInputs, ACollectorDroppedFromTheCatalogueIsCalculatedAtItsTilt)
{
    TovraDoc* doc = NewFromStartDialog("Solare", "Impianto solare");
    ASSERT_NE(doc, nullptr);
    SolarDoc& sub = *doc->subProjects.front();
    Step("the new solar plant");
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
    SolarObject* collector =
        PlaceFromTree(Frame(), {"Collettori solari", "Collettori solari"}, sub, nullptr, "the collector");
    ASSERT_NE(collector, nullptr);
    ASSERT_NE(PlaceFromTree(Frame(), {"Accumuli", "Accumuli a un serpentino"}, sub, nullptr, "the store"), nullptr);
    Step("the collector and the store placed");
    ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(Frame()), 8, true);

    std::wstring tilt, azimuth, compass;
    double atItsTilt = -1, flat = -1;
    CalculateWith(
        L"SolarColl",
        [&](WizardDialog& dialog) {
            GridFormWindow* form = dialog.CurrentGrid();
            PumpFor(200);
            Step("the collector's page as placed");
            tilt = Shown(form, L"inclinazColl1");
            azimuth = Shown(form, L"supAngAzim1");
            compass = Shown(form, L"supOrientamento1");
        },
        [&](results::ResultsDialog& dialog) {
            ASSERT_FALSE(dialog.ResultGrids().empty());
            atItsTilt = std::atof(WideToUtf8(dialog.ResultGrids()[0]->Form().GetValue(L"FacsY")).c_str());
            Click(FindById(&dialog, wxID_CANCEL));
        });
    EXPECT_EQ(std::atof(WideToUtf8(tilt).c_str()), 45.0) << WideToUtf8(tilt);
    EXPECT_EQ(std::atof(WideToUtf8(azimuth).c_str()), 0.0) << WideToUtf8(azimuth);
    EXPECT_EQ(compass, L"SUD");
    const std::string input = ReadFileText(ExchangeFile("solarCalc.in"));
    EXPECT_EQ(SolverLine(input, "plBeta"), "45 45 45 45 45 45 45 45 45 45 45 45  ") << input.size();
    EXPECT_EQ(SolverLine(input, "plGamma"), "0 0 0 0 0 0 0 0 0 0 0 0  ");
    EXPECT_GT(atItsTilt, 0.0);

    CalculateWith(
        L"SolarColl",
        [&](WizardDialog& dialog) {
            ASSERT_TRUE(TypeInFormCell(dialog.CurrentGrid(), L"inclinazColl1", "0"));
            PumpFor(200);
            Step("the collector laid flat");
        },
        [&](results::ResultsDialog& dialog) {
            flat = std::atof(WideToUtf8(dialog.ResultGrids()[0]->Form().GetValue(L"FacsY")).c_str());
            Click(FindById(&dialog, wxID_CANCEL));
        });
    EXPECT_EQ(SolverLine(ReadFileText(ExchangeFile("solarCalc.in")), "plBeta"), "0 0 0 0 0 0 0 0 0 0 0 0  ");
    EXPECT_LT(flat, atItsTilt - 5.0) << "flat " << flat << " %, at 45 degrees " << atItsTilt << " %";
}

// A town the towns table lacks, typed on the solar sample's building page: the page says in one
// sentence that the town has no known climate and stays; the building keeps its town and climate,
// and nothing is calculated.
TEST_F(PlantInputs, ATownTheTableLacksIsRefusedOnTheBuildingPage)
{
    TovraDoc* doc = OpenFromStartDialog("SolarPlantFull.tovra");
    ASSERT_NE(doc, nullptr);
    SolarDoc* sub = doc->subProjects.front().get();
    Step("the solar sample open");
    const std::wstring sentence = L"Il comune Lauria (Italia) non è nella tabella dei comuni: il suo clima non è noto. "
                                  L"Scegliere un comune dell'elenco.";
    std::wstring status, kindAfter;
    const SeenDialog wizard = WhenDialogShows<WizardDialog>([&](WizardDialog& dialog) {
        const bool reached = NextToTheLastPage(dialog, [&](WizardDialog& shown) {
            if (!shown.CurrentPage() || shown.CurrentPage()->Kind() != L"Building")
                return true;
            GridFormWindow* form = shown.CurrentGrid();
            EXPECT_TRUE(TypeInFormCell(form, L"town", "Lauria"));
            PumpFor(200);
            Step("a town typed that the table lacks");
            const SeenDialog box = WhenMessageBoxShows(
                sentence, wxID_OK, [](const wxRect&) { Step("the page says the town has no climate"); });
            EXPECT_TRUE(Click(shown.NextButton()));
            EXPECT_TRUE(Pump([&] { return box->ended; }, 10000)) << "no message";
            PumpFor(300);
            EXPECT_TRUE(shown.IsShownOnScreen()) << "the wizard went away";
            // Without a window manager the closed message box leaves the main window above the
            // wizard; a window manager keeps the modal wizard on top: raised as it would be.
            shown.Raise();
            PumpFor(200);
            Step("the building page stays, its status saying why");
            status = shown.StatusLine()->GetLabel().ToStdWstring();
            kindAfter = shown.CurrentPage() ? shown.CurrentPage()->Kind() : L"";
            return false;
        });
        EXPECT_TRUE(reached);
        // The designer gives up with "Annulla" on the wizard, on top again.
        wxWindow* cancel = FindById(&dialog, wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->GetLabel().utf8_string(), "Annulla");
        EXPECT_TRUE(Click(cancel));
    });
    ASSERT_TRUE(ClickListItem(ShownProjectPanel(Frame())->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return wizard->ended; }, 60000)) << "Annulla did not close the wizard";
    EXPECT_EQ(kindAfter, L"Building") << "the page was left";
    EXPECT_NE(status.find(L"Lauria"), std::wstring::npos) << WideToUtf8(status);
    std::vector<SolarObject*> buildings;
    SolarDoc::FindObjectsByVar(sub, L"GROUP", L"BUILDING", buildings, true);
    ASSERT_EQ(buildings.size(), 1u);
    EXPECT_EQ(buildings[0]->varsDbObj.Get(L"town", L""), L"Aosta");
    EXPECT_TRUE(sub->resultMaps.empty());
}

} // namespace plant_inputs_scenario
