#pragma once
// What a calculation, a quote or a report reads besides the sub-project it works on: the catalogue,
// the program folder (Data/, the templates, the files written beside the program), the program
// settings and the document the user works in. The composition root makes one from the program's
// own (app/ProgramParts.cpp, `ProgramContext`) and hands it to the batch runner and the main frame,
// which pass it down as a parameter; the window layer fills in the document it shows. A test makes
// its own from a catalogue, a folder and settings of its own, and no process-wide value is read.

#include <string>

class CommonDb;
class TovraDoc;
class Vars;

struct RunContext {
    CommonDb& db;                  // the catalogue connection (Data/CommonDb.db)
    const std::wstring& appFolder; // the program folder, ending with '/'
    Vars& settings;                // the program settings
    TovraDoc* document = nullptr;  // the document the windows show; none in an unattended run
    // The process ends as soon as the run returns (an unattended run of the program): what the run
    // builds last and reads no more may be left to the system instead of being taken apart.
    bool processEndsAfterRun = false;

    // The same with another document.
    RunContext WithDocument(TovraDoc* doc) const { return RunContext{db, appFolder, settings, doc, processEndsAfterRun}; }
};
