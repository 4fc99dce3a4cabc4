#pragma once
// The project button panel joined to the program: the hooks its buttons go through (the
// calculation, the results, the information form, the quote, the design tabs), the panel made for
// a sub-project's tab, and the quote that follows the results of a calculation for a quote. The
// calculation windows lie above this folder (calcui): the program passes them as
// CalculationWindows.

#include "ui/frame/WindowHooks.h"

#include <functional>

class SolarDoc;
class wxWindow;

namespace panelui
{

// The calculation windows the panel opens, each modally over parent.
struct CalculationWindows {
    // The calculation wizard of sub in its start mode (0, 1 or 5); its end code (WizardEnd).
    std::function<int(wxWindow* parent, SolarDoc& sub, int mode)> wizard;
    // The results window of sub opened with the wizard's mode (0: on their own); wxID_OK or
    // wxID_CANCEL.
    std::function<int(wxWindow* parent, SolarDoc* sub, int mode)> results;
    // The sub-project's information form; its end code.
    std::function<int(wxWindow* parent, SolarDoc& sub)> infoForm;
};

// The factory of the button panel tab (PanelSlot::ButtonPanel).
SubProjectWindowFactory ButtonPanelFactory(CalculationWindows windows);

// What follows the results window of a calculation wizard started in mode (end: the window's end
// code): the quote of sub when QuoteFollowsResults says so, through sub's button panel when its tab
// has one (the wizard's results step, InstallCalcUi).
using AfterResultsFn = std::function<void(SolarDoc& sub, int mode, int end)>;
AfterResultsFn QuoteAfterResults(CalculationWindows windows);

} // namespace panelui
