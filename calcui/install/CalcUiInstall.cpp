// First: the curve editor brings the fit's headers, which must come before wx's.
#include "calcui/curves/CurveEditorDialog.h"

#include "calcui/install/CalcUiInstall.h"

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"
#include "ui/frame/MainFrame.h"

#include <wx/app.h>

#include <utility>

namespace
{

// The program's main window, else the application's top window (a test's frame).
wxWindow* TopWindow()
{
    if (MainFrame* frame = MainFrame::Instance())
        return frame;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

bool EditWizardCurve(const CurveRequest& request, std::wstring& result, wxWindow* parent,
                     const std::function<int(CurveEditorDialog&)>& run)
{
    CurveEditorDialog dialog(parent);
    CurveTable& table = dialog.Table();
    table.ParseList2(request.rowList, L"\t");
    table.ParseList1(request.colList, L"\t");
    if (request.maxValue > request.minValue)
        table.SetColorScale(request.minValue, request.maxValue);
    dialog.title = request.title;
    dialog.legend = request.legend;
    table.colLabelsInData = request.columnData;
    table.ticks = request.ticks;
    dialog.hideGraph = request.hideGraph;
    table.SetCurveData(request.curve, L",", L";", L"(", L")");
    dialog.Build();
    if (run(dialog) != wxID_OK || dialog.Result().empty())
        return false;
    result = dialog.Result();
    return true;
}

int ShowWizardResults(wxWindow* parent, SolarDoc& sub, int mode)
{
    results::ResultsDialog::Options options;
    options.mode = mode;
    options.runCalculation = false; // the wizard's Finish has just calculated
    options.failureReason = results::LastCalculationReason(sub);
    options.refusal = results::LastCalculationRefusal(sub);
    results::ResultsDialog dialog(parent, &sub, options);
    if (dialog.Failed())
        return wxID_CANCEL;
    if (dialog.EndedDuringSetUp())
        return wxID_OK;
    return dialog.ShowModal();
}

void InstallCalcUi(AfterWizardResultsFn afterResults)
{
    OpenResultsHook() = [after = std::move(afterResults)](SolarDoc& sub, int mode) {
        const int end = ShowWizardResults(TopWindow(), sub, mode);
        if (after)
            after(sub, mode, end);
    };
    WizardCurveEditor() = [](const CurveRequest& request, std::wstring& result) {
        return EditWizardCurve(request, result, TopWindow(), [](CurveEditorDialog& d) { return d.ShowModal(); });
    };
    InstallWorkbookCurveEditor();
}
