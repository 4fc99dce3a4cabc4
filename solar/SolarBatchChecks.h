#pragma once
// The checks of a calculated solar plant: each case's results and the plant's design values
// against limits of good practice (collector tilt and field size, storage per collector area,
// renewable fractions, pipe drops and velocities, glycol share, pump reserve, expansion vessel,
// pressures), giving the texts of the case's errors and warnings. The unattended runs' solution
// tables read them through BatchServices::solarCaseSummary (reports/ lies below solar/), the results
// window's summary, Note tab and status line directly (calcui/results/model).

#include "calc/drivers/CaseChecks.h"
#include "calc/drivers/CaseVerdict.h"

#include <string>
#include <vector>

class SolarDoc;

// The collector model whose field of exactly two collectors is exempt from the storage check when
// the plant also has a tank of series TANK_1S_ST or TANK_1S_Stin. No shipped model bears the name.
extern const wchar_t kStorageCheckExemptModel[];

// Checks case caseIndex: both lists are emptied, then the language texts of the failed checks are
// appended in the order of the checks. 0 (lists empty) when the case has no project result, else 1.
int RiepilogoSolarBatch(SolarDoc& sub, int caseIndex, std::vector<std::wstring>& errors,
                        std::vector<std::wstring>& warnings);

// The renewable-share targets of solar case c that were not reached, with the share reached and
// the target, both in per cent (the share with two decimals): the yearly share of each load the
// plant calculates (hot water FPrimRinnacsY against the first hot-water load's frazioneF, pool
// FPrimRinnpscY against the first pool's, heating FPrimRinnrisY and overall FPrimRinnTotY against
// the first building's frazioneF and frazioneFrinn when the heating is calculated). Targets, shares
// and the heating switches are read from case c alone, as the run's result map and a case document
// read back (DocumentCaseMap) both hold it; a load the plant lacks has no target. Nothing for a
// case without results.
std::vector<FailedCheck> SolarTargetChecks(SolarDoc& sub, int c);

// Whether a solar plant's heating is calculated: a heating load, a heated building whose
// enableCalcSolar is not "FALSE", and a first collector that does not switch heating off
// (RIS_ENABLE "0").
bool SolarHeatingComputed(const SolarDoc& sub);

// Why solar case c missed a target, in the program's language, from the case alone (as the run's
// result map and a case document or an applied project read back hold it: each item's values as
// the case was calculated with them, the results under key 0), so that a field the calculation
// sized and the same field the designer applied say the same: the first share below its target
// (hot water, pool, heating; the reached share with one decimal) and the bound the field's count
// stands at, in the order the sizing meets them: the store that one collector more on each
// collector would leave below the f-chart method's range (kMethodStoreMin; the stores' volume in
// litres), the most runs a sizing may make (SIZING_RUNS, kMaxRunsPerCase), the collector model's
// MAXNUMCOLL, the roof surfaces' count (RoofCollectorCount), the most the sizing tries; a count no
// bound holds, given by the designer, is said to be the field's own. "" when every target is
// reached, the case has no results or no collector item, or a sized field stands at no bound.
std::wstring SolarTargetLimit(SolarDoc& sub, int c);

// The judge of a solar case (Discipline::judge). Errors: the driver's message or reason, every
// target not reached (SolarTargetChecks: a plant that misses the share it was designed for
// fails), the plant's checks' errors (RiepilogoSolarBatch). Warnings: the solver's warnings the
// run kept (CALC_DRIVER_WARNINGS, each with its code, SolverWarningText) in the program's language,
// why a target was missed (SolarTargetLimit), then the plant's checks' warnings, less those that
// only repeat a missed target without its figures. Results a run of an earlier version stored keep
// its warnings in its words: its reason for a missed target gives way to SolarTargetLimit's, the
// rest is kept as it was, and a line that is not one of the solver's warnings in the program's
// language adds one sentence saying whose words they are. A case without results is judged by the
// driver's lines alone; a sub-project of another type than the solar plants' gets no plant checks.
// The case is left as it was (the checks' reads add nothing to it).
CaseJudgement JudgeSolarCase(SolarDoc& sub, int c);
