// The window layer as the program installs it (InstallWindowLayer, the call main.cpp makes): every
// command of the frame's menu and toolbars that another window folder runs has its handler.

#include "app/wire/WindowProgram.h"
#include "ui/frame/model/CommandRegistry.h"

#include <gtest/gtest.h>

TEST(WindowLayer, BindsEveryCommandTheMenuShows)
{
    ProgramServices services;
    ProgramStart start;
    InstallWindowLayer(services, start, [](const FrameServices&, bool&, const std::vector<std::wstring>&) { return 0; });
    EXPECT_NE(services.documents.calcWizard, nullptr) << "the calculation wizard of a placed item";
    EXPECT_TRUE(start.interactive) << "the windows' start";
    EXPECT_EQ(UnboundCommands(FrameCommandRegistry()), std::vector<int>{});
    for (const FrameCommand& command : FrameCommandTable())
        EXPECT_TRUE(command.run == CommandRun::None || IsCommandAvailable(command.id, FrameCommandRegistry()))
            << "command " << command.id << " has nothing to run it";
}
