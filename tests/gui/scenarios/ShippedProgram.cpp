#include "gui/scenarios/ShippedProgram.h"

#include "app/ProgramParts.h"
#include "app/TovraApp.h"
#include "app/wire/WindowProgram.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/UserFolders.h"
#include "gridforms/wx/GridFormWindow.h"
#include "document/project/Persons.h"
#include "document/project/TovraDoc.h"
#include "platform/Platform.h"
#include "ui/frame/AppImages.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/InteractiveStart.h"
#include "ui/frame/MainFrame.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/notebook.h>

#include <cstdio>
#include <random>

namespace fs = std::filesystem;

namespace
{

// The files of the build's program folder that are no part of the program a user has: the build
// system's own files, the two programs themselves (the test runs the program in its own process),
// and what earlier runs left there (projects, run folders, logs, the user's own settings).
bool leftOut(const fs::path& entry)
{
    const std::string name = entry.filename().string();
    const std::string ext = entry.extension().string();
    return name == "CMakeFiles" || name == "CTestTestfile.cmake" || name == "cmake_install.cmake" ||
           name == "Projects" || name == "Runs" || name == "Tovra3D" || name == "Tovra3DWindows" || ext == ".a" ||
           ext == ".log" || ext == ".dump" || name == "exportUpdate.dat";
}

bool isProgram(const fs::directory_entry& entry)
{
    return entry.is_regular_file() && (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// Copies the built program folder: the engine programs are linked (the program only runs them),
// Data is copied without the user's settings folder (Data/Custom), as a fresh installation has it.
void copyProgramFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (leftOut(entry.path()))
            continue;
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory()) {
            fs::copy(entry.path(), target, fs::copy_options::recursive);
            if (entry.path().filename() == "Data")
                fs::remove_all(target / "Custom");
        } else if (isProgram(entry)) {
            fs::create_symlink(entry.path(), target);
        } else {
            fs::copy_file(entry.path(), target);
        }
    }
}

// The window manager's part, which the virtual display has none of: the main window asks to be
// maximised when it is first shown, and a window manager would give it the whole screen.
class MaximiseMainWindow : public wxEventFilter
{
  public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
            if (auto* frame = dynamic_cast<MainFrame*>(event.GetEventObject()))
                Maximise(frame);
        return Event_Skip;
    }
    static void Maximise(wxFrame* frame)
    {
        const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
        if (frame->GetScreenRect() != screen)
            frame->SetSize(screen);
    }
};

MaximiseMainWindow& windowManager()
{
    static MaximiseMainWindow filter;
    return filter;
}

// What the program says before its main window exists goes here, as main.cpp sends it to standard
// error; a scenario fails on any of it.
HeadlessUi& startMessages()
{
    static HeadlessUi ui;
    return ui;
}

} // namespace

void ShippedProgram::SetUp()
{
    // A user who never ran the program: no settings, window layout or persons of a scenario run
    // before this one in the same process (each test program has a configuration folder of its
    // own, TestEnvironment.cpp).
    std::error_code gone;
    fs::remove_all(fs::path(UserConfigFolder()), gone);
    std::random_device random;
    m_root = fs::temp_directory_path() / ("tovra-scenario-" + std::to_string(random()));
    m_savedAppFolder = AppFolder();
    wxEvtHandler::AddFilter(&windowManager());
    PlaceProgram(m_root);
}

void ShippedProgram::PlaceProgram(const fs::path& root)
{
    copyProgramFolder(TOVRA_BUILT_PROGRAM_DIR, root);
    // The samples, copied into Projects/ as the user's guide tells users to.
    CopySamples(root / "Projects");
    SetFolders(root, root / "Projects");
}

void ShippedProgram::SetFolders(const fs::path& program, const fs::path& projects)
{
    m_folder = program;
    m_projects = projects;
}

void ShippedProgram::CopySamples(const fs::path& folder)
{
    fs::create_directories(folder);
    for (const fs::directory_entry& sample : fs::directory_iterator(fs::path(TOVRA_SOURCE_DIR) / "Projects"))
        if (sample.is_regular_file())
            fs::copy_file(sample.path(), folder / sample.path().filename());
}

int ShippedProgram::runStart(const std::vector<std::wstring>& args)
{
    // Once per process, as main.cpp does: the program's services, the start of every run and the
    // window layer, whose interactive start here makes the main window (with the start dialog) in
    // the test's running toolkit and returns instead of running an event loop of its own.
    static ProgramServices services = AssembleProgram(L"");
    static const ProgramStart start = [] {
        ProgramStart made = UnattendedStart(services);
        InstallWindowLayer(services, made,
                           [](const FrameServices& frame, bool& shown, const std::vector<std::wstring>& files) {
                               return StartMainWindow(frame, true, shown, files) ? 0 : 1;
                           });
        return made;
    }();
    startMessages().messages.clear();
    SetUi(&startMessages());
    CTovraApp& app = TheApp();
    app.programFolder = m_folder.wstring() + L"/";
    app.mainWindowShown = false;
    m_started = true;
    const int status = app.InitInstance(args, start);
    for (const HeadlessUi::Message& m : startMessages().messages)
        ADD_FAILURE() << "while starting the program said: " << WideToUtf8(m.caption) << ": " << WideToUtf8(m.text);
    return status;
}

int ShippedProgram::StartRefused(const std::vector<std::wstring>& args)
{
    const int status = runStart(args);
    EXPECT_EQ(Frame(), nullptr) << "a refused start made the main window";
    return status;
}

void ShippedProgram::StartProgram(const std::vector<std::wstring>& args)
{
    const int status = runStart(args);
    EXPECT_EQ(status, 0) << "the start failed; the log is " << WideToUtf8(GetLogFilePath());
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr) << "no main window after the start";
    MaximiseMainWindow::Maximise(frame);
    ASSERT_TRUE(guitest::Pump([&] { return frame->IsShownOnScreen(); }));
    guitest::PumpFor(300);
}

fs::path ShippedProgram::ExchangeFile(const std::string& name) const
{
    return fs::path(WideToUtf8(WindowExchangeFolder())) / name;
}

MainFrame* ShippedProgram::Frame() const
{
    return MainFrame::Instance();
}

TovraDoc* ShippedProgram::StartWithDocument()
{
    StartProgram();
    MainFrame* frame = Frame();
    if (!frame || frame->Documents().Documents().empty())
        return nullptr;
    guitest::PumpFor(300);
    return frame->Documents().Documents().front().get();
}

TovraDoc* ShippedProgram::OpenFromStartDialog(const std::string& name)
{
    guitest::WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) {
        guitest::Step("the start dialog");
        guitest::Click(guitest::FindById(&dialog, WelcomeDialog::kOpenButton));
    });
    guitest::AnswerFileDialog(Project(name).string());
    return StartWithDocument();
}

TovraDoc* ShippedProgram::NewFromStartDialog(const wxString& group, const wxString& model)
{
    guitest::WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) {
        guitest::Step("the start dialog");
        guitest::Click(guitest::FindById(&dialog, WelcomeDialog::kNewButton));
    });
    guitest::WhenDialogShows<NewDocDialog>([group, model](NewDocDialog& dialog) {
        guitest::Step("the new-document dialog");
        ASSERT_TRUE(guitest::ClickTreeItem(dialog.Tree(), {group}));
        guitest::PumpFor(200);
        ASSERT_TRUE(guitest::ClickListItem(dialog.List(), model, true));
    });
    return StartWithDocument();
}

void ShippedProgram::TearDown()
{
    if (HasFailure())
        guitest::Step("as the scenario failed");
    guitest::FailPendingDialogs();
    // The user quits without saving: the open documents are dropped, the main window closes.
    if (MainFrame* frame = Frame()) {
        for (const auto& doc : frame->Documents().Documents())
            doc->SetModifiedFlag(false);
        frame->Close(true);
        guitest::Pump([&] {
            wxTheApp->ProcessIdle();
            return Frame() == nullptr;
        });
    }
    for (wxWindow* window : wxTopLevelWindows)
        window->Destroy();
    wxTheApp->ProcessIdle();
    guitest::PumpFor(100);
    wxEvtHandler::RemoveFilter(&windowManager());
    if (m_started)
        TheApp().ExitInstance();
    // What one start set up, taken down so that the next scenario of this process starts afresh.
    CloseLogFile();
    TheCommonDb().Close();
    platform::ReleaseInstanceLock();
    std::error_code ec;
    fs::remove(InstanceLockPath(AppFolder()), ec);
    AppImages::Get().Clear();
    ConfigVars().RemoveAll();
    ThePersonsRegister().clear();
    CurrentDoc() = nullptr;
    SetUi(nullptr);
    TheApp().programFolder.clear();
    AppFolder() = m_savedAppFolder;
    const char* keep = std::getenv("TOVRA_KEEP_SHOTS");
    if (HasFailure() && keep && *keep) {
        std::printf("the program folder of the failed scenario is kept: %s\n", m_folder.string().c_str());
        return;
    }
    fs::remove_all(m_root, ec);
}

namespace guitest
{

wxGridCellCoords FormCell(GridFormWindow* form, const std::wstring& id)
{
    const GridCell* cell = form ? form->Form().FindCell(id) : nullptr;
    if (!cell)
        return wxGridCellCoords(-1, -1);
    return wxGridCellCoords(cell->top, cell->left);
}

namespace
{
wxGridCellCoords namedCell(GridFormWindow* form, const std::wstring& id)
{
    const wxGridCellCoords at = FormCell(form, id);
    if (at.GetRow() < 0)
        ADD_FAILURE() << "the form has no cell " << WideToUtf8(id);
    return at;
}
} // namespace

bool TypeInFormCell(GridFormWindow* form, const std::wstring& id, const wxString& text)
{
    const wxGridCellCoords at = namedCell(form, id);
    return at.GetRow() >= 0 && EditGridCell(form, at.GetRow(), at.GetCol(), text);
}

bool ShowPanelPageOf(wxWindow* page, int arrowAt, bool back)
{
    if (!page)
        return false;
    // The notebook nearest above the page, and its tab's window (the page or one holding it).
    wxNotebook* book = nullptr;
    wxWindow* tab = page;
    for (wxWindow* w = page->GetParent(); w; tab = w, w = w->GetParent())
        if ((book = dynamic_cast<wxNotebook*>(w)) != nullptr)
            break;
    if (!book)
        return false;
    const int index = book->FindPage(tab);
    for (int attempt = 0; attempt < 6 && !page->IsShownOnScreen(); ++attempt) {
        bool clicked = false;
        const wxSize size = book->GetSize();
        for (int y = 0; y < 40 && !clicked; y += 3)
            for (int x = 0; x < size.x && !clicked; x += 3) {
                long flags = 0;
                // A tab that shows a picture only is hit on its picture.
                if (book->HitTest(wxPoint(x, y), &flags) == index && (flags & wxBK_HITTEST_ONITEM)) {
                    ClickAt(book, wxPoint(x + 4, y + 3));
                    clicked = true;
                }
            }
        // Else the strip's arrow towards the tab: to the next tabs or back to the earlier ones.
        if (!clicked)
            ClickAt(book, wxPoint(back ? arrowAt : size.x - arrowAt, 14));
        PumpFor(300);
    }
    return page->IsShownOnScreen();
}

bool ChooseInFormCell(GridFormWindow* form, const std::wstring& id, const wxString& entry)
{
    const wxGridCellCoords at = namedCell(form, id);
    if (at.GetRow() < 0 || !ClickGridCell(form, at.GetRow(), at.GetCol()))
        return false;
    if (!Pump([&] { return form->IsCellEditControlShown(); }, 1000)) {
        // A click on a cell that was not the current one only selects it: a second one edits.
        ClickGridCell(form, at.GetRow(), at.GetCol());
        if (!Pump([&] { return form->IsCellEditControlShown(); }, 2000)) {
            ADD_FAILURE() << "the cell " << WideToUtf8(id) << " opened no list";
            return false;
        }
    }
    wxGridCellEditor* editor = form->GetCellEditor(at.GetRow(), at.GetCol());
    wxControl* control = editor ? editor->GetControl() : nullptr;
    if (editor)
        editor->DecRef();
    if (!Choose(control, entry))
        return false;
    PumpFor(100);
    // A pick in the list usually ends the cell's editing itself; Return then would reach the
    // dialog's default button (a wizard's Finish) instead of the cell.
    if (form->IsCellEditControlShown())
        Key(WXK_RETURN);
    return Pump([&] { return !form->IsCellEditControlShown(); }, 2000);
}

} // namespace guitest
