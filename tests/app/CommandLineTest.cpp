#include "app/CommandLine.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

using Kind = StartupCommand::Kind;

struct CommandCase {
    const char* name;
    const wchar_t* line;
    Kind kind;
    int mode;
    bool known;
    const wchar_t* project;
    const wchar_t* folder;
    const wchar_t* log;
    const wchar_t* base;
};

class StartupSwitches : public ::testing::TestWithParam<CommandCase> {};

TEST_P(StartupSwitches, ModeProjectLogAndBaseName)
{
    const CommandCase& c = GetParam();
    StartupCommand cmd = ParseCommandLine(c.line);
    EXPECT_EQ(cmd.kind, c.kind) << WideToUtf8(cmd.error);
    EXPECT_EQ(cmd.mode, c.mode);
    EXPECT_EQ(cmd.knownSwitch, c.known);
    EXPECT_EQ(cmd.projectPath, c.project);
    EXPECT_EQ(cmd.outputFolder, c.folder);
    EXPECT_EQ(cmd.logName, c.log);
    EXPECT_EQ(cmd.solarBaseName, c.base);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StartupSwitches,
    ::testing::Values(
        CommandCase{"Empty", L"", Kind::Interactive, 0, false, L"", L"", L"", L"solarCalc"},
        CommandCase{"Calc", L"/c /w/Plant.tovra", Kind::Batch, 0, true, L"/w/Plant.tovra", L"", L"/w/Plant.log", L"/w/Plant"},
        CommandCase{"CalcQuoteRep", L"/cc  /w/a b.tovra ", Kind::Batch, 9, true, L"/w/a b.tovra", L"", L"/w/a b.log", L"/w/a b"},
        CommandCase{"PrintToFolder", L"/r /w/x.tovra /path /out/dir", Kind::Batch, 2, true, L"/w/x.tovra", L"/out/dir",
                    L"/w/x.log", L"/w/x /path /out/dir"},
        CommandCase{"FileToFolder", L"/f /w/x.tovra /path /o", Kind::Batch, 3, true, L"/w/x.tovra", L"/o", L"/w/x.log",
                    L"/w/x /path /o"},
        CommandCase{"EveryOtherSwitch", L"/pc /w/y.tovra", Kind::Batch, 10, true, L"/w/y.tovra", L"", L"/w/y.log", L"/w/y"},
        CommandCase{"BarePathIsModeZero", L"/w/Plant.tovra", Kind::Batch, 0, false, L"/w/Plant.tovra", L"", L"",
                    L"solarCalc"},
        CommandCase{"ShortLineIsModeZero", L"/cc", Kind::Batch, 0, false, L"/cc", L"", L"", L"solarCalc"},
        CommandCase{"OnlyExtensionBecomesLog", L"/c /w/p.tovra.d/q.tovra", Kind::Batch, 0, true, L"/w/p.tovra.d/q.tovra",
                    L"", L"/w/p.tovra.d/q.log", L"/w/p.d/q"},
        CommandCase{"PathWithoutFolder", L"/r /w/x.tovra /path", Kind::Refused, 2, true, L"/w/x.tovra /path", L"", L"",
                    L"/w/x /path"},
        CommandCase{"ProjectNotTovra", L"/cc /w/notes.txt", Kind::Refused, 9, true, L"/w/notes.txt", L"", L"",
                    L"/w/notes.txt"},
        CommandCase{"Statistics", L"/stat  /w/projects ", Kind::Statistics, 0, false, L"", L"", L"stat.log",
                    L"solarCalc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupSwitches, ImportSwitchesAnywhereFirstOfTheFourWins)
{
    EXPECT_EQ(ParseCommandLine(L"/importTowns").importSwitch, L"/importTowns");
    EXPECT_EQ(ParseCommandLine(L"x /importTowns /importUnits").importSwitch, L"/importUnits");
    EXPECT_EQ(ParseCommandLine(L"/importClimaticData /importManufacturers").importSwitch, L"/importManufacturers");
    EXPECT_EQ(ParseCommandLine(L"/cc /w/p.tovra").importSwitch, L"");
}

TEST(StartupSwitches, ArgumentsJoinWithSingleBlanks)
{
    char a0[] = "Tovra3D", a1[] = "/cc", a2[] = "/w/Impianto \xc3\xa8.tovra";
    char* argv[] = {a0, a1, a2};
    EXPECT_EQ(JoinArguments(3, argv), L"/cc /w/Impianto \u00e8.tovra");
    EXPECT_EQ(JoinArguments(1, argv), L"");
}
