// A calculated case applied to the project with "Applica" is a change the designer has not saved:
// the document's tab shows it (" *") and closing the project asks whether to save it; "Sì" writes
// the applied case into the file. A calculation whose results window is left with "Annulla"
// changes nothing: the project closes without a question and its file stays as it was.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"

#include <wx/button.h>
#include <wx/notebook.h>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace applied_case_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The caption of the document's tab: its title with " *" while it holds changes not saved.
std::string tabCaption(MainFrame* frame)
{
    auto* tabs = dynamic_cast<wxNotebook*>(FindWindowIf(frame, [](wxWindow* w) {
        auto* book = dynamic_cast<wxNotebook*>(w);
        return book && book->GetPageCount() > 0 && dynamic_cast<DocumentWindow*>(book->GetPage(0));
    }));
    return tabs ? tabs->GetPageText(0).utf8_string() : std::string();
}

bool unsaved(MainFrame* frame)
{
    const std::string caption = tabCaption(frame);
    return caption.size() >= 2 && caption.compare(caption.size() - 2, 2, " *") == 0;
}

class AppliedCase : public ShippedProgram
{
  protected:
    // "Calcolo" from the project panel, the wizard gone through unchanged, then the results window
    // left with its button: "Applica" (apply) or "Annulla".
    void Calculate(bool apply)
    {
        CalculateFromPanel(
            Frame(), "Calcolo", [](WizardDialog& dialog) { NextToFinish(dialog); },
            [apply](results::ResultsDialog& dialog) {
                PumpFor(300);
                if (apply) {
                    EXPECT_TRUE(dialog.OkButton()->GetLabel().StartsWith("Applica"))
                        << dialog.OkButton()->GetLabel().utf8_string();
                    Click(dialog.OkButton());
                } else {
                    Click(FindById(&dialog, wxID_CANCEL));
                }
            });
        PumpFor(300);
        Step(apply ? "the case applied" : "the results left with Annulla");
    }
};

} // namespace

TEST_F(AppliedCase, IsAChangeTheProgramAsksToSaveOnClose)
{
    const fs::path project = Project("FlueSystemFull.tovra");
    const std::string original = ReadFileText(project);
    ASSERT_FALSE(original.empty());
    TovraDoc* doc = OpenFromStartDialog("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    Step("the flue sample open");
    ASSERT_FALSE(unsaved(Frame())) << tabCaption(Frame());

    // Calculated, the results not applied: nothing to save, closed without a question (a question
    // would fail the scenario).
    ASSERT_NO_FATAL_FAILURE(Calculate(false));
    EXPECT_FALSE(unsaved(Frame())) << "the tab says the project changed: " << tabCaption(Frame());
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().empty(); }, 20000)) << "Close left it open";
    Step("closed without a question");
    EXPECT_EQ(ReadFileText(project), original);

    // Opened again, calculated and applied: the tab marks the change and Close asks to save it.
    const SeenDialog chooser = AnswerFileDialog(project.string());
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return !Frame()->Documents().Documents().empty(); }, 20000)) << "not opened again";
    EXPECT_TRUE(chooser->ended);
    Step("opened again");
    ASSERT_NO_FATAL_FAILURE(Calculate(true));
    EXPECT_TRUE(unsaved(Frame())) << "the tab does not show the applied case as a change: " << tabCaption(Frame());
    const SeenDialog question = AnswerMessageBox("Salvare le modifiche", wxID_YES);
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return Frame()->Documents().Documents().empty(); }, 20000)) << "Close left it open";
    Step("saved and closed");
    EXPECT_TRUE(question->shown) << "closing did not ask to save the applied case";
    // The file holds the applied case: the flue system's verdict and figures the calculation gave.
    const std::string saved = ReadFileText(project);
    EXPECT_NE(saved, original) << "the applied case was not written";
    EXPECT_NE(saved.find("<VER_GLOBALE>"), std::string::npos) << "the saved project holds no result of the case";
}

} // namespace applied_case_scenario
