/*
 * Maps an environment variable to a stop point and words its message; ending the run is left to
 * the caller.
 */
#include "app/StartupStop.h"

#include "core/RunFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

StartupStop StartupStopAsked()
{
    const char* value = std::getenv("TOVRA_STOP_AFTER");
    // With the variable unset, the program folder is not even asked about.
    if (!value || !ProgramFolderIsTestCopy())
        return StartupStop::None;
    if (std::strcmp(value, "settings") == 0)
        return StartupStop::Settings;
    if (std::strcmp(value, "first-frame") == 0)
        return StartupStop::FirstFrame;
    return StartupStop::None;
}

void SayStartupStopped(StartupStop stop)
{
    // Any value but Settings gets the first-frame text, so None must not be passed.
    std::fputs(stop == StartupStop::Settings
                   ? "Tovra3D: stopped once the settings were read (TOVRA_STOP_AFTER=settings); nothing was run\n"
                   : "Tovra3D: stopped once the design's first frame was shown (TOVRA_STOP_AFTER=first-frame)\n",
               stderr);
    std::fflush(stderr);
}
