/*
 * Shows the quote of one sub-project in a modal grid window and lets the user edit, regenerate and
 * export it. The rows, sums and edit rules sit in m_model; the code here copies the model's grid
 * rows into wxGrid cells, hands the user's edits to the model and shows what comes back. Changes
 * to the set of rows end in FillGrid, which refills the model and rebuilds the grid, while a cell
 * edit only rewrites texts and totals. The model counts grid rows from 1 and wxGrid from 0, so
 * indexes shift by one at the border. RunQuoteDialog calls Open first, because Open may generate
 * the rows or turn the showing down.
 */
#include "ui/quote/QuoteDialog.h"
#include "ui/frame/model/WindowContext.h"

#include "calc/drivers/Discipline.h"
#include "core/FilePaths.h"
#include "core/texts/Cancel.h"
#include "core/texts/DXFExport.h"
#include "core/texts/DeleteRows.h"
#include "core/texts/Discount1.h"
#include "core/texts/Discount2.h"
#include "core/texts/Discount3.h"
#include "core/texts/FileWasNotWritten.h"
#include "core/texts/FileWritten.h"
#include "core/texts/GroupTable.h"
#include "core/texts/ModifyRow.h"
#include "core/texts/New_908.h"
#include "core/texts/Notes.h"
#include "core/texts/OK.h"
#include "core/texts/OfferLeftLayout.h"
#include "core/texts/ProjectHasChangedRegenerate.h"
#include "core/texts/Quote.h"
#include "core/texts/Refresh.h"
#include "core/texts/Regenerate.h"
#include "core/texts/Replace.h"
#include "core/texts/SelectExactlyOneRow.h"
#include "core/texts/SpecialPiece.h"
#include "core/texts/TableSpreadsheet.h"
#include "core/texts/Total_1662.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/ValueIsRequired.h"
#include "reports/quote/QuoteKeys.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/PopUpPrompt.h"
#include "ui/frame/model/CommandRecords.h"
#include "ui/frame/model/CommandRegistry.h"

#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/UiServices.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteRegeneration.h"
#include "ui/filter/CatalogFilterDialog.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dc.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

namespace quoteui
{

namespace
{

wxString T(int id)
{
    return wxString(GetLanguageString(id));
}

// Takes the colour as 0xRRGGBB: 0x0040A0 gives red 0, green 64, blue 160. The integer constructor
// of wxColour expects the bytes the other way round, so the parts are split here.
wxColour Rgb(uint32_t rgb)
{
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// "File scritto: %s" and "Il file non e' stato scritto: %s".
constexpr int kTextFileWritten = txt::FileWritten;
constexpr int kTextFileNotWritten = txt::FileWasNotWritten;
// "Tabella (foglio di calcolo)": the quote as a spreadsheet.
constexpr int kTextSheet = txt::TableSpreadsheet;

const wxColour kWhite(255, 255, 255);
// Background of a discount field whose text the model refused; UpdateTotals switches between this
// and white.
const wxColour kRefused(255, 200, 200);

// The push button that stands across columns 1 to 8 of a group row.
class GroupButtonRenderer : public wxGridCellRenderer
{
  public:
    // The cell is filled with its background first, since the button is drawn one pixel smaller on
    // each side and would leave the old border showing. The selection is ignored: a selected group
    // row keeps the same button.
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override
    {
        (void)isSelected;
        dc.SetBrush(wxBrush(attr.GetBackgroundColour()));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        wxRect button = rect;
        button.Deflate(1);
        wxRendererNative::Get().DrawPushButton(&grid, dc, button, 0);
        dc.SetFont(attr.GetFont());
        dc.SetTextForeground(*wxBLACK);
        wxRect text = button;
        text.Deflate(6, 0);
        dc.DrawLabel(grid.GetCellValue(row, col), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
    // The 16 pixels of extra width cover the margins Draw takes, 2 × 1 for the button and 2 × 6
    // for the text, and leave 2 spare.
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override
    {
        dc.SetFont(attr.GetFont());
        const wxSize size = dc.GetTextExtent(grid.GetCellValue(row, col));
        return wxSize(size.x + 16, size.y + 6);
    }
    wxGridCellRenderer* Clone() const override { return new GroupButtonRenderer; }
};

// Success and completion are two answers: the return value is the generation's own result, while
// completed comes from its report.
bool DefaultGenerate(SolarDoc& sub, bool& completed)
{
    quote::QuoteRunReport report;
    const bool ok = quote::GeneraPreventivo(sub, WindowContext(), nullptr, L"OFFER_DESIGN", &report);
    completed = report.completed;
    return ok;
}

// The main frame's DXF export, run as its menu command runs it: the command's handler with the
// frame's context and the document it shows. Empty where this program has bound no handler to the
// command (a test's window, a build without it): the window then offers no DXF.
std::function<void()> FrameDxfExport()
{
    // Looked up now only to decide whether there is anything to offer.
    const RegisteredCommand* bound = FrameCommandRegistry().Find(cmd::ExportDxf);
    if (!bound || !bound->run)
        return {};
    return [] {
        // Looked up again at each run, so the call uses the binding, frame and document of that
        // moment and not those of the time the window was built. If the command or the frame is
        // gone, nothing happens.
        const RegisteredCommand* command = FrameCommandRegistry().Find(cmd::ExportDxf);
        MainFrame* frame = MainFrame::Instance();
        if (command && command->run && frame)
            command->run(frame->Context().WithDocument(CurrentDoc()));
    };
}

// The note goes in as the starting text and comes back edited; the result tells whether the caller
// may store it.
bool DefaultPromptNote(wxWindow* parent, std::wstring& note)
{
    return RunPopUpPrompt(parent, (T(txt::Refresh) + wxT(" : ") + T(txt::Notes)).ToStdWstring(),
                          T(txt::Notes).ToStdWstring(), note);
}

} // namespace

QuoteDialog::QuoteDialog(wxWindow* parent, SolarDoc& sub, QuoteDialogHooks hooks)
    : wxDialog(parent, wxID_ANY, T(txt::Quote), wxDefaultPosition, wxSize(1180, 660),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_sub(sub), m_hooks(std::move(hooks)), m_model(sub)
{
    // Defaults fill only the hooks the caller left unset. This must come before BuildControls,
    // which reads exportDxf to decide on the DXF button.
    if (!m_hooks.generate)
        m_hooks.generate = DefaultGenerate;
    if (!m_hooks.promptNote)
        m_hooks.promptNote = DefaultPromptNote;
    // The default may itself be empty, so exportDxf is tested again before it is used, unlike the
    // other two hooks, which are set from here on.
    if (!m_hooks.exportDxf)
        m_hooks.exportDxf = FrameDxfExport();
    BuildControls();
    SetupGridColumns();
}

QuoteDialog::~QuoteDialog() = default;

// Creates the controls, then hides what this installation or project cannot use, then measures the
// window, and binds the grid events last. The dialog, as parent, owns the child windows, so the
// raw pointers need no delete.
void QuoteDialog::BuildControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_grid = new wxGrid(this, 1184, wxDefaultPosition, wxSize(1000, 430));
    // One column more than kColumnCount: column 0 is the coloured marker that carries the row's
    // tip, and the quote's own columns start at 1.
    m_grid->CreateGrid(0, kColumnCount + 1);
    top->Add(m_grid, 1, wxEXPAND | wxALL, 6);
    m_findingsText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_findingsText->SetForegroundColour(*wxRED);
    m_findingsText->Hide();
    top->Add(m_findingsText, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    // What making the quote again from the design did with the user's edits of its rows.
    m_editsText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_editsText->SetForegroundColour(wxColour(0, 64, 160));
    m_editsText->Hide();
    top->Add(m_editsText, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // Two rows of seven give 14 places for the 13 buttons below; a list of more than 14 needs a
    // larger grid here.
    auto* buttons = new wxFlexGridSizer(2, 7, 4, 4);
    struct ButtonDef {
        int id;
        int text;
        const char* art;
    };
    const ButtonDef defs[] = {
        {ID_QUOTE_DELETE, txt::DeleteRows, wxART_DELETE},
        {ID_QUOTE_SPECIAL, txt::SpecialPiece, wxART_TIP},
        {ID_QUOTE_MODIFY, txt::ModifyRow, wxART_EDIT},
        {ID_QUOTE_CATALOGUE, txt::New_908, wxART_FIND},
        {ID_QUOTE_REPLACE, txt::Replace, wxART_FIND_AND_REPLACE},
        {ID_QUOTE_NOTE, txt::Notes, wxART_INFORMATION},
        {ID_QUOTE_REBUILD, txt::Refresh, wxART_REDO},
        {ID_QUOTE_REGENERATE, txt::Regenerate, wxART_EXECUTABLE_FILE},
        {ID_QUOTE_OFFER, txt::Quote, wxART_PRINT},
        {ID_QUOTE_OFFER_SX, txt::OfferLeftLayout, wxART_PRINT},
        {ID_QUOTE_HTML, kTextSheet, wxART_REPORT_VIEW},
        {ID_QUOTE_HTML_GROUPS, txt::GroupTable, wxART_LIST_VIEW},
        {ID_QUOTE_DXF, txt::DXFExport, wxART_FILE_SAVE_AS},
    };
    for (const ButtonDef& def : defs) {
        auto* button = new wxButton(this, def.id, T(def.text));
        button->SetBitmap(wxArtProvider::GetBitmap(def.art, wxART_BUTTON));
        buttons->Add(button, 0, wxEXPAND);
        // All these buttons arrive in OnCommand, told apart by id. A new entry in defs also needs
        // a case there, otherwise its click does nothing.
        Bind(wxEVT_BUTTON, &QuoteDialog::OnCommand, this, def.id);
        if (def.id == ID_QUOTE_OFFER)
            m_offerButton = button;
        if (def.id == ID_QUOTE_HTML_GROUPS)
            m_groupsButton = button;
        if (def.id == ID_QUOTE_DXF)
            m_dxfButton = button;
        // The left layout is offered only where its template folder is installed; GenerateRtf is
        // given that folder's name.
        if (def.id == ID_QUOTE_OFFER_SX && !PathExists(AppFolder() + L"Data/Relaz_Offer/OfferSX"))
            button->Hide();
    }
    bottom->Add(buttons, 1, wxALL, 6);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, 4, 4);
    const int labels[3] = {txt::Discount1, txt::Discount2, txt::Discount3};
    // The ids do not rise with the discount level: level 1 has 1077 and level 2 has 1076. Go by
    // the array index, which is also what the model is given.
    const int ids[3] = {1077, 1076, 1078};
    for (int i = 0; i < 3; ++i) {
        fields->Add(new wxStaticText(this, 1161 + i, T(labels[i])), 0, wxALIGN_CENTER_VERTICAL);
        m_discount[static_cast<size_t>(i)] =
            new wxTextCtrl(this, ids[i], wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_RIGHT);
        fields->Add(m_discount[static_cast<size_t>(i)], 0);
        // Runs at each keystroke, so the totals follow half-typed values too. ChangeValue sends no
        // such event, which is why Open fills the fields with it.
        m_discount[static_cast<size_t>(i)]->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateTotals(); });
        // The model is told before the first key arrives that a new edit of this discount begins.
        // The event is skipped on so that the text control still gets its own focus handling.
        m_discount[static_cast<size_t>(i)]->Bind(wxEVT_SET_FOCUS, [this, i](wxFocusEvent& event) {
            m_model.BeginDiscountEdit(i);
            event.Skip();
        });
    }
    fields->Add(new wxStaticText(this, 1160, T(txt::Total_1662)), 0, wxALIGN_CENTER_VERTICAL);
    m_total = new wxTextCtrl(this, 1075, wxEmptyString, wxDefaultPosition, wxSize(110, -1), wxTE_RIGHT | wxTE_READONLY);
    fields->Add(m_total, 0);
    right->Add(fields, 0, wxALL, 4);
    m_totalsText = new wxStaticText(this, 1169, wxEmptyString, wxDefaultPosition, wxSize(240, 60));
    right->Add(m_totalsText, 0, wxALL | wxEXPAND, 4);
    m_refusalText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_refusalText->SetForegroundColour(*wxRED);
    m_refusalText->Hide();
    // Where the last offer or sheet was written.
    m_outputText = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxST_ELLIPSIZE_MIDDLE);
    auto* closeRow = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, ID_QUOTE_CLOSE, T(txt::OK));
    // Nothing is stored on closing: edits reach the model as they are made, and OK only sets the
    // return code.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, ID_QUOTE_CLOSE);
    closeRow->Add(ok, 0, wxRIGHT, 4);
    closeRow->Add(new wxButton(this, wxID_CANCEL, T(txt::Cancel)), 0);
    right->Add(closeRow, 0, wxALIGN_RIGHT | wxALL, 4);
    bottom->Add(right, 0, wxEXPAND);
    top->Add(bottom, 0, wxEXPAND);
    top->Add(m_refusalText, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(m_outputText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(top);
    Layout();

    // The Enter key outside the grid marks the document modified and keeps the dialog open.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // The char hook sees a key before the focused control does, so Enter can be caught here
        // before it presses a button.
        const int key = event.GetKeyCode();
        wxWindow* focus = wxWindow::FindFocus();
        bool inGrid = false;
        // A cell editor is a descendant of the grid and not the grid itself, so the whole chain of
        // parents is searched. Enter inside the grid must pass on to end the cell edit.
        for (wxWindow* w = focus; w; w = w->GetParent())
            inGrid = inGrid || w == m_grid;
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !inGrid) {
            m_model.MarkModified();
            // What the discount fields hold now is what the user settled on.
            for (int i = 0; i < 3; ++i)
                m_model.BeginDiscountEdit(i);
            // Returning without Skip swallows the key, which is what keeps the dialog open.
            return;
        }
        event.Skip();
    });

    // Both start hidden: FillGrid shows the groups button once the model has groups, and the DXF
    // button depends on the test that follows.
    m_groupsButton->Hide();
    m_dxfButton->Hide();
    if (m_hooks.exportDxf) {
        // The discipline is that of the document's current sub-project, not of m_sub; without a
        // document, a current sub-project or a known discipline the button stays hidden.
        TovraDoc* doc = CurrentDoc();
        const Discipline* discipline =
            doc && doc->currentSubDoc ? DisciplineOfType(doc->currentSubDoc->typeKey) : nullptr;
        if (discipline && discipline->quoteExportsDxf)
            m_dxfButton->Show();
    }
    // Without the template folder OfferDX the offer button drops the menu of template folders.
    if (!PathExists(AppFolder() + L"Data/Relaz_Offer/OfferDX")) {
        m_templateItems = TemplateMenu(ListTemplateFolders());
        // With neither OfferDX nor another template folder there is nothing to write an offer
        // from, so the button goes. Otherwise m_templateMenu exists, and OnCommand takes its
        // existence as the sign to drop the menu.
        if (m_templateItems.empty()) {
            m_offerButton->Hide();
        } else {
            m_templateMenu = std::make_unique<wxMenu>();
            for (const TemplateMenuItem& item : m_templateItems) {
                m_templateMenu->Append(item.command, wxString(item.folder));
                Bind(wxEVT_MENU, &QuoteDialog::OnTemplateMenu, this, item.command);
            }
        }
    }

    UpdateButtons();
    // Measured after the buttons above were shown or hidden, because hidden ones take no room in
    // the sizer.
    KeepControlsWhole();

    // Makes up for a column fit that OnSize put off during an edit. It is deferred because the
    // editor is still closing when this event comes, and the conditions are tested again because
    // another cell may have been opened, or the fit done, in the meantime.
    m_grid->Bind(wxEVT_GRID_EDITOR_HIDDEN, [this](wxGridEvent& event) {
        event.Skip();
        if (m_fitAfterEdit)
            CallAfter([this] {
                if (m_fitAfterEdit && !m_grid->IsCellEditControlShown()) {
                    FitColumns();
                    m_grid->ForceRefresh();
                }
            });
    });
    // The changing event comes before the grid takes the new text and can be vetoed; the changed
    // event comes after it.
    m_grid->Bind(wxEVT_GRID_CELL_CHANGING, &QuoteDialog::OnCellChanging, this);
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, &QuoteDialog::OnCellChanged, this);
    m_grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &QuoteDialog::OnCellLeftClick, this);
    // Mouse moves over the cells go to the grid's inner window, so a binding on the grid itself
    // would not see them.
    m_grid->GetGridWindow()->Bind(wxEVT_MOTION, &QuoteDialog::OnGridMotion, this);
    Bind(wxEVT_SIZE, &QuoteDialog::OnSize, this);
}

// Sets the grid's fixed behaviour, the headers and the configured column widths. A width list is
// taken only when it has an entry for each column, the marker and the two hidden ones included,
// and a sum above zero; otherwise a log line is written and FitColumns works from the contents.
void QuoteDialog::SetupGridColumns()
{
    m_colFractionsValid = false;
    m_colFractions.clear();
    m_grid->BeginBatch();
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    m_grid->DisableDragRowSize();
    m_grid->DisableDragColMove();
    m_grid->SetRowLabelSize(0);
    m_grid->SetDefaultCellBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const std::wstring widths = ConfigVars().Get(L"offerColWidth", L"");
    if (!widths.empty()) {
        ParseFloatList(widths, m_colFractions);
        if (m_colFractions.size() == static_cast<size_t>(kColumnCount + 1)) {
            float sum = 0;
            for (float f : m_colFractions)
                sum += f;
            // Dividing by the sum turns entries in any unit into shares: 5 in a list summing to 20
            // becomes 0.25. The test also keeps a zero sum out of the division.
            if (sum > 0) {
                for (float& f : m_colFractions)
                    f /= sum;
                // FitColumns goes by this flag and not by the list, since a list of the wrong
                // length stays in m_colFractions.
                m_colFractionsValid = true;
            } else {
                WriteLogText(L"CDlgPreventivo::InitPreventivo - Config:offerColWidth TOT == 0");
            }
        } else {
            WriteLogText(L"CDlgPreventivo::InitPreventivo - Config:offerColWidth COUNT != " +
                         FormatInt(kColumnCount + 1));
        }
    }
    for (int col = 0; col <= kColumnCount; ++col)
        m_grid->SetColLabelValue(col, col == 0 ? wxString() : T(kHeaderTextIds[static_cast<size_t>(col)]));
    m_grid->HideCol(kColEmpty);
    m_grid->HideCol(kColPriceList);
    m_grid->EndBatch();
}

// Loads the stored discounts and decides which rows to show. It returns false only when the user
// cancels the question about an outdated quote; the caller must then not show the window.
bool QuoteDialog::Open()
{
    // While this is set UpdateTotals returns at once, so no totals are worked out from half-loaded
    // discounts. FillGrid computes them once at the end.
    m_opening = true;
    const std::array<std::wstring, 3> stored = m_model.StoredDiscounts();
    for (int i = 0; i < 3; ++i)
        m_discount[static_cast<size_t>(i)]->ChangeValue(wxString(stored[static_cast<size_t>(i)]));
    m_opening = false;
    // The quote was just made again with its design (a flue system's): what became of the edits.
    ShowEditsNote(m_sub.quoteEditsNote);
    // Cleared once it is on show, so the next opening does not repeat it.
    m_sub.quoteEditsNote.clear();
    // A quote without rows is generated without asking, as there are no rows to lose.
    if (m_sub.quoteRows.empty()) {
        Regenerate();
        return true;
    }
    if (m_sub.quoteOutdated) {
        const int answer = Ui().MessageBox(GetLanguageString(txt::ProjectHasChangedRegenerate),
                                           GetLanguageString(txt::Quote), MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancelled: no quote is shown, and the quote stays out of date until the user decides.
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            Regenerate();
            return true;
        }
    }
    // Reached with a current quote or after the answer No: the stored rows are shown as they are,
    // and quoteOutdated is not changed here.
    FillGrid(false);
    return true;
}

// Rebuilds the grid from the model; keep is handed on to the model's Fill. It is needed after any
// change to the set of rows, since cell positions and group rows may all have moved.
void QuoteDialog::FillGrid(bool keep)
{
    // Holds back the cell and click handlers, so that what the code writes into cells is not taken
    // for an edit by the user.
    m_filling = true;
    m_model.Fill(keep);
    // The opened cells are remembered by grid row number, which means nothing after the rebuild;
    // ShowRow makes these cells read-only again as well.
    m_openedCells.clear();
    m_grid->BeginBatch();
    if (m_grid->GetNumberRows() > 0)
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    m_grid->AppendRows(m_model.GridRowCount());
    for (int r = 1; r <= m_model.GridRowCount(); ++r)
        ShowRow(r);
    m_groupsButton->Show(!m_model.Groups().empty());
    const std::wstring findings = m_model.FindingsText();
    m_findingsText->SetLabel(wxString(findings));
    // Wrap puts line breaks into the label it finds, so it must follow SetLabel. The 400 pixels
    // keep a narrow grid from breaking the text into slivers.
    m_findingsText->Wrap(std::max(400, m_grid->GetSize().GetWidth()));
    m_findingsText->Show(!findings.empty());
    UpdateButtons();
    FitColumns();
    m_grid->EndBatch();
    KeepControlsWhole();
    Layout();
    UpdateTotals();
    // New grid rows start visible, so the rows of closed groups have to be hidden after each
    // rebuild.
    ShowGroupRows();
    m_filling = false;
}

void QuoteDialog::UpdateButtons()
{
    // The commands on the quote's rows and the outputs that write them cannot act on a quote
    // without rows; a new item from the catalogue and regenerating the quote can.
    const bool rows = !m_sub.quoteRows.empty();
    for (int id : {ID_QUOTE_DELETE, ID_QUOTE_SPECIAL, ID_QUOTE_MODIFY, ID_QUOTE_REPLACE, ID_QUOTE_NOTE,
                   ID_QUOTE_REBUILD, ID_QUOTE_OFFER, ID_QUOTE_OFFER_SX, ID_QUOTE_HTML, ID_QUOTE_HTML_GROUPS})
        if (wxWindow* button = FindWindow(id))
            button->Enable(rows);
}

// Sets the smallest size at which the sizer's contents fit and only ever enlarges the window: at
// 1180 × 660 with a needed 1240 × 600 it becomes 1240 × 660, so a size the user chose is not cut
// back.
void QuoteDialog::KeepControlsWhole()
{
    if (!GetSizer())
        return;
    const wxSize least = GetSizer()->ComputeFittingWindowSize(this);
    SetMinSize(least);
    const wxSize now = GetSize();
    if (now.x < least.x || now.y < least.y)
        SetSize(wxSize(std::max(now.x, least.x), std::max(now.y, least.y)));
}

// Sets texts, fonts, colours, spans and edit rights of one row, counted from 1. Cells start
// read-only and the branches below open the few the user may change.
void QuoteDialog::ShowRow(int gridRow)
{
    const QuoteGridRow& row = m_model.Rows()[static_cast<size_t>(gridRow - 1)];
    const int wr = gridRow - 1;
    const wxFont normal = m_grid->GetDefaultCellFont();
    wxFont bold = normal;
    bold.MakeBold();
    for (int col = 0; col <= kColumnCount; ++col) {
        m_grid->SetCellSize(wr, col, 1, 1);
        // The grid takes over the renderer and releases it, so it must not be deleted or kept
        // here.
        m_grid->SetCellRenderer(wr, col, new wxGridCellStringRenderer);
        m_grid->SetCellValue(wr, col, wxString(row.cells[static_cast<size_t>(col)]));
        m_grid->SetCellFont(wr, col, row.isGroup ? bold : normal);
        m_grid->SetCellTextColour(wr, col, *wxBLACK);
        m_grid->SetReadOnly(wr, col, true);
        int align = wxALIGN_LEFT;
        if (col == 0 || col == kColUm)
            align = wxALIGN_CENTRE;
        else if (col >= kColQty)
            align = wxALIGN_RIGHT;
        m_grid->SetCellAlignment(wr, col, align, wxALIGN_CENTRE);
    }
    if (row.isGroup) {
        for (int col = 0; col <= kColumnCount; ++col)
            m_grid->SetCellBackgroundColour(wr, col, Rgb(kColourGroup));
        // The code cell is stretched up to the price: with code in column 1 and price in column 8
        // that is 8 - 1 + 1 = 8 columns. The button's text is therefore the value of the code
        // cell.
        m_grid->SetCellSize(wr, kColCode, 1, kColPrice - kColCode + 1);
        m_grid->SetCellRenderer(wr, kColCode, new GroupButtonRenderer);
        // The discount is the one cell of a group row that can be edited; FieldOfCell maps it to
        // DISCOUNT_LEVEL1.
        m_grid->SetReadOnly(wr, kColDiscount, false);
        for (int col : {kColListAmount, kColDiscount, kColAmount})
            m_grid->SetCellTextColour(wr, col, *wxWHITE);
        m_grid->SetRowSize(wr, std::max(20, m_grid->GetDefaultRowSize()));
    } else {
        for (int col = 1; col <= kColumnCount; ++col)
            m_grid->SetCellBackgroundColour(wr, col, Rgb(kColourLocked));
        for (int col : {kColQty, kColDiscount}) {
            m_grid->SetCellBackgroundColour(wr, col, kWhite);
            m_grid->SetReadOnly(wr, col, false);
        }
        if (row.unknownPrice || row.priceRefused)
            m_grid->SetCellTextColour(wr, kColPrice, *wxRED);
        if (row.quantityFailed || row.quantityRefused)
            m_grid->SetCellTextColour(wr, kColQty, *wxRED);
    }
    // Comes last because the group branch has just painted column 0 in the group colour.
    m_grid->SetCellBackgroundColour(wr, 0, Rgb(row.headerColour));
}

// Rewrites only the texts and the marker colour. Unlike ShowRow it leaves spans, edit rights and
// backgrounds alone, so cells opened by SetSpecialPiece stay open.
void QuoteDialog::UpdateCellsOfRow(int gridRow)
{
    if (gridRow < 1 || gridRow > m_model.GridRowCount())
        return;
    const QuoteGridRow& row = m_model.Rows()[static_cast<size_t>(gridRow - 1)];
    for (int col = 0; col <= kColumnCount; ++col)
        m_grid->SetCellValue(gridRow - 1, col, wxString(row.cells[static_cast<size_t>(col)]));
    m_grid->SetCellBackgroundColour(gridRow - 1, 0, Rgb(row.headerColour));
    m_grid->RefreshBlock(gridRow - 1, 0, gridRow - 1, kColumnCount);
}

// Rows of closed groups are hidden, not removed, so a row number still means the same row in the
// grid and in the model.
void QuoteDialog::ShowGroupRows()
{
    m_grid->BeginBatch();
    for (int r = 1; r <= m_model.GridRowCount(); ++r) {
        if (m_model.IsRowShown(r))
            m_grid->ShowRow(r - 1);
        else
            m_grid->HideRow(r - 1);
    }
    m_grid->EndBatch();
}

// Sizes the visible columns to the grid's client width, either by the configured shares or from
// the contents. It clears the request for a later fit, since this is that fit.
void QuoteDialog::FitColumns()
{
    m_fitAfterEdit = false;
    m_grid->AutoSizeColumns(false);
    // Hidden again because the automatic sizing gives all columns a width, which would bring these
    // two back.
    m_grid->HideCol(kColEmpty);
    m_grid->HideCol(kColPriceList);
    const int w = m_grid->GetClientSize().x;
    // Kept so that OnSize can tell a real change of width from a repeated size event.
    m_fittedWidth = w;
    if (m_colFractionsValid) {
        // 20 pixels are held back from the shared width: a share of 0.25 in a grid of 1020 gives
        // 0.25 × 1000 = 250.
        for (int col = 0; col <= kColumnCount; ++col)
            if (col != kColEmpty && col != kColPriceList)
                m_grid->SetColSize(col, static_cast<int>(m_colFractions[static_cast<size_t>(col)] * (w - 20)));
        return;
    }
    int sum = 0;
    int shown = 0;
    for (int col = 0; col <= kColumnCount; ++col) {
        if (col == kColEmpty || col == kColPriceList)
            continue;
        sum += m_grid->GetColSize(col);
        ++shown;
    }
    // Room left over is spread over the columns; a lack of room is taken from the description,
    // so the amounts always stay readable.
    const int extra = (w - 25 - sum) / shown;
    // With w = 1000 and ten columns summing to 900, extra is 75 / 10 = 7, and the 5 pixels left
    // over stay empty. With a sum of 1095 it is -12, and the description alone gives up the whole
    // 120, though never going below 80.
    if (extra >= 0) {
        for (int col = 0; col <= kColumnCount; ++col)
            if (col != kColEmpty && col != kColPriceList)
                m_grid->SetColSize(col, m_grid->GetColSize(col) + extra);
    } else {
        m_grid->SetColSize(kColDesc, std::max(80, m_grid->GetColSize(kColDesc) + (w - 25 - sum)));
    }
}

void QuoteDialog::OnSize(wxSizeEvent& event)
{
    // Skipped on so the dialog still lays out its sizer; the fit is deferred until that is done,
    // when the grid has its new width.
    event.Skip();
    if (m_grid && m_model.GridRowCount() > 0)
        CallAfter([this] {
            // The window is told its size again when the first cell editor appears in it; only a
            // grid of another width has its columns fitted anew, and never under a digit being
            // typed: the fit would end the edit and the next digit would start a new one.
            if (m_grid->GetClientSize().x == m_fittedWidth)
                return;
            if (m_grid->IsCellEditControlShown()) {
                // The handler of the closing cell editor picks this up and does the fit then.
                m_fitAfterEdit = true;
                return;
            }
            FitColumns();
            m_grid->ForceRefresh();
        });
}

// Hands the three discount texts to the model and shows the result. The answer is kept in m_totals
// because ShowRefusal needs its refusal text later, also when it is called after a cell edit.
void QuoteDialog::UpdateTotals()
{
    if (m_opening)
        return;
    std::array<std::wstring, 3> texts;
    for (size_t i = 0; i < 3; ++i)
        texts[i] = m_discount[i]->GetValue().ToStdWstring();
    m_totals = m_model.UpdateTotals(texts);
    m_totalsText->SetLabel(wxString(m_totals.text));
    // A total reached with a discount outside -100 to 100 % is no figure to show.
    m_total->ChangeValue(m_totals.billable ? wxString(money::CentsText(m_totals.total)) : wxString());
    for (size_t i = 0; i < 3; ++i) {
        m_discount[i]->SetBackgroundColour(m_totals.refused[i] ? kRefused : kWhite);
        m_discount[i]->Refresh();
    }
    ShowRefusal();
}

// Shows or hides the line saying why an input was refused. It does nothing when text and
// visibility already match, which spares a new layout at each keystroke.
void QuoteDialog::ShowRefusal()
{
    const std::wstring text = m_model.ShownRefusal(m_totals.refusal);
    if (wxString(text) == m_refusalText->GetLabelText() && m_refusalText->IsShown() == !text.empty())
        return;
    // SetLabelText takes an ampersand literally instead of as a shortcut mark, and GetLabelText
    // above undoes this, so the comparison holds for such texts too.
    m_refusalText->SetLabelText(wxString(text));
    m_refusalText->Show(!text.empty());
    Layout();
}

// Names the row field behind a cell, or gives an empty text when the cell takes no edit. Quantity
// and discount of an item are always open; code, manufacturer, description and price count only
// after SetSpecialPiece has recorded that very cell.
std::wstring QuoteDialog::FieldOfCell(int gridRow, int col) const
{
    if (gridRow < 1 || gridRow > m_model.GridRowCount())
        return L"";
    const QuoteGridRow& row = m_model.Rows()[static_cast<size_t>(gridRow - 1)];
    if (row.isGroup)
        return col == kColDiscount ? L"DISCOUNT_LEVEL1" : L"";
    if (col == kColQty)
        return L"QTY";
    if (col == kColDiscount)
        return L"DISCOUNT";
    for (const auto& opened : m_openedCells) {
        if (opened.first != gridRow || opened.second != col)
            continue;
        switch (col) {
        case kColCode:
            return L"CODE";
        case kColManufacturer:
            return L"MANUFACTURER";
        case kColDesc:
            return L"DESC";
        case kColPrice:
            return L"PRICE";
        default:
            return L"";
        }
    }
    return L"";
}

// Offers the new text to the model before the grid accepts it. A refused value is vetoed, so the
// cell keeps its old text. An ignored one is let through, and OnCellChanged then overwrites it
// with what the model holds.
void QuoteDialog::OnCellChanging(wxGridEvent& event)
{
    if (m_filling)
        return;
    const int r = event.GetRow() + 1;
    const std::wstring field = FieldOfCell(r, event.GetCol());
    const std::wstring value = event.GetString().ToStdWstring();
    EditResult result = EditResult::Ignored;
    if (field == L"DISCOUNT_LEVEL1")
        result = m_model.EditGroupDiscount(m_model.Rows()[static_cast<size_t>(r - 1)].group, value);
    else if (!field.empty())
        result = m_model.EditItemCell(r, field, value);
    if (result == EditResult::Refused) {
        wxBell();
        event.Veto();
    }
    // Said at once, refused or not: a stored edit takes back what an earlier refusal said.
    CallAfter([this] { ShowRefusal(); });
}

// The rewrite is deferred so that it runs after the grid has finished with the edited cell. It
// covers all rows because a single edit can alter group sums, and a group discount can alter the
// items.
void QuoteDialog::OnCellChanged(wxGridEvent& event)
{
    if (m_filling)
        return;
    // The cells show what the row now holds (numbers in their format), the group rows their new
    // sums and the totals the new amounts.
    CallAfter([this] {
        for (int r = 1; r <= m_model.GridRowCount(); ++r)
            UpdateCellsOfRow(r);
        UpdateTotals();
    });
    event.Skip();
}

void QuoteDialog::OnCellLeftClick(wxGridEvent& event)
{
    event.Skip();
    if (m_filling)
        return;
    const int r = event.GetRow() + 1;
    if (r < 1 || r > m_model.GridRowCount())
        return;
    const QuoteGridRow& row = m_model.Rows()[static_cast<size_t>(r - 1)];
    // Only clicks on the span drawn as a button open or close the group; the marker, the discount
    // and the amounts do not.
    if (row.isGroup && event.GetCol() >= kColCode && event.GetCol() <= kColPrice) {
        m_model.ToggleGroup(row.group);
        ShowGroupRows();
    }
}

// Shows the marker cell's tip, such as it is, while the mouse is over column 0, and takes it away
// elsewhere.
void QuoteDialog::OnGridMotion(wxMouseEvent& event)
{
    event.Skip();
    // The mouse position is relative to the visible part, while YToRow and XToCol count from the
    // grid's origin. Outside the cells they return -1, hence the lower bound on row. Here row
    // counts from 0 and indexes Rows() directly.
    const wxPoint pos = m_grid->CalcUnscrolledPosition(event.GetPosition());
    const int row = m_grid->YToRow(pos.y);
    const int col = m_grid->XToCol(pos.x);
    wxWindow* window = m_grid->GetGridWindow();
    if (col == 0 && row >= 0 && row < m_model.GridRowCount() && !m_model.Rows()[static_cast<size_t>(row)].tip.empty()) {
        const wxString tip(m_model.Rows()[static_cast<size_t>(row)].tip);
        // Set only when the text differs, so the tip is not restarted at each small movement.
        if (window->GetToolTipText() != tip)
            window->SetToolTip(tip);
    } else if (window->GetToolTip()) {
        window->UnsetToolTip();
    }
}

// Returns the selected rows counted from 1: a block over grid rows 2 to 4 gives 3, 4 and 5.
// Without a selection the cursor's row stands in, so the commands also work on the row the user
// last clicked; the list is empty only when neither exists.
std::vector<int> QuoteDialog::SelectedGridRows() const
{
    std::vector<int> rows;
    for (const wxGridBlockCoords& block : m_grid->GetSelectedBlocks())
        for (int r = block.GetTopRow(); r <= block.GetBottomRow(); ++r)
            if (r >= 0 && r < m_model.GridRowCount())
                rows.push_back(r + 1);
    if (rows.empty()) {
        const int r = m_grid->GetGridCursorRow();
        if (r >= 0 && r < m_model.GridRowCount())
            rows.push_back(r + 1);
    }
    return rows;
}

// Takes rows counted from 1, as SelectedGridRows returns them, and puts the cursor on the first
// one's quantity, ready for typing.
void QuoteDialog::SelectGridRows(const std::vector<int>& rows)
{
    m_grid->ClearSelection();
    for (int r : rows)
        m_grid->SelectRow(r - 1, true);
    if (!rows.empty())
        m_grid->SetGridCursor(rows.front() - 1, kColQty);
}

// Changes the model only; the grid shows the new row after the next FillGrid.
int QuoteDialog::InsertOfferRow(const Vars& row)
{
    return m_model.InsertOfferRow(row);
}

// Like InsertOfferRow this leaves the grid behind the model, so a caller must refill it, as
// DeleteCommand does.
void QuoteDialog::DeleteSelectedRows()
{
    m_model.DeleteRows(SelectedGridRows());
}

// Makes the quote again from the project while carrying the user's edits over, and tells what
// became of them. The document is marked modified whatever the generation returns, and the refill
// is needed because the grid still holds the former rows.
void QuoteDialog::Regenerate()
{
    quote::CarriedEdits carried;
    {
        wxBusyCursor wait;
        RegenerateKeepingEdits(m_sub, m_hooks.generate, &carried);
        m_model.MarkModified();
    }
    ShowEditsNote(quote::CarriedEditsText(carried));
    FillGrid(false);
}

void QuoteDialog::ShowEditsNote(const std::wstring& text)
{
    m_editsText->SetLabel(wxString(text));
    m_editsText->Wrap(std::max(400, GetClientSize().x - 20));
    m_editsText->Show(!text.empty());
    Layout();
}

void QuoteDialog::DeleteCommand()
{
    if (SelectedGridRows().empty()) {
        Ui().MessageBox(GetLanguageString(txt::ValueIsRequired), GetLanguageString(txt::Tovra3D), MB_OK);
        return;
    }
    DeleteSelectedRows();
    FillGrid(false);
}

// Opens further cells of exactly one row for editing. With special set these are manufacturer,
// description and price; without it the code as well. The model may turn the row down, and then
// nothing is opened.
void QuoteDialog::SetSpecialPiece(bool special)
{
    const std::vector<int> rows = SelectedGridRows();
    if (rows.size() != 1) {
        Ui().MessageBox(GetLanguageString(txt::SelectExactlyOneRow), GetLanguageString(txt::Tovra3D), MB_OK);
        return;
    }
    const int r = rows.front();
    if (!m_model.SetSpecialPiece(r, special))
        return;
    std::vector<int> cols = {kColManufacturer, kColDesc, kColPrice};
    if (!special)
        cols.insert(cols.begin(), kColCode);
    for (int col : cols) {
        m_grid->SetReadOnly(r - 1, col, false);
        m_grid->SetCellBackgroundColour(r - 1, col, kWhite);
        // Lifting the read-only state is not enough: FieldOfCell finds a field only for cells in
        // this list, and without the entry the edit would be ignored. Both last until the next
        // FillGrid.
        m_openedCells.emplace_back(r, col);
    }
    UpdateCellsOfRow(r);
}

void QuoteDialog::EditNote()
{
    const std::vector<int> rows = SelectedGridRows();
    if (rows.size() != 1) {
        Ui().MessageBox(GetLanguageString(txt::SelectExactlyOneRow), GetLanguageString(txt::Tovra3D), MB_OK);
        return;
    }
    const int r = rows.front();
    Vars* row = m_model.FindRowVars(r);
    if (!row)
        return;
    // The prompt starts from the stored note, and the row is written only when the prompt is
    // confirmed.
    std::wstring note = row->Get(keys::kPrevNote, L"");
    if (m_hooks.promptNote(this, note))
        m_model.SetNote(r, note);
    UpdateCellsOfRow(r);
}

// Runs the catalogue filter, which gets this dialog as the receiver of its rows. When replacing,
// BeginReplace supplies the rows being replaced and EndReplace must follow in any case, being told
// whether something was inserted. It comes before FillGrid so the grid is built from the final
// rows.
void QuoteDialog::CatalogueSearch(bool replace)
{
    const std::vector<int> rows = SelectedGridRows();
    if (replace && rows.empty()) {
        Ui().MessageBox(GetLanguageString(txt::ValueIsRequired), GetLanguageString(txt::Tovra3D), MB_OK);
        return;
    }
    VarsArray replaced;
    if (replace)
        replaced = m_model.BeginReplace(rows);
    const int inserted = filterui::RunCatalogFilter(this, *this, replace ? &replaced : nullptr);
    if (replace)
        m_model.EndReplace(inserted > 0);
    if (inserted > 0)
        FillGrid(true);
}

int QuoteDialog::ExportExcel(bool groupsOnly)
{
    if (m_sub.quoteRows.empty())
        return 0;
    // The sheet is written from the model, so the model is filled afresh from the quote rows
    // first.
    FillGrid(true);
    std::wstring path, error;
    const int count = ExportQuoteSheet(m_model, groupsOnly, &path, &error);
    ShowOutcome(path, error);
    return count;
}

bool QuoteDialog::GenerateRtf(const std::wstring& templateName)
{
    FillGrid(true);
    std::wstring path, error;
    bool written = false;
    {
        // The inner block ends the busy cursor before ShowOutcome, which may open a message box
        // that waits for the user.
        wxBusyCursor wait;
        written = GenerateOffer(m_model, templateName, nullptr, &path, &error);
    }
    ShowOutcome(path, error);
    return written;
}

// A written path takes precedence over an error text; when both are empty nothing is said. The
// label may shorten a long path in the middle, so the tooltip holds it whole.
void QuoteDialog::ShowOutcome(const std::wstring& path, const std::wstring& error)
{
    if (!path.empty()) {
        m_lastOutput = path;
        m_outputText->SetLabel(wxString(FormatLanguageText(GetLanguageString(kTextFileWritten), {path})));
        m_outputText->SetToolTip(wxString(path));
        Layout();
    } else if (!error.empty()) {
        Ui().MessageBox(FormatLanguageText(GetLanguageString(kTextFileNotWritten), {error}),
                        GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONERROR);
    }
}

void QuoteDialog::OnTemplateMenu(wxCommandEvent& event)
{
    // Turns the menu command back into the folder name it was built from, which serves as the
    // template name.
    for (const TemplateMenuItem& item : m_templateItems)
        if (item.command == event.GetId())
            GenerateRtf(item.folder);
}

void QuoteDialog::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_QUOTE_REGENERATE:
        Regenerate();
        break;
    case ID_QUOTE_DELETE:
        DeleteCommand();
        break;
    case ID_QUOTE_SPECIAL:
        SetSpecialPiece(true);
        break;
    case ID_QUOTE_MODIFY:
        SetSpecialPiece(false);
        break;
    case ID_QUOTE_NOTE:
        EditNote();
        break;
    case ID_QUOTE_CATALOGUE:
        CatalogueSearch(false);
        break;
    case ID_QUOTE_REPLACE:
        CatalogueSearch(true);
        break;
    case ID_QUOTE_REBUILD:
        FillGrid(true);
        break;
    case ID_QUOTE_HTML:
        ExportExcel(false);
        break;
    case ID_QUOTE_HTML_GROUPS:
        ExportExcel(true);
        break;
    case ID_QUOTE_OFFER:
        // The menu drops from the button's lower left corner; the button is a direct child of the
        // dialog, so its position is already in the coordinates PopupMenu expects.
        if (m_templateMenu)
            PopupMenu(m_templateMenu.get(), m_offerButton->GetPosition() + wxPoint(0, m_offerButton->GetSize().y));
        else
            GenerateRtf(L"OfferDX");
        break;
    case ID_QUOTE_OFFER_SX:
        GenerateRtf(L"OfferSX");
        break;
    case ID_QUOTE_DXF:
        if (m_hooks.exportDxf)
            m_hooks.exportDxf();
        break;
    default:
        break;
    }
}

// Returns the dialog's end code, or wxID_CANCEL without showing the window when the user cancelled
// the question in Open, so both ways of cancelling look the same to the caller.
int RunQuoteDialog(wxWindow* parent, SolarDoc& sub, QuoteDialogHooks hooks)
{
    QuoteDialog dialog(parent, sub, std::move(hooks));
    if (!dialog.Open())
        return wxID_CANCEL;
    return dialog.ShowModal();
}

} // namespace quoteui
