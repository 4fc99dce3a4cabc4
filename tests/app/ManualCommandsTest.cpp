// The manual's commands, run as written. README.md and docs/user-guide.md show what a user types in
// blocks marked "console": a line "$ <command>" is typed in the source tree's folder (each command
// starts there), the lines under it are what the terminal shows (standard output and error as
// they come; "..." in a line stands for any text, a line "..." alone for any lines). Each document
// is followed in a copy of the tree of its own (the samples of Projects/, the built program folder
// build/app and the catalogue tool) with a home folder of its own, command after command, and every
// command must end with status 0 and show what the document shows; a run that fails is shown with
// `; echo "exit status $?"`, so its status is part of what it shows. A table of the files a run
// writes (its first column "file") lists the files of the listing ("ls") shown above it, neither
// more nor fewer. Commands the test cannot run are listed below with the reason; so is a command
// written inline in the text, which is run only when a block runs it too.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace manual_commands_test
{

// Commands that cannot run in a test, each with its reason. A command is left out when its text
// matches the pattern; every other command of a console block runs.
struct NotRun {
    const char* pattern;
    const char* reason;
};
const NotRun kNotRun[] = {
    {R"(^make build\b)", "builds the tree; the test runs on the tree the build made, copied"},
    {R"(^make test\b)", "runs the whole suite, this test among it"},
    {R"(^make headless\b)", "a second build of the whole tree; make test checks it (scripts/check-headless.sh)"},
    {R"(^make bench\b)", "the benchmarks run for minutes"},
    {R"(^make fuzz\b)", "five minutes for each fuzz target"},
    {R"(^cmake -S )", "configures and builds a tree"},
    {R"(install-deps\.sh)", "installs packages with the system's package manager (root)"},
    {R"(^cmake --install )", "installs into /opt/tovra; InstalledRunTest installs the build into a folder of its own"},
    {R"(^man )", "reads the installed manual page"},
    {R"((^|[ /])Tovra3D( --open.*)?$)", "the window program; the scenario tests under tests/gui/scenarios start it"},
    {R"(^xvfb-run )", "the window program on a virtual display; the scenario tests start it so"},
    {R"(/opt/tovra/)", "the installed program; InstalledRunTest runs these lines on an installation of its own"},
    {R"(^sbatch )", "needs a Slurm cluster"},
    {R"(^parallel )", "GNU parallel is not among the packages the build installs; the xargs lines run instead"},
};

const NotRun* reasonNotToRun(const std::string& command)
{
    for (const NotRun& row : kNotRun)
        if (std::regex_search(command, std::regex(row.pattern)))
            return &row;
    return nullptr;
}

struct Command {
    int line = 0;
    std::string text;
    std::vector<std::string> shown; // what the terminal shows under it
};

// A table of the files a run writes: the names in its first column, and the listing above it.
struct FileTable {
    int line = 0;
    std::vector<std::string> names;
    int listing = -1; // the index of the last "ls" of the blocks above the table
};

struct Manual {
    std::vector<Command> commands;
    std::vector<FileTable> tables;
    std::vector<std::pair<int, std::string>> inlineCommands;
    std::vector<std::string> problems; // blocks the test cannot read as the rules above say
};

std::string trimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
        s.pop_back();
    return s;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The program as the text names it, wherever it lies ("./Tovra3D", "build/app/Tovra3D").
std::string withPlainProgram(const std::string& s)
{
    return std::regex_replace(s, std::regex(R"((\./|build/app/|/opt/tovra/bin/)Tovra3D\b)"), "Tovra3D");
}

Manual readManual(const fs::path& path)
{
    Manual m;
    std::ifstream in(path);
    std::string line, fence, language;
    int number = 0;
    int current = -1;     // the command whose lines are being read
    int lastListing = -1; // the last "ls" read
    bool inTable = false, inFileTable = false;
    const auto problem = [&m, &number](const std::string& what) {
        m.problems.push_back("line " + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++number;
        line = trimRight(line);
        if (!fence.empty()) {
            if (line == fence) {
                fence.clear();
                current = -1;
            } else if (language != "console") {
                if (startsWith(line, "$ "))
                    problem("a command in a block marked \"" + language + "\" is never run (mark the block \"console\")");
            } else if (startsWith(line, "$ ")) {
                m.commands.push_back({number, line.substr(2), {}});
                current = static_cast<int>(m.commands.size()) - 1;
                if (startsWith(m.commands.back().text, "ls "))
                    lastListing = current;
            } else if (current >= 0 && m.commands[current].text.back() == '\\' && m.commands[current].shown.empty()) {
                m.commands[current].text.back() = '\n';
                m.commands[current].text += line;
            } else if (current >= 0) {
                m.commands[current].shown.push_back(line);
            } else if (!line.empty()) {
                problem("output before the block's first command");
            }
            continue;
        }
        if (startsWith(line, "```")) {
            fence = line.substr(0, line.find_first_not_of('`'));
            language = line.substr(fence.size());
            if (language.empty())
                problem("a block that does not say what it holds");
            inTable = inFileTable = false;
            continue;
        }
        if (startsWith(line, "    $ ") || startsWith(line, "\t$ "))
            problem("an indented command is never run (put it in a block marked \"console\")");
        const std::regex span("`([^`]+)`");
        if (startsWith(line, "|")) {
            if (!inTable) {
                inFileTable = std::regex_search(line, std::regex(R"(^\|\s*file\s*\|)"));
                if (inFileTable)
                    m.tables.push_back({number, {}, lastListing});
            } else if (inFileTable) {
                const std::string first = line.substr(1, line.find('|', 1) - 1);
                for (std::sregex_iterator it(first.begin(), first.end(), span), end; it != end; ++it)
                    m.tables.back().names.push_back((*it)[1]);
            }
            inTable = true;
        } else {
            inTable = inFileTable = false;
        }
        for (std::sregex_iterator it(line.begin(), line.end(), span), end; it != end; ++it) {
            const std::string text = (*it)[1];
            if (std::regex_search(text, std::regex(R"(^(\./|build/app/|/opt/tovra/bin/)?Tovra3D( |$))")))
                m.inlineCommands.emplace_back(number, text);
        }
    }
    if (!fence.empty())
        problem("the block opened last is never closed");
    return m;
}

// A shown line as a pattern: "..." any text, the rest as it stands.
std::regex shownLine(const std::string& shown)
{
    std::string pattern;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown.compare(i, 3, "...") == 0) {
            pattern += ".*";
            i += 2;
        } else if (std::string("\\^$.|?*+()[]{}").find(shown[i]) != std::string::npos) {
            pattern += std::string("\\") + shown[i];
        } else {
            pattern += shown[i];
        }
    }
    return std::regex(pattern);
}

// True when the lines shown are the lines the terminal showed, a line "..." standing for any lines.
bool showsAsDocumented(const std::vector<std::string>& shown, size_t s, const std::vector<std::string>& seen, size_t k)
{
    if (s == shown.size())
        return k == seen.size();
    if (shown[s] == "...") {
        for (size_t skip = k; skip <= seen.size(); ++skip)
            if (showsAsDocumented(shown, s + 1, seen, skip))
                return true;
        return false;
    }
    return k < seen.size() && std::regex_match(seen[k], shownLine(shown[s])) && showsAsDocumented(shown, s + 1, seen, k + 1);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(trimRight(line));
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::vector<std::string> withoutTrailingBlankLines(std::vector<std::string> lines)
{
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += "    " + l + "\n";
    return text;
}

// A name of a file table as a pattern: "<...>" stands for any text ("<date-time>").
bool isPattern(const std::string& name) { return name.find('<') != std::string::npos; }
bool nameMatches(const std::string& name, const std::string& file)
{
    if (!isPattern(name))
        return name == file;
    std::string pattern;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') {
            const size_t close = name.find('>', i);
            pattern += ".*";
            i = close == std::string::npos ? name.size() : close;
        } else if (std::string("\\^$.|?*+()[]{}").find(name[i]) != std::string::npos) {
            pattern += std::string("\\") + name[i];
        } else {
            pattern += name[i];
        }
    }
    return std::regex_match(file, std::regex(pattern));
}

// The source tree as a user has it after the build: the samples, the program folder the build made
// (without the build's own files) and the catalogue tool; a home folder of its own.
void makeTree(const fs::path& root)
{
    fs::create_directories(root / "Projects");
    for (const auto& e : fs::directory_iterator(fs::path(TOVRA_SOURCE_DIR) / "Projects"))
        if (e.path().extension() == ".tovra")
            fs::copy_file(e.path(), root / "Projects" / e.path().filename());
    const fs::path built = TOVRA_BUILT_PROGRAM_DIR;
    const fs::path app = root / "build" / "app";
    fs::create_directories(app);
    for (const auto& e : fs::directory_iterator(built)) {
        const std::string name = e.path().filename().string();
        if (name == "CMakeFiles" || name == "Runs" || name == "Projects" || e.path().extension() == ".a" ||
            e.path().extension() == ".cmake" || name == "CTestTestfile.cmake")
            continue;
        fs::copy(e.path(), app / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    fs::remove(app / "Data" / "CommonDb.db.log");
    fs::create_directories(root / "build" / "tools");
    fs::copy_file(TOVRA_CATALOGUE_EXE, root / "build" / "tools" / "tovra-catalogue");
    fs::create_directories(root / "home");
}

struct Ran {
    int status = -1;
    std::string output;
};

// Runs one command in the tree's folder with bash, as typed, without a display.
Ran runAsTyped(const fs::path& root, const std::string& command)
{
    const fs::path script = root / ".command.sh";
    const fs::path output = root / ".command.out";
    {
        std::ofstream out(script);
        out << command << "\n";
    }
    const fs::path home = root / "home";
    const std::string line = "cd '" + root.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C HOME='" +
                             home.string() + "' XDG_CONFIG_HOME='" + (home / ".config").string() +
                             "' XDG_STATE_HOME='" + (home / ".local/state").string() + "' XDG_CACHE_HOME='" +
                             (home / ".cache").string() + "' XDG_DATA_HOME='" + (home / ".local/share").string() +
                             "' bash '" + script.string() + "' > '" + output.string() + "' 2>&1 < /dev/null";
    const int rc = std::system(line.c_str());
    Ran ran;
    ran.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    ran.output = TempAppFolder::read(output);
    fs::remove(script);
    fs::remove(output);
    return ran;
}

struct ManualRow {
    const char* name;
    const char* document; // below the source tree
};
const ManualRow kManuals[] = {
    {"Readme", "README.md"},
    {"UserGuide", "docs/user-guide.md"},
};

void PrintTo(const ManualRow& row, std::ostream* os) { *os << row.document; }

class ManualCommands : public ::testing::TestWithParam<ManualRow>
{
};

TEST_P(ManualCommands, RunAsWrittenShowWhatTheDocumentShows)
{
    const ManualRow& row = GetParam();
    const fs::path path = fs::path(TOVRA_SOURCE_DIR) / row.document;
    ASSERT_TRUE(fs::exists(path)) << path;
    const Manual manual = readManual(path);
    for (const std::string& problem : manual.problems)
        ADD_FAILURE() << row.document << ", " << problem;
    ASSERT_FALSE(manual.commands.empty()) << row.document << " shows no command in a console block";

    TempAppFolder tree;
    makeTree(tree.path());
    int ran = 0;
    for (const Command& c : manual.commands) {
        const std::string where = std::string(row.document) + ":" + std::to_string(c.line) + ": `" + c.text + "`";
        if (const NotRun* notRun = reasonNotToRun(c.text)) {
            // A command left out shows nothing the test could hold it to.
            EXPECT_TRUE(withoutTrailingBlankLines(c.shown).empty())
                << where << " is not run (" << notRun->reason << ") but the document shows what it prints";
            continue;
        }
        ++ran;
        const Ran r = runAsTyped(tree.path(), c.text);
        const std::vector<std::string> seen = linesOf(r.output);
        const std::vector<std::string> shown = withoutTrailingBlankLines(c.shown);
        EXPECT_EQ(r.status, 0) << where << " ended with status " << r.status << ":\n" << joinedLines(seen);
        EXPECT_TRUE(showsAsDocumented(shown, 0, seen, 0))
            << where << " shows\n"
            << joinedLines(seen) << "where the document shows\n"
            << joinedLines(shown);
    }
    EXPECT_GT(ran, 0) << row.document;

    for (const FileTable& t : manual.tables) {
        const std::string where = std::string(row.document) + ":" + std::to_string(t.line);
        ASSERT_GE(t.listing, 0) << where << ": a file table without a listing (\"$ ls ...\") above it";
        const Command& listing = manual.commands[static_cast<size_t>(t.listing)];
        const std::vector<std::string> listed = withoutTrailingBlankLines(listing.shown);
        for (const std::string& file : listed) {
            bool named = false;
            for (const std::string& name : t.names)
                named = named || nameMatches(name, file);
            EXPECT_TRUE(named) << where << ": the listing at line " << listing.line << " shows " << file
                               << ", which the table does not name";
        }
        for (const std::string& name : t.names) {
            if (!isPattern(name)) {
                EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
                    << where << ": the table names " << name << ", which the listing at line " << listing.line
                    << " does not show";
            }
        }
    }

    // A command written in the text is one a block runs (or one the test cannot run).
    for (const auto& [line, text] : manual.inlineCommands) {
        const std::string plain = withPlainProgram(text);
        bool shownInABlock = false;
        for (const Command& c : manual.commands)
            shownInABlock = shownInABlock || withPlainProgram(c.text).find(plain) != std::string::npos;
        EXPECT_TRUE(shownInABlock || reasonNotToRun(text))
            << row.document << ":" << line << ": the command `" << text << "` is written in the text, and no block runs it";
    }
}

INSTANTIATE_TEST_SUITE_P(Manuals, ManualCommands, ::testing::ValuesIn(kManuals),
                         [](const ::testing::TestParamInfo<ManualRow>& info) { return std::string(info.param.name); });

} // namespace manual_commands_test
