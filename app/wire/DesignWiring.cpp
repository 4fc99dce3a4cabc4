#include "app/wire/DesignWiring.h"

#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextIds.h"
#include "core/UiServices.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/convert/model/DesignConversion.h"
#include "ui/drawtools/model/DrawingTools.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/WindowHooks.h"
#include "ui/frame/model/CommandRegistry.h"
#include "view3d/SolarGlView.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/placement/PlacementPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/utils.h>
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
    DesignPane(wxWindow* parent, SolarDoc& sub);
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

// The tab of a sub-project: its page and the inner tab window holding it.
struct TabOf {
    DocumentWindow* window = nullptr;
    SubProjectPage* page = nullptr;
    wxNotebook* tabs = nullptr;
    int index = -1;
};

TabOf tabOf(SolarDoc* sub)
{
    TabOf t;
    MainFrame* frame = MainFrame::Instance();
    if (!frame || !sub || !sub->owner)
        return t;
    t.window = frame->WindowOf(sub->owner);
    t.page = t.window ? t.window->PageOf(sub) : nullptr;
    t.tabs = t.page ? dynamic_cast<wxNotebook*>(t.page->GetParent()) : nullptr;
    t.index = t.tabs ? t.tabs->FindPage(t.page) : -1;
    return t;
}

// The project panel of the tab the pane stands in (pane, splitter, sub-project page).
ProjectPanel* panelOf(wxWindow* pane)
{
    wxWindow* splitter = pane->GetParent();
    auto* page = splitter ? dynamic_cast<SubProjectPage*>(splitter->GetParent()) : nullptr;
    return page ? page->Panel() : nullptr;
}

bool openPropertyWizard(SolarDoc& sub, SolarObject* item, const Vars& merged, const std::wstring& definition)
{
    Vars vars = merged;
    WizardSheet sheet(kModeSingleForm, &sub, item, &vars, L"", definition);
    if (!sheet.HasPages())
        return false;
    WizardDialog dialog(MainFrame::Instance(), GetLanguageString(txt::Properties), sheet);
    dialog.RunModal();
    return true;
}

DesignPane::DesignPane(wxWindow* parent, SolarDoc& s) : wxPanel(parent, wxID_ANY), sub(s)
{
    view = CreateDesignView(this, sub);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    SetSizer(sizer);
    editor = std::make_unique<DesignViewEditor>(*view);
    editor->openPropertyWizard = [this](SolarObject* item, const Vars& merged, const std::wstring& definition) {
        return openPropertyWizard(sub, item, merged, definition);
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

// ------------------------------------------------------------------------------------------
// Commands of the frame.

void convertDesign()
{
    TovraDoc* doc = CurrentDoc();
    if (!doc)
        return;
    ConversionWindows windows;
    windows.tabIndexOf = [](SolarDoc* sub) { return tabOf(sub).index; };
    windows.removeTab = [](SolarDoc* sub) {
        const TabOf t = tabOf(sub);
        if (t.tabs && t.index >= 0)
            t.tabs->DeletePage(t.index); // the design view and its editor go with the page
    };
    windows.activateTab = [](SolarDoc* sub) {
        if (const TabOf t = tabOf(sub); t.window)
            t.window->SelectSubProject(sub);
    };
    windows.message = [](const std::wstring& text, const std::wstring& caption) {
        Ui().MessageBox(text, caption, MB_OK | MB_ICONERROR);
    };
    {
        wxBusyCursor wait;
        ConvertDesign(*doc, windows);
    }
    if (MainFrame* frame = MainFrame::Instance())
        if (DocumentWindow* window = frame->WindowOf(doc)) {
            window->Sync();
            if (doc->currentSubDoc)
                window->SelectSubProject(doc->currentSubDoc);
        }
}

std::wstring chooseDxfFile(const std::wstring& folder, const std::wstring& name)
{
    wxFileDialog dialog(MainFrame::Instance(), wxEmptyString, wxString(folder), wxString(name + L".dxf"),
                        "DXF R12 (*.dxf)|*.dxf", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return L"";
    std::wstring path = dialog.GetPath().ToStdWstring();
    // The GTK chooser reports a path given to it before it was shown only as folder and name.
    if (path.empty() && !dialog.GetFilename().empty())
        path = (dialog.GetDirectory() + "/" + dialog.GetFilename()).ToStdWstring();
    if (!path.empty() && wxFileName(path).GetExt().empty())
        path += L".dxf";
    return path;
}

void exportDxf()
{
    TovraDoc* doc = CurrentDoc();
    if (!doc)
        return;
    DxfExportHooks hooks;
    hooks.runOptions = [](SolarDoc& sub, const std::wstring& page) {
        WizardSheet sheet(kModeSingleForm, &sub, nullptr, &sub.projectVars, L"", page);
        if (!sheet.HasPages())
            return false;
        WizardDialog dialog(MainFrame::Instance(), GetLanguageString(txt::DXFExport), sheet);
        return dialog.RunModal() == kWizardFinish;
    };
    hooks.chooseFile = chooseDxfFile;
    const DxfExportResult r = ExportDrawing(*doc, hooks);
    switch (r.textId) {
    case txt::DXFExportIsNot:
    case txt::DXFExportCompletedBut:
        Ui().MessageBox(GetLanguageString(r.textId), GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONWARNING);
        break;
    case txt::DXFExportCompleted:
        Ui().MessageBox(GetLanguageString(txt::DXFExportCompleted), GetLanguageString(txt::Tovra3D),
                        MB_OK | MB_ICONINFORMATION);
        break;
    case txt::ErrorDuringDXFExport:
        Ui().MessageBox(GetLanguageString(txt::ErrorDuringDXFExport), GetLanguageString(txt::Error),
                        MB_OK | MB_ICONERROR);
        break;
    default:
        break; // cancelled
    }
}

std::wstring chooseFolder(const std::wstring& settingKey)
{
    return ChooseToolFolder(
        settingKey,
        [](const std::wstring& last) {
            return Ui().MessageBox(FormatLanguageString(txt::UseFolder, {last}),
                                   GetLanguageString(txt::Tovra3D), MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES;
        },
        [] {
            wxDirDialog dialog(MainFrame::Instance(), GetLanguageString(txt::ChooseDrawingsFolder), wxEmptyString,
                               wxDD_DEFAULT_STYLE);
            return dialog.ShowModal() == wxID_OK ? dialog.GetPath().ToStdWstring() : std::wstring();
        });
}

// Progress of the folder tools on the frame's status bar; -1 ends it ("Ready").
void statusProgress(const std::wstring& text, int percent)
{
    if (percent < 0)
        SetStatusProgress(2, L"", 0);
    else
        SetStatusProgress(3, text, static_cast<float>(percent));
}

void dxfFolderToCollada()
{
    const std::wstring folder = chooseFolder(L"lastPathDxfToDae");
    if (folder.empty())
        return;
    FolderRun run;
    {
        wxBusyCursor wait;
        run = ConvertDxfFolder(folder, statusProgress);
    }
    Ui().MessageBox(run.Message(), GetLanguageString(txt::ConversionOfDXFDrawings), MB_OK | MB_ICONINFORMATION);
}

void orderTemplateFolder()
{
    MainFrame* frame = MainFrame::Instance();
    if (!frame)
        return;
    const std::wstring folder = chooseFolder(L"lastPathOrderTemplate");
    if (folder.empty())
        return;
    TemplateHooks hooks;
    hooks.open = [frame](const std::wstring& path) -> TovraDoc* {
        return frame->OpenWithPreview(0x01, path) ? CurrentDoc() : nullptr;
    };
    hooks.close = [frame](TovraDoc* doc) { frame->CloseDocument(doc, false); };
    FolderRun run;
    {
        wxBusyCursor wait;
        run = OrderTemplates(folder, hooks, statusProgress);
    }
    Ui().MessageBox(run.Message(), GetLanguageString(txt::ObjectsInTemplateOrder), MB_OK | MB_ICONINFORMATION);
}

void checkElementModels()
{
    TovraDoc* doc = CurrentDoc();
    SolarDoc* sub = doc ? doc->currentSubDoc : nullptr;
    if (!sub)
        return;
    DesignPane* pane = nullptr;
    if (const auto it = designPanes().find(sub); it != designPanes().end())
        pane = it->second;
    if (pane)
        pane->view->SetActiveViewport(1, 1);
    ModelCheckHooks hooks;
    hooks.show = [pane](SolarDoc& s, SolarObject* item) {
        if (!pane || !item || !item->object)
            return;
        Vec3 mn(9999, 9999, 9999), mx(-9999, -9999, -9999);
        Object::GrowBounds(item->object, mn, mx);
        if (mn.x <= mx.x)
            pane->view->ZoomToBox(mn, mx, true);
        SolarDoc::SelectObject(&s, item);
        pane->view->Refresh(false);
        pane->view->Update();
    };
    FolderRun run;
    {
        wxBusyCursor wait;
        run = CheckModels(*sub, hooks, statusProgress);
    }
    Ui().MessageBox(run.Message(), GetLanguageString(txt::ConversionOfDXFDrawings), MB_OK | MB_ICONINFORMATION);
}

} // namespace

DesignViewEditor* DesignEditorOf(const SolarDoc* sub)
{
    const auto it = designPanes().find(sub);
    return it == designPanes().end() ? nullptr : it->second->editor.get();
}

void WireDesignWindows()
{
    SetDesignViewFactory([](wxWindow* parent, SolarDoc& sub) -> wxWindow* { return new DesignPane(parent, sub); });
    DesignPictureHook() = [](wxWindow* designView) {
        auto* pane = dynamic_cast<DesignPane*>(designView);
        return pane && pane->view ? pane->view->ReadImage() : wxImage();
    };
    SetProjectPanelFactory(PanelSlot::ObjectTree, [](wxWindow* parent, SolarDoc& sub) -> wxWindow* {
        wxPanel* holder = makeHolder(parent);
        PanelHolders& h = pendingHolders()[&sub];
        h.tree = holder;
        h.treeKind = 1;
        return holder;
    });
    SetProjectPanelFactory(PanelSlot::ElementTree, [](wxWindow* parent, SolarDoc& sub) -> wxWindow* {
        wxPanel* holder = makeHolder(parent);
        PanelHolders& h = pendingHolders()[&sub];
        h.tree = holder;
        h.treeKind = 0;
        return holder;
    });
    SetProjectPanelFactory(PanelSlot::PlacementList, [](wxWindow* parent, SolarDoc& sub) -> wxWindow* {
        wxPanel* holder = makeHolder(parent);
        pendingHolders()[&sub].list = holder;
        return holder;
    });

    // The handlers of the design tools' commands (their records: ui/frame/model/FrameCommands.cpp).
    CommandRegistry& commands = FrameCommandRegistry();
    commands.Bind(cmd::Convert2D3D, convertDesign);
    commands.Bind(cmd::Convert3D2D, convertDesign);
    commands.Bind(cmd::ExportDxf, exportDxf);
    commands.Bind(cmd::DxfFolderToCollada, dxfFolderToCollada);
    commands.Bind(cmd::TemplateOrderFolder, orderTemplateFolder);
    commands.Bind(cmd::CheckElementModels, checkElementModels);
}
