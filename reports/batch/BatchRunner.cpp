#include "reports/batch/BatchRunner.h"

#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "catalogue/CommonDb.h"
#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/RunFolder.h"
#include "core/RunMemory.h"
#include "core/SeException.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "core/XmlParts.h"
#include "core/texts/PartsWhoseQuantityQuote.h"
#include "core/texts/PartsWithoutPriceIn.h"
#include "core/texts/QuoteOfCannotBe.h"
#include "core/texts/Yes.h"
#include "document/drawing/EmfBackend.h"
#include "document/objects/SolarObject.h"
#include "document/project/DocumentFiles.h"
#include "document/project/Hooks.h"
#include "document/project/InputRanges.h"
#include "document/project/ItemChecks.h"
#include "document/project/ProjectHeader.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "platform/Platform.h"
#include "reports/batch/BatchResultFiles.h"
#include "reports/batch/BatchServices.h"
#include "reports/batch/BatchSolutionTables.h"
#include "reports/batch/FlueResultFile.h"
#include "reports/batch/OfferResultFile.h"
#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteTotals.h"
#include "reports/report/CalcReport.h"
#include "reports/report/OfferDocReport.h"
#include "reports/report/TemplateSearch.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fmt/xchar.h>
#include <memory>
#include <optional>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const wchar_t kExtension[] = L".tovra";

// How a user gives the runs a folder to write their side files in, when the one they use (the
// program folder, or the user's state folder when the program folder cannot be written) cannot be.
std::wstring WritableFolderHint()
{
    return L": set XDG_STATE_HOME to the absolute path of a folder you can write (the runs then keep their side "
           L"files in its \"tovra\" folder), or make " +
           WritableFolder() + L" writable";
}
const wchar_t kWizardTemplate[] = L"vantor_sol_wiz";

// The quote rules of the discipline the mode prices.
std::wstring quoteRuleGroup(UnattendedMode mode)
{
    const Discipline* discipline = DisciplineOfMode(mode);
    return discipline ? discipline->quoteGroup : std::wstring(kCommonQuoteRules);
}

// Whether an element of the type that the run read is one the common quote rules price: it gets
// the offer of every quote.
bool pricedByTheCommonRules(UnattendedMode mode, const std::wstring& type)
{
    const Discipline* discipline = DisciplineOfType(type);
    return discipline && ModeReadsType(mode, type) && discipline->quoteGroup == kCommonQuoteRules;
}

// What the mode runs on, in the words of the disciplines: its discipline's sub-project ("flue
// system"); for the common quote each kind the common rules price ("solar sub-project or flue
// system"), for a report mode, which is no discipline's, each kind the mode reads ("solar
// sub-project, equation plant or flue system"), in the order of the switches that calculate them.
std::wstring subProjectsOfMode(UnattendedMode mode)
{
    const Discipline* own = DisciplineOfMode(mode);
    if (own && !(IsQuoteMode(mode) && !own->quoteOnlyItsOwn))
        return own->subProjectName;
    std::vector<std::wstring> names;
    std::vector<std::wstring> types = TypesEveryRunReads();
    for (const std::wstring& only : TypesOnlyTheModeReads(mode))
        types.push_back(only);
    for (const std::wstring& type : types)
        if (const Discipline* discipline = DisciplineOfType(type);
            discipline && (!own || pricedByTheCommonRules(mode, type)) &&
            std::find(names.begin(), names.end(), discipline->subProjectName) == names.end())
            names.push_back(discipline->subProjectName);
    std::wstring text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? L"" : i + 1 == names.size() ? L" or " : L", ") + names[i];
    return text;
}

// The refusal of a project that holds nothing the mode runs on, in the user's words: what it lacks,
// what was asked and by which switch ("the project P holds no air duct for the air duct quote
// (\"/pm\"); nothing was changed").
std::wstring misfitRefusal(UnattendedMode mode, const std::wstring& file)
{
    const std::optional<UnattendedSwitch> given = SwitchOfMode(mode);
    // The usage text's note in brackets (the report switches' template sets) is no part of the name.
    std::wstring asked = given ? given->usage : std::wstring(L"run");
    if (const size_t note = asked.find(L" ("); note != std::wstring::npos)
        asked.erase(note);
    return L"the project " + file + L" holds no " + subProjectsOfMode(mode) + L" for the " + asked + L" (\"" +
           BatchSwitchWord(mode) + L"\"" +
           (mode == kModeOfAProjectPathAlone ? L", also run for a project path without a switch" : L"") +
           L"); nothing was changed";
}

bool endsWithExtension(const std::wstring& path)
{
    const size_t n = sizeof(kExtension) / sizeof(wchar_t) - 1;
    return path.size() > n && path.compare(path.size() - n, n, kExtension) == 0;
}

// P with its ".tovra" extension replaced (the one rule the reports follow too). Only the
// extension: a folder whose name holds ".tovra" keeps it, so every output lands beside the project.
std::wstring outputName(const std::wstring& projectFile, const std::wstring& replacement)
{
    return ProjectOutputPath(projectFile, replacement);
}

fs::path nativePath(const std::wstring& path)
{
    return fs::path(WideToUtf8(path));
}

// Why a run failed: in the log and on standard error (an unattended run has nobody to show it to).
void reportFailure(const std::wstring& text)
{
    WriteLogText(L"ERROR - batch: " + text);
    std::fprintf(stderr, "Tovra3D: %s\n", WideToUtf8(text).c_str());
}

// What a run that completed must still tell (a part quoted without a price): in the log and on
// standard error, beside the exit status 0.
void reportWarning(const std::wstring& text)
{
    WriteLogText(L"WARNING - batch: " + text);
    std::fprintf(stderr, "Tovra3D: %s\n", WideToUtf8(text).c_str());
}

// What a run takes for a value left empty: in the log and on standard error.
void reportNote(const std::wstring& text)
{
    WriteLogText(L"NOTE - batch: " + text);
    std::fprintf(stderr, "Tovra3D: note: %s\n", WideToUtf8(text).c_str());
}

// The parts of a list as one text.
std::wstring joinParts(const std::vector<std::wstring>& parts)
{
    std::wstring text;
    for (const std::wstring& part : parts)
        text += (text.empty() ? L"" : L"; ") + part;
    return text;
}

std::wstring stampNow()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return fmt::format(L"{:04}{:02}{:02}-{:02}{:02}{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                       t.tm_min, t.tm_sec);
}

// A project element read from the document with its type.
struct ProjectElement {
    XmlNode* element;
    std::wstring type;
};

// Everything one run owns; released whatever way the run ends.
class BatchRun
{
  public:
    BatchRun(const std::wstring& projectPath, UnattendedMode mode, const std::wstring& pathArgument,
             const BatchServices& services, const DocumentServices& documents, const RunContext& context)
        : m_projectPath(projectPath), m_mode(mode), m_pathArgument(pathArgument), m_services(services),
          m_documents(documents), m_context(context)
    {
    }
    ~BatchRun()
    {
        for (SolarDoc* t : m_templates)
            DeleteSolarDoc(t);
        if (m_assembly)
            DeleteSolarDoc(m_assembly);
        if (m_sub)
            DeleteSolarDoc(m_sub);
        for (xmlNode* n : m_detached)
            xmlFreeNode(n);
        if (m_info)
            xmlFreeNode(m_info);
        m_tree.Free();
        m_dump.Close();
    }
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // For a process that ends when the run returns, in place of the destructor: what the
    // destructor writes (each sub-project's log line, in its order) and the dump closed; the rest
    // is left to the system.
    void LeaveToProcessEnd()
    {
        for (SolarDoc* t : m_templates)
            LeaveSolarDocToProcessEnd(t);
        LeaveSolarDocToProcessEnd(m_assembly);
        LeaveSolarDocToProcessEnd(m_sub);
        m_dump.Close();
    }

    // 1 completed, 0 failed.
    int Run();

  private:
    bool start();
    bool usable();
    bool load();
    void templates();
    // "/pc": the flue assembly of the project's configuration, made before anything is written.
    bool assemble();
    bool quoteWork();
    bool calcWork();
    bool reportWork();
    // A report that was not written: why (reported), and whether it was refused for what was asked.
    void reportNotWritten(const std::wstring& why, bool refused);
    bool perCaseDocuments(int caseCount);
    bool saveProject();
    // Ends the run: the dump and copy go when the run completed or when removeTraces says so.
    void finish(bool completed, bool removeTraces = false);
    bool fail(const std::wstring& why)
    {
        reportFailure(why);
        return false;
    }
    // What the record of the mode's discipline says of the run (false without one: a report mode).
    bool assemblesDesign() const { return m_discipline && IsQuoteMode(m_mode) && m_discipline->quoteAssemblesDesign; }
    bool writesResultsFile() const { return m_discipline && IsCalcMode(m_mode) && m_discipline->calcWritesResultsFile; }
    bool ratesTemplates() const { return m_discipline && IsCalcMode(m_mode) && m_discipline->calcRatesTemplates; }
    // The templates matching the project are calculated instead of the project (a solar wizard's).
    bool templateRun() const { return m_templateFlag && ratesTemplates(); }

    std::wstring m_projectPath;
    UnattendedMode m_mode;
    const Discipline* m_discipline = nullptr; // the one the mode calculates or prices; null for a report
    std::wstring m_pathArgument;
    const BatchServices& m_services;
    const DocumentServices& m_documents; // given to each sub-project the run makes
    const RunContext& m_context;         // the catalogue, the program folder and the settings the work reads
    std::wstring m_file; // P
    std::wstring m_dumpPath, m_copyPath;
    platform::File m_dump;
    bool m_dumpOpen = false;
    XmlTree m_tree;
    std::unique_ptr<XmlReadOnce> m_readOnce;      // while the project is read
    std::unique_ptr<XmlPartsOnDisk> m_partsAside; // the parts of m_tree put aside, until it is freed
    xmlNode* m_info = nullptr; // copy of "info"
    ProjectInfo m_header;
    SolarDoc* m_sub = nullptr;
    std::vector<SolarDoc*> m_templates;
    SolarDoc* m_assembly = nullptr; // the design "/pc" made (owned)
    bool m_prepared = false;        // templates() ran
    std::vector<ProjectElement> m_elements;
    std::vector<XmlNode*> m_collected;
    std::vector<xmlNode*> m_detached; // result elements replaced during the run, kept for the copies
    bool m_loadedSubProject = false;
    // The sub-project read whose results its design changed after (its names and type), "" when none.
    std::wstring m_outdatedResults;
    bool m_misfit = false; // the project holds no sub-project of a type the mode reads
    bool m_templateFlag = false;
    bool m_ownReference = false;
    bool m_workFailed = false; // a driver, quote or report reported a failure; the run went on
    bool m_driverRefused = false; // the driver refused the design before any case: nothing was written
    bool m_wroteBeside = false;   // a file beside the project (the project among them) was begun
    // A report could not be written (a report refused for what was asked does not count): a report
    // run keeps its dump and copy only then, as it changes no project.
    bool m_reportFailed = false;
};

int BatchRun::Run()
{
    WriteLog(L"GetTickCount - OpenProject : {}", static_cast<int>(platform::TickCount()));
    if (!endsWithExtension(m_projectPath))
        return fail(L"the project \"" + m_projectPath + L"\" is not a .tovra file"), 0;
    m_file = BatchProjectFile(m_context.appFolder, m_projectPath);
    std::error_code ec;
    const fs::file_status status = fs::status(nativePath(m_file), ec);
    if (!fs::exists(status))
        return fail(L"the project " + m_file + L" does not exist"), 0;
    if (!fs::is_regular_file(status))
        return fail(L"the project " + m_file + L" is not a file"), 0;
    // The modes are the switches the command line knows: the report switches and those the
    // disciplines' records declare.
    if (!SwitchOfMode(m_mode))
        return fail(fmt::format(L"unknown batch mode {}", static_cast<int>(m_mode))), 0;
    m_discipline = DisciplineOfMode(m_mode);

    // The project is read before anything is written: a run that cannot use it (no sub-project for
    // the mode, a value outside its physical range, side files that cannot be written) ends with
    // the project folder as it was.
    const long long queryStops = DbResult::LastStop().count;
    const long long memoryStops = ProjectLoadMemoryStops();
    if (!load()) {
        // A project that cannot be read leaves its dump and copy, the traces of what was run; one
        // refused by a bound (its size, its texts, a stored query, the memory reading it takes)
        // or for a number it holds that is not read whole (a placed item's stretch "3,5"), one whose
        // out-of-date mark cannot be told, and one that holds nothing the mode runs on (an air duct
        // for the flue calculation), is refused as it stands, and nothing is written.
        const bool refused = !m_tree.refusal.empty() || DbResult::LastStop().count != queryStops ||
                             ProjectLoadMemoryStops() != memoryStops ||
                             (m_sub && (m_sub->loadRefusedNumber || m_sub->loadRefusedMark)) || m_misfit;
        if (!refused && start())
            finish(false);
        return 0;
    }
    if (!usable())
        return 0;
    // A design the configuration cannot assemble (a project not calculated among them) is refused
    // as it stands, as a project without the sub-project a mode reads is.
    if (assemblesDesign() && !assemble())
        return 0;
    // Without its dump and copy a failed run could not be traced or undone: nothing is changed.
    if (!start())
        return 0;
    bool ok = true;
    {
        templates();
        if (IsQuoteMode(m_mode))
            ok = quoteWork();
        else if (IsCalcMode(m_mode))
            ok = calcWork();
        else
            ok = reportWork();
    }
    ok = ok && !m_workFailed;
    // A report run refused for its set, its case or the values they give leaves nothing beside
    // the project: its dump and copy trace nothing the project lost.
    const bool refusedReport = !ok && IsReportMode(m_mode) && !m_reportFailed;
    // A quote refused before it wrote anything (a part whose quantity is unknown, nothing priced)
    // changed nothing either.
    const bool refusedQuote = !ok && IsQuoteMode(m_mode) && !m_wroteBeside;
    finish(ok, refusedReport || refusedQuote || m_driverRefused);
    return ok ? 1 : 0;
}

bool BatchRun::usable()
{
    // A report of results the design changed after would print the design as it stands beside the
    // figures of the design before: refused before anything is written.
    if (m_mode == UnattendedMode::CalcReport && !m_outdatedResults.empty()) {
        // How it is calculated again: in the windows where they calculate it, by its switch.
        const Discipline* discipline = DisciplineOfSubProject(*m_sub);
        std::vector<std::wstring> ways;
        if (!discipline || discipline->calculatesInWindows)
            ways.push_back(L"\"Calcolo\" and \"Applica al progetto\" in the windows");
        if (discipline && discipline->calcSwitch) {
            const bool reported = std::any_of(discipline->types.begin(), discipline->types.end(),
                                              [](const SubProjectType& type) { return !type.reportSet.empty(); });
            ways.push_back(L"\"" + SwitchWord(*discipline->calcSwitch) + L"\"" +
                           (reported ? L" and the report of the case document it writes" : L""));
        }
        std::wstring how;
        for (const std::wstring& way : ways)
            how += (how.empty() ? L" (" : L", or ") + way;
        return fail(L"the results of the sub-project " + m_outdatedResults + L" in " + m_file +
                    L" are out of date: its design changed after the calculation they come from; calculate it "
                    L"again" +
                    (how.empty() ? how : how + L")") + L"; nothing was written");
    }
    // A calculation with nothing of its kind to calculate (a flue system opened by name for the
    // solar calculation) changes nothing. A discipline whose items another type's sub-project holds
    // (the boiler cascades') finds them there itself.
    const Discipline* discipline = m_discipline;
    const bool ofItsKind = discipline && (DisciplineClaims(*discipline, m_sub->typeKey) ||
                                          (discipline->holdsItsItems && discipline->holdsItsItems(*m_sub)));
    if (discipline && IsCalcMode(m_mode) && !ofItsKind)
        return fail(misfitRefusal(m_mode, m_file));
    // A design another discipline reads by its items (a boiler cascade kept in a flue sub-project)
    // is that discipline's: the windows send it to its own switch, and so does a run of another's.
    if (const Discipline* own = DisciplineOfSubProject(*m_sub);
        discipline && own && own != discipline && own->holdsItsItems && own->holdsItsItems(*m_sub) &&
        (IsCalcMode(m_mode) ? own->calcSwitch.has_value() : assemblesDesign() && own->quoteSwitch.has_value())) {
        const std::optional<UnattendedSwitch> asked = SwitchOfMode(m_mode);
        const UnattendedSwitch& its = IsCalcMode(m_mode) ? *own->calcSwitch : *own->quoteSwitch;
        return fail(L"the project " + m_file + L" holds a " + own->subProjectName + L" and no " +
                    subProjectsOfMode(m_mode) + L" for the " + (asked ? asked->usage : discipline->title) + L" (\"" +
                    BatchSwitchWord(m_mode) + L"\"): a " + own->subProjectName + L" is " +
                    (IsCalcMode(m_mode) ? L"calculated" : L"quoted") + L" with \"" + SwitchWord(its) + L"\" (" +
                    its.usage + L"); nothing was changed");
    }
    // A quote by rules of its own, or one that assembles its own design, only for its own designs
    // (the equation plant's, the air duct's, the boiler cascade's, the flue system's): another design
    // would be billed by rules that are not its own, and its offer table would go where no one
    // reads it.
    if (discipline && IsQuoteMode(m_mode) && discipline->quoteOnlyItsOwn && !ofItsKind)
        return fail(misfitRefusal(m_mode, m_file));
    // Every number a calculation or a quote reads is checked before anything is written: an air
    // duct of -10 m would be priced at a negative total, a solar circuit of -10 m calculated.
    // A calculation report reads the figures of the case document or project it is given as they
    // stand, and they are checked as well: a document edited after its run is not reported as run.
    // A value left empty is no 0: refused, or what the calculation takes for it is said.
    // A case whose calculation failed holds what the failure left (a flue without its floors): its
    // report refuses it for that failure, and its figures are no input to check.
    const bool failedCase = m_mode == UnattendedMode::CalcReport &&
                            !Trim(Vars(m_sub->projectVars).GetText(keys::kCalcDriverError)).empty();
    // A quote or a report takes nothing for an empty value: what a calculation would size (the
    // collectors of a solar field) is refused empty, and what a calculation alone would take is said
    // only where one runs.
    if (IsCalcMode(m_mode) || IsQuoteMode(m_mode) || (m_mode == UnattendedMode::CalcReport && !failedCase)) {
        const std::wstring error =
            FindInputRangeError(*m_sub, IsCalcMode(m_mode) ? InputUse::Calculation : InputUse::Reading);
        if (!error.empty())
            return fail(error + L" in " + m_file + L"; nothing was changed");
        // The results a case document stores, as its run wrote them, before anything prepares it.
        if (m_mode == UnattendedMode::CalcReport)
            if (const std::wstring stored = CaseDocumentStoredResultError(*m_sub); !stored.empty())
                return fail(stored + L" in " + m_file + L"; no report was written");
        if (IsCalcMode(m_mode))
            for (const InputDefault& taken : FindInputDefaults(*m_sub))
                reportNote(InputDefaultText(taken) + L" (" + m_file + L")");
    }
    // The side files of a calculation (the calculation library's log, the export and exchange files),
    // the drawing of "/pc" and the drawing a calculation report shows must be writable before the
    // project changes: a run that could not write them would store results it never had, or a
    // report without its drawing.
    std::wstring why;
    if ((IsCalcMode(m_mode) || assemblesDesign() || m_mode == UnattendedMode::CalcReport) &&
        !FolderIsWritable(SideFilesFolder(), &why, RunFolderMadeByThisRun()))
        return fail(L"the side files of the run cannot be written in " + SideFilesFolder() + L" (" + why + L")" +
                    WritableFolderHint() + L"; nothing was changed");
    return true;
}

bool BatchRun::start()
{
    // One run of a project at a time (its log is held by the run), but a run made again within the
    // same second finds the names of the one before: the next free name is taken.
    const std::wstring stamp = stampNow();
    bool copyFree = false; // no file of the copy's name, in any letter case, was found just below
    for (int n = 1;; ++n) {
        const std::wstring suffix = n == 1 ? stamp : stamp + L"-" + batch::FormatInt(n);
        m_dumpPath = outputName(m_file, L"_" + suffix + L".dump");
        m_copyPath = outputName(m_file, L"_" + suffix + L".copy");
        if (!PathExists(m_dumpPath) && (copyFree = !PathExists(m_copyPath)))
            break;
        if (n == 1000)
            break;
    }
    // Temporary files that a killed run left beside the project (no writer holds them) go.
    RemoveAbandonedTemporaries(m_file);
    if (!OpenFileForWrite(m_dumpPath, m_dump))
        return fail(L"the dump file " + m_dumpPath +
                    L" cannot be created beside the project; the project is left as it is");
    m_dumpOpen = true;
    std::wstring error;
    // Never over an existing copy: it may hold the project as it was before an earlier run of the
    // same second (a name found free above is not looked for again).
    if (!copyFree && PathExists(m_copyPath))
        error = L"it exists already";
    // Not synced: the project file itself stays untouched until the run's last step replaces it
    // (synced), so the copy is never the one place that holds the project as it was. Copied a piece
    // at a time (a large project is not held whole beside its items), from the file opened to see
    // whether it can be read; a project that cannot be read is copied empty.
    platform::File readable;
    const bool copied =
        error.empty() && (OpenFileForRead(m_file, readable)
                              ? CopyFileBytes(readable, m_file, m_copyPath, &error, WriteDurability::Scratch)
                              : WriteFileBytes(m_copyPath, "", 0, &error, WriteDurability::Scratch));
    readable.Close();
    if (!copied) {
        m_dump.Close();
        m_dumpOpen = false;
        std::error_code ec;
        fs::remove(nativePath(m_dumpPath), ec);
        return fail(L"the copy " + m_copyPath + L" cannot be made (" + error + L"); the project is left as it is");
    }
    const std::wstring lines[] = {L"// Intestazione file di dump",
                                  L"Date     : " + stamp,
                                  L"FileName : " + m_dumpPath,
                                  L"Cmd Arg  : " + m_services.commandLine,
                                  L"prjName  : " + m_projectPath,
                                  L"tipoCal  : " + batch::FormatInt(static_cast<int>(m_mode)),
                                  L"rtfPath  : " + m_pathArgument,
                                  L"----------",
                                  L"copyPrj  : " + m_copyPath,
                                  L"",
                                  L"process..."};
    std::string text;
    for (const auto& line : lines)
        text += WideToAnsi(line) + "\r\n";
    // Written straight to the file (nothing of it waits in a buffer of ours): a crash of the run
    // later leaves the header in place. Not synced: it tells about a run, it holds no data.
    m_dump.Write(text.data(), text.size());
    return true;
}

bool BatchRun::load()
{
    m_sub = new SolarDoc(nullptr, subtype::kSolar, L"", L"", L"");
    m_sub->services = m_documents;
    LimitProjectFile(m_tree);
    // The heap is grown at once for what reading the project will build.
    std::error_code sizeError;
    const uintmax_t fileBytes = fs::file_size(nativePath(m_file), sizeError);
    if (!sizeError)
        GrowRunHeapForFiles(fileBytes);
    // The file is read in pieces as the sub-project is made from it, and each placed item's part
    // and each joint, once read, is put aside (a file without a name beside the project, as the
    // project's save writes it) and freed: the run holds the items, not their tree nor the file.
    m_readOnce = std::make_unique<XmlReadOnce>(m_tree);
    // The lists of a sub-project are walked child by child, each child given back once read: they
    // are handed out while still being read, so that no list is held whole (a large design's
    // joints beside all its items).
    ReadProjectListsOpen(*m_readOnce);
    const size_t slash = m_file.rfind(L'/');
    m_partsAside = std::make_unique<XmlPartsOnDisk>(m_tree, slash == std::wstring::npos ? L"." : m_file.substr(0, slash));
    const std::wstring notXml = L"the project " + m_file + L" cannot be read or is not a valid XML document";
    if (!m_tree.Load(m_file))
        return fail(m_tree.refusal.empty() ? notXml : L"the project " + m_file + L": " + m_tree.refusal);
    // A file that is not XML further on is refused as such, as a file read whole is before any of
    // its parts is looked at.
    const auto refuse = [&](const std::wstring& why) { return fail(m_readOnce->Finish() ? why : notXml); };
    const std::wstring version = XmlNode::GetAttribute(m_tree.root, "version");
    if (version != L"1.10")
        return refuse(L"the project " + m_file + L" has version \"" + version + L"\"; only \"1.10\" can be run");

    for (XmlNode* child = XmlNode::FirstChild(m_tree.root); child; child = XmlNode::Next(child)) {
        if (!XmlNode::IsElement(child))
            continue;
        const std::wstring name = XmlNode::GetName(child);
        if (name == L"info") {
            if (m_info)
                xmlFreeNode(m_info);
            m_info = xmlCopyNode(XmlNode::Raw(child), 1);
            m_header.ReadXml(XmlNode::Wrap(m_info));
        } else if (name == L"projects") {
            for (XmlNode* p = XmlNode::FirstChild(child); p; p = XmlNode::Next(p)) {
                if (!XmlNode::IsElement(p))
                    continue;
                int id = 0;
                std::wstring type;
                if (!XmlNode::ReadAttributeInt(p, "id", id) || !XmlNode::ReadAttribute(p, "type", type))
                    return refuse(L"a project element of " + m_file + L" has no \"id\" or no \"type\"");
                // The 3-D design or 2-D drawing the windows made of the project (for its quote) is
                // of the project's type but not what is run: its elements and their ids are its
                // own, and read into the project's sub-project they would take the place of its
                // items. It stays in the file as it is.
                if (IsElementDesignName(XmlNode::GetAttribute(p, "subprjname")))
                    continue;
                if (ModeReadsType(m_mode, type)) {
                    m_sub->typeKey = type;
                    // Named as its tab shows it, or by its id where it has no name (a case document).
                    const std::wstring name = XmlNode::GetAttribute(p, "subprjname");
                    const std::wstring group = XmlNode::GetAttribute(p, "subprjparentname");
                    const std::wstring named =
                        (name.empty() ? batch::FormatInt(id)
                                      : L"\"" + name + L"\"" + (group.empty() ? L"" : L" of \"" + group + L"\"")) +
                        L" (" + type + L")";
                    if (!m_sub->LoadXml(p))
                        return refuse(L"the sub-project " + batch::FormatInt(id) + L" of " + m_file +
                                      L" cannot be read: " + m_sub->loadError);
                    // Its names go into the case documents, which open with the project's tabs
                    // ("Impianto solare", "Home") rather than with the type's key.
                    XmlNode::ReadAttribute(p, "subprjname", m_sub->subName);
                    XmlNode::ReadAttribute(p, "subprjparentname", m_sub->parentName);
                    m_loadedSubProject = true;
                    if (m_outdatedResults.empty() && ResultsOutdated(*m_sub))
                        m_outdatedResults = named;
                }
                m_elements.push_back({p, type});
                XmlNode::FindChildren(p, {L"boiler", L"solutionList", L"offerList", L"solarOffer"}, m_collected);
            }
        }
    }
    if (!m_readOnce->Finish())
        return fail(notXml);
    m_readOnce.reset();
    if (!m_loadedSubProject)
        return m_misfit = true, fail(misfitRefusal(m_mode, m_file));
    return true;
}

void BatchRun::templates()
{
    if (m_prepared)
        return;
    m_prepared = true;
    const std::wstring templateId = m_sub->projectVars.Get(keys::kTemplateid, L"");
    const std::wstring reference = m_sub->projectVars.Get(keys::kTemplateReference, L"");
    m_templateFlag = templateId == kWizardTemplate && (reference.empty() || reference == kWizardTemplate);
    m_ownReference = templateId == kWizardTemplate && !reference.empty() && reference != kWizardTemplate;
    m_sub->PreparaDatiBatch(m_templateFlag, m_context);
    if (templateRun()) {
        // Templated runs carry no earlier results into the per-case documents.
        std::vector<SolarDoc*> list{m_sub};
        GetTemplateDocs(&list, m_sub, m_context.appFolder + L"Templates");
        m_templates.assign(list.begin() + 1, list.end());
        m_collected.clear();
    }
}

bool BatchRun::assemble()
{
    const std::wstring key = BatchSwitchWord(m_mode);
    if (!m_services.generateAssembly)
        return fail(L"the flue assembly generation of \"" + key + L"\" is not available in this program");
    if (!m_documents.export2DMetafile)
        return fail(L"the 2-D drawing of \"" + key + L"\" is not available in this program");
    templates();
    // The drawing of the design, beside it as the windows keep it ("#1524").
    m_assembly = new SolarDoc(nullptr, m_discipline->types.front().key, L"2d", L"#1524", L"");
    m_assembly->services = m_documents;
    std::wstring reason;
    if (!m_services.generateAssembly(m_sub, m_assembly, reason, m_context)) {
        DeleteSolarDoc(m_assembly);
        m_assembly = nullptr;
        // The floors of the chimney come from the flue calculation, which writes them into the case
        // documents it makes, not into the project: a design never calculated is sent there first.
        std::vector<SolarObject*> bases;
        SolarDoc::FindObjectsByVar(m_sub, keys::kGroup, L"PYRX_BASE", bases, true);
        if (!bases.empty() && m_sub->projectVars.IndexOf(keys::kNumPiani) < 0) {
            const std::wstring name = Utf8ToWide(nativePath(m_file).filename().string());
            const std::wstring caseName = Utf8ToWide(nativePath(outputName(m_file, L"_1.tovra")).filename().string());
            return fail(L"the flue system of " + m_file +
                        L" has not been calculated yet, so the floors of its chimney are not known: calculate it "
                        L"first (\"/cc " + name + L"\" writes the case document " + caseName +
                        L") and make the assembly of the calculated case (\"/pc " + caseName +
                        L"\"); nothing was changed");
        }
        return fail(L"the flue assembly generation of " + m_file + L" failed: " + reason + L"; nothing was changed");
    }
    return true;
}

bool BatchRun::quoteWork()
{
    if (assemblesDesign()) {
        if (!m_assembly && !assemble())
            return false;
        SolarDoc* temp = m_assembly;
        Vars options;
        // The print shows the element numbers the quote's parts list refers to and the design's
        // dimension lines.
        options.Set(L"PRINT_ENABLE_NUM", GetLanguageString(txt::Yes));
        options.Set(L"PRINT_ENABLE_ACC", GetLanguageString(txt::Yes));
        options.Set(L"PRINT_ENABLE_QUOTE", GetLanguageString(txt::Yes));
        // Drawn in the run's own folder, so runs at the same time never draw into one file; then put
        // whole beside the project ("P-export2D.emf"), where the run's caller reads its own drawing
        // however many runs there are at once.
        const std::wstring drawing = SideFilesFolder() + L"export2D.emf";
        if (!m_documents.export2DMetafile(&options, *temp, drawing)) {
            const std::wstring why = LastMetafileFailure();
            return fail(L"the 2-D drawing " + drawing + L" could not be written" + (why.empty() ? L"" : L": " + why) +
                        L"; the project " + m_file + L" is left as it was");
        }
        std::vector<unsigned char> bytes;
        if (!ReadFileBytes(bytes, drawing))
            return fail(L"the 2-D drawing " + drawing + L" could not be read back");
        const std::wstring own = outputName(m_file, L"-export2D.emf");
        std::wstring error;
        m_wroteBeside = true;
        if (!WriteFileBytes(own, bytes.data(), bytes.size(), &error))
            return fail(L"the 2-D drawing " + own + L" could not be written" + (error.empty() ? L"" : L": " + error));
    } else {
        quote::QuoteRunReport report;
        quote::GeneraPreventivo(*m_sub, m_context, nullptr, quoteRuleGroup(m_mode), &report);
        if (!report.completed)
            return fail(L"the quote of " + m_file + L" could not be generated: " + report.error);
        // A quote that priced nothing is no quote: say so rather than write an empty offer table.
        if (report.rules == 0 && m_sub->quoteRows.empty())
            return fail(L"the rules of the " + SwitchOfMode(m_mode)->usage + L" (\"" + BatchSwitchWord(m_mode) +
                        L"\") price nothing in " + m_file + L"; nothing was changed");
        if (report.formulaErrors || report.queryErrors)
            WriteLog(L"WARNING - batch: the quote has {} formula errors and {} query errors (see above)",
                     report.formulaErrors, report.queryErrors);
        // A part whose quantity is unknown cannot be billed: the offer would send the client a plant
        // without it. The run fails naming it, and the project keeps its old offer.
        if (!report.failedQuantities.empty())
            return fail(FormatLanguageString(
                txt::QuoteOfCannotBe,
                {m_file, FormatLanguageString(txt::PartsWhoseQuantityQuote, {joinParts(report.failedQuantities)})}));
        // A part the price list does not price is billed at 0 and listed: the offer is whole, and the
        // run says which prices it lacks.
        if (!report.unpriced.empty())
            reportWarning(FormatLanguageString(txt::PartsWithoutPriceIn, {joinParts(report.unpriced)}));
    }

    // A discount the project holds outside -100 to 100 % (a file edited by hand), or a row kept
    // from it whose quantity or price is not a number as the file writes one ("2,5"), is never
    // billed: the run fails naming the row or field, as the quote window does, and the project keeps
    // its old offer. A negative discount down to -100 % is a surcharge, billed as the price list's
    // raised price (VARIAZ) is.
    if (const std::wstring refusal = quote::StoredFigureRefusal(m_sub->quoteRows, m_sub->projectVars);
        !refusal.empty())
        return fail(FormatLanguageString(txt::QuoteOfCannotBe, {m_file, refusal}));

    const std::wstring suffix = TableSuffixOfMode(m_mode);
    for (const ProjectElement& e : m_elements) {
        // The offer goes under the element of the sub-project quoted (an equation plant's "/pe", an
        // air duct's "/pm"), and under every element read that the common rules price (the solar
        // plants' and the flue systems').
        if (e.type != m_sub->typeKey && !pricedByTheCommonRules(m_mode, e.type))
            continue;
        if (!batch::WriteOfferTable(e.element, *m_sub, suffix))
            return fail(L"the offer table of " + m_file + L" could not be written");
    }
    std::wstring error;
    // Written after the tables, which price a row without a price at 0 as the file does.
    m_wroteBeside = m_wroteBeside || assemblesDesign();
    if (assemblesDesign() &&
        !WriteStringToFile(outputName(m_file, L"-OFFER.json"), batch::OfferResultJson(*m_sub, m_file), &error))
        return fail(L"the quote file " + outputName(m_file, L"-OFFER.json") + L" could not be written: " + error);
    return saveProject();
}

bool BatchRun::calcWork()
{
    const bool templateRun = this->templateRun();
    const Discipline* discipline = m_discipline;
    const CalcDriverFn driver = discipline ? discipline->driver : nullptr;
    int caseCount = 0;
    if (!templateRun) {
        const std::wstring what =
            (discipline ? discipline->title : std::wstring(L"calculation")) + L" (\"" + BatchSwitchWord(m_mode) + L"\")";
        if (!driver)
            return fail(L"the " + what + L" is not available in this program");
        // An item the calculation refuses (a building without its town or the figures of its
        // heating need, a collector without its tilt) is refused as its page refuses it, naming the
        // item and the value, before the driver runs: nothing is written.
        const SolarObject* refusedItem = nullptr;
        if (const ItemRefusal refusal = FindCalculationRefusal(m_context.db, *m_sub, &refusedItem); refusal.Found()) {
            m_driverRefused = true;
            WriteLogText(L"ERROR - batch: item " + batch::FormatInt(refusedItem ? refusedItem->id : 0) + L": " +
                         refusal.logged + L": " + refusal.sentence);
            return fail(L"no case was calculated: " + refusal.sentence + L" (item " +
                        batch::FormatInt(refusedItem ? refusedItem->id : 0) + L", " + refusal.key + L"; the " + what +
                        L" of " + m_file + L"); nothing was changed");
        }
        LogLineCapture driverLog;
        ClearSideFileFault();
        ClearRefusal();
        const bool ran = driver(m_sub, m_context);
        // A side file the machine could not write (a full disk) makes no result of the design:
        // nothing is written, and the project stays as it was.
        if (!SideFileFault().empty())
            return fail(SideFileFault() + L"; the " + what + L" of " + m_file +
                        L" stopped at this fault of the machine, and the project is left as it was");
        caseCount = static_cast<int>(m_sub->resultMaps.size());
        // A driver that refused the design before any case (a value it cannot calculate with, an
        // item missing) leaves every file as it was: no empty table is written over the results
        // the project and its case documents hold.
        if (!ran && caseCount == 0) {
            m_driverRefused = true;
            std::wstring reason = driverLog.LastProblem();
            if (reason.empty())
                reason = LastRefusal();
            if (reason.empty())
                reason = L"it stopped before any case";
            return fail(L"no case was calculated: " + reason + L" (the " + what + L" of " + m_file +
                        L"); nothing was changed");
        }
        if (caseCount == 0) {
            // The tables are still written (their heading rows only): they show the empty result.
            // The reason is the driver's own last problem line.
            m_workFailed = true;
            std::wstring reason = driverLog.LastProblem();
            if (reason.empty())
                reason = ran ? L"it found no case to calculate" : L"it stopped before any case";
            reportFailure(L"no case was calculated: " + reason + L" (the " + what + L" of " + m_file + L")");
        } else if (!ran) {
            m_workFailed = true;
            // The cause first: the first failed case's own reason (a file the full disk refused, a
            // design the calculation cannot work out), then what it did to the run.
            std::wstring cause;
            for (size_t k = 0; k < m_sub->resultMaps.size() && cause.empty(); ++k)
                if (Vars* results = m_sub->resultMaps[k].Find(0))
                    cause = Trim(results->Get(keys::kCalcDriverError, L""));
            if (cause.empty())
                cause = driverLog.LastProblem();
            std::replace(cause.begin(), cause.end(), L'\n', L' ');
            reportFailure((cause.empty() ? std::wstring() : cause + L": ") + L"the " + what + L" of " + m_file +
                          L" failed for at least one case; the results written show which");
        }
    } else {
        if (!driver)
            return fail(L"the solar calculation of the templates is not available in this program");
        for (SolarDoc* t : m_templates)
            if (!driver(t, m_context))
                m_workFailed = true, reportFailure(L"the solar calculation of a template failed");
        RateTemplates(m_templates);
        if (!m_templates.empty())
            for (const wchar_t* name :
                 {L"webPowerACS", L"webPowerRIS", L"webPowerPSC", L"webFrazACS", L"webFrazRIS", L"webFrazPSC"})
                m_sub->projectVars.Set(name, m_templates.front()->projectVars.Get(name, L""));
        caseCount = static_cast<int>(m_templates.size());
        if (caseCount == 0) {
            m_workFailed = true;
            reportFailure(L"no case was calculated: no template project under " + m_context.appFolder + L"Templates matches " +
                          m_file);
        }
    }

    // Each case is judged once for the tables and the results file.
    batch::RunJudgements judgements;
    for (const ProjectElement& e : m_elements) {
        if (!ModeReadsType(m_mode, e.type))
            continue;
        batch::SolutionContext ctx;
        ctx.judgements = &judgements;
        ctx.mode = m_mode;
        ctx.table = discipline ? discipline->solutionTable : SolutionTableKind::Verdicts;
        ctx.suffix = TableSuffixOfMode(m_mode);
        ctx.sub = m_sub;
        ctx.templates = m_templates;
        ctx.templateRun = templateRun;
        ctx.ownReference = m_ownReference;
        ctx.caseCount = caseCount;
        // The table being replaced was collected for the per-case documents: keep it alive.
        if (XmlNode* old = XmlNode::FindChild(e.element, L"solutionList" + ctx.suffix)) {
            xmlUnlinkNode(XmlNode::Raw(old));
            m_detached.push_back(XmlNode::Raw(old));
        }
        if (!batch::WriteSolutionTable(e.element, ctx))
            return fail(L"the solution table of " + m_file + L" could not be written");
    }
    // The result files and the per-case documents first, the project last: a run that stops on
    // the way (a full disk) leaves the project as it was, never a project with results whose
    // documents are missing. Each file is synced and put in place behind the making of the next,
    // in the same order; the run has written them only when all are in place.
    platform::CommitsBehind behind;
    std::wstring error;
    if (writesResultsFile() &&
        !WriteStringToFile(outputName(m_file, L"-CALC.json"),
                           batch::FlueResultsJson(*m_sub, caseCount, m_file, m_mode, &judgements), &error))
        return fail(L"the results file " + outputName(m_file, L"-CALC.json") + L" could not be written: " + error);
    if (!perCaseDocuments(caseCount) || !saveProject())
        return false;
    std::string failedFile, why;
    if (behind.Finish(failedFile, why))
        return true;
    // The files after the one that failed were not put in place, the project among them.
    WriteLogText(L"ERROR - " + Utf8ToWide(why));
    return fail(L"the file " + Utf8ToWide(failedFile) + L" could not be written (" + Utf8ToWide(why) +
                L"); the project " + m_file + L" is left as it was");
}

bool BatchRun::reportWork()
{
    if (m_mode == UnattendedMode::CalcReport) {
        // The report reads what an earlier calculation merged into the items and saved, in the
        // form of the run's map of the case: it is judged and reported as the run judged it.
        m_sub->resultMaps.clear();
        m_sub->resultMaps.push_back(DocumentCaseMap(*m_sub));
        for (int c = 0; c < static_cast<int>(m_sub->resultMaps.size()); ++c) {
            std::wstring why;
            bool refused = false;
            if (!GeneraRelazioneCalcolo(*m_sub, m_context, static_cast<unsigned>(c), m_pathArgument, m_file, nullptr,
                                        &m_header, &why, &refused))
                reportNotWritten(L"the calculation report \"" + m_pathArgument + L"\" failed: " + why, refused);
        }
        return true;
    }
    std::wstring why;
    bool refused = false;
    // An offer is never printed with a discount the project holds outside -100 to 100 %, as no quote
    // run bills one: the report is refused naming the field.
    if (const std::wstring refusal = quote::StoredDiscountRefusal(m_sub->quoteRows, m_sub->projectVars);
        !refusal.empty()) {
        reportNotWritten(L"the offer report \"" + m_pathArgument + L"\" failed: " + refusal, true);
        return true;
    }
    std::vector<std::wstring> unpriced;
    if (!GeneraOffertaRtf(*m_sub, m_context, &m_tree, m_pathArgument, m_file, &why, &refused, &unpriced))
        reportNotWritten(L"the offer report \"" + m_pathArgument + L"\" failed: " + why, refused);
    // An item the price list does not price is printed at 0 and named, as a quote names it.
    else if (!unpriced.empty())
        reportWarning(FormatLanguageString(txt::PartsWithoutPriceIn, {joinParts(unpriced)}));
    return true;
}

void BatchRun::reportNotWritten(const std::wstring& why, bool refused)
{
    m_workFailed = true;
    m_reportFailed = m_reportFailed || !refused;
    reportFailure(why);
}

bool BatchRun::saveProject()
{
    m_wroteBeside = true;
    std::wstring error;
    if (!m_tree.Save(m_file, &error))
        return fail(L"the project " + m_file + L" could not be saved (" + error + L"); it is left as it was");
    return true;
}

bool BatchRun::perCaseDocuments(int caseCount)
{
    const bool templateRun = this->templateRun();
    for (int c = 1; c <= caseCount; ++c) {
        const std::wstring file = outputName(m_file, L"_" + batch::FormatInt(c) + kExtension);
        SolarDoc* src = templateRun ? m_templates[c - 1] : m_sub;
        const int sc = templateRun ? 0 : c - 1;
        if (sc >= static_cast<int>(src->resultMaps.size()))
            continue;

        // Each document holds its own case only: what is merged is put back afterwards, so no
        // value of one case shows in the document of the next.
        Vars savedProject;
        savedProject.Assign(src->projectVars);
        std::vector<std::pair<SolarObject*, Vars>> savedItems;
        for (SolarObject* item : src->items) {
            if (!item || item->id == 0)
                continue;
            CaseEntry* entry = src->FindResultEntry(sc, item->id);
            if (!entry || !entry->vars)
                continue;
            Vars saved;
            saved.Assign(item->varsDbObj);
            savedItems.emplace_back(item, std::move(saved));
            item->varsDbObj.Merge(*entry->vars);
        }
        std::vector<SolarObject*> added;
        std::vector<int> ids;
        src->FindNewElemQueryIds(sc, ids);
        for (int id : ids) {
            if (id <= 0)
                continue;
            CaseEntry* entry = src->FindResultEntry(sc, id);
            if (!entry || !entry->vars)
                continue;
            Vars entryVars(*entry->vars);
            if (SolarObject* item = src->AddSolarObject(entryVars.Get(keys::kNewElemQuery, L""), L"")) {
                item->varsDbObj.Merge(entryVars);
                added.push_back(item);
            }
        }
        WriteLog(L"Salvataggio documento '{}'.", file);

        if (CaseEntry* e0 = src->FindResultEntry(sc, 0); e0 && e0->vars)
            src->projectVars.Merge(*e0->vars);
        auto build = [&](XmlTree& doc, XmlNode* root) {
            if (!root)
                return false;
            XmlNode::SetAttribute(root, "version", "1.10");
            XmlNode::SetAttributeText(root, "id", fmt::format(L"{:08X}-{:08X}-{:08X}-{:08X}", 0, 0, 0, 0));
            if (m_info)
                xmlAddChild(XmlNode::Raw(root), xmlDocCopyNode(m_info, doc.doc, 1));
            XmlNode* projects = XmlNode::AddChildUtf8(root, "projects", nullptr);
            if (!projects || !SolarDoc::SaveXml(projects, src, nullptr))
                return false;
            XmlNode* project = XmlNode::Wrap(xmlGetLastChild(XmlNode::Raw(projects)));
            for (XmlNode* element : m_collected) {
                const std::wstring name = XmlNode::GetName(element);
                if (!XmlNode::FindChild(project, name))
                    xmlAddChild(XmlNode::Raw(project), xmlDocCopyNode(XmlNode::Raw(element), doc.doc, 1));
            }
            return true;
        };
        // The document goes into its file while it is built, its items' variables as the text they
        // are written as (XmlTreeWriter), never held whole; a file that cannot be started, or a
        // tree that writer leaves to XmlTree::Save, is built again and saved whole.
        XmlTree doc;
        bool ok = false;
        bool begun = false;
        std::wstring saveError;
        XmlTreeWriter::Outcome outcome = XmlTreeWriter::Outcome::Refused;
        {
            XmlNode* root = doc.New("document");
            XmlTreeWriter writer;
            begun = root && writer.Begin(doc, file);
            if (begun) {
                ok = build(doc, root);
                if (ok)
                    outcome = writer.Finish(&saveError);
            }
        }
        bool saved = outcome == XmlTreeWriter::Outcome::Saved;
        if (!begun || (ok && outcome == XmlTreeWriter::Outcome::Refused)) {
            doc.FreeBuilt();
            ok = build(doc, doc.New("document"));
            saved = ok && doc.Save(file, &saveError);
        }
        if (ok && !saved)
            WriteLog(L"Impossibile completare il salvataggio del documento '{}'.", file);

        for (SolarObject* item : added)
            SolarDoc::DeleteObject(src, item, false);
        // What was saved is taken back as it stands (exact copies made for this: nothing to copy again).
        for (auto& [item, vars] : savedItems)
            item->varsDbObj.Assign(std::move(vars));
        src->projectVars.Assign(std::move(savedProject));
        if (doc.doc)
            doc.FreeBuilt();
        if (!ok)
            return fail(L"the per-case document " + file + L" could not be built");
        if (!saved)
            return fail(L"the per-case document " + file + L" could not be saved: " + saveError);
    }
    return true;
}

void BatchRun::finish(bool completed, bool removeTraces)
{
    if (m_dumpOpen) {
        m_dump.Close();
        if (completed || removeTraces) {
            std::error_code ec;
            fs::remove(nativePath(m_dumpPath), ec);
            fs::remove(nativePath(m_copyPath), ec);
        }
    }
    if (completed)
        WriteLog(L"GetTickCount - OpenProject(FINISH) : {}", static_cast<int>(platform::TickCount()));
}

} // namespace

std::wstring BatchProjectFile(const std::wstring& appFolder, const std::wstring& projectPath)
{
    std::wstring path = projectPath;
    ReplaceAll(path, L"\\", L"/");
    if (!path.empty() && path.front() == L'/')
        return path;
    return appFolder + path;
}

void RateTemplates(const std::vector<SolarDoc*>& templates)
{
    float largest = 0;
    for (SolarDoc* t : templates) {
        for (CaseMap& map : t->resultMaps) {
            float sum = 0;
            map.ForEach([&sum](int, Vars& vars) { sum += vars.GetFloat(L"PRICE_RATING", 0); });
            Vars& project = map[0];
            project.SetFloat(L"TOTAL_PRICE_RATING", sum);
            const float qs = project.GetFloat(L"QsRY", 0);
            const float coeff = sum > 0 ? qs / sum : 0;
            project.SetFloat(L"COEFF_RATING", coeff);
            largest = std::max(largest, coeff);
        }
    }
    for (SolarDoc* t : templates)
        for (CaseMap& map : t->resultMaps) {
            Vars& project = map[0];
            const float coeff = project.GetFloat(L"COEFF_RATING", 0);
            project.SetFloat(keys::kCoeffRating10, largest > 0 ? coeff / largest * 10 : 10);
        }
}

int EseguiBatch(const std::wstring& projectPath, UnattendedMode mode, const std::wstring& pathArgument,
                const BatchServices& services, const DocumentServices& documents, const RunContext& context)
{
    try {
        // The run reads one state of the catalogue, and what it asks again (the items' variables
        // while the project is read, prepared and calculated) is read once.
        CatalogueReadScope catalogueReads;
        RunContext runContext = context;
        runContext.processEndsAfterRun = services.processEndsAfterRun;
        auto run = std::make_unique<BatchRun>(projectPath, mode, pathArgument, services, documents, runContext);
        const int result = run->Run();
        if (services.processEndsAfterRun) {
            run.release()->LeaveToProcessEnd();
            catalogueReads.LeaveAnswersToProcessEnd();
        }
        return result;
    } catch (const std::exception& e) {
        reportFailure(L"the run stopped on an exception: " + Utf8ToWide(e.what()));
    } catch (const CException& e) {
        std::wstring text;
        e.GetErrorText(text);
        reportFailure(L"the run stopped on an exception: " + text);
    } catch (...) {
        reportFailure(L"the run stopped on an unknown exception");
    }
    return 0;
}
