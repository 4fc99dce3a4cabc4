// Case maps and the frame shared by the drivers.

#include "calc/drivers/DriverFrame.h"

#include "catalogue/ItemValues.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/TextConv.h"
#include "document/batchprep/BatchPrep.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/ItemChecks.h"
#include "document/project/SolarDoc.h"
#include "platform/Platform.h"

#include <algorithm>
#include <fmt/xchar.h>
#include <utility>
#include <vector>

Vars BuildItemEntry(const SolarObject& item)
{
    Vars entry;
    if (item.object)
        entry.Assign(item.object->vars);
    // The item's own values over its catalogue item's, whatever case the catalogue spells a name in
    // (its "PROJ_TEMP" under the item's "proj_temp"): a reader that ignores case finds the item's.
    TakeModelValues(entry, item.varsDbObj, false);
    entry.Set(keys::kQuery, item.query);
    entry.Set(keys::kNameSelect, item.name_select);
    entry.Set(keys::kBDefined, BoolToText(item.object && item.object->defined ? 1 : 0));
    entry.Set(keys::kObjectID, FormatInt(item.id));
    // Moved, not copied: the assignment leaves out the entries without a name.
    Vars stored;
    stored = std::move(entry);
    return stored;
}

Vars BuildProjectEntry(const SolarDoc& sub)
{
    Vars entry;
    Vars::CopyNonEmptyNames(sub.projectVars, entry);
    return entry;
}

CaseMap DocumentCaseMap(const SolarDoc& sub)
{
    CaseMap map;
    for (const SolarObject* item : sub.items)
        if (item && item->id != 0)
            map.Set(item->id, item->varsDbObj);
    map.Set(0, BuildProjectEntry(sub));
    return map;
}

void SizeCaseArrays(SolarDoc& sub, int cases)
{
    const size_t n = cases > 0 ? static_cast<size_t>(cases) : 0;
    sub.inputMaps.resize(n);
    sub.resultMaps.resize(n);
}

void PrepareCase(SolarDoc& sub, int k, bool withItems)
{
    CaseMap& input = sub.inputMaps.at(k);
    CaseMap& result = sub.resultMaps.at(k);
    // The map's bucket count is fixed; only its content is renewed.
    input.Clear();
    result.Clear();
    input.Set(0, BuildProjectEntry(sub));
    if (!withItems)
        return;
    for (const SolarObject* item : sub.items)
        if (item && item->id != 0)
            input.Set(item->id, BuildItemEntry(*item));
}

void LogPreloadFailure(const std::wstring& module, const std::wstring& reason)
{
    std::wstring line = module + L" : Errore nel pre-caricamento dati per il calcolo";
    if (!reason.empty())
        line += L", " + reason;
    WriteLogText(line);
}

namespace
{
std::wstring& refusal()
{
    static std::wstring message;
    return message;
}
} // namespace

const std::wstring& LastRefusal()
{
    return refusal();
}

void ClearRefusal()
{
    refusal().clear();
}

void RefuseCalculation(const std::wstring& module, const std::wstring& reason, const std::wstring& message)
{
    LogPreloadFailure(module, reason);
    refusal() = message;
}

void ExportTimer::Start()
{
    WriteLog(L"START - SALVATAGGIO FILE XML per export-SOLVER");
    m_start = platform::TickCount();
}

void ExportTimer::Stop()
{
    WriteLog(L"timer : {} [msec]", static_cast<int>(platform::TickCount() - m_start));
    WriteLog(L"STOP - SALVATAGGIO FILE XML per export-SOLVER");
}

bool RunCalculation(SolarDoc* sub, const RunContext& context)
{
    if (!sub)
        return false;
    // A refusal of an earlier calculation (another sub-project's) is no word about this one.
    refusal().clear();
    const Discipline* discipline = DisciplineOfType(sub->typeKey);
    if (!discipline || !discipline->calculatesInWindows || !discipline->driver)
        return false;
    const CalcDriverFn driver = discipline->driver;
    // What the unattended run does before its driver: the climate of the building's town, the
    // hot-water and heating figures, the catalogue values of the chosen items. A calculation that
    // gives no case writes nothing into the project: what the preparation wrote is taken back.
    const Vars projectBefore(sub->projectVars);
    std::vector<std::pair<SolarObject*, Vars>> itemsBefore;
    for (SolarObject* item : sub->items)
        if (item)
            itemsBefore.emplace_back(item, item->varsDbObj);
    sub->PreparaDatiBatch(IsBatchFromWizard(sub->projectVars), context);
    refusal().clear();
    // An item the calculation refuses is refused as the unattended run refuses it, before the
    // driver: the project is left as it was.
    const SolarObject* refusedItem = nullptr;
    const ItemRefusal refused = FindCalculationRefusal(context.db, *sub, &refusedItem);
    if (refused.Found())
        RefuseCalculation(discipline->title,
                          fmt::format(L"item {}: {}", refusedItem ? refusedItem->id : 0, refused.logged),
                          refused.sentence);
    const bool ran = !refused.Found() && driver(sub, context);
    if (refused.Found() || (!ran && sub->resultMaps.empty())) {
        sub->projectVars.Assign(projectBefore);
        for (auto& [item, vars] : itemsBefore)
            if (std::find(sub->items.begin(), sub->items.end(), item) != sub->items.end())
                item->varsDbObj.Assign(vars);
    }
    return ran;
}
