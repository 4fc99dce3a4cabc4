// First: the calculation windows bring the curve fit's headers, which must come before wx's.
#include "calcui/install/CalcUiInstall.h"
#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"

#include "app/wire/DialogWiring.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Reimport.h"
#include "catalogue/Towns.h"
#include "core/Log.h"
#include "core/SubProjectTypes.h"
#include "core/TextIds.h"
#include "core/UiServices.h"
#include "document/project/QueryReevaluation.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/WindowHooks.h"
#include "ui/frame/model/CommandRegistry.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/panel/model/PanelModel.h"
#include "ui/quote/QuoteDialog.h"
#include "ui/registers/ConfigDialogs.h"
#include "ui/registers/PersonsRegisterDialog.h"
#include "ui/registers/ProjectWizard.h"
#include "ui/units/UnitDialogs.h"
#include "ui/workbook/WorkbookEditorDialog.h"

#include <wx/app.h>
#include <wx/notebook.h>

#include <memory>

namespace
{

panelui::PanelHooks DialogPanelHooks(wxWindow* parent);

wxWindow* FrameWindow()
{
    if (MainFrame* frame = MainFrame::Instance())
        return frame;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

DocumentWindow* WindowOfSub(const SolarDoc& sub)
{
    MainFrame* frame = MainFrame::Instance();
    return frame && sub.owner ? frame->WindowOf(sub.owner) : nullptr;
}

// The button panel shown for a sub-project (null when its tab has none).
panelui::ProjectButtonPanel* ButtonPanelOf(const SolarDoc& sub)
{
    DocumentWindow* window = WindowOfSub(sub);
    SubProjectPage* page = window ? window->PageOf(&sub) : nullptr;
    ProjectPanel* panel = page ? page->Panel() : nullptr;
    return panel ? dynamic_cast<panelui::ProjectButtonPanel*>(panel->TabWindow(PanelTab::ButtonPanel)) : nullptr;
}

// A results window that a calculation wizard started at page 1 (calculation and quote) or 5 (run
// through by the plant quote) leads on to the quote when it ends with OK.
void QuoteAfterResults(SolarDoc& sub, int mode, int end)
{
    if (end != wxID_OK || (mode != kModeToQuote && mode != kModeAutoRun))
        return;
    if (panelui::ProjectButtonPanel* panel = ButtonPanelOf(sub)) {
        panelui::OpenQuote(sub, panel->Hooks());
        panel->UpdateButtons();
        return;
    }
    panelui::PanelHooks hooks = DialogPanelHooks(FrameWindow());
    hooks.quoteDialog = [](SolarDoc& quoted) { quoteui::RunQuoteDialog(FrameWindow(), quoted); };
    panelui::OpenQuote(sub, hooks);
}

// The sub-project's own information form: the wizard sheet in its project-information mode on the
// project variables; its end code.
int RunInfoForm(wxWindow* parent, SolarDoc& sub)
{
    WizardSheet sheet(kModeProjectInfo, &sub, nullptr, &sub.projectVars, L"", L"");
    if (!sheet.HasPages())
        return kWizardCancel;
    WizardDialog dialog(parent, wxString(GetLanguageString(txt::ProjectInformation)), sheet);
    return dialog.RunModal();
}

void RemoveDesignTabs(const std::vector<SolarDoc*>& designs)
{
    for (SolarDoc* design : designs) {
        if (!design)
            continue;
        DocumentWindow* window = WindowOfSub(*design);
        SubProjectPage* page = window ? window->PageOf(design) : nullptr;
        if (!page)
            continue;
        page->Forget(); // the sub-project is destroyed right after
        if (auto* tabs = dynamic_cast<wxNotebook*>(page->GetParent())) {
            const int index = tabs->FindPage(page);
            if (index != wxNOT_FOUND)
                tabs->DeletePage(static_cast<size_t>(index));
        }
    }
}

// Makes sub the current sub-project; null: the tab of the document's "sim" sub-project (the first
// tab when it has none).
void ActivateSubProject(TovraDoc* doc, SolarDoc* sub)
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
    if (sub)
        window->SelectSubProject(sub);
}

// The workbook editor of an archive entry; a written workbook is imported into the catalogue and
// the archive menu rebuilt from it.
void EditWorksheet(const std::wstring& path, const std::wstring& sheet, const std::wstring& title)
{
    if (!RunWorkbookEditor(FrameWindow(), path, sheet, title))
        return;
    wxBusyCursor busy;
    if (!ImportManufacturers(TheCommonDb(), nullptr, nullptr))
        Ui().MessageBox(GetLanguageString(txt::ManufacturersImportFailedPrevious), GetLanguageString(txt::Error),
                        MB_OK | MB_ICONERROR);
    if (MainFrame* frame = MainFrame::Instance())
        frame->RebuildArchiveMenu();
}

// The hooks of a button panel (parent: the window its dialogs open over).
panelui::PanelHooks DialogPanelHooks(wxWindow* parent)
{
    panelui::PanelHooks hooks;
    // Whether the wizard's own Finish already ran the calculation and its results (a run that
    // ended otherwise leaves the calculation to showCalcResult).
    auto calculated = std::make_shared<bool>(false);
    auto lastMode = std::make_shared<int>(kModePlain);
    hooks.calculationWizard = [parent, calculated, lastMode](SolarDoc& sub, int mode, bool& copied) {
        // The wizard asks about values copied to other items itself, before it calculates.
        copied = false;
        *lastMode = mode;
        const int end = RunCalculationWizard(parent, sub, mode);
        *calculated = end == kWizardFinish;
        return end == kWizardFinish || end == kWizardAutoFinish;
    };
    hooks.showCalcResult = [parent, calculated, lastMode](SolarDoc& sub) {
        if (*calculated)
            return;
        QuoteAfterResults(sub, *lastMode, results::ShowCalcResults(parent, &sub, *lastMode));
    };
    hooks.results = [parent](SolarDoc& sub) { results::ShowCalcResults(parent, &sub, 0); };
    hooks.infoForm = [parent](SolarDoc& sub) { return RunInfoForm(parent, sub); };
    hooks.queryNameChanged = [](SolarDoc& sub, bool changed) { ModificaQueryName(sub, changed ? 1 : 0); };
    hooks.elementModelsAvailable = [] { return CheckElementModels(TheCommonDb()); };
    hooks.removeDesignTabs = &RemoveDesignTabs;
    hooks.openModelFile = [](int flags, const std::wstring& path) {
        MainFrame* frame = MainFrame::Instance();
        return frame && frame->OpenModelFile(flags, path);
    };
    return hooks;
}

} // namespace

void WireDialogs()
{
    // The wizard's results step leads on to the quote of modes 1 and 5.
    InstallCalcUi(&QuoteAfterResults);

    SetProjectPanelFactory(PanelSlot::ButtonPanel, [](wxWindow* parent, SolarDoc& sub) -> wxWindow* {
        panelui::PanelHooks hooks = DialogPanelHooks(parent);
        TovraDoc* doc = sub.owner;
        hooks.activateSubProject = [doc](SolarDoc* which) { ActivateSubProject(doc, which); };
        return new panelui::ProjectButtonPanel(parent, sub, std::move(hooks));
    });

    // The handlers of the register dialogs' commands (their records: ui/frame/model/FrameCommands.cpp).
    CommandRegistry& commands = FrameCommandRegistry();
    commands.Bind(cmd::SettingsDialog, [] { registersui::RunFormBrowser(FrameWindow()); });
    commands.Bind(cmd::PersonsDialog, [] { registersui::RunPersonsRegister(FrameWindow()); });
    commands.Bind(cmd::UnitsDialog, [] { unitsui::RunUnitManager(FrameWindow()); });
    commands.Bind(cmd::UnitSystemsDialog, [] { unitsui::RunUnitSystemConfig(FrameWindow()); });
    commands.Bind(cmd::MaterialsDialog, [] { registersui::RunMaterials(FrameWindow()); });

    WorksheetEditorHook() = &EditWorksheet;
}
