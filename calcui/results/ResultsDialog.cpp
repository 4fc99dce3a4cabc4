#include "calcui/results/ResultsDialog.h"
#include "ui/frame/model/WindowContext.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "calcui/chart/ChartControl.h"
#include "calcui/iso/IsoCurveDialog.h"
#include "calcui/results/model/CaseNotes.h"
#include "calcui/results/model/ResultLayouts.h"
#include "calcui/results/model/ResultPictures.h"
#include "calcui/results/model/ResultVars.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/maths/FolderList.h"
#include "core/texts/ApplyToProject.h"
#include "core/texts/CalculationResults.h"
#include "core/texts/Close.h"
#include "core/texts/DesignersNotes.h"
#include "core/texts/Notes.h"
#include "core/texts/ProjectIsNotSaved.h"
#include "core/texts/ReportWritten.h"
#include "core/texts/Tovra3D.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "platform/Platform.h"
#include "reports/chart/CairoChartPainter.h"
#include "ui/quote/model/ShellOpen.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace results
{

namespace
{

// "Relazione scritta: %s", the report's path.
constexpr int kTextReportWritten = txt::ReportWritten;

wxString Lang(int id)
{
    return wxString(GetLanguageString(id));
}

// The verdict pictures of the summary shown as marks the grid can draw.
void ShowVerdictMarks(CGridWnd& grid)
{
    GridTable& t = grid.Table();
    for (int r = 1; r <= t.RowCount(); ++r)
        for (int c = 1; c <= t.ColCount(); ++c) {
            if (t.Text(r, c) == kTickPicture)
                t.SetText(r, c, L"\u2714");
            else if (t.Text(r, c) == kCrossPicture)
                t.SetText(r, c, L"\u2718");
            else if (t.Text(r, c) == kWarningPicture)
                t.SetText(r, c, L"\u26A0");
        }
}

// Column widths of a layout are percentages of the grid's width: they are worked out again once
// the grid has its final size.
void FitToWidth(GridFormWindow* grid)
{
    CGridWnd& form = grid->Form();
    GridTable& t = form.Table();
    t.windowWidth = grid->GetClientSize().x;
    for (const auto& col : form.cols) {
        const std::wstring& width = col->attributes.texts[GA_WIDTH];
        if (!width.empty())
            t.SetColWidth(col->col, int(ReadLeadingDouble(width) * (t.windowWidth - 16) / 100.0));
    }
    grid->Sync();
}

// The summary's columns as wide as their caption or widest text (in the font each is drawn with),
// so names, figures and report buttons are read whole; room left over is shared out evenly, and
// the grid scrolls sideways only when the texts need more than the window has.
// Returns the width the texts need (0 without rows).
int FitSummaryToTexts(GridFormWindow* grid)
{
    GridTable& t = grid->Form().Table();
    if (grid->GetNumberRows() == 0)
        return 0;
    wxClientDC dc(grid);
    std::vector<int> columns, needs;
    int total = 0;
    for (int c = 1; c <= t.ColCount() && c < grid->GetNumberCols(); ++c) {
        if (t.IsColHidden(c))
            continue;
        int need = 24;
        for (int r = 0; r <= t.RowCount() && r < grid->GetNumberRows(); ++r) {
            if (t.Text(r, c).empty())
                continue;
            dc.SetFont(grid->GetCellFont(r, c));
            need = std::max(need, dc.GetTextExtent(wxString(t.Text(r, c))).x + 16);
        }
        columns.push_back(c);
        needs.push_back(need);
        total += need;
    }
    if (columns.empty())
        return 0;
    const int room = grid->GetClientSize().x - grid->GetRowLabelSize() - 4;
    const int extra = room > total ? (room - total) / int(columns.size()) : 0;
    for (size_t i = 0; i < columns.size(); ++i)
        t.SetColWidth(columns[i], needs[i] + extra);
    grid->Sync();
    return total + grid->GetRowLabelSize() + 4;
}

} // namespace

ResultsDialog::ResultsDialog(wxWindow* parent, SolarDoc* sub, const Options& options)
    : wxDialog(parent, wxID_ANY, Lang(txt::CalculationResults), wxDefaultPosition, wxSize(1000, 720),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_sub(sub)
{
    m_model = std::make_unique<CalcResultModel>(sub, sub ? GetModuleBit(sub->typeKey) : 0);
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_designNote = new wxStaticText(panel, wxID_ANY, "");
    m_designNote->SetForegroundColour(wxColour(150, 60, 0));
    sizer->Add(m_designNote, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
    m_designNote->Hide();
    m_summary = new GridFormWindow(panel, wxID_ANY, wxDefaultPosition, wxSize(980, 150));
    m_summary->Form().owner = this;
    sizer->Add(m_summary, 0, wxEXPAND | wxALL, 6);
    m_tabs = new wxNotebook(panel, 1104, wxDefaultPosition, wxSize(980, 190));
    sizer->Add(m_tabs, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    m_chart = new chart::ChartControl(panel, 1086, wxDefaultPosition, wxSize(980, 260));
    sizer->Add(m_chart, 1, wxEXPAND | wxALL, 6);
    // What the calculation could not do, said whole: on a line of its own, wrapped to the window.
    m_note = new wxStaticText(panel, wxID_ANY, "");
    sizer->Add(m_note, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    m_ok = new wxButton(panel, wxID_OK, Lang(txt::ApplyToProject));
    m_cancel = new wxButton(panel, wxID_CANCEL, Lang(txt::Close));
    buttons->Add(m_ok, 0, wxALL, 4);
    buttons->Add(m_cancel, 0, wxALL, 4);
    sizer->Add(buttons, 0, wxEXPAND | wxBOTTOM | wxRIGHT, 4);
    panel->SetSizer(sizer);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizer(outer);

    m_ok->Bind(wxEVT_BUTTON, &ResultsDialog::onOk, this);
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        onClose();
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        onClose();
        event.Skip();
    });
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &ResultsDialog::onTabChanged, this);
    // The project changed while the window shows its results (whatever changed it): the window
    // says so at once and keeps showing them.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        showWhetherOutdated();
    });
    openDocument = [](const std::wstring& path) {
        const size_t slash = path.find_last_of(L'/');
        quoteui::ShellOpen({path, slash == std::wstring::npos ? std::wstring() : path.substr(0, slash), true});
    };

    m_failed = !setUp(options);
}

ResultsDialog::~ResultsDialog()
{
    onClose();
    for (GridFormWindow* grid : m_grids)
        grid->Form().owner = nullptr;
    m_summary->Form().owner = nullptr;
}

void ResultsDialog::runCalculation()
{
    WriteLogText(L"Preparazione dei dati per l'avvio del calcolo modulo : " + m_sub->typeKey);
    wxBusyCursor busy;
    // What the driver returns shows in the results it left; its reason is kept for the message of
    // a calculation that left nothing.
    RunCalculationForResults(*m_sub, WindowContext(), m_failureReason);
    m_refusal = LastCalculationRefusal(*m_sub);
}

bool ResultsDialog::setUp(const Options& options)
{
    if (!m_sub)
        return false;
    CalcResultModel& model = *m_model;
    const std::wstring type = m_sub->typeKey;
    const std::wstring data = AppFolder() + L"Data/";
    std::vector<std::wstring> layouts = ChooseResultLayouts(data, type, VeltarCalcType(*m_sub));
    if (options.runCalculation) { // always fresh: the case maps of an earlier one go first
        // Of the data pages as they stand: a change of the design since the designer's last
        // calculation is still not in them, so the line below stays.
        runCalculation();
    } else {
        m_failureReason = options.failureReason;
        m_refusal = options.refusal;
    }
    showWhetherOutdated();
    // The Note tab: the ticked case's errors and warnings above, the designer's own notes below.
    auto* notesPage = new wxPanel(m_tabs);
    auto* notesSizer = new wxBoxSizer(wxVERTICAL);
    m_messages = new wxTextCtrl(notesPage, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY);
    notesSizer->Add(m_messages, 3, wxEXPAND | wxALL, 4);
    notesSizer->Add(new wxStaticText(notesPage, wxID_ANY, Lang(txt::DesignersNotes)), 0, wxLEFT | wxRIGHT, 4);
    m_notes = new wxTextCtrl(notesPage, wxID_ANY, wxString(ReadText(&m_sub->projectVars, keys::kNoteCalc)),
                             wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    notesSizer->Add(m_notes, 2, wxEXPAND | wxALL, 4);
    notesPage->SetSizer(notesSizer);
    // Each change is the project's at once: the document is modified, and a report written from
    // this window shows the notes as they read.
    m_notes->Bind(wxEVT_TEXT,
                  [this](wxCommandEvent&) { m_model->KeepDesignersNotes(m_notes->GetValue().ToStdWstring()); });

    std::vector<Vars> sets;
    if (model.resultSetsPerObject)
        sets = BuildResultSets(*m_sub, data, layouts);
    const Vars* first = model.ProjectResults(0);
    bool loaded = true;
    std::vector<CGridWnd*> forms;
    for (size_t i = 0; i < layouts.size() && loaded; ++i) {
        Vars* set = nullptr;
        if (model.resultSetsPerObject && !sets.empty())
            set = sets.size() == 1 ? &sets[0] : (i < sets.size() ? &sets[i] : nullptr);
        CGridWnd probe;
        probe.ReadGridFile(layouts[i], nullptr);
        const std::wstring countName = probe.attributes.texts[GA_GRIDCOUNT];
        const bool repeated = !countName.empty() && first;
        const int copies = repeated ? ReadInt(first, countName) : 1;
        for (int k = 1; k <= copies; ++k) {
            auto* grid =
                new GridFormWindow(m_tabs, 2000 + int(m_grids.size()), wxDefaultPosition, m_tabs->GetClientSize());
            if (repeated) {
                grid->Form().replaceIds = 1;
                grid->Form().copyNumber = k;
            }
            if (!grid->LoadXml(layouts[i], set)) {
                loaded = false;
                grid->Destroy();
                break;
            }
            grid->Form().owner = this;
            m_grids.push_back(grid);
            forms.push_back(&grid->Form());
            const std::wstring title =
                ResultTabTitle(grid->Form().attributes.texts[GA_TEXT], model.resultSetsPerObject ? set : nullptr,
                               repeated, int(m_grids.size()));
            m_tabs->AddPage(grid, wxString(title));
        }
    }
    m_tabs->AddPage(notesPage, Lang(txt::Notes));
    if (!loaded)
        return true; // the window stays with what was built; no fills run

    std::vector<std::wstring> folders;
    if (!IsPlainTypeKey(type) || !ListSubFolders(folders, L"Data/" + type + L"_Relaz_Calc") || folders.empty()) {
        ListSubFolders(folders, L"Data/Relaz_Calc");
        folders = ReportModelsOfKind(type, folders); // the shared folder holds every kind's sets
    }
    model.reportModels = folders;

    model.Attach(&m_summary->Form(), forms);
    // No empty frame: a chart the results cannot fill gives its room to the result tabs.
    if (GetVarInt(ConfigVars(), L"hideGraph_" + type, 0) != 0 || !model.ChartHasSeries())
        m_chart->Hide();
    model.InitChart();
    model.FillSummary();
    ShowVerdictMarks(m_summary->Form());
    m_summary->Sync();
    m_summary->Form().Table().windowWidth = m_summary->GetClientSize().x;
    m_summary->Form().FitColumns(true);
    model.TickDefaultSeries();
    model.FillResults();
    refreshAll();
    if (!m_grids.empty())
        m_tabs->SetSelection(0);
    Layout();
    for (GridFormWindow* grid : m_grids)
        FitToWidth(grid);
    m_summary->Form().Table().windowWidth = m_summary->GetClientSize().x;
    m_summary->Form().FitColumns(true);
    m_summary->Sync();
    // A summary wider than the window widens the window as far as the screen allows, so the
    // report buttons at its end are in sight.
    const int need = FitSummaryToTexts(m_summary);
    const int lacking = need - m_summary->GetClientSize().x;
    if (lacking > 0) {
        const int widest = wxGetClientDisplayRect().width - 20;
        SetSize(std::min(GetSize().x + lacking, std::max(widest, GetSize().x)), GetSize().y);
        CentreOnScreen();
        Layout();
        for (GridFormWindow* grid : m_grids)
            FitToWidth(grid);
        FitSummaryToTexts(m_summary);
    }

    if (options.mode == 1)
        ApplyAndClose();
    // Cases the driver could not calculate hold only its reason: with nothing calculated the
    // window says so with the reason instead of showing empty grids.
    // The reason is said in the program's language, without the paths of the log's lines.
    std::wstring driverReason;
    if (model.CaseCount() == 0 || !model.ProjectResults(0) || !model.AnyCaseCalculated(driverReason)) {
        Ui().MessageBox(NoResultsMessage(FailureReason(*m_sub, m_failureReason, m_refusal)),
                        GetLanguageString(txt::Tovra3D), MB_OK);
        return false;
    }
    return true;
}

void ResultsDialog::refreshAll()
{
    CalcResultModel& model = *m_model;
    for (size_t g = 0; g < m_grids.size(); ++g) {
        m_grids[g]->Sync();
        m_grids[g]->ForceRefresh();
        const int icon = g < model.tabIcons.size() ? model.tabIcons[g] : kTabIconPlain;
        const wxString title = m_tabs->GetPageText(g);
        const wxString mark = L"\u26A0 ";
        const bool marked = title.StartsWith(mark);
        if (icon == kTabIconInvalid && !marked)
            m_tabs->SetPageText(g, mark + title);
        else if (icon != kTabIconInvalid && marked)
            m_tabs->SetPageText(g, title.Mid(mark.length()));
    }
    m_summary->Sync();
    m_summary->ForceRefresh();
    m_chart->Data() = model.chart;
    m_chart->Refresh();
    m_ok->Enable(model.CanApply());
    if (m_note->GetLabel() != wxString(model.note)) {
        m_note->SetLabel(wxString(model.note));
        m_note->Wrap(std::max(200, GetClientSize().x - 24));
        Layout();
    }
    if (m_messages && m_messages->GetValue() != wxString(model.notesText))
        m_messages->ChangeValue(wxString(model.notesText));
    if (model.focusSummary)
        m_summary->SetFocus();
}

void ResultsDialog::OnGridEvent(CGridWnd& grid, int code, GridCell* cell)
{
    const GridAction action = m_model->OnGridEvent(grid, code, cell);
    refreshAll();
    switch (action.kind) {
    case GridAction::Report: {
        const wxSize size = GetClientSize();
        std::wstring path, error;
        if (m_model->WriteCaseReport(action.name, action.caseIndex, size.x, size.y, path, error)) {
            // Where the report went stays on the window, whether or not a program opens it; a
            // project never saved has no folder of its own, and the note says where it went.
            const bool saved = m_sub && m_sub->owner && !m_sub->owner->filePath.empty();
            m_model->note = FormatLanguageText(GetLanguageString(saved ? kTextReportWritten : txt::ProjectIsNotSaved),
                                               {path});
            if (openDocument)
                openDocument(path);
        } else if (!error.empty()) {
            Ui().MessageBox(error, GetLanguageString(txt::Tovra3D), MB_OK);
        }
        refreshAll();
        break;
    }
    case GridAction::Chart:
        showGraphCalc(action.name);
        break;
    case GridAction::IsoCurves:
        ShowIsoCurves(action.name, L"");
        break;
    case GridAction::None:
        break;
    }
}

int ResultsDialog::ShowIsoCurves(const std::wstring& id, const std::wstring& pictureBase)
{
    const std::unique_ptr<IsoCurveCase> iso = m_model->PrepareIsoCurves(id);
    if (!iso)
        return 1;
    IsoCurveDialog dialog(this, m_sub, &iso->solver, pictureBase);
    ConfigureIsoDialog(dialog, id);
    dialog.ShowModal();
    return 1;
}

void ResultsDialog::showGraphCalc(const std::wstring& id)
{
    GraphCalcChart graph = m_model->BuildGraphCalc(id);
    if (!graph.valid)
        return;
    ChartDialog dialog(this, graph.data);
    dialog.ShowModal();
}

bool ResultsDialog::SaveChartPicture(const std::wstring& pathWithoutExtension)
{
    const wxSize size = GetClientSize();
    std::wstring error;
    const bool saved = chart::SaveChartPicture(m_model->chart, size.x, size.y, pathWithoutExtension + L".dib", &error);
    if (!saved)
        WriteLogText(error);
    return saved;
}

void ResultsDialog::ApplyAndClose()
{
    const ApplyOutcome outcome = m_model->ApplyTickedCase(m_sub ? m_sub->owner : nullptr);
    if (outcome == ApplyOutcome::SeveralTicked || outcome == ApplyOutcome::NotCalculated ||
        outcome == ApplyOutcome::Outdated) {
        showWhetherOutdated();
        return;
    }
    onClose();
    m_ended = true;
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

void ResultsDialog::showWhetherOutdated()
{
    // Results of the design before a change are read, not applied: the line above them says why
    // "Apply" is off, nothing else of the window changes.
    const wxString note(m_model->OutdatedNote());
    const bool shown = m_designNote->IsShown();
    if (note.empty() == !shown)
        return;
    if (!note.empty()) {
        m_designNote->SetLabel(note);
        m_designNote->Wrap(std::max(200, GetClientSize().x - 24));
        m_ok->Disable();
    }
    m_designNote->Show(!note.empty());
    m_designNote->GetParent()->Layout();
    Layout();
}

void ResultsDialog::onOk(wxCommandEvent&)
{
    ApplyAndClose();
}

void ResultsDialog::onTabChanged(wxCommandEvent&)
{
    m_model->activeTab = m_tabs->GetSelection();
    if (m_model->activeTab >= 0 && size_t(m_model->activeTab) < m_grids.size()) {
        m_grids[size_t(m_model->activeTab)]->Sync();
        m_grids[size_t(m_model->activeTab)]->ForceRefresh();
    }
}

void ResultsDialog::onClose()
{
    if (m_closed || !m_sub)
        return;
    m_closed = true;
    // The notes are kept whichever button closed the window; a window that only showed a failure
    // writes nothing into the project.
    if (m_notes)
        m_model->KeepDesignersNotes(m_notes->GetValue().ToStdWstring());
    DeleteVeltarSolvers(m_sub);
}

int ShowCalcResults(wxWindow* parent, SolarDoc* sub, int mode)
{
    ResultsDialog::Options options;
    options.mode = mode;
    ResultsDialog dialog(parent, sub, options);
    if (dialog.Failed())
        return wxID_CANCEL;
    if (dialog.EndedDuringSetUp())
        return wxID_OK;
    return dialog.ShowModal();
}

ChartDialog::ChartDialog(wxWindow* parent, const chart::ChartData& data)
    : wxDialog(parent, wxID_ANY, "", wxDefaultPosition, wxSize(860, 580), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_chart = new chart::ChartControl(this, 1093, wxDefaultPosition, wxSize(840, 500));
    m_chart->Data() = data;
    sizer->Add(m_chart, 1, wxEXPAND | wxALL, 6);
    sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizer(sizer);
}

} // namespace results
