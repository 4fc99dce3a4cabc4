/*
 * Shows the persons register as a tree beside a form and writes each edit straight into the
 * register entry. m_current, an index into the register, links the two: tree selections set it,
 * ShowCurrent shows the person it names, and OnGridEvent stores cell changes there. Since tree
 * items hold indices too, BuildTree has to follow every change in the register's size or order,
 * and also a change of name or type. m_building keeps the selections made during a rebuild from
 * being taken for the user's.
 */
#include "ui/registers/PersonsRegisterDialog.h"

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/texts/DeletePerson.h"
#include "core/texts/NewPerson.h"
#include "core/texts/OK.h"
#include "core/texts/Person.h"
#include "document/project/RunContext.h"
#include "gridforms/wx/GridFormWindow.h"
#include "ui/registers/model/PersonForm.h"
#include "ui/registers/model/PersonKeys.h"

#include <wx/button.h>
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

// Links a tree item to a person by register index. An erased entry shifts the indices behind it,
// so these items are valid only until the next deletion.
class PersonItem : public wxTreeItemData
{
  public:
    explicit PersonItem(int index) : index(index) {}
    int index;
};

// Gives the zero-based position of line in a newline-separated list, with 0 also standing for not
// found. In "A\nB", "B" starts at 2, runs to the end of the text and gives 1.
int LineIndex(const std::wstring& list, const std::wstring& line)
{
    size_t start = 0;
    for (int i = 0; start < list.size(); ++i) {
        const size_t end = list.find(L'\n', start);
        if (list.substr(start, end - start) == line)
            return i;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return 0;
}

} // namespace

PersonsRegisterDialog::PersonsRegisterDialog(wxWindow* parent, const RunContext& context)
    : wxDialog(parent, wxID_ANY, T(txt::Person), wxDefaultPosition, wxSize(820, 480),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_db(context.db)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    m_tree = new wxTreeCtrl(this, 1004, wxDefaultPosition, wxSize(260, 380),
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
    body->Add(m_tree, 0, wxEXPAND | wxALL, 6);
    m_form = new GridFormWindow(this, 1060, wxDefaultPosition, wxSize(520, 380));
    body->Add(m_form, 1, wxEXPAND | wxALL, 6);
    top->Add(body, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, 1077, T(txt::NewPerson)), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, 1078, T(txt::DeletePerson)), 0);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, T(txt::OK)), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(top);
    Layout();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { NewPerson(); }, 1077);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); }, 1078);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) {
        if (m_building)
            return;
        // An edit still open in the form belongs to the person it was begun on.
        if (m_form->IsCellEditControlEnabled())
            m_form->DisableCellEditControl();
        // Set only after the open editor is closed: the edit's event may still arrive then, and
        // OnGridEvent writes to the person at m_current.
        m_current = SelectedPerson();
        ShowCurrent();
    });

    // If the form cannot be loaded, the tree stays empty and the form gets no owner, and
    // m_formLoaded stops ShowCurrent from filling it later.
    m_formLoaded = m_form->LoadXml(context.appFolder + L"Data/Gui/PersonDlg.xml");
    if (!m_formLoaded)
        return;
    m_form->Form().owner = this;
    BuildTree();
    // Nobody is current yet, so the form stays out of sight until a person is selected.
    m_form->Hide();
}

// Gives -1 both without a selection and for a folder, which carries no PersonItem.
int PersonsRegisterDialog::SelectedPerson() const
{
    const wxTreeItemId item = m_tree->GetSelection();
    if (!item.IsOk())
        return -1;
    auto* data = dynamic_cast<PersonItem*>(m_tree->GetItemData(item));
    return data ? data->index : -1;
}

// Rebuilds the tree from the flat entry list, where parent is the position of an earlier entry or
// negative for the top level. An entry with a person index takes its label from the register, the
// others from the language texts. The item of m_current is selected again, but the form is not
// refreshed; callers that need this call ShowCurrent.
void PersonsRegisterDialog::BuildTree()
{
    m_building = true;
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot(wxT(""));
    std::vector<wxTreeItemId> items;
    const PersonsRegister& reg = ThePersonsRegister();
    for (const RegisterTreeEntry& entry : BuildRegisterTree(reg)) {
        const wxTreeItemId parent = entry.parent < 0 ? root : items[static_cast<size_t>(entry.parent)];
        const wxString text =
            entry.person >= 0 ? wxString(reg[static_cast<size_t>(entry.person)].ragioneSociale) : T(entry.textId);
        const wxTreeItemId item =
            m_tree->AppendItem(parent, text, -1, -1, entry.person >= 0 ? new PersonItem(entry.person) : nullptr);
        items.push_back(item);
        if (entry.person >= 0 && entry.person == m_current) {
            m_tree->SelectItem(item);
            m_tree->SetFocusedItem(item);
        }
    }
    // Expanded last, because an item without children cannot be opened. The second bound covers a
    // tree of fewer entries.
    for (int folder = 0; folder < 6 && folder < static_cast<int>(items.size()); ++folder)
        m_tree->Expand(items[static_cast<size_t>(folder)]);
    m_building = false;
}

void PersonsRegisterDialog::ShowCurrent()
{
    if (!m_formLoaded)
        return;
    PersonsRegister& reg = ThePersonsRegister();
    // A selected folder gives -1, which hides the form instead of leaving the former person on
    // view.
    if (m_current < 0 || m_current >= static_cast<int>(reg.size())) {
        m_form->Hide();
        return;
    }
    // Showing a person changes nothing in it, and nothing of the person shown before stays.
    ShowPersonForm(m_form->Form(), reg[static_cast<size_t>(m_current)], m_db);
    m_form->Sync();
    m_form->Show();
    Layout();
}

// BuildTree selects the item for index if the tree has one. Reading the selection back turns an
// index without an item into -1, so the form is hidden and the result is false.
bool PersonsRegisterDialog::SelectPerson(int index)
{
    m_current = index;
    BuildTree();
    m_current = SelectedPerson();
    ShowCurrent();
    return m_current == index;
}

void PersonsRegisterDialog::NewPerson()
{
    PersonsRegister& reg = ThePersonsRegister();
    AddEmptyPerson(reg);
    // Relies on the new person being the last entry: with four persons before, the new one has
    // index 3 + 1 = 4.
    m_current = static_cast<int>(reg.size()) - 1;
    BuildTree();
    ShowCurrent();
}

void PersonsRegisterDialog::DeleteSelected()
{
    const int selected = SelectedPerson();
    PersonsRegister& reg = ThePersonsRegister();
    if (selected < 0 || selected >= static_cast<int>(reg.size()))
        return;
    // The selected entry itself, not the first one of the same name.
    reg.erase(reg.begin() + selected);
    // The old index would now mean the next person: after erasing index 2, the former 3 is found
    // at 2. The rebuild also renews the indices held by the tree items.
    m_current = -1;
    BuildTree();
    m_form->Hide();
}

void PersonsRegisterDialog::OnGridEvent(CGridWnd& grid, int code, GridCell* cell)
{
    if (!cell || code < 1 || code > 5)
        return;
    const std::wstring id = cell->attributes.texts[GridAttributes::kId];
    const bool placeChanged = FollowPlaceChoice(grid, PersonPlaceCells(), id, m_db);
    PersonsRegister& reg = ThePersonsRegister();
    // The place lists follow the choice even without a current person; only the storing below
    // needs one.
    if (m_current < 0 || m_current >= static_cast<int>(reg.size()))
        return;
    PersonData& person = reg[static_cast<size_t>(m_current)];
    // A new state or province chose the first province or town: the person takes what it shows.
    if (placeChanged)
        for (const std::wstring& place : {PersonPlaceCells().province, PersonPlaceCells().town})
            StorePersonCell(person, place, grid.GetValue(place));
    const std::wstring value = grid.GetValue(id);
    if (id == keys::kTypeAnag) {
        // The person keeps the type's position as text, so the third line of the list is stored as
        // "2". The tree is rebuilt because it groups persons by type.
        StorePersonCell(person, id, std::to_wstring(LineIndex(PersonTypeList(), value)));
        BuildTree();
    } else if (StorePersonCell(person, id, value) && id == L"ragsocAnag") {
        BuildTree();
    }
    m_form->Sync();
}

void RunPersonsRegister(wxWindow* parent, const RunContext& context)
{
    PersonsRegisterDialog dialog(parent, context);
    dialog.ShowModal();
}

} // namespace registersui
