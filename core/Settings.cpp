#include "core/Settings.h"

#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UserFolders.h"
#include "core/Xml.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fmt/xchar.h>
#include <libxml/xmlerror.h>

namespace
{

const wchar_t* const kDefaultsFile = L"Data/config.xml";
// Where earlier versions kept the user's settings, inside the program folder: read when the user
// has no settings file of his own yet, so that nothing set there is lost.
const wchar_t* const kEarlierUserFile = L"Data/Custom/config.xml";
const wchar_t* const kUserFileName = L"config.xml";

// "%g" of each component narrowed to float, joined by blanks (the stored form of a default).
std::wstring formatComponents(std::initializer_list<double> components)
{
    std::wstring text;
    for (double c : components) {
        if (!text.empty())
            text += L' ';
        text += fmt::format(L"{:g}", static_cast<double>(static_cast<float>(c)));
    }
    return text;
}

// A colour component 0..1 as 0..255. Values outside 0..1 are clamped so that 1.2 gives full
// intensity rather than wrapping to a dark value.
uint32_t colourByte(double component)
{
    if (!(component > 0.0))
        return 0;
    if (component >= 1.0)
        return 255;
    return static_cast<uint32_t>(component * 255.0);
}

// Settings that belong to the program folder rather than to the user: the user's guide tells people to
// set them in the defaults file, and the program never changes them itself. They are written to
// the user's file only when that file held them already, so that the defaults file's value is not
// frozen into the user's file by the first run.
const wchar_t* const kFolderSettings[] = {L"language"};

// The folder settings the user's file held when it was last loaded.
std::vector<std::wstring>& userFolderSettings()
{
    static std::vector<std::wstring> keys;
    return keys;
}

std::vector<SettingsProblem>& problems()
{
    static std::vector<SettingsProblem> list;
    return list;
}

// The user's file when the last LoadConfig found it there but could not read it: it is moved aside,
// not written over, when the settings are saved.
std::wstring& unreadableUserFile()
{
    static std::wstring path;
    return path;
}

// Reads one settings file into a set. A missing file is no problem; a file that is there but
// cannot be read or parsed adds the cause to why and is skipped.
bool readSettingsFile(const std::wstring& path, Vars& into, std::wstring& why)
{
    const std::string native = ResolvePath(path);
    const platform::FileInfo info = platform::Stat(native);
    if (native.empty() || !info.exists)
        return false;
    if (info.isDirectory) {
        why = L"it is a folder";
        return false;
    }
    if (std::string reason; !platform::MayRead(native, &reason)) {
        why = Utf8ToWide(reason);
        return false;
    }
    std::string bytes;
    if (!ReadFileToStringA(bytes, Utf8ToWide(native)) || bytes.empty()) {
        why = L"it is empty";
        return false;
    }
    XmlTree tree;
    xmlResetLastError();
    if (!tree.Parse(bytes.data(), static_cast<int>(bytes.size()), false)) {
        if (!tree.refusal.empty()) {
            why = tree.refusal;
        } else if (const xmlError* error = xmlGetLastError(); error && error->message) {
            std::wstring message = Trim(Utf8ToWide(error->message), L" \n");
            why = L"not well-formed XML: " + message + fmt::format(L" at line {}", error->line);
        } else {
            why = L"not well-formed XML";
        }
        return false;
    }
    into.ReadXml(tree.root);
    tree.Free();
    return true;
}

} // namespace

Vars& ConfigVars()
{
    static Vars settings;
    return settings;
}

const std::vector<SettingsProblem>& SettingsProblems()
{
    return problems();
}

std::wstring DescribeSettingsProblem(const SettingsProblem& problem)
{
    std::wstring text = (problem.userFile ? L"the settings file " : L"the program's settings file ") + problem.path +
                        L" cannot be read (" + problem.cause + L"): " +
                        (problem.userFile ? L"the program's default settings are used" : L"the built-in defaults are used");
    if (!problem.keptAs.empty())
        text += L"; when the settings are saved, the file is kept as " + problem.keptAs;
    return text;
}

std::wstring UserSettingsPath()
{
    const std::wstring folder = UserConfigFolder();
    return folder.empty() ? std::wstring() : folder + kUserFileName;
}

std::wstring UserSettingsFolderProblem()
{
    std::wstring cause;
    return MakeUserFolder(UserConfigFolder(), &cause) ? std::wstring() : cause;
}

std::wstring UserSettingsFolderText()
{
    return UserConfigFolder().empty() ? std::wstring(L"~/.config/tovra/") : UserConfigFolder();
}

void LoadConfig()
{
    WriteLog(L"{}", L"Inizializzazione opzioni di visualizzazione.");
    userFolderSettings().clear();
    problems().clear();
    unreadableUserFile().clear();

    const std::wstring defaults = AppFolder() + kDefaultsFile;
    std::wstring why;
    if (!readSettingsFile(defaults, ConfigVars(), why) && !why.empty())
        problems().push_back({defaults, why, false, L""});

    std::wstring user = UserSettingsPath();
    if (user.empty() || !platform::Stat(ResolvePath(user)).exists)
        user = AppFolder() + kEarlierUserFile;
    why.clear();
    Vars userVars;
    if (!readSettingsFile(user, userVars, why)) {
        if (!why.empty()) {
            // The user's own file is moved aside when the settings are saved, never written over;
            // an earlier version's file in the program folder is left where it is.
            const bool own = user == UserSettingsPath();
            problems().push_back({user, why, true, own ? user + L".broken" : L""});
            if (own)
                unreadableUserFile() = user;
        }
        return;
    }
    ConfigVars().Merge(userVars);
    // Held in any letter case: the user's spelling is the user's own entry.
    for (const wchar_t* key : kFolderSettings)
        if (std::any_of(userVars.names.begin(), userVars.names.end(),
                        [key](const std::wstring& name) { return EqualsNoCase(name, key); }))
            userFolderSettings().push_back(key);
}

bool SaveConfig()
{
    WriteLog(L"{}", L"Salvataggio opzioni di visualizzazione.");
    const std::wstring path = UserSettingsPath();
    const std::wstring why = UserSettingsFolderProblem();
    if (!why.empty()) {
        WriteLogText(L"ERROR - the settings are not saved: the folder " + UserSettingsFolderText() +
                     L" cannot be written (" + why + L")");
        return false;
    }
    XmlTree tree;
    XmlNode* root = tree.New("config");
    if (!root)
        return false;
    Vars written(ConfigVars());
    for (const wchar_t* key : kFolderSettings)
        if (std::find(userFolderSettings().begin(), userFolderSettings().end(), key) == userFolderSettings().end())
            written.Remove(key);
    written.WriteXml(root);
    // A file that could not be read at the start is kept for its owner to look into, not replaced.
    if (!unreadableUserFile().empty()) {
        std::error_code ec;
        std::filesystem::rename(ResolvePath(path), ResolvePath(path + L".broken"), ec);
        if (ec) {
            WriteLogText(L"ERROR - the unreadable settings file " + path + L" is not replaced: " +
                         Utf8ToWide(ec.message()));
            tree.FreeBuilt();
            return false;
        }
        unreadableUserFile().clear();
    }
    std::wstring error;
    const bool saved = tree.Save(path, &error);
    if (!saved)
        WriteLogText(L"ERROR - the settings could not be saved: " + error);
    tree.FreeBuilt();
    return saved;
}

int GetVarInt(Vars& vars, const std::wstring& key, int defaultValue)
{
    return ReadLeadingInt(vars.Get(key, fmt::format(L"{}", defaultValue)));
}

Vec3 GetConfigVec3(const std::wstring& key, const Vec3* defaultValue, bool store)
{
    const std::wstring text = ConfigVars().Get(key, std::wstring());
    if (!text.empty() || !defaultValue) {
        std::vector<Vec3> points;
        ParseVec3List(text, points);
        return points.empty() ? Vec3() : points.front();
    }
    if (store)
        ConfigVars().Set(key, formatComponents({defaultValue->x, defaultValue->y, defaultValue->z}));
    return *defaultValue;
}

Vec4 GetConfigVec4(const std::wstring& key, const Vec4* defaultValue, bool store)
{
    const std::wstring text = ConfigVars().Get(key, std::wstring());
    if (!text.empty() || !defaultValue) {
        std::vector<Vec4> points;
        ParseVec4List(text, points);
        return points.empty() ? Vec4() : points.front();
    }
    if (store)
        ConfigVars().Set(key, formatComponents({defaultValue->x, defaultValue->y, defaultValue->z, defaultValue->w}));
    return *defaultValue;
}

uint32_t GetConfigColor(const std::wstring& key, const Vec4* defaultValue, bool store)
{
    const Vec4 colour = GetConfigVec4(key, defaultValue, store);
    return colourByte(colour.x) + colourByte(colour.y) * 256u + colourByte(colour.z) * 65536u;
}
