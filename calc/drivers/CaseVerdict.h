#pragma once
// The verdict of one calculated case and the messages that give its reasons, made by the judge of
// the case's discipline (Discipline::judge). The results window (summary picture, Note tab,
// status line), the unattended runs' solution tables and result files and the calculation report
// all read the one judgement, so a case never passes in one place and fails in another.
//
// A case fails on any error; it passes with warnings when it has warnings only (a warning is never
// shown as a plain pass); it passes when it has neither. A case the calculation could not make
// (its entry holds the driver's reason, CALC_DRIVER_ERROR) fails with that reason.

#include <functional>
#include <string>
#include <vector>

class SolarDoc;
class Vars;
struct Discipline;

enum class Verdict { Passed, PassedWithWarnings, Failed };

struct CaseMessage {
    bool error = true; // false: a warning
    std::wstring text; // in the program's language
};

struct CaseJudgement {
    // The case holds results of the calculation (false: it has no project entry, or only the
    // driver's reason why it could not be calculated).
    bool calculated = false;
    Verdict verdict = Verdict::Failed;
    // Errors first, then warnings, each in the order the judge made them.
    std::vector<CaseMessage> messages;

    std::vector<std::wstring> Errors() const;
    std::vector<std::wstring> Warnings() const;
    bool Failed() const { return verdict == Verdict::Failed; }
};

// A discipline's judge: the judgement of case c (0-based) of sub. It reads the case's results
// without adding a name to them, and never throws for a missing case (no entry: not calculated,
// failed, no message).
using CaseJudgeFn = CaseJudgement (*)(SolarDoc& sub, int c);

// The judgement a judge starts from: whether case c was calculated, and the driver's own lines
// (its message for the designer, else its reason, as errors; CALC_DRIVER_WARNINGS as warnings,
// kept apart in driverWarnings so that a judge can place them after its own). One line a message,
// trimmed, empty lines left out.
struct DriverLines {
    const Vars* results = nullptr; // the case's project entry (null: none)
    bool calculated = false;
    std::vector<std::wstring> errors;   // the message for the designer, else the reason
    std::vector<std::wstring> reason;   // CALC_DRIVER_ERROR's own lines
    std::vector<std::wstring> warnings; // CALC_DRIVER_WARNINGS
};
DriverLines ReadDriverLines(SolarDoc& sub, int c);

// The judge of a discipline that checks nothing of its own: the driver's lines decide.
CaseJudgement JudgeByDriverLines(SolarDoc& sub, int c);
// The judgement of case c with a discipline's own checks: a case the driver could not calculate
// is judged by the driver's lines alone; a calculated one by the driver's errors, then what
// ownChecks adds (given the driver's lines, whose results are then present), then the driver's
// warnings, concluded.
CaseJudgement JudgeWithOwnChecks(SolarDoc& sub, int c,
                                 const std::function<void(const DriverLines&, CaseJudgement&)>& ownChecks);

// Puts errors before warnings (keeping the order within each), drops a message said twice in the
// same words (an error said again as a warning included), and sets the verdict from what is left
// and calculated.
void Conclude(CaseJudgement& judgement);

// The judgement of case c by the judge of discipline (by the driver's lines when it is null or
// names no judge).
CaseJudgement JudgeCase(const Discipline* discipline, SolarDoc& sub, int c);

// The lines of a multi-line text, trimmed, empty ones left out.
std::vector<std::wstring> TextLines(const std::wstring& text);

// The verdict's word in the unattended runs' solution tables and result files: "valid",
// "warning", "error".
const wchar_t* VerdictKeyword(Verdict verdict);
// The verdict in the program's language, as the windows and reports say it ("Verificato",
// "Verificato con avvisi", "Non verificato").
std::wstring VerdictWords(Verdict verdict);
