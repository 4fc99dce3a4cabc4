#include "ui/frame/InteractiveStart.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Import.h"
#include "catalogue/Material.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/UpdateCheck.h"
#include "core/texts/PersonsRegisterCannotBe.h"
#include "core/texts/SettingsFileCannotBe.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/WhenRegisterIsChanged.h"
#include "core/texts/WhenSettingsAreSaved.h"
#include "core/texts/YourSettingsCannotBe.h"
#include "document/project/Persons.h"
#include "platform/Platform.h"
#include "ui/frame/AppImages.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/Translate.h"
#include "ui/frame/model/CommandFailure.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
// after msgdlg.h, which declares its base
#include <wx/generic/msgdlgg.h>
#include <wx/gdicmn.h>
#include <wx/textwrapper.h>

#include <clocale>
#include <cstdio>

namespace
{

class TovraWxApp : public wxApp
{
  public:
    bool OnInit() override { return true; }
    // An exception out of any window's handler (a dialog's button, a pane's event) ends here, at
    // the event loop's boundary: it is said once, and the program goes on with its documents open.
    bool OnExceptionInMainLoop() override
    {
        ReportCommandFailure(0, std::current_exception());
        return true;
    }
};

// Language texts of the messages about the user's settings.
constexpr int kTextSettingsUnreadable = txt::SettingsFileCannotBe;
constexpr int kTextSettingsKeptAs = txt::WhenSettingsAreSaved;
constexpr int kTextSettingsNotKept = txt::YourSettingsCannotBe;

} // namespace

std::wstring SettingsStartMessage()
{
    std::wstring text;
    for (const SettingsProblem& problem : SettingsProblems()) {
        std::wstring line = FormatLanguageString(kTextSettingsUnreadable, {problem.path, problem.cause});
        if (!problem.keptAs.empty())
            line += L" " + FormatLanguageString(kTextSettingsKeptAs, {problem.keptAs});
        text += (text.empty() ? L"" : L"\n\n") + line;
    }
    // The persons register is read before this message is made (StartMainWindow).
    if (const PersonsRegisterProblem* problem = PersonsRegisterLoadProblem()) {
        std::wstring line = FormatLanguageString(txt::PersonsRegisterCannotBe, {problem->path, problem->cause});
        if (!problem->keptAs.empty())
            line += L" " + FormatLanguageString(txt::WhenRegisterIsChanged, {problem->keptAs});
        text += (text.empty() ? L"" : L"\n\n") + line;
    }
    const std::wstring folderProblem = UserSettingsFolderProblem();
    if (!folderProblem.empty()) {
        WriteLogText(L"WARNING - the settings, window layout and persons register cannot be kept: the folder " +
                     UserSettingsFolderText() + L" cannot be written (" + folderProblem + L")");
        text += (text.empty() ? L"" : L"\n\n") +
                FormatLanguageString(kTextSettingsNotKept, {UserSettingsFolderText(), folderProblem});
    }
    return text;
}

MainFrame* StartMainWindow(const FrameServices& services, bool showStartDialog, bool& mainWindowShown,
                           const std::vector<std::wstring>& documents)
{
    // The placeholder icon first, so that it holds index 0.
    AppImages::Get().GetIconIndex(L"Data/Icons/NoIcon.bmp");
    LoadPersonsRegister(ThePersonsRegister());
    // The materials of the catalogue, for the materials dialog.
    const RunContext& context = services.context;
    if (!LoadMaterials(context.db))
        WriteLog(L"ERROR - the materials could not be read from the catalogue.");

    // Every dialog's stock buttons (OK, Cancel, Back, Next ...) in the program's language, and the
    // toolkit's own labels too.
    LoadToolkitTranslations();
    InstallStockButtonTranslation();
    auto* frame = new MainFrame(services);
    TranslateWindow(frame);
    WriteLog(L"Inizializzazione del sistema completata.");
    if (wxTheApp)
        wxTheApp->SetTopWindow(frame);
    frame->Show();
    frame->Raise();
    mainWindowShown = true;
    frame->SetTitle("TOVRA");
    // The archive menu lists the manufacturers' workbooks as they are in this program folder, also
    // when its catalogue was built by the catalogue tool and no import ran here.
    context.settings.Set(keys::kWorkSheetsNames, ReadWorkSheetsNames(context.appFolder + L"Data"));
    frame->RebuildArchiveMenu();
    frame->UpdateTitle(nullptr);
    RegisterCatalogueTreeIcons();
    // The once-a-day update check runs beside the windows and is never waited for.
    StartUpdateCheck().detach();
    // A second start of this user with documents (the file manager's "open with" while the program
    // runs) hands them here: they open in windows of their own, and the frame comes to the front.
    if (platform::InstanceLockHeld()) {
        std::string why;
        const std::string channel = InstanceChannelPath(InstanceLockPath(context.appFolder));
        const bool listening = platform::StartInstanceListener(
            channel,
            [](const std::vector<std::string>& files) {
                if (!wxTheApp)
                    return false;
                wxTheApp->CallAfter([files] {
                    MainFrame* frame = MainFrame::Instance();
                    if (!frame)
                        return;
                    WriteLog(L"Documents handed over by a second start: {}", static_cast<int>(files.size()));
                    for (const std::string& file : files)
                        frame->OpenDocumentFile(Utf8ToWide(file));
                    frame->Raise();
                });
                return true;
            },
            &why);
        if (!listening)
            WriteLogText(L"WARNING - a second start cannot hand documents to this program: " + Utf8ToWide(why));
    }
    // Said once, at the start, where the user can still do something about it; the exit that
    // cannot save says it in the log only.
    const std::wstring settings = SettingsStartMessage();
    if (!settings.empty())
        Ui().MessageBox(settings, GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONWARNING);
    if (!documents.empty()) {
        for (const std::wstring& document : documents)
            frame->OpenDocumentFile(document);
    } else if (showStartDialog) {
        WelcomeDialog::Run(frame);
    }
    return frame;
}

int RunInteractiveProgram(const FrameServices& services, bool& mainWindowShown,
                          const std::vector<std::wstring>& documents)
{
    static char arg0[] = "Tovra3D";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    wxApp::SetInstance(new TovraWxApp);
    if (!wxEntryStart(argc, argv)) {
        WriteLog(L"ERROR - the window system cannot be started (no display).");
        std::fprintf(stderr, "Tovra3D: the windows cannot be opened: no display (run with a command line for an "
                             "unattended run)\n");
        return 1;
    }
    // Numbers stored as text always use '.'.
    std::setlocale(LC_NUMERIC, "C");
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    if (!StartMainWindow(services, true, mainWindowShown, documents)) {
        wxEntryCleanup();
        return 1;
    }
    wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

namespace
{

// The refusal has no window of the program to stand on: a box of wx's own controls, which stands
// in the middle of the screen and shows its exclamation icon (the toolkit's own box would stand
// in the screen's corner, without its icon).
// Its lines are wrapped to half the screen's width (the box shows each line whole, and a refusal
// that names a file and says how to get it back runs off the screen on one line).
void showRefusalBox(const std::wstring& text, const std::wstring& caption)
{
    wxGenericMessageDialog box(nullptr, text, caption, wxOK | wxICON_EXCLAMATION | wxCENTRE);
    struct Wrapper : wxTextWrapper {
        wxString wrapped;
        void OnOutputLine(const wxString& line) override { wrapped += line; }
        void OnNewLine() override { wrapped += '\n'; }
    } wrapper;
    wrapper.Wrap(&box, text, std::max(400, wxGetDisplaySize().GetWidth() / 2));
    box.SetMessage(wrapper.wrapped);
    box.ShowModal();
}

} // namespace

void ShowStartRefusal(const std::wstring& text, const std::wstring& caption)
{
    if (wxTheApp) {
        // The toolkit runs already (a window test starts the program in its own toolkit).
        showRefusalBox(text, caption);
        return;
    }
    static char arg0[] = "Tovra3D";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    wxApp::SetInstance(new TovraWxApp);
    // Without a display the refusal stays on standard error, where it was said already.
    if (!wxEntryStart(argc, argv))
        return;
    wxTheApp->CallOnInit();
    showRefusalBox(text, caption);
    wxTheApp->OnExit();
    wxEntryCleanup();
}
