#pragma once
// The program's command line: the switches of an unattended run and where its log goes.

#include <string>

struct StartupCommand {
    enum class Kind {
        Interactive,  // empty command line
        Statistics,   // "/stat " anywhere: folder statistics, then the end
        Batch,        // an unattended run of mode 0..10
        Refused,      // a command line that cannot run (see error)
    };
    Kind kind = Kind::Interactive;
    int mode = 0;                 // 0..10 ("/c ", "/p ", "/r ", "/f ", "/cg", "/pg", "/ce", "/pe", "/pm", "/cc", "/pc")
    bool knownSwitch = false;     // the first three characters were one of the switches
    std::wstring projectPath;     // the project of a batch run
    std::wstring outputFolder;    // the "/path" folder of modes 2 and 3
    std::wstring statFolder;      // the folder of the statistics run
    std::wstring solarBaseName = L"solarCalc";
    std::wstring logName;         // the log of a known switch (project path with ".log"); empty: interactive name
    std::wstring importSwitch;    // "/importUnits", "/importManufacturers", "/importClimaticData", "/importTowns" or ""
    std::wstring error;           // why a Refused command line cannot run
};

// Reads the command line (the program's arguments joined with single blanks).
StartupCommand ParseCommandLine(const std::wstring& commandLine);

// Joins argv[1..] with single blanks, as the program receives its command line.
std::wstring JoinArguments(int argc, char** argv);
