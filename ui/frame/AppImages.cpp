#include "ui/frame/AppImages.h"

#include "catalogue/CommonDb.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "ui/frame/model/WindowRules.h"

#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cwctype>
#include <fmt/xchar.h>

namespace
{

std::wstring lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

std::wstring underProgram(const std::wstring& path)
{
    std::wstring p = NormalizePath(path);
    return IsAbsolutePath(p) ? p : AppFolder() + p;
}

} // namespace

AppImages& AppImages::Get()
{
    static AppImages images;
    return images;
}

const wxBitmap* AppImages::GetImage(const std::wstring& path, wxSize* size)
{
    const std::wstring key = lower(underProgram(path));
    auto it = m_images.find(key);
    if (it == m_images.end()) {
        wxImage image;
        const std::string file = ResolvePath(underProgram(path));
        {
            wxLogNull quiet; // the log line below says it
            if (!file.empty() && wxFileExists(wxString::FromUTF8(file)))
                image.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_ANY);
        }
        if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) {
            WriteLog(L"Loading image '{}' failed.", path);
            if (size)
                *size = wxSize(0, 0);
            return nullptr;
        }
        it = m_images.emplace(key, wxBitmap(image)).first;
    }
    if (size)
        *size = it->second.GetSize();
    return &it->second;
}

wxImageList& AppImages::ImageList()
{
    if (!m_list)
        m_list = new wxImageList(32, 32, true, 8);
    return *m_list;
}

int AppImages::GetIconIndex(const std::wstring& name)
{
    std::wstring found;
    for (const std::wstring& candidate : IconCandidates(NormalizePath(name), AppFolder()))
        if (!candidate.empty() && FileExists(candidate)) {
            found = candidate;
            break;
        }
    if (found.empty()) {
        WriteLog(L"Loading icon '{}' failed.", name);
        return 0;
    }
    const std::wstring key = lower(underProgram(found));
    if (auto it = m_icons.find(key); it != m_icons.end() && it->second != 0)
        return it->second;
    const wxBitmap* picture = GetImage(found);
    if (!picture) {
        WriteLog(L"Loading icon '{}' failed.", name);
        return 0;
    }
    wxImage image = picture->ConvertToImage();
    if (image.GetWidth() != 32 || image.GetHeight() != 32)
        image.Rescale(32, 32, wxIMAGE_QUALITY_HIGH);
    image.SetMaskColour(255, 0, 255);
    const int index = ImageList().Add(wxBitmap(image));
    m_icons[key] = index;
    return index < 0 ? 0 : index;
}

void AppImages::Clear()
{
    m_images.clear();
    m_icons.clear();
    if (m_list)
        m_list->RemoveAll();
}

wxBitmap WithMagentaMask(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    image.SetMaskColour(255, 0, 255);
    return wxBitmap(image);
}

void RegisterCatalogueTreeIcons()
{
    AppImages& images = AppImages::Get();
    images.GetIconIndex(L"type.bmp");
    images.GetIconIndex(L"home.bmp");
    CommonDb& db = TheCommonDb();
    for (const wchar_t* table : {L"solar_tree", L"element_tree"}) {
        if (!db.TableExists(table))
            continue;
        DbResult rows;
        if (!rows.QueryText(fmt::format(L"SELECT DISTINCT(icon) FROM {}", table)))
            continue;
        for (int r = 0; r < rows.rowCount; ++r) {
            rows.currentRow = r;
            const std::wstring icon = rows.GetValue(0);
            if (!icon.empty())
                images.GetIconIndex(icon);
        }
    }
}
