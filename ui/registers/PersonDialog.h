#pragma once
// The person dialog: one person or firm of the persons register in the form
// "Data/Gui/PersonDlg.xml"; OK stores it into its register entry (or a new one) and writes the
// register file, the delete button removes its entry.

#include "gridforms/model/GridForm.h"
#include "ui/registers/model/HeaderForms.h"

#include <wx/dialog.h>

class CommonDb;
class GridFormWindow;
struct RunContext;

namespace registersui
{

// The dialog's result when the person was deleted from the register.
constexpr int kPersonDeleted = 7;

class PersonDialog : public wxDialog, public GridOwner
{
  public:
    // person is edited in place and belongs to the caller; the form is the context's program
    // folder's and the places are looked up in its catalogue.
    PersonDialog(wxWindow* parent, PersonData& person, const RunContext& context);

    GridFormWindow* Form() { return m_form; }
    // The register entry of the person (null for a person the register does not hold).
    const PersonData* Entry() const { return m_entry; }
    void OnGridEvent(CGridWnd& grid, int code, GridCell* cell) override;

    // The buttons, as a click runs them.
    void Store();
    void Delete();

  private:

    CommonDb& m_db;
    PersonData& m_person;
    PersonData* m_entry = nullptr;
    GridFormWindow* m_form = nullptr;
};

} // namespace registersui
