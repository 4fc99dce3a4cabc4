// A calculated design edited afterwards, on the program as it ships with a user's clicks only, then
// read by the unattended report of the saved file: the solar sample calculated ("Calcolo", the
// wizard's pages, Finish), its case applied and saved with Ctrl+S; "/r ... /path Solare" of the
// file writes its report. "Calcolo" again, 4 typed as the collectors' "Numero di unità", Finish: the
// window shows the results of the design as it stands (nothing says they are out of date, "Applica"
// is offered), closed with "Chiudi" without applying them. "Risultati del calcolo" is greyed and
// says the project changed after its results were calculated; saved with Ctrl+S, the file keeps
// its results out of date, and "/r" of it is refused naming the sub-project and saying to calculate
// again, with every file of its folder as it was (the report beside it included). Calculated once
// more and applied, the results are the project's again: the button lights, the file loses the
// mark and "/r" writes the report.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Processes.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/panel/model/PanelModel.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace edited_design_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The scenarios of a design edited after its calculation share the program as it ships: every file
// of the group names ShippedProgram itself as EditedDesign (one test suite takes one fixture class).
using EditedDesign = ShippedProgram;

const wxString kResults = "Risultati del calcolo";
const wxString kChangedSinceCalculated =
    wxString::FromUTF8("Il progetto è cambiato dopo il calcolo dei suoi risultati");

// Every file of a folder with its size and a hash of its bytes (the run's own log, its record,
// left out).
std::map<std::string, std::string> FolderFiles(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() != ".log") {
            const std::string bytes = ReadFileText(e.path());
            out[e.path().filename().string()] =
                std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
        }
    return out;
}

// What an unattended run of the program said: its exit status and its standard error.
struct UnattendedRun {
    int status = -1;
    std::string said;
};

// "/r <file> /path Solare" run by the program as it is built, in the file's folder.
UnattendedRun ReportOf(const fs::path& file)
{
    const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
    const fs::path errors = file.parent_path().parent_path() / (file.stem().string() + "-stderr.txt");
    const platform::ProcessResult run = platform::RunProcess(program, {program, "/r", file.string(), "/path", "Solare"},
                                                             file.parent_path().string(), 600000, errors.string());
    return {run.exitCode, ReadFileText(errors)};
}

// The saved project copied alone into a folder of its own, where its report goes.
fs::path CopyAlone(const fs::path& project, const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(project, folder / project.filename());
    return folder / project.filename();
}

class Steps
{
  public:
    Steps(MainFrame* frame, TovraDoc& doc, const fs::path& project) : m_frame(frame), m_doc(doc), m_project(project) {}

    panelui::ProjectButtonPanel* Panel() const { return ShownProjectPanel(m_frame); }

    // Ctrl+S; false, having failed the test, when the file was not written.
    bool Save()
    {
        const auto written = fs::last_write_time(m_project);
        const std::string before = ReadFileText(m_project);
        Key('S', wxMOD_CONTROL);
        if (!Pump(
                [&] {
                    return !m_doc.IsModified() &&
                           (fs::last_write_time(m_project) != written || ReadFileText(m_project) != before);
                },
                20000)) {
            ADD_FAILURE() << "Ctrl+S wrote nothing";
            return false;
        }
        PumpFor(300);
        return true;
    }

    // "Calcolo": the wizard gone through (onPage on each page), the results window read with its
    // picture, then "Applica" or "Chiudi". Whether the window said its results were out of date
    // and offered "Applica".
    struct Shown {
        bool outOfDate = true;
        bool applyOffered = false;
    };
    Shown Calculate(const WizardPageSteps& onPage, bool apply)
    {
        Shown shown;
        CalculateFromPanel(
            m_frame, "Calcolo", [&](WizardDialog& dialog) { NextToFinish(dialog, onPage); },
            [&](results::ResultsDialog& dialog) {
                PumpFor(300);
                shown.outOfDate = dialog.DesignNote()->IsShown();
                shown.applyOffered = dialog.OkButton()->IsEnabled();
                Click(apply ? static_cast<wxWindow*>(dialog.OkButton()) : FindById(&dialog, wxID_CANCEL));
            });
        PumpFor(300);
        return shown;
    }

    MainFrame* m_frame;
    TovraDoc& m_doc;
    fs::path m_project;
};

} // namespace

TEST_F(EditedDesign, AWizardEditCalculatedAndClosedWithoutApplicaLeavesTheSavedResultsOutOfDate)
{
    const fs::path project = Project("SolarPlantFull.tovra");
    TovraDoc* doc = OpenFromStartDialog("SolarPlantFull.tovra");
    ASSERT_NE(doc, nullptr);
    Step("the solar sample open");
    Steps steps(Frame(), *doc, project);

    // Calculated, the case applied, saved: the results are the project's, and "/r" reports them.
    const Steps::Shown first = steps.Calculate({}, true);
    EXPECT_FALSE(first.outOfDate);
    EXPECT_TRUE(first.applyOffered);
    ASSERT_NE(steps.Panel(), nullptr);
    EXPECT_TRUE(Pump([&] { return !steps.Panel()->ShowsGreyed(panelui::kButtonResults); }, 3000));
    Step("calculated and applied");
    ASSERT_TRUE(steps.Save());
    EXPECT_EQ(ReadFileText(project).find("outdated="), std::string::npos);
    const fs::path applied = CopyAlone(project, Folder() / "applied");
    const UnattendedRun reported = ReportOf(applied);
    ASSERT_EQ(reported.status, 0) << reported.said;
    EXPECT_TRUE(fs::exists(applied.parent_path() / "SolarPlantFull_Solare.rtf"));

    // "Calcolo" again: 4 collectors typed on their page; the results of the design as it stands,
    // read and left with "Chiudi".
    bool typed = false;
    const Steps::Shown edited = steps.Calculate(
        [&](WizardDialog& page) {
            if (!typed && page.CurrentPage() && page.CurrentPage()->Kind() == L"SolarColl") {
                typed = TypeInFormCell(page.CurrentGrid(), L"numColl1", "4");
                PumpFor(200);
                Step("4 collectors typed");
            }
            return true;
        },
        false);
    ASSERT_TRUE(typed) << "no collectors' page";
    EXPECT_FALSE(edited.outOfDate) << "the results of the design as it stands said they were out of date";
    EXPECT_TRUE(edited.applyOffered) << "the results of the design as it stands cannot be applied";
    Step("the results left with Chiudi");

    // The project still holds the results of the field the first calculation gave: the results
    // button says so.
    EXPECT_TRUE(Pump([&] { return steps.Panel()->ShowsGreyed(panelui::kButtonResults); }, 3000))
        << "the results button stays lit";
    const SeenDialog said = WhenMessageBoxShows(kChangedSinceCalculated, wxID_OK,
                                                [](const wxRect&) { Step("the results are out of date"); });
    ASSERT_TRUE(ClickListItem(steps.Panel()->List(), kResults));
    EXPECT_TRUE(Pump([&] { return said->ended; }, 10000)) << "nothing said the results are out of date";

    // Saved: the file keeps them out of date, and "/r" of it writes nothing.
    ASSERT_TRUE(steps.Save());
    EXPECT_NE(ReadFileText(project).find("outdated=\"results\""), std::string::npos)
        << "the saved project holds its results as current";
    const fs::path stale = CopyAlone(project, Folder() / "stale");
    // The report of the results before the edit lies beside it: the refused run leaves it too.
    fs::copy_file(applied.parent_path() / "SolarPlantFull_Solare.rtf",
                  stale.parent_path() / "SolarPlantFull_Solare.rtf");
    const auto before = FolderFiles(stale.parent_path());
    const UnattendedRun refused = ReportOf(stale);
    EXPECT_EQ(refused.status, 1) << refused.said;
    EXPECT_NE(refused.said.find("the results of the sub-project \"Home\" of \"Impianto solare\""), std::string::npos)
        << refused.said;
    EXPECT_NE(refused.said.find("are out of date"), std::string::npos) << refused.said;
    EXPECT_NE(refused.said.find("calculate it again"), std::string::npos) << refused.said;
    EXPECT_NE(refused.said.find("nothing was written"), std::string::npos) << refused.said;
    EXPECT_EQ(FolderFiles(stale.parent_path()), before) << "the refused report changed the folder";

    // Calculated once more (the 4 collectors kept) and applied: the results are the project's again.
    const Steps::Shown again = steps.Calculate({}, true);
    EXPECT_FALSE(again.outOfDate);
    EXPECT_TRUE(Pump([&] { return !steps.Panel()->ShowsGreyed(panelui::kButtonResults); }, 3000))
        << "the results applied are not offered";
    Step("calculated again and applied");
    ASSERT_TRUE(steps.Save());
    EXPECT_EQ(ReadFileText(project).find("outdated="), std::string::npos);
    const fs::path current = CopyAlone(project, Folder() / "current");
    const UnattendedRun reportedAgain = ReportOf(current);
    EXPECT_EQ(reportedAgain.status, 0) << reportedAgain.said;
    EXPECT_TRUE(fs::exists(current.parent_path() / "SolarPlantFull_Solare.rtf"));
}

} // namespace edited_design_scenario
