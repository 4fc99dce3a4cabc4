#pragma once
// The quote dialog: the priced quote of one sub-project in a grid grouped by first level, with
// quantity, price, discount and group-discount cells, three cascade discounts on the total and the
// commands that regenerate, delete, replace, mark and annotate rows and write the HTML tables and
// the RTF offer. The rows are edited in place: nothing is copied or written back on closing.

#include "ui/filter/model/CatalogFilterModel.h"
#include "ui/quote/model/QuoteModel.h"
#include "ui/quote/model/QuoteOutputs.h"

#include <wx/dialog.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class SolarDoc;
class wxButton;
class wxGrid;
class wxGridEvent;
class wxMenu;
class wxStaticText;
class wxTextCtrl;

namespace quoteui
{

// Command ids (the buttons of the dialog).
enum QuoteCommand : int {
    ID_QUOTE_DELETE = 1150,
    ID_QUOTE_SPECIAL = 1151,
    ID_QUOTE_CATALOGUE = 1152,
    ID_QUOTE_MODIFY = 1153,
    ID_QUOTE_NOTE = 1154,
    ID_QUOTE_OFFER = 1157,
    ID_QUOTE_REGENERATE = 1158,
    ID_QUOTE_HTML = 1159,
    ID_QUOTE_HTML_GROUPS = 1163,
    ID_QUOTE_OFFER_SX = 1164,
    ID_QUOTE_DXF = 1166,
    ID_QUOTE_REPLACE = 1167,
    ID_QUOTE_REBUILD = 1168,
    ID_QUOTE_CLOSE = 1185,
};

// What the dialog needs from the program around it.
struct QuoteDialogHooks {
    // The quote generation of the design: true when the run completed (default: the catalogue's
    // rule group "OFFER_DESIGN" on the design of the current document).
    std::function<bool(SolarDoc&, bool& completed)> generate;
    // The main frame's DXF export, which writes the developed sheet of a duct or the 2-D drawing of
    // a flue system (default: the handler the program bound to the frame's command, run with the
    // frame's context and the document it shows, whichever place opened the window). The DXF button
    // is shown only with it, and only for a discipline whose quote offers it (quoteExportsDxf).
    std::function<void()> exportDxf;
    // Asks for a row's note; false when cancelled (default: a text entry dialog).
    std::function<bool(wxWindow*, std::wstring& note)> promptNote;
};

class QuoteDialog : public wxDialog, public filterui::QuoteRowSink
{
  public:
    QuoteDialog(wxWindow* parent, SolarDoc& sub, QuoteDialogHooks hooks = {});
    ~QuoteDialog() override;

    // The opening steps: a quote without rows is generated; an out-of-date quote asks whether to
    // regenerate it; else the grid is filled with every group closed. False when the user cancelled
    // the question: the window is not to be shown, and the quote stays out of date.
    bool Open();

    // Rebuilds every grid row from the quote rows and refreshes the totals (keep: the groups keep
    // their open state).
    void FillGrid(bool keep);
    int InsertOfferRow(const Vars& row) override;
    // Removes the rows shown in the selected grid rows (the caller refills).
    void DeleteSelectedRows();

    // The commands, as their buttons run them.
    void Regenerate();
    void DeleteCommand();
    void SetSpecialPiece(bool special);
    void EditNote();
    void CatalogueSearch(bool replace);
    // The quote as a spreadsheet beside the project (groupsOnly: the group rows); the count of
    // quote rows, 0 when there are none (nothing written).
    int ExportExcel(bool groupsOnly);
    // The offer of the template folder beside the project; false when cancelled or not written.
    bool GenerateRtf(const std::wstring& templateName);
    // The file the last offer or sheet was written to ("" before the first).
    const std::wstring& LastOutput() const { return m_lastOutput; }
    wxStaticText* OutputText() { return m_outputText; }

    // The grid rows (1-based, as the model numbers them) that the selection covers: every row of
    // a selected block, else the row of the current cell.
    std::vector<int> SelectedGridRows() const;
    // Selects grid rows (1-based) as a user would.
    void SelectGridRows(const std::vector<int>& rows);

    QuoteModel& Model() { return m_model; }
    wxGrid* Grid() { return m_grid; }
    wxTextCtrl* DiscountField(int i) { return m_discount[static_cast<size_t>(i)]; }
    wxTextCtrl* TotalField() { return m_total; }
    wxStaticText* TotalsText() { return m_totalsText; }
    // The parts the quote could not price or count, named (QuoteModel::FindingsText); hidden when
    // there are none.
    wxStaticText* FindingsText() { return m_findingsText; }
    // Why what was last typed is refused, naming the field (a discount field, a cell); hidden while
    // nothing is.
    wxStaticText* RefusalText() { return m_refusalText; }
    // What the last making of the quote from the design did with the user's edits of its rows (kept
    // on the rows made again, or gone with their items); hidden when it did nothing to any.
    wxStaticText* EditsText() { return m_editsText; }
    const QuoteTotals& LastTotals() const { return m_totals; }
    const std::vector<TemplateMenuItem>& TemplateItems() const { return m_templateItems; }

  private:
    void BuildControls();
    void SetupGridColumns();
    void ShowRow(int gridRow);
    void ShowGroupRows();
    void UpdateCellsOfRow(int gridRow);
    void UpdateTotals();
    void FitColumns();
    // Enables the commands that can act on the quote as it is and disables the others.
    void UpdateButtons();
    // Widens the window to its controls' least size (every button's label whole, in any language).
    void KeepControlsWhole();
    // Says where an output was written (path), or in a message box why it was not (error).
    void ShowOutcome(const std::wstring& path, const std::wstring& error);
    // Shows why the last text typed is refused (the discount fields' and the last cell's), or hides
    // the line when nothing is.
    void ShowRefusal();
    void ShowEditsNote(const std::wstring& text);
    void OnCellChanging(wxGridEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnTemplateMenu(wxCommandEvent& event);
    void OnGridMotion(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    // The quote row field that an edit of column col edits in grid row r ("" for none).
    std::wstring FieldOfCell(int gridRow, int col) const;

    SolarDoc& m_sub;
    QuoteDialogHooks m_hooks;
    QuoteModel m_model;
    QuoteTotals m_totals;
    bool m_opening = false;
    bool m_filling = false;
    bool m_colFractionsValid = false;
    std::vector<float> m_colFractions;
    // Cells opened by the special-piece and modify commands (grid row -> editable columns).
    std::vector<std::pair<int, int>> m_openedCells;
    // The grid's width the columns were last fitted to, and whether a fit waits for the edit under
    // way to end (fitting the columns ends an edit and takes the keyboard back to the grid).
    int m_fittedWidth = -1;
    bool m_fitAfterEdit = false;
    wxGrid* m_grid = nullptr;
    std::array<wxTextCtrl*, 3> m_discount{};
    wxTextCtrl* m_total = nullptr;
    wxStaticText* m_totalsText = nullptr;
    wxStaticText* m_outputText = nullptr;
    wxStaticText* m_findingsText = nullptr;
    wxStaticText* m_refusalText = nullptr;
    wxStaticText* m_editsText = nullptr;
    std::wstring m_lastOutput;
    wxButton* m_offerButton = nullptr;
    wxButton* m_groupsButton = nullptr;
    wxButton* m_dxfButton = nullptr;
    std::unique_ptr<wxMenu> m_templateMenu;
    std::vector<TemplateMenuItem> m_templateItems;
};

// Opens the quote dialog of sub modally.
int RunQuoteDialog(wxWindow* parent, SolarDoc& sub, QuoteDialogHooks hooks = {});

} // namespace quoteui
