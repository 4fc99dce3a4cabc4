// The program installed with `cmake --install` into a folder its user cannot write, its windows
// used by a user who is not the one who installed it, with his projects in a folder of his own:
// every discipline calculates from the windows as a user calculates it (the sample opened with
// File > Open, the project panel's "Calcolo", the wizard gone through unchanged, the results window
// read), its report is written beside the project from the results window, and the flue system's
// quote writes its offer and its table beside it too. The installed folder stays as it was
// installed.
//
// The folder is really refused to the program: a test run as root (who may write anywhere) runs
// the program as the user "nobody" (the whole test process takes that user's ids while the
// program runs, and gives them back at the end), any other tester finds the installation made
// read-only (chmod a-w) for himself.

#include "TestSupport.h"
#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/LanguageText.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/UserFolders.h"
#include "core/texts/CalculationFailed.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/quote/QuoteDialog.h"

#include <wx/button.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <grp.h>
#include <map>
#include <regex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace guitest;
namespace fs = std::filesystem;

namespace installed_program_scenario
{
namespace
{

// A figure shown, as a number ("2546", "6.4 - 6.4" gives 6.4).
double shownNumber(const std::wstring& text)
{
    return std::atof(WideToUtf8(text).c_str());
}

} // namespace

class InstalledProgram : public ShippedProgram
{
  protected:
    void SetUp() override
    {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody)
                GTEST_SKIP() << "the tests run as root and there is no user \"nobody\" to run the program as";
            m_uid = static_cast<int>(nobody->pw_uid);
            m_gid = static_cast<int>(nobody->pw_gid);
        }
        ShippedProgram::SetUp();
        if (HasFatalFailure())
            return;
        m_installed = testsupport::FolderListing(Folder());
        ASSERT_FALSE(m_installed.empty());
        becomeTheUser();
    }

    // cmake --install into root/opt, made read-only; the samples in root/work, the user's.
    void PlaceProgram(const fs::path& root) override
    {
        m_root = root;
        fs::create_directories(root);
        ::chmod(root.c_str(), 0755);
        const fs::path prefix = root / "opt";
        const fs::path work = root / "work";
        ASSERT_EQ(testsupport::RunShell(testsupport::ShellQuoted(TOVRA_CMAKE_COMMAND) + " --install " +
                                        testsupport::ShellQuoted(TOVRA_BINARY_DIR) + " --prefix " +
                                        testsupport::ShellQuoted(prefix.string()) + " > " +
                                        testsupport::ShellQuoted((root / "install.txt").string()) + " 2>&1"),
                  0)
            << testsupport::TempAppFolder::read(root / "install.txt");
        ASSERT_TRUE(fs::exists(prefix / "lib/tovra/INSTALLED.txt"));
        ASSERT_EQ(testsupport::RunShell("chmod -R a-w " + testsupport::ShellQuoted(prefix.string())), 0);
        CopySamples(work);
        SetFolders(prefix / "lib/tovra", work);
        // The user's own folders: his projects, his settings, state and cache folders (this test
        // program's, tests/TestEnvironment.cpp), his runtime folder and the pictures' folder.
        m_runtime = std::make_unique<testsupport::EnvironmentValue>("XDG_RUNTIME_DIR", (root / "runtime").string());
        fs::create_directories(root / "runtime");
        ::chmod((root / "runtime").c_str(), 0700);
        std::vector<fs::path> own = {work, root / "runtime", fs::path(std::getenv("XDG_CONFIG_HOME")).parent_path()};
        // The display's key (xvfb-run's, readable by its owner only): the user's copy, for the
        // input the test sends through connections of its own.
        if (const char* key = std::getenv("XAUTHORITY"); key && *key && fs::exists(key)) {
            fs::copy_file(key, root / "Xauthority");
            m_displayKey = std::make_unique<testsupport::EnvironmentValue>("XAUTHORITY", (root / "Xauthority").string());
            own.push_back(root / "Xauthority");
        }
        if (const char* shots = std::getenv("TOVRA_KEEP_SHOTS"); shots && *shots) {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            const fs::path mine = fs::path(shots) / (std::string(test->test_suite_name()) + "." + test->name());
            fs::create_directories(mine);
            own.push_back(mine);
        }
        if (m_uid >= 0) {
            for (const fs::path& folder : own) {
                ASSERT_EQ(testsupport::RunShell("chown -R " + std::to_string(m_uid) + ":" + std::to_string(m_gid) +
                                                " " + testsupport::ShellQuoted(folder.string())),
                          0);
            }
        }
    }

    void TearDown() override
    {
        ShippedProgram::TearDown();
        // Back to the tester's own ids, to take the installation down.
        if (m_asUser) {
            EXPECT_EQ(::setresuid(0, 0, 0), 0);
            EXPECT_EQ(::setresgid(0, 0, 0), 0);
            EXPECT_EQ(::setgroups(m_groups.size(), m_groups.data()), 0);
            m_asUser = false;
        }
        m_runtime.reset();
        m_displayKey.reset();
        if (!m_root.empty() && fs::exists(m_root)) {
            testsupport::RunShell("chmod -R u+w " + testsupport::ShellQuoted(m_root.string()));
            const char* keep = std::getenv("TOVRA_KEEP_SHOTS");
            std::error_code ec;
            if (!(HasFailure() && keep && *keep))
                fs::remove_all(m_root, ec);
        }
    }

    // The test process takes the ids of the user (root's only): the folder is refused to it, and to
    // the engines it starts, by the system.
    void becomeTheUser()
    {
        if (m_uid < 0)
            return;
        m_groups.resize(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
        m_groups.resize(static_cast<size_t>(std::max(0, ::getgroups(static_cast<int>(m_groups.size()), m_groups.data()))));
        ASSERT_EQ(::setgroups(0, nullptr), 0);
        ASSERT_EQ(::setresgid(m_gid, m_gid, 0), 0);
        ASSERT_EQ(::setresuid(m_uid, m_uid, 0), 0);
        m_asUser = true;
        ASSERT_NE(::access(Folder().c_str(), W_OK), 0) << "the installed folder can be written";
    }

    // The sample name opened with File > Open; its first sub-project (null when none opened).
    SolarDoc* Open(const std::string& name)
    {
        MainFrame* frame = Frame();
        if (!frame)
            return nullptr;
        const size_t before = frame->Documents().Documents().size();
        const SeenDialog chooser = AnswerFileDialog(Project(name).string());
        if (!PickMenuCommand(frame, MainFrame::WxId(cmd::FileOpen)))
            return nullptr;
        if (!Pump([&] { return frame->Documents().Documents().size() == before + 1; }, 20000)) {
            ADD_FAILURE() << name << " did not open";
            return nullptr;
        }
        TovraDoc* doc = frame->Documents().Documents().back().get();
        Step(name + " open");
        return doc->subProjects.empty() ? nullptr : doc->subProjects.front().get();
    }

    // The panel's "Calcolo" on the project shown (its wizard, when it has one, gone through
    // unchanged); in the results window the case is calculated (its row of the summary is no
    // failed calculation), check reads the figures, and the case's report is written beside the
    // project; with apply, the case is applied ("Applica al progetto") as the window closes. Returns
    // the report's path ("" when none was written).
    std::string Calculate(SolarDoc* sub, bool wizard, const std::function<void(results::ResultsDialog&)>& check,
                          bool apply = false)
    {
        std::string report;
        if (!sub) {
            ADD_FAILURE() << "no project to calculate";
            return report;
        }
        std::function<void(WizardDialog&)> pages;
        if (wizard)
            pages = [](WizardDialog& dialog) { NextToFinish(dialog); };
        CalculateFromPanel(Frame(), "Calcolo", pages, [&](results::ResultsDialog& dialog) {
            CGridWnd& summary = dialog.Summary()->Form();
            const std::wstring row = summary.Table().Text(1, 3);
            EXPECT_EQ(row.find(GetLanguageString(txt::CalculationFailed)), std::wstring::npos) << WideToUtf8(row);
            EXPECT_EQ(ToLower(row).find(L"non riuscito"), std::wstring::npos) << WideToUtf8(row);
            EXPECT_FALSE(sub->resultMaps.empty());
            if (!sub->resultMaps.empty()) {
                const Vars* found = sub->resultMaps[0].Find(0);
                ASSERT_NE(found, nullptr);
                Vars P = *found;
                EXPECT_FALSE(P.Contains(keys::kCalcDriverError)) << WideToUtf8(P.Get(keys::kCalcDriverError, L""));
            }
            check(dialog);
            // The report of the case: its button in the summary's first row.
            const GridCell* button = nullptr;
            for (const auto& cell : summary.cells)
                if (cell->attributes.texts[GA_ID].rfind(L"idRELAZ_", 0) == 0)
                    button = cell.get();
            if (button) {
                std::wstring opened;
                dialog.openDocument = [&](const std::wstring& path) { opened = path; };
                EXPECT_TRUE(ClickGridCell(dialog.Summary(), button->top, button->left));
                EXPECT_TRUE(Pump([&] { return !opened.empty(); }, 30000)) << "no report written";
                report = WideToUtf8(opened);
                Step("the report written");
            } else {
                ADD_FAILURE() << "no report button";
            }
            Click(apply ? dialog.OkButton() : FindById(&dialog, wxID_CANCEL));
        });
        return report;
    }

    std::map<std::string, std::string> m_installed;

  private:
    fs::path m_root;
    int m_uid = -1, m_gid = -1;
    bool m_asUser = false;
    std::vector<gid_t> m_groups;
    std::unique_ptr<testsupport::EnvironmentValue> m_runtime, m_displayKey;
};

// Each discipline's sample calculated from the windows of the read-only installation, its report
// written beside the project (and the flue system's offer and table); each shows a figure worked
// out by hand, and the installed folder is as it was installed. The hand figures: the hot water of the solar plant and of the equation
// plant, 200 l a day (73 000 l a year) heated from 15 to 45 degC at 4186 J/(kg K) and a kilogram a
// litre, 365 x 200 x 4186 x 30 / 3 600 000 = 2546.48 kWh a year; the simulation's rooms cooling
// towards the outdoor air for a day, T = TE + (T0 - TE) exp(-UA t / C) with TE 5 degC, T0 20 degC,
// C 1.5e6 J/K and UA 40 and 80 W/K: 5 + 15 exp(-40 x 86400 / 1.5e6) = 6.498 degC and
// 5 + 15 exp(-80 x 86400 / 1.5e6) = 5.150 degC; the air duct's inlet velocity, the unit's
// 0.8 m3/s into the duct 0.4 m across, 0.8 / (pi 0.4^2 / 4) = 6.37 m/s.
TEST_F(InstalledProgram, EveryDisciplineCalculatesFromItsWindowsAndReportsBesideTheProject)
{
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) { Click(FindById(&dialog, wxID_OK)); });
    StartProgram();
    ASSERT_NE(Frame(), nullptr);
    Step("the installed program started by its user");
    const double hotWaterYear = 365 * 200 * 4186.0 * 30 / 3.6e6;
    std::vector<std::string> reports;

    // The solar plant.
    reports.push_back(Calculate(Open("SolarPlantFull.tovra"), true, [&](results::ResultsDialog& dialog) {
        ASSERT_EQ(dialog.ResultGrids().size(), 1u);
        EXPECT_NEAR(shownNumber(dialog.ResultGrids()[0]->Form().GetValue(L"QacsY")), hotWaterYear, 0.5);
        Step("the solar plant calculated");
    }));
    // The equation plant.
    reports.push_back(Calculate(Open("EquationPlant.tovra"), true, [&](results::ResultsDialog& dialog) {
        ASSERT_EQ(dialog.ResultGrids().size(), 1u);
        EXPECT_NEAR(shownNumber(dialog.ResultGrids()[0]->Form().GetValue(L"EnRichAcsY")), hotWaterYear, 0.5);
        Step("the equation plant calculated");
    }));
    // The flue system: its chimney's case calculated (its summary names the chimney module and
    // gives the velocity of its gas).
    reports.push_back(Calculate(Open("FlueSystemFull.tovra"), true, [&](results::ResultsDialog& dialog) {
        const GridTable& t = dialog.Summary()->Form().Table();
        EXPECT_FALSE(Trim(t.Text(1, 4)).empty()) << "no chimney named";
        EXPECT_GT(shownNumber(t.Text(1, 7)), 0.0) << WideToUtf8(t.Text(1, 7));
        Step("the flue system calculated");
    }, true));
    // Its quote from the 2-D drawing made for it, the offer and the table written beside the project.
    {
        ShellOpens shell;
        QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, wxID_YES, false,
                       [&](quoteui::QuoteDialog& dialog) {
                           for (const int id : {quoteui::ID_QUOTE_OFFER, quoteui::ID_QUOTE_HTML}) {
                               auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
                               ASSERT_NE(button, nullptr);
                               const size_t before = shell.files.size();
                               ASSERT_TRUE(Click(button));
                               ASSERT_TRUE(Pump([&] { return shell.files.size() > before; }, 60000)) << "nothing written";
                           }
                           Step("the flue system's offer and table written");
                           Click(dialog.FindWindow(quoteui::ID_QUOTE_CLOSE));
                       });
        EXPECT_EQ(shell.files.size(), 2u);
        reports.insert(reports.end(), shell.files.begin(), shell.files.end());
    }
    // The simulation.
    reports.push_back(Calculate(Open("SimulationRooms.tovra"), false, [&](results::ResultsDialog& dialog) {
        ASSERT_GE(dialog.ResultGrids().size(), 1u);
        CGridWnd& grid = dialog.ResultGrids()[0]->Form();
        EXPECT_NEAR(shownNumber(grid.GetValue(L"LISTERRWAR_T_1_graph_lastVal_um")),
                    5 + 15 * std::exp(-40 * 86400 / 1.5e6), 0.0505);
        EXPECT_NEAR(shownNumber(grid.GetValue(L"LISTERRWAR_T_2_graph_lastVal_um")),
                    5 + 15 * std::exp(-80 * 86400 / 1.5e6), 0.0505);
        Step("the simulation calculated");
    }));
    // The air duct.
    reports.push_back(Calculate(Open("AirDuct.tovra"), false, [&](results::ResultsDialog& dialog) {
        EXPECT_NEAR(shownNumber(dialog.Summary()->Form().Table().Text(1, 5)), 0.8 / (M_PI * 0.4 * 0.4 / 4.0), 0.05);
        Step("the air duct calculated");
    }));

    for (const std::string& report : reports) {
        EXPECT_EQ(fs::path(report).parent_path(), Project("").parent_path()) << report;
        EXPECT_TRUE(fs::exists(report)) << report;
    }
    EXPECT_EQ(testsupport::FolderListing(Folder()), m_installed) << "the installed folder changed";
}

// The user's state folder cannot be made (XDG_STATE_HOME names a folder inside the installation,
// which the user cannot write): the solar plant's, the equation plant's and the flue system's
// calculations from the windows say so in one sentence in the program's language, the cause first
// and then the file in the state folder (the flue calculation's export file, named after the
// window program's log, which cannot be written there either: its results window shows the case it
// could not calculate with that sentence), and nothing is lost: the projects stay open as they were,
// their files as they were, and nothing lands in the installed folder.
TEST_F(InstalledProgram, AStateFolderThatCannotBeWrittenIsSaidInTheWindowAndNothingIsLost)
{
    const fs::path state = Folder() / "state";
    const testsupport::EnvironmentValue stateHome("XDG_STATE_HOME", state.string());
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) { Click(FindById(&dialog, wxID_OK)); });
    StartProgram();
    ASSERT_NE(Frame(), nullptr);
    const std::string folder = std::regex_replace(state.string(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
                               "/tovra/Calc-[0-9A-F]{16}/";
    const struct {
        std::string sample;
        std::string file;
        bool resultsWindow; // the case is shown failed in the results window, not in a message
    } samples[] = {{"SolarPlantFull.tovra", "solarCalc\\.in", false},
                   {"EquationPlant.tovra", "solarCalc_RISC_M0\\.xml", false},
                   {"FlueSystemFull.tovra", "[^/]*ExportPrj_Pyrx-0\\.xml", true}};
    for (const auto& [sample, file, resultsWindow] : samples) {
        SCOPED_TRACE(sample);
        const std::string original = ReadFileText(Project(sample));
        SolarDoc* sub = Open(sample);
        ASSERT_NE(sub, nullptr);
        auto* panel = ShownProjectPanel(Frame());
        ASSERT_NE(panel, nullptr);
        const std::string why = "Manca il permesso di scrivere nella cartella: il file " + folder + file +
                                " non si è potuto scrivere, e il caso non è calcolato\\.";
        const SeenDialog pages = WhenDialogShows<WizardDialog>([](WizardDialog& dialog) { NextToFinish(dialog); });
        std::string said;
        SeenDialog shown;
        if (resultsWindow)
            shown = WhenDialogShows<results::ResultsDialog>([&](results::ResultsDialog& dialog) {
                PumpFor(300);
                Step("the calculation of " + sample + " says why it failed");
                said = dialog.StatusLine()->GetLabel().utf8_string();
                // The label breaks its line where the window is narrow.
                std::replace(said.begin(), said.end(), '\n', ' ');
                EXPECT_EQ(WideToUtf8(dialog.Summary()->Form().Table().Text(1, 3)),
                          "Manca il permesso di scrivere nella cartella: calcolo non riuscito");
                Click(FindById(&dialog, wxID_CANCEL));
            });
        else
            shown = WhenMessageBoxShows("Manca il permesso", wxID_OK, [&](const wxRect&) {
                Step("the calculation of " + sample + " says why it failed");
            });
        ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
        ASSERT_TRUE(Pump([&] { return shown->ended; }, 120000)) << "no message";
        if (resultsWindow)
            EXPECT_TRUE(std::regex_match(said, std::regex(why))) << said;
        else
            EXPECT_TRUE(std::regex_match(shown->message.utf8_string(),
                                         std::regex("Il calcolo non ha prodotto risultati\\.\\n\\n" + why)))
                << shown->message.utf8_string();
        // Nothing lost: the project open as it was, its file as it was.
        EXPECT_FALSE(sub->owner->IsModified());
        EXPECT_EQ(ReadFileText(Project(sample)), original);
    }
    EXPECT_EQ(testsupport::FolderListing(Folder()), m_installed) << "the installed folder changed";
}

} // namespace installed_program_scenario
