/*
 * Turns the stored results of a flue run into one JSON text with an object per case.
 * FlueResultsJson settles the pressure mode once from the first case, then walks the result maps;
 * each case's own variables sit under key 0 and its items under their ids. Cases without results
 * or with a calculation error end early, while the others get one entry per load case, filled by
 * checksOf and elementsOf. The pressure mode is passed down to both, because it decides the signs
 * of the figures they write. The calculation must have stored its results before this runs.
 */
#include "reports/batch/FlueResultFile.h"

#include "catalogue/Language.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "document/objects/ObjectOrders.h"
#include "document/project/SolarDoc.h"
#include "reports/batch/BatchSolutionTables.h"
#include "reports/report/FlueReportTexts.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cwchar>
#include <fmt/xchar.h>

namespace batch
{

namespace
{

using json = nlohmann::ordered_json;

// The JSON library's dump throws by default on a string that is not valid UTF-8, so wide text is
// converted here before it is stored in an object.
std::string utf8(const std::wstring& text)
{
    return WideToUtf8(text);
}

// A stored number as a JSON number; null when the variable is missing or not a number.
json numberOf(const Vars& vars, const std::wstring& name, double scale = 1.0, double offset = 0.0)
{
    // The value is multiplied first and offset afterwards: 353.15 with scale 1 and offset -273.15
    // gives 80. Text after a leading number is ignored, and infinities and NaN become null because
    // JSON cannot express them.
    const int index = vars.IndexOf(name);
    if (index < 0)
        return nullptr;
    const std::wstring& text = vars.values[static_cast<size_t>(index)];
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value))
        return nullptr;
    // Rounded to what the figures carry (the library stores single-precision values).
    const double shown = value * scale + offset;
    // Six decimals are kept in the output unit, after scaling: 0.0123456789 with scale 1000
    // becomes 12.345679.
    return std::round(shown * 1e6) / 1e6;
}

json nameOf(Vars* vars)
{
    // A missing item and an item without a name variable both give null; a name that is present
    // but empty stays an empty string.
    if (!vars)
        return nullptr;
    const int index = vars->IndexOf(keys::kName);
    return index < 0 ? json(nullptr) : json(utf8(vars->values[static_cast<size_t>(index)]));
}

// Looks up records by composed names: check key, "_C" and the load case, "_V" and the appliance,
// such as VERPRESS_C2_V1. Appliances without a readable record are left out, so the array may be
// empty and its positions do not stand for appliance numbers.
json checksOf(Vars& results, int loadCase, int appliances, bool positive, const std::wstring& method)
{
    json checks = json::array();
    for (const std::wstring& key : FlueCheckKeys()) {
        const FlueCheckShown shown = FlueCheckShownFor(key, method);
        // The active flag belongs to the load case, not to an appliance; a missing flag skips the
        // check for all of them.
        if (results.Get(keys::kActivePrefix + key + fmt::format(L"_C{}", loadCase), L"") != L"1")
            continue;
        const std::wstring title = TranslateText(results.Get(keys::kStaticTxtPrefix + key, L""));
        for (int g = 1; g <= appliances; ++g) {
            const std::wstring slot = fmt::format(L"_C{}_V{}", loadCase, g);
            // VERTEMP has a second record, VERTEMPALTRO, reported under its own name but with the
            // title, unit, scale and active flag of VERTEMP. For other keys the second name is
            // empty and is skipped below.
            for (const std::wstring& name : {key, key == L"VERTEMP" ? std::wstring(L"VERTEMPALTRO") : std::wstring()}) {
                if (name.empty() || !results.Contains(name + slot))
                    continue;
                const CheckComparison cmp = ParseCheckComparison(results.Get(name + slot, L""), shown.scale);
                if (!cmp.valid)
                    continue;
                json check;
                check["check"] = utf8(name);
                check["title"] = utf8(title);
                check["unit"] = utf8(shown.unit);
                check["appliance"] = g;
                // The record's own _CARICO text takes precedence over the appliance's STATOGEN
                // text; with neither present the load is an empty string.
                check["load"] = utf8(results.Contains(name + slot + L"_CARICO") ? results.Get(name + slot + L"_CARICO", L"")
                                                                                : results.Get(L"STATOGEN" + slot, L""));
                check["value"] = cmp.value;
                check["lowerLimit"] = cmp.hasLower ? json(cmp.lower) : json(nullptr);
                check["upperLimit"] = cmp.hasUpper ? json(cmp.upper) : json(nullptr);
                check["margin"] = std::round(cmp.margin * 1e6) / 1e6;
                // "-1": the record is not verified for this appliance (another one makes the check
                // active); it has no verdict.
                const std::wstring valid = results.Get(name + slot + L"_VALID", L"");
                check["passed"] = valid == L"1" ? json(true) : valid == L"0" ? json(false) : json(nullptr);
                if (name == L"VERPRESS" && results.Contains(name + slot + L"_PH")) {
                    const std::wstring base = name + slot;
                    json b;
                    b["draught_Pa"] = numberOf(results, base + L"_PH");
                    b["chimneyResistance_Pa"] = numberOf(results, base + L"_PR");
                    b["pipeResistance_Pa"] = numberOf(results, base + L"_PFV");
                    b["airResistance_Pa"] = numberOf(results, base + L"_PB");
                    b["roomUnderPressure_Pa"] = numberOf(results, base + L"_PL");
                    b["appliance_Pa"] = numberOf(results, base + L"_PW");
                    // A term that is missing stays null in the balance object but counts as 0 in
                    // the two sums below.
                    const double ph = b["draught_Pa"].is_number() ? b["draught_Pa"].get<double>() : 0.0;
                    const double pr = b["chimneyResistance_Pa"].is_number() ? b["chimneyResistance_Pa"].get<double>() : 0.0;
                    auto term = [&b](const char* k) { return b[k].is_number() ? b[k].get<double>() : 0.0; };
                    const double pfv = term("pipeResistance_Pa"), pb = term("airResistance_Pa"),
                                 pl = term("roomUnderPressure_Pa"), pw = term("appliance_Pa");
                    // With natural draught, a draught of 20 and a chimney resistance of 5 give 15
                    // at the inlet; in positive mode a draught of 20 and a resistance of 50 give
                    // 30.
                    b["chimneyInletPressure_Pa"] = std::round((positive ? pr - ph : ph - pr) * 1e6) / 1e6;
                    // The resistances and the room term add to the appliance's figure with natural
                    // draught and reduce it in positive mode. For appliance 60, pipe 10, air 5 and
                    // room 0 the limit is 75 or 45 respectively.
                    b["limit_Pa"] = std::round((positive ? pw - pfv - pb - pl : pw + pfv + pb + pl) * 1e6) / 1e6;
                    check["balance"] = b;
                }
                checks.push_back(check);
            }
        }
    }
    return checks;
}

// groups: the case's items in the order of SortPyrxObjects.
json elementsOf(const std::vector<std::vector<uint32_t>>& groups, CaseMap& caseMap, int loadCase, bool positive)
{
    json elements = json::array();
    const std::wstring c = fmt::format(L"_C{}", loadCase);
    for (const auto& group : groups)
        for (uint32_t id : group) {
            Vars* vars = caseMap.Find(static_cast<int>(id));
            // An item without a mass flow for this load case has no calculated figures to show and
            // is left out.
            if (!vars || !vars->Contains(L"CALC_QMASS" + c))
                continue;
            json e;
            e["id"] = id;
            e["group"] = utf8(vars->Get(keys::kGroup, L""));
            e["name"] = nameOf(vars);
            // The factor 1000 turns a stored 0.025 into 25 g/s.
            e["massFlow_g_s"] = numberOf(*vars, L"CALC_QMASS" + c, 1000.0);
            e["meanVelocity_m_s"] = numberOf(*vars, L"CALC_VMED" + c);
            e["outletVelocity_m_s"] = numberOf(*vars, L"CALC_VOUT" + c);
            // The stored pressure counts as positive below the outside air; positive mode flips it
            // to agree with the document's pressureSign, so a stored -12 is written as 12.
            e["inletPressure_Pa"] = numberOf(*vars, L"CALC_PS" + c, positive ? -1.0 : 1.0);
            e["pressureLoss_Pa"] = numberOf(*vars, L"CALC_DELTAP" + c);
            e["gasInletTemperature_degC"] = numberOf(*vars, L"CALC_TFIN" + c, 1.0, -273.15);
            e["gasOutletTemperature_degC"] = numberOf(*vars, L"CALC_TFOUT" + c, 1.0, -273.15);
            e["innerWallOutletTemperature_degC"] = numberOf(*vars, L"CALC_TPUINT" + c, 1.0, -273.15);
            e["dewPoint_degC"] = numberOf(*vars, L"CALC_TR" + c, 1.0, -273.15);
            elements.push_back(e);
        }
    return elements;
}

std::wstring fileName(const std::wstring& path)
{
    // Either kind of slash ends the folder part; a path without one is returned whole.
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

// caseCount is only an upper limit, since the loop also stops at the last stored result map.
// Without judgements each case is judged afresh with the same function.
std::string FlueResultsJson(SolarDoc& sub, int caseCount, const std::wstring& projectFile, UnattendedMode mode,
                            RunJudgements* judgements)
{
    json out;
    out["format"] = "tovra-flue-results";
    out["version"] = 3;
    out["project"] = utf8(fileName(projectFile));
    // Without a first case, empty variables are passed on and the standard is taken from the
    // project.
    Vars* first = CaseVars(&sub, 0);
    const bool positive = FluePositivePressure(first ? *first : Vars(), sub.projectVars);
    out["standard"] = utf8(first && !first->Get(keys::kMethod, L"").empty() ? first->Get(keys::kMethod, L"")
                                                                            : sub.projectVars.Get(keys::kMethod, L""));
    out["pressureMode"] = positive ? "positive" : "natural";
    out["pressureSign"] = positive ? "above the outside air positive" : "below the outside air positive";
    out["cases"] = json::array();
    std::wstring stem = fileName(projectFile);
    // Everything from the last ".tovra" on is cut, so "house.tovra" gives "house_2.tovra" as the
    // document of the second case.
    const size_t dot = stem.rfind(L".tovra");
    if (dot != std::wstring::npos)
        stem.erase(dot);
    for (int c = 0; c < caseCount && c < static_cast<int>(sub.resultMaps.size()); ++c) {
        CaseMap& caseMap = sub.resultMaps[static_cast<size_t>(c)];
        Vars* results = caseMap.Find(0);
        json one;
        one["case"] = c + 1;
        one["document"] = utf8(stem + fmt::format(L"_{}.tovra", c + 1));
        // The case's verdict and its reasons as the results window and the solution table give
        // them (the discipline's judge).
        const CaseJudgement judgement = judgements ? judgements->Of(mode, &sub, c) : JudgeRunCase(mode, &sub, c);
        // Shared by the three outcomes of a case. A case without results is reported as failed
        // whatever the judge returned, while the judge's notes are still listed.
        auto verdict = [&](json& object) {
            object["verdict"] = utf8(VerdictKeyword(results ? judgement.verdict : Verdict::Failed));
            object["errors"] = json::array();
            for (const std::wstring& e : judgement.Errors())
                object["errors"].push_back(utf8(e));
            object["warnings"] = json::array();
            for (const std::wstring& w : judgement.Warnings())
                object["warnings"].push_back(utf8(w));
        };
        if (!results) {
            // Null, not false: there is no result to pass or fail.
            one["passed"] = nullptr;
            verdict(one);
            out["cases"].push_back(one);
            continue;
        }
        // A case the calculation refused or could not make failed, for the reason it gives; what
        // its entry holds beside the reason is its input, not results.
        const int failed = results->IndexOf(keys::kCalcDriverError);
        const std::wstring failure = failed < 0 ? std::wstring() : results->values[static_cast<size_t>(failed)];
        if (!failure.empty()) {
            one["passed"] = false;
            verdict(one);
            one["reason"] = utf8(failure);
            // The keys stay present with null or an empty list, so a reader can walk the load
            // cases of a failed case too.
            one["chimney"] = nullptr;
            one["connectingPipe"] = nullptr;
            one["loadCases"] = json::array();
            out["cases"].push_back(one);
            continue;
        }
        // The library writes "SI" when every check of the case passed and leaves the verdict empty
        // when one failed (or the case did not settle): a calculated case has passed (perhaps with
        // warnings) or failed.
        one["passed"] = !judgement.Failed();
        verdict(one);
        // "SI": the system runs above the outside air pressure (in the positive-pressure mode every
        // appliance's chimney inlet above it, with natural draught one without draught).
        one["pressurised"] = results->Get(keys::kVerInpressione, L"") == L"SI";
        Vars* chimney = nullptr;
        Vars* pipe = nullptr;
        // The items are counted in the project, but their variables come from this case's results
        // and may be null. The first chimney item with kCalcIPiano equal to 1 is kept.
        for (int k = 0; k < SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"PYRX_CHIMNEY"); ++k) {
            Vars* v = sub.GetResultObjectVarsPtr(c, keys::kGroup, L"PYRX_CHIMNEY", k);
            if (v && ::GetVarInt(*v, keys::kCalcIPiano, 0) == 1 && !chimney)
                chimney = v;
        }
        // The plain pipe type is tried before the coaxial one, and the first item of the type
        // found is used.
        for (const wchar_t* type : {L"PYRX_CONN_PIPE", L"PYRX_CONN_PIPE_COAX"})
            if (!pipe && SolarDoc::CountObjectsByVar(&sub, keys::kSolarType, type) > 0)
                pipe = sub.GetResultObjectVarsPtr(c, keys::kSolarType, type, 0);
        one["chimney"] = nameOf(chimney);
        one["connectingPipe"] = nameOf(pipe);
        const int loadCases = ::GetVarInt(*results, keys::kNumCasi, 0);
        // Appliances are numbered through all floors: 3 times 2 gives slots _V1 to _V6. A missing
        // count gives 0 and therefore no checks.
        const int appliances =
            ::GetVarInt(*results, keys::kNumPiani, 0) * ::GetVarInt(*results, keys::kNumGenxpiano, 0);
        one["loadCases"] = json::array();
        // The same for every load case of the case.
        const std::wstring method = FlueMethodOf(*results, sub.projectVars);
        // The items' order is the case's, the same for each of its load cases: sorted once, its
        // table written into the run's log once per load case.
        std::vector<std::vector<uint32_t>> groups;
        std::vector<std::wstring> sortLog;
        for (int n = 1; n <= loadCases; ++n) {
            json load;
            load["loadCase"] = n;
            load["checks"] = checksOf(*results, n, appliances, positive, method);
            // Must run before the log lines and elements are written, as it fills both groups and
            // sortLog; a case with no load cases is never sorted.
            if (n == 1)
                SortPyrxObjects(sub, groups, caseMap, sortLog);
            WriteLogLines(sortLog);
            load["elements"] = elementsOf(groups, caseMap, n, positive);
            one["loadCases"].push_back(load);
        }
        out["cases"].push_back(one);
    }
    return out.dump(2) + "\n";
}

} // namespace batch
