/*
 * Builds the context menus of the design view and carries out their commands on placed items,
 * pipes and joints. Commands are numbers that map to window ids and back, and a separate check
 * tells which ones do not suit an item. Commands that turn, stretch or re-point an item change its
 * design object first and then bring the scene, the view and the modified mark up to date. A
 * length passes through prompt, parsing and range check, all repeated by ApplyLength against the
 * item's present values. A command whose target lacks what it needs reports this in its result and
 * changes nothing.
 */
#include "view3d/edit/model/ItemCommands.h"

#include "view3d/edit/model/DesignInteraction.h"

#include "core/FileUtils.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TypedFields.h"
#include "core/Vars.h"
#include "core/texts/AddPoints.h"
#include "core/texts/Copy.h"
#include "core/texts/Delete.h"
#include "core/texts/DeleteJoint.h"
#include "core/texts/DeleteWithoutCheck.h"
#include "core/texts/ExportData.h"
#include "core/texts/HideShow.h"
#include "core/texts/Length.h"
#include "core/texts/LengthFromToMm.h"
#include "core/texts/Longest.h"
#include "core/texts/Paste.h"
#include "core/texts/RemovePoints.h"
#include "core/texts/Rotate.h"
#include "core/texts/SetLength.h"
#include "core/texts/Shortest.h"
#include "core/texts/Text180.h"
#include "core/texts/Text270.h"
#include "core/texts/Text90.h"
#include "core/texts/ZoomToItem.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fmt/xchar.h>
#include <iterator>
#include <locale>
#include <sstream>
#include <vector>

using namespace item_cmd;

namespace
{
// A placed item may have no design object, so the commands test both cases through this one null
// result.
Object* DesignObject(SolarObject* r)
{
    return r ? r->object : nullptr;
}

// After a change of the design: the scene brought up to date, the view refreshed, the document
// marked modified.
void UpdateAndRefresh(SolarDoc& sub)
{
    sub.scene.UpdateAll();
    sub.Refresh();
    sub.MarkDesignChanged();
}

// Takes c out of its owner's accessory groups and deletes it; false when it is in none.
bool RemoveFromGroup(Connection* c)
{
    if (!c || !c->owner)
        return false;
    for (auto& group : c->owner->accessoryGroups) {
        // The search goes through the owner's groups because that is where the copies are held.
        // The entry is erased before the delete, so the group never keeps a pointer to a deleted
        // copy, and the return follows at once because c is gone.
        auto it = std::find(group.begin(), group.end(), c);
        if (it != group.end()) {
            group.erase(it);
            delete c;
            return true;
        }
    }
    return false;
}

// The copies a dimension line hangs on (in the measured objects' groups) go with it, so that
// deleting the line neither leaves them behind nor takes the measured objects along.
void DetachHungCopies(Object* o)
{
    // An end that is not joined gives no partner, which RemoveFromGroup turns away. A partner that
    // is an ordinary connection point stands in no group and is left alone.
    for (Connection& c : o->connections)
        RemoveFromGroup(c.GetPartner());
    for (auto& group : o->accessoryGroups)
        for (Connection* c : group)
            if (c)
                RemoveFromGroup(c->GetPartner());
}

std::wstring WholeMm(double metres)
{
    // Rounds to the nearest millimetre: 0.4567 m gives 457, where cutting off would give 456.
    return std::to_wstring(static_cast<long>(std::lround(metres * 1000)));
}
} // namespace

// Picks the menu that ContextMenuEntries builds, -1 for none. A selected item wins over a selected
// connection, and no menu opens while a placement is being chosen in state 2.
int ContextMenuPopup(const SolarDoc& sub)
{
    if (sub.state == 2)
        return -1;
    if (!sub.selectedItems.empty() && sub.selectedItems.front())
        return sub.is2d ? 3 : 0;
    if (!sub.selectedConnections.empty() && sub.selectedConnections.front())
        return 2;
    return -1;
}

namespace
{
// The item menu of a 3-D or a 2-D sub-project: the same entries, save that the 2-D menu turns by
// 180 degrees only (no sub-menu) and has no pipe points.
std::vector<MenuEntry> itemMenuEntries(bool threeD)
{
    std::vector<MenuEntry> entries;
    // The entries with -1 and -2 enclose the three turns as a sub-menu; they are markers, not
    // commands.
    if (threeD)
        entries = {{-1, txt::Rotate}, {Turn90, txt::Text90}, {Turn180, txt::Text180}, {Turn270, txt::Text270}, {-2, 0}};
    else
        entries = {{Turn180, txt::Text180}};
    // Entries with neither command nor text separate the groups. This middle part is the same for
    // both menus.
    const MenuEntry editing[] = {{ZoomTo, txt::ZoomToItem},
                                 {Delete, txt::Delete},
                                 {Copy, txt::Copy},
                                 {Paste, txt::Paste},
                                 {0, 0},
                                 {SetLength, txt::SetLength},
                                 {Longest, txt::Longest},
                                 {Shortest, txt::Shortest},
                                 {0, 0}};
    entries.insert(entries.end(), std::begin(editing), std::end(editing));
    if (threeD) {
        const MenuEntry points[] = {{AddPoints, txt::AddPoints}, {RemovePoints, txt::RemovePoints}, {0, 0}};
        entries.insert(entries.end(), std::begin(points), std::end(points));
    }
    // ToggleHidden is written with its namespace because a function of the same name exists here
    // as well, and the bare name would be ambiguous.
    const MenuEntry last[] = {{ExportData, txt::ExportData},
                              {item_cmd::ToggleHidden, txt::HideShow},
                              {DeleteUnchecked, txt::DeleteWithoutCheck}};
    entries.insert(entries.end(), std::begin(last), std::end(last));
    return entries;
}
} // namespace

std::vector<MenuEntry> ContextMenuEntries(int popup)
{
    switch (popup) {
    case 0:
        return itemMenuEntries(true);
    case 2:
        return {{DeleteJoint, txt::DeleteJoint}};
    case 3:
        return itemMenuEntries(false);
    default:
        return {};
    }
}

namespace
{
// Every command of the menus, in a fixed order: a command's window id is its place here.
constexpr int kMenuCommands[] = {
    Turn90,          Turn180,    Turn270,  ZoomTo,    Delete,       Copy,       Paste,
    SetLength,       Longest,    Shortest, AddPoints, RemovePoints, ExportData, item_cmd::ToggleHidden,
    DeleteUnchecked, DeleteJoint};
} // namespace

// Copy stands sixth in the table, at index 5, and so gets the first id plus 5. A new command put
// in the middle shifts the ids after it; 0 means that the command is in no menu.
int ItemMenuWindowId(int command)
{
    for (size_t i = 0; i < std::size(kMenuCommands); ++i)
        if (kMenuCommands[i] == command)
            return kFirstItemMenuWindowId + static_cast<int>(i);
    return 0;
}

// The inverse of ItemMenuWindowId. With 16 commands the offsets 0 to 15 are valid and 15 gives
// DeleteJoint; ids below or above the range give 0, so foreign window ids can be passed in.
int ItemMenuCommand(int windowId)
{
    const int i = windowId - kFirstItemMenuWindowId;
    return i >= 0 && i < static_cast<int>(std::size(kMenuCommands)) ? kMenuCommands[i] : 0;
}

// Only names the command and deletes nothing itself. Any state other than 0 means that a drag or
// placement is under way, and the key is ignored then.
int KeyItemCommand(const SolarDoc& sub, int key)
{
    if (key != edit_key::Delete || sub.state != 0 || sub.selectedItems.empty() || !sub.selectedItems.front())
        return 0;
    return Delete;
}

std::set<int> DisabledCommands(SolarObject* r, const SolarObject* copySource)
{
    std::set<int> off;
    Object* o = DesignObject(r);
    // Without a design object there is nothing to judge by, so the set stays empty and the
    // commands themselves refuse.
    if (!o)
        return off;
    const std::wstring type = o->ObjType();
    if (type != L"FLEXIBLE") {
        off.insert(AddPoints);
        off.insert(RemovePoints);
    }
    if (type == L"ACCESSORY")
        off.insert(Turn180);
    // Equal limits leave no room to stretch, and that includes both being absent, as each then
    // reads as 0. An accessory keeps SetLength because its length is its height, which does not
    // depend on these limits.
    if (o->vars.GetFloat(keys::kHMax, 0) == o->vars.GetFloat(keys::kHMin, 0)) {
        off.insert(Longest);
        off.insert(Shortest);
        if (type != L"ACCESSORY")
            off.insert(SetLength);
    }
    // The same condition as in PasteValues: the source must be another item placed by the same
    // catalogue query. The two have to be changed together, or the menu would offer a paste that
    // is refused.
    if (!copySource || copySource == r || copySource->query != r->query)
        off.insert(Paste);
    return off;
}

bool TurnItem(SolarDoc& sub, SolarObject* r, float degrees)
{
    Object* o = DesignObject(r);
    if (!o)
        return false;
    // Turns through the root connection and not about a fixed axis, as the rotate mode does in 3-D
    // when no axis key is held.
    o->FindRootConnection(degrees, 0);
    UpdateAndRefresh(sub);
    return true;
}

bool DeleteItem(SolarDoc& sub, SolarObject* r, bool checked)
{
    Object* o = DesignObject(r);
    // Only the item itself is required: one without a design object can still be deleted, it
    // merely skips the type rules below.
    if (!r)
        return false;
    if (o) {
        const std::wstring type = o->ObjType();
        // Dimension lines and accessories are deleted without the check, whatever the caller asked
        // for.
        if (type == L"QUOTE" || type == L"ACCESSORY")
            checked = false;
        // This has to come before the deletion, because the copies are found through the line's
        // own connections.
        if (type == L"QUOTE")
            DetachHungCopies(o);
    }
    // The view may still hold the item as moved, turned or being placed, so it has to let go of it
    // while the pointer is valid.
    if (sub.glView)
        sub.glView->ForgetItem(r);
    // A deletion refused by the check changes nothing (the deletion itself marks the document).
    const bool done = SolarDoc::DeleteObject(&sub, r, checked);
    sub.scene.UpdateAll();
    sub.Refresh();
    // The status bar named the item while it was selected: it names no item that is gone.
    if (done)
        SetStatusProgress(0, L"Ready", 0);
    return done;
}

bool PasteValues(SolarObject* r, const SolarObject* source)
{
    if (!r || !source || source == r || source->query != r->query)
        return false;
    r->varsDbObj.Merge(source->varsDbObj);
    // The merge can bring the source's object id along, so the item's own is written again:
    // pasting from item 7 into item 12 leaves 12.
    r->varsDbObj.Set(keys::kObjectID, std::to_wstring(r->id));
    if (r->object)
        r->object->defined = true;
    // The document is reached through the item, as none is passed in. The change is marked as one
    // of values.
    if (r->owner)
        r->owner->MarkDesignChanged(DesignEdit::ValuesChanged);
    return true;
}

// Fills the prompt for the length dialog; use out only when the result is true, since a refused
// item may already have set its caption. Lengths are kept in metres and shown in millimetres.
bool MakeLengthPrompt(SolarObject* r, LengthPrompt& out)
{
    Object* o = DesignObject(r);
    if (!o)
        return false;
    out = LengthPrompt();
    out.accessory = o->ObjType() == L"ACCESSORY";
    out.caption = GetLanguageString(txt::Length) + L" [mm]";
    // For an accessory the length is its height. It has no limits to show, so hmin and hmax keep
    // their defaults.
    if (out.accessory) {
        out.label = GetLanguageString(txt::Length);
        out.initial = WholeMm(o->height);
        return true;
    }
    out.hmin = o->vars.GetFloat(keys::kHMin, 0);
    out.hmax = o->vars.GetFloat(keys::kHMax, 0);
    const double e = o->elongation;
    // The lower limit is the base of the elongation and a divisor in ApplyLength, so it must be
    // above zero. Equal or reversed limits leave nothing to enter.
    if (out.hmin <= 0 || out.hmin >= out.hmax || e <= 0)
        return false;
    out.label = FormatLanguageString(txt::LengthFromToMm,
                                     {static_cast<int>(out.hmin * 1000), static_cast<int>(out.hmax * 1000)});
    // The present length is the lower limit times the elongation: 0.5 m at 1.2 gives 600.
    out.initial = WholeMm(out.hmin * e);
    return true;
}

// Writes millimetres only when the text was read, so the caller's value survives a refusal. The
// message, when asked for, is overwritten in either case.
bool ParseMillimetres(const std::wstring& text, double& millimetres, std::wstring* refusal)
{
    std::wstring said;
    double v = 0;
    const bool read = ReadTypedFigure(GetLanguageString(txt::Length) + L" [mm]", text, v, said);
    if (refusal)
        *refusal = said;
    if (!read)
        return false;
    millimetres = v;
    return true;
}

LengthResult ApplyLength(SolarDoc& sub, SolarObject* r, const std::wstring& text, std::wstring* refusal)
{
    if (refusal)
        refusal->clear();
    LengthPrompt prompt;
    double mm = 0;
    // The prompt is built again from the item instead of being taken from the dialog, so the
    // limits are the present ones. It also covers a null item, which is why r->object can be used
    // further down.
    if (!MakeLengthPrompt(r, prompt))
        return LengthResult::Unchanged;
    if (!ParseMillimetres(text, mm, refusal))
        return LengthResult::NotANumber;
    const double v = mm / 1000;
    Object* o = r->object;
    if (prompt.accessory) {
        // Zero is accepted as the height of an accessory; only negative values are refused.
        if (v < 0)
            return LengthResult::OutOfRange;
        o->SetHeight(static_cast<float>(v));
        UpdateAndRefresh(sub);
        return LengthResult::Applied;
    }
    // Compared in whole micrometres so that the typed limits themselves are accepted.
    if (std::lround(v * 1e6) < std::lround(prompt.hmin * 1e6) || std::lround(v * 1e6) > std::lround(prompt.hmax * 1e6))
        return LengthResult::OutOfRange;
    // Elongation is the ratio to the shortest length: 750 mm with a lower limit of 0.5 m gives
    // 1.5.
    o->SetElongation(static_cast<float>(v / prompt.hmin));
    sub.UpdateScene();
    sub.MarkDesignChanged();
    return LengthResult::Applied;
}

bool SetLongest(SolarDoc& sub, SolarObject* r)
{
    Object* o = DesignObject(r);
    if (!o)
        return false;
    const float hmin = o->vars.GetFloat(keys::kHMin, 0);
    const float hmax = o->vars.GetFloat(keys::kHMax, 0);
    // The same limits as in MakeLengthPrompt. The test also guards the division: with 0.5 and 0.8
    // the elongation becomes 1.6, while a lower limit of zero is refused.
    if (!(hmin > 0 && hmin < hmax))
        return false;
    o->SetElongation(hmax / hmin);
    UpdateAndRefresh(sub);
    return true;
}

bool SetShortest(SolarDoc& sub, SolarObject* r)
{
    Object* o = DesignObject(r);
    if (!o)
        return false;
    // An elongation of 1 stands for the lower limit itself, so no limits have to be read.
    o->SetElongation(1);
    UpdateAndRefresh(sub);
    return true;
}

bool AddPipePoints(SolarDoc& sub, Flessibile& pipe)
{
    if (pipe.points.size() < 2)
        return false;
    std::vector<Vec3> split;
    // Each segment gets its midpoint, so n points become 2n - 1 and the course of the points stays
    // the same: A, B, C turn into A, the middle of AB, B, the middle of BC, C. The last point has
    // no segment of its own and is added after the loop.
    for (size_t i = 0; i + 1 < pipe.points.size(); ++i) {
        split.push_back(pipe.points[i]);
        split.push_back((pipe.points[i] + pipe.points[i + 1]) * 0.5);
    }
    split.push_back(pipe.points.back());
    pipe.points = split;
    pipe.PointsChanged(-1);
    UpdateAndRefresh(sub);
    return true;
}

bool RemovePipePoints(SolarDoc& sub, Flessibile& pipe)
{
    // With six points or more at least four remain; a shorter pipe is left as it is.
    if (pipe.points.size() < 6)
        return false;
    // The end point is never removed, also with an even count.
    for (size_t d = 1; d + 1 < pipe.points.size(); ++d)
        pipe.points.erase(pipe.points.begin() + static_cast<long>(d));
    pipe.PointsChanged(-1);
    UpdateAndRefresh(sub);
    return true;
}

bool ToggleHidden(SolarDoc& sub, SolarObject* r)
{
    Object* o = DesignObject(r);
    if (!o)
        return false;
    o->hidden = !o->hidden;
    // The selection is dropped in both directions, so an item that has just been hidden does not
    // stay selected.
    sub.ClearSelection();
    sub.Refresh();
    // The hidden flag is kept in the project; a hidden item is calculated and quoted as before.
    sub.MarkDesignChanged(DesignEdit::Display);
    return true;
}

bool DeleteConnectionJoint(SolarDoc& sub, Connection* c)
{
    // A free connection is refused here, so the document is not marked as changed for nothing.
    if (!c || !c->joint)
        return false;
    c->DeleteJoint();
    sub.Refresh();
    sub.MarkDesignChanged();
    return true;
}

// Lists the item's own values first and those of its design object second, one name and value per
// line. The headings are fixed text and do not follow the program's language.
std::wstring ItemDataText(SolarObject* r)
{
    Object* o = DesignObject(r);
    if (!o)
        return L"";
    std::wstring t;
    auto line = [&t](const std::wstring& s) { t += s + L"\n"; };
    line(L"Esportazione dati Oggetto");
    line(L"id_obj : " + std::to_wstring(r->id));
    line(L"query : " + r->query);
    line(L"bDefined : " + std::to_wstring(o->defined ? 1 : 0));
    line(L"m_name_select : " + r->name_select);
    // This format writes six decimals, so 1.5 appears as 1.500000.
    line(L"m_elongation : " + fmt::format(L"{:f}", static_cast<double>(o->elongation)));
    line(L"m_height : " + fmt::format(L"{:f}", static_cast<double>(o->height)));
    line(L"");
    line(L"- DbObject - DbObject - DbObject - DbObject - DbObject - DbObject - DbObject - DbObject - DbObject - ");
    for (size_t i = 0; i < r->varsDbObj.names.size(); ++i)
        line(L"    " + r->varsDbObj.names[i] + L" : " + r->varsDbObj.values[i]);
    line(L"");
    line(L"- Object - Object - Object - Object - Object - Object - Object - Object - Object - Object - Object - ");
    const Vars& objectVars = o->vars.Read();
    for (size_t i = 0; i < objectVars.names.size(); ++i)
        line(L"    " + objectVars.names[i] + L" : " + objectVars.values[i]);
    return t;
}

bool ExportItemData(SolarObject* r, const std::wstring& folder, std::wstring* writtenPath)
{
    if (!DesignObject(r) || folder.empty())
        return false;
    // The folder has to end with its separator, since the name is simply appended: "out/" gives
    // "out/ExportProp.txt", but "out" gives "outExportProp.txt". The name is fixed, so every
    // export to one folder goes to the same path.
    const std::wstring path = folder + L"ExportProp.txt";
    if (!WriteStringToFile(path, WideToAnsi(ItemDataText(r))))
        return false;
    // The path is handed back only after the file has been written; on failure the caller's string
    // stays as it was.
    if (writtenPath)
        *writtenPath = path;
    return true;
}
