#include "app/CommandLine.h"

#include "core/Strings.h"

namespace {

const wchar_t* const kSwitches[] = {L"/c ", L"/p ", L"/r ", L"/f ", L"/cg", L"/pg",
                                    L"/ce", L"/pe", L"/pm", L"/cc", L"/pc"};

// The first import switch the command line holds, in the order they are looked for.
std::wstring findImportSwitch(const std::wstring& commandLine)
{
    for (const wchar_t* s : {L"/importUnits", L"/importManufacturers", L"/importClimaticData", L"/importTowns"})
        if (commandLine.find(s) != std::wstring::npos)
            return s;
    return {};
}

bool endsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

StartupCommand ParseCommandLine(const std::wstring& commandLine)
{
    StartupCommand cmd;
    if (commandLine.empty())
        return cmd;

    cmd.kind = StartupCommand::Kind::Batch;
    cmd.importSwitch = findImportSwitch(commandLine);
    cmd.projectPath = commandLine;  // an unrecognised switch: the whole text is the project

    if (commandLine.size() > 3) {
        if (commandLine.find(L"/stat ") != std::wstring::npos) {
            std::wstring folder = commandLine;
            ReplaceAll(folder, L"/stat ", L"");
            cmd.kind = StartupCommand::Kind::Statistics;
            cmd.statFolder = Trim(folder, L" ");
            cmd.projectPath.clear();
            cmd.logName = L"stat.log";
            return cmd;
        }
        const std::wstring sw = commandLine.substr(0, 3);
        for (int mode = 0; mode < 11; ++mode) {
            if (sw == kSwitches[mode]) {
                cmd.knownSwitch = true;
                cmd.mode = mode;
                cmd.projectPath = Trim(commandLine.substr(3), L" ");
                cmd.solarBaseName = cmd.projectPath;
                ReplaceAll(cmd.solarBaseName, L".tovra", L"");
                break;
            }
        }
    }

    if (cmd.knownSwitch && (cmd.mode == 2 || cmd.mode == 3)) {
        // "/r " and "/f ": the output folder follows "/path" and one separating character.
        const size_t at = cmd.projectPath.find(L"/path");
        if (at == std::wstring::npos || at + 6 >= cmd.projectPath.size()) {
            cmd.kind = StartupCommand::Kind::Refused;
            cmd.error = L"the switch " + commandLine.substr(0, 3) + L"needs \" /path \" followed by the output folder";
            return cmd;
        }
        cmd.outputFolder = cmd.projectPath.substr(at + 6);
        ReplaceAll(cmd.projectPath, L" /path ", L"");
        ReplaceAll(cmd.projectPath, cmd.outputFolder, L"");
        cmd.projectPath = Trim(cmd.projectPath, L" ");
    }

    if (cmd.knownSwitch) {
        // Every output of the run, the log first, is named by replacing ".tovra" in the project
        // path: without it the log would be the project file itself and destroy it.
        if (!endsWith(cmd.projectPath, L".tovra")) {
            cmd.kind = StartupCommand::Kind::Refused;
            cmd.error = L"the project \"" + cmd.projectPath + L"\" is not a .tovra file";
            return cmd;
        }
        // Only the extension: a folder named "x.tovra" on the way stays as it is.
        cmd.logName = cmd.projectPath.substr(0, cmd.projectPath.size() - 6) + L".log";
    }
    return cmd;
}

std::wstring JoinArguments(int argc, char** argv)
{
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += L' ';
        line += Utf8ToWide(argv[i]);
    }
    return line;
}
