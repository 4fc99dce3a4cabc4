#pragma once
// A temporary program folder for the tests of the variable sets, XML layer and settings.

#include "core/Globals.h"
#include "core/Log.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace varstest
{

// AppFolder points at a fresh folder while the object lives; the folder is removed afterwards and
// the log is closed on both ends.
class TempProgramFolder
{
  public:
    TempProgramFolder()
    {
        std::setlocale(LC_ALL, "C");
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("tovra_vars_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
        m_savedAppFolder = AppFolder();
        AppFolder() = m_path.wstring() + L"/";
        CloseLogFile();
    }
    ~TempProgramFolder()
    {
        CloseLogFile();
        AppFolder() = m_savedAppFolder;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes a file below the folder (creating sub-folders); returns its full path.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path p = m_path / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out << bytes;
        return p;
    }
    // The whole file as bytes ("" when missing).
    static std::string read(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

  private:
    std::filesystem::path m_path;
    std::wstring m_savedAppFolder;
};

} // namespace varstest
