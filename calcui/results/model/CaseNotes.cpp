/*
 * Turns the judgement of a calculation case into the words the user reads: a list of errors and
 * warnings, a one-line status and, when nothing could be calculated, a single reason. CaseNotes
 * takes the messages from JudgeShownCase and lets CaseMachineFault swap the driver's raw line
 * about an unwritable file for a readable one. CaseNotesText and CaseNotesStatus only format such
 * a list and need no project. FailureReason takes another path: the fault of the last calculation
 * first, then the case results, then the two strings its caller passes in.
 */
#include "calcui/results/model/CaseNotes.h"

#include "calc/drivers/Discipline.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/results/model/ResultVars.h"
#include "core/LanguageText.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/texts/AndMoreMessagesOn.h"
#include "core/texts/AndOneMoreMessage.h"
#include "core/texts/CalculationFailedProgramsLog.h"
#include "core/texts/CasePassesEveryCheck.h"
#include "core/texts/Errors.h"
#include "core/texts/FileCouldNotBe.h"
#include "core/texts/Warnings.h"
#include "document/project/SolarDoc.h"

#include <algorithm>
#include <cwctype>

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
constexpr int kTextLogGivesReason = txt::CalculationFailedProgramsLog;

} // namespace

CaseJudgement JudgeShownCase(SolarDoc& doc, int moduleBit, int c)
{
    return JudgeCase(DisciplineOfModuleBit(moduleBit), doc, c);
}

std::vector<CaseNote> CaseNotes(SolarDoc& doc, int moduleBit, int c)
{
    // The range is tested before the index is used. A case without results gives the same empty
    // list as a case that passed with no message, so the list alone does not tell the two apart.
    if (c < 0 || size_t(c) >= doc.resultMaps.size() || !doc.resultMaps[size_t(c)].Find(0))
        return {};
    std::vector<CaseNote> notes = JudgeShownCase(doc, moduleBit, c).messages;
    // The driver's own words for a file it could not write give way to the cause in the program's
    // language, first.
    const MachineFault fault = CaseMachineFault(doc, c);
    // CaseMachineFault gives a cause only together with a file name. That matters here: an empty
    // name would be found in every error text and erase them all.
    if (!fault.cause.empty()) {
        notes.erase(std::remove_if(notes.begin(), notes.end(),
                                   [&](const CaseNote& n) { return n.error && n.text.find(fault.file) != std::wstring::npos; }),
                    notes.end());
        notes.insert(notes.begin(), CaseNote{true, MachineFaultNote(fault)});
    }
    return notes;
}

MachineFault ReadMachineFault(const std::wstring& fault)
{
    MachineFault out;
    if (Trim(fault).empty())
        return out;
    out.cause = WriteFailureCause(fault);
    // The file writers' words before the file: a write, or the creation of the file beside it.
    const size_t reason = fault.rfind(L": ");
    // The file name lies between the mark and the last ": ". In "cannot write a.txt: No space
    // left" the mark is 13 characters long and the last ": " is at 18, so the 5 characters from
    // 13, "a.txt", are taken. The last one is used because the file name may hold a colon itself.
    for (const std::wstring mark : {L"cannot write ", L"cannot create a file beside "}) {
        const size_t at = fault.find(mark);
        if (at != std::wstring::npos && reason != std::wstring::npos && reason > at + mark.size()) {
            out.file = fault.substr(at + mark.size(), reason - at - mark.size());
            break;
        }
    }
    return out;
}

MachineFault CaseMachineFault(SolarDoc& doc, int c)
{
    if (c < 0 || size_t(c) >= doc.resultMaps.size())
        return {};
    const Vars* P = doc.resultMaps[size_t(c)].Find(0);
    const MachineFault fault = ReadMachineFault(LastCalculationMachineFault(doc));
    if (!P || fault.cause.empty() || fault.file.empty())
        return {};
    // The fault belongs to the whole calculation, not to one case. Only a case whose own reason
    // names the file is given it; the others keep their own messages.
    const std::wstring reason = ReadText(P, keys::kCalcDriverError);
    return reason.find(fault.file) != std::wstring::npos ? fault : MachineFault();
}

std::wstring MachineFaultNote(const MachineFault& fault)
{
    return FormatLanguageString(txt::FileCouldNotBe, {UpperFirst(fault.cause), fault.file});
}

std::wstring UpperFirst(std::wstring text)
{
    if (!text.empty())
        text[0] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[0])));
    return text;
}

std::wstring CaseNotesText(const std::vector<CaseNote>& notes)
{
    if (notes.empty())
        return GetLanguageString(kTextAllPassed);
    std::wstring text;
    // A kind without notes gets no heading. Each note ends its own line, so the extra line break
    // before the second heading leaves a blank line between the two lists.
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
    // With two notes the singular text is used if the language has one; otherwise the plural text
    // gets the number left over, so four notes give 3.
    if (const std::wstring one = LanguageStringOr(kTextOneMoreNote, L""); notes.size() == 2 && !one.empty())
        return FormatLanguageText(one, {lead});
    return FormatLanguageText(GetLanguageString(kTextMoreNotes), {lead, static_cast<int>(notes.size() - 1)});
}

std::wstring FailureReason(SolarDoc& doc, const std::wstring& logReason, const std::wstring& refusal)
{
    // A fault whose wording names no file still gives its cause, as a sentence with a full stop.
    if (const MachineFault fault = ReadMachineFault(LastCalculationMachineFault(doc)); !fault.cause.empty())
        return fault.file.empty() ? UpperFirst(fault.cause) + L"." : MachineFaultNote(fault);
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
        // "ERROR - Solar : no tank" becomes "no tank". What stands before " : " goes only when it
        // is a single word, so a sentence that happens to contain " : " is kept whole.
        const size_t colon = reason.find(L" : ");
        if (colon != std::wstring::npos && reason.substr(0, colon).find(L' ') == std::wstring::npos)
            reason = reason.substr(colon + 3);
        return reason;
    }
    return GetLanguageString(kTextLogGivesReason);
}

} // namespace results
