#pragma once
// The window of one open document: a tab per group of sub-projects (their parent name), inside
// each a tab per sub-project. A sub-project tab is split in two: the project panel on the left,
// the design view on the right (both from the factories of WindowHooks.h).
//
// Tabs are kept by the sub-project they show, never by caption. A read of a document file places
// its sub-projects first as pending tabs, hidden; they join the visible tabs when the read
// succeeds (Sync), and a refused read, whose sub-projects the document has already destroyed,
// leaves no tab behind.

#include "document/project/Hooks.h"
#include "ui/frame/model/WindowRules.h"

#include <wx/panel.h>

#include <vector>

// Tab windows start at a size that holds their tabs: made at the toolkit's default of a pixel or
// two, they were laid out smaller than their own tab row before the first layout, and GTK said so
// on the terminal ("Negative content width", "gtk_box_gadget_distribute") for every project opened.
// The sizers give them their real size right after.
inline const wxSize kTabsStartSize(400, 300);

class MainFrame;
class TovraDoc;
class wxNotebook;
class wxSplitterWindow;
class wxTreeCtrl;

// The left pane of a sub-project tab: a tab per panel window, with icons and no captions.
class ProjectPanel : public wxPanel
{
  public:
    ProjectPanel(wxWindow* parent, SolarDoc& sub);
    wxNotebook* Tabs() const { return m_tabs; }
    // The tab index of a panel tab (-1 when the panel has none).
    int TabIndex(PanelTab tab) const;
    wxWindow* TabWindow(PanelTab tab) const;
    // Puts the placement list into the tab of the catalogue tree shown (or takes it out again).
    // Nothing without a placement list or a tree in the panel.
    void ShowObjectList(bool show);
    bool ObjectListShown() const { return m_showObjectList; }

  private:
    void onTabChanged(wxCommandEvent& event);

    SolarDoc& m_sub;
    wxNotebook* m_tabs = nullptr;
    std::vector<std::pair<PanelTab, wxWindow*>> m_windows;
    wxWindow* m_placementList = nullptr;
    wxTreeCtrl* m_projectTree = nullptr;
    bool m_showObjectList = false;
    int m_listTab = -1;
};

// One sub-project tab.
class SubProjectPage : public wxPanel
{
  public:
    SubProjectPage(wxWindow* parent, SolarDoc& sub);
    SolarDoc* SubProject() const { return m_sub; }
    ProjectPanel* Panel() const { return m_panel; }
    wxWindow* DesignView() const { return m_view; }
    wxSplitterWindow* Splitter() const { return m_splitter; }
    // The sub-project is gone: the page must not reach it any more.
    void Forget() { m_sub = nullptr; }

  private:
    SolarDoc* m_sub;
    wxSplitterWindow* m_splitter = nullptr;
    ProjectPanel* m_panel = nullptr;
    wxWindow* m_view = nullptr;
};

class DocumentWindow : public wxPanel, public DocumentWindows
{
  public:
    DocumentWindow(wxWindow* parent, MainFrame* frame, TovraDoc* doc);
    ~DocumentWindow() override;

    TovraDoc* Document() const { return m_doc; }

    // --- DocumentWindows ---
    bool PlaceSubProject(SolarDoc& sub, int groupIcon, int subIcon) override;
    void ActivateAfterRead(bool wholeDocument) override;
    void UpdateTitle(const std::wstring& title) override;
    bool AskSavePath(std::wstring& path) override;
    void ShowStartPage() override;

    // Brings the tabs in line with the document's sub-projects: pending tabs of sub-projects the
    // document holds become visible, every tab of a sub-project it no longer holds is removed.
    void Sync();
    // The page of a sub-project (null when it has none, or only a pending one).
    SubProjectPage* PageOf(const SolarDoc* sub) const;
    // Selects the tab of a sub-project, making it the document's current sub-project.
    bool SelectSubProject(const SolarDoc* sub);
    wxNotebook* Groups() const { return m_groups; }
    int PageCount() const;

  private:
    struct Pending {
        SolarDoc* sub;
        SubProjectPage* page;
        std::wstring group;
        int groupIcon;
        int subIcon;
    };
    wxNotebook* groupTabs(const std::wstring& group, int icon, bool create);
    void onGroupChanged(wxCommandEvent& event);
    void onSubChanged(wxCommandEvent& event);
    void takeCurrentFromTabs();
    bool holds(const SolarDoc* sub) const;

    MainFrame* m_frame;
    TovraDoc* m_doc;
    wxNotebook* m_groups = nullptr;
    std::vector<std::wstring> m_groupNames; // by outer tab index
    std::vector<Pending> m_pending;
    bool m_syncing = false;
};

// The tab pictures by their resource number (16 x 16, "Data/Images/Tab<n>.png"); an empty picture
// when the file is missing.
wxBitmap TabPicture(int number);
