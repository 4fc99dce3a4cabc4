// The program installed with `cmake --install` into a folder its users cannot write (a system
// folder, a read-only container layer), run by a user who is not the one who installed it: every
// unattended run writes its results beside the user's projects and whatever it makes for itself in
// the user's state folder, and leaves the installed folder as it was.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int shell(const std::string& command)
{
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Every file and folder below root with its size and modification time: a listing that changes
// when anything below root is made, removed or written.
std::map<std::string, std::string> listing(const fs::path& root)
{
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0)
            continue;
        out[it->path().lexically_relative(root).string()] =
            std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
            std::to_string(st.st_mtim.tv_nsec);
    }
    return out;
}

class InstalledRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Root may write anywhere: the runs are then made as another user, who can only read the
        // installed folder. Any other user runs them as itself on a folder it made read-only.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody)
                GTEST_SKIP() << "the tests run as root and there is no user \"nobody\" to run the program as";
            const std::string ids = std::to_string(nobody->pw_uid);
            const std::string group = std::to_string(nobody->pw_gid);
            if (fs::exists("/usr/bin/setpriv"))
                asUser = "/usr/bin/setpriv --reuid=" + ids + " --regid=" + group + " --clear-groups ";
            else if (fs::exists("/usr/sbin/runuser") || fs::exists("/sbin/runuser"))
                asUser = std::string(fs::exists("/usr/sbin/runuser") ? "/usr/sbin/runuser" : "/sbin/runuser") +
                         " -u nobody -- ";
            else
                GTEST_SKIP() << "the tests run as root and neither setpriv nor runuser is installed to run the "
                                "program as another user";
            userId = nobody->pw_uid;
            groupId = nobody->pw_gid;
        }
        ::chmod(root.path().c_str(), 0755);
        prefix = root.path() / "opt";
        home = root.path() / "home";
        const std::string install = quoted(TOVRA_CMAKE_COMMAND) + " --install " + quoted(TOVRA_BINARY_DIR) +
                                    " --prefix " + quoted(prefix.string()) + " > " +
                                    quoted((root.path() / "install.txt").string()) + " 2>&1";
        ASSERT_EQ(shell(install), 0) << TempAppFolder::read(root.path() / "install.txt");
        ASSERT_EQ(shell("chmod -R a-w " + quoted(prefix.string())), 0);
        fs::create_directories(home / "Projects");
        for (const char* sample : {"FlueSystemFull.tovra", "SolarPlantFull.tovra", "FlueAssembly.tovra"})
            fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / sample, home / "Projects" / sample);
        if (userId >= 0) {
            ASSERT_EQ(shell("chown -R " + std::to_string(userId) + ":" + std::to_string(groupId) + " " +
                            quoted(home.string())),
                      0);
        }
    }
    void TearDown() override
    {
        // Writable again, so that the folder can be removed.
        if (fs::exists(prefix))
            shell("chmod -R u+w " + quoted(prefix.string()));
    }

    // Runs the installed program (through its link in bin/) as the user, in the user's home with
    // the state folder below it; returns the exit status and keeps standard error.
    int run(const std::string& args)
    {
        const fs::path errors = root.path() / "stderr.txt";
        const std::string cmd = "cd " + quoted(home.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + quoted(home.string()) +
                                " XDG_STATE_HOME=" + quoted(state().string()) + " " +
                                asUser + quoted((prefix / "bin/Tovra3D").string()) + " " + args + " > /dev/null 2> " +
                                quoted(errors.string());
        const int status = shell(cmd);
        stderrText = TempAppFolder::read(errors);
        return status;
    }
    fs::path project(const std::string& name) const { return home / "Projects" / name; }
    fs::path state() const { return home / "state"; }
    fs::path programFolder() const { return prefix / "lib/tovra"; }

    TempAppFolder root;
    fs::path prefix, home;
    std::string asUser;
    int userId = -1, groupId = -1;
    std::string stderrText;
};

} // namespace

TEST_F(InstalledRun, RunsFromAReadOnlyInstallWritingOnlyForTheUser)
{
    // The program folder as installed: programs, engines, the library, Data with its catalogue.
    for (const char* file : {"Tovra3D", "TovraEq", "TovraEng", "heliqor", "libDravix.so", "TOVRAPLU.INI",
                             "Input_RISC.xml", "Data/CommonDb.db", "Templates"})
        EXPECT_TRUE(fs::exists(programFolder() / file)) << file;
    const auto installed = listing(prefix);

    // The flue calculation, its report, the solar sizing and the flue assembly's quote and drawing.
    const std::string flue = project("FlueSystemFull.tovra").string();
    ASSERT_EQ(run("/cc " + quoted(flue)), 0) << stderrText;
    EXPECT_TRUE(fs::exists(project("FlueSystemFull-CALC.json")));
    EXPECT_TRUE(fs::exists(project("FlueSystemFull_1.tovra")));
    const std::string log = TempAppFolder::read(project("FlueSystemFull.log"));
    const std::string note = "cannot be written: logs, side files and drawings go to " + state().string() + "/tovra/";
    ASSERT_NE(log.find(note), std::string::npos) << log;
    EXPECT_EQ(log.find(note), log.rfind(note)) << "said once\n" << log;

    ASSERT_EQ(run("/r " + quoted(project("FlueSystemFull_1.tovra").string()) + " /path Fumi"), 0) << stderrText;
    EXPECT_GT(fs::file_size(project("FlueSystemFull_1_Fumi.rtf")), 1000u);

    ASSERT_EQ(run("/c " + quoted(project("SolarPlantFull.tovra").string())), 0) << stderrText;
    EXPECT_NE(TempAppFolder::read(project("SolarPlantFull.tovra")).find("solutionList"), std::string::npos);

    ASSERT_EQ(run("/pc " + quoted(project("FlueAssembly.tovra").string())), 0) << stderrText;
    EXPECT_TRUE(fs::exists(project("FlueAssembly-OFFER.json")));
    EXPECT_GT(fs::file_size(project("FlueAssembly-export2D.emf")), 100u);
    EXPECT_TRUE(fs::exists(state() / "tovra/export2D.emf"));

    // Nothing below the installation changed; the runs that succeeded left no side files behind.
    EXPECT_EQ(listing(prefix), installed);
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(state() / "tovra/Runs", ec)) << ec.message();
}
