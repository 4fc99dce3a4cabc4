/*
 * Fills the towns table from a workbook sheet, reads towns, weather stations and picker lists back
 * from the catalogue, and converts typed values into internal units. The import checks the sheet's
 * titles first, builds one INSERT statement from them and runs it row by row. The reading
 * functions hand fixed SQL and bound values to two helpers, one for a single row and one for a
 * list. The unit conversion works apart from the town tables: it resolves the unit names, then
 * walks the value text and swaps each number for its converted one.
 */
#include "catalogue/Towns.h"

#include "catalogue/Items.h"
#include "catalogue/SpreadsheetReader.h"
#include "catalogue/Units.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/CannotReadFile.h"

#include <sqlite3.h>

#include <cmath>
#include <cwchar>
#include <fmt/xchar.h>

// The constraints decide which imported rows fail: a repeated pair of state and town, or a missing
// state, town, latitude or longitude. A sheet without an ID column still works, since SQLite
// numbers an INTEGER PRIMARY KEY itself.
const wchar_t* const kCreateTownsTable =
    L"CREATE TABLE IF NOT EXISTS towns( id\t\t\t\t\tINTEGER PRIMARY KEY NOT NULL,state\t\t\t\tTEXT NOT "
    L"NULL,region\t\t\t\tTEXT,country\t\t\tTEXT,town\t\t\t\tTEXT NOT NULL,latitude\t\t\tREAL NOT "
    L"NULL,longitude\t\t\tREAL NOT "
    L"NULL,air_temperature\tREAL,proj_temp\t\t\tREAL,sea_level\t\t\tREAL,ca\t\t\t\t\tTEXT,gradi_g\t\t\tREAL,dt_"
    L"risc_calc\t\tREAL,load_month\t\t\tTEXT,load_hours\t\t\tREAL,UNIQUE(state,town))";
const wchar_t* const kCreateTownsIndex = L"CREATE INDEX IF NOT EXISTS index_towns ON towns (state,town)";

namespace
{

// Upper case, because ImportTowns passes titles through ToUpper before the lookup. A column added
// to kCreateTownsTable has to be added here too, or sheets that use it are refused.
const wchar_t* const kTownColumns[] = {L"ID",       L"STATE",     L"REGION",          L"COUNTRY",    L"TOWN",
                                       L"LATITUDE", L"LONGITUDE", L"AIR_TEMPERATURE", L"PROJ_TEMP",  L"SEA_LEVEL",
                                       L"CA",       L"GRADI_G",   L"DT_RISC_CALC",    L"LOAD_MONTH", L"LOAD_HOURS"};

bool isTownColumn(const std::wstring& upperName)
{
    for (const wchar_t* c : kTownColumns)
        if (upperName == c)
            return true;
    return false;
}

// Runs a list query and writes column 0 of every row, each followed by "\n".
bool listQuery(CommonDb& db, std::wstring& out, const std::wstring& sql, const std::vector<DbValue>& params)
{
    // Appends to out without emptying it, so callers clear it first. A query that finds no rows
    // still succeeds and adds nothing.
    DbResult result(&db);
    if (!result.QueryBound(sql, params))
        return false;
    for (result.currentRow = 0; result.currentRow < result.rowCount; ++result.currentRow)
        out += result.GetValue(0) + L"\n";
    return true;
}

bool loadRow(CommonDb& db, Vars& vars, const std::wstring& sql, const std::wstring& state, const std::wstring& town)
{
    DbResult result(&db);
    // The values fill the two ? marks in order, state before town. An empty result fails here,
    // before vars is touched.
    if (!result.QueryBound(sql, {state, town}) || result.rowCount != 1)
        return false;
    result.currentRow = 0;
    for (int c = 0; c < result.columnCount; ++c)
        vars.Set(result.columnNames[static_cast<size_t>(c)], result.GetValue(static_cast<unsigned>(c)));
    return true;
}

// The value written with "%g" when that reads back the same, else with the digits it needs.
std::wstring numberText(double value)
{
    // Six significant digits come first, then 7 to 17 until the text reads back within a relative
    // 1e-12. 1234567 first gives "1.23457e+06", which reads back as 1234570, so the 7-digit
    // "1234567" replaces it and passes the next check. The tolerance keeps rounding noise out: 0.1
    // + 0.2 is written "0.3". The 17-digit text needs no check, as that many digits identify any
    // double.
    std::wstring text = fmt::format(L"{:g}", value);
    for (int digits = 7; digits <= 17; ++digits) {
        const double back = std::wcstod(text.c_str(), nullptr);
        if (back == value || std::fabs(back - value) <= 1e-12 * std::fabs(value))
            break;
        text = fmt::format(L"{:.{}g}", value, digits);
    }
    return text;
}

} // namespace

bool ImportTowns(CommonDb& db, const std::wstring& path)
{
    WriteLog(L"Importazione del file '{}'.", path);
    Worksheets sheets;
    if (!XmlWorksheet::ReadWorkbook(sheets, path)) {
        ShowErrorById(txt::CannotReadFile, path.c_str());
        return false;
    }
    if (sheets.empty()) {
        WriteLogText(L"ERROR CommonDb::ImportTowns - no worksheet : " + path);
        return false;
    }
    const XmlWorksheet& sheet = *sheets.front();
    const std::wstring place = path + L", sheet '" + sheet.name + L"', row ";
    db.ExecText(kCreateTownsTable);
    db.ExecText(kCreateTownsIndex);

    std::wstring head = L"INSERT INTO towns (";
    std::wstring marks;
    for (size_t c = 0; c < sheet.columnNames.size(); ++c) {
        const std::wstring column = ToUpper(sheet.columnNames[c]);
        // Titles become column names of the statement: only the columns of the table may pass.
        const std::wstring where = place + std::to_wstring(sheet.titleRowNumber) + L", column " +
                                   std::to_wstring(c + 1) + L" '" + sheet.columnNames[c] + L"'";
        if (!isTownColumn(column)) {
            WriteLogText(L"ERROR CommonDb::ImportTowns - unknown column : " + sheet.columnNames[c]);
            ReportImportError(L"CommonDb::ImportTowns - " + where + L" : not a column of the towns table");
            return false;
        }
        // Compared in upper case, so "Town" and "TOWN" clash.
        for (size_t k = 0; k < c; ++k) {
            if (ToUpper(sheet.columnNames[k]) == column) {
                ReportImportError(L"CommonDb::ImportTowns - " + where + L" : the title is already used by column " +
                                  std::to_wstring(k + 1));
                return false;
            }
        }
        head += (c ? L"," : L"") + QuoteIdentifier(column);
        marks += c ? L",?" : L"?";
    }
    const std::wstring sql = head + L") VALUES (" + marks + L")";

    // One transaction for the whole sheet (a commit per town would take minutes); the towns before
    // a failing one are committed all the same.
    const bool begun = db.Exec("BEGIN TRANSACTION");
    bool ok = true;
    for (int row = 0; row < sheet.rowCount && ok; ++row) {
        std::vector<DbValue> values;
        for (int c = 0; c < sheet.columnCount; ++c)
            values.emplace_back(sheet.Cell(row, c));
        if (!db.ExecBound(sql, values)) {
            std::wstring shown = sql + L" :";
            for (const DbValue& v : values)
                shown += L" " + QuoteLiteral(v.text);
            WriteLogText(L"ERROR CommonDb::ImportTowns - Exec(sqlcmd) : " + shown);
            // Without a recorded row number the count assumes titles in row 1: data row 0 is then
            // reported as row 2.
            const int rowNumber =
                static_cast<size_t>(row) < sheet.rowNumbers.size() ? sheet.rowNumbers[static_cast<size_t>(row)] : row + 2;
            // sqlite3_errmsg describes the latest call on the connection, so it is read here,
            // before the COMMIT below replaces it.
            ReportImportError(L"CommonDb::ImportTowns - " + place + std::to_wstring(rowNumber) +
                              L" : the town cannot be stored (" + Utf8ToWide(sqlite3_errmsg(db.db)) + L")");
            ok = false;
        }
    }
    // BEGIN fails when a transaction is already open on the connection; the commit is then left to
    // whoever opened it.
    if (begun)
        db.Exec("COMMIT TRANSACTION");
    return ok;
}

bool LoadTown(CommonDb& db, Vars& vars, const std::wstring& state, const std::wstring& town)
{
    // UNIQUE(state,town) allows one match at most. SQLite compares text exactly by default, so
    // "roma" does not find "Roma".
    return loadRow(db, vars, L"SELECT * FROM towns WHERE state=? AND town=? LIMIT 1", state, town);
}

bool LoadClimaticStation(CommonDb& db, Vars& vars, const std::wstring& state, const std::wstring& town)
{
    return loadRow(db, vars, L"SELECT * FROM solar_climaticdata WHERE state=? AND town=? LIMIT 1", state, town);
}

bool GetStates(CommonDb& db, std::wstring& out)
{
    out.clear();
    return listQuery(db, out, L"SELECT DISTINCT(state) FROM towns ORDER BY 1", {});
}

bool GetCountries(CommonDb& db, const std::wstring& state, std::wstring& out)
{
    out.clear();
    if (state.empty())
        return true;
    return listQuery(db, out, L"SELECT DISTINCT(country) FROM towns WHERE state=? ORDER BY 1", {state});
}

bool GetTowns(CommonDb& db, const std::wstring& state, std::wstring& out, const std::wstring& country)
{
    out.clear();
    if (state.empty() || country.empty())
        return true;
    // Rows whose country is NULL match no country value and are missing from this list;
    // GetTownsOfState still shows them.
    return listQuery(db, out, L"SELECT town FROM towns WHERE state=? AND country=? ORDER BY 1", {state, country});
}

bool GetTownsOfState(CommonDb& db, const std::wstring& state, std::wstring& out)
{
    out.clear();
    // Nothing removes repeats here, so a name used in two states appears twice when the state is
    // empty.
    if (state.empty())
        return listQuery(db, out, L"SELECT town FROM towns ORDER BY 1", {});
    return listQuery(db, out, L"SELECT town FROM towns WHERE state=? ORDER BY 1", {state});
}

bool GetClimaticTowns(CommonDb& db, const std::wstring& state, std::wstring& out)
{
    out.clear();
    if (state.empty())
        return true;
    return listQuery(db, out, L"SELECT town FROM solar_climaticdata WHERE state=? ORDER BY 1", {state});
}

bool CheckDuplicateNames(CommonDb& db, const std::wstring& table, StringArray& names)
{
    // A table name cannot be a bound value and is joined into the SQL below, so this check has to
    // come first.
    if (!IsItemTable(table))
        return false;
    DbResult result(&db);
    // The inner SELECT collects the names, the middle one counts each, the outer one keeps counts
    // above 1. Three items named "Pump" become one entry with the count 3.
    if (!result.QueryText(L"SELECT varVal, countVar FROM (SELECT varVal, COUNT(varVal) countVar FROM (SELECT varvalue "
                          L"varVal from " +
                          table + L" where varname='NAME') GROUP BY varVal) where countVar>1"))
        return false;
    for (result.currentRow = 0; result.currentRow < result.rowCount; ++result.currentRow)
        names.push_back(result.GetValue(0) + L"\t(" + result.GetValue(1) + L")");
    return !names.empty();
}

bool CheckElementModels(CommonDb& db)
{
    DbResult result(&db);
    // The properties of an element lie in separate rows, so one WHERE cannot test the three
    // together; INTERSECT keeps the objid values found by all three queries.
    return result.Query("SELECT DISTINCT(objid) FROM elements WHERE varname='GROUP' AND varvalue='ELEMENTS' "
                        "INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='SOLAR_TYPE' AND "
                        "varvalue='ELEMENTS' INTERSECT SELECT DISTINCT(objid) FROM elements WHERE "
                        "varname='SOLAR_M3D' AND length(varvalue)>4") &&
           result.rowCount > 0;
}

bool ConvertToInternalUnits(std::wstring& out, const std::wstring& value, const std::wstring& units)
{
    out.clear();
    StringArray names;
    SplitList(L"(" + units + L")", L",;)", false, names);
    if (names.empty())
        return false;
    std::vector<const Unit*> found;
    // Names are resolved before a value is read, so an unknown unit returns with out still empty.
    for (const std::wstring& name : names) {
        const Unit* unit = FindUnit(Trim(name));
        if (!unit) {
            WriteLog(L"Unit\u00e0 di misura non trovata : {}", name);
            return false;
        }
        found.push_back(unit);
    }

    const std::wstring text = Trim(value);
    size_t pos = 0;
    if (!text.empty() && text[0] == L'(') {
        if (text.back() != L')')
            return false;
        out = L"(";
        pos = 1;
    }
    const wchar_t* const separators = L",;)";
    size_t k = 0;
    while (pos < text.size()) {
        // With units "m;kg" and value "(1,2,3)", 1 and 3 use m and 2 uses kg. A run of separators
        // is copied whole and moves on by one unit, so in "(1,,2)" the 2 still gets kg. Only the
        // first item can be empty, because later items start at a character that is no separator.
        const size_t end = text.find_first_of(separators, pos);
        if (end == pos)
            return false; // an empty item
        const std::wstring token = text.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
        const Unit* unit = found[k % found.size()];
        // wcstod reads 0 from text without a leading number, so such an item is converted as 0.
        double internal = 0;
        // A unit of scale 0 would divide by zero.
        if (!unit->ToInternal(std::wcstod(token.c_str(), nullptr), internal)) {
            WriteLog(L"Unit\u00e0 di misura non valida : {}", unit->name);
            return false;
        }
        out += numberText(internal);
        if (end == std::wstring::npos)
            break;
        const size_t next = text.find_first_not_of(separators, end);
        out += text.substr(end, next == std::wstring::npos ? std::wstring::npos : next - end);
        pos = next == std::wstring::npos ? text.size() : next;
        ++k;
    }
    return true;
}

float ConvertToInternalFloat(const std::wstring& value, const std::wstring& unit)
{
    std::wstring out;
    // A failure and a value that converts to 0 look the same to the caller. From a list without
    // parentheses the first value is returned.
    if (!ConvertToInternalUnits(out, value, unit))
        return 0.0f;
    return static_cast<float>(std::wcstod(out.c_str(), nullptr));
}
