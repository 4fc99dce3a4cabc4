// The program installed with `cmake --install` into a folder its users cannot write (a system
// folder, a read-only container layer), run by a user who is not the one who installed it and
// whose home folder is empty: every unattended run writes its results beside the user's projects
// and whatever it makes for itself in the user's state folder, and leaves the installed folder as
// it was. The desktop's files of the installation pass their validators, and its manual page reads.

#include "TestSupport.h"
#include "app/RunOutputs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using apptest::outputs;
using testsupport::TempAppFolder;

namespace
{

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
        work = root.path() / "work";
        const std::string install = testsupport::ShellQuoted(TOVRA_CMAKE_COMMAND) + " --install " +
                                    testsupport::ShellQuoted(TOVRA_BINARY_DIR) + " --prefix " +
                                    testsupport::ShellQuoted(prefix.string()) + " > " +
                                    testsupport::ShellQuoted((root.path() / "install.txt").string()) + " 2>&1";
        ASSERT_EQ(testsupport::RunShell(install), 0) << TempAppFolder::read(root.path() / "install.txt");
        ASSERT_EQ(testsupport::RunShell("chmod -R a-w " + testsupport::ShellQuoted(prefix.string())), 0);
        // The user's empty home folder, and a folder of projects elsewhere.
        fs::create_directories(home);
        fs::create_directories(work / "Projects");
        for (const char* sample : {"FlueSystemFull.tovra", "SolarPlantFull.tovra", "FlueAssembly.tovra"})
            fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / sample, work / "Projects" / sample);
        giveToUser(home);
        giveToUser(work);
    }
    void TearDown() override
    {
        // Writable again, so that the folder can be removed.
        if (fs::exists(prefix))
            testsupport::RunShell("chmod -R u+w " + testsupport::ShellQuoted(prefix.string()));
    }
    void giveToUser(const fs::path& folder)
    {
        if (userId >= 0) {
            ASSERT_EQ(testsupport::RunShell("chown -R " + std::to_string(userId) + ":" + std::to_string(groupId) + " " +
                                            testsupport::ShellQuoted(folder.string())),
                      0);
        }
    }

    // The command line that runs a program as the user, from the folder of projects, with the
    // user's home and none of the XDG folders set (their defaults under the home are used).
    std::string asTheUser(const std::string& command) const
    {
        return "cd " + testsupport::ShellQuoted(work.string()) +
               " && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME " +
               "-u XDG_STATE_HOME -u XDG_CACHE_HOME HOME=" + testsupport::ShellQuoted(home.string()) + " " + asUser +
               command;
    }
    // Runs the installed program (through its link in bin/) as the user; returns the exit status
    // and keeps standard error.
    int run(const std::string& args)
    {
        const fs::path errors = root.path() / "stderr.txt";
        const int status =
            testsupport::RunShell(asTheUser(testsupport::ShellQuoted((prefix / "bin/Tovra3D").string()) + " " + args +
                                            " > /dev/null 2> " + testsupport::ShellQuoted(errors.string())));
        stderrText = TempAppFolder::read(errors);
        return status;
    }
    fs::path project(const std::string& name) const { return work / "Projects" / name; }
    fs::path state() const { return home / ".local/state/tovra"; }
    fs::path programFolder() const { return prefix / "lib/tovra"; }

    TempAppFolder root;
    fs::path prefix, home, work;
    std::string asUser;
    int userId = -1, groupId = -1;
    std::string stderrText;
};

} // namespace

TEST_F(InstalledRun, RunsFromAReadOnlyInstallWritingOnlyForTheUser)
{
    // The program folder as installed: programs, engines, the library, the model reader's module, Data
    // with its catalogue, and the mark that it is an installation.
    for (const char* file : {"Tovra3D", "TovraEq", "TovraEng", "heliqor", "libDravix.so", "libTovraDae.so",
                             "TOVRAPLU.INI", "Input_RISC.xml", "Data/CommonDb.db", "Templates", "INSTALLED.txt"})
        EXPECT_TRUE(fs::exists(programFolder() / file)) << file;
    // Installed without debugging symbols: some MB, not hundreds.
    for (const char* file : {"Tovra3D", "libDravix.so", "libTovraDae.so"}) {
        const fs::path sections = root.path() / "sections.txt";
        ASSERT_EQ(testsupport::RunShell("readelf -S " + testsupport::ShellQuoted((programFolder() / file).string()) +
                                        " > " + testsupport::ShellQuoted(sections.string())),
                  0);
        EXPECT_EQ(TempAppFolder::read(sections).find(".debug_info"), std::string::npos) << file << " is not stripped";
    }
    const auto installed = testsupport::FolderListing(prefix);

    // The flue calculation with the project's path relative to the current folder, as typed in a
    // shell; its report, the solar sizing and the flue assembly's quote and drawing. The variable
    // with which the process tests make a build's program fail its writes is not the installed
    // program's: its results file is written as without it.
    {
        testsupport::EnvironmentValue failing("TOVRA_TEST_FAIL_WRITES", "-CALC.json");
        ASSERT_EQ(run("/cc Projects/FlueSystemFull.tovra"), 0) << stderrText;
    }
    EXPECT_TRUE(fs::exists(project("FlueSystemFull-CALC.json")));
    EXPECT_TRUE(fs::exists(project("FlueSystemFull_1.tovra")));
    const std::string log = TempAppFolder::read(project("FlueSystemFull.log"));
    const std::string note = "is an installation, which the program does not write to: logs, side files and drawings "
                             "go to " + state().string() + "/";
    ASSERT_NE(log.find(note), std::string::npos) << log;
    EXPECT_EQ(log.find(note), log.rfind(note)) << "said once\n" << log;

    ASSERT_EQ(run("/r " + testsupport::ShellQuoted(project("FlueSystemFull_1.tovra").string()) + " /path Fumi"), 0)
        << stderrText;
    EXPECT_GT(fs::file_size(project("FlueSystemFull_1_Fumi.rtf")), 1000u);

    ASSERT_EQ(run("/c Projects/SolarPlantFull.tovra"), 0) << stderrText;
    EXPECT_NE(TempAppFolder::read(project("SolarPlantFull.tovra")).find("solutionList"), std::string::npos);

    ASSERT_EQ(run("/pc " + testsupport::ShellQuoted(project("FlueAssembly.tovra").string())), 0) << stderrText;
    EXPECT_TRUE(fs::exists(project("FlueAssembly-OFFER.json")));
    EXPECT_GT(fs::file_size(project("FlueAssembly-export2D.emf")), 100u);
    EXPECT_FALSE(fs::exists(state() / "export2D.emf")) << "the drawing is the project's own";

    // A project that is not there: said with the path as typed, nothing written.
    EXPECT_EQ(run("/cc Projects/Missing.tovra"), 1);
    EXPECT_NE(stderrText.find("Projects/Missing.tovra does not exist"), std::string::npos) << stderrText;
    EXPECT_FALSE(fs::exists(project("Missing.log")));

    // Nothing below the installation changed; in the home folder only the state folder, whose run
    // folders the runs that succeeded have removed.
    EXPECT_EQ(testsupport::FolderListing(prefix), installed);
    for (const auto& [path, stamp] : testsupport::FolderListing(home))
        EXPECT_TRUE(path == ".local" || path.rfind(".local/state", 0) == 0) << path;
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(state() / "Runs", ec)) << ec.message();
}

// The desktop's files of the installation: the menu entry, the software catalogue's description,
// the project file type and the icons pass the desktop's own checks, and the manual page reads.
// The program built without its windows installs none of them: the menu entry would start windows
// it has not got.
TEST_F(InstalledRun, DesktopFilesPassTheirValidatorsAndTheManualPageReads)
{
    const fs::path share = prefix / "share";
    const fs::path out = root.path() / "out.txt";
#ifdef TOVRA3D_WINDOWS_EXE
    const fs::path entry = share / "applications/org.tovra.Tovra3D.desktop";
    const fs::path metainfo = share / "metainfo/org.tovra.Tovra3D.metainfo.xml";
    ASSERT_TRUE(fs::exists(entry));
    const std::string desktop = TempAppFolder::read(entry);
    // Started where it is installed, with the files the launcher hands it.
    EXPECT_NE(desktop.find("Exec=" + (prefix / "bin/Tovra3D").string() + " --open %F\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("MimeType=application/x-tovra;"), std::string::npos);
    EXPECT_NE(desktop.find("Categories=Office;Engineering;"), std::string::npos);
    if (fs::exists("/usr/bin/desktop-file-validate")) {
        EXPECT_EQ(testsupport::RunShell("desktop-file-validate " + testsupport::ShellQuoted(entry.string()) + " > " +
                                        testsupport::ShellQuoted(out.string()) + " 2>&1"),
                  0)
            << TempAppFolder::read(out);
    } else {
        ADD_FAILURE() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
    }
    if (fs::exists("/usr/bin/appstreamcli")) {
        EXPECT_EQ(testsupport::RunShell("appstreamcli validate --no-net " +
                                        testsupport::ShellQuoted(metainfo.string()) + " > " +
                                        testsupport::ShellQuoted(out.string()) + " 2>&1"),
                  0)
            << TempAppFolder::read(out);
    } else {
        ADD_FAILURE() << "appstreamcli is not installed (Debian package appstream)";
    }

    // The file type: a database made from the installed definition knows "*.tovra".
    const fs::path mime = root.path() / "mime";
    fs::create_directories(mime / "packages");
    fs::copy_file(share / "mime/packages/org.tovra.Tovra3D.xml", mime / "packages/org.tovra.Tovra3D.xml");
    ASSERT_EQ(testsupport::RunShell("update-mime-database " + testsupport::ShellQuoted(mime.string()) + " > " +
                                    testsupport::ShellQuoted(out.string()) + " 2>&1"),
              0)
        << TempAppFolder::read(out);
    EXPECT_NE(TempAppFolder::read(mime / "globs2").find("application/x-tovra:*.tovra"), std::string::npos);
    EXPECT_TRUE(fs::exists(mime / "application/x-tovra.xml"));
    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "scalable"})
        EXPECT_TRUE(fs::exists(share / "icons/hicolor" / size / "apps") &&
                    !fs::is_empty(share / "icons/hicolor" / size / "apps"))
            << size;
#else
    for (const char* folder : {"applications", "metainfo", "mime", "icons"})
        EXPECT_FALSE(fs::exists(share / folder)) << "share/" << folder << " installed without the windows";
#endif

    // The manual page, as man lays it out: every switch of --help is in it.
    ASSERT_EQ(testsupport::RunShell("MANWIDTH=100 man -l " +
                                    testsupport::ShellQuoted((share / "man/man1/Tovra3D.1").string()) + " > " +
                                    testsupport::ShellQuoted(out.string()) + " 2> " +
                                    testsupport::ShellQuoted((root.path() / "man-errors.txt").string())),
              0)
        << TempAppFolder::read(root.path() / "man-errors.txt");
    const std::string page = TempAppFolder::read(out);
    for (const char* word : {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "FILES", "Tovra3D --open", "/cc",
                             "flue calculation", "/pg", "boiler cascade quote", "~/.config/tovra/"})
        EXPECT_NE(page.find(word), std::string::npos) << word << "\n" << page;
    EXPECT_EQ(TempAppFolder::read(root.path() / "man-errors.txt"), "") << "groff warnings";
}

// A folder of projects run from the read-only installation the way the user's guide shows for clusters
// (xargs -P, one process per project, the user's state folder shared by all): every run ends as a
// run of the same project made alone ends, byte for byte.
TEST_F(InstalledRun, FiftyProjectsAtOnceEndAsLoneRunsDo)
{
    struct Sample {
        const char* file;
        const char* mode;
    };
    const Sample samples[] = {{"FlueSystemFull.tovra", "/cc"},
                              {"SolarPlantFull.tovra", "/c"},
                              {"EquationPlant.tovra", "/ce"},
                              {"FlueAssembly.tovra", "/pc"},
                              {"BoilerCascade.tovra", "/cg"}};
    constexpr int kProjects = 50;
    const auto place = [this](const std::string& folder, const Sample& s) {
        const fs::path to = work / "jobs" / folder / s.file;
        fs::create_directories(to.parent_path());
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects" / s.file, to);
        return to;
    };
    std::map<std::string, std::map<std::string, std::string>> lone;
    for (const Sample& s : samples) {
        const fs::path project = place(std::string("lone-") + s.file, s);
        giveToUser(work);
        ASSERT_EQ(run(std::string(s.mode) + " " + testsupport::ShellQuoted(project.string())), 0)
            << s.file << ": " << stderrText;
        lone[s.file] = outputs(project.parent_path());
    }
    std::ofstream list(work / "runs.txt");
    for (int k = 0; k < kProjects; ++k) {
        const Sample& s = samples[k % std::size(samples)];
        list << s.mode << " " << place("p" + std::to_string(k), s).string() << "\n";
    }
    list.close();
    giveToUser(work);
    const fs::path errors = root.path() / "errors.txt";
    const int status = testsupport::RunShell(
        asTheUser("xargs -P 4 -L 1 " + testsupport::ShellQuoted((prefix / "bin/Tovra3D").string()) +
                  " < runs.txt > /dev/null 2> " + testsupport::ShellQuoted(errors.string())));
    ASSERT_EQ(status, 0) << "some run failed:\n" << TempAppFolder::read(errors);
    int same = 0;
    for (int k = 0; k < kProjects; ++k) {
        const Sample& s = samples[k % std::size(samples)];
        const auto got = outputs(work / "jobs" / ("p" + std::to_string(k)));
        EXPECT_EQ(got, lone[s.file]) << "p" << k << " (" << s.file << ") differs from a lone run";
        same += got == lone[s.file];
    }
    EXPECT_EQ(same, kProjects);
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(state() / "Runs", ec)) << "the runs that succeeded leave no side files";
}

// With the program folder read-only and a state folder the user cannot write either, a run has
// nowhere for its side files: it fails before it changes anything, says how to give it a folder,
// and a report is never written without the drawing it shows.
TEST_F(InstalledRun, WithoutAFolderToWriteInARunSaysHowToGiveItOne)
{
    const std::string flue = project("FlueSystemFull.tovra").string();
    ASSERT_EQ(run("/cc " + testsupport::ShellQuoted(flue)), 0) << stderrText;
    const std::string calculated = TempAppFolder::read(project("FlueSystemFull_1.tovra"));
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(state(), readOnly, fs::perm_options::replace);
    fs::permissions(state().parent_path(), readOnly, fs::perm_options::replace);

    const struct {
        std::string args;
        fs::path untouched;
        fs::path notWritten;
    } runs[] = {
        {"/r " + testsupport::ShellQuoted(project("FlueSystemFull_1.tovra").string()) + " /path Fumi",
         project("FlueSystemFull_1.tovra"), project("FlueSystemFull_1_Fumi.rtf")},
        {"/cc " + testsupport::ShellQuoted(project("FlueSystemFull_1.tovra").string()),
         project("FlueSystemFull_1.tovra"), project("FlueSystemFull_1-CALC.json")},
    };
    for (const auto& r : runs) {
        EXPECT_EQ(run(r.args), 1) << r.args;
        EXPECT_NE(stderrText.find("set XDG_STATE_HOME to the absolute path of a folder you can write"),
                  std::string::npos)
            << stderrText;
        EXPECT_NE(stderrText.find("nothing was changed"), std::string::npos) << stderrText;
        EXPECT_EQ(TempAppFolder::read(r.untouched), calculated);
        EXPECT_FALSE(fs::exists(r.notWritten)) << r.notWritten;
    }
    fs::permissions(state().parent_path(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(state(), fs::perms::owner_all, fs::perm_options::add);
}
