// Where the program's own files go, and the run folder of an unattended run.

#include "TestSupport.h"
#include "core/RunFolder.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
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
