/*
 * Converts the current sub-project between its #1523 and #1524 forms. A model file is read into
 * the document as the target, the source's items are made again there under their own ids, and
 * joints and accessories are then rebuilt by looking those ids up, so objects have to be copied
 * before joints. Connection stamps keep a joint from being copied twice. At the end the source is
 * dropped on success or the target on failure, and the other one becomes current. The window
 * callbacks are optional, so the conversion also runs without windows.
 */
#include "ui/convert/model/DesignConversion.h"

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/ErrorWhileConvertingBetween.h"
#include "core/texts/Tovra3D.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"

#include <cmath>
#include <cstdlib>
#include <fmt/xchar.h>

namespace
{
void LogLine(const std::wstring& text)
{
    WriteLog(L"{}", text);
}

// Gives the catalogue's current table back when the conversion ends, however it ends.
class CurrentTableGuard
{
  public:
    explicit CurrentTableGuard(CommonDb& db) : m_db(db), m_saved(db.currentTable) {}
    ~CurrentTableGuard() { m_db.currentTable = m_saved; }
    CurrentTableGuard(const CurrentTableGuard&) = delete;
    CurrentTableGuard& operator=(const CurrentTableGuard&) = delete;

  private:
    CommonDb& m_db;
    std::wstring m_saved;
};

// Begun again before the joints are copied, because CopyJoints passes over connections whose stamp
// is current.
void NewPass(SolarDoc& sub)
{
    ++sub.scene.version;
    sub.scene.passCounter = 1;
}

Object* TargetObject(const SolarDoc& target, int id)
{
    SolarObject* item = SolarDoc::FindObjectById(&target, id);
    return item ? item->object : nullptr;
}

// Connection numbers count from 1: with three connections, 3 gives index 2, while 0 and 4 give
// null. Callers take null as a reason to skip the joint.
Connection* ConnectionNumber(Object* o, int number)
{
    if (!o || number < 1 || number > static_cast<int>(o->connections.size()))
        return nullptr;
    return &o->connections[static_cast<size_t>(number - 1)];
}

// Step 8: every item except dimension lines made again in target with its id. False when a
// standard element could not be made.
bool CopyObjects(SolarDoc& source, SolarDoc& target, CommonDb& db)
{
    NewPass(source);
    for (SolarObject* item : source.items) {
        if (!item || !item->object)
            continue;
        const std::wstring type = item->object->ObjType();
        if (type == L"QUOTE")
            continue;
        // An id the target already holds is not made a second time, whether it came with the model
        // file or is repeated in the source.
        if (SolarDoc::FindObjectById(&target, item->id))
            continue;
        db.currentTable = L"elements";
        SolarObject* made = target.AddSolarObject(item->query, item->name_select);
        if (made && made->object) {
            made->object->SetElongation(item->object->elongation);
            // Both ids must match the source item: TargetObject searches by the item's id, while
            // the joint copy gets the id to search for from an owner's placedItemId.
            made->id = item->id;
            made->object->placedItemId = item->id;
        } else if (type == L"STANDARD") {
            // Only a standard element ends the copy. Another kind that cannot be made is left out,
            // and its joints are skipped later where the target has no object for its id.
            LogLine(L"\tOBJECT : " + std::to_wstring(item->id) + L" could not be made");
            return false;
        }
    }
    return true;
}

// Step 9.2 for one standard object.
void CopyJoints(SolarDoc& target, Object* o, bool from3D, double& previousAngle, int& copied)
{
    for (size_t i = 0; i < o->connections.size(); ++i) {
        Connection& c = o->connections[i];
        Joint* j = c.joint;
        // A joint is reachable from the objects at both its ends. The first successful copy stamps
        // the connections, so the visit from the other end stops here.
        if (!j || c.IsStampCurrent() || !j->first || !j->second || !j->first->owner || !j->second->owner)
            continue;
        const int id1 = j->first->owner->placedItemId;
        const int id2 = j->second->owner->placedItemId;
        if (id1 == 0 || id2 == 0)
            continue;
        // Degrees from the first column of the second matrix: m[0][0] = 1 with m[2][0] = 0 gives
        // -90. After the first copied joint the rotation is the difference from the previous
        // angle, so 100 after 30 gives 70; from #1523 it is then snapped to 0 or 180, here 0. Both
        // values go to the log, while the matrices are copied as they stand.
        const double angle = -std::atan2(j->matrix2.m[0][0], j->matrix2.m[2][0]) * 57.29578;
        double rotation = copied >= 1 ? angle - previousAngle : angle;
        if (from3D)
            rotation = std::fabs(rotation) <= 90 ? 0 : 180;
        LogLine(L"\t\t\tiConn  : " + std::to_wstring(i));
        LogLine(L"\t\t\tidObj1 : " + std::to_wstring(id1));
        LogLine(L"\t\t\tidObj2 : " + std::to_wstring(id2));
        LogLine(L"\t\t\tRotazD : " + fmt::format(L"{:f}", angle));
        LogLine(L"\t\t\tRotaz  : " + fmt::format(L"{:f}", rotation));
        LogLine(L"\t\t\tTra0   : " + j->matrix1.ToText());
        LogLine(L"\t\t\tTra1   : " + j->matrix2.ToText());
        Connection* t1 = ConnectionNumber(TargetObject(target, id1), j->first->id);
        Connection* t2 = ConnectionNumber(TargetObject(target, id2), j->second->id);
        if (!t1 || !t2)
            continue;
        // The new joint has t1 as its first side and t2 as its second, as in the source.
        Joint* made = t2->CreateJoint(t1);
        if (!made)
            continue;
        made->matrix1 = j->matrix1;
        made->matrix2 = j->matrix2;
        // The caller holds both counters, so the angle difference carries on from one object to
        // the next. They advance only when a joint was made.
        previousAngle = angle;
        ++copied;
        t1->SetStampCurrent();
        t2->SetStampCurrent();
        j->first->SetStampCurrent();
        j->second->SetStampCurrent();
        target.UpdateScene();
        target.ZoomExtents();
    }
}

// Step 9.3: the accessories hung on standard object o made again on its copy t.
void CopyAccessoryJoints(SolarDoc& target, Object* o, Object* t)
{
    for (const std::vector<Connection*>& group : o->accessoryGroups)
        for (Connection* c : group) {
            Joint* j = c ? c->joint : nullptr;
            if (!j || !j->first || !j->second || !j->first->owner || !j->second->owner)
                continue;
            const std::wstring type1 = j->first->owner->ObjType();
            const std::wstring type2 = j->second->owner->ObjType();
            // With the types known to differ, at most one side is the standard element and at most
            // one the accessory, whichever of them is first in the joint.
            if (type1 == type2 || type1 == L"QUOTE" || type2 == L"QUOTE")
                continue;
            // Only a standard element with an accessory is made again; other pairs are left out.
            Connection* std = type1 == L"STANDARD" ? j->first : type2 == L"STANDARD" ? j->second : nullptr;
            Connection* acc = type1 == L"ACCESSORY" ? j->first : type2 == L"ACCESSORY" ? j->second : nullptr;
            if (!std || !acc)
                continue;
            Object* a = TargetObject(target, acc->owner->placedItemId);
            Connection* cs = ConnectionNumber(t, std->id);
            Connection* ca = ConnectionNumber(a, acc->id);
            if (!cs || !ca)
                continue;
            // AddAccessoryConnection takes an index from 0, hence number 2 becomes 1. The range
            // was already checked by ConnectionNumber.
            Connection* accCopy = a->AddAccessoryConnection(ca->id - 1);
            Connection* stdCopy = t->AddAccessoryConnection(cs->id - 1);
            if (!accCopy || !stdCopy)
                continue;
            Connection::Connect(accCopy, stdCopy);
            // The height has to be taken over before the move, which uses it as the vertical
            // offset of the copy.
            a->height = acc->owner->height;
            Connection::Move(accCopy, 0, a->height, 0);
        }
}
} // namespace

// The result names the form to convert to: a #1524 source of type solar gets
// Data/SubPrjModels/solar/3d.tovra. The folder is prefixed as it stands, so it must end in a
// separator. Any other subName gives an empty path, which ConvertDesign answers with NothingDone.
std::wstring ConversionModelPath(const SolarDoc& source, const std::wstring& appFolder)
{
    if (source.subName == L"#1524")
        return appFolder + L"Data/SubPrjModels/" + source.typeKey + L"/3d.tovra";
    if (source.subName == L"#1523")
        return appFolder + L"Data/SubPrjModels/" + source.typeKey + L"/2d.tovra";
    return L"";
}

ConversionResult ConvertDesign(TovraDoc& doc, const ConversionWindows& windows, const RunContext& context)
{
    WriteLog(L"OnConvertDraw2D3D : ");
    SolarDoc* source = doc.currentSubDoc;
    if (!source)
        return ConversionResult::NothingDone;
    CurrentTableGuard tableGuard(context.db);
    context.db.currentTable = L"elements";
    const bool from3D = source->subName == L"#1523";
    const std::wstring path = ConversionModelPath(*source, context.appFolder);
    if (path.empty())
        return ConversionResult::NothingDone;
    // A successful read is expected to leave the new sub-project in currentSubDoc, where the
    // target is picked up below. On the early returns the source is put back as current.
    if (!TovraDoc::ReadXml(path, &doc, true, LOAD_INTO_CURRENT_GROUP)) {
        doc.currentSubDoc = source;
        return ConversionResult::NothingDone;
    }
    SolarDoc* target = doc.currentSubDoc;
    if (!target || target == source) {
        doc.currentSubDoc = source;
        return ConversionResult::NothingDone;
    }

    bool failed = false;
    try {
        // A failed object copy does not skip the joint pass; the result is remembered and the
        // target is discarded at the end.
        failed = !CopyObjects(*source, *target, context.db);
        LogLine(L"\tJOINTS : ");
        NewPass(*source);
        double previousAngle = 0;
        int copied = 0;
        for (SolarObject* item : source->items) {
            if (!item || !item->object || item->object->ObjType() != L"STANDARD")
                continue;
            LogLine(L"\t\tidObj : " + std::to_wstring(item->id));
            CopyJoints(*target, item->object, from3D, previousAngle, copied);
            if (Object* t = TargetObject(*target, item->id))
                CopyAccessoryJoints(*target, item->object, t);
        }
    } catch (...) {
        // An exception from copying objects or joints counts as a failure like any other, so the
        // clean-up below still runs and the source is kept.
        if (windows.message)
            windows.message(GetLanguageString(txt::ErrorWhileConvertingBetween), GetLanguageString(txt::Tovra3D));
        failed = true;
    }
    source->scene.Refresh();

    SolarDoc* remove = failed ? target : source;
    SolarDoc* keep = failed ? source : target;
    // Only a failure selects a tab here, bringing the source to the front before the target's tab
    // goes. After a success the caller selects currentSubDoc.
    if (failed && windows.activateTab)
        windows.activateTab(source);
    int removeIndex = -1;
    for (size_t i = 0; i < doc.subProjects.size(); ++i)
        if (doc.subProjects[i].get() == remove)
            removeIndex = static_cast<int>(i);
    // The first sub-project and the first tab are never removed (without windows there is no tab).
    const int tab = windows.tabIndexOf ? windows.tabIndexOf(remove) : 1;
    // Both positions must be at least 1: a source at index 0, or one whose tab index is -1, stays
    // in the document beside the target, and the result is still Converted.
    if (removeIndex >= 1 && tab >= 1) {
        // The tab goes first, because the window side finds it through the sub-project, which must
        // still exist at that point.
        if (windows.removeTab)
            windows.removeTab(remove);
        doc.RemoveSubProject(remove);
    }
    // Set last and in either outcome, so the document ends on the kept sub-project even when
    // nothing was removed.
    doc.currentSubDoc = keep;
    return failed ? ConversionResult::Failed : ConversionResult::Converted;
}
