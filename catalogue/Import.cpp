#include "catalogue/Import.h"

#include "catalogue/CatalogTables.h"
#include "catalogue/Fluids.h"
#include "catalogue/Items.h"
#include "catalogue/Material.h"
#include "catalogue/SpreadsheetReader.h"
#include "catalogue/Towns.h"
#include "catalogue/Units.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/texts/Generico.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

const wchar_t* const kCreateLanguageTable =
    L"CREATE TABLE IF NOT EXISTS language (id INTEGER PRIMARY KEY NOT NULL, ita TEXT, eng TEXT, fra TEXT, spa TEXT, "
    L"ted TEXT, rus TEXT, slo TEXT)";
const wchar_t* const kCreateUnitsTable = L"CREATE TABLE IF NOT EXISTS units (id INTEGER PRIMARY KEY, name TEXT UNIQUE "
                                         L"NOT NULL, scale REAL NOT NULL, bias REAL NOT NULL, type TEXT)";

const std::wstring& CreateUnitSystemsTableStatement()
{
    static const std::wstring statement = [] {
        std::wstring s =
            L"CREATE TABLE IF NOT EXISTS unitsystems (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, icon TEXT";
        for (const std::wstring& key : QuantityKeys())
            s += L", " + key + L" TEXT";
        return s + L")";
    }();
    return statement;
}

namespace
{

const wchar_t* const kLanguageFileMissing = L"Impossibile trovare il database della lingua da importare!";

// Milliseconds between the step lines of one import.
class StepClock
{
  public:
    // Milliseconds since the previous call (or since construction); restarts the count.
    long long Lap()
    {
        const auto now = std::chrono::steady_clock::now();
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_last).count();
        m_last = now;
        return ms;
    }

  private:
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

void logDuration(StepClock& clock, const std::wstring& text)
{
    WriteLog(L"{}{}", text, clock.Lap());
}

// The native spelling of a path inside the data folder, whatever the case of its components.
std::wstring resolved(const std::wstring& path)
{
    return Utf8ToWide(ResolvePath(path));
}

bool readLanguageWorkbook(const std::wstring& path, Worksheets& sheets)
{
    if (!XmlWorksheet::ReadWorkbook(sheets, path) || sheets.empty()) {
        ShowError(kLanguageFileMissing);
        return false;
    }
    return true;
}

// Imports the workbooks of one manufacturer folder (step 8 of the build).
void importManufacturer(CommonDb& db, const std::wstring& folder, const std::wstring& name, int& objid,
                        std::wstring& sheetNames, std::wstring* report, int& errors, StepClock& clock)
{
    struct Workbook {
        const wchar_t* file;
        const wchar_t* table;
        bool names;
    };
    static const Workbook workbooks[] = {
        {L"DbObjects.xml", L"objects", true},
        {L"DbCatalog.xml", L"catalog", false},
        {L"DbElements.xml", L"elements", false},
    };
    for (const Workbook& w : workbooks) {
        const std::wstring path = folder + L"/" + w.file;
        if (!FileExists(path))
            continue;
        if (report)
            *report += L"> " + name + L"\\" + w.file + L"\n";
        clock.Lap();
        // A workbook that fails does not stop the build; it is counted so that a re-import, which
        // must not replace good items with nothing, can refuse the result.
        if (!ImportManufacturerDb(db, resolved(path), &objid, name, w.table, w.names ? &sheetNames : nullptr, true))
            ++errors;
        RollBackOpenTransaction(db);
        logDuration(clock, L"CommonDb::Import.ImportManufacturerDb-" + name + L"\\" + w.file + L" [msec] : ");
    }
    sheetNames += L";";
}

// The manufacturers' folders in the order they are imported: by name (so objids do not depend on
// the file system's listing order), "Disabled" left out, the folder of text 1236 kept apart.
std::vector<std::wstring> manufacturerFolders(const std::wstring& root, const std::wstring& generic, bool& hasGeneric)
{
    std::vector<std::wstring> names;
    hasGeneric = false;
    std::error_code ec;
    std::filesystem::directory_iterator it(ResolvePath(root), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec))
            continue;
        const std::wstring name = Utf8ToWide(it->path().filename().string());
        if (name == L"." || name == L".." || name == L"Disabled")
            continue;
        if (name == generic) {
            hasGeneric = true;
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void manufacturers(CommonDb& db, const std::wstring& folder, std::wstring* report, int& errors, StepClock& clock)
{
    int objid = 0;
    std::wstring sheetNames = L"(";
    const std::wstring root = folder + L"/Manufacturers";
    const std::wstring generic = GetLanguageString(txt::Generico);
    bool hasGeneric = false;
    for (const std::wstring& name : manufacturerFolders(root, generic, hasGeneric)) {
        SetStatusProgress(3, L"Import : Manufacturers <" + name + L"> : ", 40);
        importManufacturer(db, root + L"/" + name, name, objid, sheetNames, report, errors, clock);
    }
    SetStatusProgress(3, L"Import : Manufacturers <" + generic + L"> : ", 50);
    if (hasGeneric)
        importManufacturer(db, root + L"/" + generic, generic, objid, sheetNames, report, errors, clock);
    sheetNames.back() = L')';
    ConfigVars().Set(keys::kWorkSheetsNames, sheetNames);

    // The item tables' indexes, made once their rows are in, in the order the tables were made
    // (the catalogue lists its indexes as a build that made them with the tables would).
    DbResult tables(&db);
    if (tables.QueryText(L"SELECT name FROM sqlite_master WHERE type='table' AND name IN ('objects','catalog',"
                         L"'elements') ORDER BY rowid"))
        for (const std::wstring& table : tables.values)
            CreateItemTable(db, table);
}

} // namespace

std::wstring ReadWorkSheetsNames(const std::wstring& folder)
{
    std::wstring sheetNames = L"(";
    const std::wstring root = folder + L"/Manufacturers";
    const std::wstring generic = GetLanguageString(txt::Generico);
    bool hasGeneric = false;
    std::vector<std::wstring> makers = manufacturerFolders(root, generic, hasGeneric);
    if (hasGeneric)
        makers.push_back(generic);
    for (const std::wstring& name : makers) {
        std::vector<std::wstring> sheets;
        const std::wstring path = root + L"/" + name + L"/DbObjects.xml";
        if (FileExists(path) && XmlWorksheet::ReadSheetNames(sheets, resolved(path))) {
            sheetNames += name;
            for (const std::wstring& sheet : sheets)
                sheetNames += L"," + sheet;
        }
        sheetNames += L";";
    }
    sheetNames.back() = L')';
    return sheetNames;
}

namespace
{

// Ends a failing step: its log line, no transaction left open.
bool fail(CommonDb& db, const wchar_t* line)
{
    RollBackOpenTransaction(db);
    WriteLogText(line);
    return false;
}

} // namespace

// A full build fills a new file that is put in place only once whole (a half-built one is
// thrown away) and that no other connection reads meanwhile: its many small transactions keep
// their rollback journal in memory instead of creating, writing and deleting a journal file each,
// and the file stays locked for the whole build instead of being locked and unlocked for each.
// Rollbacks work as before; the connection's usual journal and locking come back when it ends.
class JournalInMemory
{
  public:
    JournalInMemory(CommonDb& db, bool full) : m_db(full ? &db : nullptr)
    {
        if (m_db) {
            m_db->Exec("PRAGMA journal_mode=MEMORY");
            m_db->Exec("PRAGMA locking_mode=EXCLUSIVE");
        }
    }
    ~JournalInMemory()
    {
        if (m_db) {
            m_db->Exec("PRAGMA journal_mode=DELETE");
            // Normal locking takes effect when the lock is next given up: a read gives it up.
            m_db->Exec("PRAGMA locking_mode=NORMAL");
            m_db->Exec("SELECT 1 FROM sqlite_master LIMIT 1");
        }
    }
    JournalInMemory(const JournalInMemory&) = delete;
    JournalInMemory& operator=(const JournalInMemory&) = delete;

  private:
    CommonDb* m_db;
};

bool Import(CommonDb& db, const std::wstring& folder, int* errorCount, bool full, std::wstring* report)
{
    const JournalInMemory journal(db, full);
    int localErrors = 0;
    int& errors = errorCount ? *errorCount : localErrors;
    errors = 0;
    ClearImportErrorLines();
    StepClock clock;
    // A transaction left open by an earlier failed statement would swallow the whole build (and
    // make every step's own transaction fail): it is ended first.
    RollBackOpenTransaction(db);

    SetStatusProgress(1, L"Import : DbLanguages :                          ", 0);
    WriteLog(L"Start Import : {}", folder);
    if (full && !ImportLanguage(db, folder + L"/DbLanguages.xml"))
        return fail(db, L"ERROR CommonDb::Import.ImportLanguage");
    logDuration(clock, L"CommonDb::Import.ImportLanguage [msec] : ");

    SetStatusProgress(3, L"Import : Custom/DbLanguages : ", 10);
    const std::wstring custom = folder + L"/Custom/DbLanguages.xml";
    if (full && FileExists(custom) && !UpdateLanguage(db, resolved(custom)))
        return fail(db, L"ERROR CommonDb::Import.Custom\\DbLanguages");
    logDuration(clock, L"CommonDb::Import.Custom\\DbLanguages [msec] : ");

    if (full && !db.LoadLanguage(LanguageCode()))
        return fail(db, L"ERROR CommonDb::Import.LoadLanguage");
    logDuration(clock, L"CommonDb::Import.LoadLanguage [msec] : ");

    SetStatusProgress(3, L"Import : DbUnits : ", 20);
    if (full && !ImportUnits(db, folder + L"/DbUnits.xml"))
        return fail(db, L"ERROR CommonDb::Import.ImportUnits");
    logDuration(clock, L"CommonDb::Import.ImportUnits [msec] : ");
    if (full)
        InitUnits();
    logDuration(clock, L"CommonDb::Import.InitUnits [msec] : ");

    SetStatusProgress(3, L"Import : DbTowns : ", 30);
    if (full && !ImportTowns(db, folder + L"/DbTowns.xml"))
        return fail(db, L"ERROR CommonDb::Import.ImportTowns");
    RollBackOpenTransaction(db);
    logDuration(clock, L"CommonDb::Import.ImportTowns [msec] : ");

    // The fluid workbook is found whatever the case of its name ("DbFluid.xml", "dbFluid.xml").
    const std::wstring fluids = folder + L"/DbFluid.xml";
    if (FileExists(fluids) && !ImportFluid(db, resolved(fluids)))
        return fail(db, L"ERROR CommonDb::Import.ImportFluid");
    logDuration(clock, L"CommonDb::Import.ImportFluid [msec] : ");

    // The materials of the materials dialog (optional workbook).
    const std::wstring materials = folder + L"/DbMaterials.xml";
    if (full && FileExists(materials) && !ImportMaterials(db, resolved(materials)))
        return fail(db, L"ERROR CommonDb::Import.ImportMaterials");
    logDuration(clock, L"CommonDb::Import.ImportMaterials [msec] : ");

    manufacturers(db, folder, report, errors, clock);

    SetStatusProgress(3, L"Import : CommonDb : ", 60);
    if (full && !ImportCommonDb(db, errors))
        return fail(db, L"ERROR CommonDb::Import.ImportCommonDb");
    RollBackOpenTransaction(db);
    logDuration(clock, L"CommonDb::Import.ImportCommonDb [msec] : ");

    SetStatusProgress(3, L"Import : CreateConnectionTable : ", 70);
    if (!full && !CreateConnectionTable(db, errors))
        return fail(db, L"ERROR CommonDb::Import.CreateConnectionTable");
    RollBackOpenTransaction(db);
    logDuration(clock, L"CommonDb::Import.CreateConnectionTable [msec] : ");

    SetStatusProgress(3, L"Import : CreateMenuTable : ", 80);
    if (!full) {
        CreateMenuTable(db);
        RollBackOpenTransaction(db);
        CreateElementTree(db);
    }
    RollBackOpenTransaction(db);
    logDuration(clock, L"CommonDb::Import.CreateMenuTable [msec] : ");

    SetStatusProgress(3, L"Import : CreateElementClassTable : ", 90);
    if (!full && !CreateElementClassTable(db))
        return fail(db, L"ERROR CommonDb::CreateElementClassTable");
    RollBackOpenTransaction(db);
    logDuration(clock, L"CommonDb::Import.CreateElementClassTable [msec] : ");

    SetStatusProgress(2, L"", 0);
    WriteLog(L"Fine procedura d'importazione del database '{}'.", folder);
    // The catalogue is compacted last; a failure (a full disk) fails the import, whose caller puts
    // back what was there.
    if (!db.DropTempTables()) {
        RollBackOpenTransaction(db);
        ReportImportError(L"CommonDb::Import - the workbook copies could not be dropped or the catalogue compacted "
                          L"(VACUUM; see the log for SQLite's reason)");
        return false;
    }
    return true;
}

bool ImportLanguage(CommonDb& db, const std::wstring& path)
{
    WriteLog(L"Importazione del file di lingua '{}'.", path);
    Worksheets sheets;
    if (!readLanguageWorkbook(path, sheets))
        return false;
    const XmlWorksheet& sheet = *sheets.front();
    db.ExecText(kCreateLanguageTable);

    std::vector<int> columns;
    std::wstring head = L"INSERT INTO LANGUAGE (";
    std::wstring marks;
    for (size_t c = 0; c < sheet.columnNames.size(); ++c) {
        if (sheet.columnNames[c].find(L"TEMP") != std::wstring::npos)
            continue;
        head += (columns.empty() ? L"" : L",") + QuoteIdentifier(ToUpper(sheet.columnNames[c]));
        marks += columns.empty() ? L"?" : L",?";
        columns.push_back(static_cast<int>(c));
    }
    const std::wstring sql = head + L") VALUES (" + marks + L")";

    // One transaction for the sheet (a commit per text would take most of the build); a failing
    // row ends the import with the rows before it kept.
    const bool begun = db.Exec("BEGIN TRANSACTION");
    bool ok = true;
    for (int r = 0; r < sheet.rowCount && ok; ++r) {
        std::vector<DbValue> values;
        for (int c : columns)
            values.emplace_back(UnescapeLineBreaks(sheet.Cell(r, c)));
        if (!db.ExecBound(sql, values)) {
            std::wstring shown = sql;
            for (const DbValue& v : values)
                shown += L" " + QuoteLiteral(v.text);
            WriteLogText(L"ERROR CommonDb::ImportLanguage - Exec(sqlcmd) : " + shown);
            ok = false;
        }
    }
    if (begun && !db.Exec("COMMIT TRANSACTION"))
        RollBackOpenTransaction(db);
    return ok;
}

bool UpdateLanguage(CommonDb& db, const std::wstring& path)
{
    WriteLog(L"Importazione del file di lingua-Custom '{}'.", path);
    Worksheets sheets;
    if (!readLanguageWorkbook(path, sheets))
        return false;
    const XmlWorksheet& sheet = *sheets.front();
    db.ExecText(kCreateLanguageTable);
    if (sheet.columnCount < 2)
        return true;

    std::wstring sql = L"UPDATE language SET ";
    for (int c = 1; c < sheet.columnCount; ++c)
        sql += (c > 1 ? L"," : L"") + QuoteIdentifier(ToLower(sheet.columnNames[static_cast<size_t>(c)])) + L"=?";
    sql += L" WHERE id=?";
    for (int r = 0; r < sheet.rowCount; ++r) {
        std::vector<DbValue> values;
        for (int c = 1; c < sheet.columnCount; ++c)
            values.emplace_back(UnescapeLineBreaks(sheet.Cell(r, c)));
        values.emplace_back(sheet.Cell(r, 0));
        if (!db.ExecBound(sql, values)) {
            std::wstring shown = sql;
            for (const DbValue& v : values)
                shown += L" " + QuoteLiteral(v.text);
            WriteLogText(L"ERROR CommonDb::UpdateLanguage - Exec(sqlcmd) : " + shown);
            RollBackOpenTransaction(db);
            return false;
        }
    }
    return true;
}

std::wstring UnitTypeMask(const std::wstring& type)
{
    std::wstring mask(kQuantityCount, L'0');
    for (const std::wstring& piece : SplitUnitNames(ToLower(type))) {
        const int index = FindQuantityIndex(piece);
        if (index >= 0)
            mask[static_cast<size_t>(index)] = L'1';
    }
    return mask;
}

bool ImportUnits(CommonDb& db, const std::wstring& path)
{
    WriteLog(L"Importazione del file '{}'.", path);
    db.ExecText(kCreateUnitsTable);
    db.ExecText(CreateUnitSystemsTableStatement());
    if (!ImportWorkbook(path, db)) {
        WriteLogText(L"ERROR CommonDb::ImportUnits - ImportWorkbook(dbName) : " + path);
        return false;
    }

    DbResult units(&db);
    if (!units.QueryText(L"SELECT name,scale,bias,type FROM temp_units")) {
        WriteLogText(L"ERROR CommonDb::ImportUnits - Exec(SELECT name,scale,bias,type FROM temp_units)");
        ReportImportError(L"CommonDb::ImportUnits - " + path +
                          L", sheet 'units', row 1 : the titles must name the columns name, scale, bias and type");
        return false;
    }
    for (int r = 0; r < units.rowCount; ++r) {
        const size_t base = static_cast<size_t>(r * units.columnCount);
        const std::vector<std::wstring> values = {L"", units.values[base], units.values[base + 1],
                                                  units.values[base + 2], UnitTypeMask(units.values[base + 3])};
        if (db.ReplaceInto(L"units", values) == 0) {
            ReportImportError(L"CommonDb::ImportUnits - " + path + L", sheet 'units', data row " +
                              std::to_wstring(r + 1) + L" : the unit '" + values[1] + L"' cannot be stored");
            RollBackOpenTransaction(db);
            return false;
        }
    }

    std::wstring select = L"SELECT name,icon";
    for (const std::wstring& key : QuantityKeys())
        select += L"," + key;
    select += L" FROM temp_UnitSystems";
    DbResult systems(&db);
    if (!systems.QueryText(select)) {
        WriteLogText(L"ERROR CommonDb::ImportUnits - Exec(" + select + L")");
        ReportImportError(L"CommonDb::ImportUnits - " + path +
                          L", sheet 'UnitSystems', row 1 : the titles must name the columns name, icon and every "
                          L"quantity key");
        return false;
    }
    for (int r = 0; r < systems.rowCount; ++r) {
        std::vector<std::wstring> values = {L""};
        for (int c = 0; c < systems.columnCount; ++c)
            values.push_back(systems.values[static_cast<size_t>(r * systems.columnCount + c)]);
        if (db.ReplaceInto(L"unitSystems", values) == 0) {
            WriteLogText(L"ERROR CommonDb::ImportUnits - Replace(unitSystems)");
            ReportImportError(L"CommonDb::ImportUnits - " + path + L", sheet 'UnitSystems', data row " +
                              std::to_wstring(r + 1) + L" : the unit system cannot be stored");
            RollBackOpenTransaction(db);
            return false;
        }
    }
    InitUnits();
    return true;
}
