#include "ui/workbook/WorkbookEditorDialog.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Reimport.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/LanguageText.h"
#include "core/FilePaths.h"
#include "core/Log.h"
#include "core/UiServices.h"
#include "core/texts/Cancel.h"
#include "core/texts/CannotReadFile.h"
#include "core/texts/Close.h"
#include "core/texts/Delete_1671.h"
#include "core/texts/Error.h"
#include "core/texts/InsertAbove.h"
#include "core/texts/InsertBelow.h"
#include "core/texts/NumberOfValues.h"
#include "core/texts/OK.h"
#include "core/texts/Refresh.h"
#include "core/texts/Save_1669.h"
#include "core/texts/Tovra3D.h"
#include "ui/frame/MainFrame.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cwchar>

namespace
{

// A curve cell: a push button captioned "Modifica" across the cell.
class ButtonCellRenderer : public wxGridCellStringRenderer
{
  public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override
    {
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        wxRect button = rect;
        button.Deflate(2);
        wxRendererNative::Get().DrawPushButton(&grid, dc, button, 0);
        dc.SetFont(grid.GetDefaultCellFont());
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawLabel(wxString::FromUTF8("Modifica"), button, wxALIGN_CENTRE);
    }
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override
    {
        dc.SetFont(attr.GetFont());
        const wxSize text = dc.GetTextExtent("Modifica");
        (void)grid;
        (void)row;
        (void)col;
        return wxSize(text.x + 24, text.y + 12);
    }
    wxGridCellRenderer* Clone() const override { return new ButtonCellRenderer; }
};

const wxColour kEvenRow(204, 229, 255);
const wxColour kMarked(255, 0, 0);

wxString label(int id)
{
    return wxString(GetLanguageString(id));
}

} // namespace

WorkbookEditorDialog::WorkbookEditorDialog(wxWindow* parent, WorkbookEditor editor, const std::wstring& caption)
    : wxDialog(parent, wxID_ANY, wxString(caption), wxDefaultPosition, wxSize(980, 560),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_editor(std::move(editor))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_grid = new wxGrid(this, ID_GRID);
    m_grid->CreateGrid(0, 0);
    m_grid->SetRowLabelSize(0);
    m_grid->SetColLabelSize(0);
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    m_grid->DisableDragRowSize();
    top->Add(m_grid, 1, wxEXPAND | wxALL, 6);

    m_status = new wxTextCtrl(this, ID_STATUS, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    top->Add(m_status, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        int id;
        int text;
    } commands[] = {{ID_INSERT_ABOVE, txt::InsertAbove},
                    {ID_INSERT_BELOW, txt::InsertBelow},
                    {ID_DELETE, txt::Delete_1671},
                    {ID_CHECK, txt::Refresh},
                    {ID_SAVE, txt::Save_1669}};
    for (const auto& command : commands) {
        auto* button = new wxButton(this, command.id, label(command.text));
        buttons->Add(button, 0, wxRIGHT, 6);
        button->Bind(wxEVT_BUTTON, &WorkbookEditorDialog::onCommand, this);
    }
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, label(txt::Close));
    buttons->Add(ok, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(top);
    SetEscapeId(wxID_CANCEL);

    ok->Bind(wxEVT_BUTTON, &WorkbookEditorDialog::onOk, this);
    Bind(wxEVT_BUTTON, &WorkbookEditorDialog::onCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &WorkbookEditorDialog::onClose, this);
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, &WorkbookEditorDialog::onCellChanged, this);
    m_grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &WorkbookEditorDialog::onCellClick, this);
    m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &WorkbookEditorDialog::onCellRightClick, this);

    // The point count of a curve cell is asked here while the editor is open.
    m_previousPointCount = WorkbookPointCountEditor();
    WorkbookPointCountEditor() = [this](WorkbookPointCountRequest& request) {
        WorkbookPointCountDialog dialog(this, request);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        request.count = dialog.Count();
        return true;
    };

    m_editor.Fill();
    FillGrid();
    m_status->SetValue(wxString(m_editor.Status()));
}

WorkbookEditorDialog::~WorkbookEditorDialog()
{
    WorkbookPointCountEditor() = m_previousPointCount;
}

void WorkbookEditorDialog::FillGrid()
{
    wxBusyCursor wait;
    const int rows = m_editor.DataRowCount() + 1;
    const int columns = m_editor.ColumnCount() + 1;
    m_grid->BeginBatch();
    m_grid->ClearGrid();
    if (m_grid->GetNumberRows() > rows)
        m_grid->DeleteRows(rows, m_grid->GetNumberRows() - rows);
    else if (m_grid->GetNumberRows() < rows)
        m_grid->AppendRows(rows - m_grid->GetNumberRows());
    if (m_grid->GetNumberCols() > columns)
        m_grid->DeleteCols(columns, m_grid->GetNumberCols() - columns);
    else if (m_grid->GetNumberCols() < columns)
        m_grid->AppendCols(columns - m_grid->GetNumberCols());
    wxFont bold = m_grid->GetDefaultCellFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    for (int r = 0; r < rows; ++r) {
        const wxColour rowColour = r % 2 == 0 ? kEvenRow : *wxWHITE;
        for (int c = 0; c < columns; ++c) {
            auto* attr = new wxGridCellAttr;
            attr->SetAlignment(r == 0 ? wxALIGN_CENTRE : wxALIGN_LEFT, wxALIGN_CENTRE);
            attr->SetBackgroundColour(rowColour);
            attr->SetTextColour(*wxBLACK);
            if (c == 0) {
                attr->SetReadOnly(true);
                if (m_editor.RowMarked(r) || (r > 0 && m_editor.Look(r, 0).marked))
                    attr->SetBackgroundColour(kMarked);
                m_grid->SetAttr(r, c, attr);
                continue;
            }
            const WorkbookCellLook& look = m_editor.Look(r, c - 1);
            if (look.marked)
                attr->SetBackgroundColour(kMarked);
            if (look.button) {
                attr->SetRenderer(new ButtonCellRenderer);
                attr->SetReadOnly(true);
            }
            if (c == 1 && r > 0)
                attr->SetFont(bold);
            m_grid->SetAttr(r, c, attr);
            m_grid->SetCellValue(r, c, wxString(look.shown));
        }
    }
    m_grid->AutoSizeColumns(false);
    m_grid->AutoSizeRows(false);
    m_grid->SetColSize(0, 10);
    m_grid->EndBatch();
    if (columns > 1)
        m_grid->FreezeTo(0, 2);
    m_grid->ForceRefresh();
}

void WorkbookEditorDialog::commitEdit()
{
    if (m_grid->IsCellEditControlEnabled()) {
        m_grid->SaveEditControlValue();
        m_grid->HideCellEditControl();
        m_grid->DisableCellEditControl();
    }
}

std::vector<int> WorkbookEditorDialog::selectedRows() const
{
    std::vector<int> rows;
    for (int r : m_grid->GetSelectedRows())
        rows.push_back(r);
    return rows;
}

void WorkbookEditorDialog::onCommand(wxCommandEvent& event)
{
    commitEdit();
    switch (event.GetId()) {
    case ID_INSERT_ABOVE:
        m_editor.InsertAbove(selectedRows());
        break;
    case ID_INSERT_BELOW:
        m_editor.InsertBelow(selectedRows());
        break;
    case ID_DELETE:
        m_editor.Delete(selectedRows());
        break;
    case ID_CHECK:
        m_editor.Check();
        break;
    case ID_SAVE:
        m_editor.Save();
        break;
    default:
        return;
    }
    m_grid->ClearSelection();
    FillGrid();
    m_status->SetValue(wxString(m_editor.Status()));
}

void WorkbookEditorDialog::finish(int code)
{
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

void WorkbookEditorDialog::onOk(wxCommandEvent&)
{
    commitEdit();
    const bool close = m_editor.Ok();
    FillGrid();
    m_status->SetValue(wxString(m_editor.Status()));
    if (close)
        finish(wxID_OK);
}

void WorkbookEditorDialog::onCancel(wxCommandEvent&)
{
    commitEdit();
    if (m_editor.Cancel())
        finish(wxID_CANCEL);
    else
        FillGrid();
}

void WorkbookEditorDialog::onClose(wxCloseEvent& event)
{
    commitEdit();
    if (!event.CanVeto() || m_editor.Cancel())
        finish(wxID_CANCEL);
    else
        event.Veto();
}

void WorkbookEditorDialog::onCellChanged(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int column = event.GetCol();
    if (column >= 1) {
        // The cell shows what the sheet now holds: a number as the workbook writes it, or the text
        // it kept when the typed one was refused (said in the status line).
        if (!m_editor.SetText(row, column - 1, m_grid->GetCellValue(row, column).ToStdWstring())) {
            wxBell();
            m_status->SetValue(wxString(m_editor.Status()));
        }
        m_grid->SetCellValue(row, column, wxString(m_editor.Text(row, column - 1)));
    }
    event.Skip();
}

void WorkbookEditorDialog::onCellClick(wxGridEvent& event)
{
    editButtonCell(event, &WorkbookEditor::EditCurve);
}

void WorkbookEditorDialog::onCellRightClick(wxGridEvent& event)
{
    editButtonCell(event, &WorkbookEditor::EditPointCount);
}

void WorkbookEditorDialog::editButtonCell(wxGridEvent& event, bool (WorkbookEditor::*edit)(int row, int column))
{
    const int row = event.GetRow();
    const int column = event.GetCol() - 1;
    if (column >= 0 && m_editor.Look(row, column).button) {
        if ((m_editor.*edit)(row, column))
            FillGrid();
        return;
    }
    event.Skip();
}

WorkbookPointCountDialog::WorkbookPointCountDialog(wxWindow* parent, const WorkbookPointCountRequest& request)
    : wxDialog(parent, wxID_ANY, wxString(request.caption)), m_current(request.count), m_count(request.count)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, label(txt::NumberOfValues)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_countField = new wxTextCtrl(this, 1069, wxString::Format("%i", request.count));
    row->Add(m_countField, 1);
    top->Add(row, 0, wxEXPAND | wxALL, 8);
    auto* listing = new wxTextCtrl(this, 1071, wxString(request.listing), wxDefaultPosition, wxSize(420, 140),
                                   wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    top->Add(listing, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, label(txt::OK));
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, label(txt::Cancel)));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); });
}

void WorkbookPointCountDialog::Accept()
{
    int typed = 0;
    std::wstring refusal;
    if (!ReadPointCount(m_countField->GetValue().ToStdWstring(), typed, refusal)) {
        // Refused where it was typed: the field shows the count it had, and the dialog stays.
        Ui().MessageBox(refusal, GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONWARNING);
        m_countField->SetValue(wxString::Format("%i", m_count));
        return;
    }
    const int code = AcceptPointCount(typed, m_current) ? wxID_OK : wxID_CANCEL;
    if (code == wxID_OK)
        m_count = typed;
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

bool RunWorkbookEditor(wxWindow* parent, const std::wstring& path, const std::wstring& sheet,
                       const std::wstring& caption)
{
    if (!FileExists(path)) {
        Ui().MessageBox(FormatLanguageString(txt::CannotReadFile, {path}), GetLanguageString(txt::Error),
                        MB_OK | MB_ICONERROR);
        return false;
    }
    WorkbookEditor editor;
    std::wstring error;
    if (!editor.Open(path, sheet, &error)) {
        Ui().MessageBox(error, GetLanguageString(txt::Error), MB_OK | MB_ICONERROR);
        return false;
    }
    WorkbookEditorDialog dialog(parent, std::move(editor), caption);
    dialog.ShowModal();
    return dialog.Editor().Saves() > 0;
}

void EditArchiveWorksheet(const std::wstring& path, const std::wstring& sheet, const std::wstring& title)
{
    if (!RunWorkbookEditor(MainFrame::DialogParent(), path, sheet, title))
        return;
    wxBusyCursor busy;
    if (!ImportManufacturers(TheCommonDb(), nullptr, nullptr))
        Ui().MessageBox(ManufacturersImportFailure(), GetLanguageString(txt::Error),
                        MB_OK | MB_ICONERROR);
    if (MainFrame* frame = MainFrame::Instance())
        frame->RebuildArchiveMenu();
}
