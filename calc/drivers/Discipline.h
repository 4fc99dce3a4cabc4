#pragma once
// A calculation discipline of the program (flue systems, boiler cascades, solar plants, equation
// plants, simulations, air ducts) as one record: the sub-project types it designs and their module
// bits, the unattended switches that calculate and price it, the quote rules and result tables those
// runs use, and the driver that calculates it. Each discipline registers its record where it lives
// (calc's in RegisterCalcDrivers, the solar plant's in RegisterSolarDriver); the batch runner, the
// results window, the calculation report, the quote and the drawing tools read the records and
// name no discipline themselves; each reads a case's verdict from its discipline's judge.
//
// What the type key finds on its own, by file name, needs no field: a type's own report folder
// (Data/<type>_Relaz_Calc) and the quote's print options (Data/Gui/<type>_PrintOption.xml).

#include "calc/drivers/CaseVerdict.h"
#include "calc/drivers/StoredResults.h"
#include "calc/drivers/UnattendedMode.h"

#include <optional>
#include <string>
#include <vector>

class SolarDoc;
struct RunContext;

// The calculation driver of a discipline: runs every case of the sub-project and leaves inputs and
// results in its case maps; true when every case ran. What it reads besides the sub-project (the
// catalogue, the program folder, the settings) comes from context.
using CalcDriverFn = bool (*)(SolarDoc* sub, const RunContext& context);

// Which unattended runs read a sub-project of a type from the project file (and write their
// tables under its element): none, every run whatever its switch (the report runs too), only the
// runs of its own discipline's switches, or those and the report runs ("/r ", "/f ").
enum class UnattendedReading { None, EveryRun, ItsSwitches, ItsSwitchesAndReports };

// A sub-project type of a discipline and the report set of its kind among the shared calculation
// reports (a folder of Data/Relaz_Calc; "" for none). Its key is one of core's (core/SubProjectTypes.h)
// and its module bit core's for the key (GetModuleBit), which the document reads too.
struct SubProjectType {
    std::wstring key{};       // subtype::kPyrx
    std::wstring reportSet{}; // "Fumi"
    // The results window's layout: the name of its file in Data/Gui without ".xml"
    // ("pyr-x_CalcResultGrid"); a layout of several files numbers them "<name>_0.xml", "<name>_1.xml"
    // ... "" for none (the window then takes the shared "CalcResultGrid.xml" when there is one).
    std::wstring resultLayout{};
    // The word of a sub-project of the type in the main window's title ("Pyrx").
    std::wstring titleWord{};
    UnattendedReading unattended = UnattendedReading::None;
};

// The layout of a type's results window by the name its file has: "<type>_CalcResultGrid".
inline std::wstring ResultLayoutOfType(const wchar_t* typeKey)
{
    return std::wstring(typeKey) + L"_CalcResultGrid";
}

// The quote rules of a discipline that has none of its own.
inline constexpr wchar_t kCommonQuoteRules[] = L"OFFER_DESIGN";

// The report texts of a discipline: the names (by their prefixes) of the values and table rows the
// calculation report gives a case of it and no other discipline's case, and what its reports
// report. A template set that reads those of another discipline than the case's is refused as a
// set of that one.
struct OwnReportTexts {
    std::wstring what;                  // "flue systems"
    std::vector<std::wstring> prefixes; // "FLUE_", "CHECK_" ...
};

// The kind of results the driver leaves in the case maps, and so how they are shown. The results
// window: which fills write its summary row and result grids, which curves are ticked when none
// is, which checks the case's notes list and which pictures go with a report. The calculation
// report: the sections it adds to the results.
enum class ResultsKind {
    None,        // nothing of its own: the summary stays empty, the report shows the results only
    FlueSystem,  // floors, checks and balance terms; the chart draws the rows ticked in the grids;
                 // a report needs a calculated floor and gets the checks' verdicts
    SolarPlant,  // monthly yields by use; the plant's own messages (with the driver's warnings);
                 // a report gets the yearly balance, the plant's schema and the monthly charts
    EnginePlant, // the engine's results, one set per object beside the project's; a report gets
                 // the equation plant's balance section or the simulation's results, and the
                 // tables of errors and warnings
    AirDucts,    // the heating and cooling sides' pressures and the comfort checks
};

// The chart under the results: as the view's fills set it, the twelve months as lines from zero,
// or values against values.
enum class ResultsChart { ByFills, Monthly, XY };

// The solution table an unattended calculation writes under each project element it read
// ("solutionList" + the table suffix, reports/batch/BatchSolutionTables.cpp): a summary row per
// case, whose first column is the case's verdict ("valid", "warning", "error"), and a data table per
// case. What the rest of the row and the data table hold is the discipline's kind of results.
enum class SolutionTableKind {
    Verdicts,         // the verdict alone; each data table its heading row
    SolarYields,      // collectors, tanks and the renewable shares by use; monthly yields and charts
    CascadeSelection, // the cascade chosen (or its satellites); the generators side by side
    PlantBalance,     // the heat generators and the renewable shares; the monthly energy balance
    FloorChecks,      // the verdicts and flue-gas figures of the first and the top floor
};

struct Discipline {
    // What its calculation is called in the run's messages ("flue calculation").
    std::wstring title;
    // What one of its sub-projects is called there ("flue system").
    std::wstring subProjectName;
    std::vector<SubProjectType> types;
    // The unattended switch that calculates it, and the one that prices it: each switch is declared
    // here and nowhere else (its number, its key, its line of the usage text); the command line
    // and the batch runner take it from the record.
    std::optional<UnattendedSwitch> calcSwitch;
    std::optional<UnattendedSwitch> quoteSwitch;
    // What its calculation switch writes under each project element it read, and whether it also
    // writes each case's row as the results file "<project>-CALC.json" (the flue systems).
    SolutionTableKind solutionTable = SolutionTableKind::Verdicts;
    bool calcWritesResultsFile = false;
    // A project the solar plant wizard made is calculated as the template projects that match it,
    // each rated against the others (the solar plants).
    bool calcRatesTemplates = false;
    // Its quote switch generates the design's assembly from the sub-project's configuration,
    // prices it with the common rules, draws it beside the project ("<project>-export2D.emf") and
    // writes the offer as "<project>-OFFER.json" too (the flue systems).
    bool quoteAssemblesDesign = false;
    // Its quote switch refuses a project that holds none of its sub-projects (nor its items, see
    // holdsItsItems), rather than price another design by its rules or assemble a design the
    // project does not hold (every discipline's but the common quote's, which prices what the
    // common rules price).
    bool quoteOnlyItsOwn = false;
    // The group of quote rules its quote applies. A quote by the common rules is written under the
    // element of every sub-project the run read that is priced by them too (the solar plants' and
    // the flue systems'); one by rules of its own only under the sub-project it priced.
    std::wstring quoteGroup = kCommonQuoteRules;
    // The quote window offers the export of the design as a DXF drawing.
    bool quoteExportsDxf = false;
    // The design is drawn as a 2-D drawing, the sub-project "#1524" beside it (the flue systems):
    // the DXF export writes that drawing and is refused without it, the quote's print options are
    // offered only with it, and the quote first rebuilds a drawing older than the design.
    bool designDrawing2D = false;
    // The DXF export writes the development of the ducts, from the sizes of the first
    // micro-perforated duct (else pipe) of the design, and warns of the pieces it could not lay
    // out (the air ducts).
    bool dxfOfDuctDevelopment = false;
    // The suffix of its result tables in the project ("_pyrx": "solutionList_pyrx", "offerList_pyrx").
    std::wstring tableSuffix;
    CalcDriverFn driver = nullptr;
    // The results window and the calculation wizard start the driver; a discipline whose
    // sub-projects are calculated only unattended (the cascade selection) says false.
    bool calculatesInWindows = true;
    // What the windows say, in one sentence, when asked to calculate or show the results of a
    // sub-project they do not calculate (a language text id; 0: nothing of its own).
    int notCalculatedInWindowsText = 0;
    // A sub-project of another type that this discipline's items make its own: a boiler cascade is
    // saved as a flue sub-project ("pyr-x", which the unattended run reads) holding the cascade's
    // boilers. Null: none.
    bool (*holdsItsItems)(const SolarDoc& sub) = nullptr;

    // The cells of the calculation wizard's pages that its calculation does not read: their rows
    // are not shown on its pages, so that nothing is asked that the calculation ignores (the
    // equation plant aims at no renewable share: its hot-water page offers no target).
    std::vector<std::wstring> pageCellsNotRead;

    // The results window and the calculation report (the window's layouts are its types'
    // resultLayout).
    ResultsKind resultsKind = ResultsKind::None;
    ResultsChart resultsChart = ResultsChart::ByFills;
    // The layout's files 0 and 1 are the heating and the cooling side's, each kept only for the
    // calculation types that have that side (the air ducts).
    bool resultLayoutBySide = false;
    // The layouts are filled from one variable set per object with results beside the project's,
    // each its own tab named after the object; the results of the case's curves are drawn as
    // pictures into the report's folder before a report (the engine plants).
    bool resultSetsPerObject = false;
    // The calculation report's texts of its own (disciplines whose types share a module bit share
    // them; empty: none).
    OwnReportTexts reportTexts;
    // The one judge of a case: its verdict (passed, passed with warnings, failed) and the messages
    // that give the reasons. The results window's summary and Note tab, the unattended runs'
    // solution tables and result files and the calculation report read it and decide nothing of
    // their own. A new check of the discipline goes into its judge. Null: the driver's lines decide
    // (JudgeByDriverLines).
    CaseJudgeFn judge = nullptr;
    // The rules of what its calculation stores in a case (calc/drivers/StoredResults.h): the
    // calculation report reads every stored value of the case by them before it prints a word, and
    // refuses a case document whose results are not as its run wrote them. Null: none of its own.
    StoredResultRule storedResults = nullptr;
};

// Adds a discipline; a record with the same title takes the place of the one registered before, so
// registering again changes nothing.
void RegisterDiscipline(const Discipline& discipline);

// The registered disciplines, in registration order (tests replace a driver here and restore the
// whole list afterwards).
std::vector<Discipline>& Disciplines();

// The discipline that the unattended mode calculates or prices (null for the report modes and for a
// mode no registered discipline claims).
const Discipline* DisciplineOfMode(UnattendedMode mode);

// Every switch of the command line, by mode number: the report switches and the switches of the
// registered disciplines. A mode no switch has is unknown to the command line and the runner.
std::vector<UnattendedSwitch> UnattendedSwitches();

// The switch of a mode (none for a mode no switch has), and its key ("" then).
std::optional<UnattendedSwitch> SwitchOfMode(UnattendedMode mode);
std::wstring BatchSwitchKey(UnattendedMode mode);
// A switch as the user types it, a whole argument: its key without the blank that ends "/c " and the
// like ("/c"); of a mode, "" for a mode no switch has.
std::wstring SwitchWord(const UnattendedSwitch& s);
std::wstring BatchSwitchWord(UnattendedMode mode);

// Whether the mode is a discipline's calculation switch, or its quote switch.
bool IsCalcMode(UnattendedMode mode);
bool IsQuoteMode(UnattendedMode mode);

// The discipline of a sub-project type key (exact, case-sensitive; null when none claims it), and
// the type's own entry in it.
const Discipline* DisciplineOfType(const std::wstring& typeKey);
const SubProjectType* SubProjectTypeOf(const std::wstring& typeKey);

// The discipline a sub-project is calculated by: the one whose items it holds (holdsItsItems),
// else its type's (null when none claims it).
const Discipline* DisciplineOfSubProject(const SolarDoc& sub);

// The first discipline with a type of the module bit (GetModuleBit; null when none has one). Types
// that share a bit (the simulations' and the equation plants') share the results window's fields.
const Discipline* DisciplineOfModuleBit(int moduleBit);

// Whether an unattended run of the mode reads a sub-project of the type (its type's `unattended`).
bool ModeReadsType(UnattendedMode mode, const std::wstring& typeKey);

// The types every unattended run reads, in the order of the switch numbers of their disciplines'
// calculations, and those the mode reads that not every run does (its discipline's, and for a
// report mode those read by the reports too; registration order).
std::vector<std::wstring> TypesEveryRunReads();
std::vector<std::wstring> TypesOnlyTheModeReads(UnattendedMode mode);

// Whether a sub-project of the type is one of the discipline's.
bool DisciplineClaims(const Discipline& discipline, const std::wstring& typeKey);

// The suffix of the result tables an unattended mode writes ("" when its discipline has none, or
// for a mode no discipline claims).
std::wstring TableSuffixOfMode(UnattendedMode mode);
