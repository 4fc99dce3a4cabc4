#pragma once
// The calculation report of one calculation case of a sub-project, written from the templates of
// a named template set.

#include "calc/drivers/ResultTexts.h"
#include "document/project/RunContext.h"

#include <string>

class ProjectInfo;
class SolarDoc;
class Vars;
struct ReportWindow;

// The module texts of the results section: RTF built from a case's results into fragments, the
// calculation drivers' own (calc/drivers/ResultTexts.h): the flue verdicts for "pyr-x" and
// "zin-do", the error and warning tables for "sim", "plant" and "equation". One left null adds
// nothing.
struct CalcReportTexts {
    int (*flueVerdicts)(Vars& results, Vars& fragments) = &BuildPyrxResultText;
    void (*errorWarningTables)(Vars& results, Vars& fragments) = &BuildErrWarTables;
};

// Writes the report of case caseIndex of sub with the template set reportName (a folder name,
// no separators). Templates are taken from AppFolder + "Data/Relaz_Calc/", or from
// "Data/" + type + "_Relaz_Calc/" when that folder exists: reportName + "/PrjRef.rtf", the
// configuration sections "sc" + configuration + ".rtf" (with "sc" + configuration + ".bmp"), one
// section per group of calculated objects (the template named by RTF_SOLAR_WIZ_CALC or
// SOLAR_WIZ_CALC; every variable one tab-separated cell per object), "ResultCalc_ACS.rtf",
// "ResultCalc_RIS.rtf", "ResultCalc_PSC.rtf" for the loads present, and "ResultCalc.rtf" with the
// module texts, the charts and the configuration pictures. The report is written where
// CalcReportPath says: the writable folder's "RelazCalc_" + reportName + ".rtf" without a project
// path; with one, the project path with ".tovra" replaced by "_" + reportName + ".rtf" (appended
// when the path holds no ".tovra", so the project file is never the report; the sub-project's name
// before the set when another sub-project of its document is reported by the same set), and the
// charts are the bitmaps named alike beside the project ("_bACS.bmp" ...). The report opens with
// one title block: with a project path the project's header (projectInfo; the code from the file
// name when it names none), without one the current document's.
// False, no file touched (an earlier report kept), for an empty or unsafe report name, a template set
// that does not exist (logged with its folder), a case that does not exist, holds no calculated
// results or whose calculation failed (its driver's error, a flue system without a calculated
// floor), a set that reads values the case does not give (a set of another module: the values
// are named), or a report file that cannot be created or written. A template set named with its
// folder ("Relaz_Calc/Fumi") is the same set; error (when given) receives why nothing was written,
// refused (when given) whether it was what was asked (the set, the case, its values) rather than
// the file that failed.
// Every section holds the pictures of the folder pictureFolder ("*.Dib", "*.emf", "*.jpeg", by
// file title): the pictures the results window made for this report; without one (null), those of
// the program folder; an empty folder name gives none. The results section takes its module texts
// from textBuilders; the drawing of a flue system and the elements its quote bills come from sub's
// services. The templates, the pictures and the catalogue the bills are priced from are context's
// (its program folder, its catalogue); without a project path the title block is that of context's
// document.
bool GeneraRelazioneCalcolo(SolarDoc& sub, const RunContext& context, unsigned caseIndex, const std::wstring& reportName,
                            const std::wstring& projectPath, ReportWindow* parentWnd, const ProjectInfo* projectInfo,
                            std::wstring* error = nullptr, bool* refused = nullptr,
                            const std::wstring* pictureFolder = nullptr,
                            const CalcReportTexts& textBuilders = CalcReportTexts());

// The folder a report is written from: setFolder (ending in '/'), or its sub-folder named by the
// program's language code in lower case ("Fumi/eng/") when the language is not Italian and that
// sub-folder holds templates.
std::wstring LanguageSetFolder(const std::wstring& setFolder);

// A template set is a name: "Name" is the folder setsFolder + "Name", and "Folder/Name" (relative
// to dataFolder, which holds setsFolder) names a set with the folder it lies in, which must be
// setsFolder or below it, and must hold at least one template (".rtf"). Every part must be a plain
// folder name (no "..", no absolute path, no
// drive). When the program's language is not Italian and the set holds a sub-folder of templates
// named by the language code in lower case ("eng"), that sub-folder is the set's folder. On
// success setFolder is the set's folder (ending in '/') and shortName its last part;
// otherwise false with error saying which set is unknown and where sets are looked for.
bool ResolveTemplateSet(const std::wstring& name, const std::wstring& dataFolder, const std::wstring& setsFolder,
                        std::wstring& setFolder, std::wstring& shortName, std::wstring& error);

// The first stored result of the case a sub-project holds in its own variables and items (a case
// document as it was read: DocumentCaseMap) that is not as its run wrote it by its discipline's
// rules (Discipline::storedResults: a result emptied, written "3,5", a verdict that is not its
// checks'), as one English sentence naming the item (or the case's own results), the key and the
// text as it stands (StoredNumberText); "" when every one is, or the discipline has no rules. An
// unattended report reads the document by it before anything prepares the document for the run
// (which would take an emptied value of an item for one its catalogue gives).
std::wstring CaseDocumentStoredResultError(const SolarDoc& sub);

// Where the report of sub by the template set reportName ("Fumi", or with its folder
// "Relaz_Calc/Fumi": its last part names the file) is written: beside the project at projectPath,
// the project's path with ".tovra" replaced by "_" + set + ".rtf" (ProjectSiblingPath); without a
// project path, the writable folder's "RelazCalc_" + set + ".rtf". When another sub-project of
// sub's document is reported by the same set (a simulation and the plant beside it), the
// sub-project's name goes before the set ("_sim_Simulazione.rtf", "_Impianto_Simulazione.rtf"), so
// that each report has a file of its own, side by side.
std::wstring CalcReportPath(const SolarDoc& sub, const std::wstring& projectPath, const std::wstring& reportName);

// A file beside the project: ProjectOutputPath (".tovra" replaced by suffix only as the file's
// extension, else suffix appended).
std::wstring ProjectSiblingPath(const std::wstring& projectPath, const std::wstring& suffix);
// The project code of a batch report: the text of projectPath between its last separator and its
// last '_'; "n.d." without a '_' (or one only at its very start), empty when the last '_' lies in
// a folder name.
std::wstring BatchProjectCode(const std::wstring& projectPath);
