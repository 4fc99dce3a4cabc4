#pragma once
// The GUI-free side of the project button panel: which buttons a sub-project shows, which picture
// each shows (normal while its step flag is set, greyed otherwise), the picture size setting, and
// the quote command, which may first rebuild the design of a flue project.

#include <functional>
#include <string>
#include <vector>

class SolarDoc;

namespace panelui
{

// The buttons (their number is the index of the sub-project's step flag).
enum PanelButtonNumber : int {
    kButtonGeneralData = 0,
    kButtonCalculation = 1,
    kButtonResults = 2,
    kButtonQuote = 3,
    kButtonInfoForm = 4,
};

struct PanelButton {
    int number = 0;
    int textId = 0;
    std::wstring normalPicture; // under the program folder
    std::wstring greyedPicture;
};

// The buttons sub shows, top to bottom.
std::vector<PanelButton> VisibleButtons(const SolarDoc& sub);
// The picture key of button d: d while its step flag is set, else d + 7.
int PictureKey(const SolarDoc& sub, int button);
// The picture size: the setting "menuButtonPngSize" when it is 1..255, else 96 (and the setting
// is rewritten as 96).
int PictureSize();

// What the panel needs from the program around it. Unset functions are skipped.
struct PanelHooks {
    // The project wizard (general data).
    std::function<void(SolarDoc&)> projectWizard;
    // The calculation wizard in the start mode (0, 1 or 5); true when it ended with Finish.
    // copied tells whether the entered values were copied to other objects of the same name.
    std::function<bool(SolarDoc&, int mode, bool& copied)> calculationWizard;
    // Runs the calculation and shows the results window.
    std::function<void(SolarDoc&)> showCalcResult;
    // The results window.
    std::function<void(SolarDoc&)> results;
    // The information form; returns the wizard's end code (0x3025 Finish, 0x3026, 0x3027, else
    // cancelled).
    std::function<int(SolarDoc&)> infoForm;
    // The sub-project's name changed (or not) through the information form.
    std::function<void(SolarDoc&, bool changed)> queryNameChanged;
    // The quote dialog.
    std::function<void(SolarDoc&)> quoteDialog;
    // The catalogue holds the element models for a 3-D design.
    std::function<bool()> elementModelsAvailable;
    // Removes the tabs of these design sub-projects from the document's view (identified by their
    // sub-projects, so no other tab is taken); called before the sub-projects are destroyed.
    std::function<void(const std::vector<SolarDoc*>& designs)> removeDesignTabs;
    // Opens a model file into the document (flags 0x14: the empty design sub-project is added and
    // its flue assembly generated); false when it was not opened or its assembly not generated.
    std::function<bool(int flags, const std::wstring& path)> openModelFile;
    // Makes a sub-project the current one (its tab active) while the plants of a "sim" project are
    // quoted; null restores the tab of the "sim" project.
    std::function<void(SolarDoc*)> activateSubProject;
    // The quote generation of a plant (default: the catalogue's rule group "OFFER_DESIGN").
    std::function<bool(SolarDoc&)> generatePlantQuote;
    // The step flags changed: the panel refreshes its pictures.
    std::function<void()> buttonsChanged;
};

// The button commands (they ask through the core UI services).
void ClickButton(SolarDoc& sub, int button, const PanelHooks& hooks);
// For a sub-project whose discipline the windows do not calculate (a boiler cascade), says in one
// sentence how it is calculated and returns true; false (nothing said) for any other.
bool SayNotCalculatedInWindows(const SolarDoc& sub);
void OpenCalculation(SolarDoc& sub, int code, const PanelHooks& hooks);

// What the quote command did.
enum class QuoteOutcome {
    Refused,       // the quote step is not reached yet (message shown)
    Cancelled,     // the drawing question was cancelled
    ModelMissing,  // the design model file is missing: nothing removed (message shown)
    DesignRebuilt, // the design was rebuilt from its model and quoted; the quote dialog opened
    DesignFailed,  // the design could not be made from the configuration (the generation said why);
                   // nothing of it stays and the quote dialog is not opened
    DialogOpened,
};
QuoteOutcome OpenQuote(SolarDoc& sub, const PanelHooks& hooks);

// The end codes of the calculation wizard (the calculation windows' own) that the panel reads.
enum WizardEnd : int {
    kWizardEndFinish = 0x3025,     // Finish: the wizard has run the calculation and shown its results
    kWizardEndAutoFinish = 0x3028, // the last page of a run-through (mode 5) finished by itself
};

// How a calculation wizard ended, as the panel goes on from it.
struct CalculationWizardEnd {
    bool calculated = false; // the wizard ran the calculation and its results itself
    bool done = false;       // the calculation step goes on (to the results, to the quote)
};
CalculationWizardEnd ReadCalculationWizardEnd(int endCode);

// Whether the results window of a calculation wizard started in mode leads on to the quote:
// only after the modes that calculate for a quote (1, calculation and quote; 5, run through by the
// plant quote), and only when the window ended with OK.
bool QuoteFollowsResults(int mode, bool resultsOk);

} // namespace panelui
