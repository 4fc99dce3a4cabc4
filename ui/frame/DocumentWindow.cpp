/*
 * Keeps a document's nested tab windows in step with its list of sub-projects. PlaceSubProject
 * builds a page but only queues it; ActivateAfterRead then runs Sync, which drops stale tabs,
 * turns queued pages into tabs, and selects one. Whether a page still has its sub-project is
 * decided by comparing addresses with the document's list, never by following the pointer. The
 * group names run parallel to the outer tabs, and a panel's window list to its tabs, so each pair
 * must change together. In the other direction, a tab change makes the selected page's sub-project
 * the document's current one, except while Sync runs.
 */
#include "ui/frame/DocumentWindow.h"

#include "catalogue/Language.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/frame/AppImages.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/Translate.h"
#include "ui/frame/WindowHooks.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/frame/model/RecentFiles.h"

#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <map>

namespace
{

// A sub-project's page starts likewise (see kTabsStartSize): wide enough for the project panel
// beside its design view, so the panel is not squeezed below its tab row before the first layout.
const wxSize kPageStartSize(1000, 700);

// The index of each picture number in a notebook's image list, kept with the notebook.
struct TabImages : public wxClientData {
    std::map<int, int> byNumber;
};

// Loads a picture the first time a notebook asks for its number and answers from the map after
// that. Indexes are valid only for the notebook they were made for, as each has its own image
// list.
int tabImage(wxNotebook* book, int number)
{
    // AssignImageList hands the list to the notebook, which deletes it with itself.
    if (!book->GetImageList())
        book->AssignImageList(new wxImageList(16, 16, true, 4));
    auto* images = static_cast<TabImages*>(book->GetClientObject());
    if (!images) {
        images = new TabImages;
        // The notebook owns its client object and deletes it. The cast above relies on nothing
        // else storing a client object on these notebooks.
        book->SetClientObject(images);
    }
    if (auto it = images->byNumber.find(number); it != images->byNumber.end())
        return it->second;
    const wxBitmap picture = TabPicture(number);
    const int index = picture.IsOk() ? book->GetImageList()->Add(picture) : -1;
    // A missing picture is remembered too, as -1, the toolkit's value for a tab without an image,
    // so its file is asked for only once per notebook.
    images->byNumber[number] = index;
    return index;
}

// An empty pane for a window that this build does not have.
wxWindow* emptyPane(wxWindow* parent)
{
    auto* pane = new wxPanel(parent, wxID_ANY);
    pane->SetBackgroundColour(parent->GetBackgroundColour());
    return pane;
}

// Gives null both for an unset factory and for one that declines. The caller chooses the fallback:
// tabs and the design view take an empty pane, the placement list is simply left out.
wxWindow* make(const SubProjectWindowFactory& factory, wxWindow* parent, SolarDoc& sub)
{
    if (factory)
        if (wxWindow* window = factory(parent, sub))
            return window;
    return nullptr;
}

} // namespace

wxBitmap TabPicture(int number)
{
    wxSize size;
    const wxBitmap* picture = AppImages::Get().GetImage(L"Data/Images/Tab" + std::to_wstring(number) + L".png", &size);
    if (!picture)
        return wxBitmap();
    // A 16 x 16 picture is used as it is; any other size, say 24 x 24, is scaled first, because
    // the notebook's image list is made for 16 x 16 entries.
    if (size.x == 16 && size.y == 16)
        return WithMagentaMask(*picture);
    wxImage image = picture->ConvertToImage();
    image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
    return WithMagentaMask(wxBitmap(image));
}

// ---------------------------------------------------------------------------------------------
ProjectPanel::ProjectPanel(wxWindow* parent, SolarDoc& sub) : wxPanel(parent, wxID_ANY), m_sub(sub)
{
    WriteLog(L"Inizializzazione finestra ProjectDialogsBar.");
    m_tabs = new wxNotebook(this, wxID_ANY, wxDefaultPosition, kTabsStartSize);
    // Each spec adds one tab and one entry to m_windows in the same pass, so entry i always
    // describes tab i. TabIndex and ShowObjectList depend on this.
    for (const PanelTabSpec& spec : ProjectPanelTabs(sub.subName)) {
        wxWindow* window = nullptr;
        switch (spec.tab) {
        case PanelTab::ButtonPanel:
            window = make(ProjectPanelFactory(PanelSlot::ButtonPanel), m_tabs, sub);
            break;
        case PanelTab::ObjectTree:
            window = make(ProjectPanelFactory(PanelSlot::ObjectTree), m_tabs, sub);
            break;
        case PanelTab::ElementTree:
            window = make(ProjectPanelFactory(PanelSlot::ElementTree), m_tabs, sub);
            break;
        case PanelTab::ProjectTree: {
            // The project tree: an empty tree with the program's icons.
            auto* page = new wxPanel(m_tabs, 251);
            m_projectTree =
                new wxTreeCtrl(page, 1004, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
            // SetImageList, unlike AssignImageList, leaves ownership with AppImages, so the shared
            // icons outlive this tree.
            m_projectTree->SetImageList(&AppImages::Get().ImageList());
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(m_projectTree, 1, wxEXPAND | wxALL, 4);
            page->SetSizer(sizer);
            TranslateWindow(page);
            window = page;
            break;
        }
        }
        // A tab without a window still gets a pane; skipping it would shift the later tabs against
        // their specs.
        if (!window)
            window = emptyPane(m_tabs);
        m_tabs->AddPage(window, wxEmptyString, false, tabImage(m_tabs, spec.icon));
        m_windows.emplace_back(spec.tab, window);
    }
    // Made as a child of the tab window because ShowObjectList later inserts it there as a page.
    // It gets no entry in m_windows.
    m_placementList = make(ProjectPanelFactory(PanelSlot::PlacementList), m_tabs, sub);
    if (m_placementList) {
        // GTK makes a child of a tab window part of it at once, though it is no tab; destroying
        // such a child later aborts the toolkit. Being a tab for a moment takes it out again.
        m_tabs->AddPage(m_placementList, wxEmptyString, false);
        // RemovePage only detaches the page; DeletePage would destroy the list.
        m_tabs->RemovePage(m_tabs->GetPageCount() - 1);
        m_placementList->Hide();
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 1, wxEXPAND);
    SetSizer(sizer);
    if (m_tabs->GetPageCount() > 0)
        m_tabs->SetSelection(0);
    // Bound last, so page changes caused by filling the tabs do not reach onTabChanged.
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &ProjectPanel::onTabChanged, this);
    WriteLog(L"Creazione finestra ProjectDialogsBar completata.");
}

// The position in m_windows is the tab number. This holds even while the placement list is shown,
// since it takes over the tree's tab at the same index.
int ProjectPanel::TabIndex(PanelTab tab) const
{
    for (size_t i = 0; i < m_windows.size(); ++i)
        if (m_windows[i].first == tab)
            return static_cast<int>(i);
    return -1;
}

// Returns the tab's own window, so for a tab that currently shows the placement list it still
// gives the hidden tree.
wxWindow* ProjectPanel::TabWindow(PanelTab tab) const
{
    const int i = TabIndex(tab);
    return i < 0 ? nullptr : m_windows[i].second;
}

void ProjectPanel::ShowObjectList(bool show)
{
    // A repeated request must stop here: a second show would take the list for the tree's page,
    // and a second hide would use m_listTab at -1.
    if (show == m_showObjectList || !m_placementList)
        return;
    if (show) {
        // The list goes into the tab of the tree that is shown, or the panel's only tree.
        int tab = m_tabs->GetSelection();
        // With the button panel at 0, the object tree at 1 and the element tree at 2, a selection
        // of 2 stays 2, while a selection of 0 falls back to 1.
        if (tab < 0 ||
            (m_windows[tab].first != PanelTab::ObjectTree && m_windows[tab].first != PanelTab::ElementTree)) {
            tab = TabIndex(PanelTab::ObjectTree);
            if (tab < 0)
                tab = TabIndex(PanelTab::ElementTree);
        }
        if (tab < 0)
            return; // no tree to stand in for
        // The icon index is read before RemovePage, which discards it along with the tab.
        const int image = m_tabs->GetPageImage(tab);
        m_tabs->RemovePage(tab);
        m_windows[tab].second->Hide();
        // A tab window shows no page that was hidden before it became a tab.
        m_placementList->Show();
        m_tabs->InsertPage(tab, m_placementList, wxEmptyString, false, image);
        m_tabs->SetSelection(tab);
        // Remembered because the user may move to another tab before the list is hidden again.
        m_listTab = tab;
    } else {
        const int tab = m_listTab;
        const int image = m_tabs->GetPageImage(tab);
        m_tabs->RemovePage(tab);
        m_placementList->Hide();
        // Shown before it is inserted, for the same reason as the list above.
        m_windows[tab].second->Show();
        m_tabs->InsertPage(tab, m_windows[tab].second, wxEmptyString, false, image);
        m_tabs->SetSelection(tab);
        m_listTab = -1;
    }
    m_showObjectList = show;
}

void ProjectPanel::onTabChanged(wxCommandEvent& event)
{
    event.Skip();
    if (GetParent())
        GetParent()->Refresh(false);
}

// ---------------------------------------------------------------------------------------------
SubProjectPage::SubProjectPage(wxWindow* parent, SolarDoc& sub)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, kPageStartSize), m_sub(&sub)
{
    m_splitter =
        new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, kPageStartSize, wxSP_LIVE_UPDATE | wxSP_3DSASH);
    // A minimum above zero also keeps the user from dragging a pane shut, which would unsplit the
    // window.
    m_splitter->SetMinimumPaneSize(20);
    bool is2D = false, is3DDesign = false;
    SubProjectDesignFlags(sub.viewKind, sub.subName, is2D, is3DDesign);
    const int width = ProjectPanelWidth(is2D || is3DDesign, ConfigVars());
    m_panel = new ProjectPanel(m_splitter, sub);
    m_view = make(DesignViewFactory(), m_splitter, sub);
    // The splitter needs a second window, so a white pane stands in when there is no design view.
    if (!m_view) {
        m_view = emptyPane(m_splitter);
        m_view->SetBackgroundColour(*wxWHITE);
    }
    m_splitter->SplitVertically(m_panel, m_view, width);
    // The panel widened (or narrowed) by its edge keeps that width for the next panels.
    const bool design = is2D || is3DDesign;
    // The flag is captured by value because the handler runs long after this constructor has
    // returned.
    m_splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [design](wxSplitterEvent& e) {
        KeepProjectPanelWidth(design, e.GetSashPosition(), ConfigVars());
        e.Skip();
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);
}

// ---------------------------------------------------------------------------------------------
DocumentWindow::DocumentWindow(wxWindow* parent, MainFrame* frame, TovraDoc* doc)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, kPageStartSize), m_frame(frame), m_doc(doc)
{
    // The groups' tab window holds the groups' own tab windows (kTabsStartSize each) below its
    // tab row: it starts at its page's size, which holds them and its row.
    m_groups = new wxNotebook(this, wxID_ANY, wxDefaultPosition, kPageStartSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_groups, 1, wxEXPAND);
    SetSizer(sizer);
    m_groups->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &DocumentWindow::onGroupChanged, this);
    // From here on the document reaches its window through this pointer; the destructor takes it
    // back.
    doc->windows = this;
}

DocumentWindow::~DocumentWindow()
{
    // Pending pages are not tabs yet, so they are destroyed here by hand.
    for (Pending& p : m_pending)
        p.page->Destroy();
    m_pending.clear();
    // Cleared only if it still points here, so another window registered since then is left alone.
    // The document must still exist at this point.
    if (m_doc && m_doc->windows == this)
        m_doc->windows = nullptr;
}

// Finds a group by its untranslated name; only the caption is translated. A new group goes to the
// end of both the names and the outer tabs, and the icon matters only on that first creation.
wxNotebook* DocumentWindow::groupTabs(const std::wstring& group, int icon, bool create)
{
    for (size_t i = 0; i < m_groupNames.size(); ++i)
        if (m_groupNames[i] == group)
            return static_cast<wxNotebook*>(m_groups->GetPage(i));
    if (!create)
        return nullptr;
    auto* inner = new wxNotebook(m_groups, wxID_ANY, wxDefaultPosition, kTabsStartSize, wxNB_BOTTOM);
    inner->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &DocumentWindow::onSubChanged, this);
    m_groupNames.push_back(group);
    m_groups->AddPage(inner, TranslateText(group), false, tabImage(m_groups, icon));
    return inner;
}

bool DocumentWindow::PlaceSubProject(SolarDoc& sub, int groupIcon, int subIcon)
{
    // The page is made in its group's tab window but becomes a tab only when the read succeeds
    // (Sync): until then the tab window neither shows nor paints it.
    wxNotebook* inner = groupTabs(sub.parentName, groupIcon, true);
    auto* page = new SubProjectPage(inner, sub);
    m_pending.push_back({&sub, page, sub.parentName, groupIcon, subIcon});
    // The index is that of the group's outer tab: a sub-project in the third group gets 2.
    for (size_t i = 0; i < m_groupNames.size(); ++i)
        if (m_groupNames[i] == sub.parentName)
            sub.outerTabIndex = static_cast<int>(i);
    return true;
}

// Compares addresses only, so it may be asked about a sub-project that has already been destroyed.
bool DocumentWindow::holds(const SolarDoc* sub) const
{
    return std::any_of(m_doc->subProjects.begin(), m_doc->subProjects.end(),
                       [sub](const auto& s) { return s.get() == sub; });
}

void DocumentWindow::Sync()
{
    // Adding and deleting tabs can raise page-changed events; without this flag they would move
    // the document's current sub-project midway.
    m_syncing = true;
    // Tabs of sub-projects the document no longer holds go first (never reaching them).
    for (size_t g = m_groups->GetPageCount(); g-- > 0;) {
        auto* inner = static_cast<wxNotebook*>(m_groups->GetPage(g));
        // Counting down keeps the remaining indexes valid after a deletion: of three pages, 2, 1
        // and 0 are visited.
        for (size_t i = inner->GetPageCount(); i-- > 0;) {
            auto* page = static_cast<SubProjectPage*>(inner->GetPage(i));
            if (!holds(page->SubProject())) {
                // The pointer is cleared first so that nothing run during the page's destruction
                // can follow it to a destroyed sub-project.
                page->Forget();
                inner->DeletePage(i);
            }
        }
    }
    std::vector<Pending> pending;
    pending.swap(m_pending);
    for (Pending& p : pending) {
        if (!holds(p.sub)) {
            p.page->Forget();
            p.page->Destroy();
            continue;
        }
        wxNotebook* inner = groupTabs(p.group, p.groupIcon, true);
        inner->AddPage(p.page, TranslateText(p.sub->subName), false, tabImage(inner, p.subIcon));
    }
    // A group left without tabs goes too.
    for (size_t g = m_groups->GetPageCount(); g-- > 0;)
        if (static_cast<wxNotebook*>(m_groups->GetPage(g))->GetPageCount() == 0) {
            // Done only after the pending pages are handled: a pending page is a child of its
            // group's tab window and would be destroyed with it.
            m_groups->DeletePage(g);
            m_groupNames.erase(m_groupNames.begin() + static_cast<long>(g));
        }
    m_syncing = false;
}

void DocumentWindow::ActivateAfterRead(bool wholeDocument)
{
    Sync();
    if (m_groups->GetPageCount() == 0)
        return;
    // A whole document opens on its first group; otherwise the last is chosen, where groupTabs
    // appends a new one.
    const size_t group = wholeDocument ? 0 : m_groups->GetPageCount() - 1;
    m_groups->ChangeSelection(group);
    auto* inner = static_cast<wxNotebook*>(m_groups->GetPage(group));
    if (inner->GetPageCount() > 0)
        inner->ChangeSelection(0);
    // ChangeSelection sends no page-changed event, so the current sub-project has to be taken
    // explicitly.
    takeCurrentFromTabs();
}

// With no group or no tab selected, the document keeps the current sub-project it had.
void DocumentWindow::takeCurrentFromTabs()
{
    const int g = m_groups->GetSelection();
    if (g < 0)
        return;
    auto* inner = static_cast<wxNotebook*>(m_groups->GetPage(g));
    const int s = inner->GetSelection();
    if (s < 0)
        return;
    auto* page = static_cast<SubProjectPage*>(inner->GetPage(s));
    if (page->SubProject() && holds(page->SubProject()))
        m_doc->currentSubDoc = page->SubProject();
}

void DocumentWindow::onGroupChanged(wxCommandEvent& event)
{
    event.Skip();
    // Page-changed events travel up from the nested tab windows as well, so the sender is checked.
    if (!m_syncing && event.GetEventObject() == m_groups)
        takeCurrentFromTabs();
}

void DocumentWindow::onSubChanged(wxCommandEvent& event)
{
    event.Skip();
    // Events from a project panel's own tabs can arrive here too; they only cause the same
    // selection to be read again.
    if (!m_syncing)
        takeCurrentFromTabs();
}

SubProjectPage* DocumentWindow::PageOf(const SolarDoc* sub) const
{
    for (size_t g = 0; g < m_groups->GetPageCount(); ++g) {
        auto* inner = static_cast<wxNotebook*>(m_groups->GetPage(g));
        for (size_t i = 0; i < inner->GetPageCount(); ++i) {
            auto* page = static_cast<SubProjectPage*>(inner->GetPage(i));
            if (page->SubProject() == sub)
                return page;
        }
    }
    return nullptr;
}

bool DocumentWindow::SelectSubProject(const SolarDoc* sub)
{
    for (size_t g = 0; g < m_groups->GetPageCount(); ++g) {
        auto* inner = static_cast<wxNotebook*>(m_groups->GetPage(g));
        for (size_t i = 0; i < inner->GetPageCount(); ++i)
            if (static_cast<SubProjectPage*>(inner->GetPage(i))->SubProject() == sub) {
                m_groups->SetSelection(g);
                inner->SetSelection(i);
                // Selecting a tab that is already selected raises no event, so the current
                // sub-project is set here in any case.
                takeCurrentFromTabs();
                return true;
            }
    }
    return false;
}

// Counts tabs across all groups, so groups of 2 and 3 give 5; pending pages are left out.
int DocumentWindow::PageCount() const
{
    int count = 0;
    for (size_t g = 0; g < m_groups->GetPageCount(); ++g)
        count += static_cast<int>(static_cast<wxNotebook*>(m_groups->GetPage(g))->GetPageCount());
    return count;
}

void DocumentWindow::UpdateTitle(const std::wstring& title)
{
    (void)title; // the frame shows the document's title on its tab
    if (m_frame)
        m_frame->UpdateTitle(m_doc);
}

bool DocumentWindow::AskSavePath(std::wstring& path)
{
    const SaveAsProposal proposed = ProposeSaveAs(m_doc->filePath, m_doc->GetTitle(), TheRecentFiles());
    wxFileDialog dialog(m_frame, wxEmptyString, wxString(proposed.folder), wxString(proposed.name),
                        "Tovra (*.tovra)|*.tovra|Template (*.template)|*.template", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // Cancelling returns before path is touched.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath().ToStdWstring();
    // The GTK chooser reports a path given to it before it was shown only as folder and name.
    if (path.empty() && !dialog.GetFilename().empty())
        path = (dialog.GetDirectory() + "/" + dialog.GetFilename()).ToStdWstring();
    if (path.empty())
        return false;
    // Recorded once a name is chosen, before the caller has written anything to it.
    TheRecentFiles().Add(path);
    return true;
}

void DocumentWindow::ShowStartPage()
{
    if (m_frame)
        m_frame->ShowStartPage();
}
