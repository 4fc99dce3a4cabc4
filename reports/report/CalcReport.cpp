#include "reports/report/CalcReport.h"

#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/ResultTexts.h"
#include "calc/drivers/StoredResults.h"
#include "catalogue/CommonDb.h"
#include "catalogue/FluidMixture.h"
#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/RunFolder.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/TextConv.h"
#include "core/texts/ChimneyBase.h"
#include "core/texts/Chimney_24692.h"
#include "core/texts/Code.h"
#include "core/texts/ConnectingPipe.h"
#include "core/texts/Description.h"
#include "core/texts/ElementsInstalledAsOffer.h"
#include "core/texts/NoEntries.h"
#include "core/texts/Quantity.h"
#include "core/texts/Terminal.h"
#include "core/texts/TheseCatalogueElementsMake.h"
#include "core/texts/WarningCalculationUsesClimate.h"
#include "core/texts/Yes.h"
#include "document/drawing/DrawingKeys.h"
#include "document/drawing/EmfBackend.h"
#include "document/objects/Object.h"
#include "document/objects/ObjectOrders.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/InputRanges.h"
#include "document/project/ProjectHeader.h"
#include "document/project/ProjectPlace.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "platform/Platform.h"
#include "reports/quote/QuoteCompletion.h"
#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/report/DuctReport.h"
#include "reports/report/ElementLengths.h"
#include "reports/report/FlueReportTexts.h"
#include "reports/report/PlantReport.h"
#include "reports/report/ReportValues.h"
#include "reports/report/SolarPictures.h"
#include "reports/rtf/MakeRtf.h"
#include "reports/rtf/RtfPicture.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fmt/xchar.h>
#include <map>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Language text of the warning that the calculation's climate is another town's than the project's.
constexpr int kTextOtherTown = txt::WarningCalculationUsesClimate;

// The discipline whose report texts (its record's reportTexts) are another's than those of a case
// of the module bit, when the name is one of them: a set that reads them (in a value or in a table
// row) is a set of that discipline. Disciplines whose types share the case's bit share its texts;
// the solar pre-sizing, which no discipline claims, reads the solar plants' texts as its own.
const Discipline* otherDisciplineReading(const std::wstring& name, int module)
{
    if (module == MODULE_SOLAR_V)
        module = GetModuleBit(subtype::kSolar);
    for (const Discipline& discipline : Disciplines()) {
        const bool own = std::any_of(discipline.types.begin(), discipline.types.end(),
                                     [module](const SubProjectType& type) { return GetModuleBit(type.key) == module; });
        if (own)
            continue;
        for (const std::wstring& prefix : discipline.reportTexts.prefixes)
            if (name.rfind(prefix, 0) == 0)
                return &discipline;
    }
    return nullptr;
}

// The messages of a case as report lines (the program's RTF): one line each, the text that says
// there is none when there are none.
std::wstring messageLines(const std::vector<std::wstring>& lines)
{
    if (lines.empty())
        return RtfEscape(GetLanguageString(txt::NoEntries));
    std::wstring text;
    for (const std::wstring& line : lines)
        text += (text.empty() ? L"" : L"\\line ") + RtfEscape(line);
    return text;
}

// A share of the results (a fraction) in per cent with two decimals, as the results window says a
// share below its target.
std::wstring percentShare(const Vars& results, const wchar_t* name)
{
    const std::wstring* value = results.FindNoCase(name);
    return fmt::format(L"{:.2f}", (value ? ParseLeadingDouble(*value) : 0.0) * 100.0 + 0.0);
}

bool isTrue(const std::wstring& text)
{
    for (const wchar_t* word : {L"vero", L"true", L"on", L"1", L"VERO", L"TRUE", L"ON"})
        if (text == word)
            return true;
    return false;
}

// The report name becomes a folder and a file name: it must name one folder level.
bool isSafeReportName(const std::wstring& name)
{
    return !name.empty() && name.find_first_of(L"/\\") == std::wstring::npos && name != L"." && name != L"..";
}

// A template name a project carries must name a file of the template set itself: no folder, no
// way out of the set.
bool isSafeTemplateName(const std::wstring& name)
{
    return isSafeReportName(name) && name.find(L':') == std::wstring::npos;
}

// A set is a folder holding templates: any other folder (the pictures, the manufacturers) is none.
bool isSet(const std::wstring& folder)
{
    std::error_code ec;
    const fs::path native = ResolvePath(folder);
    if (!fs::is_directory(native, ec))
        return false;
    for (const auto& entry : fs::directory_iterator(native, ec))
        if (entry.path().extension() == ".rtf")
            return true;
    return false;
}

// Whether the case holds calculated values: a report of a case without them says so instead of
// printing its sections empty.
bool holdsResults(const Vars* vars)
{
    if (!vars)
        return false;
    // The values only a calculation writes: the flue library's, the solar yearly totals, the
    // equation plant's yearly energies, the simulation's series and its error and warning lists,
    // the duct's static pressure of a side.
    static const wchar_t* const kYearly[] = {L"VER_GLOBALE", L"QsY",         L"QsRY",         L"QeY",
                                             L"EnRichTotAA", L"EnRinnTotAA", L"RISC_PressPs", L"RAFF_PressPs"};
    static const std::wstring kSeries = L"_graph_lastVal_um";
    for (const std::wstring& name : vars->names) {
        // Why a calculation failed is no result of it.
        if (name == L"CALC_DRIVER_ERROR" || name == L"CALC_DRIVER_WARNINGS")
            continue;
        if (name.rfind(L"CALC_", 0) == 0 || name.rfind(L"LISTERRWAR_", 0) == 0)
            return true;
        if (name.size() > kSeries.size() && name.compare(name.size() - kSeries.size(), kSeries.size(), kSeries) == 0)
            return true;
        for (const wchar_t* yearly : kYearly)
            if (name == yearly)
                return true;
    }
    return false;
}

std::wstring today()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return fmt::format(L"{:02}/{:02}/{:04}", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
}

// The value of variable of the first placed item whose design-object variable key equals value.
std::wstring groupObjectVar(const SolarDoc& sub, const std::wstring& key, const std::wstring& value,
                            const std::wstring& variable)
{
    for (SolarObject* item : sub.items)
        if (item && item->object && item->object->vars.GetText(key) == value)
            return item->object->vars.Get(variable, L"");
    return std::wstring();
}

// The parts of a header line that are given, joined by separator: no separator stands beside a
// part that is empty.
std::wstring joinGiven(const std::vector<std::wstring>& parts, const wchar_t* separator)
{
    std::wstring line;
    for (const std::wstring& part : parts) {
        const std::wstring given = Trim(part);
        if (!given.empty())
            line += (line.empty() ? L"" : separator) + given;
    }
    return line;
}

// The client's and the building's lines of the title block from the header the report holds:
// REPORT_CLIENT "name, address town province", REPORT_BUILDING "name, address town", each with
// only the parts given; REPORT_NOTES the designer's notes of the results window (the sub-project's
// NOTE_CALC, its lines kept), "-" without any.
void setPersonLines(CMakeRtf& rtf)
{
    auto value = [&rtf](const wchar_t* name) {
        const int at = rtf.reportVars.IndexOf(name);
        return at < 0 ? std::wstring() : rtf.reportVars.values[static_cast<size_t>(at)];
    };
    rtf.SetVar(L"REPORT_CLIENT", joinGiven({value(L"CLIRAGSOC"),
                                            joinGiven({value(L"CLIIND"), value(L"CLILOC"), value(L"CLIPROV")}, L" ")},
                                           L", "));
    rtf.SetVar(L"REPORT_BUILDING",
               joinGiven({value(L"EDINAME"), joinGiven({value(L"EDIIND"), value(L"EDILOC")}, L" ")}, L", "));
    const std::wstring notes = Trim(value(L"NOTE_CALC"));
    rtf.SetVar(L"REPORT_NOTES", notes.empty() ? std::wstring(L"-") : notes);
}

// The value of a variable read ignoring case without adding it.
std::wstring valueOf(const Vars& vars, const std::wstring& name)
{
    const std::wstring* value = vars.FindNoCase(name);
    return value ? *value : std::wstring();
}

// The rows the offer of sub's flue design bills ("/pc"): its quote as the project holds it
// (edited in the quote window or not), else the quote made as "/pc" makes it: the design laid out
// from the configuration with the floors and heights of the calculated case, priced by the common
// rules with the project's own items (the appliance, the connecting pipe by the metre) beside the
// elements that take the place of its base, chimney modules and terminal. Empty when the
// sub-project names no configuration or the design cannot be made (the reason goes to the log).
// Nothing of sub changes.
VarsArray billedFlueRows(SolarDoc& sub, const RunContext& context, CaseMap& caseMap)
{
    if (!sub.quoteRows.empty())
        return sub.quoteRows;
    VarsArray rows;
    const FlueDesignElementsFn place = sub.services.flueDesignElements;
    if (!place || valueOf(sub.projectVars, L"CONF_FILE").empty())
        return rows;
    // The case's figures over the sub-project's own for the time of the making, then given back.
    const Vars projectBefore(sub.projectVars);
    std::vector<std::pair<SolarObject*, Vars>> itemsBefore;
    if (const Vars* project = caseMap.Find(0))
        sub.projectVars.Merge(*project);
    for (SolarObject* item : sub.items) {
        if (!item)
            continue;
        itemsBefore.emplace_back(item, item->varsDbObj);
        if (const Vars* results = caseMap.Find(item->id))
            item->varsDbObj.Merge(*results);
    }
    SolarDoc design(nullptr, subtype::kPyrx, L"2d", L"#1524", L"");
    design.services = sub.services;
    std::wstring why;
    if (place(&sub, &design, why, context)) {
        const std::wstring currentTable = context.db.currentTable;
        context.db.currentTable = L"objects";
        quote::GeneraPreventivo(sub, context, &design, kCommonQuoteRules);
        context.db.currentTable = currentTable;
        rows.swap(sub.quoteRows);
    } else {
        WriteLog(L"GeneraRelazioneCalcolo - the elements of the design are not listed: {}", why);
    }
    sub.quoteRows.clear();
    sub.projectVars.Assign(projectBefore);
    for (auto& [item, vars] : itemsBefore)
        item->varsDbObj.Assign(vars);
    return rows;
}

std::wstring billedRowsRtf(VarsArray& billed);

// The report's list of what the offer of a flue design bills: its rows as the printed offer writes
// them (billedRowsRtf), then the calculation's modules the design's elements make up, by their
// kind and code. "" without rows.
std::wstring billedFlueRowsRtf(VarsArray billed, const SolarDoc& sub)
{
    std::wstring rtf = billedRowsRtf(billed);
    if (rtf.empty())
        return rtf;
    // The modules the design takes the place of, as the calculation's sections name them.
    std::wstring modules;
    const std::pair<const wchar_t*, int> kinds[] = {
        {L"PYRX_BASE", txt::ChimneyBase}, {L"PYRX_CHIMNEY", txt::Chimney_24692}, {L"PYRX_TERMINAL", txt::Terminal}};
    for (const auto& [group, caption] : kinds)
        for (SolarObject* item : sub.items) {
            if (!item || !item->object || item->object->vars.GetText(keys::kGroup) != group)
                continue;
            const std::wstring code = valueOf(item->varsDbObj, L"CODE");
            modules +=
                (modules.empty() ? L"" : L", ") + GetLanguageString(caption) + (code.empty() ? L"" : L" " + code);
        }
    for (SolarObject* item : sub.items)
        if (item && item->object && item->object->vars.GetText(keys::kSolarType) == L"PYRX_CONN_PIPE" &&
            valueOf(item->varsDbObj, L"ENABLE_SPOST") == L"1") {
            const std::wstring code = valueOf(item->varsDbObj, L"CODE");
            modules += (modules.empty() ? L"" : L", ") + GetLanguageString(txt::ConnectingPipe) +
                       (code.empty() ? L"" : L" " + code);
        }
    if (modules.empty())
        return rtf;
    return rtf + L"\\pard\\plain\\sb60\\f0\\fs18\\i " +
           EscapeRtfText(FormatLanguageText(GetLanguageString(txt::TheseCatalogueElementsMake), {modules})) +
           L"\\i0\\par ";
}

// The parts the offer of a plant bills (the quote of ruleGroup, made as the offer makes it, with the
// case's results in the items): a heading and a table of code, description and quantity, each row
// written as the printed offer writes it (PrepareOfferRow), so the report and the offer describe a
// code in the same words. "" when the quote bills nothing; nothing of sub changes.
std::wstring billedPartsRtf(SolarDoc& sub, const RunContext& context, CaseMap& caseMap, const std::wstring& ruleGroup)
{
    // A plant with a quote is billed as its quote stands (edited in the quote window or not): its
    // rows are listed, not a quote made again.
    if (!sub.quoteRows.empty()) {
        VarsArray billed = sub.quoteRows;
        return billedRowsRtf(billed);
    }
    const VarsArray rowsBefore = sub.quoteRows;
    const Vars projectBefore(sub.projectVars);
    std::vector<std::pair<SolarObject*, Vars>> itemsBefore;
    for (SolarObject* item : sub.items) {
        if (!item)
            continue;
        itemsBefore.emplace_back(item, item->varsDbObj);
        if (const Vars* results = caseMap.Find(item->id))
            item->varsDbObj.Merge(*results);
    }
    const std::wstring currentTable = context.db.currentTable;
    context.db.currentTable = L"objects";
    quote::GeneraPreventivo(sub, context, nullptr, ruleGroup);
    context.db.currentTable = currentTable;
    VarsArray billed;
    billed.swap(sub.quoteRows);
    sub.quoteRows = rowsBefore;
    sub.projectVars.Assign(projectBefore);
    for (auto& [item, vars] : itemsBefore)
        item->varsDbObj.Assign(vars);
    return billedRowsRtf(billed);
}

// The rows an offer bills: a heading and a table of code, description and quantity, each row
// written as the printed offer writes it (PrepareOfferRow). "" without rows.
std::wstring billedRowsRtf(VarsArray& billed)
{
    if (billed.empty())
        return std::wstring();
    auto cell = [](const std::wstring& text) { return EscapeRtfText(text) + L"\\cell "; };
    const std::wstring row =
        L"\\trowd\\trgaph70\\trleft0\\cellx2600\\cellx8400\\cellx9638\\pard\\intbl\\plain\\f0\\fs20 ";
    std::wstring rtf = L"\\pard\\plain\\sb240\\sa120\\keepn\\f0\\fs24\\b " +
                       EscapeRtfText(GetLanguageString(txt::ElementsInstalledAsOffer)) + L"\\b0\\par ";
    rtf += row + L"\\b " + cell(GetLanguageString(txt::Code)) + cell(GetLanguageString(txt::Description)) +
           L"\\qr " + cell(GetLanguageString(txt::Quantity)) + L"\\b0\\row ";
    for (Vars& part : billed) {
        PrepareOfferRow(part);
        const std::wstring unit = part.Get(keys::kUm, L"");
        rtf += row + cell(part.Get(keys::kCode, L"")) + cell(part.Get(keys::kDesc, L"")) + L"\\qr " +
               cell(part.Get(keys::kQty, L"") + (unit.empty() ? L"" : L" " + unit)) + L"\\row ";
    }
    return rtf + L"\\pard\\plain ";
}

class CalcReportWriter
{
  public:
    CalcReportWriter(CMakeRtf& rtf, const std::wstring& folder, const std::wstring& setFolder)
        : m_rtf(rtf), m_folder(folder), m_setFolder(setFolder)
    {
    }

    // Opens a template; on success the caller fills the variables and calls finish.
    bool open(const std::wstring& path, bool warnMissing) { return m_rtf.OpenTemplate(path, warnMissing); }
    void finish()
    {
        m_rtf.WriteTemplate(false);
        m_rtf.CloseTemplate();
    }
    // A template of the set; empty (no file) for a name that is not a plain file name.
    std::wstring set(const std::wstring& name) const
    {
        return isSafeTemplateName(name) ? m_setFolder + name + L".rtf" : std::wstring();
    }
    std::wstring common(const std::wstring& name) const { return m_folder + name; }

  private:
    CMakeRtf& m_rtf;
    std::wstring m_folder;
    std::wstring m_setFolder;
};

} // namespace

std::wstring CaseDocumentStoredResultError(const SolarDoc& sub)
{
    const Discipline* discipline = DisciplineOfType(sub.typeKey);
    const StoredResultRule rules = discipline ? discipline->storedResults : nullptr;
    if (!rules)
        return std::wstring();
    const CaseMap stored = DocumentCaseMap(sub);
    return StoredNumberText(FindStoredResultFault(
        sub, stored, [rules](int key, const std::wstring& name, const std::wstring& value, const Vars& entry) {
            return rules(StoredValue{key, name, value, entry});
        }));
}

namespace
{

// Whether another sub-project of sub's document is reported by the set setName too (a simulation
// and the plant beside it, both by "Simulazione"): each report then needs a name of its own.
bool setSharedInDocument(const SolarDoc& sub, const std::wstring& setName)
{
    if (!sub.owner)
        return false;
    for (const auto& other : sub.owner->subProjects) {
        if (!other || other.get() == &sub || IsElementDesignName(other->subName))
            continue;
        const SubProjectType* type = SubProjectTypeOf(other->typeKey);
        if (type && type->reportSet == setName)
            return true;
    }
    return false;
}

// A sub-project's name as part of a file name: the characters a file name cannot hold (a folder
// separator, a control character) and blanks become '_'.
std::wstring fileNamePart(const std::wstring& name)
{
    std::wstring out;
    for (const wchar_t c : Trim(name))
        out += c == L'/' || c == L'\\' || c == L':' || c == L' ' || c < 32 ? L'_' : c;
    return out.empty() ? std::wstring(L"_") : out;
}

} // namespace

std::wstring CalcReportPath(const SolarDoc& sub, const std::wstring& projectPath, const std::wstring& reportName)
{
    const size_t slash = reportName.rfind(L'/');
    const std::wstring setName = slash == std::wstring::npos ? reportName : reportName.substr(slash + 1);
    const std::wstring part = setSharedInDocument(sub, setName) ? fileNamePart(sub.subName) + L"_" + setName : setName;
    // No project to write beside: the program's own folder for its files, never an installation
    // (core/RunFolder.h).
    return projectPath.empty() ? WritableFolder() + L"RelazCalc_" + part + L".rtf"
                               : ProjectSiblingPath(projectPath, L"_" + part + L".rtf");
}

std::wstring ProjectSiblingPath(const std::wstring& projectPath, const std::wstring& suffix)
{
    return ProjectOutputPath(projectPath, suffix);
}

std::wstring LanguageSetFolder(const std::wstring& setFolder)
{
    // A set written in another language than Italian keeps it in a sub-folder named by the
    // language code ("Fumi/eng"): a report is in the language of the program's texts.
    const std::wstring language = ToLower(LanguageCode());
    if (!language.empty() && language != L"ita" && isSafeTemplateName(language) && isSet(setFolder + language))
        return setFolder + language + L"/";
    return setFolder;
}

bool ResolveTemplateSet(const std::wstring& name, const std::wstring& dataFolder, const std::wstring& setsFolder,
                        std::wstring& setFolder, std::wstring& shortName, std::wstring& error)
{
    error = L"the template set \"" + name + L"\" is unknown: sets are looked for in " + setsFolder;
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find(L'/', start);
        parts.push_back(name.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start));
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    for (const std::wstring& part : parts)
        if (!isSafeTemplateName(part))
            return false;
    std::wstring folder = setsFolder + name;
    if (!isSet(folder)) {
        // Named with its folder: the set must still lie in the sets' folder.
        folder = dataFolder + name;
        if (parts.size() < 2 || folder.rfind(setsFolder, 0) != 0 || !isSet(folder))
            return false;
    }
    setFolder = LanguageSetFolder(folder + L"/");
    shortName = parts.back();
    error.clear();
    return true;
}

std::wstring BatchProjectCode(const std::wstring& projectPath)
{
    size_t separator = projectPath.rfind(L'/');
    if (separator == std::wstring::npos)
        separator = projectPath.rfind(L'\\');
    const size_t underscore = projectPath.rfind(L'_');
    if (underscore == std::wstring::npos || underscore == 0)
        return L"n.d.";
    const size_t start = separator == std::wstring::npos ? 0 : separator + 1;
    if (separator != std::wstring::npos && underscore < separator)
        return std::wstring();
    return projectPath.substr(start, underscore - start);
}

bool GeneraRelazioneCalcolo(SolarDoc& sub, const RunContext& context, unsigned caseIndex, const std::wstring& reportName,
                            const std::wstring& projectPath, ReportWindow* parentWnd, const ProjectInfo* projectInfo,
                            std::wstring* error, bool* refused, const std::wstring* pictureFolder,
                            const CalcReportTexts& textBuilders)
{
    const uint32_t started = platform::TickCount();
    std::wstring why;
    if (refused)
        *refused = false;
    auto failed = [&](const std::wstring& text) {
        if (error)
            *error = text;
        return false;
    };
    // What was asked cannot give a report: the set, the case, or a value the set reads.
    auto refuse = [&](const std::wstring& text) {
        if (refused)
            *refused = true;
        return failed(text);
    };
    if (reportName.empty())
        return refuse(L"no template set was named");
    if (caseIndex >= sub.resultMaps.size())
        return refuse(L"the case does not exist");
    CaseMap& caseMap = sub.resultMaps[caseIndex];

    const int hotWaterLoads = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"LOAD_ACS");
    const int pools = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"PISCINA");
    const int heatingLoads = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"LOAD_RAT") +
                             SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"LOAD_RBT");
    int heatedBuildings = SolarDoc::CountObjectsByVar(&sub, keys::kSolarType, L"BUILDING_HEATING");
    if (groupObjectVar(sub, L"SOLAR_TYPE", L"BUILDING_HEATING", L"enableCalcSolar") == L"FALSE")
        heatedBuildings = 0;

    const std::wstring& appFolder = context.appFolder;
    std::wstring folder = appFolder + L"Data/Relaz_Calc/";
    if (!sub.typeKey.empty() && PathExists(appFolder + L"Data/" + sub.typeKey + L"_Relaz_Calc"))
        folder = appFolder + L"Data/" + sub.typeKey + L"_Relaz_Calc/";
    // Without its template set no section can be written: the report would hold nothing but its
    // frame, so an earlier report stays and the caller learns of the failure.
    std::wstring setFolder, setName;
    if (!ResolveTemplateSet(reportName, appFolder + L"Data/", folder, setFolder, setName, why)) {
        WriteLog(L"ERROR GeneraRelazioneCalcolo - {}", why);
        return refuse(why);
    }

    // An earlier report stays until this one is whole (CMakeRtf::FinishReport replaces it).
    const std::wstring reportPath = CalcReportPath(sub, projectPath, setName);
    Vars* projectResults = caseMap.Find(0);
    const std::wstring caseName = L"case " + std::to_wstring(caseIndex + 1);
    // A sub-project another discipline's items make its own (a boiler cascade, saved as a flue
    // sub-project holding its boilers) is that discipline's case; a discipline none of whose types
    // has a report set writes none, however its case was calculated.
    if (const Discipline* own = DisciplineOfSubProject(sub); own && own != DisciplineOfType(sub.typeKey) &&
                                                             std::all_of(own->types.begin(), own->types.end(),
                                                                         [](const SubProjectType& t) { return t.reportSet.empty(); })) {
        WriteLog(L"ERROR GeneraRelazioneCalcolo - a {} has no calculation report : {}", own->subProjectName, reportPath);
        return refuse(caseName + L" is a " + own->subProjectName + L", for which no calculation report is written: the " +
                      own->title + (own->calcSwitch ? L" (" + Trim(own->calcSwitch->key) + L")" : std::wstring()) +
                      L" gives its choice in the table solutionList" + own->tableSuffix +
                      L" of the project it was run on, and the document of each case holds the one chosen");
    }
    // A report of a case without results would be a document of empty sections: nothing is
    // written and an earlier report stays.
    bool anyResults = holdsResults(projectResults);
    caseMap.ForEach([&anyResults](int, Vars& vars) { anyResults = anyResults || holdsResults(&vars); });
    if (!anyResults) {
        WriteLog(L"ERROR GeneraRelazioneCalcolo - the case holds no calculated results : {}", reportPath);
        return refuse(caseName +
                      L" holds no calculated results to report (calculate the project first and write the "
                      L"report from the document of the case)");
    }
    // A case whose calculation failed has only the reason to show: the report's sections would be
    // empty frames ("0 floors").
    const int module = GetModuleBit(sub.typeKey);
    const Discipline* discipline = DisciplineOfType(sub.typeKey);
    const ResultsKind kind = discipline ? discipline->resultsKind : ResultsKind::None;
    const bool flue = kind == ResultsKind::FlueSystem;
    const std::wstring driverError =
        projectResults && projectResults->IndexOf(keys::kCalcDriverError) >= 0
            ? projectResults->values[static_cast<size_t>(projectResults->IndexOf(keys::kCalcDriverError))]
            : std::wstring();
    auto calculationFailed = [&](const std::wstring& reason) {
        WriteLog(L"ERROR GeneraRelazioneCalcolo - the calculation of the case failed : {}", reason);
        return refuse(L"the template set \"" + setName + L"\" has nothing to report for " + caseName +
                      L": its calculation failed (" + reason + L"); no report was written");
    };
    if (!driverError.empty())
        return calculationFailed(driverError);

    // The case's verdict and its reasons, as the results window and the unattended runs give them:
    // every set may show them (CALC_VERDICT in words; CALC_ERROR_TABLE and CALC_WARNING_TABLE, one
    // line a message).
    const CaseJudgement judgement = JudgeCase(discipline, sub, static_cast<int>(caseIndex));

    CMakeRtf rtf;
    rtf.programFolder = appFolder;
    if (!rtf.OpenReport(reportPath, parentWnd))
        return failed(L"the report " + reportPath + L" cannot be created" +
                      (rtf.FailureReason().empty() ? L"" : L" (" + rtf.FailureReason() + L")"));

    CalcReportWriter writer(rtf, folder, setFolder);
    // The folder's pictures, each encoded once for every section that shows them.
    const std::wstring pictures = pictureFolder ? *pictureFolder : appFolder;
    const Vars folderPictures = pictures.empty() ? Vars() : CMakeRtf::FolderPictures(pictures);
    const bool positive = flue && FluePositivePressure(projectResults ? *projectResults : Vars(), sub.projectVars);

    // The sections of the objects: one per group of objects alike, written from the set's template
    // of the group's kind ("" when the set has none, or for a pipe section that is not printed).
    std::vector<std::vector<uint32_t>> sectionGroups;
    SortPyrxObjects(sub, sectionGroups, caseMap);
    // The pipes of the plant's circuits (circuit1, circuit2 ...): calculated, so reported each with
    // its own length, as the offer bills them.
    std::set<int> circuitPipes;
    for (int n = 1;; ++n) {
        const std::wstring text = Vars(sub.projectVars).Get(L"circuit" + std::to_wstring(n), L"");
        if (Trim(text).empty())
            break;
        std::vector<int> ids;
        if (ParseIntList(text, ids))
            circuitPipes.insert(ids.begin(), ids.end());
    }
    // Each pipe of a circuit has a section of its own, titled with its name: pipes side by side in
    // one section would share one title for parts the installer lays apart.
    {
        std::vector<std::vector<uint32_t>> split;
        for (const std::vector<uint32_t>& group : sectionGroups) {
            if (group.size() > 1 && circuitPipes.count(static_cast<int>(group.front())))
                for (uint32_t id : group)
                    split.push_back({id});
            else
                split.push_back(group);
        }
        sectionGroups.swap(split);
    }
    auto sectionOf = [&](const std::vector<uint32_t>& group) -> std::wstring {
        Vars* first = group.empty() ? nullptr : caseMap.Find(static_cast<int>(group.front()));
        if (!first)
            return L"";
        std::wstring name = first->Get(keys::kRtfSolarWizCalc, L"");
        if (!FileExists(writer.set(name))) {
            name = first->Get(keys::kSolarWizCalc, L"");
            if (!FileExists(writer.set(name))) {
                const SolarObject* item = SolarDoc::FindObjectById(&sub, static_cast<int>(group.front()));
                name = item && item->object ? item->object->vars.Get(keys::kSolarWizCalc, L"") : std::wstring();
                if (!FileExists(writer.set(name)))
                    return L"";
            }
        }
        if (name == L"Flex" && first->Get(keys::kObjectID, L"") != L"10" && !isTrue(first->Get(L"print_out", L"")) &&
            !circuitPipes.count(static_cast<int>(group.front())))
            return L"";
        return name;
    };
    // A section that gives its object's number in the drawing.
    auto numberedSection = [&](const std::wstring& name) {
        std::string text;
        return !name.empty() && ReadFileToStringA(text, writer.set(name)) &&
               text.find("%$REPORT_NUMBER") != std::string::npos;
    };

    // What the report prints as a number (a placeholder with a unit or decimals: the case's own
    // results in every section of the set, an item's in its own section) and the results it works
    // its own figures out from (a solar plant's yearly balance, its collectors' area and count, the
    // monthly series of its charts) are read as a calculation reads its inputs: a stored result
    // emptied or edited into no number ("", " ", "3,5") was printed blank, or as 0.00, beside the
    // case's verdict.
    {
        std::map<std::wstring, std::set<std::wstring>> templateNumbers; // by template file
        auto numbersOf = [&templateNumbers](const std::wstring& file) -> const std::set<std::wstring>& {
            const auto [at, added] = templateNumbers.try_emplace(file);
            std::string text;
            if (added && ReadFileToStringA(text, file))
                CMakeRtf::NumberPlaceholders(text, at->second);
            return at->second;
        };
        std::set<std::wstring> caseNumbers;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(ResolvePath(setFolder), ec))
            if (entry.path().extension() == ".rtf") {
                const std::set<std::wstring>& names = numbersOf(Utf8ToWide(entry.path().string()));
                caseNumbers.insert(names.begin(), names.end());
            }
        const bool solar = kind == ResultsKind::SolarPlant;
        if (solar)
            for (const wchar_t* name : {L"QpY", keys::kQsY, keys::kQeY, L"HbY", L"FPrimRinnacsY", L"FPrimRinnpscY",
                                        L"FPrimRinnrisY", L"FPrimRinnTotY"})
                caseNumbers.insert(name);
        std::map<int, const std::set<std::wstring>*> itemNumbers;
        for (const auto& group : sectionGroups) {
            const std::wstring name = sectionOf(group);
            if (!name.empty())
                for (uint32_t id : group)
                    itemNumbers[static_cast<int>(id)] = &numbersOf(writer.set(name));
        }
        std::set<int> collectors;
        for (const SolarObject* item : sub.items)
            if (solar && item && item->object && item->object->vars.GetText(keys::kGroup) == L"SOLARCOLL")
                collectors.insert(static_cast<int>(item->id));
        auto readsNumber = [&](int key, const std::wstring& name) {
            if (key == 0)
                return caseNumbers.count(name) != 0 || (solar && SolarChartReadsValue(name));
            if (collectors.count(key) &&
                (name == keys::kPlAc || name == keys::kNumColl1 || name == keys::kNumColl2 || name == keys::kNumColl3))
                return true;
            const auto section = itemNumbers.find(key);
            return section != itemNumbers.end() && section->second->count(name) != 0;
        };
        // Every stored result the report prints or works its figures and verdict out from is also
        // read by the rules of the run that stored it (its discipline's): a check's value and
        // limit, a verdict, an energy of the balance emptied or written "3,5" is no case its run
        // made.
        const StoredResultRule rules = discipline ? discipline->storedResults : nullptr;
        const InputRangeFault stored = FindStoredResultFault(
            sub, caseMap, [&](int key, const std::wstring& name, const std::wstring& value, const Vars& entry) {
                if (readsNumber(key, name))
                    if (PhysicalFault f = FindNumberFault(value); f.Found())
                        return f;
                return rules ? rules(StoredValue{key, name, value, entry}) : PhysicalFault{};
            });
        if (stored.Found()) {
            const std::wstring text = StoredNumberText(stored) + (projectPath.empty() ? L"" : L" in " + projectPath);
            WriteLog(L"ERROR GeneraRelazioneCalcolo - {}", text);
            return refuse(text + L"; no report was written");
        }
    }
    // A flue system the calculation left without a floor (its results read as the run wrote them).
    if (flue && projectResults && projectResults->IndexOf(keys::kNumPiani) >= 0 &&
        GetVarInt(*projectResults, keys::kNumPiani, 0) < 1)
        return calculationFailed(L"no floor was calculated");

    // What the results hold only in coded form, in words for every section that shows it; the
    // pictures and highlighted cells the program draws for them are its own RTF (reportRtf).
    Vars reportTexts;
    Vars reportRtf;
    reportTexts.Set(L"REPORT_DATE", today());
    reportTexts.Set(L"CALC_VERDICT", VerdictWords(judgement.verdict));
    reportRtf.Set(L"CALC_ERROR_TABLE", messageLines(judgement.Errors()));
    reportRtf.Set(L"CALC_WARNING_TABLE", messageLines(judgement.Warnings()));
    std::map<int, uint32_t> drawingNumbers;
    if (flue && projectResults) {
        Vars texts(*projectResults);
        const size_t known = texts.names.size();
        BuildFlueReportTexts(texts, sub.projectVars, reportRtf);
        for (size_t i = 0; i < texts.names.size(); ++i)
            if (i >= known || texts.names[i].rfind(L"FLUE_", 0) == 0)
                reportTexts.Set(texts.names[i], texts.values[i]);
        // The system's verdict as the results window gives it: a case that passed with warnings
        // says so; its errors and warnings are the window's, errors first, in the window's words
        // (plain text: each on a paragraph of its own).
        reportTexts.Set(L"FLUE_GLOBAL_VERDICT", VerdictWords(judgement.verdict));
        std::wstring messages;
        for (const CaseMessage& message : judgement.messages)
            messages += (messages.empty() ? L"" : L"\n") + message.text;
        reportTexts.Set(L"FLUE_MESSAGES", messages.empty() ? GetLanguageString(txt::NoEntries) : messages);
        // The site of the calculation, for the header: the building's town and altitude.
        for (SolarObject* item : sub.items) {
            if (!item || !item->object || item->object->vars.GetText(keys::kGroup) != L"PYRX_BUILDING")
                continue;
            Vars site = item->varsDbObj;
            if (Vars* results = caseMap.Find(item->id))
                site.Merge(*results);
            reportTexts.Set(L"SITE_TOWN", site.Get(L"TOWN", L""));
            reportTexts.Set(L"SITE_ALTITUDE", site.Get(L"SEA_LEVEL", L""));
            // The method's safety coefficients, which the calculation reports with the building.
            reportTexts.Set(L"SITE_SE", site.Get(L"CALC_SE", L""));
            reportTexts.Set(L"SITE_SH", site.Get(L"CALC_SH", L""));
            break;
        }
        // Climate data of another town than the project's is worth a word on the first page. The
        // project's town is the one its header gives, as the project wizard shows it (the
        // sub-project's own copy only for a project whose header names none).
        Vars towns;
        towns.Set(L"CALC_TOWN", reportTexts.Get(L"SITE_TOWN", L""));
        std::wstring projectTown = projectInfo ? projectInfo->edificio.place.town : std::wstring();
        if (projectTown.empty() && !projectInfo)
            if (TovraDoc* doc = context.document)
                projectTown = doc->info.edificio.place.town;
        if (projectTown.empty())
            projectTown = Vars(sub.projectVars).Get(L"TOWN", L"");
        towns.Set(L"PROJECT_TOWN", projectTown);
        const bool differ =
            !projectTown.empty() && !towns.values[0].empty() && !EqualsNoCase(projectTown, towns.values[0]);
        reportTexts.Set(L"SITE_WARNING", differ ? FillNamedValues(GetLanguageString(kTextOtherTown), towns) : L"");
        // The drawing of the system: the elements whose sections carry a number (REPORT_NUMBER),
        // numbered 1, 2 ... in the order the drawing places them, and nothing else numbered.
        const std::wstring drawing = SideFilesFolder() + L"report2D.emf";
        if (sub.services.export2DMetafile) {
            const double scale = sub.drawScale;
            const int textHeight = sub.drawTextHeight;
            sub.scene.UpdateAll(); // the place of each element in the pose
            std::vector<const SolarObject*> numbered;
            for (const auto& group : sectionGroups)
                if (numberedSection(sectionOf(group)))
                    for (uint32_t id : group)
                        if (const SolarObject* item = SolarDoc::FindObjectById(&sub, static_cast<int>(id));
                            item && item->object)
                            numbered.push_back(item);
            std::stable_sort(numbered.begin(), numbered.end(), [](const SolarObject* a, const SolarObject* b) {
                return a->object->passOrder < b->object->passOrder;
            });
            std::wstring labels;
            for (size_t k = 0; k < numbered.size(); ++k) {
                // The drawing shows each element at its drawn size; its label carries the lengths
                // the calculation used (a chimney calculated 12 m high drawn as its 3 m module).
                Vars used = numbered[k]->varsDbObj;
                if (const Vars* results = caseMap.Find(numbered[k]->id))
                    used.Merge(*results);
                const std::wstring lengths = CalculatedLengthsText(used);
                labels += (k ? L";" : L"") + std::to_wstring(numbered[k]->id) + L"=" + std::to_wstring(k + 1) +
                          (lengths.empty() ? L"" : L": " + lengths);
                drawingNumbers[numbered[k]->id] = static_cast<uint32_t>(k + 1);
            }
            Vars options;
            for (const wchar_t* option : {L"PRINT_ENABLE_NUM", L"PRINT_ENABLE_ACC", L"PRINT_ENABLE_QUOTE"})
                options.Set(option, GetLanguageString(txt::Yes));
            // The picture is 11 cm across: numbers of 16 points stay legible on paper.
            options.Set(keys::kPrintLabelSize, L"160");
            options.Set(keys::kPrintLabels, labels);
            const bool drawn = sub.services.export2DMetafile(&options, sub, drawing);
            sub.drawScale = scale;
            sub.drawTextHeight = textHeight;
            // A report without the drawing its element numbers refer to is no report to hand out:
            // an earlier report stays.
            if (!drawn) {
                const std::wstring reason = LastMetafileFailure();
                WriteLog(L"ERROR GeneraRelazioneCalcolo - the drawing {} could not be written", drawing);
                return failed(L"the drawing of the system " + drawing + L" could not be written" +
                              (reason.empty() ? L"" : L" (" + reason + L")"));
            }
            reportRtf.Set(L"FLUE_DRAWING", RtfEmfPicture(drawing, 11.0));
        }
        // What the offer bills in place of the modules calculated: the authority reads the same
        // codes here as on the products installed.
        reportRtf.Set(L"FLUE_ELEMENTS", billedFlueRowsRtf(billedFlueRows(sub, context, caseMap), sub));
    }
    double solarArea = 0.0;
    if (kind == ResultsKind::SolarPlant && projectResults) {
        // The yearly balance in the words a reader checks: the back-up heat is what the demand asks
        // beyond the solar yield; the solar heat the loads cannot take is the surplus.
        const double demand = projectResults->GetFloat(L"QpY", 0.0f);
        const double yield = projectResults->GetFloat(keys::kQsY, 0.0f);
        reportTexts.Set(L"SOLAR_DEMAND_Y", fmt::format(L"{:.9g}", demand));
        reportTexts.Set(L"SOLAR_YIELD_Y", fmt::format(L"{:.9g}", yield));
        reportTexts.Set(L"SOLAR_BACKUP_Y", fmt::format(L"{:.9g}", std::max(demand - yield, 0.0)));
        reportTexts.Set(L"SOLAR_SURPLUS_Y", projectResults->Get(keys::kQeY, L"0"));
        reportTexts.Set(L"SOLAR_COVERAGE_Y", fmt::format(L"{:.9g}", demand > 0 ? yield / demand : 0.0));
        reportTexts.Set(L"SOLAR_IRRADIATION_Y", projectResults->Get(L"HbY", L"0"));
        // The town whose climate the plant was calculated with: its building's (the sub-project's
        // own copy only without a building that names one).
        std::wstring siteTown;
        for (SolarObject* item : sub.items) {
            if (!item || !IsPlacedBuilding(*item))
                continue;
            Vars site = item->varsDbObj;
            if (Vars* results = caseMap.Find(item->id))
                site.Merge(*results);
            siteTown = site.Get(L"town", L"");
            if (!siteTown.empty())
                break;
        }
        reportTexts.Set(L"SITE_TOWN", siteTown.empty() ? Vars(sub.projectVars).Get(L"TOWN", L"") : siteTown);
        // Each load's target (its frazioneF, in per cent, as the case was calculated with it) beside
        // the renewable share it reached, as the verdict compares them: SOLAR_TARGET_<use> and
        // SOLAR_SHARE_<use> for ACS, PSC and RIS, and the overall ones (the building's frazioneFrinn
        // and FPrimRinnTotY) as SOLAR_TARGET_TOT and SOLAR_SHARE_TOT.
        struct Target {
            const wchar_t* use;
            const wchar_t* group;
            const wchar_t* target;
            const wchar_t* share;
        };
        const Target targets[] = {{L"ACS", L"LOAD_ACS", L"frazioneF", L"FPrimRinnacsY"},
                                  {L"PSC", L"PISCINA", L"frazioneF", L"FPrimRinnpscY"},
                                  {L"RIS", L"BUILDING", L"frazioneF", L"FPrimRinnrisY"},
                                  {L"TOT", L"BUILDING", L"frazioneFrinn", L"FPrimRinnTotY"}};
        for (const Target& target : targets) {
            for (SolarObject* item : sub.items) {
                if (!item || !item->object || item->object->vars.GetText(keys::kGroup) != target.group)
                    continue;
                const Vars* inputs = caseMap.Find(item->id);
                const std::wstring* aimed = inputs ? inputs->FindNoCase(target.target) : nullptr;
                reportTexts.Set(std::wstring(L"SOLAR_TARGET_") + target.use,
                                fmt::format(L"{:g}", aimed ? ParseLeadingDouble(*aimed) : 0.0));
                reportTexts.Set(std::wstring(L"SOLAR_SHARE_") + target.use,
                                percentShare(*projectResults, target.share));
                break;
            }
        }
        std::vector<SchemaBlock> blocks;
        for (SolarObject* item : sub.items) {
            if (!item || !item->object)
                continue;
            Vars vars = item->varsDbObj;
            if (Vars* results = caseMap.Find(item->id))
                vars.Merge(*results);
            LocalizeReportVars(vars);
            const std::wstring group = item->object->vars.GetText(keys::kGroup);
            const std::wstring name = vars.Get(keys::kName, L"");
            if (group == L"SOLARCOLL") {
                solarArea += vars.GetFloat(keys::kPlAc, 0.0f);
                const int count = GetVarInt(vars, keys::kNumColl1, 0) + GetVarInt(vars, keys::kNumColl2, 0) +
                                  GetVarInt(vars, keys::kNumColl3, 0);
                blocks.push_back({SchemaBlock::Collectors, fmt::format(L"{} x ", count) + name});
            } else if (group == L"CIRCUNIT") {
                blocks.push_back({SchemaBlock::PumpGroup, name});
            } else if (group == L"TANK") {
                blocks.push_back({SchemaBlock::Storage, name});
            } else if (group == L"LOAD_ACS" || group == L"LOAD_RAT" || group == L"LOAD_RBT" || group == L"PISCINA") {
                blocks.push_back({SchemaBlock::Load, name});
            } else if (group == L"BOILER_SOLAR") {
                blocks.push_back({SchemaBlock::Backup, name});
            } else if (group == L"BUILDING") {
                reportTexts.Set(L"SOLAR_METHOD", vars.Get(keys::kMetodoCaBuild, L"EN 15316-4"));
            }
        }
        reportTexts.Set(L"SOLAR_AREA", fmt::format(L"{:g}", solarArea));
        const std::wstring schema = SideFilesFolder() + L"schema.emf";
        ClearMetafileFailure();
        if (DrawSolarSchema(blocks, schema))
            reportRtf.Set(L"SOLAR_SCHEMA", RtfPictureFromFile(schema, 16.0));
        else
            return failed(L"the schema of the plant " + schema + L" could not be written" +
                          (LastMetafileFailure().empty() ? L"" : L" (" + LastMetafileFailure() + L")"));
    }
    // The air duct as its results window shows it: its items, each side's figures beside their
    // limits, the failed checks and the warnings.
    if (kind == ResultsKind::AirDucts && projectResults)
        AddDuctReportVars(sub, static_cast<int>(caseIndex), reportTexts);
    // An equation plant's yearly and monthly balance and its chart take the place of the results
    // section, which shows the simulation's results row by row.
    std::wstring plantSection;
    if (kind == ResultsKind::EnginePlant && projectResults) {
        ClearMetafileFailure();
        if (AddEquationReportVars(*projectResults, reportTexts, reportRtf, SideFilesFolder())) {
            plantSection = L"ResultCalc_Equation";
            // The plant as the offer bills it ("/pe"): the parts the designer installs.
            reportRtf.Set(L"EQ_PARTS", billedPartsRtf(sub, context, caseMap, L"OFFER_DESIGN_EQUATION"));
            // The collector loop's fluid and the building's town, as the case was calculated
            // with them (the first of each, as the verdict reads them).
            auto firstOfGroup = [&](const wchar_t* group) {
                for (SolarObject* item : sub.items)
                    if (item && item->object && item->object->vars.GetText(keys::kGroup) == group) {
                        Vars vars = item->varsDbObj;
                        if (const Vars* results = caseMap.Find(item->id))
                            vars.Merge(*results);
                        LocalizeReportVars(vars);
                        return vars;
                    }
                return Vars();
            };
            AddPlantFluidReportVars(firstOfGroup(L"LIQUID"), firstOfGroup(L"BUILDING"), reportTexts);
        }
        else
            AddSimulationReportVars(sub, *projectResults, reportTexts);
        // A chart that could not be written (a full disk) is not left out of the report unsaid.
        if (!LastMetafileFailure().empty())
            return failed(L"the chart of the plant's balance could not be written (" + LastMetafileFailure() + L")");
    }
    // An object's results as its section shows them: in the report's language, codes in words,
    // pressures with the report's sign and the number the drawing gives it.
    auto shown = [&](int id, const Vars& results) {
        Vars vars(results);
        LocalizeReportVars(vars);
        // The fluid as the installer fills it, with the fraction the calculation used, in the
        // report's language (a mixture's item may name another fraction).
        if (vars.IndexOf(keys::kGroup) >= 0 && vars.GetText(keys::kGroup) == L"LIQUID")
            vars.Set(fluid::kFilledNameKey, fluid::FilledName(vars));
        ApplyValueTexts(vars);
        if (flue) {
            AddFlueObjectReportVars(vars, positive);
            const auto number = drawingNumbers.find(id);
            vars.Set(L"REPORT_NUMBER", number != drawingNumbers.end() && number->second > 0
                                           ? std::to_wstring(number->second)
                                           : std::wstring(L"-"));
        }
        return vars;
    };

    // One title block: a report beside its project carries that project's header (below); the
    // current document's header only heads a report that has no project path.
    TovraDoc* current = projectPath.empty() ? context.document : nullptr;
    if (TovraDoc* doc = current) {
        if (writer.open(writer.set(L"PrjRef"), true)) {
            rtf.AddVars(L"", doc->info.GetReportVars());
            // The header shows the reported sub-project's own variables.
            rtf.AddVars(L"", sub.projectVars);
            if (projectResults)
                rtf.AddVars(L"", *projectResults);
            rtf.AddVars(L"", reportTexts);
            rtf.AddRtfVars(L"", reportRtf);
            rtf.AddRtfVars(L"", folderPictures);
            setPersonLines(rtf);
            writer.finish();
        }
    }
    if (!projectPath.empty() && writer.open(writer.set(L"PrjRef"), true)) {
        // The project's own header wins over what the file name and the sub-project can tell: a
        // header that names the project's code, description and date keeps them (a sub-project
        // without descProject or modifDate would otherwise leave them blank).
        const Vars header = projectInfo ? projectInfo->GetReportVars() : Vars();
        auto headerOr = [&header](const wchar_t* name, const std::wstring& fallback) {
            const std::wstring value = Vars(header).Get(name, L"");
            return value.empty() ? fallback : value;
        };
        auto subOr = [&](const wchar_t* variable, const wchar_t* name) {
            const std::wstring value = sub.projectVars.Get(variable, L"");
            return value.empty() ? headerOr(name, L"") : value;
        };
        const std::wstring code = headerOr(L"CODPRO", BatchProjectCode(projectPath));
        auto setHead = [&]() {
            rtf.SetVar(L"CODPRO", code);
            rtf.SetVar(L"DESCPRO", subOr(L"descProject", L"DESCPRO"));
            rtf.SetVar(L"DATAMOD", subOr(L"modifDate", L"DATAMOD"));
        };
        setHead();
        for (const wchar_t* name : {L"CLIRAGSOC", L"CLIRIF", L"CLIIND", L"CLILOC", L"CLIPROV", L"INSTAL", L"PROGET",
                                    L"EDINAME", L"EDIRESP", L"EDILOC", L"EDIIND"})
            rtf.SetVar(name, L"");
        rtf.AddVars(L"", header);
        setHead();
        rtf.AddVars(L"", sub.projectVars);
        if (projectResults)
            rtf.AddVars(L"", *projectResults);
        rtf.AddVars(L"", reportTexts);
        rtf.AddRtfVars(L"", reportRtf);
        rtf.AddRtfVars(L"", folderPictures);
        setPersonLines(rtf);
        writer.finish();
    }

    // The charts: a chart bitmap put beside the project ("_aACS.bmp" ...) is used as it is; the
    // others of a solar plant are drawn here, so that no heading waits for a picture. Each use's
    // section and the results section show them.
    Vars charts;
    if (projectResults) {
        std::map<std::wstring, std::wstring> drawn;
        if (kind == ResultsKind::SolarPlant) {
            Vars values(*projectResults);
            ClearMetafileFailure();
            for (const auto& [name, file] :
                 DrawSolarCharts(values, solarArea, hotWaterLoads > 0, heatingLoads > 0, pools > 0, SideFilesFolder()))
                drawn[name] = file;
            if (!LastMetafileFailure().empty())
                return failed(L"a chart of the plant could not be written (" + LastMetafileFailure() + L")");
        }
        const int kinds = (heatingLoads > 0) + (pools > 0) + (hotWaterLoads > 0);
        const std::pair<const wchar_t*, bool> names[] = {
            {L"bACS", hotWaterLoads > 0},
            {L"aACS", hotWaterLoads > 0},
            {L"bRIS", heatingLoads > 0},
            {L"aRIS", heatingLoads > 0},
            {L"bPSC", pools > 0},
            {L"aPSC", pools > 0},
            {L"aTOT", kinds >= 2 && projectResults->GetFloat(keys::kQeY, 0.0f) > 0.0f}};
        for (const auto& [name, wanted] : names) {
            const std::wstring beside =
                projectPath.empty() ? std::wstring() : ProjectSiblingPath(projectPath, std::wstring(L"_") + name + L".bmp");
            const auto own = drawn.find(name);
            if (!beside.empty() && wanted && FileExists(beside))
                charts.Set(std::wstring(L"GRAPH_") + name, RtfPictureFromFile(beside, 16.0));
            else if (own != drawn.end())
                charts.Set(std::wstring(L"GRAPH_") + name, RtfPictureFromFile(own->second, 16.0));
        }
    }

    const std::vector<std::vector<uint32_t>>& groups = sectionGroups;
    auto resultsOf = [&](uint32_t id) -> Vars* { return caseMap.Find(static_cast<int>(id)); };
    auto addObjectResults = [&]() {
        for (const auto& group : groups)
            for (uint32_t id : group)
                if (Vars* results = resultsOf(id))
                    rtf.AddVars(results->Get(keys::kObjectID, L"") + L"_", shown(static_cast<int>(id), *results));
    };

    const std::wstring configuration = sub.projectVars.Get(L"configuration", L"");
    StringArray configurations;
    if (FileExists(writer.common(L"sc" + configuration + L".rtf")))
        configurations.push_back(configuration);
    else
        SplitList(configuration, L",;)\"", false, configurations);
    for (const std::wstring& item : configurations) {
        if (!writer.open(writer.common(L"sc" + item + L".rtf"), false))
            continue;
        addObjectResults();
        rtf.AddRtfVars(L"", folderPictures);
        writer.finish();
    }

    for (const auto& group : groups) {
        const std::wstring name = sectionOf(group);
        if (name.empty())
            continue;
        Vars* first = resultsOf(group.front());
        if (!writer.open(writer.set(name), true))
            continue;
        rtf.ClearVars();
        if (projectResults)
            rtf.AddVars(L"", *projectResults);
        rtf.AddVars(L"", reportTexts);
        rtf.AddRtfVars(L"", reportRtf);
        rtf.AddVars(L"", shown(static_cast<int>(group.front()), *first));
        rtf.AddRtfVars(L"", folderPictures);
        for (size_t k = 1; k < group.size(); ++k) {
            Vars cell = projectResults ? Vars(*projectResults) : Vars();
            if (Vars* results = resultsOf(group[k]))
                cell.Merge(shown(static_cast<int>(group[k]), *results));
            rtf.AppendVars(L"\\tab ", cell);
        }
        writer.finish();
    }

    const std::pair<const wchar_t*, bool> sections[] = {{L"ResultCalc_ACS", hotWaterLoads > 0},
                                                        {L"ResultCalc_RIS", heatingLoads > 0 && heatedBuildings > 0},
                                                        {L"ResultCalc_PSC", pools > 0}};
    for (const auto& [name, wanted] : sections) {
        if (!wanted || !FileExists(writer.set(name)) || !writer.open(writer.set(name), true))
            continue;
        if (projectResults)
            rtf.AddVars(L"", *projectResults);
        rtf.AddVars(L"", reportTexts);
        rtf.AddRtfVars(L"", reportRtf);
        rtf.AddRtfVars(L"", charts);
        writer.finish();
    }

    if (!plantSection.empty() && writer.open(writer.set(plantSection), true)) {
        rtf.AddVars(L"", reportTexts);
        rtf.AddRtfVars(L"", reportRtf);
        writer.finish();
    }

    if (plantSection.empty() && writer.open(writer.set(L"ResultCalc"), true)) {
        addObjectResults();
        if (projectResults) {
            // The module texts are the program's RTF, built from a copy of the results.
            Vars results(*projectResults);
            Vars moduleTexts;
            const CalcReportTexts& texts = textBuilders;
            if (flue && texts.flueVerdicts)
                texts.flueVerdicts(results, moduleTexts);
            else if (kind == ResultsKind::EnginePlant && texts.errorWarningTables)
                texts.errorWarningTables(results, moduleTexts);
            rtf.AddVars(L"", results);
            rtf.AddRtfVars(L"", moduleTexts);
            rtf.AddVars(L"", reportTexts);
            rtf.AddRtfVars(L"", reportRtf);
            rtf.AddRtfVars(L"", charts);
            for (size_t i = 0; i < configurations.size(); ++i) {
                const std::wstring bitmap = writer.common(L"sc" + configurations[i] + L".bmp");
                if (FileExists(bitmap))
                    rtf.SetRtf(i == 0 ? std::wstring(L"IMAGE_CONFIGURATION")
                                      : L"IMAGE_CONFIGURATION" + std::to_wstring(i),
                               RtfPictureFromFile(bitmap, 22.2));
            }
            rtf.AddRtfVars(L"", folderPictures);
        }
        writer.finish();
    }

    // A set that reads the report texts of another module (the flue system's, the solar plant's,
    // the equation plant's or the simulation's, the air duct's) would print their headings over
    // nothing. The values first, then the table rows.
    std::vector<std::wstring> read(rtf.unfilled.begin(), rtf.unfilled.end());
    read.insert(read.end(), rtf.emptyRows.begin(), rtf.emptyRows.end());
    std::wstring foreign;
    const Discipline* theirs = nullptr;
    int foreignCount = 0;
    for (const std::wstring& name : read)
        if (const Discipline* other = otherDisciplineReading(name, module)) {
            if (!theirs)
                theirs = other;
            if (++foreignCount <= 6)
                foreign += (foreign.empty() ? L"" : L", ") + name;
        }
    if (theirs) {
        if (foreignCount > 6)
            foreign += fmt::format(L" and {} more", foreignCount - 6);
        const std::wstring text = L"the template set \"" + setName + L"\" is a set of another module (it reports " +
                                  theirs->reportTexts.what + L"): it reads " + foreign + L", which " + caseName + L" of this " +
                                  sub.typeKey + L" sub-project does not give; no report was written";
        WriteLog(L"ERROR GeneraRelazioneCalcolo - {}", text);
        return refuse(text);
    }
    // A report that cannot be written whole (a full disk) says why; an earlier report stays.
    if (!rtf.FinishReport())
        return failed(L"the report " + reportPath + L" could not be written (" + rtf.FailureReason() +
                      L"); an earlier report is left as it was");
    WriteLog(L" - GetTickCount(RTF-CALCOLO) msec : {}", static_cast<int>(platform::TickCount() - started));
    return true;
}
