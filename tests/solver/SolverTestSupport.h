#pragma once
// Helpers of the library's tests: a temporary folder per test and the reading of the library's
// text files (single-byte text with CR LF line ends).

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace solvertest
{

class TempFolder
{
  public:
    TempFolder()
    {
        std::setlocale(LC_ALL, "C");
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("dravix_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder with a trailing '/', as wide text.
    std::wstring folder() const { return m_path.wstring() + L"/"; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path p = m_path / name;
        std::ofstream out(p, std::ios::binary);
        out << bytes;
        return p;
    }

  private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a CR LF file; a line that ends with a bare LF keeps its LF mark as "<LF>" so that
// a wrong line end shows in the comparison.
inline std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    const std::string bytes = ReadBytes(path);
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(pos) + "<no line end>");
            break;
        }
        std::string line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        else
            line += "<LF>";
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const auto& l : lines)
        if (l == line)
            return true;
    return false;
}

inline int CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& start)
{
    int n = 0;
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0)
            ++n;
    return n;
}

inline std::string FixturePath(const std::string& name)
{
    return std::string(TOVRA_FIXTURES_DIR) + "/solver/" + name;
}

} // namespace solvertest
