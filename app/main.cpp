// Tovra3D: the design program. With arguments it runs unattended (no window is ever created);
// without, or with "--open" and the documents to open, it starts the window layer. The window layer
// is a program of its own beside this one (built from this file with TOVRA_WITH_GUI): started
// without arguments or with "--open", Tovra3D replaces itself with it, so that an unattended run
// never loads the window libraries.

#include "app/CommandLine.h"
#include "app/ProgramParts.h"
#include "app/TovraApp.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef TOVRA_WITH_GUI
#include "app/wire/WindowProgram.h"
#include "ui/frame/InteractiveStart.h"
#endif

namespace
{

#ifdef TOVRA_WINDOW_PROGRAM
// Started without arguments (or with "--open"): the window program beside this one takes the
// process over, with the same arguments and current folder. Returns only when it cannot, with the
// interactive start that ends as a build without windows does, saying why.
InteractiveHook startWindowProgram(int argc, char** argv)
{
    const std::string exe = platform::ExecutablePath();
    const std::string windows = exe.substr(0, exe.find_last_of('/') + 1) + TOVRA_WINDOW_PROGRAM;
    const std::vector<std::string> args(argv, argv + argc);
    const std::wstring reason = Utf8ToWide(platform::ReplaceProcess(windows, args));
    return [reason](bool&, const std::vector<std::wstring>&) {
        const std::wstring text = L"the window program cannot be started (" + reason +
                                  L"): only unattended runs are available";
        WriteLogText(L"ERROR - " + text);
        std::fprintf(stderr, "Tovra3D: %s\n", WideToUtf8(text).c_str());
        return 1;
    };
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // Without a window layer every message goes to standard error and nothing waits for a user.
    static HeadlessUi headless;
    headless.echoToStderr = true;
    SetUi(&headless);

    // The process tests' write faults, in a build's program folder only.
    TakeTestWriteFaultsFromEnvironment();

    const std::vector<std::wstring> args = ArgumentList(argc, argv);
    // The program's services, made once here and passed to whoever runs a mode or makes documents.
    // First: the command line's switches are those of the disciplines it registers.
    ProgramServices services = AssembleProgram(JoinArguments(args));
    InteractiveHook windowsUnavailable;
#ifdef TOVRA_WINDOW_PROGRAM
    const StartupCommand::Kind kind = ParseArguments(args).kind;
    if (kind == StartupCommand::Kind::Interactive || kind == StartupCommand::Kind::Open)
        windowsUnavailable = startWindowProgram(argc, argv);
#endif
    // An unattended run's process ends with the run (below).
    services.batch.processEndsAfterRun = ParseArguments(args).knownSwitch;
    ProgramStart start = UnattendedStart(services);
    start.interactive = windowsUnavailable;
#ifdef TOVRA_WITH_GUI
    // Without arguments, or with "--open", the program opens its windows.
    InstallWindowLayer(services, start, RunInteractiveProgram);
#endif
    CTovraApp& app = TheApp();
    const int status = app.InitInstance(args, start);
    app.ExitInstance();
    CloseLogFile();
    // An unattended run that only read the catalogue has written, synced and closed its results
    // and its log: the process ends without taking its objects apart one by one (the system takes
    // back their memory at once). Streams still open are flushed first.
    if (BatchMode && ParseArguments(args).knownSwitch) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
