#pragma once
// The interactive part of start-up: the window layer starts here once the settings, the log, the
// catalogue and the language are ready. The program hands RunInteractiveProgram to the start
// (app/wire/WindowProgram.cpp); unattended runs never reach it, so they never open a display.

#include "ui/frame/FrameServices.h"

#include <string>
#include <vector>

class MainFrame;

// Starts the toolkit, the main window and the start dialog (or, with documents, opens them instead),
// runs the windows until the main window closes, and returns the exit code (1 when no display can
// be opened or the window cannot be made). mainWindowShown is set once the main window is on the
// screen. services are the main frame's (MainFrame's constructor).
int RunInteractiveProgram(const FrameServices& services, bool& mainWindowShown,
                          const std::vector<std::wstring>& documents);

// With the toolkit already started: the icon placeholder, the persons register, the main window
// (translated, shown, archive menu, title, catalogue tree icons), the update check, one window
// saying what of the user's settings cannot be read or kept (only when something cannot), and then
// the documents opened, each in a tab of the main window (a document that cannot be read says why), or
// without documents, when asked, the start dialog. Returns the frame (null when it could not be
// made). services are the main frame's (MainFrame's constructor).
MainFrame* StartMainWindow(const FrameServices& services, bool showStartDialog, bool& mainWindowShown,
                           const std::vector<std::wstring>& documents = {});

// What the window program says at its start about the user's settings, in the program's language:
// each settings file that could not be read, a persons register file that could not be read (kept
// as it is, see SavePersonsRegister), and a configuration folder that cannot be written; "" when
// all is well.
std::wstring SettingsStartMessage();

// Shows a refusal of the start in a message window of its own (the toolkit started for it and
// ended after it): a second window program of the user. Nothing without a display.
void ShowStartRefusal(const std::wstring& text, const std::wstring& caption);
