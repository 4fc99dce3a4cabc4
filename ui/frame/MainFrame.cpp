#include "ui/frame/MainFrame.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Language.h"
#include "catalogue/Reimport.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/UserFolders.h"
#include "core/texts/Cancel.h"
#include "core/texts/Error.h"
#include "core/texts/FileWasChangedBy.h"
#include "core/texts/ImportCompleted.h"
#include "core/texts/ManualNotFound.h"
#include "core/texts/ManualNotInstalled.h"
#include "core/texts/ReImportFailedPrevious.h"
#include "core/texts/Ready.h"
#include "core/texts/ReloadFromDisk.h"
#include "core/texts/SaveChangesTo.h"
#include "core/texts/SaveOverIt.h"
#include "core/texts/Toolbars.h"
#include "core/texts/Tovra3D.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "platform/Platform.h"
#include "ui/frame/AppImages.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/FrameUi.h"
#include "ui/frame/Translate.h"
#include "ui/frame/WindowHooks.h"
#include "ui/frame/model/CommandFailure.h"
#include "ui/frame/model/CommandRegistry.h"
#include "ui/frame/model/RecentFiles.h"
#include "ui/quote/model/ShellOpen.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/fileconf.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace
{

// "Pronto": the status bar while nothing is going on.
constexpr int kTextReady = txt::Ready;

MainFrame*& instance()
{
    static MainFrame* frame = nullptr;
    return frame;
}

// Every command id of the records (the menu and the toolbars show each).
const std::set<int>& knownCommands()
{
    static const std::set<int> ids = [] {
        std::set<int> out;
        for (const FrameCommand& command : FrameCommandTable())
            out.insert(command.id);
        return out;
    }();
    return ids;
}

const std::vector<int>& commandList()
{
    static const std::vector<int> list(knownCommands().begin(), knownCommands().end());
    return list;
}

constexpr int kFirstWxCommandId = 20000;

wxMenu* buildMenu(const std::vector<MenuEntry>& entries)
{
    auto* menu = new wxMenu;
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::Separator:
            menu->AppendSeparator();
            break;
        case MenuEntry::Kind::Popup:
            menu->AppendSubMenu(buildMenu(e.children), e.caption);
            break;
        case MenuEntry::Kind::Item: {
            menu->Append(MainFrame::WxId(e.id), e.caption, wxEmptyString,
                         IsCheckItem(e.id) ? wxITEM_CHECK : wxITEM_NORMAL);
            break;
        }
        }
    }
    return menu;
}

// The archive sub-menu of the frame's menu bar, as the catalogue's archive builder fills it.
class FrameArchiveMenu : public ArchiveMenuBuilder
{
  public:
    explicit FrameArchiveMenu(wxMenu* archive) : m_archive(archive) {}
    void ClearEntries() override
    {
        while (m_archive && m_archive->GetMenuItemCount() > 2)
            m_archive->Destroy(m_archive->FindItemByPosition(2));
    }
    void AppendPopup(const std::wstring& text) override
    {
        m_current = new wxMenu;
        if (m_archive)
            m_archive->AppendSubMenu(m_current, text);
    }
    void AppendItem(int id, const std::wstring& text, const std::wstring& iconPath) override
    {
        if (!m_current)
            return;
        auto* item = new wxMenuItem(m_current, id, text);
        if (!iconPath.empty())
            if (const wxBitmap* icon = AppImages::Get().GetImage(iconPath)) {
                wxImage image = icon->ConvertToImage();
                image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
                item->SetBitmap(wxBitmap(image));
            }
        m_current->Append(item);
    }
    void AppendSeparator() override
    {
        if (m_current)
            m_current->AppendSeparator();
    }

  private:
    wxMenu* m_archive;
    wxMenu* m_current = nullptr;
};

// The empty frame: the background picture stretched over the whole area.
class BackgroundPanel : public wxPanel
{
  public:
    BackgroundPanel(wxWindow* parent, const std::wstring& appFolder) : wxPanel(parent, wxID_ANY)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        wxSize size;
        if (const wxBitmap* picture = AppImages::Get().GetImage(L"Data/Images/backgroundImage.png", &size))
            m_picture = picture->ConvertToImage();
        else
            WriteLogText(L"Bitmap could not be loaded :" + appFolder + L"Data/Images/backgroundImage.png");
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            const wxSize client = GetClientSize();
            if (m_picture.IsOk() && client.x > 0 && client.y > 0)
                dc.DrawBitmap(wxBitmap(m_picture.Scale(client.x, client.y)), 0, 0);
            else {
                dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE)));
                dc.Clear();
            }
        });
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            Refresh(false);
            e.Skip();
        });
    }

  private:
    wxImage m_picture;
};

std::wstring startPagePath(const std::wstring& appFolder)
{
    return StartPagePath(appFolder, LanguageCode(), [](const std::wstring& p) { return FileExists(p); });
}

// The start page: "index.html" of the program folder; its links "ButtonOK" and "ButtonCancel"
// (and the commands "cmd:<id>") are the page's buttons.
class StartPageWindow : public wxHtmlWindow
{
  public:
    StartPageWindow(wxWindow* parent, MainFrame* frame, const std::wstring& page)
        : wxHtmlWindow(parent, 272), m_frame(frame), m_page(page)
    {
    }
    // The page is read and laid out when it is first shown (its fonts and the layout of its text
    // are a part of a start): a start with documents to open shows them, not the page.
    void Load()
    {
        if (m_loaded)
            return;
        m_loaded = true;
        // The page's text as the file holds it (UTF-8, no pictures): opened through the toolkit's
        // file system, the system's whole list of file types would be read first to learn that it
        // is HTML.
        std::wstring text;
        if (ReadTextFile(m_page, text))
            SetPage(wxString(text));
    }
    void OnLinkClicked(const wxHtmlLinkInfo& link) override
    {
        const wxString href = link.GetHref();
        if (href == "ButtonOK" || href == "#ButtonOK" || href == "ButtonCancel" || href == "#ButtonCancel") {
            m_frame->HideStartPage();
            return;
        }
        long id = 0;
        if (href.StartsWith("cmd:") && href.Mid(4).ToLong(&id)) {
            m_frame->RunCommand(static_cast<int>(id));
            return;
        }
        quoteui::ShellOpen({href.ToStdWstring(), L""});
    }

  private:
    MainFrame* m_frame;
    std::wstring m_page;
    bool m_loaded = false;
};

// The command's picture: its record's place in the strip of 16-pixel pictures.
wxBitmap stripPicture(int command)
{
    const FrameCommand* record = FindFrameCommand(command);
    static wxImage pictures = [] {
        wxSize size;
        const wxBitmap* all = AppImages::Get().GetImage(L"Data/Images/Toolbar.png", &size);
        return all ? all->ConvertToImage() : wxImage();
    }();
    const int index = record ? record->icon : -1;
    if (index >= 0 && pictures.IsOk() && pictures.GetWidth() >= (index + 1) * 16 && pictures.GetHeight() >= 16) {
        wxImage part = pictures.GetSubImage(wxRect(index * 16, 0, 16, 16));
        part.SetMaskColour(255, 0, 255);
        return wxBitmap(part);
    }
    wxImage blank(16, 16);
    blank.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 255);
    blank.SetMaskColour(255, 0, 255);
    return wxBitmap(blank);
}

std::wstring textOf(int id)
{
    const int text = CommandTextId(id);
    return text ? GetLanguageString(text) : std::wstring();
}

// A language text with its one "%s" replaced (texts from data are never printf formats).
std::wstring withPath(int textId, const std::wstring& path)
{
    std::wstring text = GetLanguageString(textId);
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, path);
    else
        text += L" " + path;
    return text;
}

// The file a document is saved to was written by another program since the document was read
// from it or saved to it: the user saves over it, takes the file as the disk holds it in place of
// the document, or does neither.
enum class ChangedFileChoice { SaveOver, Reload, Cancel };
ChangedFileChoice askAboutChangedFile(const std::wstring& path)
{
    wxMessageDialog box(MainFrame::DialogParent(), wxString(withPath(txt::FileWasChangedBy, path)),
                        wxString(GetLanguageString(txt::Tovra3D)), wxYES_NO | wxCANCEL | wxICON_WARNING | wxCENTRE);
    box.SetYesNoCancelLabels(wxString(GetLanguageString(txt::SaveOverIt)),
                             wxString(GetLanguageString(txt::ReloadFromDisk)), wxString(GetLanguageString(txt::Cancel)));
    switch (box.ShowModal()) {
    case wxID_YES:
        return ChangedFileChoice::SaveOver;
    case wxID_NO:
        return ChangedFileChoice::Reload;
    default:
        return ChangedFileChoice::Cancel;
    }
}

} // namespace

void GetOpenDocuments(std::list<TovraDoc*>& out)
{
    if (MainFrame* frame = MainFrame::Instance())
        frame->Documents().GetOpenDocuments(out);
}

MainFrame* MainFrame::Instance()
{
    return instance();
}

wxWindow* MainFrame::DialogParent()
{
    if (MainFrame* frame = instance())
        return frame;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

int MainFrame::WxId(int command)
{
    const auto& list = commandList();
    const auto it = std::lower_bound(list.begin(), list.end(), command);
    if (it == list.end() || *it != command)
        return command;
    return kFirstWxCommandId + static_cast<int>(it - list.begin());
}

int MainFrame::CommandOf(int wxId)
{
    const auto& list = commandList();
    const int index = wxId - kFirstWxCommandId;
    if (index >= 0 && index < static_cast<int>(list.size()))
        return list[index];
    return wxId;
}

std::wstring MainFrame::ProfilePath()
{
    return UserConfigFolder() + L"profile.ini";
}

namespace
{

// The profile to read: the user's, else the one an earlier version kept in the program folder.
std::wstring profileToRead(const std::wstring& appFolder)
{
    const std::wstring own = MainFrame::ProfilePath();
    const std::wstring earlier = appFolder + L"Data/Custom/profile.ini";
    if (!PathExists(own) && PathExists(earlier))
        return earlier;
    return own;
}

const char* const kRecentGroup = "/Recent File List/File";

} // namespace

MainFrame::MainFrame(const FrameServices& services)
    : wxFrame(nullptr, wxID_ANY, "TOVRA", wxDefaultPosition, wxSize(1024, 720)), m_services(services)
{
    WriteLog(L"Inizializzazione finestra principale.");
    instance() = this;
    m_aui.SetManagedWindow(this);
    buildMenu();
    buildToolbars();
    buildStatusBar();
    buildCentre();
    loadLayout();
    placeOnScreen();
    if (!m_layoutLoaded)
        arrangeToolbarRows();
    m_aui.Update();
    m_ui = std::make_unique<FrameUi>(this);
    if (m_services.showMessagesThrough)
        m_services.showMessagesThrough(m_ui.get());

    Bind(wxEVT_MENU, &MainFrame::onCommand, this);
    Bind(wxEVT_UPDATE_UI, &MainFrame::onUpdate, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::onClose, this);
    Bind(wxEVT_IDLE, &MainFrame::onIdle, this);
    WriteLog(L"Inizializzazione finestra principale completata.");
}

MainFrame::~MainFrame()
{
    if (m_ui)
        m_ui->Detach();
    if (m_services.showMessagesThrough)
        m_services.showMessagesThrough(nullptr);
    // The windows go before their documents: a tab never outlives the sub-project it shows.
    if (m_documents)
        m_documents->DeleteAllPages();
    while (!m_docs.Documents().empty())
        m_docs.Remove(m_docs.Documents().back().get());
    m_aui.UnInit();
    if (instance() == this)
        instance() = nullptr;
}

void MainFrame::buildMenu()
{
    auto* bar = new wxMenuBar;
    for (const MenuEntry& top : MainMenuLayout())
        bar->Append(::buildMenu(top.children), top.caption);
    TranslateMenuBar(bar);
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(bar);
    delete old;
}

void MainFrame::buildToolbars()
{
    int position = 0;
    for (const ToolbarLayout& layout : DefaultToolbars()) {
        const bool texts = std::any_of(layout.buttons.begin(), layout.buttons.end(), IsTextButton);
        long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER;
        if (texts)
            style |= wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT;
        auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        bar->SetToolBitmapSize(wxSize(16, 16));
        for (int id : layout.buttons) {
            if (id == 0) {
                bar->AddSeparator();
            } else if (id == cmd::GridSnap) {
                m_gridSnap = new wxChoice(bar, WxId(cmd::GridSnap), wxDefaultPosition, wxSize(90, -1));
                for (const std::wstring& text : GridSnapTexts())
                    m_gridSnap->Append(text);
                const std::wstring stored = m_services.context.settings.Get(keys::kGridSnap, L"");
                const int selection = GridSnapInitialSelection(stored);
                if (selection < 0)
                    m_gridSnap->SetSelection(m_gridSnap->Append(stored));
                else
                    m_gridSnap->SetSelection(selection);
                m_gridSnap->SetToolTip(textOf(id));
                m_gridSnap->Bind(wxEVT_CHOICE, &MainFrame::onGridSnap, this);
                bar->AddControl(m_gridSnap);
            } else {
                const std::wstring tip = textOf(id);
                bar->AddTool(WxId(id), IsTextButton(id) ? wxString(tip) : wxString(), stripPicture(id), tip);
            }
        }
        bar->Realize();
        m_aui.AddPane(bar, wxAuiPaneInfo()
                               .Name(layout.title)
                               .Caption(layout.title)
                               .ToolbarPane()
                               .Top()
                               .Row(0)
                               .Position(position++)
                               .LeftDockable(true)
                               .RightDockable(true));
    }
}

void MainFrame::buildStatusBar()
{
    wxStatusBar* bar = CreateStatusBar(4, wxSTB_DEFAULT_STYLE);
    const int widths[] = {-1, 50, 50, 50};
    bar->SetStatusWidths(4, widths);
    SetStatusText(GetLanguageString(kTextReady), 0);
    m_gauge = new wxGauge(bar, wxID_ANY, 100, wxDefaultPosition, wxSize(150, -1));
    m_gauge->Hide();
}

void MainFrame::buildCentre()
{
    m_centre = new wxSimplebook(this, wxID_ANY);
    const std::wstring startPage = startPagePath(m_services.context.appFolder);
    if (FileExists(startPage)) {
        m_startPage = new StartPageWindow(m_centre, this, startPage);
        m_emptyState = m_startPage;
        // Shown from the start when no document was opened before the windows first wait for the user.
        CallAfter([this] {
            if (IsStartPageShown())
                ShowStartPage();
        });
    } else {
        m_emptyState = new BackgroundPanel(m_centre, m_services.context.appFolder);
    }
    m_documents = new wxNotebook(m_centre, wxID_ANY, wxDefaultPosition, kTabsStartSize);
    m_documents->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &MainFrame::onDocumentTab, this);
    m_centre->AddPage(m_emptyState, wxEmptyString);
    m_centre->AddPage(m_documents, wxEmptyString);
    m_aui.AddPane(m_centre, wxAuiPaneInfo().Name("documents").CenterPane());
}

void MainFrame::loadLayout()
{
    // The toolkit's own messages about the file (a box in English) are not the program's: a
    // profile that cannot be read is a first start.
    wxLogNull quiet;
    wxFileConfig profile(wxEmptyString, wxEmptyString, wxString(profileToRead(m_services.context.appFolder)), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    wxString layout;
    if (profile.Read("/BarState/Cfg/Layout", &layout) && !layout.empty())
        m_layoutLoaded = m_aui.LoadPerspective(layout, false);
    long x = 0, y = 0, width = 0, height = 0;
    if (profile.Read("/BarState/Cfg/X", &x) && profile.Read("/BarState/Cfg/Y", &y) &&
        profile.Read("/BarState/Cfg/Width", &width) && profile.Read("/BarState/Cfg/Height", &height)) {
        m_hasSavedRect = true;
        m_savedRect = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
        profile.Read("/BarState/Cfg/Maximized", &m_savedMaximized, false);
    }
    bool statusBar = true;
    if (profile.Read("/ToolState/StatusBar", &statusBar) && !statusBar)
        GetStatusBar()->Hide();
    std::vector<std::wstring> recent;
    for (size_t i = 1; i <= kRecentFileCount; ++i) {
        wxString file;
        if (profile.Read(kRecentGroup + std::to_string(i), &file) && !file.empty())
            recent.push_back(file.ToStdWstring());
    }
    TheRecentFiles().Assign(recent);
}

void MainFrame::saveLayout()
{
    // Said once, when the program started (UserSettingsFolderProblem): here only the log.
    const std::wstring why = UserSettingsFolderProblem();
    if (!why.empty()) {
        WriteLogText(L"ERROR - the window layout is not saved: the folder " + UserSettingsFolderText() +
                     L" cannot be written (" + why + L")");
        return;
    }
    wxLogNull quiet;
    wxFileConfig profile(wxEmptyString, wxEmptyString, wxString(ProfilePath()), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    profile.Write("/BarState/Cfg/Layout", m_aui.SavePerspective());
    if (!IsIconized()) {
        const wxRect rect = GetRect();
        profile.Write("/BarState/Cfg/X", static_cast<long>(rect.x));
        profile.Write("/BarState/Cfg/Y", static_cast<long>(rect.y));
        profile.Write("/BarState/Cfg/Width", static_cast<long>(rect.width));
        profile.Write("/BarState/Cfg/Height", static_cast<long>(rect.height));
        profile.Write("/BarState/Cfg/Maximized", IsMaximized());
    }
    profile.Write("/ToolState/StatusBar", GetStatusBar() && GetStatusBar()->IsShown());
    const std::vector<std::wstring>& recent = TheRecentFiles().Files();
    for (size_t i = 1; i <= kRecentFileCount; ++i) {
        const std::string key = kRecentGroup + std::to_string(i);
        if (i <= recent.size())
            profile.Write(key, wxString(recent[i - 1]));
        else
            profile.DeleteEntry(key);
    }
    if (!profile.Flush())
        WriteLogText(L"ERROR - the window layout could not be saved in " + ProfilePath());
}

void MainFrame::placeOnScreen()
{
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const WindowRect screen{area.x, area.y, area.width, area.height};
    const WindowRect rect = MainWindowRect(m_hasSavedRect ? &m_savedRect : nullptr, screen);
    SetSize(rect.x, rect.y, rect.width, rect.height);
    // A window manager keeps a maximised window maximised; without one the size above stands.
    if (!m_hasSavedRect || m_savedMaximized)
        Maximize();
}

void MainFrame::arrangeToolbarRows()
{
    std::vector<wxAuiPaneInfo*> panes;
    std::vector<int> widths;
    for (const ToolbarLayout& layout : DefaultToolbars()) {
        wxAuiPaneInfo& pane = m_aui.GetPane(layout.title);
        if (!pane.IsOk() || !pane.window)
            continue;
        panes.push_back(&pane);
        // The toolbar, its gripper and the dock's gaps around it.
        widths.push_back(pane.window->GetBestSize().x + 16);
    }
    const std::vector<int> rows = ToolbarRows(widths, GetClientSize().x);
    int position = 0;
    for (size_t i = 0; i < panes.size(); ++i) {
        if (i > 0 && rows[i] != rows[i - 1])
            position = 0;
        panes[i]->Row(rows[i]).Position(position++);
    }
}

wxAuiToolBar* MainFrame::Toolbar(int id) const
{
    for (const ToolbarLayout& layout : DefaultToolbars())
        if (layout.id == id)
            return dynamic_cast<wxAuiToolBar*>(const_cast<wxAuiManager&>(m_aui).GetPane(layout.title).window);
    return nullptr;
}

// --- commands -------------------------------------------------------------------------------

FrameState MainFrame::CurrentState() const
{
    return currentState([](const std::wstring& p) { return FileExists(p); });
}

FrameState MainFrame::currentState(const FileLookup& exists) const
{
    FrameState s;
    TovraDoc* doc = CurrentDoc();
    s.hasDocument = doc != nullptr;
    SolarDoc* sub = doc ? doc->currentSubDoc : nullptr;
    s.hasSubProject = sub != nullptr;
    s.manualFound = ChooseManual(m_services.context.appFolder, sub ? &sub->typeKey : nullptr, exists).found;
    if (sub) {
        SubProjectDesignFlags(sub->viewKind, sub->subName, s.is2D, s.is3DDesign);
        const int ids[] = {cmd::AddSub2D, cmd::AddSub3D, cmd::AddSubConfElements};
        for (int i = 0; i < 3; ++i)
            s.subModelExists[i] = exists(SubProjectModelPath(m_services.context.appFolder, sub->typeKey, ids[i]));
    }
    return s;
}

CommandUpdate MainFrame::CommandState(int id) const
{
    return commandState(id, [](const std::wstring& p) { return FileExists(p); });
}

CommandUpdate MainFrame::commandState(int id, const FileLookup& exists) const
{
    if (id >= kArchiveFirstId && id < kArchiveFirstId + static_cast<int>(m_archive.size())) {
        const ArchiveAction action =
            DecideArchiveCommand(id, m_archive, m_services.context.appFolder, exists);
        CommandUpdate u;
        // A worksheet needs the workbook editor; without it only existing files can be opened.
        u.enabled = action.kind == ArchiveAction::Kind::OpenFile ||
                    (action.kind == ArchiveAction::Kind::EditWorksheet && WorksheetEditorHook());
        return u;
    }
    CommandUpdate u;
    if (!IsCommandAvailable(id, FrameCommandRegistry())) {
        u.enabled = false;
        return u;
    }
    const FrameState state = currentState(exists);
    u = UpdateCommand(id, state, m_services.context.settings);
    if (const RegisteredCommand* reg = FrameCommandRegistry().Find(id); reg && reg->enabled && !IsFrameOwnCommand(id))
        u.enabled = u.enabled && reg->enabled(state);
    if (id == cmd::ViewStatusBar)
        u.checked = GetStatusBar() && GetStatusBar()->IsShown();
    return u;
}

void MainFrame::onUpdate(wxUpdateUIEvent& event)
{
    const int id = CommandOf(event.GetId());
    const bool archive = id >= kArchiveFirstId && id < kArchiveFirstId + static_cast<int>(m_archive.size());
    if (!archive && knownCommands().count(id) == 0) {
        event.Skip();
        return;
    }
    const CommandUpdate u = commandState(id, [this](const std::wstring& path) {
        const auto [at, added] = m_filesThisPass.try_emplace(path, false);
        if (added)
            at->second = FileExists(path);
        return at->second;
    });
    event.Enable(u.enabled);
    if (id == cmd::Manual)
        showManualState(u.enabled);
    if (u.checked)
        event.Check(*u.checked);
    if (id == cmd::GridSnap && u.enabled)
        applyGridSnap();
}

void MainFrame::showManualState(bool installed)
{
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(WxId(cmd::Manual)) : nullptr;
    if (!item)
        return;
    // Disabled, the entry says why: no manual in the program folder.
    const wxString caption = wxString(textOf(cmd::Manual)) +
                             (installed ? wxString() : " " + wxString(GetLanguageString(txt::ManualNotInstalled)));
    if (item->GetItemLabel() != caption)
        item->SetItemLabel(caption);
}

void MainFrame::onIdle(wxIdleEvent& event)
{
    event.Skip();
    // The frame has its idle event before the toolbars have theirs, which update their buttons.
    m_filesThisPass.clear();
    // The lock panes: caps, num and scroll lock.
    wxStatusBar* bar = GetStatusBar();
    if (!bar || !bar->IsShown())
        return;
    const struct {
        int pane;
        wxKeyCode key;
        const char* text;
    } locks[] = {{1, WXK_CAPITAL, "CAP"}, {2, WXK_NUMLOCK, "NUM"}, {3, WXK_SCROLL, "SCRL"}};
    for (const auto& lock : locks) {
        const wxString text = wxGetKeyState(lock.key) ? lock.text : "";
        if (bar->GetStatusText(lock.pane) != text)
            bar->SetStatusText(text, lock.pane);
    }
}

void MainFrame::CustomizeToolbars(const FrameCommand&)
{
    // Which of the four toolbars are shown; where they stand is changed by dragging them.
    wxDialog dialog(this, wxID_ANY, wxString(GetLanguageString(txt::Toolbars)));
    auto* column = new wxBoxSizer(wxVERTICAL);
    std::vector<std::pair<wxCheckBox*, const wchar_t*>> boxes;
    for (const ToolbarLayout& layout : DefaultToolbars()) {
        auto* box = new wxCheckBox(&dialog, wxID_ANY, layout.title);
        box->SetValue(m_aui.GetPane(layout.title).IsShown());
        column->Add(box, 0, wxALL, 6);
        boxes.emplace_back(box, layout.title);
    }
    column->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    dialog.SetSizerAndFit(column);
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK)
        return;
    for (const auto& [box, title] : boxes)
        m_aui.GetPane(title).Show(box->GetValue());
    m_aui.Update();
}

void MainFrame::applyGridSnap()
{
    if (!m_gridSnap)
        return;
    const std::wstring text = m_gridSnap->GetStringSelection().ToStdWstring();
    if (GridSnapNeedsStore(text, m_services.context.settings)) {
        m_services.context.settings.Set(keys::kGridSnap, text);
        TovraDoc::RefreshCurrentSubDoc(CurrentDoc());
    }
}

void MainFrame::onGridSnap(wxCommandEvent& event)
{
    const std::wstring text = event.GetString().ToStdWstring();
    if (text.empty())
        return;
    m_services.context.settings.Set(keys::kGridSnap, text);
    TovraDoc::RefreshCurrentSubDoc(CurrentDoc());
}

void MainFrame::onCommand(wxCommandEvent& event)
{
    const int id = CommandOf(event.GetId());
    const bool archive = id >= kArchiveFirstId && id < kArchiveFirstId + static_cast<int>(m_archive.size());
    if (!archive && knownCommands().count(id) == 0 && !FrameCommandRegistry().Find(id)) {
        event.Skip();
        return;
    }
    RunCommand(id);
}

void MainFrame::RunCommand(int id)
{
    // A command that throws stops there: the failure is said once, and the program and its
    // documents go on as the command left them, so unsaved work can still be saved.
    try {
        runCommand(id);
    } catch (...) {
        ReportCommandFailure(id, std::current_exception());
    }
}

void MainFrame::runCommand(int id)
{
    if (id >= kArchiveFirstId && id < kArchiveFirstId + static_cast<int>(m_archive.size())) {
        openArchiveEntry(
            DecideArchiveCommand(id, m_archive, m_services.context.appFolder, [](const std::wstring& p) { return FileExists(p); }));
        return;
    }
    if (!CommandState(id).enabled)
        return;
    TovraDoc* doc = CurrentDoc();
    if (IsForwardedCommand(id)) {
        if (doc && doc->currentSubDoc)
            ForwardCommand(id, doc->currentSubDoc);
        return;
    }
    if (RunFrameAction(id, *this))
        return;
    if (const RegisteredCommand* reg = FrameCommandRegistry().Find(id); reg && reg->run)
        reg->run(Context().WithDocument(doc));
}

// --- the frame's own commands: the actions their records name ---

void MainFrame::NewDocumentDialog(const FrameCommand&)
{
    NewDocDialog dialog(this, 1);
    dialog.ShowModal();
}

void MainFrame::AddModelDialog(const FrameCommand&)
{
    if (!CurrentDoc())
        return;
    NewDocDialog dialog(this, 2);
    dialog.ShowModal();
}

void MainFrame::OpenDocumentDialog(const FrameCommand&)
{
    OpenWithPreview(LOAD_WHOLE_DOCUMENT, L"");
}

void MainFrame::AddFromFileDialog(const FrameCommand&)
{
    OpenWithPreview(LOAD_NEW_GROUP, L"");
}

void MainFrame::AddSubProjectModel(const FrameCommand& command)
{
    TovraDoc* doc = CurrentDoc();
    if (SolarDoc* sub = doc ? doc->currentSubDoc : nullptr)
        OpenModelFile(LOAD_INTO_CURRENT_GROUP, SubProjectModelPath(m_services.context.appFolder, sub->typeKey, command.id));
}

void MainFrame::CloseCurrentDocument(const FrameCommand&)
{
    if (TovraDoc* doc = CurrentDoc())
        CloseDocument(doc);
}

void MainFrame::SaveCurrentDocument(const FrameCommand&)
{
    saveCurrentDocument(false);
}

void MainFrame::SaveCurrentDocumentAs(const FrameCommand&)
{
    saveCurrentDocument(true);
}

void MainFrame::saveCurrentDocument(bool askPath)
{
    TovraDoc* doc = CurrentDoc();
    if (!doc)
        return;
    bool ok;
    if (!askPath) {
        // A file another program wrote since is not saved over unasked.
        if (doc->ChangedOnDisk()) {
            const ChangedFileChoice choice = askAboutChangedFile(doc->filePath);
            if (choice == ChangedFileChoice::Cancel)
                return;
            if (choice == ChangedFileChoice::Reload) {
                ReloadDocument(doc);
                return;
            }
        }
        ok = doc->DoFileSave();
    } else {
        std::wstring path;
        ok = doc->windows && doc->windows->AskSavePath(path) && doc->OnSaveDocument(path);
    }
    if (ok)
        writePreview(doc);
    else if (!doc->lastError.empty())
        Ui().MessageBox(doc->lastError, GetLanguageString(txt::Error), MB_OK | MB_ICONERROR);
    UpdateTitle(doc);
}

void MainFrame::ShowAbout(const FrameCommand&)
{
    ShowAboutBox(this, m_services.context.appFolder);
}

void MainFrame::Exit(const FrameCommand&)
{
    Close();
}

void MainFrame::ToggleStatusBar(const FrameCommand&)
{
    GetStatusBar()->Show(!GetStatusBar()->IsShown());
    SendSizeEvent();
}

void MainFrame::ToggleDisplay(const FrameCommand& command)
{
    TovraDoc* doc = CurrentDoc();
    ToggleDisplaySwitch(command.id, doc != nullptr, doc ? doc->currentSubDoc : nullptr, m_services.context.settings);
}

void MainFrame::Reimport(const FrameCommand& command)
{
    const int id = command.id;
    if (CurrentDoc())
        return;
    wxBusyCursor busy;
    CommonDb& db = m_services.context.db;
    if (id == cmd::ImportArchive) {
        std::wstring report;
        FrameArchiveMenu menu(GetMenuBar()->GetMenu(3));
        if (ImportManufacturers(db, &report, &menu))
            Ui().MessageBox(GetLanguageString(txt::ImportCompleted) + report, GetLanguageString(txt::Tovra3D), MB_OK);
        else
            Ui().MessageBox(ManufacturersImportFailure(), GetLanguageString(txt::Error),
                            MB_OK | MB_ICONERROR);
        m_archive = AppArchiveMenuEntries();
        return;
    }
    const bool languages = id == cmd::ImportLanguages;
    const bool ok = languages ? ImportLanguages(db) : ReimportTownsClimaticData(db);
    if (ok) {
        Ui().MessageBox(GetLanguageString(txt::ImportCompleted) +
                            (languages ? L"DbLanguages.xml" : L"TownsClimaticData"),
                        GetLanguageString(txt::Tovra3D), MB_OK);
        if (languages) { // the new texts: the menu is made and translated again
            buildMenu();
            RebuildArchiveMenu();
        }
    } else {
        // A failed re-import keeps the old data; the user is told so.
        Ui().MessageBox(withPath(txt::ReImportFailedPrevious, languages ? L"DbLanguages.xml" : L"TownsClimaticData"),
                        GetLanguageString(txt::Error), MB_OK | MB_ICONERROR);
    }
}

void MainFrame::OpenManual(const FrameCommand&)
{
    TovraDoc* doc = CurrentDoc();
    const std::wstring* type = doc && doc->currentSubDoc ? &doc->currentSubDoc->typeKey : nullptr;
    const ManualChoice choice = ChooseManual(m_services.context.appFolder, type, [](const std::wstring& p) { return FileExists(p); });
    if (choice.found)
        quoteui::ShellOpen({choice.path, L""});
    else
        Ui().MessageBox(withPath(txt::ManualNotFound, choice.firstPath), GetLanguageString(txt::Tovra3D), MB_OK);
}

void MainFrame::openArchiveEntry(const ArchiveAction& action)
{
    switch (action.kind) {
    case ArchiveAction::Kind::OpenFile:
        quoteui::ShellOpen({action.path, L""});
        break;
    case ArchiveAction::Kind::EditWorksheet:
        if (WorksheetEditorHook())
            WorksheetEditorHook()(action.path, action.sheet, action.title);
        break;
    default:
        break;
    }
}

bool MainFrame::RebuildArchiveMenu()
{
    FrameArchiveMenu menu(GetMenuBar() ? GetMenuBar()->GetMenu(3) : nullptr);
    const bool ok = BuildArchiveMenu(AppArchiveMenuEntries(), &menu);
    m_archive = AppArchiveMenuEntries();
    return ok;
}

// --- documents ------------------------------------------------------------------------------

DocumentWindow* MainFrame::WindowOf(const TovraDoc* doc) const
{
    if (!doc || !m_documents)
        return nullptr;
    for (size_t i = 0; i < m_documents->GetPageCount(); ++i)
        if (auto* w = dynamic_cast<DocumentWindow*>(m_documents->GetPage(i)); w && w->Document() == doc)
            return w;
    return nullptr;
}

void MainFrame::commitDocumentWindow(TovraDoc* doc, int page)
{
    auto* window = static_cast<DocumentWindow*>(doc->windows);
    window->Sync();
    if (page >= 0 && page <= static_cast<int>(m_documents->GetPageCount()))
        m_documents->InsertPage(static_cast<size_t>(page), window, wxString(doc->GetTitle()), false);
    else
        m_documents->AddPage(window, wxString(doc->GetTitle()), false);
    HideStartPage();
    ActivateDocument(doc);
}

void MainFrame::writePreview(TovraDoc* doc)
{
    const std::wstring path = PreviewPicturePath(doc->filePath);
    DocumentWindow* window = WindowOf(doc);
    SubProjectPage* page = window && doc->currentSubDoc ? window->PageOf(doc->currentSubDoc) : nullptr;
    if (path.empty() || !page || !page->DesignView() || !DesignPictureHook())
        return;
    wxImage picture = DesignPictureHook()(page->DesignView());
    if (!picture.IsOk())
        return;
    // The preview shows at most 100 pixels a side; a picture of 256 keeps it sharp and small.
    const double scale = 256.0 / std::max(picture.GetWidth(), picture.GetHeight());
    if (scale < 1.0)
        picture.Rescale(std::max(1, static_cast<int>(picture.GetWidth() * scale)),
                        std::max(1, static_cast<int>(picture.GetHeight() * scale)), wxIMAGE_QUALITY_HIGH);
    wxMemoryOutputStream bytes;
    std::wstring error;
    if (!picture.SaveFile(bytes, wxBITMAP_TYPE_BMP)) {
        WriteLogText(L"ERROR - the preview picture could not be made: " + path);
        return;
    }
    std::vector<unsigned char> data(bytes.GetSize());
    bytes.CopyTo(data.data(), data.size());
    // The document is saved already: a picture that cannot be written only leaves its preview out.
    if (!WriteFileBytes(path, data.data(), data.size(), &error))
        WriteLogText(L"ERROR - " + error);
}

TovraDoc* MainFrame::NewDocument()
{
    static int untitled = 0;
    TovraDoc* doc = m_docs.Add(std::make_unique<TovraDoc>(m_services.documents));
    new DocumentWindow(m_documents, this, doc);
    doc->OnNewDocument();
    doc->SetTitle(L"Documento " + std::to_wstring(++untitled));
    commitDocumentWindow(doc);
    return doc;
}

bool MainFrame::OpenDocumentFile(const std::wstring& path)
{
    // One file, one window: a project already open is brought to the front, not opened twice (two
    // windows of one file would each save over what the other saved).
    if (TovraDoc* open = m_docs.FindByFile(path)) {
        ActivateDocument(open);
        HideStartPage();
        return true;
    }
    return openDocumentFile(path, -1) != nullptr;
}

TovraDoc* MainFrame::ReloadDocument(TovraDoc* doc)
{
    if (!doc || !m_docs.Contains(doc) || doc->filePath.empty())
        return nullptr;
    DocumentWindow* window = WindowOf(doc);
    const int page = window ? m_documents->FindPage(window) : -1;
    // Read first: a file that can no longer be read leaves the document as it was.
    TovraDoc* fresh = openDocumentFile(doc->filePath, page);
    if (!fresh)
        return nullptr;
    CloseDocument(doc, false);
    ActivateDocument(fresh);
    return fresh;
}

TovraDoc* MainFrame::openDocumentFile(const std::wstring& path, int page)
{
    TovraDoc* doc = m_docs.Add(std::make_unique<TovraDoc>(m_services.documents));
    auto* window = new DocumentWindow(m_documents, this, doc);
    window->Hide();
    if (!doc->OnOpenDocument(path)) {
        // The load said why; nothing of the refused file stays open.
        window->Destroy();
        m_docs.Remove(doc);
        UpdateTitle(CurrentDoc());
        return nullptr;
    }
    doc->SetTitle(GetFileBaseName(path));
    window->Show();
    commitDocumentWindow(doc, page);
    TheRecentFiles().Add(AbsolutePathFromCurrentFolder(path));
    return doc;
}

bool MainFrame::CloseDocument(TovraDoc* doc, bool ask)
{
    if (!doc || !m_docs.Contains(doc))
        return false;
    if (ask && doc->IsModified()) {
        const int answer = Ui().MessageBox(withPath(txt::SaveChangesTo, doc->GetTitle()),
                                           GetLanguageString(txt::Tovra3D), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        // Saving over a file another program wrote since asks first; taking the disk's file
        // instead leaves it as that program wrote it, and the document closes.
        const ChangedFileChoice choice =
            answer == IDYES && doc->ChangedOnDisk() ? askAboutChangedFile(doc->filePath) : ChangedFileChoice::SaveOver;
        if (choice == ChangedFileChoice::Cancel)
            return false;
        if (answer == IDYES && choice == ChangedFileChoice::SaveOver) {
            if (!doc->DoFileSave()) {
                if (!doc->lastError.empty())
                    Ui().MessageBox(doc->lastError, GetLanguageString(txt::Error), MB_OK | MB_ICONERROR);
                return false;
            }
            writePreview(doc);
        }
    }
    doc->OnCloseDocument();
    if (DocumentWindow* window = WindowOf(doc)) {
        const int page = m_documents->FindPage(window);
        m_documents->DeletePage(page);
    }
    ApplyDocumentActivation(doc, false);
    m_docs.Remove(doc);
    if (m_docs.Documents().empty())
        ShowStartPage();
    else if (m_documents->GetSelection() >= 0)
        ActivateDocument(static_cast<DocumentWindow*>(m_documents->GetPage(m_documents->GetSelection()))->Document());
    UpdateTitle(CurrentDoc());
    return true;
}

void MainFrame::ActivateDocument(TovraDoc* doc)
{
    if (!doc)
        return;
    if (DocumentWindow* window = WindowOf(doc)) {
        const int page = m_documents->FindPage(window);
        if (page >= 0 && m_documents->GetSelection() != page)
            m_documents->ChangeSelection(page);
    }
    ApplyDocumentActivation(doc, true);
    UpdateTitle(doc);
}

void MainFrame::onDocumentTab(wxCommandEvent& event)
{
    event.Skip();
    auto& e = static_cast<wxBookCtrlEvent&>(event);
    if (e.GetEventObject() != m_documents)
        return;
    if (e.GetOldSelection() >= 0 && e.GetOldSelection() < static_cast<int>(m_documents->GetPageCount()))
        ApplyDocumentActivation(static_cast<DocumentWindow*>(m_documents->GetPage(e.GetOldSelection()))->Document(),
                                false);
    if (e.GetSelection() >= 0)
        ActivateDocument(static_cast<DocumentWindow*>(m_documents->GetPage(e.GetSelection()))->Document());
}

bool MainFrame::OpenModelFile(int flags, const std::wstring& path)
{
    TovraDoc* doc = CurrentDoc();
    if (!doc || !doc->currentSubDoc || !FileExists(path))
        return false;
    return OpenWithPreview(flags, path);
}

bool MainFrame::OpenWithPreview(int flags, const std::wstring& path)
{
    WriteLog(L"ConfDraw 1 : {}", static_cast<unsigned>(platform::TickCount()));
    TovraDoc* doc = CurrentDoc();
    // Sub-projects added to an open document change it, as a model added from the new-document
    // dialog does: Close and Exit ask before they are lost.
    const auto added = [](TovraDoc* changed) {
        changed->info.modifiedDate = TodayDayMonthYear();
        changed->MarkModified();
    };
    if ((flags & LOAD_INTO_CURRENT_GROUP) && doc && !path.empty()) {
        const bool ok = TovraDoc::LoadFile(doc, path, flags);
        if (DocumentWindow* window = WindowOf(doc))
            window->Sync();
        if (!ok)
            return false;
        ActivateDocument(doc);
        // A drawing added by the user (2-D drawing, 3-D design, element drawing) is the current
        // sub-project: its tab is shown, so that what the commands act on is what the user sees.
        if (!(flags & LOAD_GENERATE_FLUE_ASSEMBLY) && doc->currentSubDoc)
            if (DocumentWindow* window = WindowOf(doc))
                window->SelectSubProject(doc->currentSubDoc);
        if ((flags & LOAD_GENERATE_FLUE_ASSEMBLY) && doc->currentSubDoc) {
            // The design just loaded is filled from the flue configuration. One the configuration
            // could not fill (the generation has said why) is taken away again: no empty design
            // tab stays, and the project's own sub-project is the current one again.
            SolarDoc* design = doc->currentSubDoc;
            SolarDoc* home = TovraDoc::FindHomeSubProject(doc);
            const bool generated = SolarDoc::GeneraDaConfDraw(home, design, Context().WithDocument(doc)) != 0;
            if (!generated) {
                doc->RemoveSubProject(design);
                doc->currentSubDoc = home;
            }
            if (DocumentWindow* window = WindowOf(doc)) {
                window->Sync();
                if (!generated && home)
                    window->SelectSubProject(home);
            }
            ActivateDocument(doc);
            if (!generated) {
                HideStartPage();
                return false;
            }
        }
        added(doc);
        HideStartPage();
        return true;
    }
    std::wstring chosen = path;
    if (chosen.empty())
        chosen = AskDocumentToOpen(this);
    if (chosen.empty())
        return false;
    bool ok = false;
    if (flags & LOAD_WHOLE_DOCUMENT) {
        ok = OpenDocumentFile(chosen);
    } else if (doc) {
        ok = TovraDoc::LoadFile(doc, chosen, flags);
        if (DocumentWindow* window = WindowOf(doc))
            window->Sync();
        if (ok) {
            added(doc);
            ActivateDocument(doc);
        }
    }
    // The start page gives way to the documents; with none open it stays.
    if (!m_docs.Documents().empty())
        HideStartPage();
    return ok;
}

// --- start page, title, status ---------------------------------------------------------------

void MainFrame::ShowStartPage()
{
    if (auto* page = dynamic_cast<StartPageWindow*>(m_startPage))
        page->Load();
    if (m_centre)
        m_centre->ChangeSelection(0);
}

void MainFrame::HideStartPage()
{
    if (m_centre)
        m_centre->ChangeSelection(1);
}

bool MainFrame::IsStartPageShown() const
{
    return m_centre && m_centre->GetSelection() == 0;
}

void MainFrame::UpdateTitle(const TovraDoc* doc)
{
    const std::wstring appTitle = m_services.context.settings.Get(L"appTitle", L"");
    if (!doc) {
        SetTitle(ComposeTitle(nullptr, appTitle));
        return;
    }
    std::vector<std::wstring> types;
    for (const auto& sub : doc->subProjects)
        types.push_back(sub->typeKey);
    SetTitle(ComposeTitle(&types, appTitle));
    if (DocumentWindow* window = WindowOf(doc)) {
        const int page = m_documents->FindPage(window);
        if (page >= 0)
            m_documents->SetPageText(page, wxString(doc->GetTitle() + (doc->IsModified() ? L" *" : L"")));
    }
}

void MainFrame::ShowStatusProgress(int mode, const std::wstring& text, int position)
{
    wxStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    // The idle word of the whole program ("Ready") in the program's language.
    SetStatusText(text == L"Ready" ? GetLanguageString(kTextReady) : text, 0);
    if (mode == 1 || mode == 3) {
        wxRect pane;
        bar->GetFieldRect(0, pane);
        m_gauge->SetSize(pane.GetRight() - 160, pane.y + 1, 155, pane.height - 2);
        m_gauge->SetValue(std::clamp(position, 0, 100));
        m_gauge->Show();
    } else if (mode == 2) {
        m_gauge->Hide();
    }
    bar->Update();
}

void MainFrame::onClose(wxCloseEvent& event)
{
    // Every document closes first; one the user keeps keeps the program open.
    std::vector<TovraDoc*> open;
    for (const auto& doc : m_docs.Documents())
        open.push_back(doc.get());
    for (TovraDoc* doc : open)
        if (!CloseDocument(doc, event.CanVeto()) && event.CanVeto()) {
            event.Veto();
            return;
        }
    saveLayout();
    m_closing = true;
    Destroy();
}
