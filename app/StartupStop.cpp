#include "app/StartupStop.h"

#include "core/RunFolder.h"

#include <cstdlib>
#include <cstring>

StartupStop StartupStopAsked()
{
    const char* value = std::getenv("TOVRA_STOP_AFTER");
    if (!value || ProgramFolderIsInstalled())
        return StartupStop::None;
    if (std::strcmp(value, "settings") == 0)
        return StartupStop::Settings;
    if (std::strcmp(value, "first-frame") == 0)
        return StartupStop::FirstFrame;
    return StartupStop::None;
}
