/*
 * Connects the project button panel to the calculation windows, the quote and the main frame. A
 * button's command reaches the lambdas built by panelHooks through PanelHooks; when a results
 * window closes, control passes to quoteAfterResults, which may open the quote. The two functions
 * handed out at the end each keep their own copy of CalculationWindows, so the caller's object
 * need not outlive them. Look-ups go from sub-project to owner, window, page and panel, and give
 * null at the first missing link.
 */
#include "ui/panel/ButtonPanelFlows.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Towns.h"
#include "core/SubProjectTypes.h"
#include "document/project/QueryReevaluation.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/panel/model/PanelModel.h"
#include "ui/quote/QuoteDialog.h"

#include <wx/notebook.h>

#include <memory>

namespace panelui
{

namespace
{

DocumentWindow* windowOfSub(const SolarDoc& sub)
{
    MainFrame* frame = MainFrame::Instance();
    return frame && sub.owner ? frame->WindowOf(sub.owner) : nullptr;
}

// The button panel shown for a sub-project (null when its tab has none).
ProjectButtonPanel* buttonPanelOf(const SolarDoc& sub)
{
    DocumentWindow* window = windowOfSub(sub);
    SubProjectPage* page = window ? window->PageOf(&sub) : nullptr;
    ProjectPanel* panel = page ? page->Panel() : nullptr;
    return panel ? dynamic_cast<ProjectButtonPanel*>(panel->TabWindow(PanelTab::ButtonPanel)) : nullptr;
}

// Has to run while the designs still exist, since the page is found through each design's owner;
// OpenQuote calls it before RemoveSubProject.
void removeDesignTabs(const std::vector<SolarDoc*>& designs)
{
    for (SolarDoc* design : designs) {
        if (!design)
            continue;
        DocumentWindow* window = windowOfSub(*design);
        SubProjectPage* page = window ? window->PageOf(design) : nullptr;
        if (!page)
            continue;
        page->Forget(); // the sub-project is destroyed right after
        if (auto* tabs = dynamic_cast<wxNotebook*>(page->GetParent())) {
            const int index = tabs->FindPage(page);
            // DeletePage also destroys the page window, so page must not be used after it.
            if (index != wxNOT_FOUND)
                tabs->DeletePage(static_cast<size_t>(index));
        }
    }
}

// Makes sub the current sub-project; null: the tab of the document's "sim" sub-project (the first
// tab when it has none).
void activateSubProject(TovraDoc* doc, SolarDoc* sub)
{
    MainFrame* frame = MainFrame::Instance();
    DocumentWindow* window = frame && doc ? frame->WindowOf(doc) : nullptr;
    if (!window)
        return;
    if (!sub) {
        sub = TovraDoc::FindSubProjectByType(doc, subtype::kSim);
        if (!sub && !doc->subProjects.empty())
            sub = doc->subProjects.front().get();
    }
    // Still null when the document has no sub-projects: the selection then stays as it is.
    if (sub)
        window->SelectSubProject(sub);
}

// Declared ahead because quoteAfterResults needs it, while its own showCalcResult lambda calls
// quoteAfterResults.
PanelHooks panelHooks(wxWindow* parent, const CalculationWindows& windows);

void quoteAfterResults(SolarDoc& sub, int mode, int end, const CalculationWindows& windows)
{
    if (!QuoteFollowsResults(mode, end == wxID_OK))
        return;
    if (ProjectButtonPanel* panel = buttonPanelOf(sub)) {
        OpenQuote(sub, panel->Hooks());
        // OpenQuote does not call buttonsChanged itself, so the pictures are refreshed here.
        panel->UpdateButtons();
        return;
    }
    PanelHooks hooks = panelHooks(MainFrame::DialogParent(), windows);
    // ProjectButtonPanel's constructor fills in a missing quoteDialog; without a panel it must be
    // set here, or OpenQuote would show no quote window.
    hooks.quoteDialog = [](SolarDoc& quoted) { quoteui::RunQuoteDialog(MainFrame::DialogParent(), quoted); };
    OpenQuote(sub, hooks);
}

// The hooks of a button panel (parent: the window its dialogs open over).
PanelHooks panelHooks(wxWindow* parent, const CalculationWindows& windows)
{
    PanelHooks hooks;
    // Whether the wizard's own Finish already ran the calculation and its results (a run that
    // ended otherwise leaves the calculation to showCalcResult).
    auto calculated = std::make_shared<bool>(false);
    // Shared pointers, because PanelHooks gets copied (Click does so) and both lambdas must see
    // the same values in every copy.
    auto lastMode = std::make_shared<int>(0);
    hooks.calculationWizard = [parent, windows, calculated, lastMode](SolarDoc& sub, int mode, bool& copied) {
        // The wizard asks about values copied to other items itself, before it calculates.
        copied = false;
        *lastMode = mode;
        // kWizardEndFinish sets both flags, so showCalcResult returns at once;
        // kWizardEndAutoFinish sets only done, so showCalcResult opens the results; any other code
        // makes OpenCalculation stop.
        const CalculationWizardEnd end = ReadCalculationWizardEnd(windows.wizard(parent, sub, mode));
        *calculated = end.calculated;
        return end.done;
    };
    hooks.showCalcResult = [parent, windows, calculated, lastMode](SolarDoc& sub) {
        if (*calculated)
            return;
        // The results window runs first, as an argument: closed with wxID_OK after mode 5 it leads
        // to the quote, after mode 0 it does not.
        quoteAfterResults(sub, *lastMode, windows.results(parent, &sub, *lastMode), windows);
    };
    hooks.results = [parent, windows](SolarDoc& sub) { windows.results(parent, &sub, 0); };
    hooks.infoForm = [parent, windows](SolarDoc& sub) { return windows.infoForm(parent, sub); };
    hooks.queryNameChanged = [](SolarDoc& sub, bool changed) { ModificaQueryName(sub, changed ? 1 : 0); };
    hooks.elementModelsAvailable = [] { return CheckElementModels(TheCommonDb()); };
    hooks.removeDesignTabs = &removeDesignTabs;
    hooks.openModelFile = [](int flags, const std::wstring& path) {
        MainFrame* frame = MainFrame::Instance();
        // Without a frame this is false, which OpenQuote reports as DesignFailed.
        return frame && frame->OpenModelFile(flags, path);
    };
    return hooks;
}

} // namespace

SubProjectWindowFactory ButtonPanelFactory(CalculationWindows windows)
{
    return [windows = std::move(windows)](wxWindow* parent, SolarDoc& sub) -> wxWindow* {
        PanelHooks hooks = panelHooks(parent, windows);
        TovraDoc* doc = sub.owner;
        hooks.activateSubProject = [doc](SolarDoc* which) { activateSubProject(doc, which); };
        // The parent window owns the panel, as wxWidgets destroys child windows with their parent.
        return new ProjectButtonPanel(parent, sub, std::move(hooks));
    };
}

AfterResultsFn QuoteAfterResults(CalculationWindows windows)
{
    return [windows = std::move(windows)](SolarDoc& sub, int mode, int end) {
        quoteAfterResults(sub, mode, end, windows);
    };
}

} // namespace panelui
