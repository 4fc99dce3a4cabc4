#include "view3d/placement/model/PlacementList.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TypedFields.h"
#include "core/Vars.h"
#include "core/texts/AccessoryOrDimensionLine.h"
#include "core/texts/AccessorysElevationMm.h"
#include "core/texts/AtBottom.h"
#include "core/texts/AtTop.h"
#include "core/texts/IsNumberTooLarge.h"
#include "core/texts/NoConnectionOfFits.h"
#include "core/texts/OnSide.h"
#include "core/texts/TurnsPieceBy.h"
#include "document/model/Model.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "reports/quote/QuoteKeys.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

namespace
{
bool IsHung(const std::wstring& type)
{
    return type == L"ACCESSORY" || type == L"QUOTE";
}

// A stored catalogue query made fit to be nested: blanks and a final ';' taken off.
std::wstring Nested(std::wstring q)
{
    while (!q.empty() && (q.back() == L';' || std::iswspace(q.back())))
        q.pop_back();
    return q;
}

// Takes c out of its owner's accessory groups and deletes it (with its joint).
void RemoveGroupConnection(Connection*& c)
{
    if (!c)
        return;
    if (Object* o = c->owner)
        for (auto& group : o->accessoryGroups) {
            auto it = std::find(group.begin(), group.end(), c);
            if (it != group.end()) {
                group.erase(it);
                break;
            }
        }
    delete c;
    c = nullptr;
}

// Whether c is an end of a flexible pipe: such an end bends to the point of an item joined to it,
// so that item keeps its own pose (a chimney joined by its side inlet stays upright and the pipe
// curves into the inlet) instead of being turned onto the end's axis.
bool BendingEnd(const Connection* c)
{
    if (!c || !c->owner || c->owner->ObjType() != L"FLEXIBLE")
        return false;
    const auto& points = c->owner->connections;
    return points.size() >= 2 && (c == &points[0] || c == &points[1]);
}

// Where connection n (from 1) of o lies on the item and how far joining it turns the item: its
// position against the item's box (at the bottom, at the top, on the side) and the angle between
// its axis and the item's own upward axis (an item joined by a point whose axis is turned is
// turned by that much, unless turns is false: joined to a pipe's end that bends to it).
std::wstring PointPlace(const Object& o, int n, bool turns)
{
    if (n < 1 || n > static_cast<int>(o.connections.size()))
        return L"";
    const Matrice& frame = o.connections[static_cast<size_t>(n - 1)].local;
    const Vec3 origin(frame.m[3][0], frame.m[3][1], frame.m[3][2]);
    const Vec3 axis(frame.m[1][0], frame.m[1][1], frame.m[1][2]);
    Vec3 lo = origin, hi = origin;
    if (o.model && o.model->bboxMin.x <= o.model->bboxMax.x) {
        lo = o.model->bboxMin;
        hi = o.model->bboxMax;
    } else {
        for (const Connection& c : o.connections) {
            const Vec3 p(c.local.m[3][0], c.local.m[3][1], c.local.m[3][2]);
            lo = Vec3Min(lo, p);
            hi = Vec3Max(hi, p);
        }
    }
    const Vec3 mid = (lo + hi) * 0.5, size = hi - lo;
    if (size.x <= 0 && size.y <= 0 && size.z <= 0)
        return L""; // every point in one place: nothing tells them apart
    int place = origin.y < mid.y ? txt::AtBottom : txt::AtTop;
    if ((size.x > 0 && std::fabs(origin.x - mid.x) > 0.25 * size.x) ||
        (size.z > 0 && std::fabs(origin.z - mid.z) > 0.25 * size.z))
        place = txt::OnSide;
    std::wstring text = GetLanguageString(place);
    const double length = Length(axis);
    if (turns && length > 0) {
        const double degrees = std::acos(std::clamp(axis.y / length, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
        const int turn = static_cast<int>(std::lround(degrees));
        if (turn != 0)
            text += L", " + FormatLanguageString(txt::TurnsPieceBy, {turn});
    }
    return text;
}

std::wstring Millimetres(const std::wstring& metres)
{
    return std::to_wstring(std::lround(std::wcstod(metres.c_str(), nullptr) * 1000));
}
} // namespace

PlacementList::PlacementList(SolarDoc& sub) : m_sub(sub)
{
    WriteLog(L"CDlgSolarObjectList().");
}

PlacementList::~PlacementList() = default;

void PlacementList::SetDropped(SolarObject* item, Connection* on, const Vec3& point)
{
    if (pending)
        return;
    newObject = item;
    target = on;
    dropPoint = point;
    placedBefore = false;
}

void PlacementList::SetMoved(SolarObject* item, Connection* on)
{
    if (pending)
        return;
    newObject = item;
    target = on;
    placedBefore = true;
}

bool PlacementList::FillLists()
{
    if (!newObject || !newObject->object)
        return false;
    partner = nullptr;
    partnerIndex = -1;
    const std::wstring type = newObject->object->ObjType();
    if (IsHung(type) && !target) {
        // The list says why (the caller deletes the item).
        showRefusal(GetLanguageString(txt::AccessoryOrDimensionLine));
        return false;
    }
    if (pending)
        return true;
    refusalShown = false;
    pending = true;
    m_sub.state = 2;
    connections.clear();
    candidates.clear();
    sides.clear();
    selectedConnection = selectedCandidate = selectedSide = -1;
    refusal.clear();

    std::wstring sex = target ? target->vars.Get(keys::kSex, L"") : L"";
    if (type == L"ACCESSORY" || sex == L"XF" || sex == L"XM")
        sex = L"n.d.";
    const std::wstring q = Nested(newObject->query);
    const std::wstring diameter = target ? target->vars.Get(keys::kDiameter, L"") : L"";
    const std::wstring tipology = target ? target->vars.Get(keys::ktipology, L"") : L"";
    DbResult rows(&context.db);
    bool ok = false;
    if (target) {
        const std::wstring statement = L"SELECT n,diameter,sex,tipology FROM solar_connections WHERE diameter=? AND "
                                       L"sex != ? AND tipology=? AND objid IN (" +
                                       q + L")";
        WriteLog(L"{}", statement);
        ok = rows.QueryBound(statement, {diameter, sex, tipology});
    } else {
        const std::wstring statement =
            L"SELECT n,diameter,sex,tipology FROM solar_connections WHERE objid IN (" + q + L" LIMIT 1)";
        WriteLog(L"{}", statement);
        ok = rows.QueryBound(statement, {});
    }
    const bool bends = BendingEnd(target) && newObject->object->ObjType() != L"FLEXIBLE";
    for (int r = 0; ok && r < rows.rowCount; ++r) {
        rows.currentRow = r;
        ConnectionRow row;
        row.n = std::wcstol(rows.GetValue(0).c_str(), nullptr, 10);
        // The candidates of the query share their point numbers: a point is offered once, named by
        // where it lies on the item and how joining it turns the item.
        if (std::any_of(connections.begin(), connections.end(), [&](const ConnectionRow& c) { return c.n == row.n; }))
            continue;
        row.text = rows.GetValue(0) + L" - " + rows.GetValue(1) + L" - " + rows.GetValue(3) + L" - " + rows.GetValue(2);
        const std::wstring place = PointPlace(*newObject->object, row.n, !bends);
        if (!place.empty())
            row.text += L" - " + place;
        connections.push_back(row);
    }
    if (connections.empty() && !target && newObject->object->connections.empty()) {
        // An item without connection points (a building, a fuel) stands on its own where it was
        // dropped: there is nothing to join or to choose.
        ApplyPlacement(0);
        finish();
        return true;
    }
    if (connections.empty()) {
        const std::wstring name = newObject->object->vars.Get(keys::kName, L"");
        refusal = FormatLanguageString(txt::NoConnectionOfFits, {name, tipology, diameter,
                                 target ? target->vars.Get(keys::kSex, L"") : std::wstring()});
        WriteLog(L"{}", refusal);
        Cancel();
        showRefusal(refusal);
        return true;
    }
    SelectConnectionRow(0);
    if (IsHung(type)) {
        sides.push_back({L"Elemento 0", target});
        if (Connection* other = target->GetPartner())
            sides.push_back({L"Elemento 1", other});
    }

    if (m_sub.is2d || m_sub.isWide3d) {
        DbResult ids(&context.db);
        bool found = false;
        if (target)
            found = ids.QueryBound(L"SELECT DISTINCT(objid) FROM solar_connections WHERE diameter=? AND sex != ? AND "
                                   L"tipology=? AND objid IN (" +
                                       q + L")",
                                   {diameter, sex, tipology});
        else
            found = ids.QueryBound(q, {});
        for (int r = 0; found && r < ids.rowCount; ++r) {
            ids.currentRow = r;
            const int objid = std::wcstol(ids.GetValue(0).c_str(), nullptr, 10);
            Vars v;
            context.db.currentTable = L"objects";
            LoadObjectVars(context.db, v, objid);
            if (v.IsEmpty()) {
                context.db.currentTable = L"elements";
                LoadObjectVars(context.db, v, objid);
            }
            context.db.currentTable = L"objects";
            if (v.Get(keys::kSolarM2d, L"").empty() && v.Get(keys::kSolarM3d, L"").empty())
                continue;
            const std::wstring hmin = v.Get(keys::kHMin, L"0"), hmax = v.Get(keys::kHMax, L"0");
            std::wstring text = v.Get(keys::kCode, L"") + L" - \u00d8" + Millimetres(v.Get(keys::kDiamInt, L"0")) +
                                L" - H" + Millimetres(hmin);
            if (Millimetres(hmin) != Millimetres(hmax))
                text += L"/" + Millimetres(hmax);
            candidates.push_back({objid, text});
        }
    }
    if (!candidates.empty())
        selectedCandidate = 0; // the item as dropped is the first candidate: nothing to rebuild
    if (!sides.empty())
        selectedSide = 0;
    if (showList)
        showList(true);
    if (connections.size() == 1 && (candidates.size() == 1 || !m_sub.is2d))
        Ok();
    return true;
}

void PlacementList::SelectConnectionRow(int row)
{
    if (row < 0 || row >= static_cast<int>(connections.size()))
        return;
    selectedConnection = row;
    ApplyPlacement(connections[static_cast<size_t>(row)].n - 1);
}

void PlacementList::SelectCandidateRow(int row)
{
    if (!pending || !newObject || row < 0 || row >= static_cast<int>(candidates.size()) || row == selectedCandidate)
        return;
    selectedCandidate = row;
    if (!(m_sub.is2d || m_sub.isWide3d))
        return;
    const int objid = candidates[static_cast<size_t>(row)].objid;
    // The design object is made again for the chosen candidate (its joints go with the old one).
    removeAccessoryCopy();
    if (Object* old = newObject->object) {
        if (m_sub.glView)
            m_sub.glView->ForgetItem(newObject);
        newObject->object = nullptr;
        m_sub.scene.RemoveObject(old, false);
        delete old;
    }
    newObject->SetCandidate(objid);
    context.db.currentTable = L"elements";
    Vars names;
    LoadObjectVars(context.db, names, objid);
    const std::wstring name = names.Get(keys::kName, L"");
    if (!name.empty())
        newObject->name_select = name;
    context.db.currentTable = L"objects";
    if (selectedConnection >= 0)
        ApplyPlacement(connections[static_cast<size_t>(selectedConnection)].n - 1);
}

void PlacementList::SelectSideRow(int row)
{
    if (row < 0 || row >= static_cast<int>(sides.size()))
        return;
    selectedSide = row;
    Connection* c = sides[static_cast<size_t>(row)].connection;
    if (!c || c == target)
        return;
    if (target && target->owner)
        target->owner->selected = false;
    removeTargetCopy();
    target = c;
    if (c->owner)
        c->owner->selected = true;
    if (selectedConnection >= 0)
        ApplyPlacement(connections[static_cast<size_t>(selectedConnection)].n - 1);
}

std::wstring ElevationLabel()
{
    return GetLanguageString(txt::AccessorysElevationMm);
}

bool PlacementList::SetElevation(const std::wstring& text)
{
    elevationRefusal.clear();
    if (Trim(text, L" \t\r\n\u00A0\u202F").empty())
        return false;
    long long mm = 0;
    if (!ReadTypedWholeFigure(ElevationLabel(), text, mm, elevationRefusal))
        return false;
    if (mm < INT_MIN || mm > INT_MAX) {
        elevationRefusal = FormatLanguageString(txt::IsNumberTooLarge, {ElevationLabel(), Trim(text)});
        return false;
    }
    elevation = static_cast<int>(mm);
    if (newObject && newObject->object && newObject->object->ObjType() == L"ACCESSORY" && selectedConnection >= 0)
        ApplyPlacement(connections[static_cast<size_t>(selectedConnection)].n - 1);
    return true;
}

void PlacementList::removeAccessoryCopy()
{
    RemoveGroupConnection(accessoryCopy);
}

void PlacementList::removeTargetCopy()
{
    RemoveGroupConnection(targetCopy);
}

void PlacementList::unjoinNew()
{
    Object* n = newObject ? newObject->object : nullptr;
    if (!n)
        return;
    for (Connection& c : n->connections) {
        Connection* other = c.GetPartner();
        if (other && ((target && other == target) || (partner && other == partner)))
            c.DeleteJoint();
    }
}

void PlacementList::restoreFormerJoint()
{
    if (m_formerFirst && m_formerSecond && !m_formerFirst->joint && !m_formerSecond->joint) {
        if (Joint* j = m_formerSecond->CreateJoint(m_formerFirst)) {
            j->matrix1 = m_formerMatrix1;
            j->matrix2 = m_formerMatrix2;
        }
        m_sub.scene.UpdateAll();
        m_sub.MarkDesignChanged();
    }
    m_formerFirst = m_formerSecond = nullptr;
}

void PlacementList::refresh()
{
    m_sub.scene.UpdateAll();
    m_sub.Refresh();
    m_sub.MarkDesignChanged();
    if (fitView && newObject)
        fitView(newObject);
}

void PlacementList::ApplyPlacement(int a)
{
    Object* n = newObject ? newObject->object : nullptr;
    if (!n)
        return;
    const int count = static_cast<int>(n->connections.size());
    if (IsHung(n->ObjType())) {
        removeAccessoryCopy();
        if (a < 0 || a >= static_cast<int>(n->accessoryGroups.size()) || a >= count || !target || !target->owner)
            return;
        accessoryCopy = n->AddAccessoryConnection(a);
        if (!accessoryCopy)
            return;
        if (!targetCopy)
            targetCopy = target->owner->AddAccessoryConnection(target->id - 1);
        if (!targetCopy)
            return;
        Connection::Connect(accessoryCopy, targetCopy);
        Connection::Move(accessoryCopy, 0, static_cast<float>(elevation) / 1000.0f, 0);
        n->Update();
        refresh();
        return;
    }
    if (target)
        unjoinNew();
    if (a < 0)
        return;
    if (!target) {
        n->SetPosition(static_cast<float>(dropPoint.x), static_cast<float>(dropPoint.y),
                       static_cast<float>(dropPoint.z));
        refresh();
        return;
    }
    // An insertion: the target is joined to another object, neither of them the new item.
    Connection* p = nullptr;
    Connection* joinedTo = target->GetPartner();
    const bool insertion = joinedTo && joinedTo->owner && target->owner && joinedTo->owner != n && target->owner != n &&
                           joinedTo->owner != target->owner;
    if (insertion)
        p = joinedTo;
    else if (partner)
        p = partner; // an earlier choice already took the target's joint apart
    if (p) {
        int found = -1;
        for (int i = count - 1; i >= 0 && found < 0; --i)
            if (i != a && Connection::IsCompatible(&n->connections[static_cast<size_t>(i)], p))
                found = i;
        if (found < 0) {
            // No second fitting point: the former neighbours stay (or are) joined as before.
            restoreFormerJoint();
            partner = nullptr;
            partnerIndex = -1;
            return;
        }
        if (insertion) {
            Joint* j = target->joint;
            m_formerFirst = j->first;
            m_formerSecond = j->second;
            m_formerMatrix1 = j->matrix1;
            m_formerMatrix2 = j->matrix2;
            target->DeleteJoint();
        }
        partner = p;
        partnerIndex = found;
    }
    if (partner && partnerIndex >= 0 && partnerIndex < count)
        Connection::Connect(&n->connections[static_cast<size_t>(partnerIndex)], partner);
    if (a >= count)
        return;
    Connection* mine = &n->connections[static_cast<size_t>(a)];
    if (!p && BendingEnd(target) && n->ObjType() != L"FLEXIBLE") {
        // The pipe's end comes to the item: the item keeps the pose it has (as dropped, upright),
        // moved so that its point lies where the end was; then the end is joined onto the point
        // and the pipe bends into it, leaving its other end where it is.
        const Vec3 at = FramePosition(ThenM(mine->local, n->world));
        const Vec3 origin = FramePosition(n->world) + (FramePosition(target->world) - at);
        n->SetPosition(static_cast<float>(origin.x), static_cast<float>(origin.y), static_cast<float>(origin.z));
        Connection::Connect(target, mine);
    } else {
        Connection::Connect(mine, target);
    }
    refresh();
}

void PlacementList::finish()
{
    m_sub.state = 0;
    if (target && target->owner)
        target->owner->selected = false;
    pending = false;
    placedBefore = false;
    accessoryCopy = targetCopy = target = partner = nullptr;
    partnerIndex = -1;
    newObject = nullptr;
    m_formerFirst = m_formerSecond = nullptr;
    connections.clear();
    candidates.clear();
    sides.clear();
    selectedConnection = selectedCandidate = selectedSide = -1;
    if (showList)
        showList(false);
}

void PlacementList::showRefusal(const std::wstring& why)
{
    refusal = why;
    refusalShown = true;
    if (showList)
        showList(true);
}

bool PlacementList::dismissRefusal()
{
    if (pending || !refusalShown)
        return false;
    refusalShown = false;
    refusal.clear();
    if (showList)
        showList(false);
    return true;
}

void PlacementList::Ok()
{
    if (dismissRefusal() || !pending)
        return;
    finish();
}

void PlacementList::Cancel()
{
    if (dismissRefusal() || !pending)
        return;
    if (placedBefore) {
        // The item stays where it was released; only what this list joined is taken apart.
        ApplyPlacement(-1);
        removeAccessoryCopy();
        removeTargetCopy();
        restoreFormerJoint();
        m_sub.scene.UpdateAll();
    } else if (newObject) {
        removeTargetCopy();
        accessoryCopy = nullptr; // belongs to the new item and goes with it
        if (m_sub.glView)
            m_sub.glView->ForgetItem(newObject);
        SolarDoc::DeleteObject(&m_sub, newObject, false);
        newObject = nullptr;
        restoreFormerJoint();
        m_sub.scene.UpdateAll();
    }
    m_sub.Refresh();
    finish();
}
