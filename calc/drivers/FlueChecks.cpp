/*
 * Reads the text results of a flue calculation, judges a case by them and tests whether stored
 * results are ones the calculation could have written. ParseCheckComparison is the common base: it
 * turns a text such as "5.2<(108.0)" into numbers, a limit text and a margin. JudgeFlueCase builds
 * result names out of check, load case and appliance ("VERPRESS_C1_V2") and turns failed verdicts
 * into messages. FlueStoredResultFault goes the opposite way: it takes a stored name apart and
 * hands the value to the rule for that kind of name. No state is kept between calls apart from the
 * constant list of check keys, whose order is also the order of the messages.
 */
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
    // The scan runs on a copy of the position, so pos, value and decimals stay as they were when
    // no number is found.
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
    // A sign alone or a point alone is no number, while ".5" and "5." both pass.
    if (end == digitsStart || (end == digitsStart + 1 && point))
        return false;
    // Only the scanned characters go to wcstod, which would otherwise also take an exponent: of
    // "5e3" this reads 5 and leaves pos on the "e".
    value = std::wcstod(text.substr(pos, end - pos).c_str(), nullptr) * scale;
    // The highest count over all calls for one comparison wins, so value and limit are later
    // written alike: "5.2<(108.05)" gives 2 decimals for both.
    decimals = std::max(decimals, places);
    pos = end;
    return true;
}

bool flueExpect(const std::wstring& text, size_t& pos, const wchar_t* what)
{
    const size_t n = std::wcslen(what);
    // A text that ends too early compares as unequal, so no separate length test is needed. pos
    // moves only on a match.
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
    // An empty result counts as not given and falls through to the project's variable. A name
    // found in neither gives an empty text.
    if (value && !value->empty())
        return *value;
    const std::wstring* project = projectVars.FindNoCase(key);
    return project ? *project : std::wstring();
}

} // namespace

CheckComparison ParseCheckComparison(const std::wstring& text, double scale)
{
    // valid is raised only in the last step. The early returns can leave some of the other fields
    // already filled, so callers must test valid before they use a number.
    CheckComparison c;
    size_t pos = 0;
    int decimals = 0;
    if (text.empty())
        return c;
    if (text[0] == L'(') {
        // (lo)<v<(hi)
        pos = 1;
        // The operands run strictly from left to right, each moving pos for the next, and the
        // first mismatch ends the chain. The test of pos against the size refuses anything after
        // the last bracket. "(5)<7.5<(10)" gives lower 5, value 7.5 and upper 10.
        if (!flueReadNumber(text, pos, c.lower, decimals, scale) || !flueExpect(text, pos, L")<") ||
            !flueReadNumber(text, pos, c.value, decimals, scale) || !flueExpect(text, pos, L"<(") ||
            !flueReadNumber(text, pos, c.upper, decimals, scale) || !flueExpect(text, pos, L")") || pos != text.size())
            return c;
        c.hasLower = c.hasUpper = true;
    } else {
        // At least two characters must follow the value, because the operator and the opening
        // bracket are read by index just below. "5.2" alone ends here.
        if (!flueReadNumber(text, pos, c.value, decimals, scale) || pos + 2 > text.size())
            return c;
        const wchar_t op = text[pos];
        double limit = 0;
        if (text[pos + 1] != L'(' || (op != L'<' && op != L'>' && op != L'='))
            return c;
        pos += 2;
        if (!flueReadNumber(text, pos, limit, decimals, scale) || !flueExpect(text, pos, L")") || pos != text.size())
            return c;
        // The limit stands to the right of the operator, so ">" makes it a lower bound and "<" an
        // upper one. "=" sets both bounds to the same number, which is how an equality is
        // recognised from here on.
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
    // With a scale of 1000 the count drops by 3: the 4 decimals of "0.0115" become 1, and 2
    // decimals become 0 instead of -1.
    c.decimals = decimals;
    // Equal bounds must be tested before the general range, since both forms have the two flags
    // set. In every branch the margin is negative when the value lies beyond its limit: an
    // equality gives 0 at best, "5.2<(108.0)" gives 102.8.
    if (c.hasLower && c.hasUpper && c.lower == c.upper) {
        c.limitText = L"= " + FormatFixedFigure(c.upper, decimals);
        c.margin = -std::fabs(c.value - c.upper);
    } else if (c.hasLower && c.hasUpper) {
        c.limitText = FormatFixedFigure(c.lower, decimals) + L" - " + FormatFixedFigure(c.upper, decimals);
        // The nearer bound decides: 7 between 5 and 10 has a margin of 2, not 3.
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
    // VERTEMPALTRO is left out on purpose of the lookups below: it is handled beside VERTEMP and
    // has no switch or overall verdict of its own in the rules of this code. Adding a key here
    // extends the judge and the stored-result rules together.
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
    // Whatever key is left comes here, VERPRESG under any other method included, and keeps the
    // number as stored.
    return {key, L"Pa", 1.0};
}

std::wstring FlueCheckTextShown(const std::wstring& text, const FlueCheckShown& shown)
{
    // With a scale of 1 the text is handed back unchanged, so its digits are not rewritten. A text
    // that cannot be parsed is also shown as it stands.
    if (shown.scale == 1.0)
        return text;
    const CheckComparison c = ParseCheckComparison(text, shown.scale);
    if (!c.valid)
        return text;
    // The decimals already allow for the scale. "0.0115>(0.01)" shown in g/s has value 11.5, lower
    // bound 10 and one decimal for both.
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
    // The mode is the last letter of the method's name, a small "p". The test for an empty name
    // has to come first, as back() needs at least one character.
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
    // A missing name and an empty value look the same to the caller. Code that must tell them
    // apart uses flueValue.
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
    // The group is read from the design object's variables, not from the item's own, so an item
    // without a design object is not counted.
    for (const SolarObject* item : sub.items)
        if (item && item->object && flueText(item->object->vars.Read(), keys::kGroup) == L"PYRX_BOILER")
            ++count;
    // At least one appliance is assumed, so the results of slot _V1 are still examined when no
    // item of the group is placed.
    return std::max(1, count);
}

// Every failed check of every active condition and appliance, in the order of the results.
void failedFlueChecks(const SolarDoc& sub, const Vars& P, std::vector<CaseMessage>& errors)
{
    const int appliances = flueAppliances(sub);
    const std::wstring method = FlueMethodOf(P, sub.projectVars);
    int conditions = 0;
    // Load cases are counted by the presence of an ACTIVE_ entry, whatever its value, so a case
    // with all its checks switched off still counts. The count ends at the first number without an
    // entry, so the cases must be numbered from 1 without a gap. It stops at 99 at the latest.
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
                // The temperature check has two results for each slot, its own and the one of the
                // other load. For the other checks the second name is empty and is skipped.
                for (const std::wstring& name :
                     {key, key == L"VERTEMP" ? std::wstring(L"VERTEMPALTRO") : std::wstring()}) {
                    // Only a stored "0" is a failure. A verdict of "-1" or a missing one gives no
                    // message.
                    if (name.empty() || flueText(P, name + slot + L"_VALID") != L"0")
                        continue;
                    const CheckComparison cmp = ParseCheckComparison(flueText(P, name + slot), shown.scale);
                    // The load stored with the check itself goes before the appliance's state for
                    // the slot. Its presence decides, so even an empty _CARICO is taken.
                    const std::wstring load = flueValue(P, name + slot + L"_CARICO")
                                                  ? flueText(P, name + slot + L"_CARICO")
                                                  : flueText(P, L"STATOGEN" + slot);
                    const std::wstring value = FormatFloatG(static_cast<float>(cmp.value));
                    std::wstring text;
                    // The message names the bound that was crossed, and for an equality either
                    // side can be the one. The last branch takes the failures the numbers do not
                    // show: a text that cannot be parsed, or figures that meet the limit once
                    // rounded, as in "108.0<(108.0)".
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
                    // The number of the condition is put around the message only when there are
                    // several to tell apart.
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
    // The lambda holds sub by reference, so it is good only while this call's argument lives. The
    // flue messages are gathered in a list of their own first, because the final test must know
    // whether these checks named a reason.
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

namespace
{

const wchar_t kOtherLoad[] = L"VERTEMPALTRO";

// "_C<case>_V<appliance>" at the start of rest, and what follows it in tail.
bool slotOf(const std::wstring& rest, int& caseNumber, int& appliance, std::wstring& tail)
{
    // "_C1_V2_VALID" gives load case 1, appliance 2 and the tail "_VALID". The tail is empty when
    // the name ends with the appliance's number, which marks the check's value itself.
    if (rest.rfind(L"_C", 0) != 0)
        return false;
    size_t at = 2;
    const size_t caseEnd = rest.find_first_not_of(L"0123456789", at);
    if (caseEnd == at || caseEnd == std::wstring::npos || rest.compare(caseEnd, 2, L"_V") != 0)
        return false;
    caseNumber = std::stoi(rest.substr(at, caseEnd - at));
    at = caseEnd + 2;
    size_t applianceEnd = rest.find_first_not_of(L"0123456789", at);
    if (applianceEnd == at)
        return false;
    if (applianceEnd == std::wstring::npos)
        applianceEnd = rest.size();
    appliance = std::stoi(rest.substr(at, applianceEnd - at));
    tail = rest.substr(applianceEnd);
    return true;
}

// The check whose key name starts with, and what follows it; "" when none.
std::wstring checkOf(const std::wstring& name, std::wstring& rest)
{
    // The other load's check first: its key begins as the temperature check's.
    if (name.rfind(kOtherLoad, 0) == 0) {
        rest = name.substr(std::wcslen(kOtherLoad));
        return kOtherLoad;
    }
    // No key of the list begins with another one, so the order of the search does not matter here.
    // Without a match rest is left as it was, so callers must look at the returned key before they
    // rely on it.
    for (const std::wstring& key : FlueCheckKeys())
        if (name.rfind(key, 0) == 0) {
            rest = name.substr(key.size());
            return key;
        }
    return std::wstring();
}

bool isFlueCheck(const std::wstring& key)
{
    // The other load's key is not in the list and gives false, which keeps it out of the
    // appliance's verdict and of the switch and text names.
    const std::vector<std::wstring>& keys = FlueCheckKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

PhysicalFault flueFault(PhysicalFault::Kind kind, std::wstring text)
{
    PhysicalFault f;
    f.kind = kind;
    f.text = std::move(text);
    return f;
}

PhysicalFault loadFault(const std::wstring& value)
{
    return StoredWordFault(value, {L"ON 100%", L"ON 30%", L"OFF"},
                           L"a load as the calculation writes it (ON 100%, ON 30% or OFF)");
}

PhysicalFault verdictWordFault(const std::wstring& value)
{
    // An empty verdict is a proper word here and means not passed. Whether it agrees with the
    // checks is for the callers to decide.
    if (value == L"SI" || value.empty())
        return PhysicalFault{};
    return flueFault(PhysicalFault::Kind::NotANumber,
                     L"is not a verdict as the calculation writes it (SI, or nothing when not passed)");
}

// Whether appliance's checks failed (a check's verdict _VALID of 0, the other load's aside: it
// takes no part in the appliance's verdict), whether any verdict of it is stored, and whether one
// is not a verdict at all (its own rule names it; nothing follows from it).
void applianceChecks(const Vars& entry, int appliance, bool& failed, bool& any, bool& unreadable,
                     std::wstring& failedName)
{
    failed = any = unreadable = false;
    for (size_t i = 0; i < entry.names.size(); ++i) {
        std::wstring rest, tail;
        const std::wstring key = checkOf(entry.names[i], rest);
        int c = 0, v = 0;
        // The order of the tests matters: rest belongs to this name only once checkOf has found a
        // key, and v is set only once slotOf has succeeded.
        if (!isFlueCheck(key) || !slotOf(rest, c, v, tail) || v != appliance || tail != L"_VALID")
            continue;
        any = true;
        const std::wstring& verdict = entry.values[i];
        if (verdict != L"0" && verdict != L"1" && verdict != L"-1")
            unreadable = true;
        // Only the first failed check is kept, as the one the fault text quotes.
        if (verdict == L"0" && !failed) {
            failed = true;
            failedName = entry.names[i];
        }
    }
}

// VER_GLOBALE_V<appliance>: "SI" when none of its checks failed, else nothing.
PhysicalFault applianceVerdictFault(const StoredValue& stored, int appliance)
{
    // The word is tested first, so the comparisons below have to deal with "SI" and an empty value
    // only.
    PhysicalFault f = verdictWordFault(stored.value);
    if (f.Found())
        return f;
    bool failed = false, any = false, unreadable = false;
    std::wstring failedName;
    applianceChecks(stored.entry, appliance, failed, any, unreadable, failedName);
    // With one unreadable verdict the right answer is unknown, and that verdict is reported under
    // its own name.
    if (unreadable)
        return PhysicalFault{};
    if (failed && stored.value == L"SI")
        return flueFault(PhysicalFault::Kind::Outside, L"is not the verdict of appliance " +
                                                           std::to_wstring(appliance) + L"'s checks: " + failedName +
                                                           L" = 0 failed, and the calculation writes nothing then");
    // A verdict must be stored before an empty value can be contradicted. "-1" counts as stored
    // and not failed, so verdicts of 1 and -1 call for "SI".
    if (any && !failed && stored.value.empty())
        return flueFault(PhysicalFault::Kind::Empty, L"is not the verdict of appliance " + std::to_wstring(appliance) +
                                                         L"'s checks: none failed, and the calculation writes SI then");
    return PhysicalFault{};
}

// VER_GLOBALE: "SI" when every appliance passed and no shaft failed (VER_CAVEDIO written), else
// nothing.
PhysicalFault systemVerdictFault(const StoredValue& stored)
{
    PhysicalFault f = verdictWordFault(stored.value);
    if (f.Found())
        return f;
    // The presence of the entry counts, not its value: once it is there, the appliances' verdicts
    // are not consulted and only an empty system verdict fits.
    if (stored.entry.IndexOf(keys::kVerCavedio) >= 0) {
        if (stored.value.empty())
            return PhysicalFault{};
        return flueFault(PhysicalFault::Kind::Outside,
                         L"is not the verdict of the system: a shaft failed (VER_CAVEDIO), and the calculation "
                         L"writes nothing then");
    }
    bool anyAppliance = false;
    std::wstring failedAppliance;
    for (size_t i = 0; i < stored.entry.names.size(); ++i) {
        const std::wstring& name = stored.entry.names[i];
        const std::wstring prefix = std::wstring(keys::kVerGlobale) + L"_V";
        // Only digits may follow the prefix, and at least one, so that longer names which merely
        // begin alike are not taken for an appliance's verdict.
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() ||
            name.find_first_not_of(L"0123456789", prefix.size()) != std::wstring::npos)
            continue;
        anyAppliance = true;
        // An appliance's verdict that is none: its own rule names it.
        if (!stored.entry.values[i].empty() && stored.entry.values[i] != L"SI")
            return PhysicalFault{};
        // The value can only be "SI" or empty at this point, so this finds the first appliance
        // that did not pass.
        if (stored.entry.values[i] != L"SI" && failedAppliance.empty())
            failedAppliance = name;
    }
    // Without any appliance's verdict there is nothing to hold the system's verdict against.
    if (!anyAppliance)
        return PhysicalFault{};
    if (stored.value == L"SI" && !failedAppliance.empty())
        return flueFault(PhysicalFault::Kind::Outside, L"is not the verdict of the system: " + failedAppliance +
                                                           L" did not pass, and the calculation writes nothing then");
    if (stored.value.empty() && failedAppliance.empty())
        return flueFault(PhysicalFault::Kind::Empty,
                         L"is not the verdict of the system: every appliance passed, and the calculation writes SI "
                         L"then");
    return PhysicalFault{};
}

// VER_INPRESSIONE: whether the system runs above the outside air's pressure, from each appliance's
// pressure of the first load case (VERPRESS_C1_V<k>): in the positive-pressure mode "SI" when every
// one is above 0, in natural draught "SI" when one is not. A pressure shown as 0 (rounded) or not
// stored leaves the verdict to the calculation.
PhysicalFault pressurisedFault(const StoredValue& stored)
{
    PhysicalFault f = verdictWordFault(stored.value);
    if (f.Found())
        return f;
    bool any = false, someNotAbove = false, unknown = false;
    for (size_t i = 0; i < stored.entry.names.size(); ++i) {
        std::wstring rest, tail;
        int c = 0, v = 0;
        // Only the pressure itself in load case 1 is wanted: the tail must be empty, or _VALID and
        // the other companions of the value would be parsed as pressures.
        if (checkOf(stored.entry.names[i], rest) != L"VERPRESS" || !slotOf(rest, c, v, tail) || c != 1 || !tail.empty())
            continue;
        const CheckComparison cmp = ParseCheckComparison(stored.entry.values[i]);
        if (!cmp.valid || cmp.value == 0) {
            unknown = true;
            continue;
        }
        any = true;
        someNotAbove = someNotAbove || cmp.value < 0;
    }
    // One pressure below 0 settles the question whatever the unknown ones are. So -3.1 beside a 0
    // is judged, while 5.2 beside a 0 is not, since the 0 may stand for a small negative figure.
    if (!any || (unknown && !someNotAbove))
        return PhysicalFault{};
    // The stored entry serves as both sources, so the method must be in the entry itself. If it is
    // missing, the system counts as natural draught.
    const bool positive = FluePositivePressure(stored.entry, stored.entry);
    // In the positive-pressure mode 5 and 3 call for "SI", 5 and -3 for nothing. In natural
    // draught a single -12 calls for "SI".
    const bool pressurised = positive ? !someNotAbove : someNotAbove;
    if (pressurised == (stored.value == L"SI"))
        return PhysicalFault{};
    return flueFault(stored.value.empty() ? PhysicalFault::Kind::Empty : PhysicalFault::Kind::Outside,
                     std::wstring(L"is not what the appliances' pressures of the first load case (VERPRESS_C1_V...) "
                                  L"give: the calculation writes ") +
                         (pressurised ? L"SI" : L"nothing") + L" for them");
}

// STATIC_TXT_<check>, STATIC_DESCADV_<check>: the language text of a check, "#<id>"; nothing only
// for a check no load case makes.
PhysicalFault checkTextFault(const StoredValue& stored, const std::wstring& key)
{
    const std::wstring& value = stored.value;
    // The length test refuses a "#" without a number after it.
    if (value.size() > 1 && value[0] == L'#' && value.find_first_not_of(L"0123456789", 1) == std::wstring::npos)
        return PhysicalFault{};
    if (value.empty()) {
        bool active = false;
        const std::wstring prefix = std::wstring(keys::kActivePrefix) + key + L"_C";
        // One load case with the switch at "1" is enough to require the text, so the search ends
        // there.
        for (size_t i = 0; i < stored.entry.names.size() && !active; ++i)
            active = stored.entry.names[i].rfind(prefix, 0) == 0 && stored.entry.values[i] == L"1";
        if (!active)
            return PhysicalFault{};
        return flueFault(PhysicalFault::Kind::Empty,
                         L"is empty, yet the check " + key + L" is made: the calculation writes its text (#<number>)");
    }
    return flueFault(PhysicalFault::Kind::NotANumber,
                     L"is not a text of the calculation's language table as the calculation writes it (#<number>)");
}

PhysicalFault checkSlotFault(const StoredValue& stored, const std::wstring& tail)
{
    if (tail.empty()) {
        // The check's value and its limit; nothing where it is not made for the appliance, and then
        // it has no verdict of 0 or 1.
        if (stored.value.empty()) {
            // With an empty tail the stored name is the bare slot, so adding _VALID gives the name
            // of its verdict. A missing verdict or "-1" lets the empty value stand.
            const std::wstring* verdict = stored.entry.FindNoCase(stored.name + L"_VALID");
            if (verdict && (*verdict == L"0" || *verdict == L"1"))
                return flueFault(PhysicalFault::Kind::Empty,
                                 L"is empty, yet its check has a verdict (" + stored.name + L"_VALID = " + *verdict +
                                     L"): the calculation writes the value and the limit of every check it judges");
            return PhysicalFault{};
        }
        if (ParseCheckComparison(stored.value).valid)
            return PhysicalFault{};
        return flueFault(PhysicalFault::Kind::NotANumber,
                         L"is not a check's value and limit as the calculation writes them (\"5.2<(108.0)\")");
    }
    if (tail == L"_VALID")
        return StoredWordFault(stored.value, {L"1", L"0", L"-1"},
                               L"a check's verdict as the calculation writes it (1 passed, 0 failed, -1 not made)");
    if (tail == L"_CARICO")
        return loadFault(stored.value);
    // These companions of a check must be plain numbers. A tail that no rule here knows is passed
    // without a fault.
    for (const wchar_t* term : {L"_PH", L"_PR", L"_PFV", L"_PB", L"_PL", L"_PW"})
        if (tail == term)
            return StoredNumberFault(stored.value);
    return PhysicalFault{};
}

} // namespace

PhysicalFault FlueStoredResultFault(const StoredValue& stored)
{
    const std::wstring& name = stored.name;
    // Key 0 is the project entry, which holds the checks and verdicts. In the entries of the
    // placed items only the names with these two prefixes have a rule.
    if (stored.key != 0)
        return name.rfind(L"CALC_", 0) == 0 || name.rfind(L"SEC_CALC_", 0) == 0 ? StoredNumberFault(stored.value)
                                                                                : PhysicalFault{};
    if (name == keys::kNumCasi || name == keys::kNumGenxpiano)
        return StoredCountFault(stored.value, 1);
    if (name == keys::kNumPiani)
        return StoredCountFault(stored.value, 0);
    if (name == keys::kVerGlobale)
        return systemVerdictFault(stored);
    if (name == keys::kVerInpressione)
        return pressurisedFault(stored);
    if (name == keys::kVerCavedio)
        return verdictWordFault(stored.value);
    const std::wstring applianceVerdict = std::wstring(keys::kVerGlobale) + L"_V";
    // The two tests make sure that stoi gets at least one character and nothing but digits.
    if (name.rfind(applianceVerdict, 0) == 0 && name.size() > applianceVerdict.size() &&
        name.find_first_not_of(L"0123456789", applianceVerdict.size()) == std::wstring::npos)
        return applianceVerdictFault(stored, std::stoi(name.substr(applianceVerdict.size())));
    int c = 0, v = 0;
    std::wstring rest, tail;
    // 8 is the length of "STATOGEN". The name must end after the slot, as in "STATOGEN_C1_V2".
    if (name.rfind(L"STATOGEN", 0) == 0 && slotOf(name.substr(8), c, v, tail) && tail.empty())
        return loadFault(stored.value);
    // ACTIVE_<check>_C<case>: the check is made in the load case; GLOBAL_<check>: its verdict over
    // all of them.
    for (const bool perCase : {true, false}) {
        const std::wstring prefix = perCase ? keys::kActivePrefix : keys::kGlobalPrefix;
        if (name.rfind(prefix, 0) != 0)
            continue;
        const std::wstring key = checkOf(name.substr(prefix.size()), rest);
        // More than two characters means that at least one digit follows "_C". The flag is used
        // only after the key is known to be a check, since rest may otherwise come from an earlier
        // name part.
        const bool caseSuffix = rest.size() > 2 && rest.rfind(L"_C", 0) == 0 &&
                                rest.find_first_not_of(L"0123456789", 2) == std::wstring::npos;
        // A switch needs the load case's number and an overall verdict must have nothing after its
        // key. A name that fails this goes on to the later rules.
        if (!isFlueCheck(key) || !(perCase ? caseSuffix : rest.empty()))
            continue;
        if (perCase)
            return StoredWordFault(stored.value, {L"1", L"0"},
                                   L"a switch as the calculation writes it (1 made, 0 not)");
        return StoredWordFault(stored.value, {L"1", L"0", L"-1"},
                               L"a check's verdict over every load case as the calculation writes it (1 passed, 0 "
                               L"failed, -1 not made)");
    }
    for (const wchar_t* prefix : {keys::kStaticTxtPrefix, keys::kStaticDescadvPrefix}) {
        if (name.rfind(prefix, 0) != 0)
            continue;
        // The whole remainder must be a key, so a text name with any suffix has no rule here.
        const std::wstring key = name.substr(std::wcslen(prefix));
        if (isFlueCheck(key))
            return checkTextFault(stored, key);
    }
    // What is left are the slots of the checks. Any key checkOf knows will do, so the other load's
    // values are tested here too, for example "VERTEMPALTRO_C1_V2_CARICO".
    const std::wstring key = checkOf(name, rest);
    if (!key.empty() && slotOf(rest, c, v, tail))
        return checkSlotFault(stored, tail);
    // A name without a rule is no fault, so results added to the entry later pass until a rule is
    // written for them.
    return PhysicalFault{};
}
