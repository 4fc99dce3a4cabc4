/*
 * Works out what the result tabs of a sub-project show: which layout files, which variables, which
 * titles, and which report models are on offer. The layout and report names come from the
 * discipline record of the type key, while the values come from case 0 of the sub-project's result
 * maps. BuildResultSets appends to the layout vector it is handed, so a list from
 * ChooseResultLayouts has to be filled first for its entries to come ahead of the per-object ones.
 * BuildResultSets also writes into the project results themselves; the other functions leave their
 * inputs unchanged.
 */
#include "calcui/results/model/ResultLayouts.h"

#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/ResultVars.h"
#include "core/FilePaths.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/CalculationResults.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

namespace results
{

namespace
{

bool Exists(const std::wstring& path)
{
    return FileExists(path);
}

// The results layout the record of the type's discipline names ("" for a type none claims).
std::wstring resultLayoutOf(const std::wstring& typeKey)
{
    const SubProjectType* type = SubProjectTypeOf(typeKey);
    return type ? type->resultLayout : std::wstring();
}

} // namespace

bool IsPlainTypeKey(const std::wstring& typeKey)
{
    // An empty key passes, and so does a single dot: "a.b" is plain, "a..b" is not.
    return typeKey.find_first_of(L"/\\:") == std::wstring::npos && typeKey.find(L"..") == std::wstring::npos;
}

std::vector<std::wstring> ChooseResultLayouts(const std::wstring& dataFolder, const std::wstring& typeKey,
                                              const std::wstring& calcType)
{
    std::vector<std::wstring> files;
    if (!IsPlainTypeKey(typeKey))
        return files; // a type read from a project never names a file outside Data/Gui
    // The folder is joined without a separator, so dataFolder must already end in one.
    const std::wstring gui = dataFolder + L"Gui/";
    const std::wstring layout = resultLayoutOf(typeKey);
    const Discipline* discipline = DisciplineOfType(typeKey);
    const std::wstring single = gui + layout + L".xml";
    if (!layout.empty() && Exists(single)) {
        files.push_back(single);
        return files;
    }
    // The first missing number ends the search: with _0, _1 and _3 on disk, _3 is not found. The
    // bound of 1000 caps the file checks.
    for (int n = 0; n < 1000 && !layout.empty(); ++n) {
        const std::wstring numbered = gui + layout + L"_" + std::to_wstring(n) + L".xml";
        if (!Exists(numbered))
            break;
        // The side test comes after the existence test and skips rather than stops, so a
        // cooling-only calculation passes over _0 and still reaches _1. Files from _2 on are kept
        // for either side.
        if (discipline && discipline->resultLayoutBySide) {
            if (n == 0 && !VeltarHeating(calcType))
                continue;
            if (n == 1 && !VeltarCooling(calcType))
                continue;
        }
        files.push_back(numbered);
    }
    // Also reached when the side test dropped every numbered file.
    if (files.empty() && Exists(gui + L"CalcResultGrid.xml"))
        files.push_back(gui + L"CalcResultGrid.xml");
    return files;
}

std::vector<Vars> BuildResultSets(SolarDoc& sub, const std::wstring& dataFolder, std::vector<std::wstring>& layouts)
{
    // Set 0 exists even without results, so callers can index it in any case.
    std::vector<Vars> sets(1);
    if (sub.resultMaps.empty())
        return sets;
    // Key 0 of the map holds the project's own results, which is why items with id 0 are skipped
    // below.
    Vars* project = sub.resultMaps[0].Find(0);
    if (project)
        Vars::CopyNonEmptyNames(*project, sets[0]);
    const std::wstring layout = resultLayoutOf(sub.typeKey);
    const std::wstring single = dataFolder + L"Gui/" + layout + L".xml";
    const bool named = !layout.empty();
    for (SolarObject* item : sub.items) {
        if (!item || item->id == 0)
            continue;
        const Vars* entry = sub.resultMaps[0].Find(item->id);
        if (!entry)
            continue;
        Vars taken;
        for (size_t i = 0; i < entry->names.size(); ++i) {
            const std::wstring& name = entry->names[i];
            // Tested before "OUTPUT_", so a name containing both keeps its full spelling.
            if (name.find(L"GRAPHCALC_") != std::wstring::npos) {
                taken.Set(name, entry->values[i]);
                continue;
            }
            if (name.find(L"OUTPUT_") == std::wstring::npos)
                continue;
            std::wstring base = name;
            // Strips every occurrence, wherever it stands in the name: "OUTPUT_T1" becomes "T1",
            // stored as "T1_graph". The 7 is the length of "OUTPUT_".
            for (size_t at; (at = base.find(L"OUTPUT_")) != std::wstring::npos;)
                base.erase(at, 7);
            // The curve as the case's results hold it (time and value pairs once the reader matched
            // it to the time axis), which is what a chart draws; the item's copy is the bare values.
            const std::wstring curve = project ? ReadText(project, base + L"_graph") : std::wstring();
            const std::wstring& value = curve.empty() ? entry->values[i] : curve;
            taken.Set(base + L"_graph", value);
            // The curve moves from the project set to the object's set. It stays in the project
            // results, so a later item with the same base name can still read it there.
            sets[0].Remove(base + L"_graph");
            const std::wstring status = ReadText(&sets[0], base + L"_graph_lastVal_st");
            if ((status == L"ERR" || status == L"WAR") && project) {
                const std::wstring list = L"LISTERRWAR_" + base;
                const std::wstring objectName = ReadText(entry, keys::kName);
                sets[0].Set(list + L"_graph", value);
                project->Set(list + L"_graph", value);
                const std::wstring text = ReadText(&sets[0], base + L"_text");
                // Named as the object's tab is titled: two items of the same name stay apart.
                project->Set(list + L"_text",
                             text + L" \u2013 " + objectName + L" (" + std::to_wstring(item->id) + L")");
                project->Set(list + L"_textVar", text);
                project->Set(list + L"_textName", objectName);
                for (const wchar_t* suffix : {L"_um", L"_graph_lastVal_um", L"_graph_lastVal_cond",
                                              L"_graph_lastVal_st", L"_errMIN", L"_errMAX", L"_warMIN", L"_warMAX"})
                    project->Set(list + suffix, ReadText(&sets[0], base + suffix));
            }
        }
        // Must come before the name and id are added, since those would make every set non-empty.
        if (taken.IsEmpty())
            continue;
        taken.Set(keys::kName, ReadText(entry, keys::kName));
        taken.Set(keys::kObjectID, std::to_wstring(item->id));
        Vars clean;
        Vars::CopyNonEmptyNames(taken, clean);
        sets.push_back(std::move(clean));
        // One path per added set keeps the two vectors in step: if layouts arrived holding just
        // this file for set 0, layouts[i] belongs to sets[i].
        if (named && Exists(single))
            layouts.push_back(single);
    }
    return sets;
}

std::wstring ResultTabTitle(const std::wstring& layoutText, const Vars* set, bool repeated, int position)
{
    std::wstring title = layoutText;
    if (set) {
        const std::wstring name = ReadText(set, keys::kName);
        if (!name.empty()) {
            title = name;
            const std::wstring id = ReadText(set, keys::kObjectID);
            if (!id.empty())
                title += L" (" + id + L")";
        }
    }
    if (repeated) {
        const std::wstring number = std::to_wstring(position);
        // Searching resumes behind the inserted digits. With position 2, "Zone %d" becomes "Zone
        // 2".
        for (size_t at = 0; (at = title.find(L"%d", at)) != std::wstring::npos; at += number.size())
            title.replace(at, 2, number);
    }
    if (title.empty())
        title = GetLanguageString(txt::CalculationResults);
    return title;
}

std::vector<std::wstring> ReportModelsOfKind(const std::wstring& typeKey, const std::vector<std::wstring>& folders)
{
    // The report set of each kind that has one, from the disciplines' records.
    std::vector<std::wstring> models;
    for (const std::wstring& folder : folders) {
        // Both flags are gathered over all types without stopping early, because several types may
        // share one report set; a single match with typeKey is enough to keep the folder. Folder
        // names are compared ignoring case, type keys exactly.
        bool ofAKind = false, ofThisKind = false;
        for (const Discipline& discipline : Disciplines())
            for (const SubProjectType& kind : discipline.types)
                if (!kind.reportSet.empty() && EqualsNoCase(folder, kind.reportSet)) {
                    ofAKind = true;
                    ofThisKind = ofThisKind || typeKey == kind.key;
                }
        if (!ofAKind || ofThisKind)
            models.push_back(folder);
    }
    return models;
}

} // namespace results
