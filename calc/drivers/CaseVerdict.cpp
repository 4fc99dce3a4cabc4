/*
 * Turns the text a driver left in a case's project entry into a verdict with its reasons.
 * ReadDriverLines splits the stored reason, message and warnings into lines; the judges turn these
 * into messages, with a discipline's own checks in between where it has some; Conclude then orders
 * the messages and derives the verdict. Conclude has to come last: a new judgement stands at
 * Failed until it runs, and a message added later would not count.
 */
#include "calc/drivers/CaseVerdict.h"

#include "calc/drivers/Discipline.h"
#include "core/LanguageText.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/texts/NotVerified.h"
#include "core/texts/Verified.h"
#include "core/texts/VerifiedWithWarnings.h"
#include "document/project/SolarDoc.h"

#include <algorithm>

namespace
{

// A result read without adding its name to the case (names compare as Vars::Get compares them).
std::wstring verdictText(const Vars* vars, const wchar_t* name)
{
    // An absent name, an empty value and a null set give the same empty text, so callers cannot
    // tell them apart.
    const std::wstring* value = vars ? vars->FindNoCase(name) : nullptr;
    return value ? *value : std::wstring();
}

std::vector<std::wstring> messagesOf(const CaseJudgement& judgement, bool errors)
{
    std::vector<std::wstring> out;
    for (const CaseMessage& message : judgement.messages)
        if (message.error == errors)
            out.push_back(message.text);
    return out;
}

} // namespace

std::vector<std::wstring> CaseJudgement::Errors() const
{
    return messagesOf(*this, true);
}

std::vector<std::wstring> CaseJudgement::Warnings() const
{
    return messagesOf(*this, false);
}

std::vector<std::wstring> TextLines(const std::wstring& text)
{
    std::vector<std::wstring> out;
    size_t start = 0;
    // The bound includes text.size(), where substr is still valid: a text ending in a newline
    // makes one last pass with an empty line, which is dropped.
    while (start <= text.size()) {
        const size_t end = text.find(L'\n', start);
        const std::wstring line =
            Trim(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (!line.empty())
            out.push_back(line);
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return out;
}

DriverLines ReadDriverLines(SolarDoc& sub, int c)
{
    DriverLines lines;
    if (c < 0 || static_cast<size_t>(c) >= sub.resultMaps.size())
        return lines;
    lines.results = sub.resultMaps[static_cast<size_t>(c)].Find(0);
    if (!lines.results)
        return lines;
    lines.reason = TextLines(verdictText(lines.results, keys::kCalcDriverError));
    // Decided on the raw text, not on the split lines: a reason of blanks alone yields no line but
    // still marks the case as not calculated, so it can fail without a message.
    lines.calculated = verdictText(lines.results, keys::kCalcDriverError).empty();
    const std::vector<std::wstring> message = TextLines(verdictText(lines.results, keys::kCalcDriverMessage));
    // The message replaces the reason rather than joining it. It counts without a reason too, so a
    // calculated case with a message still fails.
    lines.errors = message.empty() ? lines.reason : message;
    lines.warnings = TextLines(verdictText(lines.results, keys::kCalcDriverWarnings));
    return lines;
}

void Conclude(CaseJudgement& judgement)
{
    // Taking the errors first also settles duplicates: warning "A", error "A" and warning "B"
    // become error "A" and warning "B", and the case fails. Messages with empty text skip the
    // duplicate test and are all kept.
    std::vector<CaseMessage> ordered;
    for (bool errors : {true, false})
        for (const CaseMessage& message : judgement.messages)
            if (message.error == errors &&
                (message.text.empty() || std::none_of(ordered.begin(), ordered.end(),
                                                      [&](const CaseMessage& m) { return m.text == message.text; })))
                ordered.push_back(message);
    judgement.messages = std::move(ordered);
    const bool errors =
        std::any_of(judgement.messages.begin(), judgement.messages.end(), [](const CaseMessage& m) { return m.error; });
    if (!judgement.calculated || errors)
        judgement.verdict = Verdict::Failed;
    else if (!judgement.messages.empty())
        judgement.verdict = Verdict::PassedWithWarnings;
    else
        judgement.verdict = Verdict::Passed;
}

CaseJudgement JudgeByDriverLines(SolarDoc& sub, int c)
{
    const DriverLines lines = ReadDriverLines(sub, c);
    CaseJudgement judgement;
    judgement.calculated = lines.calculated;
    for (const std::wstring& e : lines.errors)
        judgement.messages.push_back({true, e});
    for (const std::wstring& w : lines.warnings)
        judgement.messages.push_back({false, w});
    Conclude(judgement);
    return judgement;
}

CaseJudgement JudgeWithOwnChecks(SolarDoc& sub, int c,
                                 const std::function<void(const DriverLines&, CaseJudgement&)>& ownChecks)
{
    const DriverLines lines = ReadDriverLines(sub, c);
    // A case without a project entry leaves here, so ownChecks can use lines.results without a
    // null test.
    if (!lines.calculated)
        return JudgeByDriverLines(sub, c);
    CaseJudgement judgement;
    judgement.calculated = true;
    for (const std::wstring& e : lines.errors)
        judgement.messages.push_back({true, e});
    ownChecks(lines, judgement);
    for (const std::wstring& w : lines.warnings)
        judgement.messages.push_back({false, w});
    Conclude(judgement);
    return judgement;
}

CaseJudgement JudgeCase(const Discipline* discipline, SolarDoc& sub, int c)
{
    if (discipline && discipline->judge)
        return discipline->judge(sub, c);
    return JudgeByDriverLines(sub, c);
}

const wchar_t* VerdictKeyword(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed:
        return L"valid";
    case Verdict::PassedWithWarnings:
        return L"warning";
    // Failed shares the last return with a value outside the enumeration, so what is not known to
    // pass reads as an error.
    case Verdict::Failed:
        break;
    }
    return L"error";
}

std::wstring VerdictWords(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed:
        return GetLanguageString(txt::Verified);
    case Verdict::PassedWithWarnings:
        return GetLanguageString(txt::VerifiedWithWarnings);
    case Verdict::Failed:
        break;
    }
    return GetLanguageString(txt::NotVerified);
}
