#include "catalogue/Reimport.h"

#include "catalogue/CatalogTables.h"
#include "catalogue/Climate.h"
#include "catalogue/Fluids.h"
#include "catalogue/Import.h"
#include "catalogue/SpreadsheetReader.h"
#include "catalogue/Towns.h"
#include "catalogue/Units.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"

#include "platform/Platform.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fmt/xchar.h>
#include <fstream>
#include <functional>
#include <system_error>

const wchar_t* const kManufacturerTables[10] = {
    L"objects",      L"elements", L"element_tree", L"element_class",     L"element_typology",
    L"element_wall", L"catalog",  L"catalog_tree", L"solar_connections", L"solar_tree"};

namespace
{
// The ledger of a table swap in progress (not "temp_": the end of an import drops those).
const wchar_t kLedger[] = L"reimport_ledger";

// The lock a re-import holds while its tables are set aside, beside the database file; "" for a
// database in memory.
std::string reimportLockPath(const DbConnection& db)
{
    if (db.path.empty() || db.path == ":memory:" || db.path.rfind("file:", 0) == 0)
        return std::string();
    return db.path + ".lock";
}

// Ends a table swap in one transaction: steps() puts the tables as they are to stay, then the
// ledger goes. False when a step fails: everything is rolled back and failure is logged.
bool endSwap(DbConnection& db, const std::function<bool()>& steps, const wchar_t* failure)
{
    RollBackOpenTransaction(db);
    bool ok = db.Exec("BEGIN TRANSACTION") && steps();
    if (ok)
        ok = db.ExecText(L"DROP TABLE IF EXISTS " + std::wstring(kLedger));
    if (ok)
        ok = db.Exec("COMMIT TRANSACTION");
    if (!ok) {
        RollBackOpenTransaction(db);
        WriteLogText(failure);
    }
    return ok;
}
} // namespace

bool TableExistsNoCase(DbConnection& db, const std::wstring& name)
{
    DbResult result(&db);
    return result.QueryBound(L"SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", {name}) &&
           result.rowCount > 0;
}

// ---------------------------------------------------------------------------------------------
// TableSwap

TableSwap::TableSwap(DbConnection& db, std::vector<std::wstring> tables, std::vector<std::wstring> keepWhenNotRebuilt)
    : m_db(db), m_tables(std::move(tables)), m_keepWhenNotRebuilt(std::move(keepWhenNotRebuilt))
{
}

TableSwap::~TableSwap()
{
    if (m_begun && !m_done)
        Restore();
}

std::wstring TableSwap::KeptName(const std::wstring& table)
{
    // Not "temp_": the end of an import drops every table of that prefix.
    return L"reimport_old_" + table;
}

bool TableSwap::Begin()
{
    m_kept.clear();
    // One re-import at a time, and a start that finds the swap's tables tells a live re-import
    // (it waits) from an interrupted one (it repairs) by this lock.
    const std::string lockPath = reimportLockPath(m_db);
    if (!lockPath.empty() && !m_lock.Take(lockPath, 0, true)) {
        WriteLog(L"ERROR TableSwap::Begin - another re-import of the catalogue is in progress ({} is held).",
                 Utf8ToWide(lockPath));
        return false;
    }
    RollBackOpenTransaction(m_db);
    if (!m_db.Exec("BEGIN TRANSACTION"))
        return false;
    bool ok = true;
    for (const std::wstring& table : m_tables) {
        ok = m_db.ExecText(L"DROP TABLE IF EXISTS " + QuoteIdentifier(KeptName(table)));
        if (!ok || !TableExistsNoCase(m_db, table))
            continue;
        Kept kept{table, {}};
        // The table's own indexes keep their names when the table is renamed, so the import's
        // "CREATE INDEX IF NOT EXISTS" would skip them and leave the new table without index: they
        // are dropped here and their statements kept to rebuild them on a restore.
        DbResult indexes(&m_db);
        ok = indexes.QueryBound(L"SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name=? COLLATE "
                                L"NOCASE AND sql IS NOT NULL",
                                {table});
        for (int r = 0; ok && r < indexes.rowCount; ++r) {
            kept.indexStatements.push_back(indexes.values[static_cast<size_t>(r * 2 + 1)]);
            ok = m_db.ExecText(L"DROP INDEX " + QuoteIdentifier(indexes.values[static_cast<size_t>(r * 2)]));
        }
        if (ok)
            ok = m_db.ExecText(L"ALTER TABLE " + QuoteIdentifier(table) + L" RENAME TO " +
                               QuoteIdentifier(KeptName(table)));
        if (!ok)
            break;
        m_kept.push_back(std::move(kept));
    }
    // The ledger of the swap, committed with it: a run that ends before Commit or Restore (a
    // crash, a killed process) leaves it for RecoverInterruptedReimport at the next start.
    if (ok)
        ok = m_db.ExecText(L"DROP TABLE IF EXISTS " + std::wstring(kLedger)) &&
             m_db.ExecText(L"CREATE TABLE " + std::wstring(kLedger) + L" (tbl TEXT, kind INTEGER, statement TEXT)");
    for (const std::wstring& table : m_tables) {
        if (!ok)
            break;
        const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& k) { return k.table == table; });
        ok = m_db.ExecBound(L"INSERT INTO " + std::wstring(kLedger) + L" VALUES (?,?,NULL)",
                            {table, kept == m_kept.end() ? L"0" : L"1"});
        if (kept != m_kept.end())
            for (const std::wstring& statement : kept->indexStatements)
                ok = ok &&
                     m_db.ExecBound(L"INSERT INTO " + std::wstring(kLedger) + L" VALUES (?,2,?)", {table, statement});
    }
    if (ok)
        ok = m_db.Exec("COMMIT TRANSACTION");
    if (!ok) {
        RollBackOpenTransaction(m_db);
        m_kept.clear();
        m_lock.Release();
        return false;
    }
    m_begun = true;
    m_done = false;
    return true;
}

bool TableSwap::putBack(const Kept& kept)
{
    if (!m_db.ExecText(L"DROP TABLE IF EXISTS " + QuoteIdentifier(kept.table)))
        return false;
    if (!m_db.ExecText(L"ALTER TABLE " + QuoteIdentifier(KeptName(kept.table)) + L" RENAME TO " +
                       QuoteIdentifier(kept.table)))
        return false;
    for (const std::wstring& statement : kept.indexStatements) {
        if (!m_db.ExecText(statement))
            return false;
    }
    return true;
}

bool TableSwap::Commit()
{
    if (!m_begun || m_done)
        return false;
    const auto dropKept = [this] {
        bool ok = true;
        for (const Kept& kept : m_kept) {
            if (!ok)
                break;
            const bool optional = std::find(m_keepWhenNotRebuilt.begin(), m_keepWhenNotRebuilt.end(), kept.table) !=
                                  m_keepWhenNotRebuilt.end();
            if (optional && !TableExistsNoCase(m_db, kept.table))
                ok = putBack(kept);
            else
                ok = m_db.ExecText(L"DROP TABLE " + QuoteIdentifier(KeptName(kept.table)));
        }
        return ok;
    };
    if (!endSwap(m_db, dropKept,
                 L"ERROR TableSwap::Commit - the replaced tables could not be dropped; they stay as reimport_old_*."))
        return false;
    m_done = true;
    m_lock.Release();
    return true;
}

bool TableSwap::Restore()
{
    if (!m_begun || m_done)
        return false;
    const auto putAllBack = [this] {
        bool ok = true;
        // Tables that did not exist before the import must not exist after it either.
        for (const std::wstring& table : m_tables) {
            if (!ok)
                break;
            const bool wasKept =
                std::any_of(m_kept.begin(), m_kept.end(), [&](const Kept& k) { return k.table == table; });
            if (!wasKept)
                ok = m_db.ExecText(L"DROP TABLE IF EXISTS " + QuoteIdentifier(table));
        }
        for (const Kept& kept : m_kept) {
            if (!ok)
                break;
            ok = putBack(kept);
        }
        return ok;
    };
    if (!endSwap(m_db, putAllBack, L"ERROR TableSwap::Restore - the replaced tables could not be put back."))
        return false;
    m_done = true;
    m_lock.Release();
    return true;
}

namespace
{

// Puts back what an interrupted swap left, with the re-import lock held by the caller.
bool recoverSwap(DbConnection& db)
{
    if (!TableExistsNoCase(db, kLedger))
        return true;
    DbResult ledger(&db);
    if (!ledger.QueryText(L"SELECT tbl, kind, statement FROM " + std::wstring(kLedger) + L" ORDER BY kind, rowid"))
        return false;
    WriteLog(
        L"WARNING - the catalogue holds the tables of an interrupted re-import: the replaced tables are put back.");
    // Whatever the interrupted import built goes; the tables it replaced come back with their
    // indexes, as a failed re-import leaves them.
    const auto replay = [&] {
        bool ok = true;
        for (int r = 0; ok && r < ledger.rowCount; ++r) {
            const std::wstring table = ledger.values[static_cast<size_t>(r * 3)];
            const std::wstring kind = ledger.values[static_cast<size_t>(r * 3 + 1)];
            if (kind == L"0" || kind == L"1")
                ok = db.ExecText(L"DROP TABLE IF EXISTS " + QuoteIdentifier(table));
            if (ok && kind == L"1")
                ok = db.ExecText(L"ALTER TABLE " + QuoteIdentifier(TableSwap::KeptName(table)) + L" RENAME TO " +
                                 QuoteIdentifier(table));
            if (ok && kind == L"2")
                ok = db.ExecText(ledger.values[static_cast<size_t>(r * 3 + 2)]);
        }
        return ok;
    };
    return endSwap(db, replay, L"ERROR - the tables of the interrupted re-import could not be put back.");
}

// True when the catalogue can be read (a read-only connection cannot read past the journal that a
// killed writer left) and holds no swap's ledger. Asked without the connection's messages.
bool whole(DbConnection& db)
{
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='reimport_ledger' COLLATE NOCASE";
    bool ok = sqlite3_prepare_v2(db.db, sql, -1, &statement, nullptr) == SQLITE_OK &&
              sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 0;
    sqlite3_finalize(statement);
    return ok;
}

} // namespace

bool RecoverInterruptedReimport(DbConnection& db)
{
    if (!TableExistsNoCase(db, kLedger))
        return true;
    platform::FileLock lock;
    const std::string lockPath = reimportLockPath(db);
    if (!lockPath.empty() && !lock.Take(lockPath, 0, false)) {
        WriteLog(L"WARNING - a re-import of the catalogue is in progress: its tables are left to it.");
        return false;
    }
    return recoverSwap(db);
}

bool MakeCatalogueWhole(DbConnection& db, std::wstring& why)
{
    if (!db.db)
        return false;
    if (whole(db))
        return true;
    // A re-import in progress holds the lock: its end is waited for.
    platform::FileLock lock;
    const std::string lockPath = reimportLockPath(db);
    if (!lockPath.empty() && !lock.Take(lockPath, kReimportWaitMs, false)) {
        why = fmt::format(L"a re-import of the catalogue has been in progress for more than {} s",
                          kReimportWaitMs / 1000);
        return false;
    }
    if (whole(db))
        return true;
    if (sqlite3_db_readonly(db.db, "main") == 0) {
        if (recoverSwap(db) && whole(db))
            return true;
        why = L"the tables of an interrupted re-import could not be put back";
        return false;
    }
    // A read-only connection: the repair goes through a writable one of its own (whose first read
    // also rolls back a transaction a killed writer left), then the catalogue is read again.
    WriteLog(L"WARNING - the catalogue was left in pieces by an interrupted re-import: it is put back.");
    const std::string file = db.path;
    bool repaired = false;
    {
        DbConnection repair;
        repaired = repair.OpenWritable(file.c_str()) && recoverSwap(repair) && whole(repair);
    }
    db.Close();
    if (!db.Open(file.c_str())) {
        why = L"it cannot be opened again after its repair";
        return false;
    }
    if (!repaired || !whole(db)) {
        why = L"it holds the tables of an interrupted re-import and cannot be written to put them back";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

namespace
{

std::wstring programFile(const std::wstring& relative)
{
    return Utf8ToWide(ResolvePath(AppFolder() + relative));
}

// Copies from to to through a temporary file beside to, so to is either the old or the whole new
// file (synced); false with why when it cannot be read or written whole (a full disk).
bool copyFileWhole(const std::string& from, const std::string& to, std::wstring* why = nullptr)
{
    std::ifstream in(from, std::ios::binary);
    platform::ReplacingFile out;
    if (!in || !out.Open(to)) {
        if (why)
            *why = in ? Utf8ToWide(out.Error()) : L"cannot read " + Utf8ToWide(from);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0 && !out.Write(buffer.data(), static_cast<size_t>(in.gcount())))
            break;
    }
    const bool read = in.eof();
    if (!read)
        out.Discard();
    if (!read || !out.Commit()) {
        if (why)
            *why = read ? Utf8ToWide(out.Error()) : L"cannot read " + Utf8ToWide(from);
        return false;
    }
    return true;
}

void reportDuplicates(CommonDb& db, std::wstring* report)
{
    for (const wchar_t* table : {L"objects", L"elements", L"catalog"}) {
        db.currentTable = table;
        StringArray names;
        if (db.TableExists(table) && CheckDuplicateNames(db, table, names)) {
            WriteLogText(std::wstring(L"Check NAME, table : ") + table);
            if (report)
                *report += fmt::format(L"Tb. {}, error NAME, count : {}\n", table, static_cast<int>(names.size()));
            for (const std::wstring& name : names)
                WriteLogText(L"\t" + name);
        }
    }
    db.currentTable = L"objects";
}

// The file backup "CommonDb.bak" beside the database, made anew before a re-import (the command
// line's re-imports promise it); its path, or "" with the reason reported when it cannot be made:
// the re-import then changes nothing.
std::string backUpCatalogue(CommonDb& db)
{
    const std::string backup = (std::filesystem::path(db.path).parent_path() / "CommonDb.bak").string();
    RollBackOpenTransaction(db);
    std::wstring why;
    if (!copyFileWhole(db.path, backup, &why)) {
        ReportImportError(L"CommonDb::Import - the backup " + Utf8ToWide(backup) + L" of the catalogue cannot be made (" +
                          why + L"); nothing was imported");
        return std::string();
    }
    return backup;
}

// After a failed re-import: the database file replaced by its backup and reopened (units
// reloaded). False when there is no backup.
bool restoreCatalogue(CommonDb& db, const std::string& backup)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(backup, ec))
        return false;
    const std::string dbFile = db.path;
    db.Close();
    if (!copyFileWhole(backup, dbFile))
        WriteLog(L"ERROR - the catalogue could not be restored from {}", Utf8ToWide(backup));
    if (db.Open(dbFile.c_str()))
        InitUnits();
    return true;
}

// What every re-import needs before it reads a workbook: the unit lists (values of columns with a
// unit are converted with them) and the language texts (the name of the generic manufacturer's
// folder, the messages). A re-import started before the program loaded either (a start-up switch)
// would otherwise store values unconverted. False, with its ERROR line, when the language cannot be
// read from the catalogue.
bool prepareImport(CommonDb& db)
{
    ClearImportErrorLines();
    InitUnits();
    if (!db.LoadLanguage(LanguageCode())) {
        ReportImportError(L"CommonDb::Import - the language '" + LanguageCode() +
                          L"' cannot be read from the catalogue; nothing was imported");
        return false;
    }
    return true;
}

// The workbook copies dropped and the catalogue compacted after a re-import; a failure (a full disk
// fails the VACUUM) is the command's failure, said on the way.
bool compact(CommonDb& db)
{
    if (db.DropTempTables())
        return true;
    ReportImportError(L"CommonDb::Import - the catalogue could not be compacted (VACUUM; see the log for SQLite's "
                      L"reason)");
    return false;
}

// Runs import with the tables set aside; true when it succeeded and the old tables are gone.
template <typename ImportStep> bool rebuild(DbConnection& db, std::vector<std::wstring> tables, ImportStep import)
{
    TableSwap swap(db, std::move(tables));
    if (!swap.Begin())
        return false;
    const bool ok = import();
    RollBackOpenTransaction(db);
    if (!ok) {
        swap.Restore();
        return false;
    }
    swap.Commit();
    return true;
}

} // namespace

bool ImportManufacturers(CommonDb& db, std::wstring* report, ArchiveMenuBuilder* menu)
{
    db.currentTable = L"objects";
    if (!prepareImport(db)) {
        BuildArchiveMenu(AppArchiveMenuEntries(), menu);
        return false;
    }
    const std::string backup = backUpCatalogue(db);
    if (backup.empty()) {
        BuildArchiveMenu(AppArchiveMenuEntries(), menu);
        return false;
    }
    const std::wstring savedSheets = ConfigVars().Get(keys::kWorkSheetsNames, L"");

    std::vector<std::wstring> tables(std::begin(kManufacturerTables), std::end(kManufacturerTables));
    std::vector<std::wstring> fluids(std::begin(kFluidTables), std::end(kFluidTables));
    tables.insert(tables.end(), fluids.begin(), fluids.end());
    TableSwap swap(db, tables, fluids);

    bool ok = swap.Begin();
    int errorCount = 0;
    if (ok)
        ok = Import(db, AppFolder() + L"data", &errorCount, false, report) && errorCount == 0;
    RollBackOpenTransaction(db);
    if (ok) {
        swap.Commit();
        reportDuplicates(db, report);
    } else {
        const bool restored = swap.Restore();
        ConfigVars().Set(keys::kWorkSheetsNames, savedSheets);
        // Without a backup a catalogue whose old tables could not be put back is not used.
        if (!restoreCatalogue(db, backup) && !restored)
            db.Close();
    }
    BuildArchiveMenu(AppArchiveMenuEntries(), menu);
    return ok;
}

bool ImportLanguages(CommonDb& db)
{
    db.currentTable = L"objects";
    const bool ok = rebuild(db, {L"language"}, [&] {
        if (!ImportLanguage(db, programFile(L"data/DbLanguages.xml")))
            return false;
        const std::wstring custom = programFile(L"data/Custom/DbLanguages.xml");
        if (FileExists(custom) && !UpdateLanguage(db, custom))
            return false;
        return db.LoadLanguage(LanguageCode());
    });
    return ok && compact(db);
}

bool ReimportTownsClimaticData(CommonDb& db)
{
    db.currentTable = L"objects";
    if (!prepareImport(db))
        return false;
    return rebuild(db, {L"townsClimaticData"}, [&] { return ImportTownsClimaticData(db); });
}

// rebuild with the file backup of the manufacturers' re-import: a failure that the table swap
// could not undo is undone by the backup. The backup is made first; when it cannot be, nothing is
// imported and the catalogue is not touched at all (nothing compacted either), and *touched says so.
template <typename ImportStep>
bool rebuildWithBackup(CommonDb& db, std::vector<std::wstring> tables, ImportStep import, bool* touched)
{
    *touched = false;
    const std::string backup = backUpCatalogue(db);
    if (backup.empty())
        return false;
    *touched = true;
    const bool ok = rebuild(db, std::move(tables), import);
    if (!ok)
        restoreCatalogue(db, backup);
    return ok;
}

bool ReimportUnits(CommonDb& db)
{
    if (!prepareImport(db))
        return false;
    bool touched = false;
    const bool ok = rebuildWithBackup(
        db, {L"units", L"unitsystems"}, [&] { return ImportUnits(db, programFile(L"Data/DbUnits.xml")); }, &touched);
    if (!touched)
        return false;
    // The lists are reloaded from whichever tables are now in place.
    InitUnits();
    return compact(db) && ok;
}

bool ReimportTowns(CommonDb& db)
{
    if (!prepareImport(db))
        return false;
    bool touched = false;
    return rebuildWithBackup(
        db, {L"towns"}, [&] { return ImportTowns(db, programFile(L"Data/DbTowns.xml")); }, &touched);
}

bool ReimportClimaticData(CommonDb& db)
{
    if (!prepareImport(db))
        return false;
    bool touched = false;
    const bool ok = rebuildWithBackup(
        db, {L"solar_climaticdata"},
        [&] { return ImportClimaticData(db, programFile(L"Data/DbClimaticData.xml")); }, &touched);
    return touched && compact(db) && ok;
}
