#pragma once
// The main frame's commands, one record each: id, caption text, toolbar picture, shortcut, style,
// who runs it and the rule that enables and checks it. The table is in FrameCommands.cpp; the menu
// and the four default toolbars (FrameCommands.h) list the records' ids in their order, and
// everything else the frame shows of a command comes from its record. Nothing here needs a window.
//
// A new command: its name and id in cmd (FrameCommands.h), its record in the table, its place in
// MainMenuLayout or DefaultToolbars, and, for run Bound, its handler bound in the registry
// (CommandRegistry.h) by the folder that owns its window.

#include "ui/frame/model/FrameCommands.h"

#include <vector>

// Who runs a command when it is picked.
enum class CommandRun {
    Frame,      // the main frame itself (MainFrame::runOwnCommand)
    SubProject, // the record's operation on the current sub-project
    Bound,      // the handler the folder owning its window binds at start-up (CommandRegistry.h)
    None,       // nothing: the entry is shown, always disabled
};

// The enable and check rule of a command; the display switches read (and so store) their settings
// in config.
using EnableRule = CommandUpdate (*)(const FrameState& state, Vars& config);
using SubProjectOperation = void (TovraSubDoc::*)();

struct FrameCommand {
    enum Style : unsigned {
        Plain = 0,
        CheckItem = 1,  // a menu entry with a check mark
        TextButton = 2, // a toolbar button showing its caption beside the picture
    };
    int id = 0;
    // Language text (txt::...) of the menu caption, or of the tip of a button with no menu entry.
    int text = 0;
    // The picture's place in the toolbar strip (Data/Images/Toolbar.png, 16 pixels each); -1: none.
    int icon = -1;
    // The key shown after a tab in the caption's language text ("Ctrl+N"); empty: none.
    const wchar_t* shortcut = L"";
    unsigned style = Plain;
    CommandRun run = CommandRun::Frame;
    // Null: always enabled, the check mark left alone.
    EnableRule enable = nullptr;
    // The operation of run SubProject.
    SubProjectOperation operation = nullptr;
};

// Every command of the frame, in the order of the menus, then the buttons without a menu entry.
const std::vector<FrameCommand>& FrameCommandTable();
// The record of a command id; null for an id of no command (the archive entries are none).
const FrameCommand* FindFrameCommand(int id);
// A command's menu entry has a check mark (style CheckItem).
bool IsCheckItem(int id);
