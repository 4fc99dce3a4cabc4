#pragma once
// The results window of one sub-project: it runs the sub-project's calculation when it opens and
// shows the per-case results: the summary grid (one row per case, the tick chooses the case), the
// result grids on tabs with a notes tab last, and the chart of the ticked series. OK applies the
// ticked case to the sub-project. The logic is CalcResultModel's (model/CalcResultModel.h); this
// class builds the windows around it and passes the user's actions on.
//
// The main window opens it with ShowCalcResults(parent, sub, mode); tests construct it directly.

#include "calcui/results/model/CalcResultModel.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GridFormWindow;
class SolarDoc;
class wxButton;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;

namespace chart
{
class ChartControl;
}

namespace results
{

class ResultsDialog : public wxDialog, public GridOwner
{
  public:
    struct Options {
        int mode = 0;               // 1: apply the ticked case at the end of the set-up
        bool runCalculation = true; // false: show the results the sub-project already holds
        std::wstring failureReason; // with runCalculation false: why that calculation left nothing
        std::wstring refusal;       // and its refusal for the designer (LastCalculationRefusal)
    };
    // Builds the window, runs the calculation and fills everything. Failed() tells whether the
    // window should be shown at all (no results: the message was given and the window cancels).
    ResultsDialog(wxWindow* parent, SolarDoc* sub, const Options& options);
    ~ResultsDialog() override;

    bool Failed() const { return m_failed; }
    // True when the set-up already applied the ticked case and closed (mode 1).
    bool EndedDuringSetUp() const { return m_ended; }
    CalcResultModel& Model() { return *m_model; }
    GridFormWindow* Summary() const { return m_summary; }
    const std::vector<GridFormWindow*>& ResultGrids() const { return m_grids; }
    chart::ChartControl* Chart() const { return m_chart; }
    wxNotebook* Tabs() const { return m_tabs; }
    wxButton* OkButton() const { return m_ok; }
    wxTextCtrl* Notes() const { return m_notes; }
    // The Note tab's list of the ticked case's errors and warnings (read only).
    wxTextCtrl* CaseMessages() const { return m_messages; }
    // The line saying what the calculation could not do (the status line under the results).
    wxStaticText* StatusLine() const { return m_note; }
    wxStaticText* NoteLine() const { return m_note; }
    // The line saying the project changed after the calculation the window shows (its results
    // are out of date and "Apply" is off).
    wxStaticText* DesignNote() const { return m_designNote; }

    // What opens a written report (the desktop's opener by default; tests record it).
    std::function<void(const std::wstring& path)> openDocument;

    // The chart as a picture the size of the window's client area (path + ".dib").
    bool SaveChartPicture(const std::wstring& pathWithoutExtension);
    // The iso-curve map of a duct button ("RISC_IdIsocurveJ", "RAFF_IdOnlymeshJ" ...) for the only
    // ticked case: the map window, or with a picture base only its picture (base + ".jpeg").
    // Nothing happens without a single ticked case or a duct solver for it. Returns 1.
    int ShowIsoCurves(const std::wstring& id, const std::wstring& pictureBase);
    // Applies the ticked case and closes (OK); stays open when several cases are ticked.
    void ApplyAndClose();

    void OnGridEvent(CGridWnd& grid, int code, GridCell* cell) override;

  private:
    bool setUp(const Options& options);
    void runCalculation();
    void refreshAll();
    void showGraphCalc(const std::wstring& id);
    void onOk(wxCommandEvent& event);
    void onTabChanged(wxCommandEvent& event);
    void onClose();
    // Shows or hides the line of DesignNote as the results are out of date or not.
    void showWhetherOutdated();

    SolarDoc* m_sub = nullptr;
    std::unique_ptr<CalcResultModel> m_model;
    GridFormWindow* m_summary = nullptr;
    wxNotebook* m_tabs = nullptr;
    std::vector<GridFormWindow*> m_grids;
    wxTextCtrl* m_notes = nullptr;
    wxTextCtrl* m_messages = nullptr;
    chart::ChartControl* m_chart = nullptr;
    wxStaticText* m_note = nullptr;
    // Shown while the project changed after the calculation shown.
    wxStaticText* m_designNote = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
    std::wstring m_failureReason; // the driver's last problem line of the calculation run here
    std::wstring m_refusal;       // the driver's refusal for the designer, when it made no case
    bool m_failed = false;
    bool m_closed = false;
    bool m_ended = false;
};

// Opens the results window of sub modally (the calculation runs first); wxID_OK or wxID_CANCEL.
int ShowCalcResults(wxWindow* parent, SolarDoc* sub, int mode);

// A "GRAPHCALC_" chart in a dialog of its own.
class ChartDialog : public wxDialog
{
  public:
    ChartDialog(wxWindow* parent, const chart::ChartData& data);
    chart::ChartControl* Chart() const { return m_chart; }

  private:
    chart::ChartControl* m_chart = nullptr;
};

} // namespace results
