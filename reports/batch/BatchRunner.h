#pragma once
// The unattended run of one project: "/c ", "/p ", "/r ", "/f ", "/cg", "/pg", "/ce", "/pe", "/pm",
// "/cc" and "/pc" (calc/drivers/UnattendedMode.h). It loads the project, does the work of the mode, writes the result
// tables into the project, the result files and the per-case documents beside it, and says whether
// the run completed.
//
// Files (P is the project file, every name P with ".tovra" replaced):
// - P_<stamp>.dump and P_<stamp>.copy from the start of the run; the copy holds the project as it
//   was. Both are deleted when the run completes and stay after a failure.
// - P itself (quote and calculation modes), P_<n>.tovra per calculation case, P-CALC.json ("/cc"),
//   P-OFFER.json and the 2-D drawing P-export2D.emf ("/pc"; also copied to "export2D.emf" in the
//   program's writable folder, core/RunFolder.h), the reports P_<set>.rtf ("/r ", "/f "; the
//   project is not saved).
// Only the final ".tovra" of P is replaced, so a folder whose name holds ".tovra" is left alone.
//
// A project path that does not end in ".tovra" is refused before any file is written: every output
// name is derived by replacing ".tovra", so the dump file would otherwise be the project itself.
// A relative path is taken under the program folder; an absolute path as it is.

#include "calc/drivers/UnattendedMode.h"
#include "document/project/DocumentServices.h"
#include "document/project/RunContext.h"
#include "reports/batch/BatchServices.h"

#include <string>
#include <vector>

class SolarDoc;

// Runs mode on the project. pathArgument is the template set name of "/r " and "/f ". services are
// what the run calls above the reports, documents what the sub-projects it reads call above the
// document (their models, the 2-D drawing of "/pc" and the reports, the elements a flue report
// bills), context what the work reads (the catalogue, the program folder a relative project path,
// the templates and the report sets are taken from, the settings).
// Returns 1 when the run completed and every step it depends on succeeded; 0 when it failed (a
// line on standard error and in the log says why; dump and copy stay beside the project).
int EseguiBatch(const std::wstring& projectPath, UnattendedMode mode, const std::wstring& pathArgument,
                const BatchServices& services, const DocumentServices& documents, const RunContext& context);

// The project file P of a project path: appFolder + path for a relative path, else the path.
std::wstring BatchProjectFile(const std::wstring& appFolder, const std::wstring& projectPath);

// The template ranking of a solar template run, for each template's result maps: TOTAL_PRICE_RATING
// (sum of PRICE_RATING over every entry), COEFF_RATING = QsRY / sum (0 when sum is not above 0) and
// COEFF_RATING_10 = COEFF_RATING / largest x 10 (10 when the largest is not above 0), written into
// each case's project variables.
void RateTemplates(const std::vector<SolarDoc*>& templates);
