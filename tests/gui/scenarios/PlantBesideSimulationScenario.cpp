// A simulation with its plant beside it, as a designer makes one from what ships: File > Nuovo's
// model of a room with its plant, the room dragged from the catalogue tree into the simulation and
// the radiator into the plant, the plant calculated (its radiator takes the room's conductance from
// the simulation), the room's conductance changed on the simulation's page, and the simulation's
// "Preventivo": the check of its values against its plant finds the room no longer the one the plant
// was designed for, says the plant is calculated and quoted first, calculates it again with the
// room's new conductance and quotes it, and the simulation's quote holds the plant's rows.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/PlantsEnabledForOffer.h"
#include "core/texts/ProjectHasChangedRegenerate.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "reports/RtfTestSupport.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/quote/QuoteDialog.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/grid.h>
#include <wx/notebook.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace plant_beside_simulation_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// What the results window shows of a case: the summary's verdict picture and the last value of a
// curve in its display unit.
struct Shown {
    std::wstring verdict;
    std::wstring last;
};

Shown ReadResults(results::ResultsDialog& dialog, const std::wstring& curve)
{
    Shown shown;
    shown.verdict = dialog.Summary()->Form().Table().Text(1, 2);
    for (GridFormWindow* grid : dialog.ResultGrids()) {
        const std::wstring value = grid->Form().GetValue(curve + L"_graph_lastVal_um");
        if (!value.empty()) {
            shown.last = value;
            break;
        }
    }
    return shown;
}

double Number(const std::wstring& text)
{
    return std::atof(WideToUtf8(text).c_str());
}

double Amount(const wxString& text)
{
    wxString t = text;
    t.Replace(" ", "");
    double v = 0;
    return t.ToCDouble(&v) ? v : -1;
}

} // namespace

class PlantBesideSimulation : public ShippedProgram
{
  protected:
    // The tab of sub-project sub clicked at the foot of the document's window.
    bool ShowTabOf(TovraDoc& doc, SolarDoc& sub)
    {
        DocumentWindow* window = Frame()->WindowOf(&doc);
        SubProjectPage* page = window ? window->PageOf(&sub) : nullptr;
        auto* tabs = page ? dynamic_cast<wxNotebook*>(page->GetParent()) : nullptr;
        if (!tabs)
            return false;
        if (!ClickTab(tabs, tabs->GetPageText(static_cast<size_t>(tabs->FindPage(page)))) ||
            !Pump([&] { return page->IsShownOnScreen(); }, 5000))
            return false;
        PumpFor(300);
        return true;
    }
    // A window of the kind W inside the page of sub-project sub.
    template <class W>
    W* InPageOf(TovraDoc& doc, SolarDoc& sub)
    {
        DocumentWindow* window = Frame()->WindowOf(&doc);
        SubProjectPage* page = window ? window->PageOf(&sub) : nullptr;
        return page ? dynamic_cast<W*>(FindWindowIf(page, [](wxWindow* w) { return dynamic_cast<W*>(w) != nullptr; }))
                    : nullptr;
    }
    // The project panel of sub brought to its button page.
    void ShowButtons(TovraDoc& doc, SolarDoc& sub)
    {
        auto* panel = InPageOf<panelui::ProjectButtonPanel>(doc, sub);
        ASSERT_NE(panel, nullptr);
        ShowPanelPageOf(panel, 8, true);
        PumpFor(200);
    }
    // The project panel of sub brought to its catalogue tree.
    void ShowTree(TovraDoc& doc, SolarDoc& sub)
    {
        auto* tree = InPageOf<CatalogTreePanel>(doc, sub);
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(ShowPanelPageOf(tree, 8));
    }

    // "Calcolo" with the pages unchanged, the results read (the last value of curve) and applied.
    Shown CalculateAndApply(const std::wstring& curve)
    {
        auto shown = std::make_shared<Shown>(); // see QuoteWithThePlantFirst
        CalculateFromPanel(
            Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
            [shown, curve](results::ResultsDialog& dialog) {
                *shown = ReadResults(dialog, curve);
                Click(dialog.OkButton());
            });
        return *shown;
    }

    // "Preventivo" of a sub-project without plants to quote first: its quote window's total.
    double QuoteAlone(const std::string& what)
    {
        auto total = std::make_shared<double>(-1); // see QuoteWithThePlantFirst
        QuoteFromPanel(Frame(), {"Preventivo", "", ""}, 0, false, [total, what](quoteui::QuoteDialog& dialog) {
            *total = Amount(dialog.TotalField()->GetValue());
            Step(what);
            Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
        });
        return *total;
    }

    // The simulation's "Preventivo" with its plant enabled for the offer: the message that the plant
    // is calculated and quoted first, the plant's results (applied), the plant's quote, then the
    // simulation's; the plant's results and the two totals.
    struct PlantFirstQuote {
        bool said = false;
        Shown plant;
        double plantTotal = -1, total = -1;
    };
    // remade: the simulation holds a quote made before, which the window offers to make again
    // (answered Yes).
    PlantFirstQuote QuoteWithThePlantFirst(bool remade = false)
    {
        // Kept alive by the expectations themselves: one a failed step leaves pending must not
        // write into this function's frame once it has returned.
        auto out = std::make_shared<PlantFirstQuote>();
        const SeenDialog said = WhenMessageBoxShows(GetLanguageString(txt::PlantsEnabledForOffer), wxID_OK,
                                                    [](const wxRect&) { Step("the plants are calculated first"); });
        const SeenDialog again =
            remade ? AnswerMessageBox(GetLanguageString(txt::ProjectHasChangedRegenerate), wxID_YES) : SeenDialog();
        WhenDialogShows<results::ResultsDialog>([out](results::ResultsDialog& dialog) {
            PumpFor(300);
            out->plant = ReadResults(dialog, L"P_1");
            Step("the plant's results");
            Click(dialog.OkButton());
        });
        WhenDialogShows<quoteui::QuoteDialog>([out](quoteui::QuoteDialog& dialog) {
            PumpFor(300);
            out->plantTotal = Amount(dialog.TotalField()->GetValue());
            Step("the plant's quote");
            Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
        });
        const SeenDialog quote = WhenDialogShows<quoteui::QuoteDialog>([out](quoteui::QuoteDialog& dialog) {
            PumpFor(300);
            out->total = Amount(dialog.TotalField()->GetValue());
            Step("the simulation's quote");
            Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
        });
        EXPECT_TRUE(ClickListItem(ShownProjectPanel(Frame())->List(), "Preventivo"));
        EXPECT_TRUE(Pump([&] { return quote->ended; }, 120000)) << "no quote of the simulation";
        out->said = said->ended;
        if (again) {
            EXPECT_TRUE(again->ended) << "the quote made before was not offered to be made again";
        }
        return *out;
    }

    // The report from the results window's report button: its text, and its tables without the rows
    // that name the day it was written.
    std::string ReportFromResults(std::vector<std::vector<std::string>>& tables)
    {
        auto report = std::make_shared<std::string>(); // see QuoteWithThePlantFirst
        CalculateFromPanel(Frame(), "Risultati del calcolo", {}, [this, report](results::ResultsDialog& dialog) {
            for (const auto& cell : dialog.Summary()->Form().cells)
                if (cell->attributes.texts[GA_ID].rfind(L"idRELAZ_", 0) == 0) {
                    const size_t before = shell.files.size();
                    ClickGridCell(dialog.Summary(), cell->top, cell->left);
                    if (Pump([&] { return shell.files.size() > before; }, 60000))
                        *report = ReadFileText(shell.files.back());
                    Step("the report written");
                    break;
                }
            Click(FindById(&dialog, wxID_CANCEL));
        });
        const rtftest::RtfDocument doc = rtftest::ParseRtf(*report);
        tables.clear();
        for (const auto& row : doc.tableRows) {
            bool dated = false;
            for (const std::string& cell : row)
                dated = dated || cell.find("Data") != std::string::npos || cell.find("/20") != std::string::npos;
            if (!dated)
                tables.push_back(row);
        }
        return WideToUtf8(doc.unicodeText);
    }

    ShellOpens shell;
};

TEST_F(PlantBesideSimulation, FromNewTheValueCheckRecalculatesAndQuotesThePlantFirst)
{
    TovraDoc* doc = NewFromStartDialog("Simulazioni", "Simulazione con impianto");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->subProjects.size(), 2u);
    SolarDoc& sim = *doc->subProjects[0];
    SolarDoc& plant = *doc->subProjects[1];
    EXPECT_EQ(WideToUtf8(sim.typeKey), "sim");
    EXPECT_EQ(WideToUtf8(plant.typeKey), "plant");
    Step("the new simulation with its plant");

    // The room into the simulation, the radiator into the plant.
    ASSERT_TRUE(ShowTabOf(*doc, sim));
    ShowTree(*doc, sim);
    ASSERT_NE(PlaceFromTree(Frame(), {"Componenti di simulazione", "Locali con impianto"}, sim, nullptr, "the room"),
              nullptr);
    Step("the room placed");
    ASSERT_TRUE(ShowTabOf(*doc, plant));
    ShowTree(*doc, plant);
    ASSERT_NE(PlaceFromTree(Frame(), {"Componenti di impianto", "Corpi scaldanti"}, plant, nullptr, "the radiator"),
              nullptr);
    Step("the radiator placed");

    // The plant calculated: its radiator's page shows the room's conductance taken from the
    // simulation, 40 W/K; the radiator gives 40 x (20 - (-5)) = 1000 W, under the 1080 W of its
    // warning limit (90 % of its 1200 W), and 1000 W x 24 h = 24 kWh in the day.
    ShowButtons(*doc, plant);
    std::wstring copied;
    Shown first, energy;
    CalculateFromPanel(
        Frame(), "Calcolo",
        [&](WizardDialog& dialog) {
            NextToFinish(dialog, [&](WizardDialog& page) {
                if (page.CurrentGrid())
                    copied = page.CurrentGrid()->Form().GetValue(L"PARAMETER_UA");
                Step("the radiator's page");

                return true;
            });
        },
        [&](results::ResultsDialog& dialog) {
            first = ReadResults(dialog, L"P_1");
            energy = ReadResults(dialog, L"E_1");
            ClickTab(dialog.Tabs(), "Radiatore RD 1200 (1)");
            PumpFor(300);
            Step("the radiator's results");
            Click(FindById(&dialog, wxID_CANCEL));
        });
    EXPECT_EQ(Number(copied), 40.0) << WideToUtf8(copied);
    EXPECT_EQ(Number(first.last), 1000.0) << WideToUtf8(first.last);
    EXPECT_EQ(Number(energy.last), 24.0) << WideToUtf8(energy.last);
    EXPECT_EQ(first.verdict, L"\u2714");

    // The room's conductance raised to 45 W/K on the simulation's page. With its 1000 W the room
    // settles at -5 + 1000 / 45 = 17.22 C; from 20 C it reaches in a day (C = 1.5 MJ/K)
    // 290.372 + 2.778 x exp(-45 x 86400 / 1500000) = 290.372 + 2.778 x 0.07486 = 290.580 K, 17.43 C,
    // between the room's warning limits of 16 and 26 C.
    ASSERT_TRUE(ShowTabOf(*doc, sim));
    ShowButtons(*doc, sim);
    bool typed = false;
    Shown room;
    CalculateFromPanel(
        Frame(), "Calcolo",
        [&](WizardDialog& dialog) {
            NextToFinish(dialog, [&](WizardDialog& page) {
                if (page.CurrentPage() && page.CurrentPage()->Kind() == L"SimRoomPlant" && !typed) {
                    typed = TypeInFormCell(page.CurrentGrid(), L"PARAMETER_UA", "45");
                    PumpFor(200);
                    Step("45 W/K typed on the room's page");
                }
                return true;
            });
        },
        [&](results::ResultsDialog& dialog) {
            room = ReadResults(dialog, L"T_1");
            Click(dialog.OkButton()); // the case applied: the quote is the next step
        });
    EXPECT_TRUE(typed) << "no page of the room";
    EXPECT_NEAR(Number(room.last), 17.43, 0.05) << WideToUtf8(room.last);
    EXPECT_EQ(room.verdict, L"\u2714");

    // "Preventivo" of the simulation: the check finds the room's 45 W/K against the 40 W/K the
    // catalogue designs the plant for, and says the plant is calculated and quoted first. The plant
    // runs through its page by itself (taking the room's 45 W/K) to its results: 45 x 25 = 1125 W, over the
    // radiator's warning limit of 1080 W. Its quote: the radiator 310.00 and its thermostatic valve
    // 42.50, 352.50; the simulation's quote holds the plant's rows in place of the room's lump sum
    // of 400.00.
    const SeenDialog said = WhenMessageBoxShows(GetLanguageString(txt::PlantsEnabledForOffer), wxID_OK,
                                                [](const wxRect&) { Step("the plants are calculated first"); });
    Shown again;
    const SeenDialog plantResults = WhenDialogShows<results::ResultsDialog>([&](results::ResultsDialog& dialog) {
        PumpFor(300);
        again = ReadResults(dialog, L"P_1");
        Step("the plant's results again");
        Click(dialog.OkButton());
    });
    double plantTotal = -1, simTotal = -1;
    const SeenDialog plantQuote = WhenDialogShows<quoteui::QuoteDialog>([&](quoteui::QuoteDialog& dialog) {
        PumpFor(300);
        plantTotal = Amount(dialog.TotalField()->GetValue());
        Step("the plant's quote");
        Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
    });
    std::vector<std::string> codes;
    const SeenDialog simQuote = WhenDialogShows<quoteui::QuoteDialog>([&](quoteui::QuoteDialog& dialog) {
        PumpFor(300);
        simTotal = Amount(dialog.TotalField()->GetValue());
        Step("the simulation's quote");
        // Its one group opened: the plant's rows.
        wxGrid* grid = dialog.Grid();
        if (grid->GetNumberRows() > 1 && ClickGridCell(grid, 0, quoteui::kColDesc) &&
            Pump([&] { return grid->IsRowShown(1); }, 3000)) {
            PumpFor(200);
            Step("the plant's rows in the simulation's quote");
            for (int r = 1; r < grid->GetNumberRows(); ++r)
                codes.push_back(grid->GetCellValue(r, quoteui::kColCode).utf8_string());
        }
        Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
    });
    ASSERT_TRUE(ClickListItem(ShownProjectPanel(Frame())->List(), "Preventivo"));
    ASSERT_TRUE(Pump([&] { return simQuote->ended; }, 120000)) << "no quote of the simulation";
    EXPECT_TRUE(said->ended);
    EXPECT_EQ(Number(again.last), 1125.0) << WideToUtf8(again.last);
    EXPECT_EQ(again.verdict, L"\u26A0");
    EXPECT_NEAR(plantTotal, 352.50, 0.005);
    EXPECT_NEAR(simTotal, 352.50, 0.005);
    EXPECT_EQ(codes, (std::vector<std::string>{"GEN-RD1200", "GEN-VT12"})) << "the simulation's quote";
    ASSERT_EQ(plant.quoteRows.size(), 2u);
    for (const Vars& row : plant.quoteRows)
        EXPECT_EQ(Vars(row).Get(L"ORIGIN_SUB_PREV", L""), L"PLANT");
    // The check's comparison, in the run's log.
    EXPECT_NE(ReadFileText(GetLogFilePath())
                  .find("\tObj(NAME==Locale con impianto), ID(gui:PARAMETER_UA<->db:UA_PROGETTO) Value(gui:45!=db:40)"),
              std::string::npos);
}

// The sample of a room with its plant (Projects/SimulationPlant.tovra) through a designer's whole
// cycle: the simulation calculated, applied and quoted (the room's lump sum: nothing differs and
// no plant is enabled yet), its plant calculated, applied and quoted (which enables it for the
// simulation's offer), the simulation's quote again (the plant calculated and quoted first, the
// quote made before offered to be made again), the simulation's report, File > Save, File > Close, the file opened again, and all of it once more
// with the same figures and verdicts. By hand: the room of 40 W/K with its 1000 W stays at -5 + 1000 / 40 = 20 C
// all day; the radiator gives 40 x 25 = 1000 W, under its warning limit of 1080 W; the plant's
// quote is the radiator 310.00 and its valve 42.50, 352.50, and so is the simulation's (the plant's
// rows in place of the room's lump sum of 400.00).
TEST_F(PlantBesideSimulation, TheSampleThroughTheWholeCycle)
{
    TovraDoc* doc = OpenFromStartDialog("SimulationPlant.tovra");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->subProjects.size(), 2u);
    Step("the sample open");
    const fs::path saved = Project("SimulationPlant.tovra");
    std::vector<std::vector<std::string>> tables, again;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "as it ships" : "saved and opened again");
        doc = Frame()->Documents().Documents().front().get();
        SolarDoc& sim = *doc->subProjects[0];
        SolarDoc& plant = *doc->subProjects[1];
        ASSERT_TRUE(ShowTabOf(*doc, sim));
        ShowButtons(*doc, sim);
        const Shown room = CalculateAndApply(L"T_1");
        EXPECT_EQ(room.verdict, L"\u2714");
        EXPECT_NEAR(Number(room.last), 20.0, 0.005) << WideToUtf8(room.last);
        // Quoted as it ships: the room is the one its plant is designed for and the plant is not
        // quoted yet, so nothing is quoted first; the room's lump sum.
        if (round == 1) {
            EXPECT_NEAR(QuoteAlone("the simulation's lump sum"), 400.00, 0.005);
        }
        ASSERT_TRUE(ShowTabOf(*doc, plant));
        ShowButtons(*doc, plant);
        const Shown radiator = CalculateAndApply(L"P_1");
        EXPECT_EQ(radiator.verdict, L"\u2714");
        EXPECT_EQ(Number(radiator.last), 1000.0) << WideToUtf8(radiator.last);
        EXPECT_NEAR(QuoteAlone("the plant's quote"), 352.50, 0.005);
        ASSERT_TRUE(ShowTabOf(*doc, sim));
        ShowButtons(*doc, sim);
        if (round == 1) {
            const PlantFirstQuote quote = QuoteWithThePlantFirst(true);
            EXPECT_TRUE(quote.said) << "nothing said of the plant quoted first";
            EXPECT_EQ(quote.plant.verdict, L"\u2714");
            EXPECT_EQ(Number(quote.plant.last), 1000.0) << WideToUtf8(quote.plant.last);
            EXPECT_NEAR(quote.plantTotal, 352.50, 0.005);
            EXPECT_NEAR(quote.total, 352.50, 0.005);
        } else {
            // Opened again, the plant's quote stands as it was saved and is not made again, so the
            // plant is not enabled for the offer anew (a project read counts none enabled); the
            // simulation's quote, saved with the plant's rows, opens as it was.
            EXPECT_NEAR(QuoteAlone("the simulation's quote as saved"), 352.50, 0.005);
        }
        const std::string report = ReportFromResults(round == 1 ? tables : again);
        EXPECT_NE(report.find("Verificato"), std::string::npos) << report;
        if (round == 2)
            break;
        ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
        ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
        Step("saved");
        ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileClose)));
        ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().empty(); })) << "File > Close left the document";
        AnswerFileDialog(saved.string());
        ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileOpen)));
        ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().size() == 1; }, 20000)) << "nothing opened";
        PumpFor(500);
        Step("opened again");
    }
    EXPECT_FALSE(tables.empty()) << "the report has no table";
    EXPECT_EQ(again, tables) << "the report of the project opened again";
}
} // namespace plant_beside_simulation_scenario
