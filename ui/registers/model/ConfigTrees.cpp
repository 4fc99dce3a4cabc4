#include "ui/registers/model/ConfigTrees.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <algorithm>
#include <filesystem>

namespace registersui
{

std::vector<std::wstring> ListFormFiles()
{
    std::vector<std::wstring> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(AppFolder() + L"Data/Gui"), ec)) {
        const std::wstring name = Utf8ToWide(entry.path().filename().string());
        if (entry.is_regular_file(ec) && name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), L".xml"))
            files.push_back(L"Data/Gui/" + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<MaterialTreeEntry> BuildMaterialTree()
{
    std::vector<MaterialTreeEntry> tree = {{-1, 897, nullptr}, {-1, 1630, nullptr}, {-1, 1631, nullptr},
                                           {2, 1632, nullptr}, {2, 1633, nullptr},  {2, 1634, nullptr},
                                           {-1, 1635, nullptr}};
    // Folder entry of each type (0: none).
    const int folderOfType[6] = {-1, 1, 3, 4, 5, 6};
    for (Material* material : MaterialList()) {
        if (!material)
            continue;
        tree.push_back({0, 0, material});
        if (material->type >= 1 && material->type <= 5)
            tree.push_back({folderOfType[material->type], 0, material});
    }
    return tree;
}

std::vector<std::pair<std::wstring, std::wstring>> MaterialRows(const Material& material)
{
    static const int folderText[] = {0, 1630, 1632, 1633, 1634, 1635};
    const int text = material.type >= 0 && material.type <= 5 ? folderText[material.type] : 0;
    return {{GetLanguageString(25032), material.name},
            {GetLanguageString(25033), text ? GetLanguageString(text) : std::wstring(L"-")},
            {GetLanguageString(25034), material.id ? std::to_wstring(material.id) : std::wstring(L"-")}};
}

bool MaterialEditor::DeleteSelected(Material* selected)
{
    if (!selected)
        return false;
    auto& list = MaterialList();
    if (std::find(list.begin(), list.end(), selected) == list.end())
        return false;
    DeleteMaterial(selected);
    if (m_current == selected)
        m_current = nullptr;
    return true;
}

} // namespace registersui
