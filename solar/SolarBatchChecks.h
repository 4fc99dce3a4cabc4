#pragma once
// The checks of a calculated solar plant: each case's results and the plant's design values
// against limits of good practice (collector tilt and field size, storage per collector area,
// renewable fractions, pipe drops and velocities, glycol share, pump reserve, expansion vessel,
// pressures), giving the texts of the case's errors and warnings. The unattended runs' solution
// tables read them through BatchServices::solarCaseSummary (reports/ lies below solar/), the results
// window's summary, Note tab and status line directly (calcui/results/model).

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

// The verdict texts of case c for the unattended runs' solution tables, for every module: the
// driver's own lines (CALC_DRIVER_ERROR, CALC_DRIVER_WARNINGS of the case, one text per line),
// followed for a solar sub-project by the checks above.
void SolarCaseMessages(SolarDoc* sub, int c, std::vector<std::wstring>& errors, std::vector<std::wstring>& warnings);
