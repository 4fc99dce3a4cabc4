#pragma once
// The window layer joined to the program before its start: the design windows and the dialogs
// (their commands, factories and hooks), the documents' calculation wizard, and the interactive
// part of the start.

#include "app/ProgramParts.h"

#include <functional>
#include <string>
#include <vector>

#include "ui/frame/FrameServices.h"

// The windows' start: the toolkit, the main frame with its services, and its event loop
// (RunInteractiveProgram); mainWindowShown and documents as in InteractiveHook.
using WindowStart = std::function<int(const FrameServices& services, bool& mainWindowShown,
                                      const std::vector<std::wstring>& documents)>;

// Installs the windows, adds the window layer's services to services (the calculation wizard of a
// placed item) and sets start's interactive part (run, given the frame's services: services.documents
// and core's message boxes, SetUi) and its refusal window. The program passes RunInteractiveProgram; a window test passes a start that makes the
// frame in its own running toolkit and returns, so that the test drives the frame. services must
// outlive the start. Call once per process for the windows.
void InstallWindowLayer(ProgramServices& services, ProgramStart& start, WindowStart run);
