#include "document/objects/ObjectOrders.h"

#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/objects/Object.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace
{

const std::vector<std::wstring> kNoGroups;

bool isFlueModule(const SolarDoc& sub)
{
    const int bit = GetModuleBit(sub.typeKey);
    return bit == MODULE_PYRX || bit == MODULE_ZINDO;
}

// GROUP of the item's design object (Vars::GetText, so a missing one reads as empty).
std::wstring groupOf(SolarObject* item)
{
    return item && item->object ? item->object->vars.GetText(keys::kGroup) : std::wstring();
}

std::wstring solarTypeOf(SolarObject* item)
{
    return item && item->object ? item->object->vars.GetText(keys::kSolarType) : std::wstring();
}

// The value of name (ignoring case, like every read of a set) without adding it when missing:
// the case variables belong to the calculation and are not ours to change.
bool findValue(const Vars& vars, const std::wstring& name, std::wstring& value)
{
    const std::wstring* found = vars.FindNoCase(name);
    if (found)
        value = *found;
    return found != nullptr;
}

struct SortKey {
    uint32_t iGr = 0;
    uint32_t iT = 0;
    // Signed: a basement (-1) is below the ground floor and comes before it in the report.
    int32_t iP = 0;
    uint32_t iG = 0;
    uint32_t id = 0;

    bool operator<(const SortKey& o) const
    {
        return std::tie(iGr, iT, iP, iG, id) < std::tie(o.iGr, o.iT, o.iP, o.iG, o.id);
    }
};

void appendInGroupOrder(const SolarDoc& sub, const std::vector<std::wstring>& groups, std::vector<SolarObject*>& out)
{
    for (const std::wstring& group : groups)
        for (SolarObject* item : sub.items)
            if (groupOf(item) == group)
                out.push_back(item);
    for (SolarObject* item : sub.items)
        if (FindInArray(groupOf(item), groups) < 0)
            out.push_back(item);
}

} // namespace

const std::vector<std::wstring>& FlueGroupOrder()
{
    static const std::vector<std::wstring> groups = {
        L"PYRX_BUILDING", L"PYRX_FUEL",    L"PYRX_BOILER",    L"PYRX_CONN_PIPE", L"PYRX_COLLECTOR",
        L"PYRX_BASE",     L"PYRX_CHIMNEY", L"PYRX_CAVEDIO_1", L"PYRX_CAVEDIO_2", L"PYRX_TERMINAL"};
    return groups;
}

const std::vector<std::wstring>& SolarGroupOrder()
{
    static const std::vector<std::wstring> groups = {L"BUILDING", L"LOAD_ACS",  L"LOAD_RAT", L"LOAD_RBT",
                                                     L"PISCINA",  L"SOLARCOLL", L"TANK",     L"CIRCUNIT",
                                                     L"LIQUID",   L"FLEX",      L"PIPE",     L"EXCHANGER"};
    return groups;
}

const std::vector<std::wstring>& PipeTypeOrder()
{
    static const std::vector<std::wstring> types = {L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE_A", L"PYRX_CONN_PIPE_COAX"};
    return types;
}

void SortPyrxObjects(const SolarDoc& sub, std::vector<std::vector<uint32_t>>& out, const CaseMap& caseMap)
{
    std::vector<std::wstring> lines;
    SortPyrxObjects(sub, out, caseMap, lines);
    WriteLogLines(lines);
}

void SortPyrxObjects(const SolarDoc& sub, std::vector<std::vector<uint32_t>>& out, const CaseMap& caseMap,
                     std::vector<std::wstring>& lines)
{
    out.clear();
    lines.clear();
    const bool flue = isFlueModule(sub);
    const std::vector<std::wstring>& groups = flue ? FlueGroupOrder() : kNoGroups;
    const std::vector<std::wstring>& pipeTypes = flue ? PipeTypeOrder() : kNoGroups;

    // The table is made for the log in one piece (formatted only while the log takes lines).
    const bool logging = LogWritable();
    if (logging)
        lines.emplace_back(L"TMP ---- : Stringa del Gruppo\tiGr\tiT\tiP\tiG\tID");
    std::vector<SortKey> keys;
    for (size_t i = 0; i < sub.items.size(); ++i) {
        SolarObject* item = sub.items[i];
        if (!item || item->id == 0)
            continue;
        const Vars* caseVars = caseMap.Find(item->id);
        if (!caseVars)
            continue;
        const std::wstring group = groupOf(item);
        SortKey key;
        const int rank = FindInArray(group, groups);
        key.iGr = rank >= 0 ? static_cast<uint32_t>(rank + 1) : static_cast<uint32_t>(groups.size() + i + 1);
        const int type = FindInArray(solarTypeOf(item), pipeTypes);
        key.iT = type >= 0 ? static_cast<uint32_t>(type + 1) : 0;
        std::wstring value;
        if (findValue(*caseVars, L"CALC_iPiano", value))
            key.iP = ReadLeadingInt(value);
        if (findValue(*caseVars, L"CALC_iGenerato", value))
            key.iG = static_cast<uint32_t>(ReadLeadingInt(value));
        key.id = static_cast<uint32_t>(item->id);
        if (logging)
            lines.push_back(fmt::format(L"    ---- : {}\t{}\t{}\t{}\t{}\t{}", group, key.iGr, key.iT, key.iP, key.iG, key.id));
        keys.push_back(key);
    }

    if (logging)
        lines.emplace_back(L"ORDINATI : iGr\tiT\tiP\tiG\tID");
    // A stable sort gives the same order as taking the smallest remaining key again and again
    // with the earlier key winning ties.
    std::stable_sort(keys.begin(), keys.end());
    bool first = true;
    uint32_t lastGroup = 0, lastType = 0;
    for (const SortKey& key : keys) {
        if (first || key.iGr != lastGroup || key.iT != lastType)
            out.emplace_back();
        first = false;
        lastGroup = key.iGr;
        lastType = key.iT;
        out.back().push_back(key.id);
        if (logging)
            lines.push_back(fmt::format(L"    ---- : {}\t{}\t{}\t{}\t{}", key.iGr, key.iT, key.iP, key.iG, key.id));
    }
}

void GetWizardObjectOrder(const SolarDoc& sub, std::vector<SolarObject*>& out)
{
    appendInGroupOrder(sub, isFlueModule(sub) ? FlueGroupOrder() : kNoGroups, out);
}

void GetTemplateObjectOrder(const SolarDoc& sub, std::vector<SolarObject*>& out)
{
    const int bit = GetModuleBit(sub.typeKey);
    const std::vector<std::wstring>& groups =
        bit == MODULE_SOLAR ? SolarGroupOrder() : (isFlueModule(sub) ? FlueGroupOrder() : kNoGroups);
    appendInGroupOrder(sub, groups, out);
}
