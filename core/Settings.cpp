#include "core/Settings.h"

#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace
{

const wchar_t* const kDefaultsFile = L"Data/config.xml";
const wchar_t* const kUserFile = L"Data/Custom/config.xml";

// "%g" of each component narrowed to float, joined by blanks (the stored form of a default).
std::wstring formatComponents(std::initializer_list<double> components)
{
    std::wstring text;
    for (double c : components) {
        if (!text.empty())
            text += L' ';
        text += FormatText(L"%g", static_cast<double>(static_cast<float>(c)));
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

// Settings that belong to the program folder rather than to the user: the README tells people to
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

} // namespace

Vars& ConfigVars()
{
    static Vars settings;
    return settings;
}

void LoadConfig()
{
    WriteLog(L"%s", L"Inizializzazione opzioni di visualizzazione.");
    userFolderSettings().clear();
    for (const wchar_t* file : {kDefaultsFile, kUserFile}) {
        const std::wstring path = AppFolder() + file;
        if (!FileExists(path))
            continue;
        XmlTree tree;
        if (tree.Load(path)) {
            ConfigVars().ReadXml(tree.root);
            if (file == kUserFile) {
                // Held in any letter case: the user's spelling is the user's own entry.
                Vars user;
                user.ReadXml(tree.root);
                for (const wchar_t* key : kFolderSettings)
                    if (std::any_of(user.names.begin(), user.names.end(),
                                    [key](const std::wstring& name) { return EqualsNoCase(name, key); }))
                        userFolderSettings().push_back(key);
            }
        }
        tree.Free();
    }
}

bool SaveConfig()
{
    WriteLog(L"%s", L"Salvataggio opzioni di visualizzazione.");
    XmlTree tree;
    XmlNode* root = tree.New("config");
    if (!root)
        return false;
    Vars written(ConfigVars());
    for (const wchar_t* key : kFolderSettings)
        if (std::find(userFolderSettings().begin(), userFolderSettings().end(), key) == userFolderSettings().end())
            written.Remove(key);
    written.WriteXml(root);
    const std::wstring path = AppFolder() + kUserFile;
    // The user's folder does not exist on a fresh installation.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(ResolvePath(path)).parent_path(), ec);
    const bool saved = tree.Save(path);
    tree.FreeBuilt();
    return saved;
}

int GetVarInt(Vars& vars, const std::wstring& key, int defaultValue)
{
    return ReadLeadingInt(vars.Get(key, FormatText(L"%i", defaultValue)));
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
