/*
 * Checks how command line arguments become a StartupCommand: which kind of start it is, which
 * mode, and which paths go with it. Two tables drive the parameterized tests, one through
 * ParseArguments alone and one through ParseArguments followed by TakePathsFromFolder, which
 * rewrites the parsed command in place. The single tests cover import switches, files present on
 * disk, documents to open, the usage text and the decoding of argv. The switches come from
 * registered disciplines, so a global test environment has to assemble the program before the
 * first test body parses anything.
 */
#include "app/CommandLine.h"
#include "app/ProgramParts.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Kind = StartupCommand::Kind;
using Args = std::vector<std::wstring>;

namespace command_line_test
{
// The switches are those of the disciplines the program registers, as main() registers them before
// it reads its command line.
class ProgramDisciplines : public ::testing::Environment
{
  public:
    // GoogleTest calls this once before the first test runs. The tables below are safe to build
    // earlier, since their rows hold raw arguments and ParseArguments is called only inside the
    // test bodies.
    void SetUp() override { AssembleProgram(L"Tovra3D"); }
};
// The pointer exists so that the registration happens while static objects are initialized, before
// main runs the tests. GoogleTest takes ownership of the environment and deletes it, so it must
// not be deleted here.
[[maybe_unused]] ::testing::Environment* const kProgramDisciplines = ::testing::AddGlobalTestEnvironment(new ProgramDisciplines);
} // namespace command_line_test

// One command line and the whole result expected of it. Rows are filled by position and the last
// four members share a type, so two of them swapped in a row still compile.
struct CommandCase {
    const char* name;
    Args args;
    Kind kind;
    // 0 stands both for "/c" and for lines that select no mode, such as "--help"; only together
    // with known can the two be told apart.
    int mode;
    // True only for a switch that selects a mode. Import, statistics, help, version and open lines
    // are accepted with false here, so false does not mean that the line is refused.
    bool known;
    const wchar_t* project;
    const wchar_t* folder;
    // The project path with its last extension replaced by ".log" when a mode switch is accepted.
    // A bare project leaves it empty, and "/stat" gives "stat.log" even when it is refused for
    // lack of a folder.
    const wchar_t* log;
    // The project path without its extension for an accepted mode switch, and "solarCalc" in every
    // other row, bare projects and refusals included.
    const wchar_t* base;
};

// The instantiation below puts its tests in the suite "Lines/StartupSwitches", so the plain TEST
// cases named StartupSwitches can use another fixture without clashing with this class.
class StartupSwitches : public ::testing::TestWithParam<CommandCase> {};

TEST_P(StartupSwitches, ModeProjectLogAndBaseName)
{
    // The checks are all EXPECT, so one failing row reports each field that differs. The parser's
    // own error text is printed when the kind is wrong.
    const CommandCase& c = GetParam();
    StartupCommand cmd = ParseArguments(c.args);
    EXPECT_EQ(cmd.kind, c.kind) << WideToUtf8(cmd.error);
    EXPECT_EQ(static_cast<int>(cmd.mode), c.mode);
    EXPECT_EQ(cmd.knownSwitch, c.known);
    // A refusal does not imply an empty project: "/cc /w/notes.txt" is refused and still carries
    // the path, while "/qq X.tovra" carries none. The kind has to be looked at before the path is
    // used.
    EXPECT_EQ(cmd.projectPath, c.project);
    // The word after "/path" as it was typed, whether a folder such as "/out/dir" or a plain name
    // such as "Fumi". It stays empty when the line is refused.
    EXPECT_EQ(cmd.outputFolder, c.folder);
    EXPECT_EQ(cmd.logName, c.log);
    EXPECT_EQ(cmd.solarBaseName, c.base);
}

// The joined form needs the longest matching switch: "/ccProjects/x.tovra" must give mode 9 with
// "Projects/x.tovra", where matching "/c" first would give mode 0 with "cProjects/x.tovra". The
// first member of each row becomes the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, StartupSwitches,
    ::testing::Values(
        CommandCase{"Empty", {}, Kind::Interactive, 0, false, L"", L"", L"", L"solarCalc"},
        CommandCase{"Calc", {L"/c", L"/w/Plant.tovra"}, Kind::Batch, 0, true, L"/w/Plant.tovra", L"", L"/w/Plant.log",
                    L"/w/Plant"},
        CommandCase{"ProjectWithABlankInOneArgument", {L"/cc", L"/w/a b.tovra"}, Kind::Batch, 9, true, L"/w/a b.tovra",
                    L"", L"/w/a b.log", L"/w/a b"},
        // Quoted as one argument, blanks in a row stay as typed.
        CommandCase{"ProjectWithTwoBlanksInOneArgument", {L"/cc", L"/w/a  b.tovra"}, Kind::Batch, 9, true,
                    L"/w/a  b.tovra", L"", L"/w/a  b.log", L"/w/a  b"},
        // Left unquoted by a script: the arguments after the switch are joined again.
        CommandCase{"ProjectSplitAtItsBlank", {L"/cc", L"/w/a", L"b.tovra"}, Kind::Batch, 9, true, L"/w/a b.tovra",
                    L"", L"/w/a b.log", L"/w/a b"},
        CommandCase{"PrintToFolder", {L"/r", L"/w/x.tovra", L"/path", L"/out/dir"}, Kind::Batch, 2, true,
                    L"/w/x.tovra", L"/out/dir", L"/w/x.log", L"/w/x"},
        CommandCase{"FileToFolder", {L"/f", L"/w/x.tovra", L"/path", L"/o"}, Kind::Batch, 3, true, L"/w/x.tovra", L"/o",
                    L"/w/x.log", L"/w/x"},
        CommandCase{"EveryOtherSwitch", {L"/pc", L"/w/y.tovra"}, Kind::Batch, 10, true, L"/w/y.tovra", L"",
                    L"/w/y.log", L"/w/y"},
        CommandCase{"BarePathIsModeZero", {L"/w/Plant.tovra"}, Kind::Batch, 0, false, L"/w/Plant.tovra", L"", L"",
                    L"solarCalc"},
        CommandCase{"SwitchWithoutProjectIsRefused", {L"/cc"}, Kind::Refused, 9, true, L"", L"", L"", L"solarCalc"},
        CommandCase{"OnlyExtensionBecomesLog", {L"/c", L"/w/p.tovra.d/q.tovra"}, Kind::Batch, 0, true,
                    L"/w/p.tovra.d/q.tovra", L"", L"/w/p.tovra.d/q.log", L"/w/p.tovra.d/q"},
        CommandCase{"PathWithoutFolder", {L"/r", L"/w/x.tovra", L"/path"}, Kind::Refused, 2, true, L"/w/x.tovra", L"",
                    L"", L"solarCalc"},
        CommandCase{"ProjectNotTovra", {L"/cc", L"/w/notes.txt"}, Kind::Refused, 9, true, L"/w/notes.txt", L"", L"",
                    L"solarCalc"},
        // Paths that hold the words the parser looks for: nothing is cut out of them.
        CommandCase{"PathWordInAFolderName", {L"/r", L"/w/pathology/x.tovra", L"/path", L"Fumi"}, Kind::Batch, 2, true,
                    L"/w/pathology/x.tovra", L"Fumi", L"/w/pathology/x.log", L"/w/pathology/x"},
        CommandCase{"ProjectNamedLikeItsSet", {L"/r", L"/w/Fumi/Fumi.tovra", L"/path", L"Fumi"}, Kind::Batch, 2, true,
                    L"/w/Fumi/Fumi.tovra", L"Fumi", L"/w/Fumi/Fumi.log", L"/w/Fumi/Fumi"},
        CommandCase{"BlankPathWordInTheProjectPath", {L"/f", L"/w/a /path b/x.tovra", L"/path", L"Offerta"}, Kind::Batch,
                    3, true, L"/w/a /path b/x.tovra", L"Offerta", L"/w/a /path b/x.log", L"/w/a /path b/x"},
        CommandCase{"SetOfTwoWordsIsRefused", {L"/r", L"/w/x.tovra", L"/path", L"Fumi", L"x"}, Kind::Refused, 2, true,
                    L"/w/x.tovra", L"", L"", L"solarCalc"},
        CommandCase{"FolderNamedLikeAProject", {L"/cc", L"/w/x.tovra/y.tovra"}, Kind::Batch, 9, true,
                    L"/w/x.tovra/y.tovra", L"", L"/w/x.tovra/y.log", L"/w/x.tovra/y"},
        CommandCase{"FolderPathIsNoProject", {L"/cc", L"/w/x.tovra/"}, Kind::Refused, 9, true, L"/w/x.tovra/", L"",
                    L"", L"solarCalc"},
        CommandCase{"SwitchJoinedToThePath", {L"/ccProjects/x.tovra"}, Kind::Batch, 9, true, L"Projects/x.tovra", L"",
                    L"Projects/x.log", L"Projects/x"},
        // The whole command line in one argument, as a caller that builds one text passes it.
        CommandCase{"CommandLineInOneArgument", {L"/r /w/x.tovra /path Fumi"}, Kind::Batch, 2, true, L"/w/x.tovra",
                    L"Fumi", L"/w/x.log", L"/w/x"},
        CommandCase{"UnknownSwitchIsRefused", {L"/qq", L"X.tovra"}, Kind::Refused, 0, false, L"", L"", L"",
                    L"solarCalc"},
        CommandCase{"UnknownDashSwitchIsRefused", {L"--foo"}, Kind::Refused, 0, false, L"", L"", L"", L"solarCalc"},
        CommandCase{"ImportSwitchIsNoProject", {L"/importTowns"}, Kind::Batch, 0, false, L"", L"", L"", L"solarCalc"},
        CommandCase{"ImportSwitchTakesNoArgument", {L"/importTowns", L"x"}, Kind::Refused, 0, false, L"", L"", L"",
                    L"solarCalc"},
        CommandCase{"Statistics", {L"/stat", L"/w/projects"}, Kind::Statistics, 0, false, L"", L"", L"stat.log",
                    L"solarCalc"},
        CommandCase{"StatisticsWithoutFolder", {L"/stat"}, Kind::Refused, 0, false, L"", L"", L"stat.log",
                    L"solarCalc"},
        // A project whose folder is named like a switch is still the project of its switch.
        CommandCase{"FolderNamedLikeTheStatisticsSwitch", {L"/cc", L"/w/stat /x/p.tovra"}, Kind::Batch, 9, true,
                    L"/w/stat /x/p.tovra", L"", L"/w/stat /x/p.log", L"/w/stat /x/p"},
        CommandCase{"FolderNamedLikeAnImportSwitch", {L"/cc", L"/w/importTowns/p.tovra"}, Kind::Batch, 9, true,
                    L"/w/importTowns/p.tovra", L"", L"/w/importTowns/p.log", L"/w/importTowns/p"},
        CommandCase{"BareProjectUnderAFolderNamedLikeAnImportSwitch", {L"x/importTowns/p.tovra"}, Kind::Batch, 0, false,
                    L"x/importTowns/p.tovra", L"", L"", L"solarCalc"},
        CommandCase{"Help", {L"--help"}, Kind::Help, 0, false, L"", L"", L"", L"solarCalc"},
        CommandCase{"ShortHelp", {L"-h"}, Kind::Help, 0, false, L"", L"", L"", L"solarCalc"},
        CommandCase{"QuestionMarkHelp", {L"/?"}, Kind::Help, 0, false, L"", L"", L"", L"solarCalc"},
        CommandCase{"Version", {L"--version"}, Kind::Version, 0, false, L"", L"", L"", L"solarCalc"},
        CommandCase{"OpenInTheWindows", {L"--open", L"a.tovra"}, Kind::Open, 0, false, L"", L"", L"", L"solarCalc"},
        CommandCase{"OpenWithoutDocuments", {L"--open"}, Kind::Open, 0, false, L"", L"", L"", L"solarCalc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupSwitches, ImportSwitchCountsOnlyAsTheFirstArgument)
{
    // The switch is kept with its slash, exactly as given.
    EXPECT_EQ(ParseArguments({L"/importTowns"}).importSwitch, L"/importTowns");
    EXPECT_EQ(ParseArguments({L"/importManufacturers"}).importSwitch, L"/importManufacturers");
    // Anywhere else it is part of a project path, never a second command.
    EXPECT_EQ(ParseArguments({L"/cc", L"/w/importUnits.tovra"}).importSwitch, L"");
    // The first argument here is no switch at all, which shows that the position decides and not
    // merely the absence of a mode switch.
    EXPECT_EQ(ParseArguments({L"x", L"/importTowns"}).importSwitch, L"");
    EXPECT_EQ(ParseArguments({L"/cc", L"/w/p.tovra"}).importSwitch, L"");
}

// A file whose name starts like a joined switch ("/cc..." under the current folder) is the
// project of mode 0, not a switch with the rest of its name as the project.
TEST(StartupSwitches, ExistingFileNamedLikeAJoinedSwitchIsAProject)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tovra-cmdline-test";
    std::filesystem::create_directories(folder / "ccdata");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the arguments are parsed.
    std::ofstream(folder / "ccdata" / "p.tovra") << "x";
    const std::wstring path = Utf8ToWide((folder / "ccdata" / "p.tovra").string());
    const StartupCommand cmd = ParseArguments({path});
    // Removed before the checks, which read only the parsed command, so the folder is gone
    // whatever they report.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(cmd.kind, Kind::Batch);
    // Mode 0 is also what "/c" gives, so this flag is what shows that no switch was recognized.
    EXPECT_FALSE(cmd.knownSwitch);
    EXPECT_EQ(cmd.projectPath, path);
}

// "--open" names documents for the windows, one argument each (a launcher passes each file as one
// argument, blanks and all).
TEST(StartupSwitches, OpenTakesEachArgumentAsADocument)
{
    const StartupCommand cmd = ParseArguments({L"--open", L"/w/a b.tovra", L"c.tovra"});
    EXPECT_EQ(cmd.kind, Kind::Open);
    // The order of the arguments is kept. The extra parentheses are needed because the
    // preprocessor would otherwise split the braced list at its comma into two macro arguments.
    EXPECT_EQ(cmd.openFiles, (std::vector<std::wstring>{L"/w/a b.tovra", L"c.tovra"}));
    EXPECT_TRUE(cmd.projectPath.empty());
}

// Expected values after both steps, parsing and placing under the folder. An empty string or list
// means that the field must still be empty afterwards, not that it goes unchecked.
struct FolderCase {
    const char* name;
    Args args;
    const wchar_t* project;
    const wchar_t* log;
    const wchar_t* base;
    const wchar_t* stat;
    std::vector<std::wstring> open;
};

class PathsFromTheCurrentFolder : public ::testing::TestWithParam<FolderCase>
{
};

// A relative path on the command line is the shell's: under the current folder, never under the
// program folder; the log and the solar exchange files follow the project. The path as typed stays
// for the messages.
TEST_P(PathsFromTheCurrentFolder, RelativePathsAreTakenUnderIt)
{
    const FolderCase& c = GetParam();
    StartupCommand cmd = ParseArguments(c.args);
    // Copied before the next call, which overwrites projectPath; afterwards the typed form is left
    // only in typedProjectPath.
    const std::wstring typed = cmd.projectPath;
    // The folder is passed in rather than taken from the process, so the expected paths do not
    // depend on where the tests are started.
    TakePathsFromFolder(cmd, L"/home/anna/work");
    EXPECT_EQ(cmd.projectPath, c.project);
    EXPECT_EQ(cmd.typedProjectPath, typed);
    // Only a log that follows a project moves with it: "Projects/P.log" becomes
    // "/home/anna/work/Projects/P.log", while "stat.log" and an empty name stay unchanged. The
    // base name behaves alike, with "solarCalc" left as it is.
    EXPECT_EQ(cmd.logName, c.log);
    EXPECT_EQ(cmd.solarBaseName, c.base);
    EXPECT_EQ(cmd.statFolder, c.stat);
    // Each document is placed on its own: "a.tovra" goes under the folder, while "/x/b.tovra"
    // beside it is already absolute and stays.
    EXPECT_EQ(cmd.openFiles, c.open);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PathsFromTheCurrentFolder,
    ::testing::Values(
        FolderCase{"Relative", {L"/cc", L"Projects/P.tovra"}, L"/home/anna/work/Projects/P.tovra",
                   L"/home/anna/work/Projects/P.log", L"/home/anna/work/Projects/P", L"", {}},
        FolderCase{"DotSlash", {L"/c", L"./P.tovra"}, L"/home/anna/work/P.tovra", L"/home/anna/work/P.log",
                   L"/home/anna/work/P", L"", {}},
        // ".." is the system's to resolve, as the shell leaves it.
        FolderCase{"ParentFolder", {L"/cc", L"../P.tovra"}, L"/home/anna/work/../P.tovra",
                   L"/home/anna/work/../P.log", L"/home/anna/work/../P", L"", {}},
        FolderCase{"AbsoluteStaysAsItIs", {L"/cc", L"/data/P.tovra"}, L"/data/P.tovra", L"/data/P.log", L"/data/P",
                   L"", {}},
        FolderCase{"JoinedSwitch", {L"/ccP.tovra"}, L"/home/anna/work/P.tovra", L"/home/anna/work/P.log",
                   L"/home/anna/work/P", L"", {}},
        FolderCase{"ReportKeepsItsTemplateSet", {L"/r", L"P_1.tovra", L"/path", L"Fumi"},
                   L"/home/anna/work/P_1.tovra", L"/home/anna/work/P_1.log", L"/home/anna/work/P_1", L"", {}},
        // A bare path keeps the interactive log and the default base name.
        FolderCase{"BarePath", {L"P.tovra"}, L"/home/anna/work/P.tovra", L"", L"solarCalc", L"", {}},
        FolderCase{"StatisticsFolder", {L"/stat", L"jobs"}, L"", L"stat.log", L"solarCalc", L"/home/anna/work/jobs",
                   {}},
        FolderCase{"OpenDocuments", {L"--open", L"a.tovra", L"/x/b.tovra"}, L"", L"", L"solarCalc", L"",
                   {L"/home/anna/work/a.tovra", L"/x/b.tovra"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupSwitches, UsageNamesEverySwitchAndTheExitStatuses)
{
    const std::wstring usage = UsageText();
    // This is a plain substring search, hence the blank after "/c" and "/p": without it "/cc" or
    // "/path" would satisfy them even if the short switches were missing from the text.
    for (const wchar_t* word : {L"/c ", L"/p ", L"/r", L"/f", L"/cg", L"/pg", L"/ce", L"/pe", L"/pm", L"/cc", L"/pc",
                                L"/stat", L"/importUnits", L"/importManufacturers", L"/importClimaticData",
                                L"/importTowns", L"/path", L"--version", L"--open", L"exit status: 0", L"1 it failed",
                                L"2 a command line that cannot run"})
        EXPECT_NE(usage.find(word), std::wstring::npos) << WideToUtf8(word);
}

TEST(StartupSwitches, ArgumentsAreDecodedAndJoinedWithSingleBlanks)
{
    // Writable arrays, because argv holds pointers to non-const char. The bytes c3 a8 are the
    // UTF-8 form of U+00E8, so two bytes must come back as one wide character.
    char a0[] = "Tovra3D", a1[] = "/cc", a2[] = "/w/Impianto \xc3\xa8.tovra";
    char* argv[] = {a0, a1, a2};
    const Args args = ArgumentList(3, argv);
    // ASSERT, since args[1] is read next and would be out of range in a shorter list. Three
    // entries give two arguments because the program name is dropped.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], L"/w/Impianto \u00e8.tovra");
    // Joining adds no quotes, so the blank inside the file name looks the same as the one between
    // the arguments.
    EXPECT_EQ(JoinArguments(args), L"/cc /w/Impianto \u00e8.tovra");
    // The count decides, not the array: with 1 only the program name is covered and the two
    // entries after it are ignored.
    EXPECT_TRUE(ArgumentList(1, argv).empty());
}
