#include "view3d/design/DesignPanes.h"

#include "core/LanguageText.h"
#include "core/Vars.h"
#include "core/texts/Properties.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/WindowHooks.h"
#include "view3d/SolarGlView.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/placement/PlacementPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <map>
#include <memory>

namespace
{

// The right pane of a sub-project tab: the design view and its editor. The editor goes before
// the view (the pane's children are destroyed after its own destructor has run).
class DesignPane : public wxPanel
{
  public:
    DesignPane(wxWindow* parent, SolarDoc& sub, const AskFormPage& askPage);
    ~DesignPane() override;

    SolarDoc& sub;
    SolarGlView* view = nullptr;
    std::unique_ptr<DesignViewEditor> editor;
};

std::map<const SolarDoc*, DesignPane*>& designPanes()
{
    static std::map<const SolarDoc*, DesignPane*> panes;
    return panes;
}

// The project panel is made before the design view, but its catalogue tree and placement list
// need the view's editor: the panel's factories leave a holder for them, which the view's factory
// fills as soon as the editor exists (in the same construction of the sub-project's tab).
struct PanelHolders {
    wxWeakRef<wxPanel> tree;
    int treeKind = 1;
    wxWeakRef<wxPanel> list;
};

std::map<const SolarDoc*, PanelHolders>& pendingHolders()
{
    static std::map<const SolarDoc*, PanelHolders> holders;
    return holders;
}

wxPanel* makeHolder(wxWindow* parent)
{
    auto* holder = new wxPanel(parent, wxID_ANY);
    holder->SetSizer(new wxBoxSizer(wxVERTICAL));
    return holder;
}

void fillHolder(wxPanel* holder, wxWindow* child)
{
    holder->GetSizer()->Add(child, 1, wxEXPAND);
    holder->Layout();
}

// The project panel of the tab the pane stands in (pane, splitter, sub-project page).
ProjectPanel* panelOf(wxWindow* pane)
{
    wxWindow* splitter = pane->GetParent();
    auto* page = splitter ? dynamic_cast<SubProjectPage*>(splitter->GetParent()) : nullptr;
    return page ? page->Panel() : nullptr;
}

DesignPane::DesignPane(wxWindow* parent, SolarDoc& s, const AskFormPage& askPage) : wxPanel(parent, wxID_ANY), sub(s)
{
    view = CreateDesignView(this, sub);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    SetSizer(sizer);
    editor = std::make_unique<DesignViewEditor>(*view);
    editor->openPropertyWizard = [this, askPage](SolarObject* item, const Vars& merged,
                                                 const std::wstring& definition) {
        // The page shows the item's merged values (catalogue and item) on a copy: nothing edited there is kept.
        Vars vars = merged;
        return askPage(sub, item, vars, definition, GetLanguageString(txt::Properties)) != FormPageEnd::NoPage;
    };
    designPanes()[&sub] = this;

    // The panel's catalogue tree and placement list, now that the editor exists.
    const auto pending = pendingHolders().find(&sub);
    if (pending == pendingHolders().end())
        return;
    const PanelHolders holders = pending->second;
    pendingHolders().erase(pending);
    if (wxPanel* holder = holders.tree.get()) {
        auto* tree = new CatalogTreePanel(holder, holders.treeKind, editor.get());
        if (tree->Filled())
            fillHolder(holder, tree);
        else
            tree->Destroy(); // the catalogue has no tree table: the tab stays empty
    }
    if (wxPanel* holder = holders.list.get()) {
        auto* list = new PlacementPanel(holder, editor->placement);
        fillHolder(holder, list);
        wxWeakRef<PlacementPanel> weakList(list);
        editor->placement.showList = [this, weakList](bool show) {
            if (PlacementPanel* l = weakList.get())
                l->Reload();
            if (ProjectPanel* panel = panelOf(this))
                panel->ShowObjectList(show);
        };
    }
    // The button panel and the project tree act on the sub-project: a pending placement is kept
    // first (the panel's own windows call DesignEditorOf(sub)->placement.Ok()).
}

DesignPane::~DesignPane()
{
    const auto it = designPanes().find(&sub);
    if (it != designPanes().end() && it->second == this)
        designPanes().erase(it);
    editor.reset();
}

DesignPane* paneOf(const SolarDoc* sub)
{
    const auto it = designPanes().find(sub);
    return it == designPanes().end() ? nullptr : it->second;
}

// A panel factory's holder, remembered for the design view's factory (see PanelHolders).
wxPanel* pendingHolder(wxWindow* parent, SolarDoc& sub, PanelSlot slot)
{
    wxPanel* holder = makeHolder(parent);
    PanelHolders& h = pendingHolders()[&sub];
    if (slot == PanelSlot::PlacementList) {
        h.list = holder;
    } else {
        h.tree = holder;
        h.treeKind = slot == PanelSlot::ObjectTree ? 1 : 0;
    }
    return holder;
}

} // namespace

void InstallDesignPanes(AskFormPage askPage)
{
    SetDesignViewFactory([askPage = std::move(askPage)](wxWindow* parent, SolarDoc& sub) -> wxWindow* {
        return new DesignPane(parent, sub, askPage);
    });
    DesignPictureHook() = [](wxWindow* designView) {
        auto* pane = dynamic_cast<DesignPane*>(designView);
        return pane && pane->view ? pane->view->ReadImage() : wxImage();
    };
    for (const PanelSlot slot : {PanelSlot::ObjectTree, PanelSlot::ElementTree, PanelSlot::PlacementList})
        SetProjectPanelFactory(
            slot, [slot](wxWindow* parent, SolarDoc& sub) -> wxWindow* { return pendingHolder(parent, sub, slot); });
}

DesignViewEditor* DesignEditorOf(const SolarDoc* sub)
{
    DesignPane* pane = paneOf(sub);
    return pane ? pane->editor.get() : nullptr;
}

ModelCheckHooks ModelCheckInDesignView(SolarDoc& sub)
{
    ModelCheckHooks hooks;
    DesignPane* pane = paneOf(&sub);
    if (!pane)
        return hooks;
    pane->view->SetActiveViewport(1, 1);
    hooks.show = [pane](SolarDoc& s, SolarObject* item) {
        if (!item || !item->object)
            return;
        Vec3 mn(9999, 9999, 9999), mx(-9999, -9999, -9999);
        Object::GrowBounds(item->object, mn, mx);
        if (mn.x <= mx.x)
            pane->view->ZoomToBox(mn, mx, true);
        SolarDoc::SelectObject(&s, item);
        pane->view->Refresh(false);
        pane->view->Update();
    };
    return hooks;
}
