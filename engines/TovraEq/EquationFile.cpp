// The equation engine's file run.

#include "EquationFile.h"

#include "../common/ExchangeFile.h"
#include "EquationDay.h"

#include <cstdio>

namespace toveq
{

RunStatus RunEquationFile(const std::string& path, std::string& message)
{
    engines::ExchangeFile file;
    if (!file.Load(path, message))
        return kRunFileFailed;
    engines::Node* root = file.Root();
    const engines::Node* constants = engines::FindChild(root, "Constants");
    const engines::Node* expressions = engines::FindChild(root, "Expressions");

    DayInput input;
    DaySeries day;
    bool ok = true;
    if (!constants || !expressions) {
        message = "the file has no Constants or no Expressions";
        ok = false;
    }
    if (ok) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const engines::NamedExpr& e : engines::ReadNamedExprs(constants))
            entries.emplace_back(e.name, e.expr);
        for (const engines::NamedExpr& e : engines::ReadNamedExprs(expressions))
            input.expressions[e.name] = e.expr;
        ok = EvaluateConstants(entries, input, message) && SimulateDay(input, day, message);
    }

    if (ok) {
        engines::Node* section = engines::ResultSection(root);
        const std::pair<const char*, const std::vector<double>*> series[] = {
            {"Time", &day.time},
            {"Testerna", &day.te},
            {"PotHPRisc", &day.potHP},
            {"EnRichRisc", &day.enRichRisc},
            {"EnCaldRisc", &day.enCaldRisc},
            {"EnHPRisc", &day.enHPRisc},
            {"EnRichAcs", &day.enRichAcs},
            {"EnSolarAcs", &day.enSolarAcs},
            {"EnCaldAcs", &day.enCaldAcs},
            {"TAccumulo", &day.tStore},
        };
        for (const auto& [name, values] : series)
            engines::SetResult(section, name, engines::FormatList(*values));
        const double heaterPower = input.constants.count("POTRISCCALD") ? input.constants["POTRISCCALD"] : 0;
        char peak[64], unmet[64], loss[64];
        std::snprintf(peak, sizeof peak, "%.9g", day.heaterPeak);
        std::snprintf(unmet, sizeof unmet, "%.9g", day.coolingUnmet);
        std::snprintf(loss, sizeof loss, "%.9g", day.storeLoss);
        engines::WriteInfo(root, true, "",
                           {{"Steps", std::to_string(kSteps)},
                            {"Days", std::to_string(day.days)},
                            {"HeaterPeak", peak},
                            {"HeaterUndersized", day.heaterPeak > heaterPower ? "1" : "0"},
                            {"CoolingUnmet", unmet},
                            {"StoreLoss", loss}});
    } else {
        engines::WriteInfo(root, false, message);
    }
    std::string saveError;
    if (!file.SaveOver(path, saveError)) {
        message = saveError;
        return kRunFileFailed;
    }
    return ok ? kRunOk : kRunModelFailed;
}

} // namespace toveq
