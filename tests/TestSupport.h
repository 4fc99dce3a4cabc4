#pragma once
// Test helpers shared by the test programs.

#include "core/Globals.h"
#include "core/Log.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace testsupport {

// A temporary program folder for one test: AppFolder points at it while the object lives, and it is
// removed afterwards. The log is closed on both ends so each test starts without one.
class TempAppFolder {
public:
    TempAppFolder()
    {
        std::setlocale(LC_ALL, "C");
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("tovra-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
        m_savedAppFolder = AppFolder();
        AppFolder() = m_path.wstring() + L"/";
        CloseLogFile();
    }
    ~TempAppFolder()
    {
        CloseLogFile();
        AppFolder() = m_savedAppFolder;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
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

}  // namespace testsupport
