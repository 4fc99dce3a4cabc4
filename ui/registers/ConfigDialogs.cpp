/*
 * Two modal dialogs, each with a tree on the left that drives what the right side shows. In the
 * form browser a tree label is itself a file path, which ShowFile loads from below the program
 * folder while it refreshes a second, fixed form beside it. In the materials dialog m_editor holds
 * the current material: a tree selection sets it, and ShowCurrent fills the property grid from it.
 * The tree items point straight at the materials, so BuildTree has to run again after a deletion.
 * The Run functions keep the dialog on the stack and block until it closes.
 */
#include "ui/registers/ConfigDialogs.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/texts/Cancel.h"
#include "core/texts/Delete_906.h"
#include "core/texts/Down.h"
#include "core/texts/Forms.h"
#include "core/texts/Materials_920.h"
#include "core/texts/New_905.h"
#include "core/texts/OK.h"
#include "core/texts/Property.h"
#include "core/texts/Up.h"
#include "core/texts/Update.h"
#include "core/texts/Value_25031.h"
#include "document/project/RunContext.h"
#include "gridforms/wx/GridFormWindow.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace registersui
{

namespace
{

wxString T(int id)
{
    return wxString(GetLanguageString(id));
}

// Ties a tree item to its material. The tree deletes this object together with the item, but the
// material is not owned, so the pointer is good only as long as the material stays in existence.
// Folder items carry no such data.
class MaterialData : public wxTreeItemData
{
  public:
    explicit MaterialData(Material* material) : material(material) {}
    Material* material;
};

// With the root hidden, its direct children are the top level the user sees, and at most one item
// is selected at a time.
constexpr long kTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN;

} // namespace

// ---- form browser ----------------------------------------------------------------------------

FormBrowserDialog::FormBrowserDialog(wxWindow* parent, const std::wstring& appFolder)
    : wxDialog(parent, wxID_ANY, T(txt::Forms), wxDefaultPosition, wxSize(1100, 560),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_appFolder(appFolder)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    m_tree = new wxTreeCtrl(this, 1004, wxDefaultPosition, wxSize(220, -1), kTreeStyle);
    body->Add(m_tree, 0, wxEXPAND | wxALL, 6);
    m_form = new GridFormWindow(this, 1071, wxDefaultPosition, wxSize(480, 440));
    body->Add(m_form, 1, wxEXPAND | wxALL, 6);
    m_companion = new GridFormWindow(this, 1060, wxDefaultPosition, wxSize(340, 440));
    body->Add(m_companion, 0, wxEXPAND | wxALL, 6);
    top->Add(body, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The order buttons of the browser have no command.
    buttons->Add(new wxButton(this, 21852, T(txt::Up)), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, 21855, T(txt::Down)), 0);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, T(txt::OK)), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, T(txt::Cancel)), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(top);
    Layout();

    const wxTreeItemId root = m_tree->AddRoot(wxT(""));
    // The listed names are joined to m_appFolder as they are, here and in ShowFile, so the folder
    // has to end in a separator.
    const std::vector<std::wstring> files = ListFormFiles(m_appFolder);
    for (const std::wstring& file : files)
        m_tree->AppendItem(root, wxString(file));
    if (!files.empty()) {
        // The browser opens on the last file listed.
        m_form->LoadXml(m_appFolder + files.back());
        m_file = files.back();
        ++m_loads;
    }
    // Bound after the opening form is loaded, so the companion form stays empty until ShowFile
    // runs for the first time. The hidden root is skipped because its empty label names no file.
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        if (event.GetItem().IsOk() && event.GetItem() != m_tree->GetRootItem())
            ShowFile(m_tree->GetItemText(event.GetItem()).ToStdWstring());
    });
}

// Picking the file already shown refreshes only the companion form. For example, m_loads is 1
// after opening on the last file; selecting that file leaves it at 1, selecting another makes it
// 2.
void FormBrowserDialog::ShowFile(const std::wstring& file)
{
    // Cleared and synced before the file check below, so that without a configuration file the
    // companion shows an empty form and not its former content.
    m_companion->Form().Clear();
    m_companion->Sync();
    if (file != m_file) {
        m_form->Form().Clear();
        m_form->LoadXml(m_appFolder + file);
        ++m_loads;
    }
    const std::wstring companion = m_appFolder + L"Data/Gui/GuiConfig.xml";
    if (FileExists(companion))
        m_companion->LoadXml(companion);
    m_file = file;
}

// ---- materials -------------------------------------------------------------------------------

MaterialsDialog::MaterialsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, T(txt::Materials_920), wxDefaultPosition, wxSize(560, 460),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    m_tree = new wxTreeCtrl(this, 1076, wxDefaultPosition, wxSize(240, 360), kTreeStyle);
    body->Add(m_tree, 0, wxEXPAND | wxALL, 6);
    m_grid = new wxGrid(this, 1060, wxDefaultPosition, wxSize(280, 360));
    // Starts without cells: ShowCurrent adds and removes the columns as well as the rows, so an
    // empty grid means that no material is current.
    m_grid->CreateGrid(0, 0);
    m_grid->HideRowLabels();
    body->Add(m_grid, 1, wxEXPAND | wxALL, 6);
    top->Add(body, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, 1077, T(txt::New_905)), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, 1078, T(txt::Delete_906)), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, 1075, T(txt::Update)), 0);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, T(txt::OK)), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(top);
    Layout();

    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // With no current material, BuildTree finds nothing to reselect and ShowCurrent leaves
            // the grid empty.
            m_editor.Select(nullptr);
            BuildTree();
            ShowCurrent();
        },
        1077);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); }, 1078);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The rebuild takes the labels from the materials' present names and reselects the
            // current one. The grid is left as it is.
            if (m_editor.Current())
                BuildTree();
        },
        1075);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) {
        // SelectItem inside BuildTree raises this event too. Without the guard, a rebuild would
        // change the editor's material and refill the grid while the tree is only half built.
        if (m_building)
            return;
        // A selection only shows the material: nothing is deleted by looking at it.
        m_editor.Select(SelectedMaterial());
        ShowCurrent();
    });
    BuildTree();
    ShowCurrent();
}

// Gives null both when nothing is selected and when a folder is, since a folder item has no
// MaterialData.
Material* MaterialsDialog::SelectedMaterial() const
{
    const wxTreeItemId item = m_tree->GetSelection();
    if (!item.IsOk())
        return nullptr;
    auto* data = dynamic_cast<MaterialData*>(m_tree->GetItemData(item));
    return data ? data->material : nullptr;
}

// Turns the flat entry list into a tree. An entry's parent is the position of an earlier entry, or
// negative for the top level, so parents must come before their children: an entry with parent 0
// hangs below items[0], which was pushed in the first pass.
void MaterialsDialog::BuildTree()
{
    m_building = true;
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot(wxT(""));
    std::vector<wxTreeItemId> items;
    for (const MaterialTreeEntry& entry : BuildMaterialTree()) {
        const wxTreeItemId parent = entry.parent < 0 ? root : items[static_cast<size_t>(entry.parent)];
        const wxString text = entry.material ? wxString(entry.material->name) : T(entry.textId);
        const wxTreeItemId item =
            m_tree->AppendItem(parent, text, -1, -1, entry.material ? new MaterialData(entry.material) : nullptr);
        items.push_back(item);
        // A material can be listed under more than one folder. Only its item in the first folder
        // is selected again, the same folder that SelectMaterial searches.
        if (entry.material && entry.material == m_editor.Current() && entry.parent == 0) {
            m_tree->Expand(items[0]);
            m_tree->SelectItem(item);
        }
    }
    m_building = false;
}

// Empties the grid and builds it anew from the editor's current material. The deletions are
// skipped at a count of zero, and the batch holds back repainting until the new content is
// complete.
void MaterialsDialog::ShowCurrent()
{
    m_grid->BeginBatch();
    if (m_grid->GetNumberCols() > 0)
        m_grid->DeleteCols(0, m_grid->GetNumberCols());
    if (m_grid->GetNumberRows() > 0)
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    if (const Material* material = m_editor.Current()) {
        // The material's name, class and catalogue code, one row each.
        m_grid->AppendCols(2);
        const auto rows = MaterialRows(*material);
        m_grid->AppendRows(static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            m_grid->SetCellValue(static_cast<int>(r), 0, wxString(rows[r].first));
            m_grid->SetCellValue(static_cast<int>(r), 1, wxString(rows[r].second));
            m_grid->SetReadOnly(static_cast<int>(r), 0);
            m_grid->SetReadOnly(static_cast<int>(r), 1);
        }
        m_grid->SetColLabelValue(0, T(txt::Property));
        m_grid->SetColLabelValue(1, T(txt::Value_25031));
        m_grid->AutoSizeColumns();
    }
    m_grid->EndBatch();
}

// Searches only the children of the first folder. SelectItem raises the selection event, and that
// handler passes the material to the editor and fills the grid. A null material is never found,
// because items without a material have no data to compare.
bool MaterialsDialog::SelectMaterial(const Material* material)
{
    wxTreeItemIdValue cookie;
    const wxTreeItemId all = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
    wxTreeItemIdValue inner;
    for (wxTreeItemId item = m_tree->GetFirstChild(all, inner); item.IsOk(); item = m_tree->GetNextChild(all, inner)) {
        auto* data = dynamic_cast<MaterialData*>(m_tree->GetItemData(item));
        if (data && data->material == material) {
            m_tree->Expand(all);
            m_tree->SelectItem(item);
            return true;
        }
    }
    return false;
}

// When the editor refuses the deletion, the tree and grid stay untouched. After a deletion the
// editor lets go of the material first, since both BuildTree and ShowCurrent read Current(); the
// rebuild then drops the items that pointed to it.
void MaterialsDialog::DeleteSelected()
{
    if (!m_editor.DeleteSelected(SelectedMaterial()))
        return;
    m_editor.Select(nullptr);
    BuildTree();
    ShowCurrent();
}

void RunFormBrowser(wxWindow* parent, const RunContext& context)
{
    // No handler is bound to OK or Cancel and the result is not read, so both simply close the
    // browser.
    FormBrowserDialog dialog(parent, context.appFolder);
    dialog.ShowModal();
}

void RunMaterials(wxWindow* parent)
{
    MaterialsDialog dialog(parent);
    dialog.ShowModal();
}

} // namespace registersui
