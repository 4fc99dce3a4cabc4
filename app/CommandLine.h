#pragma once
// The program's command line: the switches of an unattended run and where its log goes.

#include "calc/drivers/UnattendedMode.h"

#include <string>
#include <vector>

struct StartupCommand {
    enum class Kind {
        Interactive,  // no argument
        Statistics,   // "/stat <folder>": folder statistics, then the end
        Batch,        // an unattended run of mode 0..10, or one of the four imports
        Open,         // "--open <project.tovra>...": the windows, with those documents open
        Help,         // "--help", "-h", "/?": the usage on standard output, status 0
        Version,      // "--version": the program and its version on standard output, status 0
        Refused,      // a command line that cannot run (see error); the program ends with status 2
    };
    Kind kind = Kind::Interactive;
    UnattendedMode mode = kModeOfAProjectPathAlone; // the switch of a batch run
    bool knownSwitch = false;     // the first argument was one of the switches
    std::wstring projectPath;     // the project of a batch run (a full path after TakePathsFromFolder)
    std::wstring typedProjectPath; // the project as the command line gave it, for messages
    std::wstring outputFolder;    // the "/path" word of modes 2 and 3: the name of a template set
    std::wstring statFolder;      // the folder of the statistics run
    std::wstring solarBaseName = L"solarCalc";
    std::wstring logName;         // the log of a known switch (project path with ".log"); empty: interactive name
    std::wstring importSwitch;    // "/importUnits", "/importManufacturers", "/importClimaticData", "/importTowns" or ""
    std::wstring error;           // why a Refused command line cannot run
    std::vector<std::wstring> openFiles; // the documents of "--open", one argument each
};

// Reads the program's arguments (argv[1..]). Only the first argument is a switch, and only as a
// whole: a switch of UnattendedSwitches() ("/r", "/f" and those of the registered disciplines: "/c",
// "/cc" ...; also joined to the project, "/ccProjects/x.tovra", unless the argument names an existing
// file), "/stat", the four
// import switches, "--open" (each argument after it one document for the windows, none: the
// windows as without arguments), "--help", "-h", "/?" and "--version". The project path is the
// arguments after the switch joined with single blanks; for "/r" and "/f" it ends before the last
// argument "/path", which must be followed by exactly one argument, the template set. A first
// argument that looks like a switch ('/' and letters, or a leading '-') but is none, a switch
// without its project or folder, arguments after an import switch, and a project path whose file
// name does not end in ".tovra" are refused. Any other first argument starts a project path of
// mode 0. The log and the solar base name replace only the project's ".tovra" extension.
StartupCommand ParseArguments(const std::vector<std::wstring>& args);

// The paths of the command line as the shell means them: the project, the statistics folder and
// the documents of "--open", when relative, are taken under folder (the current folder), and the
// log and solar base name follow the project. The program folder is no part of it: it holds the
// program's own data only.
void TakePathsFromFolder(StartupCommand& cmd, const std::wstring& folder);

// argv[1..] decoded from UTF-8.
std::vector<std::wstring> ArgumentList(int argc, char** argv);
// The arguments joined with single blanks: the command-line text the dump file shows.
std::wstring JoinArguments(const std::vector<std::wstring>& args);

// What "--help" prints: the ways to start the program, the switches and the exit statuses.
std::wstring UsageText();
