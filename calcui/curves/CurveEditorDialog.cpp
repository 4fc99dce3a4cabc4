#include "calcui/curves/CurveEditorDialog.h"

#include "calcui/chart/ChartControl.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/UiServices.h"
#include "core/texts/AbsoluteValueOfR2.h"
#include "core/texts/AllYValuesAre.h"
#include "core/texts/Cancel.h"
#include "core/texts/Draw.h"
#include "core/texts/Error.h"
#include "core/texts/EvaluationLimitWasReached.h"
#include "core/texts/Fit.h"
#include "core/texts/FittedCurve.h"
#include "core/texts/OK.h"
#include "core/texts/Points.h"
#include "core/texts/Tovra3D.h"
#include "ui/workbook/model/WorkbookEditor.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{

wxColour toColour(const CurveColour& c)
{
    auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return wxColour(byte(c.r), byte(c.g), byte(c.b));
}

wxString text(int id)
{
    return wxString(GetLanguageString(id));
}

std::wstring fixed6(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::wstring(buffer, result.ptr) : std::wstring(L"nan");
}

const chart::SeriesStyle kPointsStyle{chart::Rgb{0, 0, 200}, 1.0, true, chart::Marker::Square};
const chart::SeriesStyle kCurveStyle{chart::Rgb{200, 0, 0}, 2.0, false, chart::Marker::None};

} // namespace

CurveEditorDialog::CurveEditorDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(880, 640),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
}

bool CurveEditorDialog::Build()
{
    SetTitle(wxString(title));
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_grid = new wxGrid(this, ID_GRID, wxDefaultPosition, wxSize(-1, 170));
    m_grid->CreateGrid(0, 0);
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRowsOrColumns);
    top->Add(m_grid, 0, wxEXPAND | wxALL, 6);

    m_chart = new chart::ChartControl(this, ID_CHART, wxDefaultPosition, wxSize(-1, 300));
    m_chart->Data().legend = true;
    top->Add(m_chart, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);

    m_legend = new wxTextCtrl(this, ID_LEGEND, wxString(legend), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    top->Add(m_legend, 0, wxEXPAND | wxALL, 6);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    m_editFormula = new wxCheckBox(this, ID_EDIT_FORMULA, wxEmptyString);
    bottom->Add(m_editFormula, 0, wxALIGN_BOTTOM | wxBOTTOM | wxRIGHT, 4);
    auto* formulas = new wxBoxSizer(wxVERTICAL);
    m_formula = new wxComboBox(this, ID_FORMULA, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
    m_fitted = new wxTextCtrl(this, ID_FITTED, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
    formulas->Add(m_formula, 0, wxEXPAND);
    formulas->Add(m_fitted, 0, wxEXPAND | wxTOP, 2);
    bottom->Add(formulas, 0);
    auto* commands = new wxBoxSizer(wxVERTICAL);
    m_fitButton = new wxButton(this, ID_FIT, text(txt::Fit));
    m_drawButton = new wxButton(this, ID_DRAW_FIT, text(txt::Draw));
    commands->Add(m_fitButton, 0, wxEXPAND);
    commands->Add(m_drawButton, 0, wxEXPAND | wxTOP, 2);
    bottom->Add(commands, 0, wxLEFT, 6);
    m_r2 = new wxStaticText(this, ID_R2, wxEmptyString, wxDefaultPosition, wxSize(140, -1), wxBORDER_SIMPLE);
    bottom->Add(m_r2, 0, wxALIGN_BOTTOM | wxLEFT, 6);
    bottom->AddStretchSpacer();
    auto* cancel = new wxButton(this, wxID_CANCEL, text(txt::Cancel));
    auto* ok = new wxButton(this, wxID_OK, text(txt::OK));
    bottom->Add(cancel, 0, wxALIGN_BOTTOM | wxRIGHT, 6);
    bottom->Add(ok, 0, wxALIGN_BOTTOM);
    top->Add(bottom, 0, wxEXPAND | wxALL, 6);
    SetSizer(top);

    m_grid->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        spreadCells();
        event.Skip();
    });
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, &CurveEditorDialog::onCellChanged, this);
    m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, &CurveEditorDialog::onRangeSelected, this);
    ok->Bind(wxEVT_BUTTON, &CurveEditorDialog::onOk, this);
    m_fitButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFit(); });
    m_drawButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDrawFit(); });
    m_editFormula->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_fitted->SetEditable(m_editFormula->GetValue()); });

    fillGrid();

    bool formulasRead = true;
    if (!regression) {
        for (wxWindow* control :
             std::initializer_list<wxWindow*>{m_formula, m_fitted, m_fitButton, m_drawButton, m_editFormula, m_r2})
            control->Hide();
    } else {
        const std::vector<std::wstring> list = RegressionFormulas();
        formulasRead = !list.empty();
        for (const std::wstring& formula : list)
            m_formula->Append(wxString(formula));
        if (!list.empty())
            m_formula->SetSelection(0);
        m_editFormula->SetValue(false);
        m_fitted->SetEditable(false);
        showPoints();
    }
    m_drawButton->Enable(false);
    if (hideGraph)
        m_chart->Hide();
    Layout();
    m_emptyAsZero = true;
    m_fitDone = false;
    return formulasRead;
}

void CurveEditorDialog::fillGrid()
{
    if (!m_table.IsConsistent())
        return;
    m_grid->BeginBatch();
    m_grid->AppendRows(m_table.nRows);
    m_grid->AppendCols(m_table.nCols);
    for (int r = 0; r < m_table.nRows && r < static_cast<int>(m_table.rowLabels.size()); ++r)
        m_grid->SetRowLabelValue(r, wxString(m_table.rowLabels[r]));
    for (int c = 0; c < m_table.nCols; ++c)
        m_grid->SetColLabelValue(c, wxString(m_table.colLabels[c]));
    m_grid->SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    for (int r = 1; r <= m_table.nRows; ++r)
        for (int c = 1; c <= m_table.nCols; ++c)
            showCell(r, c);
    m_grid->AutoSizeColumns(false);
    if (m_table.colLabelsInData && m_table.nRows > 1)
        m_grid->HideRow(0);
    m_grid->EndBatch();
    m_grid->ForceRefresh();
}

void CurveEditorDialog::spreadCells()
{
    if (!m_grid || m_table.nCols < 1)
        return;
    const wxSize client = m_grid->GetClientSize();
    // A long curve scrolls; otherwise the columns share the width.
    if (!(regression && m_table.nCols > 8)) {
        const int width = (client.x - m_grid->GetRowLabelSize()) / m_table.nCols;
        for (int c = 0; c < m_table.nCols; ++c)
            m_grid->SetColSize(c, std::max(width, 40));
    }
    if (m_table.nRows > 5 && m_table.nRows <= 10) {
        const int height = (client.y - m_grid->GetColLabelSize()) / m_table.nRows;
        for (int r = 0; r < m_table.nRows; ++r)
            m_grid->SetRowSize(r, std::max(height, m_grid->GetDefaultRowSize()));
    }
}

void CurveEditorDialog::showCell(int row, int column)
{
    std::wstring t = m_table.Cell(row, column);
    if (m_emptyAsZero && t.empty())
        t = L"0";
    const int r = row - 1;
    const int c = column - 1;
    auto* attr = new wxGridCellAttr;
    attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    if (!t.empty()) {
        CurveColour background, foreground;
        m_table.CellColours(t, background, foreground);
        attr->SetBackgroundColour(toColour(background));
        attr->SetTextColour(toColour(foreground));
        if (m_table.ticks) {
            attr->SetRenderer(new wxGridCellBoolRenderer);
            auto* editor = new wxGridCellBoolEditor;
            editor->UseStringValues("1", "0");
            attr->SetEditor(editor);
            m_grid->SetAttr(r, c, attr);
            m_grid->SetCellValue(r, c, t != L"0" ? "1" : "0");
            return;
        }
        m_grid->SetAttr(r, c, attr);
        m_grid->SetCellValue(r, c, wxString(m_table.ShownText(t)));
        return;
    }
    attr->SetBackgroundColour(wxColour(77, 77, 77));
    m_grid->SetAttr(r, c, attr);
    m_grid->SetCellValue(r, c, wxEmptyString);
}

void CurveEditorDialog::onCellChanged(wxGridEvent& event)
{
    const int row = event.GetRow() + 1;
    const int column = event.GetCol() + 1;
    std::wstring refusal;
    // A text that is no number leaves the cell as it was, and says so once the edit is over.
    if (!m_table.TypeCell(row, column, m_grid->GetCellValue(event.GetRow(), event.GetCol()).ToStdWstring(), refusal) &&
        !refusal.empty())
        CallAfter([refusal] {
            Ui().MessageBox(refusal, GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONWARNING);
        });
    showCell(row, column);
    event.Skip();
}

void CurveEditorDialog::onRangeSelected(wxGridRangeSelectEvent& event)
{
    event.Skip();
    if (regression || !event.Selecting())
        return;
    const wxArrayInt columns = m_grid->GetSelectedCols();
    const wxArrayInt rows = m_grid->GetSelectedRows();
    if (!columns.empty()) {
        const auto [low, high] = std::minmax_element(columns.begin(), columns.end());
        PlotColumns(*low + 1, *high + 1);
    } else if (!rows.empty()) {
        const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
        PlotRows(*low + 1, *high + 1);
    }
}

void CurveEditorDialog::PlotRows(int first, int last)
{
    chart::ChartData& data = m_chart->Data();
    data.Clear();
    data.kind = chart::ChartKind::Line;
    first = std::max(first, 1);
    bool any = false;
    for (int r = first; r <= last && r <= m_table.nRows; ++r) {
        chart::Series& series = data.SeriesAt(static_cast<size_t>(r - first));
        series.y.assign(static_cast<size_t>(m_table.nCols), std::numeric_limits<double>::quiet_NaN());
        bool rowHasValue = false;
        for (int c = 1; c <= m_table.nCols; ++c) {
            const std::wstring cell = m_table.Cell(r, c);
            if (cell.empty())
                continue;
            series.y[static_cast<size_t>(c - 1)] = ReadLeadingDouble(cell);
            rowHasValue = true;
        }
        if (rowHasValue && r - 1 < static_cast<int>(m_table.rowLabels.size()))
            series.name = m_table.rowLabels[static_cast<size_t>(r - 1)];
        any = any || rowHasValue;
    }
    if (any)
        data.categories = m_table.colLabels;
    m_chart->Refresh();
}

void CurveEditorDialog::PlotColumns(int first, int last)
{
    chart::ChartData& data = m_chart->Data();
    data.Clear();
    data.kind = chart::ChartKind::Line;
    first = std::max(first, 1);
    bool any = false;
    for (int c = first; c <= last && c <= m_table.nCols; ++c) {
        chart::Series& series = data.SeriesAt(static_cast<size_t>(c - first));
        series.y.assign(static_cast<size_t>(m_table.nRows), std::numeric_limits<double>::quiet_NaN());
        bool columnHasValue = false;
        for (int r = 1; r <= m_table.nRows; ++r) {
            const std::wstring cell = m_table.Cell(r, c);
            if (cell.empty())
                continue;
            series.y[static_cast<size_t>(r - 1)] = ReadLeadingDouble(cell);
            columnHasValue = true;
        }
        if (columnHasValue)
            series.name = m_table.colLabels[static_cast<size_t>(c - 1)];
        any = any || columnHasValue;
    }
    if (any)
        data.categories.assign(m_table.rowLabels.begin(),
                               m_table.rowLabels.begin() + std::min<size_t>(m_table.rowLabels.size(), m_table.nRows));
    m_chart->Refresh();
}

void CurveEditorDialog::showPoints()
{
    chart::ChartData& data = m_chart->Data();
    data.Clear();
    data.kind = chart::ChartKind::XY;
    data.valueAxisFromZero = false;
    CollectCurvePoints(m_table.cells, m_table.nRows, m_table.nCols, m_xs, m_ys);
    chart::Series& points = data.SeriesAt(0);
    points.name = GetLanguageString(txt::Points);
    points.hasStyle = true;
    points.style = kPointsStyle;
    points.x = m_xs;
    points.y = m_ys;
}

void CurveEditorDialog::message(int textId, int titleId)
{
    Ui().MessageBox(GetLanguageString(textId), GetLanguageString(titleId),
                    MB_OK | (titleId == txt::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

void CurveEditorDialog::OnFit()
{
    if (m_grid->IsCellEditControlEnabled())
        m_grid->SaveEditControlValue();
    const std::wstring formula = m_formula->GetValue().ToStdWstring();
    CollectCurvePoints(m_table.cells, m_table.nRows, m_table.nCols, m_xs, m_ys);
    const CurveFitResult result = FitCurve(m_fit, formula, m_xs, m_ys);
    if (result.outcome != CurveFitOutcome::Fitted && result.outcome != CurveFitOutcome::FittedAtLimit) {
        m_fitDone = false;
        OnDrawFit();
        m_fitted->SetValue(wxEmptyString);
        m_r2->SetLabel(wxEmptyString);
        message(result.messageId, txt::Error);
        return;
    }
    if (result.outcome == CurveFitOutcome::FittedAtLimit) {
        m_fitted->SetValue(wxEmptyString);
        m_r2->SetLabel(wxEmptyString);
        message(txt::EvaluationLimitWasReached, txt::Tovra3D);
    }
    m_fitDone = true;
    m_fitted->SetValue(wxString(result.fittedFormula));
    m_drawButton->Enable(true);
    OnDrawFit();
}

void CurveEditorDialog::OnDrawFit()
{
    showPoints();
    chart::ChartData& data = m_chart->Data();
    if (!m_fitDone) {
        m_chart->Refresh();
        return;
    }
    const CurveSamples samples = SampleCurve(m_fit, m_fitted->GetValue().ToStdWstring(), m_xs);
    if (samples.messageId != 0) {
        message(samples.messageId, txt::Error);
        m_chart->Refresh();
        return;
    }
    if (!samples.complete) {
        m_chart->Refresh();
        return;
    }
    chart::Series& curve = data.SeriesAt(1);
    curve.name = GetLanguageString(txt::FittedCurve);
    curve.hasStyle = true;
    curve.style = kCurveStyle;
    curve.x = samples.xs;
    curve.y = samples.ys;
    // R squared over the points as they are now.
    m_fit.x = m_xs.data();
    m_fit.y = m_ys.data();
    m_fit.m = static_cast<int>(m_xs.size());
    int messageId = 0;
    if (m_fit.ComputeR2(&messageId) == 1)
        m_r2->SetLabel(wxString(L"R^2 = " + fixed6(m_fit.r2)));
    else
        m_r2->SetLabel(wxEmptyString);
    if (messageId != 0)
        message(messageId, messageId == txt::AllYValuesAre ? txt::Tovra3D : txt::Error);
    if (std::fabs(m_fit.r2) > 1.0)
        message(txt::AbsoluteValueOfR2, txt::Tovra3D);
    m_chart->Refresh();
}

void CurveEditorDialog::onOk(wxCommandEvent&)
{
    if (m_grid->IsCellEditControlEnabled()) {
        m_grid->SaveEditControlValue();
        m_grid->HideCellEditControl();
        m_grid->DisableCellEditControl();
    }
    m_table.WriteResult(m_result);
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

bool EditWorkbookCurve(WorkbookCurveRequest& request, wxWindow* parent,
                       const std::function<int(CurveEditorDialog&)>& run)
{
    CurveEditorDialog dialog(parent);
    dialog.Table().ParseList1(request.pointLabels, L",");
    dialog.Table().ParseList2(request.seriesLabels, L"\t");
    dialog.Table().SetCurveData(request.table, L",", L";", L"(", L")");
    dialog.title = request.caption;
    dialog.legend = request.subtitle;
    dialog.regression = request.severalValues;
    dialog.Build();
    if (run(dialog) != wxID_OK || dialog.Result().empty())
        return false;
    request.result = dialog.Result();
    return true;
}

void InstallWorkbookCurveEditor()
{
    WorkbookCurveEditor() = [](WorkbookCurveRequest& request) {
        wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        return EditWorkbookCurve(request, parent, [](CurveEditorDialog& dialog) { return dialog.ShowModal(); });
    };
}
