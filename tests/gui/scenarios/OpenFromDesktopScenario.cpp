// The desktop's menu entry and file manager start the program as "Tovra3D --open <files>": the
// program opens each project in a tab of its own instead of showing the start dialog (a relative
// path is taken from the folder the program was started in), and the open dialog then starts in
// the folder of the last project opened.

#include "TestSupport.h"
#include "core/Strings.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Processes.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"

#include <gmock/gmock.h>
#include <wx/html/htmlwin.h>
#include <wx/notebook.h>

#include <filesystem>
#include <fstream>

using namespace guitest;
namespace fs = std::filesystem;

class OpenFromDesktop : public ShippedProgram
{
};

TEST_F(OpenFromDesktop, ProjectsNamedAfterOpenAreOpenWithoutTheStartDialog)
{
    // As a file manager starts it on two projects chosen in the projects' folder: one named from
    // the current folder, one by its full path. No start dialog and no message may show.
    const testsupport::CurrentFolder here(Folder() / "Projects");
    Step("the program started as Tovra3D --open FlueSystemFull.tovra <folder>/BoilerCascade.tovra");
    ASSERT_NO_FATAL_FAILURE(StartProgram({L"--open", L"FlueSystemFull.tovra", Project("BoilerCascade.tovra").wstring()}));
    MainFrame* frame = Frame();
    ASSERT_EQ(frame->Documents().Documents().size(), 2u);
    // Each from its own file: the one named from the current folder is the project there (the
    // program folder holds none of that name); the tab shows the name and the project's description.
    std::vector<std::wstring> files, titles;
    for (const auto& doc : frame->Documents().Documents()) {
        files.push_back(doc->filePath);
        titles.push_back(doc->GetTitle());
    }
    EXPECT_THAT(files, ::testing::UnorderedElementsAre((Folder() / "Projects/FlueSystemFull.tovra").wstring(),
                                                       Project("BoilerCascade.tovra").wstring()));
    EXPECT_THAT(titles, ::testing::UnorderedElementsAre(L"FlueSystemFull - Impianto fumario condominio",
                                                        L"BoilerCascade - Centrale termica in cascata, 140 kW"));
    EXPECT_FALSE(frame->IsStartPageShown());
    for (const auto& doc : frame->Documents().Documents())
        EXPECT_FALSE(doc->subProjects.empty()) << WideToUtf8(doc->GetTitle());
    PumpFor(500);
    TakeShot(frame, "opened-from-the-desktop");

    // The open dialog starts where the last project was opened, as a user sees it: File > Open.
    const fs::path projects = Folder() / "Projects";
    Step("File > Open");
    const SeenDialog open = AnswerFileDialog(wxString(), wxID_CANCEL);
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&open] { return open->ended; }, 5000));
    EXPECT_EQ(open->folder.utf8_string(), projects.string() + "/");
    EXPECT_EQ(frame->Documents().Documents().size(), 2u);

    // The start page was not shown at this start; once both projects are closed (File > Close,
    // nothing changed, no question) it is there with its text and links.
    for (int closed = 0; closed < 2; ++closed) {
        Step("File > Close");
        ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileClose)));
        ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().size() == static_cast<size_t>(1 - closed); }));
    }
    EXPECT_TRUE(frame->IsStartPageShown());
    ASSERT_NE(frame->StartPage(), nullptr);
    EXPECT_NE(frame->StartPage()->ToText().Find("Nuovo progetto"), wxNOT_FOUND) << frame->StartPage()->ToText();
    PumpFor(200);
    TakeShot(frame, "start-page-after-closing");
}

TEST_F(OpenFromDesktop, EverySampleOpensWithoutTheToolkitComplainingOnTheTerminal)
{
    // A tab window laid out smaller than what it holds makes GTK print a complaint on the terminal
    // the program was started from; opening the samples (each discipline's pages and tab windows)
    // and showing them must leave the terminal quiet.
    std::vector<std::wstring> args{L"--open"};
    for (const fs::directory_entry& sample : fs::directory_iterator(Folder() / "Projects"))
        if (sample.path().extension() == ".tovra")
            args.push_back(sample.path().wstring());
    ASSERT_GE(args.size(), 10u);
    Step("the program started on every sample");
    ::testing::internal::CaptureStderr();
    StartProgram(args);
    PumpFor(500);
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(Frame()->Documents().Documents().size(), args.size() - 1);
    EXPECT_EQ(terminal.find("Gtk-"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("GLib-"), std::string::npos) << terminal;
}

// What "--open" cannot read is said in the program's language, naming the file: a project that is
// not there as missing (not as a damaged file), a placed item's stretch written with a decimal comma
// ("3,5") by the item, its line and the element, without the log's English words. A case document
// the unattended solar calculation wrote opens with its project's tabs ("Impianto solare", "Home"),
// not with the type's key "solar".
TEST_F(OpenFromDesktop, WhatCannotBeOpenedIsSaidInItsLanguageAndACaseDocumentHasItsProjectsTabs)
{
    const fs::path projects = Folder() / "Projects";
    const std::string program = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Tovra3D";
    const platform::ProcessResult run = platform::RunProcess(
        program, {program, "/c", (projects / "SolarPlantFull.tovra").string()}, projects.string(), 600000);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(fs::exists(projects / "SolarPlantFull_1.tovra"));
    // The flue sample with its pipe's stretch written as a person types it.
    std::string text = ReadFileText(Project("FlueSystemFull.tovra"));
    const size_t pipe = text.find("<NAME>Canale Inox parete singola DN 80</NAME>");
    ASSERT_NE(pipe, std::string::npos);
    const size_t stretch = text.rfind("<elongation>1</elongation>", pipe);
    ASSERT_NE(stretch, std::string::npos);
    text.replace(stretch, std::string("<elongation>1</elongation>").size(), "<elongation>3,5</elongation>");
    std::ofstream(projects / "Stretched.tovra", std::ios::binary) << text;

    const SeenDialog stretched = WhenMessageBoxShows("Stretched.tovra", wxID_OK, [](const wxRect&) {
        Step("the stretch written with a comma said");
    });
    const SeenDialog missing = WhenMessageBoxShows("Missing.tovra", wxID_OK, [](const wxRect&) {
        Step("the missing project said");
    });
    ASSERT_NO_FATAL_FAILURE(StartProgram({L"--open", (projects / "SolarPlantFull_1.tovra").wstring(),
                                          (projects / "Stretched.tovra").wstring(),
                                          (projects / "Missing.tovra").wstring()}));
    ASSERT_TRUE(Pump([&] { return stretched->ended && missing->ended; }, 10000));
    const std::string stretchSaid = stretched->message.utf8_string();
    EXPECT_NE(stretchSaid.find("Il file di progetto '" + (projects / "Stretched.tovra").string() +
                               "' non si può caricare: progetto 1 (riga "),
              std::string::npos)
        << stretchSaid;
    EXPECT_NE(stretchSaid.find(": «3,5» non è un valore valido per «elongation» (i numeri si scrivono con il punto per "
                               "i decimali)"),
              std::string::npos)
        << stretchSaid;
    for (const char* english : {"placed item", "is not a number", " at line "})
        EXPECT_EQ(stretchSaid.find(english), std::string::npos) << stretchSaid;
    EXPECT_EQ(missing->message.utf8_string(), "Il file di progetto '" + (projects / "Missing.tovra").string() +
                                                  "' non si può caricare: il file non esiste");

    // The case document, open in its tab: the group and the sub-project named as in its project.
    MainFrame* frame = Frame();
    ASSERT_EQ(frame->Documents().Documents().size(), 1u);
    auto* window = dynamic_cast<DocumentWindow*>(FindWindowIf(frame, [](wxWindow* w) {
        return dynamic_cast<DocumentWindow*>(w) != nullptr;
    }));
    ASSERT_NE(window, nullptr);
    auto* groups = FindFirst<wxNotebook>(window);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->GetPageCount(), 1u);
    EXPECT_EQ(groups->GetPageText(0).utf8_string(), "Impianto solare");
    auto* inner = dynamic_cast<wxNotebook*>(groups->GetPage(0));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->GetPageCount(), 1u);
    EXPECT_EQ(inner->GetPageText(0).utf8_string(), "Home");
    PumpFor(300);
    Step("the case document with its project's tabs");
}
