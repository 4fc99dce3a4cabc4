/*
 * Holds decisions of the main window that need no window: captions and title, panel and window
 * sizes, toolbar rows, picture fitting, the open documents and what an archive command does. Most
 * functions work from their arguments, and several take the file check or the settings as a
 * parameter. OpenDocumentList owns the documents, while CurrentDoc merely points at the active one
 * and is set by ApplyDocumentActivation.
 */
#include "ui/frame/model/WindowRules.h"

#include "calc/drivers/Discipline.h"
#include "catalogue/Language.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Vars.h"
#include "document/project/TovraDoc.h"
#include "platform/Files.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

// A caption is a text id in digits; ReadLeadingInt giving 0 marks a literal caption. On false, out
// is left as it was.
bool TranslatedWindowText(const std::wstring& text, std::wstring& out)
{
    const int id = ReadLeadingInt(text);
    if (id == 0)
        return false;
    std::wstring translated = GetLanguageString(id);
    if (translated.empty())
        return false;
    out = std::move(translated);
    return true;
}

// Works as TranslatedWindowText does, but logs an id that has no text and cuts the result to 1023
// characters.
bool TranslatedMenuText(const std::wstring& text, std::wstring& out)
{
    const int id = ReadLeadingInt(text);
    if (id == 0)
        return false;
    std::wstring translated = GetLanguageString(id);
    if (translated.empty()) {
        WriteLog(L"WARNING - TranslateMenu: no language text {}, the caption stays '{}'.", id, text);
        return false;
    }
    if (translated.size() > 1023)
        translated.resize(1023);
    out = std::move(translated);
    return true;
}

namespace
{
// The title's word of a sub-project type: its discipline's record's, the solar pre-sizing's (which
// no discipline claims) "Solar-V"; none for an unknown type.
std::wstring titleWordOfType(const std::wstring& type)
{
    if (type == subtype::kSolarV)
        return L"Solar-V";
    const SubProjectType* known = SubProjectTypeOf(type);
    return known ? known->titleWord : std::wstring();
}
} // namespace

// With null types the title lists the words of all disciplines calculated in windows; otherwise
// those of the given types in their order, repeats included. Each word brings its own space and
// appTitle one more, so two spaces stand before appTitle.
std::wstring ComposeTitle(const std::vector<std::wstring>* types, const std::wstring& appTitle)
{
    std::wstring title = L"TOVRA ";
    if (!types) {
        // The disciplines the windows calculate, each word once, in registration order.
        std::vector<std::wstring> words;
        for (const Discipline& discipline : Disciplines())
            if (discipline.calculatesInWindows)
                for (const SubProjectType& type : discipline.types)
                    if (!type.titleWord.empty() && std::find(words.begin(), words.end(), type.titleWord) == words.end())
                        words.push_back(type.titleWord);
        for (const std::wstring& word : words)
            title += word + L" ";
    } else {
        for (const std::wstring& type : *types) {
            const std::wstring word = titleWordOfType(type);
            if (!word.empty())
                title += word + L" ";
        }
    }
    if (!appTitle.empty())
        title += L" " + appTitle;
    return title;
}

int ProjectPanelWidth(bool is2DOr3DDesign, Vars& config)
{
    int width = 165;
    // The normal width is read first even for a design, as it is the fallback there. With 200
    // stored as normal and 900 as wide, a design gets 200, since 900 is out of range.
    const int normal = GetVarInt(config, L"menuButtonWidth", 165);
    if (normal >= 1 && normal <= 511)
        width = normal;
    if (is2DOr3DDesign) {
        const int wide = GetVarInt(config, L"menuButtonWidth2D", 300);
        if (wide >= 1 && wide <= 799)
            width = wide;
    }
    return width;
}

bool KeepProjectPanelWidth(bool is2DOr3DDesign, int width, Vars& config)
{
    // The limits must match those of ProjectPanelWidth, or a width stored here would be ignored
    // when read back.
    if (width < 1 || width > (is2DOr3DDesign ? 799 : 511))
        return false;
    config.Set(is2DOr3DDesign ? L"menuButtonWidth2D" : L"menuButtonWidth", std::to_wstring(width));
    return true;
}

// The three design names get no button panel. They are compared exactly, including case.
std::vector<PanelTabSpec> ProjectPanelTabs(const std::wstring& subName)
{
    const bool design = subName == L"#1523" || subName == L"#1524" || subName == L"#1534";
    if (design)
        return {{PanelTab::ElementTree, 254}, {PanelTab::ProjectTree, 255}};
    return {{PanelTab::ButtonPanel, 249}, {PanelTab::ObjectTree, 254}, {PanelTab::ProjectTree, 255}};
}

std::wstring StartPagePath(const std::wstring& appFolder, const std::wstring& languageCode,
                           const std::function<bool(const std::wstring&)>& exists)
{
    const std::wstring own = appFolder + L"index_" + ToLower(languageCode) + L".html";
    // An empty code skips the file check. The general page is returned without checking that it
    // exists.
    return !languageCode.empty() && exists(own) ? own : appFolder + L"index.html";
}

// A saved rectangle counts only if it is at least 640 by 480 and its top left corner lies on the
// screen; otherwise the whole screen is used.
WindowRect MainWindowRect(const WindowRect* saved, const WindowRect& screen)
{
    if (!saved || saved->width < 640 || saved->height < 480 || saved->x < screen.x || saved->y < screen.y ||
        saved->x >= screen.x + screen.width || saved->y >= screen.y + screen.height)
        return screen;
    WindowRect r = *saved;
    // Cuts what hangs over the edge. On a screen 1920 wide, x 1500 with width 800 becomes 420, so
    // the result may be narrower than 640.
    r.width = std::min(r.width, screen.x + screen.width - r.x);
    r.height = std::min(r.height, screen.y + screen.height - r.y);
    return r;
}

std::vector<int> ToolbarRows(const std::vector<int>& widths, int available)
{
    std::vector<int> rows;
    int row = 0;
    int used = 0;
    for (int width : widths) {
        // The used > 0 test lets a toolbar wider than the window have a row to itself without an
        // empty row before it. Widths 300, 400, 500 with 800 available give rows 0, 0, 1.
        if (used > 0 && used + width > available) {
            ++row;
            used = 0;
        }
        rows.push_back(row);
        used += width;
    }
    return rows;
}

// Shrinks the picture to fit the box, keeps its proportions and centres it; it is never enlarged.
// A picture of 800 by 400 in a box of 200 by 200 becomes 200 by 100, with top 50 and bottom 150.
FitRect GetFitRect(int w, int h, int boxW, int boxH)
{
    FitRect r;
    if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0)
        return r;
    // The products of two sides are formed in long long, as they could overflow an int.
    long long width, height;
    if (w < h) {
        height = std::min(h, boxH);
        width = static_cast<long long>(w) * height / h;
        if (width > boxW) { // a box narrower than the picture's width at that height
            width = boxW;
            height = static_cast<long long>(h) * width / w;
        }
    } else {
        width = std::min(w, boxW);
        height = static_cast<long long>(h) * width / w;
        // The box can be too low for the height that goes with this width. For 400 by 300 in 200
        // by 100, height 150 is cut to 100 and the width becomes 133.
        if (height > boxH) {
            height = boxH;
            width = static_cast<long long>(w) * height / h;
        }
    }
    r.left = static_cast<int>((boxW - width) / 2);
    r.top = static_cast<int>((boxH - height) / 2);
    r.right = r.left + static_cast<int>(width);
    r.bottom = r.top + static_cast<int>(height);
    return r;
}

std::wstring PreviewPicturePath(const std::wstring& documentPath)
{
    std::wstring path = documentPath;
    const size_t at = path.find(L".tovra");
    if (at == std::wstring::npos)
        return {};
    // The 6 is the length of ".tovra". "plan.tovra" becomes "plan.bmp".
    path.replace(at, 6, L".bmp");
    return path;
}

std::wstring DayMonthYearText(int day, int month, int year)
{
    return std::to_wstring(day) + L"/" + std::to_wstring(month) + L"/" + std::to_wstring(year);
}

std::wstring TodayDayMonthYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
    return DayMonthYearText(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

// Takes ownership. The returned pointer stays valid until Remove, because growth of the vector
// moves the owners and not the documents.
TovraDoc* OpenDocumentList::Add(std::unique_ptr<TovraDoc> doc)
{
    m_docs.push_back(std::move(doc));
    return m_docs.back().get();
}

// Erasing the entry destroys the document, so doc must not be used after true is returned.
bool OpenDocumentList::Remove(TovraDoc* doc)
{
    const auto it = std::find_if(m_docs.begin(), m_docs.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == m_docs.end())
        return false;
    m_docs.erase(it);
    return true;
}

// Compares addresses only and never reads through doc.
bool OpenDocumentList::Contains(const TovraDoc* doc) const
{
    return std::any_of(m_docs.begin(), m_docs.end(), [doc](const auto& d) { return d.get() == doc; });
}

TovraDoc* OpenDocumentList::FindByFile(const std::wstring& path) const
{
    if (path.empty())
        return nullptr;
    const auto absolute = [](const std::wstring& p) {
        std::error_code ec;
        const std::filesystem::path whole = std::filesystem::absolute(p, ec);
        return (ec ? std::filesystem::path(p) : whole).lexically_normal();
    };
    const platform::FileInfo wanted = platform::Stat(WideToUtf8(path));
    for (const auto& d : m_docs) {
        if (d->filePath.empty())
            continue;
        // One file under two names (a link, "./", another folder's way to it) is one file.
        const platform::FileInfo open = platform::Stat(WideToUtf8(d->filePath));
        // Device and node identify the file when both exist on disk. If either is missing, only
        // the normalised absolute paths can be compared.
        if (wanted.exists && open.exists ? wanted.device == open.device && wanted.node == open.node
                                         : absolute(d->filePath) == absolute(path))
            return d.get();
    }
    return nullptr;
}

// push_front puts the last added document first. The list is not cleared, so entries already in
// out end up behind.
void OpenDocumentList::GetOpenDocuments(std::list<TovraDoc*>& out) const
{
    for (const auto& d : m_docs)
        out.push_front(d.get());
}

void ApplyDocumentActivation(TovraDoc* doc, bool active)
{
    if (active)
        CurrentDoc() = doc;
    else if (CurrentDoc() == doc)
        CurrentDoc() = nullptr;
}

ArchiveAction DecideArchiveCommand(int id, const ArchiveMenuEntries& entries, const std::wstring& appFolder,
                                   const std::function<bool(const std::wstring&)>& exists)
{
    ArchiveAction action;
    // An id outside the archive range returns the default action; an id inside it that has no
    // entry returns NotHandled.
    if (id < kArchiveFirstId || id >= kArchiveFirstId + static_cast<int>(entries.size()))
        return action;
    const auto it =
        std::find_if(entries.begin(), entries.end(), [id](const ArchiveMenuEntry& e) { return e.id == id; });
    action.kind = ArchiveAction::Kind::NotHandled;
    if (it == entries.end())
        return action;
    // The entry's own file comes first; the manufacturer's workbook is tried only when that path
    // is empty or missing on disk.
    if (!it->path.empty() && exists(it->path)) {
        action.kind = ArchiveAction::Kind::OpenFile;
        action.path = it->path;
        return action;
    }
    const std::wstring workbook = appFolder + L"Data/Manufacturers/" + it->manufacturer + L"/DbObjects.xml";
    if (!exists(workbook))
        return action;
    action.kind = ArchiveAction::Kind::EditWorksheet;
    action.path = workbook;
    action.sheet = it->text;
    action.title = it->manufacturer + L" - " + it->text;
    return action;
}

// Lists the places to look, without checking them. For a name with a separator, the part after the
// first one is added alone and under "Data/": "a/b/c.png" adds "b/c.png" and "Data/b/c.png".
std::vector<std::wstring> IconCandidates(const std::wstring& name, const std::wstring& appFolder)
{
    std::vector<std::wstring> out = {name, appFolder + L"Data/Icons/" + name};
    const size_t sep = name.find_first_of(L"\\/");
    if (sep != std::wstring::npos) {
        const std::wstring rest = name.substr(sep + 1);
        out.push_back(rest);
        out.push_back(L"Data/" + rest);
    }
    return out;
}
