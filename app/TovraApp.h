#pragma once
// The application object: start-up and shut-down of Tovra3D.
//
// Start-up reads the settings, enforces a single interactive instance, reads the command line,
// opens the log, starts the calculation library, opens (or builds) the catalogue, loads the language
// and then hands an unattended run to the batch runner or starts the window layer. Both are given to
// InitInstance by the composition root (app/main.cpp) as a ProgramStart, so this file includes
// neither.

#include "app/CommandLine.h"

#include <functional>
#include <string>
#include <vector>

// The batch runner: (project path, mode 0..10, output folder) -> 1 when the run reached its end.
using BatchRunnerHook =
    std::function<int(const std::wstring& projectPath, UnattendedMode mode, const std::wstring& folder)>;
// The interactive part of start-up (main window, start dialog, message loop) -> process exit code.
// It sets mainWindowShown once the main window is on the screen: only then are the settings and
// the persons register saved at exit. documents are the files "--open" named (full paths; empty
// for a start without arguments), opened in place of the start dialog.
using InteractiveHook = std::function<int(bool& mainWindowShown, const std::vector<std::wstring>& documents)>;

// Shows why the start is refused (text, caption) in a window, before the windows of the program
// exist; the refusal is on standard error as well.
using StartRefusalHook = std::function<void(const std::wstring& text, const std::wstring& caption)>;

// What the start hands over to once the settings, the log, the catalogue and the language are
// ready. One left empty refuses what needs it with a message: no unattended runs, no windows, the
// refusal of a second window program on standard error alone.
struct ProgramStart {
    BatchRunnerHook batchRunner;
    InteractiveHook interactive;
    StartRefusalHook startRefusal;
};


class CTovraApp
{
  public:
    CTovraApp();
    // Runs start-up with the guard: a fault or exception is logged and gives failure. start is what
    // an unattended run or the windows are handed to.
    // Returns the process exit code: 0 when the run did what it was asked, non-zero otherwise.
    int InitInstance(const std::vector<std::wstring>& args, const ProgramStart& start);
    // Saves what an interactive run changed and writes the exit line.
    int ExitInstance();

    // Set once the main window was shown (only then are settings and persons saved at exit).
    bool mainWindowShown = false;
    // The program folder (ending with '/'); empty: the folder of the running program. A window test
    // starts the program from a copy of the built program folder this way.
    std::wstring programFolder;
    std::wstring title = L"TOVRA ";
    std::wstring logTitle;

  private:
    int initialize(const std::vector<std::wstring>& args, const ProgramStart& start);
    int openCatalogue(const StartupCommand& cmd, const ProgramStart& start, bool& ended);
};

// The one application object.
CTovraApp& TheApp();
