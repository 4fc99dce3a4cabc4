/*
 * Edits one person in a grid form and carries the result to two places: the caller's record and
 * the entry in the persons register. The constructor looks the entry up by the person's name and
 * fills the form; Store reads the form into a copy, writes the register and only then updates the
 * caller's record. Delete removes the entry after a confirmation. Both keep the dialog open when
 * the register file is reported as damaged, and the modal result tells the caller which of them
 * happened.
 */
#include "ui/registers/PersonDialog.h"

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/UiServices.h"
#include "core/texts/Cancel.h"
#include "core/texts/Delete.h"
#include "core/texts/DeletePersonFromRegister.h"
#include "core/texts/OK.h"
#include "core/texts/Person.h"
#include "core/texts/PersonsRegister.h"
#include "core/texts/PersonsRegisterFileCannot.h"
#include "document/project/RunContext.h"
#include "gridforms/wx/GridFormWindow.h"
#include "ui/registers/model/PersonForm.h"
#include "ui/registers/model/PersonKeys.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace registersui
{

namespace
{

constexpr int kTextRegisterDamaged = txt::PersonsRegisterFileCannot;

wxString T(int id)
{
    return wxString(GetLanguageString(id));
}

// Gives the zero-based position of line in a newline-separated list, or -1. Because start may
// equal the list's size, the empty text after a final newline counts as a line: in "A\nB\n", "B"
// is 1 and an empty line is 2.
int IndexOfLine(const std::wstring& list, const std::wstring& line)
{
    size_t start = 0;
    for (int i = 0; start <= list.size(); ++i) {
        const size_t end = list.find(L'\n', start);
        if (list.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start) == line)
            return i;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return -1;
}

} // namespace

PersonDialog::PersonDialog(wxWindow* parent, PersonData& person, const RunContext& context)
    : wxDialog(parent, wxID_ANY, T(txt::Person), wxDefaultPosition, wxSize(520, 470),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_db(context.db), m_person(person)
{
    // Looked up by the name the person has on opening, so a name changed in the form still goes to
    // the same entry. Null means the register has nobody of that name, and the delete button is
    // then hidden.
    m_entry = FindPersonByName(ThePersonsRegister(), person.ragioneSociale);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_form = new GridFormWindow(this, 1091, wxDefaultPosition, wxSize(500, 380));
    top->Add(m_form, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* remove = new wxButton(this, wxID_DELETE, T(txt::Delete));
    buttons->Add(remove, 0);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, T(txt::OK)), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, T(txt::Cancel)), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(top);
    Layout();
    // The handler does not skip the event, so wxDialog's own OK handling does not run and Store
    // alone decides whether the dialog closes.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Store(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Delete(); }, wxID_DELETE);
    if (!m_entry)
        remove->Hide();

    CGridWnd& form = m_form->Form();
    if (!m_form->LoadXml(context.appFolder + L"Data/Gui/PersonDlg.xml"))
        return;
    form.owner = this;
    // Showing a person changes nothing: no event reaches the dialog while the form is filled.
    ShowPersonForm(form, person, m_db);
    m_form->Sync();
}

void PersonDialog::OnGridEvent(CGridWnd& grid, int code, GridCell* cell)
{
    if (!cell || code < 1 || code > 5)
        return;
    // A chosen state or province changes the lists of the place cells that depend on it; Sync then
    // brings the window in line with the form.
    FollowPlaceChoice(grid, PersonPlaceCells(), cell->attributes.texts[GridAttributes::kId], m_db);
    m_form->Sync();
}

void PersonDialog::Store()
{
    CGridWnd& form = m_form->Form();
    const std::wstring types = PersonTypeList();
    // Starting from a copy keeps whatever ReadPerson does not set, and leaves the caller's record
    // untouched if the write below fails.
    PersonData read = m_person;
    ReadPerson(read, [&](const std::wstring& id) {
        // The type cell shows a text but the person keeps its position in the type list: the
        // second line is stored as "1", and a text not in the list as "0".
        if (id == keys::kTypeAnag)
            return std::to_wstring(std::max(0, IndexOfLine(types, form.GetValue(id))));
        return form.FindCell(id) ? form.GetValue(id) : std::wstring();
    });
    const RegisterWrite written = StorePerson(ThePersonsRegister(), m_entry, read, PersonsRegisterPath());
    if (written == RegisterWrite::DamagedFile) {
        Ui().MessageBox(GetLanguageString(kTextRegisterDamaged) + L"\n" + PersonsRegisterPath(),
                        GetLanguageString(txt::PersonsRegister), MB_OK | MB_ICONERROR);
        return;
    }
    m_person.Assign(read);
    EndModal(wxID_OK);
}

void PersonDialog::Delete()
{
    if (!m_entry) {
        EndModal(wxID_OK);
        return;
    }
    if (Ui().MessageBox(GetLanguageString(txt::DeletePersonFromRegister), GetLanguageString(txt::PersonsRegister),
                        MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) {
        EndModal(wxID_OK);
        return;
    }
    if (DeletePerson(ThePersonsRegister(), m_entry, PersonsRegisterPath()) == RegisterWrite::DamagedFile) {
        Ui().MessageBox(GetLanguageString(kTextRegisterDamaged) + L"\n" + PersonsRegisterPath(),
                        GetLanguageString(txt::PersonsRegister), MB_OK | MB_ICONERROR);
        return;
    }
    // The entry no longer exists, so the pointer must not outlive it. The caller's own record is
    // not changed here.
    m_entry = nullptr;
    EndModal(kPersonDeleted);
}

} // namespace registersui
