// Every discipline calculated as a user calculates it: a sample opened from the start dialog, the
// project panel's "Calcolo" pressed, the wizard's pages gone through unchanged with Next and
// Finish, and the results window read. The figures it shows are those of the unattended run of the
// same sample (the result table that run writes into its copy of the project), to the precision the
// table prints them.

#include "calcui/chart/ChartControl.h"
#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Platform.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// One row of a result table the unattended run wrote: its cells as printed.
using TableRow = std::vector<std::string>;

// The rows of the element named table (any depth) of a project file, each a list of its "col"
// texts (the "idrow" left out), in file order; grouped by the child of the table they belong to.
std::map<std::string, std::vector<TableRow>> ResultTable(const fs::path& project, const std::string& table)
{
    std::map<std::string, std::vector<TableRow>> out;
    XmlTree tree;
    if (!tree.Load(project.wstring()))
        return out;
    std::vector<XmlNode*> found;
    std::function<void(XmlNode*)> walk = [&](XmlNode* node) {
        for (XmlNode* c = XmlNode::FirstChild(node); c; c = XmlNode::Next(c))
            if (XmlNode::IsElement(c)) {
                if (WideToUtf8(XmlNode::GetName(c)) == table)
                    found.push_back(c);
                walk(c);
            }
    };
    walk(tree.root);
    if (found.empty())
        return out;
    for (XmlNode* part = XmlNode::FirstChild(found.front()); part; part = XmlNode::Next(part)) {
        if (!XmlNode::IsElement(part))
            continue;
        std::vector<TableRow>& rows = out[WideToUtf8(XmlNode::GetName(part))];
        std::function<void(XmlNode*)> rowsOf = [&](XmlNode* node) {
            for (XmlNode* r = XmlNode::FirstChild(node); r; r = XmlNode::Next(r)) {
                if (!XmlNode::IsElement(r))
                    continue;
                if (XmlNode::GetName(r) != L"row") {
                    rowsOf(r);
                    continue;
                }
                TableRow row;
                for (XmlNode* col = XmlNode::FirstChild(r); col; col = XmlNode::Next(col))
                    if (XmlNode::IsElement(col) && XmlNode::GetName(col) == L"col")
                        row.push_back(WideToUtf8(XmlNode::GetText(col)));
                rows.push_back(row);
            }
        };
        rowsOf(part);
    }
    return out;
}

// A figure shown in a window, rounded as the table prints its counterpart (as many decimals as the
// printed text has).
std::string AsPrinted(double shown, const std::string& printed)
{
    const size_t point = printed.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(printed.size() - point - 1);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, shown);
    return text;
}

class Disciplines : public ShippedProgram
{
  protected:
    // The sample opened through the start dialog's Open; its first sub-project.
    SolarDoc* OpenSample(const std::string& name)
    {
        WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) {
            Step("the start dialog");
            Click(FindById(&dialog, WelcomeDialog::kOpenButton));
        });
        AnswerFileDialog(Project(name).string());
        StartProgram();
        MainFrame* frame = Frame();
        if (!frame || frame->Documents().Documents().empty())
            return nullptr;
        TovraDoc* doc = frame->Documents().Documents().front().get();
        if (doc->subProjects.empty())
            return nullptr;
        PumpFor(300);
        Step("the sample " + name + " open");
        return doc->subProjects.front().get();
    }

    // The sample calculated by the unattended program (the switch as the README gives it) in a
    // folder of its own; the path of its copy of the project, with the run's tables in it.
    fs::path Unattended(const std::string& sample, const std::string& mode)
    {
        const fs::path folder = Folder() / "unattended";
        fs::create_directories(folder);
        const fs::path copy = folder / sample;
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / sample, copy, fs::copy_options::overwrite_existing);
        const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
        const platform::ProcessResult run =
            platform::RunProcess(program, {program, mode, copy.string()}, folder.string(), 600000);
        lastRunStatus = run.exitCode;
        return copy;
    }
    int lastRunStatus = -1;

    // Presses the panel's "Calcolo" and goes through the wizard's pages unchanged with Next, then
    // Finish; results runs inside the results window that opens (it must end it).
    void CalculateFromPanel(std::function<void(results::ResultsDialog&)> results, bool expectWizard = true)
    {
        auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
        ASSERT_NE(panel, nullptr) << "no project button panel";
        SeenDialog wizard;
        if (expectWizard)
            wizard = WhenDialogShows<WizardDialog>([](WizardDialog& dialog) {
                int pages = 0;
                while (dialog.NextButton()->IsShown() && dialog.NextButton()->IsEnabled()) {
                    const int at = dialog.CurrentIndex();
                    Step("wizard page " + std::to_string(at + 1));
                    if (!Click(dialog.NextButton()))
                        return;
                    if (!Pump([&] { return dialog.CurrentIndex() != at; })) {
                        ADD_FAILURE() << "Next did not leave page " << at + 1 << ": "
                                      << dialog.StatusLine()->GetLabel().utf8_string();
                        dialog.CancelWizard();
                        return;
                    }
                    ++pages;
                }
                Step("the last wizard page");
                Click(dialog.FinishButton());
            });
        const SeenDialog shown = WhenDialogShows<results::ResultsDialog>([results](results::ResultsDialog& dialog) {
            PumpFor(300);
            Step("the results");
            results(dialog);
        });
        ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
        ASSERT_TRUE(Pump([&] { return shown->ended; }, 180000)) << "no results window after the calculation";
        if (wizard)
            EXPECT_TRUE(wizard->ended);
    }
};

} // namespace

// The solar sample: the house in Aosta with its hot-water load. The window shows the case of the
// unattended run: its collector, and the hot-water fraction, demand and solar yield of the year and
// of every month as the run's table prints them.
TEST_F(Disciplines, TheSolarSampleShowsTheUnattendedRunsFigures)
{
    const fs::path unattended = Unattended("SolarPlantFull.tovra", "/c");
    ASSERT_EQ(lastRunStatus, 0);
    const auto table = ResultTable(unattended, "solutionList");
    ASSERT_EQ(table.count("dataResult1"), 1u);
    const std::vector<TableRow>& months = table.at("dataResult1");
    ASSERT_GE(months.size(), 4u);

    SolarDoc* sub = OpenSample("SolarPlantFull.tovra");
    ASSERT_NE(sub, nullptr);
    CalculateFromPanel([&](results::ResultsDialog& dialog) {
        ASSERT_EQ(dialog.ResultGrids().size(), 1u);
        CGridWnd& grid = dialog.ResultGrids()[0]->Form();
        // Rows 1 to 3 of the table: fraction (%), demand and solar yield (kWh); the window's
        // cells of the year and of the months.
        const char* stems[] = {"Facs", "Qacs", "QSacs"};
        for (int r = 0; r < 3; ++r) {
            const TableRow& row = months[static_cast<size_t>(r + 1)];
            ASSERT_EQ(row.size(), 14u);
            for (int k = 0; k < 13; ++k) {
                const std::string cell = stems[r] + std::string(1, k == 0 ? 'Y' : static_cast<char>('A' + k - 1));
                const double shown = std::atof(WideToUtf8(grid.GetValue(Utf8ToWide(cell))).c_str());
                EXPECT_EQ(AsPrinted(shown, row[static_cast<size_t>(k + 1)]), row[static_cast<size_t>(k + 1)])
                    << cell << " shows " << shown;
            }
        }
        Click(FindById(&dialog, wxID_CANCEL));
    });
}

