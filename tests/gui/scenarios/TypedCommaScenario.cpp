// A designer types figures as Italian writes them, with a decimal comma, on the program as it
// ships, with input events only: the chimney's height on the flue sample's calculation wizard, key
// by key, first a text that is no number (refused, the row named, the cell as it was), then
// "13,5". The page shows 13.50 m; the calculation, its report, the project saved and the
// unattended run of the saved project all take 13.5 m. Then the design editor's length prompt
// takes "2.500,5" mm.

#include "FlueHandBalance.h"
#include "calcui/results/ResultsDialog.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"
#include "core/Strings.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/DesignViewPoints.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Processes.h"
#include "reports/RtfTestSupport.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/PopUpPrompt.h"
#include "ui/frame/model/FrameCommands.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"

#include <nlohmann/json.hpp>
#include <wx/textctrl.h>

#include <cmath>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace typed_comma_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The figure a report's table gives an element on the row headed label: the row after the
// element's "Elemento" row naming it (its name starts with element).
std::string reportFigure(const rtftest::RtfDocument& report, const std::string& element, const std::string& label)
{
    bool inElement = false;
    for (const auto& row : report.tableRows) {
        if (row.size() >= 2 && row[0] == "Elemento")
            inElement = row[1].rfind(element, 0) == 0;
        else if (inElement && row.size() >= 2 && row[0] == label)
            return row[1];
    }
    return "(no row " + label + " for " + element + ")";
}

} // namespace

class TypedCommaDay : public ShippedProgram
{
};

// The flue sample's chimney (its own page "ChimneyTerm", 3.00 m high) made 13.5 m by typing
// "13,5". By hand, the draught of a chimney of height H (EN 13384-1) is P_H = (rho_L - rho_m) g H,
// with the outside air rho_L = p_L / (R_L T_L), p_L = 97000 exp(-g z / (R_L T_L)) at the town's
// altitude z, and the flue gas rho_m = p_L M / (8314 T_m) at the chimney's mean gas temperature T_m
// (from the calculation's results), M that of methane's flue gas at the boiler's 9 % CO2: the
// unattended run of the saved project gives the draught of H = 13.5 m (13 m would be 3.7 % less).
TEST_F(TypedCommaDay, AHeightTypedWithADecimalCommaIsTheOneCalculatedReportedAndSaved)
{
    TovraDoc* doc = OpenFromStartDialog("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->subProjects.empty());
    SolarDoc& sub = *doc->subProjects.front();
    SolarObject* chimney = ItemOfGroup(sub, L"PYRX_CHIMNEY");
    ASSERT_NE(chimney, nullptr);
    const int chimneyId = chimney->id;
    Step("the flue sample open");
    ShellOpens shell;

    std::wstring shownBefore, shownAfterRefusal, shownTyped, refusalSaid;
    double altitude = -1;
    std::string report;
    CalculateFromPanel(
        Frame(), "Calcolo",
        [&](WizardDialog& dialog) {
            bool typed = false;
            NextToFinish(dialog, [&](WizardDialog& shown) {
                GridFormWindow* form = shown.CurrentGrid();
                if (FormCell(form, L"SEA_LEVEL").GetRow() >= 0)
                    altitude = std::atof(WideToUtf8(Trim(ShownInCell(form, L"SEA_LEVEL"))).c_str());
                if (typed || !shown.CurrentPage() || shown.CurrentPage()->Kind() != L"ChimneyTerm")
                    return true;
                typed = true;
                const wxGridCellCoords at = FormCell(form, L"ALTEZZA");
                if (at.GetRow() < 0) {
                    ADD_FAILURE() << "the chimney's page has no height";
                    return false;
                }
                PumpFor(200);
                shownBefore = ShownInCell(form, L"ALTEZZA");
                Step("the chimney's page as the sample holds it");
                // A text that is no number, key by key: refused in one sentence naming the row.
                const SeenDialog refused = WhenMessageBoxShows(wxString::FromUTF8("«13,5,1»"), wxID_OK,
                                                               [](const wxRect&) { Step("13,5,1 refused"); });
                if (!ClickGridCell(form, at.GetRow(), at.GetCol()) || !RetypeCurrentCell(form, "13,5,1"))
                    return false;
                if (!Pump([&] { return refused->ended; }, 5000)) {
                    ADD_FAILURE() << "13,5,1 was taken without a word: the cell shows "
                                  << WideToUtf8(ShownInCell(form, L"ALTEZZA"));
                    return false;
                }
                refusalSaid = refused->message.ToStdWstring();
                shownAfterRefusal = ShownInCell(form, L"ALTEZZA");
                // Without a window manager the closed box leaves the main window above the wizard;
                // a window manager keeps the modal wizard on top: raised as it would be.
                shown.Raise();
                PumpFor(200);
                Step("the height as it was");
                // Then 13,5, key by key.
                if (!ClickGridCell(form, at.GetRow(), at.GetCol()) || !RetypeCurrentCell(form, "13,5"))
                    return false;
                Pump([&] { return ShownInCell(form, L"ALTEZZA") != shownBefore; }, 3000);
                PumpFor(200);
                shownTyped = ShownInCell(form, L"ALTEZZA");
                Step("13,5 typed");
                return true;
            });
            EXPECT_TRUE(typed) << "no page of the chimney";
        },
        [&](results::ResultsDialog& dialog) {
            // The calculation's record of the chimney: the height it was calculated with.
            ASSERT_FALSE(sub.resultMaps.empty());
            const Vars* calculated = sub.resultMaps[0].Find(chimneyId);
            ASSERT_NE(calculated, nullptr);
            EXPECT_EQ(Vars(*calculated).GetText(L"ALTEZZA"), L"13.5");
            // The report written from the results window.
            const GridCell* button = dialog.Summary()->Form().FindCell(L"idRELAZ_Fumi");
            ASSERT_NE(button, nullptr) << "no Fumi report button";
            const size_t before = shell.files.size();
            ASSERT_TRUE(ClickGridCell(dialog.Summary(), button->top, button->left));
            ASSERT_TRUE(Pump([&] { return shell.files.size() > before; }, 60000)) << "no report was written";
            Step("the report written");
            report = ReadFileText(shell.files.back());
            Click(dialog.OkButton());
        });
    EXPECT_EQ(shownBefore, L"3.00 m");
    EXPECT_EQ(refusalSaid, L"Altezza: «13,5,1» non è un numero, che si scrive come 12,5");
    EXPECT_EQ(shownAfterRefusal, L"3.00 m");
    EXPECT_EQ(shownTyped, L"13.50 m");
    Step("the case applied");

    const rtftest::RtfDocument parsed = rtftest::ParseRtf(report);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(reportFigure(parsed, "Camino terminale", "Altezza usata nel calcolo [m]"), "13.50");
    EXPECT_EQ(reportFigure(parsed, "Canale", "Altezza usata nel calcolo [m]"), "1.00"); // the pipe's, as it was

    // Saved, the project holds the height as the program writes numbers.
    EXPECT_EQ(chimney->varsDbObj.GetText(L"ALTEZZA"), L"13.5");
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    Step("saved");
    const fs::path project = Project("FlueSystemFull.tovra");
    EXPECT_NE(ReadFileText(project).find("<ALTEZZA>13.5</ALTEZZA>"), std::string::npos);

    // The saved project calculated unattended: its results file gives the draught of 13.5 m.
    const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
    const fs::path errors = project.parent_path() / "cc-stderr.txt";
    const platform::ProcessResult run = platform::RunProcess(program, {program, "/cc", project.string()},
                                                             project.parent_path().string(), 600000, errors.string());
    ASSERT_EQ(run.exitCode, 0) << ReadFileText(errors);
    const nlohmann::json results =
        nlohmann::json::parse(ReadFileText(project.parent_path() / "FlueSystemFull-CALC.json"), nullptr, false);
    ASSERT_FALSE(results.is_discarded());
    double draught = NAN;
    for (const auto& loadCase : results["cases"][0]["loadCases"])
        if (loadCase["loadCase"] == 1)
            for (const auto& check : loadCase["checks"])
                if (check["check"] == "VERPRESS" && check["appliance"] == 1 && check.contains("balance"))
                    draught = check["balance"]["draught_Pa"].get<double>();
    ASSERT_FALSE(std::isnan(draught)) << "no draught in the results file";
    double airTemperature = 0;
    sub.inputMaps[0].ForEach([&](int, Vars& v) {
        if (v.Get(L"GROUP", L"") == L"PYRX_BUILDING")
            airTemperature = v.GetFloat(L"AIR_TEMPERATURE", 0);
    });
    ASSERT_GT(airTemperature, 200.0);
    ASSERT_GT(altitude, -1.0) << "no building page with the altitude";
    const double meanGas = Vars(*sub.resultMaps[0].Find(chimneyId)).GetFloat(L"CALC_TFMED_C1", 0);
    ASSERT_GT(meanGas, 200.0);
    fluehand::Design site;
    site.altitude = altitude, site.airTemperature = airTemperature;
    const double pL = fluehand::outsidePressure(site);
    const double air = pL / (fluehand::kRL * airTemperature);
    const double gas = pL * fluehand::methaneFlueGasMolarMass(0.09) / (8314.0 * meanGas);
    const double byHand = (air - gas) * fluehand::kG * 13.5;
    EXPECT_NEAR(draught, byHand, 0.01 * byHand) << "13 m would give " << (air - gas) * fluehand::kG * 13.0;

    // The design editor's length prompt of the chimney (drawn from 1000 to 3000 mm): "2.500,5" mm,
    // a thousands point and a decimal comma, draws it 2.5005 times its shortest 1 m.
    SolarGlView* view = &DesignEditorOf(&sub)->view;
    const wxPoint onChimney =
        WindowPointOf(view, 0, FramePosition(chimney->object->world) + Vec3(0, 0.25, 0));
    ClickAt(view, onChimney);
    PumpFor(200);
    ASSERT_EQ(sub.selectedItems.empty() ? nullptr : sub.selectedItems.front(), chimney) << "the click missed the chimney";
    const SeenDialog prompt = WhenDialogShows<CDlgPopUp>([](CDlgPopUp& dialog) {
        TypeInto(dialog.Edit(), "2.500,5");
        Step("2.500,5 mm typed into the length prompt");
        Key(WXK_RETURN);
    });
    ASSERT_TRUE(PickFromContextMenu(view, onChimney, {"Imposta lunghezza..."}));
    ASSERT_TRUE(Pump([&] { return prompt->ended; }, 8000)) << "the length prompt did not end on Return";
    EXPECT_NEAR(chimney->object->elongation, 2.5005f, 1e-5);
    PumpFor(200);
    Step("the chimney drawn 2500.5 mm long");
}

} // namespace typed_comma_scenario
