/*
 * Supplies plain data for a form browser and a materials dialog, without touching any widget. The
 * material tree is a flat list in which each entry names its parent by index, and parents stand
 * before their children, so a view can insert the entries in one pass. Entries refer to materials
 * by pointer, so a tree built earlier still names a material that DeleteSelected has since
 * removed.
 */
#include "ui/registers/model/ConfigTrees.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/AllMaterials.h"
#include "core/texts/Ceramics.h"
#include "core/texts/Class.h"
#include "core/texts/Code_25034.h"
#include "core/texts/Metals.h"
#include "core/texts/Name_25032.h"
#include "core/texts/OtherPlastics.h"
#include "core/texts/PVC.h"
#include "core/texts/Plastics.h"
#include "core/texts/Polypropylene.h"

#include <algorithm>
#include <filesystem>

namespace registersui
{

std::vector<std::wstring> ListFormFiles(const std::wstring& appFolder)
{
    std::vector<std::wstring> files;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(appFolder + L"Data/Gui"), ec)) {
        const std::wstring name = Utf8ToWide(entry.path().filename().string());
        // The length test keeps substr in range and leaves out a file named just ".xml".
        if (entry.is_regular_file(ec) && name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), L".xml"))
            files.push_back(L"Data/Gui/" + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<MaterialTreeEntry> BuildMaterialTree()
{
    // The positions matter: the parent indexes and folderOfType count into this list, where 2 is
    // the Plastics folder.
    std::vector<MaterialTreeEntry> tree = {{-1, txt::AllMaterials, nullptr}, {-1, txt::Metals, nullptr},
                                           {-1, txt::Plastics, nullptr},     {2, txt::Polypropylene, nullptr},
                                           {2, txt::PVC, nullptr},           {2, txt::OtherPlastics, nullptr},
                                           {-1, txt::Ceramics, nullptr}};
    // Folder entry of each type (0: none).
    const int folderOfType[6] = {-1, 1, 3, 4, 5, 6};
    for (Material* material : MaterialList()) {
        if (!material)
            continue;
        // A material of type 3 goes under entry 0 and again under folderOfType[3] = 4, the PVC
        // folder; type 0 shows under entry 0 only.
        tree.push_back({0, 0, material});
        if (material->type >= 1 && material->type <= 5)
            tree.push_back({folderOfType[material->type], 0, material});
    }
    return tree;
}

std::vector<std::pair<std::wstring, std::wstring>> MaterialRows(const Material& material)
{
    static const int folderText[] = {0, txt::Metals, txt::Polypropylene, txt::PVC, txt::OtherPlastics, txt::Ceramics};
    const int text = material.type >= 0 && material.type <= 5 ? folderText[material.type] : 0;
    return {{GetLanguageString(txt::Name_25032), material.name},
            {GetLanguageString(txt::Class), text ? GetLanguageString(text) : std::wstring(L"-")},
            {GetLanguageString(txt::Code_25034), material.id ? std::to_wstring(material.id) : std::wstring(L"-")}};
}

bool MaterialEditor::DeleteSelected(Material* selected)
{
    if (!selected)
        return false;
    auto& list = MaterialList();
    if (std::find(list.begin(), list.end(), selected) == list.end())
        return false;
    DeleteMaterial(selected);
    // Just the pointer values are compared, so this works after the deletion.
    if (m_current == selected)
        m_current = nullptr;
    return true;
}

} // namespace registersui
