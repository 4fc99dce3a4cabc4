// Every catalogue item a designer chooses brings its values, and a page never takes what the run
// refuses, done with input events on the shipped program: the heated building dropped from the
// catalogue tree into the solar sample (in Aosta) keeps its 2000 m2 and 20 C through the
// calculation, Applica, saving and opening again, with its design power worked out from Aosta's
// design temperature, on its page, in the file and in "/c" of the saved file; the hot-water load
// dropped from the tree shows its catalogue figures and is calculated with them; another collector
// model chosen on the solar and on the equation plant's page keeps the field's tilt, azimuth and
// count; the heated building chosen on the equation plant's building page keeps the project's town.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Platform.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace chosen_items_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The heated building of the catalogue (Data/Manufacturers/Generico, "Edificio riscaldato"):
// 2000 m2 heated, 2834.8 m2 losing heat at 0.8 W/(m2 K), 20 C inside. The solar sample stands in
// Aosta, whose design temperature is -10 C (Data/DbTowns.xml: 263.15 K), so the building loses
// 0.8 x 2834.8 x (20 - (-10)) = 68035.2 W at its design point (56696 W at Milano's -5 C).
constexpr double kArea = 2000.0;
constexpr double kInside = 20.0;
constexpr double kAosta = -10.0;
const double kAostaPower = 0.8 * 2834.8 * (kInside - kAosta);

// The leading number of a text a cell shows ("2000.0 m²", "-10.0 °C").
double Number(const std::wstring& shown)
{
    return std::wcstod(shown.c_str(), nullptr);
}

// The own values of item id in a project file (its "varsDbObj" element; "" when none).
std::string OwnValues(const std::string& project, int id)
{
    const size_t at = project.find("<solarobject id=\"" + std::to_string(id) + "\">");
    if (at == std::string::npos)
        return "";
    const size_t end = project.find("</solarobject>", at);
    const size_t from = project.find("<varsDbObj>", at);
    const size_t to = project.find("</varsDbObj>", at);
    if (from == std::string::npos || to == std::string::npos || from > end)
        return "";
    return project.substr(from, to - from);
}

// The value of name among an item's own values ("(none)" when it has none).
std::string OwnValue(const std::string& values, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(values, m, std::regex("<" + name + ">([^<]*)</" + name + ">")))
        return m[1];
    return "(none)";
}

// The value of a line "name value" of the solar solver's input.
std::string SolverLine(const std::string& input, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(input, m, std::regex("(^|\n)" + name + " ([^\n]*)")))
        return m[2];
    return "";
}

class ChosenItems : public ShippedProgram
{
  protected:
    // Presses "Calcolo"; on every wizard page for which onPage is given the user does it, then
    // goes on to Finish; results runs inside the results window (it must end it).
    void CalculateWith(const std::function<void(WizardDialog&)>& onPage,
                       const std::function<void(results::ResultsDialog&)>& results)
    {
        CalculateFromPanel(
            Frame(), "Calcolo",
            [onPage](WizardDialog& dialog) {
                NextToFinish(dialog, [&](WizardDialog& shown) {
                    onPage(shown);
                    return true;
                });
            },
            results);
    }

    // For the results window: the first case's calculation error ("" when it has none) into error,
    // then the window closed without applying.
    static std::function<void(results::ResultsDialog&)> ReadErrorAndClose(SolarDoc& sub, std::wstring& error)
    {
        return [&sub, &error](results::ResultsDialog& dialog) {
            PumpFor(300);
            if (!sub.resultMaps.empty())
                if (Vars* project = sub.resultMaps[0].Find(0))
                    error = project->Get(L"CALC_DRIVER_ERROR", L"");
            Click(FindById(&dialog, wxID_CANCEL));
        };
    }

    // The page shown is the one of item (and of kind).
    static bool PageOf(WizardDialog& dialog, const SolarObject* item, const std::wstring& kind)
    {
        WizardPage* page = dialog.CurrentPage();
        return page && page->Kind() == kind && (!item || page->object == item);
    }

    // The catalogue tree brought to the front of the project panel, then the button panel again.
    void ShowTree() { ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8)); }
    void ShowButtons() { ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(Frame()), 8, true); }

    // The saved project calculated by the unattended program ("/c" as the guide gives it) in a
    // folder of its own; the document of its first case.
    std::string Unattended(const fs::path& saved, const std::string& mode, int& status)
    {
        const fs::path folder = Folder() / "unattended";
        fs::create_directories(folder);
        const fs::path copy = folder / saved.filename();
        fs::copy_file(saved, copy, fs::copy_options::overwrite_existing);
        const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
        const platform::ProcessResult run =
            platform::RunProcess(program, {program, mode, copy.string()}, folder.string(), 600000);
        status = run.exitCode;
        return ReadFileText(folder / (saved.stem().string() + "_1.tovra"));
    }
};

} // namespace

TEST_F(ChosenItems, AHeatedBuildingDroppedIntoTheSolarSampleKeepsItsFiguresThroughSaveAndTheRun)
{
    TovraDoc* doc = OpenFromStartDialog("SolarPlantFull.tovra");
    ASSERT_NE(doc, nullptr);
    SolarDoc& sub = *doc->subProjects.front();
    Step("the solar sample open (Aosta)");
    ASSERT_NO_FATAL_FAILURE(ShowTree());
    SolarObject* heated =
        PlaceFromTree(Frame(), {"Edifici", "Edifici riscaldati"}, sub, nullptr, "the heated building");
    ASSERT_NE(heated, nullptr);
    const int id = heated->id;
    ShowButtons();

    // Its page as dropped, then the calculation applied.
    std::wstring area, inside, outside, power, town;
    bool applied = false;
    CalculateWith(
        [&](WizardDialog& dialog) {
            if (!PageOf(dialog, heated, L"Building_heating"))
                return;
            PumpFor(200);
            Step("the heated building's page as dropped");
            GridFormWindow* form = dialog.CurrentGrid();
            area = ShownInCell(form, L"SUP_EDIFICIO");
            inside = ShownInCell(form, L"TEMP_EDIFICIO");
            outside = ShownInCell(form, L"proj_temp");
            power = ShownInCell(form, L"POW_HEAT");
            town = ShownInCell(form, L"town");
        },
        [&](results::ResultsDialog& dialog) {
            PumpFor(300);
            applied = dialog.OkButton()->IsEnabled();
            Click(dialog.OkButton());
        });
    EXPECT_TRUE(applied);
    EXPECT_EQ(town, L"Aosta");
    EXPECT_NEAR(Number(area), kArea, 0.05) << WideToUtf8(area);
    EXPECT_NEAR(Number(inside), kInside, 0.05) << WideToUtf8(inside);
    EXPECT_NEAR(Number(outside), kAosta, 0.05) << WideToUtf8(outside);
    EXPECT_NEAR(Number(power), kAostaPower, 0.5) << WideToUtf8(power);

    // Saved: the file holds its figures under the keys the run reads.
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    Step("saved");
    const fs::path saved = Project("SolarPlantFull.tovra");
    const std::string values = OwnValues(ReadFileText(saved), id);
    EXPECT_EQ(std::atof(OwnValue(values, "SUP_EDIFICIO").c_str()), kArea) << values;
    EXPECT_NEAR(std::atof(OwnValue(values, "TEMP_EDIFICIO").c_str()), kInside + 273.15, 1e-3) << values;
    EXPECT_NEAR(std::atof(OwnValue(values, "proj_temp").c_str()), kAosta + 273.15, 1e-3) << values;
    EXPECT_NEAR(std::atof(OwnValue(values, "POW_HEAT").c_str()), kAostaPower, 0.5) << values;
    EXPECT_EQ(OwnValue(values, "town"), "Aosta");
    // Under the keys the runs read, never beside the catalogue's upper-case spelling.
    EXPECT_EQ(OwnValue(values, "PROJ_TEMP"), "(none)");
    EXPECT_EQ(OwnValue(values, "TOWN"), "(none)");

    // Closed, opened again: its page shows the same.
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().empty(); })) << "File > Close left the document";
    AnswerFileDialog(saved.string());
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().size() == 1; }, 20000)) << "not opened again";
    PumpFor(500);
    Step("opened again");
    std::wstring areaAgain, outsideAgain, powerAgain;
    CalculateWith(
        [&](WizardDialog& dialog) {
            if (!dialog.CurrentPage() || dialog.CurrentPage()->Kind() != L"Building_heating")
                return;
            PumpFor(200);
            Step("the heated building's page opened again");
            areaAgain = ShownInCell(dialog.CurrentGrid(), L"SUP_EDIFICIO");
            outsideAgain = ShownInCell(dialog.CurrentGrid(), L"proj_temp");
            powerAgain = ShownInCell(dialog.CurrentGrid(), L"POW_HEAT");
        },
        [&](results::ResultsDialog& dialog) { Click(FindById(&dialog, wxID_CANCEL)); });
    EXPECT_NEAR(Number(areaAgain), kArea, 0.05) << WideToUtf8(areaAgain);
    EXPECT_NEAR(Number(outsideAgain), kAosta, 0.05) << WideToUtf8(outsideAgain);
    EXPECT_NEAR(Number(powerAgain), kAostaPower, 0.5) << WideToUtf8(powerAgain);

    // "/c" of the saved file: its case holds the building's figures and the project's heating
    // requirement, 68.0 kW.
    int status = -1;
    const std::string run = Unattended(saved, "/c", status);
    EXPECT_EQ(status, 0);
    const std::string after = OwnValues(run, id);
    EXPECT_EQ(std::atof(OwnValue(after, "SUP_EDIFICIO").c_str()), kArea) << after;
    EXPECT_NEAR(std::atof(OwnValue(after, "POW_HEAT").c_str()), kAostaPower, 0.5) << after;
    EXPECT_NEAR(std::atof(OwnValue(after, "proj_temp").c_str()), kAosta + 273.15, 1e-3) << after;
    EXPECT_NE(run.find("<webPowerRIS>68.0</webPowerRIS>"), std::string::npos);
}

// The catalogue's hot-water load of a dwelling: 45 C hot and 15 C cold water (318.15 and 288.15 K),
// one unit, a 60 % solar target. Dropped into the solar sample beside its own load, its page shows
// them, and the sample is calculated with both loads.
TEST_F(ChosenItems, AHotWaterLoadDroppedFromTheTreeShowsItsCatalogueFiguresAndIsCalculated)
{
    TovraDoc* doc = OpenFromStartDialog("SolarPlantFull.tovra");
    ASSERT_NE(doc, nullptr);
    SolarDoc& sub = *doc->subProjects.front();
    Step("the solar sample open");
    ASSERT_NO_FATAL_FAILURE(ShowTree());
    SolarObject* load =
        PlaceFromTree(Frame(), {"Carichi sanitari", "Fabbisogni di acqua calda"}, sub, nullptr, "the hot-water load");
    ASSERT_NE(load, nullptr);
    ShowButtons();
    std::wstring hot, cold, units, target;
    std::wstring error = L"(not calculated)";
    CalculateWith(
        [&](WizardDialog& dialog) {
            if (!PageOf(dialog, load, L"Acs"))
                return;
            PumpFor(200);
            Step("the dropped load's page");
            hot = ShownInCell(dialog.CurrentGrid(), L"tempACS");
            cold = ShownInCell(dialog.CurrentGrid(), L"tempAfredda");
            units = ShownInCell(dialog.CurrentGrid(), L"numerounita");
            target = ShownInCell(dialog.CurrentGrid(), L"frazioneF");
        },
        ReadErrorAndClose(sub, error));
    const size_t cases = sub.resultMaps.size();
    EXPECT_NEAR(Number(hot), 45.0, 0.05) << WideToUtf8(hot);
    EXPECT_NEAR(Number(cold), 15.0, 0.05) << WideToUtf8(cold);
    EXPECT_EQ(Number(units), 1.0) << WideToUtf8(units);
    EXPECT_EQ(Number(target), 60.0) << WideToUtf8(target);
    EXPECT_GT(cases, 0u);
    EXPECT_EQ(error, L"");
    // The solver takes both loads at their 45 C.
    const std::string input = ReadFileText(ExchangeFile("solarCalc.in"));
    EXPECT_NE(input.find("318.15"), std::string::npos);
}

// Another collector model chosen on the collector's page keeps the field the designer laid out:
// its tilt (45 degrees), its azimuth (south, 0) and, in the equation plant, its count (2).
struct Swap {
    const char* sample;
    const wchar_t* other;
    bool counted; // the plant's page asks for the number of collectors
};

void PrintTo(const Swap& swap, std::ostream* os)
{
    *os << swap.sample;
}

class SwappedCollector : public ChosenItems, public ::testing::WithParamInterface<Swap>
{
};

TEST_P(SwappedCollector, KeepsItsTiltAzimuthAndCount)
{
    const Swap& swap = GetParam();
    TovraDoc* doc = OpenFromStartDialog(swap.sample);
    ASSERT_NE(doc, nullptr);
    SolarDoc& sub = *doc->subProjects.front();
    Step(std::string("the sample ") + swap.sample + " open");
    std::wstring chosen, tilt, azimuth, compass, count;
    std::wstring error = L"(not calculated)";
    CalculateWith(
        [&](WizardDialog& dialog) {
            if (!PageOf(dialog, nullptr, L"SolarColl"))
                return;
            GridFormWindow* form = dialog.CurrentGrid();
            ASSERT_TRUE(ChooseInFormCell(form, L"NAME", swap.other));
            PumpFor(300);
            Step("another collector model chosen");
            chosen = ShownInCell(form, L"NAME");
            tilt = ShownInCell(form, L"inclinazColl1");
            azimuth = ShownInCell(form, L"supAngAzim1");
            compass = ShownInCell(form, L"supOrientamento1");
            count = ShownInCell(form, L"numColl1");
        },
        ReadErrorAndClose(sub, error));
    EXPECT_EQ(chosen, swap.other);
    EXPECT_EQ(Number(tilt), 45.0) << WideToUtf8(tilt);
    EXPECT_EQ(Number(azimuth), 0.0) << WideToUtf8(azimuth);
    EXPECT_FALSE(Trim(azimuth).empty());
    EXPECT_EQ(compass, L"SUD");
    if (swap.counted) {
        EXPECT_EQ(Number(count), 2.0) << WideToUtf8(count);
    }
    EXPECT_EQ(error, L"");
    // The collector the calculation read: the model chosen, at its tilt and azimuth.
    std::vector<SolarObject*> collectors;
    SolarDoc::FindObjectsByVar(&sub, L"GROUP", L"SOLARCOLL", collectors, true);
    ASSERT_FALSE(collectors.empty());
    EXPECT_EQ(collectors[0]->varsDbObj.Get(L"NAME", L""), swap.other);
    EXPECT_EQ(collectors[0]->varsDbObj.Get(L"inclinazColl1", L""), L"45");
    if (std::string(swap.sample) == "SolarPlantFull.tovra") {
        EXPECT_EQ(SolverLine(ReadFileText(ExchangeFile("solarCalc.in")), "plBeta"),
                  "45 45 45 45 45 45 45 45 45 45 45 45  ");
    }
}

INSTANTIATE_TEST_SUITE_P(ChosenItems, SwappedCollector,
                         ::testing::Values(Swap{"SolarPlantFull.tovra", L"SOLIS F25", false},
                                           Swap{"EquationPlant.tovra", L"SOLIS F20", true}),
                         [](const ::testing::TestParamInfo<Swap>& info) {
                             return std::string(info.param.counted ? "EquationPlant" : "SolarPlant");
                         });

// The equation sample's building, in Milano: its page offers the catalogue's two buildings one per
// line; the heated building chosen keeps the project's town, state and province, and the plant is
// calculated.
TEST_F(ChosenItems, TheHeatedBuildingChosenInTheEquationWizardKeepsTheTown)
{
    TovraDoc* doc = OpenFromStartDialog("EquationPlant.tovra");
    ASSERT_NE(doc, nullptr);
    SolarDoc& sub = *doc->subProjects.front();
    Step("the equation sample open");
    std::wstring offered, state, province, town, chosen;
    std::wstring error = L"(not calculated)";
    CalculateWith(
        [&](WizardDialog& dialog) {
            if (!PageOf(dialog, nullptr, L"Building"))
                return;
            GridFormWindow* form = dialog.CurrentGrid();
            const GridCell* name = form->Form().FindCell(L"NAME");
            ASSERT_NE(name, nullptr);
            offered = const_cast<GridCell*>(name)->choices.GetLabel();
            ASSERT_TRUE(ChooseInFormCell(form, L"NAME", "Edificio riscaldato"));
            PumpFor(300);
            Step("the heated building chosen");
            chosen = ShownInCell(form, L"NAME");
            state = ShownInCell(form, L"state");
            province = ShownInCell(form, L"country");
            town = ShownInCell(form, L"town");
        },
        ReadErrorAndClose(sub, error));
    // One building a line in the list, each once.
    EXPECT_NE(offered.find(L"Edificio residenziale"), std::wstring::npos) << WideToUtf8(offered);
    EXPECT_NE(offered.find(L"Edificio riscaldato"), std::wstring::npos) << WideToUtf8(offered);
    EXPECT_EQ(chosen, L"Edificio riscaldato");
    EXPECT_EQ(state, L"Italia");
    EXPECT_EQ(province, L"MI");
    EXPECT_EQ(town, L"Milano");
    EXPECT_EQ(error, L"");
    std::vector<SolarObject*> buildings;
    SolarDoc::FindObjectsByVar(&sub, L"GROUP", L"BUILDING", buildings, true);
    ASSERT_EQ(buildings.size(), 1u);
    EXPECT_EQ(buildings[0]->varsDbObj.Get(L"NAME", L""), L"Edificio riscaldato");
    EXPECT_EQ(buildings[0]->varsDbObj.Get(L"town", L""), L"Milano");
}

} // namespace chosen_items_scenario
