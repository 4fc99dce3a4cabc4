#pragma once
// The calculation windows joined to the layers below them. The program calls InstallCalcUi() once
// at interactive start, after the wx application object exists and before any project is opened;
// unattended runs never call it (they open no window).
//
// Installed:
// - the wizard's results step (OpenResultsHook): after Finish of a calculation wizard has run the
//   calculation, the results window of that sub-project opens modally, with the sheet's mode; then
//   afterResults, when given, with the window's end code (the program leads on to the quote there);
// - the wizard's curve cells and hot-water load profiles (WizardCurveEditor): the curve editor;
// - the workbook editor's curve cells (WorkbookCurveEditor): the curve editor.
// The object wizard of a placed item (RunObjectWizard, calcui/wizard/WizardDialog.h) is a document
// service: the composition root gives it to the documents (DocumentServices::calcWizard).
// Each editor and window opens over the application's top window.

#include <functional>
#include <string>

class CurveEditorDialog;
class SolarDoc;
class wxWindow;
struct CurveRequest;

// What follows the wizard's results window (end: its end code, wxID_OK or wxID_CANCEL).
using AfterWizardResultsFn = std::function<void(SolarDoc& sub, int mode, int end)>;

void InstallCalcUi(AfterWizardResultsFn afterResults = {});

// What the wizard's curve hook does: the curve editor set up from a wizard request (labels split
// at tabs, the table text read with "," ";" "(" ")", caption, legend, the column-label, hidden-chart
// and tick flags, and the colour scale when a range is given). run shows the built editor and
// returns its end code. True with result set when it ended with OK and gave a table.
bool EditWizardCurve(const CurveRequest& request, std::wstring& result, wxWindow* parent,
                     const std::function<int(CurveEditorDialog&)>& run);

// What the wizard's results step does: the results of the calculation the wizard has just run
// (not calculated again), modally; wxID_OK or wxID_CANCEL.
int ShowWizardResults(wxWindow* parent, SolarDoc& sub, int mode);
