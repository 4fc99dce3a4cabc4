#include "app/wire/WindowProgram.h"

#include "app/StartupStop.h"
#include "app/wire/DesignWiring.h"
#include "app/wire/DialogWiring.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Log.h"
#include "core/UiServices.h"
#include "ui/frame/InteractiveStart.h"
#include "view3d/SolarGlView.h"
#include "view3d/gl/ModelDrawing.h"

#include <cstdio>
#include <cstdlib>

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
        // The benchmarks' stop: the program ends once a design view shows its whole design. Its
        // message boxes (a model that did not load ...) wait for no one meanwhile: they go to
        // standard error, as an unattended run's do.
        if (StartupStopAsked() == StartupStop::FirstFrame) {
            DesignFrameShownHook() = [] {
                WriteLog(L"First frame of the design shown: the program ends here (TOVRA_STOP_AFTER).");
                CloseLogFile();
                SayStartupStopped(StartupStop::FirstFrame);
                std::fflush(nullptr);
                std::_Exit(kExitStoppedForMeasure);
            };
            return run(FrameServices{services.documents, [](UiServices*) {}, services.context}, mainWindowShown, documents);
        }
        return run(FrameServices{services.documents, &SetUi, services.context}, mainWindowShown, documents);
    };
    start.startRefusal = ShowStartRefusal;
}
