#include "app/wire/WindowProgram.h"

#include "app/wire/DesignWiring.h"
#include "app/wire/DialogWiring.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/UiServices.h"
#include "ui/frame/InteractiveStart.h"
#include "view3d/gl/ModelDrawing.h"

void InstallWindowLayer(ProgramServices& services, ProgramStart& start, WindowStart run)
{
    // The other window folders add their windows here, before the start: their commands
    // (FrameCommandRegistry) and their panes (WindowHooks.h).
    WireDesignWindows();
    WireDialogs();
    // A model read while a view's context is current gets its display list at once.
    InstallModelDisplayLists();
    services.documents.calcWizard = &RunObjectWizard;
    start.interactive = [&services, run = std::move(run)](bool& mainWindowShown,
                                                           const std::vector<std::wstring>& documents) {
        return run(FrameServices{services.documents, &SetUi, services.context}, mainWindowShown, documents);
    };
    start.startRefusal = ShowStartRefusal;
}
