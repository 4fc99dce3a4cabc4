#include "ui/frame/model/DocModels.h"

#include "core/FilePaths.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/Vars.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

std::vector<fs::directory_entry> sortedEntries(const std::wstring& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(ResolvePath(folder), ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

void fillChildren(ModelFolderNode& node, const std::function<int(const std::wstring&)>& iconOf)
{
    int image = node.icon;
    for (const auto& entry : sortedEntries(node.path)) {
        std::error_code ec;
        if (!entry.is_directory(ec))
            continue;
        ModelFolderNode child;
        child.name = Utf8ToWide(entry.path().filename().string());
        child.path = node.path + child.name + L"/";
        const std::wstring bmp = child.path + L"folder.bmp";
        if (FileExists(bmp))
            if (const int icon = iconOf(bmp); icon != 0)
                image = icon;
        child.icon = image;
        fillChildren(child, iconOf);
        node.children.push_back(std::move(child));
    }
}

} // namespace

ModelFolderNode ScanModelFolders(const std::wstring& root, const std::function<int(const std::wstring&)>& iconOf)
{
    ModelFolderNode node;
    node.path = root;
    node.icon = FileExists(root + L"folder.bmp") ? iconOf(root + L"folder.bmp") : 0;
    fillChildren(node, iconOf);
    return node;
}

ModelListing ListModels(const std::wstring& folder, Vars& config)
{
    ModelListing listing;
    int w = GetVarInt(config, L"newDocWidth", 0);
    int h = GetVarInt(config, L"newDocHeight", 0);
    Vars folderVars;
    if (Vars::ReadFile(folder + L"folder.xml", folderVars)) {
        w = GetVarInt(folderVars, L"newDocWidth", w);
        h = GetVarInt(folderVars, L"newDocHeight", h);
    }
    // A size beyond reason is taken as no size.
    listing.width = (w <= 0 || w > 1024) ? 128 : w;
    listing.height = (h <= 0 || h > 1024) ? 128 : h;
    for (const auto& entry : sortedEntries(folder)) {
        std::error_code ec;
        if (!entry.is_regular_file(ec))
            continue;
        const std::wstring name = Utf8ToWide(entry.path().filename().string());
        if (name.size() <= 6 || name.compare(name.size() - 6, 6, L".tovra") != 0)
            continue;
        ModelListing::Model model;
        model.caption = name.substr(0, name.size() - 6);
        model.path = folder + name;
        const std::wstring png = folder + model.caption + L".png";
        if (FileExists(png))
            model.previewPath = png;
        listing.models.push_back(std::move(model));
    }
    if (FileExists(folder + L"listBkImg.png"))
        listing.background = folder + L"listBkImg.png";
    return listing;
}

std::wstring ModelFolderOf(const std::wstring& root, const std::vector<std::wstring>& captions)
{
    std::wstring path = root;
    for (const std::wstring& c : captions)
        path += c + L"/";
    return path;
}
