#include "document/project/PlantCheck.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Vars.h"
#include "document/objects/Object.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"
#include "document/project/SubProjectKeys.h"
#include "document/project/TovraDoc.h"
#include "platform/Platform.h"

#include <algorithm>
#include <fmt/xchar.h>
#include <string>

namespace
{

struct CopyRow {
    std::wstring name;
    std::wstring value;
    std::wstring id;
    int plantId = 0;
};

// A declaration "(sim, name, value, ID)": exactly four items, the first "sim" after trimming.
bool readDeclaration(const std::wstring& text, CopyRow& row)
{
    StringArray items;
    if (!SplitList(text, L",;)", false, items) || items.size() != 4 || Trim(items[0]) != subtype::kSim)
        return false;
    row.name = Trim(items[1]);
    row.value = Trim(items[2]);
    row.id = Trim(items[3]);
    return true;
}

void addOnce(std::vector<uint32_t>& ids, uint32_t id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

} // namespace

int bCheckProjectValue(SolarDoc& sub, std::vector<uint32_t>& ids)
{
    const uint32_t start = platform::TickCount();
    if (sub.typeKey != subtype::kSim)
        return 0;

    // The plants of the simulation's own document (the current one when it has none).
    TovraDoc* doc = sub.owner ? sub.owner : CurrentDoc();
    ids.clear();
    std::vector<CopyRow> rows;
    if (doc) {
        for (const auto& plant : doc->subProjects) {
            if (!plant || plant->typeKey != subtype::kPlant)
                continue;
            if (plant->projectVars.GetBool(keys::kOfferPlantEnable, std::wstring())) {
                addOnce(ids, static_cast<uint32_t>(plant->subDocId));
                WriteLog(L"SolarDoc::bCheckProjectValue, OFFER_PLANT_ENABLE - prjID :{}", plant->subDocId);
            }
            for (const SolarObject* item : plant->items) {
                if (!item)
                    continue;
                const Vars& vars = item->varsDbObj;
                for (size_t i = 0; i < vars.names.size(); ++i) {
                    CopyRow row;
                    if (vars.names[i].find(L"_COPYFROM") == std::wstring::npos || !readDeclaration(vars.values[i], row))
                        continue;
                    row.plantId = plant->subDocId;
                    rows.push_back(row);
                }
            }
        }
    }
    // Plants enabled for the offer are reported even when no plant declares a value to compare.
    if (rows.empty())
        return ids.empty() ? 0 : 1;

    std::stable_sort(rows.begin(), rows.end(), [](const CopyRow& a, const CopyRow& b) {
        const int byName = a.name.compare(b.name);
        return byName != 0 ? byName < 0 : a.value.compare(b.value) < 0;
    });
    WriteLog(L"SolarDoc::bCheckProjectValue, lista variabili dal PLANT :");
    for (const CopyRow& row : rows)
        WriteLog(L"\t({} == {}), ID:{}, id_prj:{}", row.name, row.value, row.id, row.plantId);

    std::wstring comparison;
    for (const CopyRow& row : rows) {
        std::vector<SolarObject*> matches;
        SolarDoc::FindObjectsByVar(&sub, row.name, row.value, matches, true);
        for (SolarObject* item : matches) {
            Vars& vars = item->varsDbObj;
            const std::wstring name = vars.Get(keys::kName, std::wstring());
            const std::wstring manufacturer = vars.Get(keys::kManufacturer, std::wstring());
            if (name.empty() || manufacturer.empty())
                continue;
            const int objid = FindObjid(TheCommonDb(), manufacturer, name);
            Vars catalogue;
            if (objid <= 0 || !LoadObjectVars(TheCommonDb(), catalogue, objid) || catalogue.IsEmpty())
                continue;
            const std::wstring check = vars.Get(row.id + L"_CHECKVALUE", std::wstring());
            if (check.empty())
                continue;
            const float catalogueValue = catalogue.GetFloat(check, 0);
            const float itemValue = vars.GetFloat(row.id, 0);
            if (catalogueValue == itemValue)
                continue;
            comparison += L"\tObj(" + row.name + L"==" + row.value + L"), ID(gui:" + row.id + L"<->db:" + check +
                          L") Value(gui:" + fmt::format(L"{:g}", static_cast<double>(itemValue)) + L"!=db:" +
                          fmt::format(L"{:g}", static_cast<double>(catalogueValue)) + L")\n";
            addOnce(ids, static_cast<uint32_t>(row.plantId));
        }
    }
    WriteLog(L"SolarDoc::bCheckProjectValue, confronto :");
    WriteLogText(comparison);
    WriteLog(L"SolarDoc::bCheckProjectValue, timer [msec] :{}", platform::TickCount() - start);
    return ids.empty() ? 0 : 1;
}
