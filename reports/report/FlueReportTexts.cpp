/*
 * Turns the raw results of a flue case into the texts and numbered rows a report template shows.
 * One function gives an object's static pressures the sign of the pressure mode. The other writes
 * the mode texts, then walks checks, cases and generators, adding a row for each comparison that
 * can be read. Plain values go back into the results they were read from, and formatted verdicts
 * go into the fragments. Failed checks are collected on the way and joined into the closing
 * messages, so those must be built after the walk.
 */
#include "reports/report/FlueReportTexts.h"

#include "catalogue/Language.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/texts/CHECKCaseCASEAppliance.h"
#include "core/texts/DraughtAtChimneyInlet.h"
#include "core/texts/DryInnerWallTemperature.h"
#include "core/texts/GoverningLoad.h"
#include "core/texts/NaturalDraughtBelowOutside.h"
#include "core/texts/NegativePressure.h"
#include "core/texts/NoEntries.h"
#include "core/texts/NotDetermined.h"
#include "core/texts/NotVerified.h"
#include "core/texts/OtherLoad.h"
#include "core/texts/PositivePressure.h"
#include "core/texts/PositivePressureAboveOutside.h"
#include "core/texts/PressureAboveOutsideAir.h"
#include "core/texts/PressureAtChimneyInlet.h"
#include "core/texts/PressureBelowOutsideAir.h"
#include "core/texts/Verified.h"
#include "core/texts/WetCondensationAllowed.h"
#include "core/texts/Yes_1868.h"
#include "reports/report/ReportValues.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <fmt/xchar.h>
#include <vector>

namespace
{

// The language texts of the flue report (catalogue language table).
enum FlueText : int {
    kTextPositiveMode = txt::PositivePressureAboveOutside,
    kTextNaturalMode = txt::NaturalDraughtBelowOutside,
    kTextDryOperation = txt::DryInnerWallTemperature,
    kTextWetOperation = txt::WetCondensationAllowed,
    kTextSignPositive = txt::PressureAboveOutsideAir,
    kTextSignNatural = txt::PressureBelowOutsideAir,
    kTextBalancePositive = txt::PressureAtChimneyInlet,
    kTextBalanceNatural = txt::DraughtAtChimneyInlet,
    kTextFailedCheck = txt::CHECKCaseCASEAppliance,
    kTextPressurised = txt::PositivePressure,
    kTextBelowOutsidePressure = txt::NegativePressure,
};

// Only "1" reads as passed and "0" as failed; any other value, an empty one included, is shown as
// not determined.
std::wstring verdictText(const std::wstring& valid)
{
    return valid == L"1"   ? GetLanguageString(txt::Verified)
           : valid == L"0" ? GetLanguageString(txt::NotVerified)
                           : GetLanguageString(txt::NotDetermined);
}

// A failed verdict stands out in the report: the program's RTF, the verdict's words highlighted.
std::wstring verdictCell(const std::wstring& valid)
{
    // The words are escaped before the group is put around them; escaping afterwards would turn
    // the highlight's braces and control word into visible text.
    const std::wstring text = EscapeRtfText(verdictText(valid));
    return valid == L"0" ? L"{\\highlight7 " + text + L"}" : text;
}

// The case's own value wins, and the project's is used when that one is missing or empty. The
// reads go through copies, which leaves both callers' sets unchanged.
std::wstring setting(const Vars& results, const Vars& projectVars, const wchar_t* name)
{
    const std::wstring value = Vars(results).Get(name, L"");
    return value.empty() ? Vars(projectVars).Get(name, L"") : value;
}

} // namespace

void AddFlueObjectReportVars(Vars& object, bool positivePressure)
{
    // The library gives a duct's static pressure as draught (below the outside air) positive; the
    // report shows every pressure with the sign of its pressure mode.
    const double sign = positivePressure ? -1.0 : 1.0;
    // The count is taken before the loop because Set adds names to the same object; the added ones
    // are not visited.
    const size_t count = object.names.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, not a reference: adding a name below can move the stored strings.
        const std::wstring name = object.names[i];
        for (const wchar_t* prefix : {L"CALC_PS_C", L"SEC_CALC_PS_C"}) {
            if (name.rfind(prefix, 0) != 0)
                continue;
            // Stepping back two characters keeps the "_C" of the prefix: "CALC_PS_C1" leaves "_C1"
            // and becomes "REPORT_PS_C1", and "SEC_CALC_PS_C1" becomes "SEC_REPORT_PS_C1".
            const std::wstring caseSuffix = name.substr(std::wcslen(prefix) - 2);
            const std::wstring target = (name[0] == L'S' ? L"SEC_REPORT_PS" : L"REPORT_PS") + caseSuffix;
            const double value = std::wcstod(object.values[i].c_str(), nullptr);
            // In positive-pressure mode 12.5 is written as "-12.5". Adding 0.0 turns a negative
            // zero into plain zero, which would otherwise print as "-0".
            object.Set(target, fmt::format(L"{:g}", sign * value + 0.0));
        }
    }
}

void BuildFlueReportTexts(Vars& results, const Vars& projectVars, Vars& fragments)
{
    const bool positive = FluePositivePressure(results, projectVars);
    results.Set(L"FLUE_PRESSURE_MODE", GetLanguageString(positive ? kTextPositiveMode : kTextNaturalMode));
    // The setting is held as a word and compared with the language's own "yes"; any other text, or
    // none, selects wet operation.
    const bool dry = setting(results, projectVars, L"VERIFICA_TEMP") == GetLanguageString(txt::Yes_1868);
    results.Set(L"FLUE_OPERATION", GetLanguageString(dry ? kTextDryOperation : kTextWetOperation));
    results.Set(L"FLUE_PRESSURE_SIGN", GetLanguageString(positive ? kTextSignPositive : kTextSignNatural));
    results.Set(L"FLUE_BALANCE_RULE", GetLanguageString(positive ? kTextBalancePositive : kTextBalanceNatural));
    // Unlike the verdict of a single check, this one has two outcomes: a missing global verdict is
    // shown as not verified.
    results.Set(L"FLUE_GLOBAL_VERDICT",
                GetLanguageString(results.Get(keys::kVerGlobale, L"") == L"SI" ? txt::Verified : txt::NotVerified));
    // How the system runs, which the method's pressure mode does not say: a system calculated in
    // the positive-pressure mode may draw below the outside air's pressure.
    results.Set(L"FLUE_RUNS",
                GetLanguageString(results.Get(keys::kVerInpressione, L"") == L"SI" ? kTextPressurised
                                                                                   : kTextBelowOutsidePressure));

    const int cases = GetVarInt(results, keys::kNumCasi, 0);
    // Generators are numbered through all floors: 5 floors with 2 appliances each give 1 to 10. If
    // either count is missing the product is 0 and no check rows are made.
    const int generators = GetVarInt(results, keys::kNumPiani, 0) * GetVarInt(results, keys::kNumGenxpiano, 0);
    // Three separate counters, each starting at 1 without gaps: one for check rows, one for check
    // descriptions and one for pressure balance rows.
    int row = 0;
    int described = 0;
    int balanceRow = 0;
    std::vector<std::wstring> failedChecks;
    // Both loads of a check go through here, so the row number, the verdict fragment with the same
    // number and the list of failed checks stay in step.
    auto addRow = [&](const std::wstring& title, int c, int g, const std::wstring& load, const CheckComparison& cmp,
                      const std::wstring& valid) {
        if (valid == L"0") {
            Vars named;
            named.Set(L"CHECK", title);
            named.Set(L"CASE", std::to_wstring(c));
            named.Set(L"GEN", std::to_wstring(g));
            named.Set(L"LOAD", load);
            named.Set(L"VALUE", FormatFixedFigure(cmp.value, cmp.decimals));
            named.Set(L"LIMIT", cmp.limitText);
            failedChecks.push_back(FillNamedValues(GetLanguageString(kTextFailedCheck), named));
        }
        const std::wstring k = std::to_wstring(++row);
        results.Set(L"CHECK_NAME_" + k, title);
        results.Set(L"CHECK_CASE_" + k, std::to_wstring(c));
        results.Set(L"CHECK_GEN_" + k, std::to_wstring(g));
        results.Set(L"CHECK_LOAD_" + k, load);
        results.Set(L"CHECK_LIMIT_" + k, cmp.limitText);
        results.Set(L"CHECK_VALUE_" + k, FormatFixedFigure(cmp.value, cmp.decimals));
        results.Set(L"CHECK_MARGIN_" + k, FormatFixedFigure(cmp.margin, cmp.decimals));
        fragments.Set(L"CHECK_VERDICT_" + k, verdictCell(valid));
    };
    // The calculation method decides the unit and the scale each check is shown with.
    const std::wstring method = FlueMethodOf(results, projectVars);
    for (const std::wstring& key : FlueCheckKeys()) {
        const FlueCheckShown shown = FlueCheckShownFor(key, method);
        const std::wstring translated = TranslateText(results.Get(keys::kStaticTxtPrefix + key, L""));
        // A check without a translated title is shown under its key, so its rows still have a
        // name.
        const std::wstring title = (translated.empty() ? key : translated) + L" [" + shown.unit + L"]";
        // Set once a comparison of this check can be read; a check that is active but has no
        // readable value gets no description either.
        bool any = false;
        for (int c = 1; c <= cases; ++c) {
            // Checks are switched on per case, so values left under an inactive case are not
            // shown.
            if (results.Get(keys::kActivePrefix + key + fmt::format(L"_C{}", c), L"") != L"1")
                continue;
            for (int g = 1; g <= generators; ++g) {
                // Case 2 and generator 3 give "_C2_V3"; the pressure comparison is then read from
                // "VERPRESS_C2_V3" and its verdict from "VERPRESS_C2_V3_VALID".
                const std::wstring slot = fmt::format(L"_C{}_V{}", c, g);
                const CheckComparison cmp = ParseCheckComparison(results.Get(key + slot, L""), shown.scale);
                if (!cmp.valid)
                    continue;
                any = true;
                const std::wstring valid = results.Get(key + slot + L"_VALID", L"");
                // A check made at two loads (the temperature at the nominal and the lowest output)
                // shows the load that governs its verdict, then the other load in a row of its own.
                const bool twoLoads = results.Contains(key + slot + L"_CARICO");
                const std::wstring load = twoLoads ? results.Get(key + slot + L"_CARICO", L"") + L" (" +
                                                         GetLanguageString(txt::GoverningLoad) + L")"
                                                   : results.Get(L"STATOGEN" + slot, L"");
                addRow(title, c, g, load, cmp, valid);
                // The presence of the "_PH" term decides whether there is a balance row; other
                // terms that are missing count as 0.
                if (key == L"VERPRESS" && results.Contains(key + slot + L"_PH")) {
                    // The terms the pressure verdict comes from; the pressure at the chimney inlet
                    // and the limit are their sums as the rule of the pressure mode writes them.
                    const std::wstring k = std::to_wstring(++balanceRow);
                    auto term = [&](const wchar_t* name) {
                        return std::wcstod(results.Get(key + slot + name, L"0").c_str(), nullptr);
                    };
                    const double ph = term(L"_PH"), pr = term(L"_PR"), pfv = term(L"_PFV"), pb = term(L"_PB"),
                                 pl = term(L"_PL"), pw = term(L"_PW");
                    results.Set(L"BAL_CASE_" + k, std::to_wstring(c));
                    results.Set(L"BAL_GEN_" + k, std::to_wstring(g));
                    results.Set(L"BAL_PH_" + k, FormatFixedFigure(ph, 1));
                    results.Set(L"BAL_PR_" + k, FormatFixedFigure(pr, 1));
                    // The difference is turned round with the mode: PH 20 and PR 5 give 15 in
                    // natural draught, while PH 30 and PR 50 give 20 in positive pressure.
                    results.Set(L"BAL_PZ_" + k, FormatFixedFigure(positive ? pr - ph : ph - pr, 1));
                    results.Set(L"BAL_PFV_" + k, FormatFixedFigure(pfv, 1));
                    results.Set(L"BAL_PB_" + k, FormatFixedFigure(pb, 1));
                    results.Set(L"BAL_PL_" + k, FormatFixedFigure(pl, 1));
                    results.Set(L"BAL_PW_" + k, FormatFixedFigure(pw, 1));
                    // With PW 100, PFV 10, PB 5 and PL 5 the limit is 80 in positive pressure and
                    // 120 in natural draught. The sum uses unrounded terms, so it can differ in
                    // the last digit from a sum of the printed ones.
                    results.Set(L"BAL_LIMIT_" + k, FormatFixedFigure(positive ? pw - pfv - pb - pl : pw + pfv + pb + pl, 1));
                }
                const std::wstring otherKey = L"VERTEMPALTRO" + slot;
                // This moves on to the next generator, so a step meant for all checks has to come
                // before it.
                if (key != L"VERTEMP" || !twoLoads || !results.Contains(otherKey))
                    continue;
                const CheckComparison other = ParseCheckComparison(results.Get(otherKey, L""), shown.scale);
                // The other load has its own verdict, so it can add a failed check even when the
                // governing row did not.
                if (other.valid)
                    addRow(title, c, g,
                           results.Get(otherKey + L"_CARICO", L"") + L" (" + GetLanguageString(txt::OtherLoad) + L")",
                           other, results.Get(otherKey + L"_VALID", L""));
            }
        }
        if (!any)
            continue;
        // Descriptions are numbered apart from the rows because a check is described once, however
        // many cases and generators it was made for.
        const std::wstring k = std::to_wstring(++described);
        results.Set(L"CHECKDESC_NAME_" + k, title);
        results.Set(L"CHECKDESC_TEXT_" + k, TranslateText(results.Get(keys::kStaticDescadvPrefix + key, L"")));
    }

    // Plain text: the report engine escapes it and turns line breaks into paragraphs. A system that
    // failed says why: the driver's error, every failed check with its value and limit, then the
    // warnings.
    std::wstring messages = results.Get(keys::kCalcDriverError, L"");
    // The line break goes in only when text is already there, so a missing driver error leaves no
    // blank first line.
    for (const std::wstring& failed : failedChecks)
        messages += (messages.empty() ? L"" : L"\n") + failed;
    const std::wstring warnings = results.Get(keys::kCalcDriverWarnings, L"");
    if (!warnings.empty())
        messages += (messages.empty() ? L"" : L"\n") + warnings;
    results.Set(L"FLUE_MESSAGES", messages.empty() ? GetLanguageString(txt::NoEntries) : messages);
}
