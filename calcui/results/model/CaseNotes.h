#pragma once
// Why a case failed or was warned, as the results window says it: the judgement of the case's
// discipline (Discipline::judge), every failed check with its value and its limit and every
// warning of the driver, the solver or the engine, in the program's language. The summary's
// verdict and the notes come from the same judgement, the one the unattended runs and the report
// read, so a red cross never stands without its reason.

#include "calc/drivers/CaseVerdict.h"

#include <string>
#include <vector>

class SolarDoc;

namespace results
{

using CaseNote = CaseMessage;

// The judgement of case c of a sub-project of module bit moduleBit by its discipline's judge
// (DisciplineOfModuleBit; the driver's lines for a bit no discipline has).
CaseJudgement JudgeShownCase(SolarDoc& doc, int moduleBit, int c);

// The errors and warnings of case c, errors first: the judgement's messages. Empty for a case
// without results.
std::vector<CaseNote> CaseNotes(SolarDoc& doc, int moduleBit, int c);

// The notes as the Note tab lists them: a heading for the errors and one for the warnings, one
// line each ("- " first); the text that says the case passed every check when there are none.
std::wstring CaseNotesText(const std::vector<CaseNote>& notes);
// The status line under the results: the first error (else the first warning) whole, with how many
// more the Note tab lists; "" without notes.
std::wstring CaseNotesStatus(const std::vector<CaseNote>& notes);

// A case the last window calculation could not calculate because the machine could not write one
// of its files (a full disk, a read-only disk): the cause in the program's language ("il disco è
// pieno", WriteFailureCause) and the file. Both empty for any other case.
struct MachineFault {
    std::wstring cause;
    std::wstring file;
};
// The fault as ReportSideFileFault words it ("<what>: cannot write <file>: <the system's reason>",
// or "cannot create a file beside <file>: ..."), read apart; an empty cause for an empty text.
MachineFault ReadMachineFault(const std::wstring& fault);
// The fault of case c of doc: the last calculation of doc met a fault of the machine
// (LastCalculationMachineFault) and the case's reason names the file that fault could not write.
MachineFault CaseMachineFault(SolarDoc& doc, int c);
// The note of such a case, the cause first: "Il disco è pieno: il file ... non si è potuto scrivere,
// e il caso non è calcolato."
std::wstring MachineFaultNote(const MachineFault& fault);
// text with its first letter a capital, as a sentence begins.
std::wstring UpperFirst(std::wstring text);

// The reason the window gives when a calculation left nothing to show, in the program's language
// and without a path: the driver's message for the designer of the first case that holds one;
// when the driver refused before making any case, its refusal for the designer (refusal), else its
// logged reason (logReason) without the log's marks ("ERROR - ", "Solar : "); otherwise the text
// that says the log gives the reason. A fault of the machine the calculation met (a full disk) comes
// before all of these, as its cause first (MachineFaultNote).
std::wstring FailureReason(SolarDoc& doc, const std::wstring& logReason, const std::wstring& refusal);

} // namespace results
