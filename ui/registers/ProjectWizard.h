#pragma once
// The project wizard: three pages (project data, persons, building) of the current document's
// project header, each a grid form under "Data/Gui/". A page is stored into the header when the
// user moves on, back or finishes, and the document is marked modified.

#include "ui/frame/model/WindowContext.h"
#include "gridforms/model/GridForm.h"
#include "ui/registers/model/HeaderForms.h"

#include <wx/wizard.h>

#include <functional>
#include <vector>

class GridFormWindow;
class TovraDoc;

namespace registersui
{

class ProjectWizard;

class ProjectWizardPage : public wxWizardPageSimple, public GridOwner
{
  public:
    ProjectWizardPage(ProjectWizard* wizard, int kind);

    int Kind() const { return m_kind; }
    GridFormWindow* Form() { return m_form; }
    // Writes the page's cells into the header and marks the document modified.
    void StorePage();
    // Edits the person of a role with the person dialog (the persons page's buttons).
    void EditPerson(const PersonRole& role);
    void SetActive(bool active) { m_active = active; }
    void OnGridEvent(CGridWnd& grid, int code, GridCell* cell) override;

    // Shares the form's width among its columns (called when the form is sized).
    void FitColumns();

  private:
    void Fill();
    std::wstring PersonList(int type) const;

    ProjectWizard* m_wizard;
    int m_kind;
    GridFormWindow* m_form = nullptr;
    bool m_active = false;
    int m_fittedWidth = 0;
    // What the cells read once the page was filled (PageValues).
    std::vector<std::wstring> m_filled;
};

class ProjectWizard : public wxWizard
{
  public:
    // Without a document the wizard has no pages.
    ProjectWizard(wxWindow* parent, TovraDoc* doc);

    TovraDoc* Document() { return m_doc; }
    ProjectWizardPage* Page(int kind)
    {
        return kind >= 0 && kind < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(kind)] : nullptr;
    }
    // Runs the wizard from its first page; true when it was finished.
    bool Run();

    // How the person dialog is run for a person (tests replace it); returns wxID_OK,
    // kPersonDeleted or wxID_CANCEL.
    std::function<int(wxWindow*, PersonData&)> runPersonDialog;
    // The catalogue the pages' lists read and the folder of their forms and pictures.
    RunContext context = WindowContext();

  private:
    TovraDoc* m_doc;
    std::vector<ProjectWizardPage*> m_pages;
};

// Opens the project wizard on doc, the document whose button panel asked (nothing without one).
void RunProjectWizard(wxWindow* parent, TovraDoc* doc);

} // namespace registersui
