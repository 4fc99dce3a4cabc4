#include "document/project/QueryReevaluation.h"

#include "core/FilterSql.h"
#include "core/Formula.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/Vars.h"
#include "document/project/Hooks.h"
#include "document/objects/Object.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

const std::wstring kConditionPrefix = L"CONDITION_OBJS_";
const std::wstring kQueryPrefix = L"QUERY_OBJS_";

struct SystemQuery {
    std::wstring condition;
    std::wstring query;
};

// The condition over the item's variables; 0 (does not hold) on any parser failure, logged.
float evaluate(const std::wstring& condition, SolarObject& item)
{
    Vars vars;
    vars = item.varsDbObj; // entries with a name only
    if (item.object)
        vars.Merge(item.object->vars);
    float result = 0;
    try {
        FormulaParser parser;
        DefineParserConstants(vars, parser);
        parser.SetFormula(ReplaceQuotedNames(condition));
        result = static_cast<float>(parser.Eval());
    } catch (const mu::ParserError& e) {
        WriteLogText(FormatParserError(L"SolarDoc::ModificaQueryName", condition, e));
        result = 0;
    } catch (...) {
        WriteLog(L"ERROR - Parser - SolarDoc::ModificaQueryName - catch (...) - strCondition({}) ", condition);
        result = 0;
    }
    return result;
}

} // namespace

void ModificaQueryName(SolarDoc& sub, int projectNameChanged)
{
    Vars& project = sub.projectVars;
    std::vector<SystemQuery> pairs;
    for (size_t i = 0; i < project.names.size(); ++i) {
        const std::wstring name = project.names[i];
        if (name.compare(0, kConditionPrefix.size(), kConditionPrefix) != 0)
            continue;
        const std::wstring condition = project.values[i];
        const std::wstring partner = kQueryPrefix + name.substr(kConditionPrefix.size());
        const std::wstring query = project.Get(partner, std::wstring());
        if (query.empty())
            WriteLogText(L"Warning - DbObjects, System query <" + partner + L"> not found");
        pairs.push_back({condition, query});
    }

    for (const SystemQuery& pair : pairs) {
        if (pair.condition.empty() || pair.query.empty())
            continue;
        // The filter's values come from the project file: BuildConditionQuery makes them quoted
        // literals and refuses non-numbers where a number is expected, so a value cannot change
        // the statement the item's query name will run.
        const std::wstring sql = BuildConditionQuery(pair.query, &project);
        if (sql.empty()) {
            WriteLogText(L"Warning - DbObjects, System query <" + pair.query + L">");
            continue;
        }
        for (SolarObject* item : sub.items) {
            if (!item || !item->object)
                continue;
            // The integer part decides: 0.5 does not hold, -1 does; a result that is not a number
            // does not hold.
            const float result = evaluate(pair.condition, *item);
            if (std::isnan(result) || (std::isfinite(result) && std::trunc(result) == 0))
                continue;
            if (projectNameChanged) {
                item->varsDbObj.Set(keys::kQueryName, std::wstring());
                item->varsDbObj.Set(keys::kName, std::wstring());
                sub.panelFlags.at(2) = false;
                sub.panelFlags.at(3) = false;
                if (sub.glView)
                    sub.glView->UpdatePanelButtons(sub.panelFlags);
            }
            Vars& vars = item->object->vars.Edit();
            const std::wstring current = vars.Get(keys::kQueryName, std::wstring());
            const std::wstring saved = vars.Get(L"QUERY_NAME_TEMP", std::wstring());
            const std::wstring temp = saved.empty() ? current : saved;
            const std::wstring base = temp.empty() ? item->query : temp;
            vars.Set(keys::kQueryName, base + sql);
            vars.Set(L"QUERY_NAME_TEMP", temp);
        }
    }
}
