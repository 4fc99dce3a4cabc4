// A failing solar design as its designer meets it again: the house aiming at 90 % of its hot water,
// calculated ("Calcolo": the field sized), its case applied and saved, the project closed and
// opened again, its results read ("Risultati del calcolo" calculates the applied field again) with
// their report from the results window, and the report "/r" writes of the same file. All of them say
// one verdict with the same errors and warnings, the one that tells the designer what to change
// among them: four collectors, the most with which the 300 l store keeps the f-chart method's
// 37.5 l per m2 of 1.85 m2 collectors (300 / (4 x 1.85) = 40.5 l/m2; five would leave 32.4).

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/texts/NotVerified.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Processes.h"
#include "reports/RtfTestSupport.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace reopened_results_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// What a reader says of the case: its errors and its warnings, each whole.
struct Said {
    std::vector<std::string> errors, warnings;
};

std::string Listed(const std::vector<std::string>& list)
{
    std::string out;
    for (const std::string& m : list)
        out += "\n  " + m;
    return out;
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\t' || line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The Note tab as the user reads it: under "Errori" and "Avvisi", one message a line after "- ".
Said FromNoteTab(const std::string& notes)
{
    Said out;
    std::vector<std::string>* list = nullptr;
    for (const std::string& line : Lines(notes)) {
        if (line == "Errori")
            list = &out.errors;
        else if (line == "Avvisi")
            list = &out.warnings;
        else if (list && line.rfind("- ", 0) == 0)
            list->push_back(line.substr(2));
    }
    return out;
}

// A calculation report as a reader reads it: the lines under "Errori" and "Avvisi" to its end (the
// verdict section ends it), and the verdict in words after "Esito".
Said FromReport(const std::string& rtf, std::string& verdict)
{
    Said out;
    const rtftest::RtfDocument doc = rtftest::ParseRtf(rtf);
    EXPECT_TRUE(doc.ok) << doc.error;
    std::vector<std::string>* list = nullptr;
    for (const std::string& line : Lines(WideToUtf8(doc.unicodeText))) {
        if (line.rfind("Esito\t", 0) == 0)
            verdict = line.substr(6);
        else if (line == "Errori")
            list = &out.errors;
        else if (line == "Avvisi")
            list = &out.warnings;
        else if (list && !line.empty() && line != "Nessuna voce")
            list->push_back(line);
    }
    return out;
}

// The verdict the results window's summary shows in its column "Verif.".
std::string SummaryVerdict(results::ResultsDialog& dialog)
{
    const GridTable& t = dialog.Summary()->Form().Table();
    for (int c = 0; c <= t.ColCount(); ++c)
        if (WideToUtf8(t.Text(0, c)).rfind("Verif", 0) == 0)
            return WideToUtf8(t.Text(1, c));
    return "";
}

const std::string kWhy =
    "Obiettivo di copertura non raggiunto (84.3 %): 4 collettori, il massimo con cui l'accumulo di "
    "300 l resta nel campo del metodo f-chart (almeno 37.5 l per m\u00B2 di collettore); un "
    "obiettivo pi\u00F9 alto chiede un accumulo pi\u00F9 grande";

} // namespace

TEST_F(ShippedProgram, AFailingSolarDesignReopenedSaysWhatItsRunSaid)
{
    ShellOpens shell;
    // The designer's copy of the sample aiming at 90 %.
    std::string text = ReadFileText(Project("SolarPlantFull.tovra"));
    const std::string from = "<frazioneF>60</frazioneF>";
    ASSERT_NE(text.find(from), std::string::npos);
    for (size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, from.size(), "<frazioneF>90</frazioneF>");
    const fs::path saved = Project("Ninety.tovra");
    std::ofstream(saved, std::ios::binary) << text;

    TovraDoc* doc = OpenFromStartDialog("Ninety.tovra");
    ASSERT_NE(doc, nullptr);
    Step("the house at 90 % open");

    // Calcolo: the field sized; the Note tab read, the case applied.
    Said sized;
    std::string sizedVerdict;
    CalculateFromPanel(
        Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
        [&](results::ResultsDialog& dialog) {
            PumpFor(300);
            sizedVerdict = SummaryVerdict(dialog);
            ASSERT_TRUE(ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()));
            PumpFor(200);
            Step("the Note tab of the sized field");
            sized = FromNoteTab(dialog.CaseMessages()->GetValue().utf8_string());
            Click(dialog.OkButton());
        });
    Step("the case applied");
    EXPECT_EQ(sizedVerdict, "\u2718");
    EXPECT_NE(std::find(sized.warnings.begin(), sized.warnings.end(), kWhy), sized.warnings.end())
        << "the sized field's warnings:" << Listed(sized.warnings);

    // Saved, closed, opened again.
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "File > Save left the document modified";
    Step("saved");
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().empty(); })) << "File > Close left the document";
    AnswerFileDialog(saved.string());
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().size() == 1; }, 20000))
        << "File > Open opened nothing";
    PumpFor(500);
    Step("opened again");

    // Risultati del calcolo: the applied field calculated again; the Note tab, then the report.
    Said reopened, windowReport;
    std::string reopenedVerdict, windowReportVerdict;
    CalculateFromPanel(Frame(), "Risultati del calcolo", {}, [&](results::ResultsDialog& dialog) {
        PumpFor(300);
        reopenedVerdict = SummaryVerdict(dialog);
        ASSERT_TRUE(ClickTab(dialog.Tabs(), GetLanguageString(963).c_str()));
        PumpFor(200);
        Step("the Note tab of the reopened design");
        reopened = FromNoteTab(dialog.CaseMessages()->GetValue().utf8_string());
        CGridWnd& summary = dialog.Summary()->Form();
        for (const auto& cell : summary.cells)
            if (cell->attributes.texts[GA_ID] == L"idRELAZ_Solare") {
                const size_t before = shell.files.size();
                ClickGridCell(dialog.Summary(), cell->top, cell->left);
                if (Pump([&] { return shell.files.size() > before; }, 60000))
                    windowReport = FromReport(ReadFileText(shell.files.back()), windowReportVerdict);
                Step("the report written");
                break;
            }
        Click(FindById(&dialog, wxID_CANCEL));
    });
    EXPECT_EQ(reopenedVerdict, "\u2718");
    EXPECT_FALSE(windowReportVerdict.empty()) << "the results window wrote no report";

    // "/r" of the same file.
    const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
    const fs::path err = Project("unattended-stderr.txt");
    const platform::ProcessResult run =
        platform::RunProcess(program, {program, "/r", saved.string(), "/path", "Solare"}, saved.parent_path().string(),
                             600000, err.string());
    ASSERT_EQ(run.exitCode, 0) << ReadFileText(err);
    std::string unattendedVerdict;
    const Said unattended = FromReport(ReadFileText(Project("Ninety_Solare.rtf")), unattendedVerdict);

    // One verdict, the same errors and warnings, wherever the designer reads them.
    EXPECT_EQ(reopened.errors, sized.errors)
        << "sized:" << Listed(sized.errors) << "\nreopened:" << Listed(reopened.errors);
    EXPECT_EQ(reopened.warnings, sized.warnings)
        << "sized:" << Listed(sized.warnings) << "\nreopened:" << Listed(reopened.warnings);
    EXPECT_EQ(windowReport.errors, reopened.errors) << "the window's report:" << Listed(windowReport.errors);
    EXPECT_EQ(windowReport.warnings, reopened.warnings) << "the window's report:" << Listed(windowReport.warnings);
    EXPECT_EQ(unattended.errors, reopened.errors) << "\"/r\":" << Listed(unattended.errors);
    EXPECT_EQ(unattended.warnings, reopened.warnings) << "\"/r\":" << Listed(unattended.warnings);
    EXPECT_EQ(unattendedVerdict, windowReportVerdict);
    EXPECT_EQ(windowReportVerdict, WideToUtf8(GetLanguageString(txt::NotVerified)));
    EXPECT_EQ(reopened.errors.size(), 1u);
}

} // namespace reopened_results_scenario
