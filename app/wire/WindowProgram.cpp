#include "app/wire/WindowProgram.h"

#include "app/wire/DesignWiring.h"
#include "app/wire/DialogWiring.h"
#include "ui/frame/InteractiveStart.h"

void InstallWindowLayer(InteractiveHook start)
{
    // The other window folders add their windows here, before the start: their commands
    // (FrameCommandRegistry) and their panes (WindowHooks.h).
    WireDesignWindows();
    WireDialogs();
    SetInteractiveStart(std::move(start));
    SetStartRefusal(ShowStartRefusal);
}
