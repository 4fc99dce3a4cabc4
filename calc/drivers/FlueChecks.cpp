#include "calc/drivers/FlueChecks.h"

#include "catalogue/Language.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/texts/ApplianceAboveUpperLimit.h"
#include "core/texts/ApplianceBelowLowerLimit.h"
#include "core/texts/ApplianceOutsideLimits.h"
#include "core/texts/Condition_24643.h"
#include "core/texts/FlueSystemDoesNot.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <fmt/xchar.h>

namespace
{

// A number at text[pos]: sign, digits, one point. Advances pos; false when none starts there.
bool flueReadNumber(const std::wstring& text, size_t& pos, double& value, int& decimals, double scale)
{
    size_t end = pos;
    if (end < text.size() && (text[end] == L'-' || text[end] == L'+'))
        ++end;
    const size_t digitsStart = end;
    bool point = false;
    int places = 0;
    while (end < text.size() && ((text[end] >= L'0' && text[end] <= L'9') || (text[end] == L'.' && !point))) {
        if (text[end] == L'.')
            point = true;
        else if (point)
            ++places;
        ++end;
    }
    if (end == digitsStart || (end == digitsStart + 1 && point))
        return false;
    value = std::wcstod(text.substr(pos, end - pos).c_str(), nullptr) * scale;
    decimals = std::max(decimals, places);
    pos = end;
    return true;
}

bool flueExpect(const std::wstring& text, size_t& pos, const wchar_t* what)
{
    const size_t n = std::wcslen(what);
    if (text.compare(pos, n, what) != 0)
        return false;
    pos += n;
    return true;
}

// The value as Vars::Get finds it, read without copying the set (Get would add a missing name).
std::wstring flueSetting(const Vars& results, const Vars& projectVars, const wchar_t* name)
{
    const std::wstring key(name);
    const std::wstring* value = results.FindNoCase(key);
    if (value && !value->empty())
        return *value;
    const std::wstring* project = projectVars.FindNoCase(key);
    return project ? *project : std::wstring();
}

} // namespace

CheckComparison ParseCheckComparison(const std::wstring& text, double scale)
{
    CheckComparison c;
    size_t pos = 0;
    int decimals = 0;
    if (text.empty())
        return c;
    if (text[0] == L'(') {
        // (lo)<v<(hi)
        pos = 1;
        if (!flueReadNumber(text, pos, c.lower, decimals, scale) || !flueExpect(text, pos, L")<") ||
            !flueReadNumber(text, pos, c.value, decimals, scale) || !flueExpect(text, pos, L"<(") ||
            !flueReadNumber(text, pos, c.upper, decimals, scale) || !flueExpect(text, pos, L")") || pos != text.size())
            return c;
        c.hasLower = c.hasUpper = true;
    } else {
        if (!flueReadNumber(text, pos, c.value, decimals, scale) || pos + 2 > text.size())
            return c;
        const wchar_t op = text[pos];
        double limit = 0;
        if (text[pos + 1] != L'(' || (op != L'<' && op != L'>' && op != L'='))
            return c;
        pos += 2;
        if (!flueReadNumber(text, pos, limit, decimals, scale) || !flueExpect(text, pos, L")") || pos != text.size())
            return c;
        if (op == L'>') {
            c.lower = limit;
            c.hasLower = true;
        } else {
            c.upper = limit;
            c.hasUpper = true;
            if (op == L'=')
                c.hasLower = true, c.lower = limit;
        }
    }
    // A factor of ten moves the decimal point: 0.0115 kg/s has as many digits as 11.5 g/s.
    if (scale > 0.0 && scale != 1.0)
        decimals = std::max(0, decimals - static_cast<int>(std::lround(std::log10(scale))));
    c.decimals = decimals;
    if (c.hasLower && c.hasUpper && c.lower == c.upper) {
        c.limitText = L"= " + FormatFixedFigure(c.upper, decimals);
        c.margin = -std::fabs(c.value - c.upper);
    } else if (c.hasLower && c.hasUpper) {
        c.limitText = FormatFixedFigure(c.lower, decimals) + L" - " + FormatFixedFigure(c.upper, decimals);
        c.margin = std::min(c.value - c.lower, c.upper - c.value);
    } else if (c.hasLower) {
        c.limitText = L"> " + FormatFixedFigure(c.lower, decimals);
        c.margin = c.value - c.lower;
    } else {
        c.limitText = L"< " + FormatFixedFigure(c.upper, decimals);
        c.margin = c.upper - c.value;
    }
    c.valid = true;
    return c;
}

const std::vector<std::wstring>& FlueCheckKeys()
{
    static const std::vector<std::wstring> keys = {L"VERPRESS", L"VERVELOC", L"VERTEMP", L"VERPRESG", L"VERPRCDF"};
    return keys;
}

FlueCheckShown FlueCheckShownFor(const std::wstring& key, const std::wstring& method)
{
    if (key == L"VERVELOC")
        return {key, L"m/s", 1.0};
    if (key == L"VERTEMP" || key == L"VERTEMPALTRO")
        return {key, L"\u00B0C", 1.0};
    // EN 13384-2: the appliance check compares the flue-gas mass flow the appliance reaches with the
    // flow its operating state needs (kg/s in the results).
    if (key == L"VERPRESG" && method.rfind(L"EN_13384-2", 0) == 0)
        return {key, L"g/s", 1000.0};
    return {key, L"Pa", 1.0};
}

std::wstring FlueCheckTextShown(const std::wstring& text, const FlueCheckShown& shown)
{
    if (shown.scale == 1.0)
        return text;
    const CheckComparison c = ParseCheckComparison(text, shown.scale);
    if (!c.valid)
        return text;
    const int d = c.decimals;
    if (c.hasLower && c.hasUpper && c.lower == c.upper)
        return FormatFixedFigure(c.value, d) + L"=(" + FormatFixedFigure(c.upper, d) + L")";
    if (c.hasLower && c.hasUpper)
        return L"(" + FormatFixedFigure(c.lower, d) + L")<" + FormatFixedFigure(c.value, d) + L"<(" + FormatFixedFigure(c.upper, d) + L")";
    if (c.hasLower)
        return FormatFixedFigure(c.value, d) + L">(" + FormatFixedFigure(c.lower, d) + L")";
    return FormatFixedFigure(c.value, d) + L"<(" + FormatFixedFigure(c.upper, d) + L")";
}

std::wstring FlueMethodOf(const Vars& results, const Vars& projectVars)
{
    return flueSetting(results, projectVars, L"METHOD_IDCALC");
}

bool FluePositivePressure(const Vars& results, const Vars& projectVars)
{
    const std::wstring method = flueSetting(results, projectVars, L"METHOD_IDCALC");
    return !method.empty() && method.back() == L'p';
}

namespace
{

// A result read without adding its name to the case (names compare as Vars::Get compares them).
const std::wstring* flueValue(const Vars& vars, const std::wstring& name)
{
    return vars.FindNoCase(name);
}

std::wstring flueText(const Vars& vars, const std::wstring& name)
{
    const std::wstring* value = flueValue(vars, name);
    return value ? *value : std::wstring();
}

// A limit as a designer writes it ("80", "0.25").
std::wstring flueLimit(double value)
{
    return FormatFloatG(static_cast<float>(value));
}

int flueAppliances(const SolarDoc& sub)
{
    int count = 0;
    for (const SolarObject* item : sub.items)
        if (item && item->object && flueText(item->object->vars.Read(), keys::kGroup) == L"PYRX_BOILER")
            ++count;
    return std::max(1, count);
}

// Every failed check of every active condition and appliance, in the order of the results.
void failedFlueChecks(const SolarDoc& sub, const Vars& P, std::vector<CaseMessage>& errors)
{
    const int appliances = flueAppliances(sub);
    const std::wstring method = FlueMethodOf(P, sub.projectVars);
    int conditions = 0;
    for (int n = 1; n < 100; ++n) {
        bool any = false;
        for (const std::wstring& key : FlueCheckKeys())
            any = any || flueValue(P, keys::kActivePrefix + key + L"_C" + std::to_wstring(n));
        if (!any)
            break;
        conditions = n;
    }
    for (int n = 1; n <= conditions; ++n) {
        for (const std::wstring& key : FlueCheckKeys()) {
            if (flueText(P, keys::kActivePrefix + key + L"_C" + std::to_wstring(n)) != L"1")
                continue;
            const FlueCheckShown shown = FlueCheckShownFor(key, method);
            const std::wstring title = TranslateText(flueText(P, keys::kStaticTxtPrefix + key));
            for (int g = 1; g <= appliances; ++g) {
                const std::wstring slot = L"_C" + std::to_wstring(n) + L"_V" + std::to_wstring(g);
                for (const std::wstring& name :
                     {key, key == L"VERTEMP" ? std::wstring(L"VERTEMPALTRO") : std::wstring()}) {
                    if (name.empty() || flueText(P, name + slot + L"_VALID") != L"0")
                        continue;
                    const CheckComparison cmp = ParseCheckComparison(flueText(P, name + slot), shown.scale);
                    const std::wstring load = flueValue(P, name + slot + L"_CARICO")
                                                  ? flueText(P, name + slot + L"_CARICO")
                                                  : flueText(P, L"STATOGEN" + slot);
                    const std::wstring value = FormatFloatG(static_cast<float>(cmp.value));
                    std::wstring text;
                    if (cmp.valid && cmp.hasUpper && cmp.value > cmp.upper)
                        text = FormatLanguageText(
                            GetLanguageString(txt::ApplianceAboveUpperLimit),
                            {title, std::to_wstring(g), load, value, shown.unit, flueLimit(cmp.upper), shown.unit});
                    else if (cmp.valid && cmp.hasLower && cmp.value < cmp.lower)
                        text = FormatLanguageText(
                            GetLanguageString(txt::ApplianceBelowLowerLimit),
                            {title, std::to_wstring(g), load, value, shown.unit, flueLimit(cmp.lower), shown.unit});
                    else
                        text = FormatLanguageText(GetLanguageString(txt::ApplianceOutsideLimits),
                                                  {title, std::to_wstring(g), load,
                                                   cmp.valid ? value : flueText(P, name + slot),
                                                   cmp.valid ? shown.unit : std::wstring()});
                    if (conditions > 1)
                        text = FormatLanguageText(GetLanguageString(txt::Condition_24643), {std::to_wstring(n), text});
                    errors.push_back({true, text});
                }
            }
        }
    }
}

} // namespace

CaseJudgement JudgeFlueCase(SolarDoc& sub, int c)
{
    return JudgeWithOwnChecks(sub, c, [&sub](const DriverLines& lines, CaseJudgement& judgement) {
        std::vector<CaseMessage> failed;
        failedFlueChecks(sub, *lines.results, failed);
        judgement.messages.insert(judgement.messages.end(), failed.begin(), failed.end());
        // The calculation's own verdict: "SI" when every check passed. Without it the case failed,
        // and says so when no check above names why (a case that did not settle).
        if (flueText(*lines.results, keys::kVerGlobale) != L"SI" && failed.empty() && lines.errors.empty())
            judgement.messages.push_back({true, GetLanguageString(txt::FlueSystemDoesNot)});
    });
}
