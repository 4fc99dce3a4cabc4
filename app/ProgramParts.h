#pragma once
// The parts the program joins before it starts, for unattended and window runs alike: the
// disciplines with their drivers, the services the lower folders call above them (the documents',
// the batch runner's) and the drawing parts that stay process-wide. Links no window library, so the
// unattended program stays free of them; the window program adds its windows on top
// (app/wire/WindowProgram.h).

#include "app/TovraApp.h"
#include "document/project/DocumentServices.h"
#include "document/project/RunContext.h"
#include "reports/batch/BatchServices.h"

#include <string>

// What the program's calculations, quotes and reports read: its catalogue, its folder, its settings
// (no document: the window layer adds the one it shows). The one place the program's own are named.
RunContext ProgramContext();

// The program's services: one value, made once by the composition root and passed to whoever makes
// documents or runs a mode. Each member is the set its folder declares (the folder that calls it
// cannot see the folders that provide it).
struct ProgramServices {
    // What each document calls above the document: the catalogue items' models, the 2-D drawing,
    // the flue assembly and its billed elements; the window layer adds the calculation wizard.
    DocumentServices documents;
    // What the unattended runs call above the reports: the command line for the dump file, the
    // flue assembly of "/pc", the per-case messages with the solar checks.
    BatchServices batch;
    // What the work reads: the catalogue, the program folder and the settings.
    RunContext context = ProgramContext();
};

// Registers the disciplines and returns the program's services; call once per process, before CTovraApp::InitInstance. commandLine is the one the run was
// started with (the batch runner keeps it for its traces).
ProgramServices AssembleProgram(const std::wstring& commandLine);

// The start of an unattended run, with services (kept by reference: they outlive the start).
ProgramStart UnattendedStart(const ProgramServices& services);
