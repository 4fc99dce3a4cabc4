#pragma once
// A page of the program's forms (Data/Gui/<page>.xml) asked modally over the main frame. The
// window that shows form pages, the wizard, lies above the folders whose commands ask for one
// (calcui), so such a command takes an AskFormPage as a parameter and the program passes the
// wizard's (calcui/wizard/WizardDialog.h, AskWizardFormPage).

#include <functional>
#include <string>

class SolarDoc;
class SolarObject;
class Vars;

enum class FormPageEnd {
    NoPage,   // the page has nothing to show: no window was opened
    Finished, // the user ended the page with Finish
    Closed,   // ended otherwise (Cancel, the window closed)
};

// Shows the page named page of sub under title, with vars as the values it edits (those of item
// when item is given, of the sub-project's own variables otherwise); edits are written to vars.
using AskFormPage = std::function<FormPageEnd(SolarDoc& sub, SolarObject* item, Vars& vars, const std::wstring& page,
                                              const std::wstring& title)>;
