#include "app/wire/DesignWiring.h"

#include "calcui/wizard/WizardDialog.h"
#include "ui/convert/ConvertCommand.h"
#include "ui/drawtools/DrawingToolCommands.h"
#include "ui/frame/model/CommandRegistry.h"
#include "view3d/design/DesignPanes.h"

void WireDesignWindows()
{
    // The design pane and the panel's trees, with the wizard's page for an item's properties.
    InstallDesignPanes(&AskWizardFormPage);

    // The handlers of the design tools' commands (their records: ui/frame/model/FrameCommands.cpp).
    CommandRegistry& commands = FrameCommandRegistry();
    commands.Bind(cmd::Convert2D3D, convertui::ConvertCurrentDesign);
    commands.Bind(cmd::Convert3D2D, convertui::ConvertCurrentDesign);
    commands.Bind(cmd::ExportDxf,
                  [](const RunContext& context) { drawtoolsui::ExportDxf(&AskWizardFormPage, context); });
    commands.Bind(cmd::DxfFolderToCollada, drawtoolsui::DxfFolderToCollada);
    commands.Bind(cmd::TemplateOrderFolder, drawtoolsui::OrderTemplateFolder);
    commands.Bind(cmd::CheckElementModels,
                  [](const RunContext& context) { drawtoolsui::RunModelCheck(&ModelCheckInDesignView, context); });
}
