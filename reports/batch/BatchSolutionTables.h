#pragma once
// The solution tables an unattended calculation run writes into each project element of type
// "solar", "equation" or "pyr-x": "boiler"/"vars" (solar runs), "solutionList" + suffix with the
// summary table "solutionName" (one row per case or template) and one "dataResult" + n table per
// case, plus the objects of "-CALC.json" for flue runs. A case's verdict ("valid", "warning",
// "error") and its notes are its discipline's judge's, as the results window shows them.

#include "calc/drivers/CaseVerdict.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/UnattendedMode.h"
#include "reports/batch/BatchResultFiles.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

class SolarDoc;
class XmlNode;

namespace batch
{

// The judgements of a run's cases, each made when it is first asked for and then kept: the
// solution table and the results file of a run give the same judgement of a case, which reads
// results that do not change once the calculation stored them.
class RunJudgements
{
  public:
    // JudgeRunCase(mode, sub, c), made once.
    const CaseJudgement& Of(UnattendedMode mode, SolarDoc* sub, int c);

  private:
    std::map<std::tuple<UnattendedMode, SolarDoc*, int>, CaseJudgement> m_made;
};

struct SolutionContext {
    UnattendedMode mode = UnattendedMode::FlueCalc; // the calculation switch: its discipline judges the cases
    // What the rows and data tables hold: the solutionTable of the mode's discipline.
    SolutionTableKind table = SolutionTableKind::Verdicts;
    std::wstring suffix;              // TableSuffixOfMode(mode): "", "_tarq", "_hybrid", "_pyrx"
    SolarDoc* sub = nullptr;          // the sub-project
    std::vector<SolarDoc*> templates; // the rated templates (template runs only)
    bool templateRun = false;         // rows show case 0 of template i instead of case i-1 of sub
    bool ownReference = false;        // the project names its own template (template columns)
    int caseCount = 0;
    JsonResultText* calcJson = nullptr; // flue runs: receives one object per row
    RunJudgements* judgements = nullptr; // when set, the cases' judgements are taken from it
};

// The case variables (result key 0) of case c of sub; null when sub has no such case or entry.
Vars* CaseVars(SolarDoc* sub, int c);

// The judgement of case c of sub by the judge of the discipline mode calculates (its verdict is
// the first column of the case's row, its errors and warnings the notes of its data table).
CaseJudgement JudgeRunCase(UnattendedMode mode, SolarDoc* sub, int c);

// Writes the tables of ctx.table under projectElement. False when an element could not be created.
// The JSON objects are added only when ctx.calcJson is set (callers set it for one element).
bool WriteSolutionTable(XmlNode* projectElement, SolutionContext& ctx);

} // namespace batch
