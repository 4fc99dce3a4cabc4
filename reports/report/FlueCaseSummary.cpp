#include "reports/report/FlueCaseSummary.h"

#include "catalogue/Language.h"
#include "core/ItemKeys.h"
#include "core/ResultKeys.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <vector>

namespace
{

// A result read without adding the name to the set.
std::wstring textOf(const Vars* vars, const wchar_t* name)
{
    if (!vars)
        return std::wstring();
    const int index = vars->IndexOf(name);
    return index < 0 ? std::wstring() : vars->values[static_cast<size_t>(index)];
}

double numberOf(const Vars* vars, const wchar_t* name)
{
    return ParseLeadingDouble(textOf(vars, name));
}

} // namespace

std::wstring FlueElementName(const Vars* results)
{
    return textOf(results, keys::kName);
}

FlueCaseSummary SummariseFlueCase(SolarDoc& sub, int c)
{
    FlueCaseSummary s;
    if (c < 0 || static_cast<size_t>(c) >= sub.resultMaps.size())
        return s;
    CaseMap& caseMap = sub.resultMaps[static_cast<size_t>(c)];
    const Vars* project = caseMap.Find(0);
    // A case the driver refused or the library could not calculate holds its reason beside its
    // input, and the input whatever an earlier calculation applied to the project: no figure of it
    // is this calculation's.
    if (!project || !textOf(project, keys::kCalcDriverError).empty())
        return s;
    s.calculated = true;
    s.verdict = textOf(project, keys::kVerGlobale);
    s.pressurised = textOf(project, keys::kVerInpressione) == L"SI";

    const int topFloor = static_cast<int>(numberOf(project, L"NUM_PIANI"));
    std::vector<SolarObject*> items;
    SolarDoc::FindObjectsByVar(&sub, keys::kGroup, L"PYRX_CHIMNEY", items, true);
    for (SolarObject* item : items) {
        const Vars* results = caseMap.Find(item->id);
        if (!results)
            continue;
        const int floor = static_cast<int>(numberOf(results, L"CALC_iPiano"));
        if (floor == 1)
            s.firstFloorChimney = results;
        if (floor == topFloor)
            s.topChimney = results;
    }
    for (const wchar_t* type : {L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE_COAX"}) {
        SolarDoc::FindObjectsByVar(&sub, keys::kSolarType, type, items, true);
        if (!items.empty()) {
            s.pipe = caseMap.Find(items.front()->id);
            break;
        }
    }

    // The check as the results window's tab of the first condition shows it; the absolute air
    // pressure at the chimney (CALC_PRI) is no check.
    if (textOf(project, L"ACTIVE_VERPRESS_C1") == L"1")
        s.pressureCheck = TranslateText(textOf(project, L"VERPRESS_C1_V1"));
    // The gas leaving the top chimney (CALC_TFOUT), not its outer wall (CALC_TPUEST).
    if (s.topChimney) {
        s.velocity = numberOf(s.topChimney, L"CALC_VMED_C1");
        if (!textOf(s.topChimney, L"CALC_TFOUT_C1").empty())
            s.outletTemperature = numberOf(s.topChimney, L"CALC_TFOUT_C1") - 273.15;
    }
    return s;
}
