// Every discipline through a designer's whole cycle on the program as it ships, with a user's
// clicks only: the sample opened (or a new plant made from its model with its items dragged from
// the catalogue tree), "Calcolo" with its wizard, the case applied, "Preventivo", the report from
// the results window, File > Save, File > Close, the file opened again, "Calcolo" and "Preventivo"
// once more; then the unattended calculation, quote and report of the file the windows saved. What
// the user reads stays the same all along: the results window's summary row (its verdict among
// it), the quote window's total (the price list's total by hand where the samples' quotes are
// worked out), and the report's tables, in the windows and unattended alike. A failing copy of each
// discipline (a missed solar target, a flue pressure failed, frost in the equation plant's loop, a
// room over its maximum; the air duct and the rooms fail as they ship) goes through the same cycle:
// its verdict in the summary, and one of its messages in the Note tab, in the window's report, in
// the unattended run's notes or results file and in its report.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "OfferTableSum.h"
#include "platform/Processes.h"
#include "reports/RtfTestSupport.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/quote/QuoteDialog.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace whole_cycle_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// Where a discipline's cycle stops today because of a fault of the program, which the row names.
enum class Stops { Never, AtTheQuote, AtTheSecondCalculation, AtTheUnattendedReport };

struct Cycle {
    const char* name;
    const char* sample;                        // the sample opened; null: a new plant from its model
    const char* folder = "";                   // the new plant's models' folder and model
    const char* model = "";
    std::vector<std::vector<wxString>> placed; // the tree entries dragged in for the new plant
    bool wizard = false;                       // whether "Calcolo" asks its pages
    int design = 0;                            // the answer to which design the first quote makes
    // The quote's total by hand from the price list (the sums are worked out beside the unattended
    // quote tests and the README's sample table); negative: none worked out (the window's total is
    // then the one the later quotes must give).
    double total = -1;
    const char* report = "";                   // the report's templates folder ("/path")
    const char* calc = "";                     // the unattended calculation's switch ("" none)
    const char* quote = "";                    // the unattended quote's switch ("" none)
    bool quoteCase = false;                    // the quote runs on the calculation's case document
    Stops stops = Stops::Never;                // where the cycle stops today, and why
    const char* fault = "";
    // Cells the summary must show ("heading = value"), known apart from the program: the sizes the
    // manual and the hand-worked quotes give, the units of the catalogue's sizes.
    std::vector<std::string> shows = {};
    // A failing copy: the sample with these texts replaced, saved as <name>.tovra and opened.
    std::vector<std::pair<std::string, std::string>> edits = {};
    // The verdict the summary shows ("" not checked) and a message of the case, whole, that the
    // Note tab, the reports and the unattended run's notes or results file all say.
    const char* verdict = "";
    std::string message = "";
};

void PrintTo(const Cycle& c, std::ostream* os)
{
    *os << c.name;
}

// The summary row of the results window as the user reads it: "heading = value" for each column
// but the report's button.
std::vector<std::string> SummaryRow(results::ResultsDialog& dialog)
{
    std::vector<std::string> out;
    const GridTable& t = dialog.Summary()->Form().Table();
    for (int c = 0; c <= t.ColCount(); ++c) {
        const std::string heading = WideToUtf8(t.Text(0, c));
        if (heading == "Relazione" || heading.empty())
            continue;
        out.push_back(heading + " = " + WideToUtf8(t.Text(1, c)));
    }
    return out;
}

// The verdict the summary shows (the column headed "Verifica..." or "Verif."), "" when none.
std::string Verdict(const std::vector<std::string>& row)
{
    for (const std::string& cell : row)
        if (cell.rfind("Verif", 0) == 0)
            return cell.substr(cell.find(" = ") + 3);
    return "";
}

double Amount(const wxString& text)
{
    wxString t = text;
    t.Replace(" ", "");
    double v = 0;
    return t.ToCDouble(&v) ? v : -1;
}

// The tables of a report as a reader sees them, the rows naming the day it was written left out.
std::vector<std::vector<std::string>> ReportTables(const std::string& rtf)
{
    const rtftest::RtfDocument doc = rtftest::ParseRtf(rtf);
    EXPECT_TRUE(doc.ok) << doc.error;
    std::vector<std::vector<std::string>> out;
    for (const auto& row : doc.tableRows) {
        bool dated = false;
        for (const std::string& cell : row)
            dated = dated || cell.find("Data") != std::string::npos || cell.find("/20") != std::string::npos;
        if (!dated)
            out.push_back(row);
    }
    return out;
}

using testsupport::OfferTableSum;

std::string Joined(const std::vector<std::string>& cells)
{
    std::string out;
    for (const std::string& c : cells)
        out += (out.empty() ? "" : " | ") + c;
    return out;
}

class WholeCycle : public ShippedProgram, public ::testing::WithParamInterface<Cycle>
{
  protected:
    // "Calcolo" from the project panel, its wizard gone through unchanged, the summary read, then
    // "Applica" (the results window's OK) applies the case.
    std::vector<std::string> CalculateAndApply(const Cycle& c)
    {
        std::function<void(WizardDialog&)> wizard;
        if (c.wizard)
            wizard = [](WizardDialog& dialog) { NextToFinish(dialog); };
        std::vector<std::string> row;
        CalculateFromPanel(Frame(), "Calcolo", wizard, [&](results::ResultsDialog& dialog) {
            PumpFor(300);
            row = SummaryRow(dialog);
            if (!c.message.empty()) {
                // The Note tab of the case, as the user reads it.
                ASSERT_TRUE(ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()));
                PumpFor(200);
                const std::string notes = dialog.CaseMessages()->GetValue().utf8_string();
                Step("the Note tab of the case");
                EXPECT_NE(notes.find(c.message), std::string::npos) << "the Note tab: " << notes;
            }
            EXPECT_TRUE(dialog.OkButton()->GetLabel().StartsWith("Applica")) << dialog.OkButton()->GetLabel().utf8_string();
            Click(dialog.OkButton());
        });
        Step("the case applied");
        return row;
    }

    // "Preventivo" from the project panel (the design made first when design is not 0, the quote
    // made again when again), the quote window's total as it reads, then the window closed.
    double Quote(int design, bool again)
    {
        double total = -1;
        QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, design, again,
                       [&](quoteui::QuoteDialog& dialog) {
                           total = Amount(dialog.TotalField()->GetValue());
                           Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
                       });
        Step("the quote closed");
        return total;
    }

    // The report from the results window's "Relazione" button: the file the program hands to the
    // desktop's opener, read whole ("" when none).
    std::string ReportFromResults()
    {
        std::string report;
        CalculateFromPanel(Frame(), "Risultati del calcolo", {}, [&](results::ResultsDialog& dialog) {
            CGridWnd& summary = dialog.Summary()->Form();
            for (const auto& cell : summary.cells)
                if (cell->attributes.texts[GA_ID].rfind(L"idRELAZ_", 0) == 0) {
                    const size_t before = shell.files.size();
                    ClickGridCell(dialog.Summary(), cell->top, cell->left);
                    if (Pump([&] { return shell.files.size() > before; }, 60000))
                        report = ReadFileText(shell.files.back());
                    Step("the report written");
                    break;
                }
            Click(FindById(&dialog, wxID_CANCEL));
        });
        return report;
    }

    // The program run unattended in the saved file's folder; its exit status (standard error in
    // errors).
    int Run(const std::vector<std::string>& args, std::string& errors)
    {
        const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
        const fs::path err = Project("unattended-stderr.txt");
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        const platform::ProcessResult run =
            platform::RunProcess(program, argv, Project("").parent_path().string(), 600000, err.string());
        errors = ReadFileText(err);
        return run.exitCode;
    }

    ShellOpens shell;
};

TEST_P(WholeCycle, CalculateApplyQuoteReportSaveReopenAndRunUnattended)
{
    const Cycle& c = GetParam();
    std::string sample = c.sample ? c.sample : "";
    if (!c.edits.empty()) {
        std::string text = ReadFileText(Project(sample));
        for (const auto& [from, to] : c.edits) {
            int replaced = 0;
            for (size_t at; (at = text.find(from)) != std::string::npos; ++replaced)
                text.replace(at, from.size(), to);
            ASSERT_GT(replaced, 0) << from;
        }
        sample = std::string(c.name) + ".tovra";
        std::ofstream(Project(sample), std::ios::binary) << text;
    }
    TovraDoc* doc = c.sample ? OpenFromStartDialog(sample) : NewFromStartDialog(c.folder, c.model);
    ASSERT_NE(doc, nullptr);
    Step(std::string("the ") + c.name + " project open");
    if (!c.sample) {
        SolarDoc& sub = *doc->subProjects.front();
        ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
        for (const auto& path : c.placed)
            ASSERT_NE(PlaceFromTree(Frame(), path, sub, nullptr, path.back().utf8_string()), nullptr);
        Step("the items placed");
        ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(Frame()), 8, true);
    }
    const fs::path saved = Project(c.sample ? sample : std::string(c.name) + ".tovra");

    // Calcolo, Applica, Preventivo, the report.
    const std::vector<std::string> first = CalculateAndApply(c);
    ASSERT_FALSE(first.empty()) << "no summary row";
    const std::string verdict = Verdict(first);
    EXPECT_FALSE(verdict.empty()) << "the summary shows no verdict: " << Joined(first);
    if (c.verdict[0]) {
        EXPECT_EQ(verdict, c.verdict) << Joined(first);
    }
    for (const std::string& cell : c.shows)
        EXPECT_NE(std::find(first.begin(), first.end(), cell), first.end()) << cell << " not in " << Joined(first);
    if (c.stops == Stops::AtTheQuote)
        GTEST_SKIP() << c.fault;
    const double quoted = Quote(c.design, false);
    if (c.total >= 0) {
        EXPECT_NEAR(quoted, c.total, 0.005) << "the quote window's total against the price list by hand";
    }
    EXPECT_GE(quoted, 0) << "no quote";
    // A new plant is saved before its report: the program asks for it ("Salvare il progetto prima di
    // scriverne la relazione"), as the report is written beside the project.
    if (!c.sample) {
        AnswerFileDialog(saved.string());
        ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
        ASSERT_TRUE(Pump([&] { return fs::exists(saved) && !doc->IsModified(); }, 20000)) << "File > Save wrote nothing";
        Step("saved under its name");
    }
    const std::string report = ReportFromResults();
    ASSERT_FALSE(report.empty()) << "the results window wrote no report";
    const auto reportTables = ReportTables(report);
    EXPECT_NE(WideToUtf8(rtftest::ParseRtf(report).unicodeText).find(c.message), std::string::npos)
        << "the window's report says: " << WideToUtf8(rtftest::ParseRtf(report).unicodeText);

    // Save, Close, open again.
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return fs::exists(saved) && !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    Step("saved");
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().empty(); })) << "File > Close left the document";
    Step("closed");
    AnswerFileDialog(saved.string());
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().size() == 1; }, 20000)) << "File > Open opened nothing";
    PumpFor(500);
    Step("opened again");
    const std::string savedText = ReadFileText(saved);

    // Calcolo and Preventivo again: the same summary and verdict, the same total. The case applied
    // again changes none of the design's data, so the design made for the first quote (saved with
    // the project) is still the design's: the quote opens without asking to make it again.
    if (c.stops == Stops::AtTheSecondCalculation)
        GTEST_SKIP() << c.fault;
    const std::vector<std::string> second = CalculateAndApply(c);
    EXPECT_EQ(second, first) << "before: " << Joined(first) << "\nagain:  " << Joined(second);
    EXPECT_EQ(Quote(0, false), quoted) << "the quote made again";
    const auto againTables = ReportTables(ReportFromResults());
    EXPECT_EQ(againTables, reportTables) << "the report of the project opened again";

    // The file as the windows saved it, unattended: the calculation, the quote, the report.
    fs::path calculated = saved;
    std::string errors;
    if (c.calc[0]) {
        ASSERT_EQ(Run({c.calc, saved.string()}, errors), 0) << errors;
        calculated = saved.parent_path() / (saved.stem().string() + "_1.tovra");
        ASSERT_TRUE(fs::exists(calculated)) << "no case document";
        // The flue calculation's verdict of its first case as its result file gives it, the
        // window's as its tick, and the case's message there; the other calculations' in the notes
        // of the case's data table.
        const fs::path results = saved.parent_path() / (saved.stem().string() + "-CALC.json");
        if (fs::exists(results)) {
            const std::string json = ReadFileText(results);
            const size_t passed = json.find("\"passed\": ");
            ASSERT_NE(passed, std::string::npos) << json.substr(0, 400);
            EXPECT_EQ(json.compare(passed + 10, 4, "true") == 0, verdict == "\u2714") << verdict << "\n" << json.substr(0, 400);
            EXPECT_NE(json.find("\"" + c.message), std::string::npos) << "the results file: " << json.substr(0, 1200);
        } else if (!c.message.empty()) {
            const std::string escaped = ReadFileText(saved);
            std::string notes;
            for (size_t at = 0; at < escaped.size(); ++at) {
                const std::pair<const char*, char> entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
                bool entity = false;
                for (const auto& [name, character] : entities)
                    if (escaped.compare(at, std::strlen(name), name) == 0) {
                        notes += character;
                        at += std::strlen(name) - 1;
                        entity = true;
                        break;
                    }
                if (!entity)
                    notes += escaped[at];
            }
            EXPECT_NE(notes.find(c.message + "</li>"), std::string::npos) << "the notes of the unattended run";
        }
    } else {
        // Saved as before, for the runs' sake.
        std::ofstream(saved, std::ios::binary) << savedText;
    }
    if (c.quote[0]) {
        const fs::path quotedFile = c.quoteCase ? calculated : saved;
        ASSERT_EQ(Run({c.quote, quotedFile.string()}, errors), 0) << errors;
        // The offer table the run wrote into the project: its rows' amounts add up to the window's total.
        EXPECT_NEAR(OfferTableSum(ReadFileText(quotedFile)), quoted, 0.005) << "the unattended quote of the saved file";
    }
    if (c.stops == Stops::AtTheUnattendedReport)
        GTEST_SKIP() << c.fault;
    // The report switch reads what an unattended run calculates: a discipline calculated in the
    // windows alone (the rooms, the air duct) is reported from its results window.
    if (c.report[0] && c.calc[0]) {
        ASSERT_EQ(Run({"/r", calculated.string(), "/path", c.report}, errors), 0) << errors;
        const fs::path written =
            calculated.parent_path() / (calculated.stem().string() + "_" + c.report + ".rtf");
        ASSERT_TRUE(fs::exists(written)) << written;
        const auto unattended = ReportTables(ReadFileText(written));
        EXPECT_NE(WideToUtf8(rtftest::ParseRtf(ReadFileText(written)).unicodeText).find(c.message), std::string::npos)
            << "the unattended report";
        EXPECT_EQ(unattended.size(), reportTables.size());
        for (size_t i = 0; i < std::min(unattended.size(), reportTables.size()); ++i)
            EXPECT_EQ(Joined(unattended[i]), Joined(reportTables[i])) << "table row " << i;
    }
}

const Cycle kCycles[] = {
    // The flue sample: 2267.40 by hand (the boiler 1850, the connecting pipe 2 x 36.40, base
    // element 124, tee 40.04, 1 m pieces 2 x 36.40, adjustable piece 32.76, terminal 75).
    {"Flue", "FlueSystemFull.tovra", "", "", {}, true, wxID_NO, 2267.40, "Fumi", "/cc", "/pc", false},
    // The chimney generated from its configuration: 2422.30 by hand (boiler 1850, the chimney's
    // elements 434.80 and the pipe's 137.50).
    {"Chimney", "FlueAssembly.tovra", "", "", {}, true, wxID_NO, 2422.30, "Fumi", "/cc", "/pc", false},
    // The solar sample: 2 x 690 + 1190 + 420 + 16 x 9.50 + 3 x 12.00 = 3178.00.
    {"Solar", "SolarPlantFull.tovra", "", "", {}, true, 0, 3178.00, "Solare", "/c", "/p", true, Stops::Never, "",
     // The field of two SOLIS F20 of 1.85 m2 each (3.7 m2) and the 300 l tank the quote bills.
     {"Collettore = SOLIS F20", "Numero = 2", "Superficie [m\u00B2] = 3.7", "Accumulo = ACCUMULO 300 S1"}},
    // The equation plant: 6350 + 1980 + 2 x 820 + 1190 + 420 = 11580.00.
    {"EquationPlant", "EquationPlant.tovra", "", "", {}, true, 0, 11580.00, "Simulazione", "/ce", "/pe", false},
    // The air duct: 12 m x 92.50 + 38.50 + 12 m x 6.40 + 4980 + 1240 = 7445.30. Its cooling side
    // needs more static pressure than the duct-end fan's 80 Pa: the case fails.
    {"AirDuct", "AirDuct.tovra", "", "", {}, false, 0, 7445.30, "Veltar", "", "/pm", false, Stops::Never, "",
     // The duct's diameter in millimetres, as the catalogue sizes it (TD 400: 400 mm).
     {"Diametro [mm] = Canale microforato TD 400"}, {}, "\u2718"},
    // The rooms: nothing to bill. Room 2 ends below its error limit of 5.5 C: the case fails.
    {"Simulation", "SimulationRooms.tovra", "", "", {}, false, 0, 0.0, "Simulazione", "", "", false,
     Stops::Never, "", {}, {}, "\u2718"},
    // Failing copies. The solar house aiming at 90 % of its hot water: the 300 l store bounds the
    // field at 4 collectors (300 / 37.5 / 1.85 = 4.3), which do not reach it (the share reached is
    // the solver's). Four collectors are quoted, whose total the later quotes must give.
    {"SolarMissedTarget", "SolarPlantFull.tovra", "", "", {}, true, 0, -1, "Solare", "/c", "/p", true, Stops::Never, "",
     {}, {{"<frazioneF>60</frazioneF>", "<frazioneF>90</frazioneF>"}}, "\u2718", " %, sotto l'obiettivo (90 %)"},
    // The flue whose boiler's fan gives 4 Pa at full load: 4 - 2.0 Pa of the connecting pipe leaves
    // 2 Pa for the +5.2 Pa the chimney needs at its inlet. The same parts as the sample are billed.
    {"FluePressureFailed", "FlueSystemFull.tovra", "", "", {}, true, wxID_NO, 2267.40, "Fumi", "/cc", "/pc", false,
     Stops::Never, "", {},
     {{"<PREVAL_MAX>110</PREVAL_MAX>", "<PREVAL_MAX>4</PREVAL_MAX>"}, {"<PREVAL_MIN>25</PREVAL_MIN>", "<PREVAL_MIN>2</PREVAL_MIN>"}},
     "\u2718", "Condizione 1: Verifica della pressione, apparecchio 1 (ON 100%): 5.2 Pa, oltre il limite massimo (2 Pa)"},
    // Water in the equation plant's solar loop in Milano, whose design temperature is -5 C: water
    // freezes at 0 C, a warning. The fluid is not billed: 11580.00 as the sample.
    {"EquationFrost", "EquationPlant.tovra", "", "", {}, true, 0, 11580.00, "Simulazione", "/ce", "/pe", false,
     Stops::Never, "", {},
     {{"<PERC_GLICO>0.3</PERC_GLICO>", "<PERC_GLICO>0</PERC_GLICO>"},
      {"<T_FREEZ_CALC>260.15</T_FREEZ_CALC>", "<T_FREEZ_CALC>273.15</T_FREEZ_CALC>"}},
     "\u26A0",
     "Rischio di gelo: la temperatura di progetto di Milano (-5.0 \u00B0C) \u00E8 sotto il punto di congelamento del "
     "fluido (0.0 \u00B0C)."},
    // The rooms with 45 C outdoors: T = TE + (T0 - TE) exp(-UA t / C) warms room 1 (UA 40) in a day
    // to 318.15 - 25 exp(-2.304) = 315.65 K, 42.5 C, over its error maximum of 35 C.
    {"SimulationOverItsMaximum", "SimulationRooms.tovra", "", "", {}, false, 0, 0.0, "Simulazione", "", "", false,
     Stops::Never, "", {}, {{"TE,278.15", "TE,318.15"}}, "\u2718",
     "Temperatura ambiente \u2013 Locale riscaldato (1): 42.5 \u00B0C, sopra il limite di errore (35 \u00B0C)"},
    // A new solar plant from its model, its collector and store dragged in.
    {"NewSolar", nullptr, "Solare", "Impianto solare",
     {{"Collettori solari", "Collettori solari"}, {"Accumuli", "Accumuli a un serpentino"}}, true, 0, -1, "Solare", "/c",
     "/p", true, Stops::Never},
};

INSTANTIATE_TEST_SUITE_P(Disciplines, WholeCycle, ::testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace whole_cycle_scenario
