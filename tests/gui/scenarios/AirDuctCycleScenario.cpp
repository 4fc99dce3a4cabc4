// The air duct through a designer's cycle in the windows, with input events only: the sample opened,
// "Calcolo" with its wizard and results, the case applied with "Applica al progetto" (which writes
// the report's band tables into the duct), "Preventivo", saved, closed, opened again with File >
// Open, calculated, reported and quoted again; then the unattended "/pm" on the file the windows saved. Each
// quote bills the sample's parts at the sample's total, worked out by hand from the price list.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Platform.h"
#include "reports/RtfTestSupport.h"
#include "ui/frame/model/CommandRecords.h"
#include "ui/frame/MainFrame.h"
#include "ui/quote/QuoteDialog.h"
#include "ui/quote/model/QuoteModel.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <regex>
#include <string>

using namespace guitest;
namespace fs = std::filesystem;

namespace air_duct_cycle_scenario
{

double number(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    t.Replace(",", ".");
    return std::atof(t.utf8_string().c_str());
}

// The sample's offer by hand, from the price list: 12 m of duct TD 400 at 92.50 (1110.00), its end
// cap at 38.50, 12 m of cable suspension at 6.40 (76.80), the supply unit at 4980.00 and the
// duct-end fan at 1240.00: 7445.30.
constexpr double kSampleTotal = 12 * 92.50 + 38.50 + 12 * 6.40 + 4980.00 + 1240.00;

class AirDuctCycle : public ShippedProgram
{
  protected:
    // "Calcolo" on the panel (the duct's items have no pages: no wizard), then the results window:
    // with report, the case's report written from its button in the summary (its path kept in
    // reportPath); "Applica al progetto" applies the case.
    void CalculateAndApply(const std::string& what, bool report = false)
    {
        CalculateFromPanel(
            Frame(), "Calcolo", {},
            [&](results::ResultsDialog& dialog) {
                // The case was calculated: its summary row holds figures, the window offers to apply it.
                EXPECT_TRUE(dialog.OkButton()->IsEnabled()) << what << ": nothing to apply";
                const std::wstring note = dialog.StatusLine()->GetLabel().ToStdWstring();
                EXPECT_EQ(note.find(L"input error"), std::wstring::npos) << WideToUtf8(note);
                if (report) {
                    const GridCell* button = nullptr;
                    for (const auto& cell : dialog.Summary()->Form().cells)
                        if (cell->attributes.texts[GA_ID].rfind(L"idRELAZ_", 0) == 0)
                            button = cell.get();
                    ASSERT_NE(button, nullptr) << "no report button";
                    const size_t before = shell.files.size();
                    ASSERT_TRUE(ClickGridCell(dialog.Summary(), button->top, button->left));
                    ASSERT_TRUE(Pump([&] { return shell.files.size() > before; }, 60000)) << "no report written";
                    reportPath = shell.files.back();
                    Step(what + ": the report written");
                }
                Click(dialog.OkButton());
            });
        Step(what);
    }

    // "Preventivo" on the panel: the quote window's total; the window closed.
    double QuoteTotal()
    {
        double total = -1;
        QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, 0, false,
                       [&](quoteui::QuoteDialog& dialog) {
                           auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1075));
                           ASSERT_NE(field, nullptr);
                           total = number(field->GetValue());
                           EXPECT_FALSE(dialog.FindingsText()->IsShown())
                               << dialog.FindingsText()->GetLabel().utf8_string();
                           Click(FindById(&dialog, quoteui::ID_QUOTE_CLOSE));
                       });
        return total;
    }

    ShellOpens shell;
    std::string reportPath;
};

TEST_F(AirDuctCycle, CalculatedAppliedSavedAndReopenedItIsCalculatedAndQuotedAgain)
{
    TovraDoc* doc = OpenFromStartDialog("AirDuct.tovra");
    ASSERT_NE(doc, nullptr);
    Step("the air duct sample open");
    const fs::path project = Project("AirDuct.tovra");
    ASSERT_NO_FATAL_FAILURE(CalculateAndApply("the case applied"));
    const SolarObject* duct = doc->subProjects.front()->items.front();
    const std::wstring bands = Vars(duct->varsDbObj).Get(L"diam_fori_fascia", L"");
    EXPECT_NE(bands.find(L"\\tab "), std::wstring::npos) << "the case applied no band table: " << WideToUtf8(bands);
    EXPECT_NEAR(QuoteTotal(), kSampleTotal, 0.005);
    Step("quoted after the calculation");

    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !doc->IsModified(); }, 20000)) << "Save left the document modified";
    ASSERT_NE(ReadFileText(project).find("<diam_fori_fascia>"), std::string::npos) << "the saved duct has no tables";
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().empty(); }, 20000)) << "Close left it open";
    Step("saved and closed");

    const SeenDialog chooser = AnswerFileDialog(project.string());
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return !Frame()->Documents().Documents().empty(); }, 20000)) << "not opened again";
    EXPECT_TRUE(chooser->ended);
    Step("opened again");
    ASSERT_NO_FATAL_FAILURE(CalculateAndApply("calculated again and applied", true));
    // The report of the reopened duct: a whole document with the case's six charts and four maps,
    // and the inlet velocity by hand, the unit's 0.8 m3/s into the duct 0.4 m across:
    // 0.8 / (pi 0.4^2 / 4) = 6.37 m/s, printed to one decimal.
    const rtftest::RtfDocument report = rtftest::ParseRtf(ReadFileText(reportPath));
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.pictures.size(), 10u) << "six charts and four maps";
    EXPECT_NE(report.text.find("6.4 (-)"), std::string::npos) << "no inlet velocity in the report";
    EXPECT_NEAR(QuoteTotal(), kSampleTotal, 0.005);
    Step("quoted again");
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return !Frame()->Documents().Documents().front()->IsModified(); }, 20000));

    // The unattended quote of the file the windows saved: the same parts at the same total.
    const fs::path folder = Folder() / "unattended";
    fs::create_directories(folder);
    const fs::path copy = folder / "AirDuct.tovra";
    fs::copy_file(project, copy);
    const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
    const platform::ProcessResult run =
        platform::RunProcess(program, {program, "/pm", copy.string()}, folder.string(), 600000);
    ASSERT_EQ(run.exitCode, 0);
    const std::string text = ReadFileText(copy);
    const size_t table = text.find("<offerList_veltar>");
    ASSERT_NE(table, std::string::npos);
    const std::string rows = text.substr(table, text.find("</offerList_veltar>") - table);
    double total = 0;
    const std::regex row(R"(<row><idrow>[1-9]\d*</idrow>(?:<col>[^<]*</col>){5}<col>([^<]*)</col>)");
    for (auto it = std::sregex_iterator(rows.begin(), rows.end(), row); it != std::sregex_iterator(); ++it)
        total += std::atof(it->str(1).c_str());
    EXPECT_NEAR(total, kSampleTotal, 0.005);
}

} // namespace air_duct_cycle_scenario
