#pragma once
// Opens the library log in a temporary folder for one test and reads it back.

#include "solver/SolverTestSupport.h"
#include "solver/api/LibraryLog.h"

namespace solvertest
{

class LogCapture
{
  public:
    LogCapture() { EXPECT_TRUE(dravix::OpenLibraryLog(m_folder.folder(), L"T")); }
    ~LogCapture() { dravix::CloseLibraryLog(); }
    std::filesystem::path file() const { return m_folder.path() / "T_Export_Dravix_100.txt"; }
    std::vector<std::string> lines() const { return ReadLines(file()); }
    const TempFolder& folder() const { return m_folder; }

  private:
    TempFolder m_folder;
};

} // namespace solvertest
