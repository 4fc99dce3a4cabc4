/*
 * Builds and runs two modal dialogs about units of measure. The unit manager shows a tree of units
 * and remembers the selected one. The configuration dialog shows each unit system with its
 * quantities and passes selections and button presses to m_editor, which holds the state; the
 * widgets are then refilled from it. A tree selection goes through OnSelChanged to the editor and
 * on to FillLists, while deleting or releasing a system rebuilds the whole tree. Tree items carry
 * an ItemData that leads back from a click to the unit or system meant.
 */
#include "ui/units/UnitDialogs.h"

#include "core/Log.h"
#include "core/UiServices.h"
#include "core/texts/Add_913.h"
#include "core/texts/AvailableUnitsOfMeasure.h"
#include "core/texts/DeleteSystem.h"
#include "core/texts/Down.h"
#include "core/texts/LastUnitSystemCannot.h"
#include "core/texts/OK.h"
#include "core/texts/Quantities.h"
#include "core/texts/ReleaseSystem.h"
#include "core/texts/Remove.h"
#include "core/texts/UnitSystemConfiguration.h"
#include "core/texts/UnitsOfMeasure_1628.h"
#include "core/texts/Up.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/treectrl.h>

namespace unitsui
{

namespace
{

// Text id of the message that refuses to delete the last unit system.
constexpr int kTextLastSystem = txt::LastUnitSystemCannot;

// Turns a language text into the wxString that the wx constructors below take.
wxString T(int id)
{
    return wxString(GetLanguageString(id));
}

// What a tree item stands for.
class ItemData : public wxTreeItemData
{
  public:
    // The manager's tree sets only unit; the configuration tree sets system and quantity, with
    // quantity -1 for the system's own item. The tree control deletes the ItemData with its item,
    // but the unit and system it points to are not owned.
    ItemData(const Unit* unit, UnitSystem* system, int quantity) : unit(unit), system(system), quantity(quantity) {}
    const Unit* unit;
    UnitSystem* system;
    int quantity;
};

// The root is hidden, so lines at the root are needed for its children to show as top-level items
// with expand buttons.
constexpr long kTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE;

} // namespace

// ---- unit manager ----------------------------------------------------------------------------

UnitManagerDialog::UnitManagerDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, T(txt::AvailableUnitsOfMeasure), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_tree = new wxTreeCtrl(this, 1004, wxDefaultPosition, ConvertDialogToPixels(wxSize(228, 264)),
                            kTreeStyle | wxBORDER_SUNKEN);
    top->Add(m_tree, 1, wxEXPAND | wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Units are created, changed and removed only by the catalogue import: these stay disabled.
    for (const auto& [id, text] : {std::pair{1073, 908}, std::pair{1074, 909}, std::pair{1076, 910}}) {
        auto* button = new wxButton(this, id, T(text));
        button->Disable();
        row->Add(button, 1, wxRIGHT, 6);
    }
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(new wxButton(this, wxID_OK, T(txt::OK)), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);
    // Filling comes before the handler is bound, so building the tree cannot reach it.
    Fill();
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        // Folder items carry no data; the cast of a null pointer stays null, and selecting a
        // folder clears m_unit.
        auto* data = dynamic_cast<ItemData*>(m_tree->GetItemData(event.GetItem()));
        m_unit = data ? data->unit : nullptr;
    });
}

void UnitManagerDialog::Fill()
{
    m_unit = nullptr;
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot(wxT(""));
    // Holds the tree id of each entry handled so far, at the entry's own index. An entry with
    // parent 0 is looked up as items[0], so a parent has to come before its children in the list;
    // a negative parent means the hidden root.
    std::vector<wxTreeItemId> items;
    for (const UnitTreeEntry& entry :
         BuildUnitTree(GetLanguageString(txt::UnitsOfMeasure_1628), GetLanguageString(txt::Quantities))) {
        const wxTreeItemId parent = entry.parent < 0 ? root : items[static_cast<size_t>(entry.parent)];
        items.push_back(m_tree->AppendItem(parent, wxString(entry.text), -1, -1,
                                           entry.unit ? new ItemData(entry.unit, nullptr, -1) : nullptr));
    }
}

// ---- unit system configuration ---------------------------------------------------------------

UnitSystemConfigDialog::UnitSystemConfigDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, T(txt::UnitSystemConfiguration), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    m_tree = new wxTreeCtrl(this, 1004, wxDefaultPosition, ConvertDialogToPixels(wxSize(174, 246)),
                            kTreeStyle | wxBORDER_SUNKEN);
    body->Add(m_tree, 1, wxEXPAND | wxALL, 8);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, T(txt::UnitsOfMeasure_1628));
    // The grid fills row by row, so the order of the Add calls sets the layout: the available and
    // offered lists on top, then Add under the first and the move and remove buttons under the
    // second.
    auto* lists = new wxFlexGridSizer(2, 2, 6, 6);
    const wxSize listSize = ConvertDialogToPixels(wxSize(114, 186));
    // Controls inside the box are children of the static box rather than of the dialog, as
    // wxWidgets advises for a wxStaticBoxSizer.
    m_available = new wxListBox(box->GetStaticBox(), 1043, wxDefaultPosition, listSize, 0, nullptr, wxLB_SINGLE);
    m_offered = new wxListBox(box->GetStaticBox(), 1042, wxDefaultPosition, listSize, 0, nullptr, wxLB_SINGLE);
    lists->Add(m_available, 1, wxEXPAND);
    lists->Add(m_offered, 1, wxEXPAND);
    auto* addColumn = new wxBoxSizer(wxVERTICAL);
    addColumn->Add(new wxButton(box->GetStaticBox(), ID_UNITS_ADD, T(txt::Add_913)), 0, wxEXPAND);
    lists->Add(addColumn, 0, wxEXPAND);
    auto* moves = new wxBoxSizer(wxVERTICAL);
    auto* upDown = new wxBoxSizer(wxHORIZONTAL);
    upDown->Add(new wxButton(box->GetStaticBox(), ID_UNITS_UP, T(txt::Up)), 1, wxRIGHT, 4);
    upDown->Add(new wxButton(box->GetStaticBox(), ID_UNITS_DOWN, T(txt::Down)), 1);
    moves->Add(upDown, 0, wxEXPAND | wxBOTTOM, 4);
    moves->Add(new wxButton(box->GetStaticBox(), ID_UNITS_REMOVE, T(txt::Remove)), 0, wxEXPAND);
    lists->Add(moves, 0, wxEXPAND);
    box->Add(lists, 1, wxEXPAND | wxALL, 6);
    body->Add(box, 0, wxEXPAND | wxALL, 8);
    top->Add(body, 1, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxButton(this, ID_UNITS_RELEASE, T(txt::ReleaseSystem)), 0, wxRIGHT, 6);
    bottom->Add(new wxButton(this, ID_UNITS_DELETE, T(txt::DeleteSystem)), 0);
    bottom->AddStretchSpacer();
    bottom->Add(new wxButton(this, wxID_OK, T(txt::OK)), 0);
    top->Add(bottom, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    // Button events travel up from the static box to the dialog, so binding here by id also
    // catches the buttons that are not its direct children.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { AddSelected(); }, ID_UNITS_ADD);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelected(); }, ID_UNITS_REMOVE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(-1); }, ID_UNITS_UP);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(+1); }, ID_UNITS_DOWN);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSystem(); }, ID_UNITS_DELETE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ReleaseSystem(); }, ID_UNITS_RELEASE);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &UnitSystemConfigDialog::OnSelChanged, this);
    // Comes last because FillTree uses the tree and both lists, which must exist by then.
    FillTree();
}

// Rebuilds the tree from UnitSystemList() and selects the editor's current system again. Both
// lists are left empty; a later selection by the user fills them through OnSelChanged.
void UnitSystemConfigDialog::FillTree()
{
    // Deleting and selecting items can raise selection events; the flag makes OnSelChanged ignore
    // them, so the editor's state is not changed halfway through.
    m_filling = true;
    UnitSystem* current = m_editor.CurrentSystem();
    m_tree->DeleteAllItems();
    m_available->Clear();
    m_offered->Clear();
    const wxTreeItemId root = m_tree->AddRoot(wxT(""));
    for (const auto& system : UnitSystemList()) {
        const wxTreeItemId item =
            m_tree->AppendItem(root, wxString(system->name), -1, -1, new ItemData(nullptr, system.get(), -1));
        // Quantities are appended in index order, without gaps, because SelectInTree finds a
        // quantity by counting children.
        for (int q = 0; q < kQuantityCount; ++q)
            m_tree->AppendItem(item, wxString(QuantityLabels()[static_cast<size_t>(q)]), -1, -1,
                               new ItemData(nullptr, system.get(), q));
        // Only addresses are compared, so a current system that has left the list simply matches
        // nothing, and no item is selected.
        if (system.get() == current) {
            m_tree->SelectItem(item);
            m_tree->Expand(item);
        }
    }
    m_tree->SetFocus();
    m_editor.TreeFilled();
    m_filling = false;
}

void UnitSystemConfigDialog::FillLists()
{
    // Without lists in the editor the widgets keep their present rows.
    if (!m_editor.HasLists())
        return;
    m_available->Clear();
    m_offered->Clear();
    // A null unit still gets an empty row. This keeps row numbers equal to positions in Offered(),
    // which RemoveSelected and MoveSelected pass to the editor.
    for (const Unit* unit : m_editor.Offered())
        m_offered->Append(wxString(unit ? unit->name : std::wstring()));
    // Each row carries its unit as untyped client data, which the list box does not own. The
    // const_cast is there because that data is a plain void pointer; AddSelected turns it back
    // into a const Unit.
    for (const Unit* unit : m_editor.Available())
        m_available->Append(wxString(unit->name), const_cast<Unit*>(unit));
}

void UnitSystemConfigDialog::OnSelChanged(wxTreeEvent& event)
{
    if (m_filling || !event.GetItem().IsOk())
        return;
    auto* data = dynamic_cast<ItemData*>(m_tree->GetItemData(event.GetItem()));
    if (!data)
        return;
    // For a system's own item the quantity is -1, so the editor is told of the system without a
    // quantity.
    m_editor.Select(data->system, data->quantity);
    FillLists();
}

// Looks a system up by its label and selects it, or one of its quantities. A negative quantity
// means the system itself, and 2 means its third child. The selection raises the same event as a
// click, so the editor and lists follow. Returns false when the name or the quantity is not found.
bool UnitSystemConfigDialog::SelectInTree(const std::wstring& system, int quantity)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); item.IsOk();
         item = m_tree->GetNextChild(m_tree->GetRootItem(), cookie)) {
        if (m_tree->GetItemText(item) != wxString(system))
            continue;
        if (quantity < 0) {
            m_tree->SelectItem(item);
            return true;
        }
        m_tree->Expand(item);
        wxTreeItemIdValue inner;
        int q = 0;
        for (wxTreeItemId child = m_tree->GetFirstChild(item, inner); child.IsOk();
             child = m_tree->GetNextChild(item, inner), ++q) {
            if (q == quantity) {
                m_tree->SelectItem(child);
                m_tree->EnsureVisible(child);
                return true;
            }
        }
    }
    return false;
}

void UnitSystemConfigDialog::AddSelected()
{
    const int selected = m_available->GetSelection();
    if (!m_editor.HasLists() || selected == wxNOT_FOUND)
        return;
    // The unit comes from the row's client data, not from its position, so the pointer must be
    // read before FillLists clears the rows.
    m_editor.Add(static_cast<const Unit*>(m_available->GetClientData(static_cast<unsigned>(selected))));
    FillLists();
}

void UnitSystemConfigDialog::RemoveSelected()
{
    const int selected = m_offered->GetSelection();
    if (!m_editor.HasLists() || selected == wxNOT_FOUND)
        return;
    m_editor.Remove(selected);
    FillLists();
}

void UnitSystemConfigDialog::MoveSelected(int step)
{
    const int selected = m_offered->GetSelection();
    if (!m_editor.HasLists() || selected == wxNOT_FOUND)
        return;
    // Only the sign of step counts: each call makes one move. A negative result means that nothing
    // moved, and the lists then keep their rows and selection.
    const int moved = step < 0 ? m_editor.MoveUp(selected) : m_editor.MoveDown(selected);
    if (moved < 0)
        return;
    FillLists();
    // Refilling drops the selection, so the unit is selected again at its new row. Pressing the
    // button repeatedly therefore keeps moving the same unit.
    m_offered->SetSelection(moved);
    m_offered->SetFocus();
}

void UnitSystemConfigDialog::DeleteSystem()
{
    // The last system is refused with a message, and the tree stays as it is; after another result
    // it is rebuilt, so no item keeps a pointer to a deleted system.
    if (m_editor.DeleteCurrent() == DeleteRefusal::LastSystem) {
        Ui().MessageBox(GetLanguageString(kTextLastSystem), GetLanguageString(txt::UnitSystemConfiguration),
                        MB_OK | MB_ICONWARNING);
        return;
    }
    FillTree();
}

void UnitSystemConfigDialog::ReleaseSystem()
{
    // The tree is rebuilt afterwards, so its items and labels match the system list that the call
    // leaves behind.
    m_editor.ReleaseCurrent();
    FillTree();
}

void RunUnitManager(wxWindow* parent)
{
    // The dialog lives on the stack: ShowModal returns once it is closed, and it is destroyed with
    // its widgets on return.
    UnitManagerDialog dialog(parent);
    dialog.ShowModal();
}

void RunUnitSystemConfig(wxWindow* parent)
{
    UnitSystemConfigDialog dialog(parent);
    dialog.ShowModal();
}

} // namespace unitsui
