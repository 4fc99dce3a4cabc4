/*
 * Looks items up in a document's item list by id, variable, 3-D object, query or quote keys, and
 * also selects an item, deletes one and totals accessory prices. The searches are linear, skip
 * null entries and keep list order, so a single result is the first match. An item carries two
 * sources of values: the variables of its 3-D object, which the search by variable compares, and
 * its own varsDbObj, from which results and quote keys are read. CacheQuoteKeys has to run before
 * FindQuoteObjects, which compares only the cached copies.
 */
#include "document/objects/ObjectLookup.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/Money.h"
#include "document/objects/Connection.h"
#include "document/project/Hooks.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"

#include <algorithm>
#include <cstdint>

SolarObject* SolarDoc::FindObjectById(const SolarDoc* sub, int id)
{
    if (!sub)
        return nullptr;
    for (SolarObject* item : sub->items)
        if (item && item->id == id)
            return item;
    return nullptr;
}

// One more than the largest id in use: ids 3 and 7 give 8, so gaps are not filled. A null document
// or an empty list gives 1.
int SolarDoc::NextObjectId(const SolarDoc* sub)
{
    uint32_t largest = 0;
    if (sub)
        for (const SolarObject* item : sub->items)
            if (item)
                largest = std::max(largest, static_cast<uint32_t>(item->id));
    return static_cast<int>(largest + 1);
}

// With clear false, matches are appended to what out already holds, so several searches can be
// collected. GetText adds a missing variable as empty, so an empty value also matches objects that
// lack the variable, and the search can change an object's variables. Items without a 3-D object
// never match.
void SolarDoc::FindObjectsByVar(const SolarDoc* sub, const std::wstring& name, const std::wstring& value,
                                std::vector<SolarObject*>& out, bool clear)
{
    if (clear)
        out.clear();
    if (!sub)
        return;
    for (SolarObject* item : sub->items)
        if (item && item->object && item->object->vars.GetText(name) == value)
            out.push_back(item);
}

int SolarDoc::CountObjectsByVar(const SolarDoc* sub, const std::wstring& name, const std::wstring& value)
{
    std::vector<SolarObject*> found;
    FindObjectsByVar(sub, name, value, found, true);
    return static_cast<int>(found.size());
}

void SolarDoc::SelectObject(SolarDoc* sub, SolarObject* item)
{
    // Selecting the item that is already first changes nothing, so a longer selection starting
    // with it is kept.
    if (!sub || (!sub->selectedItems.empty() && sub->selectedItems.front() == item))
        return;
    if (sub->glView)
        sub->glView->SetCurrentItem(item);
    sub->ClearSelection();
    if (item && item->object)
        item->object->selected = true;
    sub->selectedItems.push_back(item);
}

// The match is made on the 3-D object's variables, but the result comes from varsDbObj of the
// first matching item. No match and a missing result variable both give an empty string.
std::wstring SolarDoc::GetGroupObjectVar(SolarDoc* sub, const std::wstring& name, const std::wstring& value,
                                         const std::wstring& resultName)
{
    std::vector<SolarObject*> found;
    FindObjectsByVar(sub, name, value, found, true);
    if (found.empty() || !found.front())
        return std::wstring();
    return found.front()->varsDbObj.Get(resultName, L"");
}

SolarObject* SolarDoc::FindObjectByModel(const SolarDoc* sub, const Object* object)
{
    if (!sub || !object)
        return nullptr;
    // Only the pointers are compared and the object is not read, so DeleteObject can look up one
    // that an earlier step has already deleted.
    for (SolarObject* item : sub->items)
        if (item && item->object == object)
            return item;
    return nullptr;
}

bool SolarDoc::DeleteObject(SolarDoc* sub, SolarObject* item, bool check)
{
    if (!item)
        return true;
    if (!sub)
        return false;
    // A dimension line measures the design and is no part of what is calculated or quoted.
    const DesignEdit edit =
        item->object && item->object->ObjType() == L"QUOTE" ? DesignEdit::Display : DesignEdit::ItemChanged;
    if (Object* object = item->object) {
        const std::wstring type = object->ObjType();
        // With check set, three or more joined connection points refuse the deletion, while two
        // still pass. Both refusals come before this function has changed the item or its joints.
        if (check && object->CountJoinedConnections() > 2)
            return false;
        if (!sub->scene.RemoveObject(object, check))
            return false;
        // An accessory skips this block, so deleting one does not take along the object it is
        // attached to.
        if (type != L"ACCESSORY") {
            // Accessories attached to the object go with it.
            std::vector<Object*> attached;
            for (auto& group : object->accessoryGroups)
                for (Connection* point : group) {
                    Connection* partner = point ? point->GetPartner() : nullptr;
                    if (partner && partner->owner) {
                        // The owners are gathered first and deleted after the walk, because each
                        // deletion changes connections. An accessory joined at two points is
                        // listed twice; after its first deletion the item has left the list, so
                        // the second lookup finds nothing.
                        attached.push_back(partner->owner);
                        point->DeleteJoint();
                    }
                }
            for (Object* other : attached)
                if (SolarObject* accessory = FindObjectByModel(sub, other))
                    DeleteObject(sub, accessory, false);
        }
        // The destructor deletes the remaining joints at both ends, so this must precede the scene
        // update below. The pointer is cleared because the item itself is still used until the
        // end.
        delete object;
        item->object = nullptr;
    }
    auto it = std::find(sub->items.begin(), sub->items.end(), item);
    if (it != sub->items.end()) {
        sub->items.erase(it);
        sub->MarkDesignChanged(edit);
    }
    // A deleted item must not stay behind as a dangling selection.
    sub->selectedItems.erase(std::remove(sub->selectedItems.begin(), sub->selectedItems.end(), item),
                             sub->selectedItems.end());
    if (sub->glView)
        sub->glView->ForgetItem(item);
    sub->ClearSelection();
    sub->scene.UpdateAll();
    sub->Refresh();
    // Last, since the list, the selection and the view are all cleaned by this pointer.
    delete item;
    return true;
}

// Drops the parsers of the document and its items and copies the three keys the quote search
// compares. Run it again after varsDbObj changes, or the search keeps using the old keys.
bool SolarDoc::CacheQuoteKeys(SolarDoc* sub)
{
    if (!sub)
        return true;
    sub->quoteParser.reset();
    for (SolarObject* item : sub->items) {
        if (!item)
            continue;
        item->quoteParser.reset();
        item->keyManufacturer = item->varsDbObj.Get(keys::kManufacturer, L"");
        item->keyType = item->varsDbObj.Get(keys::kSolarType, L"");
        item->keyGroup = item->varsDbObj.Get(keys::kGroup, L"");
    }
    return true;
}

bool SolarDoc::FindQuoteObjects(SolarDoc* sub, std::vector<SolarObject*>* out, const std::wstring& manufacturer1,
                                const std::wstring& manufacturer2, const std::wstring& solarType,
                                const std::wstring& group)
{
    if (!out)
        return false;
    out->clear();
    if (!sub)
        return true;
    // The second manufacturer counts only when the first is empty.
    const std::wstring& manufacturer = manufacturer1.empty() ? manufacturer2 : manufacturer1;
    for (SolarObject* item : sub->items) {
        if (!item)
            continue;
        // Outside batch mode an item needs a 3-D object that is marked defined; in batch mode
        // neither is required.
        if (!BatchMode && !(item->object && item->object->defined))
            continue;
        // An empty manufacturer or group matches nothing, whereas an empty solarType below accepts
        // every type.
        if (manufacturer.empty() || item->keyManufacturer != manufacturer)
            continue;
        if (group.empty() || item->keyGroup != group)
            continue;
        if (!solarType.empty() && item->keyType != solarType)
            continue;
        out->push_back(item);
    }
    return true;
}

// Sums the accessories whose series is the offer type, falling back to the project's offer_type.
// Each accessory gives a quantity and a catalogue name, and the name leads to the price in the
// other table. A quantity of 2 at 10.50 adds 2 times 1050 cents, giving 21.00.
double SolarDoc::CalcDibaPrice(SolarDoc* sub, const std::wstring& offerType)
{
    if (!sub)
        return 0;
    std::wstring type = offerType;
    if (type.empty())
        type = sub->projectVars.Get(L"offer_type", L"");
    if (type.empty())
        return 0;
    CommonDb& db = TheCommonDb();
    // The current table belongs to the shared database object, so it is saved here and put back
    // after the loop. In between it must be switched before each read, as accessories and prices
    // lie in different tables.
    const std::wstring savedTable = db.currentTable;
    db.currentTable = L"objects";
    StringArray ids;
    GetDistinctValues(db, ids, keys::kId, StringArray{keys::kGroup, L"ACCESSORY", keys::kSerie, type});
    // In whole cents, as the quote bills: each price to the cent times its quantity.
    money::Cents total = 0;
    for (const std::wstring& idText : ids) {
        db.currentTable = L"objects";
        Vars accessory;
        if (!LoadObjectVars(db, accessory, std::wcstol(idText.c_str(), nullptr, 10)))
            continue;
        const money::Decimal quantity = money::LeadingDecimal(accessory.Get(L"DIBA_QTY", L"1.000000"));
        const std::wstring name = accessory.Get(keys::kNameDbcatalog, L"");
        // Accessories without a positive quantity or a catalogue name add nothing; a missing
        // DIBA_QTY counts as 1.
        if (!quantity.IsNegative() && !quantity.IsZero() && !name.empty()) {
            db.currentTable = L"catalog";
            const int objid = FindObjidByName(db, name);
            Vars entry;
            if (objid != 0 && LoadObjectVars(db, entry, objid)) {
                const money::Cents price = money::ToCents(money::LeadingDecimal(entry.Get(keys::kPrice, L"0.000000")));
                if (price > 0)
                    total = money::Add(total, money::AmountOf(quantity, price));
            }
            db.currentTable = L"objects";
        }
    }
    db.currentTable = savedTable.empty() ? std::wstring(L"objects") : savedTable;
    return money::ToDouble(total);
}

int SolarDoc::FindObjectsByName(std::vector<SolarObject*>& out, const std::wstring& byQuery, int defined) const
{
    out.clear();
    for (SolarObject* item : items) {
        if (!item || item->query != byQuery)
            continue;
        // For defined, -1 accepts every item, 0 only those not defined and other values only
        // defined ones. An item without a 3-D object counts as not defined.
        if (defined != -1) {
            const bool isDefined = item->object && item->object->defined;
            if (isDefined != (defined != 0))
                continue;
        }
        out.push_back(item);
    }
    return static_cast<int>(out.size());
}

std::wstring UndoubleQuotes(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skips the second quote of a pair, so pairs are taken from the left: two quotes become
        // one, three become two, and a single quote stays.
        if (text[i] == L'"' && i + 1 < text.size() && text[i + 1] == L'"')
            ++i;
    }
    return out;
}
