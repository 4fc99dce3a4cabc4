#pragma once
// The solution tables an unattended calculation run writes into each project element of type
// "solar", "equation" or "pyr-x": "boiler"/"vars" (solar runs), "solutionList" + suffix with the
// summary table "solutionName" (one row per case or template) and one "dataResult" + n table per
// case, plus the objects of "-CALC.json" for flue runs.

#include "calc/drivers/UnattendedMode.h"
#include "reports/batch/BatchResultFiles.h"
#include "reports/batch/BatchServices.h"

#include <string>
#include <vector>

class SolarDoc;
class XmlNode;

namespace batch
{

struct SolutionContext {
    UnattendedMode mode = UnattendedMode::FlueCalc; // solar, cascade, equation plant or flue calculation
    std::wstring suffix;              // TableSuffixOfMode(mode): "", "_tarq", "_hybrid", "_pyrx"
    SolarDoc* sub = nullptr;          // the sub-project
    std::vector<SolarDoc*> templates; // the rated templates (template runs only)
    bool templateRun = false;         // rows show case 0 of template i instead of case i-1 of sub
    bool ownReference = false;        // the project names its own template (template columns)
    int caseCount = 0;
    JsonResultText* calcJson = nullptr; // flue runs: receives one object per row
    const BatchServices* services = nullptr; // the run's; its per-case summary, when given
};

// The case variables (result key 0) of case c of sub; null when sub has no such case or entry.
Vars* CaseVars(SolarDoc* sub, int c);

// Errors and warnings of case c of sub: services' summary when there is one
// (BatchServices::solarCaseSummary), else the driver's own lines.
void CaseMessages(const BatchServices* services, SolarDoc* sub, int c, std::vector<std::wstring>& errors,
                  std::vector<std::wstring>& warnings);

// Writes the tables of ctx.mode under projectElement. False when an element could not be created.
// The JSON objects are added only when ctx.calcJson is set (callers set it for one element).
bool WriteSolutionTable(XmlNode* projectElement, SolutionContext& ctx);

} // namespace batch
