#include "app/TovraApp.h"

#include "app/StartupStop.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Import.h"
#include "catalogue/Language.h"
#include "catalogue/Reimport.h"
#include "catalogue/SpreadsheetReader.h"
#include "catalogue/Units.h"
#include "core/FilePaths.h"
#include "core/FilterSql.h"
#include "core/FolderStatistics.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/RunMemory.h"
#include "core/SeException.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/Vars.h"
#include "core/texts/Automatic.h"
#include "core/texts/Error.h"
#include "core/texts/TovraIsAlreadyOpenForThisUserBut.h"
#include "core/texts/TovraIsAlreadyOpenForThisUserGo.h"
#include "document/objects/Connection.h"
#include "document/project/Persons.h"
#include "platform/InstanceChannel.h"
#include "platform/Platform.h"
#include "solver/api/Dravix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>

namespace
{

// A start refused before the windows open (another window program of the user): said on standard
// error, and in a window of its own where the window layer can show one.
void refuseStart(const ProgramStart& start, const std::wstring& text, const std::wstring& caption)
{
    std::fprintf(stderr, "Tovra3D: %s\n", WideToUtf8(text).c_str());
    if (start.startRefusal)
        start.startRefusal(text, caption);
}

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadCommandLine = 2;
// The heap an unattended run takes at its start: the runs of the samples reach at most about
// 4.6 MB of it (every page taken ahead costs time, used or not). Its first 4 MB past the heap's
// first boundary of 2 MB, all a flue system's run writes there, are mapped at once; a run that
// writes beyond takes the next large page at its first write.
constexpr size_t kRunMemoryBytes = 5u << 20;
// The heap the window program takes at its start: its open of a design without items holds about
// 30 MB in blocks at its first frame, all of it taken here (a smaller heap grows by the rest page by
// page, which costs more than taking it at once). Below 32 MB: ReserveRunMemory grows the heap with
// one block, and a block of 32 MB or more would be a mapping of its own instead.
constexpr size_t kWindowStartMemoryBytes = 30u << 20;

// "%H:%M:%S - %d/%m/%Y (%Z)" of the local time; "" when it cannot be formatted.
std::wstring formatLocalTime()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    char buf[128];
    if (std::strftime(buf, sizeof(buf), "%H:%M:%S - %d/%m/%Y (%Z)", &local) == 0)
        return {};
    return Utf8ToWide(buf);
}

bool singleInstanceCheckEnabled()
{
    const std::wstring value = ConfigVars().Get(L"disableCheck2Instance", L"");
    for (const wchar_t* off : {L"falso", L"false", L"off", L"0", L"FALSO", L"FALSE", L"OFF"})
        if (value == off)
            return true;
    return value.empty();
}

// A text of a start refused before the catalogue is open (the program is open already): the
// language texts are read from the catalogue for the language of the settings, without writing
// anything; english when they cannot be read.
std::wstring refusalLanguage(int id, const wchar_t* english)
{
    const bool batch = BatchMode;
    BatchMode = true; // read-only, without a message when it cannot be opened
    CommonDb& db = TheCommonDb();
    const bool loaded = db.Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str()) &&
                        db.LoadLanguage(ToUpper(ConfigVars().Get(L"language", L"ita")));
    db.Close();
    BatchMode = batch;
    const auto& texts = LanguageStrings();
    return loaded && id >= 0 && static_cast<size_t>(id) < texts.size() && !texts[static_cast<size_t>(id)].empty()
               ? texts[static_cast<size_t>(id)]
               : english;
}

// The unattended runs print their errors on standard error as well as in the log.
void reportStartupError(const std::wstring& text)
{
    WriteLogText(L"ERROR - " + text);
    std::fprintf(stderr, "Tovra3D: %s\n", WideToUtf8(text).c_str());
}

// A catalogue that cannot be used is refused before anything reads it, with what is wrong with the
// file and how to get it back: on standard error and in the log and, for the window program, in a
// box in the program's language. The catalogue holds the language texts, so the box takes them
// from the language workbook the catalogue is built from.
int refuseCatalogue(const std::wstring& dbPath, const CatalogueFault& fault, bool windows, const ProgramStart& start)
{
    const std::wstring data = AppFolder() + L"Data";
    const std::wstring backupPath = AppFolder() + L"Data/CommonDb.bak";
    const std::wstring backup = FileExists(backupPath) ? backupPath : std::wstring();
    const bool installed = ProgramFolderIsInstalled();
    reportStartupError(DescribeCatalogueRefusal(dbPath, fault, data, backup, installed, false));
    if (windows && start.startRefusal) {
        LoadLanguageFromWorkbook(data + L"/DbLanguages.xml", LanguageCode());
        start.startRefusal(DescribeCatalogueRefusal(dbPath, fault, data, backup, installed, true),
                           LanguageStringOr(txt::Error, L"Error"));
    }
    return kExitFailed;
}

} // namespace

CTovraApp& TheApp()
{
    static CTovraApp app;
    return app;
}

CTovraApp::CTovraApp()
{
    InstallSeTranslator();
}

int CTovraApp::InitInstance(const std::vector<std::wstring>& args, const ProgramStart& start)
{
    try {
        return initialize(args, start);
    } catch (const std::exception& e) {
        reportStartupError(L"start-up stopped by an exception: " + Utf8ToWide(e.what()));
    } catch (const CException& e) {
        std::wstring text;
        e.GetErrorText(text);
        reportStartupError(L"start-up stopped by an exception: " + text);
    } catch (...) {
        reportStartupError(L"start-up stopped by an unknown exception");
    }
    return kExitFailed;
}

int CTovraApp::initialize(const std::vector<std::wstring>& args, const ProgramStart& start)
{
    // The command line first: a request for the usage or the version, or a line that cannot run,
    // is answered before anything is read or written.
    const StartupCommand parsed = ParseArguments(args);
    if (parsed.kind == StartupCommand::Kind::Help || parsed.kind == StartupCommand::Kind::Version) {
        const std::wstring text = parsed.kind == StartupCommand::Kind::Help
                                      ? UsageText()
                                      : L"Tovra3D " + Utf8ToWide(TOVRA_VERSION_TEXT) + L"\n";
        std::fputs(WideToUtf8(text).c_str(), stdout);
        std::fflush(stdout);
        return kExitOk;
    }
    if (parsed.kind == StartupCommand::Kind::Refused) {
        std::fprintf(stderr, "Tovra3D: %s\n", WideToUtf8(parsed.error).c_str());
        return kExitBadCommandLine;
    }

    // Paths typed on the command line are the shell's: taken from the current folder. A project
    // that is not there ends the run before anything is written (its log would be the first file).
    StartupCommand cmd = parsed;
    TakePathsFromFolder(cmd, CurrentFolderPath());
    if (cmd.kind == StartupCommand::Kind::Batch && cmd.importSwitch.empty()) {
        const platform::FileInfo project = platform::Stat(WideToUtf8(cmd.projectPath));
        if (!project.exists || project.isDirectory) {
            std::fprintf(stderr, "Tovra3D: the project %s %s (taken from the current folder: %s); nothing was written\n",
                         WideToUtf8(cmd.typedProjectPath).c_str(),
                         project.exists ? "is not a file but a folder" : "does not exist", WideToUtf8(cmd.projectPath).c_str());
            return kExitFailed;
        }
    }

    // 1-3: process values and the program folder.
    LogMuted = 0;
    JointCounter() = 0;
    // "--open" starts the windows as a start without arguments does.
    BatchMode = !args.empty() && cmd.kind != StartupCommand::Kind::Open;
    // The window program's exchange files are named after it in the user's state folder; an
    // unattended run's are named after its project, beside it (set below; core/RunFolder.h,
    // ExchangeBase).
    SolarBaseName() = L"solarCalc";
    InitLocaleSeparators(); // also reads the system version
    if (programFolder.empty())
        InitAppFolder();
    else
        AppFolder() = programFolder.back() == L'/' ? programFolder : programFolder + L'/';
    const bool hasStartPage = FileExists(AppFolder() + L"index.html");
    (void)hasStartPage; // the start page belongs to the window layer

    // 4: settings.
    LoadConfig();
    if (StartupStopAsked() == StartupStop::Settings) {
        SayStartupStopped(StartupStop::Settings);
        return kExitStoppedForMeasure;
    }

    // 5: one interactive instance per user and program folder. Unattended runs neither wait for it
    // nor take the lock: any number of them may run beside the window program, which still starts.
    if (!BatchMode && singleInstanceCheckEnabled()) {
        std::string why;
        const std::string lock = InstanceLockPath(AppFolder(), &why);
        if (lock.empty()) {
            // Without a runtime folder of the user's own no lock can be kept: the start goes on.
            std::fprintf(stderr, "Tovra3D: no check for another window program of this user (%s)\n", why.c_str());
        } else if (!platform::AcquireInstanceLock(lock)) {
            // Documents given to a second start (the file manager's "open with" while the program
            // runs) go to the running program, which opens them; the start ends without a word.
            std::string why;
            if (cmd.kind == StartupCommand::Kind::Open && !cmd.openFiles.empty()) {
                std::vector<std::string> files;
                for (const std::wstring& file : cmd.openFiles)
                    files.push_back(WideToUtf8(file));
                if (platform::SendFilesToInstance(InstanceChannelPath(lock), files, 10000, &why))
                    return kExitOk;
                std::fprintf(stderr, "Tovra3D: the documents could not be handed to the window program: %s\n",
                             why.c_str());
                refuseStart(start,
                            refusalLanguage(txt::TovraIsAlreadyOpenForThisUserBut,
                                            L"Tovra 3D is already open for this user, but it could not be handed "
                                            L"the projects to open: open them from its window, with File > Open."),
                            refusalLanguage(txt::Error, L"Error"));
                return kExitFailed;
            }
            refuseStart(start,
                        refusalLanguage(txt::TovraIsAlreadyOpenForThisUserGo,
                                        L"Tovra 3D is already open for this user: go on in its window."),
                        refusalLanguage(txt::Error, L"Error"));
            return kExitFailed;
        }
    }

    // 6: operators of the catalogue filters.
    InitFilterOperators();

    // 8: command line and log.
    if (cmd.kind == StartupCommand::Kind::Statistics) {
        // Named by the program, so it goes where the program's own files go.
        OpenLogFileNamed(IsAbsolutePath(cmd.logName) ? cmd.logName : WritableFolder() + cmd.logName);
        if (!WritableFolderNote().empty())
            WriteLogText(WritableFolderNote());
        if (!platform::Stat(ResolvePath(cmd.statFolder)).isDirectory) {
            reportStartupError(L"the statistics folder \"" + cmd.statFolder + L"\" does not exist or is not a folder");
            return kExitFailed;
        }
        // The listing is the run's result: in the log, and printed where the one who ran it reads it.
        size_t rows = 0;
        const int projects = RunFolderStatistics(cmd.statFolder, [&rows](const std::wstring& line) {
            std::printf("%s\n", WideToUtf8(line).c_str());
            ++rows;
        });
        std::fflush(stdout);
        if (rows == 0)
            std::fprintf(stderr,
                         "Tovra3D: no offer row in the %d project%s of the project folders of %s (a quote run, /p, "
                         "writes a project's offer rows; the projects are looked for in the folders inside it)\n",
                         projects, projects == 1 ? "" : "s", WideToUtf8(cmd.statFolder).c_str());
        return kExitOk;
    }
    if (cmd.knownSwitch) {
        // The run's heap in one step (core/RunMemory.h): every run of a project needs some megabytes.
        ReserveRunMemory(kRunMemoryBytes);
        SolarBaseName() = cmd.solarBaseName;
        // The log is one of the run's traces beside the project: a run that cannot write it
        // changes nothing.
        bool held = false;
        if (!OpenLogFileNamed(cmd.logName, &held)) {
            // The log is held for the whole run: one run of a project at a time.
            if (held)
                std::fprintf(stderr,
                             "Tovra3D: another run of the project %s is in progress (it holds the log %s); this run "
                             "ends without changing anything: run it again when that one has ended\n",
                             WideToUtf8(cmd.typedProjectPath).c_str(), WideToUtf8(cmd.logName).c_str());
            else
                std::fprintf(stderr, "Tovra3D: the log %s cannot be written beside the project (%s); nothing was changed\n",
                             WideToUtf8(cmd.logName).c_str(), std::strerror(errno));
            return kExitFailed;
        }
    } else {
        // The window program's start builds some tens of megabytes of small objects (the toolkit's,
        // the catalogue's, the windows') before its first frame, each page written once: taken in
        // one step as a run's heap is (core/RunMemory.h). A start that only hands its documents to
        // the running program has ended above.
        if (cmd.kind == StartupCommand::Kind::Interactive || cmd.kind == StartupCommand::Kind::Open) {
            ReserveRunMemory(kWindowStartMemoryBytes, ReserveMapping::Behind);
            // The documents it opens at once grow it as an unattended run's project does (mapped
            // as first written, in pages of 2 MB): a design of thousands of items then takes a trap
            // into the system per 2 MB instead of per 4 KB.
            uintmax_t documentBytes = 0;
            for (const std::wstring& file : cmd.openFiles) {
                const platform::FileInfo info = platform::Stat(WideToUtf8(file));
                documentBytes += info.exists && !info.isDirectory ? info.size : 0;
            }
            GrowRunHeapForFiles(documentBytes);
        }
        OpenLogFile();
    }
    logTitle = GetLogFileName();

    // 9: first log lines.
    WriteLog(L"Inizializzazione del sistema.");
    WriteLog(L"GetTickCount - Init : {}", static_cast<int>(platform::TickCount()));
    WriteLogText(L"Log name      : " + logTitle);
    WriteLogText(L"User name     : " + Utf8ToWide(platform::UserName()));
    WriteLogText(L"Computer name : " + Utf8ToWide(platform::ComputerName()));
    WriteLogText(L"O.S. version  : " + OsVersion());
    WriteLogText(formatLocalTime());
    // Once, when the program's own files cannot go to the program folder.
    if (!WritableFolderNote().empty())
        WriteLogText(WritableFolderNote());
    // Settings files that were there but could not be read (the log was not open yet): the run
    // goes on with the defaults. The window program shows them in a window as well.
    for (const SettingsProblem& problem : SettingsProblems()) {
        WriteLogText(L"WARNING - " + DescribeSettingsProblem(problem));
        if (BatchMode)
            std::fprintf(stderr, "Tovra3D: warning: %s\n", WideToUtf8(DescribeSettingsProblem(problem)).c_str());
    }

    // 10: the calculation library (its result is not needed to go on). An unattended run keeps its
    // side files, the library's among them, in a run folder of its own (core/RunFolder.h), so that
    // runs at the same time in this program folder never write over each other's.
    // The window program's calculations keep theirs in the user's state folder, the library's log
    // with the flue calculation's export files; a folder that cannot be made there is said by the
    // calculation that needs it, naming it.
    if (cmd.knownSwitch)
        TakeRunFolder(GetLogFilePath());
    std::wstring libraryFolder = SideFilesFolder();
    if (cmd.kind == StartupCommand::Kind::Interactive || cmd.kind == StartupCommand::Kind::Open) {
        libraryFolder = ExchangeFolder();
        std::wstring fault;
        if (!MakeExchangeFolder(libraryFolder + logTitle, fault))
            WriteLogText(L"WARNING - the calculation library's log: " + fault);
    }
    Drvx_AP::CDravix_AP::InitSolver(libraryFolder + logTitle);

    // 11-14
    std::srand(platform::TickCount());
    LanguageCode() = ToUpper(ConfigVars().Get(L"language", L"ita"));

    // 15-16: the catalogue.
    TheCommonDb().currentTable = L"objects";
    bool ended = false;
    const int catalogueResult = openCatalogue(cmd, start, ended);
    if (ended)
        return catalogueResult;

    // 17: the language.
    // An unattended run reads the few texts it uses as it uses them.
    if (!TheCommonDb().LoadLanguage(LanguageCode(), BatchMode)) {
        reportStartupError(L"the language \"" + LanguageCode() + L"\" cannot be read from the catalogue");
        return kExitFailed;
    }
    ReservedNames()[GetLanguageString(txt::Automatic)] = 1;

    // 18: an unattended run.
    if (BatchMode) {
        if (!start.batchRunner) {
            reportStartupError(L"the batch runner is not available in this build");
            return kExitFailed;
        }
        const bool completed = start.batchRunner(cmd.projectPath, cmd.mode, cmd.outputFolder) != 0;
        // A run that completed leaves no side files; a failed one keeps them to look into.
        ReleaseRunFolder(completed ? RunFolderEnd::Remove : RunFolderEnd::Keep);
        return completed ? kExitOk : kExitFailed;
    }

    // 19: the interactive part.
    if (!start.interactive) {
        reportStartupError(L"the window layer is not built: only unattended runs are available");
        return kExitFailed;
    }
    return start.interactive(mainWindowShown, cmd.openFiles);
}

int CTovraApp::openCatalogue(const StartupCommand& cmd, const ProgramStart& start, bool& ended)
{
    CommonDb& db = TheCommonDb();
    const std::wstring dbPath = AppFolder() + L"Data/CommonDb.db";
    if (!FileExists(dbPath)) {
        ended = true;
        // Built beside its final name and renamed into place once whole, so a build that stops
        // half way never leaves a catalogue that the next start would take as built.
        const std::string partial = ResolvePath(dbPath) + ".partial";
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        // An unattended run opens the catalogue read-only, so it cannot build it.
        if (!db.Open(partial.c_str())) {
            reportStartupError(L"the catalogue " + dbPath + L" is missing (build it with tovra-catalogue)");
            return kExitFailed;
        }
        int errors = 0;
        const bool built = Import(db, AppFolder() + L"Data", &errors, true, nullptr);
        db.Close();
        // Synced before it takes its place (a power cut leaves no catalogue or the whole one).
        std::string why;
        const bool placed = built && platform::DurableRename(partial, ResolvePath(dbPath), why);
        if (!placed) {
            std::filesystem::remove(partial, ec);
            reportStartupError(L"the catalogue could not be built from " + AppFolder() + L"Data");
            return kExitFailed;
        }
        if (!db.Open(ResolvePath(dbPath).c_str())) {
            reportStartupError(L"the catalogue " + dbPath + L" cannot be opened");
            return kExitFailed;
        }
        ended = false; // built: go on with the language
        return kExitOk;
    }

    const bool windows = !BatchMode;
    // The file first: one that is empty, no database, cut short or damaged is named so, before a
    // read of it fails for a reason that points elsewhere.
    CatalogueFault fault = CheckCatalogueHeader(ResolvePath(dbPath));
    if (fault.kind != CatalogueFault::None) {
        ended = true;
        return refuseCatalogue(dbPath, fault, windows, start);
    }
    std::wstring importSwitch;
    if (BatchMode && !cmd.importSwitch.empty()) {
        importSwitch = cmd.importSwitch;
        BatchMode = false; // an import runs with a writable catalogue
    }
    if (!db.Open(ResolvePath(dbPath).c_str())) {
        ended = true;
        reportStartupError(L"the catalogue " + dbPath + L" cannot be opened");
        return kExitFailed;
    }
    // Its pages: a read-only connection cannot check a catalogue that a killed writer left with a
    // journal to roll back; it is checked once that is put right. The file that passed the check
    // at an earlier start and is the same file since (its stamp, kept in the program's own files)
    // is not read page by page again: only its language table is asked for.
    const std::string catalogueFile = ResolvePath(dbPath);
    const std::string wholeMark = WideToUtf8(WritableFolder()) + "CommonDb.checked";
    const std::string stamp = CatalogueFileStamp(catalogueFile);
    const bool knownWhole = CatalogueKnownWhole(wholeMark, stamp);
    bool checked = CheckCatalogueIntegrity(db, fault, knownWhole);
    if (checked && fault.kind != CatalogueFault::None) {
        ended = true;
        db.Close();
        return refuseCatalogue(dbPath, fault, windows, start);
    }
    // A re-import that ended before its end (a killed process) left its tables under their
    // temporary names, and perhaps a transaction to roll back: put back before anything reads the
    // catalogue, by this run whether it reads the catalogue only or not. A re-import still in
    // progress is waited for.
    std::wstring why;
    const bool whole = MakeCatalogueWhole(db, why);
    if (!checked && db.IsOpen()) {
        checked = CheckCatalogueIntegrity(db, fault);
        if (checked && fault.kind != CatalogueFault::None) {
            ended = true;
            db.Close();
            return refuseCatalogue(dbPath, fault, windows, start);
        }
    }
    if (!whole) {
        ended = true;
        reportStartupError(L"the catalogue " + dbPath + L" cannot be used: " + why);
        return kExitFailed;
    }
    // Checked whole and not changed meanwhile: the next start knows it.
    if (checked && !knownWhole && CatalogueFileStamp(catalogueFile) == stamp)
        RememberCatalogueWhole(wholeMark, stamp);
    if (!checked)
        WriteLogText(L"WARNING - the catalogue " + dbPath + L" could not be checked before its use (another process "
                     L"holds it)");
    if (importSwitch.empty()) {
        // An unattended run reads the units when it first converts a value (most runs never do).
        if (BatchMode)
            InitUnitsWhenUsed();
        else
            InitUnits();
        return kExitOk;
    }

    ended = true;
    bool ok = false;
    std::wstring okLine, errorLine;
    if (importSwitch == L"/importManufacturers") {
        std::wstring report;
        ok = ImportManufacturers(db, &report, nullptr);
        okLine = L"CommonDb::Import.ImportManufacturers";
    } else if (importSwitch == L"/importUnits") {
        ok = ReimportUnits(db);
        okLine = L"CommonDb::Import.ImportUnits";
    } else if (importSwitch == L"/importTowns") {
        ok = ReimportTowns(db);
        okLine = L"CommonDb::Import.DbTowns";
    } else {
        ok = ReimportClimaticData(db);
        okLine = L"CommonDb::Import.DbClimaticData";
    }
    WriteLogText(ok ? okLine : L"ERROR " + okLine);
    if (!ok) {
        std::fprintf(stderr, "Tovra3D: %s failed (see the log)\n", WideToUtf8(importSwitch).c_str());
        for (const std::wstring& line : ImportErrorLines())
            std::fprintf(stderr, "  %s\n", WideToUtf8(line).c_str());
    }
    return ok ? kExitOk : kExitFailed;
}

int CTovraApp::ExitInstance()
{
    if (mainWindowShown) {
        SaveConfig();
        SavePersonsRegister(ThePersonsRegister());
    }
    WriteLog(L"GetTickCount - ExitInstance : {}", static_cast<int>(platform::TickCount()));
    // No query runs any more; an unattended run ends without its destructors.
    EndQueryWatchdog();
    // Once the settings are saved: the next start of the window program finds no lock of this one,
    // and no program to hand its documents to.
    platform::StopInstanceListener();
    platform::ReleaseInstanceLock();
    return 1;
}
