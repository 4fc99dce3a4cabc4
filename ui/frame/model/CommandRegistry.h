#pragma once
// The handlers of the commands whose window belongs to another window folder (record run Bound in
// CommandRecords.h). The folder that owns the window binds the handler here, once, before the
// frame is made:
//
//     FrameCommandRegistry().Bind(cmd::PersonsDialog, [](const RunContext& context) { RunPersonsDialog(context); });
//
// The frame runs a handler with its run context and the document it shows, which the handler and
// its dialogs read instead of the process-wide values.
// A bound command without a handler stays disabled: its window is not part of this build
// (UnboundCommands lists them).

#include "document/project/RunContext.h"
#include "ui/frame/model/FrameCommands.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RegisteredCommand {
    int id = 0;
    std::function<void(const RunContext& context)> run;
    // Optional: a further condition of this build's handler, on top of the record's rule.
    std::function<bool(const FrameState&)> enabled;
};

class CommandRegistry
{
  public:
    // Adds or replaces the handler of a command id.
    void Add(RegisteredCommand command) { m_commands[command.id] = std::move(command); }
    void Bind(int id, std::function<void(const RunContext& context)> run) { Add({id, std::move(run), {}}); }
    void Remove(int id) { m_commands.erase(id); }
    const RegisteredCommand* Find(int id) const
    {
        const auto it = m_commands.find(id);
        return it == m_commands.end() ? nullptr : &it->second;
    }

  private:
    std::map<int, RegisteredCommand> m_commands;
};

// The process-wide registry the main frame reads.
CommandRegistry& FrameCommandRegistry();

// The editor of one worksheet of a manufacturer's workbook, opened by the archive entries (path
// of "DbObjects.xml", sheet name, window title). Empty until the workbook editor installs it; the
// entries that need it are then disabled.
using WorksheetEditorFn =
    std::function<void(const std::wstring& path, const std::wstring& sheet, const std::wstring& title)>;
WorksheetEditorFn& WorksheetEditorHook();

// The commands the frame runs itself (record run Frame, and the toolbar controls of run Control).
// A command is available when the frame runs it, when it is forwarded to the sub-project, or when
// a handler was bound in the registry.
bool IsFrameOwnCommand(int id);
bool IsCommandAvailable(int id, const CommandRegistry& registry);
// The commands of run Bound that have no handler in the registry, in the records' order.
std::vector<int> UnboundCommands(const CommandRegistry& registry);
