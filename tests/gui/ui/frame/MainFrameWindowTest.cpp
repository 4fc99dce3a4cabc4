// The program's windows started in-process under the virtual display: the main frame with its
// translated menus and toolbars, New and Open, the enable rules following the document, the
// layout kept across a close, the start dialog, the open dialog's preview and the About box.

#include "calc/drivers/DriverFrame.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Language.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/UiServices.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "solar/SolarDriver.h"
#include "TestSupport.h"
#include "gui/ExpectModal.h"
#include "gui/FrameFixture.h"
#include "gui/GuiDriver.h"
#include "gui/GuiTestSupport.h"
#include "ui/frame/AppImages.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/InteractiveStart.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/WindowHooks.h"
#include "ui/frame/model/CommandRegistry.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/quote/model/ShellOpen.h"

#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace
{

// Chooses the first model of the new-document dialog.
class ChooseFirstModel : public wxExpectModalBase<NewDocDialog>
{
  protected:
    int OnInvoked(NewDocDialog* dialog) const override
    {
        // The sample model is in the first folder below the root.
        wxTreeCtrl* tree = dialog->Tree();
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
        if (dialog->List()->GetItemCount() == 0 && first.IsOk())
            tree->SelectItem(first);
        if (dialog->List()->GetItemCount() == 0)
            return wxID_CANCEL;
        dialog->List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dialog->Apply();
        return wxID_OK;
    }
};

// Unticks one toolbar in the toolbar dialog.
class HideToolbar : public wxExpectModalBase<wxDialog>
{
  public:
    explicit HideToolbar(const char* title) : m_title(title) {}

  protected:
    int OnInvoked(wxDialog* dialog) const override
    {
        for (wxWindow* child : dialog->GetChildren())
            if (auto* box = dynamic_cast<wxCheckBox*>(child); box && box->GetLabel() == m_title)
                box->SetValue(false);
        return wxID_OK;
    }

  private:
    wxString m_title;
};

// A program folder of its own: the shipped pictures, models and the sample project; the texts and
// the catalogue of the built program. The disciplines are registered as the program registers them
// (the title names them).
class ProgramWindows : public guitest::OwnProgramFolder
{
  protected:
    ProgramWindows() : OwnProgramFolder("frame")
    {
        RegisterSolarDriver();
        RegisterCalcDrivers();
    }

    void FillFolder() override
    {
        const fs::path source = TOVRA_SOURCE_DIR;
        for (const char* sub : {"Data/Images", "Data/Icons", "Data/DocModels", "Data/SubPrjModels"}) {
            fs::create_directories(folder / sub);
            fs::copy(source / sub, folder / sub, fs::copy_options::recursive);
        }
        fs::create_directories(folder / "Projects");
        fs::copy_file(source / "Projects/FlueSystemFull.tovra", folder / "Projects/FlueSystemFull.tovra");
        // A copy of the built catalogue: the re-import commands may change it.
        fs::copy_file(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data/CommonDb.db", folder / "Data/CommonDb.db");
    }

    bool toolEnabled(int toolbar, int id)
    {
        wxAuiToolBar* bar = frame->Toolbar(toolbar);
        bar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return bar->GetToolEnabled(MainFrame::WxId(id));
    }
};

} // namespace

TEST_F(ProgramWindows, FrameShowsTranslatedMenusAndTheFourToolbars)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Menus: the titles and the captions are the language texts ("File" and "?" the same in each).
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Visualizza");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Strumenti");
    EXPECT_EQ(bar->GetMenuLabel(3), "&Archivi");
    EXPECT_EQ(bar->FindItem(MainFrame::WxId(57600))->GetItemLabelText(), "Nuovo...");
    EXPECT_EQ(bar->FindItem(MainFrame::WxId(33017))->GetItemLabelText(), "Reimporta lingue");
    EXPECT_EQ(bar->FindItem(MainFrame::WxId(57664))->GetItemLabelText(), "Informazioni su Tovra...");
    // The caption is the program's title, with every module.
    EXPECT_EQ(frame->GetTitle(), "TOVRA Solar Pyrx Zindo Veltar Sim ");

    // First run: four toolbars docked at the top, File, Selection, Views, Camera from the left.
    const char* names[] = {"File", "Selection", "Views", "Camera"};
    int lastX = -1;
    for (const char* name : names) {
        wxAuiPaneInfo& pane = frame->Aui().GetPane(name);
        ASSERT_TRUE(pane.IsOk()) << name;
        EXPECT_TRUE(pane.IsShown()) << name;
        EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_TOP) << name;
        EXPECT_GT(pane.window->GetPosition().x, lastX) << name;
        lastX = pane.window->GetPosition().x;
    }
    // Grid snap shows the default step and stores it at the next idle update.
    EXPECT_EQ(frame->GridSnapChoice()->GetStringSelection(), "0.5  m");

    // Without a document: New, Open and the imports; not the views nor Save.
    EXPECT_TRUE(menuEnabled(57600));
    EXPECT_TRUE(menuEnabled(33013));
    EXPECT_FALSE(menuEnabled(57603));
    EXPECT_FALSE(menuEnabled(32884));
    EXPECT_FALSE(menuEnabled(33042));
    EXPECT_TRUE(toolEnabled(59396, 57601));
    EXPECT_FALSE(toolEnabled(59399, 32895));
    // A dialog whose window this build lacks stays disabled.
    EXPECT_FALSE(menuEnabled(32998));
    EXPECT_TRUE(frame->IsStartPageShown());

    // Status text and progress from below the window layer reach the status bar.
    SetStatusProgress(3, L"Import : DbUnits : ", 40);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Import : DbUnits : ");
    wxGauge* gauge = nullptr;
    for (wxWindow* child : frame->GetStatusBar()->GetChildren())
        if ((gauge = dynamic_cast<wxGauge*>(child)))
            break;
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->IsShown());
    EXPECT_EQ(gauge->GetValue(), 40);
    guitest::TakeShot(frame, "frame-progress");
    SetStatusProgress(2, L"", 0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).ToStdWstring(), GetLanguageString(24683)) << "not ready";
    EXPECT_FALSE(gauge->IsShown());
    guitest::TakeShot(frame, "frame-start");
}

TEST_F(ProgramWindows, NewMakesADocumentFromTheModelWithItsTabs)
{
    ASSERT_NO_FATAL_FAILURE(start());
    wxTEST_DIALOG(frame->RunCommand(57600), ChooseFirstModel());
    TovraDoc* doc = CurrentDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->subProjects.size(), 1u);
    DocumentWindow* window = frame->WindowOf(doc);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PageCount(), 1);
    EXPECT_EQ(window->Groups()->GetPageText(0), "Impianto fumi");
    ASSERT_NE(window->PageOf(doc->subProjects[0].get()), nullptr);
    EXPECT_EQ(doc->currentSubDoc, doc->subProjects[0].get());
    EXPECT_FALSE(frame->IsStartPageShown());
    EXPECT_EQ(doc->info.creationDate, TodayDayMonthYear());
    EXPECT_TRUE(doc->filePath.empty()); // a model becomes a new, untitled document
    // The panel of an ordinary sub-project: button panel, object tree, project tree.
    EXPECT_EQ(window->PageOf(doc->subProjects[0].get())->Panel()->Tabs()->GetPageCount(), 3u);

    // The rules follow the document: views and Save on, the re-imports off; a 3-D sub-project
    // has no 2-D export; the 2-D model of its type exists, so it can be added.
    guitest::PumpFor(100);
    EXPECT_TRUE(menuEnabled(57603));
    EXPECT_TRUE(menuEnabled(32884));
    EXPECT_TRUE(toolEnabled(59399, 32895));
    EXPECT_FALSE(menuEnabled(33013));
    EXPECT_FALSE(menuEnabled(33033));
    EXPECT_TRUE(menuEnabled(33024));
    EXPECT_EQ(frame->GetTitle(), "TOVRA Pyrx ");
    guitest::TakeShot(frame, "frame-new-document");

    // Adding the 2-D model makes a second tab in the same group, keyed by its sub-project.
    frame->RunCommand(33024);
    ASSERT_EQ(doc->subProjects.size(), 2u);
    EXPECT_EQ(window->PageCount(), 2);
    EXPECT_NE(window->PageOf(doc->subProjects[1].get()), nullptr);
    EXPECT_EQ(window->Groups()->GetPageCount(), 1u);
    ASSERT_TRUE(window->SelectSubProject(doc->subProjects[1].get()));
    EXPECT_EQ(doc->currentSubDoc, doc->subProjects[1].get());
    // The 2-D sub-project is current now: no shadows, no camera presets; the 2-D export is its
    // command, but its window is not in this build, so it stays disabled.
    EXPECT_FALSE(menuEnabled(32981));
    EXPECT_FALSE(menuEnabled(32886));
    EXPECT_TRUE(frame->CommandState(33024).enabled);
    EXPECT_FALSE(menuEnabled(33033));
    guitest::TakeShot(frame, "frame-two-subprojects");

    // Closing the only document brings the start page back and leaves no current document.
    doc->SetModifiedFlag(false);
    frame->RunCommand(57602);
    EXPECT_EQ(CurrentDoc(), nullptr);
    EXPECT_TRUE(frame->IsStartPageShown());
    EXPECT_FALSE(menuEnabled(57603));
}

// A command whose handler throws stops with one message in the program's language, picked from the
// menu as a user does: the program, the frame and the open document with its unsaved changes go on,
// and the next command runs. It ended the program before, losing the unsaved work.
TEST_F(ProgramWindows, ACommandThatThrowsIsSaidOnceAndTheDocumentStaysOpen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    wxTEST_DIALOG(frame->RunCommand(57600), ChooseFirstModel());
    TovraDoc* doc = CurrentDoc();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    const int id = cmd::PersonsDialog.id;
    const RegisteredCommand* bound = FrameCommandRegistry().Find(id);
    const RegisteredCommand kept = bound ? *bound : RegisteredCommand{};
    int runs = 0;
    bool fails = true;
    TovraDoc* handed = nullptr;
    FrameCommandRegistry().Bind(id, [&](const RunContext& context) {
        ++runs;
        handed = context.document;
        if (fails)
            throw std::out_of_range("row 7 of a table of 3 rows");
    });
    std::vector<wxString> said;
    const auto pick = [&](size_t messages) {
        EXPECT_TRUE(guitest::PickMenuCommand(frame, MainFrame::WxId(id)));
        guitest::Pump([&] { return said.size() >= messages && runs > 0; }, 5000);
    };
    wxTEST_DIALOG(pick(1), guitest::KeepMessage(&said));
    EXPECT_EQ(runs, 1);
    // The handler is given the document the frame shows.
    EXPECT_EQ(handed, doc);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], wxString::FromUTF8("Il comando si è fermato per un errore: row 7 of a table of 3 rows\n"
                                          "Il programma e i documenti aperti restano com'erano a quel punto: "
                                          "salvare il lavoro."));
    guitest::TakeShot(frame, "frame-after-a-command-failed");
    EXPECT_EQ(MainFrame::Instance(), frame);
    EXPECT_EQ(CurrentDoc(), doc);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(testsupport::TempAppFolder::read(folder / "test.log")
                  .find("the command " + std::to_string(id) + " stopped on an exception: row 7 of a table of 3 rows"),
              std::string::npos);

    // The same command again, now working: it runs and says nothing.
    fails = false;
    runs = 0;
    pick(1);
    guitest::PumpFor(100);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(said.size(), 1u);

    if (kept.run)
        FrameCommandRegistry().Add(kept);
    else
        FrameCommandRegistry().Remove(id);
    doc->SetModifiedFlag(false);
}

TEST_F(ProgramWindows, OpenLoadsTheSampleThroughTheFileDialog)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const std::wstring sample = folder.wstring() + L"/Projects/FlueSystemFull.tovra";
    wxTEST_DIALOG(frame->RunCommand(57601), wxExpectModal<wxFileDialog>(wxString(sample)));
    TovraDoc* doc = CurrentDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->filePath, sample);
    ASSERT_EQ(doc->subProjects.size(), 1u);
    EXPECT_EQ(doc->subProjects[0]->typeKey, L"pyr-x");
    EXPECT_FALSE(doc->subProjects[0]->items.empty());
    EXPECT_EQ(frame->WindowOf(doc)->PageCount(), 1);
    std::list<TovraDoc*> open;
    GetOpenDocuments(open);
    EXPECT_EQ(open, std::list<TovraDoc*>{doc});
    guitest::PumpFor(100);
    guitest::TakeShot(frame, "frame-open-sample");

    // A damaged project: one message naming the file and the reason (the parts of the load that
    // failed on the way say so in the log only), and the open document stays as it was.
    const fs::path damaged = folder / "Projects/Damaged.tovra";
    std::ofstream(damaged) << "<document version=\"1.10\"><projects><project type=\"pyr-x\">";
    std::vector<wxString> said;
    wxTEST_DIALOG(frame->RunCommand(57601), wxExpectModal<wxFileDialog>(wxString(damaged.wstring())),
                  guitest::KeepMessage(&said));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].Contains(wxString(damaged.wstring()))) << said[0];
    // In the program's language, Italian here.
    EXPECT_TRUE(said[0].Contains(wxString::FromUTF8("non si può caricare: il file non si può leggere o non è un XML "
                                                    "ben formato")))
        << said[0];
    guitest::PumpFor(100);
    guitest::TakeShot(frame, "frame-after-a-damaged-project");
    EXPECT_EQ(frame->Documents().Documents().size(), 1u);
    EXPECT_EQ(CurrentDoc(), doc);
    EXPECT_EQ(doc->subProjects.size(), 1u);
    EXPECT_EQ(frame->WindowOf(doc)->PageCount(), 1);
}

TEST_F(ProgramWindows, ClosingKeepsTheLayoutForTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(start());
    frame->Aui().GetPane("Camera").Left().Layer(0).Row(0);
    frame->Aui().Update();
    frame->GetStatusBar()->Hide();
    wxTEST_DIALOG(frame->RunCommand(32820), HideToolbar("Views"));
    EXPECT_FALSE(frame->Aui().GetPane("Views").IsShown());
    ASSERT_TRUE(frame->Close(false));
    guitest::Pump([this] { return MainFrame::Instance() == nullptr; }, 2000);
    frame = nullptr;
    // In the user's configuration folder; nothing in the program folder.
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("XDG_CONFIG_HOME")) / "tovra/profile.ini"));
    EXPECT_FALSE(fs::exists(folder / "Data/Custom"));

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(frame->Aui().GetPane("Camera").dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(frame->Aui().GetPane("File").dock_direction, wxAUI_DOCK_TOP);
    EXPECT_FALSE(frame->GetStatusBar()->IsShown());
    EXPECT_FALSE(frame->Aui().GetPane("Views").IsShown());
    EXPECT_TRUE(frame->Aui().GetPane("Selection").IsShown());
    guitest::TakeShot(frame, "frame-layout-restored");
}

// Settings that cannot be read, and a configuration folder that cannot be written, are said once,
// in one window when the program starts, in the program's language; closing the program then says
// nothing (the layout it cannot keep goes to the log).
TEST_F(ProgramWindows, SettingsThatCannotBeReadOrKeptAreSaidOnceAtTheStart)
{
    std::ofstream(folder / "Data/config.xml") << "<config><language>ita</config>";
    const fs::path blocked = folder / "home/.config";
    fs::create_directories(blocked);
    std::ofstream(blocked / "tovra") << "a file where the folder should be";
    testsupport::EnvironmentValue configHome("XDG_CONFIG_HOME", blocked.string());
    LoadConfig();
    std::vector<wxString> said;
    wxTEST_DIALOG(start(), guitest::KeepMessage(&said));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].Contains(wxString((folder / "Data/config.xml").string()))) << said[0];
    EXPECT_TRUE(said[0].Contains("non si può leggere")) << said[0];
    EXPECT_TRUE(said[0].Contains(wxString((blocked / "tovra").string()))) << said[0];
    EXPECT_TRUE(said[0].Contains("Le impostazioni non si possono conservare")) << said[0];
    guitest::TakeShot(frame, "frame-settings-said-at-start");
    ASSERT_TRUE(frame->Close(false));
    guitest::Pump([] { return MainFrame::Instance() == nullptr; }, 2000);
    frame = nullptr;
    EXPECT_FALSE(fs::exists(blocked / "tovra/profile.ini"));
    EXPECT_NE(testsupport::TempAppFolder::read(folder / "test.log").find("the window layout is not saved"), std::string::npos);
    std::ofstream(folder / "Data/config.xml") << "<config/>";
    LoadConfig(); // no problem left for the tests after this one
}

TEST_F(ProgramWindows, StartDialogAboutBoxAndOpenPreview)
{
    ASSERT_NO_FATAL_FAILURE(start());
    {
        WelcomeDialog welcome(frame);
        welcome.Move(0, 0);
        welcome.Show();
        guitest::PumpFor(200);
        // The buttons stand right-aligned on the picture: New on top, Close at the bottom.
        wxWindow* newButton = welcome.FindWindow(WelcomeDialog::kNewButton);
        wxWindow* closeButton = welcome.FindWindow(wxID_OK);
        ASSERT_NE(newButton, nullptr);
        ASSERT_NE(closeButton, nullptr);
        EXPECT_EQ(newButton->GetPosition().y, 0);
        EXPECT_EQ(newButton->GetRect().GetRight() + 1, 480);
        EXPECT_EQ(closeButton->GetRect().GetBottom() + 1, 320);
        guitest::TakeShot(&welcome, "start-dialog");
        welcome.Hide();
    }
    {
        // The new-document dialog: the model folders and the models of the chosen one, with
        // their previews.
        NewDocDialog models(frame, 1);
        models.Move(0, 0);
        models.Show();
        wxTreeItemIdValue cookie;
        models.Tree()->SelectItem(models.Tree()->GetFirstChild(models.Tree()->GetRootItem(), cookie));
        guitest::PumpFor(200);
        EXPECT_EQ(models.CurrentFolder(), folder.wstring() + L"/Data/DocModels/Camini/");
        ASSERT_EQ(models.List()->GetItemCount(), 1);
        EXPECT_EQ(models.List()->GetItemText(0), "Impianto fumario");
        guitest::TakeShot(&models, "new-document-dialog");
        models.Hide();
    }
    wxString aboutCaption;
    wxTEST_DIALOG(frame->RunCommand(57664), guitest::ExpectAnswer<wxDialog>([&](wxDialog* about) {
                      aboutCaption = about->GetTitle();
                      return wxID_OK;
                  }));
    // In the program's language, Italian here.
    EXPECT_EQ(aboutCaption, wxString::FromUTF8("Informazioni su Tovra"));

    // The preview shows the picture beside a document, nothing for another file.
    const fs::path picture = folder / "Projects/FlueSystemFull.bmp";
    wxImage image(40, 80);
    image.SetRGB(wxRect(0, 0, 40, 80), 200, 30, 30);
    ASSERT_TRUE(image.SaveFile(picture.string(), wxBITMAP_TYPE_BMP));
    auto* host = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(0, 0), wxSize(200, 200));
    auto* preview = new DocumentPreview(new wxPanel(host));
    preview->SetFile((folder / "Projects/FlueSystemFull.tovra").wstring());
    EXPECT_TRUE(preview->HasPicture());
    guitest::ShowAtOrigin(host);
    guitest::PumpFor(100);
    // A 40 x 80 picture in the 100 x 100 box: 50 x 100, from x = 25 (inside the one-pixel frame).
    const wxColour inside = guitest::PixelAt(preview, wxPoint(50, 50));
    EXPECT_EQ(inside, wxColour(200, 30, 30));
    EXPECT_NE(guitest::PixelAt(preview, wxPoint(10, 50)), wxColour(200, 30, 30));
    guitest::TakeShot(host, "open-preview");
    preview->SetFile((folder / "Projects/readme.txt").wstring());
    EXPECT_FALSE(preview->HasPicture());
    guitest::CloseWindow(host);
}

TEST_F(ProgramWindows, StartPageArchiveMenuAndReimportFailureShown)
{
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Data/index.html", folder / "index.html");
    // The menu comes from the manufacturers' objects workbooks of the folder, not from a setting
    // left by an earlier import.
    ConfigVars().Set(L"workSheetsNames", L"(Old,Gone)");
    fs::create_directories(folder / "Data/Manufacturers/Acme");
    std::ofstream(folder / "Data/Manufacturers/Acme/DbObjects.xml")
        << "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Camini\"><Table/>"
           "</Worksheet><Worksheet ss:Name=\"Canali\"><Table/></Worksheet></Workbook>";
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(frame->StartPage(), nullptr);
    EXPECT_TRUE(frame->IsStartPageShown());
    guitest::TakeShot(frame, "frame-start-page");

    // The archive menu: its two items, then one pop-up per manufacturer with its sheets and its
    // three workbooks.
    wxMenu* archive = frame->GetMenuBar()->GetMenu(3);
    ASSERT_EQ(archive->GetMenuItemCount(), 3u);
    wxMenuItem* acme = archive->FindItemByPosition(2);
    EXPECT_EQ(acme->GetItemLabelText(), "Acme");
    ASSERT_TRUE(acme->IsSubMenu());
    EXPECT_EQ(acme->GetSubMenu()->GetMenuItemCount(), 6u);
    EXPECT_EQ(acme->GetSubMenu()->FindItemByPosition(0)->GetItemLabelText(), "Camini");
    // A sheet needs the workbook editor, which this build lacks; a missing workbook opens nothing.
    EXPECT_FALSE(frame->CommandState(0x7000).enabled);
    EXPECT_FALSE(frame->CommandState(0x7003).enabled);
    // A workbook that exists opens with the desktop's program.
    std::ofstream(folder / "Data/Manufacturers/Acme/DbCatalog.xml") << "<Workbook/>";
    std::vector<std::wstring> opened;
    quoteui::SetShellOpenHook([&opened](const quoteui::ShellOpenRequest& request) {
        opened.push_back(request.path);
        return true;
    });
    EXPECT_TRUE(frame->CommandState(0x7003).enabled);
    frame->RunCommand(0x7003);
    quoteui::SetShellOpenHook(nullptr);
    EXPECT_EQ(opened, std::vector<std::wstring>{folder.wstring() + L"/Data/Manufacturers/Acme/DbCatalog.xml"});

    // A re-import of the language texts that fails (no workbook here) says so; the texts stay.
    std::vector<wxString> messages;
    // (the workbook reader's message first, then the command's)
    wxTEST_DIALOG(frame->RunCommand(33017), guitest::KeepMessage(&messages), guitest::KeepMessage(&messages));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().Find("DbLanguages.xml"), wxNOT_FOUND) << messages.back();
    EXPECT_EQ(GetLanguageString(870), L"&Chiudi");

    // The start page's New link runs New.
    wxTEST_DIALOG(frame->StartPage()->OnLinkClicked(wxHtmlLinkInfo("cmd:57600")), ChooseFirstModel());
    EXPECT_NE(CurrentDoc(), nullptr);
    EXPECT_FALSE(frame->IsStartPageShown());
}

TEST_F(ProgramWindows, PanesComeFromTheFactoriesAndThePlacementListSwapsIn)
{
    // Other window folders plug their windows in: here plain panels stand for them.
    std::vector<const SolarDoc*> viewsMade;
    SetDesignViewFactory([&viewsMade](wxWindow* parent, SolarDoc& sub) -> wxWindow* {
        viewsMade.push_back(&sub);
        auto* view = new wxPanel(parent, wxID_ANY);
        view->SetBackgroundColour(wxColour(20, 60, 20));
        return view;
    });
    SetProjectPanelFactory(PanelSlot::ObjectTree, [](wxWindow* parent, SolarDoc&) -> wxWindow* {
        return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "objectTree");
    });
    SetProjectPanelFactory(PanelSlot::PlacementList, [](wxWindow* parent, SolarDoc&) -> wxWindow* {
        return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "placementList");
    });
    ASSERT_NO_FATAL_FAILURE(start());
    const std::wstring sample = folder.wstring() + L"/Projects/FlueSystemFull.tovra";
    ASSERT_TRUE(frame->OpenDocumentFile(sample));
    TovraDoc* doc = CurrentDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(viewsMade, std::vector<const SolarDoc*>{doc->subProjects[0].get()});
    SubProjectPage* page = frame->WindowOf(doc)->PageOf(doc->subProjects[0].get());
    ASSERT_NE(page, nullptr);
    guitest::PumpFor(150);
    // The design view fills the right pane.
    const wxPoint centre(page->DesignView()->GetClientSize().x / 2, page->DesignView()->GetClientSize().y / 2);
    EXPECT_EQ(guitest::PixelAt(page->DesignView(), centre), wxColour(20, 60, 20));

    // The placement list takes the object tree's tab, also while the button panel's tab is shown
    // (the panel of an ordinary sub-project has no element tree), and gives it back.
    ProjectPanel* panel = page->Panel();
    const int treeTab = panel->TabIndex(PanelTab::ObjectTree);
    ASSERT_EQ(treeTab, 1);
    panel->Tabs()->SetSelection(0);
    panel->ShowObjectList(true);
    EXPECT_TRUE(panel->ObjectListShown());
    EXPECT_EQ(panel->Tabs()->GetPage(treeTab)->GetName(), "placementList");
    panel->ShowObjectList(false);
    EXPECT_EQ(panel->Tabs()->GetPage(treeTab)->GetName(), "objectTree");
    EXPECT_EQ(panel->Tabs()->GetPageCount(), 3u);
    guitest::TakeShot(frame, "frame-factories");

    SetDesignViewFactory(nullptr);
    SetProjectPanelFactory(PanelSlot::ObjectTree, nullptr);
    SetProjectPanelFactory(PanelSlot::PlacementList, nullptr);
}
