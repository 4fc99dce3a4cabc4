#include "calcui/results/model/CaseNotes.h"

#include "calc/drivers/Discipline.h"
#include "calcui/results/model/ResultLayouts.h"
#include "calcui/results/model/ResultObjects.h"
#include "calcui/results/model/ResultVars.h"
#include "catalogue/Language.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/TextIds.h"
#include "document/project/SolarDoc.h"
#include "reports/report/FlueReportTexts.h"
#include "solar/SolarBatchChecks.h"

#include <algorithm>

namespace results
{

namespace
{

// Language texts of the notes.
constexpr int kTextErrors = txt::Errors;
constexpr int kTextWarnings = txt::Warnings;
constexpr int kTextAllPassed = txt::CasePassesEveryCheck;
constexpr int kTextMoreNotes = txt::AndMoreMessagesOn;
constexpr int kTextOneMoreNote = txt::AndOneMoreMessage;
constexpr int kTextHeating = txt::InHeating;
constexpr int kTextCooling = txt::InCooling;
constexpr int kTextDuctPressure = txt::StaticPressurePaAbove;
constexpr int kTextDuctFastest = txt::InletVelocityMSAbove;
constexpr int kTextDuctSlowest = txt::InletVelocityMSBelow;
constexpr int kTextDuctComfort = txt::ReferenceVelocityMSAbove;
constexpr int kTextShareDhw = txt::RenewableShareOfHot;
constexpr int kTextSharePool = txt::RenewableShareOfPool;
constexpr int kTextShareHeating = txt::RenewableShareOfHeating;
constexpr int kTextShareTotal = txt::OverallRenewableShareBelow;
constexpr int kTextBelowError = txt::BelowErrorLimit; // then above error, below warning, above warning
constexpr int kTextEngineFailed = txt::EngineReportsCaseAs;
constexpr int kTextOutsideLimits = txt::OutsideLimits;
constexpr int kTextFlueAbove = txt::ApplianceAboveUpperLimit;
constexpr int kTextFlueBelow = txt::ApplianceBelowLowerLimit;
constexpr int kTextFlueOutside = txt::ApplianceOutsideLimits;
constexpr int kTextCondition = txt::Condition_24643;
constexpr int kTextLogGivesReason = txt::CalculationFailedProgramsLog;

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The lines of a multi-line value, trimmed, empty ones left out.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(L'\n', start);
        const std::wstring line = Trim(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (!line.empty())
            out.push_back(line);
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return out;
}

std::wstring Said(const FailedCheck& check)
{
    std::vector<LanguageArg> args(check.args.begin(), check.args.end());
    return FormatLanguageText(GetLanguageString(check.textId), args);
}

// A limit as a designer writes it ("80", "0.25").
std::wstring Limit(double value)
{
    return FormatFloatG(static_cast<float>(value));
}

// The caption of an engine curve: its own text, and for a curve of a placed item the item's name
// with its number, as the item's result tab is titled.
std::wstring CurveCaption(SolarDoc& doc, const Vars& P, const std::wstring& base)
{
    std::wstring caption = ReadText(&P, base + L"_text");
    if (caption.empty())
        caption = base;
    const size_t bar = base.rfind(L'_');
    if (bar != std::wstring::npos && bar + 1 < base.size() && IsDigits(base.substr(bar + 1)) &&
        base.size() - bar < 10) {
        const int id = std::stoi(base.substr(bar + 1));
        for (SolarObject* item : doc.items)
            if (item && item->id == id) {
                const std::wstring name = ReadText(&item->varsDbObj, keys::kName);
                if (!name.empty())
                    caption += L" \u2013 " + name + L" (" + std::to_wstring(id) + L")";
            }
    }
    return caption;
}

void EngineNotes(SolarDoc& doc, const Vars& P, std::vector<CaseNote>& errors, std::vector<CaseNote>& warnings)
{
    if (FindValue(&P, keys::kStatus) && ReadInt(&P, keys::kStatus) == 0)
        errors.push_back(
            {true, FormatLanguageText(GetLanguageString(kTextEngineFailed), {ReadText(&P, keys::kStatus)})});
    static const std::wstring kStatus = L"_graph_lastVal_st";
    for (size_t i = 0; i < P.names.size(); ++i) {
        const std::wstring& name = P.names[i];
        const std::wstring& state = P.values[i];
        if (!EndsWith(name, kStatus) || (state != L"ERR" && state != L"WAR") || name.rfind(L"LISTERRWAR_", 0) == 0)
            continue;
        const std::wstring base = name.substr(0, name.size() - kStatus.size());
        const std::wstring caption = CurveCaption(doc, P, base);
        // The last value as its row shows it (one decimal), in its row's unit.
        const double value = ReadLeadingDouble(ReadText(&P, base + L"_graph_lastVal_um"));
        const std::wstring shown = FixedText(value, 1);
        const std::wstring unit = ReadText(&P, base + L"_um");
        // The limit the last value broke: the error limits for an error, the warning limits for a
        // warning, a lower one first (as the engine's driver tests them).
        const wchar_t* suffixes[4] = {L"_errMIN", L"_errMAX", L"_warMIN", L"_warMAX"};
        std::wstring text;
        for (int k = state == L"ERR" ? 0 : 2; k < (state == L"ERR" ? 2 : 4) && text.empty(); ++k) {
            const std::wstring limit = Trim(ReadText(&P, base + suffixes[k]));
            if (limit.empty() || !IsNumberText(limit))
                continue;
            const double bound = ReadLeadingDouble(limit);
            if (k % 2 == 0 ? value < bound : value > bound)
                text = FormatLanguageText(GetLanguageString(kTextBelowError + k), {caption, shown, unit, limit, unit});
        }
        if (text.empty())
            text = FormatLanguageText(GetLanguageString(kTextOutsideLimits),
                                      {caption, shown, unit, ReadText(&P, base + L"_graph_lastVal_cond")});
        (state == L"ERR" ? errors : warnings).push_back({state == L"ERR", text});
    }
}

void FlueNotes(SolarDoc& doc, const Vars& P, std::vector<CaseNote>& errors)
{
    const int appliances = std::max(1, CountWhere(&doc, keys::kGroup, L"PYRX_BOILER"));
    const std::wstring method = FlueMethodOf(P, doc.projectVars);
    int conditions = 0;
    for (int n = 1; n < 100; ++n) {
        bool any = false;
        for (const std::wstring& key : FlueCheckKeys())
            any = any || FindValue(&P, keys::kActivePrefix + key + L"_C" + std::to_wstring(n));
        if (!any)
            break;
        conditions = n;
    }
    for (int n = 1; n <= conditions; ++n) {
        for (const std::wstring& key : FlueCheckKeys()) {
            if (ReadText(&P, keys::kActivePrefix + key + L"_C" + std::to_wstring(n)) != L"1")
                continue;
            const FlueCheckShown shown = FlueCheckShownFor(key, method);
            const std::wstring title = TranslateText(ReadText(&P, keys::kStaticTxtPrefix + key));
            for (int g = 1; g <= appliances; ++g) {
                const std::wstring slot = L"_C" + std::to_wstring(n) + L"_V" + std::to_wstring(g);
                for (const std::wstring& name : {key, key == L"VERTEMP" ? std::wstring(L"VERTEMPALTRO") : std::wstring()}) {
                    if (name.empty() || ReadText(&P, name + slot + L"_VALID") != L"0")
                        continue;
                    const CheckComparison cmp = ParseCheckComparison(ReadText(&P, name + slot), shown.scale);
                    const std::wstring load = FindValue(&P, name + slot + L"_CARICO")
                                                  ? ReadText(&P, name + slot + L"_CARICO")
                                                  : ReadText(&P, L"STATOGEN" + slot);
                    const std::wstring value = FormatFloatG(static_cast<float>(cmp.value));
                    std::wstring text;
                    if (cmp.valid && cmp.hasUpper && cmp.value > cmp.upper)
                        text = FormatLanguageText(GetLanguageString(kTextFlueAbove),
                                                  {title, std::to_wstring(g), load, value, shown.unit, Limit(cmp.upper), shown.unit});
                    else if (cmp.valid && cmp.hasLower && cmp.value < cmp.lower)
                        text = FormatLanguageText(GetLanguageString(kTextFlueBelow),
                                                  {title, std::to_wstring(g), load, value, shown.unit, Limit(cmp.lower), shown.unit});
                    else
                        text = FormatLanguageText(GetLanguageString(kTextFlueOutside),
                                                  {title, std::to_wstring(g), load, cmp.valid ? value : ReadText(&P, name + slot),
                                                   cmp.valid ? shown.unit : std::wstring()});
                    if (conditions > 1)
                        text = FormatLanguageText(GetLanguageString(kTextCondition), {std::to_wstring(n), text});
                    errors.push_back({true, text});
                }
            }
        }
    }
}

} // namespace

bool SolarHeatingComputed(SolarDoc& doc)
{
    const SolarCounts n = CountSolar(&doc);
    bool heating = n.heating > 0 && n.heatedBuildings > 0;
    if (n.collectors > 0) {
        const std::vector<SolarObject*> coll = ObjectsWhere(&doc, keys::kGroup, L"SOLARCOLL");
        if (!coll.empty() && ReadText(&coll.front()->varsDbObj, keys::kRisEnable) == L"0")
            heating = false;
    }
    return heating;
}

std::vector<FailedCheck> FailedSolarChecks(SolarDoc& doc, int c)
{
    std::vector<FailedCheck> failed;
    if (c < 0 || size_t(c) >= doc.resultMaps.size() || doc.resultMaps.empty())
        return failed;
    const Vars* P = doc.resultMaps[size_t(c)].Find(0);
    if (!P)
        return failed;
    const SolarCounts n = CountSolar(&doc);
    const bool heating = SolarHeatingComputed(doc);
    // Targets from case 0's object inputs, in per cent (none without the load).
    struct Share {
        bool present;
        const wchar_t* group;
        const wchar_t* target;
        const wchar_t* result;
        int textId;
    };
    const Share shares[] = {
        {n.dhw > 0, L"LOAD_ACS", L"frazioneF", L"FPrimRinnacsY", kTextShareDhw},
        {n.pools > 0, L"PISCINA", L"frazioneF", L"FPrimRinnpscY", kTextSharePool},
        {heating && n.heatedBuildings > 0, L"BUILDING", L"frazioneF", L"FPrimRinnrisY", kTextShareHeating},
        {heating && n.heatedBuildings > 0, L"BUILDING", L"frazioneFrinn", L"FPrimRinnTotY", kTextShareTotal},
    };
    for (const Share& share : shares) {
        if (!share.present)
            continue;
        const Vars inputs = FirstInputOfGroup(&doc, 0, share.group);
        const double target = ReadFloat(&inputs, share.target);
        const double reached = ReadFloat(P, share.result) * 100.0;
        if (reached < target)
            failed.push_back({share.textId, {FixedText(reached, 2), Limit(target)}});
    }
    return failed;
}

std::vector<FailedCheck> FailedDuctChecks(SolarDoc& doc, int c)
{
    std::vector<FailedCheck> failed;
    if (c < 0 || size_t(c) >= doc.resultMaps.size())
        return failed;
    const Vars* P = doc.resultMaps[size_t(c)].Find(0);
    if (!P)
        return failed;
    const std::wstring calcType = VeltarCaseCalcType(doc, 0);
    const std::vector<SolarObject*> units = ObjectsWhere(&doc, keys::kGroup, L"UTA");
    const Vars* duct = FirstResultOfGroup(&doc, c, L"TUBAZIONE");
    const Vars* room = FirstResultOfGroup(&doc, c, L"AMBIENTE");
    const float vMax = ReadFloat(duct, L"vel_Max_canale"), vMin = ReadFloat(duct, L"vel_Min_canale");
    struct Side {
        bool on;
        const wchar_t* prefix;
        const wchar_t* fan;
        const wchar_t* comfort;
        int textId;
    };
    const Side sides[] = {{VeltarHeating(calcType), L"RISC_", L"DP_RISC", L"VEL_COMFORT_RISC", kTextHeating},
                          {VeltarCooling(calcType), L"RAFF_", L"DP_RAFF", L"VEL_COMFORT_RAFF", kTextCooling}};
    for (const Side& side : sides) {
        if (!side.on)
            continue;
        const std::wstring prefix = side.prefix;
        const std::wstring where = GetLanguageString(side.textId);
        const float pressure = ReadFloat(P, prefix + L"PressPs"), inlet = ReadFloat(P, prefix + L"VelocIn");
        const float reference = ReadFloat(P, prefix + L"VelocMaxRef");
        // The fan's pressure: that of the first unit that gives one (an air-handling unit without
        // a rating of its own does not switch the check off for the fan that feeds the duct).
        float fan = 0;
        for (const SolarObject* unit : units)
            if (fan <= 0)
                fan = ReadFloat(ResultOf(&doc, c, unit), side.fan);
        const float comfort = ReadFloat(room, side.comfort);
        if (fan > 0 && pressure > fan)
            failed.push_back({kTextDuctPressure, {where, FixedText(pressure, 1), Limit(fan)}});
        if (vMax > 0 && inlet > vMax)
            failed.push_back({kTextDuctFastest, {where, FixedText(inlet, 1), Limit(vMax)}});
        if (vMin > 0 && inlet < vMin)
            failed.push_back({kTextDuctSlowest, {where, FixedText(inlet, 1), Limit(vMin)}});
        if (comfort > 0 && reference > comfort)
            failed.push_back({kTextDuctComfort, {where, FixedText(reference, 2), Limit(comfort)}});
    }
    return failed;
}

std::vector<CaseNote> CaseNotes(SolarDoc& doc, int moduleBit, int c)
{
    std::vector<CaseNote> errors, warnings;
    if (c < 0 || size_t(c) >= doc.resultMaps.size())
        return errors;
    const Vars* P = doc.resultMaps[size_t(c)].Find(0);
    if (!P)
        return errors;
    // What the driver could not do: its message for the designer, else its own reason.
    const std::vector<std::wstring> driverErrors = Lines(ReadText(P, keys::kCalcDriverError));
    const std::vector<std::wstring> messages = Lines(ReadText(P, keys::kCalcDriverMessage));
    for (const std::wstring& line : messages.empty() ? driverErrors : messages)
        errors.push_back({true, line});
    const Discipline* discipline = DisciplineOfModuleBit(moduleBit);
    const ResultsKind view = discipline ? discipline->resultsKind : ResultsKind::None;
    switch (view) {
    case ResultsKind::SolarPlant: {
        for (const FailedCheck& check : FailedSolarChecks(doc, c))
            errors.push_back({true, Said(check)});
        std::vector<std::wstring> solarErrors, solarWarnings;
        SolarCaseMessages(&doc, c, solarErrors, solarWarnings);
        // The driver's own lines lead both lists; they are listed above (errors) and below.
        for (const std::wstring& e : solarErrors)
            if (std::find(driverErrors.begin(), driverErrors.end(), e) == driverErrors.end() &&
                std::none_of(errors.begin(), errors.end(), [&](const CaseNote& n) { return n.text == e; }))
                errors.push_back({true, e});
        for (const std::wstring& w : solarWarnings)
            warnings.push_back({false, w});
        break;
    }
    case ResultsKind::AirDucts:
        for (const FailedCheck& check : FailedDuctChecks(doc, c))
            errors.push_back({true, Said(check)});
        break;
    case ResultsKind::EnginePlant:
        EngineNotes(doc, *P, errors, warnings);
        break;
    case ResultsKind::FlueSystem:
        FlueNotes(doc, *P, errors);
        break;
    case ResultsKind::None:
        break;
    }
    if (view != ResultsKind::SolarPlant) // the solar messages carry the driver's warnings already
        for (const std::wstring& line : Lines(ReadText(P, keys::kCalcDriverWarnings)))
            warnings.push_back({false, line});
    errors.insert(errors.end(), warnings.begin(), warnings.end());
    return errors;
}

std::wstring CaseNotesText(const std::vector<CaseNote>& notes)
{
    if (notes.empty())
        return GetLanguageString(kTextAllPassed);
    std::wstring text;
    for (bool error : {true, false}) {
        const auto count = std::count_if(notes.begin(), notes.end(), [&](const CaseNote& n) { return n.error == error; });
        if (count == 0)
            continue;
        if (!text.empty())
            text += L"\n";
        text += GetLanguageString(error ? kTextErrors : kTextWarnings) + L"\n";
        for (const CaseNote& note : notes)
            if (note.error == error)
                text += L"- " + note.text + L"\n";
    }
    return text;
}

std::wstring CaseNotesStatus(const std::vector<CaseNote>& notes)
{
    if (notes.empty())
        return L"";
    const auto first = std::find_if(notes.begin(), notes.end(), [](const CaseNote& n) { return n.error; });
    const std::wstring lead = first != notes.end() ? first->text : notes.front().text;
    if (notes.size() == 1)
        return lead;
    if (const std::wstring one = LanguageStringOr(kTextOneMoreNote, L""); notes.size() == 2 && !one.empty())
        return FormatLanguageText(one, {lead});
    return FormatLanguageText(GetLanguageString(kTextMoreNotes), {lead, static_cast<int>(notes.size() - 1)});
}

std::wstring FailureReason(SolarDoc& doc, const std::wstring& logReason, const std::wstring& refusal)
{
    for (CaseMap& map : doc.resultMaps)
        if (const Vars* P = map.Find(0)) {
            const std::wstring message = Trim(ReadText(P, keys::kCalcDriverMessage));
            if (!message.empty())
                return message;
        }
    if (doc.resultMaps.empty() && !refusal.empty())
        return refusal;
    if (doc.resultMaps.empty() && !logReason.empty()) {
        // The driver refused before it made a case: its line in the log, without the log's marks.
        std::wstring reason = Trim(logReason);
        if (reason.rfind(L"ERROR - ", 0) == 0)
            reason = reason.substr(8);
        const size_t colon = reason.find(L" : ");
        if (colon != std::wstring::npos && reason.substr(0, colon).find(L' ') == std::wstring::npos)
            reason = reason.substr(colon + 3);
        return reason;
    }
    return GetLanguageString(kTextLogGivesReason);
}

} // namespace results
