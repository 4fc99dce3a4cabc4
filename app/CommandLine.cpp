#include "app/CommandLine.h"

#include "calc/drivers/Discipline.h"
#include "core/FilePaths.h"
#include "core/Strings.h"
#include "platform/Files.h"

#include <algorithm>
#include <cwctype>

namespace {

const wchar_t* const kImportSwitches[] = {L"/importUnits", L"/importManufacturers", L"/importClimaticData",
                                          L"/importTowns"};

// True when the path's file name ends with ".tovra" and has a name before it.
bool hasProjectExtension(const std::wstring& path)
{
    const std::wstring ext = L".tovra";
    const size_t slash = path.find_last_of(L"/\\");
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    return path.size() > start + ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

// A word that names a switch rather than a path: '/' and letters only ("/qq", "/cc"), or a leading
// '-' ("--foo", "-x", and "-", which other programs read as standard input); a path
// ("/home/x.tovra", "Projects/x.tovra") has a second '/' or a '.'.
bool looksLikeSwitch(const std::wstring& word)
{
    if (!word.empty() && word[0] == L'-')
        return true;
    if (word.size() < 2 || word[0] != L'/')
        return false;
    for (size_t i = 1; i < word.size(); ++i)
        if (!std::iswalpha(word[i]))
            return false;
    return true;
}

bool existsAsGiven(const std::wstring& path)
{
    return platform::Stat(WideToUtf8(path)).exists;
}

std::wstring joined(const std::vector<std::wstring>& args, size_t from, size_t to)
{
    std::wstring text;
    for (size_t i = from; i < to && i < args.size(); ++i)
        text += (i > from ? L" " : L"") + args[i];
    return text;
}

StartupCommand refused(StartupCommand cmd, const std::wstring& why)
{
    cmd.kind = StartupCommand::Kind::Refused;
    cmd.error = why;
    return cmd;
}

// The project of a known switch: checked, and the names derived from it.
StartupCommand withProject(StartupCommand cmd, const std::wstring& sw, const std::wstring& project)
{
    cmd.projectPath = Trim(project, L" ");
    cmd.typedProjectPath = cmd.projectPath;
    if (cmd.projectPath.empty())
        return refused(cmd, L"the switch " + Trim(sw, L" ") + L" needs a project path");
    // Every output of the run, the log first, is named by replacing the ".tovra" extension of the
    // project path: without it the log would be the project file itself and destroy it.
    if (!hasProjectExtension(cmd.projectPath))
        return refused(cmd, L"the project \"" + cmd.projectPath + L"\" is not a .tovra file");
    cmd.solarBaseName = ProjectOutputPath(cmd.projectPath, L"");
    cmd.logName = ProjectOutputPath(cmd.projectPath, L".log");
    return cmd;
}

// A switch joined to its project in one argument ("/ccProjects/x.tovra", or the whole command line
// in one argument): the first three characters are the switch, the rest of the text the project;
// for "/r " and "/f " the template set is the one word after the last " /path ".
StartupCommand parseJoined(StartupCommand cmd, const std::wstring& text)
{
    const std::wstring sw = text.substr(0, 3);
    std::wstring rest = text.substr(3);
    if (IsReportMode(cmd.mode)) {
        const std::wstring marker = L" /path";
        const std::wstring spaced = L" " + rest;
        size_t at = std::wstring::npos;
        for (size_t from = spaced.find(marker); from != std::wstring::npos; from = spaced.find(marker, from + 1)) {
            const size_t end = from + marker.size();
            if (end == spaced.size() || spaced[end] == L' ')
                at = from; // the last " /path" that is a word of its own
        }
        std::wstring set;
        if (at != std::wstring::npos) {
            set = Trim(spaced.substr(at + marker.size()), L" ");
            rest = spaced.substr(0, at);
        }
        cmd.projectPath = Trim(rest, L" ");
        if (set.empty() || set.find(L' ') != std::wstring::npos)
            return refused(cmd, L"the switch " + Trim(sw, L" ") + L" needs \"/path\" followed by the name of one "
                                                                 L"template set");
        cmd.outputFolder = set;
    }
    return withProject(cmd, sw, rest);
}

} // namespace

StartupCommand ParseArguments(const std::vector<std::wstring>& args)
{
    StartupCommand cmd;
    if (args.empty())
        return cmd;
    const std::wstring& first = args[0];
    if (first == L"--help" || first == L"-h" || first == L"/?") {
        cmd.kind = StartupCommand::Kind::Help;
        return cmd;
    }
    if (first == L"--version") {
        cmd.kind = StartupCommand::Kind::Version;
        return cmd;
    }
    if (first == L"--open") {
        cmd.kind = StartupCommand::Kind::Open;
        cmd.openFiles.assign(args.begin() + 1, args.end());
        return cmd;
    }
    cmd.kind = StartupCommand::Kind::Batch;

    if (first == L"/stat") {
        cmd.kind = StartupCommand::Kind::Statistics;
        cmd.statFolder = Trim(joined(args, 1, args.size()), L" ");
        cmd.logName = L"stat.log";
        if (cmd.statFolder.empty())
            return refused(cmd, L"the switch /stat needs a folder");
        return cmd;
    }
    for (const wchar_t* s : kImportSwitches) {
        if (first != s)
            continue;
        cmd.importSwitch = s;
        if (args.size() > 1)
            return refused(cmd, L"the switch " + first + L" takes no argument (\"" + args[1] + L"\" follows it)");
        return cmd;
    }
    // A switch as a whole argument: the arguments after it are the project (and for /r and /f the
    // "/path" argument and the set).
    const std::vector<UnattendedSwitch> switches = UnattendedSwitches();
    for (const UnattendedSwitch& s : switches) {
        if (first != SwitchWord(s))
            continue;
        const UnattendedMode mode = s.mode;
        cmd.knownSwitch = true;
        cmd.mode = mode;
        size_t end = args.size();
        if (IsReportMode(mode)) {
            size_t at = 0;
            for (size_t i = 1; i < args.size(); ++i)
                if (args[i] == L"/path")
                    at = i;
            if (at == 0 || at + 2 != args.size()) {
                cmd.projectPath = Trim(joined(args, 1, at == 0 ? args.size() : at), L" ");
                return refused(cmd, L"the switch " + first + L" needs \"/path\" followed by the name of one template set");
            }
            cmd.outputFolder = args[at + 1];
            end = at;
        }
        return withProject(cmd, first, joined(args, 1, end));
    }
    // A switch joined to its project, as the first three characters of the command line. An
    // existing file whose name starts like a switch is a project, never a switch.
    if (!existsAsGiven(first)) {
        const std::wstring text = joined(args, 0, args.size());
        for (const UnattendedSwitch& s : switches) {
            if (s.key.size() != 3 || text.compare(0, 3, s.key) != 0)
                continue;
            cmd.knownSwitch = true;
            cmd.mode = s.mode;
            return parseJoined(cmd, text);
        }
    }
    if (looksLikeSwitch(first))
        return refused(cmd, L"unknown switch \"" + first + L"\" (Tovra3D --help lists the switches)");
    // No switch: the arguments are the project of the solar calculation.
    cmd.projectPath = joined(args, 0, args.size());
    cmd.typedProjectPath = cmd.projectPath;
    return cmd;
}

void TakePathsFromFolder(StartupCommand& cmd, const std::wstring& folder)
{
    const auto underFolder = [&folder](const std::wstring& path) { return PathUnderFolder(path, folder); };
    if (!cmd.projectPath.empty()) {
        cmd.projectPath = underFolder(cmd.projectPath);
        if (cmd.knownSwitch) {
            cmd.solarBaseName = ProjectOutputPath(cmd.projectPath, L"");
            cmd.logName = ProjectOutputPath(cmd.projectPath, L".log");
        }
    }
    if (!cmd.statFolder.empty())
        cmd.statFolder = underFolder(cmd.statFolder);
    for (std::wstring& file : cmd.openFiles)
        file = underFolder(file);
}

std::vector<std::wstring> ArgumentList(int argc, char** argv)
{
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(Utf8ToWide(argv[i]));
    return args;
}

std::wstring JoinArguments(const std::vector<std::wstring>& args)
{
    return joined(args, 0, args.size());
}

namespace
{

// A switch as the usage text lists it: its word in a column of five, then what it does.
std::wstring switchEntry(const UnattendedSwitch& s)
{
    std::wstring word = SwitchWord(s);
    word.resize(std::max<size_t>(word.size() + 1, 5), L' ');
    return word + s.usage;
}

// The switches, one line per discipline in the order of registration, its calculation and its quote
// side by side; then the report switches.
std::wstring switchLines()
{
    std::wstring lines;
    for (const Discipline& d : Disciplines()) {
        std::wstring line;
        if (d.calcSwitch)
            line = switchEntry(*d.calcSwitch);
        if (d.quoteSwitch) {
            if (!line.empty())
                line.resize(std::max<size_t>(line.size() + 2, 39), L' ');
            line += switchEntry(*d.quoteSwitch);
        }
        if (!line.empty())
            lines += L"  " + line + L"\n";
    }
    for (const UnattendedSwitch& s : {kCalcReportSwitch, kOfferReportSwitch})
        lines += L"  " + switchEntry(s) + L"\n";
    return lines;
}

} // namespace

std::wstring UsageText()
{
    // Also the text of the manual page Tovra3D(1) (scripts/help-to-man.py): a line ending in ':' at
    // the start of a line begins a section of it.
    return L"usage: Tovra3D                                  open the windows\n"
           L"       Tovra3D --open <project.tovra>...        open the windows with these projects\n"
           L"       Tovra3D <switch> <project.tovra>         run unattended, no window\n"
           L"       Tovra3D /r|/f <project.tovra> /path <template set>\n"
           L"       Tovra3D <project.tovra>                  the solar calculation (as /c)\n"
           L"       Tovra3D /stat <folder>                   offer rows of the projects in its folders\n"
           L"       Tovra3D /importUnits | /importManufacturers | /importClimaticData | /importTowns\n"
           L"                                               re-import one part of the catalogue\n"
           L"       Tovra3D --help | -h | /?  |  --version\n"
           L"switches:\n" +
           switchLines() +
           L"  --open  the windows, each project named after it open in a tab of the main window\n"
           L"paths:\n"
           L"  A relative project or folder path is taken from the current folder. The results are\n"
           L"  written beside the project (<project>.log, <project>-CALC.json, <project>_1.tovra ...).\n"
           L"files:\n"
           L"  $XDG_CONFIG_HOME/tovra/ (~/.config/tovra/)       settings, window layout, persons register\n"
           L"  $XDG_STATE_HOME/tovra/ (~/.local/state/tovra/)   logs and run folders of an installed program\n"
           L"  <program folder>/Data/config.xml                 the program's default settings\n"
           L"exit status: 0 the run completed, 1 it failed (the reason on standard error and in the log),\n"
           L"             2 a command line that cannot run\n";
}
