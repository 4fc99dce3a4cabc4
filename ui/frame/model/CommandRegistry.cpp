#include "ui/frame/model/CommandRegistry.h"

CommandRegistry& FrameCommandRegistry()
{
    static CommandRegistry registry;
    return registry;
}

WorksheetEditorFn& WorksheetEditorHook()
{
    static WorksheetEditorFn hook;
    return hook;
}

bool IsFrameOwnCommand(int id)
{
    const FrameCommand* command = FindFrameCommand(id);
    return command && (command->run == CommandRun::Frame || command->run == CommandRun::Control);
}

bool IsCommandAvailable(int id, const CommandRegistry& registry)
{
    return IsFrameOwnCommand(id) || IsForwardedCommand(id) || registry.Find(id) != nullptr;
}

std::vector<int> UnboundCommands(const CommandRegistry& registry)
{
    std::vector<int> ids;
    for (const FrameCommand& command : FrameCommandTable()) {
        const RegisteredCommand* bound = registry.Find(command.id);
        if (command.run == CommandRun::Bound && (!bound || !bound->run))
            ids.push_back(command.id);
    }
    return ids;
}
