#pragma once
// Why a case failed or was warned, as the results window says it: every check the case failed
// with its value and its limit, every warning of the driver, the solver or the engine, in the
// program's language. The summary's verdict and the notes come from the same checks, so a red
// cross never stands without its reason.

#include "reports/report/CaseChecks.h"

#include <string>
#include <vector>

class SolarDoc;

namespace results
{

struct CaseNote {
    bool error = true; // false: a warning
    std::wstring text;
};

// The renewable-share checks of solar case c that failed: the yearly share of each load (hot
// water, pool, heating, overall) against the target its load gives, both in per cent. The
// targets are read from case 0's inputs; a share without a load has no target.
std::vector<FailedCheck> FailedSolarChecks(SolarDoc& doc, int c);
// Whether a solar plant's heating is calculated: a heating load and a heated building, and a
// first collector that does not switch heating off (RIS_ENABLE "0").
bool SolarHeatingComputed(SolarDoc& doc);

// The errors and warnings of case c of a sub-project of module bit moduleBit, in this order: what
// the driver could not do (its message for the designer, else its own reason), the failed checks
// of the module with value and limit, the module's own checks of good practice (solar), then the
// warnings of the driver, the solver or the engine. Empty for a case without results.
std::vector<CaseNote> CaseNotes(SolarDoc& doc, int moduleBit, int c);

// The notes as the Note tab lists them: a heading for the errors and one for the warnings, one
// line each ("- " first); the text that says the case passed every check when there are none.
std::wstring CaseNotesText(const std::vector<CaseNote>& notes);
// The status line under the results: the first error (else the first warning) whole, with how many
// more the Note tab lists; "" without notes.
std::wstring CaseNotesStatus(const std::vector<CaseNote>& notes);

// The reason the window gives when a calculation left nothing to show, in the program's language
// and without a path: the driver's message for the designer of the first case that holds one;
// when the driver refused before making any case, its refusal for the designer (refusal), else its
// logged reason (logReason) without the log's marks ("ERROR - ", "Solar : "); otherwise the text
// that says the log gives the reason.
std::wstring FailureReason(SolarDoc& doc, const std::wstring& logReason, const std::wstring& refusal);

} // namespace results
