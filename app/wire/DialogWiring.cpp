// First: the calculation windows bring the curve fit's headers, which must come before wx's.
#include "calcui/install/CalcUiInstall.h"
#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"

#include "app/wire/DialogWiring.h"

#include "ui/frame/MainFrame.h"
#include "ui/frame/WindowHooks.h"
#include "ui/frame/model/CommandRegistry.h"
#include "ui/panel/ButtonPanelFlows.h"
#include "ui/registers/ConfigDialogs.h"
#include "ui/registers/PersonsRegisterDialog.h"
#include "ui/units/UnitDialogs.h"
#include "ui/workbook/WorkbookEditorDialog.h"

void WireDialogs()
{
    // The calculation windows the button panel opens (calcui lies above the panel's folder).
    const panelui::CalculationWindows calculation{&RunCalculationWizard, &results::ShowCalcResults,
                                                  &RunInformationForm};

    // The wizard's results step leads on to the quote of modes 1 and 5.
    InstallCalcUi(panelui::QuoteAfterResults(calculation));
    SetProjectPanelFactory(PanelSlot::ButtonPanel, panelui::ButtonPanelFactory(calculation));

    // The handlers of the register dialogs' commands (their records: ui/frame/model/FrameCommands.cpp).
    CommandRegistry& commands = FrameCommandRegistry();
    commands.Bind(cmd::SettingsDialog, [](const RunContext& context) {
        registersui::RunFormBrowser(MainFrame::DialogParent(), context);
    });
    commands.Bind(cmd::PersonsDialog, [](const RunContext& context) {
        registersui::RunPersonsRegister(MainFrame::DialogParent(), context);
    });
    commands.Bind(cmd::UnitsDialog, [](const RunContext&) { unitsui::RunUnitManager(MainFrame::DialogParent()); });
    commands.Bind(cmd::UnitSystemsDialog,
                  [](const RunContext&) { unitsui::RunUnitSystemConfig(MainFrame::DialogParent()); });
    commands.Bind(cmd::MaterialsDialog,
                  [](const RunContext&) { registersui::RunMaterials(MainFrame::DialogParent()); });
    WorksheetEditorHook() = &EditArchiveWorksheet;
}
