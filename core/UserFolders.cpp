/*
 * Finds a user's folders from environment variables, with the home folder as the fallback, and
 * makes them on request. The configuration, state and cache folders share one rule in baseFolder,
 * while the documents folder comes from the desktop's user-dirs.dirs text. An empty result means
 * that there is no home folder, and MakeUserFolder turns it into a reason. Finding a folder does
 * not create it.
 */
#include "core/UserFolders.h"

#include "core/Strings.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{

// <$variable>/tovra/ when the variable holds an absolute path, else <home>/<fallback>/tovra/.
std::wstring baseFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    std::string base;
    if (value && value[0] == '/') {
        base = value;
    } else {
        const std::string home = UserHomeFolder();
        if (home.empty())
            return std::wstring();
        base = home + "/" + fallback;
    }
    // Trailing slashes go, so that "/data//" gives "/data/tovra/"; a lone "/" is left.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return Utf8ToWide(base) + L"/tovra/";
}

bool isFolder(const std::string& path)
{
    return platform::Stat(path).isDirectory;
}

} // namespace

std::string UserHomeFolder()
{
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        home = h;
    else if (const std::string account = platform::AccountHomeFolder(); !account.empty() && account[0] == '/')
        home = account;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

std::wstring UserConfigFolder()
{
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::wstring UserStateFolder()
{
    return baseFolder("XDG_STATE_HOME", ".local/state");
}

std::wstring UserCacheFolder()
{
    return baseFolder("XDG_CACHE_HOME", ".cache");
}

std::string DocumentsDirFromUserDirs(const std::string& text, const std::string& home)
{
    std::istringstream lines(text);
    std::string line, found;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // A later assignment replaces the result, so the last one in the text decides, even when it is
    // unusable and clears it.
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The character after $HOME must be a slash or the end: with home "/home/u", "$HOME/Docs"
        // becomes "/home/u/Docs", while "$HOMEDIR/Docs" is turned down.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            found = home + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            found = value;
        else
            found.clear();
    }
    return found;
}

std::wstring UserDocumentsFolder()
{
    const std::string home = UserHomeFolder();
    if (home.empty())
        return std::wstring();
    std::string configHome;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
        configHome = x;
    else
        configHome = home + "/.config";
    // A file that cannot be opened leaves the text empty, which ends in the home folder below.
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::ostringstream text;
    text << in.rdbuf();
    std::string documents = DocumentsDirFromUserDirs(text.str(), home);
    while (documents.size() > 1 && documents.back() == '/')
        documents.pop_back();
    // A documents folder set to the home folder means "none" to the desktop's tools.
    if (documents.empty() || documents == home || !isFolder(documents))
        documents = home;
    return Utf8ToWide(documents) + L"/";
}

bool MakeUserFolder(const std::wstring& folder, std::wstring* why)
{
    if (folder.empty()) {
        if (why)
            *why = L"there is no home folder (HOME is not set)";
        return false;
    }
    const std::string path = WideToUtf8(folder);
    // Works from the top down, as a folder needs its parent first: "/a/b/" gives "/a", "/a/b" and
    // "/a/b/". Starting at 1 skips the root slash.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        std::string reason;
        // A failure counts only when the folder is not there either, so an existing parent that
        // the user may not change does not stop the walk.
        if (platform::MakeFolder(part, 0700, &reason) == platform::FolderMade::Failed && !isFolder(part)) {
            if (why)
                *why = Utf8ToWide(part + ": " + reason);
            return false;
        }
    }
    if (!isFolder(path)) {
        if (why)
            *why = Utf8ToWide(path + ": not a folder");
        return false;
    }
    // The folder may have existed before with other rights, so passing the loop does not prove
    // that it can be written.
    if (std::string reason; !platform::MayWriteInFolder(path, &reason)) {
        if (why)
            *why = Utf8ToWide(path + ": " + reason);
        return false;
    }
    return true;
}
