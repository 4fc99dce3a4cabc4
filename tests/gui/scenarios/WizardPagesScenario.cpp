// What a designer sets on the calculation wizard's pages reaches the calculation, on the shipped
// samples, with input events only: the heat-transfer fluid of the solar sample (a fraction typed,
// another item picked) down to the solar solver's input, the hot-water target the collector field
// is sized for, a chimney module of the catalogue tree with its own page, a second module
// stacked on the chimney refused in the designer's words, the project wizard's province list
// picked with the mouse, its buttons left where they were, and results older than a design changed
// since not shown until the design is calculated again.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/maths/Geometry.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/DesignViewPoints.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/registers/ProjectWizard.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The value of a line "name value" of the solar solver's input (its first word after the name).
std::string SolverLine(const std::string& input, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(input, m, std::regex("(^|\n)" + name + "\\s+([^\n]*)")))
        return m[2];
    return "";
}

class WizardPagesDay : public ShippedProgram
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

    // Presses "Calcolo"; on the wizard page of kind the user does onPage, then goes on to Finish;
    // results runs inside the results window (it must end it).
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

    std::string SolverInput() { return ReadFileText(ExchangeFile("solarCalc.in")); }
};

// The text a form's cell shows (its number with its unit), as the designer reads it.
std::wstring Shown(GridFormWindow* form, const std::wstring& id)
{
    const GridCell* cell = form->Form().FindCell(id);
    return cell ? form->Form().Table().Text(cell->top, cell->left) : std::wstring(L"(no cell)");
}

// The fluid page of the solar sample (propylene glycol 30 %, freezing at -13 C). A fraction of 50 %
// typed brings the mixture at 50 %: its freezing point on the item's curve, 239.65 K (-33.5 C), its
// boiling point 378.65 K (105.5 C), and the density of the mixture formula at 20 C, with
// tau = 273.15 / 293.15: 508.4111 - 182.4082 x 0.5 + 965.7651 tau + 280.29105 x 0.5 tau
// - 472.2251 tau^2 = 1037.7 kg/m3. The page, its title, the solar solver's input and the report
// name the fluid as the installer fills it, "Glicole propilenico al 50 %", never by its item's
// "30%". The 40 % item picked then shows what 40 typed would: the same formula at 0.4, 1029.8
// kg/m3, and -21 C (252.15 K). Each time the solver receives what the page showed, and the project
// keeps one fluid: name, fraction and figures of the same item.
TEST_F(WizardPagesDay, TheFluidPageTakesTheFractionTypedAndTheItemPickedToTheSolver)
{
    SolarDoc* sub = OpenSample("SolarPlantFull.tovra");
    ASSERT_NE(sub, nullptr);
    const double tau = 273.15 / 293.15;
    const auto density = [&](double x) {
        return 508.4111 - 182.4082 * x + 965.7651 * tau + 280.29105 * x * tau - 472.2251 * tau * tau;
    };

    std::wstring shownFreezing, shownDensity, shownFraction, shownName, shownSource, shownTitle;
    std::string report; // the RTF as written (its own 8-bit code page)
    CalculateWith(
        L"Liquid",
        [&](WizardDialog& dialog) {
            GridFormWindow* form = dialog.CurrentGrid();
            PumpFor(200);
            Step("the fluid page as the sample holds it");
            EXPECT_EQ(Shown(form, L"T_FREEZ_CALC"), L"-13.0 °C");
            EXPECT_EQ(Shown(form, L"PERC_GLICO"), L"30 %");
            EXPECT_EQ(Shown(form, L"FLUID_FILLED"), L"Glicole propilenico al 30 %");
            // The cell's editor opened (F2), its text replaced.
            const wxGridCellCoords at = FormCell(form, L"PERC_GLICO");
            ASSERT_TRUE(ClickGridCell(form, at.GetRow(), at.GetCol()));
            ASSERT_TRUE(RetypeCurrentCell(form, "50"));
            ASSERT_TRUE(Pump([&] { return Shown(form, L"T_FREEZ_CALC") != L"-13.0 °C"; }, 3000))
                << "the freezing point did not follow the fraction";
            PumpFor(300);
            Step("50 % typed: the mixture's figures and its name");
            shownFraction = Shown(form, L"PERC_GLICO");
            shownFreezing = Shown(form, L"T_FREEZ_CALC");
            shownDensity = Shown(form, L"DENSITY_CALC");
            shownName = Shown(form, L"FLUID_FILLED");
            shownSource = Shown(form, L"PROPERTY_SOURCE");
            shownTitle = dialog.TitleLine()->GetLabel().ToStdWstring();
            const GridCell* fraction = form->Form().FindCell(L"PERC_GLICO");
            EXPECT_FALSE(form->Form().Table().IsRowHidden(fraction->top)) << "the fraction's row was hidden";
        },
        [&](results::ResultsDialog& dialog) {
            // The report of the case: its button in the summary's first row.
            CGridWnd& summary = dialog.Summary()->Form();
            const GridCell* button = nullptr;
            for (const auto& cell : summary.cells)
                if (cell->attributes.texts[GA_ID].rfind(L"idRELAZ_", 0) == 0)
                    button = cell.get();
            ASSERT_NE(button, nullptr) << "no report button";
            std::wstring opened;
            dialog.openDocument = [&](const std::wstring& path) { opened = path; };
            ASSERT_TRUE(ClickGridCell(dialog.Summary(), button->top, button->left));
            ASSERT_TRUE(Pump([&] { return !opened.empty(); }, 30000)) << "no report written";
            Step("the report written");
            report = ReadFileText(fs::path(WideToUtf8(opened)));
            Click(FindById(&dialog, wxID_CANCEL));
        });
    EXPECT_EQ(shownFraction, L"50 %");
    EXPECT_EQ(shownFreezing, L"-33.5 °C");
    EXPECT_NEAR(std::atof(WideToUtf8(shownDensity).c_str()), density(0.5), 0.1);
    EXPECT_EQ(shownName, L"Glicole propilenico al 50 %");
    EXPECT_EQ(shownSource.rfind(L"Legge della miscela a 20 °C, per ogni frazione", 0), 0u) << WideToUtf8(shownSource);
    EXPECT_NE(shownTitle.find(L"Glicole propilenico al 50 %"), std::wstring::npos) << WideToUtf8(shownTitle);
    EXPECT_EQ(shownTitle.find(L"30"), std::wstring::npos) << WideToUtf8(shownTitle);
    std::string input = SolverInput();
    EXPECT_EQ(SolverLine(input, "liqDesc"), "Glicole propilenico al 50 %");
    EXPECT_NEAR(std::atof(SolverLine(input, "liqTfreezing").c_str()), 239.65, 0.01) << input.size();
    EXPECT_NEAR(std::atof(SolverLine(input, "liqTboiling").c_str()), 378.65, 0.01);
    EXPECT_NEAR(std::atof(SolverLine(input, "liqDensity").c_str()), density(0.5), 0.1);
    // The report's fluid section: the fluid as it is filled, and its freezing point at 50 %.
    EXPECT_NE(report.find("Glicole propilenico al 50 %"), std::string::npos);
    EXPECT_EQ(report.find("Glicole propilenico 30%"), std::string::npos);
    EXPECT_NE(report.find("-33.5"), std::string::npos);
    std::vector<SolarObject*> fluids;
    SolarDoc::FindObjectsByVar(sub, L"GROUP", L"LIQUID", fluids, true);
    ASSERT_EQ(fluids.size(), 1u);
    Vars& fluid = fluids[0]->varsDbObj;
    EXPECT_NEAR(fluid.GetFloat(L"PERC_GLICO", 0), 0.5f, 1e-6f);
    EXPECT_NEAR(fluid.GetFloat(L"T_FREEZ_CALC", 0), 239.65f, 0.01f);

    CalculateWith(
        L"Liquid",
        [&](WizardDialog& dialog) {
            GridFormWindow* form = dialog.CurrentGrid();
            ASSERT_TRUE(ChooseInFormCell(form, L"NAME", "Glicole propilenico 40%"));
            ASSERT_TRUE(Pump([&] { return Shown(form, L"T_FREEZ_CALC") == L"-21.0 °C"; }, 3000))
                << "the 40 % item's freezing point did not come: " << WideToUtf8(Shown(form, L"T_FREEZ_CALC"));
            PumpFor(300);
            Step("the 40 % item picked: the mixture's figures at 40 %");
            shownDensity = Shown(form, L"DENSITY_CALC");
            shownFraction = Shown(form, L"PERC_GLICO");
            shownName = Shown(form, L"FLUID_FILLED");
        },
        [](results::ResultsDialog& dialog) { Click(FindById(&dialog, wxID_CANCEL)); });
    EXPECT_NEAR(std::atof(WideToUtf8(shownDensity).c_str()), density(0.4), 0.1);
    EXPECT_EQ(shownFraction, L"40 %");
    EXPECT_EQ(shownName, L"Glicole propilenico al 40 %");
    input = SolverInput();
    EXPECT_EQ(SolverLine(input, "liqDesc"), "Glicole propilenico al 40 %");
    EXPECT_NEAR(std::atof(SolverLine(input, "liqTfreezing").c_str()), 252.15, 0.01);
    EXPECT_NEAR(std::atof(SolverLine(input, "liqDensity").c_str()), density(0.4), 0.1);
    EXPECT_EQ(fluid.Get(L"NAME", L""), L"Glicole propilenico 40%");
    EXPECT_EQ(fluid.Get(L"NAME.ENG", L""), L"Propylene glycol 40%");
    EXPECT_NEAR(fluid.GetFloat(L"PERC_GLICO", 0), 0.4f, 1e-6f);
    EXPECT_NEAR(fluid.GetFloat(L"T_FREEZ_CALC", 0), 252.15f, 0.01f);
}

// A target of 86 % typed on the hot-water page of the solar sample. The sample's store, a 300 L
// model of the designer's that the calculation does not change, stays within the f-chart method's
// range (at least 37.5 L per m2 of collector) with four collectors at most: 300 / (37.5 x 1.85) =
// 4.3; a fifth would leave 32.4 L/m2. The sizing stops there: the window shows the case of four
// collectors with the red cross of a target not met, its status line says which bound stopped
// it, and the Note tab says everything in the program's language.
TEST_F(WizardPagesDay, TheSolarSampleIsSizedForEightySixPerCent)
{
    SolarDoc* sub = OpenSample("SolarPlantFull.tovra");
    ASSERT_NE(sub, nullptr);
    std::vector<std::string> row;
    std::wstring status, notes;
    CalculateWith(
        L"Acs",
        [](WizardDialog& dialog) {
            GridFormWindow* form = dialog.CurrentGrid();
            ASSERT_TRUE(TypeInFormCell(form, L"frazioneF", "86"));
            PumpFor(200);
            Step("the hot-water target 86 %");
        },
        [&](results::ResultsDialog& dialog) {
            CGridWnd& summary = dialog.Summary()->Form();
            for (int c = 0; c < summary.Table().ColCount(); ++c)
                row.push_back(WideToUtf8(summary.Table().Text(1, c)));
            wxString label = dialog.StatusLine()->GetLabel();
            label.Replace("\n", " ");
            status = label.ToStdWstring();
            Step("the case sized for 86 %");
            ASSERT_TRUE(ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()));
            notes = dialog.CaseMessages()->GetValue().ToStdWstring();
            Step("the Note tab of the case");
            Click(FindById(&dialog, wxID_CANCEL));
        });
    std::string joined;
    for (const std::string& cell : row)
        joined += cell + "|";
    // Case, verdict, collector, count, area, tank, volumes, solar share of the hot water.
    ASSERT_GE(row.size(), 9u) << joined;
    EXPECT_EQ(row[2], "\u2718") << joined;
    EXPECT_EQ(row[4], "4") << joined;
    EXPECT_LT(std::atof(row[8].c_str()), 86.0) << joined;
    const std::wstring bound = L"4 collettori, il massimo con cui l'accumulo di 300 l resta nel campo del metodo f-chart";
    EXPECT_NE(notes.find(bound), std::wstring::npos) << WideToUtf8(notes);
    EXPECT_NE(status.find(L"86"), std::wstring::npos) << WideToUtf8(status);
    for (const wchar_t* english : {L"the ", L" load", L"outside the", L"is taken"})
        EXPECT_EQ(notes.find(english), std::wstring::npos) << WideToUtf8(english) << " in " << WideToUtf8(notes);
    ASSERT_FALSE(sub->resultMaps.empty());
    Vars project(*sub->resultMaps[0].Find(0));
    EXPECT_EQ(project.Get(L"CALC_DRIVER_ERROR", L""), L"");
    EXPECT_LT(project.GetFloat(L"FPrimRinnacsY", 0), 0.86f);
}

// The equation plant's calculation aims at no renewable share: its hot-water page, the solar
// plant's page of the same kind, shows every row the equation engine reads (users, daily volume,
// temperatures) and no target; the solar sample's page shows its target (the test above types one).
TEST_F(WizardPagesDay, TheEquationPlantsHotWaterPageAsksForNoTarget)
{
    SolarDoc* sub = OpenSample("EquationPlant.tovra");
    ASSERT_NE(sub, nullptr);
    bool targetShown = true;
    std::vector<std::wstring> asked;
    CalculateWith(
        L"Acs",
        [&](WizardDialog& dialog) {
            GridFormWindow* form = dialog.CurrentGrid();
            PumpFor(200);
            Step("the equation plant's hot-water page");
            const wxGridCellCoords target = FormCell(form, L"frazioneF");
            ASSERT_NE(target.GetRow(), -1);
            targetShown = form->IsRowShown(target.GetRow());
            for (const wchar_t* id : {L"numPersone", L"GG_LOADTOT", L"tempACS", L"tempAfredda"}) {
                const wxGridCellCoords cell = FormCell(form, id);
                if (cell.GetRow() != -1 && form->IsRowShown(cell.GetRow()))
                    asked.push_back(id);
            }
        },
        [&](results::ResultsDialog& dialog) { Click(FindById(&dialog, wxID_CANCEL)); });
    EXPECT_FALSE(targetShown) << "the equation plant's page asks for a renewable target";
    EXPECT_EQ(asked.size(), 4u) << "a row the equation engine reads is not shown";
}

// The flue sample's pages say in words what the catalogue holds as codes: the boiler's type, the
// fuel's physical state and composition (pure methane); the building's ventilation opening reads
// in cm². Passing the pages keeps the codes the calculation compares.
TEST_F(WizardPagesDay, TheFluePagesShowTheCataloguesCodesInWords)
{
    SolarDoc* sub = OpenSample("FlueSystemFull.tovra");
    ASSERT_NE(sub, nullptr);
    std::map<std::wstring, std::wstring> shown; // cell -> text shown
    guitest::CalculateFromPanel(
        Frame(), "Calcolo",
        [&](WizardDialog& dialog) {
            NextToFinish(dialog, [&](WizardDialog& page) {
                const std::wstring kind = page.CurrentPage() ? page.CurrentPage()->Kind() : L"";
                GridFormWindow* form = page.CurrentGrid();
                for (const wchar_t* id : {L"TIPOLOGY", L"STATO", L"FRACTION", L"VENTILATION_AREA"})
                    if (form && form->Form().FindCell(id))
                        shown[id] = Shown(form, id);
                if (kind == L"Boiler" || kind == L"Fuel") {
                    PumpFor(200);
                    Step("the " + WideToUtf8(kind) + " page in words");
                }
                return true;
            });
        },
        [](results::ResultsDialog& dialog) { Click(FindById(&dialog, wxID_CANCEL)); });
    EXPECT_EQ(shown[L"TIPOLOGY"], L"apparecchio di tipo B (aria comburente dal locale)");
    EXPECT_EQ(shown[L"STATO"], L"gassoso");
    EXPECT_EQ(shown[L"FRACTION"], L"metano 100 %");
    EXPECT_TRUE(shown[L"VENTILATION_AREA"].ends_with(L" cm\u00b2")) << WideToUtf8(shown[L"VENTILATION_AREA"]);
    std::vector<SolarObject*> boilers, fuels;
    SolarDoc::FindObjectsByVar(sub, L"GROUP", L"PYRX_BOILER", boilers, true);
    SolarDoc::FindObjectsByVar(sub, L"GROUP", L"PYRX_FUEL", fuels, true);
    ASSERT_EQ(boilers.size(), 1u);
    ASSERT_EQ(fuels.size(), 1u);
    EXPECT_EQ(boilers[0]->varsDbObj.Get(L"TIPOLOGY", L""), L"BOILERS_B");
    EXPECT_EQ(fuels[0]->varsDbObj.Get(L"STATO", L""), L"GAS");
    EXPECT_EQ(fuels[0]->varsDbObj.Get(L"FRACTION", L""), L"(CH4,100)");
}

// The first free connection point of the item of group that stands lowest (low) or highest; null
// when none. The group is the design's (a placed item holds no values of its own until its page
// is passed).
Connection* FreePointAt(SolarDoc& sub, const std::wstring& group, bool low)
{
    Connection* best = nullptr;
    for (SolarObject* item : sub.items) {
        if (!item->object || item->object->vars.Get(L"GROUP", L"") != group)
            continue;
        for (Connection& c : item->object->connections)
            if (!c.joint && (!best || (low ? FramePosition(c.world).y < FramePosition(best->world).y
                                           : FramePosition(c.world).y > FramePosition(best->world).y)))
                best = &c;
    }
    return best;
}

Connection* FreePointOf(SolarDoc& sub, const std::wstring& group, int index)
{
    for (SolarObject* item : sub.items) {
        if (!item->object || item->object->vars.Get(L"GROUP", L"") != group)
            continue;
        if (index < static_cast<int>(item->object->connections.size()) &&
            !item->object->connections[static_cast<size_t>(index)].joint)
            return &item->object->connections[static_cast<size_t>(index)];
    }
    return nullptr;
}

// A new flue project from the model, its chimney built of the tree's "Moduli di camino" (the
// module whose page the catalogue had not) and a shaft from "Cavedi": each chimney item shows its
// own page, with its model, height, diameters, wall and insulation and the note that the
// calculation uses the page's lengths. Calculated, the results name the module in the summary's
// "Camino" cell and in the element rows.
TEST_F(WizardPagesDay, EveryChimneyItemOfTheTreeHasItsPageAndItsName)
{
    TovraDoc* doc = NewFromStartDialog("Camini", "Impianto fumario");
    ASSERT_NE(doc, nullptr);
    SolarDoc& sub = *doc->subProjects.front();
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
    Step("the catalogue tree");
    MainFrame* frame = Frame();
    ASSERT_TRUE(PlaceFromTree(frame, {"Generatori di calore", "Caldaie"}, sub, nullptr, "the boiler"));
    ASSERT_TRUE(PlaceFromTree(frame, {"Canali da fumo", "Canali da fumo"}, sub, FreePointOf(sub, L"PYRX_BOILER", 0),
                              "the connecting pipe"));
    ASSERT_TRUE(PlaceFromTree(frame, {"Camini", "Moduli di camino"}, sub, FreePointOf(sub, L"PYRX_CONN_PIPE", 1),
                              "the chimney module", 3));
    ASSERT_TRUE(PlaceFromTree(frame, {"Basi", "Basi di camino"}, sub, FreePointAt(sub, L"PYRX_CHIMNEY", true), "the base"));
    ASSERT_TRUE(PlaceFromTree(frame, {"Terminali", "Terminali di camino"}, sub, FreePointAt(sub, L"PYRX_CHIMNEY", false),
                              "the terminal"));
    ASSERT_TRUE(PlaceFromTree(frame, {"Cavedi", "Cavedio"}, sub, nullptr, "the shaft"));
    Step("the flue with its module and shaft");

    ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(frame), 8, true);
    std::map<std::wstring, std::wstring> pages; // page kind -> the title it shows
    std::wstring moduleName;
    guitest::CalculateFromPanel(
        frame, "Calcolo",
        [&](WizardDialog& dialog) {
            NextToFinish(dialog, [&](WizardDialog& shown) {
                WizardPage* page = shown.CurrentPage();
                const std::wstring kind = page ? page->Kind() : L"";
                if (kind == L"Chimney" || kind == L"Shaft") {
                    CGridWnd& grid = shown.CurrentGrid()->Form();
                    pages[kind] = shown.TitleLine()->GetLabel().ToStdWstring();
                    EXPECT_FALSE(grid.GetValue(L"NAME").empty()) << WideToUtf8(kind);
                    if (kind == L"Chimney") {
                        moduleName = grid.GetValue(L"NAME");
                        for (const wchar_t* id : {L"ALTEZZA", L"DIAM_INT", L"DIAM_EXT", L"WALL", L"RT"})
                            EXPECT_FALSE(grid.GetValue(id).empty()) << WideToUtf8(id);
                        EXPECT_EQ(Shown(shown.CurrentGrid(), L"ALTEZZA"), L"3.00 m");
                    }
                    PumpFor(200);
                    Step("the " + WideToUtf8(kind) + " page");
                }
                return true;
            });
        },
        [&](results::ResultsDialog& dialog) {
            CGridWnd& summary = dialog.Summary()->Form();
            std::string row;
            for (int c = 0; c < summary.Table().ColCount(); ++c)
                row += WideToUtf8(summary.Table().Text(1, c)) + "|";
            EXPECT_NE(row.find(WideToUtf8(moduleName)), std::string::npos) << row;
            Click(FindById(&dialog, wxID_CANCEL));
        });
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_FALSE(pages[L"Chimney"].empty());
    EXPECT_FALSE(pages[L"Shaft"].empty());
    EXPECT_NE(moduleName.find(L"Camino"), std::wstring::npos) << WideToUtf8(moduleName);
}

// The full flue sample calculated and its case applied, then a second chimney module set beside
// its one (one appliance): the calculation takes one chimney segment per floor of appliances, and
// the results window says so whole, in Italian, on a line of its own: the rule, the modules and the
// appliance it counted (with their numbers) and what to do instead, never the library's cut short
// code. The refused case shows nothing of the run applied before (its verdict, its pressure check,
// a temperature of 0 K): its row says the calculation failed, offers no report, and "Applica al
// progetto" is off.
TEST_F(WizardPagesDay, ASecondChimneyModuleIsRefusedNamingTheRuleAndTheObjects)
{
    SolarDoc* sub = OpenSample("FlueSystemFull.tovra");
    ASSERT_NE(sub, nullptr);
    std::wstring checkBefore;
    guitest::CalculateFromPanel(
        Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
        [&](results::ResultsDialog& dialog) {
            checkBefore = dialog.Summary()->Form().Table().Text(1, 6);
            Step("the sample's results");
            ASSERT_TRUE(dialog.OkButton()->IsEnabled());
            Click(dialog.OkButton());
        });
    ASSERT_NE(checkBefore.find(L'<'), std::wstring::npos) << "no pressure check: " << WideToUtf8(checkBefore);
    ASSERT_EQ(sub->projectVars.Get(L"VER_GLOBALE", L""), L"SI") << "the case was not applied";

    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
    SolarObject* second = PlaceFromTree(Frame(), {"Camini", "Moduli di camino"}, *sub, nullptr, "the second module");
    ASSERT_NE(second, nullptr);
    Step("a second module in the design");
    ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(Frame()), 8, true);
    std::string message;
    bool whole = false;
    bool applyOn = true;
    std::vector<std::wstring> row;
    bool reportOffered = true;
    guitest::CalculateFromPanel(
        Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
        [&](results::ResultsDialog& dialog) {
            PumpFor(300);
            Step("the refusal said whole");
            wxStaticText* line = dialog.NoteLine();
            message = line->GetLabel().utf8_string();
            // Shown, and as wide as the window lets it be: wrapped, not cut.
            whole = line->IsShownOnScreen() && line->GetSize().x <= dialog.GetClientSize().x;
            applyOn = dialog.OkButton()->IsEnabled();
            const GridTable& summary = dialog.Summary()->Form().Table();
            for (int c = 2; c <= summary.ColCount(); ++c)
                row.push_back(summary.Text(1, c));
            reportOffered = dialog.Summary()->Form().FindCell(L"idRELAZ_Fumi") != nullptr;
            Click(FindById(&dialog, wxID_CANCEL));
        });
    EXPECT_TRUE(whole);
    EXPECT_FALSE(applyOn) << "the refused case can be applied";
    EXPECT_FALSE(reportOffered) << "a report is offered for the refused case";
    ASSERT_GE(row.size(), 2u);
    EXPECT_EQ(row[0], L"\u2718") << "the verdict is not the cross";
    EXPECT_EQ(row[1], L"Calcolo non riuscito");
    for (size_t c = 2; c < row.size(); ++c) {
        EXPECT_EQ(row[c].find(L"<("), std::wstring::npos) << "the earlier run's check shows: " << WideToUtf8(row[c]);
        EXPECT_EQ(row[c].find(L"-273"), std::wstring::npos) << "a temperature of 0 K shows";
        EXPECT_EQ(Trim(row[c]), L"") << "column " << c + 2 << " shows " << WideToUtf8(row[c]);
    }
    // The label is wrapped to the window: its lines read as one text.
    std::replace(message.begin(), message.end(), '\n', ' ');
    EXPECT_NE(message.find("Il calcolo considera un tratto di camino per ogni piano di apparecchi"), std::string::npos)
        << message;
    EXPECT_NE(message.find("Il progetto ha 2 moduli di camino"), std::string::npos) << message;
    EXPECT_NE(message.find("e 1 apparecchio ("), std::string::npos) << message;
    EXPECT_NE(message.find("[" + std::to_string(second->id) + "]"), std::string::npos) << message;
    EXPECT_NE(message.find("invece di sovrapporre più moduli."), std::string::npos) << message;
    EXPECT_EQ(message.find("SetSolutore"), std::string::npos) << message;
    // The applied case stays as it was.
    EXPECT_EQ(sub->projectVars.Get(L"VER_GLOBALE", L""), L"SI");
}

// The texts of a form's cells that do not fit their cells as the form draws them (a label or a
// button caption cut at its end): "text (needs n px, has m px)" each.
std::vector<std::string> CutTexts(GridFormWindow* form)
{
    std::vector<std::string> cut;
    wxClientDC dc(form);
    const int right = form->GetClientSize().x;
    for (int r = 0; r < form->GetNumberRows(); ++r)
        for (int c = 0; c < form->GetNumberCols(); ++c) {
            if (form->GetColSize(c) == 0 || form->GetRowSize(r) == 0)
                continue;
            const wxString text = form->GetCellValue(r, c);
            if (text.empty())
                continue;
            int rows = 1, cols = 1;
            form->GetCellSize(r, c, &rows, &cols);
            if (rows < 1 || cols < 1)
                continue; // covered by another cell
            const wxRect cell = form->CellToRect(r, c);
            dc.SetFont(form->GetCellFont(r, c));
            const int need = dc.GetTextExtent(text).x + 4;
            // The cell's width on the screen: what lies past the window's right edge is not seen.
            const int shown =
                std::min(cell.GetRight() + form->GetRowLabelSize(), right) - cell.GetLeft() - form->GetRowLabelSize();
            if (need > shown)
                cut.push_back(text.utf8_string() + " (needs " + std::to_string(need) + " px, has " +
                              std::to_string(shown) + " px)");
        }
    return cut;
}

// Whether a wizard's button is shown, lies whole inside the wizard and is not covered by its
// current page (a page laid over the buttons hides them as surely as a button out of the window).
bool InSight(wxWizard* wizard, int id)
{
    wxWindow* button =
        FindWindowIf(wizard, [id](wxWindow* w) { return w->GetId() == id && dynamic_cast<wxButton*>(w); });
    if (!button || !button->IsShownOnScreen() || !wizard->GetCurrentPage())
        return false;
    const wxRect shown(wizard->GetScreenPosition(), wizard->GetSize());
    const wxRect place(button->GetScreenPosition(), button->GetSize());
    const wxRect page(wizard->GetCurrentPage()->GetScreenPosition(), wizard->GetCurrentPage()->GetSize());
    return shown.Contains(place) && !page.Intersects(place);
}

// The project wizard's building page: the province list opened and TO picked with the mouse, the
// wizard's buttons stay in sight throughout and Finish ends it. The calculation wizard's building
// page then shows one place, the project's as the wizard left it (Torino, province TO), where the
// sample's building stood in Milano: the place is entered once and the calculation reads it.
TEST_F(WizardPagesDay, TheProvinceListLeavesTheProjectWizardsButtonsAndThePlaceIsOne)
{
    SolarDoc* sub = OpenSample("FlueSystemFull.tovra");
    ASSERT_NE(sub, nullptr);
    auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
    ASSERT_NE(panel, nullptr);
    const SeenDialog general = WhenDialogShows<registersui::ProjectWizard>([](registersui::ProjectWizard& wizard) {
        PumpFor(300);
        // Every label and button of a page reads whole ("Stato di avanzamento", "Modifica...").
        EXPECT_EQ(CutTexts(wizard.Page(0)->Form()), std::vector<std::string>{}) << "page 1";
        for (int page = 1; page < 3; ++page) {
            ASSERT_TRUE(Click(FindById(&wizard, wxID_FORWARD)));
            ASSERT_TRUE(Pump([&] { return wizard.GetCurrentPage() == wizard.Page(page); }, 3000)) << "page " << page + 1;
            PumpFor(200);
            EXPECT_EQ(CutTexts(wizard.Page(page)->Form()), std::vector<std::string>{}) << "page " << page + 1;
        }
        PumpFor(300);
        Step("the building page");
        GridFormWindow* form = wizard.Page(2)->Form();
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(ChooseInFormCell(form, L"provEdificio", round == 1 ? "MI" : "TO"));
            PumpFor(300);
            Step("the province picked, round " + std::to_string(round + 1));
            for (int id : {wxID_BACKWARD, wxID_FORWARD, wxID_CANCEL})
                EXPECT_TRUE(InSight(&wizard, id)) << "button " << id << " out of sight after round " << round + 1;
        }
        EXPECT_EQ(form->Form().GetValue(L"provEdificio"), L"TO");
        // The Italian program's wizard buttons read Italian whatever the desktop's language.
        EXPECT_EQ(guitest::DrawnCaption(FindById(&wizard, wxID_CANCEL)), "Annulla");
        EXPECT_EQ(guitest::DrawnCaption(FindById(&wizard, wxID_BACKWARD)), "< Indietro");
        ASSERT_TRUE(Click(FindById(&wizard, wxID_FORWARD)));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "Dati generali"));
    ASSERT_TRUE(Pump([&] { return general->ended; }, 30000)) << "the project wizard stays open";
    TovraDoc* doc = CurrentDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->info.edificio.place.country, L"TO");

    std::wstring province, town;
    const SeenDialog wizard = WhenDialogShows<WizardDialog>([&](WizardDialog& dialog) {
        NextToTheLastPage(dialog, [&](WizardDialog& shown) {
            if (shown.CurrentPage() && shown.CurrentPage()->Kind() == L"Pyrx_Building") {
                PumpFor(200);
                Step("the calculation wizard's building page");
                province = shown.CurrentGrid()->Form().GetValue(L"country");
                town = shown.CurrentGrid()->Form().GetValue(L"town");
                return false;
            }
            return true;
        });
        Click(FindById(&dialog, wxID_CANCEL));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return wizard->ended; }, 30000));
    EXPECT_EQ(town, doc->info.edificio.place.town);
    EXPECT_EQ(town, L"Torino");
    EXPECT_EQ(province, L"TO");
}

} // namespace

namespace
{

// The frame's selection toolbar (Info, Move, Turn).
constexpr int kSelectionToolbar = 59397;

bool DesignNoteShown(results::ResultsDialog& dialog)
{
    return dialog.DesignNote() && dialog.DesignNote()->IsShownOnScreen();
}

// Results older than the design are not shown as its results: the flue sample calculated, its
// boiler moved in the design view with the mouse (Move, a drag), "Risultati del calcolo" is greyed
// and says in one sentence that the project changed after its last calculation (the calculation
// reads the lengths of the data pages, which the move did not change, but the designer reads the
// pages again before results are shown); the calculation started again from the wizard gives
// results that say nothing of a change, and the button is lit again.
TEST_F(WizardPagesDay, TheResultsOfAnEarlierDesignAreNotShownUntilTheNextCalculation)
{
    SolarDoc* sub = OpenSample("FlueSystemFull.tovra");
    ASSERT_NE(sub, nullptr);
    bool noteAtFirst = true;
    guitest::CalculateFromPanel(Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
                                [&](results::ResultsDialog& dialog) {
                                    noteAtFirst = DesignNoteShown(dialog);
                                    Click(FindById(&dialog, wxID_CANCEL));
                                });
    EXPECT_FALSE(noteAtFirst) << "fresh results said they were older than the design";
    ASSERT_FALSE(sub->resultMaps.empty()) << "nothing calculated";
    panelui::ProjectButtonPanel* panel = ShownProjectPanel(Frame());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->ShowsGreyed(panelui::kButtonResults));

    // The boiler dragged aside in the front view.
    DesignViewEditor* editor = DesignEditorOf(sub);
    ASSERT_NE(editor, nullptr);
    SolarGlView* view = &editor->view;
    SolarObject* boiler = nullptr;
    for (SolarObject* item : sub->items)
        if (item->object && item->object->vars.GetText(L"GROUP") == L"PYRX_BOILER")
            boiler = item;
    ASSERT_NE(boiler, nullptr);
    const std::optional<Vec3> middle = BoundsMiddle(boiler->object);
    ASSERT_TRUE(middle.has_value());
    const Vec3 before = FramePosition(boiler->object->world);
    ASSERT_TRUE(ClickTool(Frame()->Toolbar(kSelectionToolbar), MainFrame::WxId(cmd::MoveMode)));
    const wxPoint from = WindowPointOf(view, 0, *middle);
    ASSERT_TRUE(Drag(view, from, view, from + wxPoint(-60, 0)));
    PumpFor(300);
    ASSERT_GT(std::fabs(FramePosition(boiler->object->world).x - before.x), 0.05) << "the boiler did not move";
    ASSERT_TRUE(ClickTool(Frame()->Toolbar(kSelectionToolbar), MainFrame::WxId(cmd::InfoMode)));
    Step("the boiler moved");

    // "Risultati del calcolo": greyed, and the sentence instead of the results of the design before
    // the move.
    EXPECT_TRUE(Pump([&] { return panel->ShowsGreyed(panelui::kButtonResults); }, 3000))
        << "the results button stays lit after the move";
    const SeenDialog said = WhenMessageBoxShows(wxString::FromUTF8("Il progetto è cambiato dopo il calcolo dei suoi "
                                                                   "risultati: non sono più aggiornati"),
                                                wxID_OK, [](const wxRect&) { Step("the results are out of date"); });
    ASSERT_TRUE(ClickListItem(panel->List(), "Risultati del calcolo"));
    EXPECT_TRUE(Pump([&] { return said->ended; }, 10000)) << "the results of the design before the move were shown";

    // Calculated again: the results are the design's as it stands, and say nothing of a change.
    bool noteAfterNewCalculation = true;
    guitest::CalculateFromPanel(Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
                                [&](results::ResultsDialog& dialog) {
                                    noteAfterNewCalculation = DesignNoteShown(dialog);
                                    Click(FindById(&dialog, wxID_CANCEL));
                                });
    EXPECT_FALSE(noteAfterNewCalculation) << "a new calculation still says its results are older than the design";
    EXPECT_TRUE(Pump([&] { return !panel->ShowsGreyed(panelui::kButtonResults); }, 3000));
}

} // namespace
