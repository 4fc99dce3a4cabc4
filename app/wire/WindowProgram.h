#pragma once
// The window layer joined to the program before its start: the design windows and the dialogs
// (their commands, factories and hooks), and the interactive part of the start.

#include "app/TovraApp.h"

// Installs the windows, then start as the interactive part of CTovraApp::InitInstance. The
// program passes RunInteractiveProgram (the toolkit, the frame and its event loop); a window test
// passes a start that makes the frame in its own running toolkit and returns, so that the test
// drives the frame. Call once per process for the windows; start may be set again.
void InstallWindowLayer(InteractiveHook start);
