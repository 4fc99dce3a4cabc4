#pragma once
// The calculation wizard's window: a dialog with a book of pages (one grid form, its picture and
// the wizard logo each), the wizard buttons, the two calculation buttons and the check box that
// applies a page to every item of its type. The rules live in WizardSheet and WizardPage; this
// class shows them and hands the user's actions back.

#include "calcui/wizard/model/WizardModel.h"
#include "ui/frame/FormPage.h"

#include <wx/dialog.h>

#include <functional>
#include <vector>

class SolarObject;
class GridFormWindow;
class wxButton;
class wxCheckBox;
class wxSimplebook;
class wxStaticBitmap;
class wxStaticText;

// Control ids of the sheet's own controls.
enum : int {
    kIdCopyCheck = 1186,
    kIdCalculate = 1187,
    kIdCalcQuote = 1188,
};

class WizardDialog : public wxDialog
{
  public:
    WizardDialog(wxWindow* parent, const wxString& caption, WizardSheet& sheet);
    ~WizardDialog() override;

    // After Finish of a calculation wizard: run the calculation and open its results
    // (WizardSheet::ShowCalcResult) before the dialog ends.
    void SetCalculateOnFinish(bool on) { m_calculateOnFinish = on; }
    // Called with the end code when a dialog shown without ShowModal ends (tests, modeless use).
    std::function<void(int code)> onEnd;

    // Shows the start page; false when the sheet has no pages (the dialog is then not shown).
    bool StartPages();
    // ShowModal when the sheet has pages; kWizardCancel without showing anything otherwise.
    int RunModal();

    // The wizard buttons' actions (what a click does).
    bool GoNext();
    bool GoBack();
    bool Finish();
    void CancelWizard();

    int CurrentIndex() const { return m_current; }
    WizardPage* CurrentPage();
    GridFormWindow* CurrentGrid();
    int EndCode() const { return m_endCode; }
    wxButton* BackButton() const { return m_back; }
    wxButton* NextButton() const { return m_next; }
    wxButton* FinishButton() const { return m_finish; }
    wxCheckBox* CopyCheck() const { return m_check; }
    wxStaticText* StatusLine() const { return m_status; }
    wxStaticText* TitleLine() const { return m_title; }

  private:
    struct PageWindow {
        wxWindow* panel = nullptr;
        GridFormWindow* grid = nullptr;
        wxStaticBitmap* picture = nullptr;
        bool ready = false;
        bool empty = false;
    };

    // Makes the page window on first use, activates the page and applies what it asks; passes
    // over pages that ask for it in the direction of travel (+1 or -1).
    bool showPage(int index, int direction);
    void applyActivation(const PageActivation& a);
    void endWith(int code);
    void refreshStatus();
    bool calcButton(int code);

    void onBack(wxCommandEvent&);
    void onNext(wxCommandEvent&);
    void onFinish(wxCommandEvent&);
    void onCancel(wxCommandEvent&);
    void onCalculate(wxCommandEvent&);
    void onCalcQuote(wxCommandEvent&);
    void onClose(wxCloseEvent&);
    void onIdle(wxIdleEvent&);

    WizardSheet& m_sheet;
    wxString m_caption;
    wxSimplebook* m_book = nullptr;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_status = nullptr;
    wxButton* m_back = nullptr;
    wxButton* m_next = nullptr;
    wxButton* m_finish = nullptr;
    wxButton* m_cancel = nullptr;
    wxButton* m_calc = nullptr;
    wxButton* m_calcQuote = nullptr;
    wxCheckBox* m_check = nullptr;
    std::vector<PageWindow> m_pages;
    int m_current = -1;
    int m_endCode = 0;
    bool m_calculateOnFinish = false;
    bool m_ended = false;
    std::wstring m_shownStatus;
};

// The calculation wizard of a sub-project (the panel's calculation item): pages of every item,
// Finish runs the calculation and opens its results. Returns the end code.
int RunCalculationWizard(wxWindow* parent, SolarDoc& sub, int mode);

// One form page in the wizard's single-form mode, over the main frame: what the commands of the
// folders below ask through AskFormPage (the DXF export's options, an item's properties).
FormPageEnd AskWizardFormPage(SolarDoc& sub, SolarObject* item, Vars& vars, const std::wstring& page,
                              const std::wstring& title);

// The sub-project's own information form: the wizard in its project-information mode on the
// project variables, over parent; its end code (kWizardCancel when the form has no page).
int RunInformationForm(wxWindow* parent, SolarDoc& sub);

// The wizard of one placed item ("Wizard CALCOLO"): the documents' calculation wizard
// (DocumentServices::calcWizard), given them by the program's composition root.
void RunObjectWizard(SolarDoc& sub, SolarObject* item);
