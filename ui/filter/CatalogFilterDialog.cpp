#include "ui/filter/CatalogFilterDialog.h"

#include "catalogue/CommonDb.h"
#include "core/Log.h"
#include "core/UiServices.h"
#include "core/texts/Add.h"
#include "core/texts/Close.h"
#include "core/texts/Error.h"
#include "core/texts/InvalidValues.h"
#include "core/texts/New_908.h"
#include "core/texts/Replace.h"
#include "core/texts/ValueIsRequired.h"

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/grid.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace filterui
{

namespace
{

// Grid layout: wx row 0 holds the filter cells, row 1 the search button, results from row 2;
// column 0 the check boxes, column 1 the hidden item id, the configured columns from 2.
constexpr int kFilterRow = 0;
constexpr int kButtonRow = 1;
constexpr int kFirstResultRow = 2;
constexpr int kCheckCol = 0;
constexpr int kIdCol = 1;
constexpr int kFirstValueCol = 2;

const wxColour kLocked(224, 224, 224);
const wxColour kEven(208, 208, 208);

wxString T(int id)
{
    return wxString(GetLanguageString(id));
}

// The centred push button across the button row.
class SearchButtonRenderer : public wxGridCellRenderer
{
  public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col, bool) override
    {
        dc.SetBrush(wxBrush(grid.GetDefaultCellBackgroundColour()));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        wxRect button = rect;
        button.Deflate(2);
        wxRendererNative::Get().DrawPushButton(&grid, dc, button, 0);
        dc.SetFont(attr.GetFont());
        dc.SetTextForeground(*wxBLACK);
        dc.DrawLabel(grid.GetCellValue(row, col), button, wxALIGN_CENTRE);
    }
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override
    {
        dc.SetFont(attr.GetFont());
        return dc.GetTextExtent(grid.GetCellValue(row, col)) + wxSize(20, 10);
    }
    wxGridCellRenderer* Clone() const override { return new SearchButtonRenderer; }
};

} // namespace

CatalogFilterDialog::CatalogFilterDialog(wxWindow* parent, QuoteRowSink& owner, const VarsArray* replaced)
    : wxDialog(parent, wxID_ANY, T(txt::New_908), wxDefaultPosition, wxSize(820, 520),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_owner(owner), m_replaced(replaced)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_grid = new wxGrid(this, 1007, wxDefaultPosition, wxSize(800, 420));
    top->Add(m_grid, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, replaced ? T(txt::Replace) : T(txt::Add)), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, T(txt::Close)), 0);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizer(top);
    Layout();
    Bind(wxEVT_BUTTON, &CatalogFilterDialog::OnOk, this, wxID_OK);
    if (!m_model.columns.valid)
        return;

    const FilterColumns& columns = m_model.columns;
    const int count = static_cast<int>(columns.names.size());
    m_grid->CreateGrid(2, count + kFirstValueCol);
    m_grid->BeginBatch();
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    m_grid->DisableDragRowSize();
    m_grid->DisableDragColMove();
    m_grid->SetRowLabelSize(0);
    m_grid->SetDefaultCellBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE));
    m_grid->SetColLabelValue(kCheckCol, wxT("X"));
    m_grid->SetColLabelValue(kIdCol, wxT("idObj"));
    m_grid->HideCol(kIdCol);
    m_grid->SetColSize(kCheckCol, 20);
    const std::vector<int> widths = ColumnPixelWidths(columns.widths, m_grid->GetSize().x);
    for (int c = 0; c < count; ++c) {
        const int col = kFirstValueCol + c;
        m_grid->SetColLabelValue(col, wxString(columns.names[static_cast<size_t>(c)]));
        m_grid->SetColSize(col, std::max(20, widths[static_cast<size_t>(c)]));
        m_grid->SetCellBackgroundColour(kFilterRow, col, *wxWHITE);
        if (columns.types[static_cast<size_t>(c)] == L"combobox") {
            wxArrayString choices;
            choices.Add(wxString());
            for (const std::wstring& value : m_model.Choices(TheCommonDb(), columns.names[static_cast<size_t>(c)]))
                choices.Add(wxString(value));
            m_grid->SetCellEditor(kFilterRow, col, new wxGridCellChoiceEditor(choices, true));
        }
    }
    m_grid->SetCellBackgroundColour(kFilterRow, kCheckCol, kLocked);
    m_grid->SetReadOnly(kFilterRow, kCheckCol, true);
    wxFont bold = m_grid->GetDefaultCellFont();
    bold.MakeBold();
    m_grid->SetCellValue(kButtonRow, kCheckCol, wxT("APPLICA FILTRI"));
    m_grid->SetCellSize(kButtonRow, kCheckCol, 1, count + kFirstValueCol);
    m_grid->SetCellRenderer(kButtonRow, kCheckCol, new SearchButtonRenderer);
    m_grid->SetCellFont(kButtonRow, kCheckCol, bold);
    m_grid->SetReadOnly(kButtonRow, kCheckCol, true);
    m_grid->SetRowSize(kButtonRow, 35);
    m_grid->EndBatch();
    m_grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CatalogFilterDialog::OnCellClick, this);

    // A replacement starts from what the replaced rows have in common.
    if (m_replaced) {
        const std::vector<std::wstring> texts = m_model.ReplacePrefill(*m_replaced);
        bool any = false;
        for (size_t c = 0; c < texts.size(); ++c) {
            SetFilterText(c, texts[c]);
            any = any || !texts[c].empty();
        }
        if (any)
            RunFilter();
    }
}

int CatalogFilterDialog::ShowModal()
{
    if (!m_model.columns.valid) {
        Ui().MessageBox(GetLanguageString(txt::InvalidValues) + L"\nConfig : prevShowColName,prevShowColType",
                        GetLanguageString(txt::Error), MB_OK);
        return wxID_CANCEL;
    }
    return wxDialog::ShowModal();
}

std::vector<std::wstring> CatalogFilterDialog::FilterTexts() const
{
    if (m_grid->IsCellEditControlEnabled())
        m_grid->SaveEditControlValue();
    std::vector<std::wstring> texts;
    for (size_t c = 0; c < m_model.columns.names.size(); ++c)
        texts.push_back(m_grid->GetCellValue(kFilterRow, kFirstValueCol + static_cast<int>(c)).ToStdWstring());
    return texts;
}

void CatalogFilterDialog::SetFilterText(size_t column, const std::wstring& text)
{
    if (column < m_model.columns.names.size())
        m_grid->SetCellValue(kFilterRow, kFirstValueCol + static_cast<int>(column), wxString(text));
}

void CatalogFilterDialog::RunFilter()
{
    wxBusyCursor wait;
    m_grid->BeginBatch();
    m_model.RunFilter(TheCommonDb(), FilterTexts());
    if (m_grid->GetNumberRows() > kFirstResultRow)
        m_grid->DeleteRows(kFirstResultRow, m_grid->GetNumberRows() - kFirstResultRow);
    const int count = static_cast<int>(m_model.results.size());
    m_grid->AppendRows(count);
    const int cols = m_grid->GetNumberCols();
    for (int i = 0; i < count; ++i) {
        const int row = kFirstResultRow + i;
        // Grid rows are numbered from the header: even numbers get the darker band.
        const wxColour band = (row + 1) % 2 == 0 ? kEven : kLocked;
        for (int col = 0; col < cols; ++col) {
            m_grid->SetCellBackgroundColour(row, col, band);
            m_grid->SetReadOnly(row, col, true);
        }
        m_grid->SetCellRenderer(row, kCheckCol, new wxGridCellBoolRenderer);
        m_grid->SetCellBackgroundColour(row, kCheckCol, *wxWHITE);
        m_grid->SetCellAlignment(row, kCheckCol, wxALIGN_CENTRE, wxALIGN_CENTRE);
        m_grid->SetCellValue(row, kIdCol, wxString(m_model.Value(static_cast<size_t>(i), L"ID")));
        for (size_t c = 0; c < m_model.columns.names.size(); ++c)
            m_grid->SetCellValue(row, kFirstValueCol + static_cast<int>(c),
                                 wxString(m_model.Value(static_cast<size_t>(i), m_model.columns.names[c])));
    }
    m_grid->EndBatch();
    m_grid->ForceRefresh();
}

void CatalogFilterDialog::SetChecked(size_t result, bool checked)
{
    if (result < m_model.results.size())
        m_grid->SetCellValue(kFirstResultRow + static_cast<int>(result), kCheckCol, checked ? wxT("1") : wxT(""));
}

std::vector<bool> CatalogFilterDialog::Checked() const
{
    std::vector<bool> checked;
    for (size_t i = 0; i < m_model.results.size(); ++i)
        checked.push_back(m_grid->GetCellValue(kFirstResultRow + static_cast<int>(i), kCheckCol) == wxT("1"));
    return checked;
}

void CatalogFilterDialog::OnCellClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    if (row == kButtonRow) {
        RunFilter();
        return;
    }
    if (row >= kFirstResultRow && event.GetCol() == kCheckCol) {
        const size_t i = static_cast<size_t>(row - kFirstResultRow);
        SetChecked(i, !Checked()[i]);
        return;
    }
    event.Skip();
}

void CatalogFilterDialog::OnOk(wxCommandEvent&)
{
    const std::vector<bool> checked = Checked();
    bool any = false;
    for (bool c : checked)
        any = any || c;
    if (!any) {
        Ui().MessageBox(GetLanguageString(txt::ValueIsRequired), GetLanguageString(txt::Error), MB_OK);
        return;
    }
    m_inserted = m_model.AddChecked(checked, m_owner);
    EndModal(wxID_OK);
}

int RunCatalogFilter(wxWindow* parent, QuoteRowSink& owner, const VarsArray* replaced)
{
    CatalogFilterDialog dialog(parent, owner, replaced);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    return dialog.Inserted();
}

} // namespace filterui
