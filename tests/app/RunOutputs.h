#pragma once
// What an unattended run left in its project folder, comparable between runs: every file byte for
// byte, the log without the lines that hold the clock, and the folder's path made a placeholder
// wherever a file names it (runs of copies of a project in different folders then compare equal).

#include "TestSupport.h"

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace apptest
{

inline std::map<std::string, std::string> outputs(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> out;
    const std::regex clock(R"(GetTickCount|^timer : |^\d\d:\d\d:\d\d - |Tempo|tempo)");
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::string content = testsupport::TempAppFolder::read(e.path());
        if (e.path().extension() == ".log") {
            std::istringstream lines(content);
            std::string line, kept;
            while (std::getline(lines, line))
                if (!std::regex_search(line, clock))
                    kept += line + "\n";
            content = kept;
        }
        for (size_t at; (at = content.find(folder.string())) != std::string::npos;)
            content.replace(at, folder.string().size(), "<project folder>");
        out[e.path().filename().string()] = content;
    }
    return out;
}

} // namespace apptest
