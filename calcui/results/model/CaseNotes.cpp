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
#include "reports/report/CaseChecks.h"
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
constexpr int kTextShareDhw = txt::RenewableShareOfHot;
constexpr int kTextSharePool = txt::RenewableShareOfPool;
constexpr int kTextShareHeating = txt::RenewableShareOfHeating;
constexpr int kTextShareTotal = txt::OverallRenewableShareBelow;
constexpr int kTextFlueAbove = txt::ApplianceAboveUpperLimit;
constexpr int kTextFlueBelow = txt::ApplianceBelowLowerLimit;
constexpr int kTextFlueOutside = txt::ApplianceOutsideLimits;
constexpr int kTextCondition = txt::Condition_24643;
constexpr int kTextLogGivesReason = txt::CalculationFailedProgramsLog;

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

// A limit as a designer writes it ("80", "0.25").
std::wstring Limit(double value)
{
    return FormatFloatG(static_cast<float>(value));
}

void EngineNotes(SolarDoc& doc, const Vars& P, std::vector<CaseNote>& errors, std::vector<CaseNote>& warnings)
{
    for (const CaseSentence& sentence : EngineCaseSentences(doc, P))
        (sentence.error ? errors : warnings).push_back({sentence.error, sentence.text});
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
            errors.push_back({true, SayFailedCheck(check)});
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
            errors.push_back({true, SayFailedCheck(check)});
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
