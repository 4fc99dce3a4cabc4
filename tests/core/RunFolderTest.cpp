// Where the program's own files go, the run folder of an unattended run, and the exchange files of
// a calculation.

#include "TestSupport.h"
#include "core/Globals.h"
#include "core/RunFolder.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

struct StateCase {
    const char* name;
    const char* xdg;        // XDG_STATE_HOME below the test folder ("" unset, "relative" a relative path)
    std::string expected;   // the writable folder below the test folder
};

class UnwritableProgramFolder : public ::testing::TestWithParam<StateCase>
{
};

// The program folder cannot be written (a read-only installation, run by a user who is not its
// owner): the writable folder is the user's state folder, made when missing, and the note says so.
// Root writes anywhere, so as root the look is made in a child process that runs as "nobody".
TEST_P(UnwritableProgramFolder, SendsTheProgramsFilesToTheStateFolder)
{
    const StateCase& c = GetParam();
    TempAppFolder root;
    ::chmod(root.path().c_str(), 0777);
    const fs::path program = root.path() / "opt";
    const fs::path home = root.path() / "home";
    fs::create_directories(program);
    fs::create_directories(home);
    ::chmod(program.c_str(), 0555);
    ::chmod(home.c_str(), 0777);
    uid_t user = ::geteuid();
    gid_t group = ::getegid();
    if (user == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            GTEST_SKIP() << "running as root without a user \"nobody\" to look as";
        user = nobody->pw_uid;
        group = nobody->pw_gid;
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::getegid() != group && ::setgid(group) != 0)
            ::_exit(3);
        if (::geteuid() != user && ::setuid(user) != 0)
            ::_exit(3);
        ::setenv("HOME", home.c_str(), 1);
        if (std::string(c.xdg).empty())
            ::unsetenv("XDG_STATE_HOME");
        else if (std::string(c.xdg) == "relative")
            ::setenv("XDG_STATE_HOME", "state", 1);
        else
            ::setenv("XDG_STATE_HOME", (root.path() / c.xdg).c_str(), 1);
        AppFolder() = program.wstring() + L"/";
        const std::string answer = WideToUtf8(WritableFolder()) + "\n" + WideToUtf8(WritableFolderNote());
        const bool written = ::write(pipeFds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(pipeFds[1]);
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        answer.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(program.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string folder = answer.substr(0, answer.find('\n'));
    const std::string note = answer.substr(answer.find('\n') + 1);
    EXPECT_EQ(folder, (root.path() / c.expected).string() + "/");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_NE(note.find(program.string()), std::string::npos) << note;
    EXPECT_NE(note.find(folder), std::string::npos) << note;
}

INSTANTIATE_TEST_SUITE_P(StateFolders, UnwritableProgramFolder,
                         ::testing::Values(StateCase{"StateHomeIsUsed", "xdg", "xdg/tovra"},
                                           // The base directory rules ignore a relative path.
                                           StateCase{"RelativeStateHomeIsIgnored", "relative", "home/.local/state/tovra"},
                                           StateCase{"WithoutStateHomeTheHomeFolder", "", "home/.local/state/tovra"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A program folder the user can write keeps the program's files, and says nothing about it.
TEST(WritableFolder, IsTheProgramFolderWhenItCanBeWritten)
{
    TempAppFolder program;
    EXPECT_EQ(WritableFolder(), program.folder());
    EXPECT_EQ(WritableFolderNote(), L"");
    EXPECT_EQ(SideFilesFolder(), program.folder());
}

// A run folder is the project's own; released after a run that completed it is gone with its files,
// after a failed run it stays with them for the next run of the project to take again.
TEST(RunFolder, RemovedAfterSuccessKeptAfterFailure)
{
    TempAppFolder program;
    const std::wstring project = program.folder() + L"Projects/Plant.tovra";
    const std::wstring taken = TakeRunFolder(project);
    ASSERT_EQ(taken.rfind(L"Runs/Plant-", 0), 0u) << WideToUtf8(taken);
    EXPECT_EQ(SideFilesFolder(), program.folder() + taken);
    // Made by this run, its lock created in it: files can be made there without trying again.
    EXPECT_TRUE(RunFolderMadeByThisRun());
    program.write(WideToUtf8(taken) + "Plant.log_Export_Dravix_100.txt", "log");
    ReleaseRunFolder(RunFolderEnd::Keep);
    EXPECT_FALSE(RunFolderMadeByThisRun());
    EXPECT_EQ(SideFilesFolder(), program.folder());
    EXPECT_TRUE(fs::exists(program.path() / WideToUtf8(taken) / "Plant.log_Export_Dravix_100.txt"));

    EXPECT_EQ(TakeRunFolder(project), taken); // the same folder again
    // A folder a run before left (whose rights may have changed since) proves nothing.
    EXPECT_FALSE(RunFolderMadeByThisRun());
    program.write(WideToUtf8(taken) + "qhull.in", "points");
    ReleaseRunFolder(RunFolderEnd::Remove);
    EXPECT_FALSE(fs::exists(program.path() / WideToUtf8(taken)));
    EXPECT_TRUE(fs::is_directory(program.path() / "Runs"));
}

// An installed program folder is never written, also by a user who could write it (root, or the
// user who installed it into his own folder): the program's files go to the state folder.
TEST(WritableFolder, AnInstalledProgramFolderIsNeverWritten)
{
    TempAppFolder user;
    TempAppFolder program; // made last: the program folder
    program.write(kInstallationMark, "installed");
    const testsupport::EnvironmentValue state("XDG_STATE_HOME", (user.path() / "state").string());
    const std::string expected = (user.path() / "state/tovra").string() + "/";
    EXPECT_EQ(WideToUtf8(WritableFolder()), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    const std::string note = WideToUtf8(WritableFolderNote());
    EXPECT_NE(note.find("is an installation"), std::string::npos) << note;
    EXPECT_NE(note.find(expected), std::string::npos) << note;
    EXPECT_EQ(WideToUtf8(TakeRunFolder(program.folder() + L"Plant.tovra")).rfind("Runs/Plant-", 0), 0u);
    EXPECT_EQ(WideToUtf8(SideFilesFolder()).rfind(expected, 0), 0u);
    ReleaseRunFolder(RunFolderEnd::Remove);
    EXPECT_FALSE(fs::exists(program.path() / "Runs"));
}

// ---- a calculation's exchange files ---------------------------------------------------------

namespace
{

struct ExchangeCase {
    const char* name;
    const wchar_t* solarBase; // SolarBaseName as the start-up sets it
    bool stateHome;           // XDG_STATE_HOME set (else unset, HOME set)
    bool runFolder;           // a run folder taken (an unattended run)
    // Where the base goes: "" the solar base name itself (beside an unattended run's project),
    // else the user's state folder's exchange folder followed by this name.
    const char* inState;
};

class ExchangeFiles : public ::testing::TestWithParam<ExchangeCase>
{
};

// The window program's exchange files go to a folder of its program folder's own in the user's
// state folder ("Calc-" and 16 hex digits), never to the program folder; an unattended run's stay
// beside its project, named after it; the files of fixed names go to the run's own folder when one
// is taken.
TEST_P(ExchangeFiles, LieInTheStateFolderOrBesideTheProjectNeverInTheProgramFolder)
{
    const ExchangeCase& c = GetParam();
    TempAppFolder user;
    TempAppFolder program; // made last: the program folder
    const std::wstring savedBase = SolarBaseName();
    SolarBaseName() = c.solarBase;
    const testsupport::EnvironmentValue home("HOME", (user.path() / "home").string());
    const testsupport::EnvironmentValue state("XDG_STATE_HOME",
                                              c.stateHome ? std::optional<std::string>((user.path() / "xdg").string())
                                                          : std::nullopt);
    const std::string stateFolder =
        (c.stateHome ? user.path() / "xdg/tovra" : user.path() / "home/.local/state/tovra").string() + "/";
    if (c.runFolder) {
        ASSERT_FALSE(TakeRunFolder((user.path() / "Plant.tovra").wstring()).empty());
    }

    const std::string base = WideToUtf8(ExchangeBase());
    const std::string folder = WideToUtf8(WindowExchangeFolder());
    EXPECT_TRUE(std::regex_match(folder, std::regex(std::regex_replace(stateFolder, std::regex("[.^$|()\\[\\]{}*+?\\\\]"),
                                                                       "\\$&") +
                                                    "Calc-[0-9A-F]{16}/")))
        << folder;
    if (std::string(c.inState).empty())
        EXPECT_EQ(base, WideToUtf8(c.solarBase));
    else
        EXPECT_EQ(base, folder + c.inState);
    EXPECT_EQ(base.rfind(program.path().string(), 0), std::string::npos) << base;
    const std::string fixed = WideToUtf8(ExchangeFolder());
    EXPECT_EQ(fixed, c.runFolder ? WideToUtf8(SideFilesFolder()) : folder);
    ReleaseRunFolder(RunFolderEnd::Remove);
    SolarBaseName() = savedBase;
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ExchangeFiles,
    ::testing::Values(ExchangeCase{"WindowProgram", L"solarCalc", true, false, "solarCalc"},
                      ExchangeCase{"WindowProgramWithoutStateHome", L"solarCalc", false, false, "solarCalc"},
                      ExchangeCase{"EmptyBaseIsTheWindowsName", L"", true, false, "solarCalc"},
                      ExchangeCase{"UnattendedRunBesideItsProject", L"/data/projects/Plant", true, true, ""},
                      ExchangeCase{"RelativeNameInTheStateFolder", L"work/Plant", true, false, "work/Plant"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Two program folders (an installation and a build) never share the window program's exchange
// files; one program folder always finds the same folder.
TEST(ExchangeFiles, EachProgramFolderHasAFolderOfItsOwn)
{
    TempAppFolder user;
    const testsupport::EnvironmentValue state("XDG_STATE_HOME", (user.path() / "state").string());
    std::wstring first, again, second;
    {
        TempAppFolder program;
        first = WindowExchangeFolder();
        again = WindowExchangeFolder();
    }
    {
        TempAppFolder program;
        second = WindowExchangeFolder();
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, second);
}

// The folder of an exchange file is made when missing, readable by the user alone; a state folder
// that cannot be made names the file and the system's reason as the file writers do.
TEST(ExchangeFiles, TheirFolderIsMadeOrItsFaultNamesTheFileAndTheReason)
{
    TempAppFolder user;
    TempAppFolder program;
    {
        const testsupport::EnvironmentValue state("XDG_STATE_HOME", (user.path() / "state").string());
        const std::wstring path = WindowExchangeFolder() + L"solarCalc.in";
        std::wstring fault;
        EXPECT_TRUE(MakeExchangeFolder(path, fault)) << WideToUtf8(fault);
        EXPECT_EQ(fault, L"");
        const fs::path made = fs::path(WideToUtf8(path)).parent_path();
        ASSERT_TRUE(fs::is_directory(made));
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    {
        // The state folder's place is taken by a file: nothing can be made below it, root or not.
        user.write("blocked", "a file");
        const testsupport::EnvironmentValue state("XDG_STATE_HOME", (user.path() / "blocked").string());
        const std::wstring path = WindowExchangeFolder() + L"solarCalc.in";
        std::wstring fault;
        EXPECT_FALSE(MakeExchangeFolder(path, fault));
        EXPECT_EQ(fault, L"cannot write " + path + L": Not a directory");
    }
}

namespace
{

struct FaultCase {
    const char* name;
    std::wstring writerError; // the file writers' words
    std::wstring said;        // the sentence for the designer
};

class ExchangeFault : public ::testing::TestWithParam<FaultCase>
{
};

// A file the machine refused is said with its cause first, then the file, in the program's
// language (the workbook's texts 31315, 31316 and 32601), and reported as a fault of the machine.
TEST_P(ExchangeFault, SaysTheCauseFirstAndReportsAFaultOfTheMachine)
{
    const FaultCase& c = GetParam();
    LanguageTable& texts = LanguageStrings();
    const LanguageTable saved = texts;
    texts[31315] = L"il disco è pieno";
    texts[31316] = L"manca il permesso di scrivere nella cartella";
    texts[32601] = L"%s: il file %s non si è potuto scrivere, e il caso non è calcolato.";
    ClearSideFileFault();
    const std::wstring said = ExchangeFileFault(L"the solar solver's input", L"/st/Calc-1/solarCalc.in", c.writerError);
    const std::wstring fault = SideFileFault();
    ClearSideFileFault();
    texts = saved;
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(fault, L"the solar solver's input could not be written: " + c.writerError);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ExchangeFault,
    ::testing::Values(
        FaultCase{"FullDisk", L"cannot write /st/Calc-1/solarCalc.in: No space left on device",
                  L"Il disco è pieno: il file /st/Calc-1/solarCalc.in non si è potuto scrivere, e il caso non è "
                  L"calcolato."},
        FaultCase{"NoPermission", L"cannot create a file beside /st/Calc-1/solarCalc.in: Permission denied",
                  L"Manca il permesso di scrivere nella cartella: il file /st/Calc-1/solarCalc.in non si è potuto "
                  L"scrivere, e il caso non è calcolato."},
        // A reason the program has no words for is given as the system gives it.
        FaultCase{"OtherReason", L"cannot write /st/Calc-1/solarCalc.in: Not a directory",
                  L"Not a directory: il file /st/Calc-1/solarCalc.in non si è potuto scrivere, e il caso non è "
                  L"calcolato."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
