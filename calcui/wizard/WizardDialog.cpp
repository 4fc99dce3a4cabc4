/*
 * Shows the pages of a WizardSheet one at a time in a dialog with a title, a status line and a row
 * of buttons. The sheet and its pages hold the data and decide what happens; the dialog builds a
 * page's form on its first visit, activates it and sets the buttons from the PageActivation it
 * returns. Moving on, back or finishing first asks the current page, which may refuse. All ends
 * meet in endWith, which fixes one end code, runs the calculation if asked and closes the dialog.
 * The functions at the end build a sheet for one purpose and run the dialog on it.
 */
#include "calcui/wizard/WizardDialog.h"

#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/texts/ApplyToAllItems.h"
#include "core/texts/Back.h"
#include "core/texts/Calculation.h"
#include "core/texts/CalculationAndQuote.h"
#include "core/texts/Cancel_22523.h"
#include "core/texts/Finish.h"
#include "core/texts/Next.h"
#include "core/texts/PlantDiagramNotFound.h"
#include "core/texts/ProjectInformation.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/ValuesWereCopiedTo.h"
#include "core/texts/WARNING.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/model/PanelModel.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace
{

// The fallback keeps a button from standing without a caption when the language has no text for
// the id.
wxString Text(int id, const wchar_t* fallback)
{
    const std::wstring t = GetLanguageString(id);
    return wxString(t.empty() ? std::wstring(fallback) : t);
}

// A missing or unreadable picture gives an invalid bitmap, not an error, so the wizard also runs
// without its pictures. The PNG handler of wxImage must be registered before the first call.
wxBitmap LoadPicture(const std::wstring& path)
{
    if (path.empty())
        return wxBitmap();
    wxImage image;
    if (!image.LoadFile(wxString(path), wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}

// Columns narrower than the texts of their visible cells (each in the font it is drawn with, cells
// spanning several columns left out) are widened to them, so that the captions of a page are read
// whole; the grid scrolls when the page gets wider than the window.
void WidenToTexts(GridFormWindow* grid)
{
    GridTable& t = grid->Form().Table();
    wxClientDC dc(grid);
    bool widened = false;
    // Column 0 is left as it is, while row 0 is measured with the others below.
    for (int c = 1; c <= t.ColCount() && c < grid->GetNumberCols(); ++c) {
        if (t.IsColHidden(c))
            continue;
        int need = 0;
        for (int r = 0; r <= t.RowCount() && r < grid->GetNumberRows(); ++r) {
            int rows = 1, cols = 1;
            grid->GetCellSize(r, c, &rows, &cols);
            // A text spanning several columns would force its whole width on the first of them.
            if (t.IsRowHidden(r) || cols != 1 || t.Text(r, c).empty())
                continue;
            dc.SetFont(grid->GetCellFont(r, c));
            // Eight pixels are added as a margin: a text 92 wide needs 100, so a column of 80 is
            // widened to 100 and one of 120 keeps its width.
            need = std::max(need, dc.GetTextExtent(wxString(t.Text(r, c))).x + 8);
        }
        if (need > t.ColWidth(c)) {
            t.SetColWidth(c, need);
            widened = true;
        }
    }
    if (widened)
        grid->Sync();
}

} // namespace

// Builds the frame of the dialog with one empty panel per page; the forms come later, in showPage.
// The sheet is kept by reference, so it must outlive the dialog.
WizardDialog::WizardDialog(wxWindow* parent, const wxString& caption, WizardSheet& sheet)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxSize(880, 640),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_sheet(sheet), m_caption(caption)
{
    wxPanel* root = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    m_title = new wxStaticText(root, wxID_ANY, wxString());
    wxFont bold = m_title->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    bold.SetPointSize(bold.GetPointSize() + 2);
    m_title->SetFont(bold);
    header->Add(m_title, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    const wxBitmap logo = LoadPicture(WizardPage::LogoPath());
    if (logo.IsOk())
        header->Add(new wxStaticBitmap(root, 1087, logo), 0, wxALL, 4);
    top->Add(header, 0, wxEXPAND);

    m_book = new wxSimplebook(root, wxID_ANY);
    // m_pages, the panels of the book and the pages of the sheet share one index, which m_current
    // also uses.
    m_pages.resize(sheet.pages.size());
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        wxPanel* panel = new wxPanel(m_book);
        m_pages[i].panel = panel;
        m_book->AddPage(panel, wxString());
    }
    top->Add(m_book, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);

    m_status = new wxStaticText(root, wxID_ANY, wxString());
    m_status->SetForegroundColour(wxColour(170, 30, 30));
    top->Add(m_status, 0, wxEXPAND | wxALL, 6);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_check = new wxCheckBox(root, kIdCopyCheck, Text(txt::ApplyToAllItems, L"Apply to all items of this type"));
    wxFont checkFont = m_check->GetFont();
    checkFont.SetWeight(wxFONTWEIGHT_BOLD);
    m_check->SetFont(checkFont);
    buttons->Add(m_check, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    buttons->AddStretchSpacer();
    m_calcQuote = new wxButton(root, kIdCalcQuote, Text(txt::CalculationAndQuote, L"Calculation and quote"));
    m_calc = new wxButton(root, kIdCalculate, Text(txt::Calculation, L"Calculation"));
    buttons->Add(m_calcQuote, 0, wxRIGHT, 4);
    buttons->Add(m_calc, 0, wxRIGHT, 16);
    m_back = new wxButton(root, wxID_BACKWARD, Text(txt::Back, L"< Back"));
    m_next = new wxButton(root, wxID_FORWARD, Text(txt::Next, L"Next >"));
    m_finish = new wxButton(root, wxID_APPLY, Text(txt::Finish, L"Finish"));
    m_cancel = new wxButton(root, wxID_CANCEL, Text(txt::Cancel_22523, L"Cancel"));
    buttons->Add(m_back, 0, wxRIGHT, 2);
    buttons->Add(m_next, 0, wxRIGHT, 2);
    buttons->Add(m_finish, 0, wxRIGHT, 10);
    buttons->Add(m_cancel, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    root->SetSizer(top);

    // The handlers do not skip their events, so the dialog's standard handling of the Cancel
    // button does not close it past endWith.
    m_back->Bind(wxEVT_BUTTON, &WizardDialog::onBack, this);
    m_next->Bind(wxEVT_BUTTON, &WizardDialog::onNext, this);
    m_finish->Bind(wxEVT_BUTTON, &WizardDialog::onFinish, this);
    m_cancel->Bind(wxEVT_BUTTON, &WizardDialog::onCancel, this);
    m_calc->Bind(wxEVT_BUTTON, &WizardDialog::onCalculate, this);
    m_calcQuote->Bind(wxEVT_BUTTON, &WizardDialog::onCalcQuote, this);
    Bind(wxEVT_CLOSE_WINDOW, &WizardDialog::onClose, this);
    Bind(wxEVT_IDLE, &WizardDialog::onIdle, this);
    // The pages have no plant diagram to show as context help.
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_F1)
            Ui().MessageBox(GetLanguageString(txt::PlantDiagramNotFound), GetLanguageString(txt::WARNING), MB_OK);
        else
            event.Skip();
    });
    // These three stay hidden until a page asks for them in its activation.
    m_calc->Hide();
    m_calcQuote->Hide();
    m_check->Hide();
}

// This body runs before the base class destroys the child windows, so a page never points to a
// grid that is already gone.
WizardDialog::~WizardDialog()
{
    // The page models outlive the windows: forms die with their windows, so no page may keep one.
    for (auto& page : m_sheet.pages)
        page->grid = nullptr;
}

// Null when m_current lies outside the sheet; the callers test for it before they ask the page
// anything.
WizardPage* WizardDialog::CurrentPage()
{
    if (m_current < 0 || m_current >= static_cast<int>(m_sheet.pages.size()))
        return nullptr;
    return m_sheet.pages[static_cast<size_t>(m_current)].get();
}

GridFormWindow* WizardDialog::CurrentGrid()
{
    if (m_current < 0 || m_current >= static_cast<int>(m_pages.size()))
        return nullptr;
    return m_pages[static_cast<size_t>(m_current)].grid;
}

// Clears the end of an earlier run and shows the first page that does not pass itself over. False
// can mean no pages, a page that ended the wizard or no page willing to show; m_ended tells the
// second case from the others.
bool WizardDialog::StartPages()
{
    if (!m_sheet.HasPages())
        return false;
    m_ended = false;
    return showPage(m_sheet.FirstPage(), +1);
}

// A page may end the wizard while the first page is being sought. endWith has then run without a
// modal loop to close, so the stored code is returned and ShowModal must not be entered.
int WizardDialog::RunModal()
{
    if (!m_sheet.HasPages())
        return kWizardCancel;
    if (!StartPages() && m_ended)
        return m_endCode;
    if (m_ended)
        return m_endCode;
    return ShowModal();
}

// Shows the page at index or, when that one passes itself over, the next one in the given
// direction, +1 or -1. With page 2 of 0 to 3 passing, a step on from 1 lands on 3 and a step back
// from 3 lands on 1. True means that a page is showing; false, that the wizard ended or no page
// was left that way.
bool WizardDialog::showPage(int index, int direction)
{
    const int count = static_cast<int>(m_sheet.pages.size());
    // The guard limits the search to count + 1 rounds, besides the test of the index.
    for (int guard = 0; guard <= count && index >= 0 && index < count; ++guard) {
        PageWindow& w = m_pages[static_cast<size_t>(index)];
        WizardPage& page = *m_sheet.pages[static_cast<size_t>(index)];
        // A page is set up once and keeps its form, so going back to it finds the grid as it was
        // left.
        if (!w.ready) {
            w.ready = true;
            auto* sizer = new wxBoxSizer(wxHORIZONTAL);
            w.picture = new wxStaticBitmap(w.panel, 1085, LoadPicture(page.PicturePath()));
            sizer->Add(w.picture, 0, wxALL, 6);
            // The form's column widths are shares of the grid's width when it is loaded: the grid
            // gets its final size first.
            const wxSize area = m_book->GetClientSize();
            const int pictureWidth = w.picture->GetBestSize().GetWidth() + 12;
            // With an area 860 wide and a picture of 300, the picture takes 312 with its borders
            // and the grid gets 860 - 312 - 8 = 540. The lower limit of 200 covers a book that has
            // no useful size yet.
            w.grid = new GridFormWindow(
                w.panel, 1007, wxDefaultPosition,
                wxSize(std::max(200, area.GetWidth() - pictureWidth - 8), std::max(200, area.GetHeight() - 8)));
            sizer->Add(w.grid, 1, wxEXPAND | wxALL, 4);
            w.panel->SetSizer(sizer);
            w.panel->SetSize(area);
            w.panel->Layout();
            // Setup fills the form first; Sync then carries it to the window, so WidenToTexts can
            // measure cells that exist there, and the last Layout comes after the widths are
            // final.
            w.empty = !page.Setup(w.grid->Form());
            w.grid->Sync();
            WidenToTexts(w.grid);
            w.panel->Layout();
        }
        // The page is made current before Activate, so code called from there already finds it
        // through CurrentPage.
        m_current = index;
        m_book->ChangeSelection(static_cast<size_t>(index));
        const PageActivation a = page.Activate(index == 0, index == count - 1);
        // Activate may change the form, also on a later visit when the set-up above is skipped.
        if (w.grid)
            w.grid->Sync();
        applyActivation(a);
        switch (a.navigation) {
        case PageActivation::Show:
        case PageActivation::Stay:
            refreshStatus();
            return true;
        // endWith may already have called onEnd, so nothing more is done with the page here.
        case PageActivation::EndSheet:
            endWith(a.endCode);
            return false;
        // The continue belongs to the loop, not to the switch: the next round tries the
        // neighbouring page.
        case PageActivation::PassOver:
            index += direction;
            continue;
        }
    }
    // Every page in the direction of travel passed itself over: stay on the last one shown.
    refreshStatus();
    return false;
}

void WizardDialog::applyActivation(const PageActivation& a)
{
    m_back->Enable(a.back);
    // Next gives way only to Finish. A page offering neither still shows Next, greyed out by the
    // line below.
    m_next->Show(a.next || !a.finish);
    m_next->Enable(a.next);
    m_finish->Show(a.finish);
    m_calc->Show(a.show1187);
    m_calcQuote->Show(a.show1188);
    m_check->Show(a.checkVisible);
    m_check->SetValue(a.checkChecked);
    // With keepCheckEnabled the box stays enabled or greyed as the page before left it; its
    // visibility and its tick are set regardless.
    if (!a.keepCheckEnabled)
        m_check->Enable(a.checkEnabled);
    m_title->SetLabel(wxString(a.title));
    SetTitle(a.title.empty() ? m_caption : m_caption + wxString(L" - ") + wxString(a.title));
    // Showing or hiding a button does not move its neighbours; the layout of the root panel, which
    // owns the sizer, closes the gaps.
    Layout();
    if (wxWindow* root = m_title->GetParent())
        root->Layout();
}

// Brings title and status line up to date with the current page. It runs at idle time, so it
// compares first and touches the labels only on a change, which avoids flicker and needless
// layouts.
void WizardDialog::refreshStatus()
{
    WizardPage* page = CurrentPage();
    // A recalculation may rename the page (a fluid's fraction typed names it anew).
    if (page && page->title != m_title->GetLabel().ToStdWstring()) {
        m_title->SetLabel(wxString(page->title));
        SetTitle(page->title.empty() ? m_caption : m_caption + wxString(L" - ") + wxString(page->title));
    }
    const std::wstring text = page ? page->status : std::wstring();
    // The text is compared with the stored copy and not with the label, because Wrap puts line
    // breaks into the label and a long text would then look changed each time.
    if (text == m_shownStatus)
        return;
    m_shownStatus = text;
    m_status->SetLabel(wxString(text));
    m_status->Wrap(GetClientSize().GetWidth() - 20);
    if (wxWindow* root = m_status->GetParent())
        root->Layout();
}

void WizardDialog::onIdle(wxIdleEvent& event)
{
    // Pages change their status and title while values are typed, without telling the dialog; idle
    // time is when it looks. Skip lets wxWidgets go on with its own idle work.
    refreshStatus();
    event.Skip();
}

bool WizardDialog::GoNext()
{
    WizardPage* page = CurrentPage();
    if (!page || m_current + 1 >= static_cast<int>(m_sheet.pages.size()))
        return false;
    // The box counts only while it is shown: applyActivation sets its tick even when it is hidden,
    // and a tick the user cannot see must not copy values. A page that refuses stays current, and
    // its status is shown at once.
    if (!page->OnWizardNext(m_check->IsShown() && m_check->GetValue())) {
        refreshStatus();
        return false;
    }
    return showPage(m_current + 1, +1);
}

bool WizardDialog::GoBack()
{
    WizardPage* page = CurrentPage();
    if (!page || m_current == 0)
        return false;
    // Going back also asks the page, which may refuse as it can for Next.
    if (!page->OnWizardBack(m_check->IsShown() && m_check->GetValue())) {
        refreshStatus();
        return false;
    }
    return showPage(m_current - 1, -1);
}

// Ends the wizard with kWizardFinish if the current page agrees; otherwise the page stays and
// shows its status.
bool WizardDialog::Finish()
{
    WizardPage* page = CurrentPage();
    if (!page || !page->OnWizardFinish(m_check->IsShown() && m_check->GetValue())) {
        refreshStatus();
        return false;
    }
    endWith(kWizardFinish);
    return true;
}

// Asks the page just as Finish does but ends with the code of the button. The calculation in
// endWith runs for kWizardFinish alone, so after these codes the next step is up to the caller.
bool WizardDialog::calcButton(int code)
{
    WizardPage* page = CurrentPage();
    if (!page || !page->OnWizardFinish(m_check->IsShown() && m_check->GetValue())) {
        refreshStatus();
        return false;
    }
    endWith(code);
    return true;
}

// The page is not asked here, so a page with refused values cannot keep the wizard open.
void WizardDialog::CancelWizard()
{
    endWith(kWizardCancel);
}

// The single way out of the wizard, whether a button, the window's close box or a page ends it.
// The first call decides and later ones do nothing.
void WizardDialog::endWith(int code)
{
    if (m_ended)
        return;
    // Set before the question and the calculation below, so a second end arriving while these run
    // cannot end the wizard twice.
    m_ended = true;
    m_endCode = code;
    if (code == kWizardFinish && m_calculateOnFinish) {
        // Values copied to other items of a type are confirmed before the calculation uses them.
        if (m_sheet.dataCopied && m_sheet.mode != kModeToQuote &&
            Ui().MessageBox(GetLanguageString(txt::ValuesWereCopiedTo), GetLanguageString(txt::Tovra3D), MB_YESNO) !=
                IDYES) {
            // Answering anything but Yes skips the calculation and turns the end code into a
            // cancel; the wizard closes all the same.
            m_endCode = kWizardCancel;
        } else {
            m_sheet.ShowCalcResult();
        }
    }
    // EndModal may be called only inside a modal loop. Otherwise the dialog is just hidden and
    // onEnd gets the code; destroying the window is left to its owner.
    if (IsModal())
        EndModal(m_endCode);
    else {
        Hide();
        if (onEnd)
            onEnd(m_endCode);
    }
}

void WizardDialog::onBack(wxCommandEvent&)
{
    GoBack();
}

void WizardDialog::onNext(wxCommandEvent&)
{
    GoNext();
}

void WizardDialog::onFinish(wxCommandEvent&)
{
    Finish();
}

void WizardDialog::onCancel(wxCommandEvent&)
{
    CancelWizard();
}

void WizardDialog::onCalculate(wxCommandEvent&)
{
    calcButton(kWizardCalculate);
}

void WizardDialog::onCalcQuote(wxCommandEvent&)
{
    calcButton(kWizardCalcQuote);
}

// The event is not skipped, so the close box takes the same way as Cancel and the default close
// handling does not run.
void WizardDialog::onClose(wxCloseEvent&)
{
    CancelWizard();
}

// Runs the calculation wizard for the sub-project and returns its end code. A sheet with no pages
// to show opens no window; FinishWithoutPages then supplies the result.
int RunCalculationWizard(wxWindow* parent, SolarDoc& sub, int mode)
{
    // The sheet is declared before the dialog and so destroyed after it, as the dialog's
    // destructor still reaches into the pages.
    WizardSheet sheet(mode, &sub, nullptr, nullptr, L"", L"");
    if (!sheet.HasPages())
        return sheet.FinishWithoutPages();
    WizardDialog dialog(parent, Text(txt::Calculation, L"Calculation"), sheet);
    // Of the functions here this one alone has Finish start the calculation.
    dialog.SetCalculateOnFinish(true);
    return dialog.RunModal();
}

// The button panel goes on from the calculation wizard by these end codes.
static_assert(int{kWizardFinish} == int{panelui::kWizardEndFinish} &&
              int{kWizardAutoFinish} == int{panelui::kWizardEndAutoFinish});

// Shows a single named form on the caller's vars. NoPage tells the caller that there was nothing
// to show, which a user closing the form must not be mistaken for; any end code but kWizardFinish
// counts as Closed.
FormPageEnd AskWizardFormPage(SolarDoc& sub, SolarObject* item, Vars& vars, const std::wstring& page,
                              const std::wstring& title)
{
    WizardSheet sheet(kModeSingleForm, &sub, item, &vars, L"", page);
    if (!sheet.HasPages())
        return FormPageEnd::NoPage;
    WizardDialog dialog(MainFrame::Instance(), wxString(title), sheet);
    return dialog.RunModal() == kWizardFinish ? FormPageEnd::Finished : FormPageEnd::Closed;
}

int RunInformationForm(wxWindow* parent, SolarDoc& sub)
{
    // The sheet works on the project's own variables, not on a copy made here.
    WizardSheet sheet(kModeProjectInfo, &sub, nullptr, &sub.projectVars, L"", L"");
    if (!sheet.HasPages())
        return kWizardCancel;
    WizardDialog dialog(parent, wxString(GetLanguageString(txt::ProjectInformation)), sheet);
    return dialog.RunModal();
}

// The end code is dropped, so a caller cannot tell Finish from Cancel.
void RunObjectWizard(SolarDoc& sub, SolarObject* item)
{
    WizardSheet sheet(kModePlain, &sub, item, nullptr, L"", L"");
    if (!sheet.HasPages())
        return;
    WizardDialog dialog(nullptr, wxString(L"Wizard CALCOLO"), sheet);
    dialog.RunModal();
}
