#pragma once
// The parts the program joins before it starts, for unattended and window runs alike: the batch
// runner with the calculation drivers, the calculation report's module texts, the catalogue's
// models, the 2-D drawing and the flue assembly generation. Links no window library, so the
// unattended program stays free of them; the window program adds its windows on top
// (app/wire/WindowProgram.h).

#include <string>

// Installs every part; call once per process, before CTovraApp::InitInstance. commandLine is the
// one the run was started with (the batch runner keeps it for its traces).
void InstallProgramParts(const std::wstring& commandLine);
