#pragma once
// The persons register window: a tree of person types and persons beside the person form. It edits
// the register in memory (the register file is written when the program ends).

#include "gridforms/model/GridForm.h"
#include "ui/registers/model/HeaderForms.h"

#include <wx/dialog.h>

class CommonDb;
class GridFormWindow;
struct RunContext;
class wxTreeCtrl;

namespace registersui
{

class PersonsRegisterDialog : public wxDialog, public GridOwner
{
  public:
    // The form is the context's program folder's; the places are looked up in its catalogue.
    PersonsRegisterDialog(wxWindow* parent, const RunContext& context);

    wxTreeCtrl* Tree() { return m_tree; }
    GridFormWindow* Form() { return m_form; }
    // The register index of the current person (-1: none).
    int Current() const { return m_current; }
    // Selects the tree item of register person index.
    bool SelectPerson(int index);
    void NewPerson();
    void DeleteSelected();
    void OnGridEvent(CGridWnd& grid, int code, GridCell* cell) override;

  private:
    void BuildTree();
    void ShowCurrent();
    int SelectedPerson() const;

    wxTreeCtrl* m_tree = nullptr;
    GridFormWindow* m_form = nullptr;
    int m_current = -1;
    bool m_building = false;
    bool m_formLoaded = false;
    CommonDb& m_db;
};

void RunPersonsRegister(wxWindow* parent, const RunContext& context);

} // namespace registersui
