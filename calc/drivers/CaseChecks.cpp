/*
 * Turns the stored results of one calculation case into sentences that say what is wrong with it.
 * The two judges at the end pass a callback to JudgeWithOwnChecks, and the callback appends error
 * or warning messages to the judgement. For a duct case the messages come from comparing air
 * pressures and velocities with the limits of the placed items; for an engine case they come from
 * the status, the state held for each curve and the fluid's glycol and frost data. Values are
 * looked up in the document's result maps by case index and item id, and a missing entry reads as
 * empty text or 0, which the checks mostly take as "no limit given".
 */
#include "calc/drivers/CaseChecks.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "catalogue/ClimateKeys.h"
#include "catalogue/FluidMixture.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/texts/BelowErrorLimit.h"
#include "core/texts/EngineReportsCaseAs.h"
#include "core/texts/FluidWithoutGlycolRisk.h"
#include "core/texts/FrostRiskDesignTemperature.h"
#include "core/texts/GlycolShareAbove50.h"
#include "core/texts/InCooling.h"
#include "core/texts/InHeating.h"
#include "core/texts/InletVelocityMSAbove.h"
#include "core/texts/InletVelocityMSBelow.h"
#include "core/texts/OutsideLimits.h"
#include "core/texts/ReferenceVelocityMSAbove.h"
#include "core/texts/StaticPressurePaAbove.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace
{

constexpr int kCheckHeating = txt::InHeating;
constexpr int kCheckCooling = txt::InCooling;
constexpr int kCheckDuctPressure = txt::StaticPressurePaAbove;
constexpr int kCheckDuctFastest = txt::InletVelocityMSAbove;
constexpr int kCheckDuctSlowest = txt::InletVelocityMSBelow;
constexpr int kCheckDuctComfort = txt::ReferenceVelocityMSAbove;
// Offsets 0 to 3 are added to this id to pick the sentence, so the four texts must keep
// consecutive ids in this order.
constexpr int kCheckBelowError = txt::BelowErrorLimit; // then above error, below warning, above warning
constexpr int kCheckEngineFailed = txt::EngineReportsCaseAs;
constexpr int kCheckOutsideLimits = txt::OutsideLimits;

// Results are read without adding a name to them: looking at a case never changes it.
const std::wstring* checkValue(const Vars* vars, const std::wstring& name)
{
    // A null set answers like a set that lacks the name, so the result of a failed item lookup can
    // be passed straight in.
    return vars ? vars->FindNoCase(name) : nullptr;
}

std::wstring checkText(const Vars* vars, const std::wstring& name)
{
    const std::wstring* value = checkValue(vars, name);
    return value ? *value : std::wstring();
}

// A missing value and a stored 0 look the same here, so callers test a limit with > 0 before they
// apply it.
float checkFloat(const Vars* vars, const std::wstring& name)
{
    const std::wstring* value = checkValue(vars, name);
    return value ? static_cast<float>(ReadLeadingDouble(*value)) : 0.0f;
}

// A limit as a designer writes it ("80", "0.25").
std::wstring checkLimit(double value)
{
    return FormatFloatG(static_cast<float>(value));
}

bool checkEndsWith(const std::wstring& text, const std::wstring& end)
{
    // The size test comes first because the unsigned subtraction after it would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first match in the order of the document's items wins. Items without a design object are
// passed over, since the group is read from that object.
const SolarObject* checkFirstOfGroup(const SolarDoc& doc, const wchar_t* group)
{
    for (const SolarObject* item : doc.items)
        if (item && item->object && checkText(&item->object->vars.Read(), keys::kGroup) == group)
            return item;
    return nullptr;
}

// Gives null for a null item, a case index out of range or an item without results in that case,
// so lookups can be chained without tests in between.
const Vars* checkResultOf(SolarDoc& doc, int c, const SolarObject* item)
{
    if (!item || c < 0 || size_t(c) >= doc.resultMaps.size())
        return nullptr;
    return doc.resultMaps[size_t(c)].Find(item->id);
}

} // namespace

std::wstring SayFailedCheck(const FailedCheck& check)
{
    std::vector<LanguageArg> args(check.args.begin(), check.args.end());
    return FormatLanguageText(GetLanguageString(check.textId), args);
}

std::vector<FailedCheck> FailedDuctChecks(SolarDoc& doc, int c)
{
    std::vector<FailedCheck> failed;
    if (c < 0 || size_t(c) >= doc.resultMaps.size())
        return failed;
    // Id 0 holds the values of the case as a whole; the other ids belong to placed items. Without
    // that entry there is nothing to check and the list stays empty.
    const Vars* P = doc.resultMaps[size_t(c)].Find(0);
    if (!P)
        return failed;
    const std::wstring calcType = VeltarCaseCalcType(doc, 0);
    const Vars* duct = checkResultOf(doc, c, checkFirstOfGroup(doc, L"TUBAZIONE"));
    const Vars* room = checkResultOf(doc, c, checkFirstOfGroup(doc, L"AMBIENTE"));
    const float vMax = checkFloat(duct, L"vel_Max_canale"), vMin = checkFloat(duct, L"vel_Min_canale");
    struct Side {
        bool on;
        const wchar_t* prefix;
        const wchar_t* fan;
        const wchar_t* comfort;
        int textId;
    };
    // Both sides run through the same four checks. The prefix picks the side's results in the
    // case-wide entry, while the fan and comfort names are read from the unit's and the room's own
    // results.
    const Side sides[] = {{VeltarHeating(calcType), L"RISC_", L"DP_RISC", L"VEL_COMFORT_RISC", kCheckHeating},
                          {VeltarCooling(calcType), L"RAFF_", L"DP_RAFF", L"VEL_COMFORT_RAFF", kCheckCooling}};
    for (const Side& side : sides) {
        if (!side.on)
            continue;
        const std::wstring prefix = side.prefix;
        const std::wstring where = GetLanguageString(side.textId);
        const float pressure = checkFloat(P, prefix + L"PressPs"), inlet = checkFloat(P, prefix + L"VelocIn");
        const float reference = checkFloat(P, prefix + L"VelocMaxRef");
        // The fan's pressure: that of the first unit that gives one (an air-handling unit without
        // a rating of its own does not switch the check off for the fan that feeds the duct).
        float fan = 0;
        for (const SolarObject* unit : doc.items)
            if (fan <= 0 && unit && unit->object && checkText(&unit->object->vars.Read(), keys::kGroup) == L"UTA")
                fan = checkFloat(checkResultOf(doc, c, unit), side.fan);
        const float comfort = checkFloat(room, side.comfort);
        // The comparisons are strict and use the unrounded value, so 80 against a limit of 80
        // passes, while 80.04 fails although the sentence shows it as 80.0.
        if (fan > 0 && pressure > fan)
            failed.push_back({kCheckDuctPressure, {where, FormatFixedFigure(pressure, 1), checkLimit(fan)}});
        if (vMax > 0 && inlet > vMax)
            failed.push_back({kCheckDuctFastest, {where, FormatFixedFigure(inlet, 1), checkLimit(vMax)}});
        if (vMin > 0 && inlet < vMin)
            failed.push_back({kCheckDuctSlowest, {where, FormatFixedFigure(inlet, 1), checkLimit(vMin)}});
        if (comfort > 0 && reference > comfort)
            failed.push_back({kCheckDuctComfort, {where, FormatFixedFigure(reference, 2), checkLimit(comfort)}});
    }
    return failed;
}

// The caption is the curve's own text, or its base name when that is empty, followed by the name
// and id of the item whose id ends the base name.
std::wstring EngineCurveCaption(const SolarDoc& doc, const Vars& P, const std::wstring& base)
{
    std::wstring caption = checkText(&P, base + L"_text");
    if (caption.empty())
        caption = base;
    const size_t bar = base.rfind(L'_');
    // The length counts the underscore, so at most eight digits get through and std::stoi cannot
    // overflow. For "X_12" the digits are "12" and the item looked for has id 12.
    if (bar != std::wstring::npos && bar + 1 < base.size() && IsDigits(base.substr(bar + 1)) &&
        base.size() - bar < 10) {
        const int id = std::stoi(base.substr(bar + 1));
        for (const SolarObject* item : doc.items)
            if (item && item->id == id) {
                // The item's name as the program knows it: a freshly placed item carries its
                // catalogue values on its design object.
                const Vars entry = BuildItemEntry(*item);
                const std::wstring name = checkText(&entry, keys::kName);
                if (!name.empty())
                    caption += L" \u2013 " + name + L" (" + std::to_wstring(id) + L")";
            }
    }
    return caption;
}

// Only the states ERR and WAR give a sentence; for any other state the result is false and out is
// left as it was. The sentence is sought in three steps: numeric limits, then the limit inside the
// condition text, then a general sentence quoting that condition.
bool EngineCurveVerdict(const SolarDoc& doc, const Vars& P, const std::wstring& base, CaseSentence& out)
{
    const std::wstring state = checkText(&P, base + L"_graph_lastVal_st");
    if (state != L"ERR" && state != L"WAR")
        return false;
    const bool error = state == L"ERR";
    const std::wstring caption = EngineCurveCaption(doc, P, base);
    // The last value as its row shows it (one decimal), in its row's unit.
    const double value = ReadLeadingDouble(checkText(&P, base + L"_graph_lastVal_um"));
    const std::wstring shown = FormatFixedFigure(value, 1);
    const std::wstring unit = checkText(&P, base + L"_um");
    // The limit the last value broke: the error limits for an error, the warning limits for a
    // warning, a lower one first (as the engine's driver tests them).
    const wchar_t* suffixes[4] = {L"_errMIN", L"_errMAX", L"_warMIN", L"_warMAX"};
    std::wstring text;
    // An error walks k over 0 and 1, a warning over 2 and 3; even k is a lower limit, odd k an
    // upper one. For a warning with value 85, no _warMIN and a _warMAX of 80, k = 2 is skipped and
    // k = 3 picks the "above warning" text.
    for (int k = error ? 0 : 2; k < (error ? 2 : 4) && text.empty(); ++k) {
        const std::wstring limit = Trim(checkText(&P, base + suffixes[k]));
        if (limit.empty() || !IsNumberText(limit))
            continue;
        const double bound = ReadLeadingDouble(limit);
        if (k % 2 == 0 ? value < bound : value > bound)
            text = FormatLanguageText(GetLanguageString(kCheckBelowError + k), {caption, shown, unit, limit, unit});
    }
    // A limit given as a formula: the condition the driver wrote holds its value as the check used
    // it, "<value> > (<minimum>)" or "<value> < (<maximum>)" (the relation the value should have
    // met), which is said as a sentence too.
    const std::wstring condition = checkText(&P, base + L"_graph_lastVal_cond");
    if (text.empty()) {
        // The relation is the one the value failed to meet, so " > (" means it fell below a
        // minimum. In "35 > (40)" the match is at 2 and the last bracket at 8, so the limit is the
        // two characters from 6, "40". The offset 4 is the length of the searched pattern and must
        // change with it.
        const size_t below = condition.find(L" > ("), above = condition.find(L" < (");
        const size_t at = below != std::wstring::npos ? below : above;
        const size_t close = condition.rfind(L')');
        if (at != std::wstring::npos && close != std::wstring::npos && close > at + 4) {
            const std::wstring limit = Trim(condition.substr(at + 4, close - at - 4));
            if (!limit.empty() && IsNumberText(limit))
                text = FormatLanguageText(GetLanguageString(kCheckBelowError + (error ? 0 : 2) + (at == below ? 0 : 1)),
                                          {caption, shown, unit, limit, unit});
        }
    }
    // Reached when neither source gives a numeric limit that was broken; the condition is then
    // quoted as it stands.
    if (text.empty())
        text = FormatLanguageText(GetLanguageString(kCheckOutsideLimits), {caption, shown, unit, condition});
    out = {error, text};
    return true;
}

// An engine status that is present but reads as 0, which includes text without a leading number,
// comes first as an error. A missing status adds nothing here, because JudgeEngineCase reports
// that itself. The curves follow in the order of the names in P.
std::vector<CaseSentence> EngineCaseSentences(const SolarDoc& doc, const Vars& P)
{
    std::vector<CaseSentence> out;
    if (const std::wstring* status = checkValue(&P, keys::kStatus);
        status && std::wcstol(status->c_str(), nullptr, 10) == 0)
        out.push_back({true, FormatLanguageText(GetLanguageString(kCheckEngineFailed), {*status})});
    static const std::wstring kState = L"_graph_lastVal_st";
    for (const std::wstring& name : P.names) {
        if (!checkEndsWith(name, kState) || name.rfind(L"LISTERRWAR_", 0) == 0)
            continue;
        CaseSentence sentence;
        // Cutting the ending off leaves the base name that the curve's other values share:
        // "X_12_graph_lastVal_st" gives "X_12".
        if (EngineCurveVerdict(doc, P, name.substr(0, name.size() - kState.size()), sentence))
            out.push_back(sentence);
    }
    return out;
}

float FluidGlycolPercent(const Vars& fluid)
{
    return fluid::CalculatedFraction(fluid) * 100.0f;
}

// Water freezes at 0 degrees C.
constexpr double kWaterFreezingK = 273.15;

// Without a stored freezing point a fluid free of glycol counts as water. With glycol the result
// is 0, meaning unknown, and the frost check then stays silent rather than assume a value.
double FluidFreezingK(const Vars& fluid)
{
    const double freezing = static_cast<float>(ReadLeadingDouble(checkText(&fluid, keys::kTFreezCalc)));
    if (!(freezing > 0) && !(FluidGlycolPercent(fluid) > 0))
        return kWaterFreezingK;
    return freezing > 0 ? freezing : 0.0;
}

std::wstring CelsiusText(double kelvin)
{
    // Rounded first: 273.15 K in single precision is not exactly 0 degrees C, and "-0.0" reads
    // oddly.
    const double c = std::round((kelvin - 273.15) * 10) / 10;
    // Negative zero compares equal to 0, so this replaces it with a plain 0.0 before formatting.
    return FormatFixedFigure(c == 0 ? 0.0 : c, 1);
}

// Empty text means no warning: either temperature is unknown, or the design temperature is not
// below freezing. A design of 263.15 K with a fluid freezing at 268.15 K gives a warning that
// names -10.0 and -5.0.
std::wstring FrostRiskWarning(const Vars& fluid, const Vars& building)
{
    const double design = static_cast<float>(ReadLeadingDouble(checkText(&building, keys::kProjTemp)));
    const double freezing = FluidFreezingK(fluid);
    if (!(design > 0) || !(freezing > 0) || !(design < freezing))
        return std::wstring();
    return FormatLanguageString(txt::FrostRiskDesignTemperature,
                                {checkText(&building, keys::kTown), CelsiusText(design), CelsiusText(freezing)});
}

// Only a glycol share above 50 percent is an error, and exactly 50 passes; the other two sentences
// are warnings. A fluid without glycol can get both of them, as its missing freezing point is
// taken as that of water.
std::vector<CaseSentence> FluidSentences(const Vars& fluid, const Vars& building)
{
    std::vector<CaseSentence> out;
    const float glycol = FluidGlycolPercent(fluid);
    if (glycol > 50)
        out.push_back({true, GetLanguageString(txt::GlycolShareAbove50)});
    if (glycol <= 0)
        out.push_back({false, GetLanguageString(txt::FluidWithoutGlycolRisk)});
    const std::wstring frost = FrostRiskWarning(fluid, building);
    if (!frost.empty())
        out.push_back({false, frost});
    return out;
}

// Every failed duct check is added as an error; none of them is a mere warning.
CaseJudgement JudgeDuctCase(SolarDoc& doc, int c)
{
    return JudgeWithOwnChecks(doc, c, [&doc, c](const DriverLines&, CaseJudgement& judgement) {
        for (const FailedCheck& check : FailedDuctChecks(doc, c))
            judgement.messages.push_back({true, SayFailedCheck(check)});
    });
}

CaseJudgement JudgeEngineCase(SolarDoc& doc, int c)
{
    return JudgeWithOwnChecks(doc, c, [&doc, c](const DriverLines& lines, CaseJudgement& judgement) {
        // A case without the engine's status did not run to its end: it reads as status 0.
        if (!checkValue(lines.results, keys::kStatus))
            judgement.messages.push_back({true, FormatLanguageText(GetLanguageString(kCheckEngineFailed), {L"0"})});
        for (const CaseSentence& sentence : EngineCaseSentences(doc, *lines.results))
            judgement.messages.push_back({sentence.error, sentence.text});
        // The collector loop's fluid, as the case was calculated with it, in the climate of the
        // building's town.
        const Vars* fluid = checkResultOf(doc, c, checkFirstOfGroup(doc, L"LIQUID"));
        const Vars* building = checkResultOf(doc, c, checkFirstOfGroup(doc, L"BUILDING"));
        // Without building results an empty set stands in: its design temperature reads as 0, so
        // the frost warning drops out while the glycol sentences still appear.
        if (fluid)
            for (const CaseSentence& sentence : FluidSentences(*fluid, building ? *building : Vars()))
                judgement.messages.push_back({sentence.error, sentence.text});
    });
}
