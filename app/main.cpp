// Tovra3D: the design program. With arguments it runs unattended (no window is ever created);
// without, it starts the window layer.

#include "app/TovraApp.h"
#include "core/Log.h"
#include "core/UiServices.h"

int main(int argc, char** argv)
{
    // Without a window layer every message goes to standard error and nothing waits for a user.
    static HeadlessUi headless;
    headless.echoToStderr = true;
    SetUi(&headless);

    CTovraApp& app = TheApp();
    const int status = app.InitInstance(JoinArguments(argc, argv));
    app.ExitInstance();
    CloseLogFile();
    return status;
}
