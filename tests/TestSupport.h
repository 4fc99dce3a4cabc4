#pragma once
// Test helpers shared by the test programs.

#include "core/Globals.h"
#include "core/Log.h"
#include "core/RunFolder.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// text as one word of a shell's command line, whatever it holds (blanks, quotes).
inline std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs command through the shell; its exit status, -1 when it did not exit.
inline int RunShell(const std::string& command)
{
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Every file and folder below root with its size and modification time: a listing that changes
// when anything below root is made, removed or written.
inline std::map<std::string, std::string> FolderListing(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st = {};
        if (::lstat(it->path().c_str(), &st) != 0)
            continue;
        out[it->path().lexically_relative(root).string()] = std::to_string(st.st_size) + "/" +
                                                            std::to_string(st.st_mtim.tv_sec) + "." +
                                                            std::to_string(st.st_mtim.tv_nsec);
    }
    return out;
}

// Removes a test's folder, making its read-only sub-folders writable first when a plain removal
// fails (a test that made part of it read-only and stopped before undoing that).
inline void RemoveTestFolder(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ec || !fs::exists(folder, ec))
        return;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
}

// The temporary folders of TempAppFolder are named kTestFolderPrefix + "<pid>-<random>": the
// process that made one removes it when the test ends, passed or failed. A folder whose process is
// gone (it crashed, or was killed at a time limit) is removed by the next test program that makes
// one.
inline constexpr const char* kTestFolderPrefix = "tovra-test-p";

inline void RemoveFoldersOfEndedTestPrograms()
{
    namespace fs = std::filesystem;
    const std::string prefix = kTestFolderPrefix;
    std::error_code ec;
    for (fs::directory_iterator it(fs::temp_directory_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || dash == prefix.size())
            continue;
        pid_t pid = 0;
        try {
            pid = static_cast<pid_t>(std::stol(name.substr(prefix.size(), dash - prefix.size())));
        } catch (...) {
            continue;
        }
        // Only a process that no longer exists; one of another user answers EPERM and stays.
        if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            RemoveTestFolder(it->path());
    }
}

// A temporary program folder for one test: AppFolder points at it while the object lives, and it is
// removed afterwards. The log is closed on both ends so each test starts without one.
class TempAppFolder {
public:
    TempAppFolder()
    {
        std::setlocale(LC_ALL, "C");
        static const bool swept = (RemoveFoldersOfEndedTestPrograms(), true);
        (void)swept;
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 (kTestFolderPrefix + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
        m_savedAppFolder = AppFolder();
        AppFolder() = m_path.wstring() + L"/";
        CloseLogFile();
    }
    ~TempAppFolder()
    {
        CloseLogFile();
        AppFolder() = m_savedAppFolder;
        RemoveTestFolder(m_path);
        std::error_code ec;
        // The instance lock a program run from this folder left in the temporary folder.
        std::filesystem::remove(InstanceLockPath(m_path.wstring() + L"/"), ec);
    }
    TempAppFolder(const TempAppFolder&) = delete;
    TempAppFolder& operator=(const TempAppFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::wstring folder() const { return m_path.wstring() + L"/"; }

    // Writes a file below the folder (creating sub-folders); returns its full path.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path p = m_path / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out << bytes;
        return p;
    }
    // Reads a whole file as bytes ("" when missing).
    static std::string read(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
    std::wstring m_savedAppFolder;
};

// Copies a built program into folder under its own name, with the calculation library and the
// model reader's COLLADA module beside it when they are not there yet: the programs find both
// beside themselves, as in the build's program folder and in the installed one.
inline void CopyProgram(const std::filesystem::path& program, const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::copy_file(program, folder / program.filename(), fs::copy_options::overwrite_existing);
    // A copy of the tests' own: the program honours the tests' write faults here only.
    std::ofstream(folder / kTestCopyMark) << "A program folder copied by the tests for themselves.\n";
    for (const char* name : {"libDravix.so", "libTovraDae.so"}) {
        const fs::path library = program.parent_path() / name;
        std::error_code ec;
        if (fs::exists(library) && !fs::exists(folder / name))
            fs::copy_file(library, folder / name, ec);
    }
}

// The settings file the build's program folder holds, and with it the engine programs and the
// equation plant's templates, which lie beside the program.
inline constexpr std::initializer_list<const char*> kSettingsFile = {"TOVRAPLU.INI"};
inline constexpr std::initializer_list<const char*> kSettingsAndEngines = {"TOVRAPLU.INI", "TovraEq", "Input_RISC.xml",
                                                                            "Input_RAFF.xml", "heliqor"};

// A program folder of a test's own for unattended runs: the built program with its library, the
// catalogue and data of the build's program folder `built` (without the catalogue build's log), and
// those of the files `beside` that the build's folder holds.
inline void CopyProgramFolder(const std::filesystem::path& program, const std::filesystem::path& built,
                              const std::filesystem::path& folder,
                              std::initializer_list<const char*> beside = kSettingsFile)
{
    namespace fs = std::filesystem;
    CopyProgram(program, folder);
    fs::copy(built / "Data", folder / "Data", fs::copy_options::recursive);
    fs::remove(folder / "Data" / "CommonDb.db.log");
    for (const char* file : beside)
        if (fs::exists(built / file))
            fs::copy_file(built / file, folder / file);
}

// Sets (or, with nullopt, removes) an environment variable for the object's lifetime.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_saved = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentValue()
    {
        if (m_saved)
            ::setenv(m_name, m_saved->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

// Changes the current folder for the object's lifetime.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& p) : m_saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(p);
    }
    ~CurrentFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(m_saved, ec);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_saved;
};

// Sets an environment variable (value null: unsets it) for the object's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_saved = old, m_had = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_saved.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_saved;
    bool m_had = false;
};

}  // namespace testsupport
