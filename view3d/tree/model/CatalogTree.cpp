#include "view3d/tree/model/CatalogTree.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Language.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/texts/AccessoryOrDimensionLine.h"
#include "core/texts/DragIntoDesign.h"
#include "core/texts/PlacedUnconnectedNoConnection.h"
#include "document/objects/CollectorOrientation.h"
#include "document/objects/Connection.h"
#include "document/objects/ItemCatalogue.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/ItemChecks.h"
#include "document/project/ProjectPlace.h"
#include "document/project/SolarDoc.h"
#include "view3d/edit/model/DesignInteraction.h"
#include "view3d/placement/model/PlacementList.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>

std::wstring CatalogTreeTable(int kind)
{
    return kind == 0 ? L"element_tree" : L"solar_tree";
}

namespace
{
// "Trascina nel disegno: %s", the status bar while a catalogue entry is dragged.
constexpr int kTextDragging = txt::DragIntoDesign;
} // namespace

namespace
{
bool KnownTable(const std::wstring& table)
{
    // Only the two tree tables are ever read: the name is put into the statement text.
    return table == L"solar_tree" || table == L"element_tree";
}
} // namespace

bool ReadCatalogTree(const std::wstring& table, std::vector<CatalogTreeRow>& rows)
{
    rows.clear();
    CatalogTreeRow root;
    root.name = root.caption = L"HOME";
    root.icon = L"home.bmp";
    rows.push_back(root);
    if (!KnownTable(table))
        return false;
    if (!TheCommonDb().TableExists(table))
        return true;
    DbResult result;
    if (!result.QueryBound(L"SELECT id,parentid,name,icon FROM " + table + L" ORDER BY id", {}))
        return false;
    for (int r = 0; r < result.rowCount; ++r) {
        result.currentRow = r;
        CatalogTreeRow row;
        row.id = static_cast<int>(std::wcstol(result.GetValue(0).c_str(), nullptr, 10));
        row.parent = static_cast<int>(std::wcstol(result.GetValue(1).c_str(), nullptr, 10));
        row.name = result.GetValue(2);
        row.icon = result.GetValue(3);
        // Rows run 1, 2, 3 ... and hang under the root or an earlier row.
        if (row.id != r + 1 || row.parent < 0 || row.parent >= row.id) {
            WriteLog(L"Catalogue tree {}: row {} out of order", table, r + 1);
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

namespace
{
// The first non-empty value of property among the items of table that select chooses (a SELECT of
// objids), in the language form first: one statement for both forms, which runs select once (an
// item holds each name once).
std::wstring FirstValue(const std::wstring& table, const std::wstring& property, const std::wstring& select,
                        const std::vector<std::wstring>& arguments)
{
    DbResult result;
    std::vector<DbValue> bound = {DbValue(property + L"." + ToUpper(LanguageCode())), DbValue(property)};
    for (const std::wstring& a : arguments)
        bound.emplace_back(a);
    if (result.QueryBound(L"SELECT varvalue FROM " + table + L" WHERE varname IN (?1, ?2) AND varvalue<>'' AND objid IN (" +
                              select + L") ORDER BY varname<>?1, objid LIMIT 1",
                          bound) &&
        result.rowCount > 0)
        return result.GetValue(0);
    return L"";
}

bool ListsKey(const std::wstring& list, const std::wstring& key)
{
    size_t from = 0;
    while (from <= list.size()) {
        size_t end = list.find(L';', from);
        if (end == std::wstring::npos)
            end = list.size();
        std::wstring item = list.substr(from, end - from);
        while (!item.empty() && std::iswspace(item.back()))
            item.pop_back();
        while (!item.empty() && std::iswspace(item.front()))
            item.erase(item.begin());
        if (EqualsNoCase(item, key))
            return true;
        from = end + 1;
    }
    return false;
}
} // namespace

void CatalogTreeCaptions(const std::wstring& table, const std::wstring& typeKey, std::vector<CatalogTreeRow>& rows)
{
    for (CatalogTreeRow& row : rows) {
        row.caption = row.name;
        row.shown = true;
    }
    if (!KnownTable(table) || !TheCommonDb().TableExists(table))
        return;
    const bool elements = table == L"element_tree";
    const std::wstring items = elements ? L"elements" : L"objects";
    if (!TheCommonDb().TableExists(items))
        return;
    for (size_t i = 1; i < rows.size(); ++i) {
        CatalogTreeRow& row = rows[i];
        const CatalogTreeRow& parent = rows[static_cast<size_t>(row.parent)];
        if (!parent.shown) {
            row.shown = false;
            continue;
        }
        std::wstring caption;
        if (row.parent == 0) {
            const std::wstring group = elements ? L"WALL" : L"GROUP";
            const std::wstring select = L"SELECT objid FROM " + items + L" WHERE varname='" + group + L"' AND varvalue=?";
            caption = FirstValue(items, group + L"_CAPTION", select, {row.name});
            if (!elements) {
                const std::wstring modules = FirstValue(items, L"GROUP_MODULES", select, {row.name});
                row.shown = modules.empty() || ListsKey(modules, typeKey);
            }
        } else {
            std::wstring query;
            if (ReadTreeQuery(table, row.id, query)) {
                while (!query.empty() && (query.back() == L';' || std::iswspace(query.back())))
                    query.pop_back();
                caption = FirstValue(items, elements ? L"TYPOLOGY_CAPTION" : L"TYPE_CAPTION", query, {});
                // A kind offered to some sub-projects of its group's only (the heated building,
                // whose heating need a boiler cascade reads, among the flue system's groups).
                if (!elements) {
                    const std::wstring modules = FirstValue(items, L"TYPE_MODULES", query, {});
                    row.shown = modules.empty() || ListsKey(modules, typeKey);
                }
            }
        }
        if (!caption.empty())
            row.caption = TranslateText(caption);
    }
    // Two groups a sub-project shows under one caption (the flue system's building and the heated
    // building a boiler cascade reads are both "Buildings") are one group: the later one's rows go
    // under the first, and the later is not shown.
    std::map<std::wstring, int> groupOfCaption;
    for (size_t i = 1; i < rows.size() && !elements; ++i) {
        CatalogTreeRow& row = rows[i];
        if (row.parent != 0 || !row.shown)
            continue;
        const auto [first, isFirst] = groupOfCaption.emplace(row.caption, row.id);
        if (isFirst)
            continue;
        for (CatalogTreeRow& child : rows)
            if (child.parent == row.id)
                child.parent = first->second;
        row.shown = false;
    }
}

std::wstring DraggedCaption(const std::wstring& table, int id, const std::wstring& query)
{
    if (!KnownTable(table))
        return L"";
    std::wstring select = query;
    while (!select.empty() && (select.back() == L';' || std::iswspace(select.back())))
        select.pop_back();
    const bool elements = table == L"element_tree";
    const std::wstring items = elements ? L"elements" : L"objects";
    std::wstring caption;
    if (!select.empty() && TheCommonDb().TableExists(items))
        caption = FirstValue(items, elements ? L"TYPOLOGY_CAPTION" : L"TYPE_CAPTION", select, {});
    if (caption.empty()) {
        DbResult result;
        if (result.QueryBound(L"SELECT name FROM " + table + L" WHERE id=?", {std::to_wstring(id)}) &&
            result.rowCount > 0)
            caption = result.GetValue(0);
    }
    return TranslateText(caption);
}

bool ReadTreeQuery(const std::wstring& table, int id, std::wstring& query)
{
    query.clear();
    if (id <= 0 || !KnownTable(table))
        return false;
    DbResult result;
    if (!result.QueryBound(L"SELECT query FROM " + table + L" WHERE id=?", {std::to_wstring(id)}) ||
        result.rowCount == 0)
        return false;
    query = result.GetValue(0);
    return !query.empty();
}

CatalogDrag::CatalogDrag(SolarDoc& sub, DesignInteraction& view, PlacementList& list)
    : m_sub(sub), m_view(view), m_list(list)
{
}

bool CatalogDrag::Begin(const std::wstring& table, int id, EditCamera& camera)
{
    draggedQuery.clear();
    if (id == 0 || !ReadTreeQuery(table, id, draggedQuery))
        return false;
    m_sub.ClearSelection();
    m_sub.state = 1;
    m_view.previousMode = m_view.mouseMode;
    m_view.mouseMode = 11;
    if (!m_view.captured) {
        camera.CaptureMouse();
        m_view.captured = true;
    }
    // The status bar names what is dragged, as the tree shows it (never the query behind it).
    if (onStatus)
        onStatus(FormatLanguageText(GetLanguageString(kTextDragging), {DraggedCaption(table, id, draggedQuery)}));
    return true;
}

SolarObject* CatalogDrag::Drop(int x, int y, EditPicker& picker, EditCamera& camera)
{
    camera.Invalidate();
    m_view.mouseMode = m_view.previousMode;
    m_view.previousMode = 1;
    if (m_view.captured) {
        camera.ReleaseMouse();
        m_view.captured = false;
    }
    m_sub.state = 0;
    if (!camera.SetActiveViewport(x, y))
        return nullptr;
    if (onStatus)
        onStatus(L"Ready");
    // What the item's making could not load (its model: it is then drawn as its box) is said at
    // the drop, as a project's opening says it.
    LoadErrorText().clear();
    SolarObject* item = m_sub.AddSolarObject(draggedQuery, L"");
    const std::wstring loadErrors = LoadErrorText();
    LoadErrorText().clear();
    if (!loadErrors.empty()) {
        WriteLogText(L"WARNING - the item dropped: " + loadErrors);
        if (onLoadErrors)
            onLoadErrors(loadErrors);
    }
    if (!item)
        return nullptr;
    // A catalogue item whose figures the program cannot calculate with is not placed: the designer
    // is told which figure, and the design stays as it was.
    if (const ItemRefusal refused = FindPlacementRefusal(PlacedCatalogueValues(*item)); refused.Found()) {
        WriteLogText(L"WARNING - the item dropped is refused: " + refused.logged);
        if (m_sub.glView)
            m_sub.glView->ForgetItem(item);
        SolarDoc::DeleteObject(&m_sub, item, false);
        if (onRefused)
            onRefused(refused.sentence);
        return nullptr;
    }
    // The new item is made at the origin: its own points are no target. A drop a few pixels beside
    // a connection point (an appliance's outlet) is meant for it: the point nearest the pointer
    // within kDropSnapPixels takes the item, the region around the pointer growing until it holds
    // one.
    Connection* c = nullptr;
    for (int side = 5; !c && side <= 2 * kDropSnapPixels + 1; side += 4)
        c = picker.PickConnection(x, y, side, side, item->object);
    if (c && c->joint) {
        Connection* other = c->GetPartner();
        if (other && other->owner && c->owner && other->owner->passOrder < c->owner->passOrder)
            c = other;
    }
    if (c) {
        m_list.SetDropped(item, c, Vec3());
    } else {
        Vec3 p(0, 0, 0);
        camera.UnprojectPoint(p, x, y);
        SnapToGrid(ConfigVars().GetFloat(keys::kGridSnap, 0), p);
        m_list.SetDropped(item, nullptr, p);
    }
    const bool accepted = m_list.FillLists();
    if (!accepted) {
        if (m_sub.glView)
            m_sub.glView->ForgetItem(item);
        SolarDoc::DeleteObject(&m_sub, item, false);
        if (onRefused)
            onRefused(GetLanguageString(txt::AccessoryOrDimensionLine));
        return nullptr;
    }
    // A placement without any fitting point deleted the item again.
    if (std::find(m_sub.items.begin(), m_sub.items.end(), item) == m_sub.items.end()) {
        if (onRefused)
            onRefused(m_list.refusal);
        return nullptr;
    }
    // The item holds its catalogue item's values under the keys its page and the calculations read,
    // so the page shows them, the project keeps them and a calculation reads them.
    GiveItemItsCatalogueValues(*item);
    // A collector is never left lying flat for want of an orientation: it takes the placed
    // collector's, which its page shows.
    GivePlacedCollectorItsOrientation(*item);
    // A building stands where the project stands.
    if (m_sub.owner)
        GiveBuildingTheProjectPlace(*m_sub.owner, *item);
    // A pipe put down with no connection point near is joined to nothing, which its calculation
    // would find only later: the status bar says so where it lies.
    if (!c && item->object && item->object->ObjType() == L"FLEXIBLE" && onStatus)
        onStatus(FormatLanguageText(GetLanguageString(txt::PlacedUnconnectedNoConnection),
                                    {ItemStatusText(*item), std::to_wstring(kDropSnapPixels)}));
    return item;
}
